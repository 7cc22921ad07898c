#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ProceduralDrawing.h"
#include "tests/support/GfxDevice/GfxLogCapture.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

TEST(ProceduralDrawing, InstancedAndIndirectDrawsNeedTheirCapabilities)
{
    const struct
    {
        bool instancing;
        bool compute;
        int instances;
        ComputeBufferID buffer;
        bool indirect;
        const char* message;  // empty: drawn
    } cases[] = {
        {false, false, 1, 0, false, ""},
        {false, false, 2, 0, false, "Can't do instanced Graphics.DrawProcedural"},
        {true, false, 2, 0, false, ""},
        {true, false, 1, 5, true, "Can't do indirect Graphics.DrawProcedural"},
        {false, false, 1, 0, true, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 1, 0, true, "Graphics.DrawProcedural with invalid buffer"},
        {true, true, 1, 5, true, ""},
    };
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasInstancing = c.instancing;
        GetGraphicsCaps().hasComputeShaders = c.compute;
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        GfxLogCapture log;
        if (c.indirect)
            DrawProceduralIndirect(kPrimitiveTriangles, c.buffer, 16);
        else
            DrawProcedural(kPrimitiveTriangles, 6, c.instances);
        const bool drawn = *c.message == '\0';
        EXPECT_EQ(device.Calls().size(), drawn ? 1u : 0u) << c.message;
        if (!drawn)
        {
            EXPECT_EQ(log.Count(c.message), 1);
        }
        const GfxFrameCounters& counters = device.GetFrameStats().counters;
        if (drawn && !c.indirect)
        {
            EXPECT_EQ(counters.drawCalls.calls, 1u);
            EXPECT_EQ(counters.drawCalls.primitives, 6u * c.instances);
            EXPECT_EQ(counters.proceduralElements, 6u * c.instances);
        }
        SetGfxDevice(nullptr);
    }
    GetGraphicsCaps() = saved;
}
