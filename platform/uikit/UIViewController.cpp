/*
 * Runs a view controller's life: it makes the view on first use, steps it through appearing and
 * disappearing, presents and dismisses other controllers, and keeps the parent-child tree.
 * Presenting and dismissing send the "will" hooks first, then hand a closure to runTransition,
 * which runs it at once or from a timer; the closure sends the "did" hooks, settles the view tree
 * and calls the completion. Running transitions sit in one list shared by all controllers, and a
 * new presentation or dismissal first finishes them all. Parents and presenters hold their
 * controllers strongly, with weak links back. Presenting, dismissing and adding children need a
 * controller already owned by a shared_ptr.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/ScreenInFront.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

// Animated transitions still running, in the order they began.
struct RunningTransition {
    std::uint64_t id;
    // Kept so that a transition finished early can stop its timer.
    std::shared_ptr<NSTimer> timer;
    std::function<void()> finish;
};

std::deque<RunningTransition>& running() {
    static std::deque<RunningTransition> list;
    return list;
}

// Timers capture an id rather than a place in the list, because places shift as transitions end.
std::uint64_t nextTransitionId = 1;

void finishTransition(std::uint64_t id) {
    auto& list = running();
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& t) { return t.id == id; });
    // Already finished by the other route, the timer or finishRunningTransitions; this keeps a
    // finish from running twice.
    if (it == list.end()) return;
    // Moved out and erased before it runs, because finish may call code that begins or finishes
    // transitions and so changes the list.
    auto finish = std::move(it->finish);
    list.erase(it);
    if (finish) finish();
}

std::string nameOf(const UIViewController& controller) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<UIViewController: %p>", static_cast<const void*>(&controller));
    return buffer;
}

// True when the presenter is hidden by the presented view, so that it gets disappearance hooks and
// leaves the window. The style is read again at each stage, so it has to stay the same from
// presenting to the end of dismissal, or begin and end calls no longer pair up.
bool coversPresenter(UIModalPresentationStyle style) {
    return style != UIModalPresentationOverFullScreen && style != UIModalPresentationOverCurrentContext &&
           style != UIModalPresentationCustom;
}

}  // namespace

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    for (auto& child : children_) child->parent_.reset();
}

void UIViewController::finishRunningTransitions() {
    // Oldest first, until the list is empty: an animated transition begun by one of these finishes
    // is completed here too.
    while (!running().empty()) {
        auto& first = running().front();
        if (first.timer) first.timer->invalidate();
        finishTransition(first.id);
    }
}

// Without animation, finish has run by the time this returns. With it, the list owns finish, and
// whatever finish captured stays alive until the transition ends.
void UIViewController::runTransition(bool animated, std::function<void()> finish) {
    if (!animated) {
        if (finish) finish();
        return;
    }
    std::uint64_t id = nextTransitionId++;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        kUITransitionDuration, [id] { finishTransition(id); }, false);
    running().push_back({id, timer, std::move(finish)});
}

// Loads the view on first use. Called from inside loadView, it returns what has been set so far,
// which may be null.
std::shared_ptr<UIView> UIViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    // The old view is unlinked only if it still names this controller; another controller may have
    // taken it over since.
    if (view_ && view_->controller_.lock().get() == this) view_->controller_.reset();
    view_ = std::move(view);
    // weak_from_this().lock() gives null where shared_from_this() would throw, so a view can be
    // set before a shared_ptr owns the controller; its link is then empty.
    if (view_) view_->controller_ = std::static_pointer_cast<UIViewController>(weak_from_this().lock());
}

void UIViewController::loadView() { setView(std::make_shared<UIView>(UIScreen::mainScreen()->bounds())); }

void UIViewController::loadViewIfNeeded() {
    // loadingView_ stops a loadView that asks for view() from starting a second load inside the
    // first.
    if (view_ || loadingView_) return;
    loadingView_ = true;
    loadView();
    // A loadView override that sets nothing still ends with a plain view of the screen's size, so
    // view_ is not null below.
    if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen()->bounds()));
    // A view set before this controller had an owner gets its link now.
    if (view_->controller_.expired())
        view_->controller_ = std::static_pointer_cast<UIViewController>(weak_from_this().lock());
    loadingView_ = false;
    // Comes once per load, with view_ in place. After setView(nullptr) the next view() loads
    // afresh and calls this again.
    viewDidLoad();
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // The hooks may drop the last outside reference to this controller; keep holds it to the end
    // of the call. It is null, without harm, when no shared_ptr owns the controller.
    auto keep = weak_from_this().lock();
    if (isAppearing) {
        // A repeated begin in the same direction is ignored, but the opposite one takes over:
        // Appearing followed by begin(false) goes to Disappearing and viewWillDisappear, without
        // viewDidAppear in between.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        loadViewIfNeeded();
        // Set before the hook, so that a begin or end call made inside viewWillAppear sees the new
        // state.
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
        // One line per screen that comes into view; containers (navigation,
        // tabs, side menu) show a screen rather than being one, and a screen
        // that presented another over itself while it was to appear (the
        // recommend screen its guide) is covered before it shows.
        if (appearance_ == Appearance::Appearing && children_.empty()) logScreenShown(*this);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) forwardAppearanceToChildren(isAppearing, animated);
}

// Closes the transition opened by beginAppearanceTransition, using the animated flag stored there.
// With none open it does nothing, so a second end sends no second hook.
void UIViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    // Remembered apart from appearance_, because viewDidAppear or viewDidDisappear may already
    // begin the next transition.
    bool appeared;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
        appeared = true;
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
        appeared = false;
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) forwardEndAppearanceToChildren();
    appearanceTransitionEnded(appeared, appearanceAnimated_);
}

void UIViewController::forwardAppearanceToChildren(bool isAppearing, bool animated) {
    // A copy, since a child's hooks may add or remove children while the loop runs. Only children
    // whose loaded view is in this view's tree hear of it, so a container's unshown children stay
    // as they are.
    auto children = children_;
    for (auto& child : children)
        if (child->isViewLoaded() && view_ && child->view_->isDescendantOfView(view_))
            child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::forwardEndAppearanceToChildren() {
    auto children = children_;
    // Goes by the child's state, not its place in the view tree: a child whose view was taken out
    // since the begin still gets its matching end.
    for (auto& child : children)
        if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Disappearing)
            child->endAppearanceTransition();
}

void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem_.setTitle(title);
    // An item not made yet needs no update: tabBarItem() creates it with title_ as it stands then.
    if (tabBarItem_) tabBarItem_->setTitle(title);
}

void UIViewController::setToolbarItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    toolbarItems_ = std::move(items);
    // The bars are refreshed only while this controller is on top of the stack; otherwise the
    // items are just stored.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->updateBars();
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<UITabBarItem>(title_, nullptr);
    return tabBarItem_;
}

// Climbs parent links only. A controller presented on its own has no parent, so the climb stops
// there and does not reach its presenter.
std::shared_ptr<UIViewController> UIViewController::outermostAncestor() {
    auto top = std::static_pointer_cast<UIViewController>(shared_from_this());
    while (auto parent = top->parentViewController()) top = parent;
    return top;
}

void UIViewController::presentViewControllerAnimatedCompletion(const std::shared_ptr<UIViewController>& controller,
                                                               bool animated, std::function<void()> completion) {
    if (!controller) return;
    // Has to come before the checks: a dismissal still in its animation clears presented_ only
    // when it finishes, and would otherwise make this call fail.
    finishRunningTransitions();
    // The root of the container tree presents, whichever child was asked: for a screen in a
    // navigation controller in a tab bar controller, that is the tab bar controller.
    auto presenter = outermostAncestor();
    auto window = presenter->view_ ? presenter->view_->window() : nullptr;
    // This refusal and the two below report to stderr and return with no link changed; the
    // completion does not run.
    if (presenter->presented_) {
        std::fprintf(stderr, "Warning: Attempt to present %s on %s which is already presenting %s\n",
                     nameOf(*controller).c_str(), nameOf(*presenter).c_str(), nameOf(*presenter->presented_).c_str());
        return;
    }
    if (!window) {
        std::fprintf(stderr, "Warning: Attempt to present %s on %s whose view is not in the window hierarchy!\n",
                     nameOf(*controller).c_str(), nameOf(*presenter).c_str());
        return;
    }
    if (controller->presenting_.lock() || controller->parentViewController() || controller.get() == presenter.get()) {
        std::fprintf(stderr, "Warning: Attempt to present %s, which is already presented or a child\n",
                     nameOf(*controller).c_str());
        return;
    }
    // Linked before view() is called, so that viewDidLoad can already find its presenter.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->beingPresented_ = true;
    auto view = controller->view();
    // Sized before viewWillAppear, while the view joins the window only after that hook.
    view->setFrame(window->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bool covers = coversPresenter(controller->modalPresentationStyle());
    // The order of hooks is: presenter will disappear, presented will appear, then in
    // finishPresentation presented did appear, presenter did disappear.
    if (covers) presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->addSubview(view);
    view->layoutIfNeeded();
    runTransition(animated, [presenter, controller, animated, completion = std::move(completion)] {
        presenter->finishPresentation(controller, animated, completion);
    });
}

void UIViewController::finishPresentation(const std::shared_ptr<UIViewController>& presented, bool,
                                          std::function<void()> completion) {
    auto keep = shared_from_this();
    bool covers = coversPresenter(presented->modalPresentationStyle());
    presented->endAppearanceTransition();
    if (covers) {
        // Ends before the view is removed, so viewDidDisappear still finds the presenter's view in
        // the window.
        endAppearanceTransition();
        // The presenter's view leaves the window while covered.
        if (view_ && view_->window()) view_->removeFromSuperview();
    }
    presented->beingPresented_ = false;
    UIApplication::sharedApplication()->updateInterfaceOrientation();
    if (completion) completion();
}

void UIViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion) {
    finishRunningTransitions();
    std::shared_ptr<UIViewController> presenter;
    std::shared_ptr<UIViewController> presented;
    // The nearest controller upwards that presents something dismisses that; if there is none, the
    // outermost ancestor is itself dismissed by its presenter. When A presents B and B presents C,
    // B dismisses C, C dismisses itself, and A dismisses B, with C going first.
    for (auto p = std::static_pointer_cast<UIViewController>(shared_from_this()); p; p = p->parentViewController())
        if (p->presented_) {
            presenter = p;
            presented = p->presented_;
            break;
        }
    if (!presented) {
        presented = outermostAncestor();
        presenter = presented->presenting_.lock();
        if (!presenter) return;  // nothing to dismiss
    }
    // Anything the dismissed controller presents goes with it.
    if (presented->presented_) presented->dismissViewControllerAnimatedCompletion(false, {});
    // Read after the nested dismissal above: a controller covered by its own presentation is out
    // of the window until that dismissal puts its view back.
    auto window = presented->view_ ? presented->view_->window() : nullptr;
    bool covers = coversPresenter(presented->modalPresentationStyle());
    presented->beingDismissed_ = true;
    // The screen turns to what the controllers left showing allow before
    // they hear that they appear, so they lay out at the size they show at.
    UIApplication::sharedApplication()->updateInterfaceOrientation();
    presented->beginAppearanceTransition(false, animated);
    if (covers) {
        auto presenterView = presenter->view();
        // Goes in below the presented view, which stays in front until finishDismissal removes it.
        // The frame is set anew because the window may have changed size while this view was
        // outside it and got no autoresizing.
        if (window && presenterView->superview() == nullptr) {
            window->insertSubviewBelowSubview(presenterView, presented->view_);
            presenterView->setFrame(window->bounds());
        }
        presenter->beginAppearanceTransition(true, animated);
        presenterView->layoutIfNeeded();
    }
    runTransition(animated, [presenter, presented, animated, completion = std::move(completion)] {
        presenter->finishDismissal(presented, animated, completion);
    });
}

void UIViewController::finishDismissal(const std::shared_ptr<UIViewController>& presented, bool,
                                       std::function<void()> completion) {
    auto keep = shared_from_this();
    bool covers = coversPresenter(presented->modalPresentationStyle());
    // Removed before the end call, so viewDidDisappear finds the view without a superview, unlike
    // the presenter's in finishPresentation.
    if (presented->view_) presented->view_->removeFromSuperview();
    presented->endAppearanceTransition();
    if (covers) endAppearanceTransition();
    // Cleared after the end calls, so the did-appear and did-disappear hooks still see the link.
    // The caller's closure keeps presented alive for the lines below.
    presented_.reset();
    presented->presenting_.reset();
    presented->beingDismissed_ = false;
    UIApplication::sharedApplication()->updateInterfaceOrientation();
    // Runs last, with both links cleared, so the completion may present again at once, even the
    // same controller.
    if (completion) completion();
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    // Climbs the parents, so a screen inside a presented navigation controller finds that
    // controller's presenter.
    for (auto p = std::static_pointer_cast<const UIViewController>(shared_from_this()); p;
         p = p->parentViewController())
        if (auto presenting = p->presenting_.lock()) return presenting;
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    for (const UIViewController* p = this; p; p = p->parent_.lock().get())
        if (p->presented_) return p->presented_;
    return nullptr;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // Adding a present child again changes nothing, not even its place in the order.
    if (child->parentViewController() == self) return;
    if (child->parentViewController()) {
        // A child of another parent leaves it first, hearing will-move to null and, from the
        // removal, did-move to null.
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(self);
    children_.push_back(child);
    // The did-move call for the new parent is left to the caller, as UIKit's containment
    // convention has it.
    child->parent_ = self;
}

void UIViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference; without this the erase could destroy the
    // controller before parent_ and the hook are used.
    auto keep = shared_from_this();
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }), list.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not answer with itself; the nearest
    // one wins when they nest.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p)) return tab;
    return nullptr;
}

unsigned long UIViewController::supportedInterfaceOrientations() const {
    return UIScreen::mainScreen()->isPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskAllButUpsideDown;
}

void UIViewController::willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration) {
    // Only children with a view in the window are told, from a copy of the list, as their
    // overrides may change it. The two methods below do the same.
    auto children = children_;
    for (const auto& child : children)
        if (child->isViewLoaded() && child->view()->window())
            child->willRotateToInterfaceOrientationDuration(to, duration);
}

void UIViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation from) {
    auto children = children_;
    for (const auto& child : children)
        if (child->isViewLoaded() && child->view()->window()) child->didRotateFromInterfaceOrientation(from);
}

void UIViewController::viewWillTransitionToSizeWithTransitionCoordinator(
    CGSize size, const std::shared_ptr<UIViewControllerTransitionCoordinator>& coordinator) {
    auto children = children_;
    for (const auto& child : children)
        if (child->isViewLoaded() && child->view()->window())
            child->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
}

UIInterfaceOrientation UIViewController::interfaceOrientation() const {
    return UIApplication::sharedApplication()->statusBarOrientation();
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    // Skips the controller's own view, whose next responder is this controller; returning it would
    // make the chain loop. The parent comes in only when the view has no superview, and the
    // presenter, possibly null, only when there is no parent either.
    if (view_)
        if (auto super = view_->superview()) return super;
    if (auto parent = parent_.lock()) return parent;
    return presenting_.lock();
}
