// The base of nearly every screen: the common look, telling the tab bar
// whether to show, the close button, page-view tracking, and the entry
// into the engine's scenes (camera check, the AR pack download with its
// shared indicator, the first start of the engine).
#pragma once

#include "app/download/DownloadManager.h"
#include "app/download/DownloadIndicatorView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;

inline constexpr const char* kShowTabbarNotification = "ShowTabbarNotification";
inline constexpr const char* kHideTabbarNotification = "HideTabbarNotification";
inline constexpr const char* kVRFirstKey = "VRFirst";

class BaseViewController : public UIViewController, public UIAlertViewDelegate {
public:
    ~BaseViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override { return 2; }

    void setCloseBtn(const std::string& imageOrTitle);
    const std::shared_ptr<UIButton>& closeBtn() const { return closeBtn_; }
    void closePage();
    // The back key: the close button's action, where the screen has one.
    bool accessibilityPerformEscape() override;

    // The AR button's action.
    void downLoadWonder();
    void showKovex();
    void showVRScreen();
    void downLoadResource();
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void updateVideoDownloadProgress(const NSNotification& notification);
    void kDownloadFinish(const NSNotification& notification);

    const std::shared_ptr<DownloadModel>& model() const { return model_; }
    bool isWlan() const { return isWlan_; }
    bool needrestart() const { return needrestart_; }
    const std::shared_ptr<DownloadIndicatorView>& indicator() const { return indicator_; }
    // The class name the page views are reported under.
    virtual std::string pageName() const;

protected:
    // The AR button's item.
    std::shared_ptr<UIBarButtonItem> rightBarItem() { return navigationItem().rightBarButtonItem(); }
    void setRightBarButtonEnabled(bool enabled);
    std::shared_ptr<UIView> rightBarCustomView();

private:
    static bool arPackFinished();
    std::string arPackFilePath() const;

    std::shared_ptr<UIButton> closeBtn_;
    std::shared_ptr<DownloadIndicatorView> indicator_;
    std::shared_ptr<DownloadModel> model_ = std::make_shared<DownloadModel>();
    bool isWlan_ = false;
    bool needrestart_ = false;
};
