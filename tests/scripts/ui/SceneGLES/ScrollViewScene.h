// The fixture of the tests that boot the scroll-view level
// (tests/support/UIScene) with graphics on llvmpipe, the engine's and the
// UI's real assemblies, and drag, flick and scroll its scroll view and
// scrollbar through the engine's input; one boot per program, as the
// player boots once.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/UI/UIRegistration.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/ScrollRectComponents.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/EngineTouch/EngineTouchView.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/UIScene/ScrollViewLevel.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
using Testing::Stored;

void RegisterLevelClasses()
{
    RegisterFirstLevelSceneClasses();
    RegisterUIClasses();
}

constexpr int kScreenWidth = 240, kScreenHeight = 360;
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
};

class ScrollViewSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.emplace("ui-scroll-view-gles");
        ASSERT_FALSE(m_Folder->path().empty());
        const std::string app = m_Folder->path();
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterLevelClasses;
        InitializeObjectModel(hooks);
        EngineDataDescription description;
        PrepareScriptedFirstLevel(description, []() { RegisterUIAssembly(); });
        description.scriptAssemblies = ScrollViewLevel::ScriptAssemblies();
        std::vector<EngineString>& names = GetMonoManagerPtr()->GetAssemblyNames();
        names.clear();
        for (const std::string& name : description.scriptAssemblies)
            names.push_back(EngineString(name.c_str()));
        GetMonoManagerPtr()->AwakeFromLoad(0);
        description.firstLevelScripts = ScrollViewLevel::Objects();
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
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
        m_View = std::make_shared<EngineTouchView>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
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

    void Frame()
    {
        DeliverTouchesForFrame();
        PlayerLoop(false, false, nullptr);
        m_Clock->advance(1.0 / 30.0);
    }

    // The canvases drawn over a cleared target of the screen's size, read
    // back bottom row first.
    std::vector<uint8_t> DrawFrame()
    {
        auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
        if (device == nullptr)
            return {};
        RenderSurfaceHandle colour =
            device->CreateRenderColorSurface(device->CreateTextureID(), kScreenWidth, kScreenHeight, 1, 1, 2, 0, 0);
        RenderSurfaceHandle depth =
            device->CreateRenderDepthSurface(TextureID(), kScreenWidth, kScreenHeight, 1, 2, 2, 0);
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
        std::vector<uint8_t> pixels(size_t(kScreenWidth) * kScreenHeight * 4);
        GfxReadbackImage image{kScreenWidth, kScreenHeight, kScreenWidth * 4, 4, pixels.data()};
        if (!device->ReadbackImage(image, 0, 0, kScreenWidth, kScreenHeight, 0, 0))
            pixels.clear();
        BindBackBuffer(*device);
        device->DestroyRenderSurface(colour);
        device->DestroyRenderSurface(depth);
        return pixels;
    }

    // The screen point at the fractions of the scroll view, in the
    // window's points (top left origin).
    static CGPoint InView(float fx, float fy)
    {
        using ScrollViewLevel::kScrollView;
        return CGPointMake((kScrollView.xMin + (kScrollView.xMax - kScrollView.xMin) * fx) * kScreenWidth,
                           kScreenHeight -
                               (kScrollView.yMin + (kScrollView.yMax - kScrollView.yMin) * fy) * kScreenHeight);
    }

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;
    TestScreen m_Screen;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
};
}
}
