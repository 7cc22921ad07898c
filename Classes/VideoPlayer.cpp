/*
 * Takes a movie from URL to playback in stages that finish asynchronously. loadVideo fetches the
 * asset's keys, prepareAsset builds the item and player on the main queue, and two observers then
 * set the flags that becomeReadyIfBothAre joins into one ready signal. Until that signal the play
 * calls return false. For textures, prepareReader sets up a separate reader of the same asset, and
 * curFrameTexture advances it to follow the player's clock. Observers are registered with this
 * object as their key, so they have to be removed before it goes away.
 */
#include "Classes/VideoPlayer.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVAudioMix.h"
#include "platform/media/AVAudioSession.h"

#include <cstdio>

namespace
{
// Any player's route change marks it for every player; nothing clears it.
bool g_AudioRouteChanged = false;

// Context tags of the two observations.
int kItemStatusContext = 1;
// Only the addresses serve as tags; the numbers are not read, and both handlers ignore the context
// argument.
int kCurrentItemContext = 2;
} // namespace

// The frame in hand and its textures go first, then the reader that supplied them, then the player
// with its observers.
VideoPlayer::~VideoPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
}

bool VideoPlayer::loadVideo(const std::shared_ptr<NSURL>& url)
{
    auto asset = AVURLAsset::URLAssetWithURLOptions(url);
    if (!asset)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    // A weak pointer lets the client drop the player while loading; the result is then discarded.
    // It locks only if a shared_ptr owns this object, as with init().
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    asset->loadValuesAsynchronouslyForKeysCompletionHandler(keys,
                                                            [weak, asset, keys]
                                                            {
                                                                // The completion handler may run on another thread,
                                                                // so the work moves to the main queue, where the
                                                                // other methods are used. The captured asset stays
                                                                // alive until then.
                                                                dispatch_async(dispatch_get_main_queue(),
                                                                               [weak, asset, keys]
                                                                               {
                                                                                   if (auto self = weak.lock())
                                                                                       self->prepareAsset(asset, keys);
                                                                               });
                                                            });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVAsset>& asset, const std::vector<std::string>& keys)
{
    // The first key that failed ends the preparation with its error. Any other status goes on to
    // the isPlayable test.
    for (const std::string& key : keys)
    {
        std::shared_ptr<NSError> error;
        if (asset->statusOfValueForKeyError(key, &error) == AVKeyValueStatusFailed)
            return reportError(error, "prepareAsset");
    }
    if (!asset->isPlayable())
        return reportErrorWithString("Item cannot be played", "prepareAsset");

    auto& center = NSNotificationCenter::defaultCenter();
    // On a repeated load the old item loses its observers before it is released, so it can no
    // longer report for the new one.
    if (_playerItem)
    {
        _playerItem->removeObserverForKeyPath(this, "status");
        center->removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification, _playerItem.get());
        _playerItem.reset();
    }
    _playerItem = AVPlayerItem::playerItemWithAsset(asset);
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    // The initial option calls the handler at once with the present status, so an item that is
    // already ready is not missed. An unknown status does nothing.
    _playerItem->addObserverForKeyPath(
        this, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, &kItemStatusContext,
        [weak](const std::string&, const Value& change, void*)
        {
            auto self = weak.lock();
            if (!self || !self->_playerItem)
                return;
            const long status = change[NSKeyValueChangeNewKey].integerValue();
            if (status == AVPlayerItemStatusReadyToPlay)
            {
                auto tracks = self->_playerItem->asset()->tracksWithMediaType(AVMediaTypeVideo);
                // An item without a video track keeps the previous size and still counts as ready.
                if (!tracks.empty())
                    self->_videoSize = CGSize{tracks[0]->naturalSize().width, tracks[0]->naturalSize().height};
                self->_duration = self->_playerItem->duration();
                self->_assetReady = true;
                self->becomeReadyIfBothAre();
            }
            else if (status == AVPlayerItemStatusFailed)
                self->reportError(self->_playerItem->error(), "prepareAsset");
        });
    // Registering for this item alone keeps the end of some other player's item from being
    // reported here.
    center->addObserver(
        this,
        [weak](const NSNotification&)
        {
            if (auto self = weak.lock())
                self->playerItemDidReachEnd();
        },
        AVPlayerItemDidPlayToEndTimeNotification, _playerItem.get());

    // The player is made once and reused for later items, so its observers are added only here.
    if (!_player)
    {
        _player = AVPlayer::playerWithPlayerItem(_playerItem);
        // The initial option matters here too: the player already holds the item, so no later
        // change would announce it. A null item is ignored.
        _player->addObserverForKeyPath(
            this, "currentItem", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, &kCurrentItemContext,
            [weak](const std::string&, const Value& change, void*)
            {
                auto self = weak.lock();
                if (!self || change[NSKeyValueChangeNewKey].isNull())
                    return;
                self->_itemReady = true;
                self->becomeReadyIfBothAre();
            });
        _player->setAllowsExternalPlayback(false);
        AVAudioSession::sharedInstance().setActiveError(true);
        center->addObserver(
            this, [](const NSNotification&) { g_AudioRouteChanged = true; }, AVAudioSessionRouteChangeNotification,
            nullptr);
    }
    // A new player already has the item and is only sent to the start; a reused one has its item
    // exchanged.
    if (_player->currentItem() != _playerItem)
        _player->replaceCurrentItemWithPlayerItem(_playerItem);
    else
        _player->seekToTime(kCMTimeZero);
}

// The two flags may come in either order, and the second one gets through. If the current item is
// seen first, _itemReady is true but _assetReady is false and nothing happens; the status change
// then completes the pair. _playerReady stays set until unloadPlayer, so the delegate is told once
// between unloads.
void VideoPlayer::becomeReadyIfBothAre()
{
    if (!_assetReady || !_itemReady || _playerReady)
        return;
    _playerReady = true;
    // The local copy keeps the delegate alive through the call, even if the call replaces it.
    if (auto delegate = delegate_)
        delegate->onPlayerReady();
}

// An invalid time gives 0. A value of 900 at timescale 600 gives 1.5.
float VideoPlayer::durationSeconds() const
{
    return CMTIME_IS_VALID(_duration) ? static_cast<float>(CMTimeGetSeconds(_duration)) : 0.0f;
}

// The preparation runs only when the player is ready, and before play, so a failed one leaves
// playback and the timestamps as they were.
bool VideoPlayer::_playWithPrepareBlock(const std::function<bool()>& prepare)
{
    if (!_playerReady)
        return false;
    if (prepare && !prepare())
        return false;
    // A new reading starts from the movie's first frame.
    _curFrameTimestamp = kCMTimeZero;
    _lastFrameTimestamp = kCMTimeZero;
    _player->play();
    return true;
}

bool VideoPlayer::playToView(const std::function<void(const std::shared_ptr<AVPlayer>&)>& setPlayer)
{
    return _playWithPrepareBlock(
        [&]
        {
            // An empty callback is accepted, and playback starts without handing the player over.
            if (setPlayer)
                setPlayer(_player);
            return true;
        });
}

bool VideoPlayer::playVideoPlayer()
{
    return _playWithPrepareBlock(nullptr);
}

// Playback does not start if the reader cannot be prepared.
bool VideoPlayer::playToTexture()
{
    return _playWithPrepareBlock([this] { return prepareReader(); });
}

bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return false;
    // A reader goes through its range once and cannot be restarted, so each playback to texture
    // makes a new one.
    cleanupAssetReader();
    const std::shared_ptr<AVAsset> asset = _playerItem->asset();
    if (!asset->URL() || !asset->URL()->isFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::shared_ptr<NSError> error;
    _reader = AVAssetReader::assetReaderWithAssetError(asset, &error);
    if (!_reader)
    {
        reportError(error, "prepareReader");
        return false;
    }
    // The range has to be set before startReading. _duration was filled in when the item became
    // ready, which the test at the top ensures.
    _reader->setTimeRange(CMTimeRangeMake(kCMTimeZero, _duration));
    const auto tracks = asset->tracksWithMediaType(AVMediaTypeVideo);
    const Value settings =
        Value::dict({{kCVPixelBufferPixelFormatTypeKey, static_cast<long long>(kCVPixelFormatType_32BGRA)}});
    // No video track: nothing the reader could take.
    if (!tracks.empty())
        _videoOut = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(tracks.front(), settings);
    // Frames may then share the reader's own memory instead of being copied, which saves a copy
    // per frame but means they must not be modified.
    if (_videoOut)
        _videoOut->setAlwaysCopiesSampleData(false);
    // A movie without a video track arrives here with a null output and gets the same error text.
    if (!_videoOut || !_reader->canAddOutput(_videoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->addOutput(_videoOut);
    if (!_reader->startReading())
    {
        reportError(_reader->error(), "prepareReader");
        return false;
    }
    // Textures of an earlier playback are released before the sampling state is initialised again.
    cleanupCVTextureCache();
    InitVideoSampling(&_videoSampling);
    return true;
}

std::intptr_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    // The texture already made is the default answer, returned whenever no newer frame is due.
    std::intptr_t result = CurrentVideoFrameTexture(&_videoSampling);
    const CMTime now = _player ? _player->currentTime() : kCMTimeZero;
    if (g_AudioRouteChanged && _player && _player->rate() == 0)
        _player->setRate(1.0f);
    // An unchanged clock, as while paused, needs no decoding, and a reader that has finished or
    // failed has nothing more to give.
    if (CMTimeCompare(now, _curTime) == 0 || _reader->status() != AVAssetReaderStatusReading)
        return result;
    _curTime = now;
    // Frames the clock has passed are dropped without becoming textures.
    while (_reader->status() == AVAssetReaderStatusReading && CMTimeCompare(_curFrameTimestamp, _curTime) <= 0)
    {
        // The loop stops at the first frame later than the clock. With the clock at 0.10 s and
        // frames at 0, 0.04, 0.08 and 0.12 s, it reads all four and keeps the one at 0.12 s.
        _cmSampleBuffer = _videoOut->copyNextSampleBuffer();
        // No buffer means the track has ended or reading failed; the textures are released, so the
        // caller must stop using the last one.
        if (!_cmSampleBuffer)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }
    // True only when the loop brought a newer frame. While the clock is still behind the decoded
    // frame, its texture is kept and not made again.
    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) < 0)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        int width = 0, height = 0;
        result = SampleVideoFrame(&_videoSampling, _cmSampleBuffer, &width, &height);
        _videoSize = CGSize{double(width), double(height)};
    }
    return result;
}

// Also runs when no frame was ever sampled, on the zeroed _videoSampling, as when an unused player
// is destroyed.
void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    ReleaseVideoSampling(&_videoSampling);
}

// Clearing _reader also makes curFrameTexture return 0 from its first test.
void VideoPlayer::cleanupAssetReader()
{
    if (_reader)
        _reader->cancelReading();
    _reader.reset();
    _videoOut.reset();
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player && _player->rate() != 0;
}

void VideoPlayer::pause()
{
    // _playerReady implies a player: it is set only after the player's own observer has run, and
    // unloadPlayer clears both.
    if (_playerReady && _player->rate() != 0)
        _player->pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->rate() == 0)
        _player->play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player)
        _player->seekToTime(time);
    // Both stamps move to the target. After a jump ahead from 2 s to 5 s, the next curFrameTexture
    // reads and drops the frames between, and makes a texture only of one later than 5 s.
    _curFrameTimestamp = time;
    _lastFrameTimestamp = time;
}

// The mix belongs to the current item, so the volume must be set again after another movie is
// loaded. A movie without audio tracks gets an empty mix and still returns true.
bool VideoPlayer::setAudioVolume(float gain)
{
    if (!_playerReady)
        return false;
    auto mix = AVMutableAudioMix::audioMix();
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> inputs;
    for (const auto& track : _playerItem->asset()->tracksWithMediaType(AVMediaTypeAudio))
    {
        auto parameters = AVMutableAudioMixInputParameters::audioMixInputParameters();
        parameters->setVolumeAtTime(gain, kCMTimeZero);
        // The track ID ties these parameters to their track; the same gain goes to every audio
        // track from time zero, without a ramp.
        parameters->setTrackID(track->trackID());
        inputs.push_back(parameters);
    }
    mix->setInputParameters(inputs);
    _playerItem->setAudioMix(mix);
    return true;
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (auto delegate = delegate_)
        delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::reportError(const std::shared_ptr<NSError>& error, const char* category)
{
    // A null error prints an empty text and still reaches the delegate.
    std::printf("[%s]Error: %s\n", category, error ? error->localizedDescription.c_str() : "");
    if (error && !error->localizedFailureReason.empty())
        std::printf("%s\n", error->localizedFailureReason.c_str());
    if (auto delegate = delegate_)
        delegate->onPlayerError(error);
}

void VideoPlayer::reportErrorWithString(const char* message, const char* category)
{
    std::printf("[%s]Error: %s\n", category, message);
    if (auto delegate = delegate_)
        delegate->onPlayerError(nullptr);
}

void VideoPlayer::cleanupPlayer()
{
    auto& center = NSNotificationCenter::defaultCenter();
    if (_player)
    {
        center->removeObserver(this, AVAudioSessionRouteChangeNotification, nullptr);
        if (const auto& item = _player->currentItem())
            item->removeObserverForKeyPath(this, "status");
        _player->removeObserverForKeyPath(this, "currentItem");
        _player->pause();
        _player.reset();
    }
    if (_playerItem)
    {
        _playerItem->removeObserverForKeyPath(this, "status");
        center->removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification, _playerItem.get());
        _playerItem.reset();
    }
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    // With the sizes, times and flags back at their defaults, the same object can load another
    // movie and signal ready again. The delegate is kept.
    _videoSize = CGSize{};
    _duration = kCMTimeZero;
    _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}
