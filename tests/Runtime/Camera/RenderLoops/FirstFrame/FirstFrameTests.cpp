// The data writer's first level with its scene, booted as the shell boots
// the player (graphics on the headless OpenGL ES layer), renders its first
// frame: the lit cube over the checkered floor under the level's gradient
// sky. The frame is written for `make screens`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
constexpr int kWidth = 240, kHeight = 160;

// Rows bottom first, as GL reads them.
std::vector<uint8_t> ReadTarget(GfxDeviceGLES& device, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    ReadbackImageGLES image{width, height, width * 4, 4, pixels.data()};
    if (!device.ReadbackImage(&image, 0, 0, width, height, 0, 0))
        pixels.clear();
    return pixels;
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

    // The headless player has no screen: the level's camera draws into a
    // target of the device instead of the back buffer.
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    ASSERT_NE(device, nullptr);
    dynamic_array<Object*> cameras(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Camera::kClassID, cameras);
    ASSERT_EQ(cameras.size(), 1u);
    Camera& camera = *static_cast<Camera*>(cameras[0]);
    const int width = kWidth, height = kHeight;
    RenderSurfaceHandle colour =
        device->CreateRenderColorSurface(device->CreateTextureID(), width, height, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), width, height, 1, 2, 2, 0);
    camera.SetTargetBuffers(nullptr, 1, &colour, depth, nullptr);
    camera.ResetAspect();

    device->BeginFrame();
    GetRenderManager().RenderCameras(0);
    device->EndFrame();
    device->FinishRendering();
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.cubeFace = -1;
    device->SetRenderTargets(setup);
    const std::vector<uint8_t> frame = ReadTarget(*device, width, height);
    ASSERT_EQ(frame.size(), size_t(width) * height * 4);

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
    // Ambient alone gives red 73: the light reached the cube.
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

    RenderSurfaceSetup back;
    back.color[0] = device->GetBackBufferColorSurface();
    back.depth = device->GetBackBufferDepthSurface();
    back.colorCount = 1;
    back.cubeFace = -1;
    device->SetRenderTargets(back);
    camera.SetTargetBuffers(nullptr, 0, nullptr, RenderSurfaceHandle(), nullptr);
    device->DestroyRenderSurface(colour);
    device->DestroyRenderSurface(depth);
    EXPECT_TRUE(CleanupBootedPlayer());
}
