// UIScrollView: a finger's drag moves the offset and the view settles when
// it lifts (back inside the content, or onto a page), telling its delegate
// in the device's order; an animated scroll ends on the clock seam.
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps two records: the named events in the order they arrive, and the offset at each scroll
// callback. They are apart because the number of scroll callbacks depends on how many steps a drag
// takes, while the events can be compared as an exact list.
class Recorder : public UIScrollViewDelegate {
public:
    void scrollViewDidScroll(UIScrollView& s) override { offsets.push_back(s.contentOffset()); }
    void scrollViewWillBeginDragging(UIScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView&, bool decelerate) override {
        // The flag goes into the recorded name, so comparing the event list checks it as well.
        events.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView& s) override {
        events.push_back("didEndDecelerating");
        // Read during the callback, which shows whether the view had already settled when it told
        // its delegate.
        endedAt = s.contentOffset();
    }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { events.push_back("didEndScrollingAnimation"); }
    std::vector<std::string> events;
    std::vector<CGPoint> offsets;
    CGPoint endedAt{};
};

// Gives each test its own window and recorder. The fixture holds the recorder itself, so it lives
// through the test whether or not the scroll view keeps its delegate alive.
class UIScrollViewTest : public ::testing::Test {
protected:
    // A 300 x 400 view over a 900 x 1200 content.
    std::shared_ptr<UIScrollView> addScrollView() {
        auto view = std::make_shared<UIScrollView>(CGRectMake(0, 0, 300, 400));
        // Three pages each way, so the offset can rest from (0, 0) to (900 - 300, 1200 - 400) =
        // (600, 800).
        view->setContentSize(CGSizeMake(900, 1200));
        view->setDelegate(recorder);
        h.addToWindow(view);
        return view;
    }
    UIKitHarness h;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(UIScrollViewTest, ADragMovesTheContentAndEndsDecelerating) {
    auto view = addScrollView();
    ASSERT_TRUE(h.drag(view, CGVectorMake(-100, -250)));
    // The offset moves against the finger: 100 left and 250 up gives (100, 250). That lies within
    // the content and paging is not switched on here, so the view stays where the finger left it.
    EXPECT_EQ(view->contentOffset(), CGPointMake(100, 250));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)",
                                                          "willBeginDecelerating", "didEndDecelerating"}));
    EXPECT_GT(recorder->offsets.size(), 2u) << "the offset followed the finger";
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isDecelerating());
}

struct SettleCase {
    const char* name;
    bool paging;
    bool bounces;
    // How far the finger travels; a negative y is an upward drag, which raises the offset.
    CGVector finger;
    CGPoint settled;
};

class UIScrollViewSettleTest : public UIScrollViewTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(UIScrollViewSettleTest, TheOffsetSettlesWithinTheContent) {
    const SettleCase& c = GetParam();
    auto view = addScrollView();
    view->setPagingEnabled(c.paging);
    view->setBounces(c.bounces);
    ASSERT_TRUE(h.drag(view, c.finger));
    // Checked twice: as the delegate saw it when deceleration ended, and as the view holds it
    // after the drag.
    EXPECT_EQ(recorder->endedAt, c.settled);
    EXPECT_EQ(view->contentOffset(), c.settled);
}

// With paging the nearest page wins: 160 is past half of 300 and goes to 300, 140 falls back to 0,
// and 500 down is 1.25 pages of 400 and rests at 400. Drags beyond the content end at its limits:
// 2000 across stops at 600, and 1500 down without paging comes back to 800.
INSTANTIATE_TEST_SUITE_P(Cases, UIScrollViewSettleTest,
                         ::testing::Values(
                             // A page is the view's size (300 x 400).
                             SettleCase{"PagingPastHalfAPage", true, true, {-160, 0}, {300, 0}},
                             SettleCase{"PagingShortOfHalfAPage", true, true, {-140, 0}, {0, 0}},
                             SettleCase{"PagingDown", true, true, {0, -500}, {0, 400}},
                             SettleCase{"PagingBeyondTheLastPage", true, true, {-2000, 0}, {600, 0}},
                             SettleCase{"BouncingBackFromTheTop", false, true, {0, 120}, {0, 0}},
                             SettleCase{"BouncingBackFromTheEnd", false, true, {0, -1500}, {0, 800}},
                             SettleCase{"NoBounceStopsAtTheEdge", false, false, {50, 60}, {0, 0}}),
                         [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

TEST_F(UIScrollViewTest, APullPastTheTopMovesTheOffsetOneToOneWhileTheFingerIsDown) {
    auto view = addScrollView();
    // The touch is driven by hand because h.drag also lifts the finger, and this test has to look
    // while it is still down.
    auto touch = h.window()->touchDown(CGPointMake(150, 200));
    h.window()->touchMove(touch, CGPointMake(150, 240));
    h.window()->touchMove(touch, CGPointMake(150, 280));
    // The finger has moved 40 + 40 = 80 points down, and the offset is the full 80 above the top,
    // with no resistance.
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, -80));
    EXPECT_TRUE(view->isDragging());
    h.window()->touchUp(touch);
    // The view is back in place as soon as the finger lifts; the clock need not advance.
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, 0));
}

TEST_F(UIScrollViewTest, ContentNoLargerThanTheViewDoesNotScrollUnlessItAlwaysBounces) {
    auto view = addScrollView();
    view->setContentSize(CGSizeMake(300, 200));
    // The drag itself succeeds, since the touch reaches the view; the empty records are what show
    // that nothing scrolled.
    ASSERT_TRUE(h.drag(view, CGVectorMake(0, -100)));
    EXPECT_TRUE(recorder->offsets.empty());
    EXPECT_TRUE(recorder->events.empty()) << "the pan did not begin";

    // Now the same small content follows a pull of 60 and comes back to 0.
    view->setAlwaysBounceVertical(true);
    ASSERT_TRUE(h.drag(view, CGVectorMake(0, 60)));
    EXPECT_FALSE(recorder->offsets.empty());
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, 0));

    view->setContentSize(CGSizeMake(900, 1200));
    view->setScrollEnabled(false);
    // The bounce just before has filled the list, so it is emptied to show that the disabled view
    // adds nothing.
    recorder->events.clear();
    ASSERT_TRUE(h.drag(view, CGVectorMake(-100, -100)));
    EXPECT_TRUE(recorder->events.empty()) << "scrolling switched off";
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, 0));
}

TEST_F(UIScrollViewTest, AnAnimatedScrollIsInPlaceAtOnceAndEndsOnTheClock) {
    auto view = addScrollView();
    view->setContentOffsetAnimated(CGPointMake(0, 300), true);
    // The target is set at once; what waits for the clock is the callback that the animation has
    // ended.
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, 300));
    EXPECT_TRUE(recorder->events.empty());
    h.advance(0.29);
    EXPECT_TRUE(recorder->events.empty());
    // The two steps add up to 0.31 seconds, so the end must fall after 0.29 and no later than
    // 0.31.
    h.advance(0.02);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"didEndScrollingAnimation"}));

    view->setContentOffset(CGPointMake(0, 10));
    h.advance(1);
    EXPECT_EQ(recorder->events.size(), 1u) << "an offset set without animation ends no animation";
}

TEST_F(UIScrollViewTest, InsetsWidenWhereTheContentMayRest) {
    auto view = addScrollView();
    view->setContentInset(UIEdgeInsetsMake(54, 0, 44, 0));
    // The top inset lets the content rest 54 points lower, at y -54, and the bottom one adds 44 to
    // the far end: 1200 + 44 - 400 = 844. The side insets are 0, so x still ends at 900 - 300 =
    // 600.
    EXPECT_EQ(view->minimumContentOffset(), CGPointMake(0, -54));
    EXPECT_EQ(view->maximumContentOffset(), CGPointMake(600, 1200 + 44 - 400));
    // Pulls well past the inset, to about -200, and the view settles at -54 instead of 0.
    ASSERT_TRUE(h.drag(view, CGVectorMake(0, 200)));
    EXPECT_EQ(view->contentOffset(), CGPointMake(0, -54));
}

}  // namespace
