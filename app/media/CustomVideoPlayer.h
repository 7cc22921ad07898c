// CustomVideoPlayer: plays one video file or network stream with its sound
// and hands the current frame to the engine as a GL texture name, for the
// scripts to show on a quad in an AR scene. A file is decoded by an asset
// reader kept in step with the player's clock; a network stream is sampled
// from a video output on the player item. Main thread only, once per
// engine frame; errors are printed ("[category]Error: text"), never passed
// to the caller or the delegate.
#pragma once

#include "Classes/CVTextureCache.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/gles/GLES.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItemVideoOutput.h"

#include <cstdint>
#include <memory>

// Posted by the application when it hides the engine's window.
inline constexpr const char* kPauseVRvideoNotification = "pauseVRvideo";

class CustomVideoPlayerDelegate {
public:
    virtual ~CustomVideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

class CustomVideoPlayer : public std::enable_shared_from_this<CustomVideoPlayer> {
public:
    // Observes "pauseVRvideo" from now on.
    static std::shared_ptr<CustomVideoPlayer> create();
    ~CustomVideoPlayer();
    CustomVideoPlayer(const CustomVideoPlayer&) = delete;
    CustomVideoPlayer& operator=(const CustomVideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::shared_ptr<NSURL>&) { return true; }

    // Starts loading; false only when no asset can be made of the URL.
    bool loadVideo(const std::shared_ptr<NSURL>& url);
    bool readyToPlay() const { return playerReady_; }
    CGSizeValue videoSize() const { return videoSize_; }
    CMTime duration() const { return duration_; }
    float durationSeconds() const;
    // Moves only when frames are fetched.
    float curTimeSeconds() const;

    bool playToTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind() { seekToTimestamp(kCMTimeZero); }
    // Whole seconds: 2.7 lands on 2.
    void seekTo(float seconds) { seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1)); }
    void seekToTimestamp(CMTime time);
    // The current frame's texture name, or 0 (the caller keeps its last).
    std::intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    void setTextureID(std::int64_t textureID) { textureID_ = textureID; }

    void unloadPlayer();
    void cleanupPlayer();
    void cleanupAssetReader();
    void cleanupCVTextureCache();

    std::shared_ptr<CustomVideoPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CustomVideoPlayerDelegate>& delegate) { delegate_ = delegate; }

    // For tests: the player object, the item, the reader (nullptr when none).
    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    const std::shared_ptr<AVPlayerItem>& playerItem() const { return playerItem_; }
    const std::shared_ptr<AVAssetReader>& reader() const { return reader_; }

private:
    void takeVideoTrack(const AVAssetTrack& track);
    CMSampleBufferRef orientedSample(const CMSampleBufferRef& sample) const;
    CustomVideoPlayer();

    void prepareAsset(const std::shared_ptr<AVAsset>& asset);
    bool play();
    void prepareReader();
    void prepareReaderPos(CMTime time);
    bool startFileReader(CMTime start);
    void observeItem(const Value& change, void* context);
    void becomeReadyIfBoth();
    void stopObservingItem();
    bool isFileAsset() const;
    std::intptr_t fileFrameTexture();
    std::intptr_t networkFrameTexture();

    std::weak_ptr<CustomVideoPlayerDelegate> delegate_;
    std::shared_ptr<AVPlayerItem> playerItem_;
    std::shared_ptr<AVPlayer> player_;
    std::shared_ptr<AVAssetReader> reader_;
    std::shared_ptr<AVAssetReaderTrackOutput> videoOut_;
    std::shared_ptr<AVPlayerItemVideoOutput> videoOutput_;
    CMSampleBufferRef cmSampleBuffer_;
    CMVideoSampling videoSampling_{};
    GLuint videoTexture_ = 0;
    CMTime duration_ = kCMTimeZero;
    CMTime curTime_ = kCMTimeZero;
    CMTime curFrameTimestamp_ = kCMTimeZero;
    CMTime lastFrameTimestamp_ = kCMTimeZero;
    CGSizeValue videoSize_;
    // The video track's; frames become textures upright.
    CGAffineTransformValue videoTransform_;
    bool playerReady_ = false;
    std::int64_t textureID_ = 0;
    bool assetReady_ = false;
    bool itemReady_ = false;

    NSNotificationCenter::ObserverToken endObserver_;
    NSNotificationCenter::ObserverToken routeObserver_;
};
