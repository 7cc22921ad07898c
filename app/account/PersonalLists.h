// The signed-in user's lists: favourites (FavoriteVC) and play history
// (HostoryVC) and followed stars (GuanzhuVC), kept by the service, and the
// watch-later list (HoldlookVC), kept on the device in the "holdlook"
// archive: a keyed archive of download records by key, the form the
// downloads library and the detail screens' watch-later button write.
//
// The favourites and the watch-later list share one edit mode: the edit
// button shows the toolbar ("全部删除", "删除"), rows are chosen and
// unchosen, and leaving the mode or the screen hides the toolbar.
// Favourites leave the list only once the service has removed them; a
// failure keeps the rows (the client shows the failure). The watch-later
// list goes back to the archive on the back button, together with what was
// added to the archive meanwhile from elsewhere.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/download/DownloadModel.h"
#include "app/service/ServiceActions.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ColumnModel;

// Rows of the lists: download records, shared with the cells showing them.
using DownloadRecords = std::vector<std::shared_ptr<DownloadModel>>;
// A list of videos as download records in rows of 99 points that open the
// video's screen.
class VideoRecordList : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    void viewDidLoad() override;
    const DownloadRecords& arrayList() const { return arrayList_; }
    const std::shared_ptr<UITableView>& table_view() const { return table_view_; }

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                           const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // The records of a "videolist" reply.
    static DownloadRecords recordsOfVideoList(const Value& videolist);

protected:
    void openVideo(const std::shared_ptr<DownloadModel>& record, bool isFavorite);
    virtual bool opensAsFavourite() const { return false; }
    // A pull-to-refresh header that starts at once and calls refreshData.
    void addRefreshHeader();
    void endRefreshing();
    virtual void refreshData() {}
    // Page 1 of the action's "videolist" replaces the list.
    void loadVideoList(const ServiceAction& action);

    DownloadRecords arrayList_;
    std::shared_ptr<UITableView> table_view_;
};

// The edit mode of the favourites and the watch-later list.
class EditableRecordList : public VideoRecordList {
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void editButtonClicked();
    void deleteEvent();
    void deleteAll();

    bool isEditingList() const { return rigthBtn_ && rigthBtn_->isSelected(); }
    const DownloadRecords& deleteArray() const { return deleteArray_; }
    const std::shared_ptr<UIButton>& rigthBtn() const { return rigthBtn_; }
    const std::shared_ptr<UIButton>& deleteBtn() const { return deleteBtn_; }
    const std::shared_ptr<UIButton>& deleteAllBtn() const { return deleteAllBtn_; }

    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;

protected:
    // Takes the records out (the service first, where it keeps them) and
    // calls done with whether they went.
    virtual void removeRecords(const DownloadRecords& records, std::function<void(bool)> done) = 0;
    void dropFromList(const DownloadRecords& records);

    DownloadRecords deleteArray_;
    std::shared_ptr<UIButton> rigthBtn_, deleteBtn_, deleteAllBtn_;
};

class FavoriteVC : public EditableRecordList {
public:
    void viewDidLoad() override;
    void refreshData() override;
    // The "videocode" of "CancelCollection": the codes joined with ",".
    static std::string joinedVideoCodes(const DownloadRecords& records);

protected:
    bool opensAsFavourite() const override { return true; }
    void removeRecords(const DownloadRecords& records, std::function<void(bool)> done) override;
};

class HostoryVC : public VideoRecordList {
public:
    void viewDidLoad() override;
    void refreshData() override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& tableView, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;
};

class GuanzhuVC : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    void viewDidLoad() override;
    void refreshData();
    const Value& arrayList() const { return arrayList_; }
    const std::shared_ptr<UITableView>& table_view() const { return table_view_; }

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    Value arrayList_ = Value::array();
    std::shared_ptr<UITableView> table_view_;
};

inline constexpr const char* kHoldlookArchiveName = "holdlook";

class HoldlookVC : public EditableRecordList {
public:
    void viewDidLoad() override;
    void reloadLoadingTableView();
    void allSee();
    void allPlay();
    // The back button: writes the list back, then leaves.
    void closeAndSave();
    // The archive to write: the working list under small keys, the first row
    // under the largest, and every record the archive gained since it was
    // read (from a detail screen) under its own key.
    Value writtenBackArchive() const;

    const std::vector<std::string>& videoUrlArray() const { return videoUrlArray_; }
    // The archive as read when the list was loaded (encoded records by key).
    const Value& downloadDic() const { return downloadDic_; }

    CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

protected:
    void removeRecords(const DownloadRecords& records, std::function<void(bool)> done) override;

private:
    Value downloadDic_ = Value::dict();
    std::vector<std::string> array_;
    std::vector<std::string> videoUrlArray_;
};
