/*
 * Binds the scene's colour and depth surfaces and clears them before frame runs, so that whatever
 * frame and the display hook draw lands in the targets read back at the end.
 */
#include "tests/scripts/ui/GLES/UIFrameDrawing.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"

std::vector<uint8_t> DrawUIFrame(GLESScene& scene, const std::function<void()>& frame)
{
    GfxDeviceGLES& device = scene.Device();
    RenderSurfaceSetup setup;
    setup.color[0] = scene.Colour();
    setup.colorCount = 1;
    setup.depth = scene.Depth();
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(7, black, 1.0f, 0);
    frame();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    device.FinishAllGeometryJobs();
    return scene.ReadTargets();
}
