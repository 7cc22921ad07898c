/*
 * Checks how touches drive the mouse position, the mouse buttons and the queued GUI mouse events.
 * Frame runs one engine frame in a fixed order and hands back the events it queued, keeping the
 * per-frame button results in frameState. Tests change the fingers between frames and compare the
 * events, the held keys and the position.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/TouchMouseEmulation.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Runtime/Input/InputTestSupport.h"

namespace
{
struct Queued
{
    int64_t type;
    int button;
    float x, y;
    int clickCount;
};

// Empties the shared queue in order, oldest event first, so the next frame's list holds only its
// own events.
std::vector<Queued> TakeQueued()
{
    std::vector<Queued> queued;
    GUIEventManager& queue = GetGUIEventManager();
    InputEvent event;
    while (PopGUIEvent(queue, event))
        queued.push_back({event.type, event.button, event.mousePosition.x, event.mousePosition.y, event.clickCount});
    return queued;
}

class MouseEmulationTest : public TouchFixture
{
protected:
    // One engine frame: the touch delivery, the axes, the end of frame.
    std::vector<Queued> Frame()
    {
        DeliverTouchesForFrame();
        input->ProcessInput();
        std::vector<Queued> queued = TakeQueued();
        frameState.fire1 = input->GetAxis("Fire1");
        frameState.mouse0Down = input->GetKeyDown(kMouseButtonKey);
        frameState.mouse0Up = input->GetKeyUp(kMouseButtonKey);
        // Clearing comes last: it wipes the down and up flags, so they are copied into frameState
        // first. The axes need ProcessInput before they show the buttons pressed by the delivery.
        input->ClearFrameState();
        return queued;
    }

    struct
    {
        float fire1 = 0;
        bool mouse0Down = false;
        bool mouse0Up = false;
    } frameState;
};

const float kFar = std::numeric_limits<float>::max();

TEST_F(MouseEmulationTest, OneFingerPressesDragsAndReleasesMouseZero)
{
    // Mouse 0 is the alternative button of "Fire1", whose sensitivity is 1000. A frame of 0.001
    // seconds gives a step of 1, so the axis reaches its full value in the first frame.
    SetDeltaTime(0.001f);
    auto finger = window->touchDown(CGPointMake(100, 100));
    std::vector<Queued> queued = Frame();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].type, InputEvent::kMouseMove);
    EXPECT_EQ(queued[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(queued[1].button, 0);
    // Top-left origin for the GUI.
    EXPECT_FLOAT_EQ(queued[1].x, 200.0f);
    EXPECT_FLOAT_EQ(queued[1].y, 200.0f);
    EXPECT_TRUE(frameState.mouse0Down);
    EXPECT_EQ(frameState.fire1, 1.0f);

    window->touchMove(finger, CGPointMake(120, 100));
    queued = Frame();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, InputEvent::kMouseDrag);
    EXPECT_EQ(queued[0].button, 0);
    // The input manager holds pixels, so 120 points read as 240.
    EXPECT_FLOAT_EQ(input->m_MousePosition.x, 240.0f);

    EXPECT_TRUE(Frame().empty());

    window->touchUp(finger);
    queued = Frame();
    ASSERT_EQ(queued.size(), 2u);
    // Lifting the last finger queues two releases: one where the finger was, then one at the
    // largest float, far outside any control, which leaves the pointer over nothing.
    EXPECT_EQ(queued[0].type, InputEvent::kMouseUp);
    EXPECT_FLOAT_EQ(queued[0].x, 240.0f);
    EXPECT_EQ(queued[1].type, InputEvent::kMouseUp);
    EXPECT_EQ(queued[1].button, 0);
    EXPECT_EQ(queued[1].x, kFar);
    EXPECT_EQ(queued[1].y, kFar);
    EXPECT_TRUE(frameState.mouse0Up);

    // No touches: the position stays, the movement reads 0.
    EXPECT_TRUE(Frame().empty());
    EXPECT_FLOAT_EQ(input->m_MousePosition.x, 240.0f);
    EXPECT_EQ(input->m_MouseDelta.x, 0.0f);
}

TEST_F(MouseEmulationTest, FingersHoldOneButtonEachUpToThree)
{
    auto a = window->touchDown(CGPointMake(100, 100));
    auto b = window->touchDown(CGPointMake(200, 300));
    std::vector<Queued> queued = Frame();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(queued[1].button, 0);
    EXPECT_EQ(queued[2].type, InputEvent::kMouseDown);
    EXPECT_EQ(queued[2].button, 1);
    // The mouse sits at the average of the fingers: x is (100 + 200) / 2 = 150 points or 300
    // pixels, y is 200 points or 400 pixels from the top.
    EXPECT_FLOAT_EQ(input->m_MousePosition.x, 300.0f);
    EXPECT_FLOAT_EQ(input->m_MousePosition.y, 1334.0f - 400.0f);

    auto c = window->touchDown(CGPointMake(300, 300));
    queued = Frame();
    // The third finger holds mouse button 2 as a key but queues no mouse down for the GUI, unlike
    // the first two.
    EXPECT_TRUE(input->GetKey(kMouseButtonKey + 2));
    for (const Queued& event : queued)
        EXPECT_NE(event.type, InputEvent::kMouseDown);

    // The highest button goes first as fingers lift.
    window->touchUp(a);
    Frame();
    // The number of fingers decides, not which one lifted: the first finger is gone, yet buttons 0
    // and 1 stay held and button 2 is released.
    EXPECT_TRUE(input->GetKey(kMouseButtonKey + 1));
    EXPECT_FALSE(input->GetKey(kMouseButtonKey + 2));
    window->touchUp(b);
    window->touchUp(c);
}

TEST_F(MouseEmulationTest, DoubleTapCountsTwoClicks)
{
    VirtualClock clock;
    window->tap(CGPointMake(50, 50));
    // A tap begins and ends before any delivery, so it takes two frames to show: the press in the
    // first and the release in the second.
    Frame();
    Frame();
    // The test's own clock moves on by 0.1 seconds, so the second touch counts as part of a double
    // tap without real waiting.
    clock.advance(0.1);
    auto second = window->touchDown(CGPointMake(50, 50));
    const std::vector<Queued> queued = Frame();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back().type, InputEvent::kMouseDown);
    EXPECT_EQ(queued.back().clickCount, 2);
    window->touchUp(second);
}

TEST_F(MouseEmulationTest, IndirectTouchesPressNoButton)
{
    auto pointer = std::make_shared<UITouch>(window, CGPointMake(10, 10));
    pointer->setType(1);
    // The touch is active but has type 1, so it neither presses a button nor makes a mouse count
    // as present.
    ProcessTouchEvents({pointer}, {pointer});
    Frame();
    EXPECT_FALSE(input->GetKey(kMouseButtonKey));
    EXPECT_FALSE(GetMousePresent());
}
}
