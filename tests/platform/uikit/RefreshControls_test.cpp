// The refresh controls on a table: a pull past the header's height starts
// it and its block runs once; ending gives the inset back; the load-more
// footer starts at the content's end and not while hidden or out of data.
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The row count is public so that a test can change it; the table follows only after reloadData.
class Rows : public UITableViewDataSource {
public:
    explicit Rows(long count) : count(count) {}
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return count; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath&) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        return cell ? cell : std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "Cell");
    }
    long count;
};

class RefreshControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The harness window is 375 by 667 points, which gives the header its width of 375 below.
        table = std::make_shared<UITableView>(h.window()->bounds());  // 667 high
        table->setDataSource(rows);
        h.addToWindow(table);
    }
    // Declared first, so the harness is built before the table and rows and destroyed after them.
    UIKitHarness h;
    // Thirty rows of 44 points make 1320, about twice the table's height, so there is content to
    // scroll.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>(30);  // 1320 points
    std::shared_ptr<UITableView> table;
};

TEST_F(RefreshControlsTest, APullPastTheThresholdRefreshesOnceUntilEnded) {
    int refreshes = 0;
    auto header = RefreshHeader::headerWithRefreshingBlock([&] { ++refreshes; });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(table, header);
    EXPECT_EQ(refreshHeader(table), header);
    // The header sits directly above the content, at minus its own height, and so is out of sight
    // until the table is pulled down.
    EXPECT_EQ(header->frame(), CGRectMake(0, -54, 375, 54));
    EXPECT_EQ(header->alpha(), 0);

    ASSERT_TRUE(h.pullDown(table, 40));
    EXPECT_EQ(header->state(), RefreshStateIdle) << "40 points are short of the header's 54";
    EXPECT_EQ(table->contentOffset().y, 0);

    ASSERT_TRUE(h.pullDown(table, 80));
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(refreshes, 1) << "the block ran on the next turn of the run loop";
    // While refreshing, the header's 54 points are added to the top inset; that is why the table
    // can rest at -54 instead of springing back to 0.
    EXPECT_EQ(table->contentInset().top, 54);
    EXPECT_EQ(table->contentOffset().y, -54) << "the content rests below the header";
    EXPECT_EQ(header->alpha(), 1);

    ASSERT_TRUE(h.pullDown(table, 80));
    header->beginRefreshing();
    h.settle();
    EXPECT_EQ(refreshes, 1) << "pulling or beginning again while refreshing starts nothing";

    header->endRefreshing();
    EXPECT_EQ(header->state(), RefreshStateIdle);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(header->alpha(), 0);

    // The block is only queued by beginRefreshing. Ending before the queue runs drops it, so the
    // count stays at 1 after settling.
    header->beginRefreshing();  // the screens' first load
    header->endRefreshing();    // answered before the block's turn came
    h.settle();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshControlsTest, TheFooterLoadsMoreAtTheEndOfTheContent) {
    int loads = 0;
    auto footer = RefreshFooter::footerWithRefreshingBlock([&] { ++loads; });
    setRefreshFooter(table, footer);
    // A visible footer adds its 44 points to the bottom inset and starts where the rows end, at
    // 1320.
    EXPECT_EQ(table->contentInset().bottom, 44);
    EXPECT_EQ(footer->frame().origin.y, 1320);

    footer->setHidden(true);
    EXPECT_EQ(table->contentInset().bottom, 0);
    ASSERT_TRUE(h.scrollToBottom(table));
    EXPECT_EQ(loads, 0) << "a hidden footer does not load";

    footer->setHidden(false);
    // With the footer hidden the scrolling range ended at 1320 - 667 = 653; its returned inset
    // moves the end to 697, so there is again a distance to scroll.
    ASSERT_TRUE(h.scrollToBottom(table));
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(loads, 1);

    // The new rows are loaded before the refresh is ended, as a screen would do when a page
    // arrives: 40 rows of 44 points put the footer at 1760.
    rows->count = 40;  // the next page came
    table->reloadData();
    footer->endRefreshing();
    EXPECT_EQ(footer->frame().origin.y, 1760) << "the footer follows the content";
    ASSERT_TRUE(h.scrollToBottom(table));
    EXPECT_EQ(loads, 2);

    footer->endRefreshingWithNoMoreData();
    // Moving 300 points away first makes the next scroll reach the end anew; staying there would
    // not test whether arriving starts a load.
    ASSERT_TRUE(h.scrollBy(table, CGPointMake(0, -300)));
    ASSERT_TRUE(h.scrollToBottom(table));
    EXPECT_EQ(loads, 2) << "no more data: no more loads";
    EXPECT_EQ(footer->stateText(), "没有更多数据了");
    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), RefreshStateIdle);
}

TEST_F(RefreshControlsTest, AnAutomaticallyHiddenFooterFollowsTheRowsAtEachReload) {
    auto footer = RefreshFooter::footerWithRefreshingBlock([] {});
    footer->setAutomaticallyHidden(true);
    setRefreshFooter(table, footer);
    // Hidden by hand on purpose: the reload must overrule this and show the footer because there
    // are rows, then hide it again at zero rows.
    footer->setHidden(true);
    table->reloadData();
    EXPECT_FALSE(footer->isHidden()) << "30 rows";
    rows->count = 0;
    table->reloadData();
    EXPECT_TRUE(footer->isHidden());
    EXPECT_EQ(table->contentInset().bottom, 0);
}

TEST_F(RefreshControlsTest, AShortListLoadsMoreWhenDraggedUp) {
    // Three rows take 132 of the 667 points, so the content's end is already in view and only the
    // direction of the drag can decide whether to load.
    rows->count = 3;
    table->reloadData();
    int loads = 0;
    setRefreshFooter(table, RefreshFooter::footerWithRefreshingBlock([&] { ++loads; }));
    ASSERT_TRUE(h.drag(table, CGVectorMake(0, 40)));
    EXPECT_EQ(loads, 0) << "pulled down, not up";
    ASSERT_TRUE(h.drag(table, CGVectorMake(0, -40)));
    EXPECT_EQ(loads, 1);
}

}  // namespace
