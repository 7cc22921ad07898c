// The browsing screens on a 375 x 667 screen against the stand-in service,
// each written as build/screens/<screen>.png (or into VELORA_SCREENS_DIR).
#include "app/browse/CommomViewController.h"
#include "app/browse/ItemRouting.h"
#include "app/browse/SearchRootVC.h"
#include "app/browse/SuperStar.h"
#include "app/browse/WebViewers.h"
#include "app/frame/AppDelegate.h"
#include "app/frame/BaseViewController.h"
#include "Classes/KovexAppController.h"
#include "Classes/UI/KovexView.h"
#include "platform/ar/Session.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "scripts/app/AppAssembly.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AVCaptureDevice.h"
#include "app/frame/KovexLeadView.h"
#include "platform/uikit/SideMenuController.h"
#include "app/models/ColumnModel.h"
#include "app/models/RecommendModel.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/UIImage.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

class ScreenShots : public browsetest::BrowseTest {
protected:
    void SetUp() override {
        BrowseTest::SetUp();
        bootToTabs();
    }
    static std::filesystem::path folder() {
        const char* dir = std::getenv("VELORA_SCREENS_DIR");
        return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
    }
    void shoot(const std::string& name) {
        clock_->advance(2);  // fades and transitions end
        waitForReplies();
        UIViewController::finishRunningTransitions();
        std::filesystem::create_directories(folder());
        const std::string path = (folder() / (name + ".png")).string();
        std::string error;
        ASSERT_TRUE(snapshotWindowToPNG(delegate_->window(), path, &error)) << error;
        std::printf("screen %s\n", path.c_str());
    }
};

TEST_F(ScreenShots, Recommend) { shoot("recommend"); }

TEST_F(ScreenShots, ChannelWithColumns) {
    auto screen = chanel();
    waitForReplies();
    screen->titleView()->scrollToIndex(1);
    waitForReplies();
    shoot("channel");
}

TEST_F(ScreenShots, StarPage) {
    auto star = std::make_shared<SuperStarVC>();
    star->setColumnModel(ColumnModel::objectWithKeyValues(
        Value::dict({{"colid", "101"}, {"columnname", "林夏"}, {"likestotal", "128000"}})));
    push(1, star);
    shoot("star");
}

TEST_F(ScreenShots, SearchWithResults) {
    auto search = push(0, std::make_shared<SearchRootVC>());
    search->search_bar()->setText("林夏");
    search->search_bar()->textFieldShouldReturn(*search->search_bar()->textField());
    search->resultView()->titleView()->scrollToIndex(2);
    shoot("search");
}

TEST_F(ScreenShots, HelpWithOneAnswerOpen) {
    auto help = push(0, std::make_shared<CommomViewController>());
    help->tableVC()->layoutIfNeeded();
    auto header = help->tableVC()->headerViewForSection(1);
    ASSERT_TRUE(header);
    std::dynamic_pointer_cast<UIButton>(header->viewWithTag(501))
        ->sendActionsForControlEvents(UIControlEventTouchUpInside);
    shoot("help");
}

TEST_F(ScreenShots, WebViewer) {
    auto screen = recommend();
    std::shared_ptr<RecommendModel> page;
    for (const auto& model : screen->arrayList())
        if (model->infotype == "2") page = model;
    ASSERT_TRUE(page);
    ASSERT_TRUE(openRecommendItem(screen, screen, page));
    clock_->settle();
    auto viewer = std::dynamic_pointer_cast<interViewController>(tab(0)->viewControllers().back());
    ASSERT_TRUE(viewer);
    // The engine draws on its own thread: wait, in real time, for the page
    // with its pictures loaded and drawn.
    const auto web = viewer->webView();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto drawn = [&] {
        return !web->isLoading() && web->hasDrawnPage() &&
               web->stringByEvaluatingJavaScriptFromString(
                   "document.readyState == 'complete' && Array.from(document.images).every(i => i.naturalWidth > 0)") ==
                   "true";
    };
    while (!drawn() && std::chrono::steady_clock::now() < deadline) clock_->settle();
    ASSERT_TRUE(drawn());
    // The frame with the first picture comes a moment after it has loaded.
    double x = 0, y = 0;
    const std::string centre = web->stringByEvaluatingJavaScriptFromString(
        "var r = document.images[0].getBoundingClientRect(); (r.left + r.width / 2) + ' ' + (r.top + r.height / 2)");
    ASSERT_EQ(std::sscanf(centre.c_str(), "%lf %lf", &x, &y), 2) << centre;
    const auto pictureShown = [&] {
        const auto image = snapshotViewToImage(web, 1);
        const auto pixel = image ? image->pixelAt(static_cast<int>(x), static_cast<int>(y)) : UIImagePixel{};
        return image && (pixel.red < 240 || pixel.green < 240 || pixel.blue < 240);
    };
    while (!pictureShown() && std::chrono::steady_clock::now() < deadline) clock_->settle();
    ASSERT_TRUE(pictureShown());
    shoot("webviewer");
}

TEST_F(ScreenShots, SideMenu) {
    delegate_->sideViewController()->showLeftViewControllerAnimated(false);
    shoot("side-menu");
}

// The first-run guide: its first page, and the last with its way-in button.
TEST_F(ScreenShots, GuideFirstAndLastPage) {
    auto guide = std::make_shared<GuideVC>();
    delegate_->window()->rootViewController()->presentViewControllerAnimatedCompletion(guide, false, nullptr);
    shoot("guide-first");
    guide->scroll_view()->setContentOffset(CGPointMake(2 * UIScreen::mainScreen()->bounds().size.width, 0));
    shoot("guide-last");
}

// The AR/VR entry of the first screen opens the engine's window over the
// application's: the engine's frame on the device's screen once the lead
// view the application puts over it has gone.
TEST_F(ScreenShots, EngineWindow) {
    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    NSUserDefaults::standardUserDefaults()->setBoolForKey(true, kVRFirstKey);
    // As the program does before the engine starts: the scene's scripts.
    AppScripts::RegisterAppAssembly();
    auto entry = std::dynamic_pointer_cast<BaseViewController>(recommend());
    ASSERT_TRUE(entry);
    entry->showKovex();
    auto engineWindow = delegate_->kovexWindow();
    ASSERT_TRUE(engineWindow);
    ASSERT_TRUE(engineWindow->isKeyWindow());
    clock_->advance(2);  // the display link's frames; the lead view goes after 1.5 s
    UIViewController::finishRunningTransitions();
    // The bundle's first level, the AR scene: its splash first, pink at the
    // top of the window.
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(KovexGetEngineView()->layer());
    ASSERT_TRUE(layer);
    EXPECT_GT(layer->presentedFrameCount(), 0u);
    {
        const RGBAImage splash = layer->presentedFrame();
        ASSERT_GT(splash.width, 0);
        const auto top = splash.pixel(splash.width / 2, 2);
        EXPECT_TRUE(std::abs(top[0] - 226) < 20 && std::abs(top[1] - 64) < 20 && std::abs(top[2] - 118) < 20)
            << "the splash's pink top: " << int(top[0]) << " " << int(top[1]) << " " << int(top[2]);
    }
    // The about page follows after four seconds; its start button, at the
    // bottom in the middle, opens the camera view, where the camera's
    // picture (the AR kit's generated camera frames) fills the window,
    // stretched to it.
    clock_->advance(4);
    engineWindow->tap(CGPointMake(187, 640));
    clock_->advance(1);
    const RGBAImage frame = layer->presentedFrame();
    EXPECT_EQ(frame.width, 750);
    std::set<std::array<std::uint8_t, 4>> colours;
    for (int y = 0; y < frame.height; y += 16)
        for (int x = 0; x < frame.width; x += 16) colours.insert(frame.pixel(x, y));
    EXPECT_GE(colours.size(), 6u) << "a scene, not a cleared screen";
    // Near the window's corners (away from the target, and below the scene
    // controller's row of buttons at the top) the picture is the kit
    // camera's latest frame; its backdrop is smooth, so filtering and one
    // frame of lag stay within the tolerance.
    const ar::Image& camera = ar::sharedSession().cameraDevice().latestFrame();
    ASSERT_FALSE(camera.empty()) << "the AR scene's camera took frames";
    int matching = 0, looked = 0;
    for (const auto& [u, v] :
         std::vector<std::pair<double, double>>{{0.05, 0.12}, {0.95, 0.12}, {0.05, 0.95}, {0.95, 0.95}}) {
        const auto p = frame.pixel(int(u * frame.width), int(v * frame.height));
        const uint8_t* c =
            &camera.bgra[(size_t(v * camera.height) * size_t(camera.width) + size_t(u * camera.width)) * 4];
        ++looked;
        matching += std::abs(p[0] - c[2]) < 40 && std::abs(p[1] - c[1]) < 40 && std::abs(p[2] - c[0]) < 40;
    }
    EXPECT_GE(matching, looked - 1) << "the camera's picture fills the window";
    std::filesystem::create_directories(folder());
    const std::string path = (folder() / "engine-window.png").string();
    std::string error;
    ASSERT_TRUE(snapshotWindowToPNG(engineWindow, path, &error)) << error;
    std::printf("screen %s\n", path.c_str());
    // Back to the application, as the engine's way back does: the engine
    // pauses, so the fixture's closing half minute of the clock renders no
    // engine frames (each one a tracked camera frame and a full window).
    delegate_->hideKovexWindow();
    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusNotDetermined);
}
}  // namespace
