/*
 * Keeps the child controllers, the selected index and the bar's items in step. A tap comes in
 * through tabBarDidSelectItem, which asks the delegate and then calls setSelectedIndex; that marks
 * the bar item and has showSelected swap the child views. Until the view is loaded only the index
 * and the bar change, and loadView later inserts the chosen child. Frames are settled in
 * placeContent, which also runs on each layout of the container view.
 */
#include "platform/uikit/UITabBarController.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

// The tab bar controller's own view: it places the bar and the selected
// controller's view whenever it is laid out.
class UITabBarContainerView : public UIView {
public:
    UITabBarContainerView(CGRect frame, UITabBarController* owner) : UIView(frame), owner_(owner) {}
    void layoutSubviews() override {
        if (owner_) owner_->placeContent();
    }
    // A plain pointer that owns nothing; the controller's destructor clears it.
    UITabBarController* owner_;
};

UITabBarController::UITabBarController() = default;

UITabBarController::~UITabBarController() {
    // Someone else may still hold the container view, and a layout after this point must not reach
    // the destroyed controller.
    if (auto* container = dynamic_cast<UITabBarContainerView*>(view_.get())) container->owner_ = nullptr;
}

// Makes the bar on first use and not in the constructor, where weak_from_this() is still empty and
// the bar would get no delegate. Controllers and a selection set before then are copied into it.
const std::shared_ptr<UITabBar>& UITabBarController::tabBar() {
    if (!tabBar_) {
        tabBar_ = std::make_shared<UITabBar>();
        tabBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        tabBar_->setDelegate(std::static_pointer_cast<UITabBarController>(weak_from_this().lock()));
        std::vector<std::shared_ptr<UITabBarItem>> items;
        for (auto& c : controllers_) items.push_back(c->tabBarItem());
        tabBar_->setItems(items);
        if (selectedIndex_ < items.size()) tabBar_->setSelectedItem(items[selectedIndex_]);
    }
    return tabBar_;
}

void UITabBarController::loadView() {
    auto container = std::make_shared<UITabBarContainerView>(UIScreen::mainScreen()->bounds(), this);
    // Must come before placeContent, which works on view_ and compares superviews with it.
    setView(container);
    container->addSubview(tabBar());
    if (auto selected = selectedViewController()) {
        auto view = selected->view();
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 puts the child's view beneath the bar.
        container->insertSubviewAtIndex(view, 0);
    }
    placeContent();
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    // Throws unless a shared_ptr already owns this controller, so a constructor cannot call this
    // method.
    auto self = std::static_pointer_cast<UITabBarController>(shared_from_this());
    // Read before controllers_ is replaced, since the index counts in the old list.
    auto oldSelected = selectedViewController();
    std::vector<std::shared_ptr<UIViewController>> list;
    // Nulls and repeats are dropped and the first place counts: {a, null, b, a} becomes {a, b}.
    for (auto& c : controllers)
        if (c && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    for (auto& c : controllers_)
        if (std::find(list.begin(), list.end(), c) == list.end()) {
            // Only the controller on show gets the disappearance calls around the removal; a view
            // that is merely still attached is just taken out.
            if (c == oldSelected && isVisible()) {
                c->beginAppearanceTransition(false, false);
                if (c->isViewLoaded()) c->view()->removeFromSuperview();
                c->endAppearanceTransition();
            } else if (c->isViewLoaded() && c->view()->superview() == view_) {
                c->view()->removeFromSuperview();
            }
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
    // Controllers that stay are already children and hear nothing about the move.
    for (auto& c : list)
        if (c->parentViewController() != self) {
            addChildViewController(c);
            c->didMoveToParentViewController(self);
        }
    controllers_ = list;
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& c : controllers_) items.push_back(c->tabBarItem());
    tabBar()->setItems(items);

    auto kept = std::find(controllers_.begin(), controllers_.end(), oldSelected);
    if (oldSelected && kept != controllers_.end()) {
        // The kept controller may have moved: with b selected, going from {a, b} to {c, a, b}
        // turns index 1 into 2. Its view stays in place, so nothing is swapped.
        selectedIndex_ = std::size_t(kept - controllers_.begin());
        tabBar()->setSelectedItem(items[selectedIndex_]);
        return;
    }
    // Without this reset, an old index of 0 would make setSelectedIndex(0) return early and the
    // new first tab would not be shown. It also tells showSelected that there is no old child to
    // remove.
    selectedIndex_ = kNoSelection;
    if (!controllers_.empty()) setSelectedIndex(0);
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    return selectedIndex_ < controllers_.size() ? controllers_[selectedIndex_] : nullptr;
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(std::size_t(it - controllers_.begin()));
}

void UITabBarController::setSelectedIndex(std::size_t index) {
    if (index >= controllers_.size() || index == selectedIndex_) return;
    std::size_t old = selectedIndex_;
    selectedIndex_ = index;
    tabBar()->setSelectedItem(controllers_[index]->tabBarItem());
    showSelected(old);
}

void UITabBarController::showSelected(std::size_t old) {
    if (!isViewLoaded()) return;  // loadView shows the selected one
    // kNoSelection is larger than any list, so it gives null here.
    auto oldVC = old < controllers_.size() ? controllers_[old] : nullptr;
    auto newVC = selectedViewController();
    bool visible = isVisible();
    if (newVC) newVC->view();  // loaded before the appearance calls, as for a push
    if (visible) {
        // Both children begin before the views are swapped and end after it, so each sees the
        // change inside its own transition.
        if (oldVC) oldVC->beginAppearanceTransition(false, false);
        if (newVC) newVC->beginAppearanceTransition(true, false);
    }
    // A view that has meanwhile been moved under another parent is left there.
    if (oldVC && oldVC->isViewLoaded() && oldVC->view()->superview() == view_) oldVC->view()->removeFromSuperview();
    if (newVC) {
        auto view = newVC->view();
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view_->insertSubviewAtIndex(view, 0);
        // Sets the child's frame for the bar's new state, so the layout that follows already uses
        // the final size.
        updateTabBarVisibility();
        view->layoutIfNeeded();
    }
    if (visible) {
        if (oldVC) oldVC->endAppearanceTransition();
        if (newVC) newVC->endAppearanceTransition();
    }
}

void UITabBarController::updateTabBarVisibility() {
    bool hide = false;
    // The whole stack counts, not just its top: a flagged controller in the middle keeps the bar
    // hidden under an unflagged one. The first controller's own flag is ignored.
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController()))
        for (auto& c : nav->viewControllers())
            if (c->hidesBottomBarWhenPushed() && c != nav->viewControllers().front()) hide = true;
    tabBar()->setHidden(hide);
    placeContent();
}

CGRect UITabBarController::contentFrame() const {
    CGRect b = view_ ? view_->bounds() : UIScreen::mainScreen()->bounds();
    // A view 568 high leaves 519 for the child while the bar shows, and all 568 while it is
    // hidden.
    if (tabBar_ && !tabBar_->isHidden()) b.size.height = std::max(0.0, b.size.height - kUITabBarHeight);
    return b;
}

void UITabBarController::placeContent() {
    if (!isViewLoaded()) return;
    CGRect b = view_->bounds();
    tabBar()->setFrame({{0, b.size.height - kUITabBarHeight}, {b.size.width, kUITabBarHeight}});
    view_->bringSubviewToFront(tabBar());
    if (auto selected = selectedViewController();
        selected && selected->isViewLoaded() && selected->view()->superview() == view_)
        selected->view()->setFrame(contentFrame());
}

void UITabBarController::tabBarDidSelectItem(UITabBar&, const std::shared_ptr<UITabBarItem>& item) {
    auto it =
        std::find_if(controllers_.begin(), controllers_.end(), [&](const auto& c) { return c->tabBarItem() == item; });
    if (it == controllers_.end()) return;
    auto controller = *it;
    auto d = delegate();
    // The bar marked the tapped item before calling here, which is why a refusal has to set the
    // old one again.
    if (d && !d->tabBarControllerShouldSelectViewController(*this, controller)) {
        // Refused: the bar goes back to the tab that shows.
        if (auto selected = selectedViewController()) tabBar()->setSelectedItem(selected->tabBarItem());
        return;
    }
    setSelectedIndex(std::size_t(it - controllers_.begin()));
    // Also sent when the tapped tab was already selected, since setSelectedIndex then simply
    // returns.
    if (d) d->tabBarControllerDidSelectViewController(*this, controller);
}

// The selected child decides, and the base class answers only when there is none.
bool UITabBarController::shouldAutorotate() const {
    auto selected = selectedViewController();
    return selected ? selected->shouldAutorotate() : UIViewController::shouldAutorotate();
}

unsigned long UITabBarController::supportedInterfaceOrientations() const {
    auto selected = selectedViewController();
    return selected ? selected->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}
