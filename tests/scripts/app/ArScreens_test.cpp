// The AR scene's screens on a virtual clock: the splash, the about page
// after its seconds, the camera view from the start button, the menu by a
// single tap, the back key's walk back, the double tap's autofocus only in
// the camera view, the splash's and about page's choices by screen, and
// the start-up error dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ar/Session.h"
#include "scripts/app/ArScreens.h"
#include "scripts/app/TapInput.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/app/RecordingArKit.h"
#include "tests/scripts/app/RecordingGui.h"

namespace AppScripts::Testing
{
namespace
{
using Lines = std::vector<std::string>;

// Runs the screen manager with a real options menu over fakes. Time passes only through Advance,
// and GUI clicks take effect only in the next OnGUI.
class ArScreensTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        TapInput::Reset();
        // The pictures' heights over widths are 2.167, 1.775 and 1.333; the choice of splash rests
        // on these.
        gui.textures = {{"ar_splash_tall", {600, 1300}},
                        {"ar_splash_phone", {640, 1136}},
                        {"ar_splash_tablet", {768, 1024}},
                        {"ar_about_button", {300, 40}}};
        manager.menuHandler = &menu;
        manager.Start();
    }
    void TearDown() override
    {
        manager.OnDestroy();
        TapInput::Reset();
    }
    // What happens when the tap controller reports the event.
    void Tap() { TapInput::onSingleTap(); }
    void DoubleTap() { TapInput::onDoubleTap(); }
    void Back() { TapInput::onBack(); }
    // The current screen is a static of the manager, so it can be read without going through the
    // instance.
    ScreenState State() const { return ArScreenManager::screenState; }

    RecordingGui gui;
    RecordingArKit kit;
    VirtualBehaviour behaviour;
    ArOptionsMenu menu{kit, gui, behaviour};
    ArScreenManager manager{gui, behaviour};
};

TEST_F(ArScreensTest, SplashThenAboutThenCameraViewAndTheMenuByTaps)
{
    EXPECT_EQ(State(), ScreenState::Splash);
    Back();
    EXPECT_EQ(State(), ScreenState::Splash) << "the back key does nothing during the splash";
    // Just short of the splash's 4 seconds; the 0.2 s further down crosses them.
    behaviour.Advance(3.9f);
    EXPECT_EQ(State(), ScreenState::Splash);
    EXPECT_TRUE(kit.calls.empty()) << "the menu binds when the splash ends";
    behaviour.Advance(0.2f);
    EXPECT_EQ(State(), ScreenState::About);
    // These two registrations come from the menu's Bind, which shows that it is bound at the
    // moment the about page appears.
    EXPECT_EQ(kit.calls, (Lines{"register started", "register pause"}));

    Tap();
    DoubleTap();
    EXPECT_EQ(State(), ScreenState::About) << "taps do nothing on the about page";
    EXPECT_EQ(kit.calls.size(), 2u);
    gui.Click("Start");
    manager.OnGUI();
    EXPECT_EQ(State(), ScreenState::CameraView);

    DoubleTap();
    EXPECT_EQ(kit.calls.back(), "focus 1") << "the camera view's double tap focuses";
    Tap();
    EXPECT_EQ(State(), ScreenState::Menu);
    DoubleTap();
    // The count is still the one from the camera view, so the double tap in the menu added no
    // request.
    EXPECT_EQ(std::count(kit.calls.begin(), kit.calls.end(), "focus 1"), 1) << "not in the menu";
    gui.drawn.clear();
    manager.OnGUI();
    EXPECT_NE(std::find(gui.drawn.begin(), gui.drawn.end(), "button (0, 740, 480, 42) 'Close'"), gui.drawn.end())
        << "the menu page is drawn";
    gui.Click("Close");
    manager.OnGUI();
    EXPECT_EQ(State(), ScreenState::CameraView);
    // The pass that handled the click also drew the menu, so its lines are cleared before the
    // camera view's own pass is checked.
    gui.drawn.clear();
    manager.OnGUI();
    EXPECT_TRUE(gui.drawn.empty()) << "the camera view draws nothing over the camera";
}

TEST_F(ArScreensTest, TheBackKeyWalksBackAndQuitsFromTheAboutPage)
{
    // Exactly 4 seconds are enough to end the splash.
    behaviour.Advance(4.0f);
    gui.Click("Start");
    manager.OnGUI();
    Tap();
    ASSERT_EQ(State(), ScreenState::Menu);
    Back();
    EXPECT_EQ(State(), ScreenState::CameraView);
    Back();
    EXPECT_EQ(State(), ScreenState::About);
    // Checked before the last press, so that quitting is tied to the about page and not to an
    // earlier step.
    EXPECT_EQ(behaviour.quits, 0);
    Back();
    EXPECT_EQ(behaviour.quits, 1);
}

TEST_F(ArScreensTest, TheMenusAboutEntryOpensTheAboutPage)
{
    behaviour.Advance(4.0f);
    gui.Click("Start");
    manager.OnGUI();
    Tap();
    gui.Click("About");
    manager.OnGUI();
    EXPECT_EQ(State(), ScreenState::About);
}

// The aspect is height over width. The picture keeps its own aspect and fills the height, so on
// this screen a strip of (480 - 450.704) / 2 = 14.648 stays free on each side.
TEST_F(ArScreensTest, TheSplashFillsTheScreensHeightWithTheNearestAspect)
{
    gui.drawn.clear();
    manager.OnGUI();
    // 480 x 800 (1.667): the phone picture (1.775) is nearest; drawn 800
    // high, 640 * 800 / 1136 = 450.7 wide, centred.
    ASSERT_EQ(gui.drawn.size(), 1u);
    EXPECT_EQ(gui.drawn[0], "box (14.6479, 0, 450.704, 800) '' ar_splash_phone");

    struct Case
    {
        std::vector<Vector2> sizes;
        float aspect;
        size_t pick;
    };
    // For 2.0 the aspects 1.5 and 2.5 are both 0.5 away. For 4.5 the nearer one, 3, is still 1.5
    // away and so does not count. For 2.5 it is 0.5 away and wins.
    const Case cases[] = {
        {{{100, 150}, {100, 250}}, 2.0f, 0}, // equally near: the earlier
        {{{100, 100}, {100, 300}}, 4.5f, 0}, // none within 1.0: the first
        {{{100, 100}, {100, 300}}, 2.5f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplashView::PickCandidate(c.sizes, c.aspect), c.pick) << c.aspect;
}

TEST_F(ArScreensTest, TheAboutPagesSkinFollowsTheScreen)
{
    struct Case
    {
        int32_t width, height;
        float dpi;
        const char* densitySkin;
        const char* skin;
        const char* labelFont;
    };
    // The first two rows differ only in density, which changes the skin chosen by density but not
    // the final one: the 1200 wide screens end with the tall skin. The two narrower screens keep
    // the density's choice.
    const Case cases[] = {
        {1200, 1848, 250, "ArAboutSkinLarge", "ArAboutSkinTall", "ArAboutFont4"},
        {1200, 1848, 280, "ArAboutSkinMedium", "ArAboutSkinTall", "ArAboutFont4"},
        {1200, 1600, 100, "ArAboutSkinSmall", "ArAboutSkinTall", "ArAboutFont4"},
        {720, 1280, 320, "ArAboutSkinLarge", "ArAboutSkinLarge", "ArAboutFont2"},
        {480, 800, 240, "ArAboutSkinSmall", "ArAboutSkinSmall", "ArAboutFont3"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AboutSkinByDensity(c.width, c.height, c.dpi).skin, c.densitySkin) << c.width << "x" << c.height;
        const AboutSkinChoice choice = ChooseAboutSkin(c.width, c.height, c.dpi);
        EXPECT_EQ(choice.skin, c.skin) << c.width << "x" << c.height << " " << c.dpi;
        EXPECT_EQ(choice.labelFont, c.labelFont) << c.width << "x" << c.height << " " << c.dpi;
    }
}

TEST_F(ArScreensTest, TheAboutPageIsLaidOutByTheGuiScale)
{
    // Ends the splash, because the about page is drawn only in its own state.
    behaviour.Advance(4.0f);
    gui.drawn.clear();
    manager.OnGUI();
    // s = 480 / 480 = 1; the button 40 high, the bar 10 + 10 + 40 = 60;
    // the button at 800 - 60 + 10.
    const Lines expected = {
        "box (0, 0, 480, 800) '' ar_about_background",
        "box (0, 0, 480, 80) '' ar_about_title",
        "box (20, 0, 480, 80) 'About' ar_about_title",
        "skin ArAboutSkinSmall",
        "area (20, 85, 460, 655)",
        "scroll (0, 0, 460, 660)",
        "horizontal",
        "layout label 'text of ar_about' ArAboutFont3",
        "space",
        "end horizontal",
        "end scroll",
        "end area",
        "end skin",
        "button (80, 750, 320, 40) 'Start'",
    };
    EXPECT_EQ(gui.drawn, expected);
}

class StartupScreenTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        TapInput::Reset();
        // Counts the single taps that get through, so a test can show that they stop.
        TapInput::onSingleTap.Add([this] { ++taps; });
    }
    void TearDown() override { TapInput::Reset(); }

    // Notes each call on the view in order, which shows both what the screen forwards and when it
    // stops forwarding.
    struct RecordingView : StartupView
    {
        void Load() override { calls.push_back("load"); }
        void Unload() override { calls.push_back("unload"); }
        void Update() override { calls.push_back("update"); }
        void Draw() override { calls.push_back("draw"); }
        Lines calls;
    };

    RecordingGui gui;
    RecordingArKit kit;
    VirtualBehaviour behaviour;
    VirtualTapInput input;
    RecordingView view;
    int taps = 0;
};

TEST_F(StartupScreenTest, AnInitialisationErrorReplacesTheViewWithTheDialogAndStopsTheTaps)
{
    ArStartupScreen screen(kit, gui, behaviour, input);
    screen.startupView = &view;
    screen.Awake();
    screen.Start();
    screen.Update();
    screen.OnGUI();
    EXPECT_EQ(view.calls, (Lines{"load", "update", "draw"}));

    // The callback also arrives with code 0 when all went well, so the screen must look at the
    // code before it shows the dialog.
    kit.InitError(0);
    EXPECT_FALSE(screen.errorShown) << "code 0 is no error";
    kit.InitError(ar::kInitErrorNoCamera);
    EXPECT_TRUE(screen.errorShown);
    EXPECT_EQ(screen.errorDialog.errorCode, ar::kInitErrorNoCamera);
    EXPECT_EQ(screen.errorDialog.message, ar::initErrorText(ar::kInitErrorNoCamera));
    EXPECT_FALSE(screen.errorDialog.message.empty());
    // The code is logged as a number; the readable text goes to the dialog.
    EXPECT_EQ(log.Errors(), Lines{"AR initialisation error -1"});

    // A release, then a pass two seconds later: a single tap held back to wait for a second one
    // would have time to be reported by then.
    input.released = true;
    screen.Update();
    input.released = false;
    input.nowMs = 2000;
    screen.Update();
    EXPECT_EQ(taps, 0) << "the tap input stops";
    gui.drawn.clear();
    screen.OnGUI();
    EXPECT_EQ(view.calls, (Lines{"load", "update", "draw"})) << "the view is neither updated nor drawn";
    // The dialog, 300 x 240 around the centre, scaled by 480 / 480.
    ASSERT_GE(gui.drawn.size(), 3u);
    EXPECT_EQ(gui.drawn[0], "scale (1, 1, 240, 400)");
    // Centred on 240, 400: the corner is 240 - 150 = 90 and 400 - 120 = 280. At scale 1 the matrix
    // leaves these numbers as they are.
    EXPECT_EQ(gui.drawn[1], "area (90, 280, 300, 240)");
    EXPECT_EQ(gui.drawn[2], "box (0, 0, 300, 50) 'AR error' ar_dialog_header");

    gui.Click("Quit");
    screen.OnGUI();
    EXPECT_EQ(behaviour.quits, 1);
    // Even with the dialog shown, destroying the screen unloads the view it replaced and then
    // takes its callback out of the kit.
    screen.OnDestroy();
    EXPECT_EQ(view.calls.back(), "unload");
    EXPECT_EQ(kit.calls.back(), "unregister");
}

TEST_F(StartupScreenTest, AnErrorTheKitAlreadyHeldIsAnsweredAtRegistration)
{
    // Set before Awake, so no later callback brings the error: registering during Awake has to
    // deliver the one already held.
    kit.initError = ar::kInitErrorNoDataSet;
    ArStartupScreen screen(kit, gui, behaviour, input);
    screen.Awake();
    EXPECT_TRUE(screen.errorShown);
    EXPECT_EQ(screen.errorDialog.errorCode, ar::kInitErrorNoDataSet);
    EXPECT_TRUE(ErrorDialog::MessageFor(99).empty()) << "codes without a text leave the message empty";
}
}
}
