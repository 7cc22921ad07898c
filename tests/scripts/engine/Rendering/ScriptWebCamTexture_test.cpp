// A script's WebCamTexture films the AR kit's camera: the kit's generated
// sequence, handed to the media layer's capture device, arrives frame by
// frame as the texture's GL texture on the OpenGL ES device; the texture
// reports each new frame and its pixels (read back from the GL texture)
// change from one frame to the next. The camera list names the kit's camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Audio/ScriptingClasses/AudioScriptingClasses.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Runtime/Textures/WebCamTextureBindings.h"
#include "platform/dispatch/VirtualClock.h"
#include "scripts/engine/WebCamTexture.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/scripts/engine/Rendering/WebCamTestSupport.h"
#include "tests/support/GLESScene/CameraFrameTextures.h"

namespace KovexEngine
{
namespace
{
constexpr int kWidth = 160, kHeight = 120;

class ScriptWebCamTextureTest : public ScriptRenderingTest
{
protected:
    void SetUp() override
    {
        ScriptRenderingTest::SetUp();
        ASSERT_TRUE(WebCamTextureInternalCallsEntered());
        if (!TextureIdMapExists())
            CreateTextureIdMap();
        const std::string error = UseTheKitsCamera(kWidth, kHeight);
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override
    {
        AVCaptureDevice::setCameras({});
        ScriptRenderingTest::TearDown();
    }
    VirtualClock clock;
    ScopedCameraFrameTextures frameTextures;
};

// The camera list is made of the class the audio scripting classes hold,
// the one record of the engine's webcam device class.
TEST_F(ScriptWebCamTextureTest, TheCameraListIsMadeOfTheClassTheAudioScriptingClassesHold)
{
    AudioScriptingClasses& classes = GetAudioScriptingClasses();
    const ScriptingClassPtr deviceClass = classes.webCamDevice;
    ASSERT_NE(deviceClass, nullptr) << "looked up in the engine assembly";
    ZarvikArray* devices = WebCamTexture_get_devices(nullptr, nullptr);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(zarvik_object_get_class(&devices->header), zarvik_array_class_get(deviceClass, 1));

    // None in the record: no list, though the engine assembly has the class.
    classes.webCamDevice = nullptr;
    devices = WebCamTexture_get_devices(nullptr, nullptr);
    classes.webCamDevice = deviceClass;
    EXPECT_EQ(devices, nullptr);
}

TEST_F(ScriptWebCamTextureTest, AScriptsWebCamTextureShowsTheKitsCameraFrameByFrame)
{
    ZarvikArray* devices = WebCamTexture_get_devices(nullptr, nullptr);
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(zarvik_array_length(devices), 1u);
    WebCamDevice device = zarvik::ArrayAt<WebCamDevice>(devices, 0);
    EXPECT_EQ(std::string(ScriptingStringToUTF8(WebCamDevice_get_name(&device, nullptr)).c_str()), "Back Camera");
    EXPECT_FALSE(WebCamDevice_get_isFrontFacing(&device, nullptr));

    auto* texture = New<WebCamTexture>();
    WebCamTexture_ctor(texture, nullptr);
    Keep(texture);
    auto* native = static_cast<::WebCamTexture*>(ScriptingWrapperGetCachedPtr(texture));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetDevice(), "Back Camera") << "no name asked: the first camera";
    EXPECT_FALSE(WebCamTexture_get_isPlaying(texture, nullptr));
    WebCamTexture_Play(texture, nullptr);
    EXPECT_TRUE(WebCamTexture_get_isPlaying(texture, nullptr));

    std::vector<std::vector<uint8_t>> shown;
    clock.settle();
    for (int frame = 0; frame < 4; ++frame)
    {
        BaseVideoTexture::UpdateAll();
        EXPECT_TRUE(WebCamTexture_get_didUpdateThisFrame(texture, nullptr)) << frame;
        ASSERT_EQ(native->GetDataWidth(), kWidth);
        ASSERT_EQ(native->GetDataHeight(), kHeight);
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(gles->GetNativeTexturePointer(native->GetTextureID())));
        ASSERT_NE(name, 0u);
        shown.push_back(TexturePixels(name, kWidth, kHeight));
        ASSERT_FALSE(shown.back().empty()) << frame;
        clock.advance(0.04);
    }
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]) << "frame " << i << " shows the camera moving";
    // The frame of the last step, then none while the clock stands.
    BaseVideoTexture::UpdateAll();
    BaseVideoTexture::UpdateAll();
    EXPECT_FALSE(WebCamTexture_get_didUpdateThisFrame(texture, nullptr)) << "no new frame since the last";

    WebCamTexture_Stop(texture, nullptr);
    EXPECT_FALSE(WebCamTexture_get_isPlaying(texture, nullptr));
    EXPECT_FALSE(native->IsCaptureActive());
}
}
}
