/*
 * Starts the application, builds its three tabs inside a side menu, and passes the system's events
 * on to the engine's controller and the social and push libraries. Screens from higher libraries
 * come through makers that have to be set before launch; a missing tab maker leaves a blank screen
 * in its place. The application's window and the engine's window take turns in front through
 * showKovexWindow and hideKovexWindow. The new message state is asked for at each activation and
 * ends up in the tab bar's dot and the mine tab.
 */
#include "app/frame/AppDelegate.h"

#include "app/frame/AccountScreens.h"
#include "app/frame/CustomNavigationController.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/DefaultViewController.h"
#include "app/download/ZipLoadManager.h"
#include "app/frame/LeftController.h"
#include "app/frame/OrientationsManeger.h"
#include "app/frame/TabRootViewController.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "app/social/SdkShareLoginManager.h"
#include "app/social/SocialSettings.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "platform/social/TencentOAuth.h"
#include "platform/social/UMeng.h"
#include "platform/social/WXApi.h"
#include "platform/social/WeiboSDK.h"
#include "platform/uikit/KeyboardManager.h"
#include "platform/uikit/ScreenInFront.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <cstdlib>

// The part of the main screen left visible is 50 points on a 320 point screen, and 55 scaled by
// width / 320 on others. So 320 gives a menu of 270, and 375 leaves about 64.5 and gives about
// 310.5.
CGFloat AppDelegate::sideMenuWidthForScreenWidth(CGFloat width) {
    const CGFloat k = width == 320 ? 50 : 55;
    return width - k * width / 320;
}

// The values are UIKit's orientation mask bits: 2 is portrait, 24 is both landscapes (8 + 16), and
// 26 adds portrait to them. A window that is not key stays in portrait whatever the flags say.
unsigned long AppDelegate::orientationMask(bool isKeyWindow, bool orientation, bool isWebView) {
    if (!isKeyWindow || !orientation) return 2;
    return isWebView ? 26 : 24;
}

namespace {

// A static inside the function is built at its first use, so a maker can be set from other
// start-up code without depending on the order in which globals are constructed.
TabRootMakers& tabRootMakers() {
    static TabRootMakers makers;
    return makers;
}

std::function<std::shared_ptr<UIViewController>()>& downSingleMaker() {
    static std::function<std::shared_ptr<UIViewController>()> maker;
    return maker;
}

}  // namespace

// The launch reads these makers once while it builds the tabs, so setting them afterwards does not
// replace a tab already made.
void AppDelegate::setTabRootMakers(TabRootMakers makers) { tabRootMakers() = std::move(makers); }

void AppDelegate::setDownSingleMaker(std::function<std::shared_ptr<UIViewController>()> maker) {
    downSingleMaker() = std::move(maker);
}

// The screen is made at the first call and shared from then on. A null result is not remembered as
// final: the next call tries the maker again.
std::shared_ptr<ChanelRootHost> AppDelegate::chanelVC() {
    if (!chanelVC_) {
        const auto& make = tabRootMakers().chanel;
        if (!make) DLog("ERR:the browsing screens are not installed; no channel tab");
        chanelVC_ = make ? make() : nullptr;
    }
    return chanelVC_;
}

// Every caller gets the same navigation stack, with whatever was pushed on it before. Without a
// maker it returns before wrapping anything, so callers must expect null, and a maker set later
// still works.
std::shared_ptr<UINavigationController> AppDelegate::downSingleController() {
    if (!downSingleController_) {
        const auto& make = downSingleMaker();
        if (!make) {
            DLog("ERR:the download screens are not installed; no download list");
            return nullptr;
        }
        downSingleController_ = UINavigationController::initWithRootViewController(make());
    }
    return downSingleController_;
}

void AppDelegate::initUserDeault() { NSUserDefaults::standardUserDefaults()->setBoolForKey(true, "VRFirst"); }

void AppDelegate::copyListCaches() {
    const std::string folder = ZipLoadManager::getInstance()->zipPath();
    auto files = NSFileManager::defaultManager();
    // The first file stands for all three: once it is in the folder nothing is copied, and the
    // lists there stay as they are.
    if (files->fileExistsAtPath(folder + "/recommend.plist")) return;
    for (const char* name : {"recommend.plist", "titles.plist", "chanel.plist"}) {
        const std::string source = NSBundle::mainBundle()->resourcePath() + "/" + name;
        std::string error;
        // A failed copy is logged and the loop goes on with the next name. If recommend.plist is
        // the one that failed, the next launch tries again.
        if (!files->copyItemAtPathToPath(source, folder + "/" + name, &error)) DLog("ERR:copy file failed:" + error);
    }
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication& application, const Value& launchOptions) {
    initUserDeault();
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    // A controller put here beforehand is kept. The forwarding methods below use this pointer
    // without a test, so it must exist before any other application event arrives.
    if (!kovexController_) kovexController_ = std::make_shared<KovexAppController>();
    kovexController_->applicationDidFinishLaunchingWithOptions(application, launchOptions);

    // The saved user and the download manager are set up, and the list files copied, before the
    // first tab screen is made.
    MRUserInfoManager::sharedMRUserInfoManager()->setupDefaultUser(Utils::loadDataFrom("MRUserInfo"));
    DownloadManager::sharedDownloadManager()->appFinishLaunching();
    copyListCaches();

    // Each tab gets a navigation stack of its own, so pushing a screen in one leaves the others
    // untouched.
    auto navigationFor = [](const std::shared_ptr<UIViewController>& root) {
        auto navigation = CustomNavigationController::initWithRootViewController(root);
        navigation->navigationBar()->setBackgroundImageForBarMetrics(UIImage::imageNamed("nav_background_img"),
                                                                     UIBarMetricsDefault);
        return navigation;
    };
    const auto& makeRecommend = tabRootMakers().recommend;
    if (!makeRecommend) DLog("ERR:the browsing screens are not installed; no recommend tab");
    // A blank screen replaces a missing one, so there are always three tabs and mine stays last,
    // which the dot's position relies on.
    auto recommend = navigationFor(makeRecommend ? makeRecommend() : std::make_shared<BaseViewController>());
    auto chanelRoot = chanelVC();
    auto chanel = navigationFor(chanelRoot ? std::shared_ptr<UIViewController>(chanelRoot)
                                           : std::make_shared<BaseViewController>());
    mineVc_ = AccountScreens::makeMineRoot();
    auto mine =
        navigationFor(mineVc_ ? std::shared_ptr<UIViewController>(mineVc_) : std::make_shared<BaseViewController>());

    tabbarVC_ = std::make_shared<CustomTabBarController>();
    tabbarVC_->setViewControllers({recommend, chanel, mine});
    auto left = std::make_shared<LeftController>();

    sideViewController_ = std::make_shared<SideMenuController>(tabbarVC_, left);
    sideViewController_->setLeftViewShowWidth(sideMenuWidthForScreenWidth(UIScreen::mainScreen()->bounds().size.width));
    // Only the horizontal origin follows the menu; the main view keeps its size and vertical
    // position as it slides.
    sideViewController_->setRootViewMoveBlock([](const std::shared_ptr<UIView>& rootView, CGFloat offset) {
        CGRect frame = rootView->frame();
        frame.origin.x = offset;
        rootView->setFrame(frame);
    });

    // The side menu and its tabs are built in either case; only the window's first root depends on
    // whether something is stored under "guide".
    if (!Utils::loadDataFrom("guide").isNull())
        window_->setRootViewController(std::make_shared<DefaultViewController>());
    else window_->setRootViewController(sideViewController_);

    KeyboardManager::sharedManager()->setEnable(true);
    registerWeibo();
    registerWeChat();
    umengTrack();
    registerUmengPushWithLanchOptions(launchOptions);

    // sharedAs needs the delegate to be held by a shared_ptr, as do the other observers and the
    // weak pointer below.
    auto self = sharedAs<AppDelegate>();
    NSNotificationCenter::defaultCenter()->addObserver(self, &AppDelegate::hasReadNewMsg, kNoNewMessageNotification,
                                                       nullptr);
    UIView::setAnimationsEnabled(true);
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::registerWeibo() {
    // Debug output of the SDK stays off unless the deployment asks for it.
    WeiboSDK::enableDebugMode(SocialSettings::debugLogsEnabled());
    WeiboSDK::registerApp(SocialSettings::weiboAppKey());
}

void AppDelegate::registerWeChat() { WXApi::registerApp(SocialSettings::weChatAppId(), "Velora娱乐"); }

void AppDelegate::umengTrack() {
    MobClick::setLogEnabled(SocialSettings::debugLogsEnabled());
    MobClick::setAppVersion(
        NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue());
    MobClick::startWithAppkeyReportPolicyChannelId(SocialSettings::umengAppKey(), 0, "");
    MobClick::updateOnlineConfig();
    NSNotificationCenter::defaultCenter()->addObserver(sharedAs<AppDelegate>(), &AppDelegate::onlineConfigCallBack,
                                                       UMOnlineConfigDidFinishedNotification, nullptr);
}

// The fetched configuration is only logged; nothing here acts on it.
void AppDelegate::onlineConfigCallBack(const NSNotification& notification) {
    DLog("online config has fininshed and note = " + notification.userInfo.description());
}

void AppDelegate::registerUmengPushWithLanchOptions(const Value& launchOptions) {
    UMessage::startWithAppkeyLaunchOptions(SocialSettings::umengAppKey(), launchOptions);
    auto application = UIApplication::sharedApplication();
    const std::string version = UIDevice::currentDevice()->systemVersion();
    // The version is compared as a number because text would order "10.3" before "8.0". strtod
    // stops at the second point, so "7.1.2" reads as 7.1 and takes the old call, while "10.3.1"
    // reads as 10.3 and takes the settings.
    if (std::strtod(version.c_str(), nullptr) < 8.0) {
        application->registerForRemoteNotificationTypes(7);
    } else {
        UIUserNotificationSettings settings;
        // 7 joins UIKit's badge (1), sound (2) and alert (4) bits, the same set as in the older
        // call above.
        settings.types = 7;
        settings.categories.push_back({"category1"});
        application->registerUserNotificationSettings(settings);
    }
    UMessage::setBadgeClear(true);
    UMessage::setLogEnabled(SocialSettings::debugLogsEnabled());
}

void AppDelegate::applicationWillResignActive(UIApplication& application) {
    // showKovexWindow keeps the screen awake; this lets it lock again when the application loses
    // the foreground with the engine still in front.
    application.setIdleTimerDisabled(false);
    kovexController_->applicationWillResignActive(application);
}

void AppDelegate::applicationDidEnterBackground(UIApplication& application) {
    application.setIdleTimerDisabled(false);
    kovexController_->applicationDidEnterBackground(application);
}

void AppDelegate::applicationWillEnterForeground(UIApplication& application) {
    kovexController_->applicationWillEnterForeground(application);
}

void AppDelegate::applicationDidBecomeActive(UIApplication& application) {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    // The reply may come after the delegate is gone. A weak pointer keeps the pending request from
    // prolonging its life, and a late reply is then dropped. A failed request leaves the message
    // state as it was.
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::NewMsg), parameters,
        [weak](const Value& reply) {
            if (auto self = weak.lock()) self->newMessageReply(reply);
        },
        [] {}, false);
    kovexController_->applicationDidBecomeActive(application);
}

// A positive reply announces the message, shows the dot and sets the flag. Any other reply clears
// only the flag; the dot itself is removed by hasReadNewMsg. The mine tab is told the result both
// ways.
void AppDelegate::newMessageReply(const Value& reply) {
    if (reply["ok"].boolValue()) {
        NSNotificationCenter::defaultCenter()->postNotificationName(kHasNewMessageNotification, nullptr);
        // The dot is built once and reused, so repeated positive replies do not pile up views:
        // adding a view to the parent it already has keeps a single copy.
        if (!badgeView_) {
            const CGFloat W = window_->bounds().size.width;
            // With three equal tabs a button is W / 3 wide, so W / 6 is its middle and the dot
            // sits 8 points to the right of it. On a 320 point screen x is about 61. The radius of
            // 5 makes the 10 point square a circle.
            badgeView_ = std::make_shared<UIView>(CGRectMake(W / 6 + 8, 8, 10, 10));
            badgeView_->layer()->setCornerRadius(5);
            badgeView_->setBackgroundColor(UIColor::redColor());
        }
        isHasNewMsg_ = true;
        // The last button belongs to mine, the last controller given to the tab bar. back() on an
        // empty array would be undefined, hence the test.
        if (tabbarVC_ && !tabbarVC_->barButtonArray().empty())
            tabbarVC_->barButtonArray().back()->addSubview(badgeView_);
    } else {
        isHasNewMsg_ = false;
    }
    if (mineVc_) mineVc_->setHasNewNessage(isHasNewMsg_);
}

// Dropping the view as well as removing it makes the next positive reply build a new one. Calling
// this with no dot showing does nothing.
void AppDelegate::hasReadNewMsg(const NSNotification&) {
    if (badgeView_) badgeView_->removeFromSuperview();
    badgeView_.reset();
}

void AppDelegate::applicationWillTerminate(UIApplication& application) {
    kovexController_->applicationWillTerminate(application);
}

void AppDelegate::applicationDidReceiveMemoryWarning(UIApplication& application) {
    kovexController_->applicationDidReceiveMemoryWarning(application);
}

// The push library and the engine both need the device token, so it goes to each of them; incoming
// remote notifications are shared out the same way.
void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                                              const Value::Bytes& token) {
    UMessage::registerDeviceToken(token);
    kovexController_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, token);
}

void AppDelegate::applicationDidReceiveRemoteNotification(UIApplication& application, const Value& userInfo) {
    UMessage::didReceiveRemoteNotification(userInfo);
    kovexController_->applicationDidReceiveRemoteNotification(application, userInfo);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                                              const std::string& error) {
    kovexController_->applicationDidFailToRegisterForRemoteNotificationsWithError(application, error);
}

void AppDelegate::applicationDidReceiveLocalNotification(UIApplication& application, const Value& notification) {
    kovexController_->applicationDidReceiveLocalNotification(application, notification);
}

// The libraries are asked in turn and the first that accepts the address ends the search. Tencent
// comes last, so its answer is also the result for an address nobody recognises.
bool AppDelegate::routeSocialURL(const std::string& url) {
    auto manager = SdkShareLoginManager::sharedManager();
    if (WXApi::handleOpenURL(url, manager)) return true;
    if (WeiboSDK::handleOpenURL(url, manager)) return true;
    return TencentOAuth::handleOpenURL(url);
}

bool AppDelegate::applicationHandleOpenURL(UIApplication&, const std::string& url) { return routeSocialURL(url); }

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(UIApplication&, const std::string& url,
                                                                const std::string&, const Value&) {
    return routeSocialURL(url);
}

unsigned long AppDelegate::applicationSupportedInterfaceOrientationsForWindow(UIApplication& application,
                                                                              const std::shared_ptr<UIWindow>& window) {
    // The engine's controller is asked, the application's own rule answers.
    if (kovexController_) kovexController_->applicationSupportedInterfaceOrientationsForWindow(application, window);
    auto manager = OrientationsManeger::getInstance();
    // A null window counts as not key and so gets portrait only.
    return orientationMask(window && window == application.keyWindow(), manager->orientation(), manager->isWebView());
}

// The pause is lifted before the engine is told to resume, and focus comes last. These calls run
// even when there is no engine window; only the change of window is skipped then.
void AppDelegate::showKovexWindow() {
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    KovexPause(0);
    KovexWillResume();
    KovexSetPlayerFocus(1);
    auto engineWindow = kovexWindow();
    if (!engineWindow) return;
    // hideKovexWindow hides this root view, so it has to be shown again before the window comes to
    // the front.
    if (auto root = engineWindow->rootViewController()) root->view()->setHidden(false);
    engineWindow->makeKeyAndVisible();
    logScreenInFront(*engineWindow);
}

// Undoes showKovexWindow: the engine hears of the pause before it is paused, and the screen may
// lock again. The notification goes out whether or not an engine window exists, so its observers
// can rely on it.
void AppDelegate::hideKovexWindow() {
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    KovexWillPause();
    KovexPause(1);
    KovexSetPlayerFocus(0);
    NSNotificationCenter::defaultCenter()->postNotificationName(kPauseVRvideoNotification, nullptr);
    if (auto engineWindow = kovexWindow())
        if (auto root = engineWindow->rootViewController()) root->view()->setHidden(true);
    if (!window_) return;
    // Making this window key again also matters for rotation, since orientationMask allows
    // landscape only to the key window.
    window_->makeKeyAndVisible();
    logScreenInFront(*window_);
}
