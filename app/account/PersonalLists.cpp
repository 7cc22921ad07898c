/*
 * Drives the account's list screens for favourites, play history, followed stars and watch-later
 * videos. Service lists load through a pull-down header whose first refresh is started as the
 * screen loads; the watch-later list reads a local archive and writes it back on closing. Video
 * lists share one row type and one base, and an editing layer adds multiple selection and
 * deletion. That layer hands records to removeRecords and drops rows only after it reports
 * success, finding them again by video code because the list may have changed meanwhile. Followed
 * stars keep their raw dictionaries and build models when a row is shown or opened.
 */
#include "app/account/PersonalLists.h"

#include "app/account/InputFields.h"
#include "app/account/MessagesScreen.h"
#include "app/browse/SuperStar.h"
#include "app/download/DownloadManager.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/download/screens/DownloadTableCell.h"
#include "app/frame/ListEditBar.h"
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "app/models/ColumnModel.h"
#include "app/service/NetWorkUtil.h"
#include "app/models/RecommendModel.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <set>

namespace {

// Set on the mobile-data prompt and tested in the alert handler, which passes alerts with other
// tags to the base class.
constexpr long kMobilePromptTag = 200;

// Compares by video code and not by pointer, because each load builds new record objects and a
// record kept from before a refresh would no longer match. Both arguments must be non-null.
bool sameRecord(const std::shared_ptr<DownloadModel>& a, const std::shared_ptr<DownloadModel>& b) {
    return a->videocode() == b->videocode();
}

}  // namespace

// VideoRecordList

void VideoRecordList::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseBtn("nav_back");
    table_view_ = std::make_shared<UITableView>(view()->bounds());
    table_view_->setDataSource(sharedAs<VideoRecordList>());
    table_view_->setDelegate(sharedAs<VideoRecordList>());
    // An empty footer stops UIKit from drawing separator lines for unused rows below the last one.
    table_view_->setTableFooterView(std::make_shared<UIView>(CGRectMake(0, 0, 0, 0)));
    view()->addSubview(table_view_);
}

// Call after viewDidLoad has created table_view_. The last step starts the first load, so
// subclasses that use this header need no separate call to refreshData.
void VideoRecordList::addRefreshHeader() {
    std::weak_ptr<VideoRecordList> weak = sharedAs<VideoRecordList>();
    // The table belongs to the screen and the header to the table, so a strong capture in this
    // block would keep the screen alive after it closes.
    auto header = RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(table_view_, header);
    header->beginRefreshing();
}

void VideoRecordList::endRefreshing() {
    // A list without a refresh header has nothing to end, hence the null test.
    if (auto header = refreshHeader(table_view_)) header->endRefreshing();
}

// Requests page 1 every time and replaces the rows with the answer; nothing is appended.
void VideoRecordList::loadVideoList(const ServiceAction& action) {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey("1", "page");
    std::weak_ptr<VideoRecordList> weak = sharedAs<VideoRecordList>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(action), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // A reply without its list has nothing in it; a list of the wrong
            // kind is no list at all, and the rows shown stay.
            if (const Value& list = reply["videolist"]; list.isArray() || list.isNull()) {
                // The records are replaced before reloadData, because the table asks for its row
                // count and cells from arrayList_.
                self->arrayList_ = list.isArray() ? recordsOfVideoList(list) : DownloadRecords{};
                self->table_view_->reloadData();
            }
            self->endRefreshing();
        },
        [] {}, false, sharedAs<VideoRecordList>());
}

// Turns service entries into the same record type the downloads use, so one cell and one set of
// delete methods serve all video lists. Service order is kept, and duplicates are not merged. A
// list of dictionary, string, dictionary gives two records.
DownloadRecords VideoRecordList::recordsOfVideoList(const Value& videolist) {
    DownloadRecords records;
    for (const Value& entry : videolist.arrayValue()) {
        if (!entry.isDictionary()) continue;  // only video dictionaries make rows
        auto item = RecommendModel::objectWithKeyValues(entry);
        auto record = std::make_shared<DownloadModel>();
        record->setVideoName(item->videoname);
        record->setVideoimg(item->videoimg);
        record->setVideocode(item->videocode);
        record->setVideoUrl(item->videourl);
        records.push_back(std::move(record));
    }
    return records;
}

long VideoRecordList::tableViewNumberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(arrayList_.size());
}

CGFloat VideoRecordList::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 99; }

std::string VideoRecordList::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                        const NSIndexPath&) {
    return "删除";
}

std::shared_ptr<UITableViewCell> VideoRecordList::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                 const NSIndexPath& indexPath) {
    // A null result and a cell of another class both end as null after the cast, and a new cell is
    // made.
    auto cell = std::dynamic_pointer_cast<DownloadTableCell>(
        tableView.dequeueReusableCellWithIdentifier(DownloadTableCell::kReuseIdentifier));
    if (!cell) cell = DownloadTableCell::cellFromInterfaceFile();
    // The cast turns a negative row into a huge number, so this one comparison refuses indexes off
    // either end.
    if (static_cast<std::size_t>(indexPath.row()) < arrayList_.size())
        cell->setDownloadModel(arrayList_[indexPath.row()]);
    cell->hideDownloadState();
    return cell;
}

// Repackages a record as the model the detail screen takes: the video code becomes colid and the
// video name becomes columnname. Without a navigation controller nothing is opened.
void VideoRecordList::openVideo(const std::shared_ptr<DownloadModel>& record, bool isFavorite) {
    auto model = std::make_shared<ColumnModel>();
    model->videoimg = record->videoimg();
    model->videourl = record->videoUrl();
    model->columnname = record->videoName();
    model->colid = record->videocode();
    model->isfavorite = isFavorite;
    auto detail = std::make_shared<VideoViewController>();
    detail->columnModel = model;
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(detail, true);
}

void VideoRecordList::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    if (static_cast<std::size_t>(indexPath.row()) < arrayList_.size())
        openVideo(arrayList_[indexPath.row()], opensAsFavourite());
}

// EditableRecordList

void EditableRecordList::viewDidLoad() {
    // The base runs first because the edit bar and the selection setting below work on the table
    // it creates.
    VideoRecordList::viewDidLoad();
    auto self = sharedAs<EditableRecordList>();
    const auto bar = installListEditBar(self, &EditableRecordList::editButtonClicked, &EditableRecordList::deleteAll,
                                        &EditableRecordList::deleteEvent);
    rigthBtn_ = bar.edit;
    deleteAllBtn_ = bar.deleteAll;
    deleteBtn_ = bar.deleteOne;
    // Needed for choosing several rows: with it, a tap in editing mode selects or deselects a row,
    // and those two callbacks maintain deleteArray_.
    table_view_->setAllowsMultipleSelectionDuringEditing(true);
}

void EditableRecordList::viewWillDisappear(bool animated) {
    VideoRecordList::viewWillDisappear(animated);
    auto navigation = navigationController();
    // The toolbar belongs to the navigation controller, which other screens share, so it is put
    // away as this one leaves.
    if (navigation && !navigation->isToolbarHidden()) navigation->setToolbarHiddenAnimated(true, true);
}

void EditableRecordList::editButtonClicked() {
    // A false result from the toggle drops the pending choice, so records chosen in one editing
    // session are not carried into the next.
    if (!toggleListEditing(*rigthBtn_, *table_view_, navigationController())) deleteArray_.clear();
    deleteBtn_->setSelected(false);
    // Posted on every toggle, on entering and on leaving; it names the sender but carries no state
    // of its own.
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification,
                                                                sharedAs<EditableRecordList>());
}

// Editing gives a tap a second meaning: it adds the record to the choice, where otherwise the base
// class opens the video.
void EditableRecordList::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!isEditingList()) {
        VideoRecordList::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
        return;
    }
    if (static_cast<std::size_t>(indexPath.row()) >= arrayList_.size()) return;
    // The button's selected state doubles as the sign that something is chosen; deleteEvent does
    // nothing without it.
    deleteBtn_->setSelected(true);
    deleteArray_.push_back(arrayList_[indexPath.row()]);
}

// Takes the record out of the choice by video code. With A and B chosen, deselecting A leaves the
// delete button lit; deselecting B empties the choice and turns it off.
void EditableRecordList::tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row()) >= arrayList_.size()) return;
    const auto& record = arrayList_[indexPath.row()];
    std::erase_if(deleteArray_,
                  [&](const std::shared_ptr<DownloadModel>& chosen) { return sameRecord(chosen, record); });
    if (deleteArray_.empty()) deleteBtn_->setSelected(false);
}

// Removes by code and not by position, so it stays correct when a refresh has reordered or
// replaced the rows since the records were collected.
void EditableRecordList::dropFromList(const DownloadRecords& records) {
    std::erase_if(arrayList_, [&](const std::shared_ptr<DownloadModel>& held) {
        return std::any_of(records.begin(), records.end(),
                           [&](const std::shared_ptr<DownloadModel>& r) { return sameRecord(r, held); });
    });
}

void EditableRecordList::tableViewCommitEditingStyleForRowAtIndexPath(UITableView&, UITableViewCellEditingStyle style,
                                                                      const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete || static_cast<std::size_t>(indexPath.row()) >= arrayList_.size())
        return;
    // Holds the record itself and not the row number, which may point at another video by the time
    // the removal is confirmed.
    const std::shared_ptr<DownloadModel> record = arrayList_[indexPath.row()];
    std::weak_ptr<EditableRecordList> weak = sharedAs<EditableRecordList>();
    removeRecords({record}, [weak, record](bool removed) {
        auto self = weak.lock();
        if (!self || !removed) return;
        // The row is looked up again on success. If the record was swiped at row 3 and a refresh
        // has since put it at row 1, row 1 is removed; if it has gone altogether, nothing is left
        // to do.
        const auto at =
            std::find_if(self->arrayList_.begin(), self->arrayList_.end(),
                         [&](const std::shared_ptr<DownloadModel>& held) { return sameRecord(held, record); });
        if (at == self->arrayList_.end()) return;
        const long row = static_cast<long>(at - self->arrayList_.begin());
        // The vector must shrink before the table is told: UITableView compares the row count from
        // the data source with the rows it was asked to delete and raises an exception when they
        // disagree.
        self->arrayList_.erase(at);
        self->table_view_->deleteRowsAtIndexPathsWithRowAnimation({NSIndexPath::indexPathForRowInSection(row, 0)},
                                                                  UITableViewRowAnimationAutomatic);
    });
}

void EditableRecordList::deleteEvent() {
    if (!deleteBtn_->isSelected()) return;
    // Copied because leaving editing mode clears deleteArray_, which can happen while the request
    // is still running.
    const DownloadRecords chosen = deleteArray_;
    std::weak_ptr<EditableRecordList> weak = sharedAs<EditableRecordList>();
    removeRecords(chosen, [weak, chosen](bool removed) {
        auto self = weak.lock();
        if (!self || !removed) return;
        self->dropFromList(chosen);
        self->table_view_->reloadData();
        // editButtonClicked is a toggle, so the state is tested first; if the user has already
        // left editing, calling it would turn editing back on.
        if (self->isEditingList()) self->editButtonClicked();
    });
}

void EditableRecordList::deleteAll() {
    // A snapshot of the rows at the time of the tap. Rows that a refresh adds before the answer
    // comes are not in it and stay in the list.
    const DownloadRecords all = arrayList_;
    std::weak_ptr<EditableRecordList> weak = sharedAs<EditableRecordList>();
    removeRecords(all, [weak, all](bool removed) {
        auto self = weak.lock();
        if (!self || !removed) return;
        if (auto navigation = self->navigationController()) navigation->setToolbarHiddenAnimated(true, true);
        self->deleteArray_.clear();
        self->dropFromList(all);
        self->table_view_->reloadData();
        if (self->isEditingList()) self->editButtonClicked();
    });
}

// FavoriteVC

void FavoriteVC::viewDidLoad() {
    EditableRecordList::viewDidLoad();
    addRefreshHeader();
}

void FavoriteVC::refreshData() { loadVideoList(ServiceActions::MyCollection); }

// Joins the codes with commas between them and none at the end: codes 12 and 7 give "12,7", a
// single record gives its bare code, and an empty list gives an empty string.
std::string FavoriteVC::joinedVideoCodes(const DownloadRecords& records) {
    std::string joined;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) joined += ',';
        joined += records[i]->videocode();
    }
    return joined;
}

// The rows go once the service has let them go, for the chosen and for all
// as for a swipe: a list that dropped favourites the service kept would
// report a removal that did not happen, and the next load would bring
// them back.
void FavoriteVC::removeRecords(const DownloadRecords& records, std::function<void(bool)> done) {
    // One request carries all the codes, so a swipe, a chosen set and the whole list take the same
    // path. Each callback passes its outcome to done, and false leaves the rows in place.
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(joinedVideoCodes(records), "videocode");
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::CancelCollection), parameters, [done](const Value&) { done(true); },
        [done] { done(false); }, true, sharedAs<FavoriteVC>());
}

// HostoryVC

void HostoryVC::viewDidLoad() {
    VideoRecordList::viewDidLoad();
    addRefreshHeader();
}

void HostoryVC::refreshData() { loadVideoList(ServiceActions::MyPlay); }

// Removes the row from this screen's list alone. No request is sent, so the next refresh shows
// whatever the service returns.
void HostoryVC::tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView, UITableViewCellEditingStyle style,
                                                             const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete || static_cast<std::size_t>(indexPath.row()) >= arrayList_.size())
        return;
    arrayList_.erase(arrayList_.begin() + indexPath.row());
    tableView.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, UITableViewRowAnimationAutomatic);
}

// GuanzhuVC

namespace {

// The photo goes to a different field depending on use: coverimg when the model is for the star's
// own page, videoimg when it is for a row in this list.
std::shared_ptr<ColumnModel> starOfFollow(const Value& star, bool forPage) {
    auto model = std::make_shared<ColumnModel>();
    model->colid = star["artistid"].stringValue();
    model->columnname = star["artistname"].stringValue();
    (forPage ? model->coverimg : model->videoimg) = star["photo"].stringValue();
    model->columnintro = star["district"].stringValue();
    model->likestotal = star["numberoffuns"].stringValue();
    model->newscount = star["newscount"].stringValue();
    return model;
}

}  // namespace

// Repeats the table and header setup of the video lists, because the rows here are star
// dictionaries and not download records.
void GuanzhuVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseBtn("nav_back");
    table_view_ = std::make_shared<UITableView>(view()->bounds());
    table_view_->setDataSource(sharedAs<GuanzhuVC>());
    table_view_->setDelegate(sharedAs<GuanzhuVC>());
    table_view_->setTableFooterView(std::make_shared<UIView>(CGRectMake(0, 0, 0, 0)));
    view()->addSubview(table_view_);
    std::weak_ptr<GuanzhuVC> weak = sharedAs<GuanzhuVC>();
    auto header = RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(table_view_, header);
    header->beginRefreshing();
}

void GuanzhuVC::refreshData() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey("1", "page");
    std::weak_ptr<GuanzhuVC> weak = sharedAs<GuanzhuVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::MyFocus), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // As the video lists: no list empties the table, a list of the wrong kind keeps it.
            if (const Value& list = reply["artistlist"]; list.isArray() || list.isNull()) {
                // Starts from an empty array and takes in dictionaries only, so each row index can
                // be used directly on arrayList_ without skipping entries.
                self->arrayList_ = Value::array();
                if (list.isArray())
                    for (const Value& star : list.arrayValue())
                        if (star.isDictionary()) self->arrayList_.addObject(star);
                self->table_view_->reloadData();
            }
            if (auto header = refreshHeader(self->table_view_)) header->endRefreshing();
        },
        [] {}, false, sharedAs<GuanzhuVC>());
}

long GuanzhuVC::tableViewNumberOfRowsInSection(UITableView&, long) { return static_cast<long>(arrayList_.count()); }

CGFloat GuanzhuVC::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 90; }

std::shared_ptr<UITableViewCell> GuanzhuVC::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                           const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SuperStarTableCell>(
        tableView.dequeueReusableCellWithIdentifier(SuperStarTableCell::kReuseIdentifier));
    if (!cell) cell = SuperStarTableCell::cellWithWidth(tableView.bounds().size.width);
    const Value& star = arrayList_[indexPath.row()];
    cell->setColumnModel(starOfFollow(star, false));
    // The cell class is shared with the star screens; the follow button, eye icon and counts are
    // switched off on each pass, reused cells included.
    cell->followBtn()->setHidden(true);
    cell->eyeImgView()->setHidden(true);
    cell->guanzhuLabel()->setHidden(true);
    cell->viewLabel()->setText("");
    // A district of 北京 is shown as 来自 : 北京.
    cell->countryLabel()->setText(NSString::stringWithFormat("来自 : %@", star["district"].stringValue()));
    return cell;
}

void GuanzhuVC::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.row() >= static_cast<long>(arrayList_.count())) return;
    auto star = std::make_shared<SuperStarVC>();
    // The model is built anew with the photo in coverimg, since the one made for the row has it in
    // videoimg.
    star->setColumnModel(starOfFollow(arrayList_[indexPath.row()], true));
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(star, true);
}

// HoldlookVC

void HoldlookVC::viewDidLoad() {
    EditableRecordList::viewDidLoad();
    videoUrlArray_.clear();
    setTitle("稍后观看");
    if (auto close = closeBtn()) {
        // The button's existing tap actions are removed before closeAndSave is attached. Left in
        // place, they would run as well, and closeAndSave already closes the page itself once the
        // archive is written.
        close->removeActionsForControlEvents(nullptr, "", UIControlEventTouchUpInside);
        close->addTargetActionForControlEvents(sharedAs<HoldlookVC>(), &HoldlookVC::closeAndSave,
                                               UIControlEventTouchUpInside);
    }
    // This list comes from a local file, so it loads directly and has no refresh header.
    reloadLoadingTableView();
}

namespace {

// Sorts the keys as numbers, highest first: "2", "10" and "9" come out as "10", "9", "2", where a
// plain text comparison would put "9" ahead of "10". The highest key is therefore the top row.
std::vector<std::string> keysInListOrder(const Value& dictionary) {
    std::vector<std::string> keys = dictionary.allKeys();
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return NSString::compare(a, b, NSNumericSearch) == NSOrderedDescending;
    });
    return keys;
}

}  // namespace

void HoldlookVC::reloadLoadingTableView() {
    // A missing archive, or one that is not a dictionary, is treated as empty. The loaded
    // dictionary is kept in downloadDic_ unchanged, because writtenBackArchive later needs to know
    // what was there at loading.
    const Value stored = Utils::loadDataFrom(kHoldlookArchiveName);
    downloadDic_ = stored.isDictionary() ? stored : Value::dict();
    // Entries that are not download records are not shown (nor written back).
    array_.clear();
    arrayList_.clear();
    for (const std::string& key : keysInListOrder(downloadDic_))
        if (auto record = NSKeyedUnarchiver::decodeObjectOfClass<DownloadModel>(downloadDic_[key])) {
            array_.push_back(key);
            arrayList_.push_back(std::move(record));
        }
    table_view_->reloadData();
}

// Height and view follow the same test: an empty list has no header, so there is no play-all
// button without videos.
CGFloat HoldlookVC::tableViewHeightForHeaderInSection(UITableView&, long) { return arrayList_.empty() ? 0 : 40; }

std::shared_ptr<UIView> HoldlookVC::tableViewViewForHeaderInSection(UITableView&, long) {
    if (arrayList_.empty()) return nullptr;
    auto button = watchAllHeaderButton();
    button->addTargetActionForControlEvents(sharedAs<HoldlookVC>(), &HoldlookVC::allSee, UIControlEventTouchUpInside);
    return button;
}

// Collects one address per record, in row order, then starts playback or asks first. The addresses
// are kept in a member because the user's answer to the prompt arrives after this method has
// returned.
void HoldlookVC::allSee() {
    videoUrlArray_.clear();
    auto files = NSFileManager::defaultManager();
    auto manager = DownloadManager::sharedDownloadManager();
    for (const auto& record : arrayList_) {
        // Where the downloads library puts the finished file of this record.
        const std::string downloaded = manager->downloadedFilePath(record);
        // A record that has an address and whose finished download exists on disk plays from the
        // file; otherwise its own address is used.
        if (!record->videoUrl().empty() && files->fileExistsAtPath(downloaded))
            videoUrlArray_.push_back(NSString::stringWithFormat("file://%@", downloaded));
        else videoUrlArray_.push_back(record->videoUrl());
    }
    const int kind = Utils::isConnectionAvailable();
    if (kind == kNetworkKindNone) return;
    if (kind == kNetworkKindMobile) {
        auto alert =
            std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续观看可能产生超额流量费用。",
                                          sharedAs<HoldlookVC>(), "取消观看", std::vector<std::string>{"继续观看"});
        alert->setTag(kMobilePromptTag);
        alert->show();
        // Showing the alert does not wait for an answer, so the method leaves here and playback
        // continues from the alert handler.
        return;
    }
    allPlay();
}

void HoldlookVC::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    if (alertView.tag() == kMobilePromptTag) {
        // Index 0 is the cancel button and index 1 is 继续观看, so any other answer ends without
        // playing.
        if (buttonIndex == 1) allPlay();
        return;
    }
    EditableRecordList::alertViewClickedButtonAtIndex(alertView, buttonIndex);
}

void HoldlookVC::allPlay() {
    OrientationsManeger::getInstance()->setOrientation(true);
    auto player = std::make_shared<VRPlayerViewController>();
    // The addresses are handed over before the player is presented, since presenting is what loads
    // its view.
    player->setUrlStr_Arr(videoUrlArray_);
    presentViewControllerAnimatedCompletion(player, true);
}

// Reports success at once, so the shared delete methods drop the rows immediately. The file is not
// touched here; the removal reaches it when closeAndSave writes the remaining rows.
void HoldlookVC::removeRecords(const DownloadRecords&, std::function<void(bool)> done) { done(true); }

// Numbers the rows from the top down so that the next load restores their order: three rows are
// stored under "2", "1" and "0", and keysInListOrder reads the highest first.
Value HoldlookVC::writtenBackArchive() const {
    Value archive = Value::dict();
    const std::size_t n = arrayList_.size();
    for (std::size_t i = 0; i < n; ++i)
        archive.setObjectForKey(NSKeyedArchiver::encodeObject(*arrayList_[i]), std::to_string(n - 1 - i));
    // What the watch-later button added while this screen was open.
    std::set<std::string> seen;
    // Built from the archive as loaded and not from the rows now shown. A video deleted on this
    // screen is still in the file, and comparing with the rows would mistake it for a new one and
    // bring it back. Say A, B and C were loaded and B was deleted: A is stored under "1" and C
    // under "0", B is skipped as seen, and a D found in the file under "3" is added and heads the
    // next load.
    for (const auto& [key, record] : NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(downloadDic_))
        seen.insert(record->videocode());
    // Read again at this point, because downloadDic_ shows the file as it was when the list was
    // loaded.
    const Value now = Utils::loadDataFrom(kHoldlookArchiveName);
    for (const auto& [key, added] : NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(now)) {
        if (seen.count(added->videocode()) || archive.containsKey(key)) continue;
        archive.setObjectForKey(now[key], key);
    }
    return archive;
}

void HoldlookVC::closeAndSave() {
    // The archive must be assembled before the file is deleted, since writtenBackArchive reads
    // that file for late additions; after the deletion there would be none to find. The page
    // closes last, once the new archive has been handed over for saving.
    const Value archive = writtenBackArchive();
    Utils::deleteDataFile(kHoldlookArchiveName);
    Utils::saveDataTo(archive, kHoldlookArchiveName);
    closePage();
}
