// The channel tab: its double first request, the pages' first loads and
// footers, the 20-second end, typed replies, late replies and the caches;
// the title bar's layout.
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/VideoViewController.h"
#include "app/browse/CategoryTableVIew.h"
#include "app/browse/ListCells.h"
#include "app/browse/SuperStar.h"
#include "app/browse/TitleView.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/HTTPReplyHold.h"
#include "platform/simulator/DeviceInput.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIButton.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace {

class ChannelsTest : public browsetest::BrowseTest {
protected:
    // When the side menu has filled the channels first, the tab asks
    // nothing; without them it asks the service itself.
    std::shared_ptr<ChanelRootVC> showChannels(bool withoutChannels = false) {
        bootToTabs();
        if (withoutChannels)
            std::dynamic_pointer_cast<ChanelRootVC>(delegate_->chanelVC())->titleArr() = Value::array();
        auto screen = chanel();
        waitForReplies();
        return screen;
    }
    static bool headerSpins(const std::shared_ptr<CategoryTableVIew>& pages, long page) {
        return refreshHeader(pages->views()[static_cast<std::size_t>(page)])->isRefreshing();
    }
    static bool footerHidden(const std::shared_ptr<CategoryTableVIew>& pages, long page) {
        return refreshFooter(pages->views()[static_cast<std::size_t>(page)])->isHidden();
    }
    // The title bar's selection, as the user's tap.
    void selectTitle(const std::shared_ptr<ChanelRootVC>& screen, long page) {
        screen->titleView()->btnArray()[static_cast<std::size_t>(page)]->sendActionsForControlEvents(
            UIControlEventTouchUpInside);
        clock_->settle();
    }
};

TEST_F(ChannelsTest, FirstShowAsksTwiceAndLoadsPagesOnceWhenFirstShown) {
    auto screen = showChannels(true);
    ASSERT_TRUE(screen);
    EXPECT_EQ(requestsFor("Channel"), 2);
    ASSERT_EQ(screen->titleArr().count(), 6u);
    auto pages = screen->table_view();
    ASSERT_EQ(pages->titleCount(), 6);
    EXPECT_EQ(pages->statusDic()["0"].stringValue(), "1");
    for (const char* page : {"1", "2", "3", "4", "5"}) EXPECT_EQ(pages->statusDic()[page].stringValue(), "0");
    EXPECT_EQ(pages->listAtIndex(0).count(), 6u);  // the stars
    EXPECT_TRUE(footerHidden(pages, 0));
    EXPECT_FALSE(headerSpins(pages, 0));
    EXPECT_EQ(dictionaryWithContentsOfFile(documents() + "/titles.plist")["data"].count(), 6u);
    EXPECT_EQ(dictionaryWithContentsOfFile(documents() + "/chanel.plist")["data"].count(), 6u);

    // The first show of a page loads it; showing it again does not.
    struct Case {
        long page;
        std::size_t rows;
        bool footerHidden;
    };
    const Case cases[] = {{1, 10, false}, {2, 8, true}, {1, 10, false}, {5, 0, true}, {4, 10, false}};
    long columns = requestsFor("Column");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const bool first = pages->statusDic()[std::to_string(c.page)].stringValue() == "0";
        selectTitle(screen, c.page);
        waitForReplies();
        EXPECT_EQ(pages->currentIndex(), c.page);
        EXPECT_EQ(pages->statusDic()[std::to_string(c.page)].stringValue(), "1");
        EXPECT_EQ(requestsFor("Column"), columns + (first ? 1 : 0));
        columns = requestsFor("Column");
        EXPECT_EQ(pages->listAtIndex(c.page).count(), c.rows);
        EXPECT_EQ(footerHidden(pages, c.page), c.footerHidden);
        EXPECT_EQ(pages->views()[static_cast<std::size_t>(c.page)]->numberOfRowsInSection(0),
                  static_cast<long>(c.rows));
    }

    // Load-more on the 16 videos of the last channel: page 2 brings 6, and
    // fewer than ten hide the footer.
    pages->loadMoreData();
    waitForReplies();
    EXPECT_EQ(pages->listAtIndex(4).count(), 16u);
    EXPECT_TRUE(footerHidden(pages, 4));

    // The side menu's selection moves the bar and the pages.
    delegate_->chanelVC()->scrollToIndex(3);
    waitForReplies();
    EXPECT_EQ(pages->currentIndex(), 3);
    EXPECT_TRUE(screen->titleView()->btnArray()[3]->isSelected());
    EXPECT_EQ(pages->listAtIndex(3).count(), 9u);  // 综艺, with the video of an unknown kind
}

TEST_F(ChannelsTest, RowsAreStarsOnTheFirstPageAndItemsElsewhere) {
    auto screen = showChannels();
    auto pages = screen->table_view();
    auto stars = pages->views()[0];
    stars->layoutIfNeeded();
    EXPECT_EQ(stars->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)).size.height, 90);
    auto row0 = std::dynamic_pointer_cast<SuperStarTableCell>(
        stars->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)));
    auto row1 = std::dynamic_pointer_cast<SuperStarTableCell>(
        stars->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0)));
    ASSERT_TRUE(row0 && row1);
    EXPECT_EQ(row0->nameLabel()->text(), "林夏");
    EXPECT_NE(row0->backgroundColor(), row1->backgroundColor());

    stars->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    UIViewController::finishRunningTransitions();
    auto star = std::dynamic_pointer_cast<SuperStarVC>(tab(1)->viewControllers().back());
    ASSERT_TRUE(star);
    EXPECT_EQ(star->columnModel()->colid, "101");
    tab(1)->popViewControllerAnimated(false);
    clock_->settle();
    waitForReplies();

    selectTitle(screen, 1);
    waitForReplies();
    auto items = pages->views()[1];
    items->layoutIfNeeded();
    EXPECT_EQ(items->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)).size.height, 252);
    auto cell = std::dynamic_pointer_cast<ColumnTableCell>(
        items->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0)));
    ASSERT_TRUE(cell);
    items->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0));  // the row itself opens nothing
    UIViewController::finishRunningTransitions();
    EXPECT_EQ(tab(1)->viewControllers().size(), 1u);
    cell->cellButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    UIViewController::finishRunningTransitions();
    ASSERT_EQ(tab(1)->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VideoViewController>(tab(1)->viewControllers().back()));
}

TEST_F(ChannelsTest, TheBackKeyGoesBackFromAStarAndAVideoScreenThroughTheirCloseButtons) {
    auto screen = showChannels();
    auto stars = screen->table_view()->views()[0];
    stars->layoutIfNeeded();
    ASSERT_FALSE(goBackOnce()) << "the channel tab's root has nowhere to go back to";
    stars->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    UIViewController::finishRunningTransitions();
    auto star = std::dynamic_pointer_cast<SuperStarVC>(tab(1)->viewControllers().back());
    ASSERT_TRUE(star);
    waitForReplies();
    ASSERT_TRUE(goBackOnce());
    UIViewController::finishRunningTransitions();
    clock_->settle();
    EXPECT_EQ(tab(1)->viewControllers().size(), 1u);

    auto video = push(1, std::make_shared<VideoViewController>());
    ASSERT_EQ(tab(1)->viewControllers().size(), 2u);
    ASSERT_TRUE(goBackOnce());
    UIViewController::finishRunningTransitions();
    clock_->settle();
    EXPECT_EQ(tab(1)->viewControllers().size(), 1u);
    EXPECT_FALSE(OrientationsManeger::getInstance()->orientation()) << "the video screen's close resets the turning";
}

TEST_F(ChannelsTest, ALateReplyEndsOnlyItsOwnPagesHeader) {
    auto screen = showChannels();
    auto pages = screen->table_view();
    selectTitle(screen, 1);
    waitForReplies();
    ASSERT_EQ(pages->listAtIndex(1).count(), 10u);

    HTTPReplyHold::holdRepliesTo("Column");
    selectTitle(screen, 2);  // first show: its refresh waits
    for (int i = 0; i < 50 && HTTPReplyHold::heldCount() == 0; ++i) clock_->advance(0.1);
    ASSERT_TRUE(headerSpins(pages, 2));
    selectTitle(screen, 1);  // back, without a new request
    ASSERT_EQ(HTTPReplyHold::heldCount(), 1u);
    HTTPReplyHold::releaseHeldReplies();
    clock_->settle();
    waitForReplies();
    HTTPReplyHold::clear();

    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(pages->listAtIndex(2).count(), 8u);  // the typed reply reached page 2
    EXPECT_EQ(pages->listAtIndex(1).count(), 10u);
    EXPECT_FALSE(headerSpins(pages, 2));
    EXPECT_EQ(pages->views()[1]->numberOfRowsInSection(0), 10);
    EXPECT_EQ(pages->views()[2]->numberOfRowsInSection(0), 8);
}

TEST_F(ChannelsTest, ARefreshWithoutAnswerEndsTwentySecondsAfterTheLastPull) {
    auto screen = showChannels();
    auto pages = screen->table_view();
    HTTPReplyHold::holdRepliesTo("Column");
    pages->startRefresh();
    clock_->settle();
    ASSERT_TRUE(headerSpins(pages, 0));
    clock_->advance(10);
    EXPECT_TRUE(headerSpins(pages, 0));
    pages->refreshData();  // a new pull moves the end
    clock_->advance(15);
    EXPECT_TRUE(headerSpins(pages, 0));
    clock_->advance(6);
    EXPECT_FALSE(headerSpins(pages, 0));
    HTTPReplyHold::clear();
    waitForReplies();
}

TEST_F(ChannelsTest, FailedRequestsFallBackOnTheCaches) {
    auto screen = showChannels();
    auto pages = screen->table_view();
    selectTitle(screen, 1);
    waitForReplies();
    setFault("Column", "status-500");
    for (long page : {0L, 1L}) {
        selectTitle(screen, page);
        pages->refreshData();
        waitForReplies();
        EXPECT_FALSE(headerSpins(pages, page));
    }
    EXPECT_EQ(pages->listAtIndex(0).count(), 6u);   // from chanel.plist
    EXPECT_EQ(pages->listAtIndex(1).count(), 10u);  // kept

    // Load-more failing keeps the footer for a retry.
    pages->loadMoreData();
    waitForReplies();
    EXPECT_FALSE(footerHidden(pages, 1));
    EXPECT_FALSE(refreshFooter(pages->views()[1])->isRefreshing());
}

TEST_F(ChannelsTest, OfflineStartTakesTheCachedChannels) {
    setFault("Channel", "status-500");
    auto screen = showChannels(true);
    EXPECT_EQ(requestsFor("Channel"), 2);
    // The shipped list, once though both first requests failed.
    ASSERT_EQ(screen->titleArr().count(), 4u);
    EXPECT_EQ(screen->table_view()->titleCount(), 4);
}

TEST_F(ChannelsTest, APageKeepsItsRowsOnAListOfTheWrongKind) {
    auto screen = showChannels();
    auto pages = screen->table_view();
    ASSERT_EQ(pages->listAtIndex(0).count(), 6u);
    reshapeReply("Column", "columnlist", R"("oops")");
    pages->refreshData();
    waitForReplies();
    EXPECT_EQ(pages->listAtIndex(0).count(), 6u);
    EXPECT_EQ(pages->views()[0]->numberOfRowsInSection(0), 6);
    EXPECT_FALSE(headerSpins(pages, 0));
    EXPECT_EQ(dictionaryWithContentsOfFile(documents() + "/chanel.plist")["data"].count(), 6u);

    // A channel list of the wrong kind keeps the channels too.
    reshapeReply("Channel", "channellist", R"("oops")");
    screen->getTitle();
    waitForReplies();
    EXPECT_EQ(screen->titleArr().count(), 6u);
}

// The user hears of a failure once per failed request: after a failed
// channel list the cached channels show and their pages start loading from
// the service all the same; an entry that names no channel asks the
// service nothing.
TEST_F(ChannelsTest, AFailedChannelListLoadsThePagesAndNoRequestWithoutAChannelId) {
    setFault("Channel", "status-500");
    ProgressHUD::resetRecords();
    auto screen = showChannels(true);
    const long failures = requestsFor("Channel");
    ASSERT_GT(failures, 0);
    std::vector<std::string> shown;
    for (const std::string& text : ProgressHUD::shownTexts())
        if (text != "加载中") shown.push_back(text);
    EXPECT_EQ(shown, std::vector<std::string>(static_cast<std::size_t>(failures), "网络异常"));
    // The first page comes from the service, not from the stale cache.
    EXPECT_GT(requestsFor("Column"), 0);
    auto pages = screen->table_view();
    EXPECT_EQ(pages->listAtIndex(0).count(), 6u);
    EXPECT_EQ(dictionaryWithContentsOfFile(documents() + "/chanel.plist")["data"].count(), 6u);
    EXPECT_FALSE(headerSpins(pages, 0));
    resetFaults();

    // An entry that is not a channel dictionary: its page stays empty.
    reshapeReply("Channel", "channellist",
                 R"([{"channelid": "1", "channelname": "明星"}, "garbage", {"channelname": "无号"}])");
    auto fresh = std::make_shared<ChanelRootVC>();
    chanel()->navigationController()->pushViewControllerAnimated(fresh, false);
    clock_->advance(1);
    waitForReplies();
    ASSERT_EQ(fresh->titleArr().count(), 3u);
    const long columns = requestsFor("Column");
    ProgressHUD::resetRecords();
    for (long page : {1L, 2L}) {
        fresh->titleView()->btnArray()[static_cast<std::size_t>(page)]->sendActionsForControlEvents(
            UIControlEventTouchUpInside);
        clock_->settle();
        waitForReplies();
        EXPECT_TRUE(fresh->table_view()->listAtIndex(page).count() == 0) << page;
        EXPECT_FALSE(headerSpins(fresh->table_view(), page)) << page;
        fresh->table_view()->loadMoreData();
        waitForReplies();
    }
    EXPECT_EQ(requestsFor("Column"), columns);
    EXPECT_TRUE(ProgressHUD::shownTexts().empty());
}

// A reply of 10,000 channels: the bar, the pages and the side menu make
// only what shows (the bar's buttons as they scroll into view), and every
// channel stays reachable.
TEST_F(ChannelsTest, TenThousandChannelsMakeOnlyWhatShows) {
    constexpr int kChannels = 10000;
    std::string list = "[";
    for (int i = 0; i < kChannels; ++i)
        list += (i ? "," : "") + std::string(R"({"channelid":")") + std::to_string(i + 1) + R"(","channelname":"频道)" +
                std::to_string(i) + R"("})";
    list += "]";
    reshapeReply("Channel", "channellist", list);
    auto screen = showChannels(true);
    ASSERT_EQ(screen->titleArr().count(), static_cast<std::size_t>(kChannels));
    auto bar = screen->titleView();
    bar->layoutIfNeeded();
    EXPECT_LT(bar->madeButtonCount(), 40u);
    EXPECT_GT(bar->contentSize().width, 100000);
    auto pages = screen->table_view();
    ASSERT_EQ(pages->titleCount(), kChannels);
    EXPECT_LT(pages->views()[0]->visibleCells().size(), 12u);

    // The last channel, as the side menu selects it: its button is made,
    // placed where the bar's layout puts it, and selected.
    screen->scrollToIndex(kChannels - 1);
    waitForReplies();
    auto last = bar->buttonAtIndex(kChannels - 1);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isSelected());
    EXPECT_EQ(last->tag(), kChannels - 1);
    // "BtnWidth" is single precision: at 658,000 points that is 1/16 point.
    EXPECT_NEAR(last->frame().origin.x, bar->infoArray()[kChannels - 1]["BtnWidth"].doubleValue(), 0.07);
    EXPECT_NEAR(bar->contentOffset().x, bar->contentSize().width - bar->bounds().size.width, 0.5);
    EXPECT_FALSE(bar->buttonAtIndex(0)->isSelected());
    EXPECT_EQ(pages->currentIndex(), kChannels - 1);
    EXPECT_LT(bar->madeButtonCount(), 80u);
}

TEST(TitleBar, SpreadsTitlesThatFitAndScrollsOnesThatDoNot) {
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    const CGFloat W = 375;
    auto font = UIFont::fontWithNameSize(TitleView::kMeasureFont, 13);
    auto make = [&](const Value& titles) {
        CGFloat t = 0;
        for (const Value& title : titles.arrayValue()) t += TitleView::titleWidth(title.stringValue());
        return TitleView::initWithFrameTitlesTitleSetTitleFontContentWidthContentTitle(
            CGRectMake(0, 0, W, 40), titles, CGSet{}, font, 12 * static_cast<CGFloat>(titles.count() + 1) + t, t);
    };
    auto few = make(Value::array({"明星", "MV"}));
    EXPECT_EQ(few->contentSize().width, W);
    const auto& buttons = few->btnArray();
    EXPECT_NEAR(buttons[1]->frame().origin.x + buttons[1]->frame().size.width + buttons[0]->frame().origin.x, W, 0.01);
    few->scrollToIndex(1);
    EXPECT_EQ(few->contentOffset().x, 0);
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_FALSE(buttons[0]->isSelected());

    Value many = Value::array();
    for (int i = 0; i < 14; ++i) many.addObject(Value("频道" + std::to_string(i)));
    auto bar = make(many);
    ASSERT_GT(bar->contentSize().width, W);
    EXPECT_NEAR(bar->btnArray()[1]->frame().origin.x - bar->btnArray()[0]->frame().size.width -
                    bar->btnArray()[0]->frame().origin.x,
                0, 0.01);
    bar->scrollToIndex(13);  // the end: the last screenful
    EXPECT_NEAR(bar->contentOffset().x, bar->contentSize().width - W, 0.5);
    bar->scrollToIndex(1);  // left edge within the first half: back to the start
    EXPECT_EQ(bar->contentOffset().x, 0);
}

}  // namespace
