/*
 * Plays the pattern video over HTTP from a local web service and checks that
 * AVPlayerItemVideoOutput hands out the picture belonging to the item's time. The fixture serves
 * the folder of the test media and builds addresses into it. The playback test makes an item and a
 * player, settles the clock until the item is ready and attaches the output; from there the
 * virtual clock moves the item time, and frameAt turns that time into a frame number.
 */
#include "MediaTestFiles.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItemVideoOutput.h"
#include "tools/service/WebService.h"

#include <filesystem>

namespace {

// The pattern video served by the stand-in web service, read with ranges.
class NetworkVideo : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_MEDIA();
        velora::service::ServiceOptions options;
        // Port 0 lets the system pick a free port, so addresses have to be built from root().
        options.port = 0;
        options.mediaDir = std::filesystem::path(MediaTestFiles::shared().pattern).parent_path();
        service = std::make_unique<velora::service::WebService>(options);
        std::string error;
        ASSERT_TRUE(service->start(error)) << error;
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, and service is null if that was before it
        // was made.
        if (service) service->stop();
    }
    std::shared_ptr<NSURL> url(const std::string& name) const {
        return NSURL::URLWithString(service->root() + "media/" + name);
    }

    std::unique_ptr<velora::service::WebService> service;
};

// Gives the number of the frame the output has for this time, or -1 if it has none; shown is then
// left as it was. It also checks the lock rule: the base address is set between lock and unlock
// and null afterwards.
int frameAt(const std::shared_ptr<AVPlayerItemVideoOutput>& output, CMTime time, double* shown = nullptr) {
    CMTime display = kCMTimeInvalid;
    CVPixelBufferRef buffer = output->copyPixelBufferForItemTimeItemTimeForDisplay(time, &display);
    if (!buffer) return -1;
    if (shown) *shown = CMTimeGetSeconds(display);
    CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    EXPECT_NE(CVPixelBufferGetBaseAddress(buffer), nullptr);
    EXPECT_EQ(CVPixelBufferGetBytesPerRow(buffer) % 4, 0u);
    CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    EXPECT_EQ(CVPixelBufferGetBaseAddress(buffer), nullptr);  // only while locked
    return patternFrameNumber(buffer);
}

TEST_F(NetworkVideo, PlaysThroughTheVideoOutputAtTheItemsTime) {
    VirtualClock clock;
    auto item = AVPlayerItem::playerItemWithURL(url("pattern.mp4"));
    ASSERT_TRUE(item);
    auto player = AVPlayer::playerWithPlayerItem(item);
    clock.settle();
    ASSERT_EQ(item->status(), AVPlayerItemStatusReadyToPlay)
        << (item->error() ? item->error()->localizedFailureReason : "");
    EXPECT_FALSE(item->asset()->URL()->isFileURL());
    auto output = AVPlayerItemVideoOutput::initWithPixelBufferAttributes(
        Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(static_cast<long>(kCVPixelFormatType_32BGRA))}}));
    ASSERT_TRUE(output);
    item->addOutput(output);
    EXPECT_EQ(frameAt(output, item->currentTime()), 0);
    player->play();
    double shown = 0;
    // The item times are 0.5, 0.53, 0.54 and 1.54 s; times 25 that is 12.5, 13.25, 13.5 and 38.5,
    // rounded down. The third step stays within one frame and must get the same picture again.
    struct Step {
        double advance;
        int frame;
    } steps[] = {{0.5, 12}, {0.03, 13}, {0.01, 13}, {1.0, 38}};
    for (const Step& step : steps) {
        clock.advance(step.advance);
        EXPECT_EQ(frameAt(output, item->currentTime(), &shown), step.frame)
            << "at " << CMTimeGetSeconds(item->currentTime());
        EXPECT_LE(shown, CMTimeGetSeconds(item->currentTime()) + 1e-9);  // at or before the item time
    }
    // This time's picture was copied in the last step, so it is no longer new.
    EXPECT_FALSE(output->hasNewPixelBufferForItemTime(item->currentTime()));
    // Seeks in both directions decode afresh from there (ranges on the server).
    player->seekToTime(CMTimeMake(3, 1));
    // The player is still running, but virtual time stands between advances, so the item time is
    // exactly the seek target: 3 s is frame 75.
    EXPECT_EQ(frameAt(output, item->currentTime()), 75);
    player->seekToTime(CMTimeMake(1, 2));
    EXPECT_EQ(frameAt(output, item->currentTime()), 12);
    item->removeOutput(output);
    EXPECT_EQ(frameAt(output, item->currentTime()), -1);
}

TEST_F(NetworkVideo, AddressThatDoesNotExistEndsInTheFailedStatus) {
    VirtualClock clock;
    auto item = AVPlayerItem::playerItemWithURL(url("no-such-video.mp4"));
    ASSERT_TRUE(item);
    clock.settle();
    EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
    ASSERT_NE(item->error(), nullptr);
    EXPECT_NE(item->error()->localizedFailureReason.find("404"), std::string::npos)
        << item->error()->localizedFailureReason;
}

TEST(AVPlayerItemVideoOutput, OnlyBGRAIsOffered) {
    EXPECT_TRUE(AVPlayerItemVideoOutput::initWithPixelBufferAttributes(Value()));
    EXPECT_FALSE(AVPlayerItemVideoOutput::initWithPixelBufferAttributes(
        Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(875704438L)}})));
    auto output = AVPlayerItemVideoOutput::initWithPixelBufferAttributes(Value());
    EXPECT_EQ(output->copyPixelBufferForItemTimeItemTimeForDisplay(kCMTimeZero, nullptr), nullptr);  // no item
}

}  // namespace
