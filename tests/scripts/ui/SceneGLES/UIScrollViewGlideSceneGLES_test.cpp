// The scroll-view level (tests/support/UIScene) booted with graphics on
// llvmpipe: the scroll view's inertia and the scroll wheel. Frames are
// 1/30 s of the virtual clock. A flick through the engine's touch input
// leaves the content gliding at the velocity measured while dragging; it
// loses the deceleration rate's share each second, 0.135^(1/30) a frame,
// and stops where the velocity falls below 1 unit a second. The wheel
// moves the content by the scroll sensitivity, the vertical-only view
// taking the larger horizontal delta, the clamped view stopping it at
// either end. Stored enum values outside their enums are logged and read
// as the defaults.
//
// The touch shell has no wheel: nothing in the player writes a scroll
// delta into the engine's input, and with touches the mouse emulation
// zeroes it. The test writes the delta (and the pointer's place) into the
// engine's input manager, where a wheel's would be, and the standalone
// input module takes it from there through the engine's input API, raycast
// and scroll handler as it would a wheel's.
#include "scripts/ui/UIInput.h"
#include "tests/scripts/ui/SceneGLES/ScrollViewScene.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
using UIScrollViewGlideSceneGLESTest = ScrollViewSceneTest;

constexpr float kContentColumn = 110;
constexpr float kFrame = 1.0f / 30;

TEST_F(UIScrollViewGlideSceneGLESTest, AFlickGlidesOnAndStopsAndTheWheelScrollsBySensitivity)
{
    Frame();
    auto* stored = Stored<ScrollRectObject>(ScrollViewLevel::kScrollViewName);
    auto* storedBar = Stored<ScrollbarObject>(ScrollViewLevel::kScrollbarName);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(storedBar, nullptr);
    ScrollRect* scrollRect = ScrollRectOf(stored);
    ASSERT_NE(scrollRect, nullptr);
    ASSERT_TRUE(scrollRect->inertia);
    EXPECT_FLOAT_EQ(scrollRect->decelerationRate, 0.135f);
    EXPECT_FLOAT_EQ(scrollRect->scrollSensitivity, ScrollViewLevel::kScrollSensitivity);
    ASSERT_TRUE(Alive(stored->m_Content));
    const auto contentY = [stored] { return RectTransform_get_anchoredPosition(stored->m_Content, nullptr).y; };
    Frame();
    EXPECT_NEAR(UIInput::current().unscaledDeltaTime(), kFrame, 1e-6) << "the engine's frame time";

    // Pressed at row 80; 10 rows up the drag starts, then three frames of
    // 20 rows: 600 units a second measured each, the velocity eased a
    // third of the way there each frame, 600 * (1 - (2/3)^3) = 422.22.
    auto finger = m_Window->touchDown(ScreenPoint(kContentColumn, 80));
    Frame();
    m_Window->touchMove(finger, ScreenPoint(kContentColumn, 90));
    Frame();
    for (int step = 1; step <= 3; ++step)
    {
        m_Window->touchMove(finger, ScreenPoint(kContentColumn, 90 + 20.0f * step));
        Frame();
    }
    EXPECT_NEAR(contentY(), 60.0f, 1e-3);
    const float flicked = 600.0f * 19 / 27;
    EXPECT_NEAR(scrollRect->velocity().y, flicked, 0.05f);

    // Let go: each frame the velocity keeps 0.135^(1/30) = 0.935430 of
    // itself and the content moves by it for the frame, 13.165 the first.
    m_Window->touchUp(finger);
    Frame();
    const float kept = 0.935429637f;
    EXPECT_NEAR(scrollRect->velocity().y, flicked * kept, 0.05f);
    EXPECT_NEAR(contentY(), 60.0f + 13.1653f, 2e-3);
    float previous = contentY(), step = contentY() - 60.0f;
    for (int frame = 2; frame <= 30; ++frame)
    {
        Frame();
        const float moved = contentY() - previous;
        EXPECT_NEAR(moved / step, kept, 1e-3) << "frame " << frame;
        previous = contentY();
        step = moved;
    }
    EXPECT_NEAR(scrollRect->velocity().y, flicked * 0.135f, 0.05f) << "13.5 % after a second";
    // Below 1 unit a second after 90 frames' decay (422.22 * 0.135^3 =
    // 1.04, then 0.97): the content stops at 60 + the sum of the 90
    // frames' moves, 14.074 * 0.93543 * (1 - 0.135^3) / (1 - 0.93543) =
    // 203.39, and stays there.
    for (int frame = 31; frame <= 91; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(scrollRect->velocity().y, 0.0f);
    EXPECT_NEAR(contentY(), 60.0f + 203.389f, 0.05f);
    const float stopped = contentY();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(contentY(), stopped);
    EXPECT_NEAR(ScrollbarOf(storedBar)->value(), (648.0f - stopped) / 648.0f, 1e-5) << "the bar followed";

    // The wheel over the view: the content by the delta times 12, up for a
    // wheel turned down (negative y), the larger horizontal delta taken
    // as vertical; one frame's delta moves it once. Far enough, the
    // clamped view stops it at either end, 648 up or 0.
    struct Wheel
    {
        Vector2f delta;
        float to;
    };
    const Wheel wheels[] = {
        {{0, -2}, stopped + 24},
        {{3, 1}, stopped + 24 + 36},
        {{0, 1}, stopped + 24 + 36 - 12},
        {{-1, 0.5f}, stopped + 24 + 36 - 12 - 12},
        {{0, -100}, 648.0f},
        {{0, 100}, 0.0f},
    };
    InputManager& input = GetInputManager();
    for (const Wheel& wheel : wheels)
    {
        SCOPED_TRACE(testing::Message() << "wheel " << wheel.delta.x << ", " << wheel.delta.y);
        input.m_MousePosition = Vector2f(kContentColumn, 180);
        input.m_ScrollDelta = wheel.delta;
        Frame();
        EXPECT_NEAR(contentY(), wheel.to, 2e-3);
        Frame();
        EXPECT_NEAR(contentY(), wheel.to, 2e-3) << "once";
    }

    // Stored values outside their enums, read on the next enable: each is
    // logged, naming its object and field, and the default is used.
    ::MonoBehaviour* viewBehaviour = Testing::EngineBehaviourOf(ScrollViewLevel::kScrollViewName, stored);
    ::MonoBehaviour* barBehaviour = Testing::EngineBehaviourOf(ScrollViewLevel::kScrollbarName, storedBar);
    ASSERT_NE(viewBehaviour, nullptr);
    ASSERT_NE(barBehaviour, nullptr);
    stored->m_MovementType = 3;
    stored->m_VerticalScrollbarVisibility = -1;
    storedBar->m_Direction = 4;
    UITestLog log;
    viewBehaviour->SetEnabled(false);
    barBehaviour->SetEnabled(false);
    viewBehaviour->SetEnabled(true);
    barBehaviour->SetEnabled(true);
    EXPECT_EQ(scrollRect->movementType, ScrollRect::MovementType::Elastic);
    EXPECT_EQ(scrollRect->verticalScrollbarVisibility(), ScrollRect::ScrollbarVisibility::Permanent);
    EXPECT_EQ(ScrollbarOf(storedBar)->direction(), SlideDirection::LeftToRight);
    EXPECT_EQ(log.errors, (std::vector<std::string>{
                              "Scroll View: the stored m_MovementType is 3, not one of 0 to 2; 1 is used instead",
                              "Scroll View: the stored m_VerticalScrollbarVisibility is -1, not one of 0 to 2; 0 is "
                              "used instead",
                              "Scrollbar Vertical: the stored m_Direction is 4, not one of 0 to 3; 0 is used instead",
                          }));
    Frame();
    EXPECT_NEAR(contentY(), 0.0f, 1e-3) << "the view goes on working";
}
}
}
