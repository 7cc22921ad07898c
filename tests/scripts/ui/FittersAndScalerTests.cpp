// The content size fitter inside a layout rebuild, the aspect ratio fitter
// at once, and the canvas scaler's three rules at several screen sizes,
// against numbers worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scripts/ui/CanvasScaler.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Fitters.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "tests/scripts/ui/LayoutTestSupport.h"

namespace KovexEngine::UI
{
namespace
{
// The registry is one shared instance, so it is reset before and after each test. The rect nodes
// and fitters are locals of the test bodies, and nothing queued for them may carry over into the
// next test.
class FitterTest : public ::testing::Test
{
protected:
    void SetUp() override { CanvasUpdateRegistry::instance().Reset(); }
    void TearDown() override { CanvasUpdateRegistry::instance().Reset(); }
};
}

TEST_F(FitterTest, ContentSizeFitterTakesTheReportedSizeAtTheNextRebuild)
{
    // The size is the one expected after the rebuild. The rect starts 55 x 77, so an axis whose
    // mode is None must still show its starting number: Preferred with None gives 120 x 77.
    struct Case
    {
        ContentSizeFitter::FitMode horizontal, vertical;
        Vector2 size;
    };
    // The text reports minimum 40 x 10, preferred 120 x 30.
    const Case cases[] = {
        {ContentSizeFitter::FitMode::Preferred, ContentSizeFitter::FitMode::None, {120, 77}},
        {ContentSizeFitter::FitMode::None, ContentSizeFitter::FitMode::Minimum, {55, 10}},
        {ContentSizeFitter::FitMode::Minimum, ContentSizeFitter::FitMode::Preferred, {40, 30}},
        {ContentSizeFitter::FitMode::None, ContentSizeFitter::FitMode::None, {55, 77}},
    };
    for (const Case& c : cases)
    {
        RectNode parent("parent"), text("text", &parent);
        parent.sizeDelta = {500, 500};
        // Stretched horizontally with a 20-unit margin: the size delta
        // keeps the anchors, so the width comes out exact.
        text.anchorMin = {0, 0.5f};
        text.anchorMax = {1, 0.5f};
        // The anchors span the parent's whole width, so the width is 500 - 445 = 55. Vertically
        // both anchors sit at 0.5, so the delta is the height itself, 77.
        text.sizeDelta = {-445, 77};
        FixedSizeSource reported(40, 120, 0, 10, 30, 0);
        ContentSizeFitter fitter;
        text.AddComponent(reported);
        text.AddComponent(fitter);
        fitter.OnEnable();
        // Changing a mode only asks for a rebuild. The check before PerformUpdate holds the width
        // at 55, which would fail if a setter resized the rect directly.
        fitter.set_horizontalFit(c.horizontal);
        fitter.set_verticalFit(c.vertical);
        EXPECT_FLOAT_EQ(text.size().x, 55); // nothing changes before the rebuild
        CanvasUpdateRegistry::instance().PerformUpdate();
        EXPECT_FLOAT_EQ(text.size().x, c.size.x);
        EXPECT_FLOAT_EQ(text.size().y, c.size.y);
        // The fitter has to reach the new width through the size delta alone. For a width of 120
        // under the 500 parent that is a delta of -380, with the rect still stretched from 0 to 1.
        EXPECT_EQ(text.anchorMin.x, 0.0f);
        EXPECT_EQ(text.anchorMax.x, 1.0f);
    }
}

TEST_F(FitterTest, AspectRatioFitterAppliesAtOnce)
{
    // The ratio is width over height. At ratio 2 in the 400 x 400 parent, fitting inside keeps the
    // width and gives 400 / 2 = 200 high, while covering keeps the height and gives 400 * 2 = 800
    // wide. The two driven modes ignore the parent: 300 / 2 = 150 and 120 * 2 = 240.
    struct Case
    {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        Vector2 size;
    };
    // A 400 x 400 parent, the rect 300 x 120 before.
    const Case cases[] = {
        {AspectRatioFitter::AspectMode::FitInsideParent, 2, {400, 200}},
        {AspectRatioFitter::AspectMode::CoverParent, 2, {800, 400}},
        {AspectRatioFitter::AspectMode::FitInsideParent, 0.5f, {200, 400}},
        {AspectRatioFitter::AspectMode::CoverParent, 0.5f, {400, 800}},
        {AspectRatioFitter::AspectMode::WidthDrivesHeight, 2, {300, 150}},
        {AspectRatioFitter::AspectMode::HeightDrivesWidth, 2, {240, 120}},
        {AspectRatioFitter::AspectMode::None, 2, {300, 120}},
    };
    for (const Case& c : cases)
    {
        RectNode parent("parent"), rect("rect", &parent);
        parent.sizeDelta = {400, 400};
        rect.sizeDelta = {300, 120};
        AspectRatioFitter fitter;
        rect.AddComponent(fitter);
        fitter.set_aspectRatio(c.ratio);
        // The size is checked straight after this setter, with no registry update between, which
        // is what sets this fitter apart from the content size fitter.
        fitter.set_aspectMode(c.mode);
        EXPECT_FLOAT_EQ(rect.size().x, c.size.x) << int(c.mode) << " " << c.ratio;
        EXPECT_FLOAT_EQ(rect.size().y, c.size.y) << int(c.mode) << " " << c.ratio;
    }
}

TEST_F(FitterTest, AspectRatioFitterFollowsItsOwnSizeChange)
{
    RectNode parent("parent"), rect("rect", &parent);
    rect.sizeDelta = {100, 100};
    AspectRatioFitter fitter;
    rect.AddComponent(fitter);
    fitter.set_aspectMode(AspectRatioFitter::AspectMode::WidthDrivesHeight);
    // Here the mode is already in force, so the ratio's setter must resize too: 100 / 4 = 25.
    fitter.set_aspectRatio(4);
    EXPECT_FLOAT_EQ(rect.size().y, 25);
    // The size delta is a plain field and writing it tells no component. The notification below is
    // what makes the fitter work out 200 / 4 = 50.
    rect.sizeDelta.x = 200;
    rect.NotifyDimensionsChanged();
    EXPECT_FLOAT_EQ(rect.size().y, 50);
    // Disabled, it leaves the rect alone.
    fitter.enabled = false;
    // A fitter still at work would make the height 400 / 4 = 100, so the 50 left from before shows
    // that it ignored the notification.
    rect.sizeDelta.x = 400;
    rect.NotifyDimensionsChanged();
    EXPECT_FLOAT_EQ(rect.size().y, 50);
}

namespace
{
// Each write is kept in order, so the tests can check how often the scaler wrote as well as what
// it wrote.
struct ScalerWrites
{
    std::vector<float> scaleFactors, pixelsPerUnit;
};
// The callbacks hold the record by reference, so it must still exist whenever the scaler writes to
// its host.
void Connect(CanvasScaler& scaler, ScalerWrites& writes)
{
    scaler.host.setScaleFactor = [&writes](float v) { writes.scaleFactors.push_back(v); };
    scaler.host.setReferencePixelsPerUnit = [&writes](float v) { writes.pixelsPerUnit.push_back(v); };
}
}

TEST(CanvasScalerTest, ScaleWithScreenSizeBlendsWidthAndHeight)
{
    using Match = CanvasScaler::ScreenMatchMode;
    // With 1600 x 600 the width ratio is 2 and the height ratio 1. A blend of 0 takes the width's,
    // 1 the height's, and 0.5 averages their logarithms, giving the square root of 2. Expand takes
    // the smaller ratio and Shrink the larger. A match mode outside the enum leaves the scale at
    // 0.
    struct Case
    {
        Match match;
        float t;
        Vector2 screen;
        float scale;
    };
    // Reference 800 x 600.
    const Case cases[] = {
        {Match::MatchWidthOrHeight, 0, {1600, 600}, 2},
        {Match::MatchWidthOrHeight, 1, {1600, 600}, 1},
        {Match::MatchWidthOrHeight, 0.5f, {1600, 600}, std::sqrt(2.0f)},
        // Twice as wide and half as tall, halfway: the logarithms cancel.
        {Match::MatchWidthOrHeight, 0.5f, {1600, 300}, 1},
        {Match::MatchWidthOrHeight, 7, {400, 1200}, 2}, // the blend is clamped to 1
        {Match::Expand, 0, {1600, 600}, 1},
        {Match::Shrink, 0, {1600, 600}, 2},
        {Match::Expand, 0, {375, 667}, 375.0f / 800},
        {Match::Shrink, 0, {375, 667}, 667.0f / 600},
        {static_cast<Match>(9), 0, {1600, 600}, 0},
    };
    for (const Case& c : cases)
    {
        CanvasScaler scaler;
        ScalerWrites writes;
        Connect(scaler, writes);
        scaler.scaleMode = CanvasScaler::CanvasScaleMode::ScaleWithScreenSize;
        scaler.screenMatchMode = c.match;
        scaler.matchWidthOrHeight = c.t;
        scaler.host.screenSize = c.screen;
        scaler.Update();
        // The scaler starts from a scale of 1 and writes only changes, so a row that comes out at
        // 1 must leave the record empty.
        ASSERT_EQ(writes.scaleFactors.size(), c.scale == 1 ? 0u : 1u) << c.screen.x << "x" << c.screen.y;
        if (!writes.scaleFactors.empty())
        {
            // The blend goes through logarithms and a power, so it is compared with a tolerance.
            EXPECT_NEAR(writes.scaleFactors[0], c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
        }
        EXPECT_TRUE(writes.pixelsPerUnit.empty()); // still 100
    }
}

TEST(CanvasScalerTest, FullScreenUsesTheTargetDisplaysRenderingSize)
{
    CanvasScaler scaler;
    ScalerWrites writes;
    Connect(scaler, writes);
    scaler.scaleMode = CanvasScaler::CanvasScaleMode::ScaleWithScreenSize;
    scaler.host.screenSize = {800, 600};
    scaler.host.fullScreen = true;
    scaler.host.targetDisplay = 1;
    // Display 1 is the second entry, and its width gives 2400 / 800 = 3. The screen size alone
    // would give 1, so the 3 can only come from the display.
    scaler.host.displayRenderingSizes = {{800, 600}, {2400, 600}};
    scaler.Update();
    EXPECT_EQ(writes.scaleFactors, std::vector<float>{3});
    scaler.host.targetDisplay = 2; // no such display: the screen's size
    scaler.Update();
    EXPECT_EQ(writes.scaleFactors, (std::vector<float>{3, 1}));
}

TEST(CanvasScalerTest, ConstantPhysicalSizeFollowsTheScreenDpi)
{
    using Unit = CanvasScaler::PhysicalUnit;
    // The scale is the dpi over the units in an inch: 254 / 25.4 = 10 for millimetres. The pixels
    // per unit are 100 times the units in an inch over 96. A unit outside the enum counts as
    // inches, one to the inch.
    struct Case
    {
        Unit unit;
        float dpi;
        float scale, pixelsPerUnit;
    };
    const Case cases[] = {
        {Unit::Points, 326, 326.0f / 72, 75},  // 100 * 72 / 96
        {Unit::Points, 0, 96.0f / 72, 75},     // unknown dpi: the fallback 96
        {Unit::Inches, 326, 326, 100.0f / 96}, //
        {Unit::Centimeters, 254, 100, 100 * 2.54f / 96},
        {Unit::Millimeters, 254, 10, 100 * 25.4f / 96},
        {Unit::Picas, 96, 16, 100 * 6.0f / 96},
        {static_cast<Unit>(11), 200, 200, 100.0f / 96},
    };
    for (const Case& c : cases)
    {
        CanvasScaler scaler;
        ScalerWrites writes;
        Connect(scaler, writes);
        scaler.scaleMode = CanvasScaler::CanvasScaleMode::ConstantPhysicalSize;
        scaler.physicalUnit = c.unit;
        scaler.host.screenDpi = c.dpi;
        scaler.Update();
        // No row yields a scale of 1 or 100 pixels per unit, the values the scaler starts from, so
        // both are written once in every row.
        ASSERT_EQ(writes.scaleFactors.size(), 1u) << int(c.unit);
        EXPECT_FLOAT_EQ(writes.scaleFactors[0], c.scale) << int(c.unit);
        ASSERT_EQ(writes.pixelsPerUnit.size(), 1u) << int(c.unit);
        EXPECT_FLOAT_EQ(writes.pixelsPerUnit[0], c.pixelsPerUnit) << int(c.unit);
    }
}

TEST(CanvasScalerTest, WritesOnlyChangesAndRestoresWhenDisabled)
{
    RectNode canvas("canvas");
    CanvasScaler scaler;
    canvas.AddComponent(scaler);
    ScalerWrites writes;
    Connect(scaler, writes);
    scaler.scaleFactor = 1.5f;
    scaler.referencePixelsPerUnit = 50;
    scaler.OnEnable();
    scaler.Update();
    // The second update finds the same values and must add nothing to either record.
    scaler.Update();
    EXPECT_EQ(writes.scaleFactors, std::vector<float>{1.5f});
    EXPECT_EQ(writes.pixelsPerUnit, std::vector<float>{50});
    // Disabling through SetEnabled puts the canvas back to a scale of 1 and 100 pixels per unit,
    // whatever the scaler's own fields say.
    scaler.SetEnabled(false);
    EXPECT_EQ(writes.scaleFactors, (std::vector<float>{1.5f, 1}));
    EXPECT_EQ(writes.pixelsPerUnit, (std::vector<float>{50, 100}));
}

TEST(CanvasScalerTest, WorldCanvasesAndNestedCanvasesAreHandledApart)
{
    CanvasScaler world;
    ScalerWrites worldWrites;
    Connect(world, worldWrites);
    world.host.worldSpace = true;
    // The screen mode would give 1600 / 800 = 2 here. The expected 3 shows that a world canvas
    // takes dynamicPixelsPerUnit and passes over the scale mode.
    world.scaleMode = CanvasScaler::CanvasScaleMode::ScaleWithScreenSize;
    world.host.screenSize = {1600, 1200};
    world.dynamicPixelsPerUnit = 3;
    world.Update();
    EXPECT_EQ(worldWrites.scaleFactors, std::vector<float>{3});

    CanvasScaler nested;
    ScalerWrites nestedWrites;
    Connect(nested, nestedWrites);
    // A root canvas would get the 4. A nested one is left without any write of the scale factor.
    nested.host.isRootCanvas = false;
    nested.scaleFactor = 4;
    nested.Update();
    EXPECT_TRUE(nestedWrites.scaleFactors.empty());
}

TEST(CanvasScalerTest, NearZeroReferenceResolutionIsMovedAwayFromZero)
{
    // A component closer to zero than 0.00001 is moved out to that distance on its own side, so
    // the scaler has no zero to divide by. Negative zero is not less than zero and goes to the
    // positive side, while 0.00002 is far enough out and stays.
    struct Case
    {
        Vector2 set, stored;
    };
    const Case cases[] = {
        {{0, 600}, {0.00001f, 600}},
        {{-0.000001f, 600}, {-0.00001f, 600}},
        {{0.00002f, -0.0f}, {0.00002f, 0.00001f}},
        {{800, 600}, {800, 600}},
    };
    for (const Case& c : cases)
    {
        CanvasScaler scaler;
        scaler.set_referenceResolution(c.set);
        EXPECT_EQ(scaler.referenceResolution().x, c.stored.x);
        EXPECT_EQ(scaler.referenceResolution().y, c.stored.y);
    }
}
}
