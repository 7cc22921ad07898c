// The settings screen: change the password and send feedback (both for a
// signed-in user), rate the application on its store page, clear the image
// cache (its size shown in the row), the guide and the FAQ; a signed-in user
// also gets the log-out button below the table.
#pragma once

#include "app/frame/BaseViewController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <functional>
#include <string>
#include <vector>

class UIImageView;
class UILabel;

// The settings key of the application's store page.
inline constexpr const char* kAppStoreAddressSetting = "AppStoreAddress";

class SettingCell : public UITableViewCell {
public:
    SettingCell(UITableViewCellStyle style, std::string reuseIdentifier);
    const std::shared_ptr<UIImageView>& iconImg() const { return iconImg_; }
    const std::shared_ptr<UILabel>& designationL() const { return designationL_; }
    const std::shared_ptr<UILabel>& omenLabel() const { return omenLabel_; }
    void set();

private:
    std::shared_ptr<UIImageView> iconImg_;
    std::shared_ptr<UILabel> designationL_, omenLabel_;
};

class FooterView : public UIView {
public:
    explicit FooterView(CGRect frame);
    std::function<void()> footBack;
    const std::shared_ptr<UIButton>& exitBton();
    // Cancels the downloads, drops the signed-in user's download list (also
    // the one on screen) and ends the session.
    void loginoutEvent();

private:
    std::shared_ptr<UIButton> exitBton_;
};

class SettingsViewController : public BaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<FooterView>& footerV();
    const std::shared_ptr<UITableView>& settingsTV() const { return settingsTV_; }
    // The image cache's size, "%.2fM".
    static std::string filePath();

    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForFooterInSection(UITableView&, long) override { return 10; }
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

private:
    std::vector<std::string> nameArray_, imgArrayl_;
    std::shared_ptr<UITableView> settingsTV_;
    std::shared_ptr<FooterView> footerV_;
};
