/*
 * Builds the member tab: a header with photo, name or sign-in buttons above a three-section table
 * whose rows push other screens. The header's controls report a number through one confirm
 * callback, which the controller turns into the photo action or the sign-in screen. viewWillAppear
 * fits the header to the sign-in state whenever the screen comes up. Two notifications switch
 * hasNewNessage_, and the reload that follows puts the red dot on the messages row or takes it
 * off. Rows that need an account raise an alert whose answer opens the sign-in screen from the tab
 * bar.
 */
#include "app/account/MineRootVC.h"

#include "app/account/InputFields.h"
#include "app/account/MessagesScreen.h"
#include "app/account/PersonalLists.h"
#include "app/account/RegisterLoginRootViewController.h"
#include "app/account/SettingsViewController.h"
#include "app/account/VIPVC.h"
#include "app/browse/WebViewers.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/TabRootViewController.h"
#include "app/service/MRUserInfo.h"
#include "app/service/UIKitCategories.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr const char* kTextFont = "FZLanTingHeiS-R-GB";

// Layout numbers are written for a screen 320 wide and multiplied by this. At a width of 375 the
// factor is 1.171875, so a row of 44 becomes 51.5625 high.
CGFloat screenScale() { return UIScreen::mainScreen()->bounds().size.width / 320; }

// Null when the application's delegate is missing or of another class, so the result has to be
// checked.
std::shared_ptr<AppDelegate> appDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
}

void setCentreY(const std::shared_ptr<UIView>& view, CGFloat y) { view->setCenter(CGPointMake(view->center().x, y)); }

}  // namespace

// The delegate hears the answer under the given tag: button 0 is the cancel button, button 1 is
// "登录". MineRootVC uses tag 0 and acts on button 1.
void showSignInAlert(const std::shared_ptr<UIAlertViewDelegate>& delegate, long tag) {
    auto alert = std::make_shared<UIAlertView>("提示", "为了您更好的使用，请先登录", delegate, "取消",
                                               std::vector<std::string>{"登录"});
    alert->setTag(tag);
    alert->show();
}

// Type 0 is what the header's "登录" button leads to, 1 what "注册" leads to. Without a tab bar
// controller the call does nothing.
void presentSignInFromTabBar(unsigned long type) {
    auto delegate = appDelegate();
    if (!delegate || !delegate->tabbarVC()) return;
    delegate->tabbarVC()->presentViewControllerAnimatedCompletion(
        RegisterLoginRootViewController::registerLoginRootViewControllerType(type), true);
}

// PersonageView

PersonageView::PersonageView(CGRect frame) : UIImageView(frame) {
    // An image view ignores touches by default, and its subviews with it; the photo and the two
    // buttons would not react without this.
    setUserInteractionEnabled(true);
    setImage(UIImage::imageNamed("member_head_background"));
    setBackgroundColor(accountRGB(6, 131, 240));
}

// Built and added on the first call, then returned as it is. The other controls of the header are
// placed from this button's frame, so asking for one of them also creates the photo.
const std::shared_ptr<UIButton>& PersonageView::iconBtn() {
    if (iconBtn_) return iconBtn_;
    const CGFloat s = screenScale();
    iconBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    iconBtn_->setFrame(CGRectMake(0, 20 * s, 62 * s, 62 * s));
    // The frame's x of 0 is a stand-by: the button is centred across the header here and keeps its
    // y.
    iconBtn_->setCenter(CGPointMake(bounds().size.width / 2, iconBtn_->center().y));
    iconBtn_->setBackgroundColor(UIColor::lightGrayColor());
    // Half of the 62·s side, which makes the button a circle; masksToBounds cuts the picture to
    // it.
    iconBtn_->layer()->setCornerRadius(31 * s);
    iconBtn_->layer()->setMasksToBounds(true);
    iconBtn_->setImageForState(UIImage::imageNamed("img_header_photo_unlogin"), UIControlStateNormal);
    iconBtn_->addTargetActionForControlEvents(sharedAs<PersonageView>(), &PersonageView::pictureEvetn,
                                              UIControlEventTouchUpInside);
    addSubview(iconBtn_);
    return iconBtn_;
}

// Starts at (20 + 62 + 10)·s = 92·s, the same height as the two sign-in buttons. viewWillAppear
// shows either the name or the buttons.
const std::shared_ptr<UILabel>& PersonageView::nameLabel() {
    if (nameLabel_) return nameLabel_;
    const CGFloat s = screenScale();
    const CGRect photo = iconBtn()->frame();
    nameLabel_ = std::make_shared<UILabel>(
        CGRectMake(0, photo.origin.y + photo.size.height + 10 * s, bounds().size.width, 14 * s));
    nameLabel_->setTextAlignment(NSTextAlignmentCenter);
    nameLabel_->setFont(TextFont::fontNameSize(kTextFont, 13));
    addSubview(nameLabel_);
    return nameLabel_;
}

const std::shared_ptr<UIButton>& PersonageView::loginBtn() {
    if (loginBtn_) return loginBtn_;
    const CGFloat s = screenScale();
    // The label spans the full width at the same height, so it is added first and lies beneath the
    // button.
    nameLabel();
    const CGRect photo = iconBtn()->frame();
    loginBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    loginBtn_->setFrame(CGRectMake(0, photo.origin.y + photo.size.height + 10 * s, 45 * s, 20 * s));
    // Places the pair around the photo's middle. On a screen 320 wide the centre is 160, so "登录"
    // covers 111.5 to 156.5 and "注册", 15 further on, 171.5 to 216.5.
    loginBtn_->setCenter(CGPointMake(iconBtn()->center().x - 26 * s, loginBtn_->center().y));
    loginBtn_->setTitleForState("登录", UIControlStateNormal);
    loginBtn_->titleLabel()->setFont(TextFont::fontNameSize(kTextFont, 11));
    loginBtn_->setTitleColorForState(accountRGB(79, 79, 79), UIControlStateNormal);
    loginBtn_->layer()->setBorderWidth(1);
    loginBtn_->layer()->setBorderColor(accountRGB(196, 197, 198));
    loginBtn_->layer()->setCornerRadius(5);
    // The tag is what loginEvent passes to confirm: MineRootVC opens type 0 for 1000 and type 1
    // for the 1001 of the other button.
    loginBtn_->setTag(1000);
    loginBtn_->addTargetActionForControlEvents(sharedAs<PersonageView>(), &PersonageView::loginEvent,
                                               UIControlEventTouchUpInside);
    addSubview(loginBtn_);
    return loginBtn_;
}

const std::shared_ptr<UIButton>& PersonageView::registerBtn() {
    if (registerBtn_) return registerBtn_;
    const CGFloat s = screenScale();
    // Taken from the sign-in button's frame, which is created by this call if it does not exist
    // yet.
    const CGRect login = loginBtn()->frame();
    const CGRect photo = iconBtn()->frame();
    registerBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    registerBtn_->setFrame(CGRectMake(login.origin.x + login.size.width + 15 * s,
                                      photo.origin.y + photo.size.height + 10 * s, 45 * s, 20 * s));
    registerBtn_->setTitleForState("注册", UIControlStateNormal);
    registerBtn_->titleLabel()->setFont(TextFont::fontNameSize(kTextFont, 11));
    registerBtn_->setBackgroundColor(accountRGB(196, 197, 198));
    registerBtn_->layer()->setCornerRadius(5);
    registerBtn_->setTag(1001);
    registerBtn_->addTargetActionForControlEvents(sharedAs<PersonageView>(), &PersonageView::loginEvent,
                                                  UIControlEventTouchUpInside);
    addSubview(registerBtn_);
    return registerBtn_;
}

void PersonageView::pictureEvetn() {
    // 1 means the photo. It must differ from the button tags 1000 and 1001, because they go
    // through the same callback.
    if (confirm) confirm(1);
}

void PersonageView::loginEvent(const std::shared_ptr<UIControl>& sender) {
    if (confirm && sender) confirm(sender->tag());
}

// MineCell

MineCell::MineCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    const CGFloat s = screenScale();
    // The places of icon and title are provisional; set() lays both out again once the row has its
    // content. The line stays as set here.
    iconImg_ = std::make_shared<UIImageView>(CGRectMake(15, 20, 13, 13));
    contentView()->addSubview(iconImg_);
    designationL_ = std::make_shared<UILabel>(CGRectMake(15 + 13 + 10, 11, 100, 30));
    designationL_->setFont(TextFont::fontNameSize(kTextFont, 11));
    contentView()->addSubview(designationL_);
    // Half a point high and ending exactly at 44·s, the row height that
    // tableViewHeightForRowAtIndexPath returns.
    line_ = std::make_shared<UIView>(CGRectMake(0, 44 * s - 0.5, UIScreen::mainScreen()->bounds().size.width, 0.5));
    line_->setBackgroundColor(accountRGB(221, 221, 221));
    contentView()->addSubview(line_);
}

// Call it after the image and text are set, as both sizes depend on them.
void MineCell::set() {
    const CGFloat s = screenScale();
    placeRowIconAndTitle(*iconImg_, *designationL_, s);
    designationL_->sizeToFit();
    // sizeToFit changes the title's height and thereby its centre, so the title is moved back to
    // 22·s, the middle of a 44·s row.
    setCentreY(designationL_, 22 * s);
}

// NewMsgNotifiView

NewMsgNotifiView::NewMsgNotifiView(CGRect frame) : UIView(frame) {
    layer()->setMasksToBounds(true);
    layer()->setCornerRadius(6);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(UIColor::redColor());
    setBackgroundColor(UIColor::redColor());
}

// MineRootVC

MineRootVC::~MineRootVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void MineRootVC::viewDidLoad() {
    // The tab root's menu button (key "mine") and AR button.
    MineTabRoot::viewDidLoad();
    setTitle("我的");

    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    myTabeleV_ = std::make_shared<UITableView>(CGRectMake(0, 0, W, view()->bounds().size.height - 49 - 64));
    myTabeleV_->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    myTabeleV_->setDelegate(sharedAs<MineRootVC>());
    myTabeleV_->setDataSource(sharedAs<MineRootVC>());
    myTabeleV_->setBackgroundColor(accountRGB(244, 244, 244));
    myTabeleV_->setSeparatorInset(UIEdgeInsetsMake(0, 0, 0, 0));
    // personageV() creates the header with its controls here, before viewWillAppear fills them.
    myTabeleV_->setTableHeaderView(personageV());
    view()->addSubview(myTabeleV_);

    // Names and icons belong together by position, and the row count comes from the names. Other
    // methods also rely on the order: row 5 is the shop, open without signing in, and row 6 the
    // messages, which carry the red dot. A new row has to be added to both lists, and those
    // numbers adjusted if it goes before them.
    nameArray_ = {"稍后观看", "我的收藏", "我的下载", "播放记录", "我的关注", "Velora VR眼镜购买", "我的消息"};
    imgArrayl_ = {"img_watch_later", "img_my_collection", "img_my_download", "img_play_record",
                  "img_my_focus",    "shop_icon",         "img_my_message"};
    myTabeleV_->reloadData();

    auto center = NSNotificationCenter::defaultCenter();
    auto self = sharedAs<MineRootVC>();
    // "NoNewMessage" is posted by NewsViewController after a successful load. The destructor ends
    // both registrations.
    center->addObserver(self, &MineRootVC::messageNoti, "HasNewMessage", nullptr);
    center->addObserver(self, &MineRootVC::readMessageNoti, "NoNewMessage", nullptr);
}

void MineRootVC::viewWillAppear(bool animated) {
    // With the side menu's swipe enabled.
    MineTabRoot::viewWillAppear(animated);
    // Brings the tab bar back after a row of the middle section hid it.
    NSNotificationCenter::defaultCenter()->postNotificationName(kShowTabbarNotification, nullptr);
    auto header = personageV();
    auto user = MRUserInfo::sharedMRUserInfo();
    auto placeholder = UIImage::imageNamed("img_header_photo_unlogin");
    // Checked at each appearance, not once at loading, because the user may have signed in or out
    // on another screen meanwhile. Both branches set the same controls, so nothing of the former
    // state remains visible.
    if (user->isAreadyLoggin()) {
        header->loginBtn()->setHidden(true);
        header->registerBtn()->setHidden(true);
        header->nameLabel()->setHidden(false);
        header->nameLabel()->setText(user->nickname());
        setImageWithURLForStatePlaceholderImage(header->iconBtn(), user->photo(), UIControlStateNormal, placeholder);
        header->iconBtn()->setUserInteractionEnabled(true);
    } else {
        header->nameLabel()->setHidden(true);
        header->loginBtn()->setHidden(false);
        header->registerBtn()->setHidden(false);
        header->iconBtn()->setImageForState(placeholder, UIControlStateNormal);
        // Signed out, the photo does not react; the way in is through the two buttons.
        header->iconBtn()->setUserInteractionEnabled(false);
    }
}

// Creates the header on the first call and adds its controls at once, so that they exist before
// the table shows it.
const std::shared_ptr<PersonageView>& MineRootVC::personageV() {
    if (!personageV_) {
        personageV_ =
            std::make_shared<PersonageView>(CGRectMake(0, 0, view()->bounds().size.width, 128 * screenScale()));
        personageV_->iconBtn();
        personageV_->nameLabel();
        personageV_->loginBtn();
        personageV_->registerBtn();
        // The header keeps the callback and the controller keeps the header; a strong pointer here
        // would stop both from being released.
        std::weak_ptr<MineRootVC> weak = sharedAs<MineRootVC>();
        personageV_->confirm = [weak](long value) {
            auto self = weak.lock();
            if (!self) return;
            // Whatever is not 1 is a button tag and goes on to loginEvent.
            if (value == 1) self->pictureEvetn();
            else self->loginEvent(value);
        };
    }
    return personageV_;
}

void MineRootVC::messageNoti(const NSNotification&) {
    hasNewNessage_ = true;
    // The dot is not touched here: the reload makes tableViewCellForRowAtIndexPath read the flag
    // again and place or remove it.
    myTabeleV_->reloadData();
}

void MineRootVC::readMessageNoti(const NSNotification&) {
    hasNewNessage_ = false;
    myTabeleV_->reloadData();
}

// Tag 1000 opens type 0, other tags type 1.
void MineRootVC::loginEvent(long tag) {
    presentViewControllerAnimatedCompletion(
        RegisterLoginRootViewController::registerLoginRootViewControllerType(tag == 1000 ? 0 : 1), true);
}

void MineRootVC::photoPicked(const std::shared_ptr<UIImage>& image) {
    auto button = personageV()->iconBtn();
    button->setSelected(true);
    button->setBackgroundImageForState(image, UIControlStateNormal);
    button->setBackgroundImageForState(image, UIControlStateSelected);
}

long MineRootVC::numberOfSectionsInTableView(UITableView&) { return 3; }

long MineRootVC::tableViewNumberOfRowsInSection(UITableView&, long section) {
    // The first and the last section hold one fixed row each, the middle one the named rows.
    return section == 1 ? static_cast<long>(nameArray_.size()) : 1;
}

CGFloat MineRootVC::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 44 * screenScale(); }

// Leaves a gap of 10 below the first two sections and none below the last.
CGFloat MineRootVC::tableViewHeightForFooterInSection(UITableView&, long section) { return section == 2 ? 0 : 10; }

std::shared_ptr<UITableViewCell> MineRootVC::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                            const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MineCell>(tableView.dequeueReusableCellWithIdentifier("ContentCell"));
    if (!cell) {
        cell = std::make_shared<MineCell>(UITableViewCellStyleDefault, "ContentCell");
        cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
    }
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSeparatorInset(UIEdgeInsetsMake(0, 0, 0, 0));
    // Title and icon are chosen by section: two fixed rows, and the lists of viewDidLoad for the
    // middle one.
    std::string title, icon;
    if (indexPath.section() == 0) {
        title = "会员中心";
        icon = "img_vip_center";
    } else if (indexPath.section() == 2) {
        title = "设置";
        icon = "img_setting";
    } else {
        title = nameArray_[indexPath.row()];
        icon = imgArrayl_[indexPath.row()];
    }
    cell->designationL()->setText(title);
    cell->iconImg()->setImage(UIImage::imageNamed(icon));
    const bool shop = indexPath.section() == 1 && indexPath.row() == 5;
    // Black is set explicitly too, since a reused cell could still have the blue of the shop row.
    cell->designationL()->setTextColor(shop ? UIColor::blueColor() : UIColor::blackColor());

    const bool messages = indexPath.section() == 1 && indexPath.row() == 6;
    // A reused cell may carry the dot of another row.
    if (badgeView_ && badgeView_->superview() == cell->contentView() && !messages) {
        badgeView_->removeFromSuperview();
    }
    if (messages) {
        if (hasNewNessage_) {
            if (!badgeView_) {
                badgeView_ = std::make_shared<UIView>(
                    CGRectMake(view()->bounds().size.width - 40, 22 * screenScale() - 5, 10, 10));
                badgeView_->layer()->setCornerRadius(5);
                badgeView_->setBackgroundColor(UIColor::redColor());
            }
            // One dot view serves the whole table. addSubview takes it out of its former cell when
            // the messages row comes in another one, and the check spares a row that already has
            // it.
            if (badgeView_->superview() != cell->contentView()) cell->contentView()->addSubview(badgeView_);
        } else if (badgeView_) {
            // Once the messages are read the dot is dropped altogether; the next "HasNewMessage"
            // leads to a new one.
            badgeView_->setHidden(true);
            badgeView_->removeFromSuperview();
            badgeView_.reset();
        }
    }
    // Comes last because the layout depends on the image and text given above.
    cell->set();
    return cell;
}

void MineRootVC::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    // Signed out, just the shop row and the settings open; the member centre and the other rows of
    // the middle section lead to the alert.
    const bool open = MRUserInfo::sharedMRUserInfo()->isAreadyLoggin() ||
                      (indexPath.section() == 1 && indexPath.row() == 5) || indexPath.section() == 2;
    if (!open) {
        // Tag 0 is what alertViewClickedButtonAtIndex looks for to open the sign-in screen.
        showSignInAlert(sharedAs<MineRootVC>(), 0);
        return;
    }
    auto navigation = navigationController();
    if (!navigation) return;
    if (indexPath.section() == 0) {
        auto vip = std::make_shared<VIPVC>();
        vip->setTitle("会员中心");
        navigation->pushViewControllerAnimated(vip, true);
    } else if (indexPath.section() == 1) {
        const std::string& title = nameArray_[indexPath.row()];
        std::shared_ptr<UIViewController> next;
        // The title is compared with the names by position, so the names must differ: of two equal
        // ones the first would win.
        if (title == nameArray_[0]) next = std::make_shared<HoldlookVC>();
        else if (title == nameArray_[1]) next = std::make_shared<FavoriteVC>();
        else if (title == nameArray_[2]) next = std::make_shared<DownSingleController>();
        else if (title == nameArray_[3]) next = std::make_shared<HostoryVC>();
        else if (title == nameArray_[4]) next = std::make_shared<GuanzhuVC>();
        else if (title == nameArray_[5]) next = std::make_shared<TaobaoViewController>();
        else if (title == nameArray_[6]) next = std::make_shared<NewsViewController>();
        if (next) {
            // NewsViewController sets its own title in viewDidLoad.
            if (title != nameArray_[6]) next->setTitle(title);
            navigation->pushViewControllerAnimated(next, true);
        }
        // Posted for rows of the middle section; viewWillAppear shows the tab bar again on return.
        NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification, sharedAs<MineRootVC>());
    } else {
        navigation->pushViewControllerAnimated(std::make_shared<SettingsViewController>(), true);
    }
}

void MineRootVC::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    if (alertView.tag() == 0 && buttonIndex == 1) {
        presentSignInFromTabBar(0);
        return;
    }
    // Answers to other alerts, and a cancelled sign-in, are left to the base class.
    BaseViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
}
