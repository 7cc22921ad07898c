// A webcam texture on the OpenGL ES device whose camera films a generated
// video: each frame the capture delivers is the texture's GL texture (made
// by the tests' frame texture source over the media layer's texture cache,
// as the shell's is), read back here in order; frames are copied to memory once per
// frame, bottom-up; a destroyed playing texture stops its capture.
#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Runtime/Textures/WebCamTextureBindings.h"
#include "platform/zarvik/Zarvik.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/media/AVCaptureDevice.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/GLESScene/CameraFrameTextures.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
// 160x90 at 25 frames a second, each frame carrying its number.
const std::string& PatternVideo()
{
    static TemporaryFolder folder{"kovex-webcam"};
    static const std::string path = []
    {
        const std::string file = folder / "pattern.mp4";
        TestVideoSpec spec;
        spec.seconds = 1;
        spec.tone = false;
        return makeTestVideo(file, spec) ? file : std::string();
    }();
    return path;
}

// The frame number a GL texture shows, read through a framebuffer.
int FrameNumberOf(GLuint texture, int width, int height)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    CVPixelBufferRef pixels;
    CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &pixels);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return glGetError() == GL_NO_ERROR ? patternFrameNumber(pixels) : -2;
}

// The frame number of pixels read back bottom-up, as textures hold them.
int FrameNumberOf(const uint32_t* bgra, int width, int height)
{
    CVPixelBufferRef pixels;
    CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &pixels);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels->data() + y * pixels->bytesPerRow(), bgra + size_t(height - 1 - y) * width,
                    size_t(width) * 4);
    return patternFrameNumber(pixels);
}

class WebCamTextureGLESTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        ASSERT_FALSE(PatternVideo().empty()) << "ffmpeg could not make the test video";
        ASSERT_TRUE(scene.Open({}));
        gles = &scene.Device();
        if (!TextureIdMapExists())
            CreateTextureIdMap();
        AVCaptureCameraDescription camera;
        camera.localizedName = "Back Camera";
        camera.videoPath = PatternVideo();
        // Filming at the video's own rate.
        camera.frameRateRanges = {{1, 25}};
        AVCaptureDevice::setCameras({camera, camera});
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        AVCaptureDevice::setCameras({});
        AVCaptureDevice::resetAuthorization();
        scene.Close();
        TextureObjectTest::TearDown();
    }
    WebCamTexture* MakeWebCam()
    {
        auto* texture = dynamic_cast<WebCamTexture*>(
            Object::Produce(WebCamTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(texture);
        return texture;
    }

    GLESScene scene;
    ScopedCameraFrameTextures frameTextures;
    GfxDeviceGLES* gles = nullptr;
    VirtualClock clock;
};

TEST_F(WebCamTextureGLESTest, ShowsTheCamerasFramesInOrder)
{
    WebCamTexture* webcam = MakeWebCam();
    webcam->Play();
    ASSERT_TRUE(webcam->IsCaptureActive());
    std::vector<int> shown;
    clock.settle();
    for (int frame = 0; frame < 5; ++frame)
    {
        BaseVideoTexture::UpdateAll();
        EXPECT_TRUE(webcam->DidUpdateThisFrame()) << frame;
        ASSERT_EQ(webcam->GetDataWidth(), 160);
        ASSERT_EQ(webcam->GetDataHeight(), 90);
        // The device binds the frame under the texture's ID.
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(gles->GetNativeTexturePointer(webcam->GetTextureID())));
        ASSERT_EQ(name, GLuint(TextureIdMapFind(webcam->GetTextureID())));
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), name) << frame;
        shown.push_back(FrameNumberOf(name, 160, 90));
        clock.advance(0.04);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));

    // No frame since the last update: nothing new this frame.
    BaseVideoTexture::UpdateAll();
    BaseVideoTexture::UpdateAll();
    EXPECT_FALSE(webcam->DidUpdateThisFrame());

    const uint32_t* first = webcam->GetImageBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FrameNumberOf(first, 160, 90), 5);
    EXPECT_EQ(webcam->GetImageBuffer(), first) << "read once per frame";

    webcam->Pause();
    EXPECT_FALSE(webcam->IsPlaying());
    EXPECT_TRUE(webcam->IsCaptureActive());
    webcam->Stop();
    EXPECT_FALSE(webcam->IsCaptureActive());
}

// A 4 x 2 frame reads back as textures hold rows: its second row first.
TEST_F(WebCamTextureGLESTest, FramesReadBackBottomUp)
{
    AVCaptureCameraDescription camera;
    camera.localizedName = "Live";
    camera.liveFrames = [] { return makeBGRAFrame(4, 2, [](int x, int y) { return uint32_t(10 * y + x + 1); }); };
    AVCaptureDevice::setCameras({camera});
    WebCamTexture* webcam = MakeWebCam();
    webcam->Play();
    ASSERT_TRUE(webcam->IsCaptureActive());
    clock.advance(0.1);
    BaseVideoTexture::UpdateAll();
    ASSERT_TRUE(webcam->DidUpdateThisFrame());
    ASSERT_EQ(webcam->GetDataWidth(), 4);
    ASSERT_EQ(webcam->GetDataHeight(), 2);
    const uint32_t* pixels = webcam->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8), (std::vector<uint32_t>{11, 12, 13, 14, 1, 2, 3, 4}));
    EXPECT_FALSE(webcam->IsVideoVerticallyMirrored());
}

// The requested rate picks the camera's nearest frame-rate range, whose
// fastest rate the camera then films at; a camera without a format to
// choose from films at the requested rate itself.
TEST_F(WebCamTextureGLESTest, TheRequestedRateChoosesHowFastTheCameraFilms)
{
    const struct
    {
        std::vector<AVFrameRateRange> ranges;
        bool hasFormat;
        float requested;
        int framesInASecond;
    } cases[] = {
        {{{1, 30}, {1, 60}}, true, 24, 30},
        {{{1, 30}, {1, 60}}, true, 50, 60},
        {{}, false, 10, 10},
    };
    for (const auto& c : cases)
    {
        int pulled = 0;
        AVCaptureCameraDescription camera;
        camera.localizedName = "Live";
        camera.frameRateRanges = c.ranges;
        camera.hasActiveFormat = c.hasFormat;
        camera.liveFrames = [&pulled]
        {
            ++pulled;
            return makeBGRAFrame(4, 2, [](int, int) { return 0xff000000u; });
        };
        AVCaptureDevice::setCameras({camera});
        WebCamTexture* webcam = MakeWebCam();
        webcam->SetRequestedFPS(c.requested);
        webcam->Play();
        ASSERT_TRUE(webcam->IsCaptureActive()) << c.requested;
        clock.advance(1.0);
        EXPECT_NEAR(pulled, c.framesInASecond, 1) << c.requested;
        webcam->Stop();
    }
}

// With camera access refused the texture plays nothing: no capture is made
// and the camera's video is never opened.
TEST_F(WebCamTextureGLESTest, ADeniedCameraIsNeverOpened)
{
    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    WebCamTexture* webcam = MakeWebCam();
    webcam->Play();
    EXPECT_FALSE(webcam->IsCaptureActive());
    clock.advance(0.2);
    BaseVideoTexture::UpdateAll();
    EXPECT_FALSE(webcam->DidUpdateThisFrame());
    EXPECT_EQ(webcam->GetImageBuffer(), nullptr);
}

TEST_F(WebCamTextureGLESTest, CamerasAreNamedUniquelyAndMissingOnesReported)
{
    AVCaptureCameraDescription camera;
    camera.localizedName = "Cam";
    camera.videoPath = PatternVideo();
    AVCaptureDevice::setCameras({camera, camera, camera});
    const std::vector<WebCamDevice> devices = GetWebCamDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[1].name, "Cam 1");
    EXPECT_EQ(devices[2].name, "Cam 1 2");

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    WebCamTexture* webcam = MakeWebCam();
    webcam->SetDevice("Nothing");
    webcam->Play();
    EXPECT_TRUE(log.Contains("Cannot find webcam device Nothing."));
    EXPECT_TRUE(webcam->IsPlaying());
    EXPECT_FALSE(webcam->IsCaptureActive());
    EXPECT_EQ(webcam->GetVideoRotationAngle(), 0);
    EXPECT_TRUE(log.Contains("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0"));

    AVCaptureDevice::setCameras({});
    WebCamTexture* none = MakeWebCam();
    none->Play();
    EXPECT_TRUE(log.Contains("No available webcams are found."));

    // A script's texture without a device name takes the first camera's, or
    // a name no camera has.
    WebCamTexture* scripted = MakeWebCam();
    SetUpWebCamTextureFromScript(*scripted, "", 640, 480, 30);
    EXPECT_EQ(scripted->GetDevice(), "no camera available.");
    scripted->Play();
    EXPECT_TRUE(log.Contains("Cannot find webcam device no camera available."));
    AVCaptureDevice::setCameras({camera});
    SetUpWebCamTextureFromScript(*scripted, "", 640, 480, 30);
    EXPECT_EQ(scripted->GetDevice(), "Cam");
}

TEST_F(WebCamTextureGLESTest, ScriptCallsAreRegistered)
{
    ASSERT_TRUE(WebCamTextureInternalCallsEntered());
    RegisterAllInternalCalls();
    for (const char* name :
         {"KovexEngine.WebCamTexture::Internal_CreateWebCamTexture", "KovexEngine.WebCamTexture::INTERNAL_CALL_Play",
          "KovexEngine.WebCamTexture::INTERNAL_CALL_Stop", "KovexEngine.WebCamTexture::get_isPlaying",
          "KovexEngine.WebCamTexture::set_deviceName", "KovexEngine.WebCamTexture::set_requestedFPS",
          "KovexEngine.WebCamTexture::set_requestedWidth", "KovexEngine.WebCamTexture::set_requestedHeight",
          "KovexEngine.WebCamTexture::get_didUpdateThisFrame", "KovexEngine.WebCamTexture::get_devices"})
        EXPECT_NE(zarvik_resolve_icall(name), nullptr) << name;
}

// The open descriptors of this process on the camera's video: a running
// capture reads it, a stopped one has let it go.
int OpenDescriptorsOnTheCameraVideo()
{
    const std::filesystem::path video = std::filesystem::canonical(PatternVideo());
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
    {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == video)
            ++count;
    }
    return count;
}

TEST_F(WebCamTextureGLESTest, DestroyingAPlayingTextureStopsItsCapture)
{
    ASSERT_EQ(OpenDescriptorsOnTheCameraVideo(), 0);
    WebCamTexture* webcam = MakeWebCam();
    webcam->Play();
    ASSERT_TRUE(webcam->IsCaptureActive());
    clock.advance(0.2);
    BaseVideoTexture::UpdateAll();
    ASSERT_TRUE(webcam->DidUpdateThisFrame()) << "the capture delivers frames";
    ASSERT_GT(OpenDescriptorsOnTheCameraVideo(), 0) << "a running capture reads its camera";

    made.clear();
    DestroySingleObject(webcam);
    // Frames of a capture left running would now reach a freed record.
    clock.advance(0.2);
    EXPECT_EQ(OpenDescriptorsOnTheCameraVideo(), 0) << "the destroyed texture's capture still reads its camera";
}
}
