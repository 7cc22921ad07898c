/*
 * Holds the installed camera callback and queries it, answering false while none is set.
 */
#include "Runtime/GfxDevice/CameraViewHooks.h"

CameraViewHooks& GetCameraViewHooks()
{
    static CameraViewHooks hooks;
    return hooks;
}

bool GetCurrentCameraView(Matrix4x4f& out)
{
    const CameraViewHooks& hooks = GetCameraViewHooks();
    return hooks.currentWorldToCamera != nullptr && hooks.currentWorldToCamera(out);
}
