// Touches and the mouse through the standalone module over an overlay
// canvas: clicks, the drag threshold, hover along the hierarchy, click
// counting and the buttons other than the left one.
#include <gtest/gtest.h>

#include "scripts/ui/Button.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// Drives the input module frame by frame with made-up touches and mouse states, and checks the
// button's click count and the events that recorders append to a shared trace. SetUp places a 200
// by 50 button at (100, 100) on an overlay canvas and runs one frame before any input. Touch and
// Click set the input for a frame and then call Frame, so time and event processing advance with
// each call. Recorders write the object name and event in the order received, which lets one
// comparison check both delivery and order.
class PointerInputTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        system = &MakeEventSystem();
        canvas = &MakeCanvas("Canvas");
        UIGameObject& buttonObject = MakeGraphicObject("Button", canvas->gameObject(), {100, 100, 200, 50});
        button = &buttonObject.AddComponent<Button>();
        button->onClick().AddListener([this] { ++clicks; });
        Frame(); // the module becomes current; it processes from the next frame
    }
    void Touch(Vector2 at, int phase, int finger = 3)
    {
        // One call is one frame with a single touch. A press and its release therefore need two
        // calls with the same finger ID.
        input.touches = {Finger(finger, at, phase)};
        Frame();
        input.touches.clear();
    }
    void Click(Vector2 at, int buttonId = 0)
    {
        // Press and release take one frame each, so a whole click advances the scene by two
        // frames.
        input.mouse = at;
        input.down = {buttonId};
        input.held = {buttonId};
        Frame();
        input.up = {buttonId};
        input.held.clear();
        Frame();
    }

    EventSystem* system = nullptr;
    CanvasView* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(PointerInputTest, TouchPressAndReleaseOverAButtonClicksOnce)
{
    Touch({150, 120}, kTouchBegan);
    EXPECT_EQ(clicks, 0) << "a press alone does not click";
    EXPECT_TRUE(system->IsPointerOverGameObject(3));
    Touch({150, 120}, kTouchEnded);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(system->IsPointerOverGameObject(3)) << "released touch data is removed";
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTest, TouchThatBeginsAndEndsInOneFrameClicksOnce)
{
    // The module sees this finger for the first time in its ended phase, so one frame has to do
    // both press and release. The point (299, 149) lies just inside the button, which ends at 300
    // and 150.
    Touch({299, 149}, kTouchEnded, 7);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(module->GetLastPointerEventData(7), nullptr);
}

TEST_F(PointerInputTest, TouchOutsideTheButtonOrOfTypeOneDoesNotClick)
{
    Touch({300, 120}, kTouchBegan); // the rect's right edge is outside
    Touch({300, 120}, kTouchEnded);
    // The button starts at y 100, so y 90 misses it although x fits.
    Touch({150, 90}, kTouchBegan, 4);
    Touch({150, 90}, kTouchEnded, 4);
    ::KovexEngine::Touch indirect = Finger(5, {150, 120}, kTouchBegan);
    // This touch is right over the button; its type alone keeps it from clicking.
    indirect.m_Type = 1;
    input.touches = {indirect};
    Frame();
    indirect.m_Phase = kTouchEnded;
    input.touches = {indirect};
    Frame();
    EXPECT_EQ(clicks, 0);
}

// The button sits in a panel that drags (as a scroll view's content does).
struct DragCase
{
    Vector2 move;
    int clicks;
    std::vector<std::string> panelEvents;
};

class DragThresholdTest : public PointerInputTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(DragThresholdTest, MovingPastTheThresholdDragsInsteadOfClicking)
{
    const DragCase& c = GetParam();
    // The recorder sits on the button's parent, so a press on the button finds its drag handler
    // further up the hierarchy.
    canvas->gameObject().AddComponent<DragRecorder>(trace);
    const Vector2 start{150, 120}, end{start.x + c.move.x, start.y + c.move.y};
    Touch(start, kTouchBegan);
    Touch(end, kTouchMoved);
    Touch(end, kTouchEnded);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(trace, c.panelEvents);
}

// The threshold is 5 pixels and counts as reached at exactly 5: moves of 4 and 4.9 still click,
// while (5, 0) and (3, 4), both of length 5, drag. Even the move by (40, 10) ends at (190, 130),
// still over the button, so it is the drag that suppresses the click.
INSTANTIATE_TEST_SUITE_P(
    Moves, DragThresholdTest,
    ::testing::Values(
        DragCase{{4, 0}, 1, {"Canvas.potential"}}, DragCase{{0, -4.9f}, 1, {"Canvas.potential"}},
        DragCase{{5, 0}, 0, {"Canvas.potential", "Canvas.begin", "Canvas.drag", "Canvas.drop", "Canvas.end"}},
        DragCase{{3, 4}, 0, {"Canvas.potential", "Canvas.begin", "Canvas.drag", "Canvas.drop", "Canvas.end"}},
        DragCase{{40, 10}, 0, {"Canvas.potential", "Canvas.begin", "Canvas.drag", "Canvas.drop", "Canvas.end"}}));

TEST_F(PointerInputTest, ThresholdFollowsTheEventSystemSetting)
{
    canvas->gameObject().AddComponent<DragRecorder>(trace);
    // The move of 15 would drag at the threshold used in the cases above, but stays below 20, and
    // the release at x 165 is still over the button.
    system->set_pixelDragThreshold(20);
    Touch({150, 120}, kTouchBegan);
    Touch({165, 120}, kTouchMoved);
    Touch({165, 120}, kTouchEnded);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTest, PressDraggedOffTheButtonWithoutADragHandlerDoesNotClick)
{
    Touch({150, 120}, kTouchBegan);
    // The canvas has no drag handler here, so the click is lost because the release at y 300 is no
    // longer over the pressed button.
    Touch({150, 300}, kTouchMoved);
    Touch({150, 300}, kTouchEnded);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerInputTest, ADragHandlerThatDropsTheThresholdDragsOnTheFirstMovement)
{
    canvas->gameObject().AddComponent<DragRecorder>(trace).disableThreshold = true;
    Touch({150, 120}, kTouchBegan);
    // One pixel is enough once the handler gives up the threshold.
    Touch({151, 120}, kTouchMoved);
    Touch({151, 120}, kTouchStationary);
    EXPECT_EQ(trace, (std::vector<std::string>{"Canvas.potential", "Canvas.begin", "Canvas.drag"}))
        << "a pointer that does not move sends no drag";
}

TEST_F(PointerInputTest, MouseHoverEntersAndExitsAlongTheHierarchy)
{
    // The last argument is the graphic's depth. A and B lie above the panel and are hit before it
    // where they overlap.
    UIGameObject& panel = MakeGraphicObject("Panel", canvas->gameObject(), {400, 0, 200, 200}, 1);
    UIGameObject& a = MakeGraphicObject("A", panel, {400, 0, 100, 100}, 2);
    UIGameObject& b = MakeGraphicObject("B", panel, {500, 0, 100, 100}, 3);
    for (UIGameObject* go : {&panel, &a, &b})
        go->AddComponent<Recorder>(trace);

    input.mouse = {450, 50};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"A.enter", "Panel.enter"}));
    trace.clear();
    // The pointer crosses from A's x range, 400 to 500, into B's, 500 to 600.
    input.mouse = {550, 50};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"A.exit", "B.enter"})) << "the common parent sees nothing";
    trace.clear();
    // At y 150 the pointer is below both children but still within the panel's height of 200.
    input.mouse = {550, 150};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"B.exit"})) << "the panel was entered already";
    trace.clear();
    input.mouse = {630, 450};
    Frame();
    // Leaving to nothing exits what is hovered, in the order it was entered.
    EXPECT_EQ(trace, (std::vector<std::string>{"Panel.exit"}));
    EXPECT_FALSE(system->IsPointerOverGameObject());
}

TEST_F(PointerInputTest, MouseHoverFromNothingEntersTargetAndAncestorsAndBackExitsAll)
{
    UIGameObject& panel = MakeGraphicObject("Panel", canvas->gameObject(), {400, 0, 200, 200}, 1);
    UIGameObject& a = MakeGraphicObject("A", panel, {400, 0, 100, 100}, 2);
    panel.AddComponent<Recorder>(trace);
    a.AddComponent<Recorder>(trace);
    canvas->gameObject().AddComponent<Recorder>(trace);
    input.mouse = {450, 50};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"A.enter", "Panel.enter", "Canvas.enter"}));
    EXPECT_TRUE(system->IsPointerOverGameObject());
    trace.clear();
    // A position off the screen hits nothing, so the whole chain from the target up to the canvas
    // is left.
    input.mouse = {-5, 50};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"A.exit", "Panel.exit", "Canvas.exit"}));
}

TEST_F(PointerInputTest, TouchReleaseExitsTheEnteredObject)
{
    button->gameObject().AddComponent<Recorder>(trace);
    Touch({150, 120}, kTouchBegan);
    Touch({150, 120}, kTouchEnded);
    // The exit follows the click because the touch's hover ends once its release has been handled.
    EXPECT_EQ(trace, (std::vector<std::string>{"Button.enter", "Button.select", "Button.down", "Button.up",
                                               "Button.click1", "Button.exit"}));
}

struct ClickCountCase
{
    // Seconds from the first click's release to the second press, with frame time included.
    float gap;
    int secondCount;
};

class ClickCountTest : public PointerInputTest, public ::testing::WithParamInterface<ClickCountCase>
{
};

TEST_P(ClickCountTest, SecondPressOnTheSameObjectCountsWithinThreeTenths)
{
    button->gameObject().AddComponent<Recorder>(trace);
    Click({150, 120});
    input.time += GetParam().gap - 2.0f / 60; // the release frame and the next press take 1/60 s each
    Click({150, 120});
    std::vector<std::string> clicksSeen;
    // The trace also holds enter, down and up events, so the click entries are picked out before
    // comparing.
    for (const std::string& e : trace)
        if (e.starts_with("Button.click"))
            clicksSeen.push_back(e);
    EXPECT_EQ(clicksSeen,
              (std::vector<std::string>{"Button.click1", "Button.click" + std::to_string(GetParam().secondCount)}));
}

INSTANTIATE_TEST_SUITE_P(Gaps, ClickCountTest,
                         ::testing::Values(ClickCountCase{0.25f, 2}, ClickCountCase{0.29f, 2}, ClickCountCase{0.31f, 1},
                                           ClickCountCase{1.0f, 1}));

TEST_F(PointerInputTest, PressOnAnotherObjectInBetweenResetsTheClickCount)
{
    button->gameObject().AddComponent<Recorder>(trace);
    UIGameObject& other = MakeGraphicObject("Other", canvas->gameObject(), {400, 300, 50, 50});
    other.AddComponent<Recorder>(trace);
    Click({150, 120});
    Click({420, 320});
    Click({150, 120});
    // The third press comes a few frames after the first click, well within 0.3 s, so it is the
    // press on the other object that restarts the count.
    EXPECT_EQ(trace.back(), "Button.click1");
}

TEST_F(PointerInputTest, OnlyTheLeftMouseButtonClicksAButton)
{
    button->gameObject().AddComponent<Recorder>(trace);
    Click({150, 120}, 1);
    Click({150, 120}, 2);
    EXPECT_EQ(clicks, 0);
    // Both entries are first clicks although they come close together on the same object, so the
    // mouse buttons keep separate click counts.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Button.click1"), 2) << "other handlers still get the clicks";
    Click({150, 120}, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTest, PressOnAChildWithoutHandlersMakesTheClickableParentThePressedObject)
{
    // The label has the greater depth and takes the hit. It has no handlers, so the press and the
    // click go to the button above it in the hierarchy.
    UIGameObject& label = MakeGraphicObject("Label", button->gameObject(), {120, 110, 50, 20}, 5);
    (void)label;
    Click({130, 115});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTest, WithAFingerOnTheScreenTheMouseIsNotProcessed)
{
    // The finger rests away from the button, so a click could come from the mouse alone.
    input.touches = {Finger(1, {600, 400}, kTouchStationary)};
    input.mouse = {150, 120};
    input.down = {0};
    Frame();
    input.up = {0};
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerInputTest, NonInteractableOrInactiveButtonsIgnoreClicks)
{
    button->set_interactable(false);
    Click({150, 120});
    EXPECT_EQ(clicks, 0);
    button->set_interactable(true);
    // Interactable is set back first, so this part tests the disabled component by itself.
    button->set_enabled(false);
    Click({150, 120});
    EXPECT_EQ(clicks, 0);
    button->set_enabled(true);
    Click({150, 120});
    EXPECT_EQ(clicks, 1);
}
}
}
