// The messages screen: the service's messages for the signed-in user,
// loaded by the pull-to-refresh header as the screen opens (which tells the
// application they were read: "NoNewMessage"), and deleted on the service
// after checking them, one by one or all, in edit mode.
//
// The checked ids go to "DeleteMsg" written one after another, the form
// the service reads; with nothing checked the empty text is sent, and the
// rows go only once the service has answered success.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/models/SmallRecords.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class UIImageView;
class UILabel;

struct messageModel {
    std::string msgcontent, msgid, pushtime;
};

class NewsCell : public UITableViewCell {
public:
    NewsCell(UITableViewCellStyle style, std::string reuseIdentifier);
    void configModel(const messageModel& model);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setEditingAnimated(bool editing, bool animated) override;
    void setCheckImageViewCenterAlphaAnimated(CGPoint centre, CGFloat alpha, bool animated);
    const std::shared_ptr<UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<UILabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<UIImageView>& checkImageView() const { return m_checkImageView; }
    const std::shared_ptr<UIView>& backView() const { return backView_; }

private:
    bool m_checked = false;
    std::shared_ptr<UIImageView> m_checkImageView;
    std::shared_ptr<UILabel> timeLabel_, contentLabel_;
    std::shared_ptr<UIView> backView_;
};

class NewsViewController : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void refreshData();
    void setEditingAnimated(bool editing, bool animated) override;
    void toggleEditing() { setEditingAnimated(!isEditing(), true); }
    void getData();
    void allSelected();
    void deleteButtonClick();

    const std::vector<messageModel>& arrayList() const { return arrayList_; }
    const std::vector<Item>& itemArray() const { return itemArray_; }
    const std::shared_ptr<UITableView>& newsTabeleV() const { return newsTabeleV_; }
    const std::shared_ptr<UIButton>& rigthBtn() const { return rigthBtn_; }
    const std::shared_ptr<UIButton>& allSelectedButton() const { return allSelectedButton_; }
    const std::shared_ptr<UIButton>& deleteButton() const { return deleteButton_; }
    // The "msgid" of a delete: the ids written one after another with
    // nothing between them, as the service reads them (its ids are of one
    // width).
    static std::string joinedMessageIds(const std::vector<std::string>& ids);

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView& tableView,
                                                                       const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void createNav();
    void makeui();
    void hideBackGroundLines();

    int pageCount_ = 1;
    std::vector<messageModel> arrayList_;
    std::vector<Item> itemArray_;
    std::shared_ptr<UITableView> newsTabeleV_;
    std::shared_ptr<UIButton> rigthBtn_, allSelectedButton_, deleteButton_;
};

// The blue text buttons of the edit bars and toolbars.
std::shared_ptr<UIButton> toolbarTextButton(const std::string& title, CGRect frame);
