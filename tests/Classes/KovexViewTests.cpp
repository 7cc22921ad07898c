// The engine view: its layer class, the surface size and content
// orientation it reports, when it asks for a new surface, and where its
// touches go; then, in a launched engine, the main display's surface it
// builds and turns with an orientation request.
#include "tests/Classes/ControllerFixture.h"

#include "Classes/DisplayManager.h"
#include "Classes/UI/KovexView.h"
#include "Classes/UI/KovexViewControllers.h"
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/gles/EAGLContext.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "platform/quartz/CAMetalLayer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/KovexStartup.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIImage.h"

#include <array>
#include <filesystem>

namespace
{
// Views built on their own are checked first against the global screen state, then a launched
// engine is driven one repaint at a time and its surfaces, presented frames and cameras are read
// back. The rendering API, the screen state and the display manager are shared between views, so
// the first fixture resets them around its tests. The engine tests follow one path: start the
// engine, make a request through the screen manager, a display connection or the device, repaint,
// then look, because requests take effect in a tick. Tests that replace a global, such as the
// camera step or the system version flag, put it back in their last steps.
class LayoutFollower final : public UIView, public KovexViewLayoutFollower
{
public:
    void onKovexUpdateViewLayout() override { ++updates; }
    // Counts layout callbacks, so that one call per layout pass can be told from none or several.
    int updates = 0;
};

class RecordingResponder final : public UIView
{
public:
    void touchesBegan(const UITouchSet&, UIEvent*) override { ++touches; }
    void touchesEnded(const UITouchSet&, UIEvent*) override { ++touches; }
    // Both phases share one counter, which is enough because the test expects that neither reaches
    // this view.
    int touches = 0;
};

// Needs no running engine: the views are made directly, and their effects are read from the screen
// state and the display manager.
class KovexViewTest : public ::testing::Test
{
protected:
    void SetUp() override { GetScreenStateIPhone() = ScreenStateIPhone(); }
    void TearDown() override
    {
        // The chosen API is class-wide and decides the layer of views made later, so a test that
        // left Metal selected would change the views of the next one.
        KovexRenderingView::InitializeForAPI(0);
        GetScreenStateIPhone() = ScreenStateIPhone();
        // The layout test reaches the display manager without an engine, so what that leaves
        // behind is dropped as well.
        DisplayManager::Reset();
    }
};

TEST_F(KovexViewTest, TheLayerClassFollowsTheRenderingAPI)
{
    for (int api : {apiOpenGLES2, apiOpenGLES3})
    {
        // The choice has to come before the constructor runs, because the view has its layer from
        // then on.
        KovexRenderingView::InitializeForAPI(api);
        EXPECT_TRUE(std::dynamic_pointer_cast<CAEAGLLayer>(KovexView({{0, 0}, {10, 10}}).layer())) << api;
    }
    // API 0 stands for neither OpenGL ES nor Metal, so both casts must fail and the view keeps an
    // ordinary layer.
    KovexRenderingView::InitializeForAPI(0);
    const KovexView plain({{0, 0}, {10, 10}});
    EXPECT_FALSE(std::dynamic_pointer_cast<CAEAGLLayer>(plain.layer()));
    EXPECT_FALSE(std::dynamic_pointer_cast<CAMetalLayer>(plain.layer()));

    // Metal: the drawable follows layout at the view's scale, unrounded,
    // and stays readable for screenshots.
    KovexRenderingView::InitializeForAPI(apiMetal);
    // Starts at 100 x 100, so the size checked further down can come only from the layout pass and
    // not from construction.
    auto view = std::make_shared<KovexView>(CGRect{{0, 0}, {100, 100}}, 2.0f);
    auto metal = std::dynamic_pointer_cast<CAMetalLayer>(view->layer());
    ASSERT_TRUE(metal);
    EXPECT_FALSE(metal->framebufferOnly());
    // New bounds leave the layout pending and the next call runs it: 320 x 568 points at scale 2
    // become a 640 x 1136 drawable, and the screen state must carry the same numbers.
    view->setBounds({{0, 0}, {320, 568}});
    view->layoutIfNeeded();
    EXPECT_EQ(metal->drawableSize(), (CGSize{640, 1136}));
    EXPECT_EQ(GetScreenStateIPhone().surfaceWidth, 640);
    EXPECT_EQ(GetScreenStateIPhone().surfaceHeight, 1136);
}

TEST_F(KovexViewTest, LayoutReportsThePixelSizeAndMarksASizeChange)
{
    auto view = std::make_shared<KovexView>(CGRect{{0, 0}, {375, 667}}, 2.0f);
    EXPECT_TRUE(view->isMultipleTouchEnabled());
    EXPECT_TRUE(view->isExclusiveTouch());
    EXPECT_TRUE(view->isAccessibilityElement());
    EXPECT_EQ(view->accessibilityTraits(), UIAccessibilityTraitAllowsDirectInteraction);
    EXPECT_EQ(GetScreenStateIPhone().surfaceWidth, 750) << "reported as it is made";
    auto follower = std::make_shared<LayoutFollower>();
    view->addSubview(follower);

    // The bounds are those the view was made with, so the surface flag stays down; the subview is
    // told all the same, since it follows layout passes and not size changes.
    view->layoutSubviews();
    EXPECT_FALSE(view->needsSurfaceRecreation()) << "same bounds";
    EXPECT_EQ(follower->updates, 1);

    // A landscape size while the content is portrait: the engine settles
    // on landscape and the view keeps what it answered.
    view->willRotateToOrientationFromOrientation(1, 0);
    // The half point shows that the scale is applied before any rounding: 667.5 x 2 = 1335 pixels,
    // while points rounded first would give 1334 or 1336.
    view->setBounds({{0, 0}, {667.5, 375}});
    view->layoutSubviews();
    EXPECT_TRUE(view->needsSurfaceRecreation());
    EXPECT_EQ(GetScreenStateIPhone().surfaceWidth, 1335);
    EXPECT_EQ(GetScreenStateIPhone().surfaceHeight, 750);
    // The rotation call above left the content at 1, so the 3 comes from the layout, which found a
    // surface wider than it is tall.
    EXPECT_EQ(view->contentOrientation(), 3);
    EXPECT_EQ(follower->updates, 2);

    // Without graphics a rebuild only lowers the flag.
    view->didRotate();
    EXPECT_FALSE(view->needsSurfaceRecreation());
    // The rebuild must not create a surface as a side effect while no graphics are running.
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surface(), nullptr);
}

TEST_F(KovexViewTest, RotationTurnsTheContentOrientationWithTheInterface)
{
    struct Case
    {
        // The content orientation before the turn, the interface's new and old orientations, and
        // the content orientation expected afterwards.
        int current, to, from, after;
    };
    // With a from of 0 the target is taken as it is; otherwise the turn between from and to is
    // applied to current. In {3, 2, 1, 4} the interface goes from 1 to 2, a half turn, and a half
    // turn of 3 gives 4, although the interface itself ends at 2.
    const Case cases[] = {
        {0, 5, 0, 1}, // not given: the clamped target
        {2, 3, 0, 3}, //
        {3, 2, 1, 4}, // a half turn of a forced landscape
        {1, 3, 1, 3}, // a quarter turn
        {4, 1, 3, 2}, // a quarter back
        {1, 6, 5, 1}, // both above 4: portrait to portrait, no turn
    };
    for (const Case& c : cases)
    {
        KovexView view({{0, 0}, {10, 10}});
        // Brings the new view to the row's starting orientation. A from of 0 means there is no
        // turn to apply, so this call sets the value and the next one is the turn under test.
        view.willRotateToOrientationFromOrientation(c.current, 0);
        view.willRotateToOrientationFromOrientation(c.to, c.from);
        EXPECT_EQ(view.contentOrientation(), c.after) << c.current << ": " << c.from << " -> " << c.to;
    }
}

TEST_F(KovexViewTest, TouchesStopAtTheView)
{
    auto window = std::make_shared<UIWindow>(CGRect{{0, 0}, {375, 667}});
    auto parent = std::make_shared<RecordingResponder>();
    parent->setFrame({{0, 0}, {375, 667}});
    // Same area as the parent that records, which makes that parent the next responder for any
    // touch the view passes on.
    auto view = std::make_shared<KovexView>(CGRect{{0, 0}, {375, 667}}, 2.0f);
    parent->addSubview(view);
    window->addSubview(parent);
    window->makeKeyAndVisible();

    window->tap({100, 100});
    // A press that ends in a cancel, beside the complete tap above, so both ways for a touch to
    // end are exercised.
    auto touch = window->touchDown({10, 10});
    window->touchCancel(touch);
    EXPECT_EQ(parent->touches, 0) << "the view hands touches to the engine, not on up the chain";
}

using EngineViewTest = ControllerTest;

// What the cameras would draw: the back buffer cleared to one colour.
std::array<float, 4> g_FrameColor{};
// Installed by address in place of the camera step, so the colour reaches it through the global
// and not as an argument. The int belongs to the step's signature and is not used.
void ClearToFrameColor(int)
{
    GetGfxDevice().Clear(1, g_FrameColor.data(), 1.0f, 0);
}

// Adding 0.5 before the cast, which cuts off the fraction, rounds to the nearest byte: 0.5 gives
// 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. Channels have to lie between 0 and 1,
// because converting a float that does not fit the byte is undefined.
std::array<std::uint8_t, 4> Bytes(const std::array<float, 4>& color)
{
    std::array<std::uint8_t, 4> bytes{};
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(color[i] * 255.0f + 0.5f);
    return bytes;
}

TEST_F(EngineViewTest, TheEngineViewHostsTheMainSurfaceAndTurnsItWithARequest)
{
    // Held for the whole test: the checks below compare addresses, so the root view, the root
    // controller's view and the main display's view must be this one object, before and after the
    // turn.
    KovexView& view = *Controller().kovexView();
    EXPECT_EQ(Controller().rootView().get(), &view);
    EXPECT_EQ(Controller().rootViewController()->view().get(), &view);
    EXPECT_EQ(KovexGetMainWindow(), Controller().window());
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->view().get(), &view);
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surface(), nullptr) << "no graphics before startKovex";

    StartAndShowTheEngine();
    EXPECT_EQ(view.window(), Controller().window());
    // Fetched once and read again after the turn, so the rebuild has to update this surface in
    // place and not replace it with another object.
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->allowScreenshot, 1);
    // Framebuffer 0 is the default one in OpenGL ES, so any other name shows that the surface has
    // created its own.
    EXPECT_NE(surface->systemFB, 0u);
    // The 375 x 667 point screen at scale 2 gives 750 x 1334 pixels, and as no lower resolution
    // has been asked for, the target size equals the system size.
    EXPECT_EQ(surface->systemW, 750u);
    EXPECT_EQ(surface->systemH, 1334u);
    EXPECT_EQ(surface->targetW, 750u);
    EXPECT_EQ(surface->targetH, 1334u);
    // Contexts in one sharegroup see the same textures and renderbuffers, so what is created in
    // one can be drawn or presented from the other.
    EXPECT_EQ(surface->context->sharegroup(), KovexGetMainEAGLContext()->sharegroup());

    // A script asks for landscape: the next tick switches to the fixed
    // controller, the interface and the engine view turn, and the surface
    // is rebuilt for the turned drawable.
    GetScreenManager().RequestOrientation(3);
    Controller().repaint();
    EXPECT_TRUE(std::dynamic_pointer_cast<KovexLandscapeRightOnlyViewController>(Controller().rootViewController()));
    EXPECT_EQ(Controller().interfaceOrientation(), 3);
    EXPECT_EQ(App().statusBarOrientation(), 3);
    EXPECT_EQ(view.bounds().size, (CGSize{667, 375}));
    EXPECT_EQ(view.contentOrientation(), 3);
    // The flag is down again because the rebuild ran inside the same repaint; that is why the
    // swapped sizes, 1334 x 750, can be read without another tick.
    EXPECT_FALSE(view.needsSurfaceRecreation());
    EXPECT_EQ(surface->systemW, 1334u);
    EXPECT_EQ(surface->systemH, 750u);
    EXPECT_EQ(surface->targetW, 1334u);
    EXPECT_EQ(surface->targetH, 750u);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), 3);

    // The same request again changes nothing.
    Controller().repaint();
    // The orientation has already been reached, so this tick must neither turn the surface back to
    // 750 nor swap its sides a second time.
    EXPECT_EQ(surface->systemW, 1334u);
}

// The device renders into the main display's buffers and presents through
// the shell: the screen shows the frame at the drawable's size, also when
// the engine renders a smaller target, and a screenshot reads the frame.
TEST_F(EngineViewTest, TheScreenShowsTheFrameTheDeviceRendered)
{
    StartAndShowTheEngine();
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->engineColorBuffer, nullptr);
    auto* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->MainContext(), surface->context) << "the device renders with the display's context";
    // Before any smaller size is requested, the engine's back buffer is as wide as the drawable.
    EXPECT_EQ(GetGfxDevice().GetBackBufferColorSurface().object->width, 750);
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(Controller().kovexView()->layer());
    ASSERT_TRUE(layer);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    // The loop's steps are global: with the clear left in place, frames in later tests would show
    // one flat colour instead of their own drawing.
    const auto kept = steps.renderCameras;
    steps.renderCameras = &ClearToFrameColor;

    struct Case
    {
        int requestedWidth, requestedHeight; // 0: the drawable's size
        std::array<float, 4> color;
        unsigned targetW, targetH;
    };
    // The rows run in order on one engine. The third shows that a return to full size drops the
    // separate target the second one made, and each row has its own colour, so a frame left over
    // from the row before cannot pass.
    const Case cases[] = {
        {0, 0, {1, 0, 0, 1}, 750, 1334},
        {375, 667, {0, 1, 0, 1}, 375, 667},   // copied up into the drawable
        {750, 1334, {0, 0, 1, 1}, 750, 1334}, // and back
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requestedWidth);
        GetScreenManager().RequestResolution(c.requestedWidth, c.requestedHeight, 1, 60);
        g_FrameColor = c.color;
        // Read before the tick, so that the check below can demand exactly one present for one
        // repaint.
        const std::uint64_t presented = layer->presentedFrameCount();
        Controller().repaint();
        EXPECT_EQ(surface->targetW, c.targetW);
        EXPECT_EQ(surface->targetH, c.targetH);
        // A separate colour target exists only while the engine renders at another size than the
        // drawable. For 375 x 667 its name must be nonzero; at 750 x 1334 it must be 0, since
        // there is nothing to scale.
        EXPECT_EQ(surface->targetColorRT != 0, c.targetW != 750u);
        EXPECT_EQ(layer->presentedFrameCount(), presented + 1);
        const RGBAImage frame = layer->presentedFrame();
        ASSERT_EQ(frame.width, 750);
        ASSERT_EQ(frame.height, 1334);
        // Four corners and the centre: a copy that filled only a 375 x 667 part of the drawable
        // would leave some of these points in another colour.
        for (auto [x, y] : {std::pair{0, 0}, {749, 0}, {375, 667}, {0, 1333}, {749, 1333}})
            EXPECT_EQ(frame.pixel(x, y), Bytes(c.color)) << x << "," << y;
        // The drawn window shows it too.
        ASSERT_TRUE(layer->contents());
        // Green alone is enough here, as it runs 0, 255, 0 over the rows and so differs from the
        // row before each time.
        EXPECT_EQ(layer->contents()->pixelAt(10, 10).green, Bytes(c.color)[1]);
    }

    const std::filesystem::path shot = std::filesystem::path(m_App.path()) / "shot.png";
    // This only queues the capture. The repaint below serves it, so the colour set after this line
    // is the one expected in the file.
    RequestScreenCapture(shot.string(), 1);
    g_FrameColor = {1, 1, 0, 1};
    Controller().repaint();
    // The image may be loaded only after this wait, since the end of the repaint does not promise
    // that the file is complete.
    WaitForScreenCaptureSave();
    auto image = UIImage::imageWithContentsOfFile(shot.string());
    ASSERT_TRUE(image) << "the screenshot was written";
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    // Yellow is used by none of the rows above, so red and green at 255 with blue at 0 can come
    // only from the captured frame.
    const UIImagePixel pixel = image->pixelAt(100, 100);
    EXPECT_EQ(pixel.red, 255);
    EXPECT_EQ(pixel.green, 255);
    EXPECT_EQ(pixel.blue, 0);
    steps.renderCameras = kept;
}

// Puts both notifications into one list, so their order can be compared as well as their number.
class RecordingListener final : public KovexViewControllerListener
{
public:
    void interfaceWillChangeOrientation(const NSNotification& n) override { names.push_back(n.name); }
    void interfaceDidChangeOrientation(const NSNotification& n) override { names.push_back(n.name); }
    std::vector<std::string> names;
};

// Auto-rotation turns the interface, the view and its surface to the
// device; a fixed request for the orientation shown then still installs
// the fixed controller.
TEST_F(EngineViewTest, AutoRotationFollowsTheDeviceAndAFixedRequestTakesOver)
{
    StartAndShowTheEngine();
    auto listener = std::make_shared<RecordingListener>();
    // Registered after the start, so notifications from the launch itself cannot enter the list.
    KovexRegisterViewControllerListener(listener);
    for (int bit = 1; bit <= 8; bit <<= 1)
        GetScreenManager().SetAllowedOrientation(bit, true);
    // The device is turned before auto-rotation is requested, so a single repaint has to install
    // the rotating controller and also turn to where the device already is.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    // UIKit names the two landscapes from opposite sides: a device turned landscape left shows a
    // landscape right interface. The expected number therefore comes from the conversion and not
    // from the device value.
    const int turned = static_cast<int>(UIInterfaceOrientationForDeviceOrientation(UIDeviceOrientationLandscapeLeft));
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(Controller().kovexView()->layer());
    const std::uint64_t presented = layer->presentedFrameCount();

    GetScreenManager().RequestOrientation(5);
    Controller().repaint();
    EXPECT_TRUE(std::dynamic_pointer_cast<KovexDefaultViewController>(Controller().rootViewController()));
    EXPECT_EQ(App().statusBarOrientation(), turned);
    EXPECT_EQ(Controller().interfaceOrientation(), turned);
    EXPECT_EQ(Controller().kovexView()->contentOrientation(), turned);
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    EXPECT_EQ(surface->systemW, 1334u);
    EXPECT_EQ(surface->systemH, 750u);
    // At least one frame must be presented after the request, or the layer would still hold the
    // portrait one.
    EXPECT_GT(layer->presentedFrameCount(), presented);
    EXPECT_EQ(layer->presentedFrame().width, 1334) << "the screen shows the turned frame";
    // The whole list is compared: one notice before the change and one after it, with no repeats.
    EXPECT_EQ(listener->names,
              (std::vector<std::string>{kKovexInterfaceWillChangeOrientation, kKovexInterfaceDidChangeOrientation}));

    // The interface already has this orientation, so the type of the root controller is what shows
    // that the request was served, while the drawable stays 1334 wide.
    GetScreenManager().RequestOrientation(turned);
    Controller().repaint();
    auto fixed = std::dynamic_pointer_cast<KovexFixedOrientationViewController>(Controller().rootViewController());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->orientation(), turned);
    EXPECT_EQ(surface->systemW, 1334u);

    KovexUnregisterViewControllerListener(listener.get());
    // The current device is shared by the tests, so its turned state must not reach the next one.
    UIDevice::currentDevice()->reset();
}

// From system 8 on the turn arrives as a transition: the interface, the
// view and its surface follow the device as before, and the two
// orientation notifications are not posted.
TEST_F(EngineViewTest, FromSystem8TheTurnIsATransitionWithoutTheOrientationNotifications)
{
    const bool kept = iosVersionAtLeast80;
    // Set before the start, so that the launch and every repaint in this test run under the same
    // version.
    iosVersionAtLeast80 = true;
    StartAndShowTheEngine();
    auto listener = std::make_shared<RecordingListener>();
    KovexRegisterViewControllerListener(listener);
    for (int bit = 1; bit <= 8; bit <<= 1)
        GetScreenManager().SetAllowedOrientation(bit, true);
    GetScreenManager().RequestOrientation(5);
    Controller().repaint();
    ASSERT_TRUE(std::dynamic_pointer_cast<KovexDefaultViewController>(Controller().rootViewController()));

    // The device turns only after auto-rotation is in place, the reverse of the test before, so
    // the second repaint has nothing but this turn to react to.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    Controller().repaint();
    const int turned = static_cast<int>(UIInterfaceOrientationForDeviceOrientation(UIDeviceOrientationLandscapeLeft));
    EXPECT_EQ(App().statusBarOrientation(), turned);
    EXPECT_EQ(Controller().interfaceOrientation(), turned);
    EXPECT_EQ(Controller().kovexView()->contentOrientation(), turned);
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surfaceGLES()->systemW, 1334u);
    // The message is evaluated only when the check fails, that is, when the list has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(listener->names.empty()) << listener->names.front();

    KovexUnregisterViewControllerListener(listener.get());
    UIDevice::currentDevice()->reset();
    iosVersionAtLeast80 = kept;
}

// Works on a bare view without an engine. A quarter turn swaps the sides and a half turn keeps
// them, counted from the orientation the view has now: 320 x 480 becomes 480 x 320 at 3, and going
// on from 3 to 2 is another quarter, which swaps them back.
TEST(OrientView, TheOldSizeIsCarriedIntoTheNewOrientation)
{
    const bool kept = iosVersionAtLeast80;
    iosVersionAtLeast80 = true;
    KovexPortraitOnlyViewController portrait;
    UIView view({{0, 0}, {320, 480}});
    OrientView(portrait, &view, 3);
    EXPECT_EQ(view.transform(), TransformForOrientation(3));
    // Sides that pass through a rotation can carry a tiny rounding error, so they are compared
    // with a tolerance.
    EXPECT_NEAR(view.bounds().size.width, 480, 1e-9);
    EXPECT_NEAR(view.bounds().size.height, 320, 1e-9);
    OrientView(portrait, &view, 2); // from the quarter turn to a half turn: swapped back
    EXPECT_NEAR(view.bounds().size.width, 320, 1e-9);
    EXPECT_NEAR(view.bounds().size.height, 480, 1e-9);
    // There is no result to compare for a null view; the call just has to return.
    OrientView(portrait, nullptr, 3);
    iosVersionAtLeast80 = kept;
}

// An external screen gets its window, view and surface when the engine
// first asks for its resolution, and goes with its connection; a requested
// rendering resolution waits for the next present.
TEST_F(EngineViewTest, DisplaysFollowTheScreensAndTheEnginesQueries)
{
    StartAndShowTheEngine();
    DisplayManager& displays = DisplayManager::Instance();
    EXPECT_EQ(KovexDisplayCount(), 1);
    // Scale 1 makes points and pixels equal, so 640 x 360 is expected as the screen size, the
    // system size and the first rendering size alike.
    auto external = std::make_shared<UIScreen>(CGSize{640, 360}, 1);
    UIScreen::connectScreen(external);
    ASSERT_EQ(KovexDisplayCount(), 2);
    ASSERT_TRUE(KovexDisplayAvailable(external.get()));
    DisplayConnection* connection = displays.display(external.get());
    EXPECT_EQ(external->overscanCompensation(), 2);
    EXPECT_EQ(connection->screenSize(), (CGSize{640, 360}));
    EXPECT_FALSE(connection->view()) << "nothing is made before the engine asks";
    EXPECT_EQ(connection->surface(), nullptr);

    // Zeroed first, so the sizes checked below must have been written by the queries.
    int width = 0, height = 0;
    KovexDisplaySystemResolution(external.get(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    KovexDisplayRenderingResolution(external.get(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    ASSERT_TRUE(connection->window());
    EXPECT_FALSE(connection->window()->isHidden());
    EXPECT_EQ(connection->window()->screen(), external);
    EXPECT_TRUE(std::dynamic_pointer_cast<KovexRenderingView>(connection->view()));
    ASSERT_NE(connection->surfaceGLES(), nullptr);
    EXPECT_NE(connection->surfaceGLES()->context, KovexGetMainDisplayEAGLContext()) << "a context of its own";
    // Building the external surface works with a context of its own. If that one stayed current,
    // the engine's next GL calls would go to the external screen's context instead of the main
    // one.
    EXPECT_EQ(KovexGetCurrentEAGLContext(), KovexGetMainDisplayEAGLContext()) << "the main display is current again";

    // Two requests before a single present: the later one replaces the earlier, so 160 x 90 is
    // applied and 320 x 180 is dropped.
    connection->requestRenderingResolution({320, 180});
    connection->requestRenderingResolution({160, 90});
    EXPECT_EQ(connection->surface()->targetW, 640u) << "not before the present";
    Controller().repaint();
    EXPECT_EQ(connection->surface()->targetW, 160u);
    EXPECT_EQ(connection->surface()->targetH, 90u);
    EXPECT_EQ(connection->requestedRenderingSize(), (CGSize{160, 90}));
    auto externalLayer = std::dynamic_pointer_cast<CAEAGLLayer>(connection->view()->layer());
    ASSERT_TRUE(externalLayer);
    EXPECT_GE(externalLayer->presentedFrameCount(), 1u) << "every display with a surface presents";

    // The connection goes with the screen, so the connection pointer and its surface must not be
    // used past this line.
    UIScreen::disconnectScreen(external);
    EXPECT_EQ(KovexDisplayCount(), 1);
    EXPECT_FALSE(KovexDisplayAvailable(external.get()));
    EXPECT_NE(displays.mainDisplay(), nullptr);
    Controller().repaint(); // the main display renders on
}

// A camera rendering into surfaces that go (an external screen's) is sent
// back to the back buffer; one rendering elsewhere keeps its target.
TEST_F(EngineViewTest, CamerasLetGoOfASurfaceThatGoes)
{
    StartAndShowTheEngine();
    // The object is put together by hand: each part is produced, then Reset, then attached, with
    // the transform in place before the camera.
    auto* cameraObject = static_cast<Kovex::GameObject*>(
        Object::Produce(Kovex::GameObject::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    cameraObject->Reset();
    auto* transform =
        static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    cameraObject->AddComponentInternal(transform);
    auto* camera =
        static_cast<Camera*>(Object::Produce(Camera::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    camera->Reset();
    cameraObject->AddComponentInternal(camera);

    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle colour = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 32, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), 64, 32, 1, 2, 2, 0);
    // Made with the same arguments as colour, so only the identity of the object can tell the two
    // apart.
    RenderSurfaceHandle other = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 32, 1, 1, 2, 0, 0);
    camera->SetTargetBuffers(nullptr, 1, &colour, depth, nullptr);
    // The null depth means that no depth surface is going. The camera uses neither argument, so it
    // must keep its target.
    KovexDetachCamerasFromSurface(other.object, nullptr);
    EXPECT_EQ(camera->GetTargetColorSurface(0).object, colour.object) << "not its surface";
    // Only the depth matches this time, and one match is enough: the camera gives up the colour
    // surface along with it.
    KovexDetachCamerasFromSurface(nullptr, depth.object);
    EXPECT_NE(camera->GetTargetColorSurface(0).object, colour.object);
    EXPECT_NE(camera->GetTargetDepthSurface().object, depth.object);

    // The game object takes its components with it, and the surfaces are destroyed only
    // afterwards, when no camera is left that could refer to them.
    DestroyObjectImmediateChecked(cameraObject, true);
    device.DestroyRenderSurface(colour);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(other);
}

// On OpenGL ES the pair the shell binds becomes the device's targets, also
// without a depth surface.
TEST_F(EngineViewTest, TheShellBindsAColourSurfaceWithOrWithoutDepth)
{
    StartAndShowTheEngine();
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle colour = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 32, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), 64, 32, 1, 2, 2, 0);
    // A braced list needs one element type, hence the cast on the null pointer. The pass with
    // depth runs first, so the second one can show that the old depth does not linger.
    for (RenderSurfaceBase* withDepth : {depth.object, static_cast<RenderSurfaceBase*>(nullptr)})
    {
        // Takes away the binding of the pass before; without it the second pass would find colour
        // already active and prove nothing.
        RenderTexture::SetActive(nullptr);
        ASSERT_NE(device.GetActiveRenderColorSurface(0).object, colour.object);
        KovexBindRenderTargets(colour.object, withDepth);
        EXPECT_EQ(device.GetActiveRenderTargetCount(), 1) << (withDepth ? "with depth" : "without depth");
        EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, colour.object);
        // Without a depth surface the active depth must be null, not the one bound in the first
        // pass.
        EXPECT_EQ(device.GetActiveRenderDepthSurface().object, withDepth);
    }
    // The last pass leaves colour bound, so the device is sent back to its default target before
    // the surfaces are destroyed.
    RenderTexture::SetActive(nullptr);
    device.DestroyRenderSurface(colour);
    device.DestroyRenderSurface(depth);
}
} // namespace
