// The drawable every renderer kind shares: what culling, the render loops and
// the shadow code know of a renderer. Component renderers, intermediate
// renderers and canvas batches derive from it.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct ChannelAssigns;
struct DrawBatch;
class ShaderPropertySheet;
struct RenderNodeQueue;

enum RendererType : uint8_t
{
    kRendererDefault = 0,
    kRendererMesh = 1,
    kRendererIntermediate = 10,
};

const uint16_t kNoLightmap = 0xFFFF;

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}
    virtual ~BaseRenderer();

    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual int FillRenderNode(RenderNodeQueue& queue, int listIndex, int entryIndex, int tagID)
    {
        return FillRenderNodeCommon(queue, *this, listIndex, entryIndex, tagID);
    }
    virtual bool CanBatch() const { return false; }
    // Without a merged form of its own, a renderer kind draws a batch one
    // entry after the other, each with its own world matrix.
    virtual void RenderBatch(const DrawBatch& batch, const ChannelAssigns& channels);
    virtual void BecameVisible() { m_IsVisible = 1; }
    virtual void BecameInvisible() { m_IsVisible = 0; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual int32_t GetMaterialID(int materialIndex) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const = 0;
    virtual int32_t GetStaticBatchKey() const { return 0; }
    virtual int32_t GetMeshSortKey() const { return 0; }
    virtual uint16_t GetSecondaryOrder() const { return 0; }
    virtual void UpdateTransformInfo() = 0;
    // The renderer scene moved the renderer's entry (or dropped it: -1).
    virtual void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }

    SceneHandle GetSceneHandle() const { return m_SceneHandle; }

    // Refreshes stale transform information first.
    void GetWorldAABB(AABB& out);
    // Refreshes stale transform information and clears both marks.
    void RefreshTransformInfoIfDirty();

    static int FillRenderNodeCommon(RenderNodeQueue& queue, BaseRenderer& renderer, int listIndex, int entryIndex,
                                    int tagID);

    uint8_t GetRendererType() const { return m_RendererType; }
    uint8_t GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive ? 1 : 0; }
    bool IsVisibleInScene() const { return m_IsVisible != 0; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetDynamicLightmapIndex() const { return m_DynamicLightmapIndex; }
    void SetLightmapIndices(uint16_t baked, uint16_t realtime)
    {
        m_LightmapIndex = baked;
        m_DynamicLightmapIndex = realtime;
    }
    const Vector4f& GetLightmapST() const { return m_LightmapST; }
    const Vector4f& GetDynamicLightmapST() const { return m_DynamicLightmapST; }
    // Scale (x, y) and offset (z, w) of the lightmap UVs inside the lightmap.
    void SetLightmapST(const Vector4f& st) { m_LightmapST = st; }
    void SetDynamicLightmapST(const Vector4f& st) { m_DynamicLightmapST = st; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    bool IsTransformInfoDirty() const { return m_TransformInfoDirty != 0 || m_BoundsDirty != 0; }
    void MarkTransformInfoDirty() { m_TransformInfoDirty = 1; }
    void MarkBoundsDirty() { m_BoundsDirty = 1; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const AABB& GetCachedWorldAABB() const { return m_WorldAABB; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int32_t GetTransformType() const { return m_TransformType; }
    // Holds one reference on the sheet; null for none.
    void SetCustomProperties(ShaderPropertySheet* properties);
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }
    int32_t GetProbeAnchorInstanceID() const { return m_ProbeAnchor; }

protected:
    Vector4f m_LightmapST = Vector4f(1, 1, 0, 0);
    Vector4f m_DynamicLightmapST = Vector4f(1, 1, 0, 0);
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_DynamicLightmapIndex = kNoLightmap;
    uint8_t m_RendererType;
    uint8_t m_CastShadows = 1; // 0 off, 1 on, 2 two-sided
    uint8_t m_ReceiveShadows = 1;
    uint8_t m_IsVisible = 0;
    int32_t m_ReflectionProbeUsage = 0;
    uint8_t m_TransformInfoDirty = 1;
    uint8_t m_BoundsDirty = 1;
    Matrix4x4f m_WorldMatrix;
    AABB m_WorldAABB;
    AABB m_LocalAABB;
    int32_t m_TransformType = 0; // bit 2: odd negative scale
    ShaderPropertySheet* m_CustomProperties = nullptr;
    uint32_t m_SortingKey = 0x80008000u;
    int32_t m_ProbeAnchor = 0; // instance ID of the probe anchor transform
    SceneHandle m_SceneHandle = kInvalidSceneHandle;
};

// The reflection-probe lookup the lighting code installs: fills a node's
// probe data and index for a renderer's anchor and bounds; false for none.
typedef bool (*ReflectionProbeLookup)(int32_t probeAnchorInstanceID, const AABB& worldBounds, int64_t& probeData,
                                      int32_t& probeIndex);
void SetReflectionProbeLookup(ReflectionProbeLookup lookup);
