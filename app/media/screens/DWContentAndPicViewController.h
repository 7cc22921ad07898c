// A picture set: full-screen pictures paged horizontally, each with its
// caption in a translucent panel at the bottom that scrolls up to show a
// long caption. A double tap or a pinch zooms the picture and slides the
// panel away; a zoomed picture can be dragged. Loads "ImgDetail".
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/media/screens/ContentBarButtons.h"
#include "app/media/screens/VideoViewDelegate.h"
#include "platform/uikit/UIScrollView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ColumnModel;
class RecommendModel;
class UIGestureRecognizer;
class UIImageView;
class UILabel;
class UIPanGestureRecognizer;

// The caption panel: touches above its container pass through to the
// picture beneath.
class ScrollerNoUserInterface : public UIScrollView {
public:
    using UIScrollView::UIScrollView;
    std::shared_ptr<UIView> container;
    std::shared_ptr<UIView> hitTestWithEvent(CGPoint point, UIEvent* event) override;
};

// Where the caption panel and its container go for a caption of height h
// on a screen of width W with A points below the bar.
struct CaptionPanelGeometry {
    CGRect panel;
    CGSize contentSize;
    CGRect container;
};
CaptionPanelGeometry captionPanelGeometry(CGFloat captionHeight, CGFloat width, CGFloat area);

class DWContentAndPicViewController : public BaseViewController, public UIScrollViewDelegate {
public:
    static constexpr CGFloat kLabelHeader = 100;  // caption shown before the panel scrolls
    static constexpr CGFloat kTitleRow = 30;

    void viewDidLoad() override;
    std::string pageName() const override { return "DWContentAndPicViewController"; }

    std::shared_ptr<RecommendModel> recommendModel;
    std::shared_ptr<ColumnModel> columnModel;
    std::weak_ptr<VideoViewDelegate> delegate;
    std::string infoId;

    std::int64_t kNumOfPic() const { return kNumOfPic_; }
    std::int64_t index() const { return index_; }
    bool zoomed() const { return zoomed_; }
    const std::shared_ptr<UIScrollView>& scrV() const { return scrV_; }
    const std::shared_ptr<ScrollerNoUserInterface>& scrVText() const { return scrVText_; }
    const std::shared_ptr<UILabel>& lbContent() const { return lbContent_; }
    const std::shared_ptr<UILabel>& lbIndex() const { return lbIndex_; }
    const std::shared_ptr<UILabel>& lbTitle() const { return lbTitle_; }
    const std::vector<std::shared_ptr<UIImageView>>& arrImgV() const { return arrImgV_; }
    const std::vector<std::string>& arrStr() const { return arrStr_; }
    const std::vector<std::string>& arrImgName() const { return arrImgName_; }
    const std::shared_ptr<UIPanGestureRecognizer>& pan() const { return pan_; }
    const ContentBarButtons& barButtons() const { return bar_; }

    // The gestures' actions (the recogniser that fired).
    void scalePic(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void tapAction(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void moveAction(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void swipAction(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

private:
    void loadPictures();
    void takeReply(const Value& reply);
    void buildViews();
    void handleTheScrVText();
    void enableMove();
    void disableMove();
    void goToIndex(std::int64_t index);

    std::int64_t kNumOfPic_ = 0;
    std::int64_t index_ = 0;
    bool zoomed_ = false;
    std::string title_;
    std::vector<std::string> arrStr_, arrImgName_;
    std::vector<std::shared_ptr<UIImageView>> arrImgV_;
    std::shared_ptr<UIScrollView> scrV_;
    std::shared_ptr<ScrollerNoUserInterface> scrVText_;
    std::shared_ptr<UILabel> lbContent_, lbIndex_, lbTitle_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    ContentBarButtons bar_;
};
