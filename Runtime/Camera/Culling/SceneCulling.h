// Which renderers of the five cull-input lists a camera sees: each list is
// split into ranges of at least 256 renderers, one job per range filters by
// layer and LOD, frustum and layer far distance, and a combine step
// compacts the survivors in input order. A small scene is culled in the
// same ranges on the calling thread instead.
#pragma once

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Core/Jobs/JobTypes.h"

const int kSceneCullingMinimumPerJob = 256;
// A scene of fewer renderers in all its lists is culled at once on the
// calling thread: the camera waits for its culling straight away, and
// handing that little to a worker only adds the hand-over and wakes a thread
// that takes a processor from others.
const int kSceneCullingMinimumForWorkers = 1024;

bool IsNodeVisibleByLayerAndLOD(const SceneNode& node, const CullingParameters& parameters);
bool IsAABBInsideLayerFarDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);

// Each keeps the candidates that pass, in order, and sets the new size.
// FilterByLayerAndLOD writes the passing indices of [start, start + count).
void FilterByLayerAndLOD(const CullingParameters& parameters, const RendererCullData& list, uint32_t start,
                         uint32_t count, IndexList& candidates);
void FilterByFrustum(const CullingParameters& parameters, const RendererCullData& list, IndexList& candidates);
void FilterByLayerFarDistance(const CullingParameters& parameters, const RendererCullData& list, IndexList& candidates);

// Culls every non-empty list after dependsOn: a small scene (or any without
// a job queue) here and now, leaving fence empty, else in jobs whose fence
// completes when all lists are done. The output's index buffers must hold
// each list's full count.
void CullSceneJobs(JobFence& fence, const JobFence& dependsOn, const CullingParameters& parameters,
                   SceneCullingOutput& output);
