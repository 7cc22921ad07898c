/*
 * Turns meshes into device draws, and into geometry records that describe vertices, index ranges
 * and device buffers together. The Mesh entry points ask GetMeshBuffers first, which may refresh
 * the buffers, and read the sub-mesh ranges afterwards; the shared-data entry point takes the
 * buffers as they are. Without a graphics device nothing is drawn, but the records still carry the
 * CPU-side description, marked as not ready.
 */
#include "Runtime/Meshes/MeshDrawing.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ProceduralDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexFormat.h"

namespace
{
void FillGeometry(const SharedMeshData& data, const SharedMeshRenderingData& rendering, bool ready, MeshGeometry& out)
{
    out.geometry = BatchGeometry();
    out.subMeshes.clear();
    BatchGeometry& geometry = out.geometry;
    GetVertexBufferData(data.m_VertexData, geometry.vertices);
    const dynamic_array<uint8_t>& indexBytes = data.m_IndexBuffer;
    geometry.indices = indexBytes.empty() ? nullptr : reinterpret_cast<const uint16_t*>(indexBytes.data());
    for (const SubMesh& sub : data.m_SubMeshes)
    {
        BatchSubMesh range;
        range.topology = sub.topology;
        // Indices are 16-bit, so a byte offset halves into an index position: firstByte 12 becomes
        // firstIndex 6.
        range.firstIndex = sub.firstByte / 2;
        range.indexCount = sub.indexCount;
        range.firstVertex = sub.firstVertex;
        range.vertexCount = sub.vertexCount;
        // The triangle-list forms sit in the uploaded index buffer only.
        range.triangleFirstIndex = sub.topology == kPrimitiveTriangles ? range.firstIndex : sub.triangleFirstByte / 2;
        range.triangleIndexCount = sub.topology == kPrimitiveTriangles ? sub.indexCount : sub.triangleIndexCount;
        out.subMeshes.push_back(range);
    }
    // Taken only after the loop, since push_back may move the array. The pointer holds as long as
    // out.subMeshes is neither changed nor destroyed.
    geometry.subMeshes = out.subMeshes.empty() ? nullptr : out.subMeshes.data();
    geometry.subMeshCount = int(out.subMeshes.size());
    geometry.vertexBuffer = ready ? rendering.GetVertexBuffer(0) : nullptr;
    geometry.indexBuffer = ready ? rendering.GetIndexBuffer() : nullptr;
    geometry.channelMask = data.m_VertexData.GetChannelMask();
    geometry.buffersReady = ready;
    geometry.sharedData = const_cast<SharedMeshData*>(&data);
}
} // namespace

void GetVertexBufferData(const VertexData& vertices, BatchVertexData& record)
{
    record.data = vertices.GetDataPtr();
    record.layout = vertices.GetChannels();
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        record.streamOffsets[s] = vertices.GetStream(int(s)).offset;
        record.streamStrides[s] = vertices.GetStream(int(s)).stride;
    }
    record.vertexCount = vertices.GetVertexCount();
}

void GetMeshGeometry(Mesh& mesh, MeshGeometry& out)
{
    MeshBuffers buffers;
    // The device test comes first so that no buffers are requested without one. This must run
    // before FillGeometry, because an upload creates the triangle-list ranges and buffers that are
    // read there.
    const bool ready = IsGfxDevice() && mesh.GetMeshBuffers(buffers, mesh.GetAvailableChannels(), nullptr, 1) &&
                       buffers.streamCount > 0;
    FillGeometry(mesh.GetSharedData(), mesh.GetRenderingData(), ready, out);
}

void GetSharedMeshGeometry(const SharedMeshData& data, const SharedMeshRenderingData& rendering, MeshGeometry& out)
{
    // There is no Mesh here to upload from, so readiness is judged from what the rendering data
    // already holds: a vertex format, at least one vertex and a first vertex buffer.
    const bool ready = IsGfxDevice() && rendering.GetVertexFormat() != nullptr &&
                       data.m_VertexData.GetVertexCount() > 0 && rendering.GetVertexBuffer(0) != nullptr;
    FillGeometry(data, rendering, ready, out);
}

DrawBuffersRange SubMeshDrawRange(const SubMesh& sub, bool tessellation)
{
    DrawBuffersRange range;
    range.topology = sub.topology;
    range.firstIndex = sub.firstByte / 2;
    range.indexCount = sub.indexCount;
    range.firstVertex = sub.firstVertex;
    range.vertexCount = sub.vertexCount;
    // Strips switch to their triangle list under tessellation, quads without it; the other cases
    // keep their own indices. Two quads have 8 indices but 12 as triangles, and a
    // triangleFirstByte of 48 starts them at index 24. The vertex range stays, as both forms use
    // the same vertices.
    if ((tessellation && sub.topology == kPrimitiveTriangleStrip) || (!tessellation && sub.topology == kPrimitiveQuads))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndex = sub.triangleFirstByte / 2;
        range.indexCount = sub.triangleIndexCount;
    }
    return range;
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex, Mesh* additionalStreams)
{
    if (!IsGfxDevice())
        return;
    // A mesh cannot add streams to itself, and one with fewer vertices could not supply every
    // vertex of the main mesh. Either is dropped and the draw goes on without it.
    if (additionalStreams == &mesh ||
        (additionalStreams != nullptr && additionalStreams->GetVertexCount() < mesh.GetVertexCount()))
        additionalStreams = nullptr;
    // Its streams are only seen once uploaded.
    if (additionalStreams != nullptr &&
        (additionalStreams->GetStateBits() & (kMeshVerticesChanged | kMeshIndicesChanged)) != 0)
        additionalStreams->UploadMeshData();
    // Every stream of the mesh, and the device's constant streams for the
    // channels the shader reads that the mesh lacks.
    MeshBuffers buffers;
    // At least one sub-mesh is required here because the clamp below needs a valid upper bound.
    if (!mesh.GetMeshBuffers(buffers, channels.sourceMap, additionalStreams, 0) || buffers.streamCount == 0 ||
        mesh.GetSubMeshCount() <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // An index out of range draws the nearest sub-mesh: with two sub-meshes, 5 becomes 1 and -1
    // becomes 0.
    const DrawBuffersRange range = SubMeshDrawRange(
        mesh.GetSubMesh(std::clamp(subMeshIndex, 0, mesh.GetSubMeshCount() - 1)), TessellationActive(device));
    // Skipped only when both counts are zero.
    if (range.indexCount == 0 && range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration,
                       channels);
}

void DrawMeshNow(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType,
                 int subMeshIndex)
{
    DrawSubMeshesUnderMatrix(matrix, transformType, mesh.GetSubMeshCount(), subMeshIndex,
                             [&](int index) { DrawMeshRaw(channels, mesh, index); });
}

void DrawCPUMesh(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask)
{
    if (!IsGfxDevice())
        return;
    // The direct path draws sub-mesh 0 and leaves channelMask unused; the mask matters only to the
    // dynamic path below.
    if (!DrawsCPUGeometryThroughDynamicVBO(GetGfxDevice()))
    {
        DrawMeshRaw(channels, mesh, 0);
        return;
    }
    // Kept in a local so that the sub-mesh array the record points into lasts through the draw
    // call.
    MeshGeometry geometry;
    GetMeshGeometry(mesh, geometry);
    DrawCPUGeometry(channels, geometry.geometry, channelMask);
}
