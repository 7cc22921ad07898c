/*
 * Shows the downloads in two table screens, one for items still loading and one for finished
 * items. DownloadListScreen owns the table, the edit bar and the segment, and hands taps and
 * choices to the hooks of the two screens built on it. DownSingleController works directly on the
 * shared manager's live list and has the manager save it. DownLoadVC keeps its own lists, read
 * from the "downloadFinish" archive and written back after a deletion. Switching the segment
 * pushes the finished screen over the loading one or pops it again.
 */
#include "app/download/screens/DownloadListScreens.h"

#include "app/download/screens/DownloadTableCell.h"
#include "app/frame/AppDelegate.h"
#include "app/frame/ListEditBar.h"
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/Video.h"
#include "app/service/Utils.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISegmentedControl.h"

#include <algorithm>

namespace {

std::shared_ptr<UIView> listLine(CGRect frame) {
    auto line = std::make_shared<UIView>(frame);
    line->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(224 / 255.0, 224 / 255.0, 224 / 255.0, 1));
    return line;
}

// A row's state is read from the text of its speed label. Any text other than these two constants,
// such as a speed or the waiting text, counts as running.
bool isStoppedRow(const std::string& speed) { return speed == kDownloadRowFailed || speed == kDownloadRowPaused; }

}  // namespace

// The height of 40 matches what DownLoadVC reports for its header. The caller adds the action.
std::shared_ptr<UIButton> watchAllHeaderButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 40));
    button->setTitleForState("点击观看全部", UIControlStateNormal);
    button->setTitleColorForState(UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1), UIControlStateNormal);
    button->setTitleColorForState(UIColor::lightGrayColor(), UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setBackgroundColor(UIColor::whiteColor());
    return button;
}

// DownloadListScreen

void DownloadListScreen::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
    auto self = sharedAs<DownloadListScreen>();

    // The bar calls back into this screen: the edit button toggles editing, and the two delete
    // buttons reach the subclass's deleteAll and deleteEvent.
    const auto bar = installListEditBar(self, &DownloadListScreen::editButtonClicked, &DownloadListScreen::deleteAll,
                                        &DownloadListScreen::deleteEvent);
    rigthBtn_ = bar.edit;
    deleteAllBtn_ = bar.deleteAll;
    deleteBtn_ = bar.deleteOne;

    table_view_ = std::make_shared<UITableView>(tableFrame());
    table_view_->setDataSource(self);
    table_view_->setDelegate(self);
    // Lets several rows be ticked while editing; the select and deselect callbacks below gather
    // them for deleteEvent.
    table_view_->setAllowsMultipleSelectionDuringEditing(true);
    // An empty footer keeps the table from drawing separator lines below the last row.
    table_view_->setTableFooterView(std::make_shared<UIView>(CGRectMake(0, 0, 0, 0)));
    view()->addSubview(table_view_);
}

// The whole view; DownSingleController gives a smaller frame to make room for its two buttons.
CGRect DownloadListScreen::tableFrame() { return view()->bounds(); }

// The segment sits on the navigation bar, which the screens of one stack share. It is therefore
// made anew on each appearance and taken off in viewWillDisappear; otherwise the segments of both
// list screens would lie on top of each other.
void DownloadListScreen::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    segment_ = std::make_shared<UISegmentedControl>(std::vector<std::string>{"下载中", "已下载"});
    segment_->setFrame(CGRectMake(0, 10, W - 200, 25));
    // Centres the segment across the screen and keeps its height position. With W = 375 it is 175
    // wide and runs from x = 100 to 275.
    segment_->setCenter(CGPointMake(W / 2, segment_->center().y));
    segment_->setSelectedSegmentIndex(segmentIndex());
    currentIndex_ = segmentIndex();
    segment_->addTargetActionForControlEvents(sharedAs<DownloadListScreen>(), &DownloadListScreen::segmentChanged,
                                              UIControlEventValueChanged);
    if (auto navigation = navigationController()) navigation->navigationBar()->addSubview(segment_);
}

void DownloadListScreen::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (segment_) segment_->removeFromSuperview();
    auto navigation = navigationController();
    // The toolbar belongs to the navigation controller too, so one left open by editing would stay
    // up on the next screen.
    if (navigation && !navigation->isToolbarHidden()) navigation->setToolbarHiddenAnimated(true, true);
}

// The hook may push or pop a screen. Afterwards the segment is set back to this screen's own
// index, since this screen goes on showing the same list whatever was tapped.
void DownloadListScreen::segmentChanged() {
    currentIndex_ = segment_->selectedSegmentIndex();
    segmentChosen(currentIndex_);
    segment_->setSelectedSegmentIndex(segmentIndex());
}

bool DownloadListScreen::isEditingList() const { return rigthBtn_ && rigthBtn_->isSelected(); }

// Flips between editing and not editing. A false result from the toggle drops the chosen rows, and
// the delete button starts unselected either way, because a selected one stands for a choice that
// deleteEvent may act on.
void DownloadListScreen::editButtonClicked() {
    if (!toggleListEditing(*rigthBtn_, *table_view_, navigationController())) clearChosen();
    deleteBtn_->setSelected(false);
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification,
                                                                sharedAs<DownloadListScreen>());
}

void DownloadListScreen::leaveEditing() {
    // The test is needed because editButtonClicked is a toggle: called outside editing, it would
    // start it.
    if (isEditingList()) editButtonClicked();
}

CGFloat DownloadListScreen::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return DownloadTableCell::kRowHeight;
}

std::string DownloadListScreen::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                           const NSIndexPath&) {
    return "删除";
}

void DownloadListScreen::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // The list can shrink between the drawing of a row and the tap on it, so the row is checked
    // against the present count. rowTapped and choose rely on this when they index their lists.
    if (indexPath.row() >= tableViewNumberOfRowsInSection(tableView, indexPath.section())) return;
    // Outside editing a tap acts on the row at once and the highlight is removed; while editing,
    // the row stays selected as a mark of the choice.
    if (!isEditingList()) {
        tableView.deselectRowAtIndexPathAnimated(indexPath, true);
        rowTapped(indexPath.row());
        return;
    }
    deleteBtn_->setSelected(true);
    choose(indexPath.row());
}

void DownloadListScreen::tableViewDidDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!isEditingList() || indexPath.row() >= tableViewNumberOfRowsInSection(tableView, indexPath.section())) return;
    // unchoose returns true when no choice is left, and just then does the delete button go back
    // to unselected.
    if (unchoose(indexPath.row())) deleteBtn_->setSelected(false);
}

// DownSingleController

DownSingleController::~DownSingleController() {
    if (finishObservation_) NSNotificationCenter::defaultCenter()->removeObserver(finishObservation_);
}

void DownSingleController::viewDidLoad() {
    DownloadListScreen::viewDidLoad();
    // The row methods read downManager_ without a null check, so it has to be set before the table
    // first asks for its rows.
    downManager_ = DownloadManager::sharedDownloadManager();
    setReloadingBlock();
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    auto self = sharedAs<DownSingleController>();
    // The two buttons share a strip 44 high, with a line one point wide between them. With W = 375
    // the left one ends at 187.5, where the line starts, and the right one runs from 188.5 for
    // 186.5 points.
    allStartBtn_ = listBarTextButton("全部开始", CGRectMake(0, 0, W / 2, 44));
    allStartBtn_->addTargetActionForControlEvents(self, &DownSingleController::allStartEvent,
                                                  UIControlEventTouchUpInside);
    allPauseBtn_ = listBarTextButton("全部暂停", CGRectMake(W / 2 + 1, 0, W / 2 - 1, 44));
    allPauseBtn_->addTargetActionForControlEvents(self, &DownSingleController::allPauseEvent,
                                                  UIControlEventTouchUpInside);
    for (const auto& button : {allStartBtn_, allPauseBtn_}) {
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        view()->addSubview(button);
    }
    view()->addSubview(listLine(CGRectMake(W / 2, 0, 1, 44)));
    view()->addSubview(listLine(CGRectMake(0, 44, W, 1)));
    // Kept by a token: the base screen's own observations of the same
    // notification come and go as it appears and disappears.
    std::weak_ptr<DownSingleController> weak = self;
    finishObservation_ = NSNotificationCenter::defaultCenter()->addObserverForName(
        kDownloadFinishNotification, nullptr, [weak](const NSNotification& notification) {
            if (auto screen = weak.lock()) screen->kDownloadFinish(notification);
        });
}

// Starts below the 44-point button strip and its one-point line: a view 667 high leaves 622 for
// the table. The maximum keeps the height from going negative in a very low view.
CGRect DownSingleController::tableFrame() {
    const CGRect b = view()->bounds();
    return CGRectMake(0, 45, b.size.width, std::max<CGFloat>(0, b.size.height - 45));
}

// The manager is shared and can outlive this screen, so the block holds the screen weakly and does
// nothing after it is gone.
void DownSingleController::setReloadingBlock() {
    std::weak_ptr<DownSingleController> weak = sharedAs<DownSingleController>();
    // The manager tells only of failures, which each row shows by its own
    // pause report; a call without an error code reloads.
    downManager_->setDownLoadBlock([weak](const HTTPError& error) {
        auto screen = weak.lock();
        if (screen && error.code == 0) screen->table_view_->reloadData();
    });
}

// The row count and the cells come from the manager's live list, so a reload is enough to show its
// present state.
void DownSingleController::kDownloadFinish(const NSNotification&) { table_view_->reloadData(); }

// Index 1 pushes a new finished screen, without animation so that it looks like a change of tab.
// Index 0 stays here, sets the block again and redraws.
void DownSingleController::segmentChosen(long index) {
    if (index == 1) {
        if (auto navigation = navigationController())
            navigation->pushViewControllerAnimated(std::make_shared<DownLoadVC>(), false);
    } else {
        setReloadingBlock();
        table_view_->reloadData();
    }
}

long DownSingleController::tableViewNumberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(downManager_->model_array_list().size());
}

// Builds a new cell for each request. A row beyond the live list gets a cell without an item,
// which rowTapped and allStartEvent pass over. The item is set before the cell starts observing.
std::shared_ptr<UITableViewCell> DownSingleController::tableViewCellForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath& indexPath) {
    auto cell = DownloadTableCell::cellFromInterfaceFile();
    const auto& list = downManager_->model_array_list();
    if (static_cast<std::size_t>(indexPath.row()) < list.size()) cell->setDownloadModel(list[indexPath.row()]);
    cell->observeDownloadStatus();
    return cell;
}

// Null when the table has no cell for the row or the cell is of another type, so callers test the
// result.
std::shared_ptr<DownloadTableCell> DownSingleController::cellAtRow(long row) {
    return std::dynamic_pointer_cast<DownloadTableCell>(
        table_view_->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
}

// A tap switches between pausing and starting: a failed or paused row is started again, and one
// that is waiting or loading is stopped. The label changes before the manager is called, so that
// whatever the cell shows in answer to that call is not overwritten.
void DownSingleController::rowTapped(long row) {
    auto cell = cellAtRow(row);
    if (!cell || !cell->downloadModel()) return;
    if (isStoppedRow(cell->speedLabel()->text())) {
        cell->speedLabel()->setText(kDownloadRowWaiting);
        downManager_->resetStart(cell->downloadModel());
    } else {
        cell->speedLabel()->setText(kDownloadRowPaused);
        downManager_->removeRequst(cell->downloadModel());
    }
}

void DownSingleController::allStartEvent() {
    const long count = static_cast<long>(downManager_->model_array_list().size());
    for (long row = 0; row < count; ++row) {
        auto cell = cellAtRow(row);  // only the rows on screen have cells
        // Rows that wait or load are left alone, so that their downloads are not started a second
        // time.
        if (cell && cell->downloadModel() && isStoppedRow(cell->speedLabel()->text()))
            downManager_->resetStart(cell->downloadModel());
    }
}

void DownSingleController::allPauseEvent() { downManager_->cancelAllRequest(); }

// Stops the request and drops the dictionary entry, but leaves the manager's list and the saved
// archive as they are. Callers erase the item from the list and then call saveDownDic.
void DownSingleController::forgetItem(const std::shared_ptr<DownloadModel>& item) {
    // Its partial file stays: a later download of the same video resumes from it.
    downManager_->removeRequst(item);
    VornDictionary::removeObject(downManager_->downDic(), item);
}

void DownSingleController::tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView,
                                                                        UITableViewCellEditingStyle style,
                                                                        const NSIndexPath& indexPath) {
    auto& list = downManager_->model_array_list();
    if (style != UITableViewCellEditingStyleDelete || static_cast<std::size_t>(indexPath.row()) >= list.size()) return;
    // A shared copy rather than a reference into the list, because the erase below destroys the
    // list's own element.
    const auto item = list[indexPath.row()];
    forgetItem(item);
    // The list has to shrink before the table deletes the row, since the table compares the new
    // row count with the rows it removed.
    list.erase(list.begin() + indexPath.row());
    tableView.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, UITableViewRowAnimationAutomatic);
    downManager_->saveDownDic();
}

// Keeps the cell rather than its row number, because row numbers shift as deleteEvent erases
// items. The item is read from the cell at that time.
void DownSingleController::choose(long row) {
    if (auto cell = cellAtRow(row)) deleteArray_.push_back(cell);
}

bool DownSingleController::unchoose(long row) {
    auto cell = cellAtRow(row);
    std::erase(deleteArray_, cell);
    return deleteArray_.empty();
}

// Does nothing unless the delete button is selected, which the select callback does when a row is
// ticked.
void DownSingleController::deleteEvent() {
    if (!deleteBtn_->isSelected()) return;
    auto& list = downManager_->model_array_list();
    for (const auto& cell : deleteArray_) {
        const auto item = cell->downloadModel();
        if (!item) continue;
        forgetItem(item);
        // The item is looked up by identity, and one that has already left the list is simply not
        // erased.
        if (auto at = std::find(list.begin(), list.end(), item); at != list.end()) list.erase(at);
    }
    deleteArray_.clear();
    // One save after the loop covers all the deletions.
    downManager_->saveDownDic();
    table_view_->reloadData();
    leaveEditing();
}

// Requests are cancelled while the list and the dictionary still hold their items; then both are
// emptied, and the empty state is saved and shown. Editing is left last.
void DownSingleController::deleteAll() {
    deleteArray_.clear();
    downManager_->cancelAllRequest();
    downManager_->model_array_list().clear();
    downManager_->downDic().clear();
    downManager_->saveDownDic();
    table_view_->reloadData();
    leaveEditing();
}

// DownLoadVC

void DownLoadVC::viewDidLoad() {
    DownloadListScreen::viewDidLoad();
    videoUrlArray_.clear();
    if (auto close = closeBtn()) {
        // Drops the close action set up by the base class. This screen lies on top of the loading
        // list, so going back one step would land there; closePage goes to the root instead.
        close->removeActionsForControlEvents(nullptr, "", UIControlEventTouchUpInside);
        close->addTargetActionForControlEvents(sharedAs<DownLoadVC>(), &DownLoadVC::closePage,
                                               UIControlEventTouchUpInside);
    }
    reloadTableView();
}

void DownLoadVC::closePage() {
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// The counterpart of the push in DownSingleController: index 0 goes back to the loading list,
// again without animation, and index 1 reads the archive once more.
void DownLoadVC::segmentChosen(long index) {
    if (index == 0) {
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
    } else {
        reloadTableView();
    }
}

// Reads the finished items again and derives the visible rows from them. downloadDic_ keeps the
// archive's order and the AR pack, as saveDownloadDic writes it back, while arrayList_ is sorted
// and leaves the pack out. The items are new objects after each call, so pointers kept from before
// no longer match.
void DownLoadVC::reloadTableView() {
    downloadDic_.clear();
    for (auto& entry : NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom("downloadFinish")))
        if (entry.second) downloadDic_.push_back(std::move(entry));
    auto sorted = downloadDic_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        // Digits compare as numbers, so "video2" comes before "video10". Equal keys stay in
        // archive order because the sort is stable.
        return NSString::compare(a.first, b.first, NSNumericSearch) == NSOrderedAscending;
    });
    arrayList_.clear();
    for (const auto& [key, item] : sorted)
        if (key != kARResourceVideoCode) arrayList_.push_back(item);
    table_view_->reloadData();
}

// Prefers the downloaded file, as a file URL, and falls back to the item's own address when the
// file is missing. An item without an address gives the empty text, whether or not a file exists.
std::string DownLoadVC::playAddress(const std::shared_ptr<DownloadModel>& item) {
    const std::string file = DownloadManager::sharedDownloadManager()->downloadedFilePath(item);
    if (!item->videoUrl().empty() && NSFileManager::defaultManager()->fileExistsAtPath(file))
        return NSURL::fileURLWithPath(file)->absoluteString();
    return item->videoUrl();
}

long DownLoadVC::tableViewNumberOfRowsInSection(UITableView&, long) { return static_cast<long>(arrayList_.size()); }

std::shared_ptr<UITableViewCell> DownLoadVC::tableViewCellForRowAtIndexPath(UITableView&,
                                                                            const NSIndexPath& indexPath) {
    auto cell = DownloadTableCell::cellFromInterfaceFile();
    if (static_cast<std::size_t>(indexPath.row()) < arrayList_.size())
        cell->setDownloadModel(arrayList_[indexPath.row()]);
    cell->hideDownloadState();
    return cell;
}

// Goes with the view method below: an empty list has height 0 and no header view, so there is no
// button to play nothing.
CGFloat DownLoadVC::tableViewHeightForHeaderInSection(UITableView&, long) { return arrayList_.empty() ? 0 : 40; }

std::shared_ptr<UIView> DownLoadVC::tableViewViewForHeaderInSection(UITableView&, long) {
    if (arrayList_.empty()) return nullptr;
    auto button = watchAllHeaderButton();
    button->addTargetActionForControlEvents(sharedAs<DownLoadVC>(), &DownLoadVC::allSee, UIControlEventTouchUpInside);
    return button;
}

// The addresses are worked out again on each tap, so a file removed in the meantime is replaced by
// its network address.
void DownLoadVC::allSee() {
    videoUrlArray_.clear();
    for (const auto& item : arrayList_) videoUrlArray_.push_back(playAddress(item));
    allPlay();
}

// Used for one video and for the whole list, so that the orientation is set before the player
// appears in both cases.
void DownLoadVC::presentPlayer(const std::shared_ptr<UIViewController>& player) {
    OrientationsManeger::getInstance()->setOrientation(true);
    presentViewControllerAnimatedCompletion(player, true);
}

void DownLoadVC::allPlay() {
    auto player = std::make_shared<VRPlayerViewController>();
    player->setUrlStr_Arr(videoUrlArray_);
    presentPlayer(player);
}

// A single video reaches the player through the shared Video object, whereas allPlay hands over a
// list. The address is set before the player is created. The row was checked by the select
// callback.
void DownLoadVC::rowTapped(long row) {
    Video::getInstance()->setUrl(playAddress(arrayList_[static_cast<std::size_t>(row)]));
    presentPlayer(std::make_shared<VRPlayerViewController>());
}

// Writes downloadDic_, not arrayList_, so the AR pack's entry survives although no row shows it.
// The old file is removed before the new one is written.
void DownLoadVC::saveDownloadDic() {
    Utils::deleteDataFile("downloadFinish");
    Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(downloadDic_), "downloadFinish");
}

void DownLoadVC::tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView, UITableViewCellEditingStyle style,
                                                              const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete || static_cast<std::size_t>(indexPath.row()) >= arrayList_.size())
        return;
    // The copy keeps the item alive after it is erased from arrayList_; it is still needed to find
    // its dictionary entry.
    const auto item = arrayList_[indexPath.row()];
    // The file goes first and the archive is saved last. If the run ends in between, the item is
    // still listed and playAddress falls back to its network address.
    NSFileManager::defaultManager()->removeItemAtPath(
        DownloadManager::sharedDownloadManager()->downloadedFilePath(item));
    arrayList_.erase(arrayList_.begin() + indexPath.row());
    tableView.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, UITableViewRowAnimationAutomatic);
    VornDictionary::removeObject(downloadDic_, item);
    saveDownloadDic();
}

// Keeps the item itself, so the choice stays right when rows move. Both lists share the same
// objects, which lets deleteEvent erase by identity.
void DownLoadVC::choose(long row) { deleteArray_.push_back(arrayList_[static_cast<std::size_t>(row)]); }

bool DownLoadVC::unchoose(long row) {
    std::erase(deleteArray_, arrayList_[static_cast<std::size_t>(row)]);
    return deleteArray_.empty();
}

// Removes the chosen files and their entries from both lists. The save has to come before
// reloadTableView, which reads the archive again and would otherwise bring the deleted items back.
void DownLoadVC::deleteEvent() {
    if (!deleteBtn_->isSelected()) return;
    auto manager = DownloadManager::sharedDownloadManager();
    for (const auto& item : deleteArray_) {
        NSFileManager::defaultManager()->removeItemAtPath(manager->downloadedFilePath(item));
        VornDictionary::removeObject(downloadDic_, item);
        std::erase(arrayList_, item);
    }
    deleteArray_.clear();
    saveDownloadDic();
    reloadTableView();
    leaveEditing();
}

// Clears the "downLoad" folder as a whole instead of going item by item. Unlike deleting single
// rows, this also drops the AR pack's entry, because downloadDic_ is emptied before it is saved.
void DownLoadVC::deleteAll() {
    deleteArray_.clear();
    Utils::clearCache(DownloadManager::sharedDownloadManager()->zipPath() + "/downLoad");
    arrayList_.clear();
    downloadDic_.clear();
    saveDownloadDic();
    table_view_->reloadData();
    leaveEditing();
}

// Hands the application delegate a maker instead of a screen, so a new loading list is built on
// each call. It has to run before the delegate first needs that screen.
void installDownloadScreens() {
    AppDelegate::setDownSingleMaker([] { return std::make_shared<DownSingleController>(); });
}
