// The flat per-frame copy of one visible drawable: the render loops, the
// shadow code and the render thread read it instead of the renderer, so a
// renderer may change after culling without disturbing what is drawn.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class BaseRenderer;
class Renderable;
class ShaderPropertySheet;
class SharedMaterialData;
struct ChannelAssigns;
struct DrawBatch;
struct RenderNodeQueue;

enum RenderNodeFlags : uint8_t
{
    kRenderNodeCanBatch = 1 << 0,
    kRenderNodeTwoSidedShadows = 1 << 1,
    kRenderNodeReceiveShadows = 1 << 2,
};

typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels,
                                       int subsetIndex);
typedef void (*RenderNodeBatchCallback)(const RenderNodeQueue& queue, const DrawBatch& batch,
                                        const ChannelAssigns& channels, int flag);
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, int nodeIndex);

struct RenderNode
{
    int32_t listIndex;
    int32_t entryIndex;
    Matrix4x4f worldMatrix;
    int32_t transformType;
    int32_t materialCount;
    int32_t customPropertiesStamp;
    int32_t meshSortKey;
    int32_t sharedRenderDataID;
    Vector4f lightmapST;
    Vector4f dynamicLightmapST;
    uint16_t lightmapIndex;
    uint16_t dynamicLightmapIndex;
    int32_t reflectionProbeUsage;
    int64_t probeData;
    int32_t probeIndex;
    AABB worldAABB;
    uint32_t materialsOffset;   // into the queue's byte block: materialCount RenderNodeMaterial
    uint32_t subsetsOffset;     // materialCount int32 subset indices
    int32_t rendererDataOffset; // -1, or the filler's own data in the block
    RenderNodeDrawCallback drawCallback;
    RenderNodeBatchCallback batchCallback;
    RenderNodeCleanupCallback cleanupCallback;
    uint8_t flags;
    uint32_t rendererType;
    int32_t customRenderable; // 1 for nodes a Renderable appended
    // Exactly one of the two is set: a renderable is no renderer, so its
    // node keeps it apart rather than in the renderer's place.
    BaseRenderer* renderer;
    Renderable* renderable;
    ShaderPropertySheet* customProperties; // one reference held, or null
};

// Per material of a node, in the byte block.
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData; // the queue holds a reference while it holds the node; or null
    int32_t tagValue;               // the material's value of the filler's tag, -1 for none
    int32_t padding;
};
static_assert(sizeof(RenderNodeMaterial) == 16, "16 bytes a material in the byte block");

struct RenderNodeQueue
{
    dynamic_array<RenderNode> nodes;
    dynamic_array<uint8_t> bytes;
    // One reference on each run of nodes' material data: neighbouring
    // renderers mostly share a material, and a reference each was two
    // atomic operations a node.
    dynamic_array<SharedMaterialData*> materialReferences;

    // Appends size bytes at the end of the block; answers their offset.
    // Offsets stay valid while the block grows and moves. kNoBytes when
    // memory ran out (the manager has reported it).
    static constexpr uint32_t kNoBytes = 0xFFFFFFFFu;
    uint32_t TakeBytes(uint32_t size);
    template <class T>
    T* At(uint32_t offset)
    {
        return reinterpret_cast<T*>(bytes.data() + offset);
    }
    template <class T>
    const T* At(uint32_t offset) const
    {
        return reinterpret_cast<const T*>(bytes.data() + offset);
    }

    const RenderNodeMaterial* GetMaterials(int nodeIndex) const
    {
        return At<RenderNodeMaterial>(nodes[nodeIndex].materialsOffset);
    }
    const int32_t* GetSubsets(int nodeIndex) const { return At<int32_t>(nodes[nodeIndex].subsetsOffset); }

    // Holds data (already brought up to date) for a node's material: takes
    // a reference unless the last one taken is on data. False when memory
    // ran out.
    bool HoldMaterialData(SharedMaterialData* data);

    // Runs each node's cleanup, releases every reference the nodes hold and
    // empties the queue; its memory stays for the next frame's nodes.
    void Clear();
    // Clear, and gives the memory back.
    void Cleanup();

    RenderNodeQueue() = default;
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;
    ~RenderNodeQueue() { Cleanup(); }
};
