// The messages screen and the personal lists against the stand-in service:
// messages checked and deleted, favourites through the edit mode, the play
// history's local removal, the followed stars, and the watch-later archive
// with its order and write-back.
#include "app/account/MessagesScreen.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "app/browse/SuperStar.h"
#include "app/models/ColumnModel.h"
#include "app/account/PersonalLists.h"
#include "app/frame/OrientationsManeger.h"
#include "app/service/Utils.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/net/NetworkStatusSource.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UILabel.h"
#include "tests/app/account/AccountFixture.h"

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

using accounttest::AccountTest;

// Exercises the messages screen and the personal lists as a signed-in user, comparing the rows on
// screen with what the service or the local archive holds. Service data is prepared with direct
// posts or reshaped replies before a screen is pushed, because pushing it runs its first load.
// Taps, swipes and edit-mode calls then change the list, and replies are awaited before results
// are read. Messages and favourites are deleted through the service, a history row goes only from
// the screen, and watch-later entries live in an archive that is checked after the screen closes.
// Rows are addressed by position in section 0, so an index means something else once a row above
// it has gone.
NSIndexPath row(long r) { return NSIndexPath::indexPathForRowInSection(r, 0); }

class ListsTest : public AccountTest {
protected:
    // The application has to be booted before an account can be signed up, so the base set-up runs
    // first. Every test here therefore starts with a session.
    void SetUp() override {
        AccountTest::SetUp();
        signUp("13544445555", "lists-pass");
    }
    // Keeps the order of the records, so comparing two results checks the sequence as well as the
    // contents.
    std::vector<std::string> codesOf(const DownloadRecords& records) {
        std::vector<std::string> codes;
        for (const auto& r : records) codes.push_back(r->videocode());
        return codes;
    }
    // Asks the service directly instead of reading a screen, so a row that vanished only locally
    // would still show up here. It reads page 1 only, through the same parser the list screens
    // share.
    std::vector<std::string> serviceFavourites() {
        const Value reply = post(ServiceActions::MyCollection, Value::dict({{"page", "1"}}));
        return codesOf(VideoRecordList::recordsOfVideoList(reply["videolist"]));
    }
    // Videos of these lists are never served: a closed loopback port.
    static std::shared_ptr<DownloadModel> record(const std::string& code) {
        // Everything is derived from the code, so a second call with the same code gives an equal
        // address. The play-all check relies on this.
        auto m = std::make_shared<DownloadModel>();
        m->setVideocode(code);
        m->setVideoName("video " + code);
        m->setVideoUrl("http://127.0.0.1:9/videos/" + code + ".mp4");
        return m;
    }
    // Watch-later entries as the detail screens' button archives them.
    static Value archived(const std::string& code) { return NSKeyedArchiver::encodeObject(*record(code)); }
};

TEST_F(ListsTest, MessagesCheckedAndDeletedOnTheService) {
    long readMarks = 0;
    // The observer is in place before the push so that it catches a notification posted while the
    // screen loads. It is removed straight afterwards, so the count covers the opening alone.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName("NoNewMessage", nullptr,
                                                                           [&](const NSNotification&) { ++readMarks; });
    auto news = push(std::make_shared<NewsViewController>());
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    // Fatal on a mismatch, because rows 0 to 2 are indexed below.
    ASSERT_EQ(news->arrayList().size(), 3u);
    EXPECT_EQ(readMarks, 1);
    auto table = news->newsTabeleV();

    // Deleting with nothing checked sends an empty "msgid" and removes nothing.
    news->toggleEditing();
    EXPECT_TRUE(news->rigthBtn()->isSelected());
    EXPECT_FALSE(mineNavigation()->isToolbarHidden());
    news->deleteButtonClick();
    waitForReplies();
    // The request does go out with nothing checked, and the service's own list is read as well to
    // show that all three messages survived it.
    EXPECT_EQ(requestsFor("DeleteMsg"), 1);
    EXPECT_EQ(news->arrayList().size(), 3u);
    EXPECT_EQ(post(ServiceActions::MyMessage, Value::dict({{"page", "1"}}))["msglist"].count(), 3u);
    // The checked ids, in row order, with nothing between them.
    EXPECT_EQ(NewsViewController::joinedMessageIds({"7", "9"}), "79");
    EXPECT_EQ(NewsViewController::joinedMessageIds({"12", "34"}), "1234");

    // Off and on again clears the checks.
    table->tapRowAtIndexPath(row(0));
    EXPECT_TRUE(news->itemArray()[0].isChecked);
    // Edit mode has been on since the first toggle, so two more calls leave it on, ready for the
    // taps below, with the check from row 0 gone.
    news->toggleEditing();
    news->toggleEditing();
    for (const Item& item : news->itemArray()) EXPECT_FALSE(item.isChecked);

    // Rows 0 and 2: a failed delete keeps them and their checks.
    table->tapRowAtIndexPath(row(0));
    table->tapRowAtIndexPath(row(2));
    // Row 1 is the one left unchecked. Its id is noted now because after the delete the message
    // moves to index 0.
    const std::string kept = news->arrayList()[1].msgid;
    setFault("DeleteMsg", "wrong-code");
    news->deleteButtonClick();
    waitForReplies();
    EXPECT_EQ(news->arrayList().size(), 3u);
    EXPECT_TRUE(news->itemArray()[0].isChecked && news->itemArray()[2].isChecked);
    resetFaults();
    clock_->advance(2);

    // No rows are tapped again: this retry uses the checks that survived the failed delete.
    news->deleteButtonClick();
    waitForReplies();
    ASSERT_EQ(news->arrayList().size(), 1u);
    EXPECT_EQ(news->arrayList()[0].msgid, kept);
    // The checks must shrink along with the rows. Index 0 was checked before the delete, but now
    // stands for the former row 1, which was not.
    EXPECT_FALSE(news->itemArray()[0].isChecked);
    EXPECT_TRUE(news->rigthBtn()->isSelected());  // edit mode stays
    const Value left = post(ServiceActions::MyMessage, Value::dict({{"page", "1"}}));
    ASSERT_EQ(left["msglist"].count(), 1u);
    EXPECT_EQ(left["msglist"][0]["msgid"].stringValue(), kept);

    // Called twice to show that it selects everything each time and does not toggle; a toggle
    // would leave the row unchecked here.
    news->allSelected();
    news->allSelected();
    EXPECT_TRUE(news->itemArray()[0].isChecked);
    news->deleteButtonClick();
    waitForReplies();
    EXPECT_TRUE(news->arrayList().empty());
    mineNavigation()->popViewControllerAnimated(false);
    settleTransitions();
    EXPECT_TRUE(mineNavigation()->isToolbarHidden());
}

TEST_F(ListsTest, FavouritesEditModeRemovesOnlyWhatTheServiceRemoved) {
    for (const char* code : {"1001", "1002", "1003"})
        post(ServiceActions::Collection, Value::dict({{"videocode", code}}));
    auto favourites = push(std::make_shared<FavoriteVC>());
    ASSERT_EQ(favourites->arrayList().size(), 3u);
    // The order is taken from the screen, so the test does not depend on how the service sorts
    // favourites.
    const std::vector<std::string> listed = codesOf(favourites->arrayList());
    auto table = favourites->table_view();

    favourites->editButtonClicked();
    EXPECT_TRUE(favourites->isEditingList());
    EXPECT_FALSE(mineNavigation()->isToolbarHidden());
    // Unlike the messages screen, this one sends no request when nothing is chosen.
    favourites->deleteEvent();  // nothing chosen
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    // A tap in edit mode chooses a row and a second tap drops it again; the delete button is
    // selected only while the choice is not empty.
    table->tapRowAtIndexPath(row(1));
    EXPECT_TRUE(favourites->deleteBtn()->isSelected());
    table->tapRowAtIndexPath(row(1));
    EXPECT_TRUE(favourites->deleteArray().empty());
    EXPECT_FALSE(favourites->deleteBtn()->isSelected());

    // The rows are chosen out of order on purpose. Removing index 0 first would shift the old row
    // 2 to index 1, so the result below holds only if the right records go, whatever the order of
    // tapping.
    table->tapRowAtIndexPath(row(2));
    table->tapRowAtIndexPath(row(0));
    // A failed request keeps the rows, the edit mode and the choice, so the next delete works
    // without new taps.
    setFault("CancelCollection", "status-500");
    favourites->deleteEvent();
    waitForReplies();
    EXPECT_EQ(favourites->arrayList().size(), 3u);
    EXPECT_TRUE(favourites->isEditingList());
    resetFaults();
    clock_->advance(2);

    favourites->deleteEvent();
    waitForReplies();
    EXPECT_EQ(codesOf(favourites->arrayList()), std::vector<std::string>{listed[1]});
    // A successful delete ends the edit mode here, whereas the messages screen stays in it.
    EXPECT_FALSE(favourites->isEditingList());
    EXPECT_TRUE(mineNavigation()->isToolbarHidden());
    EXPECT_EQ(serviceFavourites(), std::vector<std::string>{listed[1]});

    // A swipe asks the service first as well.
    swipeDelete(table, row(0));
    waitForReplies();
    EXPECT_TRUE(favourites->arrayList().empty());
    EXPECT_TRUE(serviceFavourites().empty());

    // Leaving while editing hides the toolbar.
    favourites->editButtonClicked();
    mineNavigation()->popViewControllerAnimated(false);
    settleTransitions();
    EXPECT_TRUE(mineNavigation()->isToolbarHidden());
}

// "全部删除" on an empty list still asks the service, with no codes, and
// leaves the edit mode.
TEST_F(ListsTest, FavouritesDeleteAllOnAnEmptyListStillAsksTheService) {
    auto favourites = push(std::make_shared<FavoriteVC>());
    ASSERT_TRUE(favourites->arrayList().empty());
    EXPECT_EQ(FavoriteVC::joinedVideoCodes({}), "");
    favourites->editButtonClicked();
    ASSERT_FALSE(mineNavigation()->isToolbarHidden());
    favourites->deleteAll();
    // Counted before the replies are awaited, while the request is still under way.
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 1u);
    waitForReplies();
    EXPECT_FALSE(favourites->isEditingList());
    EXPECT_TRUE(mineNavigation()->isToolbarHidden());
    EXPECT_TRUE(favourites->arrayList().empty());
}

// Only the dictionaries of "videolist" make rows, and a list of the wrong
// kind leaves the rows shown, on both lists that share the reading.
TEST_F(ListsTest, FavouritesAndHistoryRowsComeOnlyFromVideoDictionaries) {
    // A number, a string, a null, an array and one dictionary: five elements, of which only the
    // last may become a row.
    const std::string mixed = R"([1, "x", null, [], {"videocode": "1001", "videoname": "one"}])";
    for (const char* action : {"MyCollection", "MyPlay"}) {
        SCOPED_TRACE(action);
        // Set before the push, since the first load happens as the screen opens.
        reshapeReply(action, "videolist", mixed);
        std::shared_ptr<VideoRecordList> screen;
        if (std::string(action) == "MyCollection") screen = push(std::make_shared<FavoriteVC>());
        else screen = push(std::make_shared<HostoryVC>());
        ASSERT_EQ(codesOf(screen->arrayList()), std::vector<std::string>{"1001"});
        EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 1);

        // The inner quotes belong to the JSON, so the list arrives as a string. The pull must
        // still end its refreshing state, although the rows stay as they were.
        reshapeReply(action, "videolist", R"("oops")");
        refreshHeader(screen->table_view())->beginRefreshing();  // a pull
        waitForReplies();
        EXPECT_FALSE(refreshHeader(screen->table_view())->isRefreshing());
        EXPECT_EQ(codesOf(screen->arrayList()), std::vector<std::string>{"1001"});
        resetFaults();
        mineNavigation()->popToRootViewControllerAnimated(false);
        settleTransitions();
    }
}

// A success reply that carries no list has nothing in it: the table empties,
// where a list of the wrong kind (above) leaves the rows shown.
TEST_F(ListsTest, ASuccessReplyWithoutItsListEmptiesTheTable) {
    struct Case {
        const char* action;
        const char* key;
        const char* list;
        // Each case gives back just its table, because the followed stars are held in another kind
        // of list than the video records. The row count is then read the same way for all three.
        std::function<std::shared_ptr<UITableView>()> open;  // pushes the screen, gives its table
    };
    const std::vector<Case> cases = {
        {"MyCollection", "videolist", R"([{"videocode": "1001"}])",
         [this] { return push(std::make_shared<FavoriteVC>())->table_view(); }},
        {"MyPlay", "videolist", R"([{"videocode": "1001"}])",
         [this] { return push(std::make_shared<HostoryVC>())->table_view(); }},
        {"MyFocus", "artistlist", R"([{"artistid": "101", "artistname": "one"}])",
         [this] { return push(std::make_shared<GuanzhuVC>())->table_view(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        reshapeReply(c.action, c.key, c.list);
        const std::shared_ptr<UITableView> table = c.open();
        ASSERT_TRUE(table);
        // One row has to be there first, or the zero after the pull would prove nothing.
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);

        // The key gets a JSON null in an otherwise unchanged reply, and the count goes from 1 to
        // 0.
        reshapeReply(c.action, c.key, "null");
        refreshHeader(table)->beginRefreshing();  // a pull
        waitForReplies();
        EXPECT_FALSE(refreshHeader(table)->isRefreshing());
        EXPECT_EQ(table->numberOfRowsInSection(0), 0);
        resetFaults();
        mineNavigation()->popToRootViewControllerAnimated(false);
        settleTransitions();
    }
}

TEST_F(ListsTest, HistoryRemovesLocallyAndFollowsOpenTheStarPage) {
    // Two reported views are what give this account a play history.
    for (const char* code : {"1001", "1002"}) post(ServiceActions::Views, Value::dict({{"videocode", code}}));
    auto history = push(std::make_shared<HostoryVC>());
    ASSERT_EQ(history->arrayList().size(), 2u);
    swipeDelete(history->table_view(), row(0));
    clock_->settle();
    EXPECT_EQ(history->arrayList().size(), 1u);
    // No request is under way after the swipe, so the service still has the record. The refresh
    // below brings it back: 2 rows, then 1, then 2 again.
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    history->refreshData();
    waitForReplies();
    EXPECT_EQ(history->arrayList().size(), 2u);
    history->table_view()->tapRowAtIndexPath(row(1));
    settleTransitions();
    auto video = std::dynamic_pointer_cast<VideoViewController>(mineNavigation()->topViewController());
    // The cast gives null if another screen is on top, so the pointer is tested before its model
    // is read.
    ASSERT_TRUE(video && video->columnModel);
    EXPECT_EQ(video->columnModel->colid, history->arrayList()[1]->videocode());
    mineNavigation()->popToRootViewControllerAnimated(false);
    settleTransitions();

    post(ServiceActions::Follow, Value::dict({{"artisterid", "101"}}));
    auto follows = push(std::make_shared<GuanzhuVC>());
    ASSERT_EQ(follows->arrayList().count(), 1u);
    auto cell = std::dynamic_pointer_cast<SuperStarTableCell>(follows->table_view()->cellForRowAtIndexPath(row(0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->followBtn()->isHidden());
    EXPECT_EQ(cell->countryLabel()->text(), "来自 : " + follows->arrayList()[0]["district"].stringValue());
    follows->table_view()->tapRowAtIndexPath(row(0));
    settleTransitions();
    auto star = std::dynamic_pointer_cast<SuperStarVC>(mineNavigation()->topViewController());
    ASSERT_TRUE(star);
    EXPECT_EQ(star->columnModel()->colid, "101");
    EXPECT_EQ(star->columnModel()->columnname, follows->arrayList()[0]["artistname"].stringValue());
}

TEST_F(ListsTest, WatchLaterOrderWriteBackAndPlayAll) {
    // Each entry's key is a time in seconds, written as text, and the list shows the highest
    // first. The entries go in as A, C, B, D, while the keys 1700000100, 1700000000, 1 and 0 must
    // give B, A, C, D, so insertion order would not pass.
    Value archive = Value::dict();
    archive.setObjectForKey(archived("A"), "1700000000");
    archive.setObjectForKey(archived("C"), "1");
    archive.setObjectForKey(archived("B"), "1700000100");
    archive.setObjectForKey(archived("D"), "0");
    Utils::saveDataTo(archive, kHoldlookArchiveName);

    auto later = push(std::make_shared<HoldlookVC>());
    EXPECT_EQ(codesOf(later->arrayList()), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(later->tableViewHeightForHeaderInSection(*later->table_view(), 0), 40);

    // B has been downloaded: it plays from its file.
    const std::string folder = DownloadManager::sharedDownloadManager()->zipPath() + "/downLoad";
    // The file must exist before play-all runs, because the addresses are checked for a local copy
    // of each video. Its name is the video code plus ".mp4".
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/B.mp4") << "video";
    // No network: nothing plays and nothing is shown.
    NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::none()));
    later->allSee();
    settleTransitions();
    EXPECT_FALSE(UIAlertView::frontmostAlert());
    EXPECT_FALSE(later->presentedViewController());
    // On a mobile network play-all asks first. Button 0 declines, so no player may appear; the
    // Wi-Fi run that follows starts without a question.
    NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::cellular("LTE")));
    later->allSee();
    ASSERT_TRUE(UIAlertView::frontmostAlert());
    EXPECT_EQ(UIAlertView::frontmostAlert()->tag(), 200);
    EXPECT_EQ(UIAlertView::frontmostAlert()->message(), "您现在使用的是移动网络，继续观看可能产生超额流量费用。");
    answerAlert(0);  // "取消观看"
    EXPECT_FALSE(later->presentedViewController());
    NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi()));
    later->allSee();
    settleTransitions();
    auto player = std::dynamic_pointer_cast<VRPlayerViewController>(later->presentedViewController());
    NetworkReachability::setStatusSource(nullptr);
    ASSERT_TRUE(player);
    // All four entries are queued in list order: B first, from its file, then A with its remote
    // address.
    ASSERT_EQ(player->urlStr_Arr().size(), 4u);
    EXPECT_EQ(player->urlStr_Arr()[0], "file://" + folder + "/B.mp4");
    EXPECT_EQ(player->urlStr_Arr()[1], record("A")->videoUrl());
    player->dismissViewControllerAnimatedCompletion(false);
    OrientationsManeger::getInstance()->setOrientation(false);
    settleTransitions();

    // A removed here, E added from a detail screen meanwhile: both kept right.
    swipeDelete(later->table_view(), row(1));
    clock_->settle();
    // E is put into the archive while the screen is open and does not know of it. Writing back
    // only the screen's own rows on closing would lose E, so the close has to keep entries it
    // never loaded.
    Value now = Utils::loadDataFrom(kHoldlookArchiveName);
    now.setObjectForKey(archived("E"), "1700000200");
    Utils::saveDataTo(now, kHoldlookArchiveName);
    tap(later->closeBtn());
    settleTransitions();
    EXPECT_NE(mineNavigation()->topViewController(), later);

    // A new screen has to read the archive again, so this order shows what was really stored: E
    // has the highest key and comes first, and A is gone.
    later = push(std::make_shared<HoldlookVC>());
    EXPECT_EQ(codesOf(later->arrayList()), (std::vector<std::string>{"E", "B", "C", "D"}));
    later->editButtonClicked();
    later->deleteAll();
    // Checked without waiting for any reply, as this list is emptied locally. With no rows left,
    // the header height drops from 40 to 0.
    EXPECT_TRUE(later->arrayList().empty());
    EXPECT_EQ(later->tableViewHeightForHeaderInSection(*later->table_view(), 0), 0);
    tap(later->closeBtn());
    settleTransitions();
    const Value written = Utils::loadDataFrom(kHoldlookArchiveName);
    // Clearing the list must leave an empty dictionary in the archive, not a missing or null
    // value, and the removal of all four entries must have been written.
    EXPECT_TRUE(written.isDictionary());
    EXPECT_EQ(written.count(), 0u);
}

}  // namespace
