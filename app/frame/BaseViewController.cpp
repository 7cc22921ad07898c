/*
 * Gives each screen its look and runs the AR button's path into the engine. A press enters
 * downLoadWonder, which goes straight to showKovex when the pack is present and otherwise asks
 * first; the alert's answer leads to downLoadResource. From there the download reports back
 * through two notifications, observed from viewWillAppear until viewWillDisappear. The indicator
 * and packDownloadEnds are shared by all base screens, so a download begun on one screen can be
 * followed on the next. showKovex checks camera access before showVRScreen brings up the engine's
 * window.
 */
#include "app/frame/BaseViewController.h"

#include "app/frame/AccountScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/service/KeyWindowToast.h"
#include "app/frame/KovexLeadView.h"
#include "app/service/Utils.h"
#include "app/frame/OrientationsManeger.h"
#include "app/service/AppSettings.h"
#include "app/service/ServiceActions.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "platform/social/UMeng.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

#include <cmath>
#include <ctime>
#include <functional>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Null when the application has no delegate or one of another type, so callers test the result
// before using it.
std::shared_ptr<AppDelegate> appDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
}

// A delayed step that does nothing once the screen is gone.
template <typename T>
void afterSeconds(double seconds, const std::shared_ptr<T>& target, std::function<void(T&)> step) {
    // A strong capture would keep a closed screen alive until the delay ran out.
    std::weak_ptr<T> weak = target;
    // dispatch_time counts in nanoseconds, so 1 second is passed as 1,000,000,000.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(seconds * 1e9)), dispatch_get_main_queue(),
                   [weak, step] {
                       if (auto strong = weak.lock()) step(*strong);
                   });
}

// How many times a download of the AR pack has finished or stopped, as any
// base screen saw it (the indicator they share is one for the process).
// Everything here runs on the main thread.
unsigned packDownloadEnds = 0;

}  // namespace

BaseViewController::~BaseViewController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// typeid on *this gives the dynamic type, so a subclass reports its own name without overriding
// this. Under the Itanium ABI the raw name "18BaseViewController" demangles to
// "BaseViewController"; if demangling fails, the raw name is used. The demangled buffer is
// allocated with malloc and belongs to the caller, hence the free, which accepts null.
std::string BaseViewController::pageName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

void BaseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleDefault);
    if (auto delegate = appDelegate(); delegate && delegate->sideViewController())
        delegate->sideViewController()->setNeedSwipeShowMenu(false);
    // The pop gesture and the navigation bar belong to the navigation controller, not to this
    // screen, so these settings also hold for the other screens of the stack. The title attributes
    // are read first so that changing the font keeps the rest.
    if (auto navigation = navigationController()) {
        navigation->interactivePopGestureRecognizer()->setEnabled(false);
        NSTextAttributes attributes = navigation->navigationBar()->titleTextAttributes();
        attributes.font = UIFont::systemFontOfSize(19);
        navigation->navigationBar()->setTitleTextAttributes(attributes);
    }
    setEdgesForExtendedLayout(0);
    view()->setBackgroundColor(UIColor::whiteColor());
}

// Null both without a right item and for an item that has no custom view; callers then leave the
// indicator unattached.
std::shared_ptr<UIView> BaseViewController::rightBarCustomView() {
    auto item = rightBarItem();
    return item ? item->customView() : nullptr;
}

void BaseViewController::setRightBarButtonEnabled(bool enabled) {
    if (auto item = rightBarItem()) item->setEnabled(enabled);
}

void BaseViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    auto navigation = navigationController();
    // A screen outside a navigation stack counts as a root. With one controller in the stack the
    // bar is shown; with two, after a push, it is hidden.
    const bool alone = !navigation || navigation->viewControllers().size() == 1;
    NSNotificationCenter::defaultCenter()->postNotificationName(
        alone ? kShowTabbarNotification : kHideTabbarNotification, static_cast<const void*>(this));

    // indicator_ is filled here, before the observers are added below; both download handlers use
    // it without a null check and rely on that order.
    indicator_ = DownloadIndicatorView::shareWithFrameType(CGRectMake(0, 0, 30, 30), 2);
    indicator_->loadIndicator();
    // A download begun on another screen is picked up here: adding the shared indicator to this
    // button takes it away from its former parent, since a view has one superview, and the known
    // progress is drawn again.
    if (indicator_->isBegun()) {
        setRightBarButtonEnabled(false);
        if (auto custom = rightBarCustomView()) custom->addSubview(indicator_);
        indicator_->updateWithTotalBytesDownloadedBytes(1, indicator_->progress());
    } else {
        setRightBarButtonEnabled(true);
        if (indicator_->superview()) indicator_->removeFromSuperview();
    }
    MobClick::beginLogPageView(pageName());
    // Once the pack is recorded as finished there is nothing left to observe. The removal comes
    // first so that a second appearance without a disappearance between does not register twice
    // and run each handler twice per notification.
    if (!arPackFinished()) {
        auto center = NSNotificationCenter::defaultCenter();
        auto self = sharedAs<BaseViewController>();
        center->removeObserver(this, kDownloadTaskStatusChangeNotification, nullptr);
        center->removeObserver(this, kDownloadFinishNotification, nullptr);
        center->addObserver(self, &BaseViewController::updateVideoDownloadProgress,
                            kDownloadTaskStatusChangeNotification, nullptr);
        center->addObserver(self, &BaseViewController::kDownloadFinish, kDownloadFinishNotification, nullptr);
    }
}

// A covered screen stops listening, so it no longer moves the shared indicator. The download
// itself is not touched, and the next screen to appear reads its state from the indicator.
// pageName must give the same name here as in viewWillAppear for the page view to be closed.
void BaseViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserver(this, kDownloadTaskStatusChangeNotification, nullptr);
    center->removeObserver(this, kDownloadFinishNotification, nullptr);
    MobClick::endLogPageView(pageName());
}

// The string is tried as an image name first and becomes the title when no such image exists. An
// image of 12 by 20 points gives a frame of 12 by 20; a title gets a fixed 40 by 40.
void BaseViewController::setCloseBtn(const std::string& imageOrTitle) {
    closeBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    if (auto image = UIImage::imageNamed(imageOrTitle)) {
        closeBtn_->setImageForState(image, UIControlStateNormal);
        closeBtn_->setFrame(CGRectMake(20, 20, image->size().width, image->size().height));
    } else {
        closeBtn_->setTitleForState(imageOrTitle, UIControlStateNormal);
        closeBtn_->setFrame(CGRectMake(20, 20, 40, 40));
    }
    closeBtn_->addTargetActionForControlEvents(sharedAs<BaseViewController>(), &BaseViewController::closePage,
                                               UIControlEventTouchUpInside);
    // The place is chosen from the state at the time of the call, so the screen must already be in
    // its navigation stack, with the bar shown or hidden as intended.
    auto navigation = navigationController();
    if (navigation && !navigation->isNavigationBarHidden())
        navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(closeBtn_));
    else view()->addSubview(closeBtn_);
}

void BaseViewController::closePage() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    else dismissViewControllerAnimatedCompletion(true);
    // Both flags live in a shared object and would otherwise carry over to the screen that comes
    // next.
    OrientationsManeger::getInstance()->setOrientation(false);
    OrientationsManeger::getInstance()->setIsWebView(false);
}

// Fires the button's own event instead of calling closePage, so any further target attached to the
// button runs too. False means the key was not handled: there is no close button, or it is
// disabled.
bool BaseViewController::accessibilityPerformEscape() {
    if (!closeBtn_ || !closeBtn_->isEnabled()) return false;
    closeBtn_->sendActionsForControlEvents(UIControlEventTouchUpInside);
    return true;
}

// The presence of the key is what counts; the value stored under it is not looked at.
bool BaseViewController::arPackFinished() {
    return Utils::loadDataFrom("downloadFinish").containsKey(kARResourceVideoCode);
}

std::string BaseViewController::arPackFilePath() const {
    return DownloadManager::sharedDownloadManager()->downloadedFilePath(model_);
}

// Starts with a fresh model on each press. It has to be filled in before arPackFilePath is called,
// because the path is worked out from model_.
void BaseViewController::downLoadWonder() {
    model_ = std::make_shared<DownloadModel>();
    model_->setVideoUrl(serviceStaticFileAddress(kServiceARPack));
    model_->setVideocode(kARResourceVideoCode);
    // "%.f" prints the seconds without decimals, for example 1700000000.
    model_->setStartTime(NSString::stringWithFormat("%.f", static_cast<double>(std::time(nullptr))));
    // Either sign is enough: the finished record or the file itself.
    if (arPackFinished() || NSFileManager::defaultManager()->fileExistsAtPath(arPackFilePath())) {
        showKovex();
        return;
    }
    isWlan_ = Utils::isConnectionAvailable() == kNetworkKindWiFi;
    auto alert = std::make_shared<UIAlertView>(
        "提示", isWlan_ ? "是否下载" : "您现在使用的是移动网络，继续下载可能产生超额流量费用。",
        sharedAs<BaseViewController>(), "取消", std::vector<std::string>{"下载"});
    // The tag tells alertViewClickedButtonAtIndex which alert was answered; 1 stands for the
    // download question.
    alert->setTag(1);
    alert->show();
}

void BaseViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // Index 0 is the cancel button and 1 the first of the others. The camera alert in showKovex
    // also carries tag 0, but its single button has index 0, so it stops here and never opens the
    // sign-in screen.
    if (buttonIndex != 1) return;
    if (alertView.tag() == 0) {
        if (auto signIn = AccountScreens::makeSignIn(0)) presentViewControllerAnimatedCompletion(signIn, true);
    } else if (alertView.tag() == 1) downLoadResource();
}

// The button stays disabled while the download runs, which keeps a second press from starting
// another; the stop and finish handlers enable it again. After a stop seen by this screen,
// needrestart_ selects resetStart in place of a new download.
void BaseViewController::downLoadResource() {
    setRightBarButtonEnabled(false);
    showKeyWindowToast("开始下载", 1);
    auto manager = DownloadManager::sharedDownloadManager();
    if (needrestart_) manager->resetStart(model_);
    else manager->downLoadNewVideo(model_);
}

void BaseViewController::updateVideoDownloadProgress(const NSNotification& notification) {
    const Value& info = notification.userInfo;
    // The notification can concern other videos, so anything but the AR pack is ignored. The code
    // is found under "videoID" here but under "videocode" in the finish notification.
    if (info["videoID"].stringValue() != kARResourceVideoCode) return;
    auto self = sharedAs<BaseViewController>();
    if (info["status"].stringValue() == "pause") {
        // Counting the end before anything else makes a still pending "begun" step recognise that
        // it is out of date.
        ++packDownloadEnds;
        indicator_->removeFromSuperview();
        indicator_->setBegun(false);
        needrestart_ = true;
        showKeyWindowToast("下载失败，请重新下载", 2);
        afterSeconds<BaseViewController>(1, self, [](BaseViewController& s) { s.setRightBarButtonEnabled(true); });
        return;
    }
    // The begun flag follows a second later, so further notifications can enter this branch until
    // then; adding the indicator again merely puts the same view on top.
    if (!indicator_->isBegun()) {
        if (auto custom = rightBarCustomView()) custom->addSubview(indicator_);
        // A pack that finishes or stops within this second has already
        // cleared the flag and enabled the button: marking it begun then
        // would leave every base screen's AR button disabled for good.
        const unsigned endsSoFar = packDownloadEnds;
        // The count is captured by value. If it was 3 when the step was scheduled and a stop has
        // made it 4, the step returns without touching the flag.
        afterSeconds<BaseViewController>(1, self, [endsSoFar](BaseViewController& s) {
            if (packDownloadEnds != endsSoFar) return;
            s.indicator_->setBegun(true);
            s.setRightBarButtonEnabled(false);
        });
    }
    const double p = info["progress"].doubleValue();
    // The indicator moves forward only: with 0.30 shown, a late 0.25 is dropped and 0.35 is drawn.
    // A total of 1 lets the fraction serve as the downloaded amount.
    if (p > indicator_->progress()) {
        indicator_->setProgress(p);
        indicator_->updateWithTotalBytesDownloadedBytes(1, p);
    }
}

// Clears the flag at once but enables the button a second later, like the stop branch above. The
// count is raised here too, so a short download cannot be marked as begun after its end.
void BaseViewController::kDownloadFinish(const NSNotification& notification) {
    if (notification.userInfo["videocode"].stringValue() != kARResourceVideoCode) return;
    ++packDownloadEnds;
    indicator_->removeFromSuperview();
    indicator_->setBegun(false);
    showKeyWindowToast("下载完成", 2);
    afterSeconds<BaseViewController>(1, sharedAs<BaseViewController>(),
                                     [](BaseViewController& s) { s.setRightBarButtonEnabled(true); });
}

// Access already granted is the one state that leads on to the engine. A restricted camera is only
// logged, while a denied one brings up an alert telling the user where to allow it.
void BaseViewController::showKovex() {
    auto self = sharedAs<BaseViewController>();
    switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatusNotDetermined:
        // The system asks the user; the answer is only logged, and the scene
        // opens on a later press once access is granted.
        AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(AVMediaTypeVideo, [](bool granted) {
            DLog(NSString::stringWithFormat(granted ? "Granted access to %@" : "Not granted access to %@",
                                            std::string(AVMediaTypeVideo)));
        });
        break;
    case AVAuthorizationStatusRestricted: DLog("Restricted"); break;
    case AVAuthorizationStatusDenied: {
        DLog("Denied");
        auto alert = std::make_shared<UIAlertView>("提示", "请在设备的设置-隐私-相机中允许访问相机。", self, "确定");
        alert->setTag(0);
        alert->show();
        break;
    }
    case AVAuthorizationStatusAuthorized:
        DLog("Authorized");
        showVRScreen();
        break;
    default: DLog("Unknown authorization status");
    }
}

void BaseViewController::showVRScreen() {
    auto delegate = appDelegate();
    if (!delegate) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    // boolForKey gives false for a key that was never stored, so the first-run branch needs true
    // to have been written beforehand. The branch stores false, and later calls just show the
    // window.
    if (defaults->boolForKey(kVRFirstKey)) {
        delegate->kovexController()->startKovex(*UIApplication::sharedApplication());
        defaults->setBoolForKey(false, kVRFirstKey);
        // The lead view starts with an empty frame and is put into the engine's window, when there
        // is one, before setUp is called.
        auto lead = std::make_shared<openKovexLeadView>(CGRectZero);
        delegate->showKovexWindow();
        if (auto window = delegate->kovexWindow()) window->addSubview(lead);
        lead->setUp();
    } else {
        delegate->showKovexWindow();
    }
}
