// Lights in a camera's culling: the active lights and, for every visible
// renderer, the lights that affect it, most important first. Culling calls
// in through the hooks InstallLightCullingHooks sets.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Lighting/ActiveLights.h"

struct CullResults;
struct VisibleNode;

// Light-to-renderer tests per job. Fewer than one job's worth are run on the
// calling thread: a single job would not run beside anything worth the
// hand-over.
const int kLightRendererTestsPerJob = 500;

struct LightIndexEntry
{
    int32_t activeLightIndex;
    float importance;
};

struct CullResultsLighting
{
    CullResultsLighting();
    ActiveLights activeLights;
    JobFence rendererLightFence;
    dynamic_array<LightIndexEntry> rendererLightIndices;
    // Visible-node count + 1 offsets into rendererLightIndices; empty when
    // no per-renderer lists were made.
    dynamic_array<int32_t> rendererLightOffsets;
};

struct RendererLights
{
    const LightIndexEntry* entries;
    int count;
};

void InstallLightCullingHooks();

// Empty lists when lights were not culled.
const ActiveLights& GetActiveLights(const CullResults& results);
// Waits for the per-renderer light jobs.
void SyncRendererLightJobs(CullResults& results);
// The lights of visible node k; call SyncRendererLightJobs first.
RendererLights GetRendererLights(const CullResults& results, int visibleNodeIndex);

// The light culling step on its own, for a camera's planes.
void CullLightsForCamera(CullResults& results, const LightCullingCamera& camera);
// The per-renderer lists over results.visibleNodes: scheduled into the
// fence, or made at once when they are few.
void ScheduleRendererLightJobs(CullResults& results, int renderingPath);

// Importance bonus of a render mode: auto 0, important +1000, not important -1000.
float GetRenderModeScoreBias(int renderMode);
