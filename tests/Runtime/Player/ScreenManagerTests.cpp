#include <gtest/gtest.h>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"

namespace
{
class RecordingScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 960; }
    bool GetFullscreen() const override { return true; }
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        applied.push_back({width, height, fullscreen ? 1 : 0, refreshRate});
        return true;
    }
    void OnAllowedOrientationsChanged() override { ++orientationChecks; }

    std::vector<ResolutionRequest> applied;
    int orientationChecks = 0;
};

TEST(ScreenManager, RequestFillsUnsetFieldsFromTheCurrentScreen)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    screen.RequestResolution(320, -1, -1, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0].width, 320);
    EXPECT_EQ(screen.applied[0].height, 960);
    EXPECT_EQ(screen.applied[0].fullscreen, 1);
    EXPECT_EQ(screen.applied[0].refreshRate, 0);
    EXPECT_FALSE(screen.HasResolutionRequest());
    EXPECT_FALSE(screen.ApplyRequestedResolution());
}

TEST(ScreenManager, OrientationsFromPlayerSettings)
{
    ObjectHandle<PlayerSettings> settings = Make<PlayerSettings>();
    settings->allowedAutorotateToLandscapeLeft = false;
    settings->allowedAutorotateToLandscapeRight = false;
    SetGlobalManager(kPlayerSettings, settings.get());
    RecordingScreen screen;
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(screen.GetAllowedOrientations(), 3);
    EXPECT_EQ(screen.orientationChecks, 4);
    SetGlobalManager(kPlayerSettings, nullptr);

    // Player-settings default orientation to the orientation requested.
    const int requests[] = {1, 2, 4, 3};
    for (int value = 0; value < 4; ++value)
    {
        screen.RequestDefaultOrientation(value);
        EXPECT_EQ(screen.GetRequestedOrientation(), requests[value]) << value;
    }
    screen.RequestDefaultOrientation(4);
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
}

TEST(EngineModules, SlotsAreEmptyUntilAModulePublishes)
{
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetIIMGUI(), nullptr);
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetIFramePacing(), nullptr);
    EXPECT_EQ(GetRuntimePlatform(), 8);

    int fake = 0;
    IEnlighten* module = reinterpret_cast<IEnlighten*>(&fake);
    SetIEnlighten(module);
    EXPECT_EQ(GetIEnlighten(), module);
    SetIEnlighten(nullptr); // its clean-up clears it
    EXPECT_EQ(GetIEnlighten(), nullptr);
}
}
