// The stereo and the simple panorama players on a generated video served by
// the stand-in service, on the virtual clock.
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/PlayerViewController.h"
#include "app/media/screens/SimplePlayerViewController.h"
#include "app/media/screens/Video.h"
#include "platform/simulator/DeviceInput.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "tests/app/browse/BrowseFixture.h"
#include "tests/app/media/screens/ScreenVideos.h"

#include <gtest/gtest.h>

namespace {

using mediascreenstest::ScreenVideos;

// Drives the stereo player and the simple panorama player through their own action methods and
// checks the state that views, bars and buttons show afterwards. The video address travels through
// the shared Video instance, so it has to be set before a player is presented. SetUp puts a
// default address there, and present lays the player over the tab bar controller and returns once
// it has settled. From then on playback and timers move with the virtual clock, which the tests
// push on with runUntil or advance.
class PlayerScreensTest : public browsetest::BrowseTest {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so the folder is already chosen when the base fixture runs.
        mediaDir_ = ScreenVideos::shared().folder;
        BrowseTest::SetUp();
        bootToTabs();
        // Needs service_, so it comes after the base SetUp.
        Video::getInstance()->setUrl(service_->root() + "videos/1002-sd.mp4");
    }
    // Returns the type it was given, so a test can call the player's own actions without a cast.
    template <typename Screen>
    std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        delegate_->tabbarVC()->presentViewControllerAnimatedCompletion(screen, false);
        UIViewController::finishRunningTransitions();
        clock_->settle();
        return screen;
    }
};

TEST_F(PlayerScreensTest, TheStereoPlayerStartsInVRModeAndTwoTapsHideAndShowBothBars) {
    auto player = present(std::make_shared<PlayerViewController>());
    EXPECT_TRUE(OrientationsManeger::getInstance()->orientation());
    ASSERT_TRUE(player->vrView());
    EXPECT_TRUE(player->vrView()->vrMode());
    EXPECT_TRUE(player->vrButton()->isSelected());
    // The video lasts about 4 seconds, so a maximum above 3.9 shows that the slider has taken on
    // its length.
    ASSERT_TRUE(runUntil([&] { return player->timeSlider()->maximumValue() > 3.9f; }, 5));  // ready: it plays
    EXPECT_FALSE(player->vrView()->paused());

    // The bars are measured against this height: hidden, the bottom bar starts exactly at the
    // lower edge; shown, 70 above it. In a view 375 high that is 375 and 305.
    const CGFloat height = player->view()->frame().size.height;
    player->tapDetected();
    clock_->advance(0.5);
    clock_->settle();
    EXPECT_TRUE(player->controlsHidden());
    EXPECT_EQ(player->bottomBar()->frame().origin.y, height);
    EXPECT_EQ(player->topBar()->frame().origin.y, -44);
    // If this repeated request flipped the bars, the next tap would hide them and the checks below
    // would fail.
    player->showHideControlBars(true);  // already so: nothing
    player->tapDetected();
    clock_->advance(0.5);
    clock_->settle();
    EXPECT_FALSE(player->controlsHidden());
    EXPECT_EQ(player->bottomBar()->frame().origin.y, height - 70);
    EXPECT_EQ(player->topBar()->frame().origin.y, 0);

    player->controlMode();  // one screen
    EXPECT_FALSE(player->vrView()->vrMode());
    EXPECT_FALSE(player->vrButton()->isSelected());
    // This action flips sensorsDisabled; the second call puts it back.
    player->mute();  // head tracking off
    EXPECT_TRUE(player->vrView()->sensorsDisabled());
    player->mute();
    EXPECT_FALSE(player->vrView()->sensorsDisabled());
    player->playPause();
    EXPECT_TRUE(player->vrView()->paused());
    player->playPause();
    EXPECT_FALSE(player->vrView()->paused());

    // At its end the video starts again.
    ASSERT_TRUE(runUntil([&] { return player->vrView()->currentTime() > 3.5; }, 5));
    // A time under 1 also holds just after the start, so it proves a restart only because the wait
    // before it saw the position pass 3.5.
    ASSERT_TRUE(runUntil([&] { return player->vrView()->currentTime() < 1; }, 2));
    EXPECT_FALSE(player->vrView()->paused());

    player->backEvent();
    // The second call arrives before the closing transition is finished, as with a double press,
    // and must do no harm.
    player->backEvent();
    UIViewController::finishRunningTransitions();
    EXPECT_FALSE(delegate_->tabbarVC()->presentedViewController());
    EXPECT_FALSE(OrientationsManeger::getInstance()->orientation());
}

// The back key on a landscape player runs the player's own back, which lets
// the portrait screens behind it turn the interface upright again.
TEST_F(PlayerScreensTest, TheBackKeyClosesALandscapePlayerAndThePortraitScreensStandUprightAgain) {
    // Factories rather than finished players: each one is built in its own round, after the one
    // before it has closed.
    const std::vector<std::function<std::shared_ptr<UIViewController>()>> players = {
        [] { return std::make_shared<PlayerViewController>(); },
        [] { return std::make_shared<SimplePlayerViewController>(); },
    };
    for (const auto& make : players) {
        auto player = present(make());
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
        clock_->settle();
        // Without a real turn to landscape here, the portrait check further down would prove
        // nothing.
        ASSERT_TRUE(UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation()));

        ASSERT_TRUE(goBackOnce());
        UIViewController::finishRunningTransitions();
        clock_->settle();
        EXPECT_FALSE(delegate_->tabbarVC()->presentedViewController());
        EXPECT_FALSE(OrientationsManeger::getInstance()->orientation());
        // The device is still held sideways at this point, so the upright interface comes from
        // closing the player and not from turning the device.
        EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
        // Puts the device upright so that the next round starts like the first.
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
        clock_->settle();
    }
}

TEST_F(PlayerScreensTest, ThePanoramaPlayerPausesResumesStopsAndStartsAgainFromTheBeginning) {
    auto player = present(std::make_shared<SimplePlayerViewController>());
    // Kept because stopButton clears the player's own view and asset; the old pair is still
    // examined after that and compared with the new one.
    auto firstView = player->panoramaView();
    auto firstAsset = player->panoramaAsset();
    ASSERT_TRUE(firstView && firstAsset);
    EXPECT_TRUE(firstView->isRunning());
    EXPECT_EQ(firstView->displayedAsset(), firstAsset);
    EXPECT_EQ(firstView->viewMode(), 3);
    EXPECT_FLOAT_EQ(firstView->aspect(), 16.0f / 9);
    EXPECT_EQ(firstView->fieldOfView(), 75);  // landscape
    EXPECT_TRUE(player->backBtn()->isHidden());

    ASSERT_TRUE(runUntil([&] { return firstAsset->status() == PanoramaAssetStatusPlaying; }, 5));
    EXPECT_TRUE(player->playbutton()->isSelected());
    EXPECT_TRUE(player->slider()->isEnabled());
    EXPECT_NEAR(player->slider()->maximumValue(), 4, 0.1);
    EXPECT_TRUE(player->handle_view()->isHidden());
    ASSERT_TRUE(runUntil([&] { return player->slider()->value() > 0.5f; }, 2));  // the timer follows the video

    // A tap on the picture shows the controls for 5 seconds.
    player->showControls();
    EXPECT_FALSE(player->handle_view()->isHidden());
    EXPECT_FALSE(player->backBtn()->isHidden());
    // A tenth of a second past the 5-second limit.
    clock_->advance(5.1);
    clock_->settle();
    EXPECT_TRUE(player->handle_view()->isHidden());

    // One action with three outcomes: it pauses a playing asset, resumes a paused one, and after
    // stopButton builds a new view and asset.
    player->playButton();  // playing: pauses
    EXPECT_EQ(firstAsset->status(), PanoramaAssetStatusPaused);
    EXPECT_FALSE(player->playbutton()->isSelected());
    player->playButton();  // and resumes
    EXPECT_EQ(firstAsset->status(), PanoramaAssetStatusPlaying);
    EXPECT_TRUE(player->playbutton()->isSelected());

    player->toggleNavigation();
    EXPECT_EQ(firstView->navigationMode(), 1);
    EXPECT_FALSE(player->navbutton()->isSelected());
    // View mode and aspect change together: from mode 3 at 16:9 to mode 0 at 2:1.
    player->toggleView();
    EXPECT_EQ(firstView->viewMode(), 0);
    EXPECT_FLOAT_EQ(firstView->aspect(), 2);

    // At its end it loops.
    ASSERT_TRUE(runUntil([&] { return firstAsset->playbackTime() > 3.5; }, 5));
    // Both conditions count: an asset that had gone back to the start without playing on would not
    // pass.
    ASSERT_TRUE(runUntil(
        [&] { return firstAsset->playbackTime() < 1 && firstAsset->status() == PanoramaAssetStatusPlaying; }, 3));

    // Unlike a pause, this takes the view off the screen, drops view and asset, and resets and
    // disables the slider.
    player->stopButton();
    EXPECT_FALSE(player->panoramaView());
    EXPECT_FALSE(player->panoramaAsset());
    EXPECT_FALSE(firstView->superview());
    EXPECT_FALSE(firstView->isRunning());
    EXPECT_EQ(firstAsset->status(), PanoramaAssetStatusStopped);
    EXPECT_FALSE(player->slider()->isEnabled());
    EXPECT_EQ(player->slider()->value(), 0);

    player->playButton();  // a new view and asset, from the beginning, in the mode chosen before
    ASSERT_TRUE(player->panoramaAsset());
    EXPECT_NE(player->panoramaAsset(), firstAsset);
    EXPECT_NE(player->panoramaView(), firstView);
    // The view is new, so the navigation mode must have been carried over from before the stop.
    EXPECT_EQ(player->panoramaView()->navigationMode(), 1);
    ASSERT_TRUE(runUntil([&] { return player->panoramaAsset()->status() == PanoramaAssetStatusPlaying; }, 5));
    EXPECT_LT(player->panoramaAsset()->playbackTime(), 1);

    player->goBack();
    UIViewController::finishRunningTransitions();
    EXPECT_FALSE(delegate_->tabbarVC()->presentedViewController());
    // The test still holds the player, so the asset is gone because goBack let go of it, not
    // because the player was destroyed.
    EXPECT_FALSE(player->panoramaAsset());
    EXPECT_FALSE(OrientationsManeger::getInstance()->orientation());
}

TEST_F(PlayerScreensTest, APanoramaVideoThatCannotBeOpenedLeavesThePlayerStopped) {
    // Replaces the address from SetUp before the player is built.
    Video::getInstance()->setUrl("");
    auto player = present(std::make_shared<SimplePlayerViewController>());
    EXPECT_FALSE(player->panoramaAsset());
    EXPECT_FALSE(player->panoramaView());
    EXPECT_FALSE(player->playbutton()->isSelected());
    // Closing has to work with neither a view nor an asset to stop.
    player->goBack();
    UIViewController::finishRunningTransitions();
    EXPECT_FALSE(delegate_->tabbarVC()->presentedViewController());
}

}  // namespace
