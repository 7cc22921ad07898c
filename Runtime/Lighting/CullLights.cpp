/*
 * Builds, for each visible node, the list of active lights that reach it, sorted by falling
 * importance. CullLightsForCamera fills the active lights first; ScheduleRendererLightJobs then
 * splits the visible nodes into ranges, and each range collects entries into a list of its own.
 * CombineRendererLights joins those lists into one index array plus offsets, which
 * GetRendererLights reads. The state is shared through results.lighting, and the jobs keep a
 * pointer to the cull results, so the fence must be synced before the lists are read or the
 * lighting is freed.
 */
#include "Runtime/Lighting/CullLights.h"

#include <algorithm>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// Sizes both the range array and the per-range entry lists, so a split may never give more ranges
// than this.
const int kMaxRendererLightJobs = 16;
const int kVertexLitPath = 0;

const ActiveLights& EmptyActiveLights()
{
    static const ActiveLights empty;
    return empty;
}

CullResultsLighting& LightingOf(CullResults& results)
{
    // Created on first use and reused afterwards; ReleaseHook deletes it with the same label.
    if (results.lighting == nullptr)
        results.lighting = KOVEX_NEW(CullResultsLighting, MemLabel::TempAlloc)();
    return *results.lighting;
}

void CullLightsHook(CullResults& results, Camera* camera)
{
    if (camera == nullptr)
        return;
    const LightCullingCamera view =
        MakeLightCullingCamera(*camera, results.parameters.cullingPlanes, results.parameters.cullingPlaneCount);
    CullLightsForCamera(results, view);
}

void ScheduleRendererLightsHook(CullResults& results)
{
    ScheduleRendererLightJobs(results, results.parameters.renderingPath);
}

void SyncHook(CullResults& results)
{
    SyncFence(results.lighting->rendererLightFence);
}

void ReleaseHook(CullResults& results)
{
    // Wait first: running jobs still write offsets and entries into this object. The null set
    // afterwards makes GetActiveLights and GetRendererLights answer with empty lists.
    SyncFence(results.lighting->rendererLightFence);
    KOVEX_DELETE(results.lighting, MemLabel::TempAlloc);
    results.lighting = nullptr;
}

// The shader's own numbering of the two deferred paths.
int ShaderPathOf(int renderingPath)
{
    const int kShaderPathLightPrePass = 3, kShaderPathDeferred = 4;
    // Path 2 maps to 3 and any other value to 4. Paths 0 and 1 don't get here, because
    // ScheduleRendererLightJobs accepts them before asking NodeDrawsForward.
    return renderingPath == 2 ? kShaderPathLightPrePass : kShaderPathDeferred;
}

// A node on the deferred paths needs lights only for what is drawn forward.
// An empty or broken slot is drawn with the default material, so it is
// judged by that one.
bool NodeDrawsForward(const BaseRenderer& renderer, int renderingPath)
{
    // One forward slot is enough to give the whole node lights. A node without materials falls
    // through to false and gets none.
    for (int m = 0; m < renderer.GetMaterialCount(); ++m)
    {
        const Kovex::Material* material = dynamic_cast<Kovex::Material*>(PPtrToObject(renderer.GetMaterialID(m)));
        if (material == nullptr)
            material = Kovex::Material::GetDefaultMaterial();
        if (material == nullptr)
            continue;
        if (material->GetActualRenderQueue() > 2500)
            return true;
        const Shader* shader = material->GetShader();
        const Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        // No sub-shader for the deferred path in use, so this slot has to be drawn forward.
        if (runtime->pathSubShaders[ShaderPathOf(renderingPath)] == -1)
            return true;
    }
    return false;
}

struct SpotFrustum
{
    Plane planes[kPlaneFrustumCount];
};

// World-space planes of the spot's cone, taken from projection * flip * worldToLocal. The flip
// negates z, because the light looks along its local +z while the projection looks along -z. The
// near plane scales with the range but has a floor: range 50 gives 0.0005, while range 5 would
// give 0.00005 and is raised to 0.0001.
SpotFrustum MakeSpotFrustum(const SharedLightData& light)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.m_SpotCotangent, std::max(light.m_Range * 1e-5f, 1e-4f), light.m_Range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    projection *= flip;
    projection *= light.m_WorldToLocal;
    SpotFrustum out;
    ExtractFrustumPlanes(projection, out.planes);
    return out;
}

// Allocated by ScheduleRendererLightJobs and read by every range; CombineRendererLights frees it
// along with the two arrays it points to. Each range writes only to its own entries list, and to
// the offsets and nodes within its range, so no locking is needed.
struct RendererLightJobData
{
    CullResults* results;
    int renderingPath;
    const uint8_t* getsLights;
    const SpotFrustum* spotFrustums; // per active light; spot lights only
    BlockRange ranges[kMaxRendererLightJobs];
    int rangeCount;
    dynamic_array<LightIndexEntry> entries[kMaxRendererLightJobs];
};

// The cheap world-box test comes first in both cases. For point lights the second test uses the
// node's local box under its transform, which rejects spheres that touch only the empty corners of
// the world box. The frustum is read for spot lights only, as the other array elements are never
// filled in.
bool LightReachesNode(const ActiveLight& light, const SpotFrustum* frustum, const VisibleNode& node)
{
    const Sphere sphere(light.position, light.range);
    if (light.type == kLightSpot)
        return IntersectAABBAABB(node.worldAABB, light.bounds) &&
               IntersectAABBFrustumFull(node.worldAABB, frustum->planes);
    return IntersectAABBSphere(node.worldAABB, sphere) &&
           IntersectTransformedAABBSphere(node.localAABB, node.worldMatrix, node.transformType, sphere);
}

void CullRendererLightsJob(void* userData, unsigned index)
{
    RendererLightJobData& data = *static_cast<RendererLightJobData*>(userData);
    CullResults& results = *data.results;
    const ActiveLights& active = results.lighting->activeLights;
    dynamic_array<LightIndexEntry>& entries = data.entries[index];
    const BlockRange& range = data.ranges[index];
    // Running ends of the five groups in active-light order. With 1 directional, 2 spot, 3 point
    // and 1 off-screen spot light they are 1, 3, 6, 7 and the total. The light counter runs on
    // from group to group, so these counts must match the order of the array.
    const int groupEnds[5] = {
        active.numDirLights,
        active.numDirLights + active.numSpotLights,
        active.numDirLights + active.numSpotLights + active.numPointLights,
        active.numDirLights + active.numSpotLights + active.numPointLights + active.numOffScreenSpotLights,
        static_cast<int>(active.lights.size()),
    };
    for (int64_t k = range.start; k < range.start + range.count; ++k)
    {
        VisibleNode& node = results.visibleNodes[k];
        // Written before the skip below, so a node without lights gets the same offset as the next
        // one and thus an empty list. The value counts within this range only until
        // CombineRendererLights adds the base.
        results.lighting->rendererLightOffsets[k] = static_cast<int32_t>(entries.size());
        node.hasRectlessLights = false;
        if (!data.getsLights[k])
            continue;
        const BaseRenderer& renderer = *node.renderer;
        const uint32_t layerBit = 1u << (renderer.GetLayer() & 31);
        // Baked-only lights never become active, so this test (for lightmapped
        // and probe-lit renderers alike) only guards the state the copy carries.
        const bool lightmapped = renderer.GetLightmapIndex() < 0xFFFE && data.renderingPath != kVertexLitPath;
        const size_t first = entries.size();
        int light = 0;
        for (int group = 0; group < 5; ++group)
        {
            for (; light < groupEnds[group]; ++light)
            {
                const ActiveLight& a = active.lights[light];
                if ((a.cullingMask & layerBit) == 0 || (lightmapped && a.lightmapState == 2))
                    continue;
                // Directional lights, group 0, have no volume and reach every node their mask
                // allows.
                if (group > 0 && !LightReachesNode(a, &data.spotFrustums[light], node))
                    continue;
                float importance = a.luminance;
                if (a.type == kLightDirectional)
                    importance *= a.light->HasShadows() ? 16.0f : 1.0f;
                else
                {
                    const float d2 = SqrMagnitude(node.worldAABB.m_Center - a.position);
                    // Falls with the squared distance to the box centre: factor 1 at the light,
                    // 1/7.25 at half the range and 1/26 at the full range. A large node may be
                    // reached although its centre lies beyond the range.
                    importance *= 1.0f / (1.0f + 25.0f * d2 / (a.range * a.range));
                }
                // Added after the falloff, so distance doesn't weaken the render mode's bonus.
                importance += GetRenderModeScoreBias(a.renderMode);
                entries.push_back(LightIndexEntry{light, importance});
                if (group >= 3)
                    node.hasRectlessLights = true;
            }
        }
        // Sorts only this node's part of the list. Being stable, it leaves equal lights in
        // active-light order, directional ones first.
        std::stable_sort(entries.begin() + first, entries.end(),
                         [](const LightIndexEntry& x, const LightIndexEntry& y)
                         { return x.importance > y.importance; });
    }
}

// Must run once, after all ranges are done. Ranges holding 7 and 5 entries get bases 0 and 7, and
// the closing offset becomes 12. Since the base starts at 0, rendererLightIndices must be empty on
// entry.
void CombineRendererLights(void* userData)
{
    RendererLightJobData* data = static_cast<RendererLightJobData*>(userData);
    CullResultsLighting& lighting = *data->results->lighting;
    size_t total = 0;
    for (int j = 0; j < data->rangeCount; ++j)
        total += data->entries[j].size();
    lighting.rendererLightIndices.reserve(total);
    int32_t base = 0;
    for (int j = 0; j < data->rangeCount; ++j)
    {
        const BlockRange& range = data->ranges[j];
        for (int64_t k = range.start; k < range.start + range.count; ++k)
            lighting.rendererLightOffsets[k] += base;
        for (const LightIndexEntry& entry : data->entries[j])
            lighting.rendererLightIndices.push_back(entry);
        base += static_cast<int32_t>(data->entries[j].size());
    }
    lighting.rendererLightOffsets[data->results->visibleNodes.size()] = base;
    FreeWithLabel(const_cast<uint8_t*>(data->getsLights), MemLabel::TempJobAlloc);
    delete[] data->spotFrustums;
    delete data;
}
}

CullResultsLighting::CullResultsLighting()
    : rendererLightIndices(MemLabel::TempJobAlloc), rendererLightOffsets(MemLabel::TempJobAlloc)
{
}

float GetRenderModeScoreBias(int renderMode)
{
    if (renderMode == kLightRenderModeImportant)
        return 1000.0f;
    if (renderMode == kLightRenderModeNotImportant)
        return -1000.0f;
    return 0.0f;
}

void InstallLightCullingHooks()
{
    LightCullingHooks hooks;
    hooks.cullLights = &CullLightsHook;
    hooks.scheduleRendererLights = &ScheduleRendererLightsHook;
    hooks.sync = &SyncHook;
    hooks.release = &ReleaseHook;
    SetLightCullingHooks(hooks);
}

const ActiveLights& GetActiveLights(const CullResults& results)
{
    return results.lighting != nullptr ? results.lighting->activeLights : EmptyActiveLights();
}

void SyncRendererLightJobs(CullResults& results)
{
    if (results.lighting != nullptr)
        SyncFence(results.lighting->rendererLightFence);
}

RendererLights GetRendererLights(const CullResults& results, int k)
{
    const CullResultsLighting* lighting = results.lighting;
    // The last offset only closes the last node's list, so k must stay below size - 1. When no
    // lists were made the offsets are empty and every k is turned away here.
    if (lighting == nullptr || k < 0 || static_cast<size_t>(k) + 1 >= lighting->rendererLightOffsets.size())
        return RendererLights{nullptr, 0};
    const int32_t first = lighting->rendererLightOffsets[k];
    return RendererLights{lighting->rendererLightIndices.data() + first, lighting->rendererLightOffsets[k + 1] - first};
}

void CullLightsForCamera(CullResults& results, const LightCullingCamera& camera)
{
    CullResultsLighting& lighting = LightingOf(results);
    CullActiveLights(camera, lighting.activeLights);
}

void ScheduleRendererLightJobs(CullResults& results, int renderingPath)
{
    if (results.lighting == nullptr)
        return;
    CullResultsLighting& lighting = *results.lighting;
    const ActiveLights& active = lighting.activeLights;
    const size_t visible = results.visibleNodes.size();
    // Leaves the offsets empty, which GetRendererLights reports as no lights.
    if (visible == 0 || active.lights.empty())
        return;
    if (!lighting.rendererLightOffsets.resize_initialized(visible + 1, 0))
        return;

    RendererLightJobData* data = new RendererLightJobData();
    data->results = &results;
    data->renderingPath = renderingPath;
    uint8_t* getsLights = static_cast<uint8_t*>(KOVEX_MALLOC(MemLabel::TempJobAlloc, visible));
    // Decided here on the calling thread, so the jobs read one byte per node instead of looking up
    // materials.
    for (size_t k = 0; k < visible; ++k)
        getsLights[k] = renderingPath <= 1 || NodeDrawsForward(*results.visibleNodes[k].renderer, renderingPath);
    data->getsLights = getsLights;
    SpotFrustum* frustums = new SpotFrustum[active.lights.size()];
    for (size_t i = 0; i < active.lights.size(); ++i)
        if (active.lights[i].type == kLightSpot)
            frustums[i] = MakeSpotFrustum(*active.lights[i].light);
    data->spotFrustums = frustums;

    // 64-bit, as lights times nodes can outgrow an int. For 10 lights and 200 nodes: 2000 tests, 4
    // jobs, 50 nodes each. With 2000 lights and 3 nodes the division yields 0, hence the minimum
    // of 1.
    const int64_t tests = static_cast<int64_t>(active.lights.size()) * static_cast<int64_t>(visible);
    const int64_t jobs = (tests + kLightRendererTestsPerJob - 1) / kLightRendererTestsPerJob;
    const int64_t perJob = std::max<int64_t>(1, static_cast<int64_t>(visible) / std::max<int64_t>(1, jobs));
    data->rangeCount = SplitBlockRangesMinSize(data->ranges, static_cast<int64_t>(visible), perJob);
    for (int j = 0; j < data->rangeCount; ++j)
    {
        data->entries[j].set_memory_label(MemLabel::TempJobAlloc);
        // Room for five lights per node on average, as a starting size and not a limit.
        data->entries[j].reserve(static_cast<size_t>(data->ranges[j].count) * 5);
    }
    if (tests < kLightRendererTestsPerJob || GetJobQueue() == nullptr)
    {
        // Same functions and order as the scheduled way, but finished on return, with data already
        // freed.
        for (int j = 0; j < data->rangeCount; ++j)
            CullRendererLightsJob(data, static_cast<unsigned>(j));
        CombineRendererLights(data);
        return;
    }
    ScheduleJobForEach(lighting.rendererLightFence, &CullRendererLightsJob, data, data->rangeCount,
                       &CombineRendererLights);
}
