/*
 * Turns tracked touches into taps, pans, pinches, rotations, long presses and swipes. The handlers
 * run from the base class's deliver(), measure centroids or finger pairs in window coordinates
 * against the values stored when the fingers landed, and report through setState(). Taps and
 * swipes go straight to Ended, while the others go through Began and Changed. Values an action may
 * read, such as scale_ or velocity_, are updated before setState(), since the actions run inside
 * it. Taps and long presses also depend on timers, which hold weak references and are stopped by
 * reset() and the destructors.
 */
#include "platform/uikit/UIGestureRecognizerKinds.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <cmath>

namespace {

// Distances are in window coordinates and times in seconds. The pinch threshold is a change of
// scale and the rotation threshold is in radians.
constexpr double kTapMovement = 10;
constexpr double kMultiTapDistance = 45;
constexpr double kMultiTapInterval = 0.35;
constexpr double kPanHysteresis = 10;
constexpr double kPinchHysteresis = 0.05;
constexpr double kRotationHysteresis = 0.05;
constexpr double kSwipeDistance = 30;
constexpr double kSwipeDuration = 0.5;
constexpr double kEdgeWidth = 20;

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Compares counts only, so it takes the ending touches to be among the tracked ones. The base
// class erases them after the handler: with two fingers down and one lifting, 1 >= 2 is false.
bool allEnding(const UITouchSet& tracked, const UITouchSet& ending) { return ending.size() >= tracked.size(); }

template <typename T>
std::shared_ptr<NSTimer> after(const std::shared_ptr<T>& self, double seconds, void (T::*method)()) {
    // The timer must not keep the recogniser alive; if it has gone by the time the timer fires,
    // nothing happens.
    std::weak_ptr<T> weak = self;
    return NSTimer::scheduledTimerWithTimeInterval(
        seconds,
        [weak, method] {
            if (auto strong = weak.lock()) ((*strong).*method)();
        },
        false);
}

}  // namespace

// Tap.

UITapGestureRecognizer::~UITapGestureRecognizer() { disarmTimeout(); }

// Starts the wait for the next tap of a multi-tap. When it runs out the recogniser fails, and that
// failure is what lets a single tap requiring it to fail fire at last.
void UITapGestureRecognizer::armTimeout() {
    disarmTimeout();
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    timeout_ = NSTimer::scheduledTimerWithTimeInterval(
        kMultiTapInterval,
        [weak] {
            auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
            if (!self || self->state() != UIGestureRecognizerStatePossible) return;
            self->tapsSeen_ = 0;
            self->setState(UIGestureRecognizerStateFailed);
        },
        false);
}

void UITapGestureRecognizer::disarmTimeout() {
    if (timeout_) timeout_->invalidate();
    timeout_.reset();
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    // The next tap came in time, so the wait is over.
    disarmTimeout();
    if (trackedTouches().size() > static_cast<std::size_t>(touchesRequired_)) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    // Taken again as each finger lands, so the jump of the centroid caused by a second finger does
    // not count as movement.
    tapStart_ = centroid();
    // start_ is the place of the first tap and later taps are compared with it. After a first tap
    // at (100, 100), a second at (130, 140) is 50 away, over the limit of 45, and fails.
    if (tapsSeen_ == 0) start_ = tapStart_;
    else if (distance(tapStart_, start_) > kMultiTapDistance) setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    // Measured from the current tap, not the first one; exactly 10 is still a tap.
    if (distance(centroid(), tapStart_) > kTapMovement) setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (state() != UIGestureRecognizerStatePossible || !allEnding(trackedTouches(), touches)) return;
    if (trackedTouches().size() < static_cast<std::size_t>(touchesRequired_)) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    ++tapsSeen_;
    if (tapsSeen_ >= tapsRequired_) {
        setState(UIGestureRecognizerStateEnded);
        // Needed even after a recognised tap: setState() may only have parked Ended, in which case
        // no reset has cleared the count.
        tapsSeen_ = 0;
    } else {
        // The state stays Possible between taps, so the base class does not reset and tapsSeen_
        // survives until the next touch.
        armTimeout();
    }
}

void UITapGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    tapsSeen_ = 0;
    disarmTimeout();
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UITapGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    tapsSeen_ = 0;
    disarmTimeout();
}

// Pan.

void UIPanGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    // The upper limit applies only until the pan begins; extra fingers do not fail one that is
    // running.
    if (state() == UIGestureRecognizerStatePossible && trackedTouches().size() > maxTouches_) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    if (state() == UIGestureRecognizerStatePossible) {
        // A finger that lands before the pan has begun restarts the measurement from the new
        // centroid.
        start_ = centroid();
        last_ = start_;
        lastTime_ = DispatchClock::now();
        offset_ = {};
        velocity_ = {};
    }
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    CGPoint c = centroid();
    double now = DispatchClock::now();
    // Two moves at the same clock time would divide by zero, so the previous velocity is kept.
    // Moving 6 points in 0.02 s gives 300 points per second.
    if (now > lastTime_) velocity_ = {(c.x - last_.x) / (now - lastTime_), (c.y - last_.y) / (now - lastTime_)};
    last_ = c;
    lastTime_ = now;
    if (state() == UIGestureRecognizerStatePossible) {
        // start_ is not moved when the threshold is crossed, so the first translation includes
        // that distance: from x = 100 to x = 112 the pan begins with 12, not 0. If Began is
        // parked, the state is still Possible and the next move tries again.
        if (distance(c, start_) < kPanHysteresis || trackedTouches().size() < minTouches_) return;
        // The test uses where the fingers landed; by now the centroid is at least 10 points away
        // from there.
        if (!mayBeginAt(start_)) {
            setState(UIGestureRecognizerStateFailed);
            return;
        }
        setState(UIGestureRecognizerStateBegan);
    } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // The pan goes on while any finger stays down.
    if (!allEnding(trackedTouches(), touches)) return;
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else setState(UIGestureRecognizerStateFailed);
}

void UIPanGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIPanGestureRecognizer::reset() {
    // start_ and last_ can stay as they are, because touchesBegan() sets them for the next
    // gesture.
    UIGestureRecognizer::reset();
    offset_ = {};
    velocity_ = {};
}

// Converts both end points and subtracts, so the result is a difference in the view's own
// coordinates. A null view means the recogniser's view; without that either, the window difference
// is returned.
CGPoint UIPanGestureRecognizer::translationInView(const std::shared_ptr<UIView>& view) const {
    CGPoint c = centroid();
    CGPoint end{c.x + offset_.x, c.y + offset_.y};
    auto target = view ? view : this->view();
    if (!target) return {end.x - start_.x, end.y - start_.y};
    CGPoint a = target->convertPointFromView(start_, nullptr);
    CGPoint b = target->convertPointFromView(end, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void UIPanGestureRecognizer::setTranslationInView(CGPoint translation, const std::shared_ptr<UIView>&) {
    CGPoint c = centroid();
    // Stores what must be added to the centroid to give the wanted translation. Setting 0 with the
    // start at x = 100 and the centroid at 130 stores -30; at 135 the translation is then 5.
    offset_ = {translation.x - (c.x - start_.x), translation.y - (c.y - start_.y)};
}

CGPoint UIPanGestureRecognizer::velocityInView(const std::shared_ptr<UIView>&) const { return velocity_; }

bool UIScreenEdgePanGestureRecognizer::mayBeginAt(CGPoint p) const {
    auto v = view();
    auto w = v ? v->window() : nullptr;
    CGRect b = w ? w->bounds() : (v ? v->bounds() : CGRectZero);
    // One matching edge is enough, and the limits are inclusive. For the right edge of a window
    // 320 wide with its origin at 0, x = 300 may begin and x = 299 may not.
    return ((edges_ & UIRectEdgeLeft) && p.x <= b.origin.x + kEdgeWidth) ||
           ((edges_ & UIRectEdgeRight) && p.x >= CGRectGetMaxX(b) - kEdgeWidth) ||
           ((edges_ & UIRectEdgeTop) && p.y <= b.origin.y + kEdgeWidth) ||
           ((edges_ & UIRectEdgeBottom) && p.y >= CGRectGetMaxY(b) - kEdgeWidth);
}

// Pinch.

CGFloat UIPinchGestureRecognizer::spread() const {
    const auto& t = trackedTouches();
    // The first two touches decide and further fingers are ignored. 0 stands for no pair, and
    // callers test for it before dividing.
    if (t.size() < 2) return 0;
    return distance(t[0]->windowLocation(), t[1]->windowLocation());
}

// Makes the given scale the value at the current finger distance. After setScale(1) at a distance
// of 150, spreading to 180 gives 1.2.
void UIPinchGestureRecognizer::setScale(CGFloat scale) {
    base_ = scale;
    scale_ = scale;
    if (spread() > 0) initialSpread_ = spread();
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    // Measuring starts when the second finger lands; a third does not restart it.
    if (trackedTouches().size() == 2 && state() == UIGestureRecognizerStatePossible) {
        initialSpread_ = spread();
        base_ = 1;
        scale_ = 1;
        lastTime_ = DispatchClock::now();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    // A distance of 0 at the start would divide by zero, and reset() leaves 0 there too, so moves
    // are ignored until a pair has been measured.
    if (trackedTouches().size() < 2 || initialSpread_ <= 0) return;
    CGFloat s = base_ * spread() / initialSpread_;
    double now = DispatchClock::now();
    if (now > lastTime_) velocity_ = (s - scale_) / (now - lastTime_);
    lastTime_ = now;
    if (state() == UIGestureRecognizerStatePossible) {
        // From a starting distance of 200, 208 gives 1.04 and waits, while 212 gives 1.06 and
        // begins.
        if (std::abs(s - 1) < kPinchHysteresis) return;
        scale_ = s;
        setState(UIGestureRecognizerStateBegan);
    } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
        scale_ = s;
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // A running pinch ends as soon as a finger lifts, while one that has not begun fails only when
    // the last finger goes.
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else if (allEnding(trackedTouches(), touches)) setState(UIGestureRecognizerStateFailed);
}

void UIPinchGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIPinchGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    initialSpread_ = 0;
    base_ = 1;
    scale_ = 1;
    velocity_ = 0;
}

// Rotation.

CGFloat UIRotationGestureRecognizer::angle() const {
    const auto& t = trackedTouches();
    if (t.size() < 2) return 0;
    CGPoint a = t[0]->windowLocation(), b = t[1]->windowLocation();
    // Runs from -pi to pi. With y growing downwards, a growing angle is a clockwise turn on
    // screen.
    return std::atan2(b.y - a.y, b.x - a.x);
}

// Makes the given rotation the value at the present finger angle; later turns are added to it.
void UIRotationGestureRecognizer::setRotation(CGFloat rotation) {
    base_ = rotation;
    rotation_ = rotation;
    initialAngle_ = angle();
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (trackedTouches().size() == 2 && state() == UIGestureRecognizerStatePossible) {
        initialAngle_ = angle();
        base_ = 0;
        rotation_ = 0;
        lastTime_ = DispatchClock::now();
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (trackedTouches().size() < 2) return;
    // The angle jumps where atan2 wraps. From 3.0 to -3.0 the raw difference is -6.0, but adding 2
    // pi gives about 0.28, the turn the fingers really made.
    CGFloat delta = angle() - initialAngle_;
    // The shorter way round.
    while (delta > M_PI) delta -= 2 * M_PI;
    while (delta < -M_PI) delta += 2 * M_PI;
    CGFloat r = base_ + delta;
    double now = DispatchClock::now();
    if (now > lastTime_) velocity_ = (r - rotation_) / (now - lastTime_);
    lastTime_ = now;
    if (state() == UIGestureRecognizerStatePossible) {
        // Compares the turn itself, without base_, so the threshold does not depend on a rotation
        // that was set beforehand.
        if (std::abs(delta) < kRotationHysteresis) return;
        rotation_ = r;
        setState(UIGestureRecognizerStateBegan);
    } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
        rotation_ = r;
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // One lifted finger is enough to end a running rotation, as with the pinch.
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else if (allEnding(trackedTouches(), touches)) setState(UIGestureRecognizerStateFailed);
}

void UIRotationGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIRotationGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    base_ = 0;
    rotation_ = 0;
    velocity_ = 0;
}

// Long press.

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() {
    if (timer_) timer_->invalidate();
}

void UILongPressGestureRecognizer::pressHeld() {
    timer_.reset();
    // Failing does not stop the timer while fingers stay down, so it can fire after the press has
    // moved too far. The state check makes that late call do nothing.
    if (state() == UIGestureRecognizerStatePossible &&
        trackedTouches().size() >= static_cast<std::size_t>(touchesRequired_))
        setState(UIGestureRecognizerStateBegan);
}

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (state() != UIGestureRecognizerStatePossible) return;
    if (trackedTouches().size() > static_cast<std::size_t>(touchesRequired_)) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    // The time runs from the moment the last required finger lands; with fewer fingers no timer is
    // started.
    if (trackedTouches().size() == static_cast<std::size_t>(touchesRequired_)) {
        start_ = centroid();
        if (timer_) timer_->invalidate();
        timer_ = after(std::static_pointer_cast<UILongPressGestureRecognizer>(shared_from_this()),
                       minimumPressDuration_, &UILongPressGestureRecognizer::pressHeld);
    }
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (state() == UIGestureRecognizerStatePossible) {
        // Movement counts against the press only until it has begun; afterwards each move is
        // reported as Changed, however far it goes.
        if (distance(centroid(), start_) > allowableMovement_) setState(UIGestureRecognizerStateFailed);
    } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
        setState(UIGestureRecognizerStateChanged);
    }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    // The first finger to lift decides, even if others stay down: a press already begun ends, and
    // one lifted before its time fails.
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else setState(UIGestureRecognizerStateFailed);
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UILongPressGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    // Stops a timer left from this press, which could otherwise begin the next one too early.
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// Swipe.

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (state() != UIGestureRecognizerStatePossible) return;
    if (trackedTouches().size() > static_cast<std::size_t>(touchesRequired_)) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    // Distance and time both start again when another required finger lands.
    start_ = centroid();
    startTime_ = DispatchClock::now();
}

void UISwipeGestureRecognizer::evaluate(bool ended) {
    if (state() != UIGestureRecognizerStatePossible) return;
    CGPoint c = centroid();
    double dx = c.x - start_.x, dy = c.y - start_.y;
    // Checked before the direction, so a slow drag fails however far it went.
    if (DispatchClock::now() - startTime_ > kSwipeDuration) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    bool enoughTouches = trackedTouches().size() >= static_cast<std::size_t>(touchesRequired_);
    // The movement must be at least 30 along the direction and at most half as much across it.
    // With dx = 40, dy = 15 passes (30 <= 40) and dy = 25 does not (50 > 40).
    auto along = [&](unsigned dir, double main, double side) {
        return (direction_ & dir) && main >= kSwipeDistance && std::abs(side) * 2 <= main;
    };
    if (enoughTouches &&
        (along(UISwipeGestureRecognizerDirectionRight, dx, dy) ||
         along(UISwipeGestureRecognizerDirectionLeft, -dx, dy) ||
         along(UISwipeGestureRecognizerDirectionDown, dy, dx) || along(UISwipeGestureRecognizerDirectionUp, -dy, dx))) {
        // Recognised during the move, without waiting for the finger to lift. The state check at
        // the top then ignores later moves of this touch.
        setState(UIGestureRecognizerStateEnded);
        return;
    }
    // Far enough in a direction we do not take: not our gesture.
    if (std::max(std::abs(dx), std::abs(dy)) >= kSwipeDistance * 2 || ended) setState(UIGestureRecognizerStateFailed);
}

void UISwipeGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) { evaluate(false); }
// The lift is the last chance: a movement that still matches no accepted direction fails here.
void UISwipeGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) { evaluate(true); }
void UISwipeGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled(touches, event);
}
