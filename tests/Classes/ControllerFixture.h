// The engine's controller driven by an application delegate as the
// application's own drives it, over an application folder the data writer
// filled: the first level holds a script that traces its pause and focus
// messages. Graphics start on the real OpenGL ES device; time is virtual.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/KovexAppController.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/Scripting/TestScripts.h"
#include "tests/support/Shell/EngineBundle.h"
#include "tests/support/sandbox/TemporarySandbox.h"

// The application's side: its own window over the engine's, every
// lifecycle event forwarded.
class ForwardingDelegate : public UIApplicationDelegate, public KovexControllerOwner
{
public:
    // This is the application's window; the engine's own is reached through the controller's
    // window().
    std::shared_ptr<UIWindow> window() const override { return window_; }
    const std::shared_ptr<KovexAppController>& kovexController() const override { return controller_; }

    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const Value& options) override
    {
        // The size is read from the main screen at launch, so a test wanting another screen sets
        // it before ControllerTest::SetUp, as ExternalDisplayTest does.
        window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        // A controller assigned before launch is kept; otherwise a plain one is made here.
        if (!controller_)
            controller_ = std::make_shared<KovexAppController>();
        controller_->applicationDidFinishLaunchingWithOptions(application, options);
        window_->makeKeyAndVisible();
        return true;
    }
    void applicationWillResignActive(UIApplication& a) override { controller_->applicationWillResignActive(a); }
    void applicationDidBecomeActive(UIApplication& a) override { controller_->applicationDidBecomeActive(a); }
    void applicationDidEnterBackground(UIApplication& a) override { controller_->applicationDidEnterBackground(a); }
    void applicationWillEnterForeground(UIApplication& a) override { controller_->applicationWillEnterForeground(a); }
    void applicationWillTerminate(UIApplication& a) override { controller_->applicationWillTerminate(a); }
    void applicationDidReceiveMemoryWarning(UIApplication& a) override
    {
        controller_->applicationDidReceiveMemoryWarning(a);
    }

    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<KovexAppController> controller_;
};

// Picks the listener's messages out of the script trace, in order, and cuts everything up to and
// including "PauseListener.", which is 14 characters: a line ending in "PauseListener.Foo" is kept
// as "Foo".
inline std::vector<std::string> PauseAndFocusLines()
{
    std::vector<std::string> kept;
    for (const std::string& line : ScriptTrace())
        if (line.find("PauseListener") != std::string::npos)
            kept.push_back(line.substr(line.find("PauseListener.") + 14));
    return kept;
}

// SetUp boots the application with the engine launched but not yet started; a test that needs it
// running calls StartAndShowTheEngine first. Much of what SetUp touches is process-wide, so
// TearDown puts it back for the next test.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        EngineDataDescription description;
        description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
        EngineDataDescription::ScriptedObject listener;
        listener.name = "Listener";
        listener.className = "PauseListener";
        listener.assembly = "Assembly-CSharp.dll";
        description.firstLevelScripts = {listener};
        std::string error;
        // The folder has to be filled before the main bundle points to it and the runtime
        // initialises; a failed write ends SetUp here.
        ASSERT_TRUE(WriteEngineBundle(m_App.path(), description, error)) << error;
        NSBundle::setMainBundlePath(m_App.path());
        // Waits in preloading take no real time during a test; TearDown sets 0.010 seconds again.
        PreloadManager::SetWaitSleepSeconds(0);
        GetTestScriptClasses();
        // The virtual clock is in place before the runtime and the application start, and is the
        // last thing TearDown removes.
        m_Clock.emplace();
        KovexInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        // The factory keeps a second reference to the delegate, through which the fixture reaches
        // the controller.
        UIApplicationBoot(
            [this]
            {
                m_Delegate = std::make_shared<ForwardingDelegate>();
                return m_Delegate;
            });
        // What the launch printed is kept for tests to examine, while the trace is emptied so that
        // they see only messages sent after it.
        m_Launch = testing::internal::GetCapturedStdout();
        ScriptTrace().clear();
    }
    void TearDown() override
    {
        // A test that delivers termination itself sets m_Terminated, so the delegate does not
        // receive it twice.
        if (!m_Terminated)
            UIApplication::sharedApplication()->deliverWillTerminate();
        UIApplication::resetSharedApplication();
        m_Delegate.reset();
        KovexResetRenderingState();
        GetPlayerState() = PlayerState();
        PreloadManager::SetWaitSleepSeconds(0.010);
        NSBundle::setMainBundlePath("");
        NSUserDefaults::resetStandardUserDefaults();
        m_Clock.reset();
    }
    // Valid once SetUp has booted the application, since the delegate makes the controller during
    // launch.
    KovexAppController& Controller() { return *m_Delegate->controller_; }
    UIApplication& App() { return *UIApplication::sharedApplication(); }
    // As the application opens the engine the first time.
    void StartAndShowTheEngine()
    {
        // Output of the start is captured and dropped, so a caller must not be capturing standard
        // output itself.
        testing::internal::CaptureStdout();
        // The engine is started first, then unpaused, resumed and given focus, and only then is
        // its window shown and a frame drawn. Pause and focus messages this causes are cleared
        // from the trace below.
        Controller().startKovex(App());
        KovexPause(0);
        KovexWillResume();
        KovexSetPlayerFocus(1);
        Controller().window()->makeKeyAndVisible();
        Controller().repaint(); // the display link's next tick
        testing::internal::GetCapturedStdout();
        ScriptTrace().clear();
    }

    // Declared first and so destroyed last: the folder outlasts the other members.
    TemporaryFolder m_App{"kovex-controller"};
    // Optional so that the clock lives from SetUp to TearDown, not for the fixture's whole life.
    std::optional<VirtualClock> m_Clock;
    std::shared_ptr<ForwardingDelegate> m_Delegate;
    std::string m_Launch;
    bool m_Terminated = false;
};
