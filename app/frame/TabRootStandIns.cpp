/*
 * Gives the tab roots their two bar buttons and their titles. The buttons are built once when the
 * view loads, then laid straight into the navigation bar when a screen appears and taken out when
 * it leaves, because screens of one navigation controller share that bar. The bar items serve as
 * holders for the button views.
 */
#include "app/frame/TabRootStandIns.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/SpriteButton.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"

void TabRootStandIn::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto menu = SpriteButton::button();
    menu->setFrame(CGRectMake(0, 0, 22, 29));
    // Each root passes its own key, so their sprites are registered separately; the animation
    // starts here, before the button is in the bar.
    menu->setKey(spriteKey_);
    menuItem_ = std::make_shared<UIBarButtonItem>(menu);
    auto ar = UIButton::buttonWithType(UIButtonTypeCustom);
    ar->setFrame(CGRectMake(0, 0, 30, 30));
    ar->setImageForState(UIImage::imageNamed("nav_ar"), UIControlStateNormal);
    ar->addTargetActionForControlEvents(sharedAs<BaseViewController>(), &BaseViewController::downLoadWonder,
                                        UIControlEventTouchUpInside);
    arItem_ = std::make_shared<UIBarButtonItem>(ar);
}

void TabRootStandIn::viewWillAppear(bool animated) {
    // Without a navigation controller there is no bar, and the buttons are simply not placed.
    if (auto navigation = navigationController()) {
        const auto& bar = navigation->navigationBar();
        const CGRect bounds = bar->bounds();
        const auto& menu = menuItem_->customView();
        const auto& ar = arItem_->customView();
        // Both buttons are centred in height and stand 8 points from their edge. In a bar of 320
        // by 44 the menu's top is (44 - 29) / 2 = 7.5, and the AR button starts at x = 320 - 38 =
        // 282 and ends at 312.
        menu->setFrame(CGRectMake(8, (bounds.size.height - 29) / 2, 22, 29));
        ar->setFrame(CGRectMake(bounds.size.width - 38, (bounds.size.height - 30) / 2, 30, 30));
        // The flexible margin is on the inner side, so each button keeps its distance from its own
        // edge when the bar's width changes.
        menu->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin);
        ar->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
        bar->addSubview(menu);
        bar->addSubview(ar);
    }
    BaseViewController::viewWillAppear(animated);
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (delegate && delegate->sideViewController()) delegate->sideViewController()->setNeedSwipeShowMenu(true);
}

void TabRootStandIn::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    menuItem_->customView()->removeFromSuperview();
    arItem_->customView()->removeFromSuperview();
}

void RecommendRootVC::viewDidLoad() {
    TabRootStandIn::viewDidLoad();
    setTitle("推荐");
}

void ChanelRootVC::viewDidLoad() {
    TabRootStandIn::viewDidLoad();
    setTitle("频道");
}

void MineRootVC::viewDidLoad() {
    TabRootStandIn::viewDidLoad();
    setTitle("我的");
}

void DownSingleController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
}
