/*
 * Shows one table per category inside a horizontally paging collection view, with a search field
 * class alongside. Page numbers tie everything together: views_ holds the tables by page, while
 * listDic_ and statusDic_ hold each page's rows and its first-load mark under the same number as
 * text. A pull on a table's header or footer asks the delegate for data; the owner answers through
 * refreshListDicAtIndex or addObjectToListDicAtIndex, which store the rows, reload the table and
 * stop the spinner. currentIndex_ and preIndex_ record the page shown and the one left, so a
 * spinner on the left page can still be ended.
 */
#include "app/browse/CategoryTableVIew.h"

#include "app/browse/ListCells.h"

#include "app/frame/AppDelegate.h"
#include "platform/dispatch/DelayedPerform.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CALayerAnimation.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIColor.h"

#include <algorithm>

namespace {

constexpr const char* kPagerCell = "cellInder";
// The timed end is scheduled and cancelled under this one name; with two different names the
// cancel in refreshData would miss it.
constexpr const char* kHeadEndSelector = "headEndRefresh";

// A fade of the given length added to a layer under the key.
void addFade(const std::shared_ptr<CALayer>& layer, double duration, const std::string& key) {
    auto fade = std::make_shared<CATransition>();
    fade->duration = duration;
    fade->type = kCATransitionFade;
    fade->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    // Adding under a key already in use replaces the running fade, so repeated calls do not pile
    // up on a layer.
    layer->addAnimationForKey(fade, key);
}

}  // namespace

// Page 3 becomes "3"; both dictionaries must be read and written through this form.
std::string CategoryTableVIew::key(long index) { return std::to_string(index); }

// Creation takes two phases because the tables and the pager need a shared pointer to this view as
// delegate, and none exists while the constructor runs. A view made through the constructor alone
// has no tables and no pager.
std::shared_ptr<CategoryTableVIew> CategoryTableVIew::initWithFrameTitlesCountTableStyle(CGRect frame, long count,
                                                                                         UITableViewStyle style) {
    auto view = std::make_shared<CategoryTableVIew>(frame, count, style);
    auto self = view;
    // "1" means the first load was already started, "0" that it is still due. Three pages start as
    // "1", "0", "0", so scrollToIndex will not start a load for page 0.
    for (long i = 0; i < count; ++i) view->statusDic_.setObjectForKey(Value(i == 0 ? "1" : "0"), key(i));
    for (long i = 0; i < count; ++i) view->createTableView();

    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    // Items as large as the frame, with no spacing or inset, make one page exactly one width. The
    // offset arithmetic in scrollToIndex and scrollViewDidEndDecelerating relies on that.
    layout->setItemSize(frame.size);
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset(UIEdgeInsets{0, 0, 0, 0});
    view->collection_view_ =
        std::make_shared<UICollectionView>(CGRectMake(0, 0, frame.size.width, frame.size.height), layout);
    view->collection_view_->setBackgroundColor(UIColor::whiteColor());
    view->collection_view_->setPagingEnabled(true);
    view->collection_view_->setShowsHorizontalScrollIndicator(false);
    view->collection_view_->setDataSource(self);
    view->collection_view_->setDelegate(self);
    view->collection_view_->registerClassForCellWithReuseIdentifier<UICollectionViewCell>(kPagerCell);
    view->addSubview(view->collection_view_);
    return view;
}

CategoryTableVIew::CategoryTableVIew(CGRect frame, long count, UITableViewStyle style)
    : UIView(frame), titleCount_(count), style_(style) {}

// The pending timed end is filed under this object's address; left behind, it could be matched by
// a later object at the same address.
CategoryTableVIew::~CategoryTableVIew() { cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(this)); }

// Appends to views_, and the position there is the table's page number, so the order of calls
// matters.
void CategoryTableVIew::createTableView() {
    const CGRect b = bounds();
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, b.size.width, b.size.height),
                                               static_cast<UITableViewStyle>(style_));
    auto self = sharedAs<CategoryTableVIew>();
    table->setDelegate(self);
    table->setDataSource(self);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // The view owns its tables through views_, so a strong capture in a refresh block could close
    // an ownership cycle and keep the view alive.
    std::weak_ptr<CategoryTableVIew> weak = self;
    auto header = RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto strong = weak.lock()) strong->refreshData();
    });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(table, header);
    auto footer = RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto strong = weak.lock()) strong->loadMoreData();
    });
    // The footer stays hidden until a list with at least kPageSize rows has arrived.
    footer->setHidden(true);
    setRefreshFooter(table, footer);
    views_.push_back(table);
}

// A page with no stored list gives an empty array, so callers can count and append without a check
// of their own.
Value CategoryTableVIew::listAtIndex(long index) const {
    const Value& list = listDic_.objectForKey(key(index));
    return list.isArray() ? list : Value::array();
}

std::shared_ptr<UITableView> CategoryTableVIew::currentTabelView() const {
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<long>(views_.size())) return nullptr;
    return views_[static_cast<std::size_t>(currentIndex_)];
}

// Callbacks can come from a table other than the current page's, for instance while two pages are
// visible during a swipe, so rows are looked up by the table's address. An unknown table counts as
// the current page.
long CategoryTableVIew::pageOfTable(const UITableView& tableView) const {
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i].get() == &tableView) return static_cast<long>(i);
    return currentIndex_;
}

// An index without a table is ignored. currentIndex_ has to change before startRefresh, which
// picks its table by it, and refreshData passes the same index to the delegate. With pages 320
// wide, index 2 sets the offset to 640.
void CategoryTableVIew::scrollToIndex(long index) {
    if (index < 0 || index >= static_cast<long>(views_.size())) return;
    preIndex_ = currentIndex_;
    currentIndex_ = index;
    views_[static_cast<std::size_t>(index)]->reloadData();
    collection_view_->setContentOffset(
        CGPointMake(static_cast<CGFloat>(index) * collection_view_->bounds().size.width, 0));
    // The first visit starts a load and marks the page; later visits just show the stored rows.
    // The mark records that a load was started, not that it succeeded.
    if (statusDic_.objectForKey(key(index)).stringValue() == "0") {
        startRefresh();
        statusDic_.setObjectForKey(Value("1"), key(index));
    }
}

void CategoryTableVIew::startRefresh() {
    if (auto table = currentTabelView())
        if (auto header = refreshHeader(table)) header->beginRefreshing();
}

void CategoryTableVIew::refreshData() {
    if (auto delegate = delegate_.lock()) delegate->refreshDataAtIndex(currentIndex_);
    // A new refresh on any page restarts the wait, so the end comes kRefreshTimeout after the
    // latest one. Arriving data does not cancel the timer.
    cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(this), kHeadEndSelector);
    // The timed end stops every header still spinning: it fires only when no
    // refresh has begun for the whole time, so all of them are overdue.
    std::weak_ptr<CategoryTableVIew> weak = sharedAs<CategoryTableVIew>();
    performSelectorAfterDelay(
        static_cast<const void*>(this), kHeadEndSelector,
        [weak] {
            auto strong = weak.lock();
            if (!strong) return;
            for (long page = 0; page < static_cast<long>(strong->views_.size()); ++page) {
                auto header = refreshHeader(strong->views_[static_cast<std::size_t>(page)]);
                if (header && header->isRefreshing()) strong->headEndRefresh(page);
            }
            // This runs even when no header was spinning: it reloads the current page and reports
            // setTitleViewTouch(true) to the data source.
            strong->headEndRefresh();
        },
        kRefreshTimeout);
}

void CategoryTableVIew::loadMoreData() {
    if (auto delegate = delegate_.lock()) delegate->loadMoreDataAtIndex(currentIndex_);
}

// Anything but an array is stored as an empty list, which clears the page. The list is stored
// before the end is queued, so the reload there sees the new rows.
void CategoryTableVIew::refreshListDicAtIndex(const Value& list, long index) {
    listDic_.setObjectForKey(list.isArray() ? list : Value::array(), key(index));
    headEndRefresh(index);
}

void CategoryTableVIew::addObjectToListDicAtIndex(const Value& list, long index) {
    Value joined = listAtIndex(index);
    for (const Value& item : list.arrayValue()) joined.addObject(item);
    listDic_.setObjectForKey(joined, key(index));
    // The size of the new batch decides, not the joined total: if kPageSize were 10, a batch of 7
    // would hide the footer and one of 10 would keep it.
    footEndRefresh(static_cast<long>(list.count()) < kPageSize, index);
}

// Judges by the whole stored list, unlike addObjectToListDicAtIndex. The page is not checked here,
// so callers must pass one that has a table.
void CategoryTableVIew::setFooterForPage(long page) {
    auto footer = refreshFooter(views_[static_cast<std::size_t>(page)]);
    if (footer) footer->setHidden(static_cast<long>(listAtIndex(page).count()) < kPageSize);
}

// The work runs in a later turn of the main queue. Without an index it applies to the page current
// at that time, not at the call, and the range is checked there too.
void CategoryTableVIew::headEndRefresh(std::optional<long> index) {
    std::weak_ptr<CategoryTableVIew> weak = sharedAs<CategoryTableVIew>();
    dispatch_async(dispatch_get_main_queue(), [weak, index] {
        auto strong = weak.lock();
        if (!strong) return;
        const long page = index.value_or(strong->currentIndex_);
        if (page < 0 || page >= static_cast<long>(strong->views_.size())) return;
        auto table = strong->views_[static_cast<std::size_t>(page)];
        table->reloadData();
        if (auto header = refreshHeader(table)) header->endRefreshing();
        strong->setFooterForPage(page);
        if (auto source = strong->dataSource_.lock()) source->setTitleViewTouch(true);
    });
}

// Unlike headEndRefresh this acts at once, and the caller decides whether the footer disappears.
void CategoryTableVIew::footEndRefresh(bool hidden, std::optional<long> index) {
    const long page = index.value_or(currentIndex_);
    if (page < 0 || page >= static_cast<long>(views_.size())) return;
    auto table = views_[static_cast<std::size_t>(page)];
    table->reloadData();
    if (auto footer = refreshFooter(table)) {
        footer->endRefreshing();
        footer->setHidden(hidden);
    }
}

// The previous page's request was cancelled by the new one; when there is
// no previous page (the same page again) the spinner belongs to the new one.
void CategoryTableVIew::preheadEndRefresh() {
    // Going from page 1 to page 3 leaves preIndex_ 1 and currentIndex_ 3, so page 1 is stopped.
    // Choosing page 3 again makes both 3, and nothing is touched.
    if (preIndex_ == currentIndex_ || preIndex_ < 0 || preIndex_ >= static_cast<long>(views_.size())) return;
    auto table = views_[static_cast<std::size_t>(preIndex_)];
    if (auto header = refreshHeader(table)) header->endRefreshing();
    setFooterForPage(preIndex_);
}

void CategoryTableVIew::prefootEndRefresh() {
    if (preIndex_ == currentIndex_ || preIndex_ < 0 || preIndex_ >= static_cast<long>(views_.size())) return;
    if (auto footer = refreshFooter(views_[static_cast<std::size_t>(preIndex_)])) {
        footer->endRefreshing();
        // No new batch came in to show that the list has ended, so the footer stays available for
        // another try.
        footer->setHidden(false);
    }
}

// Redraws the current page from the stored list and asks the delegate for no new data.
void CategoryTableVIew::reloadData() {
    auto table = currentTabelView();
    if (!table) return;
    table->reloadData();
    setFooterForPage(currentIndex_);
}

void CategoryTableVIew::initTableView() {
    createTableView();
    collection_view_->reloadData();
}

long CategoryTableVIew::collectionViewNumberOfItemsInSection(UICollectionView&, long) { return titleCount_; }

std::shared_ptr<UICollectionViewCell>
CategoryTableVIew::collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                        const NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kPagerCell, indexPath);
    // Iterates over a copy, because removeFromSuperview changes the cell's own list. The removal
    // is needed as a reused cell may still hold another page's table.
    const auto subviews = cell->contentView()->subviews();
    for (const auto& view : subviews)
        if (std::dynamic_pointer_cast<UITableView>(view)) view->removeFromSuperview();
    const long item = indexPath.item();
    // The item count comes from titleCount_ and the tables from views_, so an item without a table
    // gets an empty cell.
    if (item >= 0 && item < static_cast<long>(views_.size())) {
        auto table = views_[static_cast<std::size_t>(item)];
        table->setTableFooterView(nullptr);
        cell->contentView()->addSubview(table);
    }
    return cell;
}

long CategoryTableVIew::numberOfSectionsInTableView(UITableView& tableView) {
    auto delegate = delegate_.lock();
    return delegate ? delegate->numberSectionsForTableViewFromView(tableView, *this) : 1;
}

long CategoryTableVIew::tableViewNumberOfRowsInSection(UITableView& tableView, long section) {
    // The data source may decline by returning no value; the row count is then the length of the
    // list stored for this table's page.
    if (auto source = dataSource_.lock())
        if (auto rows = source->numberOfRowsInTableViewInSectionFromView(tableView, section, *this)) return *rows;
    return static_cast<long>(listAtIndex(pageOfTable(tableView)).count());
}

std::shared_ptr<UITableViewCell> CategoryTableVIew::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& indexPath) {
    // The list is kept in a local because item refers into it and must stay valid during the data
    // source's call.
    const Value list = listAtIndex(pageOfTable(tableView));
    const Value& item = list.objectAtIndex(static_cast<std::size_t>(indexPath.row()));
    auto source = dataSource_.lock();
    std::shared_ptr<UITableViewCell> cell;
    if (source) cell = source->cellForRowInTableViewIndexPathFromViewWithData(tableView, indexPath, *this, item);
    // With no data source, or a null cell from it, the table still receives a blank cell.
    return cell ? cell : std::make_shared<UITableViewCell>();
}

CGFloat CategoryTableVIew::tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto delegate = delegate_.lock();
    return delegate ? delegate->heightForRowAthIndexPathIndexPathFromView(tableView, indexPath, *this) : 44;
}

CGFloat CategoryTableVIew::tableViewHeightForHeaderInSection(UITableView& tableView, long) {
    auto delegate = delegate_.lock();
    // Without a delegate the height is 0, matching the null header view returned below.
    return delegate ? static_cast<CGFloat>(delegate->heightForHeaderViewFromView(tableView, *this)) : 0;
}

std::shared_ptr<UIView> CategoryTableVIew::tableViewViewForHeaderInSection(UITableView& tableView, long) {
    auto delegate = delegate_.lock();
    return delegate ? delegate->headerViewForTableViewFromView(tableView, *this) : nullptr;
}

void CategoryTableVIew::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (auto delegate = delegate_.lock()) {
        const Value list = listAtIndex(pageOfTable(tableView));
        delegate->didSelectedRowAthIndexPathIndexPathFromViewWithData(
            tableView, indexPath, *this, list.objectAtIndex(static_cast<std::size_t>(indexPath.row())));
    }
    // Stands outside the delegate check, so the row loses its highlight even when nobody handles
    // the tap.
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
}

void CategoryTableVIew::tableViewWillDisplayCellForRowAtIndexPath(UITableView& tableView,
                                                                  const std::shared_ptr<UITableViewCell>& cell,
                                                                  const NSIndexPath& indexPath) {
    // Held weakly, so a cell released before the queued block runs is simply not faded.
    std::weak_ptr<UITableViewCell> weakCell = cell;
    dispatch_async(dispatch_get_main_queue(), [weakCell] {
        if (auto strong = weakCell.lock()) addFade(strong->layer(), 1, "Category");
    });
    if (auto delegate = delegate_.lock())
        delegate->tableViewWillDisplayCellForRowAtIndexPathFromView(tableView, cell, indexPath, *this);
}

void CategoryTableVIew::scrollViewDidScroll(UIScrollView& scrollView) {
    // A negative x means a pull to the right beyond the first page. At -31 the left side
    // controller is shown and no notification goes out; at -30 the notification is posted instead.
    if (scrollView.contentOffset().x < -30) {
        auto app = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
        if (app && app->sideViewController()) app->sideViewController()->showLeftViewControllerAnimated(true);
        return;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideMoreViewNotification, nullptr);
}

void CategoryTableVIew::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    // The tables share this delegate, and their vertical scrolling must not change the page.
    if (&scrollView != collection_view_.get()) return;
    const CGFloat width = bounds().size.width;
    if (width <= 0) return;
    preIndex_ = currentIndex_;
    // The division truncates: at width 320 an offset of 640 gives page 2 and 639 gives page 1. The
    // inner max keeps the upper bound at 0 when there are no tables, since std::clamp is undefined
    // if that bound lies below the lower one.
    currentIndex_ = std::clamp(static_cast<long>(scrollView.contentOffset().x / width), 0L,
                               std::max(0L, static_cast<long>(views_.size()) - 1));
    if (auto source = dataSource_.lock()) source->scrollToIndex(currentIndex_);
}

// The delegate is set after construction because it needs the shared pointer to the finished bar.
std::shared_ptr<SearchBar> SearchBar::instanceTextView(SearchClicked searchClicked) {
    auto bar = std::make_shared<SearchBar>(CGRectMake(0, 0, 280, 24));
    bar->searchClicked_ = std::move(searchClicked);
    bar->textField_->setDelegate(bar);
    return bar;
}

SearchBar::SearchBar(CGRect frame) : UIView(frame) {
    textField_ = std::make_shared<UITextField>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    textField_->setBorderStyle(UITextBorderStyleRoundedRect);
    textField_->setPlaceholder("搜索");
    textField_->setReturnKeyType(UIReturnKeySearch);
    addSubview(textField_);
}

void SearchBar::layoutSubviews() {
    const CGRect b = bounds();
    // Layout leaves 10 points free on the right, so a bar 280 wide gets a field of 270 in place of
    // the full width set by the constructor.
    textField_->setFrame(CGRectMake(0, 0, b.size.width - 10, b.size.height));
}

std::string SearchBar::text() const { return textField_->text(); }
void SearchBar::setText(const std::string& text) { textField_->setText(text); }

// The keyboard closes before the callback runs, and an empty text is passed on as well.
bool SearchBar::textFieldShouldReturn(UITextField&) {
    textField_->resignFirstResponder();
    if (searchClicked_) searchClicked_(textField_->text());
    return true;
}

// Closes the keyboard but keeps the typed text and does not call searchClicked_.
void SearchBar::cancelSearch(const std::shared_ptr<UIView>&) { textField_->resignFirstResponder(); }
