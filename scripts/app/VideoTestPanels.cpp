/*
 * Draws the test buttons and acts on them in one pass: OnGUI runs a button's command in the same
 * call that draws it. Start hooks the player's end event, whose handler sets the finished flag;
 * Load and Play clear that flag, and the full panel shows it.
 */
#include "scripts/app/VideoTestPanels.h"

namespace AppScripts
{
namespace
{
constexpr float kButtonSide = 100.0f;
constexpr int32_t kSeekTestMs = 10000;
}

VideoTestPanel::~VideoTestPanel()
{
    // The handler captures this, so it is detached before the panel goes. The function is empty if
    // Start never subscribed.
    if (m_Unsubscribe)
        m_Unsubscribe();
}

void VideoTestPanel::Start()
{
    // A second Start keeps the first subscription; subscribing again would overwrite the only
    // means of removing it.
    if (videoPlayback == nullptr || m_Unsubscribe)
        return;
    m_Unsubscribe = Subscribe(videoPlayback->onEnd, [this] { m_Finished = true; });
}

bool VideoTestPanel::Command(float x, float y, const std::string& caption)
{
    return m_Gui.Button({x, y, kButtonSide, kButtonSide}, caption, "", ScreenStyle{});
}

// Uses a button as a label: the click result is dropped.
void VideoTestPanel::Show(float x, float y, const std::string& caption)
{
    m_Gui.Button({x, y, kButtonSide, kButtonSide}, caption, "", ScreenStyle{});
}

void VideoTestPanel::OnGUI(bool commandsOnly)
{
    if (videoPlayback == nullptr)
        return;
    TargetVideoPlayback& player = *videoPlayback;
    if (Command(50, 50, "Load"))
    {
        player.Load(kTestPanelVideo);
        m_Finished = false;
    }
    if (Command(50, 200, "Play"))
    {
        player.Play();
        m_Finished = false;
    }
    if (Command(50, 350, "Stop"))
        player.Stop();
    if (Command(50, 500, "Pause"))
        player.Pause();
    if (Command(50, 650, "Unload"))
        player.Unload();
    if (commandsOnly)
        return;
    Show(50, 800, std::string("Finished: ") + (m_Finished ? "true" : "false"));
    if (Command(200, 50, "Seek"))
        player.SeekTo(kSeekTestMs);
    // Position, duration and size are asked for only while playing; the buffer percentage below is
    // shown in any state.
    if (player.GetState() == VideoState::Playing)
    {
        Show(200, 200, std::to_string(player.GetPositionMs()));
        Show(200, 350, std::to_string(player.GetDuration()));
        Show(200, 450, std::to_string(player.GetVideoWidth()));
        Show(200, 550, std::to_string(player.GetVideoHeight()));
    }
    Show(200, 650, std::to_string(player.GetBufferPercent()));
}

float TurnedYaw(float yaw, const float* horizontalMoves, int count)
{
    for (int i = 0; i < count; ++i)
        yaw += horizontalMoves[i];
    return yaw;
}
}
