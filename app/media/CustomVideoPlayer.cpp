/*
 * Plays a video through AVPlayer and hands out its current frame as a texture. Loading is
 * asynchronous: loadVideo fetches the asset's keys, prepareAsset builds the item on the main
 * queue, and two observations together set playerReady_, without which play, pause and resume do
 * nothing. After that curFrameTexture takes one of two paths: a file's frames come from an asset
 * reader that is kept in step with the player's clock, other URLs' frames from a video output on
 * the item. Starting or seeking rebuilds the reader and resets the frame timestamps together.
 */
#include "app/media/CustomVideoPlayer.h"

#include "Classes/KovexAppController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/media/AVAudioMix.h"
#include "platform/media/AVAudioSession.h"

#include <cstdio>
#include <vector>

namespace {

// Contexts of the two observations.
void* const kItemStatusContext = reinterpret_cast<void*>(1);
// The two values only have to differ: observeItem compares them and nothing dereferences them.
void* const kCurrentItemContext = reinterpret_cast<void*>(2);

void reportErrorWithString(const char* text, const char* category) { std::printf("[%s]Error: %s\n", category, text); }

// Accepts null, which observeItem passes when the item is already gone.
void reportError(const std::shared_ptr<NSError>& error, const char* category) {
    if (!error) {
        reportErrorWithString("unknown error", category);
        return;
    }
    reportErrorWithString(error->localizedDescription.c_str(), category);
    if (!error->localizedFailureReason.empty()) std::printf("%s\n", error->localizedFailureReason.c_str());
}

// Asks for 32-bit BGRA, the layout networkFrameTexture relies on when it uploads with GL_BGRA_EXT
// and counts 4 bytes per pixel.
Value bgraAttributes() {
    return Value::dict({{kCVPixelBufferPixelFormatTypeKey, static_cast<long long>(kCVPixelFormatType_32BGRA)}});
}

}  // namespace

CustomVideoPlayer::CustomVideoPlayer() = default;

// The notification block holds the player weakly; a strong pointer there would keep it alive for
// as long as the observer is registered, and the destructor that removes the observer would not
// run.
std::shared_ptr<CustomVideoPlayer> CustomVideoPlayer::create() {
    std::shared_ptr<CustomVideoPlayer> player(new CustomVideoPlayer());
    std::weak_ptr<CustomVideoPlayer> weak = player;
    NSNotificationCenter::defaultCenter()->addObserver(
        player.get(),
        [weak](const NSNotification&) {
            if (auto self = weak.lock()) self->cleanupPlayer();
        },
        kPauseVRvideoNotification, nullptr);
    return player;
}

// Callbacks that arrive from here on find their weak pointer expired and do nothing. Deleting the
// texture needs the GL context that made it to be current on this thread.
CustomVideoPlayer::~CustomVideoPlayer() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    cleanupPlayer();
    cleanupAssetReader();
    cleanupCVTextureCache();
    if (videoTexture_) glDeleteTextures(1, &videoTexture_);
}

// An invalid time reads as 0, so 0 can also mean that the duration is not known yet.
float CustomVideoPlayer::durationSeconds() const {
    return CMTIME_IS_VALID(duration_) ? static_cast<float>(CMTimeGetSeconds(duration_)) : 0.0f;
}

float CustomVideoPlayer::curTimeSeconds() const {
    return CMTIME_IS_VALID(curTime_) ? static_cast<float>(CMTimeGetSeconds(curTime_)) : 0.0f;
}

// True means only that loading has begun; readiness is reported later through onPlayerReady. The
// block holds the asset so that it lives until its keys are loaded, and the player weakly, so a
// player released meanwhile is simply skipped. The hop to the main queue keeps prepareAsset off
// the loading thread.
bool CustomVideoPlayer::loadVideo(const std::shared_ptr<NSURL>& url) {
    auto asset = AVURLAsset::URLAssetWithURLOptions(url);
    if (!asset) return false;
    std::weak_ptr<CustomVideoPlayer> weak = weak_from_this();
    std::shared_ptr<AVAsset> loaded = asset;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"playable", "tracks"}, [weak, loaded] {
        dispatch_async(dispatch_get_main_queue(), [weak, loaded] {
            if (auto self = weak.lock()) self->prepareAsset(loaded);
        });
    });
    return true;
}

// Must run while playerItem_ still points to the old item, since the status observer is removed
// through it. prepareAsset therefore calls it before it assigns the new one.
void CustomVideoPlayer::stopObservingItem() {
    if (!playerItem_) return;
    playerItem_->removeObserverForKeyPath(this, "status");
    if (endObserver_) NSNotificationCenter::defaultCenter()->removeObserver(endObserver_);
    endObserver_ = nullptr;
}

void CustomVideoPlayer::prepareAsset(const std::shared_ptr<AVAsset>& asset) {
    // The completion handler also runs when a key failed to load, so each key's status is checked
    // before the asset is used.
    for (const char* key : {"playable", "tracks"}) {
        std::shared_ptr<NSError> error;
        if (asset->statusOfValueForKeyError(key, &error) == AVKeyValueStatusFailed) {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->isPlayable()) {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    stopObservingItem();
    playerItem_ = AVPlayerItem::playerItemWithAsset(asset);
    std::weak_ptr<CustomVideoPlayer> weak = weak_from_this();
    auto observe = [weak](const std::string&, const Value& change, void* context) {
        if (auto self = weak.lock()) self->observeItem(change, context);
    };
    // The Initial option reports the present status at once, so an item that is already ready is
    // not missed. playerItem_ has to be set first, because observeItem reads the tracks and
    // duration from it.
    playerItem_->addObserverForKeyPath(this, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                       kItemStatusContext, observe);
    // Passing the item as the object limits this to its own end; other players' items post the
    // same notification.
    endObserver_ = NSNotificationCenter::defaultCenter()->addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, playerItem_.get(), [weak](const NSNotification&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->delegate()) delegate->onPlayerDidFinishPlayingVideo();
        });
    // The player and its observers are made once and reused by later loads, until cleanupPlayer
    // drops them.
    if (!player_) {
        player_ = AVPlayer::playerWithPlayerItem(playerItem_);
        player_->addObserverForKeyPath(this, "currentItem",
                                       NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                       kCurrentItemContext, observe);
        player_->setAllowsExternalPlayback(false);
        AVAudioSession::sharedInstance().setActiveError(true);
        // The route change needs nothing done: there is one route.
        routeObserver_ = NSNotificationCenter::defaultCenter()->addObserverForName(
            AVAudioSessionRouteChangeNotification, nullptr, [](const NSNotification&) {});
    }
    // A player just made already holds the item and is only rewound. A reused one gets the item
    // swapped in, which fires the currentItem observation.
    if (player_->currentItem() == playerItem_) player_->seekToTime(kCMTimeZero);
    else player_->replaceCurrentItemWithPlayerItem(playerItem_);
}

// Both observations arrive here and the context tells them apart. A null current item is ignored
// and leaves itemReady_ as it was.
void CustomVideoPlayer::observeItem(const Value& change, void* context) {
    const Value& value = change.objectForKey(NSKeyValueChangeNewKey);
    if (context == kCurrentItemContext) {
        if (!value.isNull()) {
            itemReady_ = true;
            becomeReadyIfBoth();
        }
    } else if (context == kItemStatusContext) {
        const long status = static_cast<long>(value.longLongValue());
        if (status == AVPlayerItemStatusReadyToPlay) {
            if (!playerItem_) return;
            const auto tracks = playerItem_->asset()->tracksWithMediaType(AVMediaTypeVideo);
            // Size and transform are taken before becomeReadyIfBoth, so a delegate told that the
            // player is ready can already ask for them.
            if (!tracks.empty()) takeVideoTrack(*tracks.front());
            duration_ = playerItem_->duration();
            assetReady_ = true;
            becomeReadyIfBoth();
        } else if (status == AVPlayerItemStatusFailed) {
            reportError(playerItem_ ? playerItem_->error() : nullptr, "prepareAsset");
        }
    }
}

// The observations may come in either order: on a first load the earlier one finds the other's
// flag unset and returns, and the later one reports readiness.
void CustomVideoPlayer::becomeReadyIfBoth() {
    if (!itemReady_ || !assetReady_) return;
    playerReady_ = true;
    if (auto delegate = this->delegate()) delegate->onPlayerReady();
}

bool CustomVideoPlayer::playToTexture() { return play(); }

bool CustomVideoPlayer::play() {
    if (!playerReady_ || !player_) return false;
    // The new reader starts at the beginning of the track, so both timestamps go back to zero with
    // it. A leftover stamp of 8 s would keep fileFrameTexture from reading until the player's
    // clock reached 8 s.
    prepareReader();
    lastFrameTimestamp_ = kCMTimeZero;
    curFrameTimestamp_ = kCMTimeZero;
    player_->play();
    return true;
}

// Chooses between reader and video output. False without an item or a URL, which leads to the
// video output path.
bool CustomVideoPlayer::isFileAsset() const {
    return playerItem_ && playerItem_->asset()->URL() && playerItem_->asset()->URL()->isFileURL();
}

// Opens a reader at the given start: zero from play, the target time from a seek. The time range
// and the output must be set before startReading, as a reader accepts neither afterwards.
bool CustomVideoPlayer::startFileReader(CMTime start) {
    std::shared_ptr<NSError> error;
    reader_ = AVAssetReader::assetReaderWithAssetError(playerItem_->asset(), &error);
    if (error) reportError(error, "prepareReader");
    if (!reader_) return false;
    reader_->setTimeRange(CMTimeRangeMake(start, duration_));
    const auto tracks = playerItem_->asset()->tracksWithMediaType(AVMediaTypeVideo);
    videoOut_ =
        tracks.empty()
            ? nullptr
            : AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(tracks.front(), bgraAttributes());
    // Without copying, a sample may share its memory with the reader, so its pixels must be
    // treated as read-only.
    if (videoOut_) videoOut_->setAlwaysCopiesSampleData(false);
    if (!videoOut_ || !reader_->canAddOutput(videoOut_)) {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    reader_->addOutput(videoOut_);
    if (!reader_->startReading()) {
        reportError(reader_->error(), "prepareReader");
        return false;
    }
    return true;
}

void CustomVideoPlayer::prepareReader() {
    if (!playerReady_ || !playerItem_) return;
    cleanupAssetReader();
    const auto asset = playerItem_->asset();
    // AVAssetReader works on local files only, so other assets get their frames from an output
    // attached to the playing item.
    if (!isFileAsset()) {
        videoOutput_ = AVPlayerItemVideoOutput::initWithPixelBufferAttributes(bgraAttributes());
        const auto tracks = asset->tracksWithMediaType(AVMediaTypeVideo);
        if (!tracks.empty()) takeVideoTrack(*tracks.front());
        std::printf("\nprepareReader %d %d\n", static_cast<int>(videoSize_.width), static_cast<int>(videoSize_.height));
        duration_ = asset->duration();
        const auto audio = asset->tracksWithMediaType(AVMediaTypeAudio);
        // A mix applies per track, so the parameters must carry the track's ID. This one sets the
        // first audio track to full volume and replaces a mix already on the item.
        if (!audio.empty() && player_ && player_->currentItem()) {
            auto parameters = AVMutableAudioMixInputParameters::audioMixInputParameters();
            parameters->setVolumeAtTime(1.0f, kCMTimeZero);
            parameters->setTrackID(audio.front()->trackID());
            auto mix = AVMutableAudioMix::audioMix();
            mix->setInputParameters({parameters});
            player_->currentItem()->setAudioMix(mix);
        }
        if (player_ && player_->currentItem() && videoOutput_) player_->currentItem()->addOutput(videoOutput_);
    } else if (!startFileReader(kCMTimeZero)) {
        return;
    }
    // The old sampling state is released before it is initialised again; the other way round, what
    // it held could no longer be released.
    cleanupCVTextureCache();
    InitVideoSampling(&videoSampling_);
}

// Only files need a new reader. For other assets the player's own seek is enough, since the video
// output is asked for the item's current time.
void CustomVideoPlayer::prepareReaderPos(CMTime time) {
    if (!playerReady_ || !playerItem_) return;
    cleanupAssetReader();
    if (isFileAsset()) startFileReader(time);
}

void CustomVideoPlayer::seekToTimestamp(CMTime time) {
    if (player_) player_->seekToTime(time);
    prepareReaderPos(time);
    // Both stamps move to the target. After a jump from 30 s back to 10 s, a stamp left at 30
    // would stop reading until the clock reached 30 again.
    lastFrameTimestamp_ = time;
    curFrameTimestamp_ = time;
}

bool CustomVideoPlayer::isPlaying() const { return playerReady_ && player_ && player_->rate() != 0; }

void CustomVideoPlayer::pause() {
    if (playerReady_ && player_ && player_->rate() != 0) player_->pause();
}

// Unlike play, this keeps the reader and the timestamps, so frames continue from where they
// paused. The rate test makes a call on a running player do nothing.
void CustomVideoPlayer::resume() {
    if (playerReady_ && player_ && player_->rate() == 0) player_->play();
}

// videoSize_ is the size as displayed. A stored 1920 x 1080 track turned by 90 degrees has a == 0
// and becomes 1080 x 1920; with a half turn a is -1 and the size stays.
void CustomVideoPlayer::takeVideoTrack(const AVAssetTrack& track) {
    videoTransform_ = track.preferredTransform();
    videoSize_ = track.naturalSize();
    // A quarter turn shows the stored rows as columns.
    if (transformReorients(videoTransform_) && videoTransform_.a == 0)
        videoSize_ = {videoSize_.height, videoSize_.width};
}

CMSampleBufferRef CustomVideoPlayer::orientedSample(const CMSampleBufferRef& sample) const {
    if (!sample || !transformReorients(videoTransform_)) return sample;
    // Changes a copy of the sample, so the reader's own buffer keeps its stored image.
    auto oriented = std::make_shared<CMSampleBuffer>(*sample);
    oriented->imageBuffer = CVPixelBufferOrientedForDisplay(sample->imageBuffer, videoTransform_);
    return oriented;
}

std::intptr_t CustomVideoPlayer::curFrameTexture() {
    return isFileAsset() ? fileFrameTexture() : networkFrameTexture();
}

std::intptr_t CustomVideoPlayer::fileFrameTexture() {
    if (!reader_) return 0;
    std::intptr_t result = CurrentVideoFrameTexture(&videoSampling_);
    const CMTime now = player_ ? player_->currentTime() : kCMTimeZero;
    // If the clock has not moved, or the reader has finished or failed, the texture of the last
    // frame is shown again.
    if (now == curTime_ || reader_->status() != AVAssetReaderStatusReading) return result;
    curTime_ = now;
    // Keep the first frame later than the player's time.
    while (reader_->status() == AVAssetReaderStatusReading && curFrameTimestamp_ <= curTime_) {
        // Example after play(), with frames at 0, 0.04 and 0.08 s and the clock at 0.05: the loop
        // reads all three and stops at 0.08. At 0.07 nothing is read, as 0.08 is still ahead.
        // Skipped frames are decoded but not uploaded.
        cmSampleBuffer_ = videoOut_->copyNextSampleBuffer();
        if (!cmSampleBuffer_) return 0;
        curFrameTimestamp_ = CMSampleBufferGetPresentationTimeStamp(cmSampleBuffer_);
    }
    // Uploads only when the loop reached a later sample; otherwise the current texture stands.
    if (lastFrameTimestamp_ < curFrameTimestamp_) {
        lastFrameTimestamp_ = curFrameTimestamp_;
        int width = 0, height = 0;
        result = SampleVideoFrame(&videoSampling_, orientedSample(cmSampleBuffer_), &width, &height);
        videoSize_ = {double(width), double(height)};
    }
    return result;
}

std::intptr_t CustomVideoPlayer::networkFrameTexture() {
    std::intptr_t result = videoTexture_;
    const CMTime now = player_ ? player_->currentTime() : kCMTimeZero;
    // One fetch per clock value: repeated calls at the same time return without asking the output.
    if (now == curTime_) return result;
    curTime_ = now;
    if (!videoOutput_ || !player_ || !player_->currentItem()) return result;
    CVPixelBufferRef buffer = CVPixelBufferOrientedForDisplay(
        videoOutput_->copyPixelBufferForItemTimeItemTimeForDisplay(player_->currentItem()->currentTime(), nullptr),
        videoTransform_);
    // No buffer means there is no new picture for this time.
    if (!buffer) return result;
    // The base address is valid only while the buffer is locked, so every way out below unlocks it
    // first.
    CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    const auto* base = static_cast<const std::uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    const int width = static_cast<int>(CVPixelBufferGetWidth(buffer));
    const int height = static_cast<int>(CVPixelBufferGetHeight(buffer));
    const std::size_t bytesPerRow = CVPixelBufferGetBytesPerRow(buffer);
    if (!base) {
        CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
        return result;
    }
    // Metal and OpenGL ES 3 take the frame through the texture cache; only
    // OpenGL ES 2 uploads it into the player's own texture.
    const int api = KovexSelectedRenderingAPI();
    if (api == apiMetal || api == apiOpenGLES3) {
        // The previous texture must be let go before the flush, because the cache can recycle only
        // textures that nobody holds.
        if (videoSampling_.cvTextureCacheTexture) {
            videoSampling_.cvTextureCacheTexture = nullptr;
            KovexCVTextureCacheFlush(videoSampling_.cvTextureCache);
        }
        if (videoSampling_.cvTextureCache) {
            videoSampling_.cvTextureCacheTexture =
                KovexCVTextureFromImage(videoSampling_.cvTextureCache, buffer, width, height);
            if (videoSampling_.cvTextureCacheTexture) result = KovexCVTextureName(videoSampling_.cvTextureCacheTexture);
        }
    } else {
        // OpenGL ES 2 samples sizes that are not powers of two only with clamped edges and without
        // mipmaps. The default minifying filter expects mipmaps and would leave the texture
        // incomplete.
        if (!videoTexture_) {
            glGenTextures(1, &videoTexture_);
            glBindTexture(GL_TEXTURE_2D, videoTexture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, videoTexture_);
        // Four bytes per pixel: at width 1000, rows of 4000 bytes are tightly packed and go up in
        // one call, while rows of 4096 give 1024 and take the other branch. OpenGL ES 2 has no row
        // length setting to skip the padding.
        if (bytesPerRow / 4 == static_cast<std::size_t>(width)) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, base);
        } else {
            // Padded rows: one row per call.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
            // The null upload above only reserved the storage. Stepping by bytesPerRow skips the
            // padding: with 4096-byte rows, row 2 starts at byte 8192.
            for (int row = 0; row < height; ++row)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                base + static_cast<std::size_t>(row) * bytesPerRow);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        result = videoTexture_;
    }
    CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    return result;
}

// Builds a new mix covering every audio track and puts it in place of the item's earlier one.
// Returns false before the player is ready; a video without audio gets an empty mix and still
// returns true.
bool CustomVideoPlayer::setAudioVolume(float volume) {
    if (!playerReady_ || !playerItem_) return false;
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> all;
    for (const auto& track : playerItem_->asset()->tracksWithMediaType(AVMediaTypeAudio)) {
        auto parameters = AVMutableAudioMixInputParameters::audioMixInputParameters();
        parameters->setVolumeAtTime(volume, kCMTimeZero);
        parameters->setTrackID(track->trackID());
        all.push_back(parameters);
    }
    auto mix = AVMutableAudioMix::audioMix();
    mix->setInputParameters(std::move(all));
    playerItem_->setAudioMix(mix);
    return true;
}

void CustomVideoPlayer::cleanupCVTextureCache() {
    cmSampleBuffer_ = nullptr;
    ReleaseVideoSampling(&videoSampling_);
}

// A started reader cannot be rewound, so play and seek discard it here and open another.
void CustomVideoPlayer::cleanupAssetReader() {
    if (reader_) reader_->cancelReading();
    reader_ = nullptr;
    videoOut_ = nullptr;
}

// Runs on the pause notification, on unloading and on destruction; the null checks let it run
// again after the player is gone. Observers are removed through the player, so that happens before
// player_ is cleared. The reader and textures are left to the callers.
void CustomVideoPlayer::cleanupPlayer() {
    if (player_) {
        if (routeObserver_) NSNotificationCenter::defaultCenter()->removeObserver(routeObserver_);
        routeObserver_ = nullptr;
        if (player_->currentItem()) player_->currentItem()->removeObserverForKeyPath(this, "status");
        player_->removeObserverForKeyPath(this, "currentItem");
        player_->pause();
        player_ = nullptr;
    }
    if (playerItem_) {
        stopObservingItem();
        playerItem_ = nullptr;
    }
    // With the player gone nothing can play: a script asking whether it is
    // ready must hear no, and load again.
    itemReady_ = false;
    assetReady_ = false;
    playerReady_ = false;
}

// Goes further than cleanupPlayer: it also drops the reader, output, textures, size and times, so
// the same object can load another video.
void CustomVideoPlayer::unloadPlayer() {
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    videoOutput_ = nullptr;
    if (videoTexture_) {
        glDeleteTextures(1, &videoTexture_);
        // Zero makes networkFrameTexture create a new texture the next time it needs one.
        videoTexture_ = 0;
    }
    videoSize_ = {};
    duration_ = curTime_ = curFrameTimestamp_ = lastFrameTimestamp_ = kCMTimeZero;
    itemReady_ = assetReady_ = playerReady_ = false;
}
