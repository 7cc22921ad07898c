// The engine started through the seam as the shell starts it, from an
// application folder the data writer filled, its first level holding a
// script that traces the pause and focus messages; frames run on the
// virtual clock.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Scripting/TestScripts.h"
#include "tests/support/Shell/EngineBundle.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
std::vector<std::string> PauseAndFocusLines()
{
    std::vector<std::string> kept;
    for (const std::string& line : ScriptTrace())
        if (line.find("PauseListener") != std::string::npos)
            kept.push_back(line.substr(line.find(' ') + 1));
    return kept;
}

int g_QuitHandlerRuns = 0;
void CountQuit()
{
    ++g_QuitHandlerRuns;
}

class ShellSeamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        EngineDataDescription description;
        description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
        description.firstLevelScripts = {{"Listener", "", "PauseListener", "Assembly-CSharp.dll", {}}};
        std::string error;
        ASSERT_TRUE(WriteEngineBundle(m_App.path(), description, error)) << error;
        PreloadManager::SetWaitSleepSeconds(0);
        GetTestScriptClasses();
        m_Clock = std::make_unique<VirtualClock>();
        testing::internal::CaptureStdout();
        KovexInitRuntime(0, nullptr);
        KovexInitApplicationNoGraphics(m_App.path().c_str());
        const bool graphics = PlayerInitEngineGraphics();
        if (graphics)
            KovexLoadApplication();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(graphics) << printed;
        SetGfxDevice(&m_Device);
        m_Running = true;
        ScriptTrace().clear();
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        if (m_Running)
            KovexCleanupPlayer();
        KovexSetApplicationQuitHandler(nullptr);
        GetPlayerState() = PlayerState();
        PreloadManager::SetWaitSleepSeconds(0.010);
        NSUserDefaults::resetStandardUserDefaults();
        m_Clock.reset();
    }
    void Frame()
    {
        m_Clock->advance(0.02);
        KovexPlayerLoop();
    }

    TemporaryFolder m_App{"kovex-shell-seam"};
    std::unique_ptr<VirtualClock> m_Clock;
    RecordingGfxDevice m_Device;
    bool m_Running = false;
};

TEST_F(ShellSeamTest, StartUpInstallsThePlatformScreenAndTheSettingsOrientations)
{
    ASSERT_NE(dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr()), nullptr);
    EXPECT_EQ(GetPlayerLoopSteps().deliverApplicationEvents, &DeliverPendingApplicationEvents);
    // The written settings allow portrait and upside down only.
    const bool allowed[] = {true, true, false, false};
    for (int orientation = 1; orientation <= 4; ++orientation)
        EXPECT_EQ(KovexIsOrientationEnabled(orientation), allowed[orientation - 1]) << orientation;
    int apis[3] = {};
    ASSERT_EQ(KovexSelectRenderingAPIs(3, apis), 2) << "the build settings list OpenGL ES 3, then 2";
    EXPECT_EQ(apis[0], apiOpenGLES3);
    EXPECT_EQ(apis[1], apiOpenGLES2);
    EXPECT_TRUE(KovexDisplayRendersCameras(0));
    EXPECT_FALSE(KovexDisplayRendersCameras(1));
}

// The messages wait for the next frame; one that sees both sends the pause
// first; the flags are lowered once delivered.
TEST_F(ShellSeamTest, PauseMessagesArriveAtTheNextFrameInTheirOrder)
{
    Frame();
    KovexWillPause();
    KovexWillResume();
    EXPECT_TRUE(PauseAndFocusLines().empty());
    Frame();
    EXPECT_EQ(PauseAndFocusLines(), (std::vector<std::string>{"PauseListener.OnApplicationPause(true)",
                                                              "PauseListener.OnApplicationPause(false)"}));
    Frame();
    EXPECT_EQ(PauseAndFocusLines().size(), 2u);

    // Focus is told at once; the shell runs no frame while the player is
    // paused, and the raised flag waits for the next frame that runs.
    KovexSetPlayerFocus(0);
    KovexWillPause();
    KovexPause(1);
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_EQ(PauseAndFocusLines().size(), 3u);
    KovexPause(0);
    EXPECT_FALSE(KovexIsPaused());
    Frame();
    EXPECT_EQ(PauseAndFocusLines(), (std::vector<std::string>{"PauseListener.OnApplicationPause(true)",
                                                              "PauseListener.OnApplicationPause(false)",
                                                              "PauseListener.OnApplicationFocus(false)",
                                                              "PauseListener.OnApplicationPause(true)"}));
}

// After a frame that ends with a quit request the engine is cleaned up and
// the shell's quit path runs, once.
TEST_F(ShellSeamTest, AQuitRequestCleansTheEngineUpAndRunsTheShellsQuitPath)
{
    g_QuitHandlerRuns = 0;
    KovexSetApplicationQuitHandler(&CountQuit);
    Frame();
    EXPECT_EQ(g_QuitHandlerRuns, 0);
    SetQuitRequested(true);
    SetGfxDevice(nullptr);
    KovexPlayerLoop();
    m_Running = false;
    EXPECT_EQ(g_QuitHandlerRuns, 1);
    EXPECT_FALSE(IsQuitRequested());
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetPlayerLoopSteps().deliverApplicationEvents, nullptr);
}

// Graphics start through the seam in a child process, which the start-up
// ends: every console line is echoed to standard error between brackets, so
// its exact text can be matched.
namespace
{
bool g_BannerPrinted = false;
// The child's own bundle folder, which its end removes: the parent's
// TearDown never sees it.
std::string g_ChildBundle;
void RemoveChildBundle()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_ChildBundle, ignored);
}
int EchoConsoleLine(int, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    if (std::strncmp(line, "Initialize engine version", 25) == 0)
        g_BannerPrinted = true;
    std::fprintf(stderr, "<%s>", line);
    return 1;
}

GfxDevice* NoDevice(int, uint32_t)
{
    return nullptr;
}
GfxDevice* RecordingDevice(int, uint32_t)
{
    return new RecordingGfxDevice;
}
// The shell's set-up of the main display: reports what exists by then.
void ReportAndStop()
{
    std::fprintf(stderr, "gfx inited: device %d, engine graphics %d\n", GetUncheckedGfxDevice() != nullptr,
                 g_BannerPrinted);
    RemoveChildBundle();
    std::_Exit(3);
}

class ShellGraphicsStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine runs threads: the child starts afresh.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        NSUserDefaults::resetStandardUserDefaults();
        std::string error;
        ASSERT_TRUE(WriteEngineBundle(m_App.path(), EngineDataDescription(), error)) << error;
        testing::internal::CaptureStdout();
        KovexInitRuntime(0, nullptr);
        KovexInitApplicationNoGraphics(m_App.path().c_str());
        testing::internal::GetCapturedStdout();
        g_ChildBundle = m_App.path();
    }
    void TearDown() override
    {
        KovexCleanupPlayer();
        NSUserDefaults::resetStandardUserDefaults();
    }
    TemporaryFolder m_App{"kovex-shell-graphics"};
};
} // namespace

TEST_F(ShellGraphicsStartTest, NoDevicePrintsTheShellsLineAndEndsWithCodeOne)
{
    EXPECT_EXIT(
        {
            std::atexit(&RemoveChildBundle);
            KovexRegisterLogHandler(&EchoConsoleLine, 0);
            GetGfxDeviceEnvironment().createClientDevice = &NoDevice;
            KovexInitApplicationGraphics();
        },
        testing::ExitedWithCode(1), "<   gfx device intialization failed\n>");
}

// The shell sets the main display's rendering up on the new device before
// the engine's graphics half starts.
TEST_F(ShellGraphicsStartTest, TheShellHearsOfTheDeviceBeforeTheEngineGraphicsStart)
{
    EXPECT_EXIT(
        {
            KovexRegisterLogHandler(&EchoConsoleLine, 0);
            GetGfxDeviceEnvironment().createClientDevice = &RecordingDevice;
            KovexSetGfxInitedCallback(&ReportAndStop);
            KovexInitApplicationGraphics();
        },
        testing::ExitedWithCode(3), "gfx inited: device 1, engine graphics 0");
}

TEST(RenderingAPISelection, BuildSettingsListsToShellCodes)
{
    struct Case
    {
        std::vector<int32_t> renderers;
        int capacity;
        std::vector<int> apis;
    };
    const Case cases[] = {
        {{16, 11, 8}, 3, {4, 3, 2}},     {{8}, 3, {2}},      {{}, 3, {2}},      {{21}, 3, {2}},
        {{11, 16, 8, 16}, 3, {3, 4, 2}}, {{21, 11}, 1, {2}}, {{11, 8}, 0, {2}},
    };
    for (const Case& c : cases)
    {
        int apis[4] = {};
        const int written =
            KovexSelectRenderingAPIsFrom(c.renderers.data(), static_cast<int>(c.renderers.size()), c.capacity, apis);
        EXPECT_EQ(std::vector<int>(apis, apis + written), c.apis) << c.renderers.size() << " " << c.capacity;
    }
}
}
