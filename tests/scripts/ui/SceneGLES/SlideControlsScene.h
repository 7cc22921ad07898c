// The fixture of the tests that boot the slide-controls level
// (tests/support/UIScene) with graphics on llvmpipe, the engine's and the
// UI's real assemblies, and press and drag its controls through the
// engine's touch input; one boot per program, as the player boots once.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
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
#include "Runtime/UI/UIRegistration.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "scripts/ui/SliderComponents.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/EngineTouch/EngineTouchView.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/UIScene/SlideControlsLevel.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{

}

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

class SlideControlsSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.emplace("ui-slide-controls-gles");
        ASSERT_FALSE(m_Folder->path().empty());
        const std::string app = m_Folder->path();
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterLevelClasses;
        InitializeObjectModel(hooks);
        EngineDataDescription description;
        PrepareScriptedFirstLevel(description, []() { RegisterUIAssembly(); });
        description.scriptAssemblies = SlideControlsLevel::ScriptAssemblies();
        std::vector<EngineString>& names = GetMonoManagerPtr()->GetAssemblyNames();
        names.clear();
        for (const std::string& name : description.scriptAssemblies)
            names.push_back(EngineString(name.c_str()));
        GetMonoManagerPtr()->AwakeFromLoad(0);
        description.firstLevelScripts = SlideControlsLevel::Objects();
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

    // The fill colour's pixels along the bar's middle row: the fill's
    // drawn width.
    static int FillWidthDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y = int((SlideControlsLevel::kBar.yMin + SlideControlsLevel::kBar.yMax) / 2 * kScreenHeight);
        int width = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            width += p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 60;
        }
        return width;
    }

    // The middle column of the handle's white pixels along that row; -1
    // for none.
    static float HandleCentreDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y = int((SlideControlsLevel::kBar.yMin + SlideControlsLevel::kBar.yMax) / 2 * kScreenHeight);
        int count = 0, sum = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            if (p[0] > 230 && p[1] > 230 && p[2] > 230)
                ++count, sum += x;
        }
        return count > 0 ? float(sum) / count + 0.5f : -1;
    }

    // The screen x of the point at the fraction along the bar.
    static float BarX(float fraction)
    {
        using SlideControlsLevel::kBar;
        return (kBar.xMin + (kBar.xMax - kBar.xMin) * fraction) * kScreenWidth;
    }

    // A point of the bar at the fraction along it, at its middle height, in
    // the window's points (top left origin).
    static CGPoint AlongBar(float fraction)
    {
        using SlideControlsLevel::kBar;
        return CGPointMake(BarX(fraction), kScreenHeight - (kBar.yMin + kBar.yMax) / 2 * kScreenHeight);
    }

    // The run of the scrollbar handle's light blue pixels along the
    // scrollbar's middle row: first column and count.
    static std::pair<int, int> ScrollHandleDrawn(const std::vector<uint8_t>& pixels)
    {
        const int y =
            int((SlideControlsLevel::kScrollbar.yMin + SlideControlsLevel::kScrollbar.yMax) / 2 * kScreenHeight);
        int first = -1, count = 0;
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kScreenWidth + size_t(x)) * 4];
            if (std::abs(p[0] - 120) < 10 && std::abs(p[1] - 200) < 10 && p[2] > 240)
            {
                first = first < 0 ? x : first;
                ++count;
            }
        }
        return {first, count};
    }

    // A point of the scrollbar at the screen x, at its middle height.
    static CGPoint OnScrollbar(float x)
    {
        using SlideControlsLevel::kScrollbar;
        return CGPointMake(x, kScreenHeight - (kScrollbar.yMin + kScrollbar.yMax) / 2 * kScreenHeight);
    }

    static float BarWidth() { return (SlideControlsLevel::kBar.xMax - SlideControlsLevel::kBar.xMin) * kScreenWidth; }

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;
    TestScreen m_Screen;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
};
}
}
