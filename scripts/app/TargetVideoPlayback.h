// TargetVideoPlayback: plays one video of the video-to-texture plugin onto
// a surface of the AR scene, a mesh (its renderer's material) or a raw
// image. It owns one player slot, keeps a playback state derived from the
// plugin's flags each frame, wraps the plugin's frame in an external
// texture every frame, fires ready, end and first-frame callbacks, sizes a
// quad to the video's aspect, and stops and resumes around the
// application's suspension. Positions are integer milliseconds here; the
// plugin works in float seconds.
//
// What it touches of the scene (the target's mesh, renderer and raw
// image, textures, the quad's scale, the screen) goes through
// VideoSceneHost: the managed component fills it from the engine, tests
// by hand. Engine objects are the host's handles; null is none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scripts/app/Multicast.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
struct Object;
}

namespace AppScripts
{
using KovexEngine::Object;
using KovexEngine::Vector2;
using KovexEngine::Vector3;

enum class VideoState : int32_t
{
    NotReady = 0,
    Ready = 1,
    Finished = 2,
    Playing = 3,
    Paused = 4,
    Stopped = 5,
    // Entered when the video file of a file URL is not there: the plugin
    // has no error query, so such a video would wait as NotReady for ever.
    Error = 6,
};

// What makes the plugin take a local path as a URL.
constexpr const char* kFileUrlPrefix = "file://";

// Codes the error callback receives (what, extra).
constexpr int32_t kVideoErrorFileMissing = 1;

class VideoSceneHost
{
public:
    virtual ~VideoSceneHost() = default;
    // A destroyed engine object is not alive.
    virtual bool Alive(Object* object) = 0;
    // Every (u, v) of the target's mesh becomes (u, 1 - v); false when it
    // has no mesh filter.
    virtual bool FlipMeshVertically(Object* target) = 0;
    // The target's raw image's uvRect becomes (0, 1, 1, -1); false when it
    // has none.
    virtual bool FlipRawImageVertically(Object* target) = 0;
    // The target's renderer's material main texture; false without one.
    virtual bool SetRendererTexture(Object* target, Object* texture) = 0;
    // The target's raw image's texture; false without one.
    virtual bool SetRawImageTexture(Object* target, Object* texture) = 0;
    virtual Object* CreateExternalTexture(int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                                          intptr_t handle, int32_t filterMode, int32_t wrapMode) = 0;
    virtual void UpdateExternalTexture(Object* texture, intptr_t handle) = 0;
    virtual void DestroyTexture(Object* texture) = 0;
    virtual Vector3 GetLocalScale(Object* gameObject) = 0;
    virtual void SetLocalScale(Object* gameObject, Vector3 scale) = 0;
    virtual Vector2 ScreenSize() = 0;
    virtual bool FileExists(const std::string& path) = 0;
};

class TargetVideoPlayback
{
public:
    explicit TargetVideoPlayback(VideoSceneHost& host) : m_Host(host) {}

    // Engine messages.
    void Awake();
    void Start();
    void Update();
    void OnDestroy();
    void OnApplicationPause(bool paused);

    void Load(const std::string& path);
    void Play();
    void Pause();
    void Stop();
    void Unload();
    void SeekTo(int32_t ms);
    void PlayFrom(int32_t ms);
    void SetVolume(float volume);
    void PauseIfPlaying();
    void ResumeIfPaused();
    VideoState GetState() const { return state; }
    int32_t GetPositionMs() const;
    int32_t GetDuration() const;
    int32_t GetBufferPercent() const;
    int32_t GetVideoWidth() const;
    int32_t GetVideoHeight() const;
    Object* GetCurrentTexture() const { return shownTexture; }
    void ResizeToVideo();

    // Per-slot wrappers over the plugin.
    void CreatePlayer();
    void DestroyPlayer();
    bool LoadPlayer(const std::string& path);
    void UnloadPlayer();
    void PausePlayer();
    void ResumePlayer();
    void SetPlayerLoop(bool value);
    void SetPlayerVolume(float value);
    void SetPlayerTextureId(int32_t id);
    void SeekPlayer(int32_t ms);
    bool PlayerIsReady() const;
    bool PlayerIsPlaying() const;
    float GetPlayerDuration() const;
    float GetPlayerCurrentTime() const;
    int32_t GetDurationMs() const;
    int32_t GetCurrentPositionMs() const;
    Vector2 GetVideoSize() const;
    Object* UpdateVideoTexture();
    // The fixed answers of the plugin's unused queries.
    bool PlayerIsBuffering() const { return false; }
    bool PlayerIsLooping() const { return false; }
    int32_t PlayerBufferPercent() const { return -1; }

    // Stored in the scene.
    Object* videoTarget = nullptr;
    bool fitToScreen = false;
    int32_t scaleAxis = 0;
    Object* resizeTarget = nullptr;
    bool loop = false;
    bool autoPlay = true;

    std::string videoPath;
    Object* shownTexture = nullptr;
    Object* retiredTexture = nullptr;
    VideoState state = VideoState::NotReady;
    int32_t positionMs = 0;
    float volume = 1.0f;
    Multicast<> onReady;
    Multicast<> onEnd;
    Multicast<int32_t, int32_t> onError;
    Multicast<> onFirstFrame;
    int32_t savedPositionMs = 0;
    bool firstFrameDone = false;
    bool pathLoaded = false;
    bool restartFromStart = false;
    bool slotCreated = false;
    bool sized = false;
    bool pausedBeforeSuspend = false;
    int32_t slot = -1;
    Object* videoTexture = nullptr;

private:
    VideoState PollState() const;
    void ApplyVideoTexture();
    void DestroyIfAlive(Object*& texture);
    void DestroyTexture(Object* texture);
    void TakeTextureFromTarget();
    // The path handed to the plugin; false (with the error reported) when
    // it is a file URL whose file is not there.
    bool HandPathToPlugin();

    VideoSceneHost& m_Host;
    // The texture last handed to a target and that target, so that the
    // target never draws it once it is destroyed.
    Object* m_TargetShowing = nullptr;
    Object* m_TextureOnTarget = nullptr;
};

// The text without leading and trailing white space.
std::string Trimmed(const std::string& text);
}
