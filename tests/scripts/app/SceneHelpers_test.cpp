// The player's small companions: the screen fit (fitting twice when both
// sides change), the texture follower, the panel fade, the pause panel and
// the fixed rotation, with numbers worked by hand.
#include <gtest/gtest.h>

#include "scripts/app/SceneHelpers.h"
#include "tests/scripts/app/AppTestSupport.h"

namespace AppScripts::Testing
{
namespace
{
class SceneHelpersTest : public AppScriptsTest
{
protected:
    // Declared ahead of the player, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the scene outlives its user.
    FakeVideoScene scene;
    TargetVideoPlayback player{scene};
};

TEST_F(SceneHelpersTest, TheScreenFitScalesTheQuadAtStartAndOnEveryChangeOfTheScreen)
{
    Vector2 screen{400, 800};
    std::vector<Vector3> scales;
    ScreenFit fit;
    // The lambda reads the local by reference, so assigning to screen below is all it takes to
    // resize the screen between two updates.
    fit.screenSize = [&] { return screen; };
    fit.setQuadScale = [&](Vector3 s) { scales.push_back(s); };
    fit.Start();
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_FLOAT_EQ(scales[0].x, 10.0f); // 20 / (800 / 400)
    EXPECT_FLOAT_EQ(scales[0].y, 10.0f);
    EXPECT_FLOAT_EQ(scales[0].z, 1.0f);
    fit.Update();
    EXPECT_EQ(scales.size(), 1u) << "an unchanged screen is not fitted again";
    screen = {800, 800};
    fit.Update();
    EXPECT_EQ(scales.size(), 2u);
    // Only the width changed, so one fit was added: 20 / (800 / 800).
    EXPECT_FLOAT_EQ(scales[1].x, 20.0f);
    screen = {600, 300};
    fit.Update();
    // Width and height are compared separately, and each difference brings its own fit, hence two
    // more entries for this one update.
    EXPECT_EQ(scales.size(), 4u) << "a change of both sides fits twice";
    // 20 / (300 / 600): a screen wider than it is high enlarges the quad.
    EXPECT_FLOAT_EQ(scales[3].x, 40.0f);
}

TEST_F(SceneHelpersTest, TheScreenFitLeavesTheQuadAloneOnAScreenWithoutASize)
{
    Vector2 screen{0, 0};
    std::vector<Vector3> scales;
    ScreenFit fit;
    fit.screenSize = [&] { return screen; };
    fit.setQuadScale = [&](Vector3 s) { scales.push_back(s); };
    fit.Start();
    fit.Update();
    // With 0 x 0 the ratio would be 0 / 0, so neither the start nor an update may hand a scale on.
    EXPECT_TRUE(scales.empty()) << "no NaN scale for the quad";
    // The first sized screen differs in both sides: fitted twice.
    screen = {400, 800};
    fit.Update();
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_FLOAT_EQ(scales[1].x, 10.0f);
    EXPECT_EQ(fit.lastWidth, 400);
}

TEST_F(SceneHelpersTest, TheTextureFollowerTakesThePlayersTextureWhilePlayingOrPaused)
{
    Object* shown = scene.objects.Make("shown");
    Object* own = nullptr;
    int sets = 0;
    TextureFollower follower;
    follower.alive = [&](Object* o) { return scene.Alive(o); };
    follower.ownTexture = [&] { return own; };
    // Stores and counts in one go: the count tells a repeated set of the same texture from no set,
    // which the pointer alone could not.
    follower.setOwnTexture = [&](Object* t) { own = t, ++sets; };
    follower.videoPlayback = &player;
    player.shownTexture = shown;
    // The counts are running totals, since own and sets carry over from case to case. Ready takes
    // nothing, Playing takes the texture, and Paused finds it already there, so the total stays at
    // 1.
    const std::pair<VideoState, int> cases[] = {
        {VideoState::Ready, 0}, {VideoState::Playing, 1}, {VideoState::Paused, 1}, {VideoState::Stopped, 1}};
    for (const auto& [state, expected] : cases)
    {
        player.state = state;
        follower.Update();
        EXPECT_EQ(sets, expected) << static_cast<int>(state) << ": set only when it differs";
    }
    scene.objects.Destroy(shown);
    // Emptied so that the player's texture differs from it again; otherwise the follower would
    // have nothing to set and the check on destroyed objects would go untested.
    own = nullptr;
    player.state = VideoState::Playing;
    follower.Update();
    EXPECT_EQ(own, nullptr) << "a destroyed texture is not taken";
}

TEST_F(SceneHelpersTest, APanelFadesAndGoesOnceNearlyTransparent)
{
    float alpha = 1.0f;
    int deactivated = 0;
    PanelFadeOut fade;
    fade.getAlpha = [&] { return alpha; };
    fade.setAlpha = [&](float a) { alpha = a; };
    fade.deactivate = [&] { ++deactivated; };
    // The factor is twice the elapsed time: 0.25 s gives 0.5, so alpha runs 1, 0.5, 0.25, 0.125,
    // 0.0625 over the four updates.
    fade.Update(0.25f); // halfway to 0
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    fade.Update(0.25f);
    fade.Update(0.25f);
    fade.Update(0.25f); // 0.0625
    EXPECT_FLOAT_EQ(alpha, 0.0625f);
    EXPECT_EQ(deactivated, 1);
    fade.Reset();
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // Unclamped, the factor would be 4 and alpha would land at 1 - 4 = -3.
    fade.Update(2.0f); // the factor clamps to 1
    EXPECT_FLOAT_EQ(alpha, 0.0f);
}

TEST_F(SceneHelpersTest, ThePausePanelPausesThePlayerAndTheRotationStaysFixed)
{
    bool panel = false;
    PausePanel pause;
    pause.setPanelActive = [&](bool on) { panel = on; };
    pause.videoPlayback = &player;
    player.state = VideoState::Playing;
    pause.ShowPausePanel();
    EXPECT_TRUE(panel);
    EXPECT_EQ(player.GetState(), VideoState::Paused);
    pause.HidePausePanel();
    EXPECT_FALSE(panel);

    std::vector<Vector3> angles;
    FixedRotation rotation;
    rotation.setLocalEulerAngles = [&](Vector3 a) { angles.push_back(a); };
    rotation.Update();
    rotation.active = false;
    rotation.Update();
    // One entry after two updates: the inactive rotation wrote nothing.
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_EQ(angles[0].y, 180.0f);
    EXPECT_EQ(angles[0].z, 180.0f);
}
}
}
