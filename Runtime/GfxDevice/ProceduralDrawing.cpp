/*
 * Issues immediate draws on the current device, using whatever pass is already set. Mesh draws end
 * in DrawBatchMeshRaw, except that CPU-only data on two renderers is copied into the device's
 * dynamic vertex buffer first. Matrix draws go through DrawSubMeshesUnderMatrix, which swaps the
 * device's view and world matrices around a callback and puts them back. Procedural draws check
 * the graphics caps, send no vertex data, and add to the frame counters themselves.
 */
#include "Runtime/GfxDevice/ProceduralDrawing.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/DynamicBatching.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/CameraViewHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

void DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    // Zero or one instance passes without the cap; only real instancing needs it.
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // Both factors are cast first so that the product is unsigned: 6 vertices and 10 instances
    // count as 60.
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
    // Handle 0 means no buffer, and is turned away before the device is touched.
    if (buffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, buffer, argumentOffset);
    GfxFrameCounters& counters = device.GetFrameStats().counters;
    // The vertex and instance counts sit in the argument buffer, unknown here, so the draw is
    // counted as a single element.
    counters.drawCalls.Add(1, 1, 1, 1);
    counters.proceduralElements += 1;
}

void DrawGeometryRaw(const ChannelAssigns& channels, const BatchGeometry& mesh, int subMeshIndex)
{
    DrawBatchMeshRaw(GetGfxDevice(), channels, mesh, subMeshIndex);
}

void DrawSubMeshesUnderMatrix(const Matrix4x4f& matrix, int transformType, int subMeshCount, int subMeshIndex,
                              const std::function<void(int)>& drawSubMesh)
{
    GfxDevice& device = GetGfxDevice();
    // Copies, because the setters below change the device's own matrices.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Matrix4x4f cameraView;
    if (GetCurrentCameraView(cameraView))
        device.SetViewMatrix(cameraView);
    device.SetWorldMatrixAndType(matrix, transformType);
    // With -1, a subMeshCount of 0 still calls drawSubMesh once, with index 0. Any other index is
    // passed on unchecked.
    if (subMeshIndex != -1)
        drawSubMesh(subMeshIndex);
    else
        for (int i = 0; i < std::max(subMeshCount, 1); ++i)
            drawSubMesh(i);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawGeometryNow(const ChannelAssigns& channels, const BatchGeometry& mesh, const Matrix4x4f& matrix,
                     int transformType, int subMeshIndex)
{
    GfxDevice& device = GetGfxDevice();
    DrawSubMeshesUnderMatrix(matrix, transformType, mesh.subMeshCount, subMeshIndex,
                             [&](int index) { DrawBatchMeshRaw(device, channels, mesh, index); });
}

bool DrawsCPUGeometryThroughDynamicVBO(const GfxDevice& device)
{
    return device.GetRenderer() == 0 || device.GetRenderer() == 18;
}

void DrawCPUGeometry(const ChannelAssigns& channels, const BatchGeometry& mesh, uint32_t channelMask)
{
    GfxDevice& device = GetGfxDevice();
    if (!DrawsCPUGeometryThroughDynamicVBO(device))
    {
        DrawBatchMeshRaw(device, channels, mesh, 0);
        return;
    }
    // The mesh's data is one interleaved stream holding the mask's channels.
    const uint32_t stride = mesh.vertices.streamStrides[0];
    const uint32_t vertexCount = mesh.vertices.vertexCount;
    uint32_t indexCount = 0;
    // Takes the furthest index end over the sub-meshes, not the sum: ranges starting at 0 with 36
    // and at 36 with 12 give 48.
    for (int i = 0; i < mesh.subMeshCount; ++i)
        indexCount = std::max(indexCount, mesh.subMeshes[i].firstIndex + mesh.subMeshes[i].indexCount);
    if (mesh.vertices.data == nullptr || vertexCount == 0)
        return;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    memcpy(chunk.vertexPointer, mesh.vertices.data + mesh.vertices.streamOffsets[0],
           static_cast<size_t>(vertexCount) * stride);
    if (indexCount != 0 && mesh.indices != nullptr)
        memcpy(chunk.indexPointer, mesh.indices, static_cast<size_t>(indexCount) * sizeof(uint16_t));
    // The chunk is filled before it is released, and released before it is drawn.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    // Works on a copy, so the mesh keeps its layout. A mask of 5 leaves channels 0 and 2 and
    // resets the others to the default ChannelInfo.
    VertexChannelsLayout used = mesh.vertices.layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channelMask & (1u << c)) == 0)
            used.channels[c] = ChannelInfo();
    vbo.DrawChunk(chunk, channels, channelMask, device.GetVertexDeclaration(used), nullptr);
}
