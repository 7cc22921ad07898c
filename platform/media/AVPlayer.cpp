/*
 * Keeps the player's rate and the clock of its current item in step, and tells observers of
 * changes. Rate changes and item swaps pass the rate on through setClockRate, then notify with the
 * value read beforehand. The item reports back through itemBecameReady and itemReachedEnd, which
 * ignore an item that is no longer current.
 */
#include "platform/media/AVPlayer.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>

std::shared_ptr<AVPlayer> AVPlayer::player() { return std::make_shared<AVPlayer>(); }

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item) {
    auto made = player();
    made->replaceCurrentItemWithPlayerItem(item);
    return made;
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithURL(const std::shared_ptr<NSURL>& url) {
    return playerWithPlayerItem(AVPlayerItem::playerItemWithURL(url));
}

AVPlayer::~AVPlayer() {
    // The item may be shared and outlive the player, so its clock is stopped here.
    if (item_) item_->setClockRate(0);
}

Value AVPlayer::valueForKey(std::string_view key) const {
    // Observers see only whether there is an item: swapping one for another reports true as the
    // old value and true as the new.
    if (key == "currentItem") return item_ ? Value(true) : Value();
    if (key == "rate") return Value(rate_);
    if (key == "status") return Value(static_cast<long>(status()));
    return Value();
}

AVPlayerStatus AVPlayer::status() const { return AVPlayerStatusReadyToPlay; }

void AVPlayer::replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item) {
    if (item == item_) return;
    const Value old = valueForKey("currentItem");
    if (item_) {
        item_->setClockRate(0);
        item_->setPlayer(nullptr);
    }
    if (item) {
        // The other player's item_ is cleared directly and its observers are told; its own rate
        // stays as it was.
        if (auto previous = item->player_.lock(); previous && previous.get() != this) {
            const Value had = previous->valueForKey("currentItem");
            previous->item_->setClockRate(0);
            previous->item_ = nullptr;
            previous->didChangeValueForKey("currentItem", had);
        }
        // shared_from_this needs the player to be owned by a shared_ptr already, which the factory
        // methods see to.
        item->setPlayer(shared_from_this());
    }
    item_ = item;
    // The new item takes over the current rate, so a swap during play goes on playing.
    if (item_) item_->setClockRate(rate_);
    didChangeValueForKey("currentItem", old);
}

void AVPlayer::setRate(float rate) {
    if (!(rate >= 0)) rate = 0;  // no reverse play; NaN is paused
    if (rate == rate_) return;
    const Value old(rate_);
    rate_ = rate;
    if (item_) item_->setClockRate(rate_);
    didChangeValueForKey("rate", old);
}

void AVPlayer::itemBecameReady(AVPlayerItem& item) {
    if (&item == item_.get()) item.setClockRate(rate_);
}

void AVPlayer::itemReachedEnd(AVPlayerItem& item) {
    // A player already at 0 returns here, so a repeated end report does not notify twice.
    if (&item != item_.get() || rate_ == 0) return;
    const Value old(rate_);
    rate_ = 0;
    didChangeValueForKey("rate", old);
}

CMTime AVPlayer::currentTime() const { return item_ ? item_->currentTime() : kCMTimeZero; }

void AVPlayer::seekToTimeCompletionHandler(CMTime time, std::function<void(bool)> completion) {
    // Seeks without a completion count too. If two seeks numbered 1 and 2 are made before the main
    // queue runs, the first completion finds 2 and gets false, the second gets true. A player
    // destroyed meanwhile also gives false.
    const std::uint64_t generation = ++seekGeneration_;
    if (item_) item_->seekToTime(time);
    if (!completion) return;
    std::weak_ptr<AVPlayer> weak = weak_from_this();
    dispatch_async(dispatch_get_main_queue(), [weak, generation, completion = std::move(completion)] {
        auto self = weak.lock();
        completion(self && self->seekGeneration_ == generation);
    });
}

void AVPlayer::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
