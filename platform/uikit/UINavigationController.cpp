/*
 * Keeps a stack of view controllers in children_ and shows the view of the last one together with
 * a navigation bar and a toolbar. Push, pop and set calls build a complete new stack and hand it
 * to transition, which compares it with the old one, sends the first half of the callbacks and
 * swaps the views. The second half sits in a closure given to runTransition, and an earlier
 * closure still waiting is finished before a new change starts. Bar contents follow from the
 * current top through updateBars, and frames from placeTop, which also runs on each layout of the
 * container view.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cstdio>

// The navigation controller's own view: it places the bars and the top
// controller's view whenever it is laid out.
class UINavigationContainerView : public UIView {
public:
    UINavigationContainerView(CGRect frame, UINavigationController* owner) : UIView(frame), owner_(owner) {}
    void layoutSubviews() override {
        if (owner_) owner_->placeTop();
    }
    // A raw pointer back to the controller that holds this view. The view may be kept by others
    // and outlive the controller, so the controller's destructor clears it and layoutSubviews
    // tests it.
    UINavigationController* owner_;
};

namespace {

// The edge pan behind the interactive pop: never at the root.
class PopGestureRecognizer : public UIScreenEdgePanGestureRecognizer {
public:
    using UIScreenEdgePanGestureRecognizer::UIScreenEdgePanGestureRecognizer;
    // Weak, because the controller holds this recognizer in popGesture_ and a strong pointer would
    // keep both alive for ever.
    std::weak_ptr<UINavigationController> navigation;

protected:
    bool mayBeginAt(CGPoint start) const override {
        // The stack is looked at when a touch starts, so the recognizer can stay attached while
        // the stack shrinks to its root and grows again.
        auto nav = navigation.lock();
        return nav && nav->viewControllers().size() > 1 && UIScreenEdgePanGestureRecognizer::mayBeginAt(start);
    }
};

}  // namespace

UINavigationController::UINavigationController() = default;

UINavigationController::~UINavigationController() {
    if (auto* container = dynamic_cast<UINavigationContainerView*>(view_.get())) container->owner_ = nullptr;
    // The bar holds a plain pointer to the top controller's navigation item, which may go away
    // with the stack. Clearing it matters when someone else still holds the bar.
    if (navigationBar_) navigationBar_->setTopItem(nullptr, false);
}

void UINavigationController::loadView() {
    auto container = std::make_shared<UINavigationContainerView>(UIScreen::mainScreen()->bounds(), this);
    container->setBackgroundColor(nullptr);
    // The view is set before the rest because contentFrame, interactivePopGestureRecognizer and
    // updateBars below all depend on isViewLoaded and view_.
    setView(container);
    container->addSubview(navigationBar());
    container->addSubview(toolbar());
    if (auto top = topViewController()) {
        auto view = top->view();
        view->setFrame(contentFrame(top));
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container->insertSubviewBelowSubview(view, navigationBar());
    }
    // Called for its effect: it makes the recognizer if needed and attaches it to the view just
    // set.
    interactivePopGestureRecognizer();
    updateBars();
}

// Made on first use, so the bar can be styled before the view is loaded. The hidden flag is copied
// in because setNavigationBarHidden may be what asks for the bar first.
const std::shared_ptr<UINavigationBar>& UINavigationController::navigationBar() {
    if (!navigationBar_) {
        navigationBar_ = std::make_shared<UINavigationBar>(
            CGRect{{0, kUIStatusBarHeight}, {UIScreen::mainScreen()->bounds().size.width, kUINavigationBarHeight}});
        navigationBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        navigationBar_->setHidden(navigationBarHidden_);
    }
    return navigationBar_;
}

const std::shared_ptr<UIToolbar>& UINavigationController::toolbar() {
    if (!toolbar_) {
        toolbar_ = std::make_shared<UIToolbar>();
        toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        toolbar_->setHidden(toolbarHidden_);
    }
    return toolbar_;
}

std::shared_ptr<UIGestureRecognizer> UINavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_) {
        auto pop = std::make_shared<PopGestureRecognizer>();
        pop->navigation = std::static_pointer_cast<UINavigationController>(weak_from_this().lock());
        pop->setEdges(UIRectEdgeLeft);
        // The block holds a weak pointer, since controller, recognizer and block would otherwise
        // own each other in a ring.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        pop->addAction(UIGestureRecognizer::Action::block([weak](const auto& recognizer) {
            if (auto nav = std::static_pointer_cast<UINavigationController>(weak.lock()))
                nav->popGestureChanged(recognizer);
        }));
        popGesture_ = pop;
        if (isViewLoaded()) view_->addGestureRecognizer(popGesture_);
    }
    // Attaches a recognizer that was asked for before the view was loaded; loadView comes through
    // here again for that.
    if (isViewLoaded() && popGesture_->view() != view_) view_->addGestureRecognizer(popGesture_);
    return popGesture_;
}

// Acts once, when the pan ends; nothing moves with the finger. On a view 320 wide the limit is
// about 106.7 points, so a drag of 107 pops and one of 106 does nothing.
void UINavigationController::popGestureChanged(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (recognizer->state() != UIGestureRecognizerStateEnded) return;
    CGPoint t = popGesture_->translationInView(view_);
    if (t.x > view_->bounds().size.width / 3) popViewControllerAnimated(true);
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return children_.empty() ? nullptr : children_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    auto shown = top;
    // Follows the whole chain: if the top presents X and X presents Y, Y is returned. The test
    // inside ends the loop should a controller name itself as the one it presents.
    while (auto presented = shown->presentedViewController()) {
        if (presented == shown) break;
        shown = presented;
    }
    return shown;
}

void UINavigationController::pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller,
                                                        bool animated) {
    if (!controller) return;
    if (std::find(children_.begin(), children_.end(), controller) != children_.end()) {
        std::fprintf(stderr, "UINavigationController: a controller cannot be pushed twice\n");
        return;
    }
    if (std::dynamic_pointer_cast<UINavigationController>(controller)) {
        std::fprintf(stderr, "UINavigationController: pushing a navigation controller is not supported\n");
        return;
    }
    auto stack = children_;
    stack.push_back(controller);
    transition(std::move(stack), animated, true);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    // Finishing an earlier transition calls out to controllers and the delegate, which may change
    // the stack, so it happens before children_ is read.
    finishRunningTransitions();
    if (children_.size() <= 1) return nullptr;
    auto popped = children_.back();
    auto stack = children_;
    stack.pop_back();
    transition(std::move(stack), animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    finishRunningTransitions();
    if (children_.size() <= 1) return {};
    return popToViewControllerAnimated(children_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToViewControllerAnimated(const std::shared_ptr<UIViewController>& controller,
                                                    bool animated) {
    finishRunningTransitions();
    // With the stack A, B, C, D and B asked for, C and D are returned in that order and A, B
    // stays. Asking for the present top pops nothing.
    auto it = std::find(children_.begin(), children_.end(), controller);
    if (it == children_.end() || it + 1 == children_.end()) return {};
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, children_.end());
    std::vector<std::shared_ptr<UIViewController>> stack(children_.begin(), it + 1);
    transition(std::move(stack), animated, false);
    return popped;
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    setViewControllersAnimated(std::move(controllers), false);
}

void UINavigationController::setViewControllersAnimated(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                        bool animated) {
    // Nulls and repeats are dropped: a stack holds each controller once.
    std::vector<std::shared_ptr<UIViewController>> stack;
    // The first of several repeats keeps its place, so A, null, B, A becomes A, B. Navigation
    // controllers are left out too, as push refuses them. An empty result is allowed and leaves no
    // top.
    for (auto& c : controllers)
        if (c && std::find(stack.begin(), stack.end(), c) == stack.end() &&
            !std::dynamic_pointer_cast<UINavigationController>(c))
            stack.push_back(c);
    bool isPush = !stack.empty() && std::find(children_.begin(), children_.end(), stack.back()) == children_.end();
    transition(std::move(stack), animated, isPush);
}

void UINavigationController::transition(std::vector<std::shared_ptr<UIViewController>> newStack, bool animated, bool) {
    finishRunningTransitions();
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    auto oldTop = topViewController();
    auto newTop = newStack.empty() ? nullptr : newStack.back();

    // Children: the ones leaving hear of it now and are let go at the end.
    std::vector<std::shared_ptr<UIViewController>> leaving, arriving;
    // Compared by identity: going from A, B, C to A, D makes B and C leave and D arrive, while A
    // gets no parent callbacks.
    for (auto& c : children_)
        if (std::find(newStack.begin(), newStack.end(), c) == newStack.end()) leaving.push_back(c);
    for (auto& c : newStack)
        if (std::find(children_.begin(), children_.end(), c) == children_.end()) arriving.push_back(c);
    for (auto& c : leaving) c->willMoveToParentViewController(nullptr);
    for (auto& c : arriving) {
        // A controller that still has a parent is taken out of it first, so it is never listed as
        // the child of two.
        if (c->parentViewController()) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
        c->willMoveToParentViewController(self);
        c->parent_ = self;
        c->movingToParent_ = true;
    }
    for (auto& c : leaving) c->movingFromParent_ = true;
    // The new stack counts from here on, before any animation ends, so topViewController and the
    // bars already answer for it.
    children_ = newStack;

    bool visible = isViewLoaded() && view_->window() && isVisible();
    // False when only lower controllers change, as from A, B to C, B. Parent callbacks still run
    // then, but no view is swapped and no appearance callback is sent.
    bool changesTop = oldTop != newTop;
    if (changesTop && newTop && isViewLoaded()) {
        auto view = newTop->view();  // loads it
        if (auto d = delegate())
            d->navigationControllerWillShowViewControllerAnimated(*this, newTop, animated && visible);
        if (visible) {
            if (oldTop) oldTop->beginAppearanceTransition(false, animated);
            newTop->beginAppearanceTransition(true, animated);
        }
        // The frame is worked out after the appearance callbacks have begun, so a bar hidden or an
        // edge setting changed there is taken into account.
        view->setFrame(contentFrame(newTop));
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view_->insertSubviewBelowSubview(view, navigationBar());
        updateBars();
        view->layoutIfNeeded();
    } else if (changesTop && oldTop && visible) {
        // Reached only with an empty new stack, since being visible implies a loaded view; the old
        // top then disappears with nothing in its place.
        oldTop->beginAppearanceTransition(false, animated);
    }
    // Needed even when the top stays: going from B to A, B must give B a back button.
    if (isViewLoaded()) updateBars();

    // The strong self keeps the controller alive until the closure has run. The old and new tops
    // are captured because children_ no longer holds the ones that left.
    auto finish = [self, oldTop, newTop, leaving, arriving, visible, changesTop, animated] {
        if (changesTop && oldTop && oldTop->isViewLoaded() && oldTop->view()->superview() == self->view_)
            oldTop->view()->removeFromSuperview();
        if (visible && changesTop) {
            if (oldTop) oldTop->endAppearanceTransition();
            if (newTop) newTop->endAppearanceTransition();
        }
        for (auto& c : leaving) {
            // Still ours unless pushed somewhere else meanwhile.
            if (c->parent_.lock() == self) c->parent_.reset();
            c->movingFromParent_ = false;
            c->didMoveToParentViewController(nullptr);
        }
        for (auto& c : arriving) {
            c->movingToParent_ = false;
            c->didMoveToParentViewController(self);
        }
        // The callbacks above may have altered the stack or the items, so the bars are filled
        // again from the present top.
        self->updateBars();
        if (visible && changesTop && newTop)
            if (auto d = self->delegate())
                d->navigationControllerDidShowViewControllerAnimated(*self, newTop, animated);
        if (auto tab = self->tabBarController()) tab->updateTabBarVisibility();
    };
    runTransition(visible && animated && changesTop, std::move(finish));
}

// Covers stacks changed while off screen, for which the closure in transition sends no did-show
// call.
void UINavigationController::appearanceTransitionEnded(bool appeared, bool animated) {
    // Showing the stack shows its top, as far as the delegate can tell.
    if (!appeared) return;
    if (auto top = topViewController())
        if (auto d = delegate()) d->navigationControllerDidShowViewControllerAnimated(*this, top, animated);
}

// In a 320 by 568 view with both bars shown, the navigation bar ending at 64 and no extended
// edges, the result starts at 64 and is 568 - 44 - 64 = 460 high. With all edges extended it is
// the whole bounds. A view too short for its bars gets height 0.
CGRect UINavigationController::contentFrame(const std::shared_ptr<UIViewController>& controller) {
    CGRect b = isViewLoaded() ? view_->bounds() : UIScreen::mainScreen()->bounds();
    unsigned edges = controller ? controller->edgesForExtendedLayout() : UIRectEdgeAll;
    CGFloat top = 0, bottom = b.size.height;
    if (!navigationBarHidden_ && !(edges & UIRectEdgeTop)) top = CGRectGetMaxY(navigationBar()->frame());
    if (!toolbarHidden_ && !(edges & UIRectEdgeBottom)) bottom -= kUIToolbarHeight;
    return {{0, top}, {b.size.width, std::max(0.0, bottom - top)}};
}

void UINavigationController::placeTop() {
    if (!isViewLoaded()) return;
    CGRect b = view_->bounds();
    CGFloat barTop = UIApplication::sharedApplication()->isStatusBarHidden() ? 0 : kUIStatusBarHeight;
    // The bars are placed before the content, because contentFrame reads the lower edge of the
    // navigation bar: 64 below a status bar, 44 without one.
    navigationBar()->setFrame({{0, barTop}, {b.size.width, kUINavigationBarHeight}});
    toolbar()->setFrame({{0, b.size.height - kUIToolbarHeight}, {b.size.width, kUIToolbarHeight}});
    // isViewLoaded is asked before view(), which would load the view merely to place it.
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view_)
        top->view()->setFrame(contentFrame(top));
}

void UINavigationController::updateBars() {
    auto top = topViewController();
    auto& bar = navigationBar();
    bar->setHidden(navigationBarHidden_);
    bar->setTopItem(top ? &top->navigationItem() : nullptr, children_.size() > 1);
    auto& tools = toolbar();
    tools->setHidden(toolbarHidden_);
    tools->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<UIBarButtonItem>>{});
    if (isViewLoaded()) {
        // A newly inserted content view must not cover the bars, and placeTop comes last because
        // it depends on the hidden flags and the current top.
        view_->bringSubviewToFront(bar);
        view_->bringSubviewToFront(tools);
        placeTop();
    }
}

void UINavigationController::setNavigationBarHidden(bool hidden) {
    // contentFrame goes by this flag and not by the bar's own hidden state, so it is set before
    // placeTop. Without a loaded view placeTop does nothing and loadView applies the flag later.
    navigationBarHidden_ = hidden;
    navigationBar()->setHidden(hidden);
    placeTop();
}

void UINavigationController::setToolbarHidden(bool hidden) {
    toolbarHidden_ = hidden;
    toolbar()->setHidden(hidden);
    placeTop();
}
