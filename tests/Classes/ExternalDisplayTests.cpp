// A second screen with a camera targeting it, with the device on the main
// thread and on the render thread: the camera stays enabled and takes its
// aspect from that display, whose window, view and surface the query makes
// (engine surfaces over its buffers included); every display presents each
// frame; the player renders cameras in the main display's pass only, so the
// second screen shows the picture of a camera that renders into that
// display's surfaces, and the main display keeps the picture of its own.
#include "tests/Classes/ControllerFixture.h"
#include "Classes/DisplayManager.h"
#include "Classes/GLESContextHooks.h"
#include "Classes/KovexDisplaySurface.h"
#include "Classes/UI/KovexView.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Platform/iOS/DisplayRecords.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "platform/gles/EAGLContext.h"
#include "platform/gles/RGBAImage.h"
#include "platform/quartz/CAEAGLLayer.h"

#include <array>
#include <cstdio>
#include <malloc.h>
#include <memory>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's allocator
#endif

namespace
{
template <class T>
T* Make(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// An active camera clearing to one colour for a display.
struct DisplayCamera
{
    DisplayCamera(int display, const ColorRGBAf& color)
    {
        gameObject = Make<Kovex::GameObject>(Kovex::GameObject::kClassID);
        gameObject->AddComponentInternal(Make<Transform>(Transform::kClassID));
        camera = Make<Camera>(Camera::kClassID);
        gameObject->AddComponentInternal(camera);
        camera->SetClearFlags(kClearSolidColor);
        camera->SetBackgroundColor(color);
        camera->SetTargetDisplay(display);
        camera->AwakeAfterLoad(0);
        gameObject->Activate();
    }
    ~DisplayCamera() { DestroyObjectImmediateChecked(gameObject, true); }
    Kovex::GameObject* gameObject;
    Camera* camera;
};

class ExternalDisplayTest : public ControllerTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        UIScreen::setMainScreenSize({30, 40}, 2);
        ControllerTest::SetUp();
        if (GetParam())
            GetGfxDeviceEnvironment().wantsClientDevice = [] { return true; };
    }
    void TearDown() override
    {
        if (external_)
            UIScreen::disconnectScreen(external_);
        ControllerTest::TearDown();
        GetGfxDeviceEnvironment().wantsClientDevice = nullptr;
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    }
    std::shared_ptr<UIScreen> external_;
};

TEST_P(ExternalDisplayTest, ASecondScreenShowsTheCameraRenderingIntoItAndTheMainScreenKeepsItsOwn)
{
    StartAndShowTheEngine();
    ASSERT_EQ(dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()) != nullptr, GetParam());
    for (int index : {1, 8, -1})
        EXPECT_EQ(KovexGetDisplayRecord(index), nullptr) << index;
    const KovexDisplayRecord* mainRecord = KovexGetDisplayRecord(0);
    ASSERT_NE(mainRecord, nullptr);
    EXPECT_EQ(mainRecord->renderingWidth, 60);
    EXPECT_EQ(mainRecord->renderingHeight, 80);
    {
        DisplayCamera lonely(1, ColorRGBAf(1, 0, 0, 1));
        EXPECT_FALSE(lonely.camera->GetEnabled()) << "no second display to render to";
    }

    external_ = std::make_shared<UIScreen>(CGSize{64, 36}, 1);
    UIScreen::connectScreen(external_);
    DisplayConnection* second = DisplayManager::Instance().display(external_.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->surface(), nullptr) << "nothing is made before the engine asks";

    DisplayCamera mainCamera(0, ColorRGBAf(0, 1, 0, 1));
    DisplayCamera secondCamera(1, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(secondCamera.camera->GetEnabled());
    EXPECT_FLOAT_EQ(secondCamera.camera->GetAspect(), 64.0f / 36.0f) << "sized from the second display";
    EXPECT_FLOAT_EQ(mainCamera.camera->GetAspect(), 60.0f / 80.0f);
    const KovexDisplayRecord* record = KovexGetDisplayRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderingWidth, 64);
    EXPECT_EQ(record->renderingHeight, 36);
    ASSERT_TRUE(second->view());
    const KovexDisplaySurfaceGLES* surface = second->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->engineColorBuffer, nullptr) << "the engine holds surfaces over its buffers";
    EXPECT_EQ(surface->engineColorBuffer->width, 64);
    EXPECT_EQ(surface->engineColorBuffer->height, 36);

    auto mainLayer = std::dynamic_pointer_cast<CAEAGLLayer>(Controller().kovexView()->layer());
    auto secondLayer = std::dynamic_pointer_cast<CAEAGLLayer>(second->view()->layer());
    ASSERT_TRUE(mainLayer && secondLayer);
    GetGfxDevice().FinishRendering();
    const std::uint64_t mainBefore = mainLayer->presentedFrameCount();
    const std::uint64_t secondBefore = secondLayer->presentedFrameCount();
    m_Clock->advance(5.0 / 30.0);
    GetGfxDevice().FinishRendering();
    const std::uint64_t frames = mainLayer->presentedFrameCount() - mainBefore;
    EXPECT_GE(frames, 4u);
    EXPECT_EQ(secondLayer->presentedFrameCount() - secondBefore, frames) << "every display presents each frame";

    const RGBAImage picture = mainLayer->presentedFrame();
    ASSERT_EQ(picture.width, 60);
    ASSERT_EQ(picture.height, 80);
    const std::array<uint8_t, 4> green = {0, 255, 0, 255};
    for (auto [x, y] : {std::pair{0, 0}, {59, 79}, {30, 40}})
        EXPECT_EQ(picture.pixel(x, y), green) << x << "," << y;
    const RGBAImage shown = secondLayer->presentedFrame();
    EXPECT_EQ(shown.width, 64);
    EXPECT_EQ(shown.height, 36);

    // A camera of the main display's pass that renders into the second
    // display's own surfaces puts its picture on that screen; the main
    // display keeps its own.
    DisplayCamera intoSecond(0, ColorRGBAf(0, 0, 1, 1));
    RenderSurfaceHandle colour(surface->engineColorBuffer), depth(surface->engineDepthBuffer);
    intoSecond.camera->SetTargetBuffers(nullptr, 1, &colour, depth, nullptr);
    EXPECT_FLOAT_EQ(intoSecond.camera->GetAspect(), 64.0f / 36.0f);
    m_Clock->advance(3.0 / 30.0);
    GetGfxDevice().FinishRendering();
    const std::array<uint8_t, 4> blue = {0, 0, 255, 255};
    const RGBAImage drawn = secondLayer->presentedFrame();
    ASSERT_EQ(drawn.width, 64);
    for (auto [x, y] : {std::pair{0, 0}, {63, 35}, {32, 18}})
        EXPECT_EQ(drawn.pixel(x, y), blue) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {59, 79}, {30, 40}})
        EXPECT_EQ(mainLayer->presentedFrame().pixel(x, y), green) << x << "," << y;

    // The screen goes while the camera renders into it: the camera lets go.
    UIScreen::disconnectScreen(external_);
    external_.reset();
    EXPECT_NE(intoSecond.camera->GetTargetColorSurface(0).object, colour.object);
    EXPECT_NE(intoSecond.camera->GetTargetDepthSurface().object, depth.object);
    EXPECT_EQ(KovexGetDisplayRecord(1), nullptr);
    EXPECT_EQ(DisplayManager::Instance().displayCount(), 1u);
    m_Clock->advance(2.0 / 30.0);
    GetGfxDevice().FinishRendering();
    EXPECT_EQ(mainLayer->presentedFrame().pixel(30, 40), blue) << "back on the back buffer, after the main camera";
}

// The bytes the process holds allocated now (the sanitizers' allocator
// counts them exactly; elsewhere the C library's arena does).
size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Rounds of what the player lives through while the engine renders: into
// the background and back, and a second screen connected, rendered to and
// taken away. A round leaves nothing behind: the application's windows stay
// the ones it had, and the heap stays where the first rounds left it.
TEST_P(ExternalDisplayTest, LifecycleRoundsWhileRenderingLeaveNothingBehind)
{
    StartAndShowTheEngine();
    DisplayCamera mainCamera(0, ColorRGBAf(0, 1, 0, 1));
    auto round = [&]
    {
        App().deliverWillResignActive();
        App().deliverDidEnterBackground();
        App().deliverWillEnterForeground();
        App().deliverDidBecomeActive();
        m_Clock->advance(1.0 / 30.0);
        auto screen = std::make_shared<UIScreen>(CGSize{64, 36}, 1);
        UIScreen::connectScreen(screen);
        {
            DisplayCamera secondCamera(1, ColorRGBAf(1, 0, 0, 1));
            ASSERT_TRUE(secondCamera.camera->GetEnabled());
            m_Clock->advance(2.0 / 30.0);
            GetGfxDevice().FinishRendering();
        }
        UIScreen::disconnectScreen(screen);
        m_Clock->advance(1.0 / 30.0);
        GetGfxDevice().FinishRendering();
        ScriptTrace().clear(); // the test's own record of the script's messages
    };
    for (int i = 0; i < 10; ++i)
        round();
    const size_t windows = UIApplication::sharedApplication()->windows().size();
    const size_t before = AllocatedBytes();
    for (int i = 0; i < 100; ++i)
        round();
    const size_t after = AllocatedBytes();
    EXPECT_EQ(UIApplication::sharedApplication()->windows().size(), windows);
    const long growth = static_cast<long>(after) - static_cast<long>(before);
    EXPECT_LT(growth, 4 * 1024) << "the heap grew " << growth << " bytes in 100 rounds";
    std::printf("the heap grew %ld bytes in 100 rounds\n", growth);
}

// The screen size the shell sets (the main surface was rebuilt) reaches the
// cameras that follow the screen's aspect; one with an aspect of its own
// keeps it.
TEST_F(ControllerTest, ANewScreenSizeGivesTheCamerasItsAspect)
{
    StartAndShowTheEngine();
    DisplayCamera following(0, ColorRGBAf(0, 1, 0, 1));
    DisplayCamera fixed(0, ColorRGBAf(0, 0, 1, 1));
    fixed.camera->SetAspect(0.5f);
    KovexSetScreenSize(300, 100);
    EXPECT_FLOAT_EQ(following.camera->GetAspect(), 3.0f);
    EXPECT_FLOAT_EQ(fixed.camera->GetAspect(), 0.5f);
}

// The OpenGL ES device's context hook has the cameras made before it
// (here: before the screen's size changed behind them) take the screen's
// aspect again; one with an aspect of its own keeps it.
TEST_F(ControllerTest, TheMasterContextHookGivesTheCamerasTheScreensAspect)
{
    StartAndShowTheEngine();
    DisplayCamera following(0, ColorRGBAf(0, 1, 0, 1));
    DisplayCamera fixed(0, ColorRGBAf(0, 0, 1, 1));
    fixed.camera->SetAspect(0.5f);
    const ScreenStateIPhone kept = GetScreenStateIPhone();
    GetScreenStateIPhone().screenWidth = 300;
    GetScreenStateIPhone().screenHeight = 100;
    ASSERT_NE(following.camera->GetAspect(), 3.0f);
    EXPECT_TRUE(CreateMasterGraphicsContext());
    EXPECT_FLOAT_EQ(following.camera->GetAspect(), 3.0f);
    EXPECT_FLOAT_EQ(fixed.camera->GetAspect(), 0.5f);
    EXPECT_EQ(EAGLContext::currentContext(), KovexGetMainDisplayEAGLContext());
    GetScreenStateIPhone() = kept;
}

INSTANTIATE_TEST_SUITE_P(DeviceThreads, ExternalDisplayTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RenderThread" : "MainThread"; });
} // namespace
