/*
 * Runs the AR scene's button actions and eases the tracked content's scale. ArSceneState shows the
 * player's state through two indicators each frame, and its zoom buttons move only the shared
 * TargetZoom::targetScale, which TargetZoom::Update then approaches frame by frame. A screenshot
 * is captured, written under the persistent data path and then offered to the photo album.
 */
#include "scripts/app/ArSceneState.h"

#include <algorithm>
#include <cstdio>

#include "scripts/app/AppLog.h"
#include "scripts/app/PluginBindings.h"

namespace AppScripts
{
namespace
{
constexpr int32_t kNearEndMs = 200;
// Screenshots with the same name as an earlier one (the clock did not move
// on) get a counter; past this many the earlier file is replaced.
constexpr int kMaxNameCounter = 1000;
}

std::string ScreenshotFolder(const std::string& persistentDataPath)
{
    return persistentDataPath + "/Screenshots";
}

std::string ScreenshotFileName(const LocalTime& t)
{
    char name[64];
    // Zero-padded fields from year down to millisecond make the names sort by time; with
    // four-digit years the name is 30 characters.
    std::snprintf(name, sizeof(name), "Screenshot_%04d%02d%02d_%02d%02d%02d_%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return name;
}

ArSceneState::~ArSceneState()
{
    // A later instance may have taken over in Awake, and destroying an older one must not clear
    // it.
    if (Instance == this)
        Instance = nullptr;
}

void ArSceneState::Awake()
{
    Instance = this;
}

void ArSceneState::Update()
{
    // Without a player the state counts as NotReady, which hides both indicators.
    const VideoState state = videoPlayback != nullptr ? videoPlayback->GetState() : VideoState::NotReady;
    if (m_Host.Alive(playingIndicator))
        m_Host.SetActive(playingIndicator, state == VideoState::Playing);
    if (m_Host.Alive(pausedIndicator))
        m_Host.SetActive(pausedIndicator, state == VideoState::Paused || state == VideoState::Finished);
}

void ArSceneState::BackToApp()
{
    LogInfo("back to the application");
    Bridge::HideKovexWindow();
}

void ArSceneState::ZoomIn()
{
    // Clamped to the limit: from 2.4 a step of 0.15 gives 2.5, not 2.55.
    TargetZoom::targetScale = std::min(TargetZoom::targetScale + TargetZoom::zoomStep, TargetZoom::maxScale);
}

void ArSceneState::ZoomOut()
{
    TargetZoom::targetScale = std::max(TargetZoom::targetScale - TargetZoom::zoomStep, TargetZoom::minScale);
}

std::string ArSceneState::ScreenshotPath()
{
    const std::string folder = ScreenshotFolder(m_Host.PersistentDataPath());
    const std::string base = folder + "/" + ScreenshotFileName(m_Host.Now());
    std::string path = base + ".png";
    // Tries base.png, then base_2.png up to base_999.png; that last name is returned unchecked.
    for (int counter = 2; counter < kMaxNameCounter && m_Host.FileExists(path); ++counter)
        path = base + "_" + std::to_string(counter) + ".png";
    return path;
}

std::string ArSceneState::SaveScreenshot()
{
    const std::vector<uint8_t> png = m_Host.CaptureScreenPng();
    // Checked before the folder is made, so a failed capture leaves nothing on disk.
    if (png.empty())
    {
        LogError("screenshot: the screen could not be read");
        return {};
    }
    const std::string folder = ScreenshotFolder(m_Host.PersistentDataPath());
    if (!m_Host.DirectoryExists(folder) && !m_Host.CreateDirectory(folder))
    {
        LogError("screenshot: could not make the folder " + folder);
        return {};
    }
    const std::string path = ScreenshotPath();
    if (!m_Host.WriteAllBytes(path, png))
    {
        LogError("screenshot: could not write " + path);
        return {};
    }
    // The file is already written, so an album failure is only logged and the path still returned.
    if (!Bridge::SaveImageToAlbum(path))
        LogError("screenshot: the photo album did not take " + path);
    return path;
}

void ArSceneState::SkipToNearEnd()
{
    if (videoPlayback == nullptr || videoPlayback->GetState() != VideoState::Playing)
        return;
    // A video shorter than the jump starts again from its beginning.
    videoPlayback->SeekTo(std::max(0, videoPlayback->GetDuration() - kNearEndMs));
}

void ArSceneState::NativeBridgeCheck()
{
    Bridge::PassThroughInt(1);
    LogInfo("native bridge called");
}

void TargetZoom::Update(float deltaTime)
{
    // The share of the remaining distance covered this frame: at 0.02 s it is 0.2, taking 1.0
    // towards 1.5 to 1.1. From 0.1 s on it is capped at 1, so a slow frame lands on the target
    // without overshooting.
    const float t = std::clamp(10.0f * deltaTime, 0.0f, 1.0f);
    const float current = m_Transform.GetLocalScale().x;
    const float s = current + (targetScale - current) * t;
    m_Transform.SetLocalScale({s, s, s});
}
}
