// The menu page's layout in design units (numbers worked by hand), its
// elements' events, and the options menu over a recording kit: the front
// camera falling back to the back one, the torch on the front camera, a
// target refusing extended tracking, data sets chosen by name, autofocus
// kept on when the kit starts or resumes, and the double tap's cycle.
#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/app/ArOptionsMenu.h"
#include "scripts/app/TapInput.h"
#include "tests/scripts/app/AppTestSupport.h"
#include "tests/scripts/app/RecordingArKit.h"
#include "tests/scripts/app/RecordingGui.h"

namespace AppScripts::Testing
{
namespace
{
using Lines = std::vector<std::string>;

// Background heights, in pixels, of the menu's textures.
void GiveMenuTextures(RecordingGui& gui)
{
    using namespace MenuTextures;
    // The heights feed the layout: a title 60 high on a page 800 wide takes 60 * 480 / 800 = 36
    // pixels on the fake screen. Changing one moves every element below it in the expected lines.
    gui.textures = {{kTitle, {400, 60}}, {kRow, {400, 50}},           {kToggleOff, {400, 50}}, {kToggleOn, {400, 50}},
                    {kInfo, {400, 40}},  {kGroupSelected, {400, 50}}, {kButton, {400, 70}},    {kBackground, {16, 16}}};
}

// TapInput holds static state, so it is reset both before and after each test; a tap left consumed
// would otherwise reach the next one.
class MenuPageTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        TapInput::Reset();
        GiveMenuTextures(gui);
    }
    void TearDown() override { TapInput::Reset(); }
    RecordingGui gui;
};

TEST_F(MenuPageTest, ElementsStackFromTheTopInDesignUnitsScaledToTheScreenWidth)
{
    // The layout is complete once the page is built: the positions are checked before anything is
    // drawn. They are fractions of the design width, so times 800 gives design units. Extended
    // tracking comes after the title and the About row: 60 + 50 + 2 = 112.
    OptionsPage options(gui);
    // Title 60, row 50, 2, toggle 50, 2, toggle 50, 2, toggle 50, 16, info
    // 40, group rows of 50 + 2, 14, info 40, group.
    EXPECT_FLOAT_EQ(options.extendedTracking->layout.y * 800, 112);
    // Three more steps of 50 + 2 lead from 112 to 268; the last gap is 16 instead of 2, which
    // makes 282.
    EXPECT_FLOAT_EQ(options.cameraHeader->layout.y * 800, 282);
    // The header ends at 282 + 40 = 322, and the second row follows one step of 52 later.
    EXPECT_FLOAT_EQ(options.camera->rows[1].layout.y * 800, 374);
    // The second row's step ends at 374 + 52 = 426, then the gap of 14 is added.
    EXPECT_FLOAT_EQ(options.dataSetHeader->layout.y * 800, 440);
    // 440 + 40 for the header + 2 * 52 for its rows; the Close button is placed apart and does not
    // move the cursor.
    EXPECT_FLOAT_EQ(options.page.Cursor(), 584);
    options.page.Draw();
    // Pixels are design units times 480 / 800 = 0.6: 112 becomes 67.2 and 374 becomes 224.4. The
    // background comes first so that the rest is drawn over it.
    const Lines expected = {
        "box (0, 0, 480, 800) '' ar_menu_background",
        "label (0, 0, 480, 36) 'Options' ArMenuFontMedium",
        "toggle (0, 36, 480, 30) 'About' off",
        "toggle (0, 67.2, 480, 30) 'Extended tracking' off",
        "toggle (0, 98.4, 480, 30) 'Autofocus' off",
        "toggle (0, 129.6, 480, 30) 'Flash' off",
        "label (0, 169.2, 480, 24) 'Camera' ArMenuFontMedium",
        "toggle (0, 193.2, 480, 30) 'Front camera' off",
        "toggle (0, 224.4, 480, 30) 'Back camera' on",
        "label (0, 264, 480, 24) 'Targets' ArMenuFontMedium",
        "toggle (0, 288, 480, 30) 'Star cards' on",
        "toggle (0, 319.2, 480, 30) 'Star posters' off",
        // (0, H - W * 100 / 800, W, W * 70 / 800)
        "button (0, 740, 480, 42) 'Close'",
    };
    EXPECT_EQ(gui.drawn, expected);
}

TEST_F(MenuPageTest, TheMenuFontFollowsTheScreen)
{
    struct Case
    {
        int32_t height;
        float dpi;
        const char* font;
    };
    // The first two rows show that density does not matter at a height of 1600; the last two lie
    // on either side of the density limit, 169 and 170.
    const Case cases[] = {{1600, 100, "ArMenuFontLarge"},
                          {1600, 400, "ArMenuFontLarge"},
                          {1500, 169, "ArMenuFontSmall"},
                          {800, 170, "ArMenuFontMedium"}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuFont(c.height, c.dpi), c.font) << c.height << " " << c.dpi;
}

// Clicks are only queued; the elements answer them during Draw, one after the other down the page.
// The events are therefore checked after each Draw and not after each Click.
TEST_F(MenuPageTest, TogglesReportChangesGroupsReportNewRowsAndButtonsSwallowTheirTap)
{
    MenuPage page(gui);
    MenuToggle* toggle = page.AddToggle("Sound", false);
    MenuGroup* group = page.AddGroup({"One", "Two"}, 0);
    MenuButton* button = page.AddButton("Go", {0, 0, 10, 10});
    std::vector<std::string> events;
    toggle->onChange.Add([&](bool on) { events.push_back(on ? "on" : "off"); });
    group->onSelect.Add([&](int index) { events.push_back("row " + std::to_string(index)); });
    button->onClick.Add([&] { events.push_back("go"); });

    gui.Click("Sound");
    gui.Click("One"); // the selected row: nothing changes
    page.Draw();
    EXPECT_EQ(events, Lines{"on"});
    // Toggles and rows leave the tap unconsumed; of these three kinds of element only the button
    // takes it.
    EXPECT_FALSE(TapInput::consumed);
    // Clicked before the toggle, yet reported after it, because the group stands lower on the
    // page.
    gui.Click("Two");
    gui.Click("Sound");
    page.Draw();
    EXPECT_EQ(events, (Lines{"on", "off", "row 1"})) << "in page order";
    EXPECT_EQ(group->Selected(), 1);
    gui.Click("Go");
    page.Draw();
    EXPECT_EQ(events.back(), "go");
    EXPECT_TRUE(TapInput::consumed) << "the button's tap produces no single tap";
}

TEST_F(MenuPageTest, APressOnTheFullScreenBackgroundIsConsumed)
{
    MenuPage page(gui);
    page.Draw();
    EXPECT_FALSE(TapInput::consumed);
    // Drawing alone consumes nothing; it takes a press or release seen during the pass, here one
    // that hits no element but the background.
    gui.mouseDownOrUp = true;
    page.Draw();
    EXPECT_TRUE(TapInput::consumed);
}

// Drives the whole menu through clicks and checks what reaches the kit, which records its calls as
// text. The menu is declared after the kit and behaviour it is built on, so it is created after
// them and destroyed before them.
class ArOptionsMenuTest : public MenuPageTest
{
protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // A static that outlives the menu, so a test that left it on would change the next one.
        ArOptionsMenu::ExtendedTrackingOn = false;
        menu.AddOnClose([this] { ++closes; });
        menu.AddOnAbout([this] { ++abouts; });
        menu.Bind();
        // Binding registers callbacks with the kit; dropping those records lets each test compare
        // against its own calls alone.
        kit.calls.clear();
    }
    void TearDown() override
    {
        menu.Unbind();
        MenuPageTest::TearDown();
    }
    // One GUI pass of the open menu with the control clicked.
    void Choose(const std::string& text)
    {
        // The click waits in the GUI until the pass that follows picks it up, so one Choose is one
        // complete choice.
        gui.Click(text);
        menu.UpdateView(true);
    }

    RecordingArKit kit;
    VirtualBehaviour behaviour;
    ArOptionsMenu menu{kit, gui, behaviour};
    int closes = 0;
    int abouts = 0;
};

// The whole stop, init and start sequence runs twice within one choice: first with direction 2,
// the front, then with 1, the back. The tracker is started and stopped again in between, since the
// fallback begins only after the first run is complete.
TEST_F(ArOptionsMenuTest, AFrontCameraThatCannotStartFallsBackToTheBackCamera)
{
    kit.refusedDirections = {kCameraDirectionFront};
    // Switched on beforehand so that the switch-off by the front camera can be seen; a flash
    // already off would prove nothing.
    menu.Page().flash->SetValue(true);
    Choose("Front camera");
    EXPECT_EQ(kit.calls, (Lines{"tracker stop", "camera stop", "camera deinit", "camera init 2", "camera start",
                                "tracker start", "tracker stop", "camera stop", "camera deinit", "camera init 1",
                                "camera start", "tracker start"}));
    EXPECT_FALSE(menu.frontCameraActive);
    EXPECT_EQ(menu.Page().camera->Selected(), 1) << "the back row is selected again";
    EXPECT_FALSE(menu.Page().flash->GetValue()) << "choosing the front camera switches the flash off";
    EXPECT_EQ(kit.direction, kCameraDirectionBack);
    // The fallback belongs to the same choice, so the menu closes once and not twice.
    EXPECT_EQ(closes, 1);
}

TEST_F(ArOptionsMenuTest, OnTheFrontCameraTheFlashStaysOff)
{
    // The restart brackets the camera with tracker calls only when the tracker was running, so
    // they are absent from the list below.
    kit.trackerRunning = false;
    Choose("Front camera");
    EXPECT_EQ(kit.calls, (Lines{"camera stop", "camera deinit", "camera init 2", "camera start"}))
        << "a tracker that was not running is not started";
    EXPECT_TRUE(menu.frontCameraActive);
    Choose("Flash");
    // The kit was asked for the torch and the toggle still ends up off: what the toggle shows is
    // decided after the request.
    EXPECT_EQ(kit.calls.back(), "torch on");
    EXPECT_FALSE(menu.Page().flash->GetValue());
    Choose("Back camera");
    EXPECT_FALSE(menu.frontCameraActive);
    Choose("Flash");
    EXPECT_TRUE(menu.Page().flash->GetValue());
    // The toggle is on at this point, so it takes two choices to reach a refused switch-on.
    kit.torchAccepted = false;
    Choose("Flash"); // off
    Choose("Flash"); // on, refused
    EXPECT_FALSE(menu.Page().flash->GetValue());
    // One for each Choose above, including those whose option was refused.
    EXPECT_EQ(closes, 6) << "every option closes the menu";
}

// The switch is on only if every living data-set target accepts. A refusal does not stop the loop
// or undo the targets already switched, so "a" stays on while the toggle and the shared flag read
// off.
TEST_F(ArOptionsMenuTest, OneTargetRefusingExtendedTrackingLeavesTheSwitchOff)
{
    kit.trackables.push_back(std::make_unique<RecordingTrackable>("a"));
    kit.trackables.push_back(std::make_unique<RecordingTrackable>("b"));
    kit.trackables.push_back(std::make_unique<RecordingTrackable>("marker", false));
    kit.trackables.push_back(std::make_unique<RecordingTrackable>("gone"));
    kit.trackables[1]->extendedTrackingAccepted = false;
    kit.trackables[3]->alive = false;
    Choose("Extended tracking");
    EXPECT_FALSE(menu.Page().extendedTracking->GetValue());
    EXPECT_FALSE(ArOptionsMenu::ExtendedTrackingOn);
    EXPECT_TRUE(kit.trackables[0]->extendedTrackingOn) << "the others were switched";
    EXPECT_EQ(kit.trackables[2]->calls, Lines{}) << "not a data-set target";
    EXPECT_EQ(kit.trackables[3]->calls, Lines{}) << "destroyed";
    EXPECT_TRUE(log.Contains("extended tracking"));

    // The toggle went back to off, so choosing it again is another attempt to switch on, this time
    // accepted by both targets.
    kit.trackables[1]->extendedTrackingAccepted = true;
    Choose("Extended tracking");
    EXPECT_TRUE(menu.Page().extendedTracking->GetValue());
    EXPECT_TRUE(ArOptionsMenu::ExtendedTrackingOn);
    Choose("Extended tracking");
    EXPECT_FALSE(ArOptionsMenu::ExtendedTrackingOn);
    EXPECT_FALSE(kit.trackables[1]->extendedTrackingOn);
}

// The row's name is looked for inside each path, so the third set, which carries both names,
// belongs to either choice.
TEST_F(ArOptionsMenuTest, ADataSetIsChosenByTheNameInItsPath)
{
    kit.AddDataSet("/data/StarPosters.dat", true);
    kit.AddDataSet("/data/StarCards.dat", false);
    kit.AddDataSet("/data/StarCards-and-StarPosters.dat", false);
    // This row is selected from the start, and a group reports only a change of row, so the kit
    // hears nothing.
    Choose("Star cards");
    EXPECT_TRUE(kit.calls.empty()) << "the selected row changes nothing";
    Choose("Star posters");
    EXPECT_EQ(kit.ActiveDataSetPaths(), (Lines{"/data/StarPosters.dat", "/data/StarCards-and-StarPosters.dat"}))
        << "a name in both paths activates both";
    kit.calls.clear();
    Choose("Star cards");
    // The active sets are dropped first, then the tracker is stopped, the matching sets are
    // activated and the tracker runs again. The set matching both names gets no shortcut: it is
    // deactivated and activated like the others.
    EXPECT_EQ(kit.calls, (Lines{"deactivate /data/StarPosters.dat", "deactivate /data/StarCards-and-StarPosters.dat",
                                "tracker stop", "activate /data/StarCards.dat",
                                "activate /data/StarCards-and-StarPosters.dat", "tracker start"}));
}

// The kit's started and resumed callbacks ask for continuous focus without any click, and the
// toggle follows.
TEST_F(ArOptionsMenuTest, AutofocusIsKeptOnWhenTheKitStartsOrResumes)
{
    kit.Started();
    EXPECT_EQ(kit.focusMode, kFocusModeContinuousAuto);
    EXPECT_TRUE(menu.Page().autofocus->GetValue());
    EXPECT_EQ(menu.Page().focusMode, kFocusModeContinuousAuto);
    // Clears the focus request made at the start, so that the one made on resuming stands alone.
    kit.calls.clear();
    kit.Paused(true);
    EXPECT_TRUE(kit.calls.empty());
    EXPECT_TRUE(menu.Page().flash->GetValue()) << "the flash shows the paused flag";
    kit.Paused(false);
    EXPECT_EQ(kit.calls, Lines{"focus 2"});
    EXPECT_FALSE(menu.Page().flash->GetValue());
    EXPECT_EQ(closes, 0) << "kit callbacks do not close the menu";
}

TEST_F(ArOptionsMenuTest, ACameraRefusingContinuousAutofocusLeavesTheToggleOff)
{
    // With continuous focus refused the toggle falls back to off, which is why the next choice is
    // again a switch-on.
    kit.refusedFocusModes = {kFocusModeContinuousAuto};
    Choose("Autofocus");
    EXPECT_FALSE(menu.Page().autofocus->GetValue());
    kit.refusedFocusModes.clear();
    Choose("Autofocus");
    EXPECT_TRUE(menu.Page().autofocus->GetValue());
    EXPECT_EQ(menu.Page().focusMode, kFocusModeContinuousAuto);
    Choose("Autofocus");
    // Switching off sets the normal mode; it does not merely stop asking for the continuous one.
    EXPECT_EQ(menu.Page().focusMode, kFocusModeNormal);
}

// Triggered focus (1) is requested at once, and continuous focus (2) follows from a delayed step
// on the virtual clock. 0.9 s is too early; 0.9 + 0.2 = 1.1 s is past the second.
TEST_F(ArOptionsMenuTest, TheAutofocusCycleTriggersThenReturnsToContinuousAfterASecond)
{
    Choose("Autofocus");
    kit.calls.clear();
    menu.TriggerAutoFocus();
    EXPECT_EQ(kit.calls, Lines{"focus 1"});
    EXPECT_EQ(menu.Page().focusMode, kFocusModeTriggeredAuto);
    behaviour.Advance(0.9f);
    EXPECT_EQ(kit.calls, Lines{"focus 1"});
    behaviour.Advance(0.2f);
    EXPECT_EQ(kit.calls, (Lines{"focus 1", "focus 2"}));
    EXPECT_EQ(menu.Page().focusMode, kFocusModeContinuousAuto);
    EXPECT_TRUE(log.Contains("focus mode 2"));

    // The toggle decides whether the delayed return happens: after the same 1.1 s no second
    // request is made.
    Choose("Autofocus"); // off
    kit.calls.clear();
    menu.TriggerAutoFocus();
    behaviour.Advance(1.1f);
    EXPECT_EQ(kit.calls, Lines{"focus 1"}) << "with the toggle off the camera stays on triggered focus";
}

TEST_F(ArOptionsMenuTest, TheAboutRowAndCloseButtonCallTheirHandlersAndUnbindForgetsThePage)
{
    Choose("About");
    EXPECT_EQ(abouts, 1);
    Choose("Close");
    EXPECT_EQ(closes, 1);
    Choose("Extended tracking");
    // Makes sure the flag is on, otherwise the check after Unbind would pass without showing a
    // reset.
    ASSERT_TRUE(ArOptionsMenu::ExtendedTrackingOn);
    menu.Unbind();
    EXPECT_FALSE(ArOptionsMenu::ExtendedTrackingOn);
    EXPECT_FALSE(menu.HasPage());
    // One for each of the two callbacks, started and pause, that binding registers.
    EXPECT_EQ(std::count(kit.calls.begin(), kit.calls.end(), "unregister"), 2);
    // Binds again so that TearDown's Unbind meets a bound menu, as in the other tests.
    menu.Bind();
}
}
}
