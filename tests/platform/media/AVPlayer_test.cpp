/*
 * Plays the pattern video on a virtual clock and checks the player's time, end notification,
 * seeks, observed keys and sound. Settling the clock lets loading finish and advancing it lets
 * playback run, so positions can be predicted. Sound goes to the shared AudioNullSink, or to a
 * device when setAudioDevice has been given one. Sink, audio session, notification centre and
 * device hook are shared by the process, so the code resets or unregisters what it touches.
 */
#include "MediaTestFiles.h"

#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioNullSink.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class AVPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_MEDIA();
        AudioNullSink::shared().reset();
        item = AVPlayerItem::playerItemWithURL(fileURL(MediaTestFiles::shared().pattern));
        ASSERT_TRUE(item);
        player = AVPlayer::playerWithPlayerItem(item);
        // The null object listens to any sender, and the handler then requires this fixture's
        // item: an end posted by another item fails the test.
        endObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
            AVPlayerItemDidPlayToEndTimeNotification, nullptr, [this](const NSNotification& n) {
                ++ends;
                EXPECT_EQ(n.object.get(), item.get());
            });
    }
    // The handler captures the fixture, so it has to leave the shared centre before the fixture
    // goes.
    void TearDown() override { NSNotificationCenter::defaultCenter()->removeObserver(endObserver); }
    double now() const { return CMTimeGetSeconds(player->currentTime()); }

    // Declared first and so destroyed last, after the player and the item.
    VirtualClock clock;
    std::shared_ptr<AVPlayerItem> item;
    std::shared_ptr<AVPlayer> player;
    NSNotificationCenter::ObserverToken endObserver;
    int ends = 0;
};

TEST_F(AVPlayerTest, PlaysOnTheVirtualClockAndReachesTheEndOnce) {
    player->play();  // before the item is ready: it starts when it is
    EXPECT_EQ(player->rate(), 1);
    clock.settle();
    ASSERT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
    EXPECT_NEAR(CMTimeGetSeconds(item->duration()), 4.0, 0.05);
    EXPECT_DOUBLE_EQ(now(), 0);
    clock.advance(1.5);
    EXPECT_NEAR(now(), 1.5, 1e-6);
    player->pause();
    clock.advance(1.0);
    EXPECT_NEAR(now(), 1.5, 1e-6);  // paused: the clock stands
    player->setRate(1);
    // 2.5 s of the 4 s are left, so playback runs into the end, and the time stops at the duration
    // instead of going on.
    clock.advance(10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0);  // the player pauses at the end
    EXPECT_EQ(player->currentTime(), item->duration());
    player->play();
    clock.advance(2);
    EXPECT_EQ(ends, 1);  // no second end without a seek back
    player->seekToTime(kCMTimeZero);
    player->play();
    clock.advance(5);
    EXPECT_EQ(ends, 2);
}

TEST_F(AVPlayerTest, SeekToWholeSecondsAndReadFromThere) {
    clock.settle();
    player->play();
    clock.advance(0.5);
    // What a caller seeking to 2.7 s at timescale 1 asks for: the nearest second, 3 s.
    player->seekToTime(CMTimeMakeWithSeconds(2.7, 1));
    EXPECT_DOUBLE_EQ(now(), 3.0);
    auto reader = AVAssetReader::assetReaderWithAssetError(item->asset(), nullptr);
    ASSERT_TRUE(reader);
    reader->setTimeRange(CMTimeRangeMake(player->currentTime(), item->duration()));
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
        item->asset()->tracksWithMediaType(AVMediaTypeVideo).at(0), Value());
    reader->addOutput(output);
    ASSERT_TRUE(reader->startReading());
    clock.advance(0.4);
    // The frames up to the player's time, as a frame loop reads them.
    CMSampleBufferRef latest;
    while (CMSampleBufferRef next = output->copyNextSampleBuffer()) {
        latest = next;
        // latest is set before the break, so it is the first frame past the player's time: 3.0 s
        // plus 0.4 s is frame 85, and frame 86 at 3.44 s ends the loop.
        if (CMSampleBufferGetPresentationTimeStamp(next) > player->currentTime()) break;
    }
    ASSERT_TRUE(latest);
    EXPECT_EQ(patternFrameNumber(CMSampleBufferGetImageBuffer(latest)), 86);  // the first after 3.4 s
}

TEST_F(AVPlayerTest, OvertakenSeekCompletesUnfinishedAndOnlyTheLastResumes) {
    clock.settle();
    std::vector<std::pair<int, bool>> completions;
    // Both seeks are requested before the clock settles, so the second overtakes the first. The
    // first handler is still called, with false, so each of the two seeks gets one answer.
    player->seekToTimeCompletionHandler(CMTimeMake(1, 1), [&](bool done) { completions.push_back({1, done}); });
    player->seekToTimeCompletionHandler(CMTimeMake(3, 1), [&](bool done) { completions.push_back({2, done}); });
    clock.settle();
    EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_DOUBLE_EQ(now(), 3.0);
    // Beyond the end it stops at the end.
    player->seekToTime(CMTimeMake(60, 1));
    EXPECT_EQ(player->currentTime(), item->duration());
}

TEST_F(AVPlayerTest, ObservedKeysReportReadinessAndTheCurrentItem) {
    int marker = 0;
    std::vector<std::string> seen;
    // Writes a report as key=value@context. The context pointers are small numbers, 1, 2 and 0 for
    // null, that show which registration a report belongs to.
    auto record = [&](const std::string& key, const Value& change, void* context) {
        seen.push_back(key + "=" + change[NSKeyValueChangeNewKey].description() + "@" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(context)));
    };
    item->addObserverForKeyPath(&marker, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                reinterpret_cast<void*>(1), record);
    player->addObserverForKeyPath(&marker, "currentItem",
                                  NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                  reinterpret_cast<void*>(2), record);
    // Without Initial nothing is reported on adding, so the entry for this key is its change
    // during loading.
    item->addObserverForKeyPath(&marker, "playbackLikelyToKeepUp", NSKeyValueObservingOptionNew, nullptr, record);
    clock.settle();
    player->replaceCurrentItemWithPlayerItem(nullptr);
    // The two initial values come first, in the order of adding. Settling loads the item, which
    // gives status 1 and then the keep-up key; taking the item away reports null. A present item
    // prints as 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"status=0@1", "currentItem=1@2", "status=1@1",
                                              "playbackLikelyToKeepUp=1@0", "currentItem=<null>@2"}));
    item->removeObserverForKeyPath(&marker, "status");
    item->removeObserverForKeyPath(&marker, "playbackLikelyToKeepUp");
    player->removeObserverForKeyPath(&marker, "currentItem");
    EXPECT_EQ(item->observerCount("status"), 0u);
    EXPECT_DOUBLE_EQ(now(), 0);  // no item: time zero
}

TEST_F(AVPlayerTest, AudioReachesTheSinkAtThePlayersAndTheMixsVolume) {
    clock.settle();
    AVAudioSession::sharedInstance().setActiveError(true);
    EXPECT_TRUE(AVAudioSession::sharedInstance().isActive());
    auto track = item->asset()->tracksWithMediaType(AVMediaTypeAudio).at(0);
    auto parameters = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(track);
    parameters->setVolumeAtTime(0.5f, kCMTimeZero);
    parameters->setVolumeAtTime(0.25f, CMTimeMake(2, 1));
    auto mix = AVMutableAudioMix::audioMix();
    mix->setInputParameters({parameters});
    item->setAudioMix(mix);
    player->setVolume(0.8f);
    player->play();
    clock.advance(3.0);
    player->pause();
    const auto writes = AudioNullSink::shared().writes();
    ASSERT_FALSE(writes.empty());
    // About three seconds of sound, none of it ahead of the clock.
    const double frames = static_cast<double>(AudioNullSink::shared().totalFrames());
    EXPECT_NEAR(frames / media_internal::kAudioSampleRate, 3.0, 0.1);
    for (const auto& w : writes) {
        EXPECT_EQ(w.trackID, track->trackID());
        EXPECT_LT(w.itemTime, 3.0);
        const float mixVolume = w.itemTime < 2.0 ? 0.5f : 0.25f;
        // The player's and the mix's volumes multiply: 0.8 x 0.5 = 0.4 before 2 s, and 0.8 x 0.25
        // = 0.2 from there on. A write has one volume, chosen by its itemTime. With 0.4 the peak
        // expected below is 0.125 x 0.707 x 0.4, about 0.035.
        EXPECT_FLOAT_EQ(w.volume, 0.8f * mixVolume);
        if (w.itemTime > 0.2) {
            // The tone's amplitude, panned from mono to both channels (-3 dB).
            EXPECT_NEAR(w.peak, 0.125 * M_SQRT1_2 * w.volume, 0.01 * w.volume);
        }
    }
    AVAudioSession::sharedInstance().reset();
}

TEST_F(AVPlayerTest, WithASoundDeviceTheAudioPlaysThereInsteadOfTheSink) {
    struct Device {
        int opens = 0, rate = 0, channels = 0;
        std::vector<float> samples;
        // Weak, so that this record does not keep the stream open: the writer returned below holds
        // the strong reference, and expiry shows that the writer was destroyed.
        std::weak_ptr<int> stream;
    };
    auto device = std::make_shared<Device>();
    // Called when a stream is opened. The writer it returns gets interleaved stereo, two floats a
    // frame, hence frames * 2.
    setAudioDevice([device](int rate, int channels) -> AudioDeviceWriter {
        ++device->opens;
        device->rate = rate;
        device->channels = channels;
        auto stream = std::make_shared<int>(0);
        device->stream = stream;
        return [device, stream](const float* samples, std::size_t frames) {
            device->samples.insert(device->samples.end(), samples, samples + frames * 2);
        };
    });
    clock.settle();
    player->setVolume(0.5f);
    player->play();
    clock.advance(2.0);
    player->pause();
    // Taking the hook away does not close a stream that is already open, as the check before the
    // release shows.
    setAudioDevice(nullptr);

    EXPECT_EQ(device->opens, 1);
    EXPECT_EQ(device->rate, media_internal::kAudioSampleRate);
    EXPECT_EQ(device->channels, 2);
    EXPECT_TRUE(AudioNullSink::shared().writes().empty());
    // Two seconds of the tone and the lead the device is given, at the
    // player's volume.
    EXPECT_NEAR(static_cast<double>(device->samples.size()) / 2 / media_internal::kAudioSampleRate,
                2.0 + kAudioDeviceLeadSeconds, 0.1);
    float peak = 0;
    // The samples interleave two channels, so starting at index kAudioSampleRate skips the first
    // half second.
    for (std::size_t i = media_internal::kAudioSampleRate; i < device->samples.size(); ++i)
        peak = std::max(peak, std::fabs(device->samples[i]));
    EXPECT_NEAR(peak, 0.125 * M_SQRT1_2 * 0.5, 0.01 * 0.5);
    // The item's stream closes with the item.
    EXPECT_FALSE(device->stream.expired());
    // The player refers to the item too, so both pointers must go before the item and its writer
    // are destroyed.
    player = nullptr;
    item = nullptr;
    EXPECT_TRUE(device->stream.expired());
}

}  // namespace
