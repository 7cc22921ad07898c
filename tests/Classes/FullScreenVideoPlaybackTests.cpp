/*
 * Plays full-screen movies over the engine in two ways, through a player view controller and
 * through a movie player's view, under a clock that the tests advance by hand. In both,
 * initAndPlay pauses the engine at once and the player is built at a later clock step. The movie's
 * end, a finished touch, a stop from outside or finish() then takes the movie down and gives the
 * engine back. The tests follow this through the playback object, the window's controller or view
 * tree, and KovexIsPaused. The Start helpers also register the playback as the current one, which
 * is how KovexStopAllFullScreenVideos reaches it.
 */
#include <gtest/gtest.h>

#include "Classes/FullScreenVideoPlayback.h"
#include "ControllerFixture.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/media/AVAudioSession.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/media/TestMedia.h"

#include <cstdint>
#include <vector>

namespace
{
// Holds a one-second movie file together with the temporary folder it lives in. Members are
// initialized in the order they are declared, so folder has to stay above path, which is built
// from folder.path().
struct Movie
{
    TemporaryFolder folder{"velora-movie"};
    std::string path = folder.path() + "/movie.mp4";
    // Empty means the movie was made. Otherwise it holds the reason for the failure, which the
    // tests print when they stop at their first check.
    std::string made;
    Movie()
    {
        TestVideoSpec spec;
        spec.seconds = 1;
        // makeTestVideo may leave its own reason in made. The fallback text covers a failure
        // without one, so that an empty string keeps its meaning of success.
        if (!makeTestVideo(path, spec, &made) && made.empty())
            made = "the movie could not be made";
    }
};

// The local static is built on the first call and reused afterwards. The movie is thus made once
// per run, and a failed attempt is not repeated: later callers find the same reason in made.
const Movie& SharedMovie()
{
    static Movie movie;
    return movie;
}

// Here the movie's controller replaces the window's root controller, so that is what tells whether
// the movie is on screen.
class FullScreenTest : public ControllerTest
{
protected:
    // Returns before the movie's controller exists, so a test has to advance m_Clock before it
    // looks for it. The shared movie must have been made, which the callers check first.
    std::shared_ptr<AVKitVideoPlayback> Start(bool cancelOnTouch)
    {
        auto playback =
            AVKitVideoPlayback::initAndPlay(NSURL::fileURLWithPath(SharedMovie().path), UIColor::blackColor(), true,
                                            AVLayerVideoGravityResize, cancelOnTouch);
        // Makes this playback the one that Current() reports and that a stop from outside
        // finishes.
        AVKitVideoPlayback::SetCurrent(playback);
        return playback;
    }
    bool MovieOnScreen(const std::shared_ptr<AVKitVideoPlayback>& playback)
    {
        // The controller is null before the first clock step and again after the playback
        // finishes. Without this check, a window with no root controller would match the missing
        // one and count as showing the movie.
        return playback->videoViewController() &&
               Controller().window()->rootViewController() == playback->videoViewController();
    }
};
} // namespace

// The clock steps add up against a movie of one second: 0.01 builds the controller, 0.51 is still
// in the middle, and 1.51 is past the end.
TEST_F(FullScreenTest, AMoviePlaysOverTheEngineWhichResumesWhenItEnds)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    // The engine's root controller, which takes the window from the launch
    // splash.
    const auto engineRoot = Controller().rootViewController();
    // Must not be null, or the comparison after the movie's end could pass with nothing in the
    // window.
    ASSERT_TRUE(engineRoot);
    auto playback = Start(false);
    // The pause doesn't wait for the player: it is in force before the clock has moved.
    EXPECT_TRUE(KovexIsPaused());
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback)) << (playback->videoViewController() ? "controller made" : "no controller");
    auto player = playback->videoViewController()->player();
    ASSERT_TRUE(player);
    // A rate of 1.0 is normal speed. The test itself calls no play, so the playback has started
    // the player.
    EXPECT_EQ(player->rate(), 1.0f);
    m_Clock->advance(0.5);
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_TRUE(MovieOnScreen(playback));

    m_Clock->advance(1.0); // past the end
    EXPECT_EQ(Controller().window()->rootViewController(), engineRoot);
    EXPECT_FALSE(KovexIsPaused());
    EXPECT_FALSE(AVKitVideoPlayback::Current());
    // The test still owns the playback here, so the controller is gone because finishing released
    // it and not because the playback was destroyed.
    EXPECT_FALSE(playback->videoViewController());
}

// Calls the cancel view's handlers directly with an empty set of touches and no event, so the
// outcome depends on which handler runs and not on where a touch landed.
TEST_F(FullScreenTest, ATouchEndingOnTheMovieCancelsIt)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    auto playback = Start(true);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback)) << (playback->videoViewController() ? "controller made" : "no controller");
    auto cancel = playback->cancelOnTouchView();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->superview(), playback->videoViewController()->view());
    cancel->touchesCancelled({}, nullptr);
    EXPECT_TRUE(MovieOnScreen(playback)) << "a cancelled touch does nothing";
    cancel->touchesEnded({}, nullptr);
    EXPECT_FALSE(MovieOnScreen(playback));
    // The local pointer keeps the cancel view alive, which lets the test see that finishing took
    // it out of its parent view.
    EXPECT_FALSE(cancel->superview());
    EXPECT_FALSE(KovexIsPaused());
}

// Runs three cases in a row: a stop with nothing playing, a stop of a running movie, and a movie
// whose file does not exist.
TEST_F(FullScreenTest, StoppingFromOutsideFinishesTheCurrentPlaybackOnly)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    KovexStopAllFullScreenVideos(); // none: nothing happens
    EXPECT_FALSE(KovexIsPaused());
    auto playback = Start(false);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback)) << (playback->videoViewController() ? "controller made" : "no controller");
    KovexStopAllFullScreenVideos();
    EXPECT_FALSE(MovieOnScreen(playback));
    EXPECT_FALSE(KovexIsPaused());

    // A movie that cannot load gives the engine back through the error path.
    auto broken = AVKitVideoPlayback::initAndPlay(NSURL::fileURLWithPath(m_App.path() + "/missing.mp4"), nullptr, false,
                                                  "", false);
    // The pause comes before the loading, so even a missing file pauses the engine until the clock
    // step that reports the error. The test doesn't pass this playback to SetCurrent, so the
    // resume below does not depend on a stop from outside.
    EXPECT_TRUE(KovexIsPaused());
    // The error line is printed during the clock step, so the capture has to begin before it.
    // GoogleTest allows one capture of stdout at a time, and GetCapturedStdout ends this one.
    testing::internal::CaptureStdout();
    m_Clock->advance(0.01);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[prepareAsset]Error: "), std::string::npos) << printed;
    EXPECT_FALSE(KovexIsPaused());
}

// The application going inactive ends a movie that plays over the engine.
TEST_F(FullScreenTest, ResigningActiveStopsTheMovie)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    StartAndShowTheEngine();
    auto playback = Start(false);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback)) << (playback->videoViewController() ? "controller made" : "no controller");
    // The captured text is dropped: the capture just keeps what the event prints out of the test's
    // output.
    testing::internal::CaptureStdout();
    App().deliverWillResignActive();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(MovieOnScreen(playback));
    EXPECT_FALSE(AVKitVideoPlayback::Current());
    EXPECT_FALSE(playback->videoViewController());
    testing::internal::CaptureStdout();
    // Pairs the resign with an activation, so the application is active again when the fixture is
    // torn down.
    App().deliverDidBecomeActive();
    testing::internal::GetCapturedStdout();
}

namespace
{
// Here the window keeps its root controller and the movie's view is added below the engine's root
// view, so being on screen is a question of view ancestry.
class MoviePlayerPlaybackTest : public ControllerTest
{
protected:
    // The defaults are the values that the first test below expects to find on the player. As with
    // the other kind, the player does not exist yet when this returns.
    std::shared_ptr<MPVideoPlayback> Start(bool cancelOnTouch, std::int64_t controls = MPMovieControlStyleFullscreen,
                                           std::int64_t scaling = MPMovieScalingModeAspectFill)
    {
        auto playback = MPVideoPlayback::initAndPlay(NSURL::fileURLWithPath(SharedMovie().path), m_Background, controls,
                                                     scaling, cancelOnTouch);
        MPVideoPlayback::SetCurrent(playback);
        return playback;
    }
    const std::shared_ptr<UIView>& EngineRoot() { return Controller().rootView(); }
    // Kept in a member so that a test can compare the color found on the player with the very
    // object it passed in.
    const std::shared_ptr<UIColor> m_Background = UIColor::colorWithWhiteAlpha(0.25, 1);
    // The movie's view is in the engine's root view, itself or inside the
    // cancel view.
    bool MovieOnScreen(const std::shared_ptr<MPVideoPlayback>& playback)
    {
        // moviePlayer() is null before the first clock step and after finishing, so it has to be
        // checked before its view is asked for.
        return playback->moviePlayer() && playback->moviePlayer()->view()->isDescendantOfView(EngineRoot());
    }
    void PostFromThePlayer(const char* name, const std::shared_ptr<MPVideoPlayback>& playback)
    {
        NSNotificationCenter::defaultCenter()->postNotificationName(
            name, std::static_pointer_cast<const void>(playback->moviePlayer()));
    }
};

// Compares without a tolerance: a view that fills its parent has to carry exactly the same four
// numbers.
bool SameRect(CGRect a, CGRect b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}
} // namespace

TEST_F(MoviePlayerPlaybackTest, TheMoviePlaysOverTheEngineViewWhichResumesWhenItEnds)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    // Taken before the start, for the later check that this kind of playback leaves the window's
    // controller in place.
    const auto windowRoot = Controller().window()->rootViewController();
    auto playback = Start(false);
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_FALSE(playback->moviePlayer()) << "the player is built after the caller's call returns";
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback));
    // This copy keeps the player alive after the playback lets go of it, so its final state and
    // its detached view can still be read at the end.
    const auto player = playback->moviePlayer();
    // No cancel view was asked for, so the movie's view hangs directly in the root view.
    EXPECT_EQ(player->view()->superview(), EngineRoot());
    EXPECT_TRUE(SameRect(player->view()->frame(), EngineRoot()->bounds()));
    EXPECT_EQ(player->controlStyle(), MPMovieControlStyleFullscreen);
    EXPECT_EQ(player->scalingMode(), MPMovieScalingModeAspectFill);
    EXPECT_EQ(player->playerLayer()->videoGravity(), AVLayerVideoGravityResizeAspectFill);
    EXPECT_EQ(player->backgroundView()->backgroundColor(), m_Background);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying) << "it starts by itself";
    EXPECT_EQ(Controller().window()->rootViewController(), windowRoot) << "the window keeps its controller";
    m_Clock->advance(0.5);
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_TRUE(MovieOnScreen(playback));

    m_Clock->advance(1.0); // past the end
    EXPECT_FALSE(KovexIsPaused());
    EXPECT_FALSE(MPVideoPlayback::Current());
    EXPECT_FALSE(playback->moviePlayer());
    EXPECT_FALSE(player->view()->superview());
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(player->currentPlaybackTime(), 0.0) << "stopped, back at the start";
}

TEST_F(MoviePlayerPlaybackTest, ControlAndScalingModesReachThePlayerAsGiven)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    // A row pairs the two modes with the layer gravity that the scaling mode has to become: aspect
    // fit, for example, gives AVLayerVideoGravityResizeAspect. Aspect fill, the fourth scaling
    // mode, is covered by the test above.
    const struct
    {
        std::int64_t controls, scaling;
        const char* gravity;
    } cases[] = {
        {MPMovieControlStyleNone, MPMovieScalingModeNone, kCAGravityCenter},
        {MPMovieControlStyleEmbedded, MPMovieScalingModeAspectFit, AVLayerVideoGravityResizeAspect},
        {MPMovieControlStyleFullscreen, MPMovieScalingModeFill, AVLayerVideoGravityResize},
    };
    for (const auto& c : cases)
    {
        // The same checks run for three rows, so a failure message needs the gravity to show which
        // row it came from.
        SCOPED_TRACE(c.gravity);
        auto playback = Start(false, c.controls, c.scaling);
        m_Clock->advance(0.01);
        ASSERT_TRUE(playback->moviePlayer());
        EXPECT_EQ(playback->moviePlayer()->controlStyle(), c.controls);
        EXPECT_EQ(playback->moviePlayer()->scalingMode(), c.scaling);
        EXPECT_EQ(playback->moviePlayer()->playerLayer()->videoGravity(), c.gravity);
        // Ends this playback before the next round starts and registers another one.
        playback->finish();
    }
}

TEST_F(MoviePlayerPlaybackTest, ATouchEndingOnTheMovieCancelsItAndACancelledOneDoesNot)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    // The end of this test ticks the engine and reads its touch count, which calls for a launched
    // engine.
    StartAndShowTheEngine();
    auto playback = Start(true);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback));
    // Both views are fetched before the touches, because the playback drops them when it finishes
    // and their parents are checked after that.
    const auto cancel = playback->cancelOnTouchView();
    const auto movieView = playback->moviePlayer()->view();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->superview(), EngineRoot());
    // With cancelOnTouch the nesting is root view, cancel view, movie view, so the cancel view
    // lies between the engine and the movie.
    EXPECT_EQ(movieView->superview(), cancel);

    auto& window = *Controller().window();
    // The value returned by touchDown names the touch to end, so this line is one complete touch
    // at (100, 100). It goes through the window, not straight to the cancel view.
    window.touchCancel(window.touchDown({100, 100}));
    EXPECT_TRUE(MovieOnScreen(playback)) << "a cancelled touch does nothing";
    EXPECT_TRUE(KovexIsPaused());
    window.touchUp(window.touchDown({100, 100}));
    EXPECT_FALSE(playback->moviePlayer());
    EXPECT_FALSE(cancel->superview());
    EXPECT_FALSE(movieView->superview());
    EXPECT_FALSE(playback->cancelOnTouchView());
    EXPECT_FALSE(MPVideoPlayback::Current());
    EXPECT_FALSE(KovexIsPaused());
    // The touches on the movie were the cancel view's: none is left in the
    // engine's table once it runs again.
    Controller().repaint();
    Controller().repaint();
    EXPECT_EQ(GetActiveTouchCount(), 0u);
}

TEST_F(MoviePlayerPlaybackTest, LeavingFullScreenEndsItButOnlyFromItsOwnPlayer)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    auto playback = Start(false);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback));
    // Plays the same file but is a different object, so the sender is what sets its notifications
    // apart from those of the playback's own player.
    auto other = MPMoviePlayerController::initWithContentURL(NSURL::fileURLWithPath(SharedMovie().path));
    ASSERT_TRUE(other);
    NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerDidExitFullscreenNotification,
                                                                std::static_pointer_cast<const void>(other));
    NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackDidFinishNotification,
                                                                std::static_pointer_cast<const void>(other));
    EXPECT_TRUE(MovieOnScreen(playback)) << "another player's notifications are not this playback's";

    // Full screen has to be entered before it can be left. The second call ends the playback
    // before it returns: no clock step comes between it and the checks.
    playback->moviePlayer()->setFullscreenAnimated(true, false);
    playback->moviePlayer()->setFullscreenAnimated(false, true);
    EXPECT_FALSE(playback->moviePlayer());
    EXPECT_FALSE(KovexIsPaused());
}

// The platform pauses a movie at a change of the audio route, whoever
// posts it; the playback lets it go on.
TEST_F(MoviePlayerPlaybackTest, AnAudioRouteChangePlaysThePausedMovieOn)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    auto playback = Start(false);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback));
    // Pauses by hand, in place of the pause that comes with a route change.
    playback->moviePlayer()->pause();
    ASSERT_EQ(playback->moviePlayer()->playbackState(), MPMoviePlaybackStatePaused);
    // The null sender belongs to no player. A handler tied to the playback's own player, as with
    // the notifications in the test above, would not hear this one.
    NSNotificationCenter::defaultCenter()->postNotificationName(AVAudioSessionRouteChangeNotification,
                                                                static_cast<const void*>(nullptr));
    EXPECT_EQ(playback->moviePlayer()->playbackState(), MPMoviePlaybackStatePlaying);
    playback->finish();
    NSNotificationCenter::defaultCenter()->postNotificationName(AVAudioSessionRouteChangeNotification,
                                                                static_cast<const void*>(nullptr));
    EXPECT_FALSE(playback->moviePlayer()) << "a finished playback hears nothing more";
}

TEST_F(MoviePlayerPlaybackTest, AMovieThatCannotBeMadeLeavesTheEnginePausedUntilFinish)
{
    // A null URL gives no player, so there is nothing that could report an end and nothing to
    // resume the engine after the clock step.
    auto playback =
        MPVideoPlayback::initAndPlay(nullptr, nullptr, MPMovieControlStyleNone, MPMovieScalingModeAspectFit, true);
    // Registering still matters without a player: the stop from outside finishes the current
    // playback, and that is what resumes the engine here.
    MPVideoPlayback::SetCurrent(playback);
    m_Clock->advance(0.01);
    EXPECT_FALSE(playback->moviePlayer());
    EXPECT_FALSE(playback->cancelOnTouchView());
    EXPECT_TRUE(KovexIsPaused());
    KovexStopAllFullScreenVideos();
    EXPECT_FALSE(KovexIsPaused());
    EXPECT_FALSE(MPVideoPlayback::Current());

    // One that is made but cannot be read finishes through the player's end.
    auto broken = MPVideoPlayback::initAndPlay(NSURL::fileURLWithPath(m_App.path() + "/missing.mp4"), nullptr,
                                               MPMovieControlStyleNone, MPMovieScalingModeAspectFit, false);
    MPVideoPlayback::SetCurrent(broken);
    // Within this one step the player is made, fails to read the file and is released again, so no
    // player is left to look at afterwards.
    m_Clock->advance(0.01);
    EXPECT_FALSE(broken->moviePlayer());
    EXPECT_FALSE(MPVideoPlayback::Current());
    EXPECT_FALSE(KovexIsPaused());
}

// Something else resumed the engine while the movie played: finish leaves
// the engine as it is, and so does the destruction that runs it again.
TEST_F(MoviePlayerPlaybackTest, FinishResumesOnlyAPausedEngine)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    StartAndShowTheEngine();
    auto playback = Start(false);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback));
    // Resumes the engine without telling the playback, which is still on screen. The finish below
    // then finds an engine that is already running.
    KovexPause(0);
    ScriptTrace().clear();
    playback->finish();
    EXPECT_FALSE(KovexIsPaused());
    // Pauses again so that the destruction has something to resume. It shows that finish works a
    // second time and lifts a pause that the playback did not set.
    KovexPause(1);
    // The test's pointer has to be the last owner at this point, or the destructor would not run
    // and the engine would remain paused.
    playback.reset(); // the destruction's finish resumes the engine paused now
    EXPECT_FALSE(KovexIsPaused());
}

TEST_F(MoviePlayerPlaybackTest, TheCancelViewAndTheMovieFollowTheEngineViewThroughARotation)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    auto playback = Start(true);
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback));
    const CGRect before = EngineRoot()->bounds();
    // Swaps width and height as a quarter turn does: 375 by 667 would become 667 by 375.
    const CGRect turned{{0, 0}, {before.size.height, before.size.width}};
    EngineRoot()->setBounds(turned);
    // Forces the layout pass now. Without it the subviews' frames could still be the old ones when
    // they are compared.
    EngineRoot()->layoutIfNeeded();
    EXPECT_TRUE(SameRect(playback->cancelOnTouchView()->frame(), turned));
    EXPECT_TRUE(SameRect(playback->moviePlayer()->view()->frame(), turned));
    // Checked apart from the view, because a sublayer does not take on its view's new size by
    // itself: the layout has to set its frame.
    EXPECT_TRUE(SameRect(playback->moviePlayer()->playerLayer()->frame(), turned));
}

TEST_F(MoviePlayerPlaybackTest, StoppingFromOutsideFinishesBothKindsThePlayerViewControllersFirst)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    // Started before the other kind, so the stop order expected below is the reverse of the start
    // order.
    auto movie = Start(true);
    auto avkit = AVKitVideoPlayback::initAndPlay(NSURL::fileURLWithPath(SharedMovie().path), UIColor::blackColor(),
                                                 true, AVLayerVideoGravityResize, true);
    AVKitVideoPlayback::SetCurrent(avkit);
    m_Clock->advance(0.01);
    ASSERT_TRUE(movie->moviePlayer());
    ASSERT_TRUE(avkit->cancelOnTouchView());
    ASSERT_EQ(Controller().window()->rootViewController(), avkit->videoViewController());

    // Taken when the player view controller's movie leaves the window.
    struct Probe : UIView
    {
        using UIView::UIView;
        // Gets one entry when the probe leaves a window, telling whether the movie player's
        // playback was still registered at that moment. The expected {true} means that it left
        // once, before that playback was finished.
        std::vector<bool> movieCurrentWhenLeaving;
        void willMoveToWindow(const std::shared_ptr<UIWindow>& window) override
        {
            // A null window means the view is leaving. Moving into a window is not recorded, so
            // adding the probe below leaves the list empty.
            if (!window)
                movieCurrentWhenLeaving.push_back(MPVideoPlayback::Current() != nullptr);
        }
    };
    auto probe = std::make_shared<Probe>(CGRect{});
    // Inside the cancel view, the probe leaves the window together with the movie controller's
    // view tree.
    avkit->cancelOnTouchView()->addSubview(probe);
    KovexStopAllFullScreenVideos();
    EXPECT_EQ(probe->movieCurrentWhenLeaving, std::vector<bool>{true});
    EXPECT_FALSE(AVKitVideoPlayback::Current());
    EXPECT_FALSE(MPVideoPlayback::Current());
    EXPECT_FALSE(movie->moviePlayer());
    EXPECT_FALSE(avkit->videoViewController());
    EXPECT_EQ(Controller().window()->rootViewController(), Controller().rootViewController());
    EXPECT_FALSE(KovexIsPaused());
}
