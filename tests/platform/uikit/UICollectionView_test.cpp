// UICollectionView with the flow layout: only the items that show are
// asked for, the flow layout spreads items over lines as the device did,
// a horizontal pager pages through the scroll view, and taps select.
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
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
    // The comparisons are strict, so a shared edge does not count: one frame ending at 375 and
    // another starting at 375 do not overlap.
    return a.origin.x < CGRectGetMaxX(b) && b.origin.x < CGRectGetMaxX(a) && a.origin.y < CGRectGetMaxY(b) &&
           b.origin.y < CGRectGetMaxY(a);
}

// Serves as data source and delegate at once and keeps a record of what it was asked and told. The
// test has to look at the same object it passed to the view.
class Items : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    explicit Items(long count) : count(count) {}
    long collectionViewNumberOfItemsInSection(UICollectionView&, long) override { return count; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& cv,
                                                                               const NSIndexPath& ip) override {
        asked.push_back(ip.item());
        // The frame is in content coordinates. The view's bounds move with the scroll offset, so
        // the two can be compared directly after scrolling too.
        auto frame = cv.layoutAttributesForItemAtIndexPath(ip)->frame;
        if (!overlaps(frame, cv.bounds())) ++invisibleAsks;
        // The identifier is the one that addCollection registers for MadeCell.
        return cv.dequeueReusableCellWithReuseIdentifierForIndexPath("Cell", ip);
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override {
        selected.push_back(ip.item());
    }
    void scrollViewDidEndDecelerating(UIScrollView& s) override { pages.push_back(s.contentOffset().x); }
    long count;
    std::vector<long> asked;
    int invisibleAsks = 0;
    std::vector<long> selected;
    std::vector<CGFloat> pages;
};

class MadeCell : public UICollectionViewCell {
public:
    // Counts constructions only. A cell that is used again does not raise the number, which is how
    // a test sees the reuse.
    explicit MadeCell(CGRect frame) : UICollectionViewCell(frame) { ++made; }
    // Shared by all cells and by all tests of the program, so SetUp puts it back to 0.
    static inline int made = 0;
};

class UICollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override { MadeCell::made = 0; }
    std::shared_ptr<UICollectionView> addCollection(const std::shared_ptr<UICollectionViewFlowLayout>& layout,
                                                    const std::shared_ptr<Items>& items) {
        auto cv = std::make_shared<UICollectionView>(h.window()->bounds(), layout);
        // The class is registered before the view enters the window, because the first cells are
        // asked for by the time addCollection returns.
        cv->registerClassForCellWithReuseIdentifier<MadeCell>("Cell");
        cv->setDataSource(items);
        cv->setDelegate(items);
        h.addToWindow(cv);
        return cv;
    }
    static std::vector<long> itemsOf(const std::vector<NSIndexPath>& paths) {
        std::vector<long> out;
        for (const auto& p : paths) out.push_back(p.item());
        return out;
    }
    UIKitHarness h{UIScreenKind::iPhone6};  // 375 x 667
};

TEST_F(UICollectionViewTest, AFullWidthListAsksOnlyForTheItemsThatShow) {
    // The recommend screen's list: items of the screen's width, 280 high.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize(CGSizeMake(375, 280));
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(1);
    auto items = std::make_shared<Items>(100);
    auto cv = addCollection(layout, items);

    // The window is 667 high and an item 280, so items 0 and 1 fill 560 points and item 2 shows in
    // part. Item 3 would begin at 840.
    EXPECT_EQ(items->asked, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(cv->contentSize(), CGSizeMake(375, 28000));
    ASSERT_TRUE(h.scrollBy(cv, CGPointMake(0, 2800)));
    // At offset 2800 the view covers 2800 to 3467. Item 10 begins exactly there, item 12 runs from
    // 3360 to 3640, and item 9 ends at 2800, which only touches.
    EXPECT_EQ(itemsOf(cv->indexPathsForVisibleItems()), (std::vector<long>{10, 11, 12}));
    EXPECT_EQ(items->invisibleAsks, 0);
    EXPECT_LE(MadeCell::made, 4) << "cells scrolled out came back for the items scrolled in";
    // An item that has scrolled out has no cell any more, although its place in the layout is
    // still known.
    EXPECT_EQ(cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(0, 0)), nullptr);
    EXPECT_EQ(cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(11, 0))->frame(),
              CGRectMake(0, 3080, 375, 280));
}

TEST_F(UICollectionViewTest, TheFlowLayoutSpreadsFullLinesAndKeepsTheLastOneTight) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize(CGSizeMake(100, 100));
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset(UIEdgeInsetsMake(5, 0, 5, 0));
    auto items = std::make_shared<Items>(8);
    auto cv = addCollection(layout, items);
    auto frameOf = [&](long item) {
        return cv->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(item, 0))->frame;
    };
    // Three fit in 375 points; the spare 75 points spread over two gaps.
    EXPECT_EQ(frameOf(0), CGRectMake(0, 5, 100, 100));
    // Three items with two gaps need at least 320 points, and a fourth would need 430. So 375 -
    // 300 = 75 is shared by two gaps of 37.5, and item 1 begins at 137.5.
    EXPECT_EQ(frameOf(1), CGRectMake(137.5, 5, 100, 100));
    EXPECT_EQ(frameOf(2), CGRectMake(275, 5, 100, 100));
    // The second line begins after the inset, one item and the line spacing: 5 + 100 + 10 = 115.
    EXPECT_EQ(frameOf(3), CGRectMake(0, 115, 100, 100));
    EXPECT_EQ(frameOf(6), CGRectMake(0, 225, 100, 100));
    // Items 6 and 7 do not fill their line, so the gap stays at 10 and item 7 begins at 100 + 10 =
    // 110.
    EXPECT_EQ(frameOf(7), CGRectMake(110, 225, 100, 100)) << "the last line keeps the minimum spacing";
    // Both insets, three lines and two spacings: 5 + 300 + 20 + 5 = 330.
    EXPECT_EQ(cv->contentSize().height, 330);
    ASSERT_TRUE(h.tapItem(cv, NSIndexPath::indexPathForItemInSection(7, 0)));
    EXPECT_EQ(items->selected, (std::vector<long>{7}));
}

TEST_F(UICollectionViewTest, AHorizontalPagerPagesAndShowsOnePageAtRest) {
    // The paged category tables' pager: one item per page.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    // An item as large as the window makes one item equal to one page.
    layout->setItemSize(h.window()->bounds().size);
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto items = std::make_shared<Items>(5);
    auto cv = addCollection(layout, items);
    cv->setPagingEnabled(true);

    EXPECT_EQ(cv->contentSize(), CGSizeMake(5 * 375, 667));
    // A pull of 230 points to the left is more than half of the 375 point page, and the view comes
    // to rest on the next page, at 375.
    ASSERT_TRUE(h.drag(cv, CGVectorMake(-230, 0)));
    EXPECT_EQ(items->pages, (std::vector<CGFloat>{375}));
    // Items 0 and 2 only touch the edges of the view at this offset, so they do not count as
    // visible.
    EXPECT_EQ(itemsOf(cv->indexPathsForVisibleItems()), (std::vector<long>{1}));

    cv->scrollToItemAtIndexPathAtScrollPositionAnimated(NSIndexPath::indexPathForItemInSection(4, 0),
                                                        UICollectionViewScrollPositionLeft, false);
    EXPECT_EQ(cv->contentOffset().x, 4 * 375);
    EXPECT_EQ(itemsOf(cv->indexPathsForVisibleItems()), (std::vector<long>{4}));
    // The jump goes straight from page 1 to page 4, so the pages between them are not asked for.
    EXPECT_EQ(items->asked, (std::vector<long>{0, 1, 4}));
}

TEST_F(UICollectionViewTest, AnUnregisteredIdentifierGivesAPlainCellAndAnError) {
    class Unregistered : public Items {
    public:
        Unregistered() : Items(1) {}
        std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& cv,
                                                                                   const NSIndexPath& ip) override {
            return cv.dequeueReusableCellWithReuseIdentifierForIndexPath("Nobody", ip);
        }
    };
    std::vector<std::string> log;
    // Set before the view is added, since the cell is asked for while it is being added. The sink
    // holds the local log by reference and is taken away again right after.
    setDebugLogSink([&](const std::string& line) { log.push_back(line); });
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    auto items = std::make_shared<Unregistered>();
    auto cv = addCollection(layout, items);
    setDebugLogSink({});
    // The single item gives a single line in the log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("register a class for the identifier"), std::string::npos) << log[0];
    ASSERT_EQ(cv->visibleCells().size(), 1u);
    // The view still gets a cell to show, and it carries the identifier that was asked for.
    EXPECT_EQ(cv->visibleCells()[0]->reuseIdentifier(), "Nobody");
    // The class registered for the other identifier does not step in for the unknown one.
    EXPECT_EQ(MadeCell::made, 0);
}

}  // namespace
