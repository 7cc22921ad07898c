// Row, column and grid groups over small trees, with the places worked out
// by hand from the sizing rules: minimum and preferred sizes blend by how
// much room there is, what is left is shared by flexibility, alignment
// applies only when nothing is flexible, and the cross axis is clamped
// between the child's minimum and its preferred size (or the whole size
// when the child is flexible).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/GridLayoutGroup.h"
#include "scripts/ui/LayoutElement.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "tests/scripts/ui/LayoutTestSupport.h"

namespace KovexEngine::UI
{
namespace
{
// A group node with children, each child carrying one fixed size source.
struct Row
{
    // Declared first, so it outlives the children and sources. Each child is built with its
    // address as parent, so a Row must stay where it is once Add has been called.
    RectNode root{"group"};
    // Held by pointer so that the references Add hands out, and the addresses the tests keep, stay
    // valid when the vector grows.
    std::vector<std::unique_ptr<RectNode>> children;
    std::vector<std::unique_ptr<FixedSizeSource>> sources;

    // The six numbers of a source are minimum, preferred and flexible width, then minimum,
    // preferred and flexible height: {30, 60, 0, 20, 30, 0} is at least 30 wide and 20 high, and
    // prefers 60 by 30.
    RectNode& Add(FixedSizeSource source)
    {
        // The count is read before the push, so the first child is "child0". The name is what
        // tells the children apart in a failure message.
        children.push_back(std::make_unique<RectNode>("child" + std::to_string(children.size()), &root));
        sources.push_back(std::make_unique<FixedSizeSource>(source));
        // The node is given the copy on the heap, not the parameter, which is gone once Add
        // returns.
        children.back()->AddComponent(*sources.back());
        return *children.back();
    }
};

// Places are offsets from the parent's top left corner, with y growing downwards. The four checks
// do not stop at the first mismatch, so one run shows the whole wrong rectangle.
void ExpectPlaced(const RectNode& child, PlacedRect expected)
{
    const PlacedRect got = PlaceInParent(child);
    EXPECT_FLOAT_EQ(got.x, expected.x) << child.name;
    EXPECT_FLOAT_EQ(got.y, expected.y) << child.name;
    EXPECT_FLOAT_EQ(got.width, expected.width) << child.name;
    EXPECT_FLOAT_EQ(got.height, expected.height) << child.name;
}

class LayoutGroupTest : public ::testing::Test
{
protected:
    // The registry is a single instance shared by all tests, and property setters can queue
    // rebuilds there for nodes that live on a test's stack. Resetting on both sides keeps one
    // test's queue out of the next.
    void SetUp() override { CanvasUpdateRegistry::instance().Reset(); }
    void TearDown() override { CanvasUpdateRegistry::instance().Reset(); }
};
}

TEST_F(LayoutGroupTest, EmptyRowReportsItsPaddingOnly)
{
    RectNode root("group");
    HorizontalLayoutGroup group;
    root.AddComponent(group);
    // The padding order is left, right, top, bottom: 5 + 7 = 12 is the width and 3 + 4 = 7 the
    // height expected below.
    group.set_padding({5, 7, 3, 4});
    LayoutRootRebuilder::RebuildLayoutNow(&root);
    EXPECT_FLOAT_EQ(group.minWidth(), 12);
    EXPECT_FLOAT_EQ(group.preferredWidth(), 12);
    EXPECT_FLOAT_EQ(group.flexibleWidth(), 0); // force expand counts per child only
    EXPECT_FLOAT_EQ(group.minHeight(), 7);
    EXPECT_FLOAT_EQ(group.preferredHeight(), 7);
}

// Two children of minimum 20 and preferred 50, spacing 10: the totals are
// minimum 50 and preferred 110, whatever the group's width.
TEST_F(LayoutGroupTest, RowSharesRoomBetweenMinimumPreferredAndFlexible)
{
    // The inputs are the group's width, whether it expands its children, and the alignment. The
    // rectangles are the places of the two equal children.
    struct Case
    {
        const char* what;
        float width;
        bool forceExpand;
        TextAnchor alignment;
        PlacedRect first, second;
    };
    // The second child starts one spacing after the first ends: 35 + 10 = 45 in the first case.
    // Centring puts the 110 block at (200 - 110) * 0.5 = 45, so the second starts at 45 + 50 + 10
    // = 105. In the last case the children run to 50, past the group's width of 30, because
    // nothing shrinks below its minimum.
    const Case cases[] = {
        // t = (80 - 50) / (110 - 50) = 0.5: each 20 + 30 * 0.5 = 35.
        {"narrow, no expand", 80, false, TextAnchor::UpperLeft, {0, 0, 35, 40}, {45, 0, 35, 40}},
        // Force expand makes each 1 flexible: k = (210 - 110) / 2 = 50.
        {"wide, expand", 210, true, TextAnchor::UpperLeft, {0, 0, 100, 40}, {110, 0, 100, 40}},
        // Something flexible: the alignment does not apply.
        {"wide, expand, aligned right", 210, true, TextAnchor::UpperRight, {0, 0, 100, 40}, {110, 0, 100, 40}},
        // Nothing flexible and 110 fits in 200: upper right starts at 90.
        {"wide, aligned right", 200, false, TextAnchor::UpperRight, {90, 0, 50, 40}, {150, 0, 50, 40}},
        {"wide, centred", 200, false, TextAnchor::MiddleCenter, {45, 0, 50, 40}, {105, 0, 50, 40}},
        // Below the minimum total, every child keeps its minimum.
        {"too narrow", 30, false, TextAnchor::UpperLeft, {0, 0, 20, 40}, {30, 0, 20, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new row and group for each case, so no child or setting carries over from the one
        // before.
        Row row;
        HorizontalLayoutGroup group;
        row.root.AddComponent(group);
        row.root.sizeDelta = {c.width, 40};
        group.set_spacing(10);
        group.set_childForceExpandWidth(c.forceExpand);
        // The sources report no height at all, so it is this expansion that makes both children
        // fill the full 40.
        group.set_childForceExpandHeight(true);
        group.set_childAlignment(c.alignment);
        RectNode& a = row.Add({20, 50, 0, 0, 0, 0});
        RectNode& b = row.Add({20, 50, 0, 0, 0, 0});
        LayoutRootRebuilder::RebuildLayoutNow(&row.root);
        // Spacing counts once between two children: 20 + 10 + 20 = 50 and 50 + 10 + 50 = 110. The
        // same figures hold in each case, since a group's totals come from its children and not
        // from its own size.
        EXPECT_FLOAT_EQ(group.minWidth(), 50);
        EXPECT_FLOAT_EQ(group.preferredWidth(), 110);
        // Force expand counts each child as 1 flexible, hence 2 for the pair.
        EXPECT_FLOAT_EQ(group.flexibleWidth(), c.forceExpand ? 2 : 0);
        ExpectPlaced(a, c.first);
        ExpectPlaced(b, c.second);
    }
}

TEST_F(LayoutGroupTest, RowCrossAxisClampsBetweenMinimumAndPreferredOrFullSize)
{
    // Only the vertical place is tabled; the row's main axis plays no part in these cases.
    struct Case
    {
        const char* what;
        bool forceExpandHeight;
        float minHeight, preferredHeight;
        TextAnchor alignment;
        float y, height;
    };
    // At the bottom, the 30 high child and 20 of padding need 50, so y = 10 + (100 - 50) * 1 = 60
    // and the child ends at 90, just above the bottom padding.
    const Case cases[] = {
        // Flexible: clamp(100 - 20, 0, 100) = 80, at the top padding.
        {"flexible fills the inner height", true, 0, 0, TextAnchor::UpperLeft, 10, 80},
        // Not flexible: clamp(80, 0, 30) = 30; middle alignment puts it at
        // 10 + (100 - 50) * 0.5 = 35.
        {"preferred height, centred", false, 0, 30, TextAnchor::MiddleLeft, 35, 30},
        {"preferred height, at the bottom", false, 0, 30, TextAnchor::LowerLeft, 60, 30},
        // The lower bound wins: a minimum of 120 in an inner 80.
        {"minimum above the room", false, 120, 130, TextAnchor::UpperLeft, 10, 120},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Row row;
        HorizontalLayoutGroup group;
        row.root.AddComponent(group);
        row.root.sizeDelta = {100, 100};
        group.set_padding({0, 0, 10, 10});
        group.set_childForceExpandHeight(c.forceExpandHeight);
        group.set_childAlignment(c.alignment);
        // The preferred width of 40 is there only to give the child some width; the heights come
        // from the case.
        RectNode& child = row.Add({0, 40, 0, c.minHeight, c.preferredHeight, 0});
        LayoutRootRebuilder::RebuildLayoutNow(&row.root);
        const PlacedRect placed = PlaceInParent(child);
        EXPECT_FLOAT_EQ(placed.y, c.y);
        EXPECT_FLOAT_EQ(placed.height, c.height);
    }
}

TEST_F(LayoutGroupTest, FlexibleSizesShareTheSpareRoomInProportion)
{
    Row row;
    HorizontalLayoutGroup group;
    row.root.AddComponent(group);
    row.root.sizeDelta = {400, 50};
    // A group left alone expands its children in both directions. With width expansion off, the
    // shares come from the sources' own 1 and 2, while the height expansion still on makes both
    // children 50 high.
    group.set_childForceExpandWidth(false);
    // Preferred 40 + 60 = 100; 300 spare shared 1 : 2.
    RectNode& a = row.Add({0, 40, 1, 0, 0, 0});
    // One flexible unit is 300 / 3 = 100, so the first gets 40 + 100 = 140 and the second 60 + 200
    // = 260, which together fill the 400.
    RectNode& b = row.Add({0, 60, 2, 0, 0, 0});
    LayoutRootRebuilder::RebuildLayoutNow(&row.root);
    ExpectPlaced(a, {0, 0, 140, 50});
    ExpectPlaced(b, {140, 0, 260, 50});
}

TEST_F(LayoutGroupTest, ColumnPlacesRowsDownFromTheTopPadding)
{
    Row column;
    VerticalLayoutGroup group;
    column.root.AddComponent(group);
    column.root.sizeDelta = {200, 300};
    // The expected places are still measured from the group's top left corner, just as in the
    // tests that leave the pivot alone.
    column.root.pivot = {0, 1};
    group.set_padding({10, 10, 10, 10});
    group.set_spacing(5);
    // Were this left on, the spare 300 - 120 = 180 would be shared and each row would grow by 60
    // to a height of 90.
    group.set_childForceExpandHeight(false);
    std::vector<RectNode*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(&column.Add({30, 60, 0, 20, 30, 0}));
    LayoutRootRebuilder::RebuildLayoutNow(&column.root);
    // Main axis: 10 + 3 * 30 + 2 * 5 + 10 = 120 preferred, nothing flexible,
    // upper left: rows at 10, 45, 80. Cross axis: force expand width, so
    // clamp(180, 30, 200) = 180 at the left padding.
    EXPECT_FLOAT_EQ(group.preferredHeight(), 120);
    // The minimum total is built like the preferred one, from the minimum heights: 90.
    EXPECT_FLOAT_EQ(group.minHeight(), 10 + 3 * 20 + 2 * 5 + 10);
    // Across the column the widest child counts, not the sum: 60 plus 20 of padding.
    EXPECT_FLOAT_EQ(group.preferredWidth(), 80);
    // Each step down is a row of 30 plus the spacing of 5.
    for (int i = 0; i < 3; ++i)
        ExpectPlaced(*rows[size_t(i)], {10, 10 + 35.0f * i, 180, 30});
}

TEST_F(LayoutGroupTest, NestedGroupsReportTheirTotalsToTheirParent)
{
    // A column of two rows, each row holding two 30-wide children.
    RectNode root("column");
    root.sizeDelta = {100, 100};
    VerticalLayoutGroup column;
    root.AddComponent(column);
    // With expansion off in both directions the rows keep their own preferred size. Otherwise they
    // would be stretched to the column's width of 100 and share its spare height.
    column.set_childForceExpandHeight(false);
    column.set_childForceExpandWidth(false);
    RectNode rowA("rowA", &root), rowB("rowB", &root);
    HorizontalLayoutGroup groupA, groupB;
    rowA.AddComponent(groupA);
    rowB.AddComponent(groupB);
    // Different spacing and padding make the two rows' totals differ, so a mix-up between them
    // would show: 30 + 4 + 30 = 64 against 6 + 30 + 30 = 66.
    groupA.set_spacing(4);
    groupB.set_padding({6, 0, 0, 0});
    // Rows that do not expand their children are not flexible themselves,
    // so the column gives each its preferred size.
    for (HorizontalLayoutGroup* group : {&groupA, &groupB})
    {
        group->set_childForceExpandWidth(false);
        group->set_childForceExpandHeight(false);
    }
    // One flat list for both rows: leaves 0 and 1 belong to rowA, 2 and 3 to rowB.
    std::vector<std::unique_ptr<RectNode>> leaves;
    std::vector<std::unique_ptr<FixedSizeSource>> sources;
    for (RectNode* row : {&rowA, &rowB})
        for (int i = 0; i < 2; ++i)
        {
            leaves.push_back(std::make_unique<RectNode>("leaf", row));
            sources.push_back(std::make_unique<FixedSizeSource>(0, 30, 0, 0, 15, 0));
            leaves.back()->AddComponent(*sources.back());
        }
    // One rebuild from the top is enough. Totals are worked out from the leaves upwards, so the
    // rows' figures are ready when the column reads them, and places are then set from the column
    // downwards.
    LayoutRootRebuilder::RebuildLayoutNow(&root);
    EXPECT_FLOAT_EQ(groupA.preferredWidth(), 64);
    EXPECT_FLOAT_EQ(groupB.preferredWidth(), 66);
    // The column takes the wider of 64 and 66, and the sum of the two heights, 15 + 15 = 30.
    EXPECT_FLOAT_EQ(column.preferredWidth(), 66);
    EXPECT_FLOAT_EQ(column.preferredHeight(), 30);
    ExpectPlaced(rowA, {0, 0, 64, 15});
    ExpectPlaced(rowB, {0, 15, 66, 15});
    // A leaf is placed relative to its own row, so y is 0 even for leaf 2, whose row sits 15 down
    // the column.
    ExpectPlaced(*leaves[1], {34, 0, 30, 15});
    ExpectPlaced(*leaves[2], {6, 0, 30, 15});
}

// A child is left out when it is inactive or when what it carries only asks for exclusion. One
// element that does not ask for it is enough to keep the child in.
TEST_F(LayoutGroupTest, ChildrenOutOfTheLayoutAreSkipped)
{
    Row row;
    HorizontalLayoutGroup group;
    row.root.AddComponent(group);
    row.root.sizeDelta = {300, 20};
    group.set_childForceExpandWidth(false);
    RectNode& laidOut = row.Add({0, 10, 0, 0, 0, 0});
    RectNode& excluded = row.Add({0, 10, 0, 0, 0, 0});
    LayoutElement excluding;
    excluding.set_excludeFromLayout(true);
    excluded.AddComponent(excluding);
    RectNode& mixed = row.Add({0, 10, 0, 0, 0, 0});
    // The second element keeps its default, which does not exclude, and so outvotes the first.
    LayoutElement excludingToo, including;
    excludingToo.set_excludeFromLayout(true);
    mixed.AddComponent(excludingToo);
    mixed.AddComponent(including);
    RectNode& disabledExcluding = row.Add({0, 10, 0, 0, 0, 0});
    LayoutElement disabled;
    disabled.set_excludeFromLayout(true);
    disabled.enabled = false; // still excludes
    disabledExcluding.AddComponent(disabled);
    RectNode& inactive = row.Add({0, 10, 0, 0, 0, 0});
    inactive.activeSelf = false;

    LayoutRootRebuilder::RebuildLayoutNow(&row.root);
    // Fatal on purpose, because the next two lines index the list.
    ASSERT_EQ(group.rectChildren().size(), 2u);
    EXPECT_EQ(group.rectChildren()[0], &laidOut);
    EXPECT_EQ(group.rectChildren()[1], &mixed);
    // Only two children of 10 count. A skipped child adds neither its size nor a gap, so the third
    // child in the tree lands at x = 10.
    EXPECT_FLOAT_EQ(group.preferredWidth(), 20);
    ExpectPlaced(mixed, {10, 0, 10, 20});
}

TEST_F(LayoutGroupTest, GridPlacesCellsFromItsStartCorner)
{
    struct Case
    {
        const char* what;
        GridConstraint constraint;
        int count;
        GridStartCorner corner;
        GridStartAxis axis;
        int children;
        float width;
        // Expected column and row of children 0, 1 and the last one.
        int cells[3][2];
    };
    // A fixed count holds even when it does not fit: five 100-wide columns take 500 in a width of
    // 300. Child 9 is in column 9 % 5 = 4 and row 9 / 5 = 1; starting from the lower right mirrors
    // that to column 4 - 4 = 0 and row 1 - 1 = 0. The start corner only changes the order inside
    // the block of cells, and the block itself stays at the upper left.
    const Case cases[] = {
        // 10 children in 5 columns: 2 rows, not 3 (the division is exact).
        {"five columns from the upper left",
         GridConstraint::FixedColumnCount,
         5,
         GridStartCorner::UpperLeft,
         GridStartAxis::Horizontal,
         10,
         300,
         {{0, 0}, {1, 0}, {4, 1}}},
        // From the lower right, child 0 sits in the last column of the last row.
        {"five columns from the lower right",
         GridConstraint::FixedColumnCount,
         5,
         GridStartCorner::LowerRight,
         GridStartAxis::Horizontal,
         10,
         300,
         {{4, 1}, {3, 1}, {0, 0}}},
        {"two rows, filled down first",
         GridConstraint::FixedRowCount,
         2,
         GridStartCorner::UpperLeft,
         GridStartAxis::Vertical,
         3,
         300,
         {{0, 0}, {0, 1}, {1, 0}}},
        // 250 wide with 100-wide cells: 2 columns.
        {"flexible, 250 wide",
         GridConstraint::Flexible,
         0,
         GridStartCorner::UpperLeft,
         GridStartAxis::Horizontal,
         3,
         250,
         {{0, 0}, {1, 0}, {0, 1}}},
        {"flexible, upper right",
         GridConstraint::Flexible,
         0,
         GridStartCorner::UpperRight,
         GridStartAxis::Horizontal,
         3,
         250,
         {{1, 0}, {0, 0}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Row grid;
        GridLayoutGroup group;
        grid.root.AddComponent(group);
        grid.root.sizeDelta = {c.width, 400};
        group.set_constraint(c.constraint);
        // The flexible cases pass 0, which the setter raises to 1. It has no effect there, as the
        // width alone decides on two columns.
        group.set_constraintCount(c.count);
        group.set_startCorner(c.corner);
        group.set_startAxis(c.axis);
        group.set_cellSize({100, 50});
        // The sources are all zero because a grid takes the size of its cells from cellSize and
        // not from its children.
        for (int i = 0; i < c.children; ++i)
            grid.Add({0, 0, 0, 0, 0, 0});
        LayoutRootRebuilder::RebuildLayoutNow(&grid.root);
        // This needs at least two children. With three, the last probe is child 2.
        const RectNode* probes[3] = {grid.children[0].get(), grid.children[1].get(), grid.children.back().get()};
        for (int k = 0; k < 3; ++k)
            ExpectPlaced(*probes[k], {100.0f * c.cells[k][0], 50.0f * c.cells[k][1], 100, 50});
    }
}

TEST_F(LayoutGroupTest, GridWithSpacingPaddingAndCentredAlignment)
{
    Row grid;
    GridLayoutGroup group;
    grid.root.AddComponent(group);
    grid.root.sizeDelta = {200, 100};
    group.set_padding({4, 6, 2, 0});
    group.set_constraint(GridConstraint::FixedColumnCount);
    group.set_constraintCount(3);
    group.set_cellSize({40, 20});
    group.set_spacing({5, 3});
    group.set_childAlignment(TextAnchor::MiddleCenter);
    // Four children in three columns wrap once, giving the second row.
    for (int i = 0; i < 4; ++i)
        grid.Add({0, 0, 0, 0, 0, 0});
    LayoutRootRebuilder::RebuildLayoutNow(&grid.root);
    // Horizontal input: 10 + 3 * 45 - 5 = 140; vertical: 2 rows, 2 + 2 * 23 - 3 = 45.
    EXPECT_FLOAT_EQ(group.preferredWidth(), 140);
    // A fixed column count leaves nothing to choose, so minimum and preferred width are the same.
    EXPECT_FLOAT_EQ(group.minWidth(), 140);
    // Negative means that the grid states no flexible size; the layout queries skip such values.
    EXPECT_FLOAT_EQ(group.flexibleWidth(), -1);
    EXPECT_FLOAT_EQ(group.preferredHeight(), 45);
    // Cells need 130 x 43; start x = 4 + (200 - 140) * 0.5 = 34,
    // y = 2 + (100 - 45) * 0.5 = 29.5.
    ExpectPlaced(*grid.children[0], {34, 29.5f, 40, 20});
    ExpectPlaced(*grid.children[2], {34 + 2 * 45, 29.5f, 40, 20});
    // Child 3 wraps back to the first column, one cell and one gap lower: 29.5 + 20 + 3 = 52.5.
    ExpectPlaced(*grid.children[3], {34, 29.5f + 23, 40, 20});
}

TEST_F(LayoutGroupTest, GridReportsColumnsFromItsConstraint)
{
    struct Case
    {
        GridConstraint constraint;
        int count, children;
        float minWidth, preferredWidth;
    };
    // Cell size and spacing keep their defaults, so each column adds 100. The flexible grid
    // ignores its count of 2: it can shrink to one column and prefers a nearly square block.
    const Case cases[] = {
        {GridConstraint::Flexible, 2, 5, 100, 300},         // 1 and ceil(sqrt 5) = 3 columns
        {GridConstraint::FixedColumnCount, 4, 5, 400, 400}, // the fixed count
        {GridConstraint::FixedRowCount, 2, 5, 300, 300},    // ceil(5 / 2) = 3 columns
    };
    for (const Case& c : cases)
    {
        Row grid;
        GridLayoutGroup group;
        grid.root.AddComponent(group);
        group.set_constraint(c.constraint);
        group.set_constraintCount(c.count);
        for (int i = 0; i < c.children; ++i)
            grid.Add({0, 0, 0, 0, 0, 0});
        // Called directly, without a rebuild: this step gathers the children itself, and the
        // reported widths do not need the group's own size, which is not set here.
        group.CalculateHorizontalInput();
        EXPECT_FLOAT_EQ(group.minWidth(), c.minWidth) << int(c.constraint);
        EXPECT_FLOAT_EQ(group.preferredWidth(), c.preferredWidth) << int(c.constraint);
    }
}

TEST_F(LayoutGroupTest, ConstraintCountIsAtLeastOne)
{
    GridLayoutGroup group;
    for (int value : {0, -3})
    {
        // Starting from 5 each time proves that the value was raised to 1, and neither ignored nor
        // left over from the previous round. The group is on no node, so the setter has to work
        // without one.
        group.set_constraintCount(5);
        group.set_constraintCount(value);
        EXPECT_EQ(group.constraintCount(), 1) << value;
    }
}
}
