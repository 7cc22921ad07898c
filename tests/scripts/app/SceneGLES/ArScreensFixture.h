// The AR scene's level booted by the player with graphics on llvmpipe
// (OpenGL ES), the scene's real assembly, its written pictures and the
// device's AR kit, on a phone's screen of 750 x 1334 pixels: fingers on a
// window reach the engine as touches, as the engine view hands them over,
// the back key as the shell sets it, and the screen is drawn and read back.
// One start of the player per process: each test program holds one test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/ApplicationBindings.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "platform/ar/Session.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/app/ArSceneState.h"
#include "scripts/app/ArScreens.h"
#include "scripts/app/TapInput.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/app/SceneGLES/ArCameraDrawing.h"
#include "tests/scripts/app/SceneGLES/ArLevelFolder.h"
#include "tests/scripts/app/ScriptedVideoPlugin.h"
#include "tests/support/EngineTouch/EngineTouchView.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace AppScripts::Testing
{
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kBackKey = 27;
// The device's screen: 375 x 667 points at two pixels a point.
constexpr int kScreenWidth = 750, kScreenHeight = 1334;
constexpr float kPixelsPerPoint = 2.0f;

class PhoneScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
    float GetDPI() const override { return 326.0f; }
};

struct Rgb
{
    int r, g, b;
};

class ArScreensGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.emplace("ar-screens-gles");
        ASSERT_FALSE(m_Folder->path().empty());
        const std::string app = m_Folder->path();
        std::string error;
        const std::string dataSet = PrepareArSceneFiles(app, error);
        ASSERT_FALSE(dataSet.empty()) << error;

        // The screenshot asks the application for its persistent data path.
        ASSERT_TRUE(ApplicationInternalCallsEntered());
        ASSERT_TRUE(WriteArSceneLevel(app, dataSet, true, error)) << error;

        SetScreenManagerMaker([]() -> ScreenManager* { return new PhoneScreen(); });
        m_Clock.emplace();
        std::string printed;
        ASSERT_TRUE(BootWrittenLevel(app, printed)) << printed;

        m_Width = GetScreenManager().GetWidth();
        m_Height = GetScreenManager().GetHeight();
        ASSERT_GT(m_Width, 0);
        ASSERT_GT(m_Height, 0);
        // A window of the screen's size in points.
        const float width = m_Width / kPixelsPerPoint, height = m_Height / kPixelsPerPoint;
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, width, height));
        m_View = std::make_shared<EngineTouchView>(CGRectMake(0, 0, width, height));
        m_Window->addSubview(m_View);
        m_Window->setHidden(false);
    }
    void TearDown() override
    {

        SetBackKey(false);
        if (m_View != nullptr)
            m_View->removeFromSuperview();
        m_View.reset();
        m_Window.reset();
        EXPECT_TRUE(CleanupBootedPlayer());
        SetScreenManagerMaker(nullptr);
        TapInput::Reset();
        ar::sharedSession().deinitialize();
        unsetenv("VELORA_AR_CAMERA");
        m_Clock.reset();
        m_Folder.reset();
    }

    // The key as the shell sets it.
    static void SetBackKey(bool held)
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetKeyState(kBackKey, held);
    }
    void Frame()
    {
        DeliverTouchesForFrame();
        PlayerLoop(false, true, nullptr);
        m_Clock->advance(kFrameSeconds);
    }
    void Frames(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrameSeconds)
            Frame();
    }
    // A finger down for a frame and up at (x, y) pixels from the top left,
    // then the frames until a single tap is due (half a second).
    void Tap(float x, float y)
    {
        auto finger = m_Window->touchDown(CGPointMake(x / kPixelsPerPoint, y / kPixelsPerPoint));
        Frame();

        m_Window->touchUp(finger);
        Frame();
        Frames(0.7f);
    }
    void Back()
    {
        SetBackKey(true);
        Frame();
        SetBackKey(false);
        // The key fires at most once a second while held: the next press
        // comes after that.
        Frames(1.1f);
    }

    // The cameras and the GUI drawn into a target of the screen's size,
    // read back bottom row first; empty when they could not draw.
    std::vector<uint8_t> DrawScreen()
    {
        return DrawArCamera(m_Width, m_Height,
                            []
                            {
                                GfxDevice& device = *GetRealGfxDevice();
                                const bool srgb = device.GetSRGBWrite();
                                device.SetSRGBWrite(false);
                                CallPlayerLoopHook(kUIDisplayHook, 0);
                                CallPlayerLoopHook(kIMGUIRedrawHook, 0);
                                device.SetSRGBWrite(srgb);
                            });
    }
    Rgb At(const std::vector<uint8_t>& pixels, int x, int yFromTop) const
    {
        const int px = std::clamp(x, 0, m_Width - 1), py = std::clamp(yFromTop, 0, m_Height - 1);
        const uint8_t* p = &pixels[(size_t(m_Height - 1 - py) * size_t(m_Width) + size_t(px)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    static bool Near(const Rgb& a, const Rgb& b, int tolerance = 10)
    {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // Pixels of the row band (design units y .. y + h, full width) that
    // differ from the band's fill by more than a third in brightness: text.
    int TextPixels(const std::vector<uint8_t>& pixels, float designY, float designHeight, const Rgb& fill) const
    {
        const float scale = m_Width / 800.0f;
        int count = 0;
        for (int y = int(designY * scale) + 2; y < int((designY + designHeight) * scale) - 3; ++y)
            for (int x = 0; x < m_Width / 2; ++x)
            {
                const Rgb p = At(pixels, x, y);
                count += std::abs((p.r + p.g + p.b) - (fill.r + fill.g + fill.b)) > 255;
            }
        return count;
    }
    // From the splash through the about page's start button to the camera
    // view.
    void OpenCameraView()
    {
        for (int frame = 0; frame < 240 && ArScreenManager::screenState != ScreenState::About; ++frame)
            Frame();
        const float s = std::min(m_Width, m_Height) / 480.0f;
        Tap(m_Width / 2.0f, m_Height - 10 * s - 24 * s);
    }
    // The middle of the controller's button i (0 zoom in, 1 zoom out, 2
    // screenshot, 3 skip, 4 back) in the row along the top, in pixels from
    // the top left.
    std::pair<float, float> ControllerButton(int i) const
    {
        return {(0.005f + 0.2f * i + 0.095f) * m_Width, 0.0325f * m_Height};
    }
    // The drawn screen written as the PNG file name, its pixels opaque.
    void WriteOpaqueScreen(std::vector<uint8_t> pixels, const std::string& name) const
    {
        for (size_t p = 3; p < pixels.size(); p += 4)
            pixels[p] = 255;
        WriteScreenPNG(pixels, m_Width, m_Height, name);
    }
    // Design units to pixels of the screen.
    float Design(float units) const { return units * m_Width / 800.0f; }

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
    int m_Width = 0, m_Height = 0;
};

// The pictures' colours (as the data writer paints them).
inline const Rgb kPink{226, 64, 118};
inline const Rgb kTitleRow{250, 210, 224};
inline const Rgb kRow{238, 240, 244};
inline const Rgb kMenuBackground{28, 30, 40};
inline const Rgb kOn{64, 180, 96};
}
