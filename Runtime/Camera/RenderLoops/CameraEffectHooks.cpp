/*
 * Keeps the installed effect hooks in one global that a later install overwrites whole.
 */
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"

namespace
{
CameraEffectHooks g_CameraEffectHooks;
}

void SetCameraEffectHooks(const CameraEffectHooks& hooks)
{
    g_CameraEffectHooks = hooks;
}

const CameraEffectHooks& GetCameraEffectHooks()
{
    return g_CameraEffectHooks;
}
