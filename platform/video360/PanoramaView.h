// The panorama player the simple 360-degree screen plays on: an asset (one
// opened address on platform/media's player) that tells its observer of
// each change of its status, and a view that draws one asset's frames on
// the sphere with a navigation mode, a view mode with an aspect, and a
// field of view for the interface orientation. The view draws only while
// it runs.
#pragma once

#include "platform/media/CMTime.h"
#include "platform/uikit/UIApplicationOrientation.h"
#include "platform/video360/SphereVideoView.h"

#include <memory>

class AVPlayer;
class AVPlayerItem;
class NSURL;
class PanoramaAsset;

enum PanoramaAssetStatus : int {
    PanoramaAssetStatusLoading = 1,
    PanoramaAssetStatusPlaying = 2,
    PanoramaAssetStatusPaused = 3,
    PanoramaAssetStatusStopped = 4,
    PanoramaAssetStatusComplete = 5,
    PanoramaAssetStatusFailed = 9,
    PanoramaAssetStatusSeeking = 10,
};

// Told on the main thread, after the status has changed.
class PanoramaAssetObserver {
public:
    virtual ~PanoramaAssetObserver() = default;
    virtual void panoramaAssetStatusChanged(PanoramaAsset& asset, PanoramaAssetStatus status) = 0;
};

class PanoramaAsset : public std::enable_shared_from_this<PanoramaAsset> {
public:
    // Failed at once when nothing can be opened from the address.
    static std::shared_ptr<PanoramaAsset> assetWithURL(const std::shared_ptr<NSURL>& url,
                                                       std::weak_ptr<PanoramaAssetObserver> observer);
    ~PanoramaAsset();

    PanoramaAssetStatus status() const { return status_; }
    // Starts (once loaded) or resumes.
    void play();
    void pause();
    bool isPaused() const { return !wantsPlay_; }
    void togglePause();
    // Seeking while it seeks, then back to playing or paused.
    void seekToTimeRange(CMTimeRange range, bool toKeyFrame);
    void stop();
    double playbackTime() const;
    // 0 until loaded.
    double duration() const;
    // The item the view draws; null once stopped or when nothing opened.
    const std::shared_ptr<AVPlayerItem>& playerItem() const { return item_; }

    explicit PanoramaAsset(std::weak_ptr<PanoramaAssetObserver> observer) : observer_(std::move(observer)) {}

private:
    void open(const std::shared_ptr<NSURL>& url);
    void itemStatusChanged();
    void ended();
    void setStatus(PanoramaAssetStatus status);
    void release();

    std::weak_ptr<PanoramaAssetObserver> observer_;
    std::shared_ptr<AVPlayer> player_;
    std::shared_ptr<AVPlayerItem> item_;
    PanoramaAssetStatus status_ = PanoramaAssetStatusLoading;
    bool loaded_ = false;
    bool wantsPlay_ = false;
    unsigned seeks_ = 0;
};

// How the view turns: with the device's attitude (and touch panning on
// top), or by touch alone.
enum PanoramaNavigationMode : int {
    PanoramaNavigationModeMotion = 0,
    PanoramaNavigationModeTouch = 1,
};

// What the view draws: two eyes side by side (of a mono frame, or of a
// stereo frame's halves), or one view. Other values draw one view.
enum PanoramaViewMode : int {
    PanoramaViewModeStereo = 0,
    PanoramaViewModeStereoOverUnder = 1,
    PanoramaViewModeStereoSideBySide = 2,
    PanoramaViewModeMono = 3,
};

class PanoramaView : public SphereVideoView {
public:
    explicit PanoramaView(CGRect frame);

    int navigationMode() const { return navigationMode_; }
    void setNavigationMode(int mode);
    int viewMode() const { return viewMode_; }
    // The aspect is the picture's width over its height (SphereVideoView).
    float aspect() const { return aspect_; }
    void setViewModeAspect(int mode, float aspect);
    UIInterfaceOrientation interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientation(UIInterfaceOrientation orientation) { orientation_ = orientation; }

    const std::shared_ptr<PanoramaAsset>& displayedAsset() const { return asset_; }
    void displayAsset(std::shared_ptr<PanoramaAsset> asset);
    void detachAsset();
    bool isRunning() const { return running_; }
    void run();
    void halt();

private:
    std::shared_ptr<PanoramaAsset> asset_;
    int navigationMode_ = PanoramaNavigationModeMotion;
    int viewMode_ = PanoramaViewModeStereo;
    float aspect_ = 0;
    UIInterfaceOrientation orientation_ = UIInterfaceOrientationUnknown;
    bool running_ = false;
};
