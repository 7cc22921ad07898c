// The application's own tab bar controller: three navigation stacks above
// a 49-point bar with icons, titles and a coloured selection line; the bar
// hides whenever a screen is pushed.
#pragma once

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIViewController.h"

#include <cstdint>
#include <limits>
#include <vector>

class UIButton;
class UIImageView;
class UILabel;

inline constexpr std::uint64_t kTabNone = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

class CustomTabBarController : public UIViewController {
public:
    ~CustomTabBarController() override;

    void viewDidLoad() override;
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return viewControllers_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::uint64_t index);
    void selectedTabBarItem(const std::shared_ptr<UIButton>& button);
    void selectIndexone() { setSelectedIndex(0); }
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);

    void hiddentabbar(const NSNotification& notification);
    void showtabbar(const NSNotification& notification);
    void hiddenTabbar(bool hidden);

    float buttonW() const { return buttonW_; }
    const std::vector<std::string>& normalBackgroundImages() const { return normalImages_; }
    const std::vector<std::string>& highlightedBackgroundImages() const { return highlightedImages_; }
    const std::shared_ptr<UIView>& tabBarr() const { return tabBarr_; }
    const std::vector<std::shared_ptr<UIButton>>& barButtonArray() const { return barButtonArray_; }
    const std::vector<std::shared_ptr<UIImageView>>& tabBarImageViews() const { return tabBarImageViews_; }
    const std::vector<std::shared_ptr<UILabel>>& tabBarLabelViews() const { return tabBarLabelViews_; }
    const std::shared_ptr<UIView>& selectLine();

    // The tabs' titles and selection colours, in tab order.
    static const std::vector<std::string>& tabTitles();
    static std::shared_ptr<class UIColor> tabColor(std::size_t index);

private:
    std::vector<std::shared_ptr<UIViewController>> viewControllers_;
    std::uint64_t selectedIndex_ = kTabNone;
    float buttonW_ = 0;
    std::vector<std::string> normalImages_, highlightedImages_;
    std::shared_ptr<UIView> tabBarr_;
    std::vector<std::shared_ptr<UIButton>> tabBarButtons_, barButtonArray_;
    std::vector<std::shared_ptr<UIImageView>> tabBarImageViews_;
    std::vector<std::shared_ptr<UILabel>> tabBarLabelViews_;
    std::shared_ptr<UIView> selectLine_;
};
