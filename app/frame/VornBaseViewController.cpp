/*
 * Builds a screen out of a self-drawn bar on top and a content view filling the rest. The bar
 * comes first, since the back button is attached to it and the content view is measured from its
 * lower edge. The back button and the escape action both end in returnMenu, which runs whatever
 * callback returnBack_ holds at that moment, so replacing the callback needs no new button.
 */
#include "app/frame/VornBaseViewController.h"

#include "app/frame/VornNavitationBar.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr CGFloat kBarTitleFontSize = 20;

// Before system 7 the status bar was not part of the screen's view.
CGFloat barTop() {
    // Only the leading number counts: "6.1.3" reads as 6.1 and gives 0, "9.3.5" reads as 9.3 and
    // gives the status bar's height.
    return NSString::doubleValue(UIDevice::currentDevice()->systemVersion()) < 7 ? 0 : kUIStatusBarHeight;
}

}  // namespace

void VornBaseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setEdgesForExtendedLayout(0);
}

void VornBaseViewController::setNavgationBarTitleGoBack(const std::string& title, std::function<void()> goBack) {
    setNavgationBarNew(title);
    setNavgationGoBack(std::move(goBack));
    setUpContentView();
}

void VornBaseViewController::setNavgationBarNew(const std::string& title) {
    // A second call keeps the first bar together with its title.
    if (bar_) return;
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    bar_ = VornNavitationBar::initWithFrameWithTitleWithTitleColorWithFont(
        CGRectMake(0, barTop(), width, kVornNavitationBarHeight), title, UIColor::blackColor(),
        UIFont::systemFontOfSize(kBarTitleFontSize));
    bar_->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(bar_);
}

void VornBaseViewController::setNavgationGoBack(std::function<void()> goBack) {
    returnBack_ = std::move(goBack);
    auto back = UIButton::buttonWithType(UIButtonTypeCustom);
    // Only the size lasts: setLeftButton centres the button vertically and moves its left edge to
    // 20.
    back->setFrame(CGRectMake(5, 1, 50, 50));
    back->setImageForState(UIImage::imageNamed("ic_common_back_btn"), UIControlStateNormal);
    back->addTargetActionForControlEvents(sharedAs<VornBaseViewController>(), &VornBaseViewController::returnMenu,
                                          UIControlEventTouchUpInside);
    if (bar_) bar_->setLeftButton(back);
}

void VornBaseViewController::setUpContentView() {
    // Made once: a second content view over the first would cover its controls.
    if (contentView_) return;
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // With the bar at y 0 on a 480-high screen, top is 52.5 and the content view gets 427.5;
    // without a bar it takes the whole screen.
    const CGFloat top = bar_ ? bar_->frame().origin.y + bar_->frame().size.height : 0;
    contentView_ = std::make_shared<UIView>(CGRectMake(0, top, screen.width, screen.height - top));
    contentView_->setBackgroundColor(UIColor::clearColor());
    if (bar_) view()->insertSubviewBelowSubview(contentView_, bar_);
    else view()->addSubview(contentView_);
}

void VornBaseViewController::setStatusBarColorBackgroundColor(std::shared_ptr<UIColor> statusBarColor,
                                                              std::shared_ptr<UIColor> backgroundColor) {
    view()->setBackgroundColor(statusBarColor);
    if (bar_) bar_->setBackgroundColor(statusBarColor);
    if (contentView_) contentView_->setBackgroundColor(std::move(backgroundColor));
}

void VornBaseViewController::receiveKeyboard() {
    if (contentView_) contentView_->endEditing(true);
}

bool VornBaseViewController::accessibilityPerformEscape() {
    // False tells the caller that nothing was handled here.
    if (!returnBack_) return false;
    returnMenu();
    return true;
}

void VornBaseViewController::returnMenu() {
    // A copy: the block may close the screen and replace returnBack.
    if (auto block = returnBack_) block();
}
