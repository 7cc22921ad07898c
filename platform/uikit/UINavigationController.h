// UINavigationController: a stack of controllers, the top one shown, with
// a navigation bar (at the top, below the status bar) and a toolbar.
//
// The top controller's view fills the container's view, less the bars that
// show and that its edgesForExtendedLayout does not reach under.
// Push and pop run the lifecycle of the two controllers in the device's order:
//   push B over A: B viewDidLoad, A viewWillDisappear, B viewWillAppear
//                  (+ layout), A viewDidDisappear, B viewDidAppear
//   pop B to A:    B viewWillDisappear, A viewWillAppear (+ layout),
//                  B viewDidDisappear, A viewDidAppear
// then the delegate's didShowViewController. Animated ones end after
// kUITransitionDuration on the clock seam (UIViewController.h).
#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

class UINavigationBar;
class UIToolbar;
class UIPanGestureRecognizer;
class UIGestureRecognizer;
class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void
    navigationControllerWillShowViewControllerAnimated(UINavigationController& /*navigationController*/,
                                                       const std::shared_ptr<UIViewController>& /*viewController*/,
                                                       bool /*animated*/) {}
    virtual void
    navigationControllerDidShowViewControllerAnimated(UINavigationController& /*navigationController*/,
                                                      const std::shared_ptr<UIViewController>& /*viewController*/,
                                                      bool /*animated*/) {}
};

class UINavigationController : public UIViewController {
public:
    UINavigationController();
    // A new navigation controller (or subclass T) with root as its stack.
    template <typename T = UINavigationController>
    static std::shared_ptr<T> initWithRootViewController(const std::shared_ptr<UIViewController>& root) {
        auto controller = std::make_shared<T>();
        controller->setViewControllers({root});
        return controller;
    }
    ~UINavigationController() override;

    // Pushing a controller already in the stack, or null, is refused (logged).
    virtual void pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool animated);
    // The popped controller; null (nothing popped) at the root.
    virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // The controllers popped; empty (nothing done) for one not in the stack.
    std::vector<std::shared_ptr<UIViewController>>
    popToViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool animated);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return children_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    void setViewControllersAnimated(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top one, or what the top one presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    const std::shared_ptr<UINavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden);
    void setNavigationBarHiddenAnimated(bool hidden, bool) { setNavigationBarHidden(hidden); }
    const std::shared_ptr<UIToolbar>& toolbar();
    // Hidden by default, as on the device.
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden);
    void setToolbarHiddenAnimated(bool hidden, bool) { setToolbarHidden(hidden); }

    // A pan from the left edge that pops the top controller when it ends
    // past a third of the width; it never begins at the root.
    std::shared_ptr<UIGestureRecognizer> interactivePopGestureRecognizer();

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& delegate) { delegate_ = delegate; }

    void loadView() override;

protected:
    void appearanceTransitionEnded(bool appeared, bool animated) override;

private:
    friend class UIViewController;
    friend class UINavigationContainerView;
    void transition(std::vector<std::shared_ptr<UIViewController>> newStack, bool animated, bool isPush);
    void placeTop();
    CGRect contentFrame(const std::shared_ptr<UIViewController>& controller);
    void updateBars();
    void popGestureChanged(const std::shared_ptr<UIGestureRecognizer>& recognizer);

    std::shared_ptr<UINavigationBar> navigationBar_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::shared_ptr<UIPanGestureRecognizer> popGesture_;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
};
