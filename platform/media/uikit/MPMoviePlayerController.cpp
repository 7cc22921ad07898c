/*
 * Drives one item through a player that is made late: the item is observed from creation, while
 * the player comes with the first prepareToPlay or play. Status changes and the end of the item
 * arrive through weak callbacks and turn into state changes and finish notifications. A stopped
 * flag outranks the player's rate, so the reported state can be stopped while a player exists.
 * Controllers have to come from the factory, which registers the observers and gives the shared
 * ownership that posting needs.
 */
#include "platform/media/uikit/MPMoviePlayerController.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"

namespace {

// The movie's view: the picture layer fills it whatever its frame.
class MovieView final : public UIView {
public:
    MovieView(CGRect frame, std::shared_ptr<AVPlayerLayer> picture) : UIView(frame), picture_(std::move(picture)) {
        picture_->setFrame(bounds());
        layer()->addSublayer(picture_);
    }
    // Frame and bounds can each change the size, so both setters are overridden to refit the
    // picture layer.
    void setFrame(CGRect frame) override {
        UIView::setFrame(frame);
        picture_->setFrame(bounds());
    }
    void setBounds(CGRect bounds) override {
        UIView::setBounds(bounds);
        picture_->setFrame(this->bounds());
    }

private:
    std::shared_ptr<AVPlayerLayer> picture_;
};

const char* gravityFor(MPMovieScalingMode mode) {
    switch (mode) {
    case MPMovieScalingModeNone: return kCAGravityCenter;
    case MPMovieScalingModeAspectFill: return AVLayerVideoGravityResizeAspectFill;
    case MPMovieScalingModeFill: return AVLayerVideoGravityResize;
    default: return AVLayerVideoGravityResizeAspect;
    }
}

}  // namespace

std::shared_ptr<MPMoviePlayerController>
MPMoviePlayerController::initWithContentURL(const std::shared_ptr<NSURL>& url) {
    auto item = AVPlayerItem::playerItemWithURL(url);
    if (!item) return nullptr;
    auto controller = std::make_shared<MPMoviePlayerController>(url, std::move(item));
    std::weak_ptr<MPMoviePlayerController> weak = controller;
    // Registered here rather than in the constructor because the weak pointer needs a finished
    // shared owner. A strong capture would let the controller's own observers keep it alive.
    controller->item_->addObserverForKeyPath(controller.get(), "status", NSKeyValueObservingOptionNew, nullptr,
                                             [weak](const std::string&, const Value&, void*) {
                                                 if (auto self = weak.lock()) self->itemStatusChanged();
                                             });
    controller->endObserver_ = NSNotificationCenter::defaultCenter()->addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, controller->item_.get(), [weak](const NSNotification&) {
            if (auto self = weak.lock()) self->itemReachedEnd();
        });
    return controller;
}

// The item must not be null: the destructor and the state getters use it unchecked.
MPMoviePlayerController::MPMoviePlayerController(std::shared_ptr<NSURL> url, std::shared_ptr<AVPlayerItem> item)
    : url_(std::move(url)), item_(std::move(item)) {
    const CGRect frame = UIScreen::mainScreen()->bounds();
    layer_ = AVPlayerLayer::playerLayerWithPlayer(nullptr);
    layer_->setVideoGravity(gravityFor(scalingMode_));
    view_ = std::make_shared<MovieView>(frame, layer_);
    view_->setBackgroundColor(UIColor::clearColor());
    backgroundView_ = std::make_shared<UIView>(view_->bounds());
    backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    backgroundView_->setBackgroundColor(UIColor::blackColor());
    view_->addSubview(backgroundView_);
}

MPMoviePlayerController::~MPMoviePlayerController() {
    // The observer was registered under the controller's address, so the same address removes it.
    item_->removeObserverForKeyPath(this, "status");
    NSNotificationCenter::defaultCenter()->removeObserver(endObserver_);
    // The layer and view are handed out as shared pointers and may outlive the controller; the
    // layer would otherwise keep the player alive.
    layer_->setPlayer(nullptr);
}

void MPMoviePlayerController::setScalingMode(MPMovieScalingMode mode) {
    scalingMode_ = mode;
    layer_->setVideoGravity(gravityFor(mode));
}

void MPMoviePlayerController::prepareToPlay() {
    if (player_) return;
    player_ = AVPlayer::playerWithPlayerItem(item_);
    layer_->setPlayer(player_);
    // An item that was ready before the player existed sends no further ready change, so autoplay
    // has to start here.
    if (shouldAutoplay_ && isPreparedToPlay()) play();
}

void MPMoviePlayerController::play() {
    // With autoplay and a ready item, prepareToPlay calls play again; that nested call finds
    // player_ already set, so the recursion ends there.
    if (!player_) prepareToPlay();
    stopped_ = false;
    player_->play();
}

void MPMoviePlayerController::pause() {
    if (player_) player_->pause();
}

void MPMoviePlayerController::stop() {
    if (player_) {
        player_->pause();
        player_->seekToTime(kCMTimeZero);
    }
    stopped_ = true;
}

MPMoviePlaybackState MPMoviePlayerController::playbackState() const {
    // Tested first because a stopped player also has rate 0 and would read as paused.
    if (stopped_) return MPMoviePlaybackStateStopped;
    return player_ && player_->rate() > 0 ? MPMoviePlaybackStatePlaying : MPMoviePlaybackStatePaused;
}

double MPMoviePlayerController::currentPlaybackTime() const { return CMTimeGetSeconds(item_->currentTime()); }

void MPMoviePlayerController::setFullscreenAnimated(bool fullscreen, bool) {
    // Setting the same value again posts nothing, so each exit is announced once.
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    if (!fullscreen)
        NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerDidExitFullscreenNotification,
                                                                    shared_from_this());
}

void MPMoviePlayerController::itemStatusChanged() {
    if (item_->status() == AVPlayerItemStatusFailed) {
        stopped_ = true;
        postFinish(MPMovieFinishReasonPlaybackError);
    } else if (item_->status() == AVPlayerItemStatusReadyToPlay && player_ && shouldAutoplay_) {
        play();
    }
}

void MPMoviePlayerController::itemReachedEnd() {
    // Set before posting, so that observers of the notification already read the stopped state.
    stopped_ = true;
    postFinish(MPMovieFinishReasonPlaybackEnded);
}

void MPMoviePlayerController::postFinish(MPMovieFinishReason reason) {
    const Value why(static_cast<long>(reason));
    Value userInfo = Value::dict({{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, why}});
    // The description is added only if the item has an error; otherwise a failure carries just the
    // reason.
    if (reason == MPMovieFinishReasonPlaybackError && item_->error())
        userInfo = Value::dict({{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, why},
                                {"error", Value(item_->error()->localizedDescription)}});
    NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackDidFinishNotification,
                                                                shared_from_this(), std::move(userInfo));
}
