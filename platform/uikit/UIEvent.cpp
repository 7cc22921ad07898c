/*
 * Tracks where a finger is and was in window coordinates, and groups the touches of one moment
 * into an event that can be filtered by view or window. Views get locations converted from the
 * window on request, so a touch stores no view coordinates.
 */
#include "platform/uikit/UIEvent.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

UITouch::UITouch(const std::shared_ptr<UIWindow>& window, CGPoint location)
    : window_(window), location_(location), previous_(location), timestamp_(DispatchClock::now()) {}

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

void UITouch::moveTo(CGPoint windowLocation) {
    // Must come before location_ is overwritten, or the step between the two would be lost.
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = DispatchClock::now();
    phase_ = UITouchPhaseMoved;
}

void UITouch::setPhase(UITouchPhase phase) {
    // Only a move moves the finger: a still, lifted or cancelled touch is
    // where it was, with no step since its last event.
    if (phase != UITouchPhaseMoved) previous_ = location_;
    phase_ = phase;
    timestamp_ = DispatchClock::now();
}

// all_ copies the member, since the parameter has been moved from by then; this relies on touches_
// being declared before all_.
UIEvent::UIEvent(UITouchSet touches, UIEventType type)
    : touches_(std::move(touches)), all_(touches_), type_(type), timestamp_(DispatchClock::now()) {}

void UIEvent::addOtherTouch(const std::shared_ptr<UITouch>& touch) {
    if (touch && std::find(all_.begin(), all_.end(), touch) == all_.end()) all_.push_back(touch);
}

// Looks at the changed touches only, and also takes those that began in a subview of the view. A
// touch whose view is gone is skipped.
UITouchSet UIEvent::touchesForView(const std::shared_ptr<UIView>& view) const {
    UITouchSet out;
    for (const auto& t : touches_)
        if (auto v = t->view(); v && view && v->isDescendantOfView(view)) out.push_back(t);
    return out;
}

UITouchSet UIEvent::touchesForWindow(const std::shared_ptr<UIWindow>& window) const {
    UITouchSet out;
    for (const auto& t : touches_)
        if (t->window() == window) out.push_back(t);
    return out;
}
