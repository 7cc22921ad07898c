// Time, Random, Application, SystemInfo and PlayerPrefs from script code
// over the engine's bodies: frame time over the virtual clock, the shared
// generator's sequences for known seeds (beside a reference xorshift written
// here), the application's state and paths in a temporary sandbox, and each
// kind of preference round-tripped, with refused writes raising
// PlayerPrefsException and leaving the store as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Threads/GlobalRandom.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Platform/iOS/ApplicationBindings.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/DisplayRecords.h"
#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/TimeManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Services.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace KovexEngine
{
namespace
{
// The generator as published (Marsaglia's xor128), seeded as the engine
// seeds it: each word the previous times 1812433253 plus 1.
struct Xor128
{
    uint32_t x, y, z, w;
    explicit Xor128(uint32_t seed) : x(seed), y(x * 1812433253u + 1u), z(y * 1812433253u + 1u), w(z * 1812433253u + 1u)
    {
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ (t ^ (t >> 8));
        return w;
    }
};

using ServicesTest = EngineScriptsTest;

// A plain table of the platform codes, against a stand-in for the platform
// call (the real one answers 8, checked above through its own body first).
int32_t g_Platform = 8;
int32_t StandInPlatform()
{
    return g_Platform;
}

TEST_F(ServicesTest, MobilePlatformsAreExactlyTheirCodes)
{
    (void)ApplicationInternalCallsEntered();
    using PlatformCall = int32_t (*)();
    auto real = reinterpret_cast<PlatformCall>(zarvik_resolve_icall("KovexEngine.Application::get_platform()"));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real(), 8);
    // The first call of the wrapper binds its cell to the stand-in, which
    // stays: no other test asks for the platform.
    zarvik_add_internal_call("KovexEngine.Application::get_platform", reinterpret_cast<const void*>(&StandInPlatform));
    const int mobile[] = {8, 11, 21, 22, 23, 26, 30, 31};
    for (int32_t code = -1; code <= 40; ++code)
    {
        g_Platform = code;
        const bool expected = std::find(std::begin(mobile), std::end(mobile), code) != std::end(mobile);
        ASSERT_EQ(Application_get_platform(nullptr, nullptr), code)
            << "no test before this one may ask for the platform: it would bind the cell to the real body";
        EXPECT_EQ(Application_get_isMobilePlatform(nullptr, nullptr), expected) << "code " << code;
    }
    g_Platform = 8;
    zarvik_add_internal_call("KovexEngine.Application::get_platform", reinterpret_cast<const void*>(real));
}

TEST_F(ServicesTest, TimeFollowsTheFramesOfTheVirtualClockAndRealTimeGoesOnWithoutThem)
{
    // The first frames after a reset take the time manager's own first
    // steps; from then on every frame is the clock's quarter second.
    Frame(0.25);
    Frame(0.25);
    const int32_t firstFrame = Time_get_frameCount(nullptr, nullptr);
    const float start = Time_get_time(nullptr, nullptr);
    const float unscaledStart = Time_get_unscaledTime(nullptr, nullptr);
    for (int i = 1; i <= 3; ++i)
    {
        Frame(0.25);
        EXPECT_EQ(Time_get_frameCount(nullptr, nullptr), firstFrame + i);
        EXPECT_FLOAT_EQ(Time_get_deltaTime(nullptr, nullptr), 0.25f);
        EXPECT_FLOAT_EQ(Time_get_unscaledDeltaTime(nullptr, nullptr), 0.25f);
        EXPECT_FLOAT_EQ(Time_get_time(nullptr, nullptr), start + 0.25f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(Time_get_unscaledTime(nullptr, nullptr), unscaledStart + 0.25f * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(Time_get_timeScale(nullptr, nullptr), 1.0f);

    // Half speed: game time and its delta halve, the unscaled ones do not.
    m_Time->SetTimeScale(0.5f);
    const float before = Time_get_time(nullptr, nullptr);
    const float unscaledBefore = Time_get_unscaledTime(nullptr, nullptr);
    Frame(0.25);
    EXPECT_FLOAT_EQ(Time_get_timeScale(nullptr, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(Time_get_deltaTime(nullptr, nullptr), 0.125f);
    EXPECT_FLOAT_EQ(Time_get_time(nullptr, nullptr), before + 0.125f);
    EXPECT_FLOAT_EQ(Time_get_unscaledDeltaTime(nullptr, nullptr), 0.25f);
    EXPECT_FLOAT_EQ(Time_get_unscaledTime(nullptr, nullptr), unscaledBefore + 0.25f);

    // Paused (the clock moves, no frame runs): only real time goes on.
    const float realBefore = Time_get_realtimeSinceStartup(nullptr, nullptr);
    const float timeBefore = Time_get_time(nullptr, nullptr);
    m_Clock->advance(2.0);
    EXPECT_FLOAT_EQ(Time_get_realtimeSinceStartup(nullptr, nullptr), realBefore + 2.0f);
    EXPECT_EQ(Time_get_time(nullptr, nullptr), timeBefore);
}

TEST_F(ServicesTest, RandomSequencesOfKnownSeeds)
{
    // Seed 42's first four words, worked by hand from the recurrence.
    SeedGlobalRandom(42);
    const uint32_t words[] = {4076870683u, 2922739962u, 1700172395u, 2620808347u};
    for (uint32_t word : words)
        EXPECT_EQ(Random_RangeInt(nullptr, 0, 1000000, nullptr), static_cast<int32_t>(word % 1000000u));

    struct Case
    {
        uint32_t seed;
        int32_t min, max;
    };
    const Case cases[] = {{7, 0, 10}, {7, -5, 5}, {123456, 10, -3}, {99, -2147483647 - 1, 2147483647}, {1, 0, 1}};
    for (const Case& c : cases)
    {
        SeedGlobalRandom(c.seed);
        Xor128 reference(c.seed);
        for (int i = 0; i < 50; ++i)
        {
            const uint32_t w = reference.Next();
            const int32_t expected =
                c.min < c.max ? static_cast<int32_t>(static_cast<uint32_t>(c.min) +
                                                     w % (static_cast<uint32_t>(c.max) - static_cast<uint32_t>(c.min)))
                              : static_cast<int32_t>(static_cast<uint32_t>(c.min) -
                                                     w % (static_cast<uint32_t>(c.min) - static_cast<uint32_t>(c.max)));
            const int32_t got = Random_RangeInt(nullptr, c.min, c.max, nullptr);
            ASSERT_EQ(got, expected) << "seed " << c.seed << " call " << i;
            if (c.min < c.max)
            {
                ASSERT_TRUE(got >= c.min && got < c.max);
            }
            else
            {
                ASSERT_TRUE(got > c.max && got <= c.min);
            }
        }
    }

    // (0, 1) is always 0 and (1, 0) always 1.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(Random_RangeInt(nullptr, 0, 1, nullptr), 0);
        EXPECT_EQ(Random_RangeInt(nullptr, 1, 0, nullptr), 1);
    }
}

TEST_F(ServicesTest, AnEmptyIntegerRangeLeavesTheGeneratorAndAFloatRangeStepsIt)
{
    SeedGlobalRandom(2024);
    EXPECT_EQ(Random_RangeInt(nullptr, 5, 5, nullptr), 5);
    Xor128 reference(2024);
    EXPECT_EQ(Random_RangeInt(nullptr, 0, 1000, nullptr), static_cast<int32_t>(reference.Next() % 1000u))
        << "the equal bounds took no step";

    EXPECT_EQ(Random_Range(nullptr, 2.0f, 2.0f, nullptr), 2.0f);
    reference.Next();
    // f = 23 bits * (1 / 8388607); the result is f * min + (1 - f) * max.
    for (int i = 0; i < 20; ++i)
    {
        const float f = static_cast<float>(reference.Next() & 0x7FFFFFu) * (1.0f / 8388607.0f);
        const float got = Random_Range(nullptr, -3.0f, 5.0f, nullptr);
        EXPECT_EQ(got, f * -3.0f + (1.0f - f) * 5.0f);
        EXPECT_TRUE(got >= -3.0f && got <= 5.0f);
    }
}

TEST_F(ServicesTest, TheApplicationReportsThePlayersStateAndPaths)
{
    (void)ApplicationInternalCallsEntered();
    TemporarySandbox sandbox;
    KovexResetDeviceQueryCache();
    EXPECT_TRUE(Application_get_isPlaying(nullptr, nullptr));
    EXPECT_FALSE(Application_get_isEditor(nullptr, nullptr));
    EXPECT_EQ(Application_get_platform(nullptr, nullptr), 8);
    EXPECT_TRUE(Application_get_isMobilePlatform(nullptr, nullptr));
    EXPECT_EQ(FromText(Application_get_kovexVersion(nullptr, nullptr)), "5.3.1f1");

    const std::string data = FromText(Application_get_dataPath(nullptr, nullptr));
    FileSystem* files = GetFileSystem();
    const std::string contents = files != nullptr ? files->GetApplicationContentsPath().c_str() : "";
    EXPECT_EQ(data, contents.empty() ? "Data" : contents + "/Data");
    EXPECT_EQ(FromText(Application_get_streamingAssetsPath(nullptr, nullptr)), data + "/Raw");

    // The documents folder is made when it is missing.
    const std::string documents = sandbox.documents();
    struct stat info;
    if (stat(documents.c_str(), &info) == 0)
    {
        ASSERT_EQ(rmdir(documents.c_str()), 0);
    }
    EXPECT_EQ(FromText(Application_get_persistentDataPath(nullptr, nullptr)), documents);
    EXPECT_EQ(stat(documents.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    EXPECT_FALSE(IsQuitRequested());
    Application_Quit(nullptr, nullptr);
    EXPECT_TRUE(IsQuitRequested());
    SetQuitRequested(false);
    KovexResetDeviceQueryCache();
}

TEST_F(ServicesTest, SystemInfoReportsTheShaderLevelAndTheDeviceModel)
{
    (void)ApplicationInternalCallsEntered();
    UIDevice::currentDevice()->setMachine("iPhone7,2");
    KovexResetDeviceQueryCache();
    EXPECT_EQ(FromText(SystemInfo_get_deviceModel(nullptr, nullptr)), "iPhone7,2");
    const int32_t kept = GetGraphicsCaps().shaderCaps;
    GetGraphicsCaps().shaderCaps = 30;
    EXPECT_EQ(SystemInfo_get_graphicsShaderLevel(nullptr, nullptr), 30);
    GetGraphicsCaps().shaderCaps = kept;
}

// The shell's answers for a screen, counted per call: its pixel size, and
// half of it as the size rendered at (as after a lower resolution request).
int g_ResolutionCalls = 0;
void StandInSystemResolution(const UIScreen* screen, int* width, int* height)
{
    ++g_ResolutionCalls;
    *width = static_cast<int>(screen->portraitSize().width * screen->scale());
    *height = static_cast<int>(screen->portraitSize().height * screen->scale());
}
void StandInRenderingResolution(const UIScreen* screen, int* width, int* height)
{
    StandInSystemResolution(screen, width, height);
    *width /= 2;
    *height /= 2;
}

TEST_F(ServicesTest, DisplaySizesComeFromTheShellForKnownScreensOnly)
{
    (void)DisplayInternalCallsEntered();
    using SizeCall = void (*)(void*, int*, int*);
    auto system = reinterpret_cast<SizeCall>(zarvik_resolve_icall("KovexEngine.Display::GetSystemExtImpl"));
    auto rendering = reinterpret_cast<SizeCall>(zarvik_resolve_icall("KovexEngine.Display::GetRenderingExtImpl"));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(rendering, nullptr);
    ShellDisplayQueries queries;
    queries.displayCount = [] { return static_cast<int>(UIScreen::screens().size()); };
    queries.displayAvailable = [](const UIScreen*) { return true; };
    queries.renderingResolution = &StandInRenderingResolution;
    queries.systemResolution = &StandInSystemResolution;
    SetShellDisplayQueries(queries);
    auto external = std::make_shared<UIScreen>(CGSize{640, 360}, 1);
    UIScreen::connectScreen(external);
    g_ResolutionCalls = 0;

    struct Case
    {
        const char* what;
        void* handle;
        int width, height; // the system size, worked by hand: points times scale
    };
    int unrelated = 0;
    const UIScreen& main = *UIScreen::mainScreen();
    const Case cases[] = {
        {"main", UIScreen::mainScreen().get(), static_cast<int>(main.portraitSize().width * main.scale()),
         static_cast<int>(main.portraitSize().height * main.scale())},
        {"external", external.get(), 640, 360},
        {"null", nullptr, 0, 0},
        {"not a screen", &unrelated, 0, 0},
    };
    for (const Case& c : cases)
    {
        int width = -1, height = -1;
        system(c.handle, &width, &height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        rendering(c.handle, &width, &height);
        EXPECT_EQ(width, c.width / 2) << c.what;
        EXPECT_EQ(height, c.height / 2) << c.what;
    }
    EXPECT_EQ(g_ResolutionCalls, 4) << "the shell is asked only about its own screens";
    EXPECT_EQ(unrelated, 0);

    // A screen pulled out is no longer asked about.
    UIScreen::disconnectScreen(external);
    int width = -1, height = -1;
    system(external.get(), &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    system(UIScreen::mainScreen().get(), nullptr, nullptr);
    SetShellDisplayQueries(ShellDisplayQueries());
    // Without the shell's queries every size is 0 x 0.
    system(UIScreen::mainScreen().get(), &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(g_ResolutionCalls, 5);
}

class PlayerPrefsScriptTest : public EngineScriptsTest
{
protected:
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        (void)PlayerPrefsInternalCallsEntered();
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        EngineScriptsTest::TearDown();
    }
    TemporarySandbox m_Sandbox;
};

TEST_F(PlayerPrefsScriptTest, EachKindRoundTripsAndReadsOnlyAsItsOwnKind)
{
    PlayerPrefs_SetInt(nullptr, Text("coins"), -42, nullptr);
    PlayerPrefs_SetFloat(nullptr, Text("volume"), 0.75f, nullptr);
    PlayerPrefs_SetString(nullptr, Text("name"), Text("Mirae 미래"), nullptr);
    struct Case
    {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"coins", -42, 9.5f, "fallback"},
        {"volume", 7, 0.75f, "fallback"},
        {"name", 7, 9.5f, "Mirae 미래"},
        {"missing", 7, 9.5f, "fallback"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs_GetInt(nullptr, Text(c.key), 7, nullptr), c.asInt) << c.key;
        EXPECT_EQ(PlayerPrefs_GetFloat(nullptr, Text(c.key), 9.5f, nullptr), c.asFloat) << c.key;
        EXPECT_EQ(FromText(PlayerPrefs_GetString(nullptr, Text(c.key), Text("fallback"), nullptr)), c.asString)
            << c.key;
    }
    // The one-argument read of a missing key is empty, not null; so is a
    // null default.
    ZarvikString* missing = PlayerPrefs_GetStringOrEmpty(nullptr, Text("missing"), nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(FromText(missing), "");
    EXPECT_EQ(FromText(PlayerPrefs_GetString(nullptr, Text("missing"), nullptr, nullptr)), "");

    // At signs and underscores address one entry; deleting a missing key
    // does nothing.
    PlayerPrefs_SetInt(nullptr, Text("best@score"), 9, nullptr);
    EXPECT_EQ(PlayerPrefs_GetInt(nullptr, Text("best_score"), 0, nullptr), 9);
    EXPECT_TRUE(PlayerPrefs_HasKey(nullptr, Text("best_score"), nullptr));
    PlayerPrefs_DeleteKey(nullptr, Text("best_score"), nullptr);
    EXPECT_FALSE(PlayerPrefs_HasKey(nullptr, Text("best@score"), nullptr));
    PlayerPrefs_DeleteKey(nullptr, Text("never"), nullptr);
    EXPECT_FALSE(PlayerPrefs_HasKey(nullptr, Text("never"), nullptr));

    // What the scripts stored survives the store's reopening.
    PlayerPrefs::Sync();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs_GetInt(nullptr, Text("coins"), 0, nullptr), -42);
    EXPECT_EQ(FromText(PlayerPrefs_GetStringOrEmpty(nullptr, Text("name"), nullptr)), "Mirae 미래");
}

TEST_F(PlayerPrefsScriptTest, RefusedWritesRaiseAndLeaveWhatIsStored)
{
    PlayerPrefs_SetString(nullptr, Text("profile"), Text("kept"), nullptr);
    PlayerPrefs_SetInt(nullptr, Text("level"), 3, nullptr);
    // A value as large as the whole store, a key beyond its limit, and a
    // store filled close to its size: each write is refused with the
    // script's exception and nothing changes.
    const std::string huge(PlayerPrefs::kMaxStoreBytes, 'x');
    const std::string longKey(PlayerPrefs::kMaxKeyBytes + 1, 'k');
    const std::string half(PlayerPrefs::kMaxStoreBytes / 2, 'h');
    PlayerPrefs_SetString(nullptr, Text("half-a"), Text(half.c_str()), nullptr);
    struct Case
    {
        const char* what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a value as large as the store",
         [&] { PlayerPrefs_SetString(nullptr, Text("profile"), Text(huge.c_str()), nullptr); }},
        {"a key beyond the limit", [&] { PlayerPrefs_SetInt(nullptr, Text(longKey.c_str()), 1, nullptr); }},
        {"a float under a key beyond the limit",
         [&] { PlayerPrefs_SetFloat(nullptr, Text(longKey.c_str()), 1, nullptr); }},
        {"a second half of the store",
         [&] { PlayerPrefs_SetString(nullptr, Text("half-b"), Text(half.c_str()), nullptr); }},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ManagedExceptionRaisedBy(c.write), std::string("PlayerPrefsException: ") + kPlayerPrefsRefusedMessage)
            << c.what;
        EXPECT_EQ(FromText(PlayerPrefs_GetStringOrEmpty(nullptr, Text("profile"), nullptr)), "kept") << c.what;
        EXPECT_EQ(PlayerPrefs_GetInt(nullptr, Text("level"), 0, nullptr), 3) << c.what;
        EXPECT_FALSE(PlayerPrefs_HasKey(nullptr, Text("half-b"), nullptr)) << c.what;
    }
    // Replacing an entry counts only the difference: the full store still
    // takes a same-sized value and a smaller one under an existing key.
    PlayerPrefs_SetString(nullptr, Text("half-a"), Text(std::string(half.size(), 'j').c_str()), nullptr);
    PlayerPrefs_SetInt(nullptr, Text("level"), 4, nullptr);
    EXPECT_EQ(PlayerPrefs_GetInt(nullptr, Text("level"), 0, nullptr), 4);

    // The exception is the engine's, with the base exception's result code.
    try
    {
        PlayerPrefs_SetString(nullptr, Text("profile"), Text(huge.c_str()), nullptr);
        FAIL() << "the write was accepted";
    }
    catch (const zarvik::ManagedException& raised)
    {
        EXPECT_EQ(raised.exception()->header.klass, PlayerPrefsException::zarvik_class);
        EXPECT_EQ(static_cast<uint32_t>(raised.exception()->hresult), 0x80131500u);
    }
    PlayerPrefs::Sync();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(FromText(PlayerPrefs_GetStringOrEmpty(nullptr, Text("profile"), nullptr)), "kept");
}
}
}
