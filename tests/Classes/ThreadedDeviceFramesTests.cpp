// Frames through the render-thread device: the display link drives them on
// the main thread, the render thread draws and presents them into the
// display's buffers, and a screenshot taken before a present holds what was
// drawn; camera frames become textures of the device's context. The last
// presented frame is kept as
// build/screens/threaded_device_frames.png (or in VELORA_SCREENS_DIR).
#include "tests/Classes/ControllerFixture.h"
#include "Classes/DisplayManager.h"
#include "Classes/KovexDisplaySurface.h"
#include "Classes/UI/KovexView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "platform/gles/GLES.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/gles/RGBAImage.h"
#include "platform/quartz/CADisplayLink.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/media/TestMedia.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
std::string ThreadedScreensFolder()
{
    const char* dir = std::getenv("VELORA_SCREENS_DIR");
    return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
}

// Each frame clears to its own shade of red and draws a white square at
// (10, 10) to (30, 30) counted from the bottom row, as GL counts.
int g_FramesDrawn = 0;
std::array<uint8_t, 4> ShadeOf(int frame)
{
    return {static_cast<uint8_t>(40 * (frame % 6)), 0, 128, 255};
}
void DrawShadeAndSquare(int display)
{
    if (display != 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const std::array<uint8_t, 4> shade = ShadeOf(g_FramesDrawn++);
    const float color[4] = {shade[0] / 255.0f, shade[1] / 255.0f, shade[2] / 255.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(7, color, 1.0f, 0);
    device.SetScissorRect(RectInt{10, 10, 20, 20});
    device.Clear(1, white, 1.0f, 0);
    device.DisableScissor();
}

class ThreadedDeviceFramesTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        UIScreen::setMainScreenSize({40, 30}, 2);
        ControllerTest::SetUp();
        GetGfxDeviceEnvironment().wantsClientDevice = [] { return true; };
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        m_KeptRenderCameras = steps.renderCameras;
        steps.renderCameras = &DrawShadeAndSquare;
        g_FramesDrawn = 0;
    }
    void TearDown() override
    {
        GetPlayerLoopSteps().renderCameras = m_KeptRenderCameras;
        ControllerTest::TearDown();
        GetGfxDeviceEnvironment().wantsClientDevice = nullptr;
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    }
    void (*m_KeptRenderCameras)(int) = nullptr;
};

TEST_F(ThreadedDeviceFramesTest, FramesOfTheDisplayLinkArePresentedAndCapturedFromTheRenderThread)
{
    StartAndShowTheEngine();
    auto* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice());
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->IsThreaded());
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->engineColorBuffer, nullptr);
    // The shell read the GL's extensions in the device's context.
    EXPECT_TRUE(GetGLESSurfaceCapabilities().supportsDiscard);
    EXPECT_TRUE(GetGLESSurfaceCapabilities().supportsPackedDepthStencil);
    EXPECT_EQ(surface->targetW, 60u);
    EXPECT_EQ(surface->targetH, 80u);
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(Controller().kovexView()->layer());
    ASSERT_TRUE(layer);

    // Frames of the link, each presented by the render thread.
    GetGfxDevice().FinishRendering();
    const std::uint64_t presentedBefore = layer->presentedFrameCount();
    const int drawnBefore = g_FramesDrawn;
    m_Clock->advance(10.0 / 30.0);
    GetGfxDevice().FinishRendering();
    const int frames = g_FramesDrawn - drawnBefore;
    ASSERT_GE(frames, 5);
    EXPECT_EQ(layer->presentedFrameCount() - presentedBefore, std::uint64_t(frames));

    const RGBAImage frame = layer->presentedFrame();
    ASSERT_EQ(frame.width, 60);
    ASSERT_EQ(frame.height, 80);
    std::string error;
    std::filesystem::create_directories(ThreadedScreensFolder());
    EXPECT_TRUE(writeRGBAImagePNG(frame, ThreadedScreensFolder() + "/threaded_device_frames.png", &error)) << error;
    const std::array<uint8_t, 4> shade = ShadeOf(g_FramesDrawn - 1);
    const std::array<uint8_t, 4> white = {255, 255, 255, 255};
    // Rows of the frame run top first: the square is rows 50-69.
    for (auto [x, y] : {std::pair{0, 0}, {59, 79}, {9, 60}, {30, 60}, {20, 49}, {20, 70}})
        EXPECT_EQ(frame.pixel(x, y), shade) << x << "," << y;
    for (auto [x, y] : {std::pair{10, 69}, {29, 50}, {20, 60}})
        EXPECT_EQ(frame.pixel(x, y), white) << x << "," << y;

    // A screenshot is read from the frame about to be presented.
    const std::filesystem::path shot = std::filesystem::path(m_App.path()) / "threaded.png";
    RequestScreenCapture(shot.string(), 1);
    Controller().repaint();
    GetGfxDevice().FinishRendering();
    WaitForScreenCaptureSave();
    EXPECT_FALSE(IsScreenCaptureRequested());
    auto image = UIImage::imageWithContentsOfFile(shot.string());
    ASSERT_TRUE(image) << "the screenshot was written";
    EXPECT_EQ(image->pixelWidth(), 60);
    EXPECT_EQ(image->pixelHeight(), 80);
    const std::array<uint8_t, 4> shotShade = ShadeOf(g_FramesDrawn - 1);
    const UIImagePixel corner = image->pixelAt(2, 2), square = image->pixelAt(20, 60);
    EXPECT_EQ(corner.red, shotShade[0]);
    EXPECT_EQ(corner.blue, shotShade[2]);
    EXPECT_EQ(square.green, 255);
}
} // namespace

namespace
{
// A rendering size below the drawable's: the render thread draws the frame
// through the blit texture, scaled up into the drawable.
TEST_F(ThreadedDeviceFramesTest, AHalfSizeFrameIsScaledIntoTheDrawableOnTheRenderThread)
{
    StartAndShowTheEngine();
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(Controller().kovexView()->layer());
    ASSERT_TRUE(layer);
    GetScreenManager().RequestResolution(30, 40, 1, 60);
    m_Clock->advance(3.0 / 30.0);
    GetGfxDevice().FinishRendering();
    ASSERT_EQ(surface->targetW, 30u);
    ASSERT_EQ(surface->targetH, 40u);
    ASSERT_NE(surface->targetColorRT, 0u);

    const RGBAImage frame = layer->presentedFrame();
    ASSERT_EQ(frame.width, 60);
    ASSERT_EQ(frame.height, 80);
    // The square (10, 10) to (30, 30) of the 30 x 40 target covers drawable
    // columns 20-59 and rows 20-59 counted from the top.
    const std::array<uint8_t, 4> shade = ShadeOf(g_FramesDrawn - 1);
    const std::array<uint8_t, 4> white = {255, 255, 255, 255};
    for (auto [x, y] : {std::pair{2, 2}, {10, 70}, {30, 70}, {30, 10}})
        EXPECT_EQ(frame.pixel(x, y), shade) << x << "," << y;
    for (auto [x, y] : {std::pair{22, 22}, {57, 57}, {40, 40}})
        EXPECT_EQ(frame.pixel(x, y), white) << x << "," << y;
}
} // namespace

namespace
{
// Camera frames arrive on the main thread while the render thread holds the
// device's context: the shell's texture cache makes each frame's texture in
// that context, taken for the call, and the texture holds the frame.
TEST_F(ThreadedDeviceFramesTest, CameraFramesBecomeTexturesOfTheRenderThreadsDevice)
{
    StartAndShowTheEngine();
    AVCaptureCameraDescription camera;
    camera.localizedName = "Live";
    // B 200, G 100, R 50, A 255 in memory.
    camera.liveFrames = [] { return makeBGRAFrame(16, 8, [](int, int) { return 0xff3264c8u; }); };
    AVCaptureDevice::setCameras({camera});
    WebCamCaptureRecord record;
    record.textureID = GetGfxDevice().CreateTextureID();
    CameraCapture* capture = KovexInitCameraCapture(0, 16, 8, 30, &record);
    ASSERT_NE(capture, nullptr);
    KovexStartCameraCapture(capture);
    m_Clock->advance(3.0 / 30.0);
    GetGfxDevice().FinishRendering();
    ASSERT_TRUE(record.newFrame);
    ASSERT_NE(record.nativeTexture, 0) << "no texture for the frame";
    std::array<uint8_t, 4> rgba = {};
    {
        ScopedShellGLESDevice device;
        ASSERT_NE(device.GetDevice(), nullptr);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(record.nativeTexture), 0);
        glReadPixels(3, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    EXPECT_EQ(rgba, (std::array<uint8_t, 4>{50, 100, 200, 255}));
    KovexStopCameraCapture(capture);
    AVCaptureDevice::setCameras({});
}
} // namespace
