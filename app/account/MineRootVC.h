// The mine tab's root: the member header (photo and nickname, or the
// sign-in and registration buttons), and the rows that open the member
// centre, the personal lists, downloads, the shop, messages and settings.
// A signed-in user changes the photo from the header; the messages row
// carries a red dot while unread messages are known.
#pragma once

#include "app/account/PhotoChanger.h"
#include "app/frame/AccountScreens.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <functional>
#include <string>
#include <vector>

// Forward-declared because this header holds labels only through shared_ptr; a source file that
// calls a label's methods needs the full header.
class UILabel;

// UIKit image views start with user interaction off, so the buttons placed on this header receive
// taps only once it is switched on.
class PersonageView : public UIImageView {
public:
    explicit PersonageView(CGRect frame);
    // Empty until a handler is assigned, and calling an empty std::function throws. MineRootVC
    // owns this view, so a handler that captured the controller by shared_ptr would form a cycle
    // and keep both alive; capture it weakly.
    std::function<void(long)> confirm;
    const std::shared_ptr<UIButton>& iconBtn();
    const std::shared_ptr<UILabel>& nameLabel();
    const std::shared_ptr<UIButton>& loginBtn();
    const std::shared_ptr<UIButton>& registerBtn();
    void pictureEvetn();
    void loginEvent(const std::shared_ptr<UIControl>& sender);

private:
    std::shared_ptr<UIButton> iconBtn_, loginBtn_, registerBtn_;
    std::shared_ptr<UILabel> nameLabel_;
};

// Owns its three subviews. The accessors return const references to the pointers, so a caller can
// restyle a subview but cannot swap it for another.
class MineCell : public UITableViewCell {
public:
    MineCell(UITableViewCellStyle style, std::string reuseIdentifier);
    const std::shared_ptr<UIImageView>& iconImg() const { return iconImg_; }
    const std::shared_ptr<UILabel>& designationL() const { return designationL_; }
    const std::shared_ptr<UIView>& line() const { return line_; }
    void set();

private:
    std::shared_ptr<UIImageView> iconImg_;
    std::shared_ptr<UILabel> designationL_;
    std::shared_ptr<UIView> line_;
};

class NewMsgNotifiView : public UIView {
public:
    explicit NewMsgNotifiView(CGRect frame);
};

// Acts as data source and delegate of its own table, answers alerts, and supplies PhotoChanger
// with the screen, the button and the handler for the picked image through the protected
// overrides.
class MineRootVC : public MineTabRoot, public UITableViewDataSource, public UITableViewDelegate, public PhotoChanger {
public:
    ~MineRootVC() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool hasNewNessage() const override { return hasNewNessage_; }
    // Stores the flag and nothing else: neither badgeView_ nor the table is touched by this call.
    void setHasNewNessage(bool hasNew) override { hasNewNessage_ = hasNew; }
    void messageNoti(const NSNotification&);
    void readMessageNoti(const NSNotification&);
    const std::shared_ptr<UIView>& badgeView() const { return badgeView_; }
    const std::shared_ptr<UITableView>& myTabeleV() const { return myTabeleV_; }
    // photoButton dereferences the result at once, so this must not return a null pointer.
    const std::shared_ptr<PersonageView>& personageV();
    const std::vector<std::string>& nameArray() const { return nameArray_; }
    void loginEvent(long tag);

    long numberOfSectionsInTableView(UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForFooterInSection(UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

protected:
    // Hands out an owning pointer to this controller; code that keeps it also keeps the screen
    // alive.
    std::shared_ptr<UIViewController> photoScreen() override { return sharedAs<UIViewController>(); }
    // Goes through the accessor and not personageV_, so it depends on what personageV returns at
    // the time of the call.
    std::shared_ptr<UIButton> photoButton() override { return personageV()->iconBtn(); }
    void photoPicked(const std::shared_ptr<UIImage>& image) override;

private:
    std::vector<std::string> nameArray_, imgArrayl_;
    // Starts false, so a new screen reports no new message until a caller sets the flag.
    bool hasNewNessage_ = false;
    std::shared_ptr<UIView> badgeView_;
    std::shared_ptr<UITableView> myTabeleV_;
    std::shared_ptr<PersonageView> personageV_;
};

// The sign-in alert of the mine and settings screens.
void showSignInAlert(const std::shared_ptr<UIAlertViewDelegate>& delegate, long tag);
// Presents the sign-in container from the tab bar.
void presentSignInFromTabBar(unsigned long type);
