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
int kCurrentItemContext = 2;
} // namespace

VideoPlayer::~VideoPlayer() { cleanupPlayer(); }

bool VideoPlayer::loadVideo(const std::shared_ptr<NSURL>& url)
{
    auto asset = AVURLAsset::URLAssetWithURLOptions(url);
    if (!asset)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    asset->loadValuesAsynchronouslyForKeysCompletionHandler(keys, [weak, asset, keys] {
        dispatch_async(dispatch_get_main_queue(), [weak, asset, keys] {
            if (auto self = weak.lock())
                self->prepareAsset(asset, keys);
        });
    });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        std::shared_ptr<NSError> error;
        if (asset->statusOfValueForKeyError(key, &error) == AVKeyValueStatusFailed)
            return reportError(error, "prepareAsset");
    }
    if (!asset->isPlayable())
        return reportErrorWithString("Item cannot be played", "prepareAsset");

    auto& center = NSNotificationCenter::defaultCenter();
    if (_playerItem)
    {
        _playerItem->removeObserverForKeyPath(this, "status");
        center->removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification, _playerItem.get());
        _playerItem.reset();
    }
    _playerItem = AVPlayerItem::playerItemWithAsset(asset);
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    _playerItem->addObserverForKeyPath(
        this, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, &kItemStatusContext,
        [weak](const std::string&, const Value& change, void*) {
            auto self = weak.lock();
            if (!self || !self->_playerItem)
                return;
            const long status = change[NSKeyValueChangeNewKey].integerValue();
            if (status == AVPlayerItemStatusReadyToPlay)
            {
                auto tracks = self->_playerItem->asset()->tracksWithMediaType(AVMediaTypeVideo);
                if (!tracks.empty())
                    self->_videoSize = CGSize{tracks[0]->naturalSize().width, tracks[0]->naturalSize().height};
                self->_duration = self->_playerItem->duration();
                self->_assetReady = true;
                self->becomeReadyIfBothAre();
            }
            else if (status == AVPlayerItemStatusFailed)
                self->reportError(self->_playerItem->error(), "prepareAsset");
        });
    center->addObserver(
        this,
        [weak](const NSNotification&) {
            if (auto self = weak.lock())
                self->playerItemDidReachEnd();
        },
        AVPlayerItemDidPlayToEndTimeNotification, _playerItem.get());

    if (!_player)
    {
        _player = AVPlayer::playerWithPlayerItem(_playerItem);
        _player->addObserverForKeyPath(this, "currentItem",
                                       NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                       &kCurrentItemContext, [weak](const std::string&, const Value& change, void*) {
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
    if (_player->currentItem() != _playerItem)
        _player->replaceCurrentItemWithPlayerItem(_playerItem);
    else
        _player->seekToTime(kCMTimeZero);
}

void VideoPlayer::becomeReadyIfBothAre()
{
    if (!_assetReady || !_itemReady || _playerReady)
        return;
    _playerReady = true;
    if (auto delegate = m_Delegate)
        delegate->onPlayerReady();
}

float VideoPlayer::durationSeconds() const
{
    return CMTIME_IS_VALID(_duration) ? static_cast<float>(CMTimeGetSeconds(_duration)) : 0.0f;
}

bool VideoPlayer::_playWithPrepareBlock(const std::function<bool()>& prepare)
{
    if (!_playerReady)
        return false;
    if (prepare && !prepare())
        return false;
    _player->play();
    return true;
}

bool VideoPlayer::playToView(const std::function<void(const std::shared_ptr<AVPlayer>&)>& setPlayer)
{
    return _playWithPrepareBlock([&] {
        if (setPlayer)
            setPlayer(_player);
        return true;
    });
}

bool VideoPlayer::playVideoPlayer() { return _playWithPrepareBlock(nullptr); }

bool VideoPlayer::isPlaying() const { return _playerReady && _player && _player->rate() != 0; }

void VideoPlayer::pause()
{
    if (_playerReady && _player->rate() != 0)
        _player->pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->rate() == 0)
        _player->play();
}

void VideoPlayer::rewind() { seekToTimestamp(kCMTimeZero); }

void VideoPlayer::seekTo(float seconds) { seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1)); }

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player)
        _player->seekToTime(time);
}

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
        parameters->setTrackID(track->trackID());
        inputs.push_back(parameters);
    }
    mix->setInputParameters(inputs);
    _playerItem->setAudioMix(mix);
    return true;
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (auto delegate = m_Delegate)
        delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::reportError(const std::shared_ptr<NSError>& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error ? error->localizedDescription.c_str() : "");
    if (error && !error->localizedFailureReason.empty())
        std::printf("%s\n", error->localizedFailureReason.c_str());
    if (auto delegate = m_Delegate)
        delegate->onPlayerError(error);
}

void VideoPlayer::reportErrorWithString(const char* message, const char* category)
{
    std::printf("[%s]Error: %s\n", category, message);
    if (auto delegate = m_Delegate)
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
    cleanupPlayer();
    _videoSize = CGSize{};
    _duration = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}
