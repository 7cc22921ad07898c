// Dynamic and static batching of mesh renderers: the CPU transform and copy
// of small meshes into one dynamic vertex buffer chunk, and the run-building
// rules that decide which consecutive nodes are drawn together.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

// A mesh's CPU vertex data: one byte block with the channel layout and the
// stride of each stream.
struct BatchVertexData
{
    const uint8_t* data = nullptr;
    VertexChannelsLayout layout;
    uint32_t streamOffsets[4] = {};
    uint32_t streamStrides[4] = {};
    uint32_t vertexCount = 0;
};

enum : uint32_t
{
    kDynamicBatchMaxVertices = 300,
    kDynamicBatchMaxChannelVertices = 900,
    kDynamicBatchMaxIndexCount = 32000,
    kDynamicBatchMaxTotalVertices = 0xFFFF,
    kDynamicBatchSingleMaxIndices = 31999,
    kStaticBatchMaxIndices = 49152,
    // Transform-flag bit of a node that must be drawn alone.
    kTransformNoDynamicBatching = 1 << 2,
};

// The used channel mask with the gap between the lowest and highest used
// colour/texture-coordinate channel (2-6) filled.
uint32_t FillChannelGap(uint32_t channelMask);
int CountChannels(uint32_t channelMask);

// Copies 16-bit indices adding baseVertex - firstVertex; a strip after the
// first in its chunk (baseVertex != 0) starts with two degenerate indices
// (the index before destination again, then its own first) and an
// odd-length strip repeats its last index. Returns the indices written.
// The source and the destination do not overlap.
uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint16_t* source, uint32_t sourceByteOffset,
                               uint32_t indexCount, uint32_t firstVertex, uint32_t baseVertex, bool isStrip);

// Transforms positions (and normals and tangents when in the mask) and
// copies the block of the used channels 2-6 unchanged. Returns the vertices
// written; the destination stride is the batch layout's.
uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexData& source,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask,
                                uint32_t transformFlags);
// Bytes per vertex of the batch layout for a channel mask and a source layout.
uint32_t BatchVertexStride(const VertexChannelsLayout& layout, uint32_t channelMask);

// The sprite renderer's 2D batch: position, normal (flag bit 1), tangent
// (bit 7 with bit 1), a colour word and one texture coordinate. Source
// vertices are in that same layout with a float3 position.
void TransformAndCopySpriteBatch(uint8_t*& vertexWrite, uint16_t*& indexWrite, uint32_t channelFlags,
                                 const Matrix4x4f& matrix, const uint8_t* sourceVertices, uint32_t vertexCount,
                                 const uint16_t* sourceIndices, uint32_t indexCount, uint32_t color,
                                 uint16_t indexOffset);
uint32_t SpriteBatchStride(uint32_t channelFlags);

class GfxDevice;

// One mesh-renderer node as the multi-node drawing sees it.
struct BatchSubMesh
{
    int topology = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // Triangle-list form of strips and quads.
    uint32_t triangleFirstIndex = 0;
    uint32_t triangleIndexCount = 0;
};

// What a mesh hands the device to be drawn or batched: its CPU vertex data
// and 16-bit indices, its vertex and index buffers, the channels it has and
// the ranges of its sub-meshes.
struct BatchGeometry
{
    BatchVertexData vertices;
    const uint16_t* indices = nullptr;
    const BatchSubMesh* subMeshes = nullptr;
    int subMeshCount = 0;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t channelMask = 0; // channels the mesh has
    bool buffersReady = true;
    ThreadSharedObject* sharedData = nullptr;
};

struct BatchNode
{
    const BatchGeometry* mesh = nullptr;
    bool hasAdditionalStreams = false;
    int staticBatchIndex = 0;
    int subMeshIndex = 0;
    Matrix4x4f worldMatrix;
    uint32_t transformFlags = 0;
    // The renderer's own values, in the sheet form of the parameter buffer
    // for the pass's bound program; null when it has none.
    const uint8_t* propertyValues = nullptr;
};

struct BatchPass
{
    ChannelAssigns channels;
    uint32_t shaderChannelMask = 0; // the shader's source channels
    bool dynamicBatching = true;
    bool sharedProperties = false;
};

// A hull or domain program is bound: sub-meshes draw as patches.
bool TessellationActive(const GfxDevice& device);
// Whether a node can start or join a dynamic batch on its own.
bool IsDynamicBatchEligible(const BatchNode& node, uint32_t usedChannelMask);
// Draws the nodes of one pass: static runs with one DrawBuffers, dynamic
// runs through the device's batching slots, the rest one by one.
void DrawBatchedNodes(GfxDevice& device, const BatchPass& pass, const BatchNode* nodes, int count);
// Draws one sub-mesh of a mesh (clamped to the last).
void DrawBatchMeshRaw(GfxDevice& device, const ChannelAssigns& channels, const BatchGeometry& mesh, int subMeshIndex);
