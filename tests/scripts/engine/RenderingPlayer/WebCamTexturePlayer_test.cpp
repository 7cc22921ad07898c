// A first level whose script behaviour plays a WebCamTexture when it
// starts, booted as the shell boots it with graphics on llvmpipe (OpenGL
// ES): the AR kit's camera (its generated sequence of the target picture,
// handed to the media layer's capture device) arrives frame by frame in the
// player's frames, the script hears each new frame, and the texture's
// pixels, read back from its GL texture, change from one frame to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Runtime/Textures/WebCamTextureBindings.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/WebCamTexture.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Rendering/WebCamTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/GLESScene/CameraFrameTextures.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace KovexEngine
{
namespace
{
constexpr int kWidth = 160, kHeight = 120;

struct CameraWatcher : MonoBehaviour
{
    WebCamTexture* m_Texture;
    static inline ZarvikClass* zarvik_class;
};

CameraWatcher*& Watcher()
{
    static CameraWatcher* watcher = nullptr;
    return watcher;
}

std::vector<bool>& Updates()
{
    static std::vector<bool> updates;
    return updates;
}

void CameraWatcher_ctor(CameraWatcher*, const ZarvikMethod*) {}
void CameraWatcher_Start(CameraWatcher* self, const ZarvikMethod*)
{
    auto* texture = reinterpret_cast<WebCamTexture*>(zarvik_object_new(WebCamTexture::zarvik_class));
    WebCamTexture_ctor(texture, nullptr);
    WebCamTexture_Play(texture, nullptr);
    self->m_Texture = texture;
    Watcher() = self;
}
void CameraWatcher_Update(CameraWatcher* self, const ZarvikMethod*)
{
    if (self->m_Texture != nullptr)
        Updates().push_back(WebCamTexture_get_didUpdateThisFrame(self->m_Texture, nullptr));
}

void RegisterCameraWatcher()
{
    zarvik::ClassDef<CameraWatcher>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "CameraWatcher",
                                    MonoBehaviour::zarvik_class)
        .field("m_Texture", &CameraWatcher::m_Texture, kZarvikFieldPrivate)
        .method<&CameraWatcher_ctor>(".ctor")
        .method<&CameraWatcher_Start>("Start")
        .method<&CameraWatcher_Update>("Update")
        .done();
}

TEST(WebCamTexturePlayerTest, ALevelsScriptPlaysTheKitsCameraAndItsPixelsChangeFrameByFrame)
{
    ASSERT_TRUE(WebCamTextureInternalCallsEntered());
    TemporaryFolder folder("kovex-webcam-level");
    ASSERT_FALSE(folder.path().empty());
    NSUserDefaults::resetStandardUserDefaults();
    Thread::SetMainThreadID();
    {
        InitializeObjectModel(EngineClassListHooks());
        EngineDataDescription description;
        PrepareScriptedFirstLevel(description, &RegisterCameraWatcher);
        description.firstLevelScripts = {{"Watcher", "Game", "CameraWatcher", "Assembly-CSharp.dll"}};
        std::string error;
        const bool written = WriteEngineDataFolder(folder.path() + "/Data", description, error);
        CleanupObjectModel();
        ASSERT_TRUE(written) << error;
    }
    const std::string cameraError = UseTheKitsCamera(kWidth, kHeight);
    ASSERT_TRUE(cameraError.empty()) << cameraError;
    VirtualClock clock;
    std::string printed;
    ASSERT_TRUE(BootWrittenLevel(folder.path(), printed)) << printed;

    // What the shell installs when it picks OpenGL ES: the camera's frames
    // become textures of the device's context.
    ScopedCameraFrameTextures frameTextures;
    std::vector<std::vector<uint8_t>> shown;
    for (int frame = 0; frame < 5; ++frame)
    {
        clock.advance(0.04);
        PlayerLoop(false, true, nullptr);
        ASSERT_NE(Watcher(), nullptr) << "the level's script started";
        auto* native = static_cast<::WebCamTexture*>(ScriptingWrapperGetCachedPtr(Watcher()->m_Texture));
        ASSERT_NE(native, nullptr);
        if (native->GetDataWidth() != kWidth)
            continue; // no frame yet
        const GLuint name =
            GLuint(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(native->GetTextureID())));
        ASSERT_NE(name, 0u);
        shown.push_back(TexturePixels(name, kWidth, kHeight));
        ASSERT_FALSE(shown.back().empty()) << frame;
    }
    ASSERT_GE(shown.size(), 3u) << "the camera's frames reach the texture";
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]) << "frame " << i << " shows the camera moving";
    ASSERT_GE(Updates().size(), 4u);
    int heard = 0;
    for (bool updated : Updates())
        heard += updated ? 1 : 0;
    EXPECT_GE(heard, 3) << "the script hears the new frames";

    WebCamTexture_Stop(Watcher()->m_Texture, nullptr);
    Watcher() = nullptr;
    AVCaptureDevice::setCameras({});
    EXPECT_TRUE(CleanupBootedPlayer());
}
} // namespace
} // namespace KovexEngine
