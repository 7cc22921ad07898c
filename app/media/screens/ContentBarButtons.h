// The bar of the content and picture-set screens: like, a spacer and share
// (share outermost). A like marks the list record as liked with the new
// total and tells the opening list to reload.
#pragma once

#include "app/media/screens/DetailButtons.h"
#include "app/media/screens/VideoViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class ColumnModel;
class RecommendModel;
class UIBarButtonItem;

struct ContentBarButtons {
    std::shared_ptr<ZanButton> like;
    std::shared_ptr<ShareButton> share;
    std::vector<std::shared_ptr<UIBarButtonItem>> items;  // share, spacer, like
};

// The records and the delegate are the screen's fields: the like's
// completion reads them when it runs (while the screen lives).
ContentBarButtons makeContentBarButtons(const std::string& code, std::shared_ptr<RecommendModel>* recommend,
                                        std::shared_ptr<ColumnModel>* column,
                                        std::weak_ptr<VideoViewDelegate>* delegate, std::weak_ptr<void> screen);
// A custom button with the image "space", half its width: the gap between
// the bar buttons of every detail screen.
std::shared_ptr<UIButton> contentSpacerButton();
