/*
 * Shows one child screen at a time above a hand-built bar. setViewControllers stores the screens
 * and selects the first, which loads the view if needed and so builds the buttons from the number
 * of screens. Taps arrive through selectedTabBarItem and end in setSelectedIndex, which swaps the
 * child, slides the line and recolours the tab. The button, icon and label arrays share the index
 * of viewControllers_ but can be shorter. Notifications from the screens hide or show the bar and
 * resize the selected screen to match.
 */
#include "app/frame/CustomTabBarController.h"

#include "app/frame/BaseViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr CGFloat kBarHeight = 49;

// Takes channels from 0 to 255 and scales them to 0 to 1, so 51 becomes 0.2.
std::shared_ptr<UIColor> rgb(double r, double g, double b) {
    return UIColor::colorWithRedGreenBlueAlpha(r / 255.0, g / 255.0, b / 255.0, 1);
}

}  // namespace

const std::vector<std::string>& CustomTabBarController::tabTitles() {
    static const std::vector<std::string> titles{"推荐", "频道", "我的"};
    return titles;
}

std::shared_ptr<UIColor> CustomTabBarController::tabColor(std::size_t index) {
    switch (index) {
    case 0: return rgb(6, 131, 241);
    case 1: return rgb(156, 188, 17);
    default: return rgb(245, 74, 90);
    }
}

CustomTabBarController::~CustomTabBarController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

const std::shared_ptr<UIView>& CustomTabBarController::selectLine() {
    // Half a tab wide, so buttonW_ must be set before the first call or the line has no width;
    // viewDidLoad sees to that order.
    if (!selectLine_) selectLine_ = std::make_shared<UIView>(CGRectMake(0, 0, buttonW_ / 2, 5));
    return selectLine_;
}

void CustomTabBarController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    const CGFloat H = view()->bounds().size.height;
    barButtonArray_.clear();
    view()->setBackgroundColor(UIColor::groupTableViewBackgroundColor());
    setEdgesForExtendedLayout(0);

    // In a view 568 points high the bar starts at 519. The flexible top margin keeps it at the
    // bottom edge when the view changes height.
    tabBarr_ = std::make_shared<UIView>(CGRectMake(0, H - kBarHeight, W, kBarHeight));
    tabBarr_->setBackgroundColor(UIColor::whiteColor());
    tabBarr_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleWidth);
    view()->addSubview(tabBarr_);
    auto border = std::make_shared<UIView>(CGRectMake(0, 0, W, 0.5));
    border->setBackgroundColor(rgb(178, 178, 178));
    tabBarr_->addSubview(border);

    tabBarButtons_.clear();
    tabBarImageViews_.clear();
    tabBarLabelViews_.clear();
    const std::size_t count = viewControllers_.size();
    // A width already set is kept, and the count is tested to avoid dividing by zero. On a
    // 320-point screen three tabs get about 106.7 points each.
    if (buttonW_ == 0 && count > 0) buttonW_ = static_cast<float>(W / static_cast<CGFloat>(count));
    normalImages_ = {"icon_recomment_nomal_03", "icon_channel_nomal_03", "icon_mine_nomal_03"};
    highlightedImages_ = {"icon_recomment_selected_03", "icon_channel_selected_03", "icon_mine_selected_03"};

    auto self = sharedAs<CustomTabBarController>();
    // The smaller of the two counts decides: five screens still give three buttons, which also
    // keeps the index inside the image name lists.
    for (std::size_t i = 0; i < count && i < tabTitles().size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeSystem);
        // The tag is the tab's index, which selectedTabBarItem reads back.
        button->setTag(static_cast<long>(i));
        button->setFrame(CGRectMake(i * buttonW_, 0, buttonW_, kBarHeight));
        button->addTargetActionForControlEvents(self, &CustomTabBarController::selectedTabBarItem,
                                                UIControlEventTouchUpInside);
        tabBarr_->addSubview(button);

        auto icon = std::make_shared<UIImageView>(CGRectMake(0, 0, 26, 26));
        icon->setImage(UIImage::imageNamed(normalImages_[i]));
        icon->setContentMode(UIViewContentModeScaleAspectFit);
        icon->setUserInteractionEnabled(false);
        // Sits 6 points above the middle: 49 / 2 - 6 = 18.5, so the 26-point icon spans 5.5 to
        // 31.5 and the label begins at 31.5.
        icon->setCenter(CGPointMake(buttonW_ / 2, kBarHeight / 2 - 6));
        button->addSubview(icon);

        auto label = std::make_shared<UILabel>();
        label->setText(tabTitles()[i]);
        label->setFont(UIFont::systemFontOfSize(10));
        label->setTextColor(rgb(119, 119, 119));
        label->setTextAlignment(NSTextAlignmentCenter);
        // The label needs its fitted size first, since its width is used below to centre it under
        // the icon.
        label->sizeToFit();
        const CGRect iconFrame = icon->frame();
        const CGSize size = label->frame().size;
        label->setFrame(CGRectMake(iconFrame.origin.x + iconFrame.size.width / 2 - size.width / 2,
                                   iconFrame.origin.y + iconFrame.size.height, size.width, size.height));
        button->addSubview(label);

        tabBarButtons_.push_back(button);
        tabBarImageViews_.push_back(icon);
        tabBarLabelViews_.push_back(label);
        barButtonArray_.push_back(button);
    }
    tabBarr_->addSubview(selectLine());

    // No sender is given, so a notification from any screen is accepted.
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(self, &CustomTabBarController::hiddentabbar, kHideTabbarNotification, nullptr);
    center->addObserver(self, &CustomTabBarController::showtabbar, kShowTabbarNotification, nullptr);
}

void CustomTabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    viewControllers_ = std::move(controllers);
    // Without this reset, a leftover index of 0 would make setSelectedIndex(0) return at once as
    // already selected, and the new first screen would not be shown.
    selectedIndex_ = kTabNone;
    if (!viewControllers_.empty()) setSelectedIndex(0);
}

void CustomTabBarController::selectedTabBarItem(const std::shared_ptr<UIButton>& button) {
    if (button) setSelectedIndex(static_cast<std::uint64_t>(button->tag()));
}

std::shared_ptr<UIViewController> CustomTabBarController::selectedViewController() const {
    return selectedIndex_ < viewControllers_.size() ? viewControllers_[selectedIndex_] : nullptr;
}

void CustomTabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    for (std::size_t i = 0; i < viewControllers_.size(); ++i)
        if (viewControllers_[i] == controller) setSelectedIndex(i);
}

void CustomTabBarController::setSelectedIndex(std::uint64_t index) {
    // Choosing the current tab again or an index with no screen changes nothing.
    if (index == selectedIndex_ || index >= viewControllers_.size()) return;
    auto root = view();  // loads the bar on the first selection
    const CGRect bounds = root->bounds();
    const auto& next = viewControllers_[index];
    // On screen, the tabs' screens are told they appear and disappear as
    // they are switched (their roots enable the side menu's swipe then).
    const bool onScreen = root->window() != nullptr;
    // Holds the old screen itself, because selectedIndex_ changes before its transition is ended.
    const auto leaving = selectedIndex_ < viewControllers_.size() ? viewControllers_[selectedIndex_] : nullptr;
    if (onScreen && leaving) leaving->beginAppearanceTransition(false, false);
    addChildViewController(next);
    next->view()->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - kBarHeight));
    next->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(next->view());
    next->didMoveToParentViewController(sharedAs<UIViewController>());

    if (selectedIndex_ < viewControllers_.size()) {
        const auto& previous = viewControllers_[selectedIndex_];
        // Containment has a fixed order: a child is told of a null parent before it is removed,
        // just as the new one is told of its parent after it was added.
        previous->willMoveToParentViewController(nullptr);
        previous->view()->removeFromSuperview();
        previous->removeFromParentViewController();
        // A screen without a button has no icon or label to put back to grey.
        if (selectedIndex_ < tabBarImageViews_.size()) {
            tabBarImageViews_[selectedIndex_]->setImage(UIImage::imageNamed(normalImages_[selectedIndex_]));
            tabBarLabelViews_[selectedIndex_]->setTextColor(rgb(119, 119, 119));
        }
    }
    // Must come before the appearance calls: a screen's viewWillAppear may post the show or hide
    // notification, and its handler resizes selectedViewController(). With the old index it would
    // resize the screen that is leaving.
    selectedIndex_ = index;
    if (onScreen) {
        // Together with the begin call above, the screens hear will-disappear, will-appear,
        // did-disappear and did-appear, in that order. Each begin needs its matching end.
        next->beginAppearanceTransition(true, false);
        if (leaving) leaving->endAppearanceTransition();
        next->endAppearanceTransition();
    }
    // A screen beyond the last button is shown all the same, but the line stays where it is.
    if (index >= barButtonArray_.size()) return;
    // With tabs of about 106.7 points, the second tab's centre and so the line's centre lie at
    // 160.
    const CGFloat centerX = barButtonArray_[index]->center().x;
    std::weak_ptr<CustomTabBarController> weak = sharedAs<CustomTabBarController>();
    UIView::animateWithDurationAnimationsCompletion(
        // The line stands on the bar's top edge; the tab's screen, on top of
        // the bar, covers its upper half.
        0.2, [this, centerX] { selectLine()->setCenter(CGPointMake(centerX, 0)); },
        [weak, index](bool) {
            auto self = weak.lock();
            // A slide overtaken by a later switch leaves the colour to that one.
            if (!self || index != self->selectedIndex_) return;
            // Colours and highlighted images exist for indexes 0 to 2.
            if (index > 2 || index >= self->tabBarImageViews_.size()) return;
            self->selectLine()->setBackgroundColor(tabColor(index));
            self->tabBarLabelViews_[index]->setTextColor(tabColor(index));
            self->tabBarImageViews_[index]->setImage(UIImage::imageNamed(self->highlightedImages_[index]));
        });
}

void CustomTabBarController::hiddenTabbar(bool hidden) {
    tabBarr_->setHidden(hidden);
    if (auto selected = selectedViewController()) selected->view()->setFrame(view()->bounds());
}

// The bar vanishes at once, while the selected screen grows over its 49 points in 0.2 seconds. The
// animation holds that screen itself, so a tab switch meanwhile does not redirect it.
void CustomTabBarController::hiddentabbar(const NSNotification&) {
    if (!tabBarr_) return;
    tabBarr_->setHidden(true);
    auto selected = selectedViewController();
    if (!selected) return;
    const CGRect bounds = view()->bounds();
    UIView::animateWithDurationAnimations(0.2, [selected, bounds] {
        selected->view()->setFrame(bounds);
        selected->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    });
}

// The reverse of hiddentabbar: in a view 568 points high the selected screen shrinks to 519,
// leaving the bar uncovered.
void CustomTabBarController::showtabbar(const NSNotification&) {
    if (!tabBarr_) return;
    tabBarr_->setHidden(false);
    auto selected = selectedViewController();
    if (!selected) return;
    const CGRect bounds = view()->bounds();
    UIView::animateWithDurationAnimations(0.2, [selected, bounds] {
        selected->view()->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - kBarHeight));
    });
}
