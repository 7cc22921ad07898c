// The media screens on a 375 x 667 screen against the stand-in service,
// each written as build/screens/<screen>.png (or into VELORA_SCREENS_DIR).
#include "app/browse/ItemRouting.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/download/screens/DownloadTableCell.h"
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/DownButton.h"
#include "app/media/screens/PlayerViewController.h"
#include "app/media/screens/SimplePlayerViewController.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/Video.h"
#include "app/media/screens/VideoViewController.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/media/uikit/AVPlayerLayer.h"
#include "tests/app/browse/BrowseFixture.h"
#include "tests/app/media/screens/ContentScreensFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Video 1001, the one the 360-degree players play, as an equirectangular
// grid beside the content item's video: made once for the program.
void makeSphereVideo(const std::filesystem::path& folder) {
    static const bool made = [&] {
        TestVideoSpec spec;
        spec.width = 1024;
        spec.height = 512;
        spec.framesPerSecond = 5;  // each new frame is drawn at full screen size
        std::string error;
        const bool ok = makeEquirectangularTestVideo((folder / "1001-sd.mp4").string(), spec, &error, true);
        if (!ok) ADD_FAILURE() << error;
        return ok;
    }();
    (void)made;
}

class MediaShots : public browsetest::BrowseTest {
protected:
    void SetUp() override {
        mediaDir_ = contenttest::ContentVideos::shared().folder;  // the content item's video
        makeSphereVideo(mediaDir_);
        BrowseTest::SetUp();
        OrientationsManeger::getInstance()->setOrientation(false);  // a player shot leaves it on
        UIDevice::currentDevice()->reset();                         // and the device and screen turned
        UIScreen::mainScreen()->setLandscape(false);
        bootToTabs();
    }
    static std::filesystem::path folder() {
        const char* dir = std::getenv("VELORA_SCREENS_DIR");
        return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
    }
    // The application's window; with everyWindow, the whole screen (an
    // alert shows in a window of its own).
    void shoot(const std::string& name, bool everyWindow = false) {
        clock_->advance(2);
        waitForReplies();
        UIViewController::finishRunningTransitions();
        std::filesystem::create_directories(folder());
        const std::string path = (folder() / (name + ".png")).string();
        std::string error;
        ASSERT_TRUE(everyWindow ? snapshotScreenToPNG(path, &error)
                                : snapshotWindowToPNG(delegate_->window(), path, &error))
            << error;
        std::printf("screen %s\n", path.c_str());
    }
    // The finished list over the unfinished one, of three records.
    std::shared_ptr<DownLoadVC> openFinishedDownloads() {
        auto records = downloadRecords(3);
        DownloadManager::DownDic finished;
        for (const auto& record : records) finished.emplace_back(record->videocode(), record);
        Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(finished), "downloadFinish");
        tab(0)->pushViewControllerAnimated(std::make_shared<DownSingleController>(), false);
        UIViewController::finishRunningTransitions();
        auto list = std::make_shared<DownLoadVC>();
        tab(0)->pushViewControllerAnimated(list, false);
        UIViewController::finishRunningTransitions();
        return list;
    }
    // Download records of the first recommended videos, with their covers.
    std::vector<std::shared_ptr<DownloadModel>> downloadRecords(std::size_t count) {
        std::vector<std::shared_ptr<DownloadModel>> records;
        const auto& items = recommend()->arrayList();
        for (std::size_t i = 0; i < count && i < items.size(); ++i) {
            auto record = std::make_shared<DownloadModel>();
            record->setVideoName(items[i]->videoname);
            record->setVideoimg(items[i]->videoimg);
            record->setVideocode(std::to_string(i + 1));
            record->setVideoUrl("http://127.0.0.1:1/videos/" + std::to_string(i + 1) + ".mp4");
            record->setTotal("182.4");
            records.push_back(std::move(record));
        }
        return records;
    }
    std::shared_ptr<VideoViewController> openDetail() {
        auto list = recommend();
        auto screen =
            std::dynamic_pointer_cast<VideoViewController>(openRecommendItem(list, nullptr, list->arrayList()[0]));
        UIViewController::finishRunningTransitions();
        waitForReplies();
        return screen;
    }
    // Content item 1003 playing inline on Wi-Fi, a frame of its video in
    // the player layer and the bar brought back into sight.
    std::shared_ptr<DWContentPlayerViewController> openPlayingContent() {
        auto item = std::make_shared<RecommendModel>();
        item->videocode = "1003";
        item->videoimg = service_->root() + "images/video-1003.jpg";
        auto screen = std::make_shared<DWContentPlayerViewController>();
        screen->recommendModel = item;
        push(0, screen);
        UIViewController::finishRunningTransitions();
        waitForReplies();
        EXPECT_TRUE(runUntil(
            [&] { return screen->layer() && screen->layer()->isReadyForDisplay() && screen->currentTime() > 1; }, 10))
            << "no frame of the video";
        screen->btnPlayAction();  // pause, so the frame shot is the one shown
        screen->tapAction();      // the bar into sight
        return screen;
    }
};

TEST_F(MediaShots, VideoDetailWithComments) {
    ASSERT_TRUE(openDetail());
    shoot("video-detail");
}

TEST_F(MediaShots, VRPlayer) {
    auto screen = openDetail();
    ASSERT_TRUE(screen);
    screen->playEvent();
    UIViewController::finishRunningTransitions();
    clock_->settle();
    shoot("vr-player");
}

TEST_F(MediaShots, QualityPanel) {
    auto screen = openDetail();
    ASSERT_TRUE(screen);
    DownButton::buttonWithFile(screen->videoModel())->downloadVideo();
    shoot("quality-panel");
}

TEST_F(MediaShots, PanoramaPlayer) {
    Video::getInstance()->setUrl(service_->root() + "videos/1001-sd.mp4");
    auto player = std::make_shared<SimplePlayerViewController>();
    delegate_->tabbarVC()->presentViewControllerAnimatedCompletion(player, false);
    UIViewController::finishRunningTransitions();
    clock_->settle();
    player->showControls();  // as a tap on the picture shows them
    shoot("panorama-player");
}

TEST_F(MediaShots, StereoPlayer) {
    Video::getInstance()->setUrl(service_->root() + "videos/1001-sd.mp4");
    // The screen lays itself out as it appears: the user holds the device
    // sideways (for the headset) before it comes.
    OrientationsManeger::getInstance()->setOrientation(true);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    clock_->settle();
    auto player = std::make_shared<PlayerViewController>();
    delegate_->tabbarVC()->presentViewControllerAnimatedCompletion(player, false);
    UIViewController::finishRunningTransitions();
    clock_->settle();
    shoot("stereo-player");
}

TEST_F(MediaShots, UnfinishedDownloads) {
    auto records = downloadRecords(4);
    ASSERT_EQ(records.size(), 4u);
    DownloadManager::sharedDownloadManager()->model_array_list() = records;
    auto list = std::make_shared<DownSingleController>();
    tab(0)->pushViewControllerAnimated(list, false);
    UIViewController::finishRunningTransitions();
    // One running, one waiting for its turn, one paused, one failed.
    auto rowAt = [&](long row) {
        return std::dynamic_pointer_cast<DownloadTableCell>(
            list->table_view()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
    };
    rowAt(1)->speedLabel()->setText(kDownloadRowWaiting);
    NSNotificationCenter::defaultCenter()->postNotificationName(kDownloadTaskStatusChangeNotification, nullptr,
                                                                Value::dict({{"videoID", "1"},
                                                                             {"status", "download"},
                                                                             {"speed", "820KB/s"},
                                                                             {"progress", "0.420000"},
                                                                             {"total", "77M/182M"}}));
    rowAt(3)->speedLabel()->setText(kDownloadRowFailed);
    shoot("download-unfinished");
}

TEST_F(MediaShots, FinishedDownloads) {
    ASSERT_TRUE(openFinishedDownloads());
    shoot("download-finished");
}

// Edit mode: every row marked, the chosen one's mark filled.
TEST_F(MediaShots, FinishedDownloadsEditing) {
    auto list = openFinishedDownloads();
    list->editButtonClicked();
    list->table_view()->selectRowAtIndexPathAnimatedScrollPosition(NSIndexPath::indexPathForRowInSection(1, 0), false,
                                                                   UITableViewScrollPositionNone);
    shoot("download-editing");
}

// Back from the VR player, held sideways: the list and its switch stand upright again.
TEST_F(MediaShots, FinishedDownloadsAfterTheVRPlayer) {
    auto list = openFinishedDownloads();
    list->allSee();
    UIViewController::finishRunningTransitions();
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    clock_->settle();
    auto player = std::dynamic_pointer_cast<VRPlayerViewController>(list->presentedViewController());
    ASSERT_TRUE(player);
    player->back();
    UIViewController::finishRunningTransitions();
    shoot("download-after-vr-player");
}

// The AR entry's question before the pack downloads.
TEST_F(MediaShots, ARPackQuestion) {
    recommend()->downLoadWonder();
    shoot("ar-pack-question", true);
}

TEST_F(MediaShots, ContentDetailWithInlinePlayer) {
    ASSERT_TRUE(openPlayingContent());
    shoot("content-detail");
}

TEST_F(MediaShots, ContentFullScreen) {
    auto screen = openPlayingContent();
    ASSERT_TRUE(screen);
    screen->btnFullSCRAction();
    screen->tapAction();
    shoot("content-fullscreen");
    screen->btnFullSCRAction();  // back to portrait for the next shot
    clock_->settle();
}

TEST_F(MediaShots, PictureSet) {
    auto screen = std::make_shared<DWContentAndPicViewController>();
    screen->infoId = "1008";
    push(0, screen);
    UIViewController::finishRunningTransitions();
    waitForReplies();
    clock_->settle();
    waitForReplies();
    shoot("picture-set");
}

}  // namespace
