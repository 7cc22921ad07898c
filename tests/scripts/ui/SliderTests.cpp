// Sliders: clamping and whole numbers, the fill's and handle's anchors by
// direction, a filled fill image, pressing beside or on the handle, moves
// along the axis, and the event rules.
#include <gtest/gtest.h>

#include <cmath>

#include "scripts/ui/Image.h"
#include "scripts/ui/Slider.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// The do/while makes both checks a single statement that takes a trailing semicolon. Each argument
// is expanded twice, so pass no expression with side effects, and wrap a braced value in
// parentheses, or its commas split it into several macro arguments.
#define EXPECT_VEC_EQ(a, b)                                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        EXPECT_FLOAT_EQ((a).x, (b).x);                                                                                 \
        EXPECT_FLOAT_EQ((a).y, (b).y);                                                                                 \
    } while (false)

// A slider over the screen rectangle (0, 0)-(200, 20): a fill area and a
// handle area, both covering it, with the fill and a 20 wide handle.
class SliderTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        MakeEventSystem();
        // With the pivot at the lower left corner and a width of 200, a pointer's x divided by 200
        // is its share of the track: x = 150 is 0.75.
        root.pivot = {0, 0};
        root.sizeDelta = {200, 20};
        for (RectNode* area : {&fillArea, &handleArea})
        {
            // Anchors from corner to corner with no extra size stretch each area over exactly the
            // root's rectangle.
            area->anchorMin = {0, 0};
            area->anchorMax = {1, 1};
            area->sizeDelta = {0, 0};
        }
        fill.sizeDelta = {0, 0};
        // Once the slider puts both x anchors at one point, this 20 is the whole width. The height
        // comes from the anchors on y, with nothing added.
        handle.sizeDelta = {20, 0};
        UIGameObject& go = Add("Slider");
        slider = &go.AddComponent<Slider>();
        // Registered before a test touches the slider, so values holds the events in the order
        // they were raised, set-up calls of the test included.
        slider->onValueChanged().AddListener([this](float v) { values.push_back(v); });
    }
    // Kept out of SetUp because some tests need only the fill, no areas at all, or a fill image
    // prepared before the slider sees it.
    void Connect()
    {
        slider->set_fillRect(&fill);
        slider->set_handleRect(&handle);
    }
    // Reads where the pivot sits, which is the centre as long as the handle's pivot stays in the
    // middle.
    float HandleCentreX() const { return handle.WorldPosition().x; }

    // Parents are declared before their children, so the pointers handed on are valid and the
    // children are destroyed first.
    RectNode root{"Slider"};
    RectNode fillArea{"FillArea", &root};
    RectNode fill{"Fill", &fillArea};
    RectNode handleArea{"HandleArea", &root};
    RectNode handle{"Handle", &handleArea};
    Slider* slider = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, WholeNumbersRoundHalvesToEvenAndStepByOne)
{
    // The range has to grow before the values are set, or they would be clamped to the default
    // maximum of 1.
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    struct Case
    {
        float input, stored;
    };
    // The two halves go to the even neighbour: 2.5 to 2 and 3.5 to 4. The last two inputs lie
    // outside 0 to 10 and end on the limits.
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{4.4f, 4}, Case{4.6f, 5}, Case{-1, 0}, Case{10.5f, 10}})
    {
        slider->set_value(c.input);
        // The stored value is checked as well as the getter, so rounding merely on reading would
        // not pass.
        EXPECT_FLOAT_EQ(slider->rawValue(), c.stored) << c.input;
        EXPECT_FLOAT_EQ(slider->value(), c.stored) << c.input;
    }
    EXPECT_FLOAT_EQ(slider->stepSize(), 1);
    slider->set_wholeNumbers(false);
    EXPECT_FLOAT_EQ(slider->stepSize(), 1); // (10 - 0) × 0.1
}

TEST_F(SliderTest, EventsOnlyForRealChanges)
{
    slider->set_maxValue(10);
    slider->set_value(4);
    // Storing 4 again adds no second entry.
    slider->set_value(4);
    EXPECT_EQ(values, (std::vector<float>{4}));
    // A minimum above the value clamps it and tells the listeners.
    slider->set_minValue(6);
    EXPECT_EQ(values, (std::vector<float>{4, 6}));
    // Enabling never raises the event.
    slider->set_enabled(false);
    slider->set_enabled(true);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(SliderTest, AnUnchangedNotANumberLimitIsNoChange)
{
    // A NaN compares unequal to itself, so a plain != would take every repeat for a change. The
    // fill's anchor serves as the probe: any new layout would overwrite the value set by hand.
    Connect();
    slider->set_minValue(std::nanf(""));
    slider->set_maxValue(std::nanf(""));
    // Moved by hand: a limit that really changes would lay the fill out again.
    fill.anchorMax = {0.25f, 1};
    slider->set_minValue(std::nanf(""));
    slider->set_maxValue(std::nanf(""));
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.25f) << "NaN onto NaN stores nothing";
    slider->set_minValue(0);
    slider->set_minValue(-0.0f);
    // Set again because going from NaN to 0 was a real change and laid the fill out.
    fill.anchorMax = {0.25f, 1};
    slider->set_minValue(0);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.25f) << "-0 equals +0";
}

TEST_F(SliderTest, EqualMinimumAndMaximumGiveNormalisedZero)
{
    Connect();
    // Normalising divides by maximum minus minimum, here 3 - 3 = 0, so this range needs an answer
    // of its own: 0. Going back, any share of an empty range is 3.
    slider->set_minValue(3);
    slider->set_maxValue(3);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0);
    slider->set_normalizedValue(0.8f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 0);
    EXPECT_FLOAT_EQ(handle.anchorMax.x, 0);
}

TEST_F(SliderTest, FillAndHandleAnchorsByDirection)
{
    Connect();
    // A maximum of 4 turns the values into quarters: 1 becomes 0.25 and 3 becomes 0.75. Reversed
    // directions use one minus that, so 1 from the right puts the handle at 0.75 and the fill
    // between 0.75 and 1.
    slider->set_maxValue(4);
    struct Case
    {
        SlideDirection direction;
        float value;
        Vector2 fillMin, fillMax, handleAt;
    };
    const Case cases[] = {
        {SlideDirection::LeftToRight, 1, {0, 0}, {0.25f, 1}, {0.25f, 0}},
        {SlideDirection::RightToLeft, 1, {0.75f, 0}, {1, 1}, {0.75f, 0}},
        {SlideDirection::BottomToTop, 3, {0, 0}, {1, 0.75f}, {0, 0.75f}},
        {SlideDirection::TopToBottom, 0, {0, 1}, {1, 1}, {0, 1}}, // the minimum at the top
    };
    for (const Case& c : cases)
    {
        // The second case keeps the value at 1, so there the anchors have to follow the change of
        // direction alone.
        slider->set_direction(c.direction);
        slider->set_value(c.value);
        SCOPED_TRACE(static_cast<int>(c.direction));
        EXPECT_VEC_EQ(fill.anchorMin, c.fillMin);
        EXPECT_VEC_EQ(fill.anchorMax, c.fillMax);
        // The slider moves the handle along one axis. Across it the anchors stay at 0 and 1, so
        // the handle spans the track, and that part of handleAt is not read.
        if (AxisOf(c.direction) == SlideAxis::Horizontal)
        {
            EXPECT_FLOAT_EQ(handle.anchorMin.x, c.handleAt.x);
            EXPECT_FLOAT_EQ(handle.anchorMax.x, c.handleAt.x);
            EXPECT_EQ(handle.anchorMin.y, 0);
            EXPECT_EQ(handle.anchorMax.y, 1);
        }
        else
        {
            EXPECT_FLOAT_EQ(handle.anchorMin.y, c.handleAt.y);
            EXPECT_FLOAT_EQ(handle.anchorMax.y, c.handleAt.y);
            EXPECT_EQ(handle.anchorMin.x, 0);
            EXPECT_EQ(handle.anchorMax.x, 1);
        }
    }
}

TEST_F(SliderTest, AFilledImageShowsTheValueByItsAmountWithFullAnchors)
{
    Image image;
    fill.AddComponent(image);
    // Made a filled image before Connect, so the slider finds it as such when it is given the fill
    // rectangle.
    image.set_type(ImageType::Filled);
    Connect();
    slider->set_value(0.3f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.3f);
    EXPECT_VEC_EQ(fill.anchorMin, (Vector2{0, 0}));
    EXPECT_VEC_EQ(fill.anchorMax, (Vector2{1, 1}));
    // The image is a local while the node belongs to the fixture and outlives it, so it is
    // detached before it goes.
    fill.RemoveComponent(image);
}

TEST_F(SliderTest, PressingBesideTheHandleJumpsAndPressingOnItKeepsTheGrabPoint)
{
    Connect();
    PointerEventData press(EventSystem::current());
    slider->OnInitializePotentialDrag(press);
    EXPECT_FALSE(press.useDragThreshold);
    // The handle sits at x = 0 (10 either side); a press at 150 jumps.
    press.position = {150, 10};
    slider->OnPointerDown(press);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_FLOAT_EQ(HandleCentreX(), 150);
    // Grabbed 6 right of the handle's pivot: dragging to 106 puts the pivot at 100.
    press.position = {156, 10};
    // 156 lies on the handle, which now covers 140 to 160. The press changes nothing but the
    // remembered offset of 6; without that offset the drag to 106 would give 0.53 instead of 0.5.
    slider->OnPointerDown(press);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    press.position = {106, 10};
    slider->OnDrag(press);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_FLOAT_EQ(HandleCentreX(), 100);
    // Reversed: the left edge is the maximum.
    slider->set_direction(SlideDirection::RightToLeft);
    press.position = {50, 10};
    // The handle is at 100, so 50 is beside it and the value jumps to 1 - 50 / 200 = 0.75.
    slider->OnPointerDown(press);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // Four pointer calls could have moved the value but three events came: grabbing the handle
    // raised none.
    EXPECT_EQ(values, (std::vector<float>{0.75f, 0.5f, 0.75f}));
}

TEST_F(SliderTest, OnlyTheFillAreaServesWhenThereIsNoHandle)
{
    // With no handle rectangle the pointer is measured against the fill's parent area: 50 / 200 =
    // 0.25.
    slider->set_fillRect(&fill);
    PointerEventData press(EventSystem::current());
    press.position = {50, 10};
    slider->OnPointerDown(press);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.25f);
}

TEST_F(SliderTest, WithoutAreasTheValueIsKeptButCannotBeDragged)
{
    slider->set_value(0.4f);
    PointerEventData press(EventSystem::current());
    press.position = {150, 10};
    // Neither rectangle is set, so there is no area to measure the pointer in, and the one event
    // comes from set_value.
    slider->OnPointerDown(press);
    slider->OnDrag(press);
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    EXPECT_EQ(values, (std::vector<float>{0.4f}));
}

TEST_F(SliderTest, MovesAlongTheAxisStepAndTheNonInteractableSliderIgnoresThem)
{
    Connect();
    slider->set_maxValue(10);
    slider->set_value(5);
    struct Case
    {
        SlideDirection direction;
        MoveDirection move;
        float expected;
    };
    // One step is a tenth of the range, here 1. A move towards the maximum's end adds it, so Right
    // gives 4 when the maximum is on the left; Up on a horizontal slider leaves 5.
    const Case cases[] = {
        {SlideDirection::LeftToRight, MoveDirection::Right, 6}, {SlideDirection::LeftToRight, MoveDirection::Left, 4},
        {SlideDirection::RightToLeft, MoveDirection::Right, 4}, {SlideDirection::BottomToTop, MoveDirection::Down, 4},
        {SlideDirection::TopToBottom, MoveDirection::Down, 6},  {SlideDirection::LeftToRight, MoveDirection::Up, 5},
    };
    for (const Case& c : cases)
    {
        slider->set_direction(c.direction);
        // Back to 5 for each case, as the previous move may have left 4 or 6.
        slider->set_value(5);
        AxisEventData move(EventSystem::current());
        move.moveDir = c.move;
        slider->OnMove(move);
        EXPECT_FLOAT_EQ(slider->value(), c.expected)
            << static_cast<int>(c.direction) << " " << static_cast<int>(c.move);
    }
    slider->set_direction(SlideDirection::LeftToRight);
    slider->set_value(5);
    slider->set_interactable(false);
    AxisEventData right(EventSystem::current());
    right.moveDir = MoveDirection::Right;
    // The same move gave 6 in the first case, so the unchanged 5 is due to the slider not being
    // interactable.
    slider->OnMove(right);
    EXPECT_FLOAT_EQ(slider->value(), 5);
}

TEST_F(SliderTest, AnimatedFieldsAreClampedAndReportedWhenTheVisualsMove)
{
    Connect();
    slider->set_value(0.5f);
    // Drops the event of the set_value above, so that only animation reports are counted from here
    // on.
    values.clear();
    // An animation that leaves the value alone reports nothing.
    slider->OnDidApplyAnimationProperties();
    EXPECT_TRUE(values.empty());
    // One that moved the fill's anchor away from the value does.
    fill.anchorMax.x = 0.9f;
    // The value is still 0.5, yet it is reported, because the anchor at 0.9 no longer matched it.
    // The same call lays the fill out again from the value.
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(values, (std::vector<float>{0.5f}));
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.5f);
}
}
}
