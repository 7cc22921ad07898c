/*
 * Checks the skybox geometry, its vertex buffers, its camera matrices and its light constants. The
 * geometry tests read the vertex tables directly, while the buffer tests count calls on a
 * recording device that must also be the current one. The matrix tests put a camera through
 * perspective, orthographic and stereo set-ups. The lighting tests call SetupSkyboxLighting and
 * read back the built-in shader vectors. The current device, the camera render functions and the
 * render settings are shared by the process, so a test that changes one of them puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/ReflectionProbeRenderCount.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/SkyboxMeshes.h"
#include "Runtime/Objects/GameManager.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

TEST(SkyboxMeshes, CubeFacesInOrderWithUprightTextures)
{
    // Corner A of each face; every face is (A, B, C), (A, C, D).
    const struct
    {
        Vector3f a, b, c, d;
    } faces[6] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    const SkyboxCubeVertex* v = GetSkyboxCubeVertices();
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        const Vector3f expected[6] = {faces[f].a, faces[f].b, faces[f].c, faces[f].a, faces[f].c, faces[f].d};
        // Corner A takes (0, 1) and D, below it on the four side faces, takes (0, 0), so v grows
        // upwards.
        const Vector2f uv[6] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 6; ++k)
        {
            // The table is unindexed, six vertices per face, so shared corners are stored again.
            // For face 2 and k = 3 the index is 15, which must repeat that face's corner A, (1, 1,
            // 1).
            EXPECT_EQ(v[f * 6 + k].position, expected[k]) << k;
            EXPECT_EQ(v[f * 6 + k].uv, uv[k]) << k;
            EXPECT_EQ(v[f * 6 + k].color, 0xFFFFFFFFu);
        }
    }
}

TEST(SkyboxMeshes, SphereIsUnitAndFinerNearTheHorizon)
{
    const dynamic_array<SkyboxSphereVertex>& sphere = GetSkyboxSphereVertices();
    // The loop reads three vertices at a time and would run past the end if there were a
    // remainder.
    ASSERT_EQ(sphere.size() % 3, 0u);
    EXPECT_EQ(GetSkyboxSphereVertexCount(), static_cast<int>(sphere.size()));
    double bandArea = 0, poleArea = 0;
    int band = 0, pole = 0;
    for (size_t i = 0; i < sphere.size(); i += 3)
    {
        const Vector3f& a = sphere[i].position;
        const Vector3f& b = sphere[i + 1].position;
        const Vector3f& c = sphere[i + 2].position;
        for (const SkyboxSphereVertex* p : {&sphere[i], &sphere[i + 1], &sphere[i + 2]})
        {
            EXPECT_NEAR(Magnitude(p->position), 1.0f, 1e-5f);
            EXPECT_EQ(p->uv, p->position);
        }
        // One winding throughout, as the octahedron's: seen from inside.
        const Vector3f normal = Cross(b - a, c - a);
        // a + b + c points from the centre towards the triangle, so a negative product means the
        // normal points back inwards. A degenerate triangle gives zero and fails too.
        EXPECT_LT(Dot(normal, a + b + c), 0.0f) << i;
        const double area = Magnitude(normal) * 0.5;
        // All three corners must lie in a region. A triangle with heights 0.2, 0.2 and 0.3 counts
        // in neither group.
        if (std::fabs(a.y) <= 0.25f && std::fabs(b.y) <= 0.25f && std::fabs(c.y) <= 0.25f)
            bandArea += area, ++band;
        else if (std::fabs(a.y) > 0.5f && std::fabs(b.y) > 0.5f && std::fabs(c.y) > 0.5f)
            poleArea += area, ++pole;
    }
    // The counts are divisors below. Two rounds at a third or less leave about a ninth of the
    // area, so the limit of a fifth leaves room for uneven triangles.
    ASSERT_GT(band, 0);
    ASSERT_GT(pole, 0);
    // Two more rounds near the horizon: each a third of the size or less.
    EXPECT_LT(bandArea / band, poleArea / pole / 5);
}

// The table lives for the process: temporary memory is the frame's, and the
// main thread's temporary block goes with the player's final clean-up.
TEST(SkyboxMeshes, TheSphereTableIsNotTemporaryMemory)
{
    EXPECT_NE(GetSkyboxSphereVertices().get_memory_label(), MemLabel::TempAlloc);
}

TEST(SkyboxMeshes, TheRenderSettingsCleanUpDeletesTheSkyboxBuffersOnTheirDevice)
{
    RecordingGfxDevice& device = GetLightingTestDevice();
    // The release call takes no device and works on the current one, so the counts below need both
    // to be the same.
    ASSERT_EQ(&GetGfxDevice(), &device);
    ASSERT_NE(SkyboxCubeVertexBuffer(device), nullptr);
    ASSERT_NE(SkyboxSphereVertexBuffer(device), nullptr);
    device.ClearCalls();
    CleanupRenderSettingsClass();
    InitializeRenderSettingsClass();
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), 2u);
    // Made again on the next draw, not handed out deleted.
    device.ClearCalls();
    ASSERT_NE(SkyboxCubeVertexBuffer(device), nullptr);
    EXPECT_EQ(device.CallsNamed("CreateVertexBuffer").size(), 1u);
    // Only the cube buffer was made again; it is released so that it does not outlast the test.
    ReleaseSkyboxMeshes();
}

// With no device there is nothing to delete the buffers on: they stay and
// are handed out again once the device is back.
TEST(SkyboxMeshes, ReleasingWithoutADeviceKeepsTheBuffers)
{
    RecordingGfxDevice& device = GetLightingTestDevice();
    ASSERT_EQ(&GetGfxDevice(), &device);
    VertexBuffer* cube = SkyboxCubeVertexBuffer(device);
    VertexBuffer* sphere = SkyboxSphereVertexBuffer(device);
    ASSERT_NE(cube, nullptr);
    device.ClearCalls();
    // Only the current-device pointer is cleared; the device object stays alive. It is set back
    // before the expectations, so a failure cannot leave later tests without a device.
    SetGfxDevice(nullptr);
    ReleaseSkyboxMeshes();
    SetGfxDevice(&device);
    EXPECT_TRUE(device.CallsNamed("DeleteBuffer").empty());
    EXPECT_EQ(SkyboxCubeVertexBuffer(device), cube);
    EXPECT_EQ(SkyboxSphereVertexBuffer(device), sphere);
    EXPECT_TRUE(device.CallsNamed("CreateVertexBuffer").empty());
    ReleaseSkyboxMeshes();
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), 2u);
}

TEST(Skybox, ProjectionReachesInfinityForBothCameraKinds)
{
    CameraObject object;
    Camera& camera = *object.camera;
    object.transform->SetPosition(Vector3f(1, 2, 3));
    camera.MarkTransformDirty();
    camera.SetNear(0.5f);
    camera.SetFar(200);
    Matrix4x4f world, projection;
    CalculateSkyboxMatrices(camera, world, projection);
    EXPECT_EQ(world.GetPosition(), Vector3f(1, 2, 3));
    // With the far plane at 200 the sky is scaled to 2000, well past it, so it relies on a
    // projection that does not clip at the far plane.
    EXPECT_EQ(world.Get(0, 0), 2000.0f);
    EXPECT_EQ(projection.Get(2, 2), -0.99999899f);
    // The offset uses a near distance of 0.005, not the camera's 0.5, which is why the perspective
    // matrix compared below is requested with 0.005.
    EXPECT_FLOAT_EQ(projection.Get(2, 3), -1.999999f * 0.005f);
    EXPECT_EQ(projection.Get(3, 2), -1.0f);
    const Matrix4x4f perspective = camera.GetProjectionMatrixForNear(0.005f);
    EXPECT_EQ(projection.Get(0, 0), perspective.Get(0, 0));
    // Any depth lands inside the clip volume.
    for (float depth : {1.0f, 1000.0f, 1e7f})
    {
        // z / w works out as 0.99999899 - 0.009999995 / depth: about 0.99 at depth 1, and still
        // below 1 however large the depth.
        const float z = projection.Get(2, 2) * -depth + projection.Get(2, 3);
        const float w = depth;
        EXPECT_LT(z / w, 1.0f) << depth;
    }
    camera.SetOrthographic(true);
    CalculateSkyboxMatrices(camera, world, projection);
    EXPECT_EQ(projection.Get(0, 0), 1.0f);
    EXPECT_EQ(projection.Get(1, 1), 1.0f);
    // With -1 in (3, 2), a zero here makes w the view depth, so an orthographic camera still gets
    // a perspective sky.
    EXPECT_EQ(projection.Get(3, 3), 0.0f);
    EXPECT_EQ(projection.Get(3, 2), -1.0f);
}

// A camera rendering in stereo keeps each eye's projection: the sky is
// only scaled to fit inside the far plane.
TEST(Skybox, AStereoCameraKeepsItsProjectionAndScalesTheSkyInsideTheFarPlane)
{
    CameraObject object;
    Camera& camera = *object.camera;
    object.transform->SetPosition(Vector3f(1, 2, 3));
    camera.MarkTransformDirty();
    camera.SetFar(200);
    RenderManager& manager = GetRenderManager();
    const CameraRenderFunctions saved = manager.GetCameraRenderFunctions();
    CameraRenderFunctions stereo = saved;
    stereo.isStereoEnabled = [](const Camera&) { return true; };
    manager.SetCameraRenderFunctions(stereo);
    Matrix4x4f world, projection;
    const bool projected = CalculateSkyboxMatrices(camera, world, projection);
    manager.SetCameraRenderFunctions(saved);
    EXPECT_FALSE(projected);
    EXPECT_EQ(world.GetPosition(), Vector3f(1, 2, 3));
    // 0.57735026 is 1 / sqrt(3), and a cube corner lies sqrt(3) times the scale away. A scale of
    // about 114.3 puts the corners at 198, inside the far plane at 200.
    EXPECT_FLOAT_EQ(world.Get(0, 0), 200 * 0.99f * 0.57735026f);
    EXPECT_TRUE(CalculateSkyboxMatrices(camera, world, projection)) << "in mono the projection is the sky's own";
    EXPECT_EQ(world.Get(0, 0), 2000.0f);
}

TEST(Skybox, LitByTheSunOnly)
{
    const LightingBuiltins& b = GetLightingBuiltins();
    SetupSkyboxLighting(GetGfxDevice());
    EXPECT_EQ(BuiltinVector(b.worldSpaceLightPos0), Vector4f(0, 0, -1, 0)) << "no render settings: no sun";
    EXPECT_EQ(BuiltinVector(b.lightColor0), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(BuiltinVector(b.sh[0]), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(BuiltinVector(b.vertexLightParams).x, 0.0f);
}

// The scene's sun lights the sky from behind its forward axis with its
// colour; the sky a reflection probe renders keeps the direction and loses
// the colour.
TEST(Skybox, ASunLightsTheSkyButNotTheSkyOfAProbe)
{
    const LightingBuiltins& b = GetLightingBuiltins();
    auto* settings = dynamic_cast<RenderSettings*>(
        Object::Produce(kClassRenderSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
    settings->Reset();
    SetGlobalManager(kRenderSettings, settings);
    LightObject sun(kLightDirectional);
    // Turned a quarter about y: forward (0, 0, 1) becomes (1, 0, 0).
    sun.transform->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    sun.light->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    sun.light->SetIntensity(2);
    settings->m_Sun = sun.light;
    // The expected colour is read from the light's shared data, so the test does not depend on how
    // colour and intensity are combined.
    const ColorRGBAf c = sun.light->GetSharedLightData().m_ShaderData.color;
    // A black sun would make the two cases below look alike.
    ASSERT_NE(c.r, 0.0f);
    struct Case
    {
        int probeRenders;
        Vector4f colour;
    };
    for (const Case& k : {Case{0, Vector4f(c.r, c.g, c.b, c.a)}, Case{1, Vector4f(0, 0, 0, 0)}})
    {
        SCOPED_TRACE(k.probeRenders);
        // The scope lives until the end of the iteration, so the probe count is raised while the
        // lighting is set up. Without a probe the optional stays empty.
        std::optional<ReflectionProbeRenderScope> probe;
        if (k.probeRenders > 0)
            probe.emplace();
        ASSERT_EQ(ReflectionProbeRenderCount(), k.probeRenders);
        SetupSkyboxLighting(GetGfxDevice());
        const Vector4f direction = BuiltinVector(b.worldSpaceLightPos0);
        // The vector points towards the sun, against its forward axis: forward (1, 0, 0) gives
        // (-1, 0, 0), with w = 0 for a direction.
        EXPECT_NEAR(direction.x, -1.0f, 1e-5f);
        EXPECT_NEAR(direction.y, 0.0f, 1e-5f);
        EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
        EXPECT_EQ(direction.w, 0.0f);
        EXPECT_EQ(BuiltinVector(b.lightColor0), k.colour);
    }
    // The global entry is cleared first so that it never points at a destroyed object.
    SetGlobalManager(kRenderSettings, nullptr);
    DestroySingleObject(settings);
}
