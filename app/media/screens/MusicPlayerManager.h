// The application's one shared streaming player: an AVPlayer with a single
// current item, replaced for each address, observed for readiness and
// buffering, with the position reported every 0.01 s while playing and the
// end of playback reported to its delegate. It has no view: a screen shows
// the picture through a player layer on `player()`.
//
// Two things the delegate can rely on beyond the plain reports: only the end
// of the manager's own current item ends its playback (another player's
// item reaching its end is ignored), and an item that does not become ready
// within kReadyTimeout (or fails) is reported through loadFail, so that a
// waiting screen can stop its spinner.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class AVPlayer;
class AVPlayerItem;
class NSTimer;
struct NSNotification;

class MusicPlayerDelegate {
public:
    virtual ~MusicPlayerDelegate() = default;
    virtual void playFinish() = 0;
    virtual void playWithTime(float seconds) = 0;
    virtual void loadFinish() = 0;
    virtual void playBackChangeSeekTime(bool ready, bool seek) = 0;
    // The item did not become ready in time, or failed.
    virtual void loadFail() {}
};

class MusicPlayerManager : public std::enable_shared_from_this<MusicPlayerManager> {
public:
    static constexpr double kTimerInterval = 0.01;
    static constexpr double kReadyTimeout = 20;
    static constexpr float kInitialVolume = 0.5f;

    static std::shared_ptr<MusicPlayerManager> shareMusicPlayer();
    MusicPlayerManager();
    ~MusicPlayerManager();
    MusicPlayerManager(const MusicPlayerManager&) = delete;
    MusicPlayerManager& operator=(const MusicPlayerManager&) = delete;

    // Replaces the current item; an empty address leaves the player without one.
    void playWithURL(const std::string& url);
    void play();
    void pause();
    void playOrPause();
    void stop();
    // Pauses, seeks, and plays again once the seek has finished (not when
    // another seek interrupted it).
    void seekWithTime(float seconds);

    bool isPlaying() const { return currentPlaying_; }
    // Created on first use, at volume 0.5.
    const std::shared_ptr<AVPlayer>& player();
    void setPlayer(std::shared_ptr<AVPlayer> player) { player_ = std::move(player); }
    float volume();
    void setVolume(float volume);

    std::weak_ptr<MusicPlayerDelegate> delegate;

    // A change of the current item's "status", "playbackBufferEmpty" or
    // "playbackLikelyToKeepUp" (the item's observations come here).
    void observeValueForKeyPath(const std::string& keyPath, const Value& change);
    // The end-of-playback notification of any player item.
    void playToTheEnd(const NSNotification& notification);

    bool seekTime() const { return seekTime_; }
    bool notFirst() const { return notFirst_; }
    const std::shared_ptr<NSTimer>& timer() const { return timer_; }

private:
    void timerAction();
    void unobserveItem();
    void readyTimedOut();

    bool currentPlaying_ = false;
    bool seekTime_ = false;
    bool notFirst_ = false;
    std::shared_ptr<AVPlayer> player_;
    std::shared_ptr<AVPlayerItem> observed_;
    std::shared_ptr<NSTimer> timer_;
    std::shared_ptr<NSTimer> readyTimer_;
};
