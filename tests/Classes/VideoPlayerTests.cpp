/*
 * Drives a VideoPlayer on a virtual clock and checks its state against the events its delegate
 * receives, once with a generated one-second video and once with a text file under a movie's name.
 * Loading only starts the work: readiness or failure is reported when the clock advances, so the
 * checks before and after an advance test different states. The Recorder keeps the events in
 * order, which lets a test compare the whole history at once.
 */
#include <gtest/gtest.h>

#include "Classes/VideoPlayer.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <vector>

namespace
{
struct Recorder : VideoPlayerDelegate
{
    std::vector<std::string> events;
    void onPlayerReady() override { events.push_back("ready"); }
    void onPlayerDidFinishPlayingVideo() override { events.push_back("finished"); }
    // Both strings begin with "error", so the second test can accept a report with or without an
    // error object by its prefix.
    void onPlayerError(const std::shared_ptr<NSError>& error) override
    {
        events.push_back(error ? "error" : "error text");
    }
};
} // namespace

TEST(VideoPlayer, LoadsPlaysToTheEndAndRefusesWhatComesBeforeReady)
{
    TemporaryFolder folder("velora-video-player");
    const std::string silent = folder.path() + "/silent.mp4";
    TestVideoSpec spec;
    spec.seconds = 1;
    // Without a tone the video has no audio track, which is what the later volume call on the
    // ready player relies on.
    spec.tone = false;
    std::string why;
    ASSERT_TRUE(makeTestVideo(silent, spec, &why)) << why;

    VirtualClock clock;
    auto recorder = std::make_shared<Recorder>();
    auto player = VideoPlayer::init();
    player->setDelegate(recorder);
    EXPECT_FALSE(player->loadVideo(nullptr));
    EXPECT_TRUE(player->loadVideo(NSURL::fileURLWithPath(silent)));
    // The clock has not moved since loadVideo, so the player is not ready: playing and setting the
    // volume are refused and the duration reads 0.
    EXPECT_FALSE(player->playVideoPlayer());
    EXPECT_FALSE(player->setAudioVolume(0.5f));
    EXPECT_EQ(player->durationSeconds(), 0.0f);
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(NSURL::fileURLWithPath(silent)));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(NSURL::URLWithString("https://example.com/a.mp4")));

    clock.advance(0.01);
    ASSERT_EQ(recorder->events, (std::vector<std::string>{"ready"}));
    EXPECT_EQ(player->videoSize().width, 160);
    EXPECT_EQ(player->videoSize().height, 90);
    EXPECT_NEAR(player->durationSeconds(), 1.0f, 0.05f);
    EXPECT_TRUE(player->setAudioVolume(0.5f)) << "no audio tracks: an empty mix";
    int played = 0;
    EXPECT_TRUE(player->playToView(
        [&](const std::shared_ptr<AVPlayer>& given)
        {
            // The callback receives the same AVPlayer that player() returns, and the count below
            // shows it has run once by the time playToView returns.
            EXPECT_EQ(given, player->player());
            ++played;
        }));
    EXPECT_EQ(played, 1);
    EXPECT_TRUE(player->isPlaying());
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    player->resume();
    // The clock stood still between pause and resume, so 1.5 seconds is enough to pass the end of
    // the one-second video.
    clock.advance(1.5);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"ready", "finished"}));
    player->unloadPlayer();
    EXPECT_FALSE(player->readyToPlay());
    EXPECT_FALSE(player->player());
    EXPECT_EQ(player->videoSize().width, 0);
}

TEST(VideoPlayer, AFileThatIsNotAMovieIsReportedAndNeverReady)
{
    TemporaryFolder folder("velora-video-player");
    const std::string text = folder.path() + "/notes.mp4";
    FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("not a movie", file);
    std::fclose(file);
    VirtualClock clock;
    auto recorder = std::make_shared<Recorder>();
    auto player = VideoPlayer::init();
    player->setDelegate(recorder);
    ASSERT_TRUE(player->loadVideo(NSURL::fileURLWithPath(text)));
    // The error is printed while the clock advances, so the capture has to begin before that and
    // end after it.
    testing::internal::CaptureStdout();
    clock.advance(0.01);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("[prepareAsset]Error: ", 0), 0u) << printed;
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].rfind("error", 0), 0u);
    EXPECT_FALSE(player->readyToPlay());
}
