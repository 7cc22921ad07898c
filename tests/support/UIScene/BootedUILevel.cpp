/*
 * Runs a UI level end to end for a test: writes its data folder, boots the player from it, then
 * feeds in touches and reads back pixels. WriteLevel brings the object model up for itself and
 * takes it down again before the boot starts. After that Frame and Tap move the player on, while
 * DrawFrame only redraws the UI, without running the player loop or moving the clock. Areas are
 * fractions of the screen with y pointing up, which At and Middle turn into touch points and pixel
 * positions.
 */
#include "tests/support/UIScene/BootedUILevel.h"

#include <utility>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Platform/iOS/ApplicationBindings.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/Managed/RenderingBindings.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/UI/UIRegistration.h"
#include "platform/foundation/NSUserDefaults.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/EngineTouch/EngineTouchView.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// Registration is handed over as a plain function address, so the choice with or without text
// classes takes two functions.
void RegisterUILevelClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterUIClasses();
}

void RegisterUITextLevelClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterTextClasses();
    RegisterUIClasses();
}
}

BootedUILevelTest::BootedUILevelTest(UILevel level) : m_Level(std::move(level)) {}

bool BootedUILevelTest::WriteLevel(const std::string& dataFolder, std::string& error)
{
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = m_Level.textClasses ? &RegisterUITextLevelClasses : &RegisterUILevelClasses;
    InitializeObjectModel(hooks);
    // The screen's and the rendering's calls known while the level is
    // written, as the player knows them: a behaviour enabled meanwhile (a
    // canvas scaler reading the screen) would otherwise bind its managed
    // call to the "not available" body for the rest of the process.
    RegisterRenderingInternalCalls();
    bool written = false;
    EngineDataDescription description;
    PrepareScriptedFirstLevel(
        description, []() { RegisterUIAssembly(); }, m_Level.scriptAssemblies);
    // A fatal assertion only leaves the function it fires in, so a failure during the preparation
    // has to be asked for here. The object model is cleaned up below in either case.
    if (::testing::Test::HasFatalFailure())
        error = "the managed runtime did not start";
    else
    {
        // Called only now, with the object model up and the managed runtime started, and not when
        // the test is constructed.
        description.firstLevelScripts = m_Level.objects();
        written = WriteEngineDataFolder(dataFolder, description, error);
    }
    CleanupObjectModel();
    return written;
}

void BootedUILevelTest::SetUp()
{
    m_Folder.emplace(m_Level.folderName);
    ASSERT_FALSE(m_Folder->path().empty());
    const std::string app = m_Folder->path();
    NSUserDefaults::resetStandardUserDefaults();
    Thread::SetMainThreadID();
    std::string error;
    ASSERT_TRUE(WriteLevel(app + "/Data", error)) << error;

    m_Clock.emplace();
    // The player's Application calls: the UI asks whether it runs in the
    // editor when it destroys a material of its own.
    ASSERT_TRUE(ApplicationInternalCallsEntered());
    std::string printed;
    ASSERT_TRUE(BootWrittenLevel(app, printed)) << printed;

    SetScreenManager(&m_Screen);
    m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
    m_View = std::make_shared<EngineTouchView>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
    m_Window->addSubview(m_View);
    m_Window->setHidden(false);
}

void BootedUILevelTest::TearDown()
{
    // gtest runs TearDown even after a fatal failure in SetUp, so the view, window and screen may
    // not have been set yet; hence the checks. The clock and the folder are released only after
    // the player is cleaned up.
    if (m_View)
        m_View->removeFromSuperview();
    m_View.reset();
    m_Window.reset();
    if (GetScreenManagerPtr() == &m_Screen)
        SetScreenManager(nullptr);
    EXPECT_TRUE(CleanupBootedPlayer());
    m_Clock.reset();
    m_Folder.reset();
}

void BootedUILevelTest::Frame()
{
    // Touches go in before the loop so that this frame can see them. The clock moves afterwards,
    // so the next frame sees the step of 1/30 s.
    DeliverTouchesForFrame();
    PlayerLoop(false, true, nullptr);
    m_Clock->advance(1.0 / 30.0);
}

void BootedUILevelTest::Tap(CGPoint point)
{
    // The press and the release each get a frame of their own and one more follows: three frames,
    // 0.1 s of clock time.
    auto finger = m_Window->touchDown(point);
    Frame();
    m_Window->touchUp(finger);
    Frame();
    Frame();
}

CGPoint BootedUILevelTest::At(Area area, float fx, float fy) const
{
    // Touch points count y downwards, so the result is flipped: an area from y 0 to 0.5 with fy
    // 0.5 lies a quarter up the screen and becomes three quarters of the height.
    const float x = (area.xMin + (area.xMax - area.xMin) * fx) * float(kScreenWidth);
    const float y = (area.yMin + (area.yMax - area.yMin) * fy) * float(kScreenHeight);
    return CGPointMake(x, float(kScreenHeight) - y);
}

std::vector<uint8_t> BootedUILevelTest::DrawFrame()
{
    // Without a GLES device, or when the readback fails, the result is an empty vector.
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    if (device == nullptr)
        return {};
    RenderSurfaceHandle colour =
        device->CreateRenderColorSurface(device->CreateTextureID(), kScreenWidth, kScreenHeight, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), kScreenWidth, kScreenHeight, 1, 2, 2, 0);
    RenderSurfaceSetup setup;
    setup.color[0] = colour;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubeFace = -1;
    device->BeginFrame();
    CallPlayerLoopHook(kUIBatchUpdateHook);
    CallPlayerLoopHook(kUIBatchSyncHook);
    CallPlayerLoopHook(kUIWillRenderCanvasesHook);
    // Set after the first three hooks, so that the clear and the display hook draw into these
    // surfaces whatever those hooks left bound.
    device->SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(7, black, 1.0f, 0);
    CallPlayerLoopHook(kUIDisplayHook, 0);
    device->FinishAllGeometryJobs();
    device->EndFrame();
    device->FinishRendering();
    device->SetRenderTargets(setup);
    std::vector<uint8_t> pixels(size_t(kScreenWidth) * kScreenHeight * 4);
    GfxReadbackImage image{kScreenWidth, kScreenHeight, kScreenWidth * 4, 4, pixels.data()};
    if (!device->ReadbackImage(image, 0, 0, kScreenWidth, kScreenHeight, 0, 0))
        pixels.clear();
    // Moves the device off the two surfaces before they are destroyed.
    BindBackBuffer(*device);
    device->DestroyRenderSurface(colour);
    device->DestroyRenderSurface(depth);
    return pixels;
}

Rgb BootedUILevelTest::Middle(const std::vector<uint8_t>& pixels, Area area) const
{
    // Needs a full image, not the empty result of a failed DrawFrame. Unlike At, y is not flipped,
    // because the rows are taken bottom first, the way an area counts.
    const int x = int((area.xMin + area.xMax) / 2 * float(kScreenWidth));
    const int y = int((area.yMin + area.yMax) / 2 * float(kScreenHeight));
    const size_t at = (size_t(y) * size_t(kScreenWidth) + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}
}
