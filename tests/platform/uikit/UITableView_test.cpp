// UITableView: only the rows that show are asked for, cells are reused as
// they scroll out and in, section headers come and float as sections
// show, and a user's tap (a touch on the row) selects through the delegate.
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Overlapping by some area (touching edges is not showing).
bool overlaps(CGRect a, CGRect b) {
    // The strict comparisons leave out shared edges. Against bounds from 0 to 667, a row from 660
    // to 704 overlaps, while one starting at 667 does not.
    return a.origin.x < CGRectGetMaxX(b) && b.origin.x < CGRectGetMaxX(a) && a.origin.y < CGRectGetMaxY(b) &&
           b.origin.y < CGRectGetMaxY(a);
}

// Cells that count how often they were reused.
class CountingCell : public UITableViewCell {
public:
    CountingCell(UITableViewCellStyle style, std::string id) : UITableViewCell(style, std::move(id)) { ++made; }
    // Runs when a queued cell is handed out again, so made plus reused can be compared with the
    // number of cells asked for.
    void prepareForReuse() override { ++reused; }
    // Static, so the counts cover all cells of this class and outlive a test; the fixture has to
    // reset them.
    static inline int made = 0;
    static inline int reused = 0;
};

// Rows numbered 0...n-1 in one section; records every cell it is asked for
// and whether that row showed at the time.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit Rows(int count) {
        // Each text names its row, so a cell can be matched to its row by text alone.
        for (int i = 0; i < count; ++i) rows.push_back("row " + std::to_string(i));
    }
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return static_cast<long>(rows.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& ip) override {
        asked.push_back(ip.row());
        // A scrolled table's bounds move with its content offset, so both rectangles are in
        // content coordinates and can be compared directly.
        if (!overlaps(table.rectForRowAtIndexPath(ip), table.bounds())) invisibleAsks++;
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) cell = std::make_shared<CountingCell>(UITableViewCellStyleDefault, "Cell");
        // A reused cell still has its former row's text, so it is set on each request.
        cell->textLabel()->setText(rows[static_cast<std::size_t>(ip.row())]);
        return cell;
    }
    void tableViewWillDisplayCellForRowAtIndexPath(UITableView&, const std::shared_ptr<UITableViewCell>& cell,
                                                   const NSIndexPath& ip) override {
        // Compares the text so that an announcement with the wrong cell, or one made before the
        // cell was filled, is not counted.
        if (cell->textLabel()->text() == rows[static_cast<std::size_t>(ip.row())]) ++displayed;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        selected.push_back(ip.row());
    }
    void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        deselected.push_back(ip.row());
    }
    std::vector<std::string> rows;
    std::vector<long> asked;
    int invisibleAsks = 0;
    int displayed = 0;  // will-display calls with the row's own cell
    std::vector<long> selected;
    std::vector<long> deselected;
};

std::vector<long> rowsOf(const std::vector<NSIndexPath>& paths) {
    std::vector<long> rows;
    for (const auto& p : paths) rows.push_back(p.row());
    return rows;
}

// Both ends are included: range(0, 15) gives 16 numbers. If last is below first, the result is
// empty.
std::vector<long> range(long first, long last) {
    std::vector<long> r;
    for (long i = first; i <= last; ++i) r.push_back(i);
    return r;
}

class UITableViewTest : public ::testing::Test {
protected:
    // Without this reset, cells made by an earlier test in the same process would upset the
    // counts.
    void SetUp() override {
        CountingCell::made = 0;
        CountingCell::reused = 0;
    }
    std::shared_ptr<UITableView> addTable(const std::shared_ptr<Rows>& rows) {
        auto table = std::make_shared<UITableView>(h.window()->bounds());
        table->setDataSource(rows);
        table->setDelegate(rows);
        h.addToWindow(table);
        return table;
    }
    // Fixes the window's size, on which the expected row numbers and rectangles below depend.
    UIKitHarness h{UIScreenKind::iPhone6};  // 375 x 667
};

TEST_F(UITableViewTest, ThousandRowsAskOnlyForVisibleCellsAndReuseThemWhileScrolling) {
    auto rows = std::make_shared<Rows>(1000);
    auto table = addTable(rows);

    // 667 points of 44-point rows: rows 0 to 15 show (the last one in part).
    EXPECT_EQ(rows->asked, range(0, 15));
    // Row 15 begins at 15 * 44 = 660, still above 667; row 16 begins at 704.
    EXPECT_EQ(rowsOf(table->indexPathsForVisibleRows()), range(0, 15));
    EXPECT_EQ(table->contentSize().height, 44000);
    EXPECT_EQ(CountingCell::made, 16);

    // 440 points are exactly ten rows. The window then covers 440 to 1107, and row 25, beginning
    // at 1100, is the last to show.
    ASSERT_TRUE(h.scrollBy(table, CGPointMake(0, 440)));
    EXPECT_EQ(table->contentOffset().y, 440);
    EXPECT_EQ(rowsOf(table->indexPathsForVisibleRows()), range(10, 25));
    // At most 17 rows ever show at once (a row cut at each edge); every
    // other row came in on a cell that another row had left.
    EXPECT_LE(CountingCell::made, 17);
    // Each request is met either by a new cell or by a reused one, so the two counts must add up
    // to the requests.
    EXPECT_EQ(static_cast<int>(rows->asked.size()), CountingCell::made + CountingCell::reused);
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(25, 0))->textLabel()->text(),
              "row 25");
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(3, 0)), nullptr)
        << "rows out of view have no cell";

    ASSERT_TRUE(h.scrollToBottom(table));
    // The furthest offset puts the content's end at the window's bottom: 44000 - 667 = 43333. Row
    // 984 covers 43296 to 43340, so it is the first to show.
    EXPECT_EQ(table->contentOffset().y, 44000 - 667);
    EXPECT_EQ(rowsOf(table->indexPathsForVisibleRows()), range(984, 999));
    EXPECT_LE(CountingCell::made, 17);
    EXPECT_EQ(static_cast<int>(rows->asked.size()), CountingCell::made + CountingCell::reused);
    // Covers both scrolls as well: no row was asked for while it was outside the bounds.
    EXPECT_EQ(rows->invisibleAsks, 0);
    EXPECT_EQ(rows->displayed, static_cast<int>(rows->asked.size())) << "each cell is announced as it shows";
    EXPECT_EQ(table->visibleCells().size(), 16u);
    for (const auto& cell : table->visibleCells()) EXPECT_EQ(cell->superview(), table);
}

TEST_F(UITableViewTest, DelegateHeightsPlaceTheRowsAndTheTableHeader) {
    class Tall : public Rows {
    public:
        Tall() : Rows(4) {}
        CGFloat tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
            // Row 1 has its own height, and the automatic value sends the others back to the
            // table's rowHeight of 50.
            return ip.row() == 1 ? 100 : UITableViewAutomaticDimension;
        }
    };
    auto rows = std::make_shared<Tall>();
    auto table = std::make_shared<UITableView>(h.window()->bounds());
    table->setRowHeight(50);
    // The width of 10 is deliberately not the table's: the table must stretch the view to 375 and
    // keep its height of 30.
    table->setTableHeaderView(std::make_shared<UIView>(CGRectMake(0, 0, 10, 30)));
    table->setDataSource(rows);
    table->setDelegate(rows);
    h.addToWindow(table);

    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)), CGRectMake(0, 30, 375, 50));
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0)), CGRectMake(0, 80, 375, 100));
    // The heights add up below the table header: 30 + 50 + 100 + 50 = 230. One more row of 50
    // gives the content height of 280.
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(3, 0)), CGRectMake(0, 230, 375, 50));
    EXPECT_EQ(table->contentSize().height, 280);
    EXPECT_EQ(table->tableHeaderView()->frame(), CGRectMake(0, 0, 375, 30));
    // Row 1 covers 80 to 180, so 179 lies just inside its lower end.
    auto hit = table->indexPathForRowAtPoint(CGPointMake(10, 179));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->row(), 1);
    EXPECT_FALSE(table->indexPathForRowAtPoint(CGPointMake(10, 5))) << "the table header is no row";
}

TEST_F(UITableViewTest, SelfSizingRowsTakeTheHeightTheirCellsAnswer) {
    // The content detail screen: automatic heights from a tiny estimate.
    class Sized : public Rows {
    public:
        Sized() : Rows(20) {}
        std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                        const NSIndexPath& ip) override {
            // Calls the base so that requests are still recorded and cells still reused; only the
            // height is added.
            auto cell = Rows::tableViewCellForRowAtIndexPath(table, ip);
            // Odd rows are 150 high and even rows 50, so each pair takes 200. The frame is set on
            // each request because a reused cell may have the other height.
            cell->setFrame(CGRectMake(0, 0, 375, ip.row() % 2 ? 150 : 50));
            return cell;
        }
    };
    auto rows = std::make_shared<Sized>();
    auto table = std::make_shared<UITableView>(h.window()->bounds());
    table->setRowHeight(UITableViewAutomaticDimension);
    // At 2 points each, all 20 rows would seem to fit in 40 points. The table has to correct its
    // positions as real heights come in, or it would take rows far below the window as visible.
    table->setEstimatedRowHeight(2);
    table->setDataSource(rows);
    table->setDelegate(rows);
    h.addToWindow(table);

    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0)), CGRectMake(0, 50, 375, 150));
    // Rows 0 to 5 take 600 points and row 6 ends at 650. Row 8 would begin at 800, below the
    // window.
    EXPECT_EQ(rowsOf(table->indexPathsForVisibleRows()), range(0, 7)) << "row 7 begins at 650";
    ASSERT_TRUE(h.scrollToBottom(table));
    // Ten pairs of 200 points. A row still counted at its estimate would make the sum smaller.
    EXPECT_EQ(table->contentSize().height, 2000) << "every row measured once it showed";
}

// Twenty sections of ten 44-point rows, each with a 30-point header view.
class Sections : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfSectionsInTableView(UITableView&) override { return 20; }
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return 10; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return std::make_shared<UITableViewCell>();
    }
    CGFloat tableViewHeightForHeaderInSection(UITableView&, long) override { return 30; }
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, long section) override {
        headersAsked.insert(section);
        auto view = std::make_shared<UIView>();
        // The tag tells which section a header was made for, so 103 is section 3.
        view->setTag(100 + section);
        return view;
    }
    // A set, since the test asks which sections were requested and not how often.
    std::set<long> headersAsked;
};

TEST_F(UITableViewTest, SectionHeadersAreAskedAsTheyShowAndFloatAtTheTop) {
    auto sections = std::make_shared<Sections>();
    auto table = std::make_shared<UITableView>(h.window()->bounds());
    table->setDataSource(sections);
    table->setDelegate(sections);
    h.addToWindow(table);

    // Each section is 470 points: sections 0 and 1 show in 667 points.
    EXPECT_EQ(sections->headersAsked, (std::set<long>{0, 1}));
    // A section takes 30 + 10 * 44 = 470 points, so section 3 begins at 3 * 470 = 1410.
    EXPECT_EQ(table->rectForHeaderInSection(3), CGRectMake(0, 1410, 375, 30));

    ASSERT_TRUE(h.scrollBy(table, CGPointMake(0, 1500)));  // inside section 3
    // Section 0 ended at 470, far above the window, so its header is no longer held.
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    auto header = table->headerViewForSection(3);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->tag(), 103);
    // Its own place is 1410, above the visible part, so it is held at the offset of 1500 instead.
    EXPECT_EQ(header->frame().origin.y, 1500) << "the header of the section under the top stays at the top";
    // Section 4 begins at 4 * 470 = 1880, well below the floating header's end at 1530, so its
    // header stays in its own place.
    EXPECT_EQ(table->headerViewForSection(4)->frame().origin.y, 1880);
    // Section 10 begins at 4700 and never came near the window, which ends at 1500 + 667 = 2167.
    EXPECT_FALSE(sections->headersAsked.count(10));
}

TEST_F(UITableViewTest, ATouchOnARowSelectsItThroughTheDelegateButNotThroughItsButton) {
    auto rows = std::make_shared<Rows>(5);
    auto table = addTable(rows);
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 0));
    // Lies within the 44-point row, from 2 to 42, so a tap on it is also a point inside row 2.
    auto button = std::make_shared<UIButton>(CGRectMake(300, 2, 60, 40));
    int buttonTaps = 0;
    button->addActionForControlEvents(
        UIControl::Action::block([&](const std::shared_ptr<UIControl>&) { ++buttonTaps; }),
        UIControlEventTouchUpInside);
    cell->contentView()->addSubview(button);

    ASSERT_TRUE(h.tap(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0))));
    ASSERT_TRUE(h.tap(button));
    EXPECT_EQ(buttonTaps, 1);
    // Row 2 is missing from the list: the button inside it took the touch, and the row must not be
    // selected as well.
    EXPECT_EQ(rows->selected, (std::vector<long>{1})) << "the button took its touch";

    ASSERT_TRUE(h.tapRow(table, NSIndexPath::indexPathForRowInSection(3, 0)));
    EXPECT_EQ(rows->selected, (std::vector<long>{1, 3}));
    // Selecting row 3 first gives up row 1, and because a user's tap caused it, the delegate hears
    // of it.
    EXPECT_EQ(rows->deselected, (std::vector<long>{1})) << "one row at a time";
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 3);
    EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(3, 0))->isSelected());

    table->deselectRowAtIndexPathAnimated(NSIndexPath::indexPathForRowInSection(3, 0), true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // Row 3 is not added, so code that deselects a row cannot count on the callback to update its
    // own state.
    EXPECT_EQ(rows->deselected, (std::vector<long>{1})) << "deselecting in code tells no delegate";
}

TEST_F(UITableViewTest, ADragOverRowsSelectsNothing) {
    auto rows = std::make_shared<Rows>(50);
    auto table = addTable(rows);
    // The gesture begins on a row like a tap does, but its movement must turn it into scrolling.
    ASSERT_TRUE(h.scrollBy(table, CGPointMake(0, 100)));
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_EQ(table->contentOffset().y, 100);
}

TEST_F(UITableViewTest, ADataSourceWithoutACellGetsAnErrorNotACrash) {
    class NoCells : public Rows {
    public:
        NoCells() : Rows(3) {}
        std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
            return nullptr;
        }
    };
    std::vector<std::string> log;
    // Set before the table is added, since adding it already asks for the cells and that is when
    // the error is logged.
    setDebugLogSink([&](const std::string& line) { log.push_back(line); });
    auto rows = std::make_shared<NoCells>();
    auto table = addTable(rows);
    // Removed before the ASSERT below can return early, because the sink refers to the local log.
    setDebugLogSink({});
    // Each null answer still leaves a cell in its row, so the table puts one of its own there.
    EXPECT_EQ(table->visibleCells().size(), 3u);
    ASSERT_FALSE(log.empty());
    // Looks at the first line only, so the number of lines logged for the three rows is left open.
    EXPECT_NE(log.front().find("must return a cell"), std::string::npos) << log.front();
}

}  // namespace
