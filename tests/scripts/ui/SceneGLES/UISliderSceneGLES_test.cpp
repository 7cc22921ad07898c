// A first level written by the engine's data writer with a slider
// (tests/support/UIScene), booted by the player as the shell boots it,
// graphics on llvmpipe, the engine's and the UI's real assemblies. On
// start the slider's fill is drawn at its stored value's width; a tap on
// the bar (a touch through the engine's touch input) sets the value of the
// tapped point, worked out by hand from the bar's place on the screen,
// rounded with whole numbers; the value event carries it, the stored
// value follows, the fill's engine anchors and its drawn width show it. A
// drag moves the value with the finger and holds it at the end of the bar
// past it. The handle sits at the value; pressed on, it keeps the grab
// point under the finger. The frame after the drag is the screen ui-slider-dragged.png.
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
#include "Runtime/UI/UIRegistration.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/SliderComponents.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/UIScene/SliderLevel.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
// Hands every touch to the engine's touch input, as the engine view does.
class EngineView : public UIView
{
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }

private:
    static void Forward(const UITouchSet& touches, UIEvent* event) { ProcessTouchEvents(touches, event->allTouches()); }
};

}

namespace KovexEngine::UI
{
namespace
{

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

Kovex::GameObject* Named(const char* name)
{
    dynamic_array<::Object*> found(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassGameObject, found);
    for (::Object* object : found)
        if (std::string(static_cast<Kovex::GameObject*>(object)->GetName()) == name)
            return static_cast<Kovex::GameObject*>(object);
    return nullptr;
}

// The behaviour instance of the class on the level's object of that name.
template <class T>
T* Stored(const char* name)
{
    Kovex::GameObject* object = Named(name);
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&object->GetComponentAtIndex(i)))
            if (auto* instance = reinterpret_cast<ZarvikObject*>(behaviour->GetInstance()))
                if (ZarvikIsInst(instance, T::zarvik_class) != nullptr)
                    return reinterpret_cast<T*>(instance);
    return nullptr;
}

class UISliderSceneGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.emplace("ui-slider-gles");
        ASSERT_FALSE(m_Folder->path().empty());
        const std::string app = m_Folder->path();
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &RegisterLevelClasses;
        InitializeObjectModel(hooks);
        EngineDataDescription description;
        PrepareScriptedFirstLevel(description, []() { RegisterUIAssembly(); });
        description.scriptAssemblies = SliderLevel::ScriptAssemblies();
        std::vector<EngineString>& names = GetMonoManagerPtr()->GetAssemblyNames();
        names.clear();
        for (const std::string& name : description.scriptAssemblies)
            names.push_back(EngineString(name.c_str()));
        GetMonoManagerPtr()->AwakeFromLoad(0);
        description.firstLevelScripts = SliderLevel::Objects();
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
        m_View = std::make_shared<EngineView>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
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
        const int y = int((SliderLevel::kBar.yMin + SliderLevel::kBar.yMax) / 2 * kScreenHeight);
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
        const int y = int((SliderLevel::kBar.yMin + SliderLevel::kBar.yMax) / 2 * kScreenHeight);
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
        using SliderLevel::kBar;
        return (kBar.xMin + (kBar.xMax - kBar.xMin) * fraction) * kScreenWidth;
    }

    // A point of the bar at the fraction along it, at its middle height, in
    // the window's points (top left origin).
    static CGPoint AlongBar(float fraction)
    {
        using SliderLevel::kBar;
        return CGPointMake(BarX(fraction), kScreenHeight - (kBar.yMin + kBar.yMax) / 2 * kScreenHeight);
    }

    static float BarWidth() { return (SliderLevel::kBar.xMax - SliderLevel::kBar.xMin) * kScreenWidth; }

    std::optional<TemporaryFolder> m_Folder;
    std::optional<VirtualClock> m_Clock;
    TestScreen m_Screen;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
};

TEST_F(UISliderSceneGLESTest, ATapOrADragOnTheBarSetsTheValueTheFillShows)
{
    Frame();
    auto* stored = Stored<SliderObject>(SliderLevel::kSliderName);
    ASSERT_NE(stored, nullptr);
    Slider* slider = SliderOf(stored);
    ASSERT_NE(slider, nullptr) << "the level's slider bound to its logic object";
    ASSERT_TRUE(Alive(stored->m_FillRect)) << "its stored fill rect";
    const auto fillAnchorMax = [stored] { return RectTransform_get_anchorMax(stored->m_FillRect, nullptr); };
    const auto fillAnchorMin = [stored] { return RectTransform_get_anchorMin(stored->m_FillRect, nullptr); };
    ASSERT_TRUE(Alive(stored->m_HandleRect)) << "its stored handle rect";
    const auto handleAnchorMin = [stored] { return RectTransform_get_anchorMin(stored->m_HandleRect, nullptr); };
    const auto handleAnchorMax = [stored] { return RectTransform_get_anchorMax(stored->m_HandleRect, nullptr); };

    // Enabled at the stored value: the fill covers a fifth of the bar.
    EXPECT_FLOAT_EQ(slider->value(), SliderLevel::kStartValue);
    EXPECT_FLOAT_EQ(fillAnchorMax().x, 0.2f);
    EXPECT_FLOAT_EQ(fillAnchorMax().y, 1.0f);
    EXPECT_FLOAT_EQ(fillAnchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(handleAnchorMin().x, 0.2f) << "the handle sits at the value";
    EXPECT_FLOAT_EQ(handleAnchorMax().x, 0.2f);
    EXPECT_FLOAT_EQ(handleAnchorMin().y, 0.0f);
    EXPECT_FLOAT_EQ(handleAnchorMax().y, 1.0f);
    const std::vector<uint8_t> start = DrawFrame();
    ASSERT_EQ(start.size(), size_t(kScreenWidth) * kScreenHeight * 4);
    // The handle is drawn over the fill's end.
    EXPECT_NEAR(FillWidthDrawn(start), 0.2f * BarWidth() - SliderLevel::kHandleWidth / 2, 1.5);
    EXPECT_NEAR(HandleCentreDrawn(start), BarX(0.2f), 1.0);

    std::vector<float> raised;
    const uint64_t listening =
        slider->onValueChanged().AddListener([&raised](float value) { raised.push_back(value); });

    // A tap at a fraction of the bar: the value there on 0..10, rounded
    // to the nearest whole number with whole numbers.
    struct Tap
    {
        bool wholeNumbers;
        float fraction;
        float value;
    };
    const Tap taps[] = {
        {false, 0.25f, 2.5f}, {false, 0.9f, 9.0f}, {true, 0.37f, 4.0f}, {true, 0.23f, 2.0f}, {false, 0.05f, 0.5f},
    };
    for (const Tap& tap : taps)
    {
        SCOPED_TRACE(testing::Message() << "whole numbers " << tap.wholeNumbers << ", at " << tap.fraction);
        slider->set_wholeNumbers(tap.wholeNumbers);
        raised.clear();
        auto finger = m_Window->touchDown(AlongBar(tap.fraction));
        Frame();
        m_Window->touchUp(finger);
        Frame();
        EXPECT_NEAR(slider->value(), tap.value, 1e-3);
        if (tap.wholeNumbers)
        {
            EXPECT_EQ(slider->value(), tap.value);
        }
        EXPECT_NEAR(stored->m_Value, tap.value, 1e-3) << "the stored value follows";
        ASSERT_FALSE(raised.empty()) << "the value event raised";
        EXPECT_NEAR(raised.back(), tap.value, 1e-3);
        const float shown = tap.value / SliderLevel::kMaxValue;
        EXPECT_NEAR(fillAnchorMax().x, shown, 1e-4) << "the fill's engine anchor";
        EXPECT_NEAR(handleAnchorMin().x, shown, 1e-4) << "the handle's engine anchors";
        EXPECT_NEAR(handleAnchorMax().x, shown, 1e-4);
        const std::vector<uint8_t> drawn = DrawFrame();
        EXPECT_NEAR(FillWidthDrawn(drawn), shown * BarWidth() - SliderLevel::kHandleWidth / 2, 1.5)
            << "the fill's drawn width";
        EXPECT_NEAR(HandleCentreDrawn(drawn), BarX(shown), 1.0) << "the handle drawn at the value";
    }

    // Pressed on the handle, right of its middle: the value stays, and a
    // drag moves it by the distance dragged, the grab point kept under the
    // finger.
    const float grabbed = slider->value();
    const float grabX = BarX(grabbed / SliderLevel::kMaxValue) + 2;
    const float handleY = AlongBar(0).y;
    auto onHandle = m_Window->touchDown(CGPointMake(grabX, handleY));
    Frame();
    EXPECT_NEAR(slider->value(), grabbed, 1e-3) << "a press on the handle does not jump";
    m_Window->touchMove(onHandle, CGPointMake(grabX + 0.3f * BarWidth(), handleY));
    Frame();
    EXPECT_NEAR(slider->value(), grabbed + 3.0f, 1e-3);
    m_Window->touchUp(onHandle);
    Frame();

    // A drag: pressed at a tenth, the value follows the finger, and past
    // the bar's end holds at the maximum.
    slider->set_wholeNumbers(false);
    auto finger = m_Window->touchDown(AlongBar(0.1f));
    Frame();
    EXPECT_NEAR(slider->value(), 1.0f, 1e-3);
    m_Window->touchMove(finger, AlongBar(0.6f));
    Frame();
    EXPECT_NEAR(slider->value(), 6.0f, 1e-3);
    EXPECT_NEAR(FillWidthDrawn(DrawFrame()), 0.6f * BarWidth() - SliderLevel::kHandleWidth / 2, 1.5);
    m_Window->touchMove(finger, AlongBar(1.08f));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), SliderLevel::kMaxValue);
    EXPECT_FLOAT_EQ(stored->m_Value, SliderLevel::kMaxValue);
    m_Window->touchUp(finger);
    Frame();
    const std::vector<uint8_t> dragged = DrawFrame();
    WriteScreenPNG(dragged, kScreenWidth, kScreenHeight, "ui-slider-dragged.png");
    EXPECT_NEAR(FillWidthDrawn(dragged), BarWidth() - SliderLevel::kHandleWidth / 2, 1.5)
        << "the fill across the whole bar, the handle over its end";
    EXPECT_FLOAT_EQ(fillAnchorMax().x, 1.0f);
    slider->onValueChanged().RemoveListener(listening);
}
}
}
