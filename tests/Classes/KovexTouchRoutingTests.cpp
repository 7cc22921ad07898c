// Touches on the engine's window reach the engine's touch table and its
// emulated mouse in the next frame, through the engine view.
#include "tests/Classes/ControllerFixture.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "platform/uikit/UIWindow.h"

namespace
{
using TouchRoutingTest = ControllerTest;

TEST_F(TouchRoutingTest, AFingerOnTheEngineWindowIsDeliveredAndHoldsMouseZero)
{
    StartAndShowTheEngine();
    InputManager* input = GetInputManagerPtr();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->m_Axes.size(), 18u) << "the data folder's default axes";

    auto finger = Controller().window()->touchDown({100, 100});
    Controller().repaint();
    TouchPublic touch;
    ASSERT_EQ(GetActiveTouchCount(), 1u);
    ASSERT_TRUE(GetActiveTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_TRUE(input->GetKey(kMouseButtonKey));
    EXPECT_EQ(input->m_MousePosition.x, touch.position.x);

    Controller().window()->touchUp(finger);
    Controller().repaint();
    ASSERT_TRUE(GetActiveTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchEnded);
    EXPECT_FALSE(input->GetKey(kMouseButtonKey));
    Controller().repaint();
    EXPECT_EQ(GetActiveTouchCount(), 0u);
}
}
