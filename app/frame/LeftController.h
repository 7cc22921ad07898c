// The side menu: the three sections as header rows, the web service's
// channels listed under "频道", each leading to its tab.
#pragma once

#include "app/frame/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

class AppDelegate;
class UIImageView;
class UILabel;
class UIControl;

// Serves both as a channel row and as the visible part of a section header. Channel rows set only
// the name, so their icon view stays without a picture.
class LeftTableCell : public UITableViewCell {
public:
    LeftTableCell(UITableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<UIImageView> iconImgView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIView> line;
    void layoutSubviews() override;
};

class LeftController : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadTitlesArray();
    void shrink(const std::shared_ptr<UIControl>& header);
    void didSelctHeaderSetNormal();

    long numberOfSectionsInTableView(UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    const std::shared_ptr<UITableView>& table_view() const { return table_view_; }
    const Value& arrayList() const { return arrayList_; }
    const Value& cellArray() const { return cellArray_; }
    bool showLevel2() const { return showLevel2_; }
    long selectIndex() const { return selectIndex_; }
    const std::vector<std::shared_ptr<LeftTableCell>>& headerArray() const { return headerArray_; }

private:
    void fillFromTitles();
    // What a failed "Channel" request shows: the channels of "titles.plist".
    void fillFromStoredTitles();

    // Weak, so the menu does not keep the delegate alive; it is locked at each use and may come
    // back null.
    std::weak_ptr<AppDelegate> appDelegate_;
    std::shared_ptr<UITableView> table_view_;
    // One dictionary per section with "title", "image" and "bgColor"; its count is the number of
    // sections.
    Value arrayList_ = Value::array();
    // The channel rows now in the table. Closing section 1 replaces it with an empty array, and
    // opening fills it again from the channel screen's list.
    Value cellArray_ = Value::array();
    // True while the channel rows are open; shrink() turns it over after changing the rows.
    bool showLevel2_ = true;
    // Header cells in the order the table asked for them, used by section number; emptied before a
    // reload.
    std::vector<std::shared_ptr<LeftTableCell>> headerArray_;
    // The section of the header tapped last, used as an index into headerArray_. Choosing a
    // channel row does not change it.
    long selectIndex_ = 0;
};
