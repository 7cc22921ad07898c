// The older movie player over the media layer: it starts by itself once
// prepared, tells of its end, its failure and its leaving full screen with
// itself as the sender, and keeps its picture and background at its view's
// bounds.
#include "MediaTestFiles.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AudioNullSink.h"
#include "platform/media/uikit/MPMoviePlayerController.h"

#include <string>
#include <vector>

namespace {

// Runs the player on a virtual clock, so playback moves on when a test advances it, and gathers
// the two observed notifications in the order they come. The observers name no sender, so the
// tests check the sender themselves.
class MPMoviePlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which then finds no observers and does nothing.
        REQUIRE_TEST_MEDIA();
        // The sink is shared by the whole program, so it is reset before each test to keep an
        // earlier one from affecting it.
        AudioNullSink::shared().reset();
        for (const char* name :
             {MPMoviePlayerPlaybackDidFinishNotification, MPMoviePlayerDidExitFullscreenNotification})
            observers.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const NSNotification& n) { heard.push_back(n); }));
    }
    void TearDown() override {
        // The callbacks capture this fixture, and the default center outlives it; a token left
        // registered would append to a destroyed vector.
        for (const auto& token : observers) NSNotificationCenter::defaultCenter()->removeObserver(token);
    }
    static long reasonOf(const NSNotification& n) {
        return n.userInfo[MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].integerValue();
    }

    // As a fixture member the clock outlives the players, which are locals of the test bodies.
    VirtualClock clock;
    std::vector<NSNotificationCenter::ObserverToken> observers;
    std::vector<NSNotification> heard;
};

TEST_F(MPMoviePlayerControllerTest, PreparedItStartsByItselfAndTellsOfItsEnd) {
    auto player = MPMoviePlayerController::initWithContentURL(fileURL(MediaTestFiles::shared().pattern));
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->shouldAutoplay());
    clock.advance(0.5);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped) << "nothing plays before prepareToPlay";
    player->prepareToPlay();
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
    clock.advance(1.5);
    EXPECT_NEAR(player->currentPlaybackTime(), 1.5, 1e-6);
    EXPECT_TRUE(heard.empty());
    // 1.5 + 3 = 4.5 s runs past the end of the 4 s pattern, and the end must be told exactly once.
    clock.advance(3);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, MPMoviePlayerPlaybackDidFinishNotification);
    EXPECT_EQ(heard[0].object.get(), player.get());
    EXPECT_EQ(reasonOf(heard[0]), MPMovieFinishReasonPlaybackEnded);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
}

TEST_F(MPMoviePlayerControllerTest, WithoutAutoplayItWaitsForPlayAndStopGoesBackToTheStart) {
    auto player = MPMoviePlayerController::initWithContentURL(fileURL(MediaTestFiles::shared().pattern));
    ASSERT_TRUE(player);
    player->setShouldAutoplay(false);
    player->prepareToPlay();
    // Gives preparing time to finish and, with autoplay off, shows that being prepared does not
    // start the movie.
    clock.advance(0.5);
    EXPECT_TRUE(player->isPreparedToPlay());
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    player->play();
    clock.advance(1);
    player->pause();
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePaused);
    // The paused second must not count: one second was played, so the position stays at 1 and not
    // 2.
    clock.advance(1);
    EXPECT_NEAR(player->currentPlaybackTime(), 1, 1e-6);
    player->stop();
    // The position is read after the clock has settled and must be exactly 0. A stop asked for by
    // the caller also posts no finish notification.
    clock.settle();
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(player->currentPlaybackTime(), 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(MPMoviePlayerControllerTest, AMovieThatCannotBeReadEndsWithAnError) {
    EXPECT_FALSE(MPMoviePlayerController::initWithContentURL(nullptr));
    // An unreadable file still gives a player, unlike a null URL. The failure shows up only after
    // prepareToPlay, as a finish notification with the error as its reason.
    auto player = MPMoviePlayerController::initWithContentURL(fileURL(MediaTestFiles::shared().truncated));
    ASSERT_TRUE(player);
    player->prepareToPlay();
    clock.advance(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object.get(), player.get());
    EXPECT_EQ(reasonOf(heard[0]), MPMovieFinishReasonPlaybackError);
    EXPECT_FALSE(heard[0].userInfo["error"].stringValue().empty());
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
}

TEST_F(MPMoviePlayerControllerTest, LeavingFullScreenIsPostedOnce) {
    auto player = MPMoviePlayerController::initWithContentURL(fileURL(MediaTestFiles::shared().pattern));
    ASSERT_TRUE(player);
    player->setFullscreenAnimated(false, false);
    EXPECT_TRUE(heard.empty()) << "it was not in full screen";
    player->setFullscreenAnimated(true, true);
    EXPECT_TRUE(player->isFullscreen());
    player->setFullscreenAnimated(false, true);
    // The clock is not advanced first, so the notification has to be posted within the call, even
    // for an animated exit.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, MPMoviePlayerDidExitFullscreenNotification);
    EXPECT_EQ(heard[0].object.get(), player.get());
}

TEST_F(MPMoviePlayerControllerTest, ScalingModesAreKeptAndShownAndThePictureFillsTheView) {
    auto player = MPMoviePlayerController::initWithContentURL(fileURL(MediaTestFiles::shared().pattern));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->scalingMode(), MPMovieScalingModeAspectFit);
    const struct {
        MPMovieScalingMode mode;
        std::string gravity;
    } cases[] = {
        {MPMovieScalingModeNone, kCAGravityCenter},
        {MPMovieScalingModeAspectFit, AVLayerVideoGravityResizeAspect},
        {MPMovieScalingModeAspectFill, AVLayerVideoGravityResizeAspectFill},
        {MPMovieScalingModeFill, AVLayerVideoGravityResize},
        {static_cast<MPMovieScalingMode>(9), AVLayerVideoGravityResizeAspect},
    };
    // The last case, 9, is none of the modes listed before it: the player gives the value back
    // unchanged, while its layer falls back to aspect fit.
    for (const auto& c : cases) {
        player->setScalingMode(c.mode);
        EXPECT_EQ(player->scalingMode(), c.mode);
        EXPECT_EQ(player->playerLayer()->videoGravity(), c.gravity) << c.mode;
    }
    // The clip is 16:9 and would fit this width at a height of 112.5. Expecting 120 shows that the
    // layer takes the view's whole bounds and leaves the fitting to its gravity.
    player->view()->setFrame({{0, 0}, {200, 120}});
    EXPECT_EQ(player->backgroundView()->frame().size.width, 200);
    EXPECT_EQ(player->backgroundView()->frame().size.height, 120);
    EXPECT_EQ(player->playerLayer()->frame().size.width, 200);
    EXPECT_EQ(player->playerLayer()->frame().size.height, 120);
}

}  // namespace
