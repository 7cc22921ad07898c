// Scroll views over simulated frames: clamped and elastic drags and wheel
// scrolls, the spring back after an elastic drag, inertia with its
// deceleration, normalised positions, scrollbar sync (stepped bars snap the
// content) and auto-hidden bars. The numbers are worked by hand from the
// rules the comments give.
#include <gtest/gtest.h>

#include "scripts/ui/PlayState.h"
#include "scripts/ui/ScrollRect.h"
#include "scripts/ui/Scrollbar.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// A 100 × 100 view at the screen's origin showing the top of a 100 × 300
// column anchored at its top-left corner: the content spans y -200 .. 100
// of the view's 0 .. 100.
class ScrollRectTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        MakeEventSystem();
        root.pivot = {0, 0};
        root.sizeDelta = {100, 100};
        column.anchorMin = column.anchorMax = {0, 1};
        column.pivot = {0, 1};
        column.sizeDelta = {100, 300};
        scroll = &Add("Scroll").AddComponent<ScrollRect>();
        scroll->set_rectTransform(&root);
        scroll->content = &column;
        scroll->onValueChanged().AddListener([this](Vector2 p) { reports.push_back(p); });
    }
    void LateFrame(float dt)
    {
        input.delta = dt;
        input.time += dt;
        scroll->LateUpdate();
    }
    PointerEventData Pointer(Vector2 position)
    {
        PointerEventData data(EventSystem::current());
        data.position = position;
        return data;
    }
    // A press at from, one drag step to to, and the release.
    void DragOnce(Vector2 from, Vector2 to)
    {
        PointerEventData data = Pointer(from);
        scroll->OnInitializePotentialDrag(data);
        scroll->OnBeginDrag(data);
        data.position = to;
        scroll->OnDrag(data);
        scroll->OnEndDrag(data);
    }
    void Wheel(Vector2 delta)
    {
        PointerEventData data = Pointer({50, 50});
        data.scrollDelta = delta;
        scroll->OnScroll(data);
    }
    float Y() const { return column.anchoredPosition.y; }

    RectNode root{"Scroll"};
    RectNode column{"Content", &root};
    ScrollRect* scroll = nullptr;
    std::vector<Vector2> reports;
};

TEST_F(ScrollRectTest, ClampedWheelStopsAtTheBottomEdge)
{
    scroll->movementType = ScrollRect::MovementType::Clamped;
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    Wheel({0, -50}); // wheel down moves the content up by 50
    EXPECT_FLOAT_EQ(Y(), 50);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.75f); // (0 + 150) / 200
    Wheel({0, -300});                                             // would leave the bottom edge 150 above the view's
    EXPECT_FLOAT_EQ(Y(), 200);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    Wheel({0, 400});
    EXPECT_FLOAT_EQ(Y(), 0);
}

TEST_F(ScrollRectTest, ClampedDragAndInertiaNeverPassTheEdges)
{
    scroll->movementType = ScrollRect::MovementType::Clamped;
    DragOnce({50, 50}, {50, -50});
    EXPECT_FLOAT_EQ(Y(), 0);
    scroll->set_velocity({0, -500});
    for (int i = 0; i < 10; ++i)
    {
        LateFrame(0.1f);
        EXPECT_FLOAT_EQ(Y(), 0);
    }
    scroll->set_velocity({0, 5000});
    LateFrame(0.1f);
    EXPECT_FLOAT_EQ(Y(), 200);
}

TEST_F(ScrollRectTest, ElasticDragRubberBandsAndSpringsBack)
{
    // Dragging the content 100 down past its top edge: the overstretch of
    // 100 in a view of 100 leaves (1 - 1 / (100 × 0.55 / 100 + 1)) × 100 =
    // 35.4839 of it.
    DragOnce({50, 50}, {50, -50});
    EXPECT_NEAR(Y(), -35.483871f, 1e-4f);
    EXPECT_NEAR(ScrollRect::RubberBand(-100, 100), -35.483871f, 1e-4f);
    EXPECT_FLOAT_EQ(ScrollRect::RubberBand(0, 100), 0);

    // The spring with time 0.1 and frames of 0.1 s: w = 20, x = 2,
    // e = 1 / (1 + 2 + 1.92 + 1.88) = 1 / 6.8; from rest, temp =
    // 20 × -35.4839 × 0.1 = -70.9677, the position (-35.4839 - 70.9677) / 6.8
    // = -15.6547 and the speed 20 × 70.9677 / 6.8 = 208.730.
    LateFrame(0.1f);
    EXPECT_NEAR(Y(), -15.654649f, 1e-3f);
    EXPECT_NEAR(scroll->velocity().y, 208.7287f, 1e-2f);
    // Next: temp = (208.730 - 313.093) × 0.1 = -10.4364, position
    // (-15.6547 - 10.4364) / 6.8 = -3.83693.
    LateFrame(0.1f);
    EXPECT_NEAR(Y(), -3.83693f, 1e-3f);
    for (int i = 0; i < 40; ++i)
        LateFrame(0.1f);
    EXPECT_NEAR(Y(), 0, 1e-3f);
    EXPECT_FLOAT_EQ(scroll->velocity().x, 0);
}

TEST_F(ScrollRectTest, ElasticWheelMayPassTheEdgeAndReturns)
{
    Wheel({0, 30}); // content 30 down: past the top edge
    EXPECT_FLOAT_EQ(Y(), -30);
    for (int i = 0; i < 60; ++i)
        LateFrame(0.05f);
    EXPECT_NEAR(Y(), 0, 1e-3f);
}

TEST_F(ScrollRectTest, InertiaDecaysByTheRatePerSecond)
{
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    // 0.135 ^ 0.25 = 0.606154: speeds 60.6154, 36.7423, 22.2715, 13.5 and
    // the way 0.25 × their sum = 33.2823.
    scroll->set_velocity({0, 100});
    for (int i = 0; i < 4; ++i)
        LateFrame(0.25f);
    EXPECT_NEAR(scroll->velocity().y, 13.5f, 1e-3f);
    EXPECT_NEAR(Y(), 33.2823f, 1e-3f);

    struct Case
    {
        float rate, speed, expectedY, expectedSpeed;
    };
    // One frame of 0.25 s from y = 0.
    const Case cases[] = {
        {0, 100, 0, 0},       // rate 0 stops at once
        {1, 100, 25, 100},    // rate 1 glides on at the same speed
        {0.135f, 1.2f, 0, 0}, // 1.2 × 0.606 is below 1 unit per second: stopped
        {1, -40, -10, -40},   // unrestricted: past the top edge without a correction
    };
    for (const Case& c : cases)
    {
        column.anchoredPosition = {0, 0};
        scroll->decelerationRate = c.rate;
        scroll->set_velocity({0, c.speed});
        LateFrame(0.25f);
        EXPECT_NEAR(Y(), c.expectedY, 1e-4f) << c.rate << " " << c.speed;
        EXPECT_NEAR(scroll->velocity().y, c.expectedSpeed, 1e-4f) << c.rate << " " << c.speed;
    }
}

TEST_F(ScrollRectTest, DraggingMeasuresTheVelocityForTheGlideAfterwards)
{
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    PointerEventData data = Pointer({50, 50});
    scroll->OnInitializePotentialDrag(data);
    scroll->OnBeginDrag(data);
    LateFrame(0.1f); // records the start
    data.position = {50, 60};
    scroll->OnDrag(data);
    // 10 in 0.1 s is 100 per second, taken in with the factor 0.1 × 10 = 1.
    LateFrame(0.1f);
    EXPECT_NEAR(scroll->velocity().y, 100, 1e-3f);
    scroll->OnEndDrag(data);
    LateFrame(0.1f); // 100 × 0.135 ^ 0.1 = 81.855 per second for 0.1 s
    EXPECT_NEAR(scroll->velocity().y, 81.8547f, 1e-2f);
    EXPECT_NEAR(Y(), 10 + 8.18547f, 1e-3f);
}

TEST_F(ScrollRectTest, AFrameOfNoLengthWhileDraggingMeasuresNoVelocity)
{
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    PointerEventData data = Pointer({50, 50});
    scroll->OnInitializePotentialDrag(data);
    scroll->OnBeginDrag(data);
    LateFrame(0.1f);
    data.position = {50, 60};
    scroll->OnDrag(data);
    LateFrame(0);
    EXPECT_EQ(scroll->velocity().y, 0);
    scroll->OnEndDrag(data);
    LateFrame(0.1f);
    EXPECT_FLOAT_EQ(Y(), 10) << "no glide from a zero-length frame";
}

TEST_F(ScrollRectTest, AVerticalOnlyViewTakesTheLargerHorizontalWheelDelta)
{
    scroll->horizontal = false;
    Wheel({-3, 1}); // (−3, −1): the larger component drives the vertical axis
    EXPECT_FLOAT_EQ(Y(), -3);
    EXPECT_FLOAT_EQ(column.anchoredPosition.x, 0);
    scroll->scrollSensitivity = 10;
    Wheel({0, -2});
    EXPECT_FLOAT_EQ(Y(), 17);
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewNeverScrolls)
{
    column.sizeDelta = {100, 50};
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Padded to the view below the top pivot: bounds 0 .. 100.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    Wheel({0, -40});
    DragOnce({50, 50}, {50, 90});
    EXPECT_FLOAT_EQ(Y(), 0);
    // A bottom pivot puts the space above, so the view's bottom is inside.
    column.pivot = {0, 0};
    column.anchorMin = column.anchorMax = {0, 0};
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, SettingTheNormalisedPositionMovesTheContentOnce)
{
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(Y(), 100); // the middle 100 of the hidden 200
    scroll->set_velocity({0, 50});
    scroll->set_verticalNormalizedPosition(0.50001f); // within 0.01 units
    EXPECT_FLOAT_EQ(Y(), 100);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 50);
    scroll->set_verticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Y(), 200);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
}

TEST_F(ScrollRectTest, ChangesAreReportedOncePerFrameFromLateUpdate)
{
    // The first frame forces the layout, whose post-layout step takes the
    // state as it is: nothing to report.
    LateFrame(0.1f);
    EXPECT_TRUE(reports.empty());
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Wheel({0, -50});
    Wheel({0, -50});
    EXPECT_TRUE(reports.empty());
    LateFrame(0.1f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports.back().y, 0.5f);
    LateFrame(0.1f);
    EXPECT_EQ(reports.size(), 1u); // nothing moved since
}

TEST_F(ScrollRectTest, DisablingStopsAllMotion)
{
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->set_velocity({0, 100});
    scroll->set_enabled(false);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    scroll->set_enabled(true);
    LateFrame(0.1f);
    EXPECT_FLOAT_EQ(Y(), 0);
    // A disabled view ignores the wheel.
    scroll->set_enabled(false);
    Wheel({0, -50});
    EXPECT_FLOAT_EQ(Y(), 0);
}

class ScrollRectBarsTest : public ScrollRectTest
{
protected:
    void SetUp() override
    {
        ScrollRectTest::SetUp();
        barArea.SetParent(&root);
        barArea.anchorMin = {1, 0};
        barArea.anchorMax = {1, 1};
        barArea.sizeDelta = {20, 0};
        handle.sizeDelta = {0, 0};
        UIGameObject& go = Add("VBar");
        vbar = &go.AddComponent<Scrollbar>();
        vbar->rectTransform = &barArea;
        vbar->set_direction(SlideDirection::BottomToTop);
        vbar->set_handleRect(&handle);
        scroll->set_verticalScrollbar(vbar);
        UIGameObject& hgo = Add("HBar");
        hbar = &hgo.AddComponent<Scrollbar>();
        scroll->set_horizontalScrollbar(hbar);
    }
    RectNode barArea{"VBarArea"};
    RectNode handle{"Handle", &barArea};
    Scrollbar* vbar = nullptr;
    Scrollbar* hbar = nullptr;
};

TEST_F(ScrollRectBarsTest, BarsShowThePositionAndSetIt)
{
    LateFrame(0.1f);
    EXPECT_FLOAT_EQ(vbar->size(), 100.0f / 300);
    EXPECT_FLOAT_EQ(vbar->value(), 1);
    EXPECT_FLOAT_EQ(hbar->size(), 1);
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Wheel({0, -50});
    LateFrame(0.1f);
    EXPECT_FLOAT_EQ(vbar->value(), 0.75f);
    vbar->set_value(0.25f);
    EXPECT_FLOAT_EQ(Y(), 150);
    // Elastic overstretch shrinks the bar by the overflow.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    column.anchoredPosition = {0, -30};
    LateFrame(0.01f);
    EXPECT_NEAR(vbar->size(), (100.0f - std::fabs(-30 - Y())) / 300, 1e-3f);
}

TEST_F(ScrollRectBarsTest, AStepperBarSnapsTheContentToItsSteps)
{
    vbar->set_numberOfSteps(3); // 0, 0.5, 1
    scroll->movementType = ScrollRect::MovementType::Clamped;
    LateFrame(0.1f);
    Wheel({0, -60}); // normalised 0.7
    LateFrame(0.1f);
    EXPECT_FLOAT_EQ(vbar->value(), 0.5f);
    EXPECT_FLOAT_EQ(Y(), 100);
}

TEST_F(ScrollRectBarsTest, AutoHiddenBarsFollowTheNeedToScroll)
{
    scroll->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    LateFrame(0.1f); // the bounds are known from here on
    LateFrame(0.1f);
    EXPECT_FALSE(hbar->gameObject().activeSelf()); // 100 wide in a 100 wide view
    EXPECT_TRUE(vbar->gameObject().activeSelf());
    column.sizeDelta = {100, 80};
    LateFrame(0.1f);
    LateFrame(0.1f);
    EXPECT_FALSE(vbar->gameObject().activeSelf());
    EXPECT_FALSE(barArea.activeSelf);
}

TEST_F(ScrollRectBarsTest, WhileEditingAutoHiddenBarsStayShown)
{
    ApplicationIsPlaying() = false;
    scroll->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    column.sizeDelta = {100, 80}; // nothing to scroll on either axis
    LateFrame(0.1f);
    LateFrame(0.1f);
    const bool hbarShown = hbar->gameObject().activeSelf(), vbarShown = vbar->gameObject().activeSelf();
    ApplicationIsPlaying() = true;
    EXPECT_TRUE(hbarShown);
    EXPECT_TRUE(vbarShown);
    LateFrame(0.1f);
    EXPECT_FALSE(hbar->gameObject().activeSelf()) << "playing again";
}

TEST_F(ScrollRectBarsTest, AnExpandingBarShrinksTheViewOnlyWhenNeeded)
{
    RectNode view("Viewport", &root);
    view.anchorMin = {0, 0};
    view.anchorMax = {1, 1};
    view.sizeDelta = {0, 0};
    column.SetParent(&view);
    scroll->set_viewport(&view);
    scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scroll->set_verticalScrollbarSpacing(-3);
    scroll->Rebuild(CanvasUpdate::Prelayout);
    scroll->SetHorizontalLayout();
    EXPECT_FLOAT_EQ(view.sizeDelta.x, -17); // the bar's 20, less the overlap of 3
    column.sizeDelta = {100, 60};
    scroll->SetHorizontalLayout();
    EXPECT_FLOAT_EQ(view.sizeDelta.x, 0);
    column.SetParent(&root);
}
}
}
