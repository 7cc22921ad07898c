/*
 * Keeps the screen size, the requested resolution and the orientation in one process-wide record
 * that the script-facing overrides and the shell's plain functions share. Script requests are
 * recorded as wanted values. The size scripts read changes when KovexUpdateSurfaceSize or
 * KovexSetScreenSize writes it. The shell reads the wishes back through
 * KovexRequestedRenderingSize and KovexRequestedScreenOrientation. The record has no lock of its
 * own, so its callers have to share one thread.
 */
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"

#include <utility>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/ShellSettings.h"

namespace
{
bool IsPortraitKind(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}
bool IsLandscapeKind(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}

int32_t EffectiveOrientation(const ScreenStateIPhone& state)
{
    // Auto-rotation (5) names no direction, so the current orientation stands in for it. Other
    // requests, 0 included, are returned as they are.
    return state.requestedOrientation == 5 ? state.currentOrientation : state.requestedOrientation;
}

// Exchanges the two requested sides when their aspect contradicts the orientation, without
// rescaling: 1920x1080 for portrait 1 becomes 1080x1920. A square request stays, and orientations
// 0 and 5 match neither kind, so they change nothing.
void SwapRequestToOrientation(ScreenStateIPhone& state, int32_t orientation)
{
    if (state.requestedWidth < 1 || state.requestedHeight < 1)
        return;
    if ((IsPortraitKind(orientation) && state.requestedHeight < state.requestedWidth) ||
        (IsLandscapeKind(orientation) && state.requestedWidth < state.requestedHeight))
        std::swap(state.requestedWidth, state.requestedHeight);
}
}

ScreenStateIPhone& GetScreenStateIPhone()
{
    static ScreenStateIPhone state;
    return state;
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    ScreenStateIPhone& state = GetScreenStateIPhone();
    state.requestedWidth = width;
    state.requestedHeight = height;
    // The swap compares the pair in the record, so both sides must be stored before it runs.
    SwapRequestToOrientation(state, EffectiveOrientation(state));
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    const ScreenStateIPhone& state = GetScreenStateIPhone();
    Resolution resolution;
    resolution.width = state.screenWidth;
    resolution.height = state.screenHeight;
    resolution.refreshRate = 60;
    return resolution;
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    // SetSleepTimeout keeps no number of seconds, so a script reads back 15 for a running idle
    // timer and -1 for a stopped one, whatever value it set.
    return IsIdleTimerEnabled() ? 15 : -1;
}

// -1 is the scripts' "never sleep": it turns the idle timer off, and any
// other value lets the device sleep again. (Read the other way round, -1
// would let the screen dim exactly when a script asked it not to.)
void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

int ScreenManagerIPhone::GetWidth() const
{
    return GetScreenStateIPhone().screenWidth;
}
int ScreenManagerIPhone::GetHeight() const
{
    return GetScreenStateIPhone().screenHeight;
}
float ScreenManagerIPhone::GetDPI() const
{
    return KovexDeviceDPIQuery();
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    ScreenStateIPhone& state = GetScreenStateIPhone();
    state.requestedOrientation = orientation;
    // A resolution requested earlier has to follow the new orientation: 1080x1920 followed by a
    // request for 3 becomes 1920x1080.
    SwapRequestToOrientation(state, EffectiveOrientation(state));
}

namespace
{
void (*g_AttemptRotation)() = nullptr;
}

void KovexSetAttemptRotationHandler(void (*handler)())
{
    g_AttemptRotation = handler;
}

void ScreenManagerIPhone::OnAllowedOrientationsChanged()
{
    if (g_AttemptRotation != nullptr)
        g_AttemptRotation();
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return GetScreenStateIPhone().currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    ConsolePrint("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

ScreenManager* CreateScreenManagerIPhone()
{
    // The record outlives the manager object, so it is reset here; requests stored before this
    // call are lost.
    GetScreenStateIPhone() = ScreenStateIPhone();
    return new ScreenManagerIPhone;
}

int32_t KovexUpdateSurfaceSize(int32_t width, int32_t height, int32_t contentOrientation)
{
    ScreenStateIPhone& state = GetScreenStateIPhone();
    state.surfaceWidth = width;
    state.surfaceHeight = height;
    state.currentOrientation = contentOrientation;
    // With no orientation known yet, only the surface size and the 0 are stored; screen size and
    // requests keep their values.
    if (contentOrientation == 0)
        return 0;
    // The surface's shape wins over the reported orientation: 1920x1080 reported as portrait 1 is
    // recorded as 3.
    if (height < width && IsPortraitKind(contentOrientation))
        state.currentOrientation = contentOrientation == 1 ? 3 : 4;
    if (width < height && IsLandscapeKind(contentOrientation))
        state.currentOrientation = contentOrientation == 3 ? 2 : 1;
    // Runs after the correction above and before the screen size is taken, so that size has the
    // aspect really shown.
    SwapRequestToOrientation(state, state.currentOrientation);
    // A fixed request is replaced by the orientation shown. 5 must survive, because
    // KovexShouldAutorotate tests for it.
    if (state.requestedOrientation != 5)
        state.requestedOrientation = state.currentOrientation;
    state.screenWidth = state.requestedWidth > 0 ? state.requestedWidth : width;
    state.screenHeight = state.requestedHeight > 0 ? state.requestedHeight : height;
    return state.currentOrientation;
}

// Overrides the size scripts see and leaves the surface, requests and orientation alone. A later
// KovexUpdateSurfaceSize with a non-zero orientation replaces it.
void KovexSetScreenSize(int32_t width, int32_t height)
{
    ScreenStateIPhone& state = GetScreenStateIPhone();
    state.screenWidth = width;
    state.screenHeight = height;
    // Cameras that follow the screen's aspect take the new one.
    if (RenderManager* renderManager = GetRenderManagerIfCreated())
        renderManager->UpdateCameraAspects();
}

int32_t KovexRequestedScreenOrientation()
{
    return EffectiveOrientation(GetScreenStateIPhone());
}

bool KovexShouldAutorotate()
{
    return GetScreenStateIPhone().requestedOrientation == 5;
}

void KovexRequestedRenderingSize(int32_t* width, int32_t* height)
{
    const ScreenStateIPhone& state = GetScreenStateIPhone();
    // Either pointer may be null to skip that side. A side without a positive request falls back
    // to the screen's own.
    if (width != nullptr)
        *width = state.requestedWidth > 0 ? state.requestedWidth : state.screenWidth;
    if (height != nullptr)
        *height = state.requestedHeight > 0 ? state.requestedHeight : state.screenHeight;
}

bool KovexIsOrientationEnabled(int32_t orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    // Orientation n is bit n - 1 of the mask, so 3 tests 1 << 2, which is 4. The range check above
    // keeps the shift between 0 and 3.
    return (screen->GetAllowedOrientations() & (1 << (orientation - 1))) != 0;
}
