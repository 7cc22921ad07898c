// Opening a tapped item: the list screen that owns the row hands over the
// row's record, the screen of the item's kind is made with it, pushed on
// the list screen's navigation controller, and "HideTabbarNotification" is
// posted with the list screen as its object.
//
// An item without what its screen needs (a web page without an address, any
// other kind without its code) opens nothing: a screen made from it could
// show nothing and would ask the service about an empty code.
#pragma once

#include <memory>

class ColumnModel;
class RecommendModel;
class UIViewController;
class VideoViewDelegate;

// The opened screen, or null when nothing opened.
std::shared_ptr<UIViewController> openRecommendItem(const std::shared_ptr<UIViewController>& listScreen,
                                                    const std::shared_ptr<VideoViewDelegate>& delegate,
                                                    const std::shared_ptr<RecommendModel>& model);
std::shared_ptr<UIViewController> openColumnItem(const std::shared_ptr<UIViewController>& listScreen,
                                                 const std::shared_ptr<VideoViewDelegate>& delegate,
                                                 const std::shared_ptr<ColumnModel>& model);
