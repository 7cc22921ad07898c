/*
 * Ties a root controller's appearance to the window being shown, and turns touches into calls on
 * gesture recognisers and views. The touch helpers wrap one touch in an event for sendEvent, which
 * fixes the touch's view and recognisers when it begins and uses them for its later phases.
 * Touches in progress and the last finished tap are kept between events. The window must be owned
 * by a shared_ptr, since showing it and sending events take shared references to it.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/dispatch/DispatchClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 45;
}  // namespace

UIWindow::UIWindow() : UIWindow(CGRectZero) {}

// The base class's setHidden is called by name, so the application is not told about a window
// still under construction.
UIWindow::UIWindow(CGRect frame) : UIView(frame) {
    // Windows start hidden, as on the device.
    UIView::setHidden(true);
}

UIWindow::~UIWindow() = default;

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    UIApplication::sharedApplication()->orderFront(sharedAs<UIWindow>());
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication()->makeKey(sharedAs<UIWindow>()); }

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

void UIWindow::setHidden(bool hidden) {
    bool wasHidden = isHidden();
    UIView::setHidden(hidden);
    // Setting the same state again must not repeat the application's notice or the root's
    // appearance calls.
    if (wasHidden == hidden) return;
    auto app = UIApplication::sharedApplication();
    if (hidden) {
        app->windowHidden(this);
        return;
    }
    auto self = sharedAs<UIWindow>();
    app->windowShown(self);
    // The root appears with its window.
    if (root_ && root_->view()->superview().get() == this) {
        // Layout runs between the two calls so that the root's layout callbacks fall between
        // viewWillAppear and viewDidAppear.
        root_->beginAppearanceTransition(true, false);
        layoutIfNeeded();
        root_->endAppearanceTransition();
    }
}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
    if (root_ == controller) return;
    // A presentation still running is completed first, so its did-calls and completion do not
    // arrive after the root has changed.
    UIViewController::finishRunningTransitions();
    auto old = root_;
    // In a hidden window the roots are swapped without appearance calls; the new root gets its own
    // from setHidden when the window is shown.
    bool visible = !isHidden();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    root_ = controller;
    if (!controller) return;
    // First access loads the view, so viewDidLoad comes before viewWillAppear.
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (visible) controller->beginAppearanceTransition(true, false);
    // Below anything already shown over the old root (alerts, overlays).
    insertSubviewAtIndex(view, 0);
    if (visible) {
        layoutIfNeeded();
        controller->endAppearanceTransition();
    }
    if (isKeyWindow()) UIApplication::sharedApplication()->updateInterfaceOrientation();
}

std::shared_ptr<UIViewController> UIWindow::topPresentedViewController() const {
    // Follows the chain of presentations: if the root presents A and A presents B, the answer is
    // B. A controller that reports itself as presented ends the walk, and without a root the
    // result is null.
    auto top = root_;
    while (top && top->presentedViewController() && top->presentedViewController() != top)
        top = top->presentedViewController();
    return top;
}

void UIWindow::beginTouch(const std::shared_ptr<UITouch>& touch) {
    double now = DispatchClock::now();
    CGPoint p = touch->windowLocation();
    // The interval runs from the last lift to this touch down. After a single tap lifted at 10.0
    // s, a touch at 10.3 s and 42 points away gets count 2; at 10.4 s it starts again at 1. A
    // negative lastTapTime_ means no earlier tap.
    bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
                  std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) <= kMultiTapDistance;
    touch->tapCount_ = repeat ? lastTapCount_ + 1 : 1;
    touch->window_ = sharedAs<UIWindow>();
    auto hit = hitTestWithEvent(convertPointFromView(p, nullptr), nullptr);
    touch->view_ = hit;
    touch->recognizers_.clear();
    touch->deliveredToView_ = hit != nullptr;
    // The recognisers of the hit view and of every ancestor, nearest first.
    for (auto v = hit; v; v = v->superview())
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            // A recogniser refused here is left off the touch's list, which is what sendEvent
            // delivers from.
            if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch)) continue;
            touch->recognizers_.push_back(r);
        }
}

void UIWindow::sendEvent(const std::shared_ptr<UIEvent>& event) {
    if (!event || UIApplication::sharedApplication()->isIgnoringInteractionEvents()) return;
    // A handler may drop the last outside reference to the window; this one keeps it alive until
    // the function returns.
    auto keep = shared_from_this();
    for (const auto& t : event->touches())
        if (t->phase() == UITouchPhaseBegan &&
            std::find(activeTouches_.begin(), activeTouches_.end(), t) == activeTouches_.end())
            activeTouches_.push_back(t);
    // An event made for one finger thus also learns of the others still down.
    for (const auto& t : activeTouches_) event->addOtherTouch(t);
    for (UITouchPhase phase :
         {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseStationary, UITouchPhaseEnded, UITouchPhaseCancelled}) {
        UITouchSet touches;
        for (const auto& t : event->touches())
            if (t->phase() == phase) touches.push_back(t);
        if (touches.empty()) continue;
        if (phase == UITouchPhaseBegan)
            for (const auto& t : touches) beginTouch(t);

        // The recognisers first, each with the touches it follows.
        std::vector<std::pair<std::shared_ptr<UIGestureRecognizer>, UITouchSet>> byRecognizer;
        // Touches are grouped so that two fingers followed by one recogniser arrive in a single
        // call. A recogniser that has since been destroyed is skipped.
        for (const auto& t : touches)
            for (const auto& weak : t->gestureRecognizers()) {
                auto r = weak.lock();
                if (!r) continue;
                auto it =
                    std::find_if(byRecognizer.begin(), byRecognizer.end(), [&](const auto& e) { return e.first == r; });
                if (it == byRecognizer.end()) byRecognizer.push_back({r, {t}});
                else it->second.push_back(t);
            }
        for (auto& [r, ts] : byRecognizer) r->deliver(phase, ts, event.get());

        // Then the views, unless a recogniser took the touches.
        std::vector<std::pair<std::shared_ptr<UIView>, UITouchSet>> byView;
        for (const auto& t : touches) {
            auto v = t->view();
            // Read after the recognisers have run, so a change they make to the flag already holds
            // for this phase.
            if (!v || !t->deliveredToView_) continue;
            auto it = std::find_if(byView.begin(), byView.end(), [&](const auto& e) { return e.first == v; });
            if (it == byView.end()) byView.push_back({v, {t}});
            else it->second.push_back(t);
        }
        for (auto& [v, ts] : byView) {
            switch (phase) {
            case UITouchPhaseBegan: v->touchesBegan(ts, event.get()); break;
            case UITouchPhaseMoved:
            case UITouchPhaseStationary: v->touchesMoved(ts, event.get()); break;
            case UITouchPhaseEnded: v->touchesEnded(ts, event.get()); break;
            case UITouchPhaseCancelled: v->touchesCancelled(ts, event.get()); break;
            }
        }
        if (phase == UITouchPhaseEnded)
            for (const auto& t : touches) {
                // Only an ended touch is remembered; a cancelled one neither starts nor extends a
                // run of taps. Keeping the count lets a third quick tap reach 3.
                lastTapTime_ = DispatchClock::now();
                lastTapPoint_ = t->windowLocation();
                lastTapCount_ = t->tapCount();
            }
    }
    // Finished touches leave the list only after every handler has run.
    std::erase_if(activeTouches_, [](const std::shared_ptr<UITouch>& t) {
        return t->phase() == UITouchPhaseEnded || t->phase() == UITouchPhaseCancelled;
    });
}

std::shared_ptr<UITouch> UIWindow::touchDown(CGPoint point) {
    auto touch = std::make_shared<UITouch>(sharedAs<UIWindow>(), point);
    sendEvent(std::make_shared<UIEvent>(UITouchSet{touch}));
    return touch;
}

void UIWindow::touchMove(const std::shared_ptr<UITouch>& touch, CGPoint point) {
    if (!touch) return;
    // No phase is set here, unlike in touchUp and touchCancel; sendEvent sorts the touch by the
    // phase it has after moveTo.
    touch->moveTo(point);
    sendEvent(std::make_shared<UIEvent>(UITouchSet{touch}));
}

void UIWindow::touchUp(const std::shared_ptr<UITouch>& touch) {
    if (!touch) return;
    touch->setPhase(UITouchPhaseEnded);
    sendEvent(std::make_shared<UIEvent>(UITouchSet{touch}));
}

void UIWindow::touchCancel(const std::shared_ptr<UITouch>& touch) {
    if (!touch) return;
    touch->setPhase(UITouchPhaseCancelled);
    sendEvent(std::make_shared<UIEvent>(UITouchSet{touch}));
}

// Both halves go through sendEvent, so two calls in quick succession at one point give the second
// a tap count of 2.
void UIWindow::tap(CGPoint point) { touchUp(touchDown(point)); }

std::shared_ptr<UIResponder> UIWindow::nextResponder() const { return UIApplication::sharedApplication(); }

std::string UIWindow::description() const {
    std::string d = UIView::description();
    // Cuts the first eight characters, the length of "<UIView:", and the closing bracket, so
    // "<UIView: x>" becomes "<UIWindow: x>". It depends on the base description keeping that form.
    return "<UIWindow:" + d.substr(8, d.size() - 9) + (isHidden() ? "; hidden" : "") + ">";
}
