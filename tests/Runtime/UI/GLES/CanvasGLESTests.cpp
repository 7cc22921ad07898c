// An overlay canvas drawn by the UI system's display step through the
// OpenGL ES device on llvmpipe: coloured quads (two of them in one batch, a
// half-transparent one over another), a textured quad and a clipped one.
// The picture is written as build/screens/ui-canvas.png (or into
// VELORA_SCREENS_DIR) and its pixels are checked against colours worked
// out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "tests/Runtime/UI/UITestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
constexpr int kSize = 256;

class CanvasGLESTest : public UITest
{
protected:
    void SetUp() override
    {
        useRecordingDevice = false;
        screen.width = screen.height = kSize;
        UITest::SetUp();
        ASSERT_TRUE(scene.Open({.targetSize = kSize}));
    }
    void TearDown() override
    {
        UITest::TearDown();
        scene.Close();
    }

    GLESScene scene;
};

TEST_F(CanvasGLESTest, AnOverlayCanvasDrawsItsQuadsTextureAndClippedRect)
{
    const ShaderAssetBuilder programs =
        BuildTestPrograms({{kUIProgramES3, {"_TextureSampleAdd", "_ClipRect"}, {"_MainTex"}}});
    Shader* shader = MakeShader(TestShaderText("UI/Test", "Transparent", "_MainTex (\"Texture\", 2D) = \"white\" {}\n",
                                               TestPassText(0, nullptr,
                                                            "  ZTest Always\n  ZWrite Off\n  Cull Off\n"
                                                            "  Blend SrcAlpha OneMinusSrcAlpha\n")),
                                &programs);
    Kovex::Material* material = MakeMaterial(*shader);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    Texture2D* white = MakePointTexture(1, 1, &whiteTexel);
    // Bottom row first: white, magenta; cyan, yellow.
    const ColorRGBAf checker[4] = {{1, 1, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}};
    Texture2D* checkered = MakePointTexture(2, 2, checker);

    // The canvas's origin is the screen's centre: canvas x = pixel x - 128.
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    Transform& root = TransformOf(*canvas);
    UI::CanvasRenderer* red = MakeImage(root, Rectf(-120, -120, 100, 100), material, white);
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    UI::CanvasRenderer* glass = MakeImage(root, Rectf(-60, -60, 80, 80), material, white);
    glass->SetColor(ColorRGBAf(0, 0, 1, 0.5f));
    UI::CanvasRenderer* orange = MakeImage(root, Rectf(10, -120, 100, 100), material, white);
    orange->SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    MakeImage(root, Rectf(-120, 10, 100, 100), material, checkered);
    UI::CanvasRenderer* clipped = MakeImage(root, Rectf(10, 10, 110, 110), material, white);
    clipped->SetColor(ColorRGBAf(0, 1, 0, 1));
    clipped->EnableRectClipping(Rectf(30, 30, 50, 50));

    GfxDeviceGLES& device = scene.Device();
    RenderSurfaceSetup setup;
    setup.color[0] = scene.Colour();
    setup.colorCount = 1;
    setup.depth = scene.Depth();
    setup.cubeFace = -1;
    device.SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(7, black, 1.0f, 0);
    Frame();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    device.FinishAllGeometryJobs();

    const std::vector<uint8_t> pixels = scene.ReadTargets();
    const std::string picture = WriteScreenPNG(pixels, kSize, kSize, "ui-canvas.png");
    // Red, the glass over it and orange share one batch (same material and
    // texture; within it the glass still draws after red); the checker's
    // texture and the clip make a batch each.
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 3) << picture;

    struct Probe
    {
        const char* what;
        float canvasX, canvasY;
        std::array<int, 3> rgb;
    };
    const Probe probes[] = {
        {"red", -100, -100, {255, 0, 0}},
        {"glass over red", -40, -40, {127, 0, 128}},
        {"glass over the background", 0, 0, {0, 0, 128}},
        {"orange", 60, -70, {255, 128, 0}},
        {"checker white", -95, 35, {255, 255, 255}},
        {"checker magenta", -45, 35, {255, 0, 255}},
        {"checker cyan", -95, 85, {0, 255, 255}},
        {"checker yellow", -45, 85, {255, 255, 0}},
        {"inside the clip", 55, 55, {0, 255, 0}},
        {"clipped away below", 20, 20, {0, 0, 0}},
        {"clipped away above", 100, 100, {0, 0, 0}},
        {"background", 124, 124, {0, 0, 0}},
    };
    for (const Probe& probe : probes)
    {
        const int x = int(probe.canvasX + 128), y = int(probe.canvasY + 128);
        const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(int(p[k]), probe.rgb[size_t(k)], 2) << probe.what << " channel " << k << ", see " << picture;
    }
}
} // namespace
