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
    view->m_OnTouch = std::move(onTouch);
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

void CancelOnTouchView::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (m_OnTouch)
        m_OnTouch();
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
    playback->m_BgColor = std::move(bgColor);
    playback->m_ShowControls = showControls;
    playback->m_VideoGravity = std::move(videoGravity);
    playback->m_CancelOnTouch = cancelOnTouch;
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
    m_VideoViewController = std::make_shared<AVPlayerViewController>();
    m_VideoViewController->setShowsPlaybackControls(m_ShowControls);
    m_VideoViewController->view()->setBackgroundColor(m_BgColor);
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = CancelOnTouchView::initWithOnTouchBlock(
            []
            {
                if (auto current = CurrentAVKitPlayback())
                    current->finish();
            });
        m_VideoViewController->view()->addSubview(m_CancelOnTouchView);
    }
    m_VideoPlayer = VideoPlayer::init();
    m_VideoPlayer->setDelegate(shared_from_this());
    if (!m_VideoPlayer->loadVideo(url))
        onPlayerError(nullptr);
}

void AVKitVideoPlayback::onPlayerReady()
{
    if (!m_VideoViewController)
        return;
    m_VideoViewController->setPlayer(m_VideoPlayer->player());
    m_VideoPlayer->playVideoPlayer();
    if (auto controller = KovexGetAppController(); controller && controller->window())
        controller->window()->setRootViewController(m_VideoViewController);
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
    if (auto controller = KovexGetAppController(); controller && controller->window() && m_VideoViewController &&
                                                   controller->window()->rootViewController() == m_VideoViewController)
        controller->window()->setRootViewController(controller->rootViewController());
    if (m_CancelOnTouchView)
        m_CancelOnTouchView->removeFromSuperview();
    if (m_VideoPlayer)
    {
        m_VideoPlayer->unloadPlayer();
        // The player holds this playback as its delegate: the cycle ends here.
        m_VideoPlayer->setDelegate(nullptr);
    }
    m_CancelOnTouchView.reset();
    m_VideoPlayer.reset();
    m_VideoViewController.reset();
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
