/*
 * Turns touches into control events and runs the actions registered for them. Each action is
 * stored with a bit mask of events, and sending compares the masks with the events sent. The touch
 * methods keep the tracking, inside and highlighted flags, updating them before they send, so an
 * action sees the new state. A touch sequence starts in touchesBegan; the later touch methods do
 * nothing unless tracking is on. State setters call controlStateChanged only on a real change.
 */
#include "platform/uikit/UIControl.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"

#include <algorithm>

namespace {
// How far outside its bounds a touch that began in a control still counts
// as inside, as the device allowed for a finger.
constexpr double kTouchSlop = 70;
}  // namespace

void UIControl::addActionForControlEvents(Action action, unsigned long events) {
    // Refusing an empty callable here lets sendActionsForControlEvents invoke entries without
    // checking. An entry with no events could never run.
    if (!action.invoke || events == 0) return;
    actions_.push_back({std::move(action), events});
}

// Clears only the given bits, and an entry goes once no bits are left. An action registered for
// touch-down and touch-up-inside (0x41) that loses touch-up-inside (0x40) stays for touch-down
// (0x01).
void UIControl::removeActionsForControlEvents(const void* target, const std::string& selector, unsigned long events) {
    for (auto& entry : actions_)
        if (entry.action.matches(target, selector)) entry.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

unsigned long UIControl::allControlEvents() const {
    unsigned long events = 0;
    for (const auto& entry : actions_) events |= entry.events;
    return events;
}

std::size_t UIControl::numberOfActionsForControlEvents(unsigned long events) const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [events](const Entry& e) { return (e.events & events) != 0; }));
}

// An entry runs once per call, even when several of its bits match. As the loop works on a copy,
// an action removed during the pass still runs in it, and one added waits for the next send.
void UIControl::sendActionsForControlEvents(unsigned long events) {
    auto self = sharedAs<UIControl>();
    auto actions = actions_;  // an action may change the list
    for (const auto& entry : actions)
        if ((entry.events & events) != 0) entry.action.invoke(self);
}

void UIControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Set directly and not through setHighlighted, so that one call to controlStateChanged covers
    // both changes.
    if (!enabled) highlighted_ = false;
    controlStateChanged();
}

void UIControl::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    controlStateChanged();
}

void UIControl::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    controlStateChanged();
}

// Combines the flags on each call: highlighted and selected together give 1 | 4 = 5.
unsigned long UIControl::state() const {
    unsigned long s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

std::shared_ptr<UIView> UIControl::hitTestWithEvent(CGPoint point, UIEvent* event) {
    // Returning before the base search also shuts out the control's subviews.
    if (!enabled_) return nullptr;
    return UIView::hitTestWithEvent(point, event);
}

// Taps that need more touches or repeats, and recognisers attached to this control itself, may
// begin.
bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // The control's own single tap wins over a single-tap recogniser of an
    // ancestor, as on the device.
    if (auto* tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer);
        tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1 && tap->view().get() != this)
        return false;
    return true;
}

// The negative inset grows the rectangle on every side: bounds of 100 by 40 accept x from -70 to
// 170 and y from -70 to 110. The control must be owned by a shared_ptr, or shared_from_this
// throws.
bool UIControl::inside(const UITouch& touch) const {
    CGPoint p = touch.locationInView(
        std::static_pointer_cast<UIView>(std::const_pointer_cast<UIResponder>(shared_from_this())));
    return CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), p);
}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent*) {
    // An action may release the last outside reference to the control; this one keeps it alive
    // until the method returns. The other touch methods do the same.
    auto keep = shared_from_this();
    auto touch = anyObject(touches);
    tracking_ = true;
    // A starting touch counts as inside without a test of its position.
    touchInside_ = true;
    setHighlighted(true);
    unsigned long events = UIControlEventTouchDown;
    if (touch && touch->tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    if (!touch || !tracking_) return;
    auto keep = shared_from_this();
    bool now = inside(*touch);
    unsigned long events = now ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    if (now != touchInside_) {
        // The crossing is added to the drag event and sent in one call: leaving sends drag-outside
        // with drag-exit, 8 | 32 = 40, so an action registered for both runs once.
        events |= now ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
        touchInside_ = now;
        setHighlighted(now);
    }
    sendActionsForControlEvents(events);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    if (!touch || !tracking_) return;
    auto keep = shared_from_this();
    // Tested again at the final position, because the touch may have moved since the last
    // touchesMoved.
    bool now = inside(*touch);
    tracking_ = false;
    touchInside_ = now;
    setHighlighted(false);
    sendActionsForControlEvents(now ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet&, UIEvent*) {
    // A cancel that arrives after the touch has ended sends nothing.
    if (!tracking_) return;
    auto keep = shared_from_this();
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
