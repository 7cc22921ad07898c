/*
 * Plays one streamed address at a time and reports readiness, buffering, position and the end to a
 * weakly held delegate. playWithURL moves the observations to the new item and starts a readiness
 * timer; once the item's status turns ready, observeValueForKeyPath cancels that timer and calls
 * play, which starts the repeating position timer. pause ends the position timer, and both stop
 * and seekWithTime go through pause. The timers and the seek completion hold the manager weakly,
 * so it has to be owned by a shared_ptr for them to reach it.
 */
#include "app/media/screens/MusicPlayerManager.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/CMTime.h"

#include <algorithm>
#include <mutex>

std::shared_ptr<MusicPlayerManager> MusicPlayerManager::shareMusicPlayer() {
    static std::once_flag once;
    static std::shared_ptr<MusicPlayerManager> shared;
    std::call_once(once, [] { shared = std::make_shared<MusicPlayerManager>(); });
    return shared;
}

MusicPlayerManager::MusicPlayerManager() {
    // Every item's end comes here; playToTheEnd keeps only the current one's.
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](const NSNotification& n) { playToTheEnd(n); }, AVPlayerItemDidPlayToEndTimeNotification, nullptr);
}

MusicPlayerManager::~MusicPlayerManager() {
    // The notification and item callbacks capture a raw this, so both registrations have to be
    // gone before the object is.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (timer_) timer_->invalidate();
    if (readyTimer_) readyTimer_->invalidate();
    unobserveItem();
}

const std::shared_ptr<AVPlayer>& MusicPlayerManager::player() {
    if (!player_) {
        player_ = AVPlayer::player();
        player_->setVolume(kInitialVolume);
    }
    return player_;
}

float MusicPlayerManager::volume() { return player()->volume(); }

void MusicPlayerManager::setVolume(float volume) { player()->setVolume(volume); }

// Undoes the registrations made in playWithURL, and the keys must stay the same in both places.
// observed_ is set once all three are registered, so null means there is nothing to remove and a
// second call does nothing.
void MusicPlayerManager::unobserveItem() {
    if (!observed_) return;
    for (const char* key : {"status", "playbackBufferEmpty", "playbackLikelyToKeepUp"})
        observed_->removeObserverForKeyPath(this, key);
    observed_.reset();
}

void MusicPlayerManager::playWithURL(const std::string& url) {
    unobserveItem();
    if (readyTimer_) readyTimer_->invalidate();
    readyTimer_.reset();
    std::shared_ptr<AVPlayerItem> item;
    if (!url.empty()) item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString(url));
    // The observers are attached before the player receives the item, so a status change that
    // follows the handover is not missed.
    if (item) {
        auto observe = [this](const std::string& keyPath, const Value& change, void*) {
            observeValueForKeyPath(keyPath, change);
        };
        item->addObserverForKeyPath(this, "playbackBufferEmpty", NSKeyValueObservingOptionNew, nullptr, observe);
        item->addObserverForKeyPath(this, "playbackLikelyToKeepUp", NSKeyValueObservingOptionNew, nullptr, observe);
        // observeValueForKeyPath reads the new value out of the change, so the New option is
        // required here.
        item->addObserverForKeyPath(this, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                                    nullptr, observe);
        observed_ = item;
    }
    player()->replaceCurrentItemWithPlayerItem(item);
    if (url.empty()) return;
    // Whatever becomes of the address (no item can be made of it, the
    // network never answers), the delegate hears of it within the bound.
    std::weak_ptr<MusicPlayerManager> weak = weak_from_this();
    readyTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        kReadyTimeout,
        [weak] {
            if (auto self = weak.lock()) self->readyTimedOut();
        },
        false);
}

void MusicPlayerManager::readyTimedOut() {
    readyTimer_.reset();
    // Reads player_ directly, because player() would create a player just to look for an item.
    auto item = player_ ? player_->currentItem() : nullptr;
    if (item && item->status() == AVPlayerItemStatusReadyToPlay) return;
    if (auto d = delegate.lock()) d->loadFail();
}

void MusicPlayerManager::observeValueForKeyPath(const std::string& keyPath, const Value& change) {
    auto d = delegate.lock();
    if (keyPath == "status") {
        const long status = static_cast<long>(change[NSKeyValueChangeNewKey].intValue());
        if (status == AVPlayerItemStatusReadyToPlay) {
            if (readyTimer_) readyTimer_->invalidate();
            readyTimer_.reset();
            if (d) d->loadFinish();
            play();
        } else if (status == AVPlayerItemStatusFailed) {
            // Left running, the timer would find the item not ready and report the same failure a
            // second time.
            if (readyTimer_) readyTimer_->invalidate();
            readyTimer_.reset();
            if (d) d->loadFail();
        }
    } else if (keyPath == "playbackBufferEmpty") {
        if (!d) return;
        d->playBackChangeSeekTime(false, false);
        // The first empty buffer only sets notFirst_; later ones mark a stall in seekTime_. So
        // empty, keep-up, empty, keep-up gives the delegate (false, false), (true, false), (false,
        // false), (true, true), and each keep-up clears the mark.
        if (notFirst_) seekTime_ = true;
        else notFirst_ = true;
    } else if (keyPath == "playbackLikelyToKeepUp") {
        if (!d) return;
        d->playBackChangeSeekTime(true, seekTime_);
        seekTime_ = false;
    }
}

void MusicPlayerManager::play() {
    // A repeated call replaces the position timer; otherwise two would run and the first could no
    // longer be stopped.
    if (timer_) timer_->invalidate();
    timer_.reset();
    player()->play();
    currentPlaying_ = true;
    std::weak_ptr<MusicPlayerManager> weak = weak_from_this();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(
        kTimerInterval,
        [weak] {
            if (auto self = weak.lock()) self->timerAction();
        },
        true);
}

void MusicPlayerManager::timerAction() {
    auto d = delegate.lock();
    if (!d) return;
    const CMTime now = player()->currentTime();
    // The cast keeps the fraction: value 450 at timescale 600 gives 0.75 s. A zero timescale, as
    // in an invalid time, counts as 0, and negative times are raised to 0.
    const double seconds = now.timescale != 0 ? static_cast<double>(now.value) / now.timescale : 0;
    d->playWithTime(static_cast<float>(std::max(0.0, seconds)));
}

void MusicPlayerManager::pause() {
    player()->pause();
    currentPlaying_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void MusicPlayerManager::playOrPause() {
    if (isPlaying()) pause();
    else play();
}

// Rewinds and pauses but keeps the current item, so a later play starts from the beginning without
// loading again.
void MusicPlayerManager::stop() {
    player()->seekToTime(CMTimeMake(0, player()->currentTime().timescale));
    pause();
}

void MusicPlayerManager::seekWithTime(float seconds) {
    // Stops the position reports while the seek is under way. Playback resumes on completion even
    // if it was paused before the call; when seeks overlap, the interrupted one returns early and
    // leaves resuming to the later one.
    pause();
    std::weak_ptr<MusicPlayerManager> weak = weak_from_this();
    player()->seekToTimeCompletionHandler(CMTimeMakeWithSeconds(seconds, player()->currentTime().timescale),
                                          [weak](bool finished) {
                                              if (!finished) return;
                                              if (auto self = weak.lock()) self->play();
                                          });
}

void MusicPlayerManager::playToTheEnd(const NSNotification& notification) {
    // Only the manager's own item: the end of another player's video (the
    // AR scene's, say) must not end this one's playback.
    auto item = player_ ? player_->currentItem() : nullptr;
    if (!item || notification.object.get() != static_cast<const void*>(item.get())) return;
    seekTime_ = false;
    if (auto d = delegate.lock()) d->playFinish();
}
