#include "app/browse/ChanelRootVC.h"

#include "app/browse/BrowseLayout.h"
#include "app/browse/ItemRouting.h"
#include "app/browse/ListCells.h"
#include "app/browse/SearchEntry.h"
#include "app/browse/SearchRootVC.h"
#include "app/download/DownloadManager.h"
#include "app/download/ZipLoadManager.h"
#include "app/models/ColumnModel.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

using namespace browse;

void ChanelRootVC::viewDidLoad() {
    ChanelRootHost::viewDidLoad();
    setTitle("频道");
    browse::addSearchButton(sharedAs<ChanelRootVC>());
    const std::string folder = ZipLoadManager::getInstance()->zipPath();
    titlesFile_ = folder + "/titles.plist";
    dataFile_ = folder + "/chanel.plist";
    if (titleArr_.count() > 0) {
        showPages();
        table_view()->startRefresh();
    } else {
        getTitle();
    }
}

void ChanelRootVC::viewWillAppear(bool animated) {
    ChanelRootHost::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName(kShowTabbarNotification, nullptr);
    if (titleArr_.count() == 0) getTitle();
}

std::shared_ptr<TitleView> ChanelRootVC::titleView() {
    if (!titleView_) {
        const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
        CGFloat titles = 0;
        for (const Value& entry : titleArr_.arrayValue())
            titles += TitleView::titleWidth(TitleView::titleOfEntry(entry));
        const CGFloat content = 12 * static_cast<CGFloat>(titleArr_.count() + 1) + titles;
        titleView_ = TitleView::initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(
            CGRectMake(0, 0, W, 40), titleArr_, CGSet{}, UIFont::fontWithNameSize(TitleView::kMeasureFont, 13), content,
            titles);
        titleView_->setCatedelegate(sharedAs<ChanelRootVC>());
    }
    return titleView_;
}

std::shared_ptr<CategoryTableVIew> ChanelRootVC::table_view() {
    if (!table_view_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        const CGFloat top = titleView()->frame().origin.y + titleView()->frame().size.height;
        table_view_ = CategoryTableVIew::initWithFrameTitlesCountTableStyle(
            CGRectMake(0, top, screen.size.width, screen.size.height - top - 66 - 44),
            static_cast<long>(titleArr_.count()), UITableViewStylePlain);
        table_view_->setDelegate(sharedAs<ChanelRootVC>());
        table_view_->setDataSource(sharedAs<ChanelRootVC>());
        table_view_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    }
    return table_view_;
}

void ChanelRootVC::showPages() {
    view()->addSubview(titleView());
    view()->addSubview(table_view());
}

void ChanelRootVC::getTitle() {
    Value parameters = Value::dict({{ServiceParameter::page, "1"}});
    std::weak_ptr<ChanelRootVC> weak = sharedAs<ChanelRootVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Channel), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            const Value& list = reply["channellist"];
            // Pages need channels: an empty reply, or a list of the wrong
            // kind, leaves the screen as it is.
            if (!list.isArray() || list.count() == 0) return;
            self->titleArr_ = list;
            self->showPages();
            self->table_view()->startRefresh();
            writeToFileAtomically(Value::dict({{"data", list}}), self->titlesFile_, true);
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            const Value stored = dictionaryWithContentsOfFile(self->titlesFile_);
            // Both first requests can fail: the cached channels go in once.
            if (stored.isDictionary() && self->titleArr_.count() == 0)
                for (const Value& entry : stored["data"].arrayValue()) self->titleArr_.addObject(entry);
            if (self->titleArr_.count() == 0) return;
            self->showPages();
            // The cached channels may still have fresh pages: ask for them.
            // Should that fail too, the first page falls back to its cache.
            self->table_view()->startRefresh();
        },
        true, sharedAs<ChanelRootVC>());
}

std::string ChanelRootVC::channelIdAt(long index) const {
    if (index < 0 || index >= static_cast<long>(titleArr_.count())) return {};
    return titleArr_.objectAtIndex(static_cast<std::size_t>(index))["channelid"].stringValue();
}

void ChanelRootVC::refreshDataAtIndex(long index) {
    NetWorkUtil::cancelOperation(pageRequests_);
    table_view()->preheadEndRefresh();
    // A channel entry without an id names no column: nothing to ask for.
    if (channelIdAt(index).empty()) return table_view()->headEndRefresh(index);
    Value parameters = Value::dict({{ServiceParameter::chid, channelIdAt(index)}, {ServiceParameter::page, "1"}});
    std::weak_ptr<ChanelRootVC> weak = sharedAs<ChanelRootVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHudType(
        serviceActionAddress(ServiceActions::Column), parameters,
        [weak](const Value& reply, long type) {
            auto self = weak.lock();
            if (!self) return;
            const Value& list = reply["columnlist"];
            // A list of the wrong kind is no list: the page keeps its rows.
            if (!list.isArray()) return self->table_view()->headEndRefresh(type);
            self->table_view()->refreshListDicAtIndex(list, type);
            if (type == 0) writeToFileAtomically(Value::dict({{"data", list}}), self->dataFile_, true);
        },
        [weak, index] {
            auto self = weak.lock();
            if (!self) return;
            if (index == 0) {
                self->table_view()->refreshListDicAtIndex(dictionaryWithContentsOfFile(self->dataFile_)["data"], 0);
                return;
            }
            self->table_view()->headEndRefresh(index);
        },
        false, index, pageRequests_);
}

void ChanelRootVC::loadMoreDataAtIndex(long index) {
    NetWorkUtil::cancelOperation(pageRequests_);
    table_view()->prefootEndRefresh();
    if (channelIdAt(index).empty()) return table_view()->footEndRefresh(true, index);
    const std::size_t held = table_view()->listAtIndex(index).count();
    Value parameters = Value::dict({{ServiceParameter::chid, channelIdAt(index)},
                                    {ServiceParameter::page, servicePageAfter(held, kColumnPageSize)}});
    std::weak_ptr<ChanelRootVC> weak = sharedAs<ChanelRootVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHudType(
        serviceActionAddress(ServiceActions::Column), parameters,
        [weak](const Value& reply, long type) {
            if (auto self = weak.lock()) self->table_view()->addObjectToListDicAtIndex(reply["columnlist"], type);
        },
        [weak, index] {
            if (auto self = weak.lock()) self->table_view()->footEndRefresh(false, index);
        },
        false, index, pageRequests_);
}

float ChanelRootVC::heightForRowAthIndexPathIndexPathFromView(UITableView& tableView, const NSIndexPath&,
                                                              CategoryTableVIew& view) {
    const bool firstPage = !view.views().empty() && view.views().front().get() == &tableView;
    if (firstPage) return 90;
    return onPad() ? 420 : 252;
}

std::shared_ptr<UITableViewCell>
ChanelRootVC::cellForRowInTableViewIndexPathFromViewWithData(UITableView& tableView, const NSIndexPath& indexPath,
                                                             CategoryTableVIew& view, const Value& data) {
    const long row = indexPath.row();
    const CGFloat width = tableView.bounds().size.width;
    if (!view.views().empty() && view.views().front().get() == &tableView) {
        auto cell = SuperStarTableCell::cellWithWidth(width);
        const double grey = 240 / 255.0;
        cell->setBackgroundColor(row % 2 ? UIColor::whiteColor()
                                         : UIColor::colorWithRedGreenBlueAlpha(grey, grey, grey, 1));
        cell->contentView()->setBackgroundColor(cell->backgroundColor());
        cell->setDelegate(sharedAs<ChanelRootVC>());
        cell->setColumnModel(ColumnModel::objectWithKeyValues(data));
        return cell;
    }
    auto cell = ColumnTableCell::cellWithSize(CGSizeMake(width, onPad() ? 420 : 252));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setColumnModel(ColumnModel::objectWithKeyValues(data));
    cell->cellButton()->setTag(row);
    cell->cellButton()->addTargetActionForControlEvents(sharedAs<ChanelRootVC>(), &ChanelRootVC::touchEvent,
                                                        UIControlEventTouchUpInside);
    cell->shareBtn()->setTag(row);
    return cell;
}

void ChanelRootVC::didSelectedRowAthIndexPathIndexPathFromViewWithData(UITableView& tableView, const NSIndexPath&,
                                                                       CategoryTableVIew& view, const Value& data) {
    if (view.views().empty() || view.views().front().get() != &tableView) return;
    auto navigation = navigationController();
    if (!navigation || !data.isDictionary()) return;
    auto star = std::make_shared<SuperStarVC>();
    star->setColumnModel(ColumnModel::objectWithKeyValues(data));
    navigation->pushViewControllerAnimated(star, true);
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification, sharedAs<ChanelRootVC>());
}

void ChanelRootVC::touchEvent(const std::shared_ptr<UIButton>& sender) {
    if (!table_view_ || !sender) return;
    const Value list = table_view_->listAtIndex(table_view_->currentIndex());
    const long row = sender->tag();
    if (row < 0 || row >= static_cast<long>(list.count())) return;
    openColumnItem(sharedAs<ChanelRootVC>(), sharedAs<ChanelRootVC>(),
                   ColumnModel::objectWithKeyValues(list.objectAtIndex(static_cast<std::size_t>(row))));
}

void ChanelRootVC::scrollToIndex(long index) {
    if (titleView_) titleView_->scrollToIndex(index);
}

void ChanelRootVC::setTitleViewTouch(bool touch) {
    if (titleView_) titleView_->setUserInteractionEnabled(touch);
}

void ChanelRootVC::categoryTitleViewSelect(long index) {
    if (table_view_) table_view_->scrollToIndex(index);
}

void ChanelRootVC::hasZanRefresh() {
    if (table_view_) refreshDataAtIndex(table_view_->currentIndex());
}

void ChanelRootVC::replaceModelAtIndex(long) { refreshDataAtIndex(0); }

void ChanelRootVC::searchEvent() {
    if (auto navigation = navigationController())
        navigation->pushViewControllerAnimated(std::make_shared<SearchRootVC>(), true);
}
