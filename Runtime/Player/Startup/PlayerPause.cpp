/*
 * Changes the pause and focus state of the player and tells the rest of the engine. The state is 0
 * for running, 1 for a quiet pause and 2 for a full one, kept in the PlayerState shared with
 * start-up. Pause and focus calls do nothing until the build settings manager exists. Allowing the
 * player to run in the background also resumes a paused one.
 */
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Text/VersionNumber.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/TimeManager.h"

int GetPlayerPause()
{
    return GetPlayerState().pause;
}

void SetPlayerPause(int state, bool notify)
{
    PlayerState& player = GetPlayerState();
    // A quiet pause cannot weaken a full one: 1 after 2 is ignored, while 2 after 1 goes through.
    if (state == player.pause || (state == 1 && player.pause == 2))
        return;
    if (GetGlobalManager(kBuildSettings) == nullptr)
        return;
    // The quiet pause stops audio as well: only its notifications differ.
    if (IAudio* audio = GetIAudio())
        audio->SetPausedByPlayer(state != 0);
    if (TimeManager* time = GetTimeManager())
        time->ResumeAfterPause();
    if (state == 2)
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideScreen(false);
            screen->SetCursorLock(false);
        }
    // Stored before the callbacks run, so one that calls GetPlayerPause sees the new state.
    player.pause = state;
    if (notify && state != 1)
        GetGlobalCallbacks().playerPause.Invoke(state == 2);
}

void SetPlayerFocus(bool focused)
{
    BuildSettings* settings = dynamic_cast<BuildSettings*>(GetGlobalManager(kBuildSettings));
    if (settings == nullptr)
        return;
    PlayerState& player = GetPlayerState();
    if (!player.focusMessagesComputed)
    {
        player.focusMessagesComputed = true;
        // Decided once from the version in the build settings and then reused; a build at exactly
        // this version gets no focus messages.
        player.sendFocusMessages = settings->GetVersionNumber() > VersionStringToNumber("2.6.1f3");
    }
    if (!player.sendFocusMessages)
        return;
    MessageData data;
    data.SetData(focused ? 1 : 0);
    SendMessageToEveryActiveGameObject(kOnApplicationFocus, data);
}

void SetRunInBackground(bool value)
{
    PlayerSettings* settings = dynamic_cast<PlayerSettings*>(GetGlobalManager(kPlayerSettings));
    if (settings == nullptr || settings->runInBackground == value)
        return;
    settings->runInBackground = value;
    if (value)
        SetPlayerPause(0, true);
}
