// Bringing the player up from its data folder and taking it down again:
// the runtime, the engine without graphics (managers that need no device),
// the graphics half, the first level through the loading thread, and the
// two clean-ups. Everything runs on the main thread.
#pragma once

#include <string>

// The player's state shared by start-up and pause.
struct PlayerState
{
    int pause = 0; // 0 running, 1 pausing quietly, 2 paused
    bool focusMessagesComputed = false;
    bool sendFocusMessages = false;
};
PlayerState& GetPlayerState();

void PlayerInitRuntime(int argc, char** argv);
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
// The graphics device on the headless EGL layer, made once; false when none
// could be made.
bool PlayerInitGfxDevice();
// The shell's graphics step: PlayerInitGfxDevice, then
// PlayerInitEngineGraphics. A failure prints the
// shell's text and returns false; the caller ends the process.
bool PlayerInitApplicationGraphics();
void PlayerLoadFirstLevelOrVR();
void PlayerLoadFirstLevel();
bool PlayerCleanup(bool forced);
void PlayerFinalCleanup();

bool InitializeEngineNoGraphics();
bool InitializeEngineGraphics();
void RegisterBuiltinResourceFiles(const std::string& applicationFolder);

// The engine version the banner names, and the build's changeset.
const char* GetEngineVersionBanner();

// The player's quit request: raised by the quit path before the scripts
// hear "OnApplicationQuit" (a script clears it to cancel an unforced quit),
// read by the shell after every frame, dropped when the player is cleaned up.
void SetQuitRequested(bool requested);
bool IsQuitRequested();

// Pause, focus and running in the background.
void SetPlayerPause(int state, bool notify);
int GetPlayerPause();
void SetPlayerFocus(bool focused);
void SetRunInBackground(bool value);
