// Touch delivery: hit-testing to the deepest visible interactive view,
// controls' touch-up-inside, and gesture recognisers taking touches from
// the views they sit on (or not, when the control's own tap should win).
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A view that records the touches it is given.
class TouchView : public UIView {
public:
    using UIView::UIView;
    // None of the four overrides calls UIView's version, so a touch delivered here is just logged.
    // Tests compare the whole list, so order and repeats count.
    void touchesBegan(const UITouchSet&, UIEvent*) override { events.push_back("began"); }
    void touchesMoved(const UITouchSet&, UIEvent*) override { events.push_back("moved"); }
    void touchesEnded(const UITouchSet&, UIEvent*) override { events.push_back("ended"); }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { events.push_back("cancelled"); }
    std::vector<std::string> events;
};

// A view that records each event's step: location minus previous location.
class StepView : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { record("began", t); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { record("moved", t); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { record("ended", t); }
    void touchesCancelled(const UITouchSet& t, UIEvent*) override { record("cancelled", t); }
    // Logs the step of the set's first touch, so the set must not be empty. A move from (100, 300)
    // to (130, 240) gives "moved 30,-60"; the casts cut towards zero, so a step of 0.9 would read
    // as 0.
    void record(const char* phase, const UITouchSet& touches) {
        const auto self = sharedAs<UIView>();
        const CGPoint now = touches.front()->locationInView(self);
        const CGPoint before = touches.front()->previousLocationInView(self);
        steps.push_back(std::string(phase) + " " + std::to_string(int(now.x - before.x)) + "," +
                        std::to_string(int(now.y - before.y)));
    }
    std::vector<std::string> steps;
};

// A screen with a target method for buttons and recognisers.
class Screen : public UIResponder {
public:
    // Notes the tag, so one list tells several buttons apart. A null sender is logged as -1, which
    // still shows that the call came.
    void buttonTapped(const std::shared_ptr<UIButton>& sender) { taps.push_back(sender ? sender->tag() : -1); }
    // Copies the state during the call: a recogniser goes back to Possible once its gesture is
    // over, so reading it later would lose the sequence.
    void recognized(const std::shared_ptr<UIGestureRecognizer>& r) { states.push_back(r->state()); }
    std::vector<long> taps;
    std::vector<long> states;
};

// Says no whenever a recogniser asks whether it may begin, so its actions must stay silent.
class RefusingDelegate : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
};

class TouchTest : public ::testing::Test {
protected:
    // The application is reset before the window is made, so the window becomes key in fresh
    // shared state. TearDown resets it again for the next test.
    void SetUp() override {
        UIApplication::resetSharedApplication();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UIApplication::resetSharedApplication(); }

    // Places a custom button, with its frame in the parent's coordinates, and wires
    // touch-up-inside to screen. A completed tap adds the tag to screen->taps, so buttons in one
    // test need different tags.
    std::shared_ptr<UIButton> addButton(const std::shared_ptr<UIView>& parent, CGRect frame, long tag) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(frame);
        button->setTag(tag);
        button->addTargetActionForControlEvents(screen, &Screen::buttonTapped, UIControlEventTouchUpInside);
        parent->addSubview(button);
        return button;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

// The back view fills the window behind the rest, so a view that is passed over shows up as a hit
// on back, not as a null.
TEST_F(TouchTest, HitTestingSkipsViewsThatCannotBeTouched) {
    auto back = std::make_shared<TouchView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(back);
    auto hidden = std::make_shared<TouchView>(CGRectMake(0, 0, 100, 100));
    hidden->setHidden(true);
    auto disabled = std::make_shared<TouchView>(CGRectMake(100, 0, 100, 100));
    disabled->setUserInteractionEnabled(false);
    auto transparent = std::make_shared<TouchView>(CGRectMake(200, 0, 100, 100));
    // UIKit leaves views with an alpha below 0.01 out of hit-testing, so 0.005 counts as invisible
    // though it is not zero.
    transparent->setAlpha(0.005);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 100, 100, 100));  // no touches by default
    auto inner = std::make_shared<TouchView>(CGRectMake(10, 10, 50, 50));
    auto outer = std::make_shared<TouchView>(CGRectMake(100, 200, 100, 100));
    outer->addSubview(inner);
    for (auto& v : std::vector<std::shared_ptr<UIView>>{hidden, disabled, transparent, label, outer})
        back->addSubview(v);
    // A subview of a view that takes no touches takes none either.
    auto underDisabled = std::make_shared<TouchView>(CGRectMake(0, 0, 50, 50));
    disabled->addSubview(underDisabled);

    struct Case {
        CGPoint point;
        std::shared_ptr<UIView> expected;
    };
    // Points are in window coordinates. (120, 220) is (20, 20) in outer and (10, 10) in inner, so
    // the deepest view wins. (190, 290) is (90, 90) in outer, past inner's far edge at 60. (400,
    // 10) lies outside the 320-point-wide window.
    std::vector<Case> cases = {
        {{50, 50}, back},    {{150, 50}, back},   {{250, 50}, back},    {{50, 150}, back},
        {{120, 220}, inner}, {{190, 290}, outer}, {{400, 10}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NSStringFromCGPoint(c.point));
        EXPECT_EQ(window->hitTestWithEvent(c.point, nullptr), c.expected);
    }
    window->tap({120, 220});
    EXPECT_EQ(inner->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(back->events.empty());
}

// Only a move has a step: the lift and the cancel after a drag are where
// the last move left the finger, so their step is zero (the engine adds the
// steps up as each touch's position delta).
TEST_F(TouchTest, OnlyMovesHaveAStepLiftsAndCancelsAfterADragHaveNone) {
    auto view = std::make_shared<StepView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    auto t = window->touchDown({100, 300});
    window->touchMove(t, {130, 240});
    window->touchMove(t, {190, 120});
    // Neither touchUp nor touchCancel takes a point, so the finger stays at the last move, here
    // (190, 120), and the previous location must have caught up with it.
    window->touchUp(t);
    auto c = window->touchDown({10, 10});
    window->touchMove(c, {15, 30});
    window->touchCancel(c);
    window->tap({50, 50});
    EXPECT_EQ(view->steps,
              (std::vector<std::string>{"began 0,0", "moved 30,-60", "moved 60,-120", "ended 0,0", "began 0,0",
                                        "moved 5,20", "cancelled 0,0", "began 0,0", "ended 0,0"}));
}

TEST_F(TouchTest, ButtonsSendTouchUpInsideOnlyWhenTheTouchEndsInside) {
    auto a = addButton(window, CGRectMake(10, 10, 100, 40), 1);
    auto b = addButton(window, CGRectMake(10, 100, 100, 40), 2);
    window->tap({50, 30});
    // Dragged far away before lifting: touch-up-outside, no action.
    auto t = window->touchDown({50, 120});
    EXPECT_TRUE(b->isHighlighted());
    // UIKit controls keep tracking a touch a little way outside their bounds, so this point is
    // well clear of b, which spans x 10 to 110 and y 100 to 140.
    window->touchMove(t, {300, 400});
    EXPECT_FALSE(b->isHighlighted());
    window->touchUp(t);
    // Disabled and hidden buttons are passed by.
    a->setEnabled(false);
    window->tap({50, 30});
    b->setEnabled(true);
    b->setHidden(true);
    window->tap({50, 120});
    EXPECT_EQ(screen->taps, (std::vector<long>{1}));
}

// The control is never put in a window: events are sent by hand, so this covers the bookkeeping of
// actions without hit-testing.
TEST_F(TouchTest, ControlActionsAreKeptPerEventAndRemovedByTargetAndMethod) {
    auto control = std::make_shared<UIControl>(CGRectMake(0, 0, 10, 10));
    std::vector<std::string> seen;
    // One registration with two event bits. The removal below names one of them, and the other
    // must survive it.
    control->addTargetActionForControlEvents(screen, &Screen::buttonTapped,
                                             UIControlEventTouchUpInside | UIControlEventValueChanged);
    control->addActionForControlEvents(
        UIControl::Action::block([&](const auto& sender) { seen.push_back(sender ? "block" : "none"); }),
        UIControlEventEditingChanged | UIControlEventValueChanged);
    EXPECT_EQ(control->numberOfActionsForControlEvents(UIControlEventValueChanged), 2u);

    control->sendActionsForControlEvents(UIControlEventValueChanged);
    // The sender is not a button: the method that wants one gets null.
    EXPECT_EQ(screen->taps, (std::vector<long>{-1}));
    EXPECT_EQ(seen, (std::vector<std::string>{"block"}));

    control->removeTargetActionForControlEvents(screen, &Screen::buttonTapped, UIControlEventValueChanged);
    control->sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventEditingChanged);
    EXPECT_EQ(screen->taps.size(), 1u);
    // ValueChanged is still listed after the removal because the block holds it, and
    // touch-up-inside because the method does.
    EXPECT_EQ(control->allControlEvents(),
              UIControlEventTouchUpInside | UIControlEventEditingChanged | UIControlEventValueChanged);

    // A target that has gone is not called.
    auto gone = std::make_shared<Screen>();
    control->addTargetActionForControlEvents(gone, &Screen::buttonTapped, UIControlEventTouchDown);
    gone.reset();
    control->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(screen->taps.size(), 1u);
}

TEST_F(TouchTest, ASingleTapRecognizerOfAnAncestorLosesToTheButton) {
    auto panel = std::make_shared<TouchView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(panel);
    auto button = addButton(panel, CGRectMake(10, 10, 100, 40), 7);
    auto tap = std::make_shared<UITapGestureRecognizer>(screen, &Screen::recognized);
    panel->addGestureRecognizer(tap);

    window->tap({50, 30});  // on the button
    EXPECT_EQ(screen->taps, (std::vector<long>{7}));
    EXPECT_TRUE(screen->states.empty());

    window->tap({200, 300});  // on the panel: the recogniser wins and cancels the view's touch
    EXPECT_EQ(screen->states, (std::vector<long>{UIGestureRecognizerStateEnded}));
    EXPECT_EQ(panel->events, (std::vector<std::string>{"began", "cancelled"}));

    // Without cancelsTouchesInView the view sees its touch end as well.
    tap->setCancelsTouchesInView(false);
    panel->events.clear();
    window->tap({200, 300});
    EXPECT_EQ(panel->events, (std::vector<std::string>{"began", "ended"}));

    // A refusing delegate keeps the recogniser from recognising.
    auto refusing = std::make_shared<RefusingDelegate>();
    // UIKit objects do not own their delegates, so the local pointer keeps this one alive through
    // the tap.
    tap->setDelegate(refusing);
    screen->states.clear();
    window->tap({200, 300});
    EXPECT_TRUE(screen->states.empty());
}

TEST_F(TouchTest, APanOfAnAncestorTakesTheTouchFromTheButton) {
    auto panel = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(panel);
    addButton(panel, CGRectMake(10, 10, 100, 40), 3);
    auto pan = std::make_shared<UIPanGestureRecognizer>(screen, &Screen::recognized);
    panel->addGestureRecognizer(pan);
    CGPoint lastTranslation{};
    // The static cast relies on this block being attached to a pan. Capturing panel by reference
    // avoids a copied pointer that could keep the panel alive through its own recogniser.
    pan->addAction(UIGestureRecognizer::Action::block([&](const auto& r) {
        lastTranslation = std::static_pointer_cast<UIPanGestureRecognizer>(r)->translationInView(panel);
    }));

    auto t = window->touchDown({20, 20});
    window->touchMove(t, {24, 20});  // within the hysteresis: still the button's
    EXPECT_TRUE(screen->states.empty());
    window->touchMove(t, {60, 30});
    window->touchMove(t, {80, 30});
    window->touchUp(t);
    // The lift at (80, 30) is still inside the button, which spans x 10 to 110 and y 10 to 50. Had
    // the pan not taken the touch, this would have been a tap with tag 3.
    EXPECT_TRUE(screen->taps.empty());
    EXPECT_EQ(screen->states, (std::vector<long>{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                                                 UIGestureRecognizerStateEnded}));
    // Measured from the touch-down, with the hysteresis included: (80 - 20, 30 - 20) = (60, 10).
    EXPECT_EQ(lastTranslation, CGPointMake(60, 10));
    EXPECT_EQ(pan->state(), UIGestureRecognizerStatePossible);  // reset for the next gesture
}

TEST_F(TouchTest, DoubleTapAndLongPressRunOnTheClock) {
    // Delays run out when the test calls advance, so no real waiting is needed. Declared first,
    // the clock is destroyed after the recognisers.
    VirtualClock clock;
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    std::vector<std::string> seen;
    auto single = std::make_shared<UITapGestureRecognizer>([&](const auto&) { seen.push_back("single"); });
    auto twice = std::make_shared<UITapGestureRecognizer>([&](const auto&) { seen.push_back("double"); });
    twice->setNumberOfTapsRequired(2);
    // Without this the single tap would fire at the first lift, before a second tap could make the
    // pair a double.
    single->requireGestureRecognizerToFail(twice);
    auto press = std::make_shared<UILongPressGestureRecognizer>([&](const auto& r) {
        if (r->state() == UIGestureRecognizerStateBegan) seen.push_back("press");
    });
    for (auto& r : std::vector<std::shared_ptr<UIGestureRecognizer>>{single, twice, press})
        view->addGestureRecognizer(r);

    window->tap({100, 100});
    clock.advance(0.1);
    // 0.1 seconds later and (2, 1) points away is still close enough to be the second tap.
    window->tap({102, 101});
    EXPECT_EQ(seen, (std::vector<std::string>{"double"}));

    seen.clear();
    window->tap({100, 100});
    EXPECT_TRUE(seen.empty());  // the single tap waits for the double tap to fail
    clock.advance(0.4);
    EXPECT_EQ(seen, (std::vector<std::string>{"single"}));

    seen.clear();
    auto t = window->touchDown({50, 50});
    // UIKit's default minimum press is 0.5 seconds, so the press begins during this advance. The
    // later lift must not count as a tap as well.
    clock.advance(0.6);
    window->touchUp(t);
    EXPECT_EQ(seen, (std::vector<std::string>{"press"}));
}

TEST_F(TouchTest, SwipePinchAndRotationRecognise) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    // UIKit gives a view one touch at a time unless this is set, and the pinch below needs two.
    view->setMultipleTouchEnabled(true);
    window->addSubview(view);
    std::vector<std::string> seen;
    auto swipe = std::make_shared<UISwipeGestureRecognizer>([&](const auto&) { seen.push_back("swipe"); });
    swipe->setDirection(UISwipeGestureRecognizerDirectionLeft);
    view->addGestureRecognizer(swipe);

    auto t = window->touchDown({200, 100});
    window->touchMove(t, {160, 104});
    window->touchUp(t);
    t = window->touchDown({100, 100});  // the wrong way
    window->touchMove(t, {160, 100});
    window->touchUp(t);
    EXPECT_EQ(seen, (std::vector<std::string>{"swipe"}));
    view->removeGestureRecognizer(swipe);

    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    view->addGestureRecognizer(pinch);
    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    view->addGestureRecognizer(rotation);
    double lastScale = 0;
    pinch->addAction(UIGestureRecognizer::Action::block(
        [&](const auto& r) { lastScale = std::static_pointer_cast<UIPinchGestureRecognizer>(r)->scale(); }));
    // The touches are made by hand so that both fingers travel in one event. The same two objects
    // serve all three events, as they carry each finger's phase and position.
    auto f1 = std::make_shared<UITouch>(window, CGPointMake(100, 200));
    auto f2 = std::make_shared<UITouch>(window, CGPointMake(200, 200));
    window->sendEvent(std::make_shared<UIEvent>(UITouchSet{f1, f2}));
    // The fingers go from 100 to 200 points apart, so the scale is 200 / 100 = 2. Their line stays
    // level, so there is no turn to recognise.
    f1->moveTo({50, 200});
    f2->moveTo({250, 200});
    window->sendEvent(std::make_shared<UIEvent>(UITouchSet{f1, f2}));
    EXPECT_DOUBLE_EQ(lastScale, 2.0);
    // The pinch took the touches: the rotation recogniser, not allowed to
    // run beside it, failed.
    EXPECT_EQ(rotation->state(), UIGestureRecognizerStateFailed);
    f1->setPhase(UITouchPhaseEnded);
    f2->setPhase(UITouchPhaseEnded);
    window->sendEvent(std::make_shared<UIEvent>(UITouchSet{f1, f2}));
    EXPECT_EQ(pinch->state(), UIGestureRecognizerStatePossible);
}

}  // namespace
