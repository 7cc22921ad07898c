// The application's lifecycle as the system drove it: boot, the delegate's
// callbacks and notifications, key windows, recorded requests and the
// orientation answers.
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes down each callback as a word in the order they arrive, so a test can compare a whole
// lifecycle at once. It also owns the window it makes at launch.
class RecordingDelegate : public UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(UIApplication& app, const Value& options) override {
        // The value from the launch options goes into the text, which shows that they reach the
        // delegate: the fixture's {"k", "v"} gives "launch v".
        calls.push_back("launch " + options["k"].stringValue());
        window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        window->setRootViewController(std::make_shared<UIViewController>());
        // The window takes the key during launch, so keyWindow() is this window as soon as boot
        // returns.
        window->makeKeyAndVisible();
        (void)app;
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { calls.push_back("active"); }
    void applicationWillResignActive(UIApplication&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(UIApplication&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(UIApplication&) override { calls.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(UIApplication&) override { calls.push_back("memory"); }
    bool applicationHandleOpenURL(UIApplication&, const std::string& url) override {
        calls.push_back("url " + url);
        return url.rfind("wx", 0) == 0;
    }
    unsigned long applicationSupportedInterfaceOrientationsForWindow(UIApplication&,
                                                                     const std::shared_ptr<UIWindow>& w) override {
        // Reads as (w == window && landscape) ? landscape : portrait, so another window gets
        // portrait even while the flag is set.
        return w == window && landscape ? UIInterfaceOrientationMaskLandscape : UIInterfaceOrientationMaskPortrait;
    }
    std::shared_ptr<UIWindow> window;
    std::vector<std::string> calls;
    // Changing the flag turns nothing by itself. The application has to ask again, through
    // updateInterfaceOrientation or a turn of the device.
    bool landscape = false;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen is chosen before boot because the delegate sizes its window from the screen's
        // bounds during launch. This one is 375 x 667.
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        UIDevice::currentDevice()->reset();
        // Boot asks a function for the delegate. This one hands over the member that already
        // exists, so that the test can look into it later.
        app = UIApplicationBoot([this] { return delegate; }, Value::dict({{"k", "v"}}));
    }
    void TearDown() override {
        // The application is shared by the whole process, so it is dropped here and the next test
        // boots its own.
        UIApplication::resetSharedApplication();
        UIDevice::currentDevice()->reset();
    }
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<UIApplication> app;
};

TEST_F(ApplicationTest, BootAndLifecycleCallTheDelegateAndPostNotifications) {
    EXPECT_EQ(UIApplication::sharedApplication(), app);
    EXPECT_EQ(app->delegate(), delegate);
    EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
    EXPECT_EQ(app->keyWindow(), delegate->window);

    std::vector<std::string> posted;
    auto center = NSNotificationCenter::defaultCenter();
    // Only notifications sent by this application are recorded. The block writes to a local vector
    // by reference, so the observer has to be removed before the test ends.
    auto token = center->addObserverForName("", app.get(), [&](const NSNotification& n) { posted.push_back(n.name); });
    // One call makes two steps: the application was active, so the delegate hears "resign" before
    // "background", and two notifications are posted.
    app->deliverDidEnterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationStateBackground);
    app->deliverWillEnterForeground();
    app->deliverDidBecomeActive();
    app->deliverMemoryWarning();
    EXPECT_FALSE(app->deliverOpenURL("http://example"));
    EXPECT_TRUE(app->deliverOpenURL("wx123://oauth", "com.tencent.xin"));
    app->deliverWillTerminate();
    center->removeObserver(token);

    // The first two entries come from boot, before the observer was added. That is why the posted
    // names begin with the resigning, and the opened URLs appear only among the calls.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"launch v", "active", "resign", "background", "foreground", "active", "memory",
                                        "url http://example", "url wx123://oauth", "terminate"}));
    EXPECT_EQ(posted, (std::vector<std::string>{
                          UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                          UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification,
                          UIApplicationDidReceiveMemoryWarningNotification, UIApplicationWillTerminateNotification}));
}

TEST_F(ApplicationTest, TheKeyWindowFollowsWhatIsShownAndHidden) {
    auto second = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    second->makeKeyAndVisible();
    EXPECT_TRUE(second->isKeyWindow());
    // Only one window holds the key: the new one has taken it from the delegate's, which stays
    // visible and in the list.
    EXPECT_FALSE(delegate->window->isKeyWindow());
    EXPECT_EQ(app->windows().size(), 2u);
    delegate->window->makeKeyAndVisible();
    EXPECT_EQ(app->keyWindow(), delegate->window);
    // Hiding the key window hands the key to the other visible one.
    delegate->window->setHidden(true);
    EXPECT_EQ(app->keyWindow(), second);
    // A hidden window leaves the list, which holds only those that show.
    EXPECT_EQ(app->windows().size(), 1u);
}

// Made key and visible, a window comes in front of the others of its level
// (the screen and the touches take the front one); a higher level stays
// above it, and making a window key alone does not reorder.
TEST_F(ApplicationTest, MakingAWindowKeyAndVisibleBringsItToTheFrontOfItsLevel) {
    auto engine = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    auto alert = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    // The level is set before the window shows. It keeps the window last in the list, although
    // engine is shown after it.
    alert->setWindowLevel(UIWindowLevelAlert);
    alert->setHidden(false);
    engine->setHidden(false);  // shown last, but not made key and visible
    using Order = std::vector<std::shared_ptr<UIWindow>>;
    EXPECT_EQ(app->windows(), (Order{delegate->window, engine, alert}));

    delegate->window->makeKeyAndVisible();
    EXPECT_EQ(app->windows(), (Order{engine, delegate->window, alert}));
    engine->makeKeyAndVisible();
    EXPECT_EQ(app->windows(), (Order{delegate->window, engine, alert}));
    EXPECT_EQ(app->keyWindow(), engine);

    delegate->window->makeKeyWindow();
    EXPECT_EQ(app->keyWindow(), delegate->window);
    // The same order as before makeKeyWindow: the key moved and the windows did not.
    EXPECT_EQ(app->windows(), (Order{delegate->window, engine, alert}));
    // The window already has the key, yet this call still brings it to the front of its level.
    delegate->window->makeKeyAndVisible();
    EXPECT_EQ(app->windows(), (Order{engine, delegate->window, alert}));
}

TEST_F(ApplicationTest, RequestsToTheSystemAreRecorded) {
    app->setIdleTimerDisabled(true);
    app->setStatusBarStyle(UIStatusBarStyleLightContent);
    app->setStatusBarHidden(true);
    // No scheme has been allowed yet, so the request is refused. It is still recorded, as the
    // check of openedURLs() shows.
    EXPECT_FALSE(app->openURL("itms-apps://itunes.example/app"));
    app->setOpenableURLSchemes({"weixin"});
    EXPECT_TRUE(app->canOpenURL("weixin://"));
    app->registerForRemoteNotificationTypes(7);
    // The settings hold the types first and then the list of categories, here one with only its
    // identifier filled in.
    app->registerUserNotificationSettings({7, {{"category1"}}});
    app->registerForRemoteNotifications();
    EXPECT_TRUE(app->isIdleTimerDisabled());
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"itms-apps://itunes.example/app"}));
    EXPECT_EQ(app->registeredRemoteNotificationTypes(), 7u);
    ASSERT_EQ(app->registeredUserNotificationSettings().size(), 1u);
    EXPECT_EQ(app->registeredUserNotificationSettings()[0].categories[0].identifier, "category1");
    // With the status bar hidden the application's frame is the whole screen, and nothing is taken
    // off at the top.
    EXPECT_EQ(UIScreen::mainScreen()->applicationFrame(), CGRectMake(0, 0, 375, 667));
}

TEST_F(ApplicationTest, TheInterfaceTurnsOnlyWhereTheDelegateAndControllerAllow) {
    auto device = UIDevice::currentDevice();
    device->setOrientation(UIDeviceOrientationLandscapeLeft);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);  // delegate: portrait only
    EXPECT_EQ(app->supportedInterfaceOrientationsForWindow(delegate->window), UIInterfaceOrientationMaskPortrait);

    delegate->landscape = true;
    // The device is still on its side from before. This makes the application ask the delegate
    // again, and now the turn is allowed.
    app->updateInterfaceOrientation();
    // The interface turns against the device: a device turned to landscape left shows its
    // interface in landscape right, so that the picture stays upright.
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(delegate->window->frame(), CGRectMake(0, 0, 667, 375));
    // Another window than the delegate's own gets portrait.
    auto other = std::make_shared<UIWindow>();
    // The landscape flag is still set at this point, so portrait can only come from the delegate's
    // comparison of the windows.
    EXPECT_EQ(app->supportedInterfaceOrientationsForWindow(other), UIInterfaceOrientationMaskPortrait);

    delegate->landscape = false;
    device->setOrientation(UIDeviceOrientationPortrait);
    // No update call is needed this time, because the turn of the device itself makes the
    // application ask again.
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_EQ(delegate->window->frame(), CGRectMake(0, 0, 375, 667));
}

// A portrait screen under a landscape one, as the application's lists under
// its players: it hears that it appears only once the screen stands upright.
class PortraitScreen : public UIViewController {
public:
    unsigned long supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskPortrait; }
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        // Notes the screen's size at the very moment of the callback, which tells whether the turn
        // came before or after it.
        appearedAt.push_back(UIScreen::mainScreen()->bounds().size);
    }
    std::vector<CGSize> appearedAt;
};
class LandscapeScreen : public UIViewController {
public:
    unsigned long supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskLandscape; }
};

TEST_F(ApplicationTest, ClosingALandscapeScreenTurnsUprightBeforeTheScreenUnderItAppears) {
    delegate->landscape = true;  // the delegate allows landscape while the player shows
    auto under = std::make_shared<PortraitScreen>();
    delegate->window->setRootViewController(under);
    // Forgets the appearance as root, so that only the return from the player is counted.
    under->appearedAt.clear();
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    auto player = std::make_shared<LandscapeScreen>();
    under->presentViewControllerAnimatedCompletion(player, false);
    // Brings any transition still running to its end, so that the orientation is settled before it
    // is read.
    UIViewController::finishRunningTransitions();
    ASSERT_EQ(app->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);

    delegate->landscape = false;  // the player's back takes the permission away, then closes it
    player->dismissViewControllerAnimatedCompletion(false);
    UIViewController::finishRunningTransitions();
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
    ASSERT_EQ(under->appearedAt.size(), 1u);
    // 375 means the screen stood upright when the callback came; 667 would mean it was still on
    // its side.
    EXPECT_EQ(under->appearedAt[0].width, 375);
    EXPECT_EQ(under->view()->frame(), CGRectMake(0, 0, 375, 667));
}

TEST(ApplicationMain, RunsTheLoopUntilStoppedThenTerminates) {
    // This test does without the fixture, since UIApplicationMain boots the application itself.
    // The clock is declared first and so outlives the rest of the test.
    VirtualClock clock;
    auto delegate = std::make_shared<RecordingDelegate>();
    // Stop from inside the run, as the application would.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 0), dispatch_get_main_queue(),
                   [] { UIApplication::sharedApplication()->stop(); });
    // The block above was queued before any application existed. It runs once the loop turns,
    // which is why it looks up the shared application only then. Without it the loop would not be
    // told to stop and this call would not return.
    EXPECT_EQ(UIApplicationMain(0, nullptr, [&] { return delegate; }), 0);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch ", "active", "terminate"}));
    // There is no TearDown here, so the shared application has to be dropped by hand.
    UIApplication::resetSharedApplication();
}

}  // namespace
