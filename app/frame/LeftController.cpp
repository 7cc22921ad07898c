/*
 * Builds the side menu as a table of three sections whose headers act as buttons, with the
 * channels as rows of the middle one. The channel list belongs to the channel screen: loading puts
 * the reply or the stored plist there first, and the menu then takes its rows from it. A tap on
 * the first or last header closes the menu and picks a tab, while the middle one opens or closes
 * its rows. The chosen header, the header cells and the open state carry over between taps, so the
 * row array and the table have to change together.
 */
#include "app/frame/LeftController.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/download/ZipLoadManager.h"
#include "app/frame/TabRootViewController.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {

std::string titlesPlistPath() { return ZipLoadManager::getInstance()->zipPath() + "/titles.plist"; }

}  // namespace

// The icon's frame is provisional and the label has none yet; layoutSubviews() places both once
// the cell has its height. The line keeps its frame: y 55 with height 1 is the last point of a
// 56-point row.
LeftTableCell::LeftTableCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    iconImgView = std::make_shared<UIImageView>(CGRectMake(10, 0, 25, 25));
    contentView()->addSubview(iconImgView);
    nameLabel = std::make_shared<UILabel>();
    contentView()->addSubview(nameLabel);
    line = std::make_shared<UIView>(CGRectMake(0, 55, UIScreen::mainScreen()->bounds().size.width, 1));
    line->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(line);
}

// Centres icon and label at the cell's present height. At 56 points the icon's top is (56 - 25) /
// 2 = 15.5. The label is sized to its text first, because its height enters the sum.
void LeftTableCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    iconImgView->setFrame(CGRectMake(10, (bounds.size.height - 25) / 2, 25, 25));
    nameLabel->sizeToFit();
    const CGSize size = nameLabel->frame().size;
    nameLabel->setFrame(CGRectMake(45, (bounds.size.height - size.height) / 2, size.width, size.height));
}

void LeftController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    view()->setBackgroundColor(UIColor::blackColor());
    showLevel2_ = true;
    selectIndex_ = 0;
    appDelegate_ = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());

    auto background = std::make_shared<UIImageView>(CGRectMake(0, 0, screen.width, screen.height));
    background->setBackgroundColor(UIColor::orangeColor());
    background->setImage(UIImage::imageNamed("left_bg"));
    background->setContentMode(UIViewContentModeScaleToFill);
    view()->addSubview(background);

    auto header = std::make_shared<UIView>(CGRectMake(0, 0, screen.width, 90));
    auto logo = std::make_shared<UIImageView>(UIImage::imageNamed("logo_big"));
    // Without a picture the logo gets a zero size, so a null image is not read.
    const CGSize logoSize = logo->image() ? logo->image()->size() : CGSizeMake(0, 0);
    logo->setFrame(CGRectMake(10, 40, logoSize.width, logoSize.height));
    header->addSubview(logo);

    table_view_ = std::make_shared<UITableView>(view()->bounds());
    table_view_->setBackgroundColor(UIColor::clearColor());
    table_view_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table_view_->setTableHeaderView(header);
    table_view_->setDataSource(sharedAs<LeftController>());
    table_view_->setDelegate(sharedAs<LeftController>());
    view()->addSubview(table_view_);

    // The position in this array is both section number and tab index, so its order must match
    // tabTitles() and the picture arrays in didSelctHeaderSetNormal() and shrink().
    arrayList_ = Value::array();
    const char* images[] = {"icon_recomment_nomal_03", "icon_channel_nomal_03", "icon_mine_nomal_03"};
    for (int i = 0; i < 3; ++i)
        arrayList_.addObject(Value::dict(
            {{"title", CustomTabBarController::tabTitles()[i]}, {"image", images[i]}, {"bgColor", "white"}}));
    headerArray_.clear();
    cellArray_ = Value::array();

    // A list the channel screen already holds is shown at once; the request is made only when that
    // list is empty or the screen cannot be reached.
    auto delegate = appDelegate_.lock();
    auto chanel = delegate ? delegate->chanelVC() : nullptr;
    if (chanel && chanel->titleArr().count() > 0) {
        cellArray_ = chanel->titleArr();
        table_view_->reloadData();
    } else {
        loadTitlesArray();
    }
}

void LeftController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto delegate = appDelegate_.lock(); delegate && delegate->sideViewController())
        delegate->sideViewController()->setNeedSwipeShowMenu(true);
}

// The menu rows are the channel screen's list, replaced whole: appending
// would repeat every channel each time the list is loaded again.
void LeftController::fillFromTitles() {
    auto delegate = appDelegate_.lock();
    auto chanel = delegate ? delegate->chanelVC() : nullptr;
    cellArray_ = chanel ? chanel->titleArr() : Value::array();
    // The reload asks for the headers anew and each request appends a cell, so the old cells go
    // first; otherwise the low indexes would still mean cells of the earlier load.
    headerArray_.clear();
    table_view_->reloadData();
}

// Puts the cached channels into the channel screen before fillFromTitles() reads them back from
// there. If the file gives no array under "data", the screen's present list stays and is what the
// menu shows.
void LeftController::fillFromStoredTitles() {
    const Value stored = dictionaryWithContentsOfFile(titlesPlistPath());
    auto delegate = appDelegate_.lock();
    auto chanel = delegate ? delegate->chanelVC() : nullptr;
    if (chanel && stored.isDictionary() && stored["data"].isArray()) chanel->titleArr() = stored["data"];
    fillFromTitles();
}

void LeftController::loadTitlesArray() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey("1", "page");
    // The reply may come after the menu is gone; with a weak reference both handlers then do
    // nothing.
    std::weak_ptr<LeftController> weak = sharedAs<LeftController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Channel), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            const Value& list = reply["channellist"];
            // A reply without a list is no list: it replaces neither the
            // channels nor the cache the next offline start reads.
            if (!list.isArray()) return self->fillFromStoredTitles();
            // The channel screen gets the list first, since fillFromTitles() takes the rows from
            // there. The cache is written last, in the shape fillFromStoredTitles() expects: a
            // dictionary with the array under "data".
            auto delegate = self->appDelegate_.lock();
            if (auto chanel = delegate ? delegate->chanelVC() : nullptr) chanel->titleArr() = list;
            self->fillFromTitles();
            writeToFileAtomically(Value::dict({{"data", list}}), titlesPlistPath(), true);
        },
        [weak] {
            if (auto self = weak.lock()) self->fillFromStoredTitles();
        },
        true, sharedAs<LeftController>());
}

long LeftController::numberOfSectionsInTableView(UITableView&) { return static_cast<long>(arrayList_.count()); }

long LeftController::tableViewNumberOfRowsInSection(UITableView&, long section) {
    return section == 1 ? static_cast<long>(cellArray_.count()) : 0;
}

CGFloat LeftController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 56; }
CGFloat LeftController::tableViewHeightForHeaderInSection(UITableView&, long) { return 65; }

// Lays a LeftTableCell over a tappable control. The section number travels as the control's tag,
// which shrink() reads back, and the cell is kept in headerArray_ so that
// didSelctHeaderSetNormal() can reach it later.
std::shared_ptr<UIView> LeftController::tableViewViewForHeaderInSection(UITableView&, long section) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    auto control = std::make_shared<UIControl>(CGRectMake(0, 0, W, 60));
    control->setTag(section);
    control->setBackgroundColor(UIColor::clearColor());
    control->addTargetActionForControlEvents(sharedAs<LeftController>(), &LeftController::shrink,
                                             UIControlEventTouchUpInside);
    auto cell = std::make_shared<LeftTableCell>(UITableViewCellStyleDefault, "headerview");
    cell->setFrame(CGRectMake(0, 0, W, 56));
    // The cell covers 56 of the control's 60 points; if it took touches itself, taps there would
    // not reach the control and shrink() would not run.
    cell->setUserInteractionEnabled(false);
    const Value& entry = arrayList_[section];
    cell->iconImgView->setImage(UIImage::imageNamed(entry["image"].text()));
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->nameLabel->setText(entry["title"].text());
    // Section 0 is drawn as chosen, matching the selectIndex_ of 0 set in viewDidLoad().
    if (section == 0) {
        cell->nameLabel->setTextColor(CustomTabBarController::tabColor(0));
        cell->iconImgView->setImage(UIImage::imageNamed("icon_recomment_selected_03"));
    }
    control->addSubview(cell);
    headerArray_.push_back(cell);
    return control;
}

std::shared_ptr<UITableViewCell> LeftController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                const NSIndexPath& indexPath) {
    const std::string identifier = NSString::stringWithFormat("Cell%ld", {indexPath.row()});
    auto cell = std::dynamic_pointer_cast<LeftTableCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<LeftTableCell>(UITableViewCellStyleDefault, identifier);
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    cell->setBackgroundColor(UIColor::clearColor());
    cell->nameLabel->setText(cellArray_[indexPath.row()]["channelname"].stringValue());
    return cell;
}

// Gives the header at selectIndex_ its black text and normal picture again. While no header has
// been built headerArray_ is empty, and the range check returns early.
void LeftController::didSelctHeaderSetNormal() {
    if (selectIndex_ < 0 || selectIndex_ >= static_cast<long>(headerArray_.size())) return;
    static const char* normal[] = {"icon_recomment_nomal_03", "icon_channel_nomal_03", "icon_mine_nomal_03"};
    headerArray_[selectIndex_]->nameLabel->setTextColor(UIColor::blackColor());
    if (selectIndex_ < 3) headerArray_[selectIndex_]->iconImgView->setImage(UIImage::imageNamed(normal[selectIndex_]));
}

// Handles a tap on a header. The old header is reset before the new one is coloured, so tapping
// the chosen header again leaves it coloured. selectIndex_ changes only afterwards, because the
// reset needs the old value.
void LeftController::shrink(const std::shared_ptr<UIControl>& header) {
    if (!header) return;
    const long t = header->tag();
    didSelctHeaderSetNormal();
    static const char* selected[] = {"icon_recomment_selected_03", "icon_channel_selected_03", "icon_mine_selected_03"};
    for (const auto& subview : header->subviews()) {
        if (auto cell = std::dynamic_pointer_cast<LeftTableCell>(subview); cell && t >= 0 && t < 3) {
            cell->nameLabel->setTextColor(CustomTabBarController::tabColor(static_cast<std::size_t>(t)));
            cell->iconImgView->setImage(UIImage::imageNamed(selected[t]));
        }
    }
    selectIndex_ = t;
    auto delegate = appDelegate_.lock();
    if (t == 1) {
        if (showLevel2_) {
            // The paths are collected while cellArray_ still has its entries, and the array is
            // replaced before the table is told, because UITableView checks the new row count
            // against the rows removed. With 5 channels, rows 0 to 4 go and the count must then be
            // 0.
            std::vector<NSIndexPath> rows;
            for (long r = 0; r < static_cast<long>(cellArray_.count()); ++r)
                rows.push_back(NSIndexPath::indexPathForRowInSection(r, 1));
            cellArray_ = Value::array();
            table_view_->deleteRowsAtIndexPathsWithRowAnimation(rows, UITableViewRowAnimationNone);
        } else {
            auto chanel = delegate ? delegate->chanelVC() : nullptr;
            if (chanel)
                for (const auto& entry : chanel->titleArr().arrayValue()) cellArray_.addObject(entry);
            std::vector<NSIndexPath> rows;
            for (long r = 0; r < static_cast<long>(cellArray_.count()); ++r)
                rows.push_back(NSIndexPath::indexPathForRowInSection(r, 1));
            table_view_->insertRowsAtIndexPathsWithRowAnimation(rows, UITableViewRowAnimationNone);
        }
        showLevel2_ = !showLevel2_;
        // Section 1 stops here: its header leaves menu and tab as they are, and only its rows lead
        // to the channel screen.
        return;
    }
    if (!delegate) return;
    delegate->sideViewController()->showRootViewControllerAnimated(true);
    delegate->tabbarVC()->setSelectedIndex(static_cast<std::uint64_t>(t));
}

// Only section 1 has rows, so the section used as tab index here is 1.
void LeftController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto delegate = appDelegate_.lock();
    if (!delegate) return;
    delegate->sideViewController()->showRootViewControllerAnimated(true);
    delegate->tabbarVC()->setSelectedIndex(static_cast<std::uint64_t>(indexPath.section()));
    const long row = indexPath.row();
    std::weak_ptr<AppDelegate> weak = delegate;
    // 1000000000 nanoseconds are one second, so the scroll comes after the menu was told to close
    // and the tab to change. The block copies the row and holds the delegate weakly, so the wait
    // keeps nothing alive.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 1000000000), dispatch_get_main_queue(), [weak, row] {
        if (auto d = weak.lock())
            if (auto chanel = d->chanelVC()) chanel->scrollToIndex(row);
    });
}
