// Scrollbars: stepped values, handle anchors by direction, dragging with
// the grab offset, paging while the pointer is held beside the handle
// (real presses through the event system), and moves along the axis.
#include <gtest/gtest.h>

#include <cmath>

#include "scripts/ui/Scrollbar.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// A horizontal bar over the screen rectangle (0, 0)-(200, 20): the slide
// area is the layout tree's root there, and the handle its child, which
// the bar stretches by its anchors.
class ScrollbarTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        MakeEventSystem();
        canvas = &MakeCanvas("Canvas");
        area.pivot = {0, 0};
        area.sizeDelta = {200, 20};
        handle.sizeDelta = {0, 0};
        UIGameObject& go = MakeGraphicObject("Bar", canvas->gameObject(), {0, 0, 200, 20});
        bar = &go.AddComponent<Scrollbar>();
        bar->set_handleRect(&handle);
        bar->onValueChanged().AddListener([this](float v) { values.push_back(v); });
        Frame();
    }
    // The handle's extent on the screen's x axis.
    std::pair<float, float> HandleSpanX() const
    {
        Vector2 corners[4];
        handle.GetWorldCorners(corners);
        return {corners[0].x, corners[2].x};
    }

    CanvasView* canvas = nullptr;
    RectNode area{"SlideArea"};
    RectNode handle{"Handle", &area};
    Scrollbar* bar = nullptr;
    std::vector<float> values;
};

TEST_F(ScrollbarTest, AnUnchangedNotANumberSizeIsNoChange)
{
    bar->set_size(std::nanf(""));
    // Moved by hand: a size that really changes would lay the handle out again.
    handle.anchorMax = {0.25f, 1};
    bar->set_size(std::nanf(""));
    EXPECT_FLOAT_EQ(handle.anchorMax.x, 0.25f) << "NaN onto NaN stores nothing";
}

TEST_F(ScrollbarTest, SteppedValuesRoundHalvesToEven)
{
    bar->set_numberOfSteps(5);
    struct Case
    {
        float raw, stepped;
    };
    // raw × 4: 1.2 → 1, 1.5 → 2, 0.5 → 0, 2.5 → 2, 3.5 → 4.
    for (const Case& c : {Case{0.3f, 0.25f}, Case{0.375f, 0.5f}, Case{0.125f, 0.0f}, Case{0.625f, 0.5f},
                          Case{0.875f, 1.0f}, Case{1.7f, 1.0f}, Case{-3, 0}})
    {
        bar->SetValueWithoutNotify(c.raw);
        EXPECT_FLOAT_EQ(bar->value(), c.stepped) << "raw " << c.raw;
    }
    EXPECT_TRUE(values.empty());
    EXPECT_FLOAT_EQ(bar->stepSize(), 0.25f);
    bar->set_numberOfSteps(1);
    EXPECT_FLOAT_EQ(bar->stepSize(), 0.1f);
}

TEST_F(ScrollbarTest, ARawValueOnTheSameStepIsStoredWithoutAnEvent)
{
    bar->set_numberOfSteps(5);
    bar->set_value(0.25f);
    ASSERT_EQ(values, (std::vector<float>{0.25f}));
    const auto span = HandleSpanX();
    // The stored raw value equals the new stepped one: stored, nothing told.
    bar->set_value(0.26f);
    EXPECT_FLOAT_EQ(bar->rawValue(), 0.26f);
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(HandleSpanX(), span);
    // The comparison is between the old raw value and the new stepped one,
    // so from the raw 0.26 the same step is told again.
    bar->set_value(0.27f);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.25f}));
    bar->set_value(0.4f);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.25f, 0.5f}));
}

TEST_F(ScrollbarTest, HandleAnchorsFollowValueSizeAndDirection)
{
    struct Case
    {
        SlideDirection direction;
        float value, size;
        Vector2 anchorMin, anchorMax;
    };
    // movement = value × (1 - size).
    const Case cases[] = {
        {SlideDirection::LeftToRight, 0.5f, 0.2f, {0.4f, 0}, {0.6f, 1}},
        {SlideDirection::RightToLeft, 0.25f, 0.2f, {0.6f, 0}, {0.8f, 1}},
        {SlideDirection::BottomToTop, 1.0f, 0.5f, {0, 0.5f}, {1, 1}},
        {SlideDirection::TopToBottom, 0.0f, 0.2f, {0, 0.8f}, {1, 1}}, // value 0 at the top
        {SlideDirection::LeftToRight, 0.7f, 1.0f, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        bar->set_direction(c.direction);
        bar->set_size(c.size);
        bar->SetValueWithoutNotify(c.value); // each case's value differs from the one before
        EXPECT_NEAR(handle.anchorMin.x, c.anchorMin.x, 1e-6f) << static_cast<int>(c.direction);
        EXPECT_NEAR(handle.anchorMin.y, c.anchorMin.y, 1e-6f) << static_cast<int>(c.direction);
        EXPECT_NEAR(handle.anchorMax.x, c.anchorMax.x, 1e-6f) << static_cast<int>(c.direction);
        EXPECT_NEAR(handle.anchorMax.y, c.anchorMax.y, 1e-6f) << static_cast<int>(c.direction);
    }
    bar->set_size(7);
    EXPECT_FLOAT_EQ(bar->size(), 1.0f);
}

TEST_F(ScrollbarTest, PressingBesideTheHandlePagesEachFrameUntilItReachesThePointer)
{
    // The handle spans 160 v .. 160 v + 40; the pointer at x = 150 is
    // first reached at v = 0.8 (128 .. 168).
    input.mouse = {150, 10};
    input.held = {0};
    input.down = {0};
    Frame();
    EXPECT_EQ(values, (std::vector<float>{0.2f}));
    input.down.clear();
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[1], 0.4f);
    EXPECT_FLOAT_EQ(values[2], 0.6f);
    EXPECT_FLOAT_EQ(values[3], 0.8f);
    const auto span = HandleSpanX();
    EXPECT_FLOAT_EQ(span.first, 128);
    EXPECT_FLOAT_EQ(span.second, 168);

    // Pressing left of the handle pages down, and the release stops it.
    input.held.clear();
    input.up = {0};
    Frame();
    values.clear();
    input.mouse = {10, 10};
    input.held = {0};
    input.down = {0};
    Frame();
    input.down.clear();
    Frame();
    input.held.clear();
    input.up = {0};
    Frame();
    Frame();
    Frame();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 0.6f, 1e-6f);
    EXPECT_NEAR(values[1], 0.4f, 1e-6f);
}

TEST_F(ScrollbarTest, PressingOnTheHandleDoesNotPage)
{
    input.mouse = {20, 10};
    input.held = {0};
    input.down = {0};
    Frame();
    input.down.clear();
    Frame();
    Frame();
    EXPECT_TRUE(values.empty());
}

// The ways a press beside the handle ends while the scrollbar no longer
// hears its release. The pointer at x = 190 is reached only at value 1,
// so paging that outlives its press shows as values after the end; the
// end of a touch and a disabled event system free the pointer's data,
// which a step that kept it would read afterwards.
class ScrollbarPressEndTest : public ScrollbarTest
{
protected:
    // A mouse press at x = 190, then one more held frame: pages 0.2 and 0.4.
    void PressWithTheMouse()
    {
        input.mouse = {190, 10};
        input.held = {0};
        input.down = {0};
        Frame();
        Frame();
        ASSERT_EQ(values.size(), 2u);
    }
    void PressWithATouch()
    {
        input.touches = {Finger(3, {190, 10}, kTouchBegan)};
        Frame();
        input.touches = {Finger(3, {190, 10}, kTouchStationary)};
        Frame();
        ASSERT_EQ(values.size(), 2u);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
};

TEST_F(ScrollbarPressEndTest, HidingTheScrollbarEndsItsPagingWhileTheButtonIsHeld)
{
    PressWithTheMouse();
    bar->gameObject().SetActive(false);
    Frames(3);
    EXPECT_EQ(values.size(), 2u) << "no paging while hidden, the button still held";
    // Shown again with the button still down: that press is over for it.
    bar->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(ScrollbarPressEndTest, ATouchLiftedWhileHiddenEndsThePaging)
{
    PressWithATouch();
    bar->gameObject().SetActive(false);
    input.touches = {Finger(3, {190, 10}, kTouchEnded)}; // its data is freed in this frame
    Frame();
    input.touches.clear();
    bar->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(ScrollbarPressEndTest, DisablingTheEventSystemEndsThePaging)
{
    PressWithTheMouse();
    EventSystem::current()->set_enabled(false); // its module lets go of every pointer's data
    Frames(3);
    EXPECT_EQ(values.size(), 2u);
}

// Disabling the behaviour alone leaves its paging running while the
// button is held; the release, which a disabled scrollbar does not
// receive, still ends it.
TEST_F(ScrollbarPressEndTest, ADisabledScrollbarPagesUntilTheRelease)
{
    PressWithTheMouse();
    bar->set_enabled(false);
    Frame();
    ASSERT_EQ(values.size(), 3u) << "the press goes on";
    EXPECT_NEAR(values.back(), 0.6f, 1e-6f);
    input.held.clear();
    input.up = {0};
    Frame();
    Frames(3);
    EXPECT_EQ(values.size(), 3u) << "no paging after the release";
}

TEST_F(ScrollbarTest, DraggingKeepsTheGrabPointOnTheHandle)
{
    PointerEventData press(EventSystem::current());
    // Grabbed 10 right of the handle's centre (20, 10).
    press.position = {30, 10};
    bar->OnInitializePotentialDrag(press);
    EXPECT_FALSE(press.useDragThreshold);
    bar->OnBeginDrag(press);
    // corner = 110 - 10 - 0 - 20 = 80 of a length of 160.
    press.position = {110, 10};
    bar->OnDrag(press);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    press.position = {500, 10};
    bar->OnDrag(press);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    // The right button does not drag.
    press.button = InputButton::Right;
    press.position = {110, 10};
    bar->OnDrag(press);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
}

TEST_F(ScrollbarTest, AFullSizeHandleCannotBeDragged)
{
    bar->set_size(1);
    PointerEventData press(EventSystem::current());
    press.position = {100, 10};
    bar->OnBeginDrag(press);
    press.position = {150, 10};
    bar->OnDrag(press);
    EXPECT_FLOAT_EQ(bar->value(), 0.0f);
    EXPECT_TRUE(values.empty());
}

TEST_F(ScrollbarTest, WithoutASlideAreaTheValueIsKeptAndNothingMoves)
{
    RectNode orphan("Orphan");
    orphan.anchorMin = {0.3f, 0.3f};
    bar->set_handleRect(&orphan);
    bar->set_value(0.5f);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_FLOAT_EQ(orphan.anchorMin.x, 0.3f);
    bar->set_handleRect(nullptr);
    bar->set_value(0.7f);
    EXPECT_FLOAT_EQ(bar->value(), 0.7f);
}

TEST_F(ScrollbarTest, ADestroyedHandleIsLeftAlone)
{
    bar->set_value(0.5f);
    const Vector2 anchorMin = handle.anchorMin;
    handle.alive = false;
    bar->set_value(0.9f);
    EXPECT_FLOAT_EQ(bar->value(), 0.9f);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, anchorMin.x);
    PointerEventData press(EventSystem::current());
    press.position = {20, 10};
    bar->OnBeginDrag(press);
    bar->OnDrag(press);
    EXPECT_FLOAT_EQ(bar->value(), 0.9f);
    handle.alive = true;
}

TEST_F(ScrollbarTest, MovesAlongTheAxisStepTheValueAndAcrossItNavigate)
{
    UIGameObject& aboveGo = MakeGraphicObject("Above", canvas->gameObject(), {0, 100, 200, 20});
    Selectable& above = aboveGo.AddComponent<Selectable>();
    EventSystem::current()->SetSelectedGameObject(&bar->gameObject());
    struct Case
    {
        SlideDirection direction;
        MoveDirection move;
        float expected;
    };
    // From 0.5 with the step 0.1.
    const Case cases[] = {
        {SlideDirection::LeftToRight, MoveDirection::Right, 0.6f},
        {SlideDirection::LeftToRight, MoveDirection::Left, 0.4f},
        {SlideDirection::RightToLeft, MoveDirection::Right, 0.4f},
        {SlideDirection::RightToLeft, MoveDirection::Left, 0.6f},
        {SlideDirection::BottomToTop, MoveDirection::Up, 0.6f},
        {SlideDirection::TopToBottom, MoveDirection::Up, 0.4f},
        {SlideDirection::TopToBottom, MoveDirection::Down, 0.6f},
    };
    for (const Case& c : cases)
    {
        bar->set_direction(c.direction);
        bar->SetValueWithoutNotify(0.5f);
        AxisEventData move(EventSystem::current());
        move.moveDir = c.move;
        bar->OnMove(move);
        EXPECT_NEAR(bar->value(), c.expected, 1e-6f)
            << static_cast<int>(c.direction) << " " << static_cast<int>(c.move);
        EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &bar->gameObject());
    }
    // Up on a horizontal bar goes to the neighbour above.
    bar->set_direction(SlideDirection::LeftToRight);
    bar->SetValueWithoutNotify(0.5f);
    AxisEventData up(EventSystem::current());
    up.moveDir = MoveDirection::Up;
    bar->OnMove(up);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &above.gameObject());

    // An explicit right neighbour takes the move instead of the value.
    Navigation explicitRight;
    explicitRight.m_Mode = NavigationMode::Explicit;
    explicitRight.m_SelectOnRight = &above;
    bar->set_navigation(explicitRight);
    EventSystem::current()->SetSelectedGameObject(&bar->gameObject());
    AxisEventData right(EventSystem::current());
    right.moveDir = MoveDirection::Right;
    bar->OnMove(right);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &above.gameObject());
}

TEST_F(ScrollbarTest, SetDirectionMirrorsTheRectWhenAsked)
{
    RectNode own("Own");
    own.pivot = {0.25f, 0.75f};
    own.sizeDelta = {160, 20};
    bar->rectTransform = &own;
    bar->SetDirection(SlideDirection::RightToLeft, true); // reversed on x, pivot mirrored
    EXPECT_FLOAT_EQ(own.pivot.x, 0.75f);
    EXPECT_FLOAT_EQ(own.sizeDelta.x, 160);
    bar->SetDirection(SlideDirection::TopToBottom, true); // axes swapped, still reversed
    EXPECT_FLOAT_EQ(own.pivot.x, 0.75f);
    EXPECT_FLOAT_EQ(own.pivot.y, 0.75f);
    EXPECT_FLOAT_EQ(own.sizeDelta.x, 20);
    EXPECT_FLOAT_EQ(own.sizeDelta.y, 160);
    bar->SetDirection(SlideDirection::BottomToTop, false);
    EXPECT_FLOAT_EQ(own.pivot.y, 0.75f);
    EXPECT_EQ(bar->direction(), SlideDirection::BottomToTop);
}
}
}
