// ChanelRootVC: the second tab. A title bar of channels over one page per
// channel; the first channel's page lists stars (a tap opens the star
// page), every other page lists items (the cell's tap target opens the
// item). Channels come from "Channel", each page from "Column" ten at a
// time; "titles.plist" and "chanel.plist" (the first page) keep the last
// successful lists for when the service cannot be reached. The side menu
// shows the same channels and selects one through scrollToIndex.
#pragma once

#include "app/browse/CategoryTableVIew.h"
#include "app/browse/SuperStar.h"
#include "app/browse/TitleView.h"
#include "app/media/screens/VideoViewDelegate.h"
#include "app/frame/TabRootViewController.h"

class ChanelRootVC : public ChanelRootHost,
                     public CategoryTableVIewDataSource,
                     public CategoryTableVIewDelegate,
                     public CategoryTitleViewDelegate,
                     public VideoViewDelegate,
                     public SuperStarCellDelegate {
public:
    // Items a "Column" page holds.
    static constexpr long kColumnPageSize = 10;

    const std::string& titlesFile() const { return titlesFile_; }
    const std::string& dataFile() const { return dataFile_; }
    Value& titleArr() override { return titleArr_; }
    std::shared_ptr<TitleView> titleView();
    std::shared_ptr<CategoryTableVIew> table_view();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void getTitle();
    // The side menu's selection and the pages' swipe: the bar follows.
    void scrollToIndex(long index) override;
    void setTitleViewTouch(bool touch) override;
    void touchEvent(const std::shared_ptr<UIButton>& sender);
    void searchEvent();
    void hasZanRefresh() override;
    void replaceModelAtIndex(long index) override;
    void categoryTitleViewSelect(long index) override;

    std::shared_ptr<UITableViewCell> cellForRowInTableViewIndexPathFromViewWithData(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath,
                                                                                    CategoryTableVIew& view,
                                                                                    const Value& data) override;
    float heightForRowAthIndexPathIndexPathFromView(UITableView& tableView, const NSIndexPath& indexPath,
                                                    CategoryTableVIew& view) override;
    void didSelectedRowAthIndexPathIndexPathFromViewWithData(UITableView& tableView, const NSIndexPath& indexPath,
                                                             CategoryTableVIew& view, const Value& data) override;
    void refreshDataAtIndex(long index) override;
    void loadMoreDataAtIndex(long index) override;

private:
    void showPages();
    std::string channelIdAt(long index) const;

    std::string titlesFile_;
    std::string dataFile_;
    Value titleArr_ = Value::array();
    std::shared_ptr<TitleView> titleView_;
    std::shared_ptr<CategoryTableVIew> table_view_;
    // The pages' requests, which a new page request cancels; the channel
    // list's own requests are not among them.
    std::shared_ptr<int> pageRequests_ = std::make_shared<int>();
};
