/*
 * Keeps one asset's playback time as an anchor, the clock reading taken with it and a rate, and
 * works out the position from these on demand, so nothing has to tick for time to move. A change
 * of rate or a seek takes a new anchor, then replaces the timer for the end of the item and starts
 * or stops the one that feeds audio. The rate is held at 0 until loading has finished
 * successfully, and again after the end until a seek. Loading and timer callbacks hold the item
 * weakly, so a pending one does not keep it alive.
 */
#include "platform/media/AVPlayerItem.h"

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioNullSink.h"
#include "platform/media/MediaPump.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media_internal {

// The first audio track's decoding while the item plays, and the timer that
// hands what the clock has passed to the sound device's stream, or to the
// null sink when there is no device.
struct ItemAudio {
    int trackID = 0;
    std::unique_ptr<MediaPump<AudioChunk>> pump;
    std::shared_ptr<NSTimer> timer;
    AudioDeviceWriter device;
    // Dropping the audio state, as a seek does, also stops its repeating timer.
    ~ItemAudio() {
        if (timer) timer->invalidate();
    }
};

}  // namespace media_internal

namespace {

constexpr double kAudioFeedInterval = 0.05;

CMTime fromNanoseconds(std::int64_t ns) { return CMTimeMake(ns, 1000000000); }

// An infinite time becomes the largest count, which a seek then clamps to the duration once that
// is known. An invalid time counts as 0, so seeking to one goes to the start.
std::int64_t toNanoseconds(CMTime time) {
    if (CMTIME_IS_POSITIVE_INFINITY(time)) return std::numeric_limits<std::int64_t>::max();
    const CMTime ns = CMTimeConvertScale(time, 1000000000);
    return CMTIME_IS_VALID(ns) ? ns.value : 0;
}

}  // namespace

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(const std::shared_ptr<AVAsset>& asset) {
    if (!asset) return nullptr;
    // Loading takes a weak reference to the item, which exists only once a shared_ptr owns it, so
    // it cannot be started from the constructor.
    auto item = std::make_shared<AVPlayerItem>(asset);
    item->startLoading();
    return item;
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::shared_ptr<NSURL>& url) {
    return playerItemWithAsset(AVURLAsset::URLAssetWithURLOptions(url));
}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

// ItemAudio stops its own timer. The body belongs in this file because deleting audio_ needs the
// full type, which the header only declares.
AVPlayerItem::~AVPlayerItem() {
    if (endTimer_) endTimer_->invalidate();
}

void AVPlayerItem::startLoading() {
    std::weak_ptr<AVPlayerItem> weak = weak_from_this();
    asset_->loadValuesAsynchronouslyForKeysCompletionHandler({"playable", "tracks", "duration"}, [weak] {
        // The completion hops to the main queue, so status changes and their observers run there
        // whichever thread finished the loading.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto item = weak.lock()) item->assetLoaded();
        });
    });
}

void AVPlayerItem::assetLoaded() {
    // The status leaves Unknown once and never changes again, so a repeated completion does
    // nothing.
    if (status_ != AVPlayerItemStatusUnknown) return;
    std::shared_ptr<NSError> error;
    asset_->statusOfValueForKeyError("playable", &error);
    // Taken before the change because observers are given the old value; the new one is already in
    // place when they are called.
    const Value oldStatus = Value(static_cast<long>(status_));
    if (asset_->isPlayable()) {
        duration_ = std::max<std::int64_t>(0, toNanoseconds(asset_->duration()));
        status_ = AVPlayerItemStatusReadyToPlay;
    } else {
        error_ = error ? error
                       : NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "Cannot Decode",
                                       "The media has no track this player can decode");
        status_ = AVPlayerItemStatusFailed;
    }
    didChangeValueForKey("status", oldStatus);
    if (status_ == AVPlayerItemStatusReadyToPlay) {
        // This key is derived from the status and turns true along with it, so its change has to
        // be announced by hand.
        didChangeValueForKey("playbackLikelyToKeepUp", Value(false));
        if (auto player = player_.lock()) player->itemBecameReady(*this);
    }
}

// Unknown keys give a null Value. The duration is NaN seconds until the item is ready, since it is
// an invalid time until then.
Value AVPlayerItem::valueForKey(std::string_view key) const {
    if (key == "status") return Value(static_cast<long>(status_));
    if (key == "playbackBufferEmpty") return Value(isPlaybackBufferEmpty());
    if (key == "playbackLikelyToKeepUp") return Value(isPlaybackLikelyToKeepUp());
    if (key == "duration") return Value(CMTimeGetSeconds(duration()));
    return Value();
}

CMTime AVPlayerItem::duration() const { return duration_ < 0 ? kCMTimeInvalid : fromNanoseconds(duration_); }

std::int64_t AVPlayerItem::durationNanoseconds() const { return duration_ < 0 ? 0 : duration_; }

// Item time is the anchor plus the clock time since, scaled by the rate: anchored at 2 s with rate
// 0.5, 4 s later it is 4 s. The result stays between 0 and the duration, so a late end timer never
// shows a time past the end.
std::int64_t AVPlayerItem::positionNanoseconds() const {
    std::int64_t position = anchor_;
    if (rate_ != 0) {
        const double moved = static_cast<double>(DispatchClock::nowNanoseconds() - anchorClock_) * rate_;
        position += static_cast<std::int64_t>(moved);
    }
    if (duration_ >= 0) position = std::min(position, duration_);
    return std::max<std::int64_t>(position, 0);
}

CMTime AVPlayerItem::currentTime() const { return fromNanoseconds(positionNanoseconds()); }

void AVPlayerItem::setPlayer(const std::shared_ptr<AVPlayer>& player) { player_ = player; }

void AVPlayerItem::setClockRate(double rate) {
    if (rate != 0 && status_ != AVPlayerItemStatusReadyToPlay) rate = 0;
    if (rate != 0 && ended_) rate = 0;  // at the end: stays there until a seek
    // The position must be read while the old rate and clock reading still stand. Anchored at 2 s
    // and run at rate 1 for 3 s, the new anchor is 5 s; changing the rate first would rescale the
    // time already played.
    anchor_ = positionNanoseconds();
    anchorClock_ = DispatchClock::nowNanoseconds();
    rate_ = rate;
    rescheduleEnd();
    updateAudio();
}

// Works in any status: before the duration is known the target is only kept from being negative.
// Clearing ended_ is what lets the clock run again after the end.
void AVPlayerItem::seekToTime(CMTime time) {
    std::int64_t target = std::max<std::int64_t>(0, toNanoseconds(time));
    if (duration_ >= 0) target = std::min(target, duration_);
    anchor_ = target;
    anchorClock_ = DispatchClock::nowNanoseconds();
    ended_ = false;
    audio_.reset();  // decoded ahead of the old time
    // A player left playing at the end plays on from the new time.
    if (auto player = player_.lock()) rate_ = player->rate();
    // rate_ may just have gone from 0 to the player's rate, and setClockRate reads the position
    // with it. A fresh clock reading keeps that step from moving the target.
    anchorClock_ = DispatchClock::nowNanoseconds();
    setClockRate(rate_);
    for (auto& output : outputs_) output->itemDidSeek();
}

// Replaces the end timer to suit the current anchor and rate, so it must run after both are set.
// With 10 s of media anchored at 4 s and rate 2, it fires in 3 s. A paused, reversed, ended or not
// yet loaded item gets none.
void AVPlayerItem::rescheduleEnd() {
    if (endTimer_) {
        endTimer_->invalidate();
        endTimer_ = nullptr;
    }
    if (rate_ <= 0 || duration_ < 0 || ended_) return;
    const double remaining = static_cast<double>(duration_ - anchor_) / rate_;
    std::weak_ptr<AVPlayerItem> weak = weak_from_this();
    endTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        DispatchClock::toSeconds(static_cast<std::int64_t>(remaining)),
        [weak] {
            if (auto item = weak.lock()) item->reachedEnd();
        },
        false);
}

void AVPlayerItem::reachedEnd() {
    if (ended_ || rate_ <= 0) return;
    // Fed while the rate is still set, so the position has reached the end and the last due chunks
    // go out before the timer is dropped.
    feedAudio();
    anchor_ = durationNanoseconds();
    anchorClock_ = DispatchClock::nowNanoseconds();
    rate_ = 0;
    ended_ = true;
    endTimer_ = nullptr;
    if (audio_ && audio_->timer) {
        audio_->timer->invalidate();
        audio_->timer = nullptr;
    }
    // All state is final before anyone is told, so a listener that seeks back and plays on is not
    // overwritten afterwards. The strong reference keeps the item alive through both calls.
    auto self = shared_from_this();
    if (auto player = player_.lock()) player->itemReachedEnd(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(AVPlayerItemDidPlayToEndTimeNotification,
                                                                std::shared_ptr<const void>(self));
}

void AVPlayerItem::updateAudio() {
    if (rate_ <= 0) {
        if (audio_ && audio_->timer) {
            // The rate is already 0 and the anchor is the stopping point, so this hands over what
            // was due up to it. The pump is kept, and playing on continues from its next chunk.
            feedAudio();
            audio_->timer->invalidate();
            audio_->timer = nullptr;
        }
        return;
    }
    if (!audio_) {
        auto tracks = asset_->tracksWithMediaType(AVMediaTypeAudio);
        if (tracks.empty()) return;
        audio_ = std::make_unique<media_internal::ItemAudio>();
        audio_->trackID = tracks.front()->trackID();
        audio_->device = openAudioDeviceStream(media_internal::kAudioSampleRate, 2);
        // Decoding starts at the anchor, which setClockRate has just moved to the current time.
        audio_->pump =
            media_internal::makeAudioPump(asset_->URL()->absoluteString(), DispatchClock::toSeconds(anchor_));
    }
    if (!audio_->timer) {
        std::weak_ptr<AVPlayerItem> weak = weak_from_this();
        audio_->timer = NSTimer::scheduledTimerWithTimeInterval(
            kAudioFeedInterval,
            [weak] {
                if (auto item = weak.lock()) item->feedAudio();
            },
            true);
    }
}

// Hands over the chunks that start before the limit. With a device at item time 1.0 s the limit is
// 1.3 s; without one it is 1.0 s. Volumes are read once per chunk, so a change is heard from the
// next chunk on.
void AVPlayerItem::feedAudio() {
    if (!audio_ || !audio_->pump) return;
    const double now = DispatchClock::toSeconds(positionNanoseconds());
    auto player = player_.lock();
    const float playerVolume = player ? player->volume() : 1.0f;
    const double until = audio_->device ? now + kAudioDeviceLeadSeconds : now;
    while (const media_internal::AudioChunk* next = audio_->pump->peek()) {
        if (next->start >= until) break;
        media_internal::AudioChunk chunk = std::move(*audio_->pump->take());
        const float mixVolume =
            audioMix_ ? audioMix_->volumeOfTrackAtTime(audio_->trackID,
                                                       CMTimeMake(std::llround(chunk.start * 1e9), 1000000000))
                      : 1.0f;
        const float volume = playerVolume * mixVolume;
        // The device takes samples with the volume applied. The null sink gets them unscaled with
        // the volume beside them and applies it itself when measuring the peak. Samples are stereo
        // pairs, hence half as many frames.
        if (audio_->device) {
            for (float& sample : chunk.samples) sample *= volume;
            audio_->device(chunk.samples.data(), chunk.samples.size() / 2);
        } else {
            AudioNullSink::shared().write(audio_->trackID, chunk.start, volume, chunk.samples.data(),
                                          chunk.samples.size() / 2);
        }
    }
}

// Null and already added outputs are ignored, so an output is attached, and told of seeks, once.
void AVPlayerItem::addOutput(const std::shared_ptr<AVPlayerItemOutput>& output) {
    if (!output || std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return;
    outputs_.push_back(output);
    output->attachedToItem(shared_from_this());
}

void AVPlayerItem::removeOutput(const std::shared_ptr<AVPlayerItemOutput>& output) {
    const auto found = std::find(outputs_.begin(), outputs_.end(), output);
    if (found == outputs_.end()) return;
    outputs_.erase(found);
    output->detachedFromItem();
}
