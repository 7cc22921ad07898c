// The shell's movie player over the media layer: loads a movie from a URL,
// tells its delegate when it is ready, has ended or has failed, and plays
// it to a view (anything that takes a player), through a view of the
// client's own that is handed `player()`, or to textures: a reader decodes
// a local file's first video track in step with the player's clock and
// each new frame becomes a texture through the CoreVideo texture cache. Errors print "[category]Error:
// text" and reach the delegate; the player does not unload itself on them.
// Main thread.
#pragma once

#include "Classes/CVTextureCache.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/CMTime.h"
#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // Null for errors given as text.
    virtual void onPlayerError(const std::shared_ptr<NSError>& error) = 0;
};

class VideoPlayer : public std::enable_shared_from_this<VideoPlayer>
{
public:
    static std::shared_ptr<VideoPlayer> init() { return std::make_shared<VideoPlayer>(); }
    ~VideoPlayer();

    // Only local files decode to textures.
    static bool CanPlayToTexture(const std::shared_ptr<NSURL>& url) { return url && url->isFileURL(); }

    // Held strongly: the client breaks the cycle by dropping the player.
    void setDelegate(std::shared_ptr<VideoPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
    // False only when no asset can be made from the URL; loading goes on asynchronously.
    bool loadVideo(const std::shared_ptr<NSURL>& url);
    bool readyToPlay() const { return _playerReady; }
    CGSize videoSize() const { return _videoSize; }
    CMTime duration() const { return _duration; }
    float durationSeconds() const;
    const std::shared_ptr<AVPlayer>& player() const { return _player; }

    // Hands the player to the target, then plays.
    bool playToView(const std::function<void(const std::shared_ptr<AVPlayer>&)>& setPlayer);
    bool playVideoPlayer();
    // Prepares decoding (a local file only), then plays.
    bool playToTexture();
    // Once per rendered frame: the texture of the frame the player's clock
    // has reached (0 before playToTexture, and after the track's end).
    std::intptr_t curFrameTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds, as a time of timescale 1 gives them.
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    bool setAudioVolume(float gain);
    void unloadPlayer();

    void reportError(const std::shared_ptr<NSError>& error, const char* category);
    void reportErrorWithString(const char* message, const char* category);
    void prepareAsset(const std::shared_ptr<AVAsset>& asset, const std::vector<std::string>& keys);
    bool prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();

    VideoPlayer() = default;

private:
    bool _playWithPrepareBlock(const std::function<bool()>& prepare);
    void cleanupPlayer();
    void playerItemDidReachEnd();
    void becomeReadyIfBothAre();

    std::shared_ptr<VideoPlayerDelegate> delegate_;
    std::shared_ptr<AVPlayerItem> _playerItem;
    std::shared_ptr<AVPlayer> _player;
    std::shared_ptr<AVAssetReader> _reader;
    std::shared_ptr<AVAssetReaderTrackOutput> _videoOut;
    CMSampleBufferRef _cmSampleBuffer;
    CMVideoSampling _videoSampling{};
    CMTime _curTime = kCMTimeZero;
    CMTime _curFrameTimestamp = kCMTimeZero;
    CMTime _lastFrameTimestamp = kCMTimeZero;
    CMTime _duration = kCMTimeZero;
    CGSize _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
};
