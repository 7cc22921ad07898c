/*
 * Checks that the player settings survive being written and read, and that the values taken from
 * them are usable. Data goes out of one settings object and into fresh ones, which are then
 * compared field by field, including data stored under an older layout. The query and cursor tests
 * work through global state instead: the manager slot, the graphics capabilities, the current
 * device and the cursor record. They therefore put a settings object into the slot themselves and
 * empty it again before that object is destroyed.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"

namespace
{
TEST(PlayerSettings, RoundTripKeepsEveryFieldInItsPlace)
{
    ObjectHandle<PlayerSettings> settings = Make<PlayerSettings>();
    // Two defaults are looked at first, before the fields below are changed.
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    EXPECT_STREQ(settings->bundleIdentifier.c_str(), "com.Company.ProductName");
    // Fields spread over the whole layout, each away from its default.
    settings->AndroidProfiler = true;
    settings->accelerometerFrequency = 30;
    settings->productName = EngineString("Velora");
    settings->cursorHotspot = Vector2f(2.0f, 3.0f);
    settings->m_MobileRenderingPath = 2;
    settings->m_ActiveColorSpace = 1;
    settings->allowedAutorotateToLandscapeLeft = false;
    settings->overrideIPodMusic = true;
    settings->runInBackground = true;
    settings->gpuSkinning = true;
    settings->xboxSpeechDB = 77;
    // Some flags are switched off and others on, so neither a copy left at its defaults nor one
    // filled with a single value would pass.
    settings->wiiUAllowScreenCapture = false;
    settings->wiiUControllerCount = 3;
    settings->m_SupportedAspectRatios.others = false;
    settings->bundleVersion = EngineString("2.1");
    settings->preloadedAssets.resize(2);
    settings->virtualRealitySupported = true;
    settings->cloudProjectId = EngineString("project");
    settings->cloudEnabled = true;

    // The lambda runs three times, each time on a fresh copy; kind names the way of reading in a
    // failure.
    ForEachBinaryRoundTrip<PlayerSettings>(*settings,
                                           [&](PlayerSettings& copy, const char* kind)
                                           {
                                               EXPECT_TRUE(copy.AndroidProfiler) << kind;
                                               EXPECT_EQ(copy.accelerometerFrequency, 30) << kind;
                                               EXPECT_STREQ(copy.productName.c_str(), "Velora") << kind;
                                               EXPECT_EQ(copy.cursorHotspot.y, 3.0f) << kind;
                                               EXPECT_EQ(copy.m_MobileRenderingPath, 2) << kind;
                                               EXPECT_EQ(copy.m_ActiveColorSpace, 1) << kind;
                                               EXPECT_FALSE(copy.allowedAutorotateToLandscapeLeft) << kind;
                                               EXPECT_TRUE(copy.overrideIPodMusic) << kind;
                                               EXPECT_TRUE(copy.runInBackground) << kind;
                                               EXPECT_TRUE(copy.gpuSkinning) << kind;
                                               EXPECT_EQ(copy.xboxSpeechDB, 77u) << kind;
                                               EXPECT_FALSE(copy.wiiUAllowScreenCapture) << kind;
                                               EXPECT_EQ(copy.wiiUControllerCount, 3) << kind;
                                               EXPECT_FALSE(copy.m_SupportedAspectRatios.others) << kind;
                                               // Only the flag for other ratios was cleared. This
                                               // one must still be set, which shows that the flags
                                               // did not change places.
                                               EXPECT_TRUE(copy.m_SupportedAspectRatios.ratio16x9) << kind;
                                               EXPECT_STREQ(copy.bundleVersion.c_str(), "2.1") << kind;
                                               EXPECT_EQ(copy.preloadedAssets.size(), 2u) << kind;
                                               EXPECT_TRUE(copy.virtualRealitySupported) << kind;
                                               EXPECT_STREQ(copy.cloudProjectId.c_str(), "project") << kind;
                                               EXPECT_TRUE(copy.cloudEnabled) << kind;
                                           });
}

TEST(PlayerSettings, RenderingPathAndColourSpaceAreClamped)
{
    struct Case
    {
        int path, space;
        int wantPath, wantSpace;
    };
    // The rendering path is held to 0 to 3 and the colour space to 0 to 1: 7 becomes 3, 5 becomes
    // 1, and negative values become 0. Each row also carries the other field, so clamping one must
    // not disturb it.
    const Case cases[] = {{-2, 0, 0, 0}, {7, 5, 3, 1}, {2, -1, 2, 0}};
    for (const Case& c : cases)
    {
        ObjectHandle<PlayerSettings> source = Make<PlayerSettings>();
        source->m_RenderingPath = c.path;
        source->m_ActiveColorSpace = c.space;
        ObjectHandle<PlayerSettings> copy = Make<PlayerSettings>();
        // The bad values are set directly on the source and reach the copy through its stored
        // bytes, followed by the consistency check, as in a load.
        ReadObject(*copy, WriteObject(*source));
        copy->CheckConsistency();
        EXPECT_EQ(copy->m_RenderingPath, c.wantPath) << c.path;
        EXPECT_EQ(copy->m_ActiveColorSpace, c.wantSpace) << c.space;
    }
}

TEST(PlayerSettings, AutorotationAndColourSpaceQueries)
{
    ObjectHandle<PlayerSettings> settings = Make<PlayerSettings>();
    settings->allowedAutorotateToPortraitUpsideDown = false;
    // Indexed by orientation. Only upside-down portrait was switched off, and it is number 1.
    const bool expected[] = {true, false, true, true};
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_EQ(settings->GetAutorotationAllowed(orientation), expected[orientation]) << orientation;
    // Set up after the loop, so the one message counted comes from the invalid orientation 4.
    LogCapture capture;
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_EQ(capture.CountExactly("orientation out of range"), 1u);

    EXPECT_EQ(GetCachedActiveColorSpace(), 0);
    EXPECT_EQ(GetActiveColorSpace(), -1); // no player settings in slot 0
    settings->m_ActiveColorSpace = 1;
    // The slot gets a plain pointer while the handle keeps ownership, so the slot must be emptied
    // before the handle goes out of scope.
    SetGlobalManager(kPlayerSettings, settings.get());
    // The settings ask for 1, but the graphics capabilities have the last word.
    EXPECT_EQ(GetActiveColorSpace(), 0); // the device renders gamma only
    GetGraphicsCaps().hasLinearRendering = true;
    EXPECT_EQ(GetActiveColorSpace(), 1);
    // The cached value was 0 at the start and now agrees with the answer just given.
    EXPECT_EQ(GetCachedActiveColorSpace(), 1);
    GetGraphicsCaps().hasLinearRendering = false;
    SetGlobalManager(kPlayerSettings, nullptr);
    GetActiveColorSpace();
}

// The default cursor reaches the cursor record when the settings wake after
// a load with graphics, and when the classes are set up with the settings
// loaded; a null texture leaves the record as it was.
TEST(PlayerSettings, TheDefaultCursorIsHandedToTheCursorRecord)
{
    RecordingGfxDevice device;
    GfxDevice* const previousDevice = GetUncheckedGfxDevice();
    ObjectHandle<PlayerSettings> settings = Make<PlayerSettings>();
    // The settings hold the texture as an id, and the test follows only that number; no texture is
    // created for it.
    settings->defaultCursor.SetInstanceID(4242);
    settings->cursorHotspot = Vector2f(3.0f, 5.0f);
    struct Case
    {
        int mode;
        bool withDevice;
        bool handed;
    };
    // Modes 1 and 2 hand the cursor over, modes 0 and 3 do not even with a device, and mode 1
    // without a device does not either. The order matters: the last case must be one that hands it
    // over, as its record is used after the loop.
    const Case cases[] = {{0, true, false}, {1, false, false}, {3, true, false}, {2, true, true}, {1, true, true}};
    for (const Case& c : cases)
    {
        // Each case starts without a record, so finding one afterwards proves that this very call
        // made it.
        CursorManager::Release();
        SetGfxDevice(c.withDevice ? &device : nullptr);
        settings->AwakeAfterLoad(c.mode);
        // Asks for the record without creating it, which Get could not be used for here.
        const CursorManager* cursor = CursorManager::GetIfCreated();
        EXPECT_EQ(cursor != nullptr, c.handed) << "mode " << c.mode << ", device " << c.withDevice;
        if (cursor == nullptr)
            continue;
        EXPECT_EQ(cursor->GetDefaultCursorTexture(), 4242) << c.mode;
        EXPECT_EQ(cursor->GetDefaultCursorHotspot().x, 3.0f) << c.mode;
        EXPECT_EQ(cursor->GetDefaultCursorHotspot().y, 5.0f) << c.mode;
        EXPECT_TRUE(cursor->IsDefaultCursorInUse()) << c.mode;
    }
    SetGfxDevice(previousDevice);

    // Without texture the record keeps the cursor it had (the last case's).
    ObjectHandle<PlayerSettings> bare = Make<PlayerSettings>();
    // A hotspot unlike the first one: if settings without a texture were handed over after all, x
    // would read 9 instead of 3.
    bare->cursorHotspot = Vector2f(9.0f, 9.0f);
    SetGlobalManager(kPlayerSettings, bare.get());
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(CursorManager::Get().GetDefaultCursorTexture(), 4242);
    EXPECT_EQ(CursorManager::Get().GetDefaultCursorHotspot().x, 3.0f);

    // With the record gone and the slot empty, the class setup must not create a new record.
    CursorManager::Release();
    SetGlobalManager(kPlayerSettings, nullptr);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(CursorManager::GetIfCreated(), nullptr) << "no settings loaded, nothing handed";
    // The same call with settings in the slot makes the record, so the empty slot alone was the
    // reason for the null above.
    SetGlobalManager(kPlayerSettings, settings.get());
    PlayerSettings::PostInitializeClass();
    ASSERT_NE(CursorManager::GetIfCreated(), nullptr);
    EXPECT_EQ(CursorManager::GetIfCreated()->GetDefaultCursorTexture(), 4242);
    // Empties the slot while the settings still exist, and drops the record so that the id does
    // not reach later tests.
    SetGlobalManager(kPlayerSettings, nullptr);
    CursorManager::Release();
}

// An old layout: the bundle identifier under its former name and no aspect
// ratios at all.
struct OldPlayerSettings
{
    int defaultScreenOrientation = 1;
    EngineString iPhoneBundleIdentifier = EngineString("com.example.old");
    int defaultWebScreenWidth = 800;
    bool enableHWStatistics = false;

    // The current class's type name, so the stored tree is taken for an older form of that class.
    static const char* GetTypeString() { return "PlayerSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(8);
        // The members' own names are what the stored layout carries, so renaming one here would
        // change what the test covers.
        TRANSFER(defaultScreenOrientation);
        TRANSFER(iPhoneBundleIdentifier);
        TRANSFER(defaultWebScreenWidth);
        TRANSFER(enableHWStatistics);
    }
};

TEST(PlayerSettings, RenamedFieldsLoadIntoTheirCurrentNames)
{
    OldPlayerSettings old;
    TypeTree tree;
    // The tree and the bytes below must come from the same layout, as the tree is what tells the
    // reader where each field lies.
    BuildTypeTree(old, tree);
    ObjectHandle<PlayerSettings> loaded(MakeObject<PlayerSettings>());
    // Reads by the stored tree instead of by position, which is how a field under a former name
    // can find its present one.
    SafeReadObject(*loaded, tree, WriteStream(old));
    EXPECT_EQ(loaded->defaultScreenOrientation, 1);
    EXPECT_STREQ(loaded->bundleIdentifier.c_str(), "com.example.old");
    // Stored as defaultWebScreenWidth; the new name has the same words in another order.
    EXPECT_EQ(loaded->defaultScreenWidthWeb, 800);
    // Comes from enableHWStatistics, stored as false.
    EXPECT_FALSE(loaded->submitAnalytics);
    const AspectRatios& ratios = loaded->m_SupportedAspectRatios;
    // The old data has no ratios at all, and all five must come out as allowed.
    EXPECT_TRUE(ratios.ratio4x3 && ratios.ratio5x4 && ratios.ratio16x10 && ratios.ratio16x9 && ratios.others);
}
}
