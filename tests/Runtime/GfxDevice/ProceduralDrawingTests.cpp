/*
 * Checks which procedural draws the capabilities allow and how mesh geometry reaches the device,
 * whole or by submesh. Each test installs a recording device as the current one, calls the free
 * drawing functions, and reads the recorded draws, counters or log. The current device and the
 * capabilities are global, so the tests clear or restore them before they end. The mesh tests
 * share a small fixture of three one-triangle submeshes, whose index ranges show which submesh was
 * drawn.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ProceduralDrawing.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

TEST(ProceduralDrawing, InstancedAndIndirectDrawsNeedTheirCapabilities)
{
    // A single instance needs no capability and two need instancing. An indirect draw needs
    // compute shaders, whatever instancing says, and then a buffer other than 0. The fifth row
    // lacks both compute and a buffer and expects the capability message, so that check comes
    // first.
    const struct
    {
        bool instancing;
        bool compute;
        int instances;
        ComputeBufferID buffer;
        bool indirect;
        const char* message; // empty: drawn
    } cases[] = {
        {false, false, 1, 0, false, ""},
        {false, false, 2, 0, false, "Can't do instanced Graphics.DrawProcedural"},
        {true, false, 2, 0, false, ""},
        {true, false, 1, 5, true, "Can't do indirect Graphics.DrawProcedural"},
        {false, false, 1, 0, true, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 1, 0, true, "Graphics.DrawProcedural with invalid buffer"},
        {true, true, 1, 5, true, ""},
    };
    // A copy of the global capabilities, put back after the loop so that later tests don't run
    // with the last row's values.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasInstancing = c.instancing;
        GetGraphicsCaps().hasComputeShaders = c.compute;
        // A new device for each row starts with no calls and zero counters, so the totals below
        // belong to one draw.
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        if (c.indirect)
            DrawProceduralIndirect(kPrimitiveTriangles, c.buffer, 16);
        else
            DrawProcedural(kPrimitiveTriangles, 6, c.instances);
        const bool drawn = *c.message == '\0';
        EXPECT_EQ(device.Calls().size(), drawn ? 1u : 0u) << c.message;
        if (!drawn)
        {
            EXPECT_EQ(log.Count(c.message), 1u);
        }
        const GfxFrameCounters& counters = device.GetFrameStats().counters;
        if (drawn && !c.indirect)
        {
            // Instances multiply the elements, not the calls: six vertices drawn twice are one
            // call with a count of 12 in the other two totals.
            EXPECT_EQ(counters.drawCalls.calls, 1u);
            EXPECT_EQ(counters.drawCalls.primitives, 6u * c.instances);
            EXPECT_EQ(counters.proceduralElements, 6u * c.instances);
        }
        SetGfxDevice(nullptr);
    }
    GetGraphicsCaps() = saved;
}

namespace
{
// Four vertices and three triangles, each triangle a submesh of its own. The mesh points into this
// object's own arrays, so the object must outlive the draws, and a copy would still point at the
// arrays of the first.
struct ThreeSubMeshes
{
    float vertices[4 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    uint16_t indices[9] = {0, 1, 2, 1, 3, 2, 0, 2, 3};
    BatchSubMesh subs[3];
    BatchGeometry mesh;

    explicit ThreeSubMeshes(VertexBuffer* buffer)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The submeshes start at indices 0, 3 and 6, which identifies each one in a recorded
            // draw.
            subs[i].firstIndex = 3 * i;
            subs[i].indexCount = 3;
            subs[i].vertexCount = 4;
        }
        mesh.vertices.data = reinterpret_cast<const uint8_t*>(vertices);
        mesh.vertices.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // Three floats of 4 bytes for each position, with no gap between vertices.
        mesh.vertices.streamStrides[0] = 12;
        mesh.vertices.vertexCount = 4;
        mesh.indices = indices;
        mesh.subMeshes = subs;
        mesh.subMeshCount = 3;
        mesh.vertexBuffer = buffer;
    }
};
}

TEST(GeometryDrawing, SubMeshesAreClampedAndMatricesRestored)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    VertexBuffer* buffer = device.CreateVertexBuffer();
    ThreeSubMeshes mesh(buffer);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);

    // Submesh 7 is past the end and becomes the last one, 2, whose first index is 6.
    DrawGeometryRaw(channels, mesh.mesh, 7);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].ranges[0].firstIndex, 6u);

    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    device.SetViewMatrix(view);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(3, 0, 0));
    device.SetWorldMatrix(world);
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(9, 9, 9));
    device.ClearDraws();
    // With -1 each of the three submeshes gets a draw. The matrix passed in must not stay on the
    // device: the view still has z = -5 and the world x = 3 afterwards, not 9.
    DrawGeometryNow(channels, mesh.mesh, placed, 0, -1);
    EXPECT_EQ(device.Draws().size(), 3u);
    EXPECT_EQ(device.GetViewMatrix()[14], -5.0f);
    EXPECT_EQ(device.GetWorldMatrix()[12], 3.0f);

    mesh.mesh.vertexBuffer = nullptr; // no buffers: nothing drawn
    device.ClearDraws();
    DrawGeometryRaw(channels, mesh.mesh, 0);
    EXPECT_TRUE(device.Draws().empty());
    device.DeleteBuffer(buffer);
    SetGfxDevice(nullptr);
}

TEST(GeometryDrawing, CPUMeshesGoThroughTheDynamicBufferOnTheirRenderers)
{
    for (int renderer : {0, static_cast<int>(kGfxRendererOpenGLES3x)})
    {
        RecordingGfxDevice device(renderer);
        SetGfxDevice(&device);
        VertexBuffer* buffer = device.CreateVertexBuffer();
        ThreeSubMeshes mesh(buffer);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, 0);
        // The mask names the position channel alone. Both renderers make one draw of the whole
        // mesh, but only renderer 0 takes it from the dynamic vertex buffer.
        DrawCPUGeometry(channels, mesh.mesh, 1u << kShaderChannelVertex);
        ASSERT_EQ(device.Draws().size(), 1u);
        const RecordedDraw& draw = device.Draws()[0];
        EXPECT_EQ(draw.fromDynamicVBO, renderer == 0);
        if (renderer == 0)
        {
            // The three submeshes are joined into one draw with all nine indices, and the four
            // vertices of 12 bytes come to 48 bytes.
            EXPECT_EQ(draw.indices, std::vector<uint16_t>(mesh.indices, mesh.indices + 9));
            EXPECT_EQ(draw.vertices.size(), sizeof(mesh.vertices));
        }
        device.DeleteBuffer(buffer);
        SetGfxDevice(nullptr);
    }
}
