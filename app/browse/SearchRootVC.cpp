/*
 * Builds the search screen in code and switches it between hot tags and results. viewDidLoad puts
 * the search field in the navigation bar and shows the tags; the field's callback and a tapped tag
 * both end in setContentType(1), which swaps in the results. Inside the results, the title bar and
 * the pages are tied by index: a selected title scrolls the pages and fills that page with
 * placeholder rows. Accessors make the views on first use, and the callbacks hold the screen
 * weakly, because the screen owns the views that keep them.
 */
#include "app/browse/SearchRootVC.h"

#include "app/browse/BrowseLayout.h"
#include "app/browse/ListCells.h"
#include "app/browse/SuperStar.h"
#include "app/models/ColumnModel.h"
#include "app/service/UIKitCategories.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CALayerAnimation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

using namespace browse;

// The hot tags.

std::shared_ptr<SearchTagView> SearchTagView::tagViewWithFrame(CGRect frame) {
    // The buttons are built after make_shared, not in the constructor: buildTags registers the
    // view itself as their target, and sharedAs needs a shared owner to exist.
    auto view = std::make_shared<SearchTagView>(frame);
    view->buildTags();
    return view;
}

// Filled whenever it is found empty. Names may repeat, and buildTags makes one button per entry.
// The buttons are made once, inside the factory, so a later change to this list does not alter
// them.
std::vector<std::string>& SearchTagView::nameArray() {
    if (nameArray_.empty()) nameArray_ = {"林夏", "苏晴", "陈屿", "白露", "顾南", "苏晴", "陈屿", "白露", "顾南"};
    return nameArray_;
}

// A tag cloud: tags in rows from the left, a row full when the next tag
// passes the right inset.
void SearchTagView::buildTags() {
    // Top 0, left 10, bottom 15, right 25. With a width of 320 a tag may reach x = 295. Tags 45
    // wide start at 10, 65, 120, 175 and 230; the sixth would run from 285 to 330, so it starts
    // the next row.
    const UIEdgeInsets inset{0, 10, 15, 25};
    const CGFloat width = bounds().size.width;
    tagView_ = std::make_shared<UIView>(CGRectMake(0, 0, width, 0));
    addSubview(tagView_);
    auto font = UIFont::systemFontOfSize(10);
    CGFloat x = inset.left, y = inset.top, rowHeight = 0;
    for (const std::string& name : nameArray()) {
        const CGSize text = sizeWithFont(name, font);
        const CGSize size = CGSizeMake(text.width + 25, text.height + 10);
        // The first test keeps a tag wider than the whole row at the start of its row; without it
        // such a tag would leave an empty row above itself.
        if (x > inset.left && x + size.width > width - inset.right) {
            x = inset.left;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        auto tag = UIButton::buttonWithType(UIButtonTypeCustom);
        tag->setFrame(CGRectMake(x, y, size.width, size.height));
        tag->setTitleForState(name, UIControlStateNormal);
        tag->setTitleColorForState(UIColor::blackColor(), UIControlStateNormal);
        tag->titleLabel()->setFont(font);
        tag->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(238 / 255.0, 238 / 255.0, 238 / 255.0, 1));
        tag->layer()->setCornerRadius(10);
        tag->addTargetActionForControlEvents(sharedAs<SearchTagView>(), &SearchTagView::tagTapped,
                                             UIControlEventTouchUpInside);
        tagView_->addSubview(tag);
        tags_.push_back(tag);
        x += size.width + 10;
        rowHeight = std::max(rowHeight, size.height);
    }
    // The container starts with height 0 and gets its real height here, once the last row is
    // known: two rows of 22 give 32 + 22 + 15 = 69.
    tagView_->setFrame(CGRectMake(0, 0, width, y + rowHeight + inset.bottom));
}

void SearchTagView::tagTapped(const std::shared_ptr<UIButton>& tag) {
    // The button's title doubles as the search text, so a title that differs from the name would
    // also change what is searched.
    if (searchClick_ && tag) searchClick_(tag->titleForState(UIControlStateNormal));
}

// The results.

const std::vector<std::string>& SearchResultView::categoryTitles() {
    // A title's position here is its index in the bar and in the pages. table_view() takes its
    // page count from this list, so an added title gets a page as well.
    static const std::vector<std::string> titles = {"全部", "艺人", "MV", "演唱会", "综艺", "电影", "见面会"};
    return titles;
}

Value SearchResultView::placeholderList() {
    Value list = Value::array();
    for (const char* key : {"1", "1", "2", "3", "4", "5"}) list.addObject(Value::dict({{"key", key}}));
    return list;
}

std::shared_ptr<SearchResultView> SearchResultView::resultViewWithFrame(CGRect frame) {
    auto view = std::make_shared<SearchResultView>(frame);
    view->addSubview(view->titleView());
    view->addSubview(view->table_view());
    // The first title is selected last, when the bar and the pages are both in place.
    view->titleView()->scrollToIndex(0);
    return view;
}

std::shared_ptr<TitleView> SearchResultView::titleView() {
    if (!titleView_) {
        Value titles = Value::array();
        for (const auto& title : categoryTitles()) titles.addObject(Value(title));
        titleView_ = TitleView::initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(
            CGRectMake(0, 0, bounds().size.width, 20), titles, CGSet{}, TextFont::fontNameSize(kTextFont, 10),
            screenWidth(), 0);
        // Registering the view as delegate needs a shared owner, which is why the bar is made in
        // an accessor and not in the constructor.
        titleView_->setCatedelegate(sharedAs<SearchResultView>());
    }
    return titleView_;
}

std::shared_ptr<CategoryTableVIew> SearchResultView::table_view() {
    if (!table_view_) {
        // Asking titleView() for its frame creates the bar if need be. The pages take what is left
        // below it: in a view 460 high the bar takes 20 and the pages 440.
        const CGFloat top = titleView()->frame().origin.y + titleView()->frame().size.height;
        table_view_ = CategoryTableVIew::initWithFrameTitlesCountTableStyle(
            CGRectMake(0, top, bounds().size.width, bounds().size.height - top),
            static_cast<long>(categoryTitles().size()), UITableViewStylePlain);
        table_view_->setDelegate(sharedAs<SearchResultView>());
        table_view_->setDataSource(sharedAs<SearchResultView>());
    }
    return table_view_;
}

// Moves the title bar alone; the pages are moved by categoryTitleViewSelect.
void SearchResultView::scrollToIndex(long index) { titleView()->scrollToIndex(index); }

// The same index picks the page to scroll to and the page to fill, so the list lands on the page
// being shown.
void SearchResultView::categoryTitleViewSelect(long index) {
    table_view()->scrollToIndex(index);
    table_view()->refreshListDicAtIndex(placeholderList(), index);
}

std::shared_ptr<UITableViewCell>
SearchResultView::cellForRowInTableViewIndexPathFromViewWithData(UITableView& tableView, const NSIndexPath&,
                                                                 CategoryTableVIew& view, const Value& data) {
    const CGFloat width = tableView.bounds().size.width;
    // The first page is told from the others by the identity of its table, since the row's data
    // does not say which page asks. It shows star rows, the other pages column cells. The cell is
    // new on each call.
    if (!view.views().empty() && view.views().front().get() == &tableView) {
        auto cell = SuperStarTableCell::cellWithWidth(width);
        cell->setColumnModel(ColumnModel::objectWithKeyValues(data));
        return cell;
    }
    auto cell = ColumnTableCell::cellWithSize(CGSizeMake(width, 280));
    cell->setColumnModel(ColumnModel::objectWithKeyValues(data));
    return cell;
}

float SearchResultView::heightForRowAthIndexPathIndexPathFromView(UITableView& tableView, const NSIndexPath&,
                                                                  CategoryTableVIew& view) {
    // Must make the same choice as the cell method: 90 is the height SuperStarTableCell lays
    // itself out for, 280 the size given to the column cell.
    return !view.views().empty() && view.views().front().get() == &tableView ? 90 : 280;
}

void SearchResultView::tableViewWillDisplayCellForRowAtIndexPathFromView(UITableView&,
                                                                         const std::shared_ptr<UITableViewCell>& cell,
                                                                         const NSIndexPath&, CategoryTableVIew&) {
    auto fade = std::make_shared<CATransition>();
    fade->duration = 0.6;
    fade->type = kCATransitionFade;
    fade->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    // A layer holds one animation per key, so a cell shown again during its fade restarts it
    // instead of stacking a second one.
    cell->layer()->addAnimationForKey(fade, "deselectRow");
}

// The screen.

std::shared_ptr<SearchBar> SearchRootVC::search_bar() {
    if (!search_bar_) {
        std::weak_ptr<SearchRootVC> weak = sharedAs<SearchRootVC>();
        // The typed text is not used: the callback just brings up the results.
        search_bar_ = SearchBar::instanceTextView([weak](const std::string&) {
            if (auto self = weak.lock()) self->setContentType(1);
        });
        // The left 40 points of the bar stay free for the back button; on a screen 320 wide the
        // field is 280 wide.
        search_bar_->setFrame(CGRectMake(40, 10, screenWidth() - 40, 24));
    }
    return search_bar_;
}

std::shared_ptr<SearchTagView> SearchRootVC::tagView() {
    if (!tagView_) {
        tagView_ = SearchTagView::tagViewWithFrame(CGRectMake(0, 50, screenWidth(), view()->bounds().size.height - 50));
        std::weak_ptr<SearchRootVC> weak = sharedAs<SearchRootVC>();
        tagView_->setSearchClick([weak](const std::string& text) {
            auto self = weak.lock();
            if (!self) return;
            // The field is filled first, so the tapped tag stands in it when the results appear.
            self->search_bar()->setText(text);
            self->setContentType(1);
        });
    }
    return tagView_;
}

std::shared_ptr<SearchResultView> SearchRootVC::resultView() {
    if (!resultView_)
        resultView_ =
            SearchResultView::resultViewWithFrame(CGRectMake(0, 20, screenWidth(), view()->bounds().size.height - 20));
    return resultView_;
}

void SearchRootVC::setContentType(unsigned long type) {
    contentType_ = type;
    if (type != 0) {
        // The members are tested directly, because the accessors would create a view merely to
        // remove it. The view being shown does come from its accessor, so the results are not
        // built before they are first needed.
        if (tagView_) tagView_->removeFromSuperview();
        view()->addSubview(resultView());
    } else {
        if (resultView_) resultView_->removeFromSuperview();
        view()->addSubview(tagView());
    }
}

void SearchRootVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
    if (auto navigation = navigationController()) navigation->navigationBar()->addSubview(search_bar());
    auto image = UIImage::imageNamed("search_gray_line");
    auto line = std::make_shared<UIImageView>(image);
    // A missing picture still gets a line frame one point high.
    line->setFrame(CGRectMake(0, 0, screenWidth(), image ? image->size().height : 1));
    view()->addSubview(line);
    setContentType(0);
    auto hot = std::make_shared<UILabel>(CGRectMake(10, 20, 100, 20));
    hot->setFont(TextFont::fontNameSize(kTextFont, 11));
    hot->setText("热门搜索");
    view()->addSubview(hot);
}

void SearchRootVC::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // The navigation bar belongs to the navigation controller and outlives this screen, so a field
    // left in it would cover the next screen's bar.
    if (search_bar_) search_bar_->removeFromSuperview();
}
