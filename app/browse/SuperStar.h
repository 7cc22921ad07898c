// A star's page (SuperStarVC): the header (StarView) with the star's
// picture, fan count, follow button and play-all, then the star's videos
// with download-all. SuperStarTableCell is the star row of the star lists;
// the header and the row both follow and unfollow the star.
#pragma once

#include "app/media/screens/VideoViewDelegate.h"
#include "app/frame/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class ColumnModel;
class UIButton;
class UIImageView;
class UILabel;

// SuperStarVC implements this for the header it owns, so StarView can ask for the downloads
// without knowing the page's type.
class StarViewDelegate {
public:
    virtual ~StarViewDelegate() = default;
    virtual void downloadAllVideo() = 0;
};

// The call carries an index and no model, so the implementer has to find the star in its own list,
// and the index must fit that list as it stands at the time of the call.
class SuperStarCellDelegate {
public:
    virtual ~SuperStarCellDelegate() = default;
    virtual void replaceModelAtIndex(long index) = 0;
};

// The sign-in prompt of the star screens; "登录" presents the login screen
// from the host (type 0).
void showStarSignInPrompt(const std::shared_ptr<UIAlertViewDelegate>& delegate, long tag);
void presentStarLogin(const std::shared_ptr<UIViewController>& host);

// The header is its own alert delegate. The sign-in prompt takes its delegate as a shared_ptr, so
// an instance has to be owned by one, as instanceStarView() returns it, and not live on the stack.
class StarView : public UIView, public UIAlertViewDelegate {
public:
    static std::shared_ptr<StarView> instanceStarView();
    explicit StarView(CGRect frame);

    // The getters here return references to the members themselves; copy the pointer if it has to
    // outlive the header.
    const std::shared_ptr<UIImageView>& headView() const { return headView_; }
    const std::shared_ptr<UILabel>& likeLabel() const { return likeLabel_; }
    const std::shared_ptr<UIButton>& followBtn() const { return followBtn_; }
    const std::shared_ptr<UIButton>& allSeeBtn() const { return allSeeBtn_; }
    const std::shared_ptr<UIButton>& downloadBtn() const { return downloadBtn_; }
    // Stored weakly, so the caller must keep the delegate alive elsewhere; after its last owner
    // lets go, locking delegate_ gives null. Passing nullptr clears it.
    void setDelegate(const std::shared_ptr<StarViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<ColumnModel>& columnModel() const { return columnModel_; }
    void setColumnModel(const std::shared_ptr<ColumnModel>& model);
    void followEvent(const std::shared_ptr<UIButton>& sender);
    void downloadAll(const std::shared_ptr<UIButton>& sender);
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void layoutSubviews() override;

private:
    void build();
    std::shared_ptr<UIImageView> headView_;
    std::shared_ptr<UILabel> likeLabel_;
    std::shared_ptr<UIButton> followBtn_, allSeeBtn_, downloadBtn_;
    // Weak because SuperStarVC owns the header through starView_ and is itself a StarViewDelegate.
    // A strong pointer here would close a cycle, and neither object would be freed.
    std::weak_ptr<StarViewDelegate> delegate_;
    std::shared_ptr<ColumnModel> columnModel_;
};

// Table rows are recycled, so setColumnModel has to run for each star a cell comes to show;
// otherwise the cell still holds the model of the star before.
class SuperStarTableCell : public UITableViewCell, public UIAlertViewDelegate {
public:
    // A table view finds recyclable cells by this string. Creation and lookup must use the same
    // one, or no cell is found for reuse.
    static constexpr const char* kReuseIdentifier = "SuperStarCell";
    static std::shared_ptr<SuperStarTableCell> cellWithWidth(CGFloat width);
    explicit SuperStarTableCell(CGFloat width);

    const std::shared_ptr<UIImageView>& headView() const { return headView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UILabel>& cityLabel() const { return cityLabel_; }
    const std::shared_ptr<UILabel>& liketotalLabel() const { return liketotalLabel_; }
    const std::shared_ptr<UILabel>& viewLabel() const { return viewLabel_; }
    const std::shared_ptr<UILabel>& guanzhuLabel() const { return guanzhuLabel_; }
    const std::shared_ptr<UIButton>& followBtn() const { return followBtn_; }
    const std::shared_ptr<UIImageView>& eyeImgView() const { return eyeImgView_; }
    const std::shared_ptr<UILabel>& countryLabel() const { return countryLabel_; }
    const std::shared_ptr<ColumnModel>& columnModel() const { return columnModel_; }
    void setColumnModel(const std::shared_ptr<ColumnModel>& model);
    void setDelegate(const std::shared_ptr<SuperStarCellDelegate>& delegate) { delegate_ = delegate; }
    void followEvent(const std::shared_ptr<UIButton>& sender);
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void awakeFromNib();

private:
    std::shared_ptr<UIImageView> headView_, eyeImgView_;
    std::shared_ptr<UILabel> nameLabel_, engNameLabel_, cityLabel_, liketotalLabel_, viewLabel_, countryLabel_,
        guanzhuLabel_;
    std::shared_ptr<UIButton> followBtn_;
    std::shared_ptr<ColumnModel> columnModel_;
    std::weak_ptr<SuperStarCellDelegate> delegate_;
};

// One object answers the table, the header and the video delegate calls, so all those callbacks
// work on the same columnModel_ and arrayList_.
class SuperStarVC : public BaseViewController,
                    public UITableViewDataSource,
                    public UITableViewDelegate,
                    public StarViewDelegate,
                    public VideoViewDelegate {
public:
    // A video row's record: the item mapped whole, then its title and code.
    static std::shared_ptr<ColumnModel> columnModelForItem(const Value& item);

    const std::shared_ptr<ColumnModel>& columnModel() const { return columnModel_; }
    // Only stores the pointer, which is then shared with the caller. Nothing is redrawn here, so a
    // change made while the page is showing needs its own refresh.
    void setColumnModel(const std::shared_ptr<ColumnModel>& model) { columnModel_ = model; }
    // Hands out the page's own list and not a copy. A write through the reference changes
    // arrayList_ directly, and nothing here reloads the table to match.
    Value& arrayList() { return arrayList_; }
    const std::vector<std::string>& videoUrlArray() const { return videoUrlArray_; }
    std::shared_ptr<StarView> starView();
    const std::shared_ptr<UITableView>& table_view() const { return table_view_; }

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    void refreshData();
    // The inherited hook and a direct refreshData() call take the same path, so a change to
    // refreshData() affects both.
    void hasZanRefresh() override { refreshData(); }
    void downloadAllVideo() override;
    void seeAllVideo(const std::shared_ptr<UIButton>& sender);
    void getVieoDetail();
    void play();
    // A caller that leaves overMobile out passes false. queueAll() has no default, so there the
    // choice must be written out.
    void downloadVideoAtIndex(const Value& item, long index, bool overMobile = false);
    void touchEvent(const std::shared_ptr<UIButton>& sender);
    // UIAlertViewDelegate is not among the bases listed above; this override relies on a base that
    // already declares the callback.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // UIKit shows a section header only when its height is above zero, so this and
    // tableViewViewForHeaderInSection must agree on which sections have one.
    CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void queueAll(bool overMobile);
    std::shared_ptr<ColumnModel> columnModel_;
    // Starts as an empty array and not a null Value, so it can be counted and appended to before
    // any data has arrived.
    Value arrayList_ = Value::array();
    std::vector<std::string> videoUrlArray_;
    std::shared_ptr<StarView> starView_;
    std::shared_ptr<UITableView> table_view_;
};
