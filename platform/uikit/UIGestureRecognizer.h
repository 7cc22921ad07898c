// Gesture recognisers: tap, pan, pinch, rotation, long press and swipe.
//
// A recogniser is attached to a view; the window gives it the touches that
// begin in that view or its subviews before the view itself sees them.
// When one recognises (a discrete gesture ends, a continuous one begins),
// the delegate's gestureRecognizerShouldBegin and the hit view's are asked
// first; the other recognisers of those touches fail unless a delegate
// allows both at once; and with cancelsTouchesInView (the default) the view
// gets touchesCancelled and no more of those touches.
//
// Times (double-tap interval, long-press duration) are on the clock seam, so
// a test advances a VirtualClock instead of waiting.
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIResponderTargetAction.h"

#include <functional>
#include <memory>
#include <vector>

class UIView;
class UIGestureRecognizer;

enum UIGestureRecognizerState : long {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& /*recognizer*/) { return true; }
    virtual bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& /*recognizer*/,
                                                                        UIGestureRecognizer& /*other*/) {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& /*recognizer*/, UITouch& /*touch*/) {
        return true;
    }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = UITargetAction<UIGestureRecognizer>;

    UIGestureRecognizer() = default;
    // The block form; the recogniser is its sender.
    explicit UIGestureRecognizer(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> fn);
    template <typename T, typename Method>
    UIGestureRecognizer(const std::shared_ptr<T>& target, Method method) {
        addTargetAction(target, method);
    }
    virtual ~UIGestureRecognizer() = default;
    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

    template <typename T, typename Method>
    void addTargetAction(const std::shared_ptr<T>& target, Method method) {
        actions_.push_back(Action::make(target, method));
    }
    void addAction(Action action) { actions_.push_back(std::move(action)); }
    // A null target removes every action.
    template <typename T, typename Method>
    void removeTargetAction(const std::shared_ptr<T>& target, Method method) {
        removeActions(target.get(), Action::selectorKey(method));
    }
    void removeActions(const void* target, const std::string& selector);

    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const;
    bool isEnabled() const { return enabled_; }
    // Switching off a recogniser in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& delegate) { delegate_ = delegate; }
    // This one may only recognise once other has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    // The centroid of the recogniser's touches in view's coordinates.
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    CGPoint locationOfTouchInView(std::size_t index, const std::shared_ptr<UIView>& view) const;

    // Driven by the window.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // Back to Possible once every touch has ended or the gesture is over.
    virtual void reset();

    // Whether this recogniser could prevent the other one (and the other
    // way): the defaults say yes, so two recognisers of one touch exclude
    // each other unless a delegate allows both.
    virtual bool canPreventGestureRecognizer(const UIGestureRecognizer& /*other*/) const { return true; }

protected:
    // Moves the state and fires the actions where the device did (Began,
    // Changed, Ended/Recognized, Cancelled). Asks should-begin first when
    // leaving Possible; a refusal makes it Failed.
    void setState(UIGestureRecognizerState state);
    const UITouchSet& trackedTouches() const { return touches_; }
    // The window location of the centroid of the tracked touches (the last
    // one once they have all ended).
    CGPoint centroid() const;
    // A recogniser between its touches that may still recognise (a
    // multi-tap between taps): those that require it to fail wait for it.
    virtual bool isWaiting() const { return false; }

private:
    friend class UIView;
    friend class UIWindow;
    void attach(UIView* view) { view_ = view; }
    // The window's entry: tracks the touches, calls the touches method of
    // the phase, and resets once the gesture is over and its touches are up.
    void deliver(UITouchPhase phase, const UITouchSet& touches, UIEvent* event);
    bool shouldBegin();
    bool blockedByOthers();
    void excludeOthers();
    void cancelTouchesInView();
    void fireActions();
    void requiredFailed();
    void requiredRecognized();
    void resetIfOver();

    std::vector<Action> actions_;
    UIView* view_ = nullptr;  // cleared by the view when it goes or removes us
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> dependents_;  // those waiting on our failure
    UIGestureRecognizerState pendingState_ = UIGestureRecognizerStatePossible;
    UITouchSet touches_;
    CGPoint lastCentroid_{};
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesEnded_ = true;
};
