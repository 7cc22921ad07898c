/*
 * Plays one address and shows its frames on the sphere. An asset opens an item on a player of its
 * own and waits for it to become ready; wantsPlay_ remembers what the caller asked for meanwhile,
 * so that loading and a finished seek settle on the right state. Status changes after opening go
 * through setStatus to the observer, which is held weakly. The view passes its modes on to
 * SphereVideoView.
 */
#include "platform/video360/PanoramaView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"

std::shared_ptr<PanoramaAsset> PanoramaAsset::assetWithURL(const std::shared_ptr<NSURL>& url,
                                                           std::weak_ptr<PanoramaAssetObserver> observer) {
    // Opening waits until the shared_ptr exists, because setStatus calls shared_from_this, which
    // can't work inside a constructor.
    auto asset = std::make_shared<PanoramaAsset>(std::move(observer));
    asset->open(url);
    return asset;
}

// Calls release() and not stop(): setStatus would call shared_from_this on an object that no
// longer has an owner, which throws.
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
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](const NSNotification&) { ended(); }, AVPlayerItemDidPlayToEndTimeNotification, item_.get());
}

void PanoramaAsset::release() {
    // Both registrations carry a raw this, so they must be gone before the asset is. A second call
    // finds neither item nor player and does nothing.
    if (item_) {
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
    if (!player_ || status_ == PanoramaAssetStatusStopped) return;
    wantsPlay_ = true;
    if (!loaded_) return;  // starts once loaded
    player_->play();
    // During a seek the player is started, but Playing is left for the last completion handler to
    // report.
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
    ++seeks_;
    setStatus(PanoramaAssetStatusSeeking);
    std::weak_ptr<PanoramaAsset> weak = weak_from_this();
    player_->seekToTimeCompletionHandler(range.start, [weak](bool) {
        auto self = weak.lock();
        // Only the last of overlapping seeks reports: with two under way, the first completion
        // takes seeks_ from 2 to 1 and returns, the second takes it to 0 and goes on. After stop()
        // player_ is null and nothing happens.
        if (!self || !self->player_ || --self->seeks_ > 0) return;
        if (self->wantsPlay_) self->player_->play();
        self->setStatus(self->wantsPlay_ ? PanoramaAssetStatusPlaying : PanoramaAssetStatusPaused);
    });
}

void PanoramaAsset::stop() {
    if (status_ == PanoramaAssetStatusStopped) return;
    // Released before the status is told, so an observer that hears Stopped already finds
    // playerItem() null.
    release();
    wantsPlay_ = false;
    setStatus(PanoramaAssetStatusStopped);
}

double PanoramaAsset::playbackTime() const { return item_ ? CMTimeGetSeconds(item_->currentTime()) : 0; }

double PanoramaAsset::duration() const { return loaded_ && item_ ? CMTimeGetSeconds(item_->duration()) : 0; }

PanoramaView::PanoramaView(CGRect frame) : SphereVideoView(frame) {
    setNavigationMode(navigationMode_);
    setViewModeAspect(viewMode_, aspect_);
    setDrawingPaused(true);  // until it runs
}

void PanoramaView::setNavigationMode(int mode) {
    navigationMode_ = mode;
    setFollowsAttitude(mode != PanoramaNavigationModeTouch);
}

void PanoramaView::setViewModeAspect(int mode, float aspect) {
    viewMode_ = mode;
    aspect_ = aspect;
    setPictureAspect(aspect);
    // Mode 0 ends as two eyes with a Mono source and mode 1 as two eyes with OverUnder; mode 3, or
    // an unknown 7, ends as one view with Mono.
    setTwoEyes(mode == PanoramaViewModeStereo || mode == PanoramaViewModeStereoOverUnder ||
               mode == PanoramaViewModeStereoSideBySide);
    setStereoSource(mode == PanoramaViewModeStereoOverUnder    ? SphereStereoSource::OverUnder
                    : mode == PanoramaViewModeStereoSideBySide ? SphereStereoSource::SideBySide
                                                               : SphereStereoSource::Mono);
}

void PanoramaView::displayAsset(std::shared_ptr<PanoramaAsset> asset) {
    asset_ = std::move(asset);
    // The item is read once, here. An asset stopped later doesn't tell the view, which needs
    // detachAsset or another displayAsset.
    drawFramesOfItem(asset_ ? asset_->playerItem() : nullptr);
}

void PanoramaView::detachAsset() { displayAsset(nullptr); }

void PanoramaView::run() {
    running_ = true;
    setDrawingPaused(false);
}

void PanoramaView::halt() {
    running_ = false;
    setDrawingPaused(true);
}
