// UIViewController: a screen's controller, its view's lifecycle, modal
// presentation and child controllers.
//
// The view is made on first access: loadView (a plain view of the main
// screen's bounds unless overridden), then viewDidLoad. Appearance follows
// the device's order:
//
//   viewWillAppear, viewWillLayoutSubviews, viewDidLayoutSubviews, viewDidAppear
//   viewWillDisappear, viewDidDisappear
//
// and reaches the child controllers whose views are inside this one's
// (containers decide which of their children show).
//
// Transitions (present, dismiss, and the navigation controller's push and
// pop) make their changes and will-calls at once; a non-animated one also
// finishes at once, an animated one finishes (did-calls, completion) after
// kUITransitionDuration on the clock seam. Starting a transition while
// another is running finishes the running one first.
//
// Presenting: the outermost ancestor of the receiver presents; the
// presented view fills the window over the presenter's, and the presenter's
// view leaves the window when the presentation has finished. Order:
//   present: presented viewDidLoad, presenter viewWillDisappear, presented
//            viewWillAppear (+ layout), presented viewDidAppear, presenter
//            viewDidDisappear, completion
//   dismiss: presented viewWillDisappear, presenter viewWillAppear (+ layout),
//            presented viewDidDisappear, presenter viewDidAppear, completion
// Presenting from a controller that is already presenting, or whose view is
// in no window, is refused with a log line, as on the device.
#pragma once

#include "platform/uikit/UIApplicationOrientation.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewControllerTransitionCoordinator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UINavigationController;
class UITabBarController;
class UITabBarItem;

inline constexpr double kUITransitionDuration = 0.35;

enum UIModalTransitionStyle : long {
    UIModalTransitionStyleCoverVertical = 0,
    UIModalTransitionStyleFlipHorizontal = 1,
    UIModalTransitionStyleCrossDissolve = 2,
    UIModalTransitionStylePartialCurl = 3,
};

enum UIModalPresentationStyle : long {
    UIModalPresentationFullScreen = 0,
    UIModalPresentationPageSheet = 1,
    UIModalPresentationFormSheet = 2,
    UIModalPresentationCurrentContext = 3,
    UIModalPresentationCustom = 4,
    UIModalPresentationOverFullScreen = 5,
    UIModalPresentationOverCurrentContext = 6,
};

class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;

    // The view, loaded on first access.
    std::shared_ptr<UIView> view();
    void setView(std::shared_ptr<UIView> view);
    bool isViewLoaded() const { return view_ != nullptr; }
    // Makes the view; the default is a plain view of the screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Appearance driving, for containers (and the window): the will-call
    // now, the did-call at the end. Repeated calls in the same direction do
    // nothing.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Whether the view is in the window and has appeared.
    bool isVisible() const { return appearance_ == Appearance::Appeared; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // Title and bar items.
    const std::string& title() const { return title_; }
    // Also the navigation item's title, as on the device.
    virtual void setTitle(const std::string& title);
    UINavigationItem& navigationItem() { return navigationItem_; }
    const std::vector<std::shared_ptr<UIBarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    void setToolbarItemsAnimated(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
        setToolbarItems(std::move(items));
    }
    // Made on first access with the controller's title.
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }

    // Modal presentation.
    void presentViewControllerAnimatedCompletion(const std::shared_ptr<UIViewController>& controller, bool animated,
                                                 std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents
    // nothing, this controller from its presenter.
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion = {});
    // The controller that presented this one or its nearest presented ancestor.
    std::shared_ptr<UIViewController> presentingViewController() const;
    // What this controller, or its nearest ancestor, presents.
    std::shared_ptr<UIViewController> presentedViewController() const;
    UIModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { modalTransitionStyle_ = style; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // Children.
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    // Calls willMoveToParentViewController on the child; the caller calls
    // didMoveToParentViewController, as on the device.
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    // Calls didMoveToParentViewController(null); the caller has called
    // willMoveToParentViewController(null).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>& /*parent*/) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>& /*parent*/) {}
    // Whether appearance calls reach the children by themselves.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // The nearest navigation / tab bar controller among the ancestors.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

    // Orientation answers.
    virtual bool shouldAutorotate() const { return true; }
    // The default: all but upside down on phones, all on pads.
    virtual unsigned long supportedInterfaceOrientations() const;
    virtual UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const {
        return UIInterfaceOrientationPortrait;
    }
    UIInterfaceOrientation interfaceOrientation() const;
    // Told before the interface turns (the screen's bounds and
    // interfaceOrientation still the old ones) and after it has turned. A
    // controller passes both on to its children whose views are in a window.
    virtual void willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration);
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation from);
    // Systems 8 and later also tell, before the will-rotate call, the size
    // the view will have and the turn through a coordinator; passed on to
    // the children as the rotation calls are.
    virtual void viewWillTransitionToSizeWithTransitionCoordinator(
        CGSize size, const std::shared_ptr<UIViewControllerTransitionCoordinator>& coordinator);

    // Layout hints.
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsScrollInsets_ = a; }
    bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool b) { includesOpaqueBars_ = b; }
    virtual long preferredStatusBarStyle() const { return 0; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // Editing (the Edit button's state of list screens).
    bool isEditing() const { return editing_; }
    virtual void setEditingAnimated(bool editing, bool /*animated*/) { editing_ = editing; }

    std::shared_ptr<UIResponder> nextResponder() const override;

    // Finishes any running animated transition at once (tests, and a new
    // transition).
    static void finishRunningTransitions();

protected:
    // Called at the end of each appearance transition, after viewDidAppear
    // or viewDidDisappear (containers tell their delegates here).
    virtual void appearanceTransitionEnded(bool /*appeared*/, bool /*animated*/) {}
    // For containers: what shows of this controller's children.
    void forwardAppearanceToChildren(bool isAppearing, bool animated);
    void forwardEndAppearanceToChildren();
    // A transition that ends after kUITransitionDuration when animated, at
    // once otherwise (finishing any running one first).
    static void runTransition(bool animated, std::function<void()> finish);

private:
    friend class UIView;
    friend class UIWindow;
    friend class UINavigationController;
    friend class UITabBarController;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void loadViewIfNeeded();
    void finishPresentation(const std::shared_ptr<UIViewController>& presented, bool animated,
                            std::function<void()> completion);
    void finishDismissal(const std::shared_ptr<UIViewController>& presented, bool animated,
                         std::function<void()> completion);
    std::shared_ptr<UIViewController> outermostAncestor();

    std::shared_ptr<UIView> view_;
    bool loadingView_ = false;
    std::string title_;
    UINavigationItem navigationItem_;
    std::vector<std::shared_ptr<UIBarButtonItem>> toolbarItems_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    std::weak_ptr<UIViewController> parent_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    UIModalTransitionStyle modalTransitionStyle_ = UIModalTransitionStyleCoverVertical;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationFullScreen;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = 15;  // UIRectEdgeAll
    bool adjustsScrollInsets_ = true;
    bool includesOpaqueBars_ = false;
    bool editing_ = false;
};
