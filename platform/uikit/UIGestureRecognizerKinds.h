// The concrete recognisers. Thresholds are the device's: a tap moves less
// than 10 points and its taps follow within 0.35 s; a pan starts after 10
// points of movement; a long press holds 0.5 s within 10 points; a swipe
// covers 30 points in its direction, at least twice its sideways drift,
// within 0.5 s.
#pragma once

#include "platform/dispatch/DispatchClock.h"
#include "platform/uikit/UIGestureRecognizer.h"

#include <memory>

// The timer members are shared_ptr, so the incomplete type is enough here; code that creates a
// timer or calls it needs the full NSTimer declaration.
class NSTimer;

// A tap gesture can span several touch sequences, so the count, both start points and the timer
// must outlast the lifting of one finger.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UITapGestureRecognizer() override;
    long numberOfTapsRequired() const { return tapsRequired_; }
    // Values below 1 are raised to 1: 0 and -3 both store 1, so a gesture that needs no taps
    // cannot be asked for.
    void setNumberOfTapsRequired(long taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    void armTimeout();
    void disarmTimeout();
    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    // Reports waiting from the first counted tap, even if more are required, until tapsSeen_
    // returns to 0.
    bool isWaiting() const override { return tapsSeen_ > 0; }
    // Also the whole state behind isWaiting(): a stale count left here would keep the recogniser
    // reporting that it waits.
    long tapsSeen_ = 0;
    CGPoint start_{};     // where the first tap began
    CGPoint tapStart_{};  // where the current tap began
    std::shared_ptr<NSTimer> timeout_;
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // In view's coordinates (the recogniser's view when null).
    CGPoint translationInView(const std::shared_ptr<UIView>& view) const;
    void setTranslationInView(CGPoint translation, const std::shared_ptr<UIView>& view);
    // Points per second, from the last two movements.
    CGPoint velocityInView(const std::shared_ptr<UIView>& view) const;
    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    // Zero becomes 1. The setter does not look at maxTouches_, so the caller keeps the two limits
    // in order.
    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = n < 1 ? 1 : n; }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }
    // Stored as given, with no lower bound and no comparison with minTouches_.
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = n; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // Window location where the gesture began.
    CGPoint startLocation() const { return start_; }
    // May the pan begin once it has moved far enough? (edge pans check the start).
    virtual bool mayBeginAt(CGPoint /*windowStart*/) const { return true; }

private:
    CGPoint start_{};   // window coordinates
    CGPoint offset_{};  // what setTranslationInView moved the origin by
    CGPoint last_{};
    CGPoint velocity_{};
    // Pairs with last_: a speed needs both a distance and the time it took, so the two must be
    // updated together.
    NSTimeInterval lastTime_ = 0;
    std::size_t minTouches_ = 1;
    // Converting -1 gives the largest std::size_t, so by default there is no upper limit in
    // practice.
    std::size_t maxTouches_ = static_cast<std::size_t>(-1);
};

// One bit for each edge, so edges combine with |: Left | Right is 2 | 8 = 10, and All is 1 + 2 + 4
// + 8 = 15. Combining two of them yields an unsigned, not a UIRectEdge, which is why setEdges
// takes an unsigned.
enum UIRectEdge : unsigned {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = 15,
};

// A pan that must start within 20 points of one edge of the window.
class UIScreenEdgePanGestureRecognizer : public UIPanGestureRecognizer {
public:
    using UIPanGestureRecognizer::UIPanGestureRecognizer;
    unsigned edges() const { return edges_; }
    // Replaces the whole mask instead of adding to it: to keep the default left edge as well,
    // include its bit.
    void setEdges(unsigned edges) { edges_ = edges; }

protected:
    // Replaces the base pan's answer, which accepts every start. The point is in window
    // coordinates, so the position of the recogniser's own view plays no part in it.
    bool mayBeginAt(CGPoint windowStart) const override;

private:
    unsigned edges_ = UIRectEdgeLeft;
};

// Reports a factor, not a distance: the neutral value is 1, which is where base_ and scale_ both
// begin.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    CGFloat scale() const { return scale_; }
    // Defined out of line, unlike the plain setters, because scale_ is tied to base_ and
    // initialSpread_ and cannot be changed alone in the middle of a pinch.
    void setScale(CGFloat scale);
    CGFloat velocity() const { return velocity_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat spread() const;
    // Zero until a spread has been measured, so it cannot serve as a divisor before then.
    CGFloat initialSpread_ = 0;
    CGFloat base_ = 1;
    CGFloat scale_ = 1;
    CGFloat velocity_ = 0;
    NSTimeInterval lastTime_ = 0;
};

// Built like the pinch recogniser, but with an angle in place of a distance.
class UIRotationGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // Radians, clockwise positive.
    CGFloat rotation() const { return rotation_; }
    void setRotation(CGFloat rotation);
    CGFloat velocity() const { return velocity_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat angle() const;
    CGFloat initialAngle_ = 0;
    // Angles add where scales multiply, so the neutral start is 0 here and 1 in the pinch
    // recogniser.
    CGFloat base_ = 0;
    CGFloat rotation_ = 0;
    CGFloat velocity_ = 0;
    NSTimeInterval lastTime_ = 0;
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UILongPressGestureRecognizer() override;
    NSTimeInterval minimumPressDuration() const { return minimumPressDuration_; }
    // Not clamped, unlike the touch count below: the caller's duration is kept exactly, zero and
    // negative values included.
    void setMinimumPressDuration(NSTimeInterval d) { minimumPressDuration_ = d; }
    CGFloat allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(CGFloat m) { allowableMovement_ = m; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    // Takes neither touches nor an event, so whatever it needs about the press must already be in
    // the recogniser's state, such as start_.
    void pressHeld();
    NSTimeInterval minimumPressDuration_ = 0.5;
    CGFloat allowableMovement_ = 10;
    long touchesRequired_ = 1;
    CGPoint start_{};
    std::shared_ptr<NSTimer> timer_;
};

// Single bits, so one recogniser can hold several directions: Right | Left is 1 | 2 = 3.
enum UISwipeGestureRecognizerDirection : unsigned {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

// Does not declare reset(), unlike the tap, pan, pinch, rotation and long press classes here.
// start_ and startTime_ therefore keep their values after a gesture, and a new one must set both
// before evaluate() uses them.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    // The flag tells a check made while the finger still moves from the last one, after which no
    // further movement can complete the swipe.
    void evaluate(bool ended);
    unsigned direction_ = UISwipeGestureRecognizerDirectionRight;
    long touchesRequired_ = 1;
    CGPoint start_{};
    NSTimeInterval startTime_ = 0;
};
