// AVPlayerItem: one asset's presentation state: its status once the asset
// is loaded, its current time, its audio mix and outputs. Loading starts
// when the item is made; the status change ("status", observable) and the
// played-to-end notification arrive on the main queue.
//
// The item keeps the playback clock: its time moves at the player's rate on
// the seam's clock (DispatchClock), so a test plays a video on the virtual
// clock. Reaching the duration while playing stops the clock there and
// posts AVPlayerItemDidPlayToEndTimeNotification once (again only after a
// seek back). While playing, the first audio track is decoded on a worker
// and written, at the player's volume times the mix's track volume, to the
// sound device (AudioDevice.h) or, without one, the null sink
// (AudioNullSink.h) as the time passes it.
#pragma once

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSError.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAudioMix.h"
#include "platform/media/KeyValueObserving.h"

#include <cstdint>
#include <memory>
#include <vector>

enum AVPlayerItemStatus : long {
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

class AVPlayer;
class AVPlayerItem;
namespace media_internal {
struct ItemAudio;
}

// What can be added to an item to take its frames.
class AVPlayerItemOutput {
public:
    virtual ~AVPlayerItemOutput() = default;

protected:
    friend class AVPlayerItem;
    virtual void attachedToItem(const std::shared_ptr<AVPlayerItem>& item) = 0;
    virtual void detachedFromItem() = 0;
    // The item's time jumped; frames decoded ahead are stale.
    virtual void itemDidSeek() {}
};

class AVPlayerItem final : public KeyValueObservable, public std::enable_shared_from_this<AVPlayerItem> {
public:
    static std::shared_ptr<AVPlayerItem> playerItemWithAsset(const std::shared_ptr<AVAsset>& asset);
    // nullptr for a null URL or one no asset can be made of.
    static std::shared_ptr<AVPlayerItem> playerItemWithURL(const std::shared_ptr<NSURL>& url);
    ~AVPlayerItem() override;

    AVPlayerItemStatus status() const { return status_; }
    // The error of a failed item; nullptr otherwise.
    const std::shared_ptr<NSError>& error() const { return error_; }
    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    // Invalid until ready.
    CMTime duration() const;
    CMTime currentTime() const;
    // Seeks the item's clock (the player's seeks come here); clamped to the duration.
    void seekToTime(CMTime time);

    const std::shared_ptr<AVAudioMix>& audioMix() const { return audioMix_; }
    void setAudioMix(std::shared_ptr<AVAudioMix> mix) { audioMix_ = std::move(mix); }

    void addOutput(const std::shared_ptr<AVPlayerItemOutput>& output);
    void removeOutput(const std::shared_ptr<AVPlayerItemOutput>& output);
    const std::vector<std::shared_ptr<AVPlayerItemOutput>>& outputs() const { return outputs_; }

    bool isPlaybackBufferEmpty() const { return false; }
    bool isPlaybackLikelyToKeepUp() const { return status_ == AVPlayerItemStatusReadyToPlay; }

    explicit AVPlayerItem(std::shared_ptr<AVAsset> asset);

protected:
    Value valueForKey(std::string_view key) const override;

private:
    friend class AVPlayer;
    void startLoading();
    void assetLoaded();
    void setPlayer(const std::shared_ptr<AVPlayer>& player);
    // The rate the clock runs at; the player's, while the item is its current one.
    void setClockRate(double rate);
    std::int64_t positionNanoseconds() const;
    std::int64_t durationNanoseconds() const;
    void rescheduleEnd();
    void reachedEnd();
    void feedAudio();
    void updateAudio();

    const std::shared_ptr<AVAsset> asset_;
    std::weak_ptr<AVPlayer> player_;
    AVPlayerItemStatus status_ = AVPlayerItemStatusUnknown;
    std::shared_ptr<NSError> error_;
    std::shared_ptr<AVAudioMix> audioMix_;
    std::vector<std::shared_ptr<AVPlayerItemOutput>> outputs_;
    std::int64_t duration_ = -1;  // ns; -1 until ready
    std::int64_t anchor_ = 0;     // item time at anchorClock_
    std::int64_t anchorClock_ = 0;
    double rate_ = 0;
    bool ended_ = false;
    std::shared_ptr<NSTimer> endTimer_;
    std::unique_ptr<media_internal::ItemAudio> audio_;
};
