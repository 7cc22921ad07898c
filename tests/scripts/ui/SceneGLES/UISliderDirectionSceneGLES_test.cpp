// The slide-controls level (tests/support/UIScene) booted with graphics on
// llvmpipe: the slider turned to run right to left with its rect layouts.
// The screen is 240 wide and the bar spans columns 24 to 216, 192 pixels;
// the slider runs 0 to 10 and starts at 2. Before the turn the slider's own
// pivot is moved to x 0.2 and the 8-pixel handle's to x 0.25, which the
// turn mirrors to 0.8 and 0.75, the slider's place kept; the fill's anchors
// x 0 to 0.2 become 0.8 to 1 and the handle's 0.2 become 0.8, so the handle
// is drawn over columns 171.6 to 179.6 (anchor 177.6, centre 175.6), the
// mirror of 60.4 to 68.4 about the screen's middle. A tap a quarter along
// the bar from the left then gives 7.5, three quarters of the range, the
// fill's anchors x 0.25 to 1. The direction goes into the stored field,
// so a disable and enable keeps it. The scrollbar turned the same way
// moves its quarter handle from x 0 to 0.25 to 0.75 to 1. The frame after
// the tap is the screen ui-slider-right-to-left.png.
#include "scripts/ui/EngineRectNodes.h"
#include "tests/scripts/ui/SceneGLES/SlideControlsScene.h"

namespace KovexEngine::UI
{
namespace
{
using UISliderDirectionSceneGLESTest = SlideControlsSceneTest;

struct Anchors
{
    float minX, maxX;
};

Anchors AnchorsOf(RectTransform* rect)
{
    return {RectTransform_get_anchorMin(rect, nullptr).x, RectTransform_get_anchorMax(rect, nullptr).x};
}

RectTransform* OwnRectOf(Component* component)
{
    return RectTransformOf(Component_get_transform(component, nullptr));
}

TEST_F(UISliderDirectionSceneGLESTest, TurnedRightToLeftTheLayoutIsMirroredInTheEngineAndTapsReadFromTheRight)
{
    Frame();
    auto* stored = Stored<SliderObject>(SlideControlsLevel::kSliderName);
    ASSERT_NE(stored, nullptr);
    Slider* slider = SliderOf(stored);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(Alive(stored->m_FillRect) && Alive(stored->m_HandleRect));
    RectTransform* own = OwnRectOf(stored);
    ASSERT_NE(own, nullptr);
    RectTransform_set_pivot(own, {0.2f, 0.5f}, nullptr);
    RectTransform_set_pivot(stored->m_HandleRect, {0.25f, 0.5f}, nullptr);
    Frame();
    const std::vector<uint8_t> before = DrawFrame();
    ASSERT_EQ(before.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    EXPECT_NEAR(HandleCentreDrawn(before), 64.4f, 1.0) << "anchor 62.4, two pixels left of it and six right";

    slider->SetDirection(SlideDirection::RightToLeft, true);
    Frame();
    EXPECT_EQ(slider->direction(), SlideDirection::RightToLeft);
    EXPECT_EQ(stored->m_Direction, 1) << "into the stored field";
    EXPECT_FLOAT_EQ(slider->value(), SlideControlsLevel::kStartValue) << "the value stays";
    // The engine's rects, worked by hand: anchors x -> 1 - x, min and max
    // swapped; pivots x -> 1 - x; the anchored positions, all 0, stay.
    struct Expected
    {
        const char* what;
        RectTransform* rect;
        float anchorMin, anchorMax, pivot;
    };
    const Expected expected[] = {
        {"the slider's own", own, 0.1f, 0.9f, 0.8f},
        {"the fill's", stored->m_FillRect, 0.8f, 1.0f, 0.5f},
        {"the handle's", stored->m_HandleRect, 0.8f, 0.8f, 0.75f},
    };
    for (const Expected& e : expected)
    {
        EXPECT_NEAR(RectTransform_get_anchorMin(e.rect, nullptr).x, e.anchorMin, 1e-5) << e.what;
        EXPECT_NEAR(RectTransform_get_anchorMax(e.rect, nullptr).x, e.anchorMax, 1e-5) << e.what;
        EXPECT_NEAR(RectTransform_get_pivot(e.rect, nullptr).x, e.pivot, 1e-5) << e.what;
        EXPECT_FLOAT_EQ(RectTransform_get_anchoredPosition(e.rect, nullptr).x, 0) << e.what;
        EXPECT_FLOAT_EQ(RectTransform_get_anchorMin(e.rect, nullptr).y, e.rect == own ? 0.45f : 0.0f) << e.what;
    }
    const std::vector<uint8_t> turned = DrawFrame();
    EXPECT_NEAR(HandleCentreDrawn(turned), 175.6f, 1.0) << "the handle drawn where its mirror was";
    // The fill from 177.6 to 216, the handle over its first two pixels.
    EXPECT_NEAR(FillWidthDrawn(turned), 36.4f, 1.5);

    Tap(AlongBar(0.25f));
    EXPECT_NEAR(slider->normalizedValue(), 0.75f, 1e-4);
    EXPECT_NEAR(slider->value(), 7.5f, 1e-3);
    EXPECT_NEAR(stored->m_Value, 7.5f, 1e-3);
    EXPECT_NEAR(AnchorsOf(stored->m_FillRect).minX, 0.25f, 1e-4);
    EXPECT_NEAR(AnchorsOf(stored->m_FillRect).maxX, 1.0f, 1e-4);
    EXPECT_NEAR(AnchorsOf(stored->m_HandleRect).minX, 0.25f, 1e-4);
    const std::vector<uint8_t> tapped = DrawFrame();
    WriteScreenPNG(tapped, kScreenWidth, kScreenHeight, "ui-slider-right-to-left.png");
    // The handle's anchor at column 72: drawn 66 to 74; the fill 72 to 216.
    EXPECT_NEAR(HandleCentreDrawn(tapped), 70.0f, 1.0);
    EXPECT_NEAR(FillWidthDrawn(tapped), 142.0f, 1.5);

    // Enabled again, the stored direction is read: still right to left,
    // the rects as they were.
    ::MonoBehaviour* behaviour = Testing::EngineBehaviourOf(SlideControlsLevel::kSliderName, stored);
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    Frame();
    EXPECT_EQ(slider->direction(), SlideDirection::RightToLeft);
    EXPECT_NEAR(AnchorsOf(stored->m_FillRect).minX, 0.25f, 1e-4);
    EXPECT_NEAR(RectTransform_get_pivot(stored->m_HandleRect, nullptr).x, 0.75f, 1e-5);

    // The scrollbar: at 0 its quarter handle from 0 to 0.25, turned from
    // 0.75 to 1.
    auto* storedBar = Stored<ScrollbarObject>(SlideControlsLevel::kScrollbarName);
    ASSERT_NE(storedBar, nullptr);
    Scrollbar* scrollbar = ScrollbarOf(storedBar);
    ASSERT_NE(scrollbar, nullptr);
    ASSERT_TRUE(Alive(storedBar->m_HandleRect));
    EXPECT_NEAR(AnchorsOf(storedBar->m_HandleRect).minX, 0.0f, 1e-5);
    EXPECT_NEAR(AnchorsOf(storedBar->m_HandleRect).maxX, 0.25f, 1e-5);
    scrollbar->SetDirection(SlideDirection::RightToLeft, true);
    Frame();
    EXPECT_EQ(storedBar->m_Direction, 1);
    EXPECT_NEAR(AnchorsOf(storedBar->m_HandleRect).minX, 0.75f, 1e-5);
    EXPECT_NEAR(AnchorsOf(storedBar->m_HandleRect).maxX, 1.0f, 1e-5);
    EXPECT_NEAR(ScrollHandleDrawn(DrawFrame()).first, 168, 1) << "0.1 + 0.75 of 0.8 of the screen: column 168";
}
}
}
