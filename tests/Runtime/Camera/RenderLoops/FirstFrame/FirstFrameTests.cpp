// The data writer's first level with its scene, booted as the shell boots
// the player (graphics on the headless OpenGL ES layer), renders its first
// frame: the lit cube over the checkered floor under the level's gradient
// sky; with its floor baked, the floor shows the writer's lightmap. The lit
// shader takes what the engine publishes: the ambient (the sky's, or what
// the render settings are given), a probe-lit cube's blend of the probes
// and a renderer's realtime lightmap. The frames are written for
// `make screens`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
constexpr int kWidth = 240, kHeight = 160;

Camera* TheLevelsCamera()
{
    dynamic_array<Object*> cameras(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Camera::kClassID, cameras);
    return cameras.size() == 1 ? static_cast<Camera*>(cameras[0]) : nullptr;
}

// The headless player has no screen: the level's camera draws one frame on
// the given rendering path into a target of the device instead of the back
// buffer, read back; empty when it could not be drawn.
// Points given in world are projected into viewport coordinates (0..1,
// from the bottom left) while the camera draws into the target.
std::vector<uint8_t> RenderFirstLevelFrame(int renderingPath, int width = kWidth, int height = kHeight,
                                           const std::vector<Vector3f>& world = {},
                                           std::vector<Vector3f>* viewport = nullptr)
{
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    Camera* camera = TheLevelsCamera();
    if (device == nullptr || camera == nullptr)
        return {};
    const ScreenTargetGLES target(*device, width, height);
    const int path = camera->GetRenderingPath();
    camera->SetRenderingPath(renderingPath);
    camera->SetTargetBuffers(nullptr, 1, &target.colour, target.depth, nullptr);
    camera->ResetAspect();

    for (const Vector3f& point : world)
    {
        Vector3f projected(-1, -1, -1);
        camera->WorldToViewportPoint(point, projected);
        viewport->push_back(projected);
    }
    device->BeginFrame();
    GetRenderManager().RenderCameras(0);
    device->EndFrame();
    device->FinishRendering();
    std::vector<uint8_t> frame = target.Read();

    camera->SetTargetBuffers(nullptr, 0, nullptr, RenderSurfaceHandle(), nullptr);
    camera->SetRenderingPath(path);
    return frame;
}
} // namespace

TEST(FirstFrameTest, TheWrittenFirstLevelBootsAndRendersItsScene)
{
    TemporaryFolder folder("kovex-first-frame");
    ASSERT_FALSE(folder.path().empty());
    std::string printed;
    ASSERT_TRUE(WriteAndBootFirstLevel(folder.path(), printed)) << printed;

    std::vector<std::string> names;
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Kovex::GameObject::kClassID, gameObjects);
    for (Object* object : gameObjects)
        names.push_back(static_cast<Kovex::GameObject*>(object)->GetName());
    EXPECT_NE(std::find(names.begin(), names.end(), "Main Camera"), names.end()) << printed;
    EXPECT_NE(std::find(names.begin(), names.end(), "Cube"), names.end());
    // The deferred lights' volumes load from the written built-in resources.
    LoadDeferredLightMeshes();
    for (const char* volume : {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"})
        EXPECT_NE(GetDeferredLightMesh(volume), nullptr) << volume;

    // The level's light probes load with it: red in the red lamp's light on
    // the left, blue in the blue lamp's on the right.
    const LightmapSettings* lightmaps = GetLightmapSettings();
    ASSERT_NE(lightmaps, nullptr);
    ASSERT_NE(lightmaps->GetLightProbes(), nullptr);
    EXPECT_EQ(lightmaps->GetLightProbes()->GetProbeCount(), 40);
    EXPECT_TRUE(lightmaps->HasPositionLightProbes());
    for (float x : {-1.8f, 1.8f})
    {
        int cell = -1;
        SphericalHarmonicsL2 sh;
        ASSERT_TRUE(lightmaps->InterpolateLightProbe(Vector3f(x, 0.3f, -1.2f), cell, sh));
        // Toward the camera (normal -z): the constant, minus the z term, plus twice the 3z^2 - 1 term.
        auto towardCamera = [&](int channel)
        { return sh.GetCoefficient(channel, 0) - sh.GetCoefficient(channel, 2) + 2 * sh.GetCoefficient(channel, 6); };
        const float red = towardCamera(0), blue = towardCamera(2);
        EXPECT_GT(x < 0 ? red : blue, 1.5f * (x < 0 ? blue : red)) << x;
    }

    const std::vector<uint8_t> frame = RenderFirstLevelFrame(kRenderPathForward);
    ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight * 4);
    const int width = kWidth, height = kHeight;

    WriteScreenPNG(frame, width, height, "engine-first-frame.png");

    // The sky above the horizon at the top, the lit cube in the middle,
    // both colours of the floor's checks in front of it.
    auto pixel = [&](int x, int y)
    {
        // From the top, as the picture shows it.
        const uint8_t* p = &frame[(size_t(height - 1 - y) * width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (auto [x, y] : {std::pair{2, 2}, {width - 3, 2}, {width / 2, 2}})
    {
        const std::array<int, 3> sky = pixel(x, y);
        EXPECT_GT(sky[2], 200) << x;
        EXPECT_GT(sky[2], sky[0] + 50) << x;
        EXPECT_GT(sky[1], sky[0]) << x;
    }
    const std::array<int, 3> cube = pixel(width / 2, height / 2 - 2);
    // Well above what the sky's ambient alone gives: the sun reached the cube.
    EXPECT_GT(cube[0], 100);
    EXPECT_GT(cube[0], cube[1] + 40);
    EXPECT_GT(cube[1], cube[2]);
    int light = 0, blue = 0;
    for (int x = 0; x < width; ++x)
    {
        const std::array<int, 3> floor = pixel(x, height * 7 / 8);
        light += floor[0] > 150 && floor[1] > 150 && floor[2] > 150;
        blue += floor[2] > floor[0] + 60;
    }
    EXPECT_GT(light, width / 8);
    EXPECT_GT(blue, width / 8);

    EXPECT_TRUE(CleanupBootedPlayer());
}

// The shipped materials have no light pre-pass passes: a camera asking for
// the pre-pass hands every object to the forward path, and its frame is the
// forward frame, byte for byte. The pre-pass leaves the device as it found
// it: a forward frame after it is the first one again.
TEST(FirstFrameTest, TheLightPrePassFrameOfTheFirstLevelIsItsForwardFrame)
{
    TemporaryFolder folder("kovex-first-frame-prepass");
    ASSERT_FALSE(folder.path().empty());
    std::string printed;
    ASSERT_TRUE(WriteAndBootFirstLevel(folder.path(), printed)) << printed;
    ASSERT_TRUE(GetGraphicsCaps().supportsLightPrePass);

    const std::vector<uint8_t> forward = RenderFirstLevelFrame(kRenderPathForward);
    const std::vector<uint8_t> prePass = RenderFirstLevelFrame(kRenderPathLightPrePass);
    const std::vector<uint8_t> forwardAgain = RenderFirstLevelFrame(kRenderPathForward);
    ASSERT_EQ(forward.size(), size_t(kWidth) * kHeight * 4);
    WriteScreenPNG(prePass, kWidth, kHeight, "light-prepass-first-level.png");
    const std::pair<const char*, const std::vector<uint8_t>*> others[] = {
        {"pre-pass", &prePass}, {"forward after the pre-pass", &forwardAgain}};
    for (const auto& [name, other] : others)
    {
        ASSERT_EQ(other->size(), forward.size()) << name;
        size_t differing = 0, first = forward.size();
        for (size_t i = 0; i < forward.size(); ++i)
            if (forward[i] != (*other)[i])
            {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << name << ": first at byte " << first << ": forward " << int(forward[first]) << ", "
                                 << name << " " << int((*other)[std::min(first, other->size() - 1)]);
    }
    EXPECT_TRUE(CleanupBootedPlayer());
}

// The same level with its floor baked: the floor draws with the lightmap the
// writer computed (lightmap 0 of the level's lightmap settings, bound through
// the renderer's index and scale-offset), so the cube's shadow lies on it
// where the sun throws it (behind the cube and to its left), while the cube
// itself, not lightmapped, draws exactly as before.
TEST(FirstFrameTest, TheBakedFloorOfTheFirstLevelShowsItsLightmap)
{
    constexpr int kBigWidth = 480, kBigHeight = 320;
    std::vector<uint8_t> plain, baked;
    std::vector<Vector3f> viewport;
    // On the floor: in the cube's shadow, in full sun, and the cube's front.
    const std::vector<Vector3f> world = {Vector3f(-0.85f, 0.05f, 0.45f), Vector3f(1.6f, 0.05f, -1.4f),
                                         Vector3f(0.0f, 0.6f, -0.55f)};
    for (bool bakedFloor : {false, true})
    {
        TemporaryFolder folder("kovex-first-frame-baked");
        ASSERT_FALSE(folder.path().empty());
        std::string printed;
        ASSERT_TRUE(WriteAndBootFirstLevel(folder.path(), printed, bakedFloor)) << printed;
        const LightmapSettings* settings = GetLightmapSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetLightmaps().size(), bakedFloor ? 1u : 0u);
        viewport.clear();
        (bakedFloor ? baked : plain) =
            RenderFirstLevelFrame(kRenderPathForward, kBigWidth, kBigHeight, world, &viewport);
        EXPECT_TRUE(CleanupBootedPlayer());
    }
    ASSERT_EQ(baked.size(), size_t(kBigWidth) * kBigHeight * 4);
    ASSERT_EQ(plain.size(), baked.size());
    WriteScreenPNG(baked, kBigWidth, kBigHeight, "lightmapped-scene.png");

    ASSERT_EQ(viewport.size(), world.size());
    // Brightness of a pixel (rows bottom first, as GL reads them) at a
    // viewport point.
    auto brightness = [&](const std::vector<uint8_t>& frame, const Vector3f& at)
    {
        const int x = std::clamp(int(at.x * kBigWidth), 0, kBigWidth - 1);
        const int y = std::clamp(int(at.y * kBigHeight), 0, kBigHeight - 1);
        const uint8_t* p = &frame[(size_t(y) * kBigWidth + x) * 4];
        return p[0] + p[1] + p[2];
    };
    const float shadowRatio = float(brightness(baked, viewport[0])) / float(brightness(plain, viewport[0]));
    const float sunRatio = float(brightness(baked, viewport[1])) / float(brightness(plain, viewport[1]));
    // In the sun the lightmap gives about what the realtime light gave; in
    // the shadow only the sky's share is left.
    EXPECT_GT(sunRatio, 0.7f);
    EXPECT_LT(shadowRatio, 0.5f * sunRatio) << shadowRatio << " " << sunRatio;
    EXPECT_EQ(brightness(baked, viewport[2]), brightness(plain, viewport[2]));
}

namespace
{
Kovex::GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Kovex::GameObject::kClassID, gameObjects);
    for (Object* object : gameObjects)
        if (std::string(static_cast<Kovex::GameObject*>(object)->GetName()) == name)
            return static_cast<Kovex::GameObject*>(object);
    return nullptr;
}

Transform* TransformNamed(const char* name)
{
    Kovex::GameObject* gameObject = FindGameObject(name);
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

// The colour of a frame's pixel (rows bottom first, as GL reads them) at a
// viewport point.
std::array<int, 3> PixelAt(const std::vector<uint8_t>& frame, int width, int height, const Vector3f& at)
{
    const int x = std::clamp(int(at.x * width), 0, width - 1);
    const int y = std::clamp(int(at.y * height), 0, height - 1);
    const uint8_t* p = &frame[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

constexpr int kBigWidth = 480, kBigHeight = 320;

// The written first level booted in a folder of the test's own, and the
// player cleaned up after the test.
class BootedFirstLevelTest : public testing::Test
{
protected:
    testing::AssertionResult Boot(bool bakedFloor = false)
    {
        if (folder.path().empty())
            return testing::AssertionFailure() << "no temporary folder";
        std::string printed;
        booted = WriteAndBootFirstLevel(folder.path(), printed, bakedFloor);
        return booted ? testing::AssertionSuccess() : testing::AssertionFailure() << printed;
    }
    void TearDown() override
    {
        if (booted)
        {
            EXPECT_TRUE(CleanupBootedPlayer());
        }
    }

    TemporaryFolder folder{"kovex-first-frame-level"};
    bool booted = false;
};
} // namespace

// The small cube the level lights from its probes takes the light baked
// near it: in the red lamp's light on the left it is red, carried to the
// blue lamp's on the right it is blue (the lamps light nothing in real
// time: the floor under them keeps its colours).
TEST_F(BootedFirstLevelTest, AProbeLitCubeTakesTheColourOfTheProbesAroundIt)
{
    ASSERT_TRUE(Boot());
    Transform* probeCube = TransformNamed("Probe Cube");
    ASSERT_NE(probeCube, nullptr);
    Transform* camera = TransformNamed("Main Camera");
    ASSERT_NE(camera, nullptr);
    const Vector3f left(-1.8f, 0.3f, -1.2f), right(1.8f, 0.3f, -1.2f);
    std::vector<std::array<int, 3>> colours;
    for (const Vector3f& at : {left, right})
    {
        probeCube->SetPosition(at);
        // The middle of the side the camera sees that faces the lamp of that side most.
        Transform* lamp = TransformNamed(at.x < 0 ? "Red Lamp" : "Blue Lamp");
        ASSERT_NE(lamp, nullptr);
        Vector3f face(0, 0, 0);
        float best = -2.0f;
        for (const Vector3f& axis : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)})
        {
            const Vector3f normal = RotateVectorByQuat(probeCube->GetRotation(), axis);
            const float facing = Dot(normal, Normalize(lamp->GetPosition() - at));
            if (Dot(normal, camera->GetPosition() - at) > 0.0f && facing > best)
            {
                best = facing;
                face = normal * 0.25f;
            }
        }
        std::vector<Vector3f> viewport;
        const std::vector<uint8_t> frame =
            RenderFirstLevelFrame(kRenderPathForward, kBigWidth, kBigHeight, {at + face}, &viewport);
        ASSERT_EQ(frame.size(), size_t(kBigWidth) * kBigHeight * 4);
        WriteScreenPNG(frame, kBigWidth, kBigHeight,
                       at.x < 0 ? "light-probes-red-side.png" : "light-probes-blue-side.png");
        colours.push_back(PixelAt(frame, kBigWidth, kBigHeight, viewport[0]));
    }
    const std::array<int, 3> red = colours[0], blue = colours[1];
    EXPECT_GT(red[0], red[2] + 40) << red[0] << " " << red[1] << " " << red[2];
    EXPECT_GT(blue[2], blue[0] + 40) << blue[0] << " " << blue[1] << " " << blue[2];
    EXPECT_GT(red[0], blue[0] + 40);
    EXPECT_GT(blue[2], red[2] + 40);
}

// The lit cube's side away from the sun shows only the ambient: the level's
// sky by default, and whatever flat ambient the render settings are given
// once they are applied. The sun is turned to shine from behind the cube,
// so that the sides the camera sees are the unlit ones.
TEST_F(BootedFirstLevelTest, TheAmbientColourLightsTheCubesUnlitSide)
{
    ASSERT_TRUE(Boot());
    Transform* cube = TransformNamed("Cube");
    Transform* sun = TransformNamed("Directional Light");
    Transform* camera = TransformNamed("Main Camera");
    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_TRUE(cube != nullptr && sun != nullptr && camera != nullptr && settings != nullptr);
    const float half = 3.14159265f / 180.0f * 90.0f; // half of a half turn
    sun->SetRotation(Quaternionf(0, std::sin(half), 0, std::cos(half)) * sun->GetRotation());
    // Of the side faces the camera sees, the one the sun lights least.
    const Vector3f towardSun = -RotateVectorByQuat(sun->GetRotation(), Vector3f(0, 0, 1));
    const Vector3f centre = cube->GetPosition();
    Vector3f shaded(0, 0, 0);
    float least = 2.0f;
    for (const Vector3f& axis : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)})
    {
        const Vector3f normal = RotateVectorByQuat(cube->GetRotation(), axis);
        if (Dot(normal, camera->GetPosition() - centre) <= 0.0f)
            continue;
        if (Dot(normal, towardSun) < least)
        {
            least = Dot(normal, towardSun);
            shaded = normal;
        }
    }
    ASSERT_LT(least, 0.05f) << "the camera sees a side the sun does not light";
    const Vector3f onShadedSide = centre + shaded * 0.5f + Vector3f(0, -0.1f, 0);

    auto render = [&](const char* picture)
    {
        std::vector<Vector3f> viewport;
        const std::vector<uint8_t> frame =
            RenderFirstLevelFrame(kRenderPathForward, kBigWidth, kBigHeight, {onShadedSide}, &viewport);
        if (picture != nullptr && !frame.empty())
            WriteScreenPNG(frame, kBigWidth, kBigHeight, picture);
        return frame.empty() ? std::array<int, 3>{-1, -1, -1} : PixelAt(frame, kBigWidth, kBigHeight, viewport[0]);
    };
    const std::array<int, 3> sky = render(nullptr);
    settings->m_AmbientMode = kAmbientFlat;
    settings->m_AmbientSkyColor = ColorRGBAf(0.1f, 0.9f, 0.2f, 1);
    settings->Apply();
    const std::array<int, 3> green = render("ambient-green-cube.png");
    settings->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    settings->Apply();
    const std::array<int, 3> dark = render(nullptr);
    // The cube is orange (0.95, 0.5, 0.15): green ambient shows as its green.
    EXPECT_GT(sky[0], dark[0] + 30) << "the sky's ambient lit the unlit side";
    EXPECT_GT(green[1], sky[1] + 40) << green[1] << " " << sky[1];
    EXPECT_LT(green[0], sky[0]);
    EXPECT_LE(dark[0] + dark[1] + dark[2], 12) << "no ambient, no light on the unlit side";
}

// A renderer with a realtime lightmap draws the lit shader's variant that
// adds it (RGBM, decoded with the realtime decode vector): the floor given
// an atlas of red light turns red; the cube, which has none, draws exactly
// as before.
TEST_F(BootedFirstLevelTest, ARealtimeLightmapAddsItsLightToTheRendererThatHasIt)
{
    ASSERT_TRUE(Boot());
    Kovex::GameObject* floorObject = FindGameObject("Floor");
    ASSERT_NE(floorObject, nullptr);
    auto* floor = dynamic_cast<MeshRenderer*>(floorObject->QueryComponentExactClassID(MeshRenderer::kClassID));
    LightmapSettings* lightmaps = GetLightmapSettings();
    ASSERT_TRUE(floor != nullptr && lightmaps != nullptr);
    // On the floor in front of the cube, and the cube's front.
    const std::vector<Vector3f> world = {Vector3f(1.2f, 0.05f, -2.0f), Vector3f(0.0f, 0.6f, -0.55f)};
    std::vector<Vector3f> viewport;
    const std::vector<uint8_t> before =
        RenderFirstLevelFrame(kRenderPathForward, kBigWidth, kBigHeight, world, &viewport);

    // RGBM red: 5 x 0.1^(1/2.2) = 1.75 of red light in the gamma colour space.
    auto* atlas =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const std::vector<ColorRGBAf> texels(16, ColorRGBAf(1, 0, 0, 0.1f));
    atlas->SetPixels(0, 0, 4, 4, int(texels.size()), texels.data(), 0, 0);
    atlas->Apply(false, false);
    const TextureID triple[1][3] = {{atlas->GetTextureID(), atlas->GetTextureID(), atlas->GetTextureID()}};
    lightmaps->SetRealtimeLightmapTextureIDs(triple, 1);
    floor->SetLightmapIndices(kNoLightmap, 0);
    floor->SetDynamicLightmapST(Vector4f(1, 1, 0, 0));
    viewport.clear();
    const std::vector<uint8_t> after =
        RenderFirstLevelFrame(kRenderPathForward, kBigWidth, kBigHeight, world, &viewport);
    ASSERT_EQ(after.size(), size_t(kBigWidth) * kBigHeight * 4);
    ASSERT_EQ(before.size(), after.size());
    WriteScreenPNG(after, kBigWidth, kBigHeight, "realtime-lightmap-floor.png");
    // Along the floor's row through the point (white and blue checks): more
    // red everywhere, the same green.
    int redGain = 0, greenChange = 0, pixels = 0;
    for (int x = kBigWidth / 4; x < kBigWidth * 3 / 4; ++x)
    {
        const Vector3f at(float(x) / kBigWidth, viewport[0].y, 0);
        const std::array<int, 3> a = PixelAt(before, kBigWidth, kBigHeight, at);
        const std::array<int, 3> b = PixelAt(after, kBigWidth, kBigHeight, at);
        redGain += b[0] - a[0];
        greenChange += std::abs(b[1] - a[1]);
        ++pixels;
    }
    EXPECT_GT(redGain, 50 * pixels);
    EXPECT_EQ(greenChange, 0);
    EXPECT_EQ(PixelAt(after, kBigWidth, kBigHeight, viewport[1]), PixelAt(before, kBigWidth, kBigHeight, viewport[1]));
    lightmaps->SetRealtimeLightmapTextureIDs(nullptr, 0);
    DestroySingleObject(atlas);
}

// The baked floor's upright sides have lightmap texels of their own, lit as
// upright faces (the sun by its angle to them and half the sky): every side
// vertex samples light dimmer than the top face's at the same edge, where
// they once shared the top face's edge texels.
TEST_F(BootedFirstLevelTest, TheBakedFloorsSidesHaveTheirOwnLight)
{
    ASSERT_TRUE(Boot(true));
    Kovex::GameObject* floorObject = FindGameObject("Floor");
    ASSERT_NE(floorObject, nullptr);
    auto* filter = dynamic_cast<MeshFilter*>(floorObject->QueryComponentExactClassID(MeshFilter::kClassID));
    const LightmapSettings* lightmaps = GetLightmapSettings();
    ASSERT_TRUE(filter != nullptr && filter->GetSharedMesh() != nullptr && lightmaps != nullptr);
    ASSERT_EQ(lightmaps->GetLightmaps().size(), 1u);
    Texture2D* lightmap = lightmaps->GetLightmaps()[0].m_Lightmap;
    ASSERT_NE(lightmap, nullptr);
    Mesh& slab = *filter->GetSharedMesh();
    const int count = slab.GetVertexCount();
    std::vector<Vector3f> positions(static_cast<size_t>(count)), normals(static_cast<size_t>(count));
    std::vector<float> uvs(size_t(count) * 2);
    slab.GetVertices(positions.data());
    slab.GetNormals(normals.data());
    slab.GetUv(1, uvs.data(), 2);
    auto brightness = [&](int i)
    {
        const ColorRGBAf c = lightmap->GetPixelBilinear(0, uvs[size_t(i) * 2], uvs[size_t(i) * 2 + 1]);
        return c.r + c.g + c.b;
    };
    int sides = 0;
    for (int i = 0; i < count; ++i)
    {
        if (std::fabs(normals[size_t(i)].y) > 0.5f)
            continue;
        ++sides;
        // The top face's vertex at the same corner.
        int top = -1;
        for (int j = 0; j < count; ++j)
            if (normals[size_t(j)].y > 0.5f && std::fabs(positions[size_t(j)].x - positions[size_t(i)].x) < 1e-4f &&
                std::fabs(positions[size_t(j)].z - positions[size_t(i)].z) < 1e-4f)
                top = j;
        ASSERT_GE(top, 0) << i;
        EXPECT_LT(brightness(i), 0.9f * brightness(top)) << "side vertex " << i;
    }
    EXPECT_EQ(sides, 16);
}
