// The engine's controller's lifecycle, driven as the application drives it.
#include "tests/Classes/ControllerFixture.h"

#include <sstream>
#include <string>

#include "Classes/KovexStartup.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/KovexViewControllers.h"
#include "Runtime/Platform/iOS/GameCenter.h"
#include "Runtime/Platform/iOS/GameCenterShellHooks.h"
#include "Runtime/Platform/iOS/Notifications.h"
#include "Runtime/Player/ScreenManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/gamekit/GameKit.h"

namespace
{
// The start-up's system 8.0 flag for the rest of one test, which the
// fixture leaves as it found it; set once the engine is up, so that the
// rendering choice at start stays the fixture's.
struct SystemEightOrLater
{
    // The member initialiser runs before the body, so kept holds the old flag by the time the new
    // one is written. The destructor puts it back even when an ASSERT leaves the test early.
    explicit SystemEightOrLater(bool on) : kept(iosVersionAtLeast80) { iosVersionAtLeast80 = on; }
    ~SystemEightOrLater() { iosVersionAtLeast80 = kept; }
    bool kept;
};

TEST_F(ControllerTest, LaunchStartsTheEngineWithoutGraphicsBehindTheApplicationsWindow)
{
    // The second search starts where the first line was found, so the test fails if becoming
    // active is printed before launching has finished.
    const auto launched = m_Launch.find("-> applicationDidFinishLaunching()\n");
    ASSERT_NE(launched, std::string::npos) << m_Launch;
    EXPECT_NE(m_Launch.find("-> applicationDidBecomeActive()\n", launched), std::string::npos);
    EXPECT_NE(GetScreenManagerPtr(), nullptr) << "the engine is up";
    EXPECT_EQ(KovexGetAppController(), m_Delegate->controller_);
    ASSERT_TRUE(KovexGetMainWindow());
    EXPECT_EQ(KovexGetMainWindow(), Controller().window());
    EXPECT_EQ(KovexGetRootViewController(), Controller().rootViewController());
    EXPECT_FALSE(Controller().window()->isKeyWindow());
    EXPECT_FALSE(Controller().engineUIReady());
    // 30 is UIKit's mask for all orientations: portrait 2, upside down 4 and the two landscapes 8
    // and 16. The engine's interface is not ready yet, so the answer cannot depend on its views.
    EXPECT_EQ(Controller().applicationSupportedInterfaceOrientationsForWindow(App(), nullptr), 30u);

    // Before the engine's interface is up, resigning only marks the
    // application inactive.
    App().deliverWillResignActive();
    EXPECT_TRUE(Controller().appInactive());
    EXPECT_FALSE(KovexIsPaused());
    EXPECT_FALSE(Controller().snapshotView());
    App().deliverDidBecomeActive();
    EXPECT_FALSE(Controller().appInactive());
    // The script trace must stay empty: a resign and a return before the interface is up send no
    // focus or pause message that a script would have to match up later.
    EXPECT_TRUE(PauseAndFocusLines().empty());
}

// Resigning runs one more frame so the script hears the pause before the
// engine stops; becoming active with the engine's window key resumes and
// the next frame tells the script.
TEST_F(ControllerTest, ResignAndBecomeActiveGivePauseThenResumeToTheScript)
{
    StartAndShowTheEngine();
    SystemEightOrLater system(true); // the snapshot needs it
    ASSERT_TRUE(Controller().engineUIReady());
    testing::internal::CaptureStdout();
    App().deliverWillResignActive();
    // The controller's own lines only: the engine's worker threads may
    // announce themselves on the same stream meanwhile.
    std::string controllerLines;
    std::istringstream printed(testing::internal::GetCapturedStdout());
    // rfind with position 0 can match at the start of the line and nowhere else, so this is a
    // prefix test. Lines from other threads are dropped, and the comparison below can then demand
    // exactly one controller line.
    for (std::string line; std::getline(printed, line);)
        if (line.rfind("-> ", 0) == 0)
            controllerLines += line + "\n";
    EXPECT_EQ(controllerLines, "-> applicationWillResignActive()\n");
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_TRUE(Controller().appInactive());
    // An ASSERT, because the next line calls through the snapshot view. It is expected on the root
    // view, where it covers the engine's view while the application is away.
    ASSERT_TRUE(Controller().snapshotView());
    EXPECT_EQ(Controller().snapshotView()->superview(), Controller().rootView());
    // The order matters as well as the content: scripts hear the loss of focus before the pause.
    // Both have arrived without a repaint by the test, so resigning ran the frame itself.
    EXPECT_EQ(PauseAndFocusLines(),
              (std::vector<std::string>{"OnApplicationFocus(false)", "OnApplicationPause(true)"}));

    Controller().repaint();
    EXPECT_EQ(PauseAndFocusLines().size(), 2u) << "no frame while inactive and paused";

    // The pause flag, the inactive flag and the snapshot all change during this call, while the
    // script's two messages wait for the repaint that follows. The trace was not cleared, so the
    // list below holds all four lines.
    App().deliverDidBecomeActive();
    EXPECT_FALSE(KovexIsPaused());
    EXPECT_FALSE(Controller().appInactive());
    EXPECT_FALSE(Controller().snapshotView());
    Controller().repaint();
    EXPECT_EQ(PauseAndFocusLines(),
              (std::vector<std::string>{"OnApplicationFocus(false)", "OnApplicationPause(true)",
                                        "OnApplicationFocus(true)", "OnApplicationPause(false)"}));
}

// A system before 8.0 takes no snapshot of the engine's view on resigning.
TEST_F(ControllerTest, BeforeSystemEightResigningTakesNoSnapshot)
{
    StartAndShowTheEngine();
    // The flag is set to false outright, so the result does not depend on which system version the
    // fixture starts with.
    SystemEightOrLater system(false);
    App().deliverWillResignActive();
    EXPECT_TRUE(Controller().appInactive());
    EXPECT_FALSE(Controller().snapshotView());
    App().deliverDidBecomeActive();
    EXPECT_FALSE(Controller().appInactive());
}

// With the application's own window key the engine stays paused, and the
// scripts are told so again at the next frame that runs.
TEST_F(ControllerTest, BecomingActiveWithTheApplicationsWindowKeepsTheEnginePaused)
{
    StartAndShowTheEngine();
    App().deliverWillResignActive();
    // Making the application's window key takes that status from the engine's window, and becoming
    // active then leaves the engine paused. It has to happen before the event is delivered.
    m_Delegate->window_->makeKeyAndVisible();
    // Drops the lines from resigning, so that what is compared below comes from becoming active
    // alone.
    ScriptTrace().clear();
    App().deliverDidBecomeActive();
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_EQ(PauseAndFocusLines(), (std::vector<std::string>{"OnApplicationFocus(false)"}));
    // A paused engine runs no frame, so the pending pause message could not be delivered. Lifting
    // the pause by hand lets the repaint run one, and the script hears OnApplicationPause(true)
    // although the engine is no longer paused.
    KovexPause(0);
    Controller().repaint();
    EXPECT_EQ(PauseAndFocusLines(),
              (std::vector<std::string>{"OnApplicationFocus(false)", "OnApplicationPause(true)"}));

    // The property pauses without a message.
    Controller().setPaused(true);
    EXPECT_TRUE(Controller().paused());
    Controller().setPaused(false);
    Controller().repaint();
    EXPECT_EQ(PauseAndFocusLines().size(), 2u);
}

TEST_F(ControllerTest, TheOtherLifecycleEventsPrintTheirLines)
{
    struct Case
    {
        void (UIApplication::*deliver)();
        const char* line;
    };
    const Case cases[] = {
        {&UIApplication::deliverDidEnterBackground, "-> applicationDidEnterBackground()\n"},
        {&UIApplication::deliverWillEnterForeground, "-> applicationWillEnterForeground()\n"},
        {&UIApplication::deliverMemoryWarning, "WARNING -> applicationDidReceiveMemoryWarning()\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        (App().*c.deliver)();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
    }
    testing::internal::CaptureStdout();
    // Termination stays out of the table because it takes the engine down, and no other event
    // could be delivered after it. m_Terminated tells the fixture that this has already happened.
    App().deliverWillTerminate();
    m_Terminated = true;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("-> applicationWillTerminate()\n"), std::string::npos);
    EXPECT_EQ(GetScreenManagerPtr(), nullptr) << "the engine is cleaned up";
}

// Coming back to the foreground rebuilds the main surface when what it
// should be changed while the application was away; before the engine's
// interface is up nothing is rebuilt.
struct RecreationCounter : RenderPluginDelegate
{
    int recreated = 0;
    // The callback comes just before a main surface is rebuilt, so counting its calls counts the
    // rebuilds.
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { ++recreated; }
};

TEST_F(ControllerTest, EnteringTheForegroundRebuildsAMainSurfaceThatNoLongerFits)
{
    auto counter = std::make_shared<RecreationCounter>();
    Controller().setRenderDelegate(counter);
    testing::internal::CaptureStdout();
    App().deliverWillEnterForeground();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(counter->recreated, 0) << "no engine interface yet";

    StartAndShowTheEngine();
    // Starting the engine may itself build the surface, so later counts are compared with this
    // value and not with zero.
    const int afterStart = counter->recreated;
    testing::internal::CaptureStdout();
    App().deliverWillEnterForeground();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(counter->recreated, afterStart) << "the surface still fits";

    ScreenManager& screen = GetScreenManager();
    // Asking for half the width and height makes the wanted size differ from the surface that
    // exists. The request alone is not what is counted: the rebuild is expected with the next
    // return to the foreground.
    screen.RequestResolution(screen.GetWidth() / 2, screen.GetHeight() / 2, 1, 0);
    testing::internal::CaptureStdout();
    App().deliverWillEnterForeground();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(counter->recreated, afterStart + 1);
}

TEST_F(ControllerTest, NotificationsArePostedWithTheControllerAndTheirValues)
{
    std::vector<NSNotification> seen;
    std::vector<NSNotificationCenter::ObserverToken> tokens;
    // The handlers capture seen by reference, so they must not outlive this test. Their tokens are
    // kept for that reason, and each observer is removed before the results are checked, ahead of
    // the ASSERTs that could leave early.
    for (const char* name : {kKovexDidReceiveLocalNotification, kKovexDidReceiveRemoteNotification,
                             kKovexDidRegisterForRemoteNotificationsWithDeviceToken,
                             kKovexDidFailToRegisterForRemoteNotificationsWithError, kKovexOnOpenURL})
        tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, [&](const NSNotification& n) { seen.push_back(n); }));
    // Received notifications are kept outside the controller and outlast a test, so they are
    // cleared here to make the sizes below count this test's alone, and cleared again at the end.
    ResetReceivedNotifications();
    KovexAppController& controller = Controller();
    controller.applicationDidReceiveLocalNotification(App(), Value::dict({{"alertBody", "hi"}}));
    controller.applicationDidReceiveRemoteNotification(App(), Value::dict({{"aps", "x"}}));
    // -1 shows that the completion handler has not run; it must end as 1. The second delivery
    // passes a null handler, which has to be accepted and still post its notification.
    long fetched = -1;
    controller.applicationDidReceiveRemoteNotificationFetchCompletionHandler(App(), Value::dict({{"aps", "y"}}),
                                                                             [&](long result) { fetched = result; });
    controller.applicationDidReceiveRemoteNotificationFetchCompletionHandler(App(), Value::dict({{"aps", "z"}}),
                                                                             nullptr);
    controller.applicationDidRegisterForRemoteNotificationsWithDeviceToken(App(), Value::Bytes{1, 2, 3});
    controller.applicationDidFailToRegisterForRemoteNotificationsWithError(App(), "no network");
    const std::string source = "com.example.other";
    EXPECT_TRUE(
        controller.applicationOpenURLSourceApplicationAnnotation(App(), "velora://open", &source, Value("note")));
    EXPECT_TRUE(controller.applicationOpenURLSourceApplicationAnnotation(App(), "velora://again", nullptr, Value("n")));
    for (const auto& token : tokens)
        NSNotificationCenter::defaultCenter()->removeObserver(token);

    EXPECT_EQ(fetched, 1);
    // One local notification, three remote ones, one device token, one registration error and two
    // opened URLs make eight. The indexes below follow that order, so seen[3] is the last remote
    // one, with "z", and seen[4] is the token.
    ASSERT_EQ(seen.size(), 8u);
    for (const NSNotification& n : seen)
        EXPECT_EQ(n.object.get(), static_cast<const void*>(m_Delegate->controller_.get())) << n.name;
    EXPECT_EQ(seen[0].userInfo["alertBody"].stringValue(), "hi");
    EXPECT_EQ(seen[3].userInfo["aps"].stringValue(), "z");
    EXPECT_EQ(seen[4].userInfo.bytes(), (Value::Bytes{1, 2, 3}));
    EXPECT_EQ(seen[5].userInfo.stringValue(), "no network");
    EXPECT_EQ(seen[6].userInfo["sourceApplication"].stringValue(), source);
    EXPECT_EQ(seen[6].userInfo["url"].stringValue(), "velora://open");
    // The second URL was opened with a null source, and the key must then be absent, not present
    // with an empty value.
    EXPECT_FALSE(seen[7].userInfo.containsKey("sourceApplication"));
    EXPECT_EQ(seen[7].userInfo["annotation"].stringValue(), "n");

    // Each is also kept for the engine, in arrival order.
    ASSERT_EQ(ReceivedLocalNotifications().size(), 1u);
    EXPECT_EQ(ReceivedLocalNotifications()[0]["alertBody"].stringValue(), "hi");
    EXPECT_EQ(ReceivedRemoteNotifications().size(), 3u);
    EXPECT_EQ(RemoteNotificationDeviceToken().bytes(), (Value::Bytes{1, 2, 3}));
    EXPECT_EQ(RemoteNotificationRegistrationError(), "no network");
    ResetReceivedNotifications();
}

// A script's quit request: the engine is cleaned up after the frame, no
// frame runs any more, and the quit handler runs instead of ending the
// process.
TEST_F(ControllerTest, AQuitRequestEndsInTheQuitHandler)
{
    StartAndShowTheEngine();
    int quits = 0;
    Controller().setQuitHandler([&] { ++quits; });
    SetQuitRequested(true);
    Controller().repaint();
    // The engine was cleaned up inside the repaint, so the fixture is told not to expect one that
    // is still running.
    m_Terminated = true;
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(Controller().appInactive());
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}
}

namespace
{
// The engine shows the game-services kit's sign-in screen on the shell's
// root view controller, which the shell hands it when it starts the engine.
TEST_F(ControllerTest, TheKitsSignInScreenShowsOnTheEnginesRootController)
{
    StartAndShowTheEngine();
    // The hook is itself a callable, so it is checked before the next line calls it.
    ASSERT_NE(GetGameCenterShellHooks().rootViewController, nullptr);
    EXPECT_EQ(GetGameCenterShellHooks().rootViewController(), Controller().rootViewController());
    GKServiceSettings settings = GKServiceSettings::sample();
    settings.asksToSignIn = true;
    GKSetServiceSettings(settings);
    GameCenterAuthenticate();
    m_Clock->settle();
    const auto screen =
        std::dynamic_pointer_cast<GKSignInViewController>(Controller().rootViewController()->presentedViewController());
    // An EXPECT with a guarded call, not an ASSERT: an early return would skip the lines at the
    // end that restore the kit's settings and the sign-in state, and later tests would inherit
    // them.
    EXPECT_NE(screen, nullptr);
    if (screen)
        screen->signIn();
    m_Clock->advance(1);
    EXPECT_TRUE(GameCenterAuthenticated());
    EXPECT_EQ(Controller().rootViewController()->presentedViewController(), nullptr);
    GKSetServiceSettings({});
    GameCenterResetState();
}
// A render delegate given through setRenderDelegate hears the lifecycle
// once graphics are up; an array delegate hands each callback on to its
// delegates in their order.
struct LifeCycleRecorder : RenderPluginDelegate
{
    // The recorder keeps a reference to the caller's vector, so several recorders can write to one
    // list and show how their calls interleave. The vector must outlive them; the tag tells them
    // apart.
    explicit LifeCycleRecorder(std::vector<std::string>& heard, std::string tag) : heard_(heard), tag_(std::move(tag))
    {
    }
    void didBecomeActive(const NSNotification&) override { heard_.push_back(tag_ + "didBecomeActive"); }
    void willResignActive(const NSNotification&) override { heard_.push_back(tag_ + "willResignActive"); }
    void didEnterBackground(const NSNotification&) override { heard_.push_back(tag_ + "didEnterBackground"); }
    void willEnterForeground(const NSNotification&) override { heard_.push_back(tag_ + "willEnterForeground"); }
    void willTerminate(const NSNotification&) override { heard_.push_back(tag_ + "willTerminate"); }
    void onFrameResolved() override { heard_.push_back(tag_ + "onFrameResolved"); }
    std::vector<std::string>& heard_;
    std::string tag_;
};

TEST_F(ControllerTest, ARenderDelegateHearsTheLifecycleOnceGraphicsAreUp)
{
    std::vector<std::string> heard;
    auto delegate = std::make_shared<LifeCycleRecorder>(heard, "");
    Controller().setRenderDelegate(delegate);
    StartAndShowTheEngine();
    EXPECT_NE(delegate->mainDisplaySurface(), nullptr);
    // Bringing the engine up may already have reached the delegate, so the list is emptied to hold
    // just the five events delivered next.
    heard.clear();
    testing::internal::CaptureStdout();
    App().deliverWillResignActive();
    App().deliverDidEnterBackground();
    App().deliverWillEnterForeground();
    App().deliverDidBecomeActive();
    App().deliverWillTerminate();
    m_Terminated = true;
    testing::internal::GetCapturedStdout();
    std::erase(heard, "onFrameResolved"); // coming back draws a frame
    EXPECT_EQ(heard, (std::vector<std::string>{"willResignActive", "didEnterBackground", "willEnterForeground",
                                               "didBecomeActive", "willTerminate"}));
}

TEST(RenderPluginArrayDelegate, HandsEveryCallbackToItsDelegatesInOrder)
{
    std::vector<std::string> heard;
    auto array = std::make_shared<RenderPluginArrayDelegate>();
    // The null between the two recorders must be skipped without stopping the callbacks for the
    // one after it.
    array->setDelegateArray(
        {std::make_shared<LifeCycleRecorder>(heard, "a."), nullptr, std::make_shared<LifeCycleRecorder>(heard, "b.")});
    const NSNotification notification{"n", nullptr, Value()};
    array->onFrameResolved();
    array->didBecomeActive(notification);
    array->willResignActive(notification);
    array->didEnterBackground(notification);
    array->willEnterForeground(notification);
    array->willTerminate(notification);
    EXPECT_EQ(heard, (std::vector<std::string>{"a.onFrameResolved", "b.onFrameResolved", "a.didBecomeActive",
                                               "b.didBecomeActive", "a.willResignActive", "b.willResignActive",
                                               "a.didEnterBackground", "b.didEnterBackground", "a.willEnterForeground",
                                               "b.willEnterForeground", "a.willTerminate", "b.willTerminate"}));
    // The address of a local int serves as the surface. It is compared and not read through here,
    // which is enough to show that each delegate received the same pointer.
    int surface = 0;
    array->mainDisplayInited(reinterpret_cast<KovexDisplaySurfaceBase*>(&surface));
    for (const auto& delegate : array->delegateArray())
    {
        if (delegate)
        {
            EXPECT_EQ(delegate->mainDisplaySurface(), reinterpret_cast<KovexDisplaySurfaceBase*>(&surface));
        }
    }
    // The notification centre identifies observers by address. Registrations under these addresses
    // are removed while the objects still exist, so a later test's notification cannot reach a
    // destroyed delegate.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(array.get()));
    for (const auto& delegate : array->delegateArray())
        NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(delegate.get()));
}

// Unregistering a view-controller listener ends only its six view
// notifications: what else it observes it still hears.
struct ViewAndOtherListener : KovexViewControllerListener
{
    int views = 0, others = 0;
    void viewDidAppear(const NSNotification&) override { ++views; }
};

TEST(ViewControllerListener, UnregisteringLeavesTheListenersOtherNotifications)
{
    auto listener = std::make_shared<ViewAndOtherListener>();
    KovexRegisterViewControllerListener(listener);
    NSNotificationCenter& center = *NSNotificationCenter::defaultCenter();
    ViewAndOtherListener* raw = listener.get();
    // This observer is added under the same address as the listener's view notifications.
    // Unregistering by address alone would remove it too, and others would then stay at 0 instead
    // of reaching 1.
    center.addObserver(
        static_cast<const void*>(raw), [raw](const NSNotification&) { ++raw->others; }, "kOther", nullptr);
    KovexUnregisterViewControllerListener(raw);
    center.postNotificationName(kKovexViewDidAppear);
    center.postNotificationName("kOther");
    EXPECT_EQ(listener->views, 0);
    EXPECT_EQ(listener->others, 1);
    // The remaining handler holds a raw pointer to the listener, so it has to go before the
    // listener is destroyed at the end of the test.
    center.removeObserver(static_cast<const void*>(raw));
}

} // namespace
