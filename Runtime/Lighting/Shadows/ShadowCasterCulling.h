// Which renderers can throw a shadow into what a camera sees: up to 10
// planes enclosing every point from which the light reaches the visible
// shadow range, and the filter that keeps the casters of the five renderer
// lists inside them.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"

const int kMaxShadowCasterPlanes = 10;

// Planes of the frustum in left, right, bottom, top, near, far order; the
// light vector is the forward axis of a directional light and the position
// of a spot or point light. Answers the plane count.
int CalculateShadowCasterCullPlanes(bool orthographic, const Plane frustum[6], const Matrix4x4f& clipToWorld,
                                    const Vector3f& eye, int lightType, const Vector3f& lightVector,
                                    Plane out[kMaxShadowCasterPlanes], const bool skip[6], float nearRatio,
                                    float farRatio);
// The plane through the edge where frustum planes i and j meet (k picks its
// end points) and along the light; false when the light runs along it.
bool MakeShadowEdgePlane(bool orthographic, const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                         int i, int j, int k, int lightType, float nearRatio, float farRatio,
                         const Vector3f& lightVector, Plane& out);

// One light's casters: for each list, the indices of its renderers that pass
// the layer/LOD, plane, layer-mask and cast-shadows tests, in list order.
struct ShadowCasterLists
{
    std::vector<uint32_t> lists[kCullingListCount];
    size_t Total() const;
};
// How far a spot or point light reaches: a caster outside it throws no
// shadow. A point light reaches the sphere of its range, a spot light its
// cone's frustum (from just in front of the light to its range); other
// lights reach everywhere. A spot light tests a caster's world box against
// the cone's world planes, then its local box against the cone's planes in
// the caster's own space (worldToClip times the caster's world matrix),
// which drops rotated casters whose world box only grazes the cone.
struct ShadowCasterReach
{
    bool sphere = false;
    Sphere bounds;
    bool frustum = false;
    Plane planes[kPlaneFrustumCount];
    Matrix4x4f worldToClip;
};
ShadowCasterReach MakeShadowCasterReach(int lightType, const Vector3f& position, float range, float spotCotangent,
                                        const Matrix4x4f& worldToLocal);

// In the forward path a light that is both baked and realtime already has
// the shadows of lightmapped renderers in the lightmaps, so those renderers
// are left out of its realtime map. Area lights are never left to that.
bool ExcludesLightmappedCasters(int renderingPath, int lightType, bool actuallyLightmapped, int lightmapping);

const int kMaxShadowCasterRanges = 16;

// One renderer list of one light: each range job writes its survivors from
// the start of its own range; the combine moves them down in list order.
struct ShadowCasterListJob
{
    const CullingParameters* parameters = nullptr;
    const RendererCullData* list = nullptr;
    uint32_t layerMask = 0;
    bool excludeLightmapped = false;
    const ShadowCasterReach* reach = nullptr;
    const ShadowCullData* cullData = nullptr;
    std::vector<uint32_t>* output = nullptr;
    int rangeCount = 0;
    BlockRange ranges[kMaxShadowCasterRanges];
};

// One light's caster culling while its jobs run: they read and write only
// this record, which therefore stays in place (no copies) until it is
// synced. parameters carries the caster planes (SetCullingPlanes) and the
// five renderer lists; layerMask is the light's mask AND the camera's; with
// excludeLightmapped, renderers that have a baked lightmap are dropped;
// cullData is the camera's (its layer cull distances limit the casters).
struct ShadowCasterCulling
{
    ShadowCasterCulling() = default;
    ShadowCasterCulling(const ShadowCasterCulling&) = delete;
    ShadowCasterCulling& operator=(const ShadowCasterCulling&) = delete;
    ~ShadowCasterCulling();

    CullingParameters parameters;
    uint32_t layerMask = 0;
    bool excludeLightmapped = false;
    ShadowCasterReach reach;
    ShadowCullData cullData;
    ShadowCasterLists casters;
    ShadowCasterListJob jobs[kCullingListCount];
    JobFence fences[kCullingListCount];
};
// Each list is filtered by jobs over ranges of at least 4096 renderers; for
// a light that reaches everywhere (directional) each range then goes
// through the parameters' custom cull callback, when there is one.
void ScheduleShadowCasterCulling(ShadowCasterCulling& culling);
// Waits for the jobs; afterwards casters holds the result.
void SyncShadowCasterCulling(ShadowCasterCulling& culling);

// Schedules and waits in one step.
void CullShadowCasters(const CullingParameters& parameters, uint32_t layerMask, ShadowCasterLists& out,
                       const ShadowCasterReach& reach = ShadowCasterReach(), bool excludeLightmapped = false,
                       const ShadowCullData& cullData = ShadowCullData());
