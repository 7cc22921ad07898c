#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"

void KovexMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDevice() || color == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetBackBufferColorDepthSurface(color, depth);
    KovexSetScreenSize(color->width, color->height);
    RenderSurfaceSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(depth);
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
}

void KovexDetachCamerasFromSurface(RenderSurfaceBase*, RenderSurfaceBase*)
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}
