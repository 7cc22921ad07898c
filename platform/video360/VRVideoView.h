// The 360-degree video view the VR players draw into: it opens one address
// on platform/media's player, draws its frames on the sphere, and reports
// readiness, progress, buffering and the end to its delegate on the main
// queue. A view starts out buffering; it stops buffering once the video is
// ready and keeps up, and starts again when a new video is opened. VR mode draws two eyes side by side; the view pans
// by touch and follows the device's attitude (head tracking) unless either is disabled.
#pragma once

#include "platform/video360/SphereVideoView.h"

#include <memory>
#include <string>

class AVPlayer;
class AVPlayerItem;
class NSTimer;
class NSURL;

class VRVideoViewDelegate {
public:
    virtual ~VRVideoViewDelegate() = default;
    virtual void videoViewReadyToPlay() = 0;
    virtual void videoViewProgress(double current, double available, double total) = 0;
    virtual void videoViewBufferingChanged(bool buffering) = 0;
    virtual void videoViewReachedEnd() = 0;
};

class VRVideoView : public SphereVideoView {
public:
    static constexpr double kProgressInterval = 0.5;  // seconds between progress reports

    explicit VRVideoView(CGRect frame);
    ~VRVideoView() override;

    void setDelegate(std::weak_ptr<VRVideoViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setOverrideSilentSwitch(bool overrides) { overrideSilentSwitch_ = overrides; }
    bool overrideSilentSwitch() const { return overrideSilentSwitch_; }
    // Prepares the address; ready to play follows once it loads.
    void openVideo(const std::shared_ptr<NSURL>& url);
    const std::shared_ptr<NSURL>& openedURL() const { return url_; }

    bool vrMode() const { return twoEyes(); }
    void setVrMode(bool on) { setTwoEyes(on); }
    bool touchGesturesDisabled() const { return !pansByTouch(); }
    void setTouchGesturesDisabled(bool disabled) { setPansByTouch(!disabled); }
    bool sensorsDisabled() const { return !followsAttitude(); }
    void setSensorsDisabled(bool disabled) { setFollowsAttitude(!disabled); }

    bool paused() const;
    void play();
    void pause();
    void playFromTime(double seconds);
    void seekToTime(double seconds);
    // 0 until ready.
    double totalDuration() const;
    double currentTime() const;

private:
    void itemStatusChanged();
    void updateBuffering();
    void report();
    void ended(const std::shared_ptr<AVPlayerItem>& item);
    void close();

    std::weak_ptr<VRVideoViewDelegate> delegate_;
    std::shared_ptr<NSURL> url_;
    std::shared_ptr<AVPlayer> player_;
    std::shared_ptr<AVPlayerItem> item_;
    std::shared_ptr<NSTimer> progressTimer_;
    bool overrideSilentSwitch_ = false;
    bool ready_ = false;
    bool buffering_ = true;  // as the delegate last heard: a new view is buffering
};
