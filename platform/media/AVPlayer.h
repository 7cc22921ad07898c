// AVPlayer: plays one current item at a rate (0 paused, 1 playing), with a
// volume, seeks, and replacement of the item. "currentItem" and "rate" are
// observable. A rate set before the item is ready takes effect when it is.
// At the end of its item the player pauses (the device's default action).
// Seek completions arrive on the main queue; a seek overtaken by another
// one completes with finished false.
#pragma once

#include "platform/media/AVPlayerItem.h"
#include "platform/media/KeyValueObserving.h"

#include <functional>
#include <memory>

enum AVPlayerStatus : long { AVPlayerStatusUnknown = 0, AVPlayerStatusReadyToPlay = 1, AVPlayerStatusFailed = 2 };

class AVPlayer final : public KeyValueObservable, public std::enable_shared_from_this<AVPlayer> {
public:
    static std::shared_ptr<AVPlayer> player();
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    static std::shared_ptr<AVPlayer> playerWithURL(const std::shared_ptr<NSURL>& url);
    ~AVPlayer() override;

    const std::shared_ptr<AVPlayerItem>& currentItem() const { return item_; }
    // An item that is current in another player is taken from it.
    void replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);

    void play() { setRate(1); }
    void pause() { setRate(0); }
    float rate() const { return rate_; }
    void setRate(float rate);
    AVPlayerStatus status() const;

    // Zero without an item.
    CMTime currentTime() const;
    void seekToTime(CMTime time) { seekToTimeCompletionHandler(time, nullptr); }
    void seekToTimeCompletionHandler(CMTime time, std::function<void(bool finished)> completion);

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool allowsExternalPlayback() const { return allowsExternalPlayback_; }
    void setAllowsExternalPlayback(bool allows) { allowsExternalPlayback_ = allows; }

protected:
    Value valueForKey(std::string_view key) const override;

private:
    friend class AVPlayerItem;
    void itemReachedEnd(AVPlayerItem& item);
    void itemBecameReady(AVPlayerItem& item);

    std::shared_ptr<AVPlayerItem> item_;
    float rate_ = 0;
    float volume_ = 1;
    bool allowsExternalPlayback_ = true;
    std::uint64_t seekGeneration_ = 0;
};
