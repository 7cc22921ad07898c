// SideMenuController: sliding the root view, the menu's appearance and the pan.
#include "platform/uikit/SideMenuController.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cmath>

// Lets the pan begin only sideways, and only while swiping is on.
class SideMenuController::PanDelegate : public UIGestureRecognizerDelegate {
public:
    explicit PanDelegate(SideMenuController* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override {
        auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
        if (!owner_ || !pan || !owner_->needSwipeShowMenu_) return false;
        CGPoint t = pan->translationInView(nullptr);
        return std::fabs(t.x) > std::fabs(t.y);
    }
    SideMenuController* owner_;
};

SideMenuController::SideMenuController() : UIViewController() { panDelegate_ = std::make_shared<PanDelegate>(this); }

SideMenuController::SideMenuController(std::shared_ptr<UIViewController> root, std::shared_ptr<UIViewController> left)
    : SideMenuController() {
    root_ = std::move(root);
    left_ = std::move(left);
}

SideMenuController::~SideMenuController() {
    if (panDelegate_) panDelegate_->owner_ = nullptr;
}

void SideMenuController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
}

void SideMenuController::viewDidLoad() {
    pan_ = std::make_shared<UIPanGestureRecognizer>(
        [weak = std::weak_ptr<SideMenuController>(sharedAs<SideMenuController>())](
            const std::shared_ptr<UIGestureRecognizer>& recognizer) {
            auto self = weak.lock();
            auto* pan = dynamic_cast<UIPanGestureRecognizer*>(recognizer.get());
            if (self && pan) self->panChanged(*pan);
        });
    pan_->setDelegate(panDelegate_);
    view()->addGestureRecognizer(pan_);
    // The children were given before the view existed.
    if (root_) {
        auto root = std::move(root_);
        setRootViewController(std::move(root));
    }
    if (left_) {
        auto left = std::move(left_);
        setLeftViewController(std::move(left));
    }
}

void SideMenuController::setNeedSwipeShowMenu(bool needs) {
    // Asked by the pan's delegate as a pan begins; a pan under way runs to
    // its end. The menu's own screen sets the flag as it appears, which it
    // does as a pan begins: disabling the pan then would cancel it midway
    // and leave the root where the pan's first step put it.
    needSwipeShowMenu_ = needs;
}

void SideMenuController::setRootViewController(std::shared_ptr<UIViewController> root) {
    if (root == root_ && (!root || root->parentViewController().get() == this)) return;
    if (!isViewLoaded()) {
        root_ = std::move(root);
        return;
    }
    if (root_) {
        root_->willMoveToParentViewController(nullptr);
        if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
        root_->removeFromParentViewController();
    }
    root_ = std::move(root);
    installRoot();
}

void SideMenuController::installRoot() {
    if (!root_) return;
    addChildViewController(root_);
    auto rootView = root_->view();
    CGRect b = view()->bounds();
    rootView->setFrame(b);
    rootView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(rootView);
    root_->didMoveToParentViewController(sharedAs<UIViewController>());
    moveRootTo(offset_);
}

void SideMenuController::setLeftViewController(std::shared_ptr<UIViewController> left) {
    if (!isViewLoaded()) {
        left_ = std::move(left);
        return;
    }
    if (left_ && left_ != left) {
        left_->willMoveToParentViewController(nullptr);
        if (leftInView_ && left_->isViewLoaded()) left_->view()->removeFromSuperview();
        left_->removeFromParentViewController();
        leftInView_ = false;
    }
    left_ = std::move(left);
    if (!left_) return;
    addChildViewController(left_);
    left_->didMoveToParentViewController(sharedAs<UIViewController>());
    if (offset_ > 0) leftBeginsToShow(false);
}

void SideMenuController::moveRootTo(CGFloat offset) {
    offset_ = offset;
    if (!root_ || !root_->isViewLoaded()) return;
    auto rootView = root_->view();
    if (moveBlock_) {
        moveBlock_(rootView, offset);
    } else {
        CGRect f = rootView->frame();
        f.origin.x = offset;
        rootView->setFrame(f);
    }
}

// The left view goes behind the root view and appears.
void SideMenuController::leftBeginsToShow(bool animated) {
    if (!left_ || leftInView_) return;
    leftInView_ = true;
    auto leftView = left_->view();
    leftView->setFrame(view()->bounds());
    leftView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (root_ && root_->isViewLoaded() && root_->view()->superview() == view()) {
        view()->insertSubviewBelowSubview(leftView, root_->view());
    } else {
        view()->insertSubviewAtIndex(leftView, 0);
    }
    if (isVisible()) left_->beginAppearanceTransition(true, animated);
}

void SideMenuController::leftHasHidden() {
    if (!left_ || !leftInView_) return;
    leftInView_ = false;
    bool visible = isVisible();
    if (visible) left_->beginAppearanceTransition(false, false);
    left_->view()->removeFromSuperview();
    if (visible) left_->endAppearanceTransition();
}

void SideMenuController::showLeftViewControllerAnimated(bool animated) {
    view();  // loaded
    auto keep = sharedAs<SideMenuController>();
    bool appearing = !leftInView_;
    leftBeginsToShow(animated);
    leftShown_ = true;
    std::uint64_t generation = ++moveGeneration_;
    CGFloat width = leftViewShowWidth_;
    std::weak_ptr<SideMenuController> weak = keep;
    auto finish = [weak, generation, appearing](bool) {
        auto self = weak.lock();
        if (!self || self->moveGeneration_ != generation) return;
        if (appearing && self->left_ && self->isVisible()) self->left_->endAppearanceTransition();
    };
    if (!animated) {
        moveRootTo(width);
        finish(true);
        return;
    }
    UIView::animateWithDurationAnimationsCompletion(
        animationDuration_, [this, width] { moveRootTo(width); }, finish);
}

void SideMenuController::showRootViewControllerAnimated(bool animated) {
    view();
    auto keep = sharedAs<SideMenuController>();
    leftShown_ = false;
    std::uint64_t generation = ++moveGeneration_;
    std::weak_ptr<SideMenuController> weak = keep;
    auto finish = [weak, generation](bool) {
        auto self = weak.lock();
        if (!self || self->moveGeneration_ != generation) return;
        self->leftHasHidden();
    };
    if (!animated) {
        moveRootTo(0);
        finish(true);
        return;
    }
    UIView::animateWithDurationAnimationsCompletion(
        animationDuration_, [this] { moveRootTo(0); }, finish);
}

void SideMenuController::panChanged(UIPanGestureRecognizer& pan) {
    switch (pan.state()) {
    case UIGestureRecognizerStateBegan:
        panStartOffset_ = offset_;
        ++moveGeneration_;  // a running open or close no longer finishes
        leftBeginsToShow(false);
        [[fallthrough]];
    case UIGestureRecognizerStateChanged: {
        CGFloat offset = panStartOffset_ + pan.translationInView(view()).x;
        moveRootTo(std::clamp<CGFloat>(offset, 0, leftViewShowWidth_));
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        if (offset_ > leftViewShowWidth_ / 2) {
            if (left_ && isVisible() && !leftShown_) {
                // It began to appear with the pan; end that now it stays.
                leftShown_ = true;
                moveRootTo(leftViewShowWidth_);
                left_->endAppearanceTransition();
            } else {
                showLeftViewControllerAnimated(true);
            }
        } else {
            showRootViewControllerAnimated(true);
        }
        break;
    default: break;
    }
}
