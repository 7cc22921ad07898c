// UIApplication: the one application object, its delegate and its windows,
// and the lifecycle that the device's system drove.
//
// UIApplicationMain creates the application and its delegate, delivers
// launching and becoming active, runs the main run loop until
// UIApplication::stop (or terminate), then delivers termination. Tests use
// UIApplicationBoot instead: the same start without the blocking run; they
// then step the run loop or advance a VirtualClock, and drive the other
// lifecycle events with the deliver... calls, which call the delegate and
// post the device's notifications, as the system did.
//
// What the application asks of the system (opening a URL, registering for
// remote notifications) is recorded for tests to read.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/UIApplicationOrientation.h"
#include "platform/uikit/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIWindow;
class UIApplication;

enum UIApplicationState : long {
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2,
};

enum UIStatusBarStyle : long {
    UIStatusBarStyleDefault = 0,
    UIStatusBarStyleLightContent = 1,
};

enum UIStatusBarAnimation : long {
    UIStatusBarAnimationNone = 0,
    UIStatusBarAnimationFade = 1,
    UIStatusBarAnimationSlide = 2,
};

enum UIRemoteNotificationType : unsigned long {
    UIRemoteNotificationTypeNone = 0,
    UIRemoteNotificationTypeBadge = 1 << 0,
    UIRemoteNotificationTypeSound = 1 << 1,
    UIRemoteNotificationTypeAlert = 1 << 2,
};
using UIUserNotificationType = UIRemoteNotificationType;

// A user-notification category: an identifier (its actions are not modelled).
struct UIUserNotificationCategory {
    std::string identifier;
};

struct UIUserNotificationSettings {
    unsigned long types = 0;
    std::vector<UIUserNotificationCategory> categories;
};

inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";

// Launch option keys.
inline constexpr const char* UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";

// The application's delegate protocol; every method has the device's
// default behaviour (nothing, or the answer shown).
class UIApplicationDelegate : public UIResponder {
public:
    // The delegate's main window, when it has one (nothing reads it here but
    // the application's own code).
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }

    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication& /*application*/,
                                                          const Value& /*launchOptions*/) {
        return true;
    }
    virtual void applicationDidBecomeActive(UIApplication& /*application*/) {}
    virtual void applicationWillResignActive(UIApplication& /*application*/) {}
    virtual void applicationDidEnterBackground(UIApplication& /*application*/) {}
    virtual void applicationWillEnterForeground(UIApplication& /*application*/) {}
    virtual void applicationWillTerminate(UIApplication& /*application*/) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication& /*application*/) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& /*application*/,
                                                                             const Value::Bytes& /*deviceToken*/) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& /*application*/,
                                                                             const std::string& /*error*/) {}
    virtual void applicationDidRegisterUserNotificationSettings(UIApplication& /*application*/,
                                                                const UIUserNotificationSettings& /*settings*/) {}
    virtual void applicationDidReceiveRemoteNotification(UIApplication& /*application*/, const Value& /*userInfo*/) {}
    virtual void applicationDidReceiveLocalNotification(UIApplication& /*application*/, const Value& /*notification*/) {
    }
    virtual bool applicationHandleOpenURL(UIApplication& /*application*/, const std::string& /*url*/) { return false; }
    // The default asks applicationHandleOpenURL, as the device fell back to it.
    virtual bool applicationOpenURLSourceApplicationAnnotation(UIApplication& application, const std::string& url,
                                                               const std::string& /*sourceApplication*/,
                                                               const Value& /*annotation*/) {
        return applicationHandleOpenURL(application, url);
    }
    // The default: every orientation but upside down on phones, all on pads.
    virtual unsigned long applicationSupportedInterfaceOrientationsForWindow(UIApplication& application,
                                                                             const std::shared_ptr<UIWindow>& window);
};

class UIApplication : public UIResponder {
public:
    // The one application; made on first use when nothing booted one yet.
    static std::shared_ptr<UIApplication> sharedApplication();
    // Drops the application, its delegate and its windows, the first
    // responder and the screen's turn (between tests).
    static void resetSharedApplication();

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    // Held strongly: on the device UIApplicationMain kept the delegate alive.
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    // Visible windows, back to front (by level, then by showing order).
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    UIApplicationState applicationState() const { return state_; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style) { statusBarStyle_ = style; }
    void setStatusBarStyleAnimated(UIStatusBarStyle style, bool) { statusBarStyle_ = style; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    void setStatusBarHiddenWithAnimation(bool hidden, UIStatusBarAnimation) { statusBarHidden_ = hidden; }
    UIInterfaceOrientation statusBarOrientation() const { return orientation_; }
    // Turns the interface there without asking the controllers; the
    // screen's bounds and the full-screen windows follow.
    void setStatusBarOrientation(UIInterfaceOrientation orientation);
    long applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(long number) { badgeNumber_ = number; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    // While ignoring, windows drop touch events.
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // Recorded; answers whether a scheme set by setOpenableURLSchemes
    // handles it (none by default, so the answer is false).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setOpenableURLSchemes(std::vector<std::string> schemes) { schemes_ = std::move(schemes); }

    // Recorded. Registering for remote notifications answers nothing by
    // itself: a test delivers a token or an error.
    void registerForRemoteNotificationTypes(unsigned long types);
    void registerUserNotificationSettings(const UIUserNotificationSettings& settings);
    void registerForRemoteNotifications();
    unsigned long registeredRemoteNotificationTypes() const { return remoteTypes_; }
    const std::vector<UIUserNotificationSettings>& registeredUserNotificationSettings() const { return userSettings_; }
    bool isRegisteredForRemoteNotifications() const { return registeredRemote_; }

    // The lifecycle, as the system drove it: each calls the delegate and
    // posts the matching UIApplication...Notification.
    bool deliverDidFinishLaunching(const Value& launchOptions);
    void deliverDidBecomeActive();
    void deliverWillResignActive();
    // Resigns active first when the application is active.
    void deliverDidEnterBackground();
    void deliverWillEnterForeground();
    void deliverWillTerminate();
    void deliverMemoryWarning();
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = {},
                        const Value& annotation = {});
    void deliverRemoteNotificationDeviceToken(const Value::Bytes& token);
    void deliverRemoteNotificationRegistrationError(const std::string& error);
    void deliverRemoteNotification(const Value& userInfo);
    void deliverLocalNotification(const Value& notification);

    // Turns the interface to the device's orientation when the key window's
    // top controller (shouldAutorotate, supportedInterfaceOrientations) and
    // the delegate's mask for that window allow it; otherwise to the first
    // allowed orientation when the current one is no longer allowed. The
    // screen's bounds and the windows' frames follow.
    void updateInterfaceOrientation();
    // The mask for window: the delegate's answer and the top controller's.
    unsigned long supportedInterfaceOrientationsForWindow(const std::shared_ptr<UIWindow>& window);

    // Makes the innermost run of UIApplicationMain return.
    void stop();

    std::shared_ptr<UIResponder> nextResponder() const override { return delegate_; }

private:
    friend class UIWindow;
    void windowShown(const std::shared_ptr<UIWindow>& window);
    // The shown window goes in front of the others of its level.
    void orderFront(const std::shared_ptr<UIWindow>& window);
    void windowHidden(UIWindow* window);
    void makeKey(const std::shared_ptr<UIWindow>& window);
    void post(const char* name);
    void turnInterface(UIInterfaceOrientation target);

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
    UIApplicationState state_ = UIApplicationStateInactive;
    bool idleTimerDisabled_ = false;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyleDefault;
    bool statusBarHidden_ = false;
    UIInterfaceOrientation orientation_ = UIInterfaceOrientationPortrait;
    long badgeNumber_ = 0;
    bool networkActivity_ = false;
    int ignoring_ = 0;
    std::vector<std::string> openedURLs_;
    std::vector<std::string> schemes_;
    unsigned long remoteTypes_ = 0;
    std::vector<UIUserNotificationSettings> userSettings_;
    bool registeredRemote_ = false;
};

using UIApplicationDelegateFactory = std::function<std::shared_ptr<UIApplicationDelegate>()>;

// The start without the run: a fresh shared application with the factory's
// delegate, launching delivered with the options, then becoming active.
std::shared_ptr<UIApplication> UIApplicationBoot(const UIApplicationDelegateFactory& factory,
                                                 const Value& launchOptions = {});
// Boot, run the main run loop until stopped, deliver termination; answers 0.
// A launch the delegate answers false for still runs, as on the device.
int UIApplicationMain(int argc, char** argv, const UIApplicationDelegateFactory& factory);
