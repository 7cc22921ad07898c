/*
 * Plays one address at a time and turns the player's state into delegate calls. Opening a video
 * first closes the previous one, then hands the new item to the player and to the base view's
 * drawing, and watches its status and its end. Once the item is ready, a repeating timer reports
 * progress and rechecks buffering. The observers and the timer hold a plain pointer to the view,
 * so close has to remove them before the view goes away.
 */
#include "platform/video360/VRVideoView.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/CMTime.h"

VRVideoView::VRVideoView(CGRect frame) : SphereVideoView(frame) {}

VRVideoView::~VRVideoView() { close(); }

void VRVideoView::close() {
    if (progressTimer_) progressTimer_->invalidate();
    progressTimer_.reset();
    if (item_) {
        // Both observers are registered against this item, so they are removed while item_ still
        // names it.
        item_->removeObserverForKeyPath(this, "status");
        NSNotificationCenter::defaultCenter()->removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                                                              item_.get());
    }
    if (player_) player_->pause();
    // Comes before item_ is released: the base view holds the item only weakly and needs it alive
    // to take its output off.
    drawFramesOfItem(nullptr);
    item_.reset();
    ready_ = false;
}

// Buffering until the item is ready and keeps up; the delegate hears each
// change once.
void VRVideoView::updateBuffering() {
    const bool now = !(ready_ && item_ && item_->isPlaybackLikelyToKeepUp());
    if (now == buffering_) return;
    buffering_ = now;
    if (auto d = delegate_.lock()) d->videoViewBufferingChanged(now);
}

void VRVideoView::openVideo(const std::shared_ptr<NSURL>& url) {
    close();
    // With ready_ just cleared this means buffering. The delegate hears it only if the previous
    // video had stopped buffering, so a first open is silent.
    updateBuffering();
    url_ = url;
    item_ = AVPlayerItem::playerItemWithURL(url);
    if (!item_) return;  // nothing can be made of it: the buffering indicator keeps running
    if (!player_) player_ = AVPlayer::player();
    player_->replaceCurrentItemWithPlayerItem(item_);
    drawFramesOfItem(item_);
    item_->addObserverForKeyPath(this, "status", 0, nullptr,
                                 [this](const std::string&, const Value&, void*) { itemStatusChanged(); });
    // Held weakly so that the observer does not keep the item alive.
    std::weak_ptr<AVPlayerItem> observed = item_;
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this, observed](const NSNotification&) { ended(observed.lock()); },
        AVPlayerItemDidPlayToEndTimeNotification, item_.get());
}

void VRVideoView::itemStatusChanged() {
    // The status may be reported more than once; ready_ lets a video start its timer and announce
    // itself a single time.
    if (!item_ || ready_ || item_->status() != AVPlayerItemStatusReadyToPlay) return;
    ready_ = true;
    progressTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        kProgressInterval, [this] { report(); }, true);
    if (auto d = delegate_.lock()) d->videoViewReadyToPlay();
    updateBuffering();
}

void VRVideoView::report() {
    updateBuffering();
    // Buffering is checked even while paused, but progress is not reported then.
    if (!ready_ || paused()) return;
    const double total = totalDuration();
    if (auto d = delegate_.lock()) d->videoViewProgress(currentTime(), total, total);
}

void VRVideoView::ended(const std::shared_ptr<AVPlayerItem>& item) {
    // An end that belongs to an item since replaced or released is ignored.
    if (!item || item != item_) return;
    report();
    if (auto d = delegate_.lock()) d->videoViewReachedEnd();
}

bool VRVideoView::paused() const { return !player_ || player_->rate() == 0; }

void VRVideoView::play() {
    if (player_) player_->play();
}

void VRVideoView::pause() {
    if (player_) player_->pause();
}

void VRVideoView::playFromTime(double seconds) {
    if (!player_) return;
    // A timescale of 1000 gives millisecond steps: 2.5 seconds becomes 2500/1000.
    player_->seekToTime(CMTimeMakeWithSeconds(seconds, 1000));
    player_->play();
}

void VRVideoView::seekToTime(double seconds) {
    if (player_) player_->seekToTime(CMTimeMakeWithSeconds(seconds, 1000));
}

double VRVideoView::totalDuration() const { return ready_ && item_ ? CMTimeGetSeconds(item_->duration()) : 0; }

double VRVideoView::currentTime() const { return item_ ? CMTimeGetSeconds(item_->currentTime()) : 0; }
