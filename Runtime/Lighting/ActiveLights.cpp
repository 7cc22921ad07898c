/*
 * Builds the list of lights that affect one camera. CullActiveLights gathers the usable lights
 * from the light manager, writes the directional ones with the main light first, tests spot and
 * point lights against the culling planes in jobs, then appends their records. An index into
 * CollectedLights::local ties the steps together: it also selects the light's bounding sphere,
 * rectangle and validity flag, so those arrays must stay in step. The records end up grouped as
 * directional, visible spot, visible point, off-screen spot and off-screen point, and the counts
 * in ActiveLights mark the groups. Each record holds a reference on its light data.
 */
#include "Runtime/Lighting/ActiveLights.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowRangeHooks.h"

namespace
{
const int kMinimumLightsPerJob = 16;
// Sizes the range array and the per-range lists of LocalLightJobData, so a split may not produce
// more ranges than this.
const int kMaxLightJobs = 16;

// Ranking for the main light. Shadows multiply the luminance by 16: a shadowed light of luminance
// 1 scores 16 and beats an unshadowed one of 15, but loses to one of 17.
float MainLightKey(const SharedLightData& light)
{
    return light.HasShadows() ? light.GetLuminance() * 16.0f : light.GetLuminance();
}

// Sets the fields that directional and local records share. lightmapState becomes 0 for a light
// that is not lightmapped, 1 for one both realtime and baked, and 2 for any other lightmapped
// light.
void FillCopiedFields(ActiveLight& out, const SharedLightData& light)
{
    out.SetLight(&light);
    out.shadowedLight = nullptr;
    if (!light.m_ActuallyLightmapped)
        out.lightmapState = 0;
    else
        out.lightmapState = light.m_Lightmapping == kLightmappingRealtimeAndBaked ? 1 : 2;
    // Must follow the choice above, because an area light gets state 2 even when it is not
    // lightmapped.
    if (light.m_Type == kLightArea)
        out.lightmapState = 2;
    out.cullingMask = light.m_CullingMask;
    out.hasCookie = light.m_HasCookie;
    out.renderMode = light.m_RenderMode;
    out.type = light.m_Type;
    out.luminance = light.GetLuminance();
}

// A directional light reaches everywhere, so it skips culling: infinite extents, the full 0 to 1
// rectangle and full fade. Position, range, lightIndex and the plane-crossing flags are not set
// here.
void InitDirectionalActiveLight(ActiveLight& out, const SharedLightData& light)
{
    FillCopiedFields(out, light);
    const float infinity = std::numeric_limits<float>::infinity();
    out.shadowVisible = true;
    out.visible = true;
    out.bounds = AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity));
    out.screenRect = Rectf(0, 0, 1, 1);
    out.rectless = false;
    out.fade = 1.0f;
}

Vector3f MinPerAxis(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f MaxPerAxis(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Signed depth along the view direction; negative for points behind the camera.
float Depth(const LightCullingCamera& camera, const Vector3f& p)
{
    return Dot(p - camera.position, camera.forward);
}

// Fills a spot or point record. The visible argument says which group the caller is filling; the
// far-plane and lightmap steps below can still clear out.visible, and such a record keeps its
// place and its share of the group's count.
void InitLocalActiveLight(ActiveLight& out, const LightCullingCamera& camera, const SharedLightData& light,
                          const Sphere& sphere, int lightIndex, bool visible, const Rectf& rect, float fade)
{
    FillCopiedFields(out, light);
    out.lightIndex = lightIndex;
    out.position = light.GetWorldPosition();
    out.range = light.m_Range;
    out.visible = visible;
    // Taken from the argument, so a record hidden further down still has rectless false.
    out.rectless = !visible;
    out.screenRect = rect;
    out.fade = fade;

    const float t = Depth(camera, sphere.center);
    // Lower bound of the light's depth, taken from the bounding sphere; a spot may raise it below.
    float nearest = t - sphere.radius;
    if (light.m_Type == kLightPoint)
    {
        out.bounds = AABB(sphere.center, Vector3f(sphere.radius, sphere.radius, sphere.radius));
        // The sphere is enlarged by 1.27 for both plane tests: radius 10 at depth 12 gives 12 -
        // 12.7 = -0.7, which counts as crossing a near plane at 0.3 although the sphere itself
        // starts at depth 2.
        out.crossesNearPlane = t - 1.27f * sphere.radius <= camera.nearPlane * 1.001f;
        out.crossesFarPlane = t + 1.27f * sphere.radius >= camera.farPlane * 0.999f;
    }
    else
    {
        // Corner 0 is the tip and corners 1 to 4 are the far end. Their depths and extents fit a
        // spot more tightly than its sphere does.
        Vector3f corners[5];
        CalculateSpotLightCorners(light.m_LocalToWorld, light.m_Range, light.m_SpotCotangent, corners);
        float smallest = Depth(camera, corners[0]);
        float largest = smallest;
        Vector3f minimum = corners[0], maximum = corners[0];
        for (int k = 1; k < 5; ++k)
        {
            const float d = Depth(camera, corners[k]);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
            minimum = MinPerAxis(minimum, corners[k]);
            maximum = MaxPerAxis(maximum, corners[k]);
        }
        out.crossesNearPlane = smallest <= camera.nearPlane * 1.001f;
        out.crossesFarPlane = largest >= camera.farPlane * 0.999f;
        // Both values are lower bounds of the depth, so the larger one is the better: 2 from the
        // sphere and 5 from the corners gives 5.
        nearest = std::max(nearest, smallest);
        // The whole spot lies beyond the far plane, so it is hidden and its rectangle emptied. The
        // shadow test below still runs.
        if (camera.farPlane < nearest)
        {
            out.visible = false;
            out.screenRect = Rectf(0, 0, 0, 0);
        }
        out.bounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    }

    // Shadows matter only if the light begins before the shadow distance, and that distance must
    // itself lie past the near plane.
    if (nearest < camera.shadowDistance)
    {
        out.shadowVisible = camera.shadowDistance > camera.nearPlane;
        if (out.shadowVisible && camera.hasShadowCullingSphere)
        {
            const Sphere& cut = camera.shadowCullingSphere;
            const float reach = sphere.radius + cut.radius;
            // Holds a squared distance, hence the comparison with the squared radius below.
            const float centreDistance = SqrMagnitude(out.bounds.m_Center - cut.center);
            const bool boundsInRange = centreDistance < cut.radius * cut.radius || IntersectAABBSphere(out.bounds, cut);
            // Both the bounding sphere and the box must touch the cut sphere. With radii 5 and 20
            // the reach is 25, so centres 26 apart (676 > 625) lose their shadows.
            if (SqrMagnitude(sphere.center - cut.center) > reach * reach || !boundsInRange)
                out.shadowVisible = false;
        }
    }
    else
        out.shadowVisible = false;

    // A light that is both realtime and baked is kept visible only while its shadows are in range.
    if (out.lightmapState == 1 && !out.shadowVisible)
    {
        out.visible = false;
        out.screenRect = Rectf(0, 0, 0, 0);
    }
}

// Shared by all jobs of one CullLocalLights call. The three pointers are borrowed from that call's
// arguments, so they hold only until its fence is synced.
struct LocalLightJobData
{
    const LightCullingCamera* camera;
    const CollectedLights* lights;
    LocalLightCullResults* out;
    BlockRange ranges[kMaxLightJobs];
    // Per range, written only by its own job: the visible and nearby lights.
    dynamic_array<int> visible[kMaxLightJobs];
    // Parallel to nearbyFades: entry j of both describes the same light.
    dynamic_array<int> nearby[kMaxLightJobs];
    dynamic_array<float> nearbyFades[kMaxLightJobs];
};

// Tests one range of local lights. Jobs write rects and rectValid only at their own indices and
// push only to their own lists, so no lock is needed as long as the ranges do not overlap.
void CullLocalLightsJob(void* userData, unsigned index)
{
    LocalLightJobData& data = *static_cast<LocalLightJobData*>(userData);
    const BlockRange& range = data.ranges[index];
    const LightCullingCamera& camera = *data.camera;
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        data.out->rectValid[i] = 0;
        const Sphere& sphere = data.lights->boundingSpheres[i];
        const float d = DistanceOutsidePlanes(sphere.center, camera.cullingPlanes, camera.cullingPlaneCount);
        const float r = sphere.radius;
        // The sphere reaches inside the planes. The light is listed as visible even if no
        // rectangle is found; AddLocalActiveLights sorts that out through rectValid.
        if (d < r)
        {
            data.visible[index].push_back(static_cast<int>(i));
            const SharedLightData& light = *data.lights->local[i];
            if (light.m_Type == kLightSpot || light.m_Type == kLightPoint)
                data.out->rectValid[i] = CalculateLightScreenRect(camera, light, data.out->rects[i]) ? 1 : 0;
        }
        else if (d < 2.0f * r)
        {
            data.nearby[index].push_back(static_cast<int>(i));
            // Fades from 1 at d = r towards 0 at d = 2r: with r = 4 and d = 6 it is 1 - 2 / 4 =
            // 0.5. Lights further out enter neither list.
            data.nearbyFades[index].push_back(1.0f - (d - r) / r);
        }
    }
}

// Joins the per-range lists in range order, so the result does not depend on which job finished
// first. Ranges that were not used have empty lists and add nothing.
void CombineLocalLightCullResults(void* userData)
{
    LocalLightJobData& data = *static_cast<LocalLightJobData*>(userData);
    for (int k = 0; k < kMaxLightJobs; ++k)
    {
        for (int i : data.visible[k])
            data.out->visible.push_back(i);
        for (size_t j = 0; j < data.nearby[k].size(); ++j)
        {
            data.out->nearby.push_back(data.nearby[k][j]);
            data.out->nearbyFades.push_back(data.nearbyFades[k][j]);
        }
    }
}
}

// Assignment releases whatever light is held before it, so the member must already be null when
// this body runs.
ActiveLight::ActiveLight(const ActiveLight& other)
{
    *this = other;
}

ActiveLight& ActiveLight::operator=(const ActiveLight& other)
{
    if (this == &other)
        return *this;
    // Released only after the new light has gained its reference. If both records share one light,
    // releasing first could drop its last reference.
    const SharedLightData* previous = light;
    // Every field, then the reference on the copied light.
    shadowedLight = other.shadowedLight;
    shadowVisible = other.shadowVisible;
    visible = other.visible;
    lightmapState = other.lightmapState;
    cullingMask = other.cullingMask;
    crossesNearPlane = other.crossesNearPlane;
    crossesFarPlane = other.crossesFarPlane;
    bounds = other.bounds;
    screenRect = other.screenRect;
    hasCookie = other.hasCookie;
    renderMode = other.renderMode;
    type = other.type;
    lightIndex = other.lightIndex;
    position = other.position;
    range = other.range;
    luminance = other.luminance;
    rectless = other.rectless;
    fade = other.fade;
    light = other.light;
    if (light != nullptr)
        light->AddRef();
    if (previous != nullptr)
        previous->Release(MemLabel::BaseObject);
    return *this;
}

ActiveLight::~ActiveLight()
{
    if (light != nullptr)
        light->Release(MemLabel::BaseObject);
}

// Takes the new reference before dropping the old one, so setting the light already held cannot
// free it in between. Null just lets go of the current light.
void ActiveLight::SetLight(const SharedLightData* data)
{
    if (data != nullptr)
        data->AddRef();
    if (light != nullptr)
        light->Release(MemLabel::BaseObject);
    light = data;
}

// The counts describe groups inside the list, so they are reset together with it.
void ActiveLights::Clear()
{
    lights.clear();
    hasMainLight = false;
    numDirLights = numSpotLights = numPointLights = 0;
    numOffScreenSpotLights = numOffScreenPointLights = 0;
    hasShadowedDirectional = false;
}

// One instance for the whole program, created on the first call. It is returned by reference, so
// hooks set through it are used by later MakeLightCullingCamera calls.
ShadowRangeHooks& InstalledShadowRangeHooks()
{
    static ShadowRangeHooks installed;
    return installed;
}

// Copies what culling needs out of the camera, so that the jobs work from plain values and not
// from the Camera itself.
LightCullingCamera MakeLightCullingCamera(const Camera& camera, const Plane* planes, int planeCount)
{
    LightCullingCamera out;
    // Only the first 10 planes are kept; 12 passed in means the last two are ignored.
    out.cullingPlaneCount = std::min(planeCount, 10);
    std::copy(planes, planes + out.cullingPlaneCount, out.cullingPlanes);
    out.worldToClip = camera.GetWorldToClipMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.position = cameraToWorld.GetPosition();
    // The camera looks along its negative Z axis.
    out.forward = -cameraToWorld.GetAxisZ();
    out.nearPlane = camera.GetNear();
    out.farPlane = camera.GetFar();
    out.cullingMask = camera.GetCullingMask();
    out.shadowDistance = camera.GetShadowDistance();
    const ShadowRangeHooks& hooks = InstalledShadowRangeHooks();
    if (hooks.shadowCullSphere != nullptr)
        out.hasShadowCullingSphere = hooks.shadowCullSphere(camera, out.shadowCullingSphere);
    return out;
}

CollectedLights::CollectedLights()
    : directional(MemLabel::TempAlloc), local(MemLabel::TempAlloc), boundingSpheres(MemLabel::TempAlloc),
      shadowFlags(MemLabel::TempAlloc)
{
}

LocalLightCullResults::LocalLightCullResults()
    : visible(MemLabel::TempAlloc), nearby(MemLabel::TempAlloc), nearbyFades(MemLabel::TempAlloc),
      rects(MemLabel::TempAlloc), rectValid(MemLabel::TempAlloc)
{
}

// Rejects area lights, lights that are purely baked, lights sharing no culling mask bit with the
// camera and lights of almost no intensity. A light both realtime and baked passes the lightmap
// test.
bool IsLightUsableForCamera(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (light.m_Type == kLightArea)
        return false;
    if (light.m_ActuallyLightmapped && light.m_Lightmapping != kLightmappingRealtimeAndBaked)
        return false;
    if ((light.m_CullingMask & cameraCullingMask) == 0 || light.m_Intensity < 0.001f)
        return false;
    return LightHasEffect(light);
}

// Appends without clearing, so `out` should come in empty. local, boundingSpheres and shadowFlags
// grow together and share one index. With no manager nothing is added.
void CollectLightsForCamera(uint32_t cameraCullingMask, CollectedLights& out)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    const size_t count = manager->size();
    out.directional.reserve(count);
    out.local.reserve(count);
    out.boundingSpheres.reserve(count);
    out.shadowFlags.reserve(count);
    for (Light& light : *manager)
    {
        const SharedLightData& data = light.GetSharedLightData();
        if (!IsLightUsableForCamera(data, cameraCullingMask))
            continue;
        if (data.m_Type == kLightDirectional)
            out.directional.push_back(&data);
        else if (data.m_Type == kLightSpot || data.m_Type == kLightPoint)
        {
            // The sphere is centred on the light's position, and the rim of a spot lies further
            // away than its range: range 10 with a secant of 2 needs radius 20.
            const float radius = data.m_Type == kLightSpot ? data.m_Range * data.m_SpotSecant : data.m_Range;
            out.local.push_back(&data);
            out.boundingSpheres.push_back(Sphere(data.GetWorldPosition(), radius));
            out.shadowFlags.push_back(data.HasShadows() ? 1 : 0);
        }
        else
            ErrorStringObject("Unsupported light type", data.m_InstanceID);
    }
}

// Returns -1 if there are no lights or all are marked not important. Starting from -1 lets a light
// of luminance 0 win, and the strict comparison keeps the first of equal keys.
int FindMainLightIndex(const SharedLightData* const* lights, int count)
{
    int best = -1;
    float bestKey = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        if (lights[i]->m_RenderMode == kLightRenderModeNotImportant)
            continue;
        const float key = MainLightKey(*lights[i]);
        if (key > bestKey)
        {
            bestKey = key;
            best = i;
        }
    }
    return best;
}

// Expects an empty list, so that the main light lands at index 0. Lights marked not important are
// still added, just never as the main one.
void AddDirectionalActiveLights(const SharedLightData* const* lights, int count, ActiveLights& out)
{
    out.hasShadowedDirectional = false;
    const int main = FindMainLightIndex(lights, count);
    int added = 0;
    if (main >= 0)
    {
        // emplace_back can yield null, so only records really added are counted, and hasMainLight
        // follows from that count.
        if (ActiveLight* record = out.lights.emplace_back())
        {
            InitDirectionalActiveLight(*record, *lights[main]);
            ++added;
        }
    }
    out.hasMainLight = added > 0;
    for (int i = 0; i < count; ++i)
    {
        // Checked before the main light is skipped, so that its shadows count too.
        if (lights[i]->HasShadows())
            out.hasShadowedDirectional = true;
        if (i == main)
            continue;
        if (ActiveLight* record = out.lights.emplace_back())
        {
            InitDirectionalActiveLight(*record, *lights[i]);
            ++added;
        }
    }
    out.numDirLights = added;
}

// Finds the light's screen rectangle by clipping the faces of its box or pyramid at the near plane
// and bounding what is left in clip space. `out` is meaningful only when this returns true.
bool CalculateLightScreenRect(const LightCullingCamera& camera, const SharedLightData& light, Rectf& out)
{
    // Room for the larger case, a point light's 6 faces of 4 points; a spot uses 4 + 4 * 3 = 16.
    Vector3f points[24];
    uint8_t counts[6];
    int polygonCount = 0;
    const float range = light.m_Range;
    if (light.m_Type == kLightPoint)
    {
        const Vector3f c = light.GetWorldPosition();
        Vector3f v[8];
        // Bits 0, 1 and 2 of k choose the positive side in x, y and z: corner 5 is (+, -, +).
        for (int k = 0; k < 8; ++k)
            v[k] = c + Vector3f((k & 1) ? range : -range, (k & 2) ? range : -range, (k & 4) ? range : -range);
        // Each row walks around one face, neighbours differing in a single bit. Another order
        // could make the quad cross itself.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                points[f * 4 + k] = v[kFaces[f][k]];
            counts[f] = 4;
        }
        polygonCount = 6;
    }
    else if (light.m_Type == kLightSpot)
    {
        Vector3f corners[5];
        CalculateSpotLightCorners(light.m_LocalToWorld, range, light.m_SpotCotangent, corners);
        int n = 0;
        for (int k = 1; k <= 4; ++k)
            points[n++] = corners[k];
        counts[polygonCount++] = 4;
        // The four sides, each a triangle from the tip; the modulo closes the ring, so k = 3 uses
        // corners 4 and 1.
        for (int k = 0; k < 4; ++k)
        {
            points[n++] = corners[0];
            points[n++] = corners[1 + k];
            points[n++] = corners[1 + (k + 1) % 4];
            counts[polygonCount++] = 3;
        }
    }
    else
        return false;

    const Vector3f nearPoint = camera.position + camera.forward * camera.nearPlane;
    Plane clip(camera.forward, -Dot(camera.forward, nearPoint));
    // Moves the plane slightly forward, in proportion to the sizes involved, to keep clipped
    // points off the near plane itself. With the camera at the origin, near 0.3 and range 10, the
    // distance goes from -0.3 to -0.30103.
    clip.distance -= 1e-4f * (range + std::fabs(clip.distance));

    const float infinity = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first point sets both ends. If no point survives clipping, the
    // minimum stays above the maximum and the result is false.
    MinMaxAABB box(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    CalculateClipSpaceBounds(points, counts, polygonCount, clip, camera.worldToClip, box);
    // Maps clip space -1 to 1 onto 0 to 1: x from -0.5 to 0.5 becomes x 0.25, width 0.5.
    out = Rectf((box.m_Min.x + 1.0f) * 0.5f, (box.m_Min.y + 1.0f) * 0.5f, (box.m_Max.x - box.m_Min.x) * 0.5f,
                (box.m_Max.y - box.m_Min.y) * 0.5f);
    return box.m_Min.x < box.m_Max.x || box.m_Min.y < box.m_Max.y;
}

// Runs the plane tests in jobs and waits for them. With no local lights the three lists are left
// empty and the rectangles untouched.
void CullLocalLights(const LightCullingCamera& camera, const CollectedLights& lights, LocalLightCullResults& out)
{
    const int count = static_cast<int>(lights.local.size());
    out.visible.clear();
    out.nearby.clear();
    out.nearbyFades.clear();
    if (count == 0)
        return;
    // Sized before the jobs start, because they write by index and must not resize shared arrays.
    out.rects.resize_initialized(count);
    out.rectValid.resize_initialized(count, 0);
    // A light enters at most one of the two lists, so this capacity is enough and the combine step
    // never has to grow them.
    out.visible.reserve(count);
    out.nearby.reserve(count);
    out.nearbyFades.reserve(count);
    LocalLightJobData* data = new LocalLightJobData();
    data->camera = &camera;
    data->lights = &lights;
    data->out = &out;
    for (int k = 0; k < kMaxLightJobs; ++k)
    {
        data->visible[k].set_memory_label(MemLabel::TempJobAlloc);
        data->nearby[k].set_memory_label(MemLabel::TempJobAlloc);
        data->nearbyFades[k].set_memory_label(MemLabel::TempJobAlloc);
    }
    const int jobs = SplitBlockRangesMinSize(data->ranges, count, kMinimumLightsPerJob);
    JobFence fence;
    ScheduleJobForEach(fence, &CullLocalLightsJob, data, jobs, &CombineLocalLightCullResults);
    // The jobs and the combine step use data and the caller's objects, so the wait must come
    // before the delete and the return.
    SyncFence(fence);
    delete data;
}

// Appends the visible spots, visible points, off-screen spots and off-screen points in that order,
// which the four counts rely on. `culled` must come from the same `lights`, since its entries are
// indices into it.
void AddLocalActiveLights(const LightCullingCamera& camera, const CollectedLights& lights,
                          const LocalLightCullResults& culled, ActiveLights& out)
{
    int* const visibleCounts[2] = {&out.numSpotLights, &out.numPointLights};
    int* const nearbyCounts[2] = {&out.numOffScreenSpotLights, &out.numOffScreenPointLights};
    static const int kTypes[2] = {kLightSpot, kLightPoint};
    // Lights whose rectangle could not be found join the nearby ones, after them.
    dynamic_array<int> rectless(MemLabel::TempAlloc);
    // Must finish for both types before the second loop, which reads the rectless list filled
    // here.
    for (int t = 0; t < 2; ++t)
    {
        int counted = 0;
        for (int i : culled.visible)
        {
            const SharedLightData& light = *lights.local[i];
            if (light.m_Type != kTypes[t])
                continue;
            if (!culled.rectValid[i])
            {
                rectless.push_back(i);
                continue;
            }
            const Rectf& rect = culled.rects[i];
            // Too thin to cover anything: the light gets no record at all, unlike one without a
            // valid rectangle, which moves to the off-screen group.
            if (rect.width <= 1e-5f || rect.height <= 1e-5f)
                continue;
            if (ActiveLight* record = out.lights.emplace_back())
            {
                InitLocalActiveLight(*record, camera, light, lights.boundingSpheres[i], i, true, rect, 1.0f);
                ++counted;
            }
        }
        *visibleCounts[t] = counted;
    }
    for (int t = 0; t < 2; ++t)
    {
        int counted = 0;
        for (size_t j = 0; j < culled.nearby.size(); ++j)
        {
            const int i = culled.nearby[j];
            if (lights.local[i]->m_Type != kTypes[t])
                continue;
            if (ActiveLight* record = out.lights.emplace_back())
            {
                InitLocalActiveLight(*record, camera, *lights.local[i], lights.boundingSpheres[i], i, false,
                                     Rectf(0, 0, 0, 0), culled.nearbyFades[j]);
                ++counted;
            }
        }
        // These lights did pass the plane test, so they keep full fade where nearby ones use their
        // computed fade.
        for (int i : rectless)
        {
            if (lights.local[i]->m_Type != kTypes[t])
                continue;
            if (ActiveLight* record = out.lights.emplace_back())
            {
                InitLocalActiveLight(*record, camera, *lights.local[i], lights.boundingSpheres[i], i, false,
                                     Rectf(0, 0, 0, 0), 1.0f);
                ++counted;
            }
        }
        *nearbyCounts[t] = counted;
    }
}

void CullActiveLights(const LightCullingCamera& camera, ActiveLights& out)
{
    out.Clear();
    CollectedLights lights;
    CollectLightsForCamera(camera.cullingMask, lights);
    // Each light yields at most one record, so the list does not need to grow while it is filled.
    out.lights.reserve(lights.directional.size() + lights.local.size());
    AddDirectionalActiveLights(lights.directional.data(), static_cast<int>(lights.directional.size()), out);
    LocalLightCullResults culled;
    CullLocalLights(camera, lights, culled);
    AddLocalActiveLights(camera, lights, culled, out);
}

// Ranks like FindMainLightIndex but over all lights of the manager, with no camera mask, intensity
// or lightmap test, so it can differ from a camera's main light. Returns null if there is no
// candidate; the light stays the manager's.
Light* FindBrightestDirectionalLight()
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return nullptr;
    Light* best = nullptr;
    float bestKey = -1.0f;
    for (Light& light : *manager)
    {
        const SharedLightData& data = light.GetSharedLightData();
        if (data.m_Type != kLightDirectional || data.m_RenderMode == kLightRenderModeNotImportant)
            continue;
        const float key = MainLightKey(data);
        if (key > bestKey)
        {
            bestKey = key;
            best = &light;
        }
    }
    return best;
}
