// The star page (play-all, download-all, follow), search and help.
#include "app/media/screens/VRPlayerViewController.h"
#include "app/browse/CommomViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "app/frame/BaseViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "app/browse/WebViewers.h"
#include "app/browse/SearchRootVC.h"
#include "app/browse/SuperStar.h"
#include "app/download/DownloadManager.h"
#include "app/models/ColumnModel.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Videos of these tests are never served: a closed port on the loopback
// refuses at once the transfers that download-all starts.
const std::string kVideoRoot = "http://127.0.0.1:9/";

using BrowseScreensTest = browsetest::BrowseTest;

// Gives the star page's tests an app booted to its tabs, records with predictable addresses, and
// access to the alert and the player that an action brings up.
class StarTest : public browsetest::BrowseTest {
protected:
    // The record carries just an id and a name, so whatever else the page shows comes from the
    // service. The first reply is in when this returns: the tests read arrayList at once.
    std::shared_ptr<SuperStarVC> openStar(const std::string& colid) {
        bootToTabs();
        auto star = std::make_shared<SuperStarVC>();
        star->setColumnModel(ColumnModel::objectWithKeyValues(Value::dict({{"colid", colid}, {"columnname", "星"}})));
        return push(1, star);
    }
    // The two addresses differ in their ending, so a test can tell which one was used. item("a",
    // 1) ends in a-2k.mp4 for playing and in a-4k.mp4 for downloading.
    static Value item(const std::string& code, long infotype, bool needsLogin = false) {
        return Value::dict({{"videocode", code},
                            {"videoname", "v" + code},
                            {"videourl", kVideoRoot + code + "-2k.mp4"},
                            {"videourl4k", kVideoRoot + code + "-4k.mp4"},
                            {"infotype", infotype},
                            {"isneedlogin", needsLogin}});
    }
    // The last of the visible alerts, or null when none is up, so a caller has to check it before
    // use.
    static std::shared_ptr<UIAlertView> frontAlert() {
        auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    static void dismissAlerts() {
        for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
    // Finishes the running transitions first, then looks at what the star page presents. The
    // result is null both when nothing is presented and when it is some other screen.
    std::shared_ptr<VRPlayerViewController> presentedPlayer(const std::shared_ptr<SuperStarVC>& star) {
        UIViewController::finishRunningTransitions();
        return std::dynamic_pointer_cast<VRPlayerViewController>(star->presentedViewController());
    }
};

TEST_F(StarTest, LoadsTheStarsVideosAndFollowState) {
    auto star = openStar("106");
    // The title is the column's name followed by "专题".
    EXPECT_EQ(star->title(), "星专题");
    ASSERT_EQ(star->arrayList().count(), 4u);
    EXPECT_EQ(star->table_view()->numberOfRowsInSection(0), 4);
    EXPECT_FALSE(star->columnModel()->isfollow);
    EXPECT_EQ(star->starView()->followBtn()->titleForState(UIControlStateNormal), "+ 关注");
    // openStar sets no cover picture, so this address can only have come with the service's reply.
    EXPECT_NE(star->columnModel()->coverimg.find("artist-106"), std::string::npos);
    EXPECT_FALSE(refreshHeader(star->table_view())->isRefreshing());

    // Signed out, following asks for sign-in and sends nothing.
    const long follows = requestsFor("Follow");
    star->starView()->followBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "请先登录才能操作哦");
    EXPECT_EQ(requestsFor("Follow"), follows);
}

// Runs play-all over several lists and networks, checking which alert appears and the exact
// addresses the player receives. An item that needs sign-in stops the whole list, a mobile
// connection asks first, and web pages are left out.
TEST_F(StarTest, PlayAllBuildsItsListAfterTheSignInAndNetworkChecks) {
    auto star = openStar("106");
    // A downloaded video plays from its file.
    const std::string folder = DownloadManager::sharedDownloadManager()->zipPath() + "/downLoad";
    std::filesystem::create_directories(folder);
    // One byte will do: play-all decides by finding the file, whose name is the last part of the
    // 4k address.
    std::ofstream(folder + "/b-4k.mp4") << "x";

    struct Case {
        const char* name;
        std::vector<Value> items;
        NetworkStatus network;
        long alertTag;                    // -1: no alert
        std::vector<std::string> played;  // empty with no alert: nothing plays
    };
    const std::string file = "file://" + folder + "/b-4k.mp4";
    // A signed address: the manager keeps the file under the address's name
    // without its query, and play-all finds it there.
    std::ofstream(folder + "/q-4k.mp4") << "x";
    Value signedItem = item("q", 1);
    signedItem.setObjectForKey(Value(kVideoRoot + "q-4k.mp4?sign=abc"), "videourl4k");
    // In "kinds", a streams from its 2k address, b plays from its file, w is a web page and drops
    // out, and t stays, which leaves three in list order. A list with nothing but w raises the
    // alert tagged 10, while having no network gives neither alert nor player.
    const Case cases[] = {
        {"kinds",
         {item("a", 1), item("b", 1), item("w", 2), item("t", 3)},
         NetworkStatus::wiFi(),
         -1,
         {kVideoRoot + std::string("a-2k.mp4"), file, kVideoRoot + std::string("t-2k.mp4")}},
        {"signed address", {signedItem}, NetworkStatus::wiFi(), -1, {"file://" + folder + "/q-4k.mp4"}},
        {"sign-in stops", {item("a", 1), item("n", 1, true)}, NetworkStatus::wiFi(), 100, {}},
        {"mobile asks",
         {item("a", 0)},
         NetworkStatus::cellular("CTRadioAccessTechnologyLTE"),
         200,
         {kVideoRoot + std::string("a-2k.mp4")}},
        {"no network", {item("a", 1)}, NetworkStatus::none(), -1, {}},
        {"nothing to play", {item("w", 2)}, NetworkStatus::wiFi(), 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the alerts of the case before, so that frontAlert can only find one raised by
        // this call.
        UIAlertView::resetAlertRecords();
        setNetwork(c.network);
        // arrayList gives access to the page's own list, so play-all works on these items in place
        // of the loaded ones.
        star->arrayList() = Value::array();
        for (const Value& v : c.items) star->arrayList().addObject(v);
        star->seeAllVideo(nullptr);
        auto alert = frontAlert();
        EXPECT_EQ(alert ? alert->tag() : -1, c.alertTag);
        // The mobile network question holds playback back until it is answered; the second button
        // agrees, and only then is there a player to look for.
        if (alert && alert->tag() == 200) alert->clickButtonAtIndex(1);  // "继续观看"
        auto player = presentedPlayer(star);
        if (c.played.empty() || c.alertTag == 100) {
            EXPECT_FALSE(player);
        } else {
            ASSERT_TRUE(player);
            EXPECT_EQ(player->urlStr_Arr(), c.played);
            // The player must be gone before the next case, or presentedPlayer would find it again
            // and a case that plays nothing would fail.
            star->dismissViewControllerAnimatedCompletion(false);
            UIViewController::finishRunningTransitions();
        }
        dismissAlerts();
    }
}

// Works through the conditions in turn: signed out, then no network or a mobile one without
// consent, then Wi-Fi, then mobile with consent. The queue must stay empty until the Wi-Fi call.
TEST_F(StarTest, DownloadAllQueuesEachVideoOnceAndSkipsWebPages) {
    auto star = openStar("106");
    auto manager = DownloadManager::sharedDownloadManager();
    // Of these five, w is a web page, the second a repeats the first and done is already finished,
    // so a and b remain, in that order.
    star->arrayList() = Value::array({item("a", 1), item("w", 2), item("a", 1), item("done", 1), item("b", 3)});
    DownloadManager::DownDic finished{{"done", std::make_shared<DownloadModel>()}};
    // The finished downloads are stored as a dictionary keyed by video code. It has to be in place
    // before download-all runs, or done would be queued as well.
    Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(finished), "downloadFinish");
    // Asks the manager anew at each call, so every check sees the queue as it is at that moment.
    const auto queued = [&] { return manager->model_array_list(); };

    star->downloadAllVideo();  // signed out
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), "请先登录才能操作哦");
    dismissAlerts();
    EXPECT_TRUE(queued().empty());

    MRUserInfo::sharedMRUserInfo()->setIsAreadyLoggin(true);
    // Having no network and having a mobile one lead to the same question, with the same tag and
    // text.
    for (NetworkStatus status : {NetworkStatus::none(), NetworkStatus::cellular("CTRadioAccessTechnologyLTE")}) {
        setNetwork(status);
        UIAlertView::resetAlertRecords();
        star->downloadAllVideo();
        ASSERT_TRUE(frontAlert());
        EXPECT_EQ(frontAlert()->tag(), 1);
        EXPECT_EQ(frontAlert()->message(), "您现在使用的是移动网络，继续下载可能产生超额流量费用。");
        // Closes the question with button 0, which is no consent, so nothing may have been queued
        // after the loop.
        dismissAlerts();
    }
    EXPECT_TRUE(queued().empty());

    ProgressHUD::resetRecords();
    setNetwork(NetworkStatus::wiFi());
    star->downloadAllVideo();
    ASSERT_EQ(queued().size(), 2u);
    EXPECT_EQ(queued()[0]->videocode(), "a");
    // Downloads take the 4k address, whereas play-all streams the 2k one.
    EXPECT_EQ(queued()[0]->videoUrl(), kVideoRoot + std::string("a-4k.mp4"));
    // Empty for a download begun on Wi-Fi; one begun after agreeing to use the mobile network
    // carries "yes", as the last check shows.
    EXPECT_EQ(queued()[0]->wwanDown(), "");
    EXPECT_EQ(queued()[1]->videocode(), "b");
    EXPECT_EQ(ProgressHUD::shownTexts(), std::vector<std::string>{"开始下载,请在我的下载查看"});

    // Again over the mobile network with consent: all known now, nothing queued.
    setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));
    // The new item is the only one left to queue: a and b are already waiting, done is finished
    // and w is a web page. It therefore lands at index 2.
    star->arrayList().addObject(item("c", 0));
    star->downloadAllVideo();
    frontAlert()->clickButtonAtIndex(1);
    ASSERT_EQ(queued().size(), 3u);
    EXPECT_EQ(queued()[2]->videocode(), "c");
    EXPECT_EQ(queued()[2]->wwanDown(), "yes");
}

// A row's own selection opens the video screen plainly, whatever the kind,
// and tells no one; the row's cell button opens the item by its kind, with
// the page as the detail screen's delegate, and hides the tab bar.
TEST_F(StarTest, RowSelectionOpensTheVideoScreenAndTheCellButtonRoutesByKind) {
    // Has to come before openStar, because the page requests its list as it opens.
    reshapeReply("ColumnInfo", "videolist",
                 R"([{"videocode": "7001", "videoname": "页", "videourl": "http://127.0.0.1:9/p.html", "infotype": 2},
                     {"videocode": "7002", "videoname": "全景", "infotype": 1}])");
    auto star = openStar("106");
    ASSERT_EQ(star->arrayList().count(), 2u);
    auto navigation = star->navigationController();
    ASSERT_TRUE(navigation);
    // The pushed screens hide the tab bar themselves; only the page's own
    // notices count here.
    long hides = 0;
    // The block counts through a reference to hides, so the observer is removed before the test
    // ends.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(kHideTabbarNotification, nullptr,
                                                                           [&](const NSNotification& n) {
                                                                               if (n.object.get() == star.get())
                                                                                   ++hides;
                                                                           });
    // The page tells the tab bar again when it shows after a pop.
    auto back = [&] {
        // The counter is cleared last, after the pop has finished, so the notice the page sends on
        // showing again is not charged to the next step.
        navigation->popViewControllerAnimated(false);
        UIViewController::finishRunningTransitions();
        hides = 0;
    };

    // Row 0 has infotype 2, a web page, so getting the video screen here proves that row selection
    // does not look at the kind.
    star->table_view()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    UIViewController::finishRunningTransitions();
    auto plain = std::dynamic_pointer_cast<VideoViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(plain);
    // The list's records are videos, but the screen receives a column model: videocode becomes its
    // colid and videoname its columnname.
    EXPECT_EQ(plain->columnModel->colid, "7001");
    EXPECT_EQ(plain->columnModel->columnname, "页");
    EXPECT_FALSE(plain->delegate.lock()) << "a like there does not reload the page";
    EXPECT_EQ(hides, 0);
    back();

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // touchEvent finds the item through the sender's tag, so a bare button with the row number
    // stands in for the cell's own.
    button->setTag(0);
    star->touchEvent(button);
    UIViewController::finishRunningTransitions();
    auto viewer = std::dynamic_pointer_cast<interViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title(), "页");
    EXPECT_EQ(viewer->URLStr(), "http://127.0.0.1:9/p.html");
    EXPECT_EQ(hides, 1);
    back();

    // Row 1 has infotype 1 and also opens the video screen, but by the routed way: this time with
    // the page as delegate and one notice sent.
    button->setTag(1);
    star->touchEvent(button);
    UIViewController::finishRunningTransitions();
    auto routed = std::dynamic_pointer_cast<VideoViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(routed);
    EXPECT_EQ(routed->delegate.lock(), star);
    EXPECT_EQ(hides, 1);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    back();
}

// Taps follow on a star that is already followed and has the service refuse. The button is locked
// while the request runs, then released with its state unchanged, and the delegate is not told to
// replace the row.
TEST_F(StarTest, StarRowFollowsOnceAtATimeAndReportsItsRow) {
    bootToTabs();
    struct Recorder : SuperStarCellDelegate {
        std::vector<long> rows;
        void replaceModelAtIndex(long index) override { rows.push_back(index); }
    };
    auto recorder = std::make_shared<Recorder>();
    auto cell = SuperStarTableCell::cellWithWidth(375);
    cell->setTag(3);
    cell->setDelegate(recorder);
    // With isfollow set, the label reads "已关注" and a tap sends CancelFollow.
    cell->setColumnModel(ColumnModel::objectWithKeyValues(Value::dict({{"colid", "101"}, {"isfollow", true}})));
    EXPECT_EQ(cell->guanzhuLabel()->text(), "已关注");
    // Unfollowing is sent whatever the sign-in state; the service wants a user.
    cell->followBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Checked before the reply is let in: the lock is set at the tap itself, so a second tap
    // cannot send a second request.
    EXPECT_FALSE(cell->followBtn()->isUserInteractionEnabled());
    waitForReplies();
    EXPECT_EQ(requestsFor("CancelFollow"), 1);
    EXPECT_TRUE(cell->followBtn()->isUserInteractionEnabled());
    EXPECT_TRUE(cell->followBtn()->isSelected());  // refused: nothing changes
    EXPECT_TRUE(recorder->rows.empty());
}

TEST_F(BrowseScreensTest, SearchShowsPlaceholderPagesAfterReturnOrATag) {
    bootToTabs();
    // Both ways into the results must end in the same state and differ only in the text left in
    // the bar: empty after return, the tag's title after a tag.
    for (bool byTag : {false, true}) {
        SCOPED_TRACE(byTag);
        auto search = push(0, std::make_shared<SearchRootVC>());
        auto bar = search->search_bar();
        EXPECT_TRUE(bar->superview());
        EXPECT_EQ(search->contentType(), 0u);
        EXPECT_TRUE(search->tagView()->superview());
        ASSERT_EQ(search->tagView()->tags().size(), 9u);
        if (byTag) search->tagView()->tags()[2]->sendActionsForControlEvents(UIControlEventTouchUpInside);
        else bar->textFieldShouldReturn(*bar->textField());  // an empty field searches too
        // contentType goes from 0, with the tags on show, to 1, with the results, and the tag view
        // leaves the screen.
        EXPECT_EQ(search->contentType(), 1u);
        EXPECT_EQ(bar->text(), byTag ? "陈屿" : "");
        EXPECT_FALSE(search->tagView()->superview());
        auto pages = search->resultView()->table_view();
        clock_->settle();
        // Page 0 has rows 90 points high and the others 280, so the height shows which kind of row
        // a page uses.
        for (long page : {0L, 3L}) {
            search->resultView()->titleView()->scrollToIndex(page);
            clock_->settle();
            auto table = pages->views()[static_cast<std::size_t>(page)];
            table->layoutIfNeeded();
            EXPECT_EQ(table->numberOfRowsInSection(0), 6);
            EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)).size.height,
                      page == 0 ? 90 : 280);
            EXPECT_TRUE(refreshFooter(table)->isHidden());
        }
        // A swipe to a page the pager settles on selects its title, which
        // stores the page's list as a tap does.
        auto pager = pages->collection_view();
        pager->setContentOffset(CGPointMake(5 * pager->bounds().size.width, 0));
        // Moving the offset from code does not report the end of a swipe, so the test makes that
        // call itself. The offset is five page widths, which must come out as index 5.
        pages->scrollViewDidEndDecelerating(*pager);
        clock_->settle();
        EXPECT_EQ(pages->currentIndex(), 5);
        auto swiped = pages->views()[5];
        swiped->layoutIfNeeded();
        EXPECT_EQ(swiped->numberOfRowsInSection(0), 6);
        EXPECT_EQ(swiped->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)).size.height, 280);
        tab(0)->popViewControllerAnimated(false);
        UIViewController::finishRunningTransitions();
        // The bar was in a view while the screen was up; the pop has to take it out, or it would
        // remain after its screen.
        EXPECT_FALSE(bar->superview());
    }
}

// Each question is a section whose answer is a single row, present only while it is open. Sections
// open and close independently, and the arrow's picture follows their state.
TEST_F(BrowseScreensTest, HelpOpensAndClosesEachAnswer) {
    bootToTabs();
    auto help = push(0, std::make_shared<CommomViewController>());
    auto table = help->tableVC();
    ASSERT_EQ(table->numberOfSections(), 5);
    EXPECT_EQ(help->ary_data()[0].Qtitle, "如何观看VR视频？");
    // The header's button carries the section number plus 500, so section 1 is found under tag
    // 501. A failed ASSERT in here leaves only the lambda, and the test itself goes on.
    auto tapHeader = [&](long section) {
        table->layoutIfNeeded();
        auto header = table->headerViewForSection(section);
        ASSERT_TRUE(header);
        auto button = std::dynamic_pointer_cast<UIButton>(header->viewWithTag(section + 500));
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        clock_->settle();
    };
    // Looks the header up again at each call, after layout, so it reads the arrow as it is now.
    // The arrow is the header's first subview; if that is no image view, the result is null.
    auto arrowOf = [&](long section) {
        table->layoutIfNeeded();
        auto arrow = std::dynamic_pointer_cast<UIImageView>(table->headerViewForSection(section)->subviews()[0]);
        return arrow ? arrow->image() : nullptr;
    };
    EXPECT_EQ(arrowOf(0), UIImage::imageNamed("expand_img"));
    tapHeader(0);
    tapHeader(1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);
    EXPECT_EQ(arrowOf(0), UIImage::imageNamed("expand_img_up"));
    table->layoutIfNeeded();
    // The arguments are row, then section: this is the one answer row of the second question.
    auto answer = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 1));
    ASSERT_TRUE(answer);
    auto label = std::dynamic_pointer_cast<UILabel>(answer->contentView()->viewWithTag(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), help->ary_data()[1].Acontent);
    EXPECT_EQ(label->numberOfLines(), 1);
    // A second tap on the same header closes it, while the answer in section 1 stays open.
    tapHeader(0);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(arrowOf(0), UIImage::imageNamed("expand_img"));

    // A reply with an empty list shows no questions.
    reshapeReply("AppHelper", "Aqlist", "[]");
    // A new screen is needed, since the first one has already loaded its questions from the
    // earlier reply.
    auto empty = push(0, std::make_shared<CommomViewController>());
    EXPECT_EQ(empty->tableVC()->numberOfSections(), 0);
}

}  // namespace
