// The platform's screen manager: the screen size scripts see, the surface
// the engine view reports, the script's requested resolution and the
// requested and current orientation. Orientations: 1 portrait, 2 portrait
// upside down, 3 landscape right, 4 landscape left, 5 auto-rotation (only
// ever requested), 0 unset. A requested resolution always takes the aspect
// of the orientation it will be shown in.
#pragma once

#include <cstdint>

#include "Runtime/Player/ScreenManager.h"

struct ScreenStateIPhone
{
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    int32_t currentOrientation = 0;
    int32_t requestedOrientation = 0;
};
// The one process-wide record (all zero at start).
ScreenStateIPhone& GetScreenStateIPhone();

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override;
    // The engine view's per-frame surface check applies a resolution.
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Refused: only the shell turns the interface.
    void SetScreenOrientation(int orientation) override;
    // The shell turns to the device's orientation if it is allowed now.
    void OnAllowedOrientationsChanged() override;
};

// Makes the screen manager start-up installs, with a fresh screen record.
ScreenManager* CreateScreenManagerIPhone();

// The shell's calls.
int32_t KovexUpdateSurfaceSize(int32_t width, int32_t height, int32_t contentOrientation);
void KovexSetScreenSize(int32_t width, int32_t height);
int32_t KovexRequestedScreenOrientation();
bool KovexShouldAutorotate();
void KovexRequestedRenderingSize(int32_t* width, int32_t* height);
bool KovexIsOrientationEnabled(int32_t orientation);
// What the shell does when an orientation is enabled or disabled for
// auto-rotation (nothing until it installs it).
void KovexSetAttemptRotationHandler(void (*handler)());
