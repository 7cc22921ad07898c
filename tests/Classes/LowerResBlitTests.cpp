// The engine renders at half the drawable's size and the present draws the
// frame through the screen manager's lower-resolution blit texture, scaled
// up into the drawable. The presented frame is kept as
// build/screens/lower_res_blit.png (or in VELORA_SCREENS_DIR).
#include "tests/Classes/ControllerFixture.h"
#include "Classes/DisplayManager.h"
#include "Classes/KovexDisplaySurface.h"
#include "Classes/UI/KovexView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "platform/gles/RGBAImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/zarvik/Zarvik.h"
#include "platform/quartz/CAEAGLLayer.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using LowerResBlitTest = ControllerTest;

std::string LowerResScreensFolder()
{
    const char* dir = std::getenv("VELORA_SCREENS_DIR");
    return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
}

// What the cameras would draw into the 375x667 target: dark blue, a red
// band down the left 50 columns and a green square at (100, 400) to
// (200, 500) counted from the bottom row, as GL counts.
void DrawBandAndSquare(int)
{
    GfxDevice& device = GetGfxDevice();
    const float blue[4] = {0.0f, 0.0f, 0.4f, 1.0f}, red[4] = {1.0f, 0.0f, 0.0f, 1.0f},
                green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device.Clear(1, blue, 1.0f, 0);
    device.SetScissorRect(RectInt{0, 0, 50, 667});
    device.Clear(1, red, 1.0f, 0);
    device.SetScissorRect(RectInt{100, 400, 100, 100});
    device.Clear(1, green, 1.0f, 0);
    device.DisableScissor();
}

TEST_F(LowerResBlitTest, HalfSizeRenderingIsDrawnIntoTheDrawableThroughTheBlitTexture)
{
    StartAndShowTheEngine();
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(Controller().kovexView()->layer());
    ASSERT_TRUE(layer);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    const auto kept = steps.renderCameras;
    steps.renderCameras = &DrawBandAndSquare;

    GetScreenManager().RequestResolution(375, 667, 1, 60);
    Controller().repaint();
    steps.renderCameras = kept;
    ASSERT_EQ(surface->targetW, 375u);
    ASSERT_EQ(surface->targetH, 667u);
    ASSERT_NE(surface->targetColorRT, 0u);

    auto* blit = dynamic_cast<LowerResBlitTexture*>(GetScreenManager().GetLowerResBlitTexture());
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetDataWidth(), 375);
    EXPECT_EQ(blit->GetDataHeight(), 667);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 375.0f);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / 667.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(blit->GetTextureID())),
              uintptr_t(surface->targetColorRT))
        << "the blit texture stands for the rendered target";

    const RGBAImage frame = layer->presentedFrame();
    ASSERT_EQ(frame.width, 750);
    ASSERT_EQ(frame.height, 1334);
    std::string error;
    std::filesystem::create_directories(LowerResScreensFolder());
    EXPECT_TRUE(writeRGBAImagePNG(frame, LowerResScreensFolder() + "/lower_res_blit.png", &error)) << error;
    // Each target pixel covers 2x2 drawable pixels; the frame's rows run
    // top first.
    struct Probe
    {
        int x, y;
        std::array<uint8_t, 4> color;
    };
    const Probe probes[] = {
        {40, 700, {255, 0, 0, 255}},  {110, 700, {0, 0, 102, 255}}, {300, 434, {0, 255, 0, 255}},
        {300, 900, {0, 0, 102, 255}}, {210, 344, {0, 255, 0, 255}}, {390, 524, {0, 255, 0, 255}},
        {410, 434, {0, 0, 102, 255}}, {749, 0, {0, 0, 102, 255}},   {0, 1333, {255, 0, 0, 255}},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(frame.pixel(p.x, p.y), p.color) << p.x << "," << p.y;
}

// Scripts read the main display's drawable size as its system size beside
// the lower size it renders at.
TEST_F(LowerResBlitTest, ScriptsReadTheDrawableAsTheSystemSizeBesideTheSizeRenderedAt)
{
    StartAndShowTheEngine();
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    GetScreenManager().RequestResolution(375, 667, 1, 60);
    Controller().repaint();
    ASSERT_EQ(surface->targetW, 375u);
    ASSERT_EQ(surface->targetH, 667u);
    ASSERT_EQ(surface->systemW, 750u) << "the 375 x 667 point screen at scale 2";
    ASSERT_EQ(surface->systemH, 1334u);

    using SizeCall = void (*)(void*, int*, int*);
    auto system = reinterpret_cast<SizeCall>(zarvik_resolve_icall("KovexEngine.Display::GetSystemExtImpl"));
    auto rendering = reinterpret_cast<SizeCall>(zarvik_resolve_icall("KovexEngine.Display::GetRenderingExtImpl"));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(rendering, nullptr);
    int width = 0, height = 0;
    system(UIScreen::mainScreen().get(), &width, &height);
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);
    rendering(UIScreen::mainScreen().get(), &width, &height);
    EXPECT_EQ(width, 375);
    EXPECT_EQ(height, 667);
}
}
