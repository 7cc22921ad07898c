/*
 * Records the screen's size and formats and derives from them the memory its buffers take.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

void GfxDeviceStats::SetScreenParams(int width, int height, int backBpp, int frontBpp, int depth, int aa)
{
    screenWidth = width;
    screenHeight = height;
    // A negative argument keeps the earlier value.
    if (backBpp >= 0)
        backBufferBpp = backBpp;
    if (frontBpp >= 0)
        frontBufferBpp = frontBpp;
    if (depth >= 0)
        depthBpp = depth;
    if (aa >= 0)
        antiAliasing = aa;
    // Back buffer and depth count once per sample, the front buffer once; 0 samples count as 1.
    // The defaults give 64 * 64 * (4 + 1 * (4 + 4)) = 49152.
    screenMemory = width * height * (frontBufferBpp + std::max(antiAliasing, 1) * (backBufferBpp + depthBpp));
}
