// UITouch and UIEvent: one finger on the screen and the event that carries
// the fingers of one moment. UIWindow::sendEvent delivers them; tests and
// the harness make them with the constructors and the setters below.
#pragma once

#include "platform/dispatch/DispatchClock.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIResponder.h"

#include <memory>
#include <vector>

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum UITouchPhase : long {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

class UITouch {
public:
    // location: in the window's coordinates.
    UITouch(const std::shared_ptr<UIWindow>& window, CGPoint location);

    UITouchPhase phase() const { return phase_; }
    NSTimeInterval timestamp() const { return timestamp_; }
    // Set by the window from taps in quick succession at one place.
    long tapCount() const { return tapCount_; }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    // The view the touch began in (the hit-tested view).
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    const std::vector<std::weak_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // nullptr view: the window's coordinates.
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;
    CGPoint windowLocation() const { return location_; }

    // Moves the finger (the previous location is kept) and stamps the time.
    void moveTo(CGPoint windowLocation);
    // Any other phase leaves the finger where it is: the previous location
    // becomes the current one (no step since the last event).
    void setPhase(UITouchPhase phase);

    // 0 direct, 1 indirect, 2 stylus; the contact's radius in points.
    long type() const { return type_; }
    void setType(long type) { type_ = type; }
    CGFloat majorRadius() const { return majorRadius_; }
    CGFloat majorRadiusTolerance() const { return majorRadiusTolerance_; }
    void setMajorRadius(CGFloat radius, CGFloat tolerance) {
        majorRadius_ = radius;
        majorRadiusTolerance_ = tolerance;
    }

private:
    friend class UIWindow;
    friend class UIGestureRecognizer;
    std::weak_ptr<UIWindow> window_;
    std::weak_ptr<UIView> view_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
    CGPoint location_;
    CGPoint previous_;
    UITouchPhase phase_ = UITouchPhaseBegan;
    NSTimeInterval timestamp_;
    long tapCount_ = 1;
    long type_ = 0;
    CGFloat majorRadius_ = 0;
    CGFloat majorRadiusTolerance_ = 0;
    bool deliveredToView_ = true;  // false once a recogniser cancelled the view's touches
};

enum UIEventType : long {
    UIEventTypeTouches = 0,
    UIEventTypeMotion = 1,
};

class UIEvent {
public:
    explicit UIEvent(UITouchSet touches, UIEventType type = UIEventTypeTouches);

    UIEventType type() const { return type_; }
    NSTimeInterval timestamp() const { return timestamp_; }
    // The touches that changed, which the event is delivered for.
    const UITouchSet& touches() const { return touches_; }
    // Those and every other finger on the screen (the window adds them).
    const UITouchSet& allTouches() const { return all_; }
    void addOtherTouch(const std::shared_ptr<UITouch>& touch);
    UITouchSet touchesForView(const std::shared_ptr<UIView>& view) const;
    UITouchSet touchesForWindow(const std::shared_ptr<UIWindow>& window) const;

private:
    UITouchSet touches_;
    UITouchSet all_;
    UIEventType type_;
    NSTimeInterval timestamp_;
};

// NSSet's anyObject: the first touch, or null.
inline std::shared_ptr<UITouch> anyObject(const UITouchSet& touches) {
    return touches.empty() ? nullptr : touches.front();
}
