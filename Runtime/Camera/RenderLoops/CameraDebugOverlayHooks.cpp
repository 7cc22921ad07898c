/*
 * Holds one process-wide set of overlay hooks; setting it replaces both callbacks, and they start
 * out null.
 */
#include "Runtime/Camera/RenderLoops/CameraDebugOverlayHooks.h"

namespace
{
CameraDebugOverlayHooks g_CameraDebugOverlayHooks;
}

void SetCameraDebugOverlayHooks(const CameraDebugOverlayHooks& hooks)
{
    g_CameraDebugOverlayHooks = hooks;
}

const CameraDebugOverlayHooks& GetCameraDebugOverlayHooks()
{
    return g_CameraDebugOverlayHooks;
}
