// Before the last timed frame of a benchmark that reads its target back
// after the loop (RunSpoilingBeforeLast, LastIteration.h): the target filled
// with a colour none of the benchmarks' frames draws.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// Fills a colour surface of the device with magenta and finishes.
inline void SpoilColourSurface(GfxDevice& device, RenderSurfaceHandle colour)
{
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    const float magenta[4] = {1, 0, 1, 1};
    device.Clear(1, magenta, 1, 0);
    device.FinishRendering();
}
