// MPMoviePlayerController: the older movie player. It plays one movie from
// a URL into its own view (a background view under the picture, which
// follows the view's bounds), scaled as the scaling mode says, with the
// control style it was given. prepareToPlay loads the movie; with
// shouldAutoplay (the default) it starts as soon as it is ready, without a
// call to play. The end of the movie, a movie that fails to load and
// leaving full screen are posted on the default notification center with
// the controller as the sender; the finish notification's user info holds
// MPMoviePlayerPlaybackDidFinishReasonUserInfoKey (and "error" for a
// failure). Main thread.
#pragma once

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/uikit/AVPlayerLayer.h"
#include "platform/uikit/UIView.h"

#include <memory>

enum MPMovieControlStyle : long {
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2,
    MPMovieControlStyleDefault = MPMovieControlStyleEmbedded,
};

enum MPMovieScalingMode : long {
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3,
};

enum MPMoviePlaybackState : long {
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
};

enum MPMovieFinishReason : long {
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

inline constexpr const char* MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
inline constexpr const char* MPMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController> {
public:
    // nullptr for a null URL or one no movie can be made of.
    static std::shared_ptr<MPMoviePlayerController> initWithContentURL(const std::shared_ptr<NSURL>& url);
    ~MPMoviePlayerController();

    const std::shared_ptr<NSURL>& contentURL() const { return url_; }
    const std::shared_ptr<UIView>& view() const { return view_; }
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    // The layer that shows the picture.
    const std::shared_ptr<AVPlayerLayer>& playerLayer() const { return layer_; }

    MPMovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MPMovieControlStyle style) { controlStyle_ = style; }
    // Kept as given; a mode this player does not know shows aspect-fit.
    MPMovieScalingMode scalingMode() const { return scalingMode_; }
    void setScalingMode(MPMovieScalingMode mode);
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }

    void prepareToPlay();
    bool isPreparedToPlay() const { return item_->status() == AVPlayerItemStatusReadyToPlay; }
    void play();
    void pause();
    // Pauses and goes back to the start.
    void stop();
    MPMoviePlaybackState playbackState() const;
    // Seconds into the movie.
    double currentPlaybackTime() const;

    bool isFullscreen() const { return fullscreen_; }
    // Leaving full screen posts MPMoviePlayerDidExitFullscreenNotification.
    void setFullscreenAnimated(bool fullscreen, bool animated);

    MPMoviePlayerController(std::shared_ptr<NSURL> url, std::shared_ptr<AVPlayerItem> item);

private:
    void itemStatusChanged();
    void itemReachedEnd();
    void postFinish(MPMovieFinishReason reason);

    std::shared_ptr<NSURL> url_;
    std::shared_ptr<AVPlayerItem> item_;
    std::shared_ptr<AVPlayer> player_;  // made by prepareToPlay
    std::shared_ptr<UIView> view_;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<AVPlayerLayer> layer_;
    NSNotificationCenter::ObserverToken endObserver_;
    MPMovieControlStyle controlStyle_ = MPMovieControlStyleDefault;
    MPMovieScalingMode scalingMode_ = MPMovieScalingModeAspectFit;
    bool shouldAutoplay_ = true;
    bool stopped_ = true;
    bool fullscreen_ = false;
};
