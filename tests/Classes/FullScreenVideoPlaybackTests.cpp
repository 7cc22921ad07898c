#include <gtest/gtest.h>

#include "Classes/FullScreenVideoPlayback.h"
#include "ControllerFixture.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "tests/support/media/TestMedia.h"

namespace
{
struct Movie
{
    TemporaryFolder folder{"velora-movie"};
    std::string path = folder.path() + "/movie.mp4";
    std::string made;
    Movie()
    {
        TestVideoSpec spec;
        spec.seconds = 1;
        if (!makeTestVideo(path, spec, &made) && made.empty())
            made = "the movie could not be made";
    }
};

const Movie& SharedMovie()
{
    static Movie movie;
    return movie;
}

class FullScreenTest : public ControllerTest
{
protected:
    std::shared_ptr<AVKitVideoPlayback> Start(bool cancelOnTouch)
    {
        auto playback =
            AVKitVideoPlayback::initAndPlay(NSURL::fileURLWithPath(SharedMovie().path), UIColor::blackColor(), true,
                                            AVLayerVideoGravityResize, cancelOnTouch);
        AVKitVideoPlayback::SetCurrent(playback);
        return playback;
    }
    bool MovieOnScreen(const std::shared_ptr<AVKitVideoPlayback>& playback)
    {
        return playback->videoViewController() &&
               Controller().window()->rootViewController() == playback->videoViewController();
    }
};
} // namespace

TEST_F(FullScreenTest, AMoviePlaysOverTheEngineWhichResumesWhenItEnds)
{
    ASSERT_TRUE(SharedMovie().made.empty()) << SharedMovie().made;
    // The engine's root controller, which takes the window from the launch
    // splash.
    const auto engineRoot = Controller().rootViewController();
    ASSERT_TRUE(engineRoot);
    auto playback = Start(false);
    EXPECT_TRUE(KovexIsPaused());
    m_Clock->advance(0.01);
    ASSERT_TRUE(MovieOnScreen(playback)) << (playback->videoViewController() ? "controller made" : "no controller");
    auto player = playback->videoViewController()->player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->rate(), 1.0f);
    m_Clock->advance(0.5);
    EXPECT_TRUE(KovexIsPaused());
    EXPECT_TRUE(MovieOnScreen(playback));

    m_Clock->advance(1.0); // past the end
    EXPECT_EQ(Controller().window()->rootViewController(), engineRoot);
    EXPECT_FALSE(KovexIsPaused());
    EXPECT_FALSE(AVKitVideoPlayback::Current());
    EXPECT_FALSE(playback->videoViewController());
}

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
    EXPECT_FALSE(cancel->superview());
    EXPECT_FALSE(KovexIsPaused());
}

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
    EXPECT_TRUE(KovexIsPaused());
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
    testing::internal::CaptureStdout();
    App().deliverWillResignActive();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(MovieOnScreen(playback));
    EXPECT_FALSE(AVKitVideoPlayback::Current());
    EXPECT_FALSE(playback->videoViewController());
    testing::internal::CaptureStdout();
    App().deliverDidBecomeActive();
    testing::internal::GetCapturedStdout();
}
