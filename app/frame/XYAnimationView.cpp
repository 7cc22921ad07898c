/*
 * Turns touch gestures into changes of the view's transform and centre. Pinch and rotation apply
 * small steps to the current transform, and a pan shifts the centre; after each step the
 * recogniser is reset, so its next report holds only what is new. When a pan ends,
 * slideForVelocity works out a target and a duration from the release speed, and the view glides
 * there. Taps and long presses are only logged.
 */
#include "app/frame/XYAnimationView.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::string stateText(UIGestureRecognizerState state) { return "state " + std::to_string(static_cast<long>(state)); }

}  // namespace

// As with the other set-ups that create a recogniser, nothing checks for an earlier one, so a
// second call adds another.
void XYAnimationView::addGestureTap() {
    auto tap = std::make_shared<UITapGestureRecognizer>(sharedAs<XYAnimationView>(), &XYAnimationView::tapAction);
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->setDelegate(sharedAs<XYAnimationView>());
    addGestureRecognizer(tap);
}

void XYAnimationView::addGesturePinch() {
    auto pinch = std::make_shared<UIPinchGestureRecognizer>(sharedAs<XYAnimationView>(), &XYAnimationView::pinchAction);
    pinch->setDelegate(sharedAs<XYAnimationView>());
    addGestureRecognizer(pinch);
}

void XYAnimationView::addGesturePan() {
    auto pan = std::make_shared<UIPanGestureRecognizer>(sharedAs<XYAnimationView>(), &XYAnimationView::panAction);
    pan->setMinimumNumberOfTouches(1);
    pan->setDelegate(sharedAs<XYAnimationView>());
    addGestureRecognizer(pan);
}

void XYAnimationView::addGestureLong() {
    auto press =
        std::make_shared<UILongPressGestureRecognizer>(sharedAs<XYAnimationView>(), &XYAnimationView::longAction);
    press->setMinimumPressDuration(0.5);
    press->setNumberOfTouchesRequired(1);
    press->setAllowableMovement(10);
    press->setDelegate(sharedAs<XYAnimationView>());
    addGestureRecognizer(press);
}

// Kept for the set of set-ups; a swipe does nothing on this view.
void XYAnimationView::addGestureSwipe() {}

void XYAnimationView::addGestureRotation() {
    auto rotation =
        std::make_shared<UIRotationGestureRecognizer>(sharedAs<XYAnimationView>(), &XYAnimationView::rotationAction);
    rotation->setDelegate(sharedAs<XYAnimationView>());
    addGestureRecognizer(rotation);
}

void XYAnimationView::tapAction(const std::shared_ptr<UITapGestureRecognizer>& recognizer) {
    if (recognizer) DLog(stateText(recognizer->state()));
}

void XYAnimationView::longAction(const std::shared_ptr<UILongPressGestureRecognizer>& recognizer) {
    if (recognizer) DLog(stateText(recognizer->state()));
}

void XYAnimationView::pinchAction(const std::shared_ptr<UIPinchGestureRecognizer>& recognizer) {
    if (!recognizer || recognizer->state() != UIGestureRecognizerStateChanged) return;
    setTransform(CGAffineTransformScale(transform(), recognizer->scale(), recognizer->scale()));
    // The scale is reported since the last reset. Reports of 1.2 and then 1.5 would otherwise
    // multiply to 1.8; with the reset the second reads 1.25, and 1.2 * 1.25 = 1.5.
    recognizer->setScale(1);
}

void XYAnimationView::rotationAction(const std::shared_ptr<UIRotationGestureRecognizer>& recognizer) {
    if (!recognizer || recognizer->state() != UIGestureRecognizerStateChanged) return;
    setTransform(CGAffineTransformRotate(transform(), recognizer->rotation()));
    // Angles add up instead: without this, reports of 0.1 and then 0.3 radians would turn the view
    // by 0.4, not 0.3.
    recognizer->setRotation(0);
}

void XYAnimationView::panAction(const std::shared_ptr<UIPanGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    if (recognizer->state() == UIGestureRecognizerStateChanged) {
        auto container = superview();
        // Measured in the superview because the centre is in its coordinates; in the view's own, a
        // turned or scaled view would drift from the finger.
        const CGPoint moved = recognizer->translationInView(container);
        setCenter(CGPointMake(center().x + moved.x, center().y + moved.y));
        recognizer->setTranslationInView(CGPointMake(0, 0), container);
    } else if (recognizer->state() == UIGestureRecognizerStateEnded) {
        const Slide slide = slideForVelocity(recognizer->velocityInView(superview()));
        // The weak pointer keeps the animation block from holding the view alive.
        std::weak_ptr<XYAnimationView> weak = sharedAs<XYAnimationView>();
        UIView::animateWithDurationDelayOptionsAnimationsCompletion(
            slide.duration, 0, UIViewAnimationOptionCurveEaseOut,
            [weak, slide] {
                if (auto self = weak.lock()) self->setCenter(slide.centre);
            },
            nullptr);
    }
}

XYAnimationView::Slide XYAnimationView::slideForVelocity(CGPoint velocity) const {
    const double magnitude = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    // Distance grows with the square of the speed, duration in step with the speed. A velocity of
    // (300, 400) has magnitude 500, so factor is 0.25, the shift (75, 100) and the duration 0.5
    // seconds.
    const double factor = 0.1 * (magnitude / 200);
    // The slide keeps the centre inside the container: bounded by the
    // view's own size, any view away from the corner would jump there.
    auto container = superview();
    const CGSize size = container ? container->bounds().size : bounds().size;
    // With the centre at (300, 200) in a 320 by 480 container, a shift of (75, 100) gives (375,
    // 300), cut to (320, 300). The duration is not shortened, and part of the view may still reach
    // past the edge.
    const CGPoint target = CGPointMake(std::clamp<double>(center().x + velocity.x * factor, 0, size.width),
                                       std::clamp<double>(center().y + velocity.y * factor, 0, size.height));
    return {target, 2 * factor};
}

bool XYAnimationView::gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
bool XYAnimationView::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch&) { return true; }
bool XYAnimationView::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                                          UIGestureRecognizer&) {
    return false;
}
