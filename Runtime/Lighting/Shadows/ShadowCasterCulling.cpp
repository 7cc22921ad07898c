/*
 * Finds the renderers that can throw a shadow into the view. One half builds cull planes: the
 * frustum planes the light leaves through, plus planes swept along the light from the silhouette
 * edges between those and the rest. The other half filters the renderer lists in jobs, where
 * ranges write survivors into their own part of a shared index array and a final job packs them
 * together. The lists can be read only after SyncShadowCasterCulling, and the ShadowCasterCulling
 * object must stay in place until then because the jobs point into it.
 */
#include "Runtime/Lighting/Shadows/ShadowCasterCulling.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"

namespace
{
// Adding the directions of three adjoining faces gives a corner of the clip cube: left, bottom and
// far make (-1, -1, 1).
const Vector3f kClipFaceDirection[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                        Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes walked around the frustum: left, bottom, right, top.
const int kSideOrder[4] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop};

// Sides that follow each other in kSideOrder share a frustum edge, and top wraps round to left.
int NextSide(int plane)
{
    for (int s = 0; s < 4; ++s)
        if (kSideOrder[s] == plane)
            return kSideOrder[(s + 1) % 4];
    return kPlaneLeft;
}

// The clip-space point to world space; the origin when w is about 0.
Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    // The matrix is stored by columns, so m[12] to m[15] hold the translation.
    const float* m = clipToWorld.m_Data;
    const float x = m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12];
    const float y = m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13];
    const float z = m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14];
    const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    return Vector3f(x / w, y / w, z / w);
}

Vector3f NormalizedOrZero(const Vector3f& v, float minimum)
{
    const float length = std::sqrt(Dot(v, v));
    return length > minimum ? v * (1.0f / length) : Vector3f(0, 0, 0);
}
} // namespace

// Builds the plane through the edge shared by faces i and j and the light. The edge runs from the
// corner away from face k to the corner on it. Returns false, leaving out unset, when edge and
// light span no plane.
bool MakeShadowEdgePlane(bool orthographic, const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                         int i, int j, int k, int lightType, float nearRatio, float farRatio,
                         const Vector3f& lightVector, Plane& out)
{
    const Vector3f clipA = kClipFaceDirection[i] + kClipFaceDirection[j] - kClipFaceDirection[k];
    const Vector3f clipB = kClipFaceDirection[i] + kClipFaceDirection[j] + kClipFaceDirection[k];
    Vector3f a = ClipToWorldPoint(clipToWorld, clipA);
    Vector3f b = ClipToWorldPoint(clipToWorld, clipB);
    if (!orthographic)
    {
        // Unprojected corners lie on the camera's own near and far planes, so they are slid along
        // the ray from the eye to the wanted depth: a near plane at 1 with ratio 10 gives depth
        // 10. Orthographic edges run parallel instead of meeting at the eye, so they are not
        // scaled.
        a = eye + (a - eye) * (clipA.z < 0.0f ? nearRatio : farRatio);
        b = eye + (b - eye) * (clipB.z < 0.0f ? nearRatio : farRatio);
    }
    const Vector3f edge = b - a;
    Vector3f n;
    if (lightType == kShadowLightDirectional)
    {
        n = Cross(NormalizedOrZero(edge, 1e-5f), lightVector);
        // The edge runs nearly parallel to the light, and the cross product is too short to give a
        // direction.
        if (std::sqrt(Dot(n, n)) < 0.001f)
            return false;
        n = NormalizedOrZero(n, 0.0f);
    }
    else
    {
        // A light on the edge line spans no plane; rejected like the
        // directional case.
        n = Cross(edge, lightVector - a);
        if (std::sqrt(Dot(n, n)) < 1e-12f)
            return false;
        n = NormalizedOrZero(n, 0.0f);
    }
    // Both frustum normals point inward, so their sum shows which side the new plane has to keep.
    if (Dot(n, frustum[i].normal + frustum[j].normal) < 0.0f)
        n = -n;
    // Chosen so that the corner a lies exactly on the plane.
    out = Plane(n, -Dot(n, a));
    return true;
}

// Bounds the frustum stretched towards the light; v is the light's direction when directional and
// its position otherwise. When the array is full the remaining planes are left out, which keeps
// extra casters but never drops one.
int CalculateShadowCasterCullPlanes(bool orthographic, const Plane frustum[6], const Matrix4x4f& clipToWorld,
                                    const Vector3f& eye, int lightType, const Vector3f& v,
                                    Plane out[kMaxShadowCasterPlanes], const bool skip[6], float nearRatio,
                                    float farRatio)
{
    const bool directional = lightType == kShadowLightDirectional;
    bool facing[6], valid[6];
    int count = 0;
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustum[i];
        bool add;
        if (directional)
        {
            // Light that travels out through a plane carries the shadows of casters beyond it away
            // from the view, so that plane can cull. With light going down (0, -1, 0), the bottom
            // plane's normal (0, 1, 0) gives -1 and is kept; the top plane gives 1 and is dropped,
            // so casters overhead survive.
            facing[i] = Dot(plane.normal, v) < 0.0f;
            valid[i] = true;
            add = facing[i];
        }
        else
        {
            // The light's signed distance from the plane, positive on the inner side. Casters
            // outside a plane the light is inside of throw their shadows further outward.
            const float s = plane.distance + Dot(plane.normal, v);
            // A plane the light lies nearly on has no clear side: it may
            // bound the casters but never makes an edge with a plane the
            // light is clearly behind.
            facing[i] = s > -0.01f;
            valid[i] = s <= -0.01f || s >= 0.01f;
            add = facing[i];
            // Moves the plane outward until it passes through the light: s = -0.005 raises the
            // distance by 0.005.
            if (add && s < 0.0f)
                plane.distance -= s;
        }
        if (add && !skip[i] && count < kMaxShadowCasterPlanes)
            out[count++] = plane;
    }
    // The four edges between neighbouring sides. An edge is on the silhouette when just one of its
    // two planes faces the light.
    for (int s = 0; s < 4 && count < kMaxShadowCasterPlanes; ++s)
    {
        const int i = kSideOrder[s], j = NextSide(i);
        Plane plane;
        if (!skip[i] && facing[i] != facing[j] && valid[i] && valid[j] &&
            MakeShadowEdgePlane(orthographic, frustum, clipToWorld, eye, i, j, kPlaneFar, lightType, nearRatio,
                                farRatio, v, plane))
            out[count++] = plane;
    }
    // The edges where the near and far planes meet the sides. Skipping an end leaves out its edges
    // as well as its plane.
    for (int i = kPlaneNear; i <= kPlaneFar; ++i)
    {
        if (skip[i])
            continue;
        for (int s = 0; s < 4 && count < kMaxShadowCasterPlanes; ++s)
        {
            const int j = kSideOrder[s], k = NextSide(j);
            Plane plane;
            if (facing[i] != facing[j] && valid[i] && valid[j] &&
                MakeShadowEdgePlane(orthographic, frustum, clipToWorld, eye, i, j, k, lightType, nearRatio, farRatio, v,
                                    plane))
                out[count++] = plane;
        }
    }
    return count;
}

size_t ShadowCasterLists::Total() const
{
    size_t total = 0;
    for (const std::vector<uint32_t>& list : lists)
        total += list.size();
    return total;
}

namespace
{
const int64_t kMinimumCastersPerJob = 4096;

bool IsShadowCaster(const ShadowCasterListJob& data, const SceneNode& node, const AABB& box)
{
    // The null test must come first: the later conditions use the renderer, and so does the spot
    // test that runs after this one.
    return node.renderer != nullptr && node.renderer->GetCastShadows() != 0 &&
           (!data.excludeLightmapped || node.renderer->GetLightmapIndex() == kNoLightmap) &&
           (data.layerMask & (1u << (node.layer & 31))) != 0 &&
           IsAABBInsideShadowLayerDistance(*data.cullData, node.layer, box);
}

// The world box is tried first as the cheaper test. The local box then fits a turned object more
// closely: a unit cube rotated by 45 degrees has a world box about 1.41 wide.
bool IsInsideSpotReach(const ShadowCasterReach& reach, const BaseRenderer& renderer, const AABB& box)
{
    if (!IntersectAABBFrustumFull(box, reach.planes))
        return false;
    // Planes extracted from a local-to-clip matrix are in the renderer's local space, so its local
    // box can be tested without being transformed.
    Matrix4x4f localToClip = reach.worldToClip;
    localToClip *= renderer.GetWorldMatrix();
    Plane localPlanes[kPlaneFrustumCount];
    ExtractFrustumPlanes(localToClip, localPlanes);
    return IntersectAABBFrustumFull(renderer.GetLocalAABB(), localPlanes);
}

void CullCasterRangeJob(void* userData, unsigned rangeIndex)
{
    ShadowCasterListJob& data = *static_cast<ShadowCasterListJob*>(userData);
    BlockRange& range = data.ranges[rangeIndex];
    // The range writes at its own offset in the shared array and has room for all its nodes, so
    // parallel ranges never touch the same entries.
    IndexList candidates{data.output->data() + range.start, 0, size_t(range.count)};
    FilterByLayerAndLOD(*data.parameters, *data.list, uint32_t(range.start), uint32_t(range.count), candidates);
    FilterByFrustum(*data.parameters, *data.list, candidates);
    // The camera's layer-distance filter is not run here: its planar form
    // reads the far plane from the parameters' planes, which now hold the
    // caster planes. IsShadowCaster applies the layer distances against the
    // camera's own far plane (and eye) instead.
    size_t kept = 0;
    for (size_t c = 0; c < candidates.size; ++c)
    {
        const SceneNode& node = data.list->nodes[candidates.indices[c]];
        const AABB& box = data.list->bounds[candidates.indices[c]];
        if (!IsShadowCaster(data, node, box))
            continue;
        if ((data.reach->sphere && !IntersectAABBSphere(box, data.reach->bounds)) ||
            (data.reach->frustum && !IsInsideSpotReach(*data.reach, *node.renderer, box)))
            continue;
        // Packing in place works because kept never runs ahead of c.
        candidates.indices[kept++] = candidates.indices[c];
    }
    candidates.size = kept;
    // A directional light's casters get the cull input's own filter last,
    // as the scene's visible renderers do; a spot or point light's are
    // already bounded by its reach.
    const bool directional = !data.reach->sphere && !data.reach->frustum;
    if (directional && data.parameters->customCullCallback != nullptr)
        data.parameters->customCullCallback(data.list->nodes, data.list->bounds, candidates,
                                            data.parameters->customCullUserData);
    // From here count means the survivors, not the nodes examined; CombineCasterRangeJobs relies
    // on that, while start stays unchanged.
    range.count = int64_t(candidates.size);
}

void CombineCasterRangeJobs(void* userData)
{
    ShadowCasterListJob& data = *static_cast<ShadowCasterListJob*>(userData);
    uint32_t* indices = data.output->data();
    size_t total = 0;
    for (int r = 0; r < data.rangeCount; ++r)
    {
        const BlockRange& range = data.ranges[r];
        // Closes the gaps in range order: with ranges starting at 0 and 4096 that keep 100 and 50,
        // the second moves down to 100 and the total is 150. Source and target may overlap, hence
        // memmove.
        if (size_t(range.start) != total)
            std::memmove(indices + total, indices + range.start, size_t(range.count) * sizeof(uint32_t));
        total += size_t(range.count);
    }
    data.output->resize(total);
}
} // namespace

// A directional light sets neither flag, so its casters are not limited by reach and take the
// custom callback path instead.
ShadowCasterReach MakeShadowCasterReach(int lightType, const Vector3f& position, float range, float spotCotangent,
                                        const Matrix4x4f& worldToLocal)
{
    ShadowCasterReach reach;
    if (lightType == kShadowLightPoint)
    {
        reach.sphere = true;
        reach.bounds = Sphere(position, range);
    }
    else if (lightType == kShadowLightSpot)
    {
        Matrix4x4f clip;
        // The tiny near distance keeps casters that stand right in front of the light.
        clip.SetPerspectiveCotan(spotCotangent, 0.0001f, range);
        Matrix4x4f flip;
        // The projection looks down negative z while the light's local space looks down positive
        // z, so z is flipped between the two.
        flip.SetScale(Vector3f(1, 1, -1));
        clip *= flip;
        clip *= worldToLocal;
        ExtractFrustumPlanes(clip, reach.planes);
        reach.worldToClip = clip;
        reach.frustum = true;
    }
    return reach;
}

bool ExcludesLightmappedCasters(int renderingPath, int lightType, bool actuallyLightmapped, int lightmapping)
{
    return renderingPath == kRenderPathForward && lightType != kLightArea && actuallyLightmapped &&
           lightmapping == kLightmappingRealtimeAndBaked;
}

// Running jobs hold pointers to the members, so they must finish before the memory goes away.
ShadowCasterCulling::~ShadowCasterCulling()
{
    SyncShadowCasterCulling(*this);
}

// Starts the jobs and returns at once. Until the sync, the parameters, reach, cull data and lists
// must be neither moved nor changed.
void ScheduleShadowCasterCulling(ShadowCasterCulling& culling)
{
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const RendererCullData& list = culling.parameters.renderers[l];
        std::vector<uint32_t>& indices = culling.casters.lists[l];
        // Sized in full before the jobs start, because they write by index and must not cause a
        // reallocation; the combine step shrinks it later.
        indices.assign(list.count, 0);
        if (list.count == 0)
            continue;
        ShadowCasterListJob& data = culling.jobs[l];
        data.parameters = &culling.parameters;
        data.list = &list;
        data.layerMask = culling.layerMask;
        data.excludeLightmapped = culling.excludeLightmapped;
        data.reach = &culling.reach;
        data.cullData = &culling.cullData;
        data.output = &indices;
        data.rangeCount = SplitBlockRangesMinSize(data.ranges, int64_t(list.count), kMinimumCastersPerJob);
        ScheduleJobForEach(culling.fences[l], &CullCasterRangeJob, &data, unsigned(data.rangeCount),
                           &CombineCasterRangeJobs);
    }
}

// Waits for the combine steps too, after which the lists are packed. CullShadowCasters calls this
// and the destructor then calls it again on the same fences.
void SyncShadowCasterCulling(ShadowCasterCulling& culling)
{
    for (JobFence& fence : culling.fences)
        SyncFence(fence);
}

void CullShadowCasters(const CullingParameters& parameters, uint32_t layerMask, ShadowCasterLists& out,
                       const ShadowCasterReach& reach, bool excludeLightmapped, const ShadowCullData& cullData)
{
    ShadowCasterCulling culling;
    culling.parameters = parameters;
    culling.layerMask = layerMask;
    culling.excludeLightmapped = excludeLightmapped;
    culling.reach = reach;
    culling.cullData = cullData;
    ScheduleShadowCasterCulling(culling);
    // Has to finish before the lists are moved out, since the jobs write straight into them.
    SyncShadowCasterCulling(culling);
    for (int l = 0; l < kCullingListCount; ++l)
        out.lists[l] = std::move(culling.casters.lists[l]);
}
