// The user's downloads on two screens of one navigation stack that look
// like one, switched by the two-part control in the navigation bar: the
// unfinished downloads (DownSingleController) with their live speed, size
// and progress, paused and restarted by a tap or all at once, and the
// finished ones (DownLoadVC), played one by one or all together in the VR
// player. Both delete rows by a swipe, by choosing them in the edit mode,
// or all at once; an unfinished download leaves its temporary file, which a
// later download of the same video resumes from, a finished one goes with
// its file.
#pragma once

#include "app/download/DownloadManager.h"
#include "app/frame/BaseViewController.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <string>
#include <vector>

class DownloadTableCell;
class UISegmentedControl;

// What both lists share: the switch, the edit mode with its toolbar, rows
// of 99 points and swipe deletion.
class DownloadListScreen : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void editButtonClicked();
    virtual void deleteEvent() = 0;
    virtual void deleteAll() = 0;
    // The switch's action.
    void segmentChanged();

    bool isEditingList() const;
    const std::shared_ptr<UISegmentedControl>& segment() const { return segment_; }
    long currentIndex() const { return currentIndex_; }
    const std::shared_ptr<UIButton>& rigthBtn() const { return rigthBtn_; }
    const std::shared_ptr<UIButton>& deleteBtn() const { return deleteBtn_; }
    const std::shared_ptr<UIButton>& deleteAllBtn() const { return deleteAllBtn_; }
    const std::shared_ptr<UITableView>& table_view() const { return table_view_; }

    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                           const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

protected:
    // The switch's own index on this screen, and what choosing one does.
    virtual long segmentIndex() const = 0;
    virtual void segmentChosen(long index) = 0;
    virtual void rowTapped(long row) = 0;
    // The edit mode's choice: add a row, take one back (true when none is
    // left), forget them all.
    virtual void choose(long row) = 0;
    virtual bool unchoose(long row) = 0;
    virtual void clearChosen() = 0;
    // The table's frame in the screen's view.
    virtual CGRect tableFrame();
    void leaveEditing();

    std::shared_ptr<UISegmentedControl> segment_;
    long currentIndex_ = 0;
    std::shared_ptr<UIButton> rigthBtn_, deleteBtn_, deleteAllBtn_;
    std::shared_ptr<UITableView> table_view_;
};

// The unfinished downloads, in the manager's order.
class DownSingleController : public DownloadListScreen {
public:
    ~DownSingleController() override;
    void viewDidLoad() override;

    void allStartEvent();
    void allPauseEvent();
    void deleteEvent() override;
    void deleteAll() override;
    void kDownloadFinish(const NSNotification& notification);

    const std::shared_ptr<DownloadManager>& downManager() const { return downManager_; }
    const std::shared_ptr<UIButton>& allStartBtn() const { return allStartBtn_; }
    const std::shared_ptr<UIButton>& allPauseBtn() const { return allPauseBtn_; }
    const std::vector<std::shared_ptr<DownloadTableCell>>& deleteArray() const { return deleteArray_; }

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;

protected:
    long segmentIndex() const override { return 0; }
    void segmentChosen(long index) override;
    void rowTapped(long row) override;
    void choose(long row) override;
    bool unchoose(long row) override;
    void clearChosen() override { deleteArray_.clear(); }
    CGRect tableFrame() override;

private:
    void setReloadingBlock();
    // Cancels it and drops its entry of "download"; its temporary file stays.
    void forgetItem(const std::shared_ptr<DownloadModel>& item);
    std::shared_ptr<DownloadTableCell> cellAtRow(long row);

    std::shared_ptr<DownloadManager> downManager_;
    std::shared_ptr<UIButton> allStartBtn_, allPauseBtn_;
    std::vector<std::shared_ptr<DownloadTableCell>> deleteArray_;
    NSNotificationCenter::ObserverToken finishObservation_;
};

// The finished downloads, read from the archive "downloadFinish".
class DownLoadVC : public DownloadListScreen {
public:
    void viewDidLoad() override;
    void closePage();

    void reloadTableView();
    void allSee();
    void allPlay();
    void deleteEvent() override;
    void deleteAll() override;

    const std::vector<std::string>& videoUrlArray() const { return videoUrlArray_; }
    const DownloadManager::Items& deleteArray() const { return deleteArray_; }
    const DownloadManager::Items& arrayList() const { return arrayList_; }
    const DownloadManager::DownDic& downloadDic() const { return downloadDic_; }
    // The address an item plays from: its file when it is there, else its URL.
    static std::string playAddress(const std::shared_ptr<DownloadModel>& item);

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;

protected:
    long segmentIndex() const override { return 1; }
    void segmentChosen(long index) override;
    void rowTapped(long row) override;
    void choose(long row) override;
    bool unchoose(long row) override;
    void clearChosen() override { deleteArray_.clear(); }

private:
    void saveDownloadDic();
    void presentPlayer(const std::shared_ptr<UIViewController>& player);

    std::vector<std::string> videoUrlArray_;
    DownloadManager::Items deleteArray_;
    DownloadManager::Items arrayList_;
    DownloadManager::DownDic downloadDic_;
};

// The button over a list of videos that plays them all ("点击观看全部"),
// 40 points high across the screen.
std::shared_ptr<UIButton> watchAllHeaderButton();

// Gives the frame the maker of the download list (the mine tab's
// "我的下载" and the delegate's own list).
void installDownloadScreens();
