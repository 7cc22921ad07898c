// CategoryTableVIew: a row of full-size pages the user swipes sideways,
// each page a table of its own with a pull-to-refresh header and a
// load-more footer. The component keeps one item list per page, marks which
// pages have been loaded, and shows a page's footer only while its last
// refresh gave at least ten items; its owner sends the requests, makes the
// cells and answers selections through the two protocols below.
//
// Each page's table shows its own page's list, and a reply stored for a
// page ends that page's header: a late reply for a page the user has left
// neither stops the current page's spinner nor leaves its own spinning.
//
// SearchBar: the search field of the search screen; it hands the text to
// its owner when the user presses return.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CategoryTableVIew;

// The answers of the data source and the delegate; a message with a
// default is one the owner need not answer, and the default is what the
// component does then.
class CategoryTableVIewDataSource {
public:
    virtual ~CategoryTableVIewDataSource() = default;
    virtual std::shared_ptr<UITableViewCell>
    cellForRowInTableViewIndexPathFromViewWithData(UITableView& tableView, const NSIndexPath& indexPath,
                                                   CategoryTableVIew& view, const Value& data) = 0;
    virtual void scrollToIndex(long index) = 0;
    virtual void setTitleViewTouch(bool /*touch*/) {}
    // nullopt: the length of the page's list.
    virtual std::optional<long> numberOfRowsInTableViewInSectionFromView(UITableView&, long /*section*/,
                                                                         CategoryTableVIew&) {
        return std::nullopt;
    }
};

class CategoryTableVIewDelegate {
public:
    virtual ~CategoryTableVIewDelegate() = default;
    virtual float heightForRowAthIndexPathIndexPathFromView(UITableView&, const NSIndexPath&, CategoryTableVIew&) {
        return 44;
    }
    virtual void didSelectedRowAthIndexPathIndexPathFromViewWithData(UITableView&, const NSIndexPath&,
                                                                     CategoryTableVIew&, const Value& /*data*/) {}
    virtual void tableViewWillDisplayCellForRowAtIndexPathFromView(UITableView&,
                                                                   const std::shared_ptr<UITableViewCell>&,
                                                                   const NSIndexPath&, CategoryTableVIew&) {}
    virtual long numberSectionsForTableViewFromView(UITableView&, CategoryTableVIew&) { return 1; }
    virtual double heightForHeaderViewFromView(UITableView&, CategoryTableVIew&) { return 0; }
    virtual std::shared_ptr<UIView> headerViewForTableViewFromView(UITableView&, CategoryTableVIew&) { return nullptr; }
    virtual void refreshDataAtIndex(long /*index*/) {}
    virtual void loadMoreDataAtIndex(long /*index*/) {}
};

class CategoryTitleViewDelegate {
public:
    virtual ~CategoryTitleViewDelegate() = default;
    virtual void categoryTitleViewSelect(long index) = 0;
};

class CategoryTableVIew : public UIView,
                          public CategoryTitleViewDelegate,
                          public UICollectionViewDataSource,
                          public UICollectionViewDelegate,
                          public UITableViewDataSource,
                          public UITableViewDelegate {
public:
    // A refresh without an answer ends by itself this long after it began.
    static constexpr double kRefreshTimeout = 20;
    // A page's footer shows while its list holds at least this many items.
    static constexpr long kPageSize = 10;

    static std::shared_ptr<CategoryTableVIew> initWithFrameTitlesCountTableStyle(CGRect frame, long count,
                                                                                 UITableViewStyle style);
    CategoryTableVIew(CGRect frame, long count, UITableViewStyle style);
    ~CategoryTableVIew() override;

    const std::vector<std::shared_ptr<UITableView>>& views() const { return views_; }
    const std::shared_ptr<UICollectionView>& collection_view() const { return collection_view_; }
    long titleCount() const { return titleCount_; }
    long currentIndex() const { return currentIndex_; }
    long preIndex() const { return preIndex_; }
    long style() const { return style_; }
    long separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(long style) { separatorStyle_ = style; }
    const Value& listDic() const { return listDic_; }
    const Value& statusDic() const { return statusDic_; }
    // The stored list of a page (an empty list when none).
    Value listAtIndex(long index) const;
    std::shared_ptr<UITableView> currentTabelView() const;

    void setDataSource(const std::shared_ptr<CategoryTableVIewDataSource>& dataSource) { dataSource_ = dataSource; }
    void setDelegate(const std::shared_ptr<CategoryTableVIewDelegate>& delegate) { delegate_ = delegate; }

    void scrollToIndex(long index);
    void categoryTitleViewSelect(long index) override { scrollToIndex(index); }
    void startRefresh();
    void refreshData();
    void loadMoreData();
    void refreshListDicAtIndex(const Value& list, long index);
    void addObjectToListDicAtIndex(const Value& list, long index);
    // Ends the header of the page (the current one when none is given).
    void headEndRefresh(std::optional<long> index = std::nullopt);
    void footEndRefresh(bool hidden, std::optional<long> index = std::nullopt);
    void preheadEndRefresh();
    void prefootEndRefresh();
    void reloadData();
    void initTableView();

    // The pager.
    long collectionViewNumberOfItemsInSection(UICollectionView& collectionView, long section) override;
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& collectionView,
                                                                               const NSIndexPath& indexPath) override;
    // The page tables.
    long numberOfSectionsInTableView(UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(UITableView& tableView, const std::shared_ptr<UITableViewCell>& cell,
                                                   const NSIndexPath& indexPath) override;
    // Both.
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

private:
    void createTableView();
    long pageOfTable(const UITableView& tableView) const;
    void setFooterForPage(long page);
    static std::string key(long index);

    std::vector<std::shared_ptr<UITableView>> views_;
    std::shared_ptr<UICollectionView> collection_view_;
    long titleCount_ = 0;
    long currentIndex_ = 0;
    long preIndex_ = 0;
    long style_ = 0;
    long separatorStyle_ = 0;
    Value listDic_ = Value::dict();
    Value statusDic_ = Value::dict();
    std::weak_ptr<CategoryTableVIewDataSource> dataSource_;
    std::weak_ptr<CategoryTableVIewDelegate> delegate_;
};

class SearchBar : public UIView, public UITextFieldDelegate {
public:
    using SearchClicked = std::function<void(const std::string& text)>;
    static std::shared_ptr<SearchBar> instanceTextView(SearchClicked searchClicked);
    explicit SearchBar(CGRect frame);

    const std::shared_ptr<UITextField>& textField() const { return textField_; }
    std::string text() const;
    void setText(const std::string& text);
    bool textFieldShouldReturn(UITextField& textField) override;
    void cancelSearch(const std::shared_ptr<UIView>& sender);
    void layoutSubviews() override;

private:
    std::shared_ptr<UITextField> textField_;
    SearchClicked searchClicked_;
};
