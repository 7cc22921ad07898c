// UITabBarController: a container showing one of its controllers above a
// tab bar. Selecting a tab swaps the shown child: the old one disappears,
// the new one appears (UIViewController.h's order, without animation). The
// tab bar hides while a controller above the root of the selected navigation
// stack has hidesBottomBarWhenPushed.
#pragma once

#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIViewController.h"

#include <limits>
#include <memory>
#include <vector>

class UITabBarController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(UITabBarController& /*tabBarController*/,
                                                            const std::shared_ptr<UIViewController>& /*controller*/) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(UITabBarController& /*tabBarController*/,
                                                         const std::shared_ptr<UIViewController>& /*controller*/) {}
};

class UITabBarController : public UIViewController, public UITabBarDelegate {
public:
    // The index of "nothing selected".
    static constexpr std::size_t kNoSelection = std::numeric_limits<std::size_t>::max();

    UITabBarController();
    ~UITabBarController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return controllers_; }
    // Selects the first tab (or keeps the selected controller when it is
    // still among them).
    virtual void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    void setViewControllersAnimated(std::vector<std::shared_ptr<UIViewController>> controllers, bool) {
        setViewControllers(std::move(controllers));
    }
    std::size_t selectedIndex() const { return selectedIndex_; }
    // An index past the tabs does nothing.
    virtual void setSelectedIndex(std::size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);

    const std::shared_ptr<UITabBar>& tabBar();
    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& delegate) { delegate_ = delegate; }

    // Called by navigation stacks inside when their top changes.
    void updateTabBarVisibility();

    void loadView() override;
    void tabBarDidSelectItem(UITabBar& tabBar, const std::shared_ptr<UITabBarItem>& item) override;
    bool shouldAutorotate() const override;
    unsigned long supportedInterfaceOrientations() const override;

private:
    friend class UITabBarContainerView;
    void showSelected(std::size_t old);
    void placeContent();
    CGRect contentFrame() const;

    std::vector<std::shared_ptr<UIViewController>> controllers_;
    std::size_t selectedIndex_ = kNoSelection;
    std::shared_ptr<UITabBar> tabBar_;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};
