#include "Runtime/GfxDevice/ProceduralDrawing.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

void DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    const uint32_t n = static_cast<uint32_t>(vertexCount) * static_cast<uint32_t>(instanceCount);
    GfxFrameCounters& counters = device.GetFrameStats().counters;
    counters.drawCalls.Add(1, 1, n, n);
    counters.proceduralElements += n;
}

void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, buffer, argumentOffset);
    GfxFrameCounters& counters = device.GetFrameStats().counters;
    counters.drawCalls.Add(1, 1, 1, 1);
    counters.proceduralElements += 1;
}
