// The layout level (tests/support/UIScene) booted with graphics on
// llvmpipe: its second canvas's scaler. The screen is 240 by 360 against
// the reference 480 by 720: log2 of both ratios is -1, so whatever the
// match the scale factor is 2 to the -1, 0.5, and the canvas 480 by 720
// units. The badge, 100 by 60 units at (20, 20), is drawn 50 by 30 pixels
// from (10, 10); the aspect image, 80 units wide at (20, 120) with its
// height half its width (40 units), 40 by 20 pixels from (10, 60).
//
// Against a reference of 480 by 360 the width's ratio is a half and the
// height's one: matching the width gives 0.5, the height 1, half-way
// 2 to the -0.5; expanding takes the smaller ratio, shrinking the larger.
// A constant pixel size of 1 draws the badge 100 by 60 from (20, 20); the
// scaler disabled, the canvas is back at 1, and the aspect image made to
// fit inside it at ratio 2 covers its lower 120 rows.
#include <cmath>

#include "tests/scripts/ui/SceneGLES/LayoutScene.h"

namespace KovexEngine::UI
{
namespace
{
using UICanvasScalerSceneGLESTest = LayoutSceneTest;
using namespace LayoutLevel;

TEST_F(UICanvasScalerSceneGLESTest, TheScalerSetsItsCanvasScaleFactorFromTheScreenAgainstItsReference)
{
    Frame();
    auto* scaler = Stored<CanvasScalerObject>(kScaledCanvasName);
    ASSERT_NE(scaler, nullptr);
    ASSERT_NE(CanvasScalerOf(scaler), nullptr) << "the level's scaler bound to its logic object";
    Canvas* canvas = Component_GetComponentT<Canvas>(scaler);
    ASSERT_TRUE(Alive(canvas));
    EXPECT_FLOAT_EQ(Canvas_get_scaleFactor(canvas, nullptr), 0.5f);

    std::vector<uint8_t> drawn = DrawFrame();
    ASSERT_EQ(drawn.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_EQ(RunsInRow(drawn, 25, kBadgeColour), (Runs{{10, 50}}));
    EXPECT_EQ(RunsInColumn(drawn, 30, kBadgeColour), (Runs{{10, 30}}));
    EXPECT_EQ(CountOf(drawn, kBadgeColour), 50 * 30);
    // The aspect fitter works in the canvas's units.
    RectTransform* aspect = RectOn(kAspectName);
    ASSERT_NE(aspect, nullptr);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(aspect, nullptr).y, 40);
    EXPECT_EQ(RunsInColumn(drawn, 30, kAspectColour), (Runs{{60, 20}}));
    EXPECT_EQ(RunsInRow(drawn, 70, kAspectColour), (Runs{{10, 40}}));

    struct Case
    {
        const char* what;
        int32_t scaleMode, screenMatchMode;
        Vector2 reference;
        float match, scaleFactor;
        float expected;
    };
    const Case cases[] = {
        {"matching the width", 1, 0, {480, 360}, 0, 1, 0.5f},
        {"matching the height", 1, 0, {480, 360}, 1, 1, 1},
        {"half-way", 1, 0, {480, 360}, 0.5f, 1, 1 / std::sqrt(2.0f)},
        {"expanding", 1, 1, {480, 360}, 0, 1, 0.5f},
        {"shrinking", 1, 2, {480, 360}, 0, 1, 1},
        {"a constant pixel size", 0, 0, {480, 720}, 0, 2, 2},
        {"the level's again", 1, 0, {480, 720}, 0.5f, 1, 0.5f},
    };
    for (const Case& c : cases)
    {
        scaler->m_ScaleMode = c.scaleMode;
        scaler->m_ScreenMatchMode = c.screenMatchMode;
        scaler->m_ReferenceResolution = c.reference;
        scaler->m_MatchWidthOrHeight = c.match;
        scaler->m_ScaleFactor = c.scaleFactor;
        Frame();
        EXPECT_NEAR(Canvas_get_scaleFactor(canvas, nullptr), c.expected, 1e-5f) << c.what;
    }

    scaler->m_ScaleMode = 0;
    scaler->m_ScaleFactor = 1;
    Frame();
    drawn = DrawFrame();
    EXPECT_EQ(RunsInRow(drawn, 50, kBadgeColour), (Runs{{20, 100}}));
    EXPECT_EQ(RunsInColumn(drawn, 60, kBadgeColour), (Runs{{20, 60}}));

    scaler->m_ScaleFactor = 2;
    Frame();
    EXPECT_FLOAT_EQ(Canvas_get_scaleFactor(canvas, nullptr), 2);
    Behaviour_set_enabled(scaler, false, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(Canvas_get_scaleFactor(canvas, nullptr), 1) << "disabled";

    // The aspect fitter made to fit inside its parent, the unscaled canvas
    // of 240 by 360: at ratio 2 the width is the limit, so the rect
    // stretches over the canvas with its height 240 / 2 = 120, a size delta
    // of (0, 120 - 360) from the bottom left (its pivot).
    auto* fitter = Stored<AspectRatioFitterObject>(kAspectName);
    ASSERT_NE(fitter, nullptr);
    fitter->m_AspectMode = 3;
    Behaviour_set_enabled(fitter, false, nullptr);
    Behaviour_set_enabled(fitter, true, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(RectTransform_get_anchorMin(aspect, nullptr).x, 0);
    EXPECT_FLOAT_EQ(RectTransform_get_anchorMax(aspect, nullptr).y, 1);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(aspect, nullptr).x, 0);
    EXPECT_FLOAT_EQ(RectTransform_get_sizeDelta(aspect, nullptr).y, -240);
    EXPECT_FLOAT_EQ(RectTransform_get_anchoredPosition(aspect, nullptr).y, 0);
    drawn = DrawFrame();
    EXPECT_EQ(RunsInRow(drawn, 60, kAspectColour), (Runs{{0, kScreenWidth}}));
    EXPECT_EQ(RunsInColumn(drawn, 100, kAspectColour), (Runs{{0, 120}}));
}
}
}
