/*
 * Gives a tab's root screen its navigation items and the side menu swipe. Loading builds the menu
 * button from the sprite key and width passed to the constructor, and the AR button, whose tap
 * runs the base class's downLoadWonder. Each appearance then switches the menu swipe on.
 */
#include "app/frame/TabRootViewController.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/SpriteButton.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"

namespace {

// The AR button's picture; the bundle's stand-in drawing until it carries
// the real one.
std::shared_ptr<UIImage> arButtonImage() {
    if (auto image = UIImage::imageNamed("VR_san_img.jpg")) return image;
    return UIImage::imageNamed("nav_ar");
}

}  // namespace

void TabRootViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto menu = SpriteButton::button();
    menu->setFrame(CGRectMake(0, 0, menuWidth_, 29));
    menu->setKey(spriteKey_);
    // Kept as a member for menuItem(), which returns null until the view has loaded; arItem()
    // behaves the same.
    menuItem_ = std::make_shared<UIBarButtonItem>(menu);
    navigationItem().setLeftBarButtonItem(menuItem_);

    auto ar = UIButton::buttonWithType(UIButtonTypeCustom);
    ar->setFrame(CGRectMake(0, 0, 30, 30));
    ar->setImageForState(arButtonImage(), UIControlStateNormal);
    ar->addTargetActionForControlEvents(sharedAs<BaseViewController>(), &BaseViewController::downLoadWonder,
                                        UIControlEventTouchUpInside);
    arItem_ = std::make_shared<UIBarButtonItem>(ar);
    navigationItem().setRightBarButtonItem(arItem_);
}

void TabRootViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    // With another kind of delegate, or no side menu controller, the swipe setting is left alone.
    if (delegate && delegate->sideViewController()) delegate->sideViewController()->setNeedSwipeShowMenu(true);
}
