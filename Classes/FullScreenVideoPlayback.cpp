#include "Classes/FullScreenVideoPlayback.h"

#include "Classes/KovexAppController.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/UIWindow.h"

namespace
{
std::shared_ptr<AVKitVideoPlayback>& CurrentAVKitPlayback()
{
    static std::shared_ptr<AVKitVideoPlayback> current;
    return current;
}

CGRect EngineRootBounds()
{
    auto controller = KovexGetAppController();
    return controller && controller->rootView() ? controller->rootView()->bounds() : CGRect{};
}
} // namespace

std::shared_ptr<CancelOnTouchView> CancelOnTouchView::initWithOnTouchBlock(std::function<void()> onTouch)
{
    auto view = std::make_shared<CancelOnTouchView>(EngineRootBounds());
    view->onTouch_ = std::move(onTouch);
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
    for (const auto& subview : subviews())
        subview->setFrame(bounds);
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
    std::weak_ptr<AVKitVideoPlayback> weak = playback;
    NSTimer::scheduledTimerWithTimeInterval(
        0,
        [weak, url]
        {
            if (auto self = weak.lock())
                self->actuallyStartTheMovie(url);
        },
        false);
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
    videoPlayer_->setDelegate(shared_from_this());
    if (!videoPlayer_->loadVideo(url))
        onPlayerError(nullptr);
}

void AVKitVideoPlayback::onPlayerReady()
{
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
    if (CurrentAVKitPlayback().get() == this)
        CurrentAVKitPlayback().reset();
    if (KovexIsPaused())
        KovexPause(0);
}

void KovexStopAllFullScreenVideos()
{
    if (auto current = CurrentAVKitPlayback())
        current->finish();
}
