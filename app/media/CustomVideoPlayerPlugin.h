// The C functions the engine's scripts play videos on textures through:
// eight numbered slots, each a CustomVideoPlayerInterface with its player.
// Slot numbers outside 0-7 are ignored, and queries on them answer their
// empty value. Every call but Destroy on a free number brings the slot into
// use, a query included. Main thread only.
#pragma once

#include "app/media/CustomVideoPlayer.h"

#include <cstdint>
#include <memory>

class CustomVideoPlayerInterface : public CustomVideoPlayerDelegate,
                                   public std::enable_shared_from_this<CustomVideoPlayerInterface> {
public:
    std::shared_ptr<CustomVideoPlayer> player;
    bool bLoop = false;
    bool m_bFinish = false;

    void loadVideo(const std::shared_ptr<NSURL>& url);
    void playVideo();
    void play();
    void unload();
    void onPlayerReady() override {}
    void onPlayerDidFinishPlayingVideo() override;
};

// The URL of a script's path: a path with "://" as it stands, any other a
// file in the bundle's "Data/Raw/" folder, joined to it as it stands;
// nullptr for a path with a ".." step, which could leave that folder.
std::shared_ptr<NSURL> CustomVideoPlayerMakeURL(const char* path);

extern "C" {
int CustomVideoPlayerCreate();
void CustomVideoPlayerDestroy(int slot);
void CustomVideoPlayerLoad(int slot, const char* path);
void CustomVideoPlayerPlay(int slot);
void CustomVideoPlayerSetLoop(int slot, bool loop);
void CustomVideoPlayerSetVolume(int slot, float volume);
void CustomVideoPlayerPause(int slot);
void CustomVideoPlayerResume(int slot);
void CustomVideoPlayerRewind(int slot);
bool CustomVideoPlayerCanPlayToTexture(const char* path);
bool CustomVideoPlayerIsReady(int slot);
float CustomVideoPlayerGetDuration(int slot);
void CustomVideoPlayerGetVideoSize(int slot, int* width, int* height);
void CustomVideoPlayerSetTextureId(int slot, int textureId);
std::intptr_t CustomVideoPlayerGetCurrentFrameTexture(int slot);
void CustomVideoPlayerSeekTo(int slot, float seconds);
float CustomVideoPlayerGetCurrentTime(int slot);
bool CustomVideoPlayerIsPlaying(int slot);
void CustomVideoPlayerUnload(int slot);
bool CustomVideoPlayerIsFinished(int slot);
}
