/*
 * Plays a movie over the engine, through one class built on MPMoviePlayerController and another on
 * AVPlayerViewController. In both, initAndPlay pauses the engine and leaves actuallyStartTheMovie
 * to a timer, and the movie's end, a touch, a stop request and destruction all lead to finish,
 * which takes the player down and resumes the engine. The timer holds the playback weakly, so the
 * caller must keep what initAndPlay returns, for instance through SetCurrent. The touch handlers
 * and KovexStopAllFullScreenVideos find a playback through that current slot alone.
 */
#include "Classes/FullScreenVideoPlayback.h"

#include "Classes/KovexAppController.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/media/AVAudioSession.h"
#include "platform/uikit/UIWindow.h"

namespace
{
std::shared_ptr<MPVideoPlayback>& CurrentMPPlayback()
{
    static std::shared_ptr<MPVideoPlayback> current;
    return current;
}

std::shared_ptr<AVKitVideoPlayback>& CurrentAVKitPlayback()
{
    static std::shared_ptr<AVKitVideoPlayback> current;
    return current;
}

// The player is built after the caller's call returns.
template <class Playback>
void StartOnTheNextPass(const std::shared_ptr<Playback>& playback, const std::shared_ptr<NSURL>& url)
{
    // With a strong capture the timer would keep a dropped playback alive and start its movie
    // anyway. The URL is held strongly, since the caller may let go of it before the timer fires.
    std::weak_ptr<Playback> weak = playback;
    NSTimer::scheduledTimerWithTimeInterval(
        0,
        [weak, url]
        {
            if (auto self = weak.lock())
                self->actuallyStartTheMovie(url);
        },
        false);
}

// Something else may have resumed it while the movie played.
void ResumeTheEngineIfPaused()
{
    if (KovexIsPaused())
        KovexPause(0);
}

CGRect EngineRootBounds()
{
    auto controller = KovexGetAppController();
    // An empty rectangle stands in when there is no controller or root view.
    return controller && controller->rootView() ? controller->rootView()->bounds() : CGRect{};
}
} // namespace

std::shared_ptr<CancelOnTouchView> CancelOnTouchView::initWithOnTouchBlock(std::function<void()> onTouch)
{
    auto view = std::make_shared<CancelOnTouchView>(EngineRootBounds());
    view->onTouch_ = std::move(onTouch);
    // Clear because in the AVKit playback this view lies over the movie. In the other playback the
    // movie's view is its child instead.
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

void CancelOnTouchView::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (onTouch_)
        onTouch_();
}

void CancelOnTouchView::onKovexUpdateViewLayout()
{
    const CGRect bounds = EngineRootBounds();
    setFrame(bounds);
    // The movie's view can be a child of this one, so it is resized along with it.
    for (const auto& subview : subviews())
        subview->setFrame(bounds);
}

std::shared_ptr<MPVideoPlayback> MPVideoPlayback::initAndPlay(const std::shared_ptr<NSURL>& url,
                                                              std::shared_ptr<UIColor> bgColor,
                                                              std::int64_t controlMode, std::int64_t scalingMode,
                                                              bool cancelOnTouch)
{
    auto playback = std::make_shared<MPVideoPlayback>();
    // The engine pauses at once, although the player comes later, so no frames run in between on
    // account of the movie.
    KovexPause(1);
    playback->bgColor_ = std::move(bgColor);
    playback->controlMode_ = controlMode;
    playback->scalingMode_ = scalingMode;
    playback->cancelOnTouch_ = cancelOnTouch;
    // The options are stored first, because actuallyStartTheMovie reads them from the members.
    StartOnTheNextPass(playback, url);
    return playback;
}

const std::shared_ptr<MPVideoPlayback>& MPVideoPlayback::Current()
{
    return CurrentMPPlayback();
}

void MPVideoPlayback::SetCurrent(std::shared_ptr<MPVideoPlayback> playback)
{
    CurrentMPPlayback() = std::move(playback);
}

MPVideoPlayback::~MPVideoPlayback()
{
    // finish copes with being run again: the members it has cleared are skipped. In a destructor
    // weak_from_this().lock() gives null, so the object is not revived.
    finish();
}

void MPVideoPlayback::actuallyStartTheMovie(const std::shared_ptr<NSURL>& url)
{
    // Without a player the engine stays paused until finish.
    moviePlayer_ = MPMoviePlayerController::initWithContentURL(url);
    if (!moviePlayer_)
        return;
    moviePlayer_->backgroundView()->setBackgroundColor(bgColor_);
    // The player starts by itself once it is ready: play is not called.
    moviePlayer_->prepareToPlay();
    moviePlayer_->setControlStyle(static_cast<MPMovieControlStyle>(controlMode_));
    moviePlayer_->setScalingMode(static_cast<MPMovieScalingMode>(scalingMode_));

    const auto& center = NSNotificationCenter::defaultCenter();
    const auto self = shared_from_this();
    // The first two observers are tied to this player, so another player's end does not finish
    // this playback. The route change is taken from any sender.
    center->addObserver(self, &MPVideoPlayback::moviePlayBackDidFinish, MPMoviePlayerPlaybackDidFinishNotification,
                        moviePlayer_.get());
    center->addObserver(self, &MPVideoPlayback::moviePlayBackDidFinish, MPMoviePlayerDidExitFullscreenNotification,
                        moviePlayer_.get());
    center->addObserver(self, &MPVideoPlayback::audioRouteChanged, AVAudioSessionRouteChangeNotification, nullptr);

    auto controller = KovexGetAppController();
    const auto& rootView = controller ? controller->rootView() : nullptr;
    moviePlayer_->view()->setFrame(rootView ? rootView->bounds() : CGRect{});
    std::shared_ptr<UIView> shown = moviePlayer_->view();
    if (cancelOnTouch_)
    {
        cancelOnTouchView_ = CancelOnTouchView::initWithOnTouchBlock(
            []
            {
                // The handler looks the playback up instead of capturing it. A strong capture
                // would close a cycle from playback to view to handler and back; the price is that
                // a touch reaches nothing unless SetCurrent was called.
                if (auto current = CurrentMPPlayback())
                    current->finish();
            });
        cancelOnTouchView_->addSubview(moviePlayer_->view());
        // The touch view now holds the movie's view, so it alone goes onto the root view.
        shown = cancelOnTouchView_;
    }
    if (rootView)
        rootView->addSubview(shown);
}

void MPVideoPlayback::moviePlayBackDidFinish(const NSNotification&)
{
    finish();
}

// The platform pauses a movie when the audio route changes: it goes on.
void MPVideoPlayback::audioRouteChanged(const NSNotification&)
{
    if (moviePlayer_)
        moviePlayer_->play();
}

void MPVideoPlayback::finish()
{
    auto keep = weak_from_this().lock(); // the current reference may be the last one
    if (moviePlayer_)
    {
        // The observers go before pause and stop, because stopping a player can post the very
        // notifications that lead back into finish.
        const auto& center = NSNotificationCenter::defaultCenter();
        center->removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification, moviePlayer_.get());
        center->removeObserver(this, MPMoviePlayerDidExitFullscreenNotification, moviePlayer_.get());
        center->removeObserver(this, AVAudioSessionRouteChangeNotification, nullptr);
        moviePlayer_->view()->removeFromSuperview();
    }
    if (cancelOnTouchView_)
        cancelOnTouchView_->removeFromSuperview();
    cancelOnTouchView_.reset();
    if (moviePlayer_)
    {
        moviePlayer_->pause();
        moviePlayer_->stop();
    }
    moviePlayer_.reset();
    // A playback that was replaced by a newer one must not clear its successor from the slot.
    if (CurrentMPPlayback().get() == this)
        CurrentMPPlayback().reset();
    ResumeTheEngineIfPaused();
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::initAndPlay(const std::shared_ptr<NSURL>& url,
                                                                    std::shared_ptr<UIColor> bgColor, bool showControls,
                                                                    std::string videoGravity, bool cancelOnTouch)
{
    auto playback = std::make_shared<AVKitVideoPlayback>();
    KovexPause(1);
    playback->bgColor_ = std::move(bgColor);
    playback->showControls_ = showControls;
    playback->videoGravity_ = std::move(videoGravity);
    playback->cancelOnTouch_ = cancelOnTouch;
    StartOnTheNextPass(playback, url);
    return playback;
}

const std::shared_ptr<AVKitVideoPlayback>& AVKitVideoPlayback::Current()
{
    return CurrentAVKitPlayback();
}

void AVKitVideoPlayback::SetCurrent(std::shared_ptr<AVKitVideoPlayback> playback)
{
    CurrentAVKitPlayback() = std::move(playback);
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::shared_ptr<NSURL>& url)
{
    // The controller is prepared here but not yet shown: the window changes hands in
    // onPlayerReady, once there is something to play.
    videoViewController_ = std::make_shared<AVPlayerViewController>();
    videoViewController_->setShowsPlaybackControls(showControls_);
    videoViewController_->view()->setBackgroundColor(bgColor_);
    if (cancelOnTouch_)
    {
        cancelOnTouchView_ = CancelOnTouchView::initWithOnTouchBlock(
            []
            {
                if (auto current = CurrentAVKitPlayback())
                    current->finish();
            });
        videoViewController_->view()->addSubview(cancelOnTouchView_);
    }
    videoPlayer_ = VideoPlayer::init();
    // The delegate is set before loading, so that callbacks from the load find it.
    // shared_from_this needs a playback owned by a shared_ptr, as initAndPlay makes it.
    videoPlayer_->setDelegate(shared_from_this());
    // A refused load ends the playback the same way as a later error. The null is fine, as
    // onPlayerError ignores its argument.
    if (!videoPlayer_->loadVideo(url))
        onPlayerError(nullptr);
}

void AVKitVideoPlayback::onPlayerReady()
{
    // After finish the controller is gone, and a ready call arriving then must not take over the
    // window.
    if (!videoViewController_)
        return;
    videoViewController_->setPlayer(videoPlayer_->player());
    videoPlayer_->playVideoPlayer();
    if (auto controller = KovexGetAppController(); controller && controller->window())
        controller->window()->setRootViewController(videoViewController_);
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo()
{
    finish();
}

void AVKitVideoPlayback::onPlayerError(const std::shared_ptr<NSError>&)
{
    finish();
}

void AVKitVideoPlayback::finish()
{
    auto keep = weak_from_this().lock(); // the current reference may be the last one
    // The window is given back only when the movie took it: a playback ended
    // before its movie was ready leaves whatever the window shows.
    if (auto controller = KovexGetAppController(); controller && controller->window() && videoViewController_ &&
                                                   controller->window()->rootViewController() == videoViewController_)
        controller->window()->setRootViewController(controller->rootViewController());
    if (cancelOnTouchView_)
        cancelOnTouchView_->removeFromSuperview();
    if (videoPlayer_)
    {
        videoPlayer_->unloadPlayer();
        // The player holds this playback as its delegate: the cycle ends here.
        videoPlayer_->setDelegate(nullptr);
    }
    cancelOnTouchView_.reset();
    videoPlayer_.reset();
    videoViewController_.reset();
    // As above, a newer playback keeps its place in the slot.
    if (CurrentAVKitPlayback().get() == this)
        CurrentAVKitPlayback().reset();
    ResumeTheEngineIfPaused();
}

void KovexStopAllFullScreenVideos()
{
    // The local copy keeps the playback alive while finish clears the slot. A playback that was
    // not made current is not reached from here.
    if (auto current = CurrentAVKitPlayback())
        current->finish();
    if (auto current = CurrentMPPlayback())
        current->finish();
}
