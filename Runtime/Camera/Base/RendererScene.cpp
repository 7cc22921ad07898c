/*
 * Keeps the registered renderers in parallel arrays where a handle is an index, so an add, move or
 * removal must touch nodes, bounds and visibility alike. Removal fills the hole with the last
 * entry and tells the moved renderer its new handle. While m_InCallbacks is above zero the arrays
 * keep their size: adds are refused and removals queue up for ProcessPendingRemovals. Culling
 * results arrive through the global afterSceneCulling event and set visibility bits, which
 * UpdateVisibilityStates turns over for the next frame.
 */
#include "Runtime/Camera/Base/RendererScene.h"

#include <algorithm>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/SceneCullingOutput.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"

namespace
{
RuntimeStatic<RendererScene> g_RendererScene(MemLabel::Renderer, "RendererScene", nullptr,
                                             kRuntimeStaticCreateInInitPass, 0, 16);
}

RendererScene& GetRendererScene()
{
    return *g_RendererScene.Get();
}

RendererScene::RendererScene()
{
    GetGlobalCallbacks().afterSceneCulling.Register(&RendererScene::RenderersVisibleCallback);
}

RendererScene::~RendererScene()
{
    GetGlobalCallbacks().afterSceneCulling.Unregister(&RendererScene::RenderersVisibleCallback);
}

// Static, so it fits the plain function pointer of the event; GetIfCreated keeps a culling event
// from creating the scene.
void RendererScene::RenderersVisibleCallback(const SceneCullingOutput& output, const RendererCullData*)
{
    if (RendererScene* scene = g_RendererScene.GetIfCreated())
        scene->OnRenderersVisible(output.lists[kStaticRenderers].indices, output.lists[kStaticRenderers].size,
                                  output.lists[kDynamicRenderers].indices, output.lists[kDynamicRenderers].size);
}

SceneHandle RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_InCallbacks > 0 || renderer == nullptr)
        return kInvalidSceneHandle;
    AABB worldBounds;
    renderer->GetWorldAABB(worldBounds);
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    const size_t count = m_Nodes.size();
    // All three arrays get their room before the first push, so running out of memory cannot leave
    // them with different lengths.
    if (!m_Nodes.reserve(count + 1) || !m_Bounds.reserve(count + 1) || !m_Visibility.reserve(count + 1))
        return kInvalidSceneHandle;
    m_Nodes.push_back(node);
    m_Bounds.push_back(worldBounds);
    m_Visibility.push_back(0);
    return static_cast<SceneHandle>(count);
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (!IsValid(handle))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[handle].renderer;
    if (m_InCallbacks > 0)
    {
        // The disabled mark also keeps a second request for the same handle from being queued
        // again.
        if (m_Nodes[handle].disabled == 0)
        {
            m_PendingRemovals.push_back(handle);
            m_Nodes[handle].disabled = 1;
        }
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

// Removes by moving the last entry into the hole: taking 2 out of five entries moves entry 4 to 2
// and leaves four. Only the moved renderer's handle changes.
void RendererScene::RemoveNow(SceneHandle handle)
{
    const SceneHandle last = static_cast<SceneHandle>(m_Nodes.size()) - 1;
    if (handle != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        m_Nodes[handle].renderer->SetSceneHandle(handle);
        // m_DirtyList still names the entry's old index, which is now out of range, so the new
        // index is listed too; otherwise its bounds would stay stale.
        if (m_Nodes[handle].boundsDirty != 0)
            m_DirtyList.push_back(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::ProcessPendingRemovals()
{
    if (m_PendingRemovals.empty() || m_InCallbacks > 0)
        return;
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // From the highest handle down, so a swap never moves an entry that is
    // still to be removed.
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
        if (IsValid(m_PendingRemovals[i]))
            RemoveNow(m_PendingRemovals[i]);
    // Swapping with an empty array gives the memory back, which clear would keep.
    dynamic_array<SceneHandle>(m_PendingRemovals.get_memory_label()).swap(m_PendingRemovals);
}

void RendererScene::MarkBoundsDirty(SceneHandle handle)
{
    if (!IsValid(handle))
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    if (m_Nodes[handle].boundsDirty != 0)
        return;
    m_Nodes[handle].boundsDirty = 1;
    m_DirtyList.push_back(handle);
}

void RendererScene::UpdateRendererInfo(SceneHandle handle, const AABB& worldBounds, int layer,
                                       bool needsWillRenderCallback)
{
    if (!IsValid(handle))
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    m_Bounds[handle] = worldBounds;
    SceneNode& node = m_Nodes[handle];
    // The bounds are fresh now, so UpdateDirtyBounds skips this entry if it is still listed.
    node.boundsDirty = 0;
    node.needsWillRenderCallback = needsWillRenderCallback ? 1 : 0;
    node.layer = layer;
}

void RendererScene::SetLODFields(SceneHandle handle, uint16_t lodManagerIndex, uint16_t lodGroupIndex, uint32_t lodMask)
{
    if (!IsValid(handle))
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    SceneNode& node = m_Nodes[handle];
    node.lodManagerIndex = lodManagerIndex;
    node.lodGroupIndex = lodGroupIndex;
    node.lodMask = lodMask;
}

void RendererScene::UpdateDirtyBounds()
{
    for (int32_t index : m_DirtyList)
    {
        // Entries moved or removed since they were listed fail these tests.
        if (!IsValid(index) || m_Nodes[index].boundsDirty == 0)
            continue;
        if (BaseRenderer* renderer = m_Nodes[index].renderer)
            renderer->GetWorldAABB(m_Bounds[index]);
        m_Nodes[index].boundsDirty = 0;
    }
    m_DirtyList.clear();
}

// Runs for each culled camera, adding to the bits earlier cameras set. Dynamic indices count from
// the end of the static prefix, and indices outside their part are ignored.
void RendererScene::OnRenderersVisible(const uint32_t* staticIndices, size_t staticCount,
                                       const uint32_t* dynamicIndices, size_t dynamicCount)
{
    const size_t count = m_Nodes.size();
    const size_t staticPrefix = GetStaticRendererCount();
    for (size_t i = 0; i < staticCount; ++i)
        if (staticIndices[i] < staticPrefix)
            m_Visibility[staticIndices[i]] |= kVisibleThisFrame;
    for (size_t i = 0; i < dynamicCount; ++i)
        if (staticPrefix + dynamicIndices[i] < count)
            m_Visibility[staticPrefix + dynamicIndices[i]] |= kVisibleThisFrame;

    SetInCallbacks(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Only the bare value 1 means newly seen: an entry also visible last frame holds 3 here,
        // and one already notified for an earlier camera holds 5, so neither is told again.
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->BecameVisible();
    }
    SetInCallbacks(false);
}

// Closes the frame: entries seen in it (3 or 5) become 2, while an entry still at 2 was seen last
// frame but by no camera since, so it gets BecameInvisible and drops to 0.
void RendererScene::UpdateVisibilityStates()
{
    SetInCallbacks(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_Visibility[i] == kVisibleLastFrame)
            if (BaseRenderer* renderer = m_Nodes[i].renderer)
                renderer->BecameInvisible();
        m_Visibility[i] = (m_Visibility[i] & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
    }
    SetInCallbacks(false);
    // Must follow SetInCallbacks(false), as it returns at once while callbacks are counted.
    ProcessPendingRemovals();
}
