// The scripts' side of the plain native functions: the video-to-texture
// plugin's twenty functions over numbered player slots and the
// application's five bridge functions. Each binding converts its arguments
// as the native side expects them (UTF-8 copies for the plugin, UTF-16
// copies for the bridge, both freed after the call; string results are
// system-allocated UTF-8 that the binding frees) and resolves its function
// by name once (NativeEntries.h). A function nothing registered is
// reported in the log and answers its empty value.
//
// Times cross the plugin boundary as float seconds; a slot outside 0-7
// (-1 for none) is ignored by the plugin, its queries answering false, 0 or
// a null handle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace AppScripts
{
namespace VideoPlugin
{
int32_t Create();
void Destroy(int32_t slot);
bool CanPlayToTexture(const std::optional<std::string>& path);
void SetLoop(int32_t slot, bool loop);
void SetVolume(int32_t slot, float volume);
bool IsReady(int32_t slot);
float GetDuration(int32_t slot);
// The out-integers start at 0: a slot the plugin ignores leaves them so.
void GetVideoSize(int32_t slot, int32_t& width, int32_t& height);
intptr_t GetCurrentFrameTexture(int32_t slot);
void Load(int32_t slot, const std::optional<std::string>& path);
void Play(int32_t slot);
void Pause(int32_t slot);
void Resume(int32_t slot);
void Rewind(int32_t slot);
void SeekTo(int32_t slot, float seconds);
float GetCurrentTime(int32_t slot);
bool IsPlaying(int32_t slot);
void Unload(int32_t slot);
bool IsFinished(int32_t slot);
void SetTextureId(int32_t slot, int32_t textureId);
}

namespace Bridge
{
void HideKovexWindow();
int32_t PassThroughInt(int32_t value);
std::optional<std::string> ReturnEmptyString();
// True when the application saved the picture to the album: the bridge
// answers, so that a save that failed is reported instead of passing for
// one that worked.
bool SaveImageToAlbum(const std::string& path);
// The URL of a file of the downloaded AR resource pack (whether or not it
// is there); nothing when the application refuses the name.
std::optional<std::string> GetArResourceFileUrl(const std::string& name);
}

// UTF-8 to UTF-16 code units; an invalid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);
}
