// Item routing, the recommend tab (paging, footer, cache, the first-start
// guide) and the web-page viewer.
#include "app/media/screens/VideoViewController.h"
#include "app/media/screens/DWContentAndPicViewController.h"
#include "app/media/screens/DWContentPlayerViewController.h"
#include "app/browse/ItemRouting.h"
#include "app/browse/ListCells.h"
#include "app/browse/WebViewers.h"
#include "app/frame/DefaultViewController.h"
#include "app/frame/OrientationsManeger.h"
#include "app/models/ColumnModel.h"
#include "app/models/RecommendModel.h"
#include "app/service/ServiceActions.h"
#include "platform/foundation/PropertyList.h"
#include "platform/simulator/DeviceInput.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/RefreshControls.h"
#include "app/browse/SearchRootVC.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace {

using browsetest::BrowseTest;

// An empty delegate. The routing test needs only its identity, to compare it with the pointer that
// the opened screen holds.
struct RecordingDelegate : VideoViewDelegate {
    void hasZanRefresh() override {}
};

// Sends each record through its routing function in a fresh navigation stack, then checks the
// screen's type and the fields it was given. By the table, infotype 1 and 4 open the video screen,
// 2 the web viewer and 3 the picture-and-text screen. A missing infotype, or the text "x", falls
// to the content player.
TEST(ItemRouting, EachKindOpensItsScreenWithTheRecordsFields) {
    struct Case {
        bool column;  // a column entry, else a recommend item
        Value item;
        const char* screen;  // nullptr: nothing opens
        const char* title;   // the web viewer's
        const char* infoId;  // the picture-and-text screen's
    };
    // Recommend and column records alternate, and some carry a decoy. The column with colid 8 also
    // has videocode "x" and must pass on "8"; the one named "栏" also has videoname "x" and must be
    // titled "栏". An infotype written as the text "2" routes like the number.
    const Case cases[] = {
        {false, Value::dict({{"videocode", "1"}}), "DWContentPlayerViewController", "", ""},
        {true, Value::dict({{"colid", "2"}, {"infotype", "x"}}), "DWContentPlayerViewController", "", ""},
        {false, Value::dict({{"videocode", "3"}, {"infotype", 1}}), "VideoViewController", "", ""},
        {true, Value::dict({{"colid", "4"}, {"infotype", 4}}), "VideoViewController", "", ""},
        {false, Value::dict({{"videoname", "页"}, {"videourl", "http://a/p"}, {"infotype", 2}}), "interViewController",
         "页", ""},
        {true, Value::dict({{"columnname", "栏"}, {"videoname", "x"}, {"videourl", "http://a/q"}, {"infotype", "2"}}),
         "interViewController", "栏", ""},
        {false, Value::dict({{"videocode", "7"}, {"infotype", 3}}), "DWContentAndPicViewController", "", "7"},
        {true, Value::dict({{"colid", "8"}, {"videocode", "x"}, {"infotype", 3}}), "DWContentAndPicViewController", "",
         "8"},
        // Without what their screens need, items open nothing.
        {false, Value::dict({{"videoname", "页"}, {"infotype", 2}}), nullptr, "", ""},
        {true, Value::dict({{"columnname", "v"}, {"infotype", 1}}), nullptr, "", ""},
        {false, Value::dict({{"infotype", 3}}), nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.description());
        // A new list and stack for each case, so the stack starts with one controller and a screen
        // pushed by an earlier case cannot satisfy the checks.
        auto list = std::make_shared<UIViewController>();
        auto navigation = UINavigationController::initWithRootViewController(list);
        // Kept in a local because the opened screens are asked for it with lock(): they hold it
        // weakly, and it must still be alive when compared.
        auto delegate = std::make_shared<RecordingDelegate>();
        long hides = 0;
        const void* poster = nullptr;
        // The null object filter lets notices from any sender through, so the block notes the
        // sender itself. That shows the notice was posted in the name of the list, not of the
        // opened screen.
        auto token = NSNotificationCenter::defaultCenter()->addObserverForName(kHideTabbarNotification, nullptr,
                                                                               [&](const NSNotification& n) {
                                                                                   ++hides;
                                                                                   poster = n.object.get();
                                                                               });
        auto opened = c.column ? openColumnItem(list, delegate, ColumnModel::objectWithKeyValues(c.item))
                               : openRecommendItem(list, delegate, RecommendModel::objectWithKeyValues(c.item));
        // Removed before the transitions finish, so hides counts just what was posted during the
        // opening call. The block refers to locals of this loop pass and must not outlive them.
        NSNotificationCenter::defaultCenter()->removeObserver(token);
        UIViewController::finishRunningTransitions();
        // An item that opens nothing must leave no trace: no returned screen, no push and no
        // notice to hide the tab bar.
        if (!c.screen) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            EXPECT_EQ(hides, 0);
            continue;
        }
        ASSERT_TRUE(opened);
        EXPECT_EQ(navigation->viewControllers().back(), opened);
        EXPECT_EQ(hides, 1);
        EXPECT_EQ(poster, list.get());
        // The branches follow the type that really opened, and each then compares its name with
        // the expected one. A wrongly routed item therefore fails with the wrong screen's name in
        // view.
        if (auto viewer = std::dynamic_pointer_cast<interViewController>(opened)) {
            EXPECT_STREQ(c.screen, "interViewController");
            EXPECT_EQ(viewer->title(), c.title);
            EXPECT_EQ(viewer->URLStr(), c.item["videourl"].stringValue());
            continue;
        }
        if (auto video = std::dynamic_pointer_cast<VideoViewController>(opened)) {
            EXPECT_STREQ(c.screen, "VideoViewController");
            EXPECT_EQ(video->delegate.lock(), delegate);
            // One of the two models is set and the other stays empty, which tells the screen which
            // kind of record it came from.
            EXPECT_EQ(static_cast<bool>(video->columnModel), c.column);
            EXPECT_EQ(static_cast<bool>(video->recommendModel), !c.column);
            continue;
        }
        if (auto pictures = std::dynamic_pointer_cast<DWContentAndPicViewController>(opened)) {
            EXPECT_STREQ(c.screen, "DWContentAndPicViewController");
            EXPECT_EQ(pictures->infoId, c.infoId);
            EXPECT_EQ(pictures->delegate.lock(), delegate);
            EXPECT_EQ(static_cast<bool>(pictures->columnModel), c.column);
            EXPECT_EQ(static_cast<bool>(pictures->recommendModel), !c.column);
            continue;
        }
        // The last possible type, so a failed cast here means that none of the four known screens
        // opened.
        auto content = std::dynamic_pointer_cast<DWContentPlayerViewController>(opened);
        ASSERT_TRUE(content);
        EXPECT_STREQ(c.screen, "DWContentPlayerViewController");
        EXPECT_EQ(content->delegate.lock(), delegate);
        EXPECT_EQ(static_cast<bool>(content->columnModel), c.column);
        EXPECT_EQ(static_cast<bool>(content->recommendModel), !c.column);
    }
}

// The results fit whole pages held plus one, by integer division: 73 held at 50 a page is 1 + 1 =
// 2, so a partly filled page is asked for again. A page size of zero or less gives page 1, with no
// division by it.
TEST(RecommendPaging, LoadMoreAsksForHeldOverPageSizePlusOne) {
    struct Case {
        std::size_t held;
        std::int32_t pagesize;
        long page;
    };
    const Case cases[] = {{0, 50, 1}, {50, 50, 2}, {73, 50, 2}, {100, 50, 3}, {5, 0, 1}, {5, -3, 1}, {24, 10, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(RecommendRootVC::loadMorePage(c.held, c.pagesize), c.page) << c.held << "/" << c.pagesize;
}

// A finger's quick swipe over the recommend list, pressed, moved once and
// lifted, as the window's mouse gives it: the side menu settles open or
// closed, never part way.
TEST_F(BrowseTest, AQuickSwipeSettlesTheSideMenuOpenOrClosed) {
    bootToTabs();
    auto side = delegate_->sideViewController();
    // Taken from the menu itself, so the check below follows its layout and needs no number of its
    // own.
    const CGFloat open = side->leftViewShowWidth();
    struct Swipe {
        CGFloat from, to;
        bool opens;
    };
    // The order matters, as each swipe starts from the state the one before left. From closed, 30
    // points right do not open the menu but 200 do; from open, 60 points left do not close it but
    // 200 do. The last swipe shows that 40 points right leave it closed again.
    const Swipe swipes[] = {{100, 130, false}, {100, 300, true}, {300, 240, true}, {300, 100, false}, {60, 100, false}};
    for (const auto& swipe : swipes) {
        DeviceFinger finger;
        finger.press(CGPointMake(swipe.from, 400));
        finger.drag(CGPointMake(swipe.to, 400));
        finger.release(CGPointMake(swipe.to, 400));
        // The simulated clock has to run on before the position is read, or the menu could still
        // be on its way.
        clock_->advance(1);
        clock_->settle();
        EXPECT_EQ(side->isLeftViewShown(), swipe.opens) << swipe.from << " to " << swipe.to;
        // The comparison is exact, so a menu that stopped between 0 and its full width fails here
        // even if its shown flag is right.
        EXPECT_EQ(side->rootViewController()->view()->frame().origin.x, swipe.opens ? open : 0)
            << swipe.from << " to " << swipe.to;
    }
}

// Follows the list through its pages, with the footer and the collection view kept in step. The
// stock behind it is 24 items in pages of 10, so the third page is short and the next load-more
// must ask for it again.
TEST_F(BrowseTest, RecommendPagesWithoutShowingAnItemTwice) {
    bootToTabs();
    auto screen = recommend();
    ASSERT_TRUE(screen);
    auto footer = refreshFooter(screen->collection_view());
    ASSERT_EQ(screen->arrayList().size(), 10u);  // the service's page of 10
    EXPECT_EQ(screen->pagesize(), 10);
    EXPECT_FALSE(footer->isHidden());  // exactly a page: more may follow
    EXPECT_FALSE(refreshHeader(screen->collection_view())->isRefreshing());

    // With 10 held the next page is 10/10 + 1 = 2; with 20 it is 3, which brings 4 items. With 24
    // it is 24/10 + 1 = 3 once more, and the 4 items already held must not be added again.
    const std::size_t expected[] = {20, 24, 24};  // page 2, page 3 (partial), page 3 again
    for (std::size_t held : expected) {
        screen->loadMoreData();
        // The list is read only after the replies are in; loadMoreData by itself has just started
        // the request.
        waitForReplies();
        EXPECT_EQ(screen->arrayList().size(), held);
        EXPECT_FALSE(footer->isRefreshing());
    }
    // The first load while booting plus the three load-mores. The repeated third page was really
    // requested, not skipped.
    EXPECT_EQ(requestsFor("Recommend"), 4);
    // Counts distinct codes, because a size of 24 alone would not show that one item had taken
    // another's place.
    std::set<std::string> codes;
    for (const auto& model : screen->arrayList()) codes.insert(model->videocode);
    EXPECT_EQ(codes.size(), 24u);
    EXPECT_EQ(screen->collection_view()->numberOfItemsInSection(0), 24);

    // A page smaller than the reply's page size hides the footer.
    reshapeReply("Recommend", "pagesize", "30");
    // The refresh replaces the 24 held items with page 1. Its 10 items fall short of the page size
    // of 30 that the reply now names.
    screen->refreshData();
    waitForReplies();
    EXPECT_EQ(screen->arrayList().size(), 10u);
    EXPECT_TRUE(footer->isHidden());
}

TEST_F(BrowseTest, RecommendFallsBackOnItsCacheWhenTheServiceFails) {
    bootToTabs();
    auto screen = recommend();
    const std::string cache = documents() + "/recommend.plist";
    // The first load has already written its page to the file, under "data". The fallback below
    // depends on it, so the test stops here if it is missing.
    ASSERT_EQ(dictionaryWithContentsOfFile(cache)["data"].count(), 10u);
    // A second page is loaded first, so that falling back on the cached 10 items shows as a change
    // from 20.
    screen->loadMoreData();
    waitForReplies();
    ASSERT_EQ(screen->arrayList().size(), 20u);

    // Both kinds of failed reply must end the same way: the cached page replaces the list and the
    // header stops spinning.
    for (const char* fault : {"status-500", "wrong-code"}) {
        SCOPED_TRACE(fault);
        setFault("Recommend", fault);
        screen->refreshData();
        waitForReplies();
        EXPECT_EQ(screen->arrayList().size(), 10u);  // page 1 as cached
        EXPECT_EQ(screen->arrayList()[0]->videocode, "1001");
        EXPECT_FALSE(refreshHeader(screen->collection_view())->isRefreshing());
        resetFaults();
    }
    // No cache: the list empties.
    std::remove(cache.c_str());
    // With the file gone, the same failure has nothing to fall back on, and the rows on screen are
    // dropped, not kept.
    setFault("Recommend", "status-500");
    screen->refreshData();
    waitForReplies();
    EXPECT_TRUE(screen->arrayList().empty());
}

// A reply that succeeds but holds text where the list belongs counts neither as an empty list nor
// as a failure. The rows, the collection view and the cache file all stay as they were.
TEST_F(BrowseTest, RecommendKeepsItsRowsOnAListOfTheWrongKind) {
    bootToTabs();
    auto screen = recommend();
    ASSERT_EQ(screen->arrayList().size(), 10u);
    // The last argument is JSON source, so the inner quotes belong to it and make videolist a
    // string.
    reshapeReply("Recommend", "videolist", R"("oops")");
    screen->refreshData();
    waitForReplies();
    EXPECT_EQ(screen->arrayList().size(), 10u);
    EXPECT_EQ(screen->collection_view()->numberOfItemsInSection(0), 10);
    EXPECT_FALSE(refreshHeader(screen->collection_view())->isRefreshing());
    // Nor is the cache the next offline start reads replaced.
    EXPECT_EQ(dictionaryWithContentsOfFile(documents() + "/recommend.plist")["data"].count(), 10u);
}

// The count of items must not drive the count of cells. The model and the collection view know all
// 10,000, while cells exist just for what the screen shows.
TEST_F(BrowseTest, TenThousandRecommendedItemsMakeOnlyTheVisibleCells) {
    bootToTabs();
    auto screen = recommend();
    // The JSON is put together by hand, with a comma before every entry but the first. For i = 1
    // the loop adds ,{"videocode":"v1","videoname":"第1个"}.
    std::string list = "[";
    for (int i = 0; i < 10000; ++i)
        list += (i ? "," : "") + std::string(R"({"videocode":"v)") + std::to_string(i) + R"(","videoname":"第)" +
                std::to_string(i) + R"(个"})";
    list += "]";
    reshapeReply("Recommend", "videolist", list);
    screen->refreshData();
    waitForReplies();
    // The reply's whole list is taken, however far it exceeds the usual page of 10.
    ASSERT_EQ(screen->arrayList().size(), 10000u);
    EXPECT_EQ(screen->collection_view()->numberOfItemsInSection(0), 10000);
    EXPECT_LT(screen->collection_view()->visibleCells().size(), 5u);
}

// Both browsing tabs carry the search entry in their navigation bar, next
// to the AR button at the right edge; a tap opens the search screen.
TEST_F(BrowseTest, TheRecommendAndChannelBarsOpenTheSearchScreen) {
    bootToTabs();
    for (unsigned long index : {0ul, 1ul}) {
        SCOPED_TRACE(index);
        auto navigation = tab(index);
        auto root = navigation->viewControllers().front();
        // Right bar items are laid out from the edge inwards, so index 0 is the outermost button
        // and index 1, the search entry, stands to its left.
        const auto& right = root->navigationItem().rightBarButtonItems();
        ASSERT_EQ(right.size(), 2u);
        auto search = std::dynamic_pointer_cast<UIButton>(right[1]->customView());
        ASSERT_TRUE(search);
        EXPECT_EQ(search->imageForState(UIControlStateNormal), UIImage::imageNamed("nav_search"));
        // Needed beside the comparison above: if the picture could not be loaded, both sides would
        // be null and still equal.
        EXPECT_TRUE(search->imageForState(UIControlStateNormal));
        // Frames are valid only after layout, and the next check compares two of them.
        navigation->navigationBar()->layoutIfNeeded();
        EXPECT_LT(CGRectGetMaxX(search->frame()), right[0]->customView()->frame().origin.x);
        tap(search);
        clock_->advance(1);
        EXPECT_TRUE(std::dynamic_pointer_cast<SearchRootVC>(navigation->topViewController()));
        // Returns the tab to its root without animation, so the pushed search screen does not stay
        // behind in this tab.
        navigation->popToRootViewControllerAnimated(false);
        clock_->advance(1);
    }
    // The mine tab has no search entry.
    EXPECT_EQ(tab(2)->viewControllers().front()->navigationItem().rightBarButtonItems().size(), 1u);
}

// Boots twice over the same stored files. The first start puts the guide over the recommend tab;
// the second shows the launch screen first, then the tabs, and no guide.
TEST_F(BrowseTest, TheFirstStartShowsTheGuideAndTheNextTheLaunchScreen) {
    delegate_ = boot();
    waitForReplies();
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
    auto guide = std::dynamic_pointer_cast<GuideVC>(recommend()->presentedViewController());
    ASSERT_TRUE(guide);
    // The archive is written while the guide is still up, before getIn closes it.
    EXPECT_FALSE(Utils::loadDataFrom(kGuideArchive).isNull());
    guide->getIn();
    clock_->advance(2);
    EXPECT_FALSE(recommend()->presentedViewController());
    // The old delegate is released and the shared application reset before the second boot, so
    // that only what was stored on disk carries over.
    delegate_.reset();
    UIApplication::resetSharedApplication();

    delegate_ = boot();
    EXPECT_TRUE(std::dynamic_pointer_cast<DefaultViewController>(delegate_->window()->rootViewController()));
    // Ten simulated seconds are enough for the launch screen to give way to the side menu as the
    // window's root.
    clock_->advance(10);
    waitForReplies();
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
    EXPECT_FALSE(recommend()->presentedViewController());
    EXPECT_EQ(recommend()->arrayList().size(), 10u);
}

TEST_F(BrowseTest, RecommendCellsOpenTheirItemsAndCloseTheirPanelsOnScroll) {
    bootToTabs();
    auto screen = recommend();
    // The collection view makes its cells during layout; without this the list of visible cells
    // could be empty.
    screen->view()->layoutIfNeeded();
    auto cells = screen->collection_view()->visibleCells();
    ASSERT_FALSE(cells.empty());
    auto cell = std::dynamic_pointer_cast<ChanelCollectionCell>(cells.front());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->recommendModel()->videocode, "1001");  // a VR video: the "more" button shows
    EXPECT_FALSE(cell->moreBtn()->isHidden());
    cell->moreBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(cell->moreView()->isHidden());
    // One point of scrolling is enough to close the open panel.
    screen->collection_view()->setContentOffset(CGPointMake(0, 1));
    EXPECT_TRUE(cell->moreView()->isHidden());

    cell->cellButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    UIViewController::finishRunningTransitions();
    auto detail = std::dynamic_pointer_cast<VideoViewController>(tab(0)->viewControllers().back());
    ASSERT_TRUE(detail);
    // Compares pointers, not contents: the detail screen works on the very record the list holds.
    EXPECT_EQ(detail->recommendModel, screen->arrayList()[0]);
}

}  // namespace
