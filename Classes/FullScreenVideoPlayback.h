// A movie over the whole engine view while the engine stands paused, in
// one of two ways: the movie-player controller's view laid over the
// engine's root view (MPVideoPlayback), or the player view controller in
// the place of the engine's root view controller in its window once the
// movie is ready (AVKitVideoPlayback). Either gives the engine back when
// the movie ends, fails, is cancelled by a touch or is stopped from
// outside; the engine is resumed then if it is still paused.
//
// The starter keeps the playback alive until it finishes and records it as
// the current one of its kind (SetCurrent), so that
// KovexStopAllFullScreenVideos and the cancel-on-touch view reach it.
#pragma once

#include "Classes/UI/KovexView.h"
#include "Classes/VideoPlayer.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/uikit/AVPlayerViewController.h"
#include "platform/media/uikit/MPMoviePlayerController.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A clear view over the movie: a touch that ends on it runs the block.
class CancelOnTouchView : public UIView, public KovexViewLayoutFollower
{
public:
    static std::shared_ptr<CancelOnTouchView> initWithOnTouchBlock(std::function<void()> onTouch);
    // The touches are the view's own: none goes on to the engine's view.
    void touchesBegan(const UITouchSet&, UIEvent*) override {}
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    // Follows the engine's root view, with every subview.
    void onKovexUpdateViewLayout() override;

    explicit CancelOnTouchView(CGRect frame) : UIView(frame) {}

private:
    std::function<void()> onTouch_;
};

class MPVideoPlayback : public std::enable_shared_from_this<MPVideoPlayback>
{
public:
    // Pauses the engine; the player is built on the next pass of the run
    // loop. The control style and scaling mode go to the movie player as
    // they are.
    static std::shared_ptr<MPVideoPlayback> initAndPlay(const std::shared_ptr<NSURL>& url,
                                                        std::shared_ptr<UIColor> bgColor, std::int64_t controlMode,
                                                        std::int64_t scalingMode, bool cancelOnTouch);
    static const std::shared_ptr<MPVideoPlayback>& Current();
    static void SetCurrent(std::shared_ptr<MPVideoPlayback> playback);
    ~MPVideoPlayback();

    void actuallyStartTheMovie(const std::shared_ptr<NSURL>& url);
    void finish();

    void moviePlayBackDidFinish(const NSNotification& notification);
    void audioRouteChanged(const NSNotification& notification);

    const std::shared_ptr<MPMoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    const std::shared_ptr<CancelOnTouchView>& cancelOnTouchView() const { return cancelOnTouchView_; }

    MPVideoPlayback() = default;

private:
    std::shared_ptr<MPMoviePlayerController> moviePlayer_;
    std::shared_ptr<CancelOnTouchView> cancelOnTouchView_;
    std::shared_ptr<UIColor> bgColor_;
    std::int64_t controlMode_ = 0;
    std::int64_t scalingMode_ = 0;
    bool cancelOnTouch_ = false;
};

class AVKitVideoPlayback : public VideoPlayerDelegate, public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    // Pauses the engine; the player is built on the next pass of the run loop.
    static std::shared_ptr<AVKitVideoPlayback> initAndPlay(const std::shared_ptr<NSURL>& url,
                                                           std::shared_ptr<UIColor> bgColor, bool showControls,
                                                           std::string videoGravity, bool cancelOnTouch);
    // The player view controller is linked into the shell rather than
    // looked up at run time, so it is always there.
    static bool IsSupported() { return true; }
    static const std::shared_ptr<AVKitVideoPlayback>& Current();
    static void SetCurrent(std::shared_ptr<AVKitVideoPlayback> playback);
    ~AVKitVideoPlayback() override;

    void actuallyStartTheMovie(const std::shared_ptr<NSURL>& url);
    void finish();

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const std::shared_ptr<NSError>& error) override;

    const std::shared_ptr<AVPlayerViewController>& videoViewController() const { return videoViewController_; }
    const std::shared_ptr<CancelOnTouchView>& cancelOnTouchView() const { return cancelOnTouchView_; }

    AVKitVideoPlayback() = default;

private:
    std::shared_ptr<AVPlayerViewController> videoViewController_;
    std::shared_ptr<VideoPlayer> videoPlayer_;
    std::shared_ptr<CancelOnTouchView> cancelOnTouchView_;
    std::shared_ptr<UIColor> bgColor_;
    std::string videoGravity_;
    bool showControls_ = true;
    bool cancelOnTouch_ = false;
};

// Finishes the current full-screen playbacks, the player view
// controller's first.
void KovexStopAllFullScreenVideos();
