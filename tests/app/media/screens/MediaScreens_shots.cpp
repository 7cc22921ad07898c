// The media screens on a 375 x 667 screen against the stand-in service,
// each written as build/screens/<screen>.png (or into VELORA_SCREENS_DIR).
#include "app/browse/ItemRouting.h"
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/DownButton.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "platform/uikit/Drawing.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class MediaShots : public browsetest::BrowseTest {
protected:
    void SetUp() override {
        BrowseTest::SetUp();
        OrientationsManeger::getInstance()->setOrientation(false);  // a player shot leaves it on
        bootToTabs();
    }
    static std::filesystem::path folder() {
        const char* dir = std::getenv("VELORA_SCREENS_DIR");
        return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
    }
    void shoot(const std::string& name) {
        clock_->advance(2);
        waitForReplies();
        UIViewController::finishRunningTransitions();
        std::filesystem::create_directories(folder());
        const std::string path = (folder() / (name + ".png")).string();
        std::string error;
        ASSERT_TRUE(snapshotWindowToPNG(delegate_->window(), path, &error)) << error;
        std::printf("screen %s\n", path.c_str());
    }
    std::shared_ptr<VideoViewController> openDetail() {
        auto list = recommend();
        auto screen = std::dynamic_pointer_cast<VideoViewController>(openRecommendItem(list, nullptr, list->arrayList()[0]));
        UIViewController::finishRunningTransitions();
        waitForReplies();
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

}  // namespace
