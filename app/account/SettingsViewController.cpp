/*
 * Shows the settings table and carries out its rows, with a sign-out button below it while a user
 * is signed in. Rows are identified by position: the title and image arrays run in parallel, and
 * the cell, selection and alert code rely on the same indexes. Rows that need a user ask for a
 * sign-in first. Signing out clears the downloads and the session in the footer, which then calls
 * back to the controller to leave the screen.
 */
#include "app/account/SettingsViewController.h"

#include "app/account/FeedbackVC.h"
#include "app/account/InputFields.h"
#include "app/account/MineRootVC.h"
#include "app/browse/CommomViewController.h"
#include "app/account/PasswordScreens.h"
#include "app/download/DownloadManager.h"
#include "app/frame/KovexLeadView.h"
#include "app/service/AppSettings.h"
#include "app/service/MRUserInfo.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/UIKitCategories.h"
#include "app/service/Utils.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr const char* kSettingFont = "FZLanTingHeiS-R-GB";
// Tells the sign-in question from the cache question, since both answers arrive in the same
// delegate method. The cache alert is left without a tag.
constexpr long kSignInAlertTag = 500;

// Layout is designed for a width of 320 and grows with the screen: 320 gives 1, 375 gives about
// 1.17.
CGFloat settingScale() { return UIScreen::mainScreen()->bounds().size.width / 320; }

}  // namespace

// SettingCell

SettingCell::SettingCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    iconImg_ = std::make_shared<UIImageView>(CGRectMake(15, 20, 13, 13));
    contentView()->addSubview(iconImg_);
    designationL_ = std::make_shared<UILabel>(CGRectMake(15 + 13 + 10, 11, 100, 30));
    designationL_->setFont(TextFont::fontNameSize(kSettingFont, 11));
    contentView()->addSubview(designationL_);
    // Ends 20 points before the screen's right edge: W - 180 + 160. It stays hidden unless a row
    // has a value to show.
    omenLabel_ = std::make_shared<UILabel>(CGRectMake(W - 180, 11, 160, 30));
    omenLabel_->setHidden(true);
    omenLabel_->setTextAlignment(NSTextAlignmentRight);
    omenLabel_->setFont(TextFont::fontNameSize(kSettingFont, 11));
    contentView()->addSubview(omenLabel_);
}

// Call it after the cell's contents are set. Rows are 44 * s high, so a centre of 22 * s puts both
// labels halfway down: at a width of 375, about 25.8 in a row of about 51.6.
void SettingCell::set() {
    const CGFloat s = settingScale();
    placeRowIconAndTitle(*iconImg_, *designationL_, s);
    for (const std::shared_ptr<UIView>& view :
         {std::static_pointer_cast<UIView>(designationL_), std::static_pointer_cast<UIView>(omenLabel_)})
        view->setCenter(CGPointMake(view->center().x, 22 * s));
}

// FooterView

FooterView::FooterView(CGRect frame) : UIView(frame) {}

// Builds the button and attaches it on the first call. It registers the footer as target through
// sharedAs(), so the footer must already be held by a shared_ptr; the constructor would be too
// early.
const std::shared_ptr<UIButton>& FooterView::exitBton() {
    if (exitBton_) return exitBton_;
    const CGSize size = bounds().size;
    exitBton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    exitBton_->setFrame(CGRectMake(0, 0, size.width, 40));
    exitBton_->setCenter(CGPointMake(size.width / 2, size.height / 2));
    exitBton_->setTitleForState("退出登录", UIControlStateNormal);
    exitBton_->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    exitBton_->setBackgroundColor(accountRGB(242, 75, 91));
    exitBton_->addTargetActionForControlEvents(sharedAs<FooterView>(), &FooterView::loginoutEvent,
                                               UIControlEventTouchUpInside);
    addSubview(exitBton_);
    return exitBton_;
}

void FooterView::loginoutEvent() {
    auto manager = DownloadManager::sharedDownloadManager();
    // Running requests are cancelled before their entries are removed, and the session goes only
    // after both.
    manager->cancelAllRequest();
    manager->downDic().clear();
    manager->setDownDic(std::nullopt);
    // The download list on screen is the signed-out user's from now on.
    manager->model_array_list().clear();
    MRUserInfoManager::sharedMRUserInfoManager()->userLogout();
    // Runs last, so the screen revealed by the pop meets the signed-out state. The callback is
    // optional.
    if (footBack) footBack();
}

// SettingsViewController

void SettingsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("设置");
    setCloseBtn("nav_back");
    settingsTV_ = std::make_shared<UITableView>(
        CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, view()->bounds().size.height));
    settingsTV_->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    settingsTV_->setDelegate(sharedAs<SettingsViewController>());
    settingsTV_->setDataSource(sharedAs<SettingsViewController>());
    settingsTV_->setBackgroundColor(accountRGB(244, 244, 244));
    settingsTV_->setSeparatorInset(UIEdgeInsetsMake(0, 0, 0, 0));
    view()->addSubview(settingsTV_);
    std::weak_ptr<SettingsViewController> weak = sharedAs<SettingsViewController>();
    // The controller owns the footer and the footer owns this callback, so the controller is
    // captured weakly to avoid a cycle. Without a navigation controller there is nothing to pop,
    // and sign-out still completes.
    footerV()->footBack = [weak] {
        auto self = weak.lock();
        if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
    };
    // Both arrays must keep the same length and order, as one row index reads from both. Row 1
    // requires a signed-in user and row 2 shows the cache size; moving an entry means changing
    // those numbers in the methods below.
    nameArray_ = {"去为我好评", "意见反馈", "清除缓存", "新手指南", "常见问题"};
    imgArrayl_ = {"img_Praise", "feedback", "wipe_cache", "img_ direct", "img_common"};
}

void SettingsViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Decided at each appearance and not once at load, because the user may have signed in since
    // the screen was last shown. A null footer removes the button.
    settingsTV_->setTableFooterView(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin() ? footerV() : nullptr);
}

const std::shared_ptr<FooterView>& SettingsViewController::footerV() {
    if (!footerV_) {
        footerV_ = std::make_shared<FooterView>(CGRectMake(0, 0, view()->bounds().size.width, 90));
        // Called for its effect: it creates the button and adds it to the footer.
        footerV_->exitBton();
    }
    return footerV_;
}

// Returns the size of the image cache folder as text, not a path. 1572864 bytes become "1.50M".
// The folder is measured anew at each call, so the result is current.
std::string SettingsViewController::filePath() {
    const double bytes = static_cast<double>(Utils::folderSizeAtPath1(ImageCache::sharedImageCache()->diskCachePath()));
    return NSString::stringWithFormat("%.2fM", bytes / 1024.0 / 1024.0);
}

long SettingsViewController::tableViewNumberOfRowsInSection(UITableView&, long section) {
    // Section 0 holds only the password row; the rows from nameArray_ belong to the other section.
    return section == 0 ? 1 : static_cast<long>(nameArray_.size());
}

CGFloat SettingsViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return 44 * settingScale();
}

std::shared_ptr<UITableViewCell> SettingsViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingCell>(tableView.dequeueReusableCellWithIdentifier("ContentCell"));
    if (!cell) {
        cell = std::make_shared<SettingCell>(UITableViewCellStyleDefault, "ContentCell");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    // A dequeued cell may last have been the cache row, with its size label visible and no arrow.
    // Label and accessory are therefore reset before the row's own content is chosen.
    cell->omenLabel()->setHidden(true);
    cell->setSeparatorInset(UIEdgeInsetsMake(0, 0, 0, 0));
    if (indexPath.section() == 0) {
        cell->designationL()->setText("修改密码");
        cell->iconImg()->setImage(UIImage::imageNamed("change_password"));
    } else {
        cell->designationL()->setText(nameArray_[indexPath.row()]);
        cell->iconImg()->setImage(UIImage::imageNamed(imgArrayl_[indexPath.row()]));
        if (indexPath.row() == 2) {
            cell->omenLabel()->setText(filePath());
            cell->omenLabel()->setHidden(false);
            // This row opens no further screen, so the size takes the place of the arrow.
            cell->setAccessoryType(UITableViewCellAccessoryNone);
        }
    }
    cell->set();
    return cell;
}

void SettingsViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Changing the password and sending feedback need an account; the remaining rows work signed
    // out.
    const bool needsUser = indexPath.section() == 0 || (indexPath.section() == 1 && indexPath.row() == 1);
    if (needsUser && !MRUserInfo::sharedMRUserInfo()->isAreadyLoggin()) {
        showSignInAlert(sharedAs<SettingsViewController>(), kSignInAlertTag);
        return;
    }
    auto navigation = navigationController();
    if (indexPath.section() == 0) {
        if (navigation) navigation->pushViewControllerAnimated(std::make_shared<FindPwVC>(), true);
        return;
    }
    const std::string& title = nameArray_[indexPath.row()];
    // Comparing with the array's own entries amounts to comparing row numbers, as long as the
    // titles differ. Two equal titles would both run the earlier branch.
    if (title == nameArray_[0]) {
        UIApplication::sharedApplication()->openURL(AppSettings::shared().stringForKey(kAppStoreAddressSetting));
    } else if (title == nameArray_[1]) {
        if (navigation) navigation->pushViewControllerAnimated(std::make_shared<FeedbackVC>(), true);
    } else if (title == nameArray_[2]) {
        // Only asks; the clearing happens in alertViewClickedButtonAtIndex() once the user
        // confirms.
        auto alert = std::make_shared<UIAlertView>(
            "提示", NSString::stringWithFormat("缓存大小为%@,确定要清楚缓存吗?", filePath()),
            sharedAs<SettingsViewController>(), "取消", std::vector<std::string>{"确定"});
        alert->show();
    } else if (title == nameArray_[3]) {
        presentViewControllerAnimatedCompletion(std::make_shared<GuideVC>(), true);
    } else if (title == nameArray_[4]) {
        if (navigation) navigation->pushViewControllerAnimated(std::make_shared<CommomViewController>(), true);
    }
}

void SettingsViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // Index 0 is the cancel button and 1 the confirming one, for both alerts.
    if (buttonIndex != 1) return;
    if (alertView.tag() == kSignInAlertTag) {
        presentSignInFromTabBar(0);
        return;
    }
    // Reached by a confirmed alert without the sign-in tag, so another alert added to this screen
    // needs its own tag and branch above or it would clear the cache.
    ImageCache::sharedImageCache()->clearDisk();
    // Row 2 of section 1 is the cache row. The table returns no cell while it is scrolled out of
    // view; the size is then measured again when the row next appears.
    auto cell = std::dynamic_pointer_cast<SettingCell>(
        settingsTV_->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 1)));
    if (cell) cell->omenLabel()->setText("0.0M");
}
