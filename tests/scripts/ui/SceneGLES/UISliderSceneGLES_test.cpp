// A first level written by the engine's data writer with a slider
// (tests/support/UIScene), booted by the player as the shell boots it,
// graphics on llvmpipe, the engine's and the UI's real assemblies. On
// start the slider's fill is drawn at its stored value's width; a tap on
// the bar (a touch through the engine's touch input) sets the value of the
// tapped point, worked out by hand from the bar's place on the screen,
// rounded with whole numbers; the value event carries it, the stored
// value follows, the fill's engine anchors and its drawn width show it. A
// drag moves the value with the finger and holds it at the end of the bar
// past it. The handle sits at the value; pressed on, it keeps the grab
// point under the finger. The frame after the drag is the screen
// ui-slider-dragged.png. A stored direction outside the four is logged
// and read as left to right.
#include "tests/scripts/ui/SceneGLES/SlideControlsScene.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
using UISliderSceneGLESTest = SlideControlsSceneTest;

TEST_F(UISliderSceneGLESTest, ATapOrADragOnTheBarSetsTheValueTheFillShows)
{
    Frame();
    auto* stored = Stored<SliderObject>(SlideControlsLevel::kSliderName);
    ASSERT_NE(stored, nullptr);
    Slider* slider = SliderOf(stored);
    ASSERT_NE(slider, nullptr) << "the level's slider bound to its logic object";
    ASSERT_TRUE(Alive(stored->m_FillRect)) << "its stored fill rect";
    const auto fillAnchorMax = [stored] { return RectTransform_get_anchorMax(stored->m_FillRect, nullptr); };
    const auto fillAnchorMin = [stored] { return RectTransform_get_anchorMin(stored->m_FillRect, nullptr); };
    ASSERT_TRUE(Alive(stored->m_HandleRect)) << "its stored handle rect";
    const auto handleAnchorMin = [stored] { return RectTransform_get_anchorMin(stored->m_HandleRect, nullptr); };
    const auto handleAnchorMax = [stored] { return RectTransform_get_anchorMax(stored->m_HandleRect, nullptr); };

    // Enabled at the stored value: the fill covers a fifth of the bar.
    EXPECT_FLOAT_EQ(slider->value(), SlideControlsLevel::kStartValue);
    EXPECT_FLOAT_EQ(fillAnchorMax().x, 0.2f);
    EXPECT_FLOAT_EQ(fillAnchorMax().y, 1.0f);
    EXPECT_FLOAT_EQ(fillAnchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(handleAnchorMin().x, 0.2f) << "the handle sits at the value";
    EXPECT_FLOAT_EQ(handleAnchorMax().x, 0.2f);
    EXPECT_FLOAT_EQ(handleAnchorMin().y, 0.0f);
    EXPECT_FLOAT_EQ(handleAnchorMax().y, 1.0f);
    const std::vector<uint8_t> start = DrawFrame();
    ASSERT_EQ(start.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    // The handle is drawn over the fill's end.
    EXPECT_NEAR(FillWidthDrawn(start), 0.2f * BarWidth() - SlideControlsLevel::kHandleWidth / 2, 1.5);
    EXPECT_NEAR(HandleCentreDrawn(start), BarX(0.2f), 1.0);

    std::vector<float> raised;
    const uint64_t listening =
        slider->onValueChanged().AddListener([&raised](float value) { raised.push_back(value); });

    // A tap at a fraction of the bar: the value there on 0..10, rounded
    // to the nearest whole number with whole numbers.
    struct Tap
    {
        bool wholeNumbers;
        float fraction;
        float value;
    };
    const Tap taps[] = {
        {false, 0.25f, 2.5f}, {false, 0.9f, 9.0f}, {true, 0.37f, 4.0f}, {true, 0.23f, 2.0f}, {false, 0.05f, 0.5f},
    };
    for (const Tap& tap : taps)
    {
        SCOPED_TRACE(testing::Message() << "whole numbers " << tap.wholeNumbers << ", at " << tap.fraction);
        slider->set_wholeNumbers(tap.wholeNumbers);
        raised.clear();
        auto finger = m_Window->touchDown(AlongBar(tap.fraction));
        Frame();
        m_Window->touchUp(finger);
        Frame();
        EXPECT_NEAR(slider->value(), tap.value, 1e-3);
        if (tap.wholeNumbers)
        {
            EXPECT_EQ(slider->value(), tap.value);
        }
        EXPECT_NEAR(stored->m_Value, tap.value, 1e-3) << "the stored value follows";
        ASSERT_FALSE(raised.empty()) << "the value event raised";
        EXPECT_NEAR(raised.back(), tap.value, 1e-3);
        const float shown = tap.value / SlideControlsLevel::kMaxValue;
        EXPECT_NEAR(fillAnchorMax().x, shown, 1e-4) << "the fill's engine anchor";
        EXPECT_NEAR(handleAnchorMin().x, shown, 1e-4) << "the handle's engine anchors";
        EXPECT_NEAR(handleAnchorMax().x, shown, 1e-4);
        const std::vector<uint8_t> drawn = DrawFrame();
        EXPECT_NEAR(FillWidthDrawn(drawn), shown * BarWidth() - SlideControlsLevel::kHandleWidth / 2, 1.5)
            << "the fill's drawn width";
        EXPECT_NEAR(HandleCentreDrawn(drawn), BarX(shown), 1.0) << "the handle drawn at the value";
    }

    // Pressed on the handle, right of its middle: the value stays, and a
    // drag moves it by the distance dragged, the grab point kept under the
    // finger.
    const float grabbed = slider->value();
    const float grabX = BarX(grabbed / SlideControlsLevel::kMaxValue) + 2;
    const float handleY = AlongBar(0).y;
    auto onHandle = m_Window->touchDown(CGPointMake(grabX, handleY));
    Frame();
    EXPECT_NEAR(slider->value(), grabbed, 1e-3) << "a press on the handle does not jump";
    m_Window->touchMove(onHandle, CGPointMake(grabX + 0.3f * BarWidth(), handleY));
    Frame();
    EXPECT_NEAR(slider->value(), grabbed + 3.0f, 1e-3);
    m_Window->touchUp(onHandle);
    Frame();

    // A drag: pressed at a tenth, the value follows the finger, and past
    // the bar's end holds at the maximum.
    slider->set_wholeNumbers(false);
    auto finger = m_Window->touchDown(AlongBar(0.1f));
    Frame();
    EXPECT_NEAR(slider->value(), 1.0f, 1e-3);
    m_Window->touchMove(finger, AlongBar(0.6f));
    Frame();
    EXPECT_NEAR(slider->value(), 6.0f, 1e-3);
    EXPECT_NEAR(FillWidthDrawn(DrawFrame()), 0.6f * BarWidth() - SlideControlsLevel::kHandleWidth / 2, 1.5);
    m_Window->touchMove(finger, AlongBar(1.08f));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), SlideControlsLevel::kMaxValue);
    EXPECT_FLOAT_EQ(stored->m_Value, SlideControlsLevel::kMaxValue);
    m_Window->touchUp(finger);
    Frame();
    const std::vector<uint8_t> dragged = DrawFrame();
    WriteScreenPNG(dragged, kScreenWidth, kScreenHeight, "ui-slider-dragged.png");
    EXPECT_NEAR(FillWidthDrawn(dragged), BarWidth() - SlideControlsLevel::kHandleWidth / 2, 1.5)
        << "the fill across the whole bar, the handle over its end";
    EXPECT_FLOAT_EQ(fillAnchorMax().x, 1.0f);
    slider->onValueChanged().RemoveListener(listening);

    // A stored direction that is none of the four, read on the next
    // enable: logged, and left to right is used; the value stays.
    ::MonoBehaviour* behaviour = Testing::EngineBehaviourOf(SlideControlsLevel::kSliderName, stored);
    ASSERT_NE(behaviour, nullptr);
    stored->m_Direction = 5;
    UITestLog log;
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_EQ(slider->direction(), SlideDirection::LeftToRight);
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{"Slider: the stored m_Direction is 5, not one of 0 to 3; 0 is used instead"}));
    EXPECT_FLOAT_EQ(slider->value(), SlideControlsLevel::kMaxValue);
    EXPECT_FLOAT_EQ(fillAnchorMax().x, 1.0f);
}
}
}
