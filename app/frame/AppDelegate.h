// The application delegate: builds the application's window beside the
// engine's controller, restores the session, builds the tabs inside the
// side-menu container (or starts with the launch screen), registers with
// the social and analytics services, forwards every application event to
// the engine's controller, switches between the two windows, answers the
// allowed orientations, checks for new messages and routes the social
// platforms' return URLs.
#pragma once

#include "Classes/KovexAppController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIApplication.h"

#include <functional>

class CustomTabBarController;
class ChanelRootHost;
class TabRootViewController;
struct TabRootMakers;
class MineTabRoot;
class UINavigationController;
class UIView;

inline constexpr const char* kPauseVRvideoNotification = "pauseVRvideo";
inline constexpr const char* kHasNewMessageNotification = "HasNewMessage";
inline constexpr const char* kNoNewMessageNotification = "NoNewMessage";

class AppDelegate : public UIApplicationDelegate, public KovexControllerOwner {
public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    const std::shared_ptr<KovexAppController>& kovexController() const override { return kovexController_; }
    std::shared_ptr<UIWindow> kovexWindow() const { return KovexGetMainWindow(); }
    const std::shared_ptr<CustomTabBarController>& tabbarVC() const { return tabbarVC_; }
    const std::shared_ptr<SideMenuController>& sideViewController() const { return sideViewController_; }
    // Made on first request.
    std::shared_ptr<ChanelRootHost> chanelVC();
    const std::shared_ptr<MineTabRoot>& mineVc() const { return mineVc_; }
    // Made on first request with the download list as its root; nothing
    // (and a log line) when the download screens were not installed.
    std::shared_ptr<UINavigationController> downSingleController();
    const std::shared_ptr<UIView>& badgeView() const { return badgeView_; }
    bool isHasNewMsg() const { return isHasNewMsg_; }

    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const Value& launchOptions) override;
    void applicationWillResignActive(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;
    void applicationDidReceiveMemoryWarning(UIApplication& application) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                                     const Value::Bytes& token) override;
    void applicationDidReceiveRemoteNotification(UIApplication& application, const Value& userInfo) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                                     const std::string& error) override;
    void applicationDidReceiveLocalNotification(UIApplication& application, const Value& notification) override;
    bool applicationHandleOpenURL(UIApplication& application, const std::string& url) override;
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication& application, const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const Value& annotation) override;
    unsigned long applicationSupportedInterfaceOrientationsForWindow(UIApplication& application,
                                                                     const std::shared_ptr<UIWindow>& window) override;

    void showKovexWindow();
    void hideKovexWindow();
    void hasReadNewMsg(const NSNotification& notification);
    // The new-message check's answer (the "NewMsg" reply).
    void newMessageReply(const Value& reply);

    void initUserDeault();
    void registerWeibo();
    void registerWeChat();
    void umengTrack();
    void registerUmengPushWithLanchOptions(const Value& launchOptions);
    void onlineConfigCallBack(const NSNotification& notification);

    // The makers of the recommend and channel tabs' roots, installed by the
    // application before it starts; unset ones give the stand-ins.
    static void setTabRootMakers(TabRootMakers makers);
    // The maker of the download list, installed with the download screens
    // (which sit above the frame).
    static void setDownSingleMaker(std::function<std::shared_ptr<UIViewController>()> maker);

    // The side menu's opened width for a screen width.
    static CGFloat sideMenuWidthForScreenWidth(CGFloat width);
    // The orientation rule, for the key window or another.
    static unsigned long orientationMask(bool isKeyWindow, bool orientation, bool isWebView);

private:
    void copyListCaches();
    bool routeSocialURL(const std::string& url);

    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<KovexAppController> kovexController_;
    std::shared_ptr<CustomTabBarController> tabbarVC_;
    std::shared_ptr<SideMenuController> sideViewController_;
    std::shared_ptr<ChanelRootHost> chanelVC_;
    std::shared_ptr<MineTabRoot> mineVc_;
    std::shared_ptr<UINavigationController> downSingleController_;
    std::shared_ptr<UIView> badgeView_;
    bool isHasNewMsg_ = false;
};
