// The help page ("常见问题"): the questions of the service's "AppHelper"
// list, each a header that opens or closes its answer below it.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/models/SmallRecords.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <vector>

// Serves as both data source and delegate of its own table, so section counts, cells, heights and
// header views are all asked of this one object by section and row. Outside code gets the table
// and the two lists only as const references into the controller, which end with it.
class CommomViewController : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    const std::shared_ptr<UITableView>& tableVC() const { return tableVC_; }
    // Refers to the controller's own vector, not a copy: iterators and element references taken
    // from it do not survive a change to the list.
    const std::vector<QuestionModel>& ary_data() const { return ary_data_; }
    const std::vector<Item>& itemArray() const { return itemArray_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void getData();
    void showOrCloseCell(const std::shared_ptr<UIButton>& sender);

    long numberOfSectionsInTableView(UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(UITableView& tableView, const std::shared_ptr<UITableViewCell>& cell,
                                                   const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;

private:
    // Starts as a null pointer, so a caller that may run before the table is made has to test it.
    std::shared_ptr<UITableView> tableVC_;
    std::vector<QuestionModel> ary_data_;
    std::vector<Item> itemArray_;
};
