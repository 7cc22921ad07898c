/*
 * Runs the culling of one camera, from the scene's renderer lists to a filled record of visible
 * nodes. The lists are set first, then the index buffers are sized from their counts, and then
 * CullScene runs the jobs, the callbacks and the transform copy in a fixed order. Jobs fill
 * separate parts of the record, and one combine step gathers the renderers that want callbacks.
 * Lights and shadows join in through hook tables shared by all cameras, and the record waits for
 * its jobs before it releases anything.
 */
#include "Runtime/Camera/Culling/CullResults.h"

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
WillRenderObjectSender g_WillRenderObjectSender = nullptr;
LightCullingHooks g_LightCullingHooks;
ShadowCasterCullingHooks g_ShadowCasterCullingHooks;

const int kMaxNodeRanges = 16;

// One job's share of a single list. If the first list has 700 visible nodes, the second list's
// first range has first 0, while its nodeOffset and collectedStart are both 700.
struct NodeRange
{
    int list;
    uint32_t first; // position in the list's visible indices
    uint32_t count;
    uint32_t nodeOffset; // the list's first visible node
    uint32_t collectedStart;
    uint32_t collectedCount;
};

// Shared by all the jobs of one culling. It is allocated because it can outlive the function that
// schedules them; the combine step frees it.
struct VisibleNodeJobData
{
    CullResults* results;
    bool typeHasCallbacks[kShadowCasterRendererTypeCount];
    int rangeCount;
    NodeRange ranges[kMaxNodeRanges * kCullingListCount];
    // Per range, from its collectedStart: the visible-node positions that
    // want a callback.
    uint32_t* collected;
};

// Either the entry asks for the will-render message itself or callbacks are registered for its
// renderer type. The type is checked against the count before it is used as an index.
bool WantsCallback(const VisibleNodeJobData& data, const SceneNode& node)
{
    if (node.needsWillRenderCallback != 0)
        return true;
    const uint8_t type = node.renderer->GetRendererType();
    return type < kShadowCasterRendererTypeCount && data.typeHasCallbacks[type];
}

// Fills the visible nodes of one range. Ranges overlap neither in visibleNodes nor in collected,
// so the jobs need no lock; the lists they would have to share are left to CombineVisibleNodeJobs.
void VisibleNodeJob(void* userData, unsigned index)
{
    VisibleNodeJobData& data = *static_cast<VisibleNodeJobData*>(userData);
    NodeRange& range = data.ranges[index];
    CullResults& results = *data.results;
    const RendererCullData& list = results.parameters.renderers[range.list];
    const IndexList& visible = results.sceneCullingOutput.lists[range.list];
    uint32_t collected = 0;
    for (uint32_t k = range.first; k < range.first + range.count; ++k)
    {
        const SceneNode& entry = list.nodes[visible.indices[k]];
        VisibleNode& node = results.visibleNodes[range.nodeOffset + k];
        node.renderer = entry.renderer;
        node.lodFade = 0.0f;
        // An entry with no LOD mask, or whose manager or group index is out of range, keeps a fade
        // of 0.
        if (entry.lodMask != 0 && entry.lodManagerIndex < results.parameters.lodDataCount)
        {
            const LODDataArray& lod = results.parameters.lodData[entry.lodManagerIndex];
            if (entry.lodGroupIndex < lod.count)
                node.lodFade = CalculateLODFade(entry.lodGroupIndex, entry.lodMask, lod.masks, lod.fades);
        }
        // At most one position is stored per node, so a range stays within its own count slots of
        // collected.
        if (WantsCallback(data, entry))
            data.collected[range.collectedStart + collected++] = range.nodeOffset + k;
    }
    range.collectedCount = collected;
}

// Runs after every range is done and walks the ranges in order, so the order of callbacks does not
// depend on which job finished first. It frees the job data at the end, and nothing may use that
// data afterwards.
void CombineVisibleNodeJobs(void* userData)
{
    VisibleNodeJobData* data = static_cast<VisibleNodeJobData*>(userData);
    CullResults& results = *data->results;
    for (int r = 0; r < data->rangeCount; ++r)
    {
        const NodeRange& range = data->ranges[r];
        const RendererCullData& list = results.parameters.renderers[range.list];
        const IndexList& visible = results.sceneCullingOutput.lists[range.list];
        for (uint32_t c = 0; c < range.collectedCount; ++c)
        {
            const uint32_t position = data->collected[range.collectedStart + c];
            // Turns the position among all visible nodes back into one within this list: 730 with
            // a nodeOffset of 700 is visible index 30.
            const SceneNode& entry = list.nodes[visible.indices[position - range.nodeOffset]];
            if (entry.needsWillRenderCallback != 0)
                results.willRenderRenderers.push_back(entry.renderer);
            // Separate from the test above: one renderer can go into both lists.
            const uint8_t type = entry.renderer->GetRendererType();
            if (type < kShadowCasterRendererTypeCount && data->typeHasCallbacks[type])
                results.rendererTypeLists[type].push_back(entry.renderer);
        }
    }
    KOVEX_FREE(MemLabel::TempJobAlloc, data->collected);
    KOVEX_FREE(MemLabel::TempJobAlloc, data);
}

// Sizes the visible nodes and splits each list's visible indices into
// ranges of at least 500; schedules one job per range and the combine, or
// runs them here for few nodes.
void ScheduleVisibleNodeJobs(CullResults& results)
{
    size_t total = 0;
    uint32_t offsets[kCullingListCount];
    for (int l = 0; l < kCullingListCount; ++l)
    {
        // The lists lie one after another in visibleNodes, so each starts at the sum of the sizes
        // before it.
        offsets[l] = static_cast<uint32_t>(total);
        total += results.sceneCullingOutput.lists[l].size;
    }
    results.visibleNodes.resize_initialized(total);
    if (total == 0)
        return;
    VisibleNodeJobData* data =
        static_cast<VisibleNodeJobData*>(KOVEX_MALLOC(MemLabel::TempJobAlloc, sizeof(VisibleNodeJobData)));
    uint32_t* collected = static_cast<uint32_t*>(KOVEX_MALLOC(MemLabel::TempJobAlloc, total * sizeof(uint32_t)));
    // Without scratch memory the nodes are dropped, because CullScene would otherwise dereference
    // their null renderers.
    if (data == nullptr || collected == nullptr)
    {
        KOVEX_FREE(MemLabel::TempJobAlloc, data);
        KOVEX_FREE(MemLabel::TempJobAlloc, collected);
        results.visibleNodes.clear();
        return;
    }
    data->results = &results;
    data->collected = collected;
    const GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (int t = 0; t < kShadowCasterRendererTypeCount; ++t)
        data->typeHasCallbacks[t] = callbacks.shadowCasterTypes[t].GetCount() != 0;
    data->rangeCount = 0;
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const size_t visible = results.sceneCullingOutput.lists[l].size;
        if (visible == 0)
            continue;
        // A list gives at most kMaxNodeRanges ranges, which together is what the ranges array has
        // room for.
        BlockRange split[kMaxNodeRanges];
        const int count = SplitBlockRangesMinSize(split, static_cast<int64_t>(visible), kVisibleNodesMinimumPerJob);
        for (int r = 0; r < count; ++r)
        {
            NodeRange& range = data->ranges[data->rangeCount++];
            range.list = l;
            range.first = static_cast<uint32_t>(split[r].start);
            range.count = static_cast<uint32_t>(split[r].count);
            range.nodeOffset = offsets[l];
            range.collectedStart = offsets[l] + range.first;
            range.collectedCount = 0;
        }
    }
    // With a job queue, 1023 nodes are still filled in here and 1024 go to the workers. The
    // combine step has freed data by the time this branch returns.
    if (total < size_t(kVisibleNodesMinimumForWorkers) || GetJobQueue() == nullptr)
    {
        for (int r = 0; r < data->rangeCount; ++r)
            VisibleNodeJob(data, static_cast<unsigned>(r));
        CombineVisibleNodeJobs(data);
        return;
    }
    ScheduleJobForEach(results.nodeFence, &VisibleNodeJob, data, data->rangeCount, &CombineVisibleNodeJobs);
}
}

void SetWillRenderObjectSender(WillRenderObjectSender sender)
{
    g_WillRenderObjectSender = sender;
}

CullResults::CullResults()
    : visibleNodes(MemLabel::TempJobAlloc), willRenderRenderers(MemLabel::TempJobAlloc), lodData(MemLabel::TempAlloc)
{
    for (auto& list : rendererTypeLists)
        list.set_memory_label(MemLabel::TempJobAlloc);
    for (auto& storage : indexStorage)
        storage.set_memory_label(MemLabel::TempAlloc);
    // Points into this same object, so a member-wise copy would refer to the original's output.
    parameters.sceneCullingOutput = &sceneCullingOutput;
}

CullResults::~CullResults()
{
    // Jobs may still be writing into the record, so they must end before the hooks free their data
    // and the arrays go.
    SyncJobs();
    if (shadowedLights != nullptr && g_ShadowCasterCullingHooks.release != nullptr)
        g_ShadowCasterCullingHooks.release(*this);
    if (lighting != nullptr && g_LightCullingHooks.release != nullptr)
        g_LightCullingHooks.release(*this);
}

void CullResults::SyncJobs()
{
    SyncFence(occlusionFence);
    SyncFence(sceneCullFence);
    SyncFence(nodeFence);
    if (lighting != nullptr && g_LightCullingHooks.sync != nullptr)
        g_LightCullingHooks.sync(*this);
    if (shadowedLights != nullptr && g_ShadowCasterCullingHooks.sync != nullptr)
        g_ShadowCasterCullingHooks.sync(*this);
}

void SetLightCullingHooks(const LightCullingHooks& hooks)
{
    g_LightCullingHooks = hooks;
}

void SetShadowCasterCullingHooks(const ShadowCasterCullingHooks& hooks)
{
    g_ShadowCasterCullingHooks = hooks;
}

// The entries take the arrays' addresses and counts as they are now, so they must be set again
// once renderers are added or removed.
void SetSceneRendererLists(CullingParameters& parameters, RendererScene& scene, IntermediateRenderers* camera)
{
    parameters.renderers[kStaticRenderers] =
        RendererCullData{scene.GetBounds(), scene.GetNodes(), scene.GetStaticRendererCount()};
    parameters.renderers[kDynamicRenderers] =
        RendererCullData{scene.GetDynamicBounds(), scene.GetDynamicNodes(), scene.GetDynamicRendererCount()};
    IntermediateRenderers& shared = scene.GetIntermediateRenderers();
    parameters.renderers[kSceneIntermediateRenderers] =
        RendererCullData{shared.bounds.data(), shared.nodes.data(), shared.GetCount()};
    parameters.renderers[kCameraIntermediateRenderers] =
        camera != nullptr ? RendererCullData{camera->bounds.data(), camera->nodes.data(), camera->GetCount()}
                          : RendererCullData{};
    // Emptied here, so a caller with extension renderers has to set this list after the call.
    parameters.renderers[kExtensionRenderers] = RendererCullData{};
}

// Needs the renderer lists to be set already: their counts size the buffers, which leaves room for
// every renderer of a list to be visible.
void PrepareSceneCullingOutput(CullResults& results)
{
    results.parameters.sceneCullingOutput = &results.sceneCullingOutput;
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const size_t count = results.parameters.renderers[l].count;
        dynamic_array<uint32_t>& storage = results.indexStorage[l];
        if (!storage.resize_uninitialized(count))
        {
            // Without memory for its indices the list is not culled.
            results.parameters.renderers[l].count = 0;
            storage.clear();
        }
        IndexList& list = results.sceneCullingOutput.lists[l];
        list.indices = storage.data();
        list.size = 0;
        list.reserved = storage.size();
    }
}

void CullScene(CullResults& results, Camera* camera)
{
    CullSceneJobs(results.sceneCullFence, results.occlusionFence, results.parameters, results.sceneCullingOutput);
    const bool cullLights = results.parameters.cullLights && g_LightCullingHooks.cullLights != nullptr;
    // The scene culling jobs may still be running here, so the hook cannot count on finished
    // visible lists.
    if (cullLights)
        g_LightCullingHooks.cullLights(results, camera);
    // The node work is split by the sizes of the visible lists, which are final only after this
    // wait.
    SyncFence(results.sceneCullFence);
    ScheduleVisibleNodeJobs(results);

    // Node jobs may still be running during these callbacks, which are handed only the finished
    // index lists and the renderer lists.
    GetGlobalCallbacks().afterSceneCulling.Invoke(results.sceneCullingOutput, results.parameters.renderers);

    // The combine step writes the type lists and the will-render list, so both loops below depend
    // on this wait.
    SyncFence(results.nodeFence);
    for (int t = 0; t < kShadowCasterRendererTypeCount; ++t)
    {
        const dynamic_array<BaseRenderer*>& list = results.rendererTypeLists[t];
        if (!list.empty())
            GetGlobalCallbacks().shadowCasterTypes[t].Invoke(list.data(), list.size(), camera);
    }

    RendererScene& scene = GetRendererScene();
    scene.SetInCallbacks(true);
    if (g_WillRenderObjectSender != nullptr)
        for (BaseRenderer* renderer : results.willRenderRenderers)
            g_WillRenderObjectSender(*renderer);
    scene.SetInCallbacks(false);

    // Copied after the callbacks because they can move renderers; matrices taken in the node jobs
    // could be out of date by now.
    for (VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer& renderer = *node.renderer;
        renderer.RefreshTransformInfoIfDirty();
        node.worldMatrix = renderer.GetWorldMatrix();
        node.worldAABB = renderer.GetCachedWorldAABB();
        node.localAABB = renderer.GetLocalAABB();
        node.transformType = renderer.GetTransformType();
    }

    // Last, when the nodes hold their final matrices and bounds. Shadow casters are started only
    // if lights were culled as well.
    if (cullLights && g_LightCullingHooks.scheduleRendererLights != nullptr)
        g_LightCullingHooks.scheduleRendererLights(results);
    if (cullLights && g_ShadowCasterCullingHooks.start != nullptr)
        g_ShadowCasterCullingHooks.start(results, camera);
}
