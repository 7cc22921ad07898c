// The 360-degree video view the VR players draw into: it opens one address
// on platform/media's player and reports readiness, progress, buffering
// and the end to its delegate on the main queue. VR (two-eye) mode, touch
// panning and head tracking are flags of the view; nothing here draws the
// sphere.
#pragma once

#include "platform/uikit/UIView.h"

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

class VRVideoView : public UIView {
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

    bool vrMode() const { return vrMode_; }
    void setVrMode(bool on) { vrMode_ = on; }
    bool touchGesturesDisabled() const { return touchGesturesDisabled_; }
    void setTouchGesturesDisabled(bool disabled) { touchGesturesDisabled_ = disabled; }
    bool sensorsDisabled() const { return sensorsDisabled_; }
    void setSensorsDisabled(bool disabled) { sensorsDisabled_ = disabled; }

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
    void report();
    void ended(const std::shared_ptr<AVPlayerItem>& item);
    void close();

    std::weak_ptr<VRVideoViewDelegate> delegate_;
    std::shared_ptr<NSURL> url_;
    std::shared_ptr<AVPlayer> player_;
    std::shared_ptr<AVPlayerItem> item_;
    std::shared_ptr<NSTimer> progressTimer_;
    bool overrideSilentSwitch_ = false;
    bool vrMode_ = false;
    bool touchGesturesDisabled_ = false;
    bool sensorsDisabled_ = false;
    bool ready_ = false;
};
