/*
 * Culls each list by letting every range write its surviving indices into its own slice of the
 * output's index buffer, so no two ranges write the same element. A range's count starts as its
 * input size and ends as its number of survivors, which compaction reads to close the gaps;
 * compaction must therefore follow all of the list's ranges. The same two steps run as jobs or in
 * a plain loop on the calling thread. The separate filter functions apply the same tests one pass
 * at a time.
 */
#include "Runtime/Camera/Culling/SceneCulling.h"

#include <cstring>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobFenceList.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Caps the ranges of one list, so beyond 16 * 256 = 4096 renderers the ranges grow instead of
// multiplying.
const int kMaxRanges = 16;

// One list's work, shared by its range jobs and the combine step. It only points at the
// parameters, list and output, so these must outlive the jobs.
struct SceneCullJobData
{
    const CullingParameters* parameters;
    const RendererCullData* list;
    IndexList* output;
    int rangeCount;
    BlockRange ranges[kMaxRanges];
};

void CullSceneJob(void* userData, unsigned rangeIndex)
{
    SceneCullJobData& data = *static_cast<SceneCullJobData*>(userData);
    BlockRange& range = data.ranges[rangeIndex];
    IndexList candidates;
    candidates.indices = data.output->indices + range.start;
    candidates.reserved = static_cast<size_t>(range.count);
    // The three filters in one pass: each keeps order, so the survivors
    // are those of running them one after another.
    const CullingParameters& parameters = *data.parameters;
    const SceneNode* nodes = data.list->nodes;
    const AABB* bounds = data.list->bounds;
    const bool layerDistances = parameters.layerCull == kLayerCullPlanar || parameters.layerCull == kLayerCullSpherical;
    size_t kept = 0;
    const uint32_t end = static_cast<uint32_t>(range.start + range.count);
    for (uint32_t i = static_cast<uint32_t>(range.start); i < end; ++i)
    {
        if (!IsNodeVisibleByLayerAndLOD(nodes[i], parameters) ||
            !IntersectAABBOptimizedPlanes(bounds[i], parameters.planes4, parameters.cullingPlaneCount) ||
            (layerDistances && !IsAABBInsideLayerFarDistance(nodes[i], bounds[i], parameters)))
            continue;
        // Stores the index within the whole list, not within the range, so compaction can move it
        // unchanged.
        candidates.indices[kept++] = i;
    }
    candidates.size = kept;
    if (data.parameters->customCullCallback != nullptr)
        data.parameters->customCullCallback(data.list->nodes, data.list->bounds, candidates,
                                            data.parameters->customCullUserData);
    // Taken from candidates and not from kept, because the callback may have shrunk the list.
    range.count = static_cast<int64_t>(candidates.size);
}

// Moves each range's survivors up behind the previous range's.
void CompactCulledRanges(SceneCullJobData& data)
{
    uint32_t* indices = data.output->indices;
    size_t total = 0;
    for (int r = 0; r < data.rangeCount; ++r)
    {
        const BlockRange& range = data.ranges[r];
        // If ranges starting at 0 and 256 keep 200 and 250, the second moves from 256..505 to
        // 200..449; the overlap is why this is memmove. Going in ascending order, total never
        // passes range.start, so no unread survivor is overwritten.
        if (total != static_cast<size_t>(range.start) && range.count > 0)
            std::memmove(indices + total, indices + range.start, static_cast<size_t>(range.count) * sizeof(uint32_t));
        total += static_cast<size_t>(range.count);
    }
    data.output->size = total;
}

void CombineCullSceneJobs(void* userData)
{
    SceneCullJobData* data = static_cast<SceneCullJobData*>(userData);
    CompactCulledRanges(*data);
    // The combine step owns the job data and is its last user.
    KOVEX_FREE(MemLabel::TempJobAlloc, data);
}

void PrepareListCulling(SceneCullJobData& data, const CullingParameters& parameters, const RendererCullData& list,
                        IndexList& output)
{
    data.parameters = &parameters;
    data.list = &list;
    data.output = &output;
    data.rangeCount =
        SplitBlockRangesMinSize(data.ranges, static_cast<int64_t>(list.count), kSceneCullingMinimumPerJob);
}

// A list culled here, in the ranges its jobs would have: the custom
// callback sees the same candidates either way.
void CullListNow(const CullingParameters& parameters, const RendererCullData& list, IndexList& output)
{
    SceneCullJobData data;
    PrepareListCulling(data, parameters, list, output);
    for (int r = 0; r < data.rangeCount; ++r)
        CullSceneJob(&data, static_cast<unsigned>(r));
    CompactCulledRanges(data);
}

// Tests the corner furthest along the normal. With normal (1, 0, 0), distance 0 and centre x = -3,
// an extent of 2 gives -1, outside, while an extent of 4 gives 1, not outside.
inline bool IsOutsidePlane(const AABB& box, const Vector3f& normal, float distance)
{
    return Dot(normal, box.m_Center) + distance + Dot(Abs(normal), box.m_Extent) < 0.0f;
}
}

void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count)
{
    count = count < 0 ? 0 : (count > kMaxCullingPlanes ? kMaxCullingPlanes : count);
    for (int i = 0; i < count; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = count;
    // Culling reads planes4 for the frustum and cullingPlanes for the planar layer distance, so
    // both forms have to be set together.
    PrepareOptimizedPlanes(parameters.cullingPlanes, count, parameters.planes4);
}

bool IsNodeVisibleByLayerAndLOD(const SceneNode& node, const CullingParameters& parameters)
{
    if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.disabled != 0)
        return false;
    // A zero LOD mask means that no LOD group governs the node, so the LOD data is not consulted.
    if (node.lodMask == 0)
        return true;
    // A group the camera's LOD data does not cover shows nothing.
    if (node.lodManagerIndex >= parameters.lodDataCount)
        return false;
    const LODDataArray& lod = parameters.lodData[node.lodManagerIndex];
    if (node.lodGroupIndex >= lod.count)
        return false;
    // During a blend the group's mask has two bits: 6 lets through renderers with mask 2 as well
    // as those with 4.
    return (lod.masks[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsAABBInsideLayerFarDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    const float distance = parameters.layerFarCullDistances[node.layer & 31];
    switch (parameters.layerCull)
    {
    case kLayerCullSpherical:
        // Zero means no limit for the layer. Only the box's centre is measured, so its extent
        // makes no difference here.
        return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
    case kLayerCullPlanar:
        // The layer's value serves as the d of a plane with the far plane's normal; zero is not
        // special here. This needs cullingPlanes to follow the FrustumPlaneIndex order.
        return !IsOutsidePlane(bounds, parameters.cullingPlanes[kPlaneFar].normal, distance);
    default:
        return true;
    }
}

void FilterByLayerAndLOD(const CullingParameters& parameters, const RendererCullData& list, uint32_t start,
                         uint32_t count, IndexList& candidates)
{
    size_t kept = 0;
    for (uint32_t i = start; i < start + count; ++i)
        if (IsNodeVisibleByLayerAndLOD(list.nodes[i], parameters))
            candidates.indices[kept++] = i;
    candidates.size = kept;
}

void FilterByFrustum(const CullingParameters& parameters, const RendererCullData& list, IndexList& candidates)
{
    size_t kept = 0;
    for (size_t k = 0; k < candidates.size; ++k)
    {
        const uint32_t i = candidates.indices[k];
        // Filtering in place works because kept never exceeds k, so a write never lands on an
        // unread candidate.
        if (IntersectAABBOptimizedPlanes(list.bounds[i], parameters.planes4, parameters.cullingPlaneCount))
            candidates.indices[kept++] = i;
    }
    candidates.size = kept;
}

void FilterByLayerFarDistance(const CullingParameters& parameters, const RendererCullData& list, IndexList& candidates)
{
    if (parameters.layerCull != kLayerCullPlanar && parameters.layerCull != kLayerCullSpherical)
        return;
    size_t kept = 0;
    for (size_t k = 0; k < candidates.size; ++k)
    {
        const uint32_t i = candidates.indices[k];
        if (IsAABBInsideLayerFarDistance(list.nodes[i], list.bounds[i], parameters))
            candidates.indices[kept++] = i;
    }
    candidates.size = kept;
}

void CullSceneJobs(JobFence& fence, const JobFence& dependsOn, const CullingParameters& parameters,
                   SceneCullingOutput& output)
{
    int nonEmpty = 0;
    size_t renderers = 0;
    for (const RendererCullData& list : parameters.renderers)
    {
        nonEmpty += list.count > 0 ? 1 : 0;
        renderers += list.count;
    }
    // Sizes are cleared before any return, so empty lists report no survivors and not those of an
    // earlier call.
    for (int l = 0; l < kCullingListCount; ++l)
        output.lists[l].size = 0;
    if (nonEmpty == 0)
        return;
    // The limit applies to the sum over the lists: five lists of 200 make 1000 and are culled
    // here.
    if (renderers < size_t(kSceneCullingMinimumForWorkers) || GetJobQueue() == nullptr)
    {
        SyncFence(fence);
        JobFence wait = dependsOn;
        SyncFence(wait);
        for (int l = 0; l < kCullingListCount; ++l)
            if (parameters.renderers[l].count > 0)
                CullListNow(parameters, parameters.renderers[l], output.lists[l]);
        return;
    }
    JobFenceList* fences = JobFenceList::Create(fence, nonEmpty);
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const RendererCullData& list = parameters.renderers[l];
        if (list.count == 0)
            continue;
        // Allocated on the heap because the jobs can still be using it after this function
        // returns.
        auto* data = static_cast<SceneCullJobData*>(KOVEX_MALLOC(MemLabel::TempJobAlloc, sizeof(SceneCullJobData)));
        if (data != nullptr)
        {
            PrepareListCulling(*data, parameters, list, output.lists[l]);
            // Once the job is added, CombineCullSceneJobs frees the data. Otherwise this function
            // still owns it, frees it and culls the list itself.
            if (fences != nullptr &&
                fences->AddJobForEach(&CullSceneJob, data, data->rangeCount, dependsOn, &CombineCullSceneJobs))
                continue;
            KOVEX_FREE(MemLabel::TempJobAlloc, data);
        }
        // Without job memory the list is culled here, in the same way.
        JobFence wait = dependsOn;
        SyncFence(wait);
        CullListNow(parameters, list, output.lists[l]);
    }
    // Comes after the loop so that every list's jobs have been added first. The jobs keep reading
    // parameters, which must stay alive and unchanged until the fence completes.
    if (fences != nullptr)
        fences->Schedule();
}
