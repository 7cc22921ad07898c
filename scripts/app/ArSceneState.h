// The AR scene's controller, ArSceneState, whose operations the scene's
// buttons call: back to the application's screens, zoom of the tracked
// content, a screenshot to the photo album, a jump near the video's end and
// the switch that makes found targets unload the player instead of
// playing. Beside it TargetZoom, which eases the tracked content's scale to
// the zoom target every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scripts/app/TargetVideoPlayback.h"

namespace AppScripts
{
// A local date and time, to the millisecond.
struct LocalTime
{
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class SceneControllerHost
{
public:
    virtual ~SceneControllerHost() = default;
    virtual bool Alive(Object* object) = 0;
    virtual void SetActive(Object* gameObject, bool active) = 0;
    // The screen rendered by the main camera into a render texture of the
    // screen's size, read back into a texture and encoded as PNG; empty
    // when it could not be made.
    virtual std::vector<uint8_t> CaptureScreenPng() = 0;
    virtual std::string PersistentDataPath() = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    virtual bool CreateDirectory(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Replaces any file of that name.
    virtual bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
    virtual LocalTime Now() = 0;
};

class ArSceneState
{
public:
    explicit ArSceneState(SceneControllerHost& host) : m_Host(host) {}
    ~ArSceneState();

    void Awake();
    void Update();
    void BackToApp();
    void ZoomIn();
    void ZoomOut();
    // The path written, or empty when nothing was.
    std::string SaveScreenshot();
    void SkipToNearEnd();
    void SetStopVideoOnFound(bool stop) { StopVideoOnFound = stop; }
    void NativeBridgeCheck();

    // Stored in the scene.
    TargetVideoPlayback* videoPlayback = nullptr;
    Object* playingIndicator = nullptr;
    Object* pausedIndicator = nullptr;

    static inline ArSceneState* Instance = nullptr;
    static inline bool StopVideoOnFound = false;

private:
    std::string ScreenshotPath();

    SceneControllerHost& m_Host;
};

// The screenshot folder under the persistent data path, and the file name
// of a screenshot taken at a time (to the millisecond).
std::string ScreenshotFolder(const std::string& persistentDataPath);
std::string ScreenshotFileName(const LocalTime& time);

class TransformHost
{
public:
    virtual ~TransformHost() = default;
    virtual Vector3 GetLocalScale() = 0;
    virtual void SetLocalScale(Vector3 scale) = 0;
};

class TargetZoom
{
public:
    explicit TargetZoom(TransformHost& transform) : m_Transform(transform) {}
    void Update(float deltaTime);

    static inline float targetScale = 1.0f;
    static inline float maxScale = 2.5f;
    static inline float minScale = 0.5f;
    static inline float zoomStep = 0.15f;

private:
    TransformHost& m_Transform;
};
}
