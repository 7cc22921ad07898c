#include "app/browse/CommomViewController.h"

#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/UIKitCategories.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableViewCell.h"

namespace {

constexpr long kHeaderTagBase = 500;
constexpr long kAnswerLabelTag = 1;
constexpr const char* kHelpFont = "FZLanTingHeiS-R-GB";

CGFloat scale() { return UIScreen::mainScreen()->bounds().size.width / 320; }

}  // namespace

void CommomViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("常见问题");
    setCloseBtn("nav_back");
    ary_data_.clear();
    itemArray_.clear();
    const CGRect b = view()->bounds();
    tableVC_ = std::make_shared<UITableView>(CGRectMake(0, 0, b.size.width, b.size.height), UITableViewStylePlain);
    tableVC_->setDelegate(sharedAs<CommomViewController>());
    tableVC_->setDataSource(sharedAs<CommomViewController>());
    tableVC_->setTableFooterView(std::make_shared<UIView>());
    view()->addSubview(tableVC_);
    getData();
}

void CommomViewController::viewDidLayoutSubviews() {
    if (tableVC_) tableVC_->setSeparatorInset(UIEdgeInsets{0, 0, 0, 0});
}

void CommomViewController::getData() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    std::weak_ptr<CommomViewController> weak = sharedAs<CommomViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::AppHelper), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self || reply["ok"].intValue() != 1) return;
            self->ary_data_.clear();
            self->itemArray_.clear();
            for (const Value& entry : reply["Aqlist"].arrayValue()) {
                self->ary_data_.push_back({entry["Qtitle"].stringValue(), entry["Acontent"].stringValue()});
                self->itemArray_.push_back(Item{});
            }
            self->tableVC_->reloadData();
        },
        [] {}, false, sharedAs<CommomViewController>());
}

void CommomViewController::showOrCloseCell(const std::shared_ptr<UIButton>& sender) {
    const long section = sender ? sender->tag() - kHeaderTagBase : -1;
    if (section < 0 || section >= static_cast<long>(itemArray_.size())) return;
    auto& item = itemArray_[static_cast<std::size_t>(section)];
    item.isChecked = !item.isChecked;
    tableVC_->reloadSectionsWithRowAnimation({section}, UITableViewRowAnimationAutomatic);
}

long CommomViewController::numberOfSectionsInTableView(UITableView&) { return static_cast<long>(ary_data_.size()); }

long CommomViewController::tableViewNumberOfRowsInSection(UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(itemArray_.size())) return 0;
    return itemArray_[static_cast<std::size_t>(section)].isChecked ? 1 : 0;
}

std::shared_ptr<UITableViewCell> CommomViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                      const NSIndexPath& indexPath) {
    const CGFloat s = scale(), V = view()->bounds().size.width;
    auto cell = tableView.dequeueReusableCellWithIdentifier("TableID");
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "TableID");
        auto label = std::make_shared<UILabel>(CGRectMake(35, (44 * s - 20 * s) / 2, (V - 35) * s, 20 * s));
        label->setFont(TextFont::fontNameSize(kHelpFont, 11));
        label->setNumberOfLines(1);
        label->setTag(kAnswerLabelTag);
        cell->contentView()->addSubview(label);
    }
    if (auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kAnswerLabelTag)))
        label->setText(ary_data_[static_cast<std::size_t>(indexPath.section())].Acontent);
    return cell;
}

CGFloat CommomViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return 44 * scale();
}

CGFloat CommomViewController::tableViewHeightForHeaderInSection(UITableView&, long) { return 44 * scale(); }

std::shared_ptr<UIView> CommomViewController::tableViewViewForHeaderInSection(UITableView& tableView, long section) {
    const CGFloat s = scale(), V = view()->bounds().size.width;
    const bool open = section >= 0 && section < static_cast<long>(itemArray_.size()) &&
                      itemArray_[static_cast<std::size_t>(section)].isChecked;
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, V, 44 * s));
    header->setBackgroundColor(UIColor::whiteColor());
    auto arrow = std::make_shared<UIImageView>(CGRectMake(10, (44 * s - 7) / 2, 12 * s, 7 * s));
    arrow->setImage(UIImage::imageNamed(open ? "expand_img_up" : "expand_img"));
    header->addSubview(arrow);
    const CGFloat arrowWidth = arrow->frame().size.width;
    auto label =
        std::make_shared<UILabel>(CGRectMake(arrowWidth + 20, (44 * s - 20 * s) / 2, V - 30 - arrowWidth, 20 * s));
    label->setTextColor(UIColor::blackColor());
    label->setFont(TextFont::fontNameSize(kHelpFont, 11));
    label->setText(ary_data_[static_cast<std::size_t>(section)].Qtitle);
    header->addSubview(label);
    auto line = std::make_shared<UIView>(CGRectMake(0, 44 * s - 0.5, V, 0.5));
    line->setBackgroundColor(tableView.separatorColor() ? tableView.separatorColor() : UIColor::lightGrayColor());
    header->addSubview(line);
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(header->bounds());
    button->setBackgroundColor(UIColor::clearColor());
    button->setTag(section + kHeaderTagBase);
    button->addTargetActionForControlEvents(sharedAs<CommomViewController>(), &CommomViewController::showOrCloseCell,
                                            UIControlEventTouchUpInside);
    header->addSubview(button);
    return header;
}

void CommomViewController::tableViewWillDisplayCellForRowAtIndexPath(UITableView&,
                                                                     const std::shared_ptr<UITableViewCell>& cell,
                                                                     const NSIndexPath&) {
    cell->setSeparatorInset(UIEdgeInsets{0, 0, 0, 0});
}

// The headers scroll away with the list instead of sticking to its top.
void CommomViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    const CGFloat h = 44 * scale(), y = scrollView.contentOffset().y;
    if (y < 0) return;
    UIEdgeInsets inset = scrollView.contentInset();
    inset.top = y <= h ? -y : -h;
    scrollView.setContentInset(inset);
}
