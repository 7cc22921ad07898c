// The booted canvas-button level the button scene tests share: the level
// (tests/support/UIScene) written by the engine's data writer and booted by
// the player as the shell boots it, graphics on llvmpipe, the engine's and
// the UI's real assemblies, a 240 x 360 screen, and a window whose view
// hands its touches to the engine's touch input, as the engine view does.
// Each test program boots it once: the native canvas keeps the vertex
// declarations of the device that drew it first.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/UI/UIRegistration.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Object.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/support/EngineTouch/EngineTouchView.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/UIScene/CanvasButtonLevel.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace KovexEngine::UI::Testing
{
using CanvasButtonLevel::Area;
using CanvasButtonLevel::Rgb;

inline void RegisterLevelClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterUIClasses();
}

// The runtime with both assemblies, so that the writer binds the level's
// behaviours and writes their stored fields.
inline bool StartScripting()
{
    static const bool registered = []
    {
        RegisterKovexEngineAssembly();
        RegisterUIAssembly();
        return true;
    }();
    (void)registered;
    if (!zarvik_is_initialized())
    {
        const char* argv[] = {""};
        if (!InitializeZarvik("", "", 1, argv))
            return false;
    }
    PublishObjectScripting();
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    names.clear();
    for (const std::string& name : CanvasButtonLevel::ScriptAssemblies())
        names.push_back(EngineString(name.c_str()));
    manager->AwakeFromLoad(0);
    return true;
}

// The headless player has no screen: the test's is 240 x 360 pixels.
inline constexpr int kScreenWidth = 240, kScreenHeight = 360;
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
};

// The level's button's logic object: the Button behaviour on "Button".
inline Button* LoadedButton()
{
    auto* stored = reinterpret_cast<SelectableObject*>(BehaviourOn("Button", ButtonObject::zarvik_class));
    return stored != nullptr ? dynamic_cast<Button*>(SelectableOf(stored)) : nullptr;
}

class UIButtonSceneGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.emplace("ui-button-gles");
        ASSERT_FALSE(m_Folder->path().empty());
        const std::string app = m_Folder->path();
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterLevelClasses;
        InitializeObjectModel(hooks);
        ASSERT_TRUE(StartScripting());
        EngineDataDescription description;
        description.scriptAssemblies = CanvasButtonLevel::ScriptAssemblies();
        description.firstLevelScripts = CanvasButtonLevel::Objects();
        std::string error;
        const bool written = WriteEngineDataFolder(app + "/Data", description, error);
        CleanupObjectModel();
        ASSERT_TRUE(written) << error;

        PreloadManager::SetWaitSleepSeconds(0);
        m_Clock.emplace();
        PlayerInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        const bool started = PlayerInitEngineNoGraphics(app + "/Data/", app) && PlayerInitApplicationGraphics();
        if (started)
            PlayerLoadFirstLevelOrVR();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started) << printed;

        SetScreenManager(&m_Screen);
        m_Width = kScreenWidth;
        m_Height = kScreenHeight;
        // One point a pixel: the view is as large as the screen.
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, m_Width, m_Height));
        m_View = std::make_shared<EngineTouchView>(CGRectMake(0, 0, m_Width, m_Height));
        m_Window->addSubview(m_View);
        m_Window->setHidden(false);
    }
    void TearDown() override
    {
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

    // One frame as the shell runs it: the touches delivered, then the
    // player loop with its drawing (the event system's Update among the
    // behaviours', the canvases placed and batched)
    void Frame()
    {
        DeliverTouchesForFrame();
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(1.0 / 30.0);
    }

    // A finger down and up again on the point, a frame each, and a frame after.
    void Tap(CGPoint point)
    {
        auto finger = m_Window->touchDown(point);
        Frame();
        m_Window->touchUp(finger);
        Frame();
        Frame();
    }

    // The view's point at the area's fraction (fx, fy) from the screen's
    // bottom left.
    CGPoint At(Area area, float fx, float fy) const
    {
        const float x = (area.xMin + (area.xMax - area.xMin) * fx) * float(m_Width);
        const float y = (area.yMin + (area.yMax - area.yMin) * fy) * float(m_Height);
        return CGPointMake(x, float(m_Height) - y);
    }

    // The canvases drawn over a cleared target of the screen's size, read
    // back bottom row first.
    std::vector<uint8_t> DrawFrame()
    {
        auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
        if (device == nullptr)
            return {};
        RenderSurfaceHandle colour =
            device->CreateRenderColorSurface(device->CreateTextureID(), m_Width, m_Height, 1, 1, 2, 0, 0);
        RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(), m_Width, m_Height, 1, 2, 2, 0);
        RenderSurfaceSetup setup;
        setup.color[0] = colour;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.cubeFace = -1;
        device->BeginFrame();
        CallPlayerLoopHook(kUIBatchUpdateHook);
        CallPlayerLoopHook(kUIBatchSyncHook);
        CallPlayerLoopHook(kUIWillRenderCanvasesHook);
        device->SetRenderTargets(setup);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(7, black, 1.0f, 0);
        CallPlayerLoopHook(kUIDisplayHook, 0);
        device->FinishAllGeometryJobs();
        device->EndFrame();
        device->FinishRendering();
        device->SetRenderTargets(setup);
        std::vector<uint8_t> pixels(size_t(m_Width) * m_Height * 4);
        GfxReadbackImage image{m_Width, m_Height, m_Width * 4, 4, pixels.data()};
        if (!device->ReadbackImage(image, 0, 0, m_Width, m_Height, 0, 0))
            pixels.clear();
        BindBackBuffer(*device);
        device->DestroyRenderSurface(colour);
        device->DestroyRenderSurface(depth);
        return pixels;
    }

    // The pixel in the middle of the area.
    Rgb Middle(const std::vector<uint8_t>& pixels, Area area) const
    {
        const int x = int((area.xMin + area.xMax) / 2 * float(m_Width));
        const int y = int((area.yMin + area.yMax) / 2 * float(m_Height));
        const size_t at = (size_t(y) * size_t(m_Width) + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;
    TestScreen m_Screen;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
    int m_Width = 0, m_Height = 0;
};

inline bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Text(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
}
