// Caster culling planes, cascade fitting with texel snapping, the tile
// matrices and the cube faces of point lights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Camera/Base/SceneNode.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowCascadeFit.h"
#include "Runtime/Lighting/Shadows/ShadowCascadeMasks.h"
#include "Runtime/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "tests/Runtime/Camera/TestRenderer.h"

namespace
{
// A perspective camera at the origin looking down -z (60 degrees, near 1,
// far 50).
struct TestCamera
{
    Matrix4x4f projection, worldToCamera, worldToClip, clipToWorld;
    Plane planes[6];
    explicit TestCamera(const Vector3f& position = Vector3f(0, 0, 0), float far = 50.0f)
    {
        projection.SetPerspective(60.0f, 1.0f, 1.0f, far);
        worldToCamera.SetTranslate(-position);
        worldToClip = projection;
        worldToClip *= worldToCamera;
        Matrix4x4f::InvertFull(worldToClip, clipToWorld);
        ExtractFrustumPlanes(worldToClip, planes);
    }
};

Vector3f Normalized(const Vector3f& v)
{
    return v * (1.0f / std::sqrt(Dot(v, v)));
}

bool Inside(const Plane* planes, int count, const Vector3f& p)
{
    for (int i = 0; i < count; ++i)
        if (planes[i].GetDistanceToPoint(p) < -1e-3f)
            return false;
    return true;
}

TEST(ShadowCasterPlanes, DirectionalLightKeepsCastersBetweenTheLightAndTheView)
{
    const TestCamera camera;
    const bool skip[6] = {};
    Plane planes[kMaxShadowCasterPlanes];
    // Light shining straight down.
    const Vector3f down(0, -1, 0);
    const int count = CalculateShadowCasterCullPlanes(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0),
                                                      kShadowLightDirectional, down, planes, skip, 1.0f, 1.0f);
    EXPECT_GT(count, 0);
    EXPECT_LE(count, kMaxShadowCasterPlanes);
    // Above the view, out of sight, a caster still shadows what is seen;
    // below the view nothing seen is in its shadow; beside it neither.
    EXPECT_TRUE(Inside(planes, count, Vector3f(0, 100, -20)));
    EXPECT_TRUE(Inside(planes, count, Vector3f(0, 0, -20)));
    EXPECT_FALSE(Inside(planes, count, Vector3f(0, -100, -20)));
    EXPECT_FALSE(Inside(planes, count, Vector3f(200, 0, -20)));
    EXPECT_FALSE(Inside(planes, count, Vector3f(0, 0, 20)));
}

TEST(ShadowCasterPlanes, LocalLightsInsideAndNearPlanes)
{
    const TestCamera camera;
    const bool skip[6] = {};
    Plane planes[kMaxShadowCasterPlanes];
    // A point light inside the frustum: all six planes face it, no edges.
    EXPECT_EQ(CalculateShadowCasterCullPlanes(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0),
                                              kShadowLightPoint, Vector3f(0, 0, -10), planes, skip, 1.0f, 1.0f),
              6);
    // Behind the camera: the near plane is moved to pass through the light
    // ... and the far plane and the side planes that face away drop out.
    const Vector3f behind(0, 0, 5);
    const int count = CalculateShadowCasterCullPlanes(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0),
                                                      kShadowLightPoint, behind, planes, skip, 1.0f, 1.0f);
    EXPECT_LE(count, kMaxShadowCasterPlanes);
    EXPECT_TRUE(Inside(planes, count, Vector3f(0, 0, 3)));
    EXPECT_TRUE(Inside(planes, count, Vector3f(0, 0, -20)));
    // Skipped planes are not added.
    bool skipAll[6] = {true, true, true, true, true, true};
    EXPECT_EQ(CalculateShadowCasterCullPlanes(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0),
                                              kShadowLightPoint, Vector3f(0, 0, -10), planes, skipAll, 1.0f, 1.0f),
              0);
}

// A point light above the view: the top plane faces away from it, and the
// planes through the light and the top plane's four edges close the volume
// of casters between the light and what is seen, so that a caster above the
// light is left out. A plane the light lies nearly on (0.005 in front of
// it) is added but makes no edge.
TEST(ShadowCasterPlanes, ALocalLightOutsideTheViewGetsThePlanesThroughItsSilhouetteEdges)
{
    const TestCamera camera;
    const bool skip[6] = {};
    Plane planes[kMaxShadowCasterPlanes];
    const Vector3f above(0, 20, -20);
    const int count = CalculateShadowCasterCullPlanes(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0),
                                                      kShadowLightPoint, above, planes, skip, 1.0f, 1.0f);
    // Left, right, bottom, near and far face the light; top-right, top-left,
    // near-top and far-top are its edges.
    ASSERT_EQ(count, 9);
    for (int i = 5; i < count; ++i)
        EXPECT_NEAR(planes[i].GetDistanceToPoint(above), 0.0f, 1e-3f) << i;
    EXPECT_TRUE(Inside(planes, count, Vector3f(0, 0, -20)));
    EXPECT_TRUE(Inside(planes, count, Vector3f(0, 15, -20)));
    EXPECT_FALSE(Inside(planes, count, Vector3f(0, 30, -20)));

    // Beyond the far plane and 0.005 below the top one: every plane but the
    // far one faces it (the top one barely); the far plane's edges with the
    // left, bottom and right planes are made, not the one with the top plane.
    const Vector3f onTop(0, 60 * std::tan(30 * kDeg2Rad), -60);
    const Vector3f nearTop = onTop + camera.planes[kPlaneTop].normal * 0.005f;
    ASSERT_NEAR(camera.planes[kPlaneTop].GetDistanceToPoint(nearTop), 0.005f, 1e-4f);
    EXPECT_EQ(CalculateShadowCasterCullPlanes(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0),
                                              kShadowLightPoint, nearTop, planes, skip, 1.0f, 1.0f),
              5 + 3);
}

// The shadow range is the far plane at the shadow distance, or the shadow
// sphere when there is one: a box reaches it when any part lies inside.
TEST(ShadowRange, BoxesReachThePlaneOrTheSphere)
{
    ShadowCullData data;
    data.shadowPlanes[kPlaneFar] = Plane(Vector3f(0, 0, 1), 10); // z above -10 is in range
    EXPECT_TRUE(IsAABBInShadowRange(data, AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1))));
    EXPECT_TRUE(IsAABBInShadowRange(data, AABB(Vector3f(0, 0, -10.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsAABBInShadowRange(data, AABB(Vector3f(0, 0, -11.5f), Vector3f(1, 1, 1))));
    data.useShadowSphere = true;
    data.shadowSphereCenter = Vector3f(0, 0, -20);
    data.shadowSphereRadius = 2;
    data.shadowSphereRadiusSq = 4;
    EXPECT_TRUE(IsAABBInShadowRange(data, AABB(Vector3f(0, 0, -20), Vector3f(0.1f, 0.1f, 0.1f))));
    EXPECT_TRUE(IsAABBInShadowRange(data, AABB(Vector3f(2.5f, 0, -20), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsAABBInShadowRange(data, AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1))));
}

TEST(ShadowCasterPlanes, ALightAlongAnEdgeMakesNoEdgePlane)
{
    const TestCamera camera;
    Plane plane;
    // The left and bottom planes meet along an edge that points away from the
    // eye; a light along that edge spans no plane with it.
    Vector3f corners[8];
    CalculateFrustumCorners(camera.clipToWorld, corners);
    const Vector3f along = Normalized(corners[4] - corners[0]);
    EXPECT_FALSE(MakeShadowEdgePlane(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0), kPlaneLeft,
                                     kPlaneBottom, kPlaneFar, kShadowLightDirectional, 1.0f, 1.0f, along, plane));
    ASSERT_TRUE(MakeShadowEdgePlane(false, camera.planes, camera.clipToWorld, Vector3f(0, 0, 0), kPlaneLeft,
                                    kPlaneBottom, kPlaneFar, kShadowLightDirectional, 1.0f, 1.0f, Vector3f(0, -1, 0),
                                    plane));
    // The edge plane holds both end points of the edge.
    EXPECT_NEAR(plane.GetDistanceToPoint(corners[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(plane.GetDistanceToPoint(corners[4]), 0.0f, 1e-2f);
}

// Lists long enough for several culling jobs each, on the workers: every
// kept caster is inside the planes, casts shadows and is in the light's
// layers, and the lists keep their order across the jobs' ranges.
TEST(ShadowCasterCullingTest, ListsSplitIntoJobsKeepTheirOrder)
{
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Kovex Job System", "Worker Thread");
    const size_t counts[kCullingListCount] = {10000, 0, 5000, 1, 0};
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<SceneNode> nodes[kCullingListCount];
    std::vector<AABB> bounds[kCullingListCount];
    CullingParameters parameters;
    // Keeps boxes reaching x <= 50.
    const Plane plane(Vector3f(-1, 0, 0), 50.0f);
    SetCullingPlanes(parameters, &plane, 1);
    const uint32_t layerMask = 0x3;
    std::vector<uint32_t> expected[kCullingListCount];
    for (int l = 0; l < kCullingListCount; ++l)
    {
        for (size_t i = 0; i < counts[l]; ++i)
        {
            const AABB box(Vector3f(float(i % 100), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            renderers.push_back(std::make_unique<TestRenderer>(box, int(i % 3)));
            renderers.back()->SetShadowModes(i % 7 != 0 ? 1 : 0, true);
            SceneNode node;
            node.renderer = renderers.back().get();
            node.layer = int(i % 3);
            nodes[l].push_back(node);
            bounds[l].push_back(box);
            if (i % 100 <= 50 && i % 7 != 0 && i % 3 != 2)
                expected[l].push_back(uint32_t(i));
        }
        parameters.renderers[l].nodes = nodes[l].data();
        parameters.renderers[l].bounds = bounds[l].data();
        parameters.renderers[l].count = counts[l];
    }
    ShadowCasterLists out;
    CullShadowCasters(parameters, layerMask, out);
    for (int l = 0; l < kCullingListCount; ++l)
        EXPECT_EQ(out.lists[l], expected[l]) << "list " << l;
    EXPECT_EQ(out.Total(), expected[0].size() + expected[2].size() + expected[3].size());
    if (ownQueue)
        DestroyJobQueue();
}

// How many of one renderer (list 1, world box) the light keeps as a caster,
// with every box in view.
size_t CountCasters(TestRenderer& renderer, int layer, const AABB& box, const ShadowCasterReach& reach,
                    const ShadowCullData& cullData = ShadowCullData())
{
    CullingParameters parameters;
    const Plane everything(Vector3f(0, 1, 0), 1e6f);
    SetCullingPlanes(parameters, &everything, 1);
    SceneNode node;
    node.renderer = &renderer;
    node.layer = layer;
    parameters.renderers[1].nodes = &node;
    parameters.renderers[1].bounds = &box;
    parameters.renderers[1].count = 1;
    ShadowCasterLists out;
    CullShadowCasters(parameters, ~0u, out, reach, false, cullData);
    return out.Total();
}

// A point light keeps the casters touching the sphere of its range; a spot
// light (at the origin, along +z, 90 degrees) those in its cone up to its
// range; a directional light keeps them all.
TEST(ShadowCasterCullingTest, LocalLightsKeepTheCastersTheyReach)
{
    struct Case
    {
        int lightType;
        Vector3f centre;
        bool kept;
    };
    const Case cases[] = {
        {kShadowLightPoint, Vector3f(0, 0, 9.6f), true},      {kShadowLightPoint, Vector3f(0, 0, 10.6f), false},
        {kShadowLightPoint, Vector3f(-7, -7, 0), true},       {kShadowLightSpot, Vector3f(0, 0, 5), true},
        {kShadowLightSpot, Vector3f(4, 0, 4), true},          {kShadowLightSpot, Vector3f(0, 0, -5), false},
        {kShadowLightSpot, Vector3f(9, 0, 5), false},         {kShadowLightSpot, Vector3f(0, 0, 10.6f), false},
        {kShadowLightDirectional, Vector3f(0, 0, 500), true},
    };
    for (const Case& c : cases)
    {
        const AABB box(c.centre, Vector3f(0.5f, 0.5f, 0.5f));
        TestRenderer renderer(box);
        renderer.SetShadowModes(1, true);
        renderer.RefreshTransformInfoIfDirty();
        const ShadowCasterReach reach =
            MakeShadowCasterReach(c.lightType, Vector3f(0, 0, 0), 10.0f, 1.0f, Matrix4x4f::identity);
        EXPECT_EQ(CountCasters(renderer, 0, box, reach), c.kept ? 1u : 0u)
            << c.lightType << " at " << c.centre.x << ", " << c.centre.y << ", " << c.centre.z;
    }
}

// A rod 6 long and 0.2 thick, turned 45 degrees about y so that it runs
// along the cone's side x = z of a 90-degree spot light at the origin
// shining along +z, centred at (7, 0, 3): 4 / sqrt(2) = 2.83 outside that
// side. Its world box, centre (7, 0, 3) and extent about (2.19, 0.1, 2.19),
// still reaches the side (-7 + 3 + 2.19 + 2.19 > 0), so only the test of
// the rod's own box in its own space drops it. Moved to (3, 0, 7) it lies
// inside the cone and stays a caster.
TEST(ShadowCasterCullingTest, SpotLightTestsTheCastersOwnBoxInItsOwnSpace)
{
    const float s = std::sqrt(0.5f);
    struct Case
    {
        Vector3f position;
        bool kept;
    };
    const Case cases[] = {{Vector3f(7, 0, 3), false}, {Vector3f(3, 0, 7), true}};
    const ShadowCasterReach reach =
        MakeShadowCasterReach(kShadowLightSpot, Vector3f(0, 0, 0), 10.0f, 1.0f, Matrix4x4f::identity);
    for (const Case& c : cases)
    {
        Matrix4x4f world;
        float* m = world.m_Data;
        m[0] = s, m[1] = 0, m[2] = s;
        m[8] = -s, m[9] = 0, m[10] = s;
        m[12] = c.position.x, m[13] = c.position.y, m[14] = c.position.z;
        const AABB local(Vector3f(0, 0, 0), Vector3f(3, 0.1f, 0.1f));
        TestRenderer renderer(local);
        renderer.SetShadowModes(1, true);
        renderer.RefreshTransformInfoIfDirty();
        renderer.SetWorldMatrix(world);
        AABB box;
        TransformAABB(local, world, box);
        ASSERT_TRUE(IntersectAABBFrustumFull(box, reach.planes));
        EXPECT_EQ(CountCasters(renderer, 0, box, reach), c.kept ? 1u : 0u) << c.position.x << ", " << c.position.z;
    }
}

// The camera at (0, 0, 10) looks down -z; its far-plane base is
// forward . position = -10, so a planar layer distance of 20 is the plane
// z + 10 >= 0 (normal (0, 0, 1), distance 20 - 10). Boxes of extent 0.5 on
// layer 3 (distance 20) and layer 0 (no limit).
TEST(ShadowCasterCullingTest, CastersBeyondTheirLayerDistanceThrowNoShadow)
{
    struct Case
    {
        bool spherical;
        int layer;
        Vector3f centre;
        bool kept;
    };
    const Case cases[] = {
        // Planar: the box's face nearest the plane at z = -8.9, exactly -10
        // (on the plane), -10.1.
        {false, 3, Vector3f(0, 0, -9.4f), true},
        {false, 3, Vector3f(0, 0, -10.5f), true},
        {false, 3, Vector3f(0, 0, -10.6f), false},
        // Planar ignores sideways distance: 16.1 along the view, 30 aside.
        {false, 3, Vector3f(30, 0, -6.1f), true},
        {false, 0, Vector3f(0, 0, -1000), true},
        // Spherical: 12^2 + 16^2 = 400 = 20^2 stays; 12^2 + 16.1^2 = 403.21 goes.
        {true, 3, Vector3f(12, 0, -6), true},
        {true, 3, Vector3f(12, 0, -6.1f), false},
        {true, 3, Vector3f(30, 0, -6.1f), false},
        {true, 0, Vector3f(0, 0, -1000), true},
    };
    ShadowCullData data;
    data.eyePosition = Vector3f(0, 0, 10);
    data.farPlaneBase = -10.0f;
    data.shadowPlanes[kPlaneFar] = Plane(Vector3f(0, 0, 1), data.farPlaneBase + 40.0f);
    data.layerCullDistances[3] = 20.0f;
    for (const Case& c : cases)
    {
        data.layerCullSpherical = c.spherical;
        const AABB box(c.centre, Vector3f(0.5f, 0.5f, 0.5f));
        TestRenderer renderer(box, c.layer);
        renderer.SetShadowModes(1, true);
        EXPECT_EQ(CountCasters(renderer, c.layer, box, ShadowCasterReach(), data), c.kept ? 1u : 0u)
            << (c.spherical ? "spherical" : "planar") << " layer " << c.layer << " at " << c.centre.x << ", "
            << c.centre.z;
    }
}

// Only a forward camera's baked-and-realtime light, really baked, leaves
// its lightmapped renderers out; renderers without a baked lightmap (and
// those with only a realtime one) stay casters.
// Casters, one box each, as list 1 of parameters whose one plane keeps
// everything in view.
struct CasterListInView
{
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CullingParameters parameters;

    CasterListInView(size_t count, const AABB& box) : bounds(count, box)
    {
        for (size_t i = 0; i < count; ++i)
        {
            renderers.push_back(std::make_unique<TestRenderer>(box));
            renderers.back()->SetShadowModes(1, true);
            SceneNode node;
            node.renderer = renderers.back().get();
            nodes.push_back(node);
        }
        const Plane everything(Vector3f(0, 1, 0), 1e6f);
        SetCullingPlanes(parameters, &everything, 1);
        parameters.renderers[1].nodes = nodes.data();
        parameters.renderers[1].bounds = bounds.data();
        parameters.renderers[1].count = count;
    }
};

// Keeps the candidates at even indices of their list and counts its calls.
void KeepEvenCasters(const SceneNode*, const AABB*, IndexList& candidates, void* userData)
{
    ++*static_cast<int*>(userData);
    size_t kept = 0;
    for (size_t c = 0; c < candidates.size; ++c)
        if (candidates.indices[c] % 2 == 0)
            candidates.indices[kept++] = candidates.indices[c];
    candidates.size = kept;
}

// The cull input's own filter has the last word on a directional light's
// casters, range by range; the casters of spot and point lights are only
// those they reach, without it.
TEST(ShadowCasterCullingTest, TheCustomCullFilterNarrowsOnlyDirectionalCasters)
{
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Kovex Job System", "Worker Thread");
    const size_t count = 9000;
    const AABB box(Vector3f(0, 0, 1), Vector3f(0.5f, 0.5f, 0.5f));
    CasterListInView casters(count, box);
    CullingParameters& parameters = casters.parameters;
    int calls = 0;
    parameters.customCullCallback = &KeepEvenCasters;
    parameters.customCullUserData = &calls;

    ShadowCasterLists directional;
    CullShadowCasters(parameters, ~0u, directional);
    std::vector<uint32_t> even;
    for (uint32_t i = 0; i < count; i += 2)
        even.push_back(i);
    EXPECT_EQ(directional.lists[1], even);
    BlockRange ranges[kMaxShadowCasterRanges];
    EXPECT_EQ(calls, SplitBlockRangesMinSize(ranges, int64_t(count), 4096)) << "one call per range";

    calls = 0;
    ShadowCasterLists point;
    CullShadowCasters(parameters, ~0u, point,
                      MakeShadowCasterReach(kShadowLightPoint, Vector3f(0, 0, 0), 10.0f, 1.0f, Matrix4x4f::identity));
    EXPECT_EQ(point.lists[1].size(), count);
    EXPECT_EQ(calls, 0);
    if (ownQueue)
        DestroyJobQueue();
}

TEST(ShadowCasterCullingTest, LightmappedCastersAreLeftOutOnlyForBakedForwardLights)
{
    struct Case
    {
        int path, lightType;
        bool actuallyLightmapped;
        int lightmapping;
        bool excluded;
    };
    const Case cases[] = {
        {kRenderPathForward, kLightDirectional, true, kLightmappingRealtimeAndBaked, true},
        {kRenderPathForward, kLightPoint, true, kLightmappingRealtimeAndBaked, true},
        {kRenderPathDeferred, kLightDirectional, true, kLightmappingRealtimeAndBaked, false},
        {kRenderPathForward, kLightArea, true, kLightmappingRealtimeAndBaked, false},
        {kRenderPathForward, kLightDirectional, false, kLightmappingRealtimeAndBaked, false},
        {kRenderPathForward, kLightDirectional, true, kLightmappingBakedOnly, false},
        {kRenderPathForward, kLightDirectional, true, kLightmappingRealtimeOnly, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExcludesLightmappedCasters(c.path, c.lightType, c.actuallyLightmapped, c.lightmapping), c.excluded)
            << "path " << c.path << " light " << c.lightType << " baked " << c.actuallyLightmapped << " mode "
            << c.lightmapping;

    const AABB box(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const uint16_t baked[] = {kNoLightmap, 0, 3, kNoLightmap};
    const uint16_t realtime[] = {kNoLightmap, kNoLightmap, 1, 2};
    CasterListInView casters(4, box);
    for (int i = 0; i < 4; ++i)
        casters.renderers[i]->SetLightmapIndices(baked[i], realtime[i]);
    const CullingParameters& parameters = casters.parameters;
    ShadowCasterLists kept;
    CullShadowCasters(parameters, ~0u, kept, ShadowCasterReach(), true);
    EXPECT_EQ(kept.lists[1], (std::vector<uint32_t>{0, 3}));
    ShadowCasterLists all;
    CullShadowCasters(parameters, ~0u, all, ShadowCasterReach(), false);
    EXPECT_EQ(all.lists[1], (std::vector<uint32_t>{0, 1, 2, 3}));
}

ShadowFitCamera FitCamera(const TestCamera& camera, float shadowDistance)
{
    ShadowFitCamera fit;
    fit.nearClip = 1.0f;
    fit.farClip = 50.0f;
    fit.shadowDistance = shadowDistance;
    fit.projection = camera.projection;
    fit.worldToCamera = camera.worldToCamera;
    Matrix4x4f::InvertFull(camera.worldToCamera, fit.cameraToWorld);
    fit.clipToWorld = camera.clipToWorld;
    return fit;
}

ShadowFitLight DownLight()
{
    ShadowFitLight light;
    light.right = Vector3f(1, 0, 0);
    light.up = Vector3f(0, 0, 1);
    light.forward = Vector3f(0, -1, 0);
    return light;
}

Vector3f ToTexture(const Matrix4x4f& m, const Vector3f& p)
{
    const float* d = m.m_Data;
    const float w = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
    return Vector3f((d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12]) / w,
                    (d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13]) / w,
                    (d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14]) / w);
}

TEST(ShadowCascadeFitTest, StableFitCoversTheSliceAndSnapsToTexels)
{
    const TestCamera camera;
    const ShadowFitLight light = DownLight();
    ShadowFitSettings settings;
    settings.shadowProjection = 1;
    settings.nearPlaneOffset = 2.0f;
    settings.cascadeCount = 1;
    settings.tileWidth = settings.tileHeight = 1024;
    const float normalized[5] = {0, 1, 1.01f, 1.0201f, 1.030301f};
    const MinMaxAABB casters(Vector3f(-2, 0, -12), Vector3f(2, 3, -8));
    const MinMaxAABB receivers(Vector3f(-10, -1, -30), Vector3f(10, 0, -2));
    ShadowCascade cascade;
    FitShadowCascade(0, FitCamera(camera, 20.0f), light, settings, normalized, casters, receivers, cascade);
    ASSERT_TRUE(cascade.valid);
    EXPECT_GT(cascade.sphereRadius, 0.0f);
    EXPECT_NEAR(cascade.texelSizeX, 2.0f * cascade.sphereRadius / 1024.0f, 1e-5f);
    // Every caster and the receiver ground under them land inside the map.
    for (const Vector3f& p : {Vector3f(-2, 3, -12), Vector3f(2, 0, -8), Vector3f(0, -1, -10)})
    {
        const Vector3f t = ToTexture(cascade.worldToTexture, p);
        EXPECT_GT(t.x, 0.0f);
        EXPECT_LT(t.x, 1.0f);
        EXPECT_GT(t.y, 0.0f);
        EXPECT_LT(t.y, 1.0f);
        EXPECT_GT(t.z, 0.0f);
        EXPECT_LT(t.z, 1.0f);
    }
    // Nearer the light is smaller depth.
    EXPECT_LT(ToTexture(cascade.worldToTexture, Vector3f(0, 3, -10)).z,
              ToTexture(cascade.worldToTexture, Vector3f(0, -1, -10)).z);
    // The shadow camera sits on whole texels along right and up.
    const Vector3f p = cascade.lightCamera.GetPosition();
    const double cellsX = Dot(p, light.right) / cascade.texelSizeX;
    const double cellsY = Dot(p, light.up) / cascade.texelSizeY;
    EXPECT_NEAR(cellsX, std::round(cellsX), 1e-3);
    EXPECT_NEAR(cellsY, std::round(cellsY), 1e-3);
    // A camera moved by a small part of a texel keeps the same shadow map.
    ShadowCascade moved;
    const TestCamera shifted(Vector3f(cascade.texelSizeX * 0.01f, 0, 0));
    FitShadowCascade(0, FitCamera(shifted, 20.0f), light, settings, normalized, casters, receivers, moved);
    ASSERT_TRUE(moved.valid);
    EXPECT_TRUE(CompareApproximately(moved.worldToTexture, cascade.worldToTexture, 1e-4f));
}

TEST(ShadowCascadeFitTest, SliceBoxFitGolden)
{
    // An orthographic camera at the origin over x, y in [-1, 1], z from -1
    // to -11; a light shining down with up along +z.
    ShadowFitCamera camera;
    camera.nearClip = 1.0f;
    camera.farClip = 11.0f;
    camera.shadowDistance = 11.0f;
    camera.orthographic = true;
    Matrix4x4f projection;
    projection.SetOrtho(-1, 1, -1, 1, 1, 11);
    camera.projection = projection;
    Matrix4x4f::InvertFull(projection, camera.clipToWorld);
    ShadowFitSettings settings;
    settings.shadowProjection = 2;
    settings.nearPlaneOffset = 2.0f;
    settings.tileWidth = settings.tileHeight = 512;
    const float normalized[5] = {0, 1, 1.01f, 1.0201f, 1.030301f};
    ShadowCascade cascade;
    FitShadowCascade(0, camera, DownLight(), settings, normalized, MinMaxAABB(Vector3f(-1, 0, -6), Vector3f(1, 2, -4)),
                     MinMaxAABB(Vector3f(-1, -1, -11), Vector3f(1, 0, -1)), cascade);
    ASSERT_TRUE(cascade.valid);
    // A 2 x 10 box; half its depth range 1.5; the centre snapped by
    // 0.00390625 to whole texels of 10 / 512 along up.
    EXPECT_FLOAT_EQ(cascade.texelSizeX, 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(cascade.texelSizeY, 10.0f / 512.0f);
    EXPECT_NEAR(cascade.nearPlane, -1.85f, 1e-5f);
    EXPECT_NEAR(cascade.farPlane, 3.3f, 1e-5f);
    const Vector3f p = cascade.lightCamera.GetPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.65f, 1e-5f);
    EXPECT_NEAR(p.z, -5.99609375f, 1e-5f);
    const Vector3f t = ToTexture(cascade.worldToTexture, Vector3f(0.5f, 0, -5));
    EXPECT_NEAR(t.x, 0.75f, 1e-5f);
    EXPECT_NEAR(t.y, 0.599609375f, 1e-5f);
    EXPECT_NEAR(t.z, 0.5f + 0.5f * 1.85f / 5.15f, 1e-5f);
}

TEST(ShadowCascadeFitTest, NoCastersOrNoRangeLeavesTheCascadeUnfitted)
{
    const TestCamera camera;
    ShadowFitSettings settings;
    settings.tileWidth = settings.tileHeight = 512;
    const float normalized[5] = {0, 1, 1.01f, 1.0201f, 1.030301f};
    const MinMaxAABB receivers(Vector3f(-10, -1, -30), Vector3f(10, 0, -2));
    ShadowCascade cascade;
    FitShadowCascade(0, FitCamera(camera, 20.0f), DownLight(), settings, normalized, EmptyShadowBounds(), receivers,
                     cascade);
    EXPECT_FALSE(cascade.valid);
    EXPECT_TRUE(CompareApproximately(cascade.worldToTexture, Matrix4x4f::identity));
    FitShadowCascade(0, FitCamera(camera, 1.0f), DownLight(), settings, normalized,
                     MinMaxAABB(Vector3f(-1, 0, -5), Vector3f(1, 1, -4)), receivers, cascade);
    EXPECT_FALSE(cascade.valid);
}

TEST(ShadowCascadeFitTest, CloseFitAndFourCascadesInTheirTiles)
{
    const TestCamera camera;
    ShadowFitSettings settings;
    settings.shadowProjection = 0;
    settings.cascadeCount = 4;
    settings.tileWidth = settings.tileHeight = 512;
    const float normalized[5] = {0, 0.1f, 0.3f, 0.6f, 1.0f};
    const MinMaxAABB casters(Vector3f(-20, 0, -40), Vector3f(20, 3, -2));
    const MinMaxAABB receivers(Vector3f(-20, -1, -40), Vector3f(20, 0, -2));
    ShadowCascade cascades[4];
    for (int c = 0; c < 4; ++c)
    {
        FitShadowCascade(c, FitCamera(camera, 40.0f), DownLight(), settings, normalized, casters, receivers,
                         cascades[c]);
        EXPECT_TRUE(cascades[c].valid) << c;
    }
    // Cascades further away cover more ground per texel.
    EXPECT_LT(cascades[0].texelSizeX, cascades[3].texelSizeX);
    Matrix4x4f atlas[4];
    CalculateShadowAtlasMatrices(cascades, 4, atlas);
    // A point of the nearest slice lands in tile (0, 0), of the last in
    // tile (1, 1).
    const Vector3f nearPoint = ToTexture(atlas[0], Vector3f(0, 0, -3));
    EXPECT_LT(nearPoint.x, 0.5f);
    EXPECT_LT(nearPoint.y, 0.5f);
    const Vector3f farPoint = ToTexture(atlas[3], Vector3f(0, 0, -30));
    EXPECT_GT(farPoint.x, 0.5f);
    EXPECT_GT(farPoint.y, 0.5f);

    // Slots without a valid cascade take the first valid one's matrix.
    cascades[0].valid = false;
    cascades[2].valid = false;
    CalculateShadowAtlasMatrices(cascades, 4, atlas);
    EXPECT_TRUE(CompareApproximately(atlas[0], atlas[1]));
    EXPECT_TRUE(CompareApproximately(atlas[2], atlas[1]));
    // None valid: identity everywhere.
    for (ShadowCascade& c : cascades)
        c.valid = false;
    CalculateShadowAtlasMatrices(cascades, 4, atlas);
    for (const Matrix4x4f& m : atlas)
        EXPECT_TRUE(CompareApproximately(m, Matrix4x4f::identity));
}

// The camera's cull data for a shadow distance: its planes with the far
// one moved in to that distance.
ShadowCullData CullDataOf(const TestCamera& camera, float shadowDistance)
{
    ShadowCullData data;
    data.clipToWorld = camera.clipToWorld;
    for (int i = 0; i < 6; ++i)
        data.shadowPlanes[i] = camera.planes[i];
    data.shadowPlanes[kPlaneFar] = Plane(Vector3f(0, 0, 1), shadowDistance);
    data.nearDistance = 1.0f;
    data.farDistance = 50.0f;
    data.shadowDistance = shadowDistance;
    return data;
}

TEST(ShadowCascadeMasksTest, CastersGoIntoTheCascadesTheyShadow)
{
    // A light straight down: a caster shadows only the ground under it, so
    // it belongs to the cascades whose slices hold it.
    const TestCamera camera;
    const ShadowCullData data = CullDataOf(camera, 40.0f);
    ShadowFitSettings settings;
    settings.shadowProjection = 0;
    settings.cascadeCount = 4;
    settings.tileWidth = settings.tileHeight = 512;
    const float normalized[5] = {0, 0.1f, 0.3f, 0.6f, 1.0f};
    const MinMaxAABB casters(Vector3f(-20, 0, -40), Vector3f(20, 3, -2));
    const MinMaxAABB receivers(Vector3f(-20, -1, -40), Vector3f(20, 0, -2));
    ShadowCascade cascades[4];
    for (int c = 0; c < 4; ++c)
        FitShadowCascade(c, FitCamera(camera, 40.0f), DownLight(), settings, normalized, casters, receivers,
                         cascades[c]);
    struct Case
    {
        AABB bounds;
        int mask;
    };
    // Slices from the camera: 1 to 4.9, 12.7, 24.4 and 40.
    const Case cases[] = {
        {AABB(Vector3f(0, 1, -3), Vector3f(0.5f, 0.5f, 0.5f)), 1},
        {AABB(Vector3f(0, 1, -8), Vector3f(0.5f, 0.5f, 0.5f)), 2},
        {AABB(Vector3f(0, 1, -30), Vector3f(0.5f, 0.5f, 0.5f)), 8},
        {AABB(Vector3f(0, 1, -16), Vector3f(0.5f, 0.5f, 14.0f)), 15},
    };
    std::vector<ShadowCasterItem> items;
    for (const Case& c : cases)
        items.push_back(ShadowCasterItem{c.bounds, 0.0f, 0, 1, 0, 0});
    CalculateCascadeCasterMasks(4, 0, false, cascades, DownLight(), data, items);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].mask, cases[i].mask) << i;
}

TEST(ShadowCascadeMasksTest, OneCascadeKeepsCastersInsideItsSphere)
{
    const TestCamera camera;
    const ShadowCullData data = CullDataOf(camera, 10.0f);
    ShadowFitSettings settings;
    settings.shadowProjection = 1;
    settings.tileWidth = settings.tileHeight = 1024;
    const float normalized[5] = {0, 1, 1.01f, 1.0201f, 1.030301f};
    ShadowCascade cascades[4];
    FitShadowCascade(0, FitCamera(camera, 10.0f), DownLight(), settings, normalized,
                     MinMaxAABB(Vector3f(-1, 0, -46), Vector3f(1, 2, -2)),
                     MinMaxAABB(Vector3f(-20, -1, -50), Vector3f(20, 0, -1)), cascades[0]);
    ASSERT_TRUE(cascades[0].valid);
    const std::vector<ShadowCasterItem> start = {
        {AABB(Vector3f(0, 1, -3), Vector3f(0.5f, 0.5f, 0.5f)), 0.0f, 0, 1, 0, 0},
        {AABB(Vector3f(0, 1, -45), Vector3f(0.5f, 0.5f, 0.5f)), 0.0f, 0, 1, 0, 0},
    };
    // Stable fit drops the caster far outside the cascade's sphere.
    std::vector<ShadowCasterItem> items = start;
    CalculateCascadeCasterMasks(1, 1, false, cascades, DownLight(), data, items);
    EXPECT_EQ(items[0].mask, 1);
    EXPECT_EQ(items[1].mask, 0);
    // Close fit with one cascade draws every caster.
    items = start;
    CalculateCascadeCasterMasks(1, 0, false, cascades, DownLight(), data, items);
    EXPECT_EQ(items[0].mask, 1);
    EXPECT_EQ(items[1].mask, 1);
}

TEST(ShadowCubeFaces, EachFaceLooksAlongItsDirection)
{
    const Vector3f expected[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    const Vector3f light(1, 2, 3);
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_EQ(ShadowCubeFaceDirection(f), expected[f]) << f;
        // A point one unit along the face direction is straight ahead (view
        // space looks down -z).
        const Vector3f v = ShadowCubeFaceView(f, light).MultiplyPoint3(light + expected[f]);
        EXPECT_NEAR(v.x, 0.0f, 1e-6f);
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, -1.0f, 1e-6f);
    }
    // The light's near plane is at least 0.1 and its far reaches 1% past the range.
    const Matrix4x4f p = ShadowCubeFaceProjection(0.05f, 10.0f);
    const Matrix4x4f q = ShadowCubeFaceProjection(0.1f, 10.0f);
    EXPECT_TRUE(CompareApproximately(p, q));
    Matrix4x4f r;
    r.SetPerspective(90.0f, 1.0f, 0.1f, 10.1f);
    EXPECT_TRUE(CompareApproximately(p, r));
}

// A face drawn with its view and projection puts a direction where a cube
// sampler looks it up: per face the two texture axes are fixed signed
// components of the direction over its major one.
TEST(ShadowCubeFaces, FacesLandWhereTheCubeIsSampled)
{
    struct Case
    {
        int face;
        int sAxis;
        float sSign;
        int tAxis;
        float tSign;
        int majorAxis;
    };
    const Case cases[] = {{0, 2, -1, 1, -1, 0}, {1, 2, 1, 1, -1, 0}, {2, 0, 1, 2, 1, 1},
                          {3, 0, 1, 2, -1, 1},  {4, 0, 1, 1, -1, 2}, {5, 0, -1, 1, -1, 2}};
    const Vector3f light(1, 2, 3);
    for (const Case& c : cases)
    {
        Matrix4x4f clip = ShadowCubeFaceProjection(0.1f, 10.0f);
        clip *= ShadowCubeFaceView(c.face, light);
        const Vector3f faceDirection = ShadowCubeFaceDirection(c.face);
        // Off the face's centre along both texture axes.
        Vector3f d = faceDirection * 3.0f;
        (&d.x)[c.sAxis] += 0.6f;
        (&d.x)[c.tAxis] -= 0.9f;
        const Vector3f p = ToTexture(clip, light + d);
        const float major = std::fabs((&d.x)[c.majorAxis]);
        EXPECT_NEAR(p.x, c.sSign * (&d.x)[c.sAxis] / major, 1e-5f) << c.face;
        EXPECT_NEAR(p.y, c.tSign * (&d.x)[c.tAxis] / major, 1e-5f) << c.face;
    }
}
} // namespace
