/*
 * Culls a scene's lights for a test camera and checks which records come out, in what order and
 * with what flags. Tests build light objects, run Cull and compare the data pointers in the
 * records with those the lights hold. Being listed and being visible are separate results, so a
 * light may keep its record while its visible flag is off.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowRangeHooks.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"

namespace
{

// A negative shadowDistance keeps the camera's own; zero or more replaces it in the view alone.
ActiveLights Cull(const Camera& camera, float shadowDistance = -1)
{
    LightCullingCamera view = LightCullingViewOf(camera);
    if (shadowDistance >= 0)
        view.shadowDistance = shadowDistance;
    ActiveLights out;
    CullActiveLights(view, out);
    return out;
}

std::vector<const SharedLightData*> DataOf(const ActiveLights& active)
{
    std::vector<const SharedLightData*> out;
    for (const ActiveLight& a : active.lights)
        out.push_back(a.light);
    return out;
}

// Take this address before changing the light again: a setter may move the light from shared data
// to a copy, and the record would no longer match.
const SharedLightData* Of(const LightObject& object)
{
    return &object.light->GetSharedLightData();
}
}

TEST(ActiveLights, TheBrightestImportantDirectionalLightLeads)
{
    CameraObject camera;
    // Rank is intensity, times 16 with shadows: 0.5 * 16 = 8 beats 4 in the third case. Render
    // mode 2 bars a light from leading whatever its intensity, and ties go to the earlier light.
    const struct
    {
        const char* name;
        float intensities[3];
        int renderModes[3];
        bool shadows[3];
        int expectedMain; // -1: none
    } cases[] = {
        {"equal keys: the first", {1, 1, 0.5f}, {0, 0, 0}, {false, false, false}, 0},
        {"the brightest", {0.5f, 2, 1}, {0, 0, 0}, {false, false, false}, 1},
        {"shadows weigh 16 times", {4, 1, 0.5f}, {0, 0, 0}, {false, false, true}, 2},
        {"not important never leads", {1, 2, 0.5f}, {0, 2, 2}, {false, false, false}, 0},
        {"only unimportant lights", {1, 2, 3}, {2, 2, 2}, {false, false, false}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightObject lights[3] = {LightObject(kLightDirectional), LightObject(kLightDirectional),
                                 LightObject(kLightDirectional)};
        for (int i = 0; i < 3; ++i)
        {
            lights[i].light->SetIntensity(c.intensities[i]);
            lights[i].light->SetRenderMode(c.renderModes[i]);
            ShadowSettings shadows;
            shadows.m_Type = c.shadows[i] ? 1 : 0;
            lights[i].light->SetShadows(shadows);
        }
        const ActiveLights active = Cull(*camera.camera);
        ASSERT_EQ(active.lights.size(), 3u);
        EXPECT_EQ(active.numDirLights, 3);
        EXPECT_EQ(active.hasMainLight, c.expectedMain >= 0);
        std::vector<const SharedLightData*> expected;
        // The main light moves to the front and the rest keep creation order, so the third case
        // expects lights 2, 0, 1.
        if (c.expectedMain >= 0)
            expected.push_back(Of(lights[c.expectedMain]));
        for (int i = 0; i < 3; ++i)
            if (i != c.expectedMain)
                expected.push_back(Of(lights[i]));
        EXPECT_EQ(DataOf(active), expected);
        EXPECT_EQ(active.hasShadowedDirectional, c.shadows[0] || c.shadows[1] || c.shadows[2]);
        EXPECT_EQ(active.lights[0].screenRect, Rectf(0, 0, 1, 1));
    }
}

TEST(ActiveLights, UnusableLightsAreLeftOut)
{
    CameraObject camera;
    LightObject dim, otherLayer, bakedOnly, bakedActive, area(kLightArea), kept;
    // Four lights each have a reason to be dropped: low intensity, an empty culling mask,
    // baked-only lighting, the area type. bakedActive is lightmapped too but keeps a realtime
    // mode, so it stays.
    dim.light->SetIntensity(0.0005f);
    otherLayer.light->SetCullingMask(0);
    bakedOnly.light->SetActuallyLightmapped(true);
    bakedOnly.light->SetLightmapping(kLightmappingBakedOnly);
    bakedActive.light->SetActuallyLightmapped(true);
    bakedActive.light->SetLightmapping(kLightmappingRealtimeAndBaked);
    for (LightObject* o : {&dim, &otherLayer, &bakedOnly, &bakedActive, &area, &kept})
    {
        o->transform->SetPosition(Vector3f(0, 0, 20));
        o->light->OnTransformChanged();
    }
    const ActiveLights active = Cull(*camera.camera);
    EXPECT_EQ(DataOf(active), (std::vector<const SharedLightData*>{Of(bakedActive), Of(kept)}));
    ASSERT_EQ(active.lights.size(), 2u);
    EXPECT_EQ(active.lights[0].lightmapState, 1);
    EXPECT_TRUE(active.lights[0].visible);
    EXPECT_TRUE(active.lights[0].shadowVisible);
    // Baked and still active, but beyond the shadow distance: its shadows
    // cannot be seen, so it is not drawn.
    const ActiveLights shadowless = Cull(*camera.camera, 5);
    // Both records remain and only flags change: kept is not lightmapped, so it is still drawn
    // beyond the shadow distance.
    ASSERT_EQ(shadowless.lights.size(), 2u);
    EXPECT_FALSE(shadowless.lights[0].visible);
    EXPECT_FALSE(shadowless.lights[0].shadowVisible);
    EXPECT_TRUE(shadowless.lights[1].visible);
}

// A camera whose shadows are cut by a sphere: a light baked and still
// active whose reach misses the sphere shows no shadow, so it is not drawn;
// one within it is. Without the shadows' sphere both are drawn.
TEST(ActiveLights, AMixedLightWhoseReachMissesTheShadowSphereIsNotDrawn)
{
    CameraObject camera;
    LightObject far(kLightPoint, Vector3f(0, 0, 30)), near(kLightPoint, Vector3f(0, 0, 8));
    for (LightObject* o : {&far, &near})
    {
        o->light->SetRange(2);
        o->light->SetActuallyLightmapped(true);
        o->light->SetLightmapping(kLightmappingRealtimeAndBaked);
    }
    ShadowRangeHooks& installed = InstalledShadowRangeHooks();
    const ShadowRangeHooks saved = installed;
    installed.shadowCullSphere = [](const Camera&, Sphere& out)
    {
        // The sphere spans z = 0 to 10. With range 2, the far light lies 25 from its centre, more
        // than 5 + 2, while the near one lies 3 away.
        out = Sphere(Vector3f(0, 0, 5), 5);
        return true;
    };
    const ActiveLights cut = Cull(*camera.camera, 50);
    // Restored before the first ASSERT, since a failing one returns at once and would leave the
    // hook installed for later tests.
    installed = saved;
    ASSERT_EQ(DataOf(cut), (std::vector<const SharedLightData*>{Of(far), Of(near)}));
    EXPECT_FALSE(cut.lights[0].visible);
    EXPECT_FALSE(cut.lights[0].shadowVisible);
    EXPECT_TRUE(cut.lights[1].visible);
    EXPECT_TRUE(cut.lights[1].shadowVisible);

    const ActiveLights uncut = Cull(*camera.camera, 50);
    ASSERT_EQ(uncut.lights.size(), 2u);
    EXPECT_TRUE(uncut.lights[0].visible);
    EXPECT_TRUE(uncut.lights[1].visible);
}

TEST(ActiveLights, LocalLightsInOrderWithTheirRectanglesAndFades)
{
    CameraObject camera;
    // Order of creation is not the order of the records.
    // Above the top plane (y = tan 30 z at z = 10) by 1.5 and by just over 2 radii.
    LightObject nearbyPoint(kLightPoint, Vector3f(0, 5.7735027f + 3 / 0.8660254f, 10));
    // Dividing by cos 30 turns a distance along the plane's normal into a vertical offset, so the
    // two lights sit 3 and 4.01 from the plane, each with range 2.
    LightObject farPoint(kLightPoint, Vector3f(0, 5.7735027f + 4.01f / 0.8660254f, 10));
    LightObject point(kLightPoint, Vector3f(0, 0, 10));
    LightObject behindSpot(kLightSpot, Vector3f(0, 0, -0.5f)); // cone behind the camera, sphere reaching the view
    LightObject spot(kLightSpot, Vector3f(0, 0, 5));
    for (LightObject* o : {&nearbyPoint, &farPoint})
        o->light->SetRange(2);
    point.light->SetRange(1);
    const Quaternionf backwards(0, 1, 0, 0);
    behindSpot.transform->SetRotation(backwards);
    behindSpot.light->OnTransformChanged();
    behindSpot.light->SetRange(2);

    const ActiveLights active = Cull(*camera.camera);
    // The order is on-screen spots, on-screen points, off-screen spots, off-screen points.
    // farPoint, past two radii, gets no record and enters no count.
    EXPECT_EQ(DataOf(active),
              (std::vector<const SharedLightData*>{Of(spot), Of(point), Of(behindSpot), Of(nearbyPoint)}));
    EXPECT_EQ(active.numDirLights, 0);
    EXPECT_EQ(active.numSpotLights, 1);
    EXPECT_EQ(active.numPointLights, 1);
    EXPECT_EQ(active.numOffScreenSpotLights, 1);
    EXPECT_EQ(active.numOffScreenPointLights, 1);
    ASSERT_EQ(active.lights.size(), 4u);

    // The cube's near face at z = 9 spans x = +-1 x 1.299 / 9 and y = +-1 x 1.732 / 9 in clip space.
    const ActiveLight& p = active.lights[1];
    EXPECT_TRUE(p.visible);
    EXPECT_FALSE(p.rectless);
    // A half extent e in clip space maps to a start of (1 - e) / 2 and a size of e on the 0 to 1
    // screen: vertically, e = 0.19245 starts at 0.40378.
    EXPECT_NEAR(p.screenRect.x, (1 - 1.2990381f / 9) / 2, 1e-5f);
    EXPECT_NEAR(p.screenRect.width, 1.2990381f / 9, 1e-5f);
    EXPECT_NEAR(p.screenRect.y, (1 - 1.7320508f / 9) / 2, 1e-5f);
    EXPECT_NEAR(p.screenRect.height, 1.7320508f / 9, 1e-5f);
    EXPECT_EQ(p.fade, 1.0f);
    EXPECT_EQ(p.bounds, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    EXPECT_FALSE(p.crossesNearPlane);

    const ActiveLight& behind = active.lights[2];
    // The sphere reaches z = 1.5, so the light is kept at full fade, but its cone misses the view
    // and the rectangle stays empty.
    EXPECT_TRUE(behind.rectless);
    EXPECT_FALSE(behind.visible);
    EXPECT_EQ(behind.fade, 1.0f);
    EXPECT_EQ(behind.screenRect, Rectf(0, 0, 0, 0));
    EXPECT_TRUE(behind.crossesNearPlane);

    const ActiveLight& nearby = active.lights[3];
    EXPECT_TRUE(nearby.rectless);
    // This fits a fade falling from 1 at one radius from the plane to 0 at two: 1 - (3 - 2) / 2 =
    // 0.5.
    EXPECT_NEAR(nearby.fade, 0.5f, 1e-4f);
    EXPECT_FALSE(nearby.crossesFarPlane);
}

TEST(ActiveLights, RecordsKeepTheirLightsSnapshot)
{
    CameraObject camera;
    LightObject object(kLightPoint, Vector3f(0, 0, 10));
    ActiveLights active = Cull(*camera.camera);
    ASSERT_EQ(active.lights.size(), 1u);
    const SharedLightData* seen = active.lights[0].light;
    // One reference is the light's, the other the record's.
    EXPECT_EQ(seen->GetRefCount(), 2);
    object.light->SetColor(ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(seen->m_Color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(seen->GetRefCount(), 1) << "the light moved to a copy of its own";
    // The record holds the last reference to the old data, so seen must not be read after this.
    active.Clear();
}
