// The panorama player the simple 360-degree screen plays on: an asset (one
// opened address on platform/media's player) that tells its observer of
// each change of its status, and a view that displays one asset with a
// navigation mode, a view mode with an aspect, and a field of view for the
// interface orientation. The view is run and halted as a whole; nothing
// here draws the sphere.
#pragma once

#include "platform/media/CMTime.h"
#include "platform/uikit/UIApplicationOrientation.h"
#include "platform/uikit/UIView.h"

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

class PanoramaView : public UIView {
public:
    static constexpr CGFloat kDefaultFieldOfView = 75;

    explicit PanoramaView(CGRect frame);

    int navigationMode() const { return navigationMode_; }
    void setNavigationMode(int mode) { navigationMode_ = mode; }
    int viewMode() const { return viewMode_; }
    float aspect() const { return aspect_; }
    void setViewModeAspect(int mode, float aspect) {
        viewMode_ = mode;
        aspect_ = aspect;
    }
    CGFloat fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(CGFloat degrees) { fieldOfView_ = degrees; }
    UIInterfaceOrientation interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientation(UIInterfaceOrientation orientation) { orientation_ = orientation; }

    const std::shared_ptr<PanoramaAsset>& displayedAsset() const { return asset_; }
    void displayAsset(std::shared_ptr<PanoramaAsset> asset) { asset_ = std::move(asset); }
    void detachAsset() { asset_.reset(); }
    bool isRunning() const { return running_; }
    void run() { running_ = true; }
    void halt() { running_ = false; }

private:
    std::shared_ptr<PanoramaAsset> asset_;
    int navigationMode_ = 0;
    int viewMode_ = 0;
    float aspect_ = 0;
    CGFloat fieldOfView_ = kDefaultFieldOfView;
    UIInterfaceOrientation orientation_ = UIInterfaceOrientationUnknown;
    bool running_ = false;
};
