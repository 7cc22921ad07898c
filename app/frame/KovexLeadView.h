// The introduction pictures: the first-run guide with its three pages, the
// one-time hint picture laid over the application's window when the guide
// is left the first time, and the picture laid over the engine's window
// for 1.5 seconds at the first engine start.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIViewController.h"

class UIScrollView;

inline constexpr const char* kGuideArchive = "guide";
inline constexpr const char* kIsOpenAppFirstKey = "isOpenAppFirst";

class KovexLeadView : public UIImageView {
public:
    explicit KovexLeadView(CGRect frame);
    // Call once it is held: the tap recogniser targets the view.
    void setUp();
    void hidenKovexLeadView();
};

class openKovexLeadView : public UIImageView {
public:
    explicit openKovexLeadView(CGRect frame);
    // Picture by screen height; removes itself 1.5 seconds later.
    void setUp();
    void getinKovexWithLeadHiden();
};

class GuideVC : public UIViewController {
public:
    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override { return 2; }
    void getIn();
    const std::shared_ptr<UIScrollView>& scroll_view() const { return scroll_view_; }
    const std::shared_ptr<KovexLeadView>& leadView() const { return leadView_; }

private:
    std::shared_ptr<UIScrollView> scroll_view_;
    std::shared_ptr<KovexLeadView> leadView_;
};
