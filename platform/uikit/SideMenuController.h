// SideMenuController: a container with a root controller in front and a
// left menu controller behind it. Opening the menu slides the root view to
// the right by leftViewShowWidth, uncovering the left view; closing slides
// it back.
//
// Every change of the root's offset goes through the root-view move block
// (given the root view and the offset); without one the root view's frame
// moves to that x. A horizontal pan anywhere on the container opens or
// closes the menu while needSwipeShowMenu is on: the offset follows the
// finger and, when it lifts, the menu opens when more than half of it
// shows, else closes. The animated operations take animationDuration on
// the clock seam, their end state in place at once.
//
// The left view joins the container (and appears, as a child controller)
// when the menu starts to open, and leaves it when the menu has closed.
#pragma once

#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>

class UIPanGestureRecognizer;

class SideMenuController : public UIViewController {
public:
    using RootViewMoveBlock = std::function<void(const std::shared_ptr<UIView>& rootView, CGFloat offset)>;

    SideMenuController();
    SideMenuController(std::shared_ptr<UIViewController> root, std::shared_ptr<UIViewController> left);
    ~SideMenuController() override;

    const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<UIViewController> root);
    const std::shared_ptr<UIViewController>& leftViewController() const { return left_; }
    void setLeftViewController(std::shared_ptr<UIViewController> left);

    CGFloat leftViewShowWidth() const { return leftViewShowWidth_; }
    void setLeftViewShowWidth(CGFloat width) { leftViewShowWidth_ = width; }
    const RootViewMoveBlock& rootViewMoveBlock() const { return moveBlock_; }
    void setRootViewMoveBlock(RootViewMoveBlock block) { moveBlock_ = std::move(block); }
    bool needSwipeShowMenu() const { return needSwipeShowMenu_; }
    void setNeedSwipeShowMenu(bool needs);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double duration) { animationDuration_ = duration; }

    // Opens the menu.
    void showLeftViewControllerAnimated(bool animated);
    // Closes the menu.
    void showRootViewControllerAnimated(bool animated);
    bool isLeftViewShown() const { return leftShown_; }
    // How far the root view is moved to the right now.
    CGFloat rootViewOffset() const { return offset_; }
    const std::shared_ptr<UIPanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    void loadView() override;
    void viewDidLoad() override;

private:
    class PanDelegate;
    void installRoot();
    void moveRootTo(CGFloat offset);
    void leftBeginsToShow(bool animated);
    void leftHasHidden();
    void panChanged(UIPanGestureRecognizer& pan);

    std::shared_ptr<UIViewController> root_;
    std::shared_ptr<UIViewController> left_;
    CGFloat leftViewShowWidth_ = 267;
    RootViewMoveBlock moveBlock_;
    bool needSwipeShowMenu_ = true;
    double animationDuration_ = 0.35;
    CGFloat offset_ = 0;
    CGFloat panStartOffset_ = 0;
    bool leftShown_ = false;
    bool leftInView_ = false;
    std::uint64_t moveGeneration_ = 0;  // the latest open or close
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<PanDelegate> panDelegate_;
};
