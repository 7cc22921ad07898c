// The two test panels of the scene's player: GUI buttons of 100 x 100
// pixels that load, play, stop, pause, unload and seek the player and
// show what it reports (VideoTestPanel), and the first five of them with
// a drag that turns the object about its vertical axis (VideoTouchPanel).
#pragma once

#include <functional>
#include <string>

#include "scripts/app/GuiHost.h"
#include "scripts/app/TargetVideoPlayback.h"

namespace AppScripts
{
// The video the panels load (a plugin path under the bundle's raw data).
inline constexpr const char* kTestPanelVideo = "test.mp4";

class VideoTestPanel
{
public:
    // finished is the component's stored field, set by the player's end.
    VideoTestPanel(GuiHost& gui, bool& finished) : m_Gui(gui), m_Finished(finished) {}
    ~VideoTestPanel();
    VideoTestPanel(const VideoTestPanel&) = delete;
    VideoTestPanel& operator=(const VideoTestPanel&) = delete;

    // Subscribes to the player's end.
    void Start();
    // The whole panel, or only its five commands (the touch panel's).
    void OnGUI(bool commandsOnly = false);

    TargetVideoPlayback* videoPlayback = nullptr;

private:
    bool Command(float x, float y, const std::string& caption);
    void Show(float x, float y, const std::string& caption);

    GuiHost& m_Gui;
    bool& m_Finished;
    std::function<void()> m_Unsubscribe;
};

// The touch panel's turn: every touch's horizontal movement (pixels) is
// added to the local Euler angle about y.
float TurnedYaw(float yaw, const float* horizontalMoves, int count);
}
