// UITableView editing and updates: a swiped row deleted through the data
// source, rows chosen in edit mode, updates that keep the cells and the
// selection of the rows that stay, and updates whose counts do not add up
// (an error and a reload, never a crash).
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A list screen's table part: its records, swipe delete with the title
// "删除", and the selection it keeps while editing.
class List : public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit List(std::vector<std::string> items) : items(std::move(items)) {}
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return static_cast<long>(items.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& ip) override {
        // The queue can come back empty, as it must for the first rows. The new cell carries the
        // same identifier, so that a later dequeue can find it.
        auto cell = table.dequeueReusableCellWithIdentifier("DownloadTableCell");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "DownloadTableCell");
        // The text is set on both paths, because a reused cell may still hold the text of the row
        // it showed before.
        cell->textLabel()->setText(items[static_cast<std::size_t>(ip.row())]);
        return cell;
    }
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return "删除";
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& table, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& ip) override {
        // Recorded before the ASSERT, which returns from this function when it fails: the commit
        // is then still visible to the test, while the items and the table stay untouched.
        commits.push_back(ip.row());
        ASSERT_EQ(style, UITableViewCellEditingStyleDelete);
        // The record goes before the table is told. The table compares its old count, less the
        // deletions, with what the data source answers now: with four items, 4 - 1 must equal the
        // 3 that are left.
        items.erase(items.begin() + ip.row());
        table.deleteRowsAtIndexPathsWithRowAnimation({ip}, UITableViewRowAnimationAutomatic);
    }
    void tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override {
        // Taps outside edit mode also arrive here, and the test tells them apart only by this
        // condition.
        if (table.isEditing()) chosen.push_back(ip.row());
    }
    void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        // Removes by value, so a row that was never chosen changes nothing.
        std::erase(chosen, ip.row());
    }
    // Public so that tests can change the data behind the table's back and then announce the
    // change, or announce it wrongly.
    std::vector<std::string> items;
    std::vector<long> commits;
    std::vector<long> chosen;
};

// Gives the texts in the order of visibleCells(). The tests compare the result with the whole
// list, which works only while their few rows all fit in the window.
std::vector<std::string> shownTexts(UITableView& table) {
    std::vector<std::string> texts;
    for (const auto& cell : table.visibleCells()) texts.push_back(cell->textLabel()->text());
    return texts;
}

NSIndexPath row(long r) { return NSIndexPath::indexPathForRowInSection(r, 0); }

class UITableViewEditingTest : public ::testing::Test {
protected:
    std::shared_ptr<UITableView> addTable(const std::shared_ptr<List>& list) {
        // One list serves as both data source and delegate. Multiple selection is allowed only for
        // edit mode; without it two rows could not stay chosen together.
        auto table = std::make_shared<UITableView>(h.window()->bounds());
        table->setAllowsMultipleSelectionDuringEditing(true);
        table->setDataSource(list);
        table->setDelegate(list);
        h.addToWindow(table);
        return table;
    }
    // The test framework builds a new fixture for each test, so no window or table carries over
    // from one test to the next.
    UIKitHarness h;
};

TEST_F(UITableViewEditingTest, ASwipedRowIsDeletedThroughTheDataSourceAndGoes) {
    auto list = std::make_shared<List>(std::vector<std::string>{"a", "b", "c", "d"});
    auto table = addTable(list);

    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(row(2)));
    auto cell = table->cellForRowAtIndexPath(row(2));
    EXPECT_TRUE(cell->showingDeleteConfirmation());
    ASSERT_NE(h.viewWithText("删除"), nullptr) << "the delete button carries the delegate's title";

    // The tap runs the whole chain: the table asks the data source to commit, List erases "c" and
    // then calls back into the table to delete row 2.
    ASSERT_TRUE(h.tapText("删除"));
    EXPECT_EQ(list->commits, (std::vector<long>{2}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"a", "b", "d"}));
    // Deleting the row must also end the swiped state, or the table would go on pointing at an
    // index that now belongs to "d".
    EXPECT_FALSE(table->indexPathForRowShowingDeleteConfirmation());
    EXPECT_EQ(h.viewWithText("删除"), nullptr);

    // The harness plays both gestures in one step.
    ASSERT_TRUE(h.swipeToDelete(table, row(0)));
    // Row 0 of the remaining a, b, d was "a".
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"b", "d"}));
}

TEST_F(UITableViewEditingTest, ATapElsewhereClosesTheDeleteButtonWithoutDeleting) {
    auto list = std::make_shared<List>(std::vector<std::string>{"a", "b", "c"});
    auto table = addTable(list);
    ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(row(1)));
    // Row 0 is not the swiped row, so the tap falls outside the open button.
    ASSERT_TRUE(h.tapRow(table, row(0)));
    EXPECT_TRUE(list->commits.empty());
    EXPECT_FALSE(table->indexPathForRowShowingDeleteConfirmation());
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "that tap only closed the button";
}

TEST_F(UITableViewEditingTest, EditModeChoosesRowsAndLeavingItClearsTheChoice) {
    auto list = std::make_shared<List>(std::vector<std::string>{"a", "b", "c", "d"});
    auto table = addTable(list);
    // The first flag turns editing on, the second asks for animation.
    table->setEditingAnimated(true, true);
    EXPECT_TRUE(table->cellForRowAtIndexPath(row(0))->isEditing());

    ASSERT_TRUE(h.tapRow(table, row(1)));
    ASSERT_TRUE(h.tapRow(table, row(3)));
    ASSERT_TRUE(h.tapRow(table, row(2)));
    ASSERT_TRUE(h.tapRow(table, row(2)));  // chosen and unchosen
    // The taps add 1, 3 and 2, and the second tap on row 2 takes it out again through the deselect
    // callback, leaving 1 and 3 in tap order.
    EXPECT_EQ(list->chosen, (std::vector<long>{1, 3}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{row(1), row(3)}));

    // Deleting the chosen rows, as the list screens do.
    list->items.erase(list->items.begin() + 3);
    // The higher index was erased first. Erasing row 1 first would move "d" from 3 to 2, and index
    // 3 would then be past the end.
    list->items.erase(list->items.begin() + 1);
    // The table, unlike the vector, takes both indexes as they were before the update, so their
    // order does not call for such care.
    table->deleteRowsAtIndexPathsWithRowAnimation({row(1), row(3)}, UITableViewRowAnimationAutomatic);
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"a", "c"}));
    // The selection must go with the deleted rows rather than pass to whatever row takes their
    // index.
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());

    table->setEditingAnimated(false, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath(row(0))->isEditing());
    ASSERT_TRUE(h.tapRow(table, row(1)));
    // The list still holds 1 and 3 from before. A second 1 would mean the tap was taken as a
    // choice, and a missing entry would mean that the delete or the end of editing had reported a
    // deselection.
    EXPECT_EQ(list->chosen, (std::vector<long>{1, 3})) << "outside edit mode a tap chooses nothing";
}

// The pixel of the window's drawing at a point of the view.
std::uint32_t drawnPixel(UIKitHarness& h, const std::shared_ptr<UIView>& view, CGPoint point) {
    // Draws the window anew on each call, so a pixel shows the state at that moment.
    auto image = h.snapshotImage();
    // A null target view means window coordinates, which are the ones the snapshot is drawn in.
    const CGPoint at = view->convertPointToView(point, nullptr);
    const auto x = static_cast<int>(at.x * image->scale()), y = static_cast<int>(at.y * image->scale());
    // Pixels lie row by row. At scale 2 the window point (19, 22) becomes pixel (38, 44), at index
    // 44 * pixelWidth + 38. The index is not checked, so the point must lie inside the window.
    return image->argbPixels()[static_cast<std::size_t>(y * image->pixelWidth() + x)];
}
// Accepts a range of blues rather than one exact colour and ignores alpha. 0xFF007AFF passes with
// red 0, green 122 and blue 255; white has the same blue value but fails on red.
bool isBlue(std::uint32_t argb) {
    const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    return b > 200 && r < 60 && g < 160;
}

TEST_F(UITableViewEditingTest, EditModeMarksEachRowAndFillsTheMarksOfTheChosenOnes) {
    auto list = std::make_shared<List>(std::vector<std::string>{"a", "b", "c"});
    auto table = addTable(list);
    // A known light background lets the ring check below tell a drawn ring from bare ground.
    table->setBackgroundColor(UIColor::whiteColor());
    // The middle of the mark's place at the left of the row, and a point on its ring.
    const CGPoint markCentre = CGPointMake(19, table->rectForRowAtIndexPath(row(0)).size.height / 2);
    // Lies 10.5 points left of the centre, at x = 8.5 and the same height, where the left side of
    // the ring crosses.
    const CGPoint onRing = CGPointMake(19 - 10.5, markCentre.y);
    // Looks the cell up on each use, so the checks follow the cell the table has for the row at
    // that time.
    auto cell = [&](long r) { return table->cellForRowAtIndexPath(row(r)); };
    // A baseline: before editing there must be no blue here, or the later checks would prove
    // nothing.
    EXPECT_FALSE(isBlue(drawnPixel(h, cell(0), markCentre)));

    table->setEditingAnimated(true, true);
    // The change was asked for with animation, so frames and pixels are read only after it has
    // settled.
    h.settle();
    // 38 is twice the centre's 19: the mark stands in the middle of the space the content gives
    // up.
    EXPECT_GE(cell(0)->contentView()->frame().origin.x, 38) << "the mark takes the row's left end";
    const std::uint32_t ring = drawnPixel(h, cell(0), onRing);
    // Compares the lowest byte alone. White ground would give 255, so a value below 230 means
    // something was drawn there.
    EXPECT_LT((ring & 0xff), 230) << "an empty mark shows its ring";
    EXPECT_FALSE(isBlue(drawnPixel(h, cell(0), markCentre)));

    ASSERT_TRUE(h.tapRow(table, row(1)));
    EXPECT_TRUE(isBlue(drawnPixel(h, cell(1), markCentre))) << "the chosen row's mark is filled";
    EXPECT_FALSE(isBlue(drawnPixel(h, cell(0), markCentre)));
    // A second tap on the same row takes the choice back, and the mark must empty with it.
    ASSERT_TRUE(h.tapRow(table, row(1)));
    EXPECT_FALSE(isBlue(drawnPixel(h, cell(1), markCentre)));

    // Row 2 is left chosen when editing ends, so the last check covers a filled mark and not just
    // an empty one.
    ASSERT_TRUE(h.tapRow(table, row(2)));
    table->setEditingAnimated(false, true);
    h.settle();
    EXPECT_EQ(cell(2)->contentView()->frame().origin.x, 0);
    EXPECT_FALSE(isBlue(drawnPixel(h, cell(2), markCentre))) << "no marks outside edit mode";
}

TEST_F(UITableViewEditingTest, UpdatesKeepTheCellsAndSelectionOfTheRowsThatStay) {
    auto list = std::make_shared<List>(std::vector<std::string>{"a", "b", "c"});
    auto table = addTable(list);
    table->selectRowAtIndexPathAnimatedScrollPosition(row(2), false, UITableViewScrollPositionNone);
    // Kept to compare by identity later: a newly made cell with the same text would not pass.
    auto cellOfC = table->cellForRowAtIndexPath(row(2));

    // The data changes first, then the table is told. The count goes from 3 to 3 + 2 = 5, and "c"
    // moves from row 2 to row 4.
    list->items.insert(list->items.begin(), {"new 1", "new 2"});
    table->insertRowsAtIndexPathsWithRowAnimation({row(0), row(1)}, UITableViewRowAnimationTop);
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"new 1", "new 2", "a", "b", "c"}));
    EXPECT_EQ(table->cellForRowAtIndexPath(row(4)), cellOfC) << "the row moved, its cell with it";
    // The selection belongs to the row and not to the index, so it follows "c" from 2 to 4.
    EXPECT_EQ(table->indexPathForSelectedRow(), row(4));

    // Row 3 is the old "b" after the two insertions. A reload leaves the count alone, so only the
    // text has to change.
    list->items[3] = "B";
    table->reloadRowsAtIndexPathsWithRowAnimation({row(3)}, UITableViewRowAnimationFade);
    EXPECT_EQ(table->cellForRowAtIndexPath(row(3))->textLabel()->text(), "B");

    // Several changes in one update: old indexes for deletes, new ones for inserts.
    table->beginUpdates();
    // The rows were new 1, new 2, a, B, c. Old row 0 goes, "x" arrives at new row 1, and 5 - 1 + 1
    // = 5 agrees with the new data. The data must be in its final state before endUpdates().
    list->items = {"new 2", "x", "a", "B", "c"};
    table->deleteRowsAtIndexPathsWithRowAnimation({row(0)}, UITableViewRowAnimationLeft);
    table->insertRowsAtIndexPathsWithRowAnimation({row(1)}, UITableViewRowAnimationRight);
    table->endUpdates();
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"new 2", "x", "a", "B", "c"}));
    // "c" moves up one for the deletion and down one for the insertion, so it ends at row 4 again
    // with its cell and selection.
    EXPECT_EQ(table->cellForRowAtIndexPath(row(4)), cellOfC);
    EXPECT_EQ(table->indexPathForSelectedRow(), row(4));
}

// Two sections of rows with a header view each, counting the views made.
class Sections : public UITableViewDataSource, public UITableViewDelegate {
public:
    // The vector holds one entry per section, the number of its rows, so erasing an entry removes
    // a section.
    long numberOfSectionsInTableView(UITableView&) override { return static_cast<long>(rows.size()); }
    long tableViewNumberOfRowsInSection(UITableView&, long section) override {
        return rows[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "Row");
    }
    CGFloat tableViewHeightForHeaderInSection(UITableView&, long) override { return 30; }
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, long) override {
        // Counting here shows whether the table kept a header view or asked for another.
        ++headersMade;
        return std::make_shared<UIView>(CGRectMake(0, 0, 320, 30));
    }
    std::vector<long> rows{2, 2};
    int headersMade = 0;
};

TEST_F(UITableViewEditingTest, SectionHeadersStayThroughRowUpdatesAndGoWithTheirSection) {
    auto sections = std::make_shared<Sections>();
    auto table = std::make_shared<UITableView>(h.window()->bounds());
    table->setDataSource(sections);
    table->setDelegate(sections);
    h.addToWindow(table);
    auto first = table->headerViewForSection(0), second = table->headerViewForSection(1);
    // Both headers must be in place at the start, since the rest of the test compares against
    // these two pointers.
    ASSERT_TRUE(first && second);
    ASSERT_EQ(sections->headersMade, 2);

    sections->rows[0] = 3;
    // The new row's index is 2, the end of section 0, which fits the count going from 2 to 3.
    table->insertRowsAtIndexPathsWithRowAnimation({NSIndexPath::indexPathForRowInSection(2, 0)},
                                                  UITableViewRowAnimationTop);
    EXPECT_EQ(table->headerViewForSection(0), first);
    EXPECT_EQ(table->headerViewForSection(1), second);
    // Keeping the view is not enough: it must also be placed again, because the section above has
    // grown.
    EXPECT_DOUBLE_EQ(second->frame().origin.y, table->rectForHeaderInSection(1).origin.y) << "moved down a row";
    EXPECT_EQ(sections->headersMade, 2);

    // Only section 1 is named, so section 0 must keep its header, as checked two lines below.
    table->reloadSectionsWithRowAnimation({1}, UITableViewRowAnimationFade);
    EXPECT_NE(table->headerViewForSection(1), second) << "a reloaded section is asked again";
    EXPECT_EQ(table->headerViewForSection(0), first);

    // Fetched again because the reload replaced the view held in second.
    auto reloadedSecond = table->headerViewForSection(1);
    sections->rows.erase(sections->rows.begin());
    table->deleteSectionsWithRowAnimation({0}, UITableViewRowAnimationLeft);
    // Section 1 has become section 0 after the deletion. Its header must be found under the new
    // index without being made again.
    EXPECT_EQ(table->headerViewForSection(0), reloadedSecond) << "the header went with its section";
    // The deleted section's header must leave the view tree, not just the table's records. The
    // test still holds a pointer to it, so it can be asked.
    EXPECT_EQ(first->superview(), nullptr);
}

// One case of an update that contradicts the data. All starts from the rows a, b, c; name becomes
// part of the test's name, and logged is the part of the message to look for after "Invalid
// update: ".
struct BadUpdate {
    const char* name;
    std::vector<std::string> itemsAfter;  // what the data source answers afterwards
    std::vector<NSIndexPath> inserted;
    std::vector<NSIndexPath> deleted;
    const char* logged;
};

// Joins the fixture, with its harness and addTable, to the parameter interface that supplies
// GetParam().
class UITableViewBadUpdateTest : public UITableViewEditingTest, public ::testing::WithParamInterface<BadUpdate> {};

TEST_P(UITableViewBadUpdateTest, IsLoggedAndReloadedFromTheDataSource) {
    const BadUpdate& bad = GetParam();
    auto list = std::make_shared<List>(std::vector<std::string>{"a", "b", "c"});
    auto table = addTable(list);
    std::vector<std::string> log;
    // Installed after the table is set up, so that only lines from the update are collected. The
    // sink holds a reference to the local log.
    setDebugLogSink([&](const std::string& line) { log.push_back(line); });

    list->items = bad.itemsAfter;
    // Both calls are made in every case, with an empty list where nothing is inserted or deleted,
    // and are judged together as one update.
    table->beginUpdates();
    table->insertRowsAtIndexPathsWithRowAnimation(bad.inserted, UITableViewRowAnimationAutomatic);
    table->deleteRowsAtIndexPathsWithRowAnimation(bad.deleted, UITableViewRowAnimationAutomatic);
    table->endUpdates();
    // The sink is taken away before the first ASSERT. A failing ASSERT returns at once, and the
    // sink would otherwise keep a reference to a log that no longer exists.
    setDebugLogSink({});

    // Exactly one line: a single bad update must not be reported twice.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(std::string("Invalid update: ") + bad.logged), std::string::npos) << log[0];
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<long>(bad.itemsAfter.size()));
    // The announced changes are given up as a whole, and the rows come from the data source alone.
    EXPECT_EQ(shownTexts(*table), bad.itemsAfter) << "the table shows what the data source holds";
}

// Inserting row 3 fails because three rows end at index 2. Two insertions call for 3 + 2 = 5 rows,
// but the data has 4. Deleting row 5 fails on the index although the counts agree, 3 - 1 = 2.
// Deleting row 1 calls for 2 rows, but the data still has 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, UITableViewBadUpdateTest,
    ::testing::Values(
        BadUpdate{"InsertWithoutNewData",
                  {"a", "b", "c"},
                  {row(3)},
                  {},
                  "attempt to insert row 3 into section 0, but there are only 3 rows"},
        BadUpdate{"InsertCountingWrong",
                  {"a", "b", "c", "d"},
                  {row(0), row(1)},
                  {},
                  "invalid number of rows in section 0.  The number of rows contained in an existing "
                  "section after the update (4) must be equal to the number of rows contained in that "
                  "section before the update (3), plus or minus the number of rows inserted or deleted "
                  "from that section (2 inserted, 0 deleted)."},
        BadUpdate{"DeletePastTheEnd",
                  {"a", "b"},
                  {},
                  {row(5)},
                  "attempt to delete row 5 from section 0 which only contains 3 rows before the update"},
        BadUpdate{"DeleteWithoutRemoving", {"a", "b", "c"}, {}, {row(1)}, "invalid number of rows in section 0"}),
    [](const ::testing::TestParamInfo<BadUpdate>& info) { return std::string(info.param.name); });

}  // namespace
