// The engine view: its layer class, the surface size and content
// orientation it reports, when it asks for a new surface, and where its
// touches go; then, in a launched engine, the main display's surface it
// builds and turns with an orientation request.
#include "tests/Classes/ControllerFixture.h"

#include "Classes/DisplayManager.h"
#include "Classes/UI/KovexView.h"
#include "Classes/UI/KovexViewControllers.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "platform/quartz/CAMetalLayer.h"
#include "platform/uikit/UIEvent.h"

namespace
{
class LayoutFollower final : public UIView, public KovexViewLayoutFollower
{
public:
    void onKovexUpdateViewLayout() override { ++updates; }
    int updates = 0;
};

class RecordingResponder final : public UIView
{
public:
    void touchesBegan(const UITouchSet&, UIEvent*) override { ++touches; }
    void touchesEnded(const UITouchSet&, UIEvent*) override { ++touches; }
    int touches = 0;
};

class KovexViewTest : public ::testing::Test
{
protected:
    void SetUp() override { GetScreenStateIPhone() = ScreenStateIPhone(); }
    void TearDown() override
    {
        KovexRenderingView::InitializeForAPI(0);
        GetScreenStateIPhone() = ScreenStateIPhone();
        DisplayManager::Reset();
    }
};

TEST_F(KovexViewTest, TheLayerClassFollowsTheRenderingAPI)
{
    for (int api : {apiOpenGLES2, apiOpenGLES3})
    {
        KovexRenderingView::InitializeForAPI(api);
        EXPECT_TRUE(std::dynamic_pointer_cast<CAEAGLLayer>(KovexView({{0, 0}, {10, 10}}).layer())) << api;
    }
    KovexRenderingView::InitializeForAPI(0);
    const KovexView plain({{0, 0}, {10, 10}});
    EXPECT_FALSE(std::dynamic_pointer_cast<CAEAGLLayer>(plain.layer()));
    EXPECT_FALSE(std::dynamic_pointer_cast<CAMetalLayer>(plain.layer()));

    // Metal: the drawable follows layout at the view's scale, unrounded,
    // and stays readable for screenshots.
    KovexRenderingView::InitializeForAPI(apiMetal);
    auto view = std::make_shared<KovexView>(CGRect{{0, 0}, {100, 100}}, 2.0f);
    auto metal = std::dynamic_pointer_cast<CAMetalLayer>(view->layer());
    ASSERT_TRUE(metal);
    EXPECT_FALSE(metal->framebufferOnly());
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

    view->layoutSubviews();
    EXPECT_FALSE(view->needsSurfaceRecreation()) << "same bounds";
    EXPECT_EQ(follower->updates, 1);

    // A landscape size while the content is portrait: the engine settles
    // on landscape and the view keeps what it answered.
    view->willRotateToOrientationFromOrientation(1, 0);
    view->setBounds({{0, 0}, {667.5, 375}});
    view->layoutSubviews();
    EXPECT_TRUE(view->needsSurfaceRecreation());
    EXPECT_EQ(GetScreenStateIPhone().surfaceWidth, 1335);
    EXPECT_EQ(GetScreenStateIPhone().surfaceHeight, 750);
    EXPECT_EQ(view->contentOrientation(), 3);
    EXPECT_EQ(follower->updates, 2);

    // Without graphics a rebuild only lowers the flag.
    view->didRotate();
    EXPECT_FALSE(view->needsSurfaceRecreation());
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surface(), nullptr);
}

TEST_F(KovexViewTest, RotationTurnsTheContentOrientationWithTheInterface)
{
    struct Case
    {
        int current, to, from, after;
    };
    const Case cases[] = {
        {0, 5, 0, 1},  // not given: the clamped target
        {2, 3, 0, 3},  //
        {3, 2, 1, 4},  // a half turn of a forced landscape
        {1, 3, 1, 3},  // a quarter turn
        {4, 1, 3, 2},  // a quarter back
        {1, 6, 5, 1},  // both above 4: portrait to portrait, no turn
    };
    for (const Case& c : cases)
    {
        KovexView view({{0, 0}, {10, 10}});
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
    auto view = std::make_shared<KovexView>(CGRect{{0, 0}, {375, 667}}, 2.0f);
    parent->addSubview(view);
    window->addSubview(parent);
    window->makeKeyAndVisible();

    window->tap({100, 100});
    auto touch = window->touchDown({10, 10});
    window->touchCancel(touch);
    EXPECT_EQ(parent->touches, 0) << "the view hands touches to the engine, not on up the chain";
}

using EngineViewTest = ControllerTest;

TEST_F(EngineViewTest, TheEngineViewHostsTheMainSurfaceAndTurnsItWithARequest)
{
    KovexView& view = *Controller().kovexView();
    EXPECT_EQ(Controller().rootView().get(), &view);
    EXPECT_EQ(Controller().rootViewController()->view().get(), &view);
    EXPECT_EQ(KovexGetMainWindow(), Controller().window());
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->view().get(), &view);
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surface(), nullptr) << "no graphics before startKovex";

    StartAndShowTheEngine();
    EXPECT_EQ(view.window(), Controller().window());
    const KovexDisplaySurfaceGLES* surface = DisplayManager::Instance().mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->allowScreenshot, 1);
    EXPECT_NE(surface->systemFB, 0u);
    EXPECT_EQ(surface->systemW, 750u);
    EXPECT_EQ(surface->systemH, 1334u);
    EXPECT_EQ(surface->targetW, 750u);
    EXPECT_EQ(surface->targetH, 1334u);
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
    EXPECT_FALSE(view.needsSurfaceRecreation());
    EXPECT_EQ(surface->systemW, 1334u);
    EXPECT_EQ(surface->systemH, 750u);
    EXPECT_EQ(surface->targetW, 1334u);
    EXPECT_EQ(surface->targetH, 750u);
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), 3);

    // The same request again changes nothing.
    Controller().repaint();
    EXPECT_EQ(surface->systemW, 1334u);
}
}  // namespace
