// The search screen: a search field in the navigation bar over the hot
// tags; pressing return or tapping a tag shows the results, a category bar
// over one page per category. The screen asks the service nothing: every
// category page shows the same six placeholder entries.
#pragma once

#include "app/browse/CategoryTableVIew.h"
#include "app/browse/TitleView.h"
#include "app/frame/BaseViewController.h"

#include <functional>
#include <vector>

// The cloud of hot tags. It does not know the search screen: a tap hands the tag's text to a
// callback set by the owner. Make it with tagViewWithFrame; the constructor alone leaves it
// without tags.
class SearchTagView : public UIView {
public:
    using SearchClick = std::function<void(const std::string& text)>;
    static std::shared_ptr<SearchTagView> tagViewWithFrame(CGRect frame);
    explicit SearchTagView(CGRect frame) : UIView(frame) {}

    std::vector<std::string>& nameArray();
    const std::vector<std::shared_ptr<UIButton>>& tags() const { return tags_; }
    // Holds one callback, a later one replacing the earlier. Until one is set, taps do nothing.
    void setSearchClick(SearchClick click) { searchClick_ = std::move(click); }
    void tagTapped(const std::shared_ptr<UIButton>& tag);

private:
    void buildTags();
    std::shared_ptr<UIView> tagView_;
    std::vector<std::string> nameArray_;
    // One button per name, in layout order.
    std::vector<std::shared_ptr<UIButton>> tags_;
    SearchClick searchClick_;
};

// The category bar and its pages. The view is data source and delegate of the pages and delegate
// of the bar, so the two parts never address each other: an index comes in here and is passed on.
class SearchResultView : public UIView,
                         public CategoryTableVIewDataSource,
                         public CategoryTableVIewDelegate,
                         public CategoryTitleViewDelegate {
public:
    static const std::vector<std::string>& categoryTitles();
    // What a category page shows once its title is selected.
    static Value placeholderList();
    // Adds both parts and selects the first title; a view made by the constructor alone stays
    // empty.
    static std::shared_ptr<SearchResultView> resultViewWithFrame(CGRect frame);
    explicit SearchResultView(CGRect frame) : UIView(frame) {}

    // This and table_view() create their part on first call and register this view with it, so the
    // view must already be held by a shared_ptr.
    std::shared_ptr<TitleView> titleView();
    std::shared_ptr<CategoryTableVIew> table_view();

    void scrollToIndex(long index) override;
    void categoryTitleViewSelect(long index) override;
    std::shared_ptr<UITableViewCell> cellForRowInTableViewIndexPathFromViewWithData(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath,
                                                                                    CategoryTableVIew& view,
                                                                                    const Value& data) override;
    float heightForRowAthIndexPathIndexPathFromView(UITableView& tableView, const NSIndexPath& indexPath,
                                                    CategoryTableVIew& view) override;
    void tableViewWillDisplayCellForRowAtIndexPathFromView(UITableView& tableView,
                                                           const std::shared_ptr<UITableViewCell>& cell,
                                                           const NSIndexPath& indexPath,
                                                           CategoryTableVIew& view) override;

private:
    std::shared_ptr<TitleView> titleView_;
    std::shared_ptr<CategoryTableVIew> table_view_;
};

// Owns the field, the tags and the results, and shows either tags or results below the navigation
// bar.
class SearchRootVC : public BaseViewController {
public:
    std::shared_ptr<SearchBar> search_bar();
    std::shared_ptr<SearchTagView> tagView();
    std::shared_ptr<SearchResultView> resultView();
    // Null until the results were first asked for; unlike resultView() it creates nothing.
    const std::shared_ptr<SearchResultView>& createdResultView() const { return resultView_; }
    unsigned long contentType() const { return contentType_; }
    // 0 shows the tags, any other value the results.
    void setContentType(unsigned long type);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<SearchBar> search_bar_;
    std::shared_ptr<SearchTagView> tagView_;
    std::shared_ptr<SearchResultView> resultView_;
    unsigned long contentType_ = 0;
};
