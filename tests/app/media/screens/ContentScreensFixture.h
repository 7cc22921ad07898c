// The content and picture-set screens booted against the stand-in service,
// with the content video 1003 made once per run (4 seconds of numbered
// frames) in the folder the service serves videos from.
#pragma once

#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/DWContentAndPicViewController.h"
#include "app/media/screens/DWContentPlayerViewController.h"
#include "app/media/screens/MusicPlayerManager.h"
#include "app/models/RecommendModel.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "tests/app/browse/BrowseFixture.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace contenttest {

struct ContentVideos {
    TemporaryFolder temporary{"velora-content-videos"};
    std::filesystem::path folder = temporary.path();
    ContentVideos() {
        TestVideoSpec spec;
        spec.seconds = 4;
        std::string error;
        if (!makeTestVideo((folder / "1003-2k.mp4").string(), spec, &error)) ADD_FAILURE() << error;
    }
    static const ContentVideos& shared() {
        static ContentVideos videos;
        return videos;
    }
};

class ContentScreensTest : public browsetest::BrowseTest {
protected:
    void SetUp() override {
        mediaDir_ = ContentVideos::shared().folder;
        // Upright, whatever a player screen of an earlier test turned.
        UIDevice::currentDevice()->reset();
        UIScreen::mainScreen()->setLandscape(false);
        OrientationsManeger::getInstance()->setOrientation(false);
        OrientationsManeger::getInstance()->setIsWebView(false);
        BrowseTest::SetUp();
        bootToTabs();
    }
    void TearDown() override {
        // The shared player outlives the screens: leave it without an item.
        MusicPlayerManager::shareMusicPlayer()->playWithURL("");
        MusicPlayerManager::shareMusicPlayer()->delegate.reset();
        BrowseTest::TearDown();
    }
    // The content item pushed on the recommend tab, its reply in.
    std::shared_ptr<DWContentPlayerViewController> openContent(const std::string& code) {
        auto item = std::make_shared<RecommendModel>();
        item->videocode = code;
        item->videoimg = service_->root() + "images/video-" + code + ".jpg";
        auto screen = std::make_shared<DWContentPlayerViewController>();
        screen->recommendModel = item;
        push(0, screen);
        UIViewController::finishRunningTransitions();
        waitForReplies();
        return screen;
    }
    std::shared_ptr<DWContentAndPicViewController> openPictures(const std::string& code) {
        auto screen = std::make_shared<DWContentAndPicViewController>();
        screen->infoId = code;
        push(0, screen);
        UIViewController::finishRunningTransitions();
        waitForReplies();
        clock_->settle();
        return screen;
    }
    // Plays the content's video until it is ready and has run for a while.
    bool playUntil(const std::shared_ptr<DWContentPlayerViewController>& screen, float seconds) {
        return runUntil([&] { return screen->duration() > 0 && screen->currentTime() >= seconds; }, 10);
    }
};

}  // namespace contenttest
