/*
 * Loads assets and player items from good and bad addresses and checks what their key statuses
 * report. Loading is asynchronous: a test starts it, calls settle on a VirtualClock so that the
 * outstanding work finishes, and then reads statuses, tracks or errors. Refusal comes at two
 * points: an unsupported address gives no asset at all, while unplayable media gives an item that
 * fails later.
 */
#include "MediaTestFiles.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVPlayerItem.h"

#include <atomic>
#include <fstream>

namespace {

TEST(AVURLAsset, LoadsItsKeysAsynchronouslyAndDescribesTheVideo) {
    REQUIRE_TEST_MEDIA();
    VirtualClock clock;
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->statusOfValueForKeyError("tracks", nullptr), AVKeyValueStatusUnknown);
    std::atomic<int> completions{0};
    // Two keys share one handler, which runs once for the whole list and not once per key. The
    // counter is atomic, so the count holds on whichever thread the handler runs.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"playable", "tracks"}, [&] { ++completions; });
    clock.settle();
    EXPECT_EQ(completions, 1);
    std::shared_ptr<NSError> error;
    EXPECT_EQ(asset->statusOfValueForKeyError("playable", &error), AVKeyValueStatusLoaded);
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(asset->isPlayable());
    EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 4.0, 0.05);
    auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->naturalSize().width, 160);
    EXPECT_EQ(video[0]->naturalSize().height, 90);
    EXPECT_FLOAT_EQ(video[0]->nominalFrameRate(), 25);
    auto audio = asset->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_NE(audio[0]->trackID(), video[0]->trackID());
    // An unknown key fails by itself and fills in the error, although the asset's real keys have
    // loaded.
    EXPECT_EQ(asset->statusOfValueForKeyError("no-such-key", &error), AVKeyValueStatusFailed);
    EXPECT_NE(error, nullptr);
}

TEST(AVURLAsset, NoAssetForTextsThatAreNotFileOrWebURLs) {
    for (const char* text : {"", "no scheme", "ftp://host/video.mp4", "mailto:someone"}) {
        auto url = NSURL::URLWithString(text);
        EXPECT_EQ(AVURLAsset::URLAssetWithURLOptions(url), nullptr) << text;
    }
    EXPECT_EQ(AVURLAsset::URLAssetWithURLOptions(nullptr), nullptr);
}

// Media that cannot be played: the load fails with an error, and an item of
// it ends in the failed status with that error, on the main queue.
TEST(AVPlayerItem, BadMediaEndsInTheFailedStatusWithAnError) {
    REQUIRE_TEST_MEDIA();
    const auto& files = MediaTestFiles::shared();
    const std::string notMedia = files.folder / "not-media.mp4";
    { std::ofstream(notMedia) << "this is not a video"; }
    const std::string urls[] = {
        "file://" + files.truncated,                       // index lost with the cut
        "file://" + files.folder.path() + "/missing.mp4",  // no such file
        "file://" + notMedia,                              // not a video at all
        "http://127.0.0.1:9/missing.mp4",                  // nothing listens there
    };
    for (const std::string& text : urls) {
        VirtualClock clock;
        auto item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString(text));
        ASSERT_TRUE(item) << text;
        std::vector<long> statuses;
        int marker = 0;
        // The Initial option reports the present value at once, here Unknown; the New option then
        // reports the change to Failed. The list therefore proves the order and also that neither
        // status was reported twice.
        item->addObserverForKeyPath(&marker, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                    nullptr, [&](const std::string&, const Value& change, void*) {
                                        statuses.push_back(change[NSKeyValueChangeNewKey].integerValue());
                                    });
        clock.settle();
        EXPECT_EQ(item->status(), AVPlayerItemStatusFailed) << text;
        ASSERT_NE(item->error(), nullptr) << text;
        EXPECT_FALSE(item->error()->localizedDescription.empty());
        EXPECT_EQ(statuses, (std::vector<long>{AVPlayerItemStatusUnknown, AVPlayerItemStatusFailed})) << text;
        std::shared_ptr<NSError> error;
        EXPECT_EQ(item->asset()->statusOfValueForKeyError("tracks", &error), AVKeyValueStatusFailed);
        EXPECT_NE(error, nullptr);
        // The handler holds a reference to a local of this pass, so it must be removed before that
        // goes. The address of marker is what identifies the observer.
        item->removeObserverForKeyPath(&marker, "status");
    }
}

}  // namespace
