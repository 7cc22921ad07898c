// The flat registry of every renderer culling considers: dense arrays of
// entries, world bounds and visibility bits under one handle, read by the
// culling jobs without copying. Removals requested while culling or script
// callbacks may walk the arrays are deferred until they finish, and
// per-camera visibility becomes one became-visible and one became-invisible
// notification per frame.
#pragma once

#include "Runtime/Camera/Base/IntermediateRenderer.h"
#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"

struct SceneCullingOutput;
struct RendererCullData;

enum SceneVisibilityBits : uint8_t
{
    kVisibleThisFrame = 1 << 0,
    kVisibleLastFrame = 1 << 1,
    kBecameVisibleSent = 1 << 2,
};

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while in callbacks: the renderer stays unregistered.
    SceneHandle AddRenderer(BaseRenderer* renderer);
    // The renderer that was at the handle; null (and "Invalid SceneHandle")
    // for a handle out of range.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    void SetInCallbacks(bool inCallbacks) { m_InCallbacks += inCallbacks ? 1 : -1; }
    bool IsInCallbacks() const { return m_InCallbacks > 0; }
    void UpdateDirtyBounds();
    void ProcessPendingRemovals();
    // The visible entries of one culled camera: static entries, then dynamic
    // ones relative to the static part.
    void OnRenderersVisible(const uint32_t* staticIndices, size_t staticCount, const uint32_t* dynamicIndices,
                            size_t dynamicCount);
    void UpdateVisibilityStates();

    // For a renderer's own entry: its bounds changed (refreshed before the
    // next culling), or its transform information was refreshed.
    void MarkBoundsDirty(SceneHandle handle);
    void UpdateRendererInfo(SceneHandle handle, const AABB& worldBounds, int layer, bool needsWillRenderCallback);
    void SetLODFields(SceneHandle handle, uint16_t lodManagerIndex, uint16_t lodGroupIndex, uint32_t lodMask);

    // The static prefix holds the static renderers of occlusion data in the
    // data's order. Only a renderer extension supplies such data (its static
    // renderer list by instance ID and the occlusion value built from it);
    // this runtime has none and nothing announces new occlusion data, so the
    // prefix is always empty, every entry is dynamic and there is no prefix
    // to resynchronise before a camera renders.
    size_t GetStaticRendererCount() const { return 0; }
    size_t GetRendererCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticRendererCount(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticRendererCount(); }
    size_t GetDynamicRendererCount() const { return m_Nodes.size() - GetStaticRendererCount(); }
    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[handle]; }
    const AABB& GetBounds(SceneHandle handle) const { return m_Bounds[handle]; }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

private:
    bool IsValid(SceneHandle handle) const { return handle >= 0 && size_t(handle) < m_Nodes.size(); }
    void RemoveNow(SceneHandle handle);
    static void RenderersVisibleCallback(const SceneCullingOutput& output, const RendererCullData* renderers);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_DirtyList;
    int m_InCallbacks = 0;
};

RendererScene& GetRendererScene();
