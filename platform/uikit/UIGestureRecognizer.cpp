/*
 * Runs the state machine shared by the gesture recognisers and settles which of them wins a touch.
 * deliver() tracks the touches, calls the handler for the phase and forgets lifted touches
 * afterwards; handlers report through setState(). That call parks a state while a required
 * recogniser is undecided, asks should-begin, fails rivals, cancels the view's touches and then
 * runs the actions. The outcome travels through dependents_, whose parked states are replayed or
 * dropped. A finished recogniser keeps its terminal state until its last touch is gone, when
 * resetIfOver() makes it Possible again.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

namespace {

bool isTerminal(UIGestureRecognizerState s) {
    return s == UIGestureRecognizerStateEnded || s == UIGestureRecognizerStateCancelled ||
           s == UIGestureRecognizerStateFailed;
}

// Both delegates are asked, each with its own recogniser first, and one yes is enough.
bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) {
    if (auto d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        return true;
    if (auto d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
        return true;
    return false;
}

}  // namespace

UIGestureRecognizer::UIGestureRecognizer(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> fn) {
    actions_.push_back(Action::block(std::move(fn)));
}

std::shared_ptr<UIView> UIGestureRecognizer::view() const {
    if (!view_) return nullptr;
    // Yields null when no shared_ptr owns the view any more, for example while it is being
    // destroyed.
    return std::static_pointer_cast<UIView>(view_->weak_from_this().lock());
}

void UIGestureRecognizer::removeActions(const void* target, const std::string& selector) {
    actions_.erase(
        std::remove_if(actions_.begin(), actions_.end(), [&](const Action& a) { return a.matches(target, selector); }),
        actions_.end());
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    if (!enabled) {
        // A running gesture tells its actions about the cancellation; one still Possible is reset
        // silently.
        if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged)
            setState(UIGestureRecognizerStateCancelled);
        touches_.clear();
        // Virtual, so a tap or long press also drops its timer here.
        reset();
    }
    enabled_ = enabled;
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    // Both links are weak, so two recognisers never keep each other alive. A repeated call adds a
    // second entry, which is harmless: the second requiredFailed() finds nothing parked.
    requiredToFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

CGPoint UIGestureRecognizer::centroid() const {
    // With no touches left there is nothing to divide by, and an action that fires late, such as a
    // tap that waited for a double tap to fail, still needs a place. Otherwise it is the mean:
    // touches at (10, 20) and (30, 40) give (20, 30).
    if (touches_.empty()) return lastCentroid_;
    CGPoint sum{};
    for (const auto& t : touches_) {
        sum.x += t->windowLocation().x;
        sum.y += t->windowLocation().y;
    }
    return {sum.x / touches_.size(), sum.y / touches_.size()};
}

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    CGPoint p = centroid();
    return view ? view->convertPointFromView(p, nullptr) : p;
}

CGPoint UIGestureRecognizer::locationOfTouchInView(std::size_t index, const std::shared_ptr<UIView>& view) const {
    // An index past the last touch falls back to the centroid.
    if (index >= touches_.size()) return locationInView(view);
    return touches_[index]->locationInView(view);
}

void UIGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    // Cancelling a running gesture fires its actions; one that had not begun just fails, which
    // fires none.
    if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    else if (state_ == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::reset() {
    // Written directly, not through setState(), so going back to Possible fires no actions.
    state_ = UIGestureRecognizerStatePossible;
    pendingState_ = UIGestureRecognizerStatePossible;
}

void UIGestureRecognizer::deliver(UITouchPhase phase, const UITouchSet& touches, UIEvent* event) {
    if (!enabled_) return;
    // An action may release the last outside reference to this recogniser; this one keeps it alive
    // until resetIfOver() has run.
    auto keep = shared_from_this();
    switch (phase) {
    case UITouchPhaseBegan:
        // A recogniser waiting on another's failure does not take a new
        // gesture: it fails, and the one it waited on decides.
        if (pendingState_ != UIGestureRecognizerStatePossible) {
            pendingState_ = UIGestureRecognizerStatePossible;
            setState(UIGestureRecognizerStateFailed);
        }
        for (const auto& t : touches)
            if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
        lastCentroid_ = centroid();
        touchesBegan(touches, event);
        break;
    case UITouchPhaseMoved:
    case UITouchPhaseStationary:
        lastCentroid_ = centroid();
        touchesMoved(touches, event);
        break;
    case UITouchPhaseEnded:
    case UITouchPhaseCancelled:
        // Taken while the lifting touches are still tracked. The handler sees them too, so it can
        // count them and read their centroid; they are erased only after it returns.
        lastCentroid_ = centroid();
        if (phase == UITouchPhaseEnded) touchesEnded(touches, event);
        else touchesCancelled(touches, event);
        for (const auto& t : touches) touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
        break;
    }
    resetIfOver();
}

void UIGestureRecognizer::resetIfOver() {
    // With a finger still down the terminal state stays, so the rest of that touch sequence cannot
    // start the gesture again.
    if (touches_.empty() && isTerminal(state_)) reset();
}

bool UIGestureRecognizer::shouldBegin() {
    // The delegate can refuse first. After that a single view decides: the hit view of the first
    // touch that has one, or the recogniser's own view when no tracked touch has any, as when a
    // parked tap resumes after its finger has lifted.
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
    for (const auto& t : touches_)
        if (auto hit = t->view()) return hit->gestureRecognizerShouldBegin(*this);
    if (auto v = view()) return v->gestureRecognizerShouldBegin(*this);
    return true;
}

// Looks for a recogniser of the same touches that is already Began or Changed and may prevent this
// one. A rival that has Ended does not block.
bool UIGestureRecognizer::blockedByOthers() {
    for (const auto& t : touches_)
        for (const auto& weak : t->gestureRecognizers()) {
            auto other = weak.lock();
            if (!other || other.get() == this) continue;
            bool running =
                other->state_ == UIGestureRecognizerStateBegan || other->state_ == UIGestureRecognizerStateChanged;
            if (running && other->canPreventGestureRecognizer(*this) && !simultaneous(*this, *other)) return true;
        }
    return false;
}

void UIGestureRecognizer::excludeOthers() {
    // Gathered before any is failed, because failing one calls into its dependents and can run
    // their actions. The find() keeps a recogniser shared by two touches from being listed twice.
    std::vector<std::shared_ptr<UIGestureRecognizer>> losers;
    for (const auto& t : touches_)
        for (const auto& weak : t->gestureRecognizers()) {
            auto other = weak.lock();
            if (!other || other.get() == this) continue;
            if (other->state_ == UIGestureRecognizerStatePossible && canPreventGestureRecognizer(*other) &&
                !simultaneous(*this, *other) && std::find(losers.begin(), losers.end(), other) == losers.end())
                losers.push_back(other);
        }
    for (auto& loser : losers) loser->setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::cancelTouchesInView() {
    for (const auto& t : touches_) {
        // Views that were never given the touch get no cancel, and clearing the flag before the
        // call means the same touch is not cancelled twice.
        if (!t->deliveredToView_) continue;
        t->deliveredToView_ = false;
        if (auto v = t->view()) v->touchesCancelled({t}, nullptr);
    }
}

void UIGestureRecognizer::fireActions() {
    auto self = shared_from_this();
    // Iterates over a copy, so an action may add or remove actions while it runs.
    auto actions = actions_;
    for (const auto& a : actions)
        if (a.invoke) a.invoke(self);
}

void UIGestureRecognizer::setState(UIGestureRecognizerState s) {
    auto keep = shared_from_this();
    if (s == UIGestureRecognizerStateFailed) {
        // Failure is possible only from Possible. Handlers rely on this and report Failed without
        // checking whether the gesture has already ended.
        if (state_ != UIGestureRecognizerStatePossible) return;
        state_ = s;
        pendingState_ = UIGestureRecognizerStatePossible;
        // Copied because the callbacks can run actions that change the list.
        auto dependents = dependents_;
        for (auto& d : dependents)
            if (auto r = d.lock()) r->requiredFailed();
        resetIfOver();
        return;
    }
    if (state_ == UIGestureRecognizerStatePossible) {
        // Changed or Cancelled means nothing before the gesture has begun.
        if (s != UIGestureRecognizerStateBegan && s != UIGestureRecognizerStateEnded) return;
        // A required recogniser holds this one back while it is enabled, still Possible and busy:
        // touches down, a parked state of its own, or waiting between touches. An idle one does
        // not. The state is kept in pendingState_ and state_ stays Possible, so no action fires
        // yet.
        for (auto& weak : requiredToFail_)
            if (auto other = weak.lock();
                other && other->enabled_ && other->state_ == UIGestureRecognizerStatePossible &&
                (!other->touches_.empty() || other->pendingState_ != UIGestureRecognizerStatePossible ||
                 other->isWaiting())) {
                pendingState_ = s;
                return;
            }
        if (!shouldBegin() || blockedByOthers()) {
            setState(UIGestureRecognizerStateFailed);
            return;
        }
        excludeOthers();
        state_ = s;
        // The view hears of the cancellation before the actions run, so an action finds the view
        // already released from the touch.
        if (cancelsTouchesInView_) cancelTouchesInView();
        fireActions();
        auto dependents = dependents_;
        for (auto& d : dependents)
            if (auto r = d.lock()) r->requiredRecognized();
        resetIfOver();
        return;
    }
    if (isTerminal(state_)) return;
    // A gesture begins once; a running one accepts Changed, Ended and Cancelled, each of which
    // fires the actions.
    if (s == UIGestureRecognizerStateBegan) return;
    state_ = s;
    fireActions();
    resetIfOver();
}

void UIGestureRecognizer::requiredFailed() {
    if (pendingState_ == UIGestureRecognizerStatePossible) return;
    auto s = pendingState_;
    // Cleared first, then the state goes through setState() from the start. If this one requires A
    // and B and only A has failed while B still has a touch, it is simply parked again.
    pendingState_ = UIGestureRecognizerStatePossible;
    setState(s);
}

void UIGestureRecognizer::requiredRecognized() {
    // The recogniser this one waited on has won, so the parked state is dropped, not replayed.
    pendingState_ = UIGestureRecognizerStatePossible;
    if (state_ == UIGestureRecognizerStatePossible) {
        state_ = UIGestureRecognizerStateFailed;
        resetIfOver();
    }
}
