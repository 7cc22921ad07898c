/*
 * Opens one address on its own AVPlayer and turns the player's callbacks into a single status
 * reported to an observer. play and pause record the wish in wantsPlay_; itemStatusChanged applies
 * it once the item is ready, and a finished seek applies it again. release drops the
 * registrations, item and player together, and later calls check for those null pointers.
 */
#include "app/media/screens/PanoramaView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/uikit/UIColor.h"

std::shared_ptr<PanoramaAsset> PanoramaAsset::assetWithURL(const std::shared_ptr<NSURL>& url,
                                                           std::weak_ptr<PanoramaAssetObserver> observer) {
    auto asset = std::make_shared<PanoramaAsset>(std::move(observer));
    asset->open(url);
    return asset;
}

// Calls release rather than stop, since stop ends in setStatus, where shared_from_this would throw
// during destruction.
PanoramaAsset::~PanoramaAsset() { release(); }

void PanoramaAsset::open(const std::shared_ptr<NSURL>& url) {
    item_ = url ? AVPlayerItem::playerItemWithURL(url) : nullptr;
    if (!item_) {
        status_ = PanoramaAssetStatusFailed;  // said by status(), to the one who opened it
        return;
    }
    player_ = AVPlayer::player();
    player_->replaceCurrentItemWithPlayerItem(item_);
    item_->addObserverForKeyPath(this, "status", 0, nullptr,
                                 [this](const std::string&, const Value&, void*) { itemStatusChanged(); });
    // Passing the item as the object limits this to its own end, so other players' items do not
    // complete this asset.
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](const NSNotification&) { ended(); }, AVPlayerItemDidPlayToEndTimeNotification, item_.get());
}

void PanoramaAsset::release() {
    if (item_) {
        // Both registrations need item_, so they are removed before it is reset. A second call
        // finds it null and skips them.
        item_->removeObserverForKeyPath(this, "status");
        NSNotificationCenter::defaultCenter()->removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                                                          item_.get());
    }
    if (player_) player_->pause();
    item_.reset();
    player_.reset();
}

void PanoramaAsset::setStatus(PanoramaAssetStatus status) {
    const auto keep = shared_from_this();  // the observer may let go of it
    status_ = status;
    if (auto observer = observer_.lock()) observer->panoramaAssetStatusChanged(*this, status);
}

void PanoramaAsset::itemStatusChanged() {
    // loaded_ lets the ready state through once, so a repeated report cannot restart playback or
    // change the status again.
    if (!item_ || loaded_) return;
    if (item_->status() == AVPlayerItemStatusFailed) {
        setStatus(PanoramaAssetStatusFailed);
        return;
    }
    if (item_->status() != AVPlayerItemStatusReadyToPlay) return;
    loaded_ = true;
    if (wantsPlay_) {
        player_->play();
        setStatus(PanoramaAssetStatusPlaying);
    } else {
        setStatus(PanoramaAssetStatusPaused);
    }
}

void PanoramaAsset::ended() {
    if (!item_) return;
    setStatus(PanoramaAssetStatusComplete);
}

void PanoramaAsset::play() {
    // Stopped is final here, and an asset that failed to open has no player; both ignore the call.
    if (!player_ || status_ == PanoramaAssetStatusStopped) return;
    wantsPlay_ = true;
    if (!loaded_) return;  // starts once loaded
    player_->play();
    // During a seek the status stays Seeking; the completion reports Playing afterwards.
    if (seeks_ == 0) setStatus(PanoramaAssetStatusPlaying);
}

void PanoramaAsset::pause() {
    if (!player_ || status_ == PanoramaAssetStatusStopped) return;
    wantsPlay_ = false;
    player_->pause();
    if (loaded_ && seeks_ == 0) setStatus(PanoramaAssetStatusPaused);
}

void PanoramaAsset::togglePause() {
    if (wantsPlay_) pause();
    else play();
}

void PanoramaAsset::seekToTimeRange(CMTimeRange range, bool) {
    if (!player_ || !loaded_) return;
    // Counts overlapping seeks so that only the last completion settles the status. With two
    // pending, the first takes the count from 2 to 1 and returns; the second reaches 0 and reports
    // Playing or Paused.
    ++seeks_;
    setStatus(PanoramaAssetStatusSeeking);
    std::weak_ptr<PanoramaAsset> weak = weak_from_this();
    player_->seekToTimeCompletionHandler(range.start, [weak](bool) {
        auto self = weak.lock();
        if (!self || !self->player_ || --self->seeks_ > 0) return;
        if (self->wantsPlay_) self->player_->play();
        self->setStatus(self->wantsPlay_ ? PanoramaAssetStatusPlaying : PanoramaAssetStatusPaused);
    });
}

void PanoramaAsset::stop() {
    if (status_ == PanoramaAssetStatusStopped) return;
    // The item is gone before the observer hears of it, so playbackTime and duration already give
    // 0 by then.
    release();
    wantsPlay_ = false;
    setStatus(PanoramaAssetStatusStopped);
}

double PanoramaAsset::playbackTime() const { return item_ ? CMTimeGetSeconds(item_->currentTime()) : 0; }

double PanoramaAsset::duration() const { return loaded_ && item_ ? CMTimeGetSeconds(item_->duration()) : 0; }

PanoramaView::PanoramaView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::blackColor());  // the sphere is not drawn
}
