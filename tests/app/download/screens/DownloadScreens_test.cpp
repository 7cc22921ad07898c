// The download lists against the real manager and the stand-in service, on
// the virtual clock: row states by the manager's reports, taps, start all,
// the three ways of deleting, and the finished list's playing and deleting.
#include "app/download/DownloadManager.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/download/screens/DownloadTableCell.h"
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/Video.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UISegmentedControl.h"
#include "tests/support/service/ControlClient.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// 98304 bytes for a served video. cutServedFile stops a transfer at half of this, 49152 bytes, and
// the deletion test expects exactly that half on disk, so both have to go on using this constant.
constexpr std::size_t kServedFileSize = 96 * 1024;

// Tests fill the shared manager's list, either directly or through downLoadNewVideo, then push a
// real list screen and drive it with taps and posted reports. What the screens did is read back
// from cell labels, from the saved archives and from files on disk. The virtual clock stands still
// unless a test or helper moves it, so a row can be checked in a passing state such as waiting.
class DownloadScreensTest : public browsetest::BrowseTest {
protected:
    // The order matters: mediaDir_ is set and filled before the base set-up runs, so whatever that
    // starts finds the videos in place. The manager is fetched last, once the application has
    // booted. folder_ is used before the base SetUp, so it has to be usable from construction.
    void SetUp() override {
        mediaDir_ = fs::path(folder_.path()) / "media";
        fs::create_directories(mediaDir_);
        for (const char* name : {"x1", "x2", "x3", "f1"}) {
            std::ofstream out(mediaDir_ / (std::string(name) + ".mp4"), std::ios::binary);
            // The cast wraps the value at a byte: i = 36 gives 255 and i = 37 gives 262, stored as
            // 6. The content therefore varies with position instead of being one repeated byte.
            for (std::size_t i = 0; i < kServedFileSize; ++i) out.put(static_cast<char>(i * 7 + 3));
        }
        BrowseTest::SetUp();
        bootToTabs();
        manager_ = DownloadManager::sharedDownloadManager();
    }
    // Ends the push animation before returning, so the caller gets a list that is already in place
    // and can be tapped at once.
    std::shared_ptr<DownSingleController> openUnfinished() {
        auto screen = push(0, std::make_shared<DownSingleController>());
        UIViewController::finishRunningTransitions();
        return screen;
    }
    // The code doubles as the start time, so items with different codes differ there too. The
    // model is not handed to the manager; the caller puts it into the list, an archive or a
    // download itself.
    static std::shared_ptr<DownloadModel> item(const std::string& code, const std::string& url) {
        auto model = std::make_shared<DownloadModel>();
        model->setVideoName("视频 " + code);
        model->setVideocode(code);
        model->setVideoUrl(url);
        model->setStartTime(code);
        return model;
    }
    // The part after the root has to match the path that cutServedFile sends, or the fault would
    // be set on a different file from the one downloaded.
    std::string served(const std::string& name) { return service_->root() + "videos/" + name + ".mp4"; }
    // Has to run before the download starts, since it tells the service to break off the transfer
    // halfway. A failed assertion in here returns from this helper alone; the calling test goes
    // on.
    void cutServedFile(const std::string& name) {
        httplib::Client http = ControlClient(service_->port());
        const auto result =
            http.Post("/_control/file-fault", httplib::Params{{"path", "videos/" + name + ".mp4"},
                                                              {"kind", "cut"},
                                                              {"bytes", std::to_string(kServedFileSize / 2)}});
        ASSERT_TRUE(result && result->status == 200);
    }
    // Until every request of the manager has ended, within a bound.
    void waitForDownloads() {
        // The limit is in real time. The virtual clock moves 0.05 s a round however long the round
        // takes, so it could not tell how long the test has really been waiting.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (manager_->requestCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            clock_->advance(0.05);
            clock_->settle();
        }
        // The loop also ends when the time runs out, so this check turns a timeout into a failure.
        ASSERT_EQ(manager_->requestCount(), 0u);
    }
    // Gives null for a row that has no cell because it is scrolled out of view, as row 11 of 12 is
    // in the start-all test, and also for a cell of another class.
    static std::shared_ptr<DownloadTableCell> row(const std::shared_ptr<DownloadListScreen>& screen, long index) {
        return std::dynamic_pointer_cast<DownloadTableCell>(
            screen->table_view()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(index, 0)));
    }
    // Rows without a cell are skipped, so the result can be shorter than the row count: with 12
    // items it holds just the rows on screen.
    static std::vector<std::string> speeds(const std::shared_ptr<DownloadListScreen>& screen) {
        std::vector<std::string> texts;
        for (long i = 0; i < screen->table_view()->numberOfRowsInSection(0); ++i)
            if (auto cell = row(screen, i)) texts.push_back(cell->speedLabel()->text());
        return texts;
    }
    // Speaks in the manager's place by posting the notification the rows listen to; no transfer is
    // needed. Values left out travel as empty strings, and a row must not take those over: after
    // the bare pause report in the first test, row 1 still shows 3M/6M.
    static void report(const std::string& code, const std::string& status, const std::string& speed = {},
                       const std::string& progress = {}, const std::string& total = {}) {
        NSNotificationCenter::defaultCenter()->postNotificationName(
            kDownloadTaskStatusChangeNotification, nullptr,
            Value::dict(
                {{"videoID", code}, {"status", status}, {"speed", speed}, {"progress", progress}, {"total", total}}));
    }
    // Does not settle the clock, so a test sees the row's text straight after the tap.
    void tapRow(const std::shared_ptr<DownloadListScreen>& screen, long index) {
        screen->table_view()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(index, 0));
    }
    // A tap on the switch's segment.
    void tapSegment(const std::shared_ptr<DownloadListScreen>& screen, long index) {
        auto segment = screen->segment();
        // The tap below is sent through the segment's window, so a segment that is not in a window
        // has to stop the helper here.
        ASSERT_TRUE(segment && segment->window());
        const CGSize size = segment->bounds().size;
        // Aims at the middle of one of two equal halves. With a width of 175, index 0 gives x =
        // 43.75 and index 1 gives 131.25.
        const CGFloat x = size.width * (static_cast<CGFloat>(index) + 0.5) / 2;
        // Converting to a null view yields window coordinates, which is what the window's tap
        // expects.
        segment->window()->tap(segment->convertPointToView(CGPointMake(x, size.height / 2), nullptr));
        clock_->settle();
        // The switch may push or pop a screen; ending the transition lets callers read
        // topViewController at once.
        UIViewController::finishRunningTransitions();
    }
    // Decodes the saved data afresh on each call, so the checks see what was really stored and not
    // what the manager holds in memory.
    static DownloadManager::DownDic archive(const char* name) {
        return NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom(name));
    }
    static bool archived(const char* name, const std::string& code) {
        // The dictionary is a list of pairs that keeps its order, so finding a key means walking
        // through it.
        for (const auto& [key, model] : archive(name))
            if (key == code) return true;
        return false;
    }

    std::shared_ptr<DownloadManager> manager_;
};

TEST_F(DownloadScreensTest, RowsFollowTheReportsAndATapPausesOrRestarts) {
    // A local port on which the test starts no server, so a request begun by a tap brings no video
    // data; the speeds and totals checked below come from the posted reports.
    const std::string closed = "http://127.0.0.1:1/";
    auto a = item("1", closed + "a.mp4"), b = item("2", closed + "b.mp4"), c = item("3", closed + "c.mp4");
    a->setTotal("12.5");
    b->setCurrent("3");
    b->setTotal("6");
    // Put straight into the list, before the screen opens and without downLoadNewVideo. No request
    // is running, which is why the three rows start out paused.
    manager_->model_array_list() = {a, b, c};
    auto screen = openUnfinished();
    ASSERT_EQ(screen->table_view()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(row(screen, 0)->totalLabel()->text(), "12.5");  // only the total
    EXPECT_EQ(row(screen, 1)->totalLabel()->text(), "3/6");   // done and total
    // Current 3 of total 6 gives 0.5, computed from the stored texts before a report has arrived.
    EXPECT_FLOAT_EQ(row(screen, 1)->progressBar()->progress(), 0.5f);

    // One action and the speed texts expected in the three rows after it. Steps build on each
    // other: a step starts from the state the one before it left, so their order cannot be changed
    // freely.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {"nothing runs yet", [] {}, {"暂停", "暂停", "暂停"}},
        {"a tap restarts a paused row", [&] { tapRow(screen, 2); }, {"暂停", "暂停", "等待"}},
        {"the running one shows its speed, the others pause but the waiting one",
         [&] { report("1", "download", "500KB/s", "0.250000", "3M/12M"); },
         {"500KB/s", "暂停", "等待"}},
        {"a tap on a running row pauses it", [&] { tapRow(screen, 0); }, {"暂停", "暂停", "等待"}},
        {"a tap on a waiting row pauses it", [&] { tapRow(screen, 2); }, {"暂停", "暂停", "暂停"}},
        {"a report of another item leaves it paused",
         [&] { report("2", "download", "1MB/s", "0.5", "3M/6M"); },
         {"暂停", "1MB/s", "暂停"}},
        {"a pause report", [] { report("2", "pause"); }, {"暂停", "暂停", "暂停"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(speeds(screen), step.rows) << step.what;
    }
    // Pausing keeps the last reported figures. Row 0 got "0.250000" and was then paused by a tap,
    // and the later reports for item 2 did not touch it.
    EXPECT_FLOAT_EQ(row(screen, 0)->progressBar()->progress(), 0.25f);
    EXPECT_EQ(row(screen, 0)->totalLabel()->text(), "3M/12M");
    EXPECT_EQ(row(screen, 1)->totalLabel()->text(), "3M/6M");

    // The restart went to the manager, and the tap that followed cancelled it.
    clock_->settle();
    // Lets the cancelled request end, so it does not run on into the tear-down.
    waitForDownloads();
    // Item 3 was placed in memory only, so finding it in the archive shows that the manager has
    // saved its list since, and that a cancelled download stays in it.
    EXPECT_TRUE(archived("download", "3"));
}

TEST_F(DownloadScreensTest, StartAllRestartsOnlyThePausedRowsOnScreen) {
    for (int i = 0; i < 12; ++i)
        manager_->model_array_list().push_back(item(std::to_string(i), "http://127.0.0.1:1/v.mp4"));
    auto screen = openUnfinished();
    const std::size_t visible = screen->table_view()->visibleCells().size();
    // The test needs a waiting row, paused rows beside it and at least one row out of view, hence
    // more than 2 visible cells and fewer than 12.
    ASSERT_GT(visible, 2u);
    ASSERT_LT(visible, 12u);
    EXPECT_FALSE(row(screen, 11));

    tapRow(screen, 1);  // waiting: start all passes it by
    ASSERT_EQ(manager_->requestCount(), 1u);
    screen->allStartEvent();
    // The tap made one request and start all adds one for each other visible row. With 7 rows on
    // screen that is 1 + 6 = 7; restarting rows out of view would give more.
    EXPECT_EQ(manager_->requestCount(), visible);
    EXPECT_EQ(row(screen, 1)->speedLabel()->text(), "等待");

    screen->allPauseEvent();
    waitForDownloads();
    EXPECT_EQ(speeds(screen), std::vector<std::string>(visible, "暂停"));
}

// A deleted unfinished download leaves its partial file, from which a later
// download of the same video resumes (as the manager's tests show).
TEST_F(DownloadScreensTest, DeletingUnfinishedDownloadsKeepsTheirTemporaryFilesForALaterResume) {
    std::vector<std::shared_ptr<DownloadModel>> items;
    for (const char* name : {"x1", "x2", "x3"}) {
        // The fault is set before the download starts, so this transfer breaks off at 49152 bytes.
        cutServedFile(name);
        // "x1" becomes code "1", the key looked up in the archive further down.
        items.push_back(item(std::string(name).substr(1), served(name)));
        manager_->downLoadNewVideo(items.back());
    }
    waitForDownloads();
    // Fixes the starting point: half a file for each item, against which keptWhole compares after
    // each way of deleting.
    for (const auto& model : items) ASSERT_EQ(fs::file_size(manager_->temporaryFilePath(model)), kServedFileSize / 2);
    auto screen = openUnfinished();
    ASSERT_EQ(screen->table_view()->numberOfRowsInSection(0), 3);

    const auto keptWhole = [&](const std::shared_ptr<DownloadModel>& model) {
        std::error_code error;
        // The overload with an error code does not throw when the file is missing, so a lost
        // partial file shows up as false and fails the expectation without ending the test early.
        return fs::file_size(manager_->temporaryFilePath(model), error) == kServedFileSize / 2 && !error;
    };
    // First way, the swipe on a single row. Afterwards items[1] has moved up to row 0, which is
    // why the taps below use index 0 again.
    swipeDelete(screen->table_view(), NSIndexPath::indexPathForRowInSection(0, 0));
    EXPECT_TRUE(keptWhole(items[0]));
    EXPECT_FALSE(archived("download", "1"));
    EXPECT_EQ(manager_->model_array_list().size(), 2u);

    // Second way, the edit mode. While it is on, a tap on a row chooses it or takes the choice
    // back, and the delete button is selected as long as something is chosen.
    tap(screen->rigthBtn());
    EXPECT_TRUE(screen->table_view()->isEditing());
    EXPECT_FALSE(screen->navigationController()->isToolbarHidden());
    EXPECT_FALSE(screen->deleteBtn()->isSelected());
    tapRow(screen, 0);
    EXPECT_TRUE(screen->deleteBtn()->isSelected());
    tapRow(screen, 0);  // chosen and taken back
    EXPECT_FALSE(screen->deleteBtn()->isSelected());
    screen->deleteEvent();  // nothing chosen: nothing goes
    EXPECT_EQ(manager_->model_array_list().size(), 2u);
    tapRow(screen, 0);
    screen->deleteEvent();
    EXPECT_TRUE(keptWhole(items[1]));
    EXPECT_FALSE(archived("download", "2"));
    // A deletion that removed something also leaves edit mode and hides the toolbar again.
    EXPECT_FALSE(screen->isEditingList());
    EXPECT_TRUE(screen->navigationController()->isToolbarHidden());

    // Third way, which needs neither edit mode nor a choice: it is called after edit mode has
    // ended and still empties the list and the archive.
    screen->deleteAll();
    EXPECT_TRUE(keptWhole(items[2]));
    EXPECT_TRUE(archive("download").empty());
    EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 0);
    waitForDownloads();
}

TEST_F(DownloadScreensTest, AFinishedDownloadMovesToTheFinishedListWhichPlaysAndDeletes) {
    auto made =
        std::dynamic_pointer_cast<DownSingleController>(delegate_->downSingleController()->viewControllers().front());
    EXPECT_TRUE(made);  // the delegate's list is the real one

    auto screen = openUnfinished();
    auto finished = item("20", served("f1"));
    manager_->downLoadNewVideo(finished);
    // The test reloads the table itself for the added row; the reload at the finish is left to the
    // screen and is what the next count checks.
    screen->table_view()->reloadData();
    EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 1);
    waitForDownloads();
    EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 0);  // reloaded at the finish
    const std::string file = manager_->downloadedFilePath(finished);
    ASSERT_TRUE(fs::exists(file));

    // Beside it: one whose file was removed outside, and the AR pack.
    auto stored = archive("downloadFinish");
    // An archive entry with no file behind it, so the list has to fall back on the item's network
    // address when playing.
    auto gone = item("3", "http://127.0.0.1:1/gone.mp4");
    stored.emplace_back("3", gone);
    stored.emplace_back(kARResourceVideoCode, item(kARResourceVideoCode, service_->root() + "apps/gs61.zip"));
    // Saved before the finished list opens, so that the list finds these entries. The stored order
    // is 20, then 3, so reading the archive as it stands would not give the order expected below.
    Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(stored), "downloadFinish");

    auto navigation = screen->navigationController();
    tapSegment(screen, 1);
    auto list = std::dynamic_pointer_cast<DownLoadVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    // The switch on the screen left behind goes back to its own segment, so it is right when that
    // screen shows again.
    EXPECT_EQ(screen->segment()->selectedSegmentIndex(), 0);
    // Sorting the keys as text would put "20" before "3"; as numbers, 3 comes first. The AR pack
    // shares this archive but is left out, so three entries make two rows.
    ASSERT_EQ(list->arrayList().size(), 2u);  // keys in numeric order, no AR pack
    EXPECT_EQ(list->arrayList()[0]->videocode(), "3");
    EXPECT_EQ(list->arrayList()[1]->videocode(), "20");
    EXPECT_TRUE(row(list, 0)->speedLabel()->isHidden());
    EXPECT_TRUE(row(list, 0)->progressBar()->isHidden());
    // The header takes 40 points while there is something to play and drops to 0 once the list is
    // empty, as checked after deleteAll.
    EXPECT_EQ(list->table_view()->rectForHeaderInSection(0).size.height, 40);

    list->allSee();
    UIViewController::finishRunningTransitions();
    auto player = std::dynamic_pointer_cast<VRPlayerViewController>(list->presentedViewController());
    ASSERT_TRUE(player);
    const std::string fileURL = NSURL::fileURLWithPath(file)->absoluteString();
    // The playlist keeps the order of the rows. An item whose file exists is played from disk, and
    // one whose file is gone from its network address.
    EXPECT_EQ(player->urlStr_Arr(), (std::vector<std::string>{gone->videoUrl(), fileURL}));
    EXPECT_TRUE(OrientationsManeger::getInstance()->orientation());
    // The player has to be closed before the next tap, or the presented screen checked there could
    // still be this one.
    player->back();
    UIViewController::finishRunningTransitions();

    tapRow(list, 1);
    UIViewController::finishRunningTransitions();
    // A tap on one row hands its address over through the shared Video object, unlike allSee,
    // which gives the player a whole list.
    EXPECT_EQ(Video::getInstance()->url(), fileURL);
    ASSERT_TRUE(std::dynamic_pointer_cast<VRPlayerViewController>(list->presentedViewController()));
    std::dynamic_pointer_cast<VRPlayerViewController>(list->presentedViewController())->back();
    UIViewController::finishRunningTransitions();

    swipeDelete(list->table_view(), NSIndexPath::indexPathForRowInSection(1, 0));
    // Deleting a finished download removes its file too, whereas an unfinished one keeps its
    // partial file.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(archived("downloadFinish", "20"));
    EXPECT_TRUE(archived("downloadFinish", "3"));

    // The one item left has no file on disk, so this also shows that a missing file does not stop
    // the entry from being removed.
    list->deleteAll();
    EXPECT_TRUE(archive("downloadFinish").empty());
    EXPECT_EQ(list->table_view()->rectForHeaderInSection(0).size.height, 0);

    tapSegment(list, 0);
    // The first segment returns to the very screen that was pushed at the start, not to a new one
    // of the same kind.
    EXPECT_EQ(navigation->topViewController(), screen);
}

// The VR player turns the screen sideways; back from it, held sideways
// still, the list stands upright and lays out its switch at the upright width.
TEST_F(DownloadScreensTest, TheFinishedListsSwitchStandsUprightAfterTheVRPlayer) {
    // Nothing is downloaded here: the archive entry is enough for the finished list to show a row
    // and start the player.
    auto finished = item("20", served("f1"));
    DownloadManager::DownDic stored;
    stored.emplace_back("20", finished);
    Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(stored), "downloadFinish");
    auto screen = openUnfinished();
    tapSegment(screen, 1);
    auto list = std::dynamic_pointer_cast<DownLoadVC>(screen->navigationController()->topViewController());
    ASSERT_TRUE(list);
    const CGRect upright = list->segment()->frame();
    // 100 plus half of 175 is 187.5, the middle of a screen 375 points wide.
    EXPECT_EQ(upright, CGRectMake(100, 10, 175, 25));

    list->allSee();
    UIViewController::finishRunningTransitions();
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    clock_->settle();
    // Without this check the test could pass on a screen that had not turned at all.
    ASSERT_TRUE(UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation()));
    auto player = std::dynamic_pointer_cast<VRPlayerViewController>(list->presentedViewController());
    ASSERT_TRUE(player);
    // The device is still held sideways at this point, so the return to portrait has to come from
    // closing the player and not from the device turning.
    player->back();
    UIViewController::finishRunningTransitions();
    clock_->settle();
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    // The switch is fetched again, since the list may have laid out its header anew.
    ASSERT_TRUE(list->segment());
    EXPECT_EQ(list->segment()->frame(), upright);
    // The device object is shared, so it is turned upright again before the test ends.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    clock_->settle();
}

}  // namespace
