/*
 * Draws the message rows and runs the loading, checking and deleting behind them. Two lists are
 * kept in step by row: the messages in arrayList_ and their check marks in itemArray_, with the
 * cells merely showing what both hold. A reply to refreshData fills the two lists and reloads the
 * table. In edit mode a tap flips one mark and the select-all button sets them all;
 * deleteButtonClick then gathers the marked ids and cuts their rows out of both lists once the
 * service has answered.
 */
#include "app/account/MessagesScreen.h"

#include "app/account/InputFields.h"
#include "app/frame/ListEditBar.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/UIKitCategories.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

std::shared_ptr<UIButton> toolbarTextButton(const std::string& title, CGRect frame) {
    return listBarTextButton(title, frame);
}

// NewsCell

NewsCell::NewsCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    const CGSize content = contentView()->bounds().size;
    backView_ = std::make_shared<UIView>(CGRectMake(0, 0, content.width, content.height));
    backView_->setBackgroundColor(UIColor::clearColor());
    // Added to the cell itself, not to contentView(), so the shift in edit mode is done by
    // setCheckImageViewCenterAlphaAnimated.
    addSubview(backView_);
    timeLabel_ = std::make_shared<UILabel>(CGRectMake(15, 5, 200, 20));
    timeLabel_->setFont(TextFont::fontNameSize("FZLanTingHeiS-R-GB", 9));
    backView_->addSubview(timeLabel_);
    contentLabel_ = std::make_shared<UILabel>(CGRectMake(15, 5 + 20 + 5, W - 60, 0));
    contentLabel_->setFont(TextFont::fontNameSize("FZLanTingHeiS-R-GB", 15));
    contentLabel_->setBackgroundColor(UIColor::clearColor());
    // sizeToFit needs a text to measure, since the label starts with height 0. configModel later
    // replaces the text alone, so the frame measured from this sample stays.
    contentLabel_->setText("经济技术近段时间计算机世界");
    contentLabel_->sizeToFit();
    backView_->addSubview(contentLabel_);
}

void NewsCell::configModel(const messageModel& model) {
    timeLabel_->setText(model.pushtime);
    contentLabel_->setText(model.msgcontent);
}

// The mark's image view is made when the cell first enters edit mode. Before that the flag is
// stored and there is nothing to draw.
void NewsCell::setChecked(bool checked) {
    if (m_checkImageView) m_checkImageView->setImage(UIImage::imageNamed(checked ? "Selected.png" : "Unselected.png"));
    m_checked = checked;
}

void NewsCell::setEditingAnimated(bool editing, bool animated) {
    // Read before the base call, which updates isEditing(). Taken afterwards, the two would be
    // equal and the mark would not move.
    const bool changed = editing != isEditing();
    UITableViewCell::setEditingAnimated(editing, animated);
    if (!changed) return;
    const CGFloat midY = bounds().size.height / 2;
    if (editing) {
        setSelectionStyle(UITableViewCellSelectionStyleBlue);
        if (textLabel()) textLabel()->setBackgroundColor(UIColor::clearColor());
        if (detailTextLabel()) detailTextLabel()->setBackgroundColor(UIColor::clearColor());
        if (!m_checkImageView) {
            m_checkImageView = std::make_shared<UIImageView>(UIImage::imageNamed("Unselected.png"));
            // Just the 23 x 23 size lasts; the centre set further down replaces this origin.
            m_checkImageView->setFrame(CGRectMake(10, 24, 23, 23));
            addSubview(m_checkImageView);
        }
        setChecked(false);
        // Starts hidden just past the left edge: with a width of 23 the centre is at -11.5, so the
        // mark's right side touches x = 0. From there it slides to 20.5 and fades in, covering x 9
        // to 32.
        m_checkImageView->setCenter(CGPointMake(-m_checkImageView->bounds().size.width / 2, midY));
        m_checkImageView->setAlpha(0);
        setCheckImageViewCenterAlphaAnimated(CGPointMake(20.5, midY), 1, animated);
    } else {
        // Clears the flag directly instead of through setChecked, so the picture does not change
        // while the mark slides out.
        m_checked = false;
        setSelectionStyle(UITableViewCellSelectionStyleGray);
        if (m_checkImageView)
            setCheckImageViewCenterAlphaAnimated(CGPointMake(-m_checkImageView->bounds().size.width / 2, midY), 0,
                                                 animated);
    }
}

// Moves the mark and the row's content together. m_checkImageView must exist, which both calls in
// setEditingAnimated see to.
void NewsCell::setCheckImageViewCenterAlphaAnimated(CGPoint centre, CGFloat alpha, bool animated) {
    auto apply = [this, centre, alpha] {
        m_checkImageView->setCenter(centre);
        m_checkImageView->setAlpha(alpha);
        const CGSize content = contentView()->bounds().size;
        // isEditing() already has the new value here, because the base class was called first. The
        // content moves 22.5 to the right to make room for the mark and returns to 0 on leaving
        // edit mode.
        backView_->setFrame(CGRectMake(isEditing() ? 22.5 : 0, 0, content.width, content.height));
    };
    if (animated) UIView::animateWithDurationAnimations(0.3, apply);
    else apply();
}

// NewsViewController

void NewsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("我的消息");
    pageCount_ = 1;
    itemArray_.clear();
    createNav();
    setCloseBtn("nav_back");
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    newsTabeleV_ = std::make_shared<UITableView>(CGRectMake(0, 0, W, view()->bounds().size.height - 49 - 64));
    newsTabeleV_->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    newsTabeleV_->setDelegate(sharedAs<NewsViewController>());
    newsTabeleV_->setDataSource(sharedAs<NewsViewController>());
    // Without this the table reports no taps while editing, and tableViewDidSelectRowAtIndexPath
    // is where a row gets checked.
    newsTabeleV_->setAllowsSelectionDuringEditing(true);
    newsTabeleV_->setSeparatorInset(UIEdgeInsetsMake(0, 0, 0, 0));
    view()->addSubview(newsTabeleV_);
    // The controller owns the table and the header hangs on it, so a strong pointer in the block
    // would keep the controller alive in a circle.
    std::weak_ptr<NewsViewController> weak = sharedAs<NewsViewController>();
    auto header = RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(newsTabeleV_, header);
    // Starts the first load through the block above. The table has to be in place by now, since
    // the reply reloads it.
    header->beginRefreshing();
    hideBackGroundLines();
    makeui();
}

void NewsViewController::createNav() {
    rigthBtn_ = makeListEditButton(navigationItem());
    rigthBtn_->addTargetActionForControlEvents(sharedAs<NewsViewController>(), &NewsViewController::toggleEditing,
                                               UIControlEventTouchUpInside);
}

// The items are prepared here, but the toolbar is first shown by setEditingAnimated.
void NewsViewController::makeui() {
    auto self = sharedAs<NewsViewController>();
    allSelectedButton_ = toolbarTextButton("全选", CGRectMake(0, 0, 50, 40));
    allSelectedButton_->addTargetActionForControlEvents(self, &NewsViewController::allSelected,
                                                        UIControlEventTouchUpInside);
    deleteButton_ = toolbarTextButton("删除", CGRectMake(0, 0, 50, 40));
    deleteButton_->addTargetActionForControlEvents(self, &NewsViewController::deleteButtonClick,
                                                   UIControlEventTouchUpInside);
    setToolbarItems(listToolbarItems(allSelectedButton_, deleteButton_));
}

void NewsViewController::hideBackGroundLines() {
    // An empty footer stops the table from drawing separator lines below the last message.
    newsTabeleV_->setTableFooterView(std::make_shared<UIView>(CGRectMake(0, 0, 0, 0)));
}

// Asks for page pageCount_, which viewDidLoad sets to 1, and replaces the whole list with the
// reply instead of appending to it. On failure the old rows stay and just the header is stopped.
void NewsViewController::refreshData() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(NSString::stringWithFormat("%d", pageCount_), "page");
    std::weak_ptr<NewsViewController> weak = sharedAs<NewsViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::MyMessage), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            self->arrayList_.clear();
            self->itemArray_.clear();
            for (const Value& entry : reply["msglist"].arrayValue()) {
                self->arrayList_.push_back(
                    {entry["msgcontent"].stringValue(), entry["msgid"].stringValue(), entry["pushtime"].stringValue()});
                // One unchecked Item per message keeps the two lists equally long; marks made
                // before the refresh are dropped.
                self->itemArray_.push_back(Item{});
            }
            self->newsTabeleV_->reloadData();
            if (auto header = refreshHeader(self->newsTabeleV_)) header->endRefreshing();
            // Sent after a successful load, even one with no messages. MineRootVC listens for it
            // and takes the red dot off its messages row.
            NSNotificationCenter::defaultCenter()->postNotificationName("NoNewMessage", nullptr);
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto header = refreshHeader(self->newsTabeleV_)) header->endRefreshing();
        },
        false, sharedAs<NewsViewController>());
}

// The button and the table flip their own state, and the toolbar follows the button: selected
// means shown. getData then clears the marks, both on entering and on leaving edit mode.
void NewsViewController::setEditingAnimated(bool editing, bool animated) {
    BaseViewController::setEditingAnimated(editing, animated);
    rigthBtn_->setSelected(!rigthBtn_->isSelected());
    newsTabeleV_->setEditingAnimated(!newsTabeleV_->isEditing(), true);
    getData();
    if (auto navigation = navigationController()) navigation->setToolbarHiddenAnimated(!rigthBtn_->isSelected(), true);
}

void NewsViewController::getData() {
    // assign both clears the marks and brings the list to the length of arrayList_. Rows off
    // screen need no work, as tableViewCellForRowAtIndexPath sets their mark when they scroll in.
    itemArray_.assign(arrayList_.size(), Item{});
    for (const auto& cell : newsTabeleV_->visibleCells())
        if (auto news = std::dynamic_pointer_cast<NewsCell>(cell)) news->setChecked(false);
}

void NewsViewController::allSelected() {
    // The visible cells come first, while itemArray_ still tells which of them are unchecked. If
    // the loop at the end ran before this one, each visible row would be skipped and its picture
    // would stay unchecked.
    for (const NSIndexPath& path : newsTabeleV_->indexPathsForVisibleRows()) {
        if (path.row() >= static_cast<long>(itemArray_.size()) || itemArray_[path.row()].isChecked) continue;
        itemArray_[path.row()].isChecked = true;
        if (auto cell = std::dynamic_pointer_cast<NewsCell>(newsTabeleV_->cellForRowAtIndexPath(path)))
            cell->setChecked(true);
    }
    for (Item& item : itemArray_) item.isChecked = true;
}

// For example "101" and "102" give "101102", and an empty list gives an empty text.
std::string NewsViewController::joinedMessageIds(const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) joined += id;
    return joined;
}

void NewsViewController::deleteButtonClick() {
    std::vector<std::string> ids;
    for (std::size_t row = 0; row < itemArray_.size() && row < arrayList_.size(); ++row)
        if (itemArray_[row].isChecked) ids.push_back(arrayList_[row].msgid);
    // Sent also with nothing checked: the service answers an empty "msgid"
    // with success and nothing removed.
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(joinedMessageIds(ids), "msgid");
    std::weak_ptr<NewsViewController> weak = sharedAs<NewsViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::DeleteMsg), parameters,
        [weak, ids](const Value&) {
            auto self = weak.lock();
            if (!self) return;
            // The rows may have changed while the request ran: remove by id.
            std::vector<NSIndexPath> paths;
            std::vector<messageModel> keptModels;
            std::vector<Item> keptItems;
            for (std::size_t row = 0; row < self->arrayList_.size(); ++row) {
                const bool gone = std::find(ids.begin(), ids.end(), self->arrayList_[row].msgid) != ids.end();
                if (gone) {
                    // Row numbers refer to the list before the removal, as the table expects. With
                    // ids 7, 8, 9 and 7 and 9 deleted, the paths are rows 0 and 2, and 8 is kept.
                    paths.push_back(NSIndexPath::indexPathForRowInSection(static_cast<long>(row), 0));
                } else {
                    keptModels.push_back(self->arrayList_[row]);
                    // A kept row takes its mark along, so one checked during the request stays
                    // checked.
                    keptItems.push_back(row < self->itemArray_.size() ? self->itemArray_[row] : Item{});
                }
            }
            // Both lists must be replaced before the table deletes rows: it then asks for the row
            // count and raises an exception if old count minus deleted rows does not match.
            self->arrayList_ = std::move(keptModels);
            self->itemArray_ = std::move(keptItems);
            self->newsTabeleV_->deleteRowsAtIndexPathsWithRowAnimation(paths, UITableViewRowAnimationAutomatic);
        },
        [] {}, false, sharedAs<NewsViewController>());
}

void NewsViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    auto navigation = navigationController();
    // The toolbar belongs to the navigation controller, which other screens share, so it would
    // stay visible after leaving in edit mode.
    if (navigation && !navigation->isToolbarHidden()) navigation->setToolbarHiddenAnimated(true, true);
}

long NewsViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(arrayList_.size());
}

CGFloat NewsViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 57; }

UITableViewCellEditingStyle NewsViewController::tableViewEditingStyleForRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath&) {
    // No system delete control is wanted, since NewsCell slides in its own check mark.
    return UITableViewCellEditingStyleNone;
}

std::shared_ptr<UITableViewCell> NewsViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<NewsCell>(tableView.dequeueReusableCellWithIdentifier("ContentCell"));
    if (!cell) {
        cell = std::make_shared<NewsCell>(UITableViewCellStyleDefault, "ContentCell");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    const auto row = static_cast<std::size_t>(indexPath.row());
    // Set on each pass because a reused cell still carries the mark of its former row.
    cell->setChecked(row < itemArray_.size() && itemArray_[row].isChecked);
    if (row < arrayList_.size()) cell->configModel(arrayList_[row]);
    cell->setSeparatorInset(UIEdgeInsetsMake(0, 0, 0, 0));
    return cell;
}

void NewsViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Outside edit mode a tap has no effect.
    if (!newsTabeleV_->isEditing()) return;
    const auto row = static_cast<std::size_t>(indexPath.row());
    if (row >= itemArray_.size()) return;
    itemArray_[row].isChecked = !itemArray_[row].isChecked;
    // itemArray_ is changed first and the cell copies it; a row without a visible cell gives null
    // and is skipped.
    if (auto cell = std::dynamic_pointer_cast<NewsCell>(tableView.cellForRowAtIndexPath(indexPath)))
        cell->setChecked(itemArray_[row].isChecked);
}
