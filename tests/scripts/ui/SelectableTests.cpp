// Selectables: automatic and explicit navigation from the keyboard and a
// controller through the standalone module, key repeat on the virtual
// clock, colour-block transitions over unscaled time, the button's submit
// look, canvas groups, sprite swap and animation triggers.
#include <gtest/gtest.h>

#include <cmath>

#include "scripts/ui/AnimatorTriggers.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/ColorCrossFade.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// Base fixture holding one event system and one canvas. SetUp runs no frame itself; GridTest and
// ColourTest add their buttons first and then run one, and the other tests call Frame where they
// need input to be processed.
class SelectableTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        input.time = 10; // well past the first navigation repeat
        system = &MakeEventSystem();
        canvas = &MakeCanvas("Canvas");
    }
    // A button 80 by 40 centred on the point.
    Button& ButtonAt(const std::string& name, Vector3 at)
    {
        // The rectangle is relative to the object: x runs from -40 to -40 + 80 = 40 and y from -20
        // to 20, so the position set next becomes the button's centre.
        UIGameObject& go = MakeGraphicObject(name, canvas->gameObject(), {-40, -20, 80, 40});
        go.position = at;
        return go.AddComponent<Button>();
    }
    // Asks the event system rather than any button, so it reports where the selection really is.
    // An empty selection reads "none", which lets a failed comparison print a name instead of
    // dereferencing null.
    std::string Selected() const
    {
        UIGameObject* go = system->currentSelectedGameObject();
        return go != nullptr ? go->name : "none";
    }
    // Plays one key press: the axis value and its button-down edge are seen together by a single
    // frame. Every axis is emptied afterwards, not just this one, so a following frame sees the
    // direction released and a later press does not count as a held one.
    void PressAxis(const std::string& axis, float value)
    {
        input.axes[axis] = value;
        input.buttonsDown.insert(axis);
        Frame();
        input.axes.clear();
    }

    EventSystem* system = nullptr;
    CanvasView* canvas = nullptr;
};

// A 3 by 3 grid 100 units apart; the centre is "C".
class GridTest : public SelectableTest
{
protected:
    void SetUp() override
    {
        SelectableTest::SetUp();
        // Rows follow y, which grows upwards: row 0 is the south row at y = 0 and row 2 the north
        // row at y = 200. The first index therefore steps up and down, the second left and right,
        // and the table reads upside down compared with the screen.
        const char* names[3][3] = {{"SW", "S", "SE"}, {"W", "C", "E"}, {"NW", "N", "NE"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                grid[row][column] = &ButtonAt(names[row][column], {column * 100.0f, row * 100.0f, 0});
        Frame();
        // Each grid test starts from the centre, the one button with a neighbour on all four
        // sides. "C" as a result therefore means that no move took place.
        system->SetSelectedGameObject(&grid[1][1]->gameObject());
    }
    Button* grid[3][3] = {};
};

// The diagonal buttons are candidates too and lose by score. From C's right edge, E's centre is 60
// away and scores 60 / 3600 = 0.0167, while NE, 60 across and 100 up, scores 60 / 13600 = 0.0044.
TEST_F(GridTest, AutomaticNavigationPicksTheNearestNeighbourInEachDirection)
{
    Button& centre = *grid[1][1];
    EXPECT_EQ(centre.FindNeighbourLeft(), grid[1][0]);
    EXPECT_EQ(centre.FindNeighbourRight(), grid[1][2]);
    EXPECT_EQ(centre.FindNeighbourUp(), grid[2][1]);
    EXPECT_EQ(centre.FindNeighbourDown(), grid[0][1]);
    // The search does not wrap round. Seen from the left edge of SW, every other button lies to
    // the right, so its product with the leftward direction is negative and it is dropped.
    EXPECT_EQ(grid[0][0]->FindNeighbourLeft(), nullptr) << "nothing lies to the left of the corner";
    EXPECT_EQ(grid[0][0]->FindNeighbourDown(), nullptr);
}

// One key press made from the centre of the grid: the axis, its value, and the name expected to be
// selected afterwards.
struct KeyCase
{
    const char* axis;
    float value;
    const char* selected;
};

class KeyboardTest : public GridTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyboardTest, AnAxisPressMovesTheSelection)
{
    PressAxis(GetParam().axis, GetParam().value);
    EXPECT_EQ(Selected(), GetParam().selected);
}

// The last case is below the size a stick needs: -0.3 still moves to W because the axis button
// goes down in the same frame, while a stick at 0.5 without that edge stays on C in the controller
// cases.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardTest,
                         ::testing::Values(KeyCase{"Horizontal", -1, "W"}, KeyCase{"Horizontal", 1, "E"},
                                           KeyCase{"Vertical", 1, "N"}, KeyCase{"Vertical", -1, "S"},
                                           KeyCase{"Horizontal", -0.3f, "W"}));

// A stick position with no button-down edge, so the move depends on the axis values alone.
struct StickCase
{
    float x, y;
    const char* selected;
};

class ControllerTest : public GridTest, public ::testing::WithParamInterface<StickCase>
{
};

TEST_P(ControllerTest, AStickMovesBeyondTheDeadZoneAlongItsLargerComponent)
{
    input.axes = {{"Horizontal", GetParam().x}, {"Vertical", GetParam().y}};
    Frame();
    EXPECT_EQ(Selected(), GetParam().selected);
}

// The dead zone applies to the length of the whole vector: (0.5, 0.2) has length 0.54 and (0,
// 0.59) has 0.59, and both stay on C, while (-0.5, -0.7) with 0.86 moves. When both components are
// equally large, the vertical one wins, so (0.7, 0.7) goes to N and not to E.
INSTANTIATE_TEST_SUITE_P(Sticks, ControllerTest,
                         ::testing::Values(StickCase{0.9f, 0.1f, "E"}, StickCase{-0.5f, -0.7f, "S"},
                                           StickCase{0.7f, 0.7f, "N"}, StickCase{-0.7f, -0.7f, "S"},
                                           StickCase{0.5f, 0.2f, "C"}, StickCase{0.0f, 0.59f, "C"}));

// The repeat is checked once a frame, so its real spacing is rounded up to whole frames. The first
// move comes at 0.04 s; the next must be later than 0.54 s and lands on frame 13 (0.56 s). After
// that 0.1 s takes three frames of 0.04 s, which gives frames 16, 19 and 22; the next move would
// be frame 25, just past the loop.
TEST_F(SelectableTest, HoldingADirectionRepeatsAfterTheDelayThenAtTheRate)
{
    // Eight buttons are more than the five moves need, so the selection cannot stop early for lack
    // of a neighbour on the right.
    std::vector<Button*> row;
    for (int i = 0; i < 8; ++i)
        row.push_back(&ButtonAt("B" + std::to_string(i), {i * 100.0f, 0, 0}));
    Frame();
    system->SetSelectedGameObject(&row[0]->gameObject());
    const float start = input.time;
    std::vector<int> movedAtFrame;
    for (int frame = 0; frame < 25; ++frame)
    {
        const std::string before = Selected();
        input.axes["Horizontal"] = 1;
        if (frame == 0)
            input.buttonsDown.insert("Horizontal");
        Frame(0.04f);
        if (Selected() != before)
            movedAtFrame.push_back(frame);
    }
    // Frame k ends at start + 0.04 (k + 1): at once, then past 0.5 s, then
    // every 0.1 s after each move.
    EXPECT_EQ(movedAtFrame, (std::vector<int>{0, 13, 16, 19, 22}));
    // Five moves from B0. With B6 and B7 still free to the right, this confirms that each move
    // went one button along and skipped none.
    EXPECT_EQ(Selected(), "B5");
    (void)start;

    // Releasing resets the count; a new press moves at once.
    input.axes.clear();
    Frame(0.04f);
    PressAxis("Horizontal", -1);
    EXPECT_EQ(Selected(), "B4");
}

// The score is the distance along the search direction divided by the squared distance, measured
// from the middle of the searching control's edge to the candidate's centre. A near candidate off
// the axis can thus beat a far one straight ahead.
TEST_F(SelectableTest, TheScoreFavoursNearAndOnAxisCandidatesOverFarOnes)
{
    UIGameObject& origin = MakeGraphicObject("Origin", canvas->gameObject(), {-5, -5, 10, 10});
    Selectable& from = origin.AddComponent<Selectable>();
    // From the right edge (5, 0): Far scores 95 / 95^2 = 0.0105; Near
    // (35, 30 away) scores 35 / 2125 = 0.0165; Behind is never a candidate.
    Button& far = ButtonAt("Far", {100, 0, 0});
    Button& nearer = ButtonAt("Near", {40, 30, 0});
    ButtonAt("Behind", {-50, 0, 0});
    EXPECT_EQ(from.FindNeighbourRight(), &nearer);
    // Each property that excludes Near is restored before the next one is tried, so every fall
    // back to Far has exactly one cause.
    nearer.set_interactable(false);
    EXPECT_EQ(from.FindNeighbourRight(), &far) << "non-interactable candidates are skipped";
    nearer.set_interactable(true);
    Navigation none;
    none.m_Mode = NavigationMode::None;
    nearer.set_navigation(none);
    EXPECT_EQ(from.FindNeighbourRight(), &far) << "candidates without navigation are skipped";
    nearer.set_navigation(Navigation::Default());
    nearer.set_enabled(false);
    EXPECT_EQ(from.FindNeighbourRight(), &far) << "disabled selectables leave the list";
}

// From the edge point (5, 0) the candidates lie at (40, 40) and (40, -40), and both score 40 /
// 3200 = 0.0125. A later candidate must score strictly more to take over, so Up wins by having
// been enabled first; changing the comparison or the list order would change the result.
TEST_F(SelectableTest, EqualScoresKeepTheEarlierEnabledCandidate)
{
    UIGameObject& origin = MakeGraphicObject("Origin", canvas->gameObject(), {-5, -5, 10, 10});
    Selectable& from = origin.AddComponent<Selectable>();
    Button& up = ButtonAt("Up", {45, 40, 0});
    ButtonAt("Down", {45, -40, 0});
    EXPECT_EQ(from.FindNeighbourRight(), &up);
}

TEST_F(SelectableTest, ModesLimitTheSearchAndExplicitLinksAreTakenAsTheyAre)
{
    Button& centre = ButtonAt("Centre", {0, 0, 0});
    Button& right = ButtonAt("Right", {100, 0, 0});
    Button& up = ButtonAt("Up", {0, 100, 0});
    Navigation horizontal;
    horizontal.m_Mode = NavigationMode::Horizontal;
    centre.set_navigation(horizontal);
    EXPECT_EQ(centre.FindNeighbourRight(), &right);
    // Up does exist straight above, so null here comes from the mode and not from an empty
    // direction.
    EXPECT_EQ(centre.FindNeighbourUp(), nullptr);
    Navigation links;
    links.m_Mode = NavigationMode::Explicit;
    // The link for up points at the button on the right on purpose: an explicit link is followed
    // without regard to where its target lies.
    links.m_SelectOnUp = &right;
    centre.set_navigation(links);
    EXPECT_EQ(centre.FindNeighbourUp(), &right);
    // An explicit mode does not fall back to the automatic search. The link for right was left
    // unset, so the result is null although a button is there.
    EXPECT_EQ(centre.FindNeighbourRight(), nullptr);

    Frame();
    system->SetSelectedGameObject(&centre.gameObject());
    // The link itself stays in place; the target's activity matters when the move is carried out,
    // which is why this part goes through a real key press instead of calling FindNeighbourUp.
    right.gameObject().SetActive(false);
    PressAxis("Vertical", 1);
    EXPECT_EQ(Selected(), "Centre") << "a link to an inactive selectable leaves the selection";
    (void)up;
}

TEST_F(SelectableTest, ARotatedControlSearchesAlongItsOwnAxes)
{
    Button& centre = ButtonAt("Centre", {0, 0, 0});
    const float half = std::sqrt(0.5f);
    // The quaternion is (x, y, z, w) with sin 45° = cos 45° = sqrt(0.5). The turn carries the
    // control's local right onto the world's up, and the middle of its right edge from (40, 0) to
    // (0, 40). Seen from there, Right lies 40 below along the new direction and is no candidate,
    // while Above lies 60 ahead.
    centre.gameObject().rotation = {0, 0, half, half}; // a quarter turn about z
    ButtonAt("Right", {100, 0, 0});
    Button& above = ButtonAt("Above", {0, 100, 0});
    EXPECT_EQ(centre.FindNeighbourRight(), &above);
}

// Colours of a button's target graphic over time.
class ColourTest : public SelectableTest
{
protected:
    void SetUp() override
    {
        SelectableTest::SetUp();
        button = &ButtonAt("Button", {200, 200, 0});
        // The frame's length matters as well as its run: a fade takes its first step from the most
        // recent frame time, so tests that start fades by hand first run a frame of a known
        // length.
        Frame(0.025f);
    }
    // Reads the tint on the renderer, which is what the fades change.
    float Red() { return RendererOf(button->gameObject()).color.r; }
    Button* button = nullptr;
    // The expected colours come from a default block of the fixture's own, so changing the
    // button's block, as the multiplier test does, leaves them untouched.
    const ColorBlock colors = ColorBlock::defaultColorBlock();
};

TEST_F(ColourTest, DefaultColourBlockHoldsTheDocumentedValues)
{
    EXPECT_EQ(colors.colorMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(colors.fadeDuration(), 0.1f);
    // The channels are byte values over 255: 245 / 255 = 0.9607843, 200 / 255 = 0.7843137 and 128
    // / 255 = 0.5019608.
    EXPECT_FLOAT_EQ(colors.highlightedColor().r, 0.9607843f);
    EXPECT_FLOAT_EQ(colors.pressedColor().g, 0.7843137f);
    EXPECT_FLOAT_EQ(colors.disabledColor().a, 0.5019608f);
    EXPECT_EQ(button->state(), Selectable::InteractionState::Normal);
    EXPECT_EQ(Red(), 1.0f) << "an enabling control shows its state at once";
}

TEST_F(ColourTest, HoverFadesToTheHighlightedColourOverTheFadeDurationOfUnscaledTime)
{
    input.timeScale = 0; // the fade ignores the time scale
    input.mouse = {200, 200};
    // Frames of 0.025 s divide the 0.1 s fade into four equal steps. The pointer enters during
    // this frame, so the reading taken right after it already shows the first quarter.
    Frame(0.025f);
    EXPECT_EQ(button->state(), Selectable::InteractionState::Highlighted);
    const float from = 1.0f, to = colors.highlightedColor().r;
    std::vector<float> reds{Red()};
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.025f);
        reds.push_back(Red());
    }
    // The fade's first step runs in the frame it starts and already counts
    // that frame's time.
    const std::vector<float> expected{
        from + (to - from) * 0.25f, from + (to - from) * 0.5f, from + (to - from) * 0.75f, to, to, to};
    ASSERT_EQ(reds.size(), expected.size());
    for (size_t i = 0; i < reds.size(); ++i)
        EXPECT_NEAR(reds[i], expected[i], 1e-5f) << "frame " << i;

    // Moving off starts a new fade from the highlighted colour. Its first step counts 0.025 s and
    // the next frame 0.05 s, together 0.075 of 0.1 s, which is the three quarters expected below.
    input.mouse = {600, 450};
    Frame(0.025f);
    Frame(0.05f);
    EXPECT_NEAR(Red(), to + (1.0f - to) * 0.75f, 1e-5f) << "three quarters of the way back to normal";
}

TEST_F(ColourTest, AFadeToTheColourShownLeavesTheRunningFadeAlone)
{
    Graphic& graphic = *button->targetGraphic();
    input.timeScale = 0;
    // A duration of zero sets black at once, so the alpha fade that follows is the one fade
    // running.
    CrossFadeColor(graphic, {0, 0, 0, 1}, 0, true, true, true);
    Frame(0.05f);
    CrossFadeAlpha(graphic, 0, 0.1f, true);
    ASSERT_NEAR(RendererOf(button->gameObject()).color.a, 0.5f, 1e-5f) << "the last frame's 0.05 s, at once";
    // Black at half alpha is what the renderer shows: nothing changes.
    CrossFadeAlpha(graphic, 0.5f, 0.1f, true);
    // Had either of these two calls replaced the running fade, its target would be the alpha of
    // 0.5 already shown, and the final alpha would stay there instead of reaching 0.
    CrossFadeColor(graphic, RendererOf(button->gameObject()).color, 0.1f, true, true, true);
    Frame(0.05f); // started between frames: this frame's run leaves it
    Frame(0.05f);
    const Color shown = RendererOf(button->gameObject()).color;
    EXPECT_EQ(shown.r, 0.0f);
    EXPECT_NEAR(shown.a, 0.0f, 1e-5f) << "the first fade reached its end";
}

TEST_F(ColourTest, AnAlphaFadeMovesOnlyTheAlphaAndASecondOneReplacesIt)
{
    Graphic& graphic = *button->targetGraphic();
    input.timeScale = 0;
    // Makes the last frame time 0.05 s, a quarter of the 0.2 s fade: the alpha goes from 1 to 1 -
    // 0.5 × 0.25 = 0.875 as soon as the fade starts.
    Frame(0.05f);
    CrossFadeAlpha(graphic, 0.5f, 0.2f, true);
    EXPECT_NEAR(RendererOf(button->gameObject()).color.a, 0.875f, 1e-5f) << "a quarter of the way at once";
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    const Color faded = RendererOf(button->gameObject()).color;
    EXPECT_EQ(faded.r, 1.0f);
    EXPECT_EQ(faded.g, 1.0f);
    EXPECT_EQ(faded.b, 1.0f);
    EXPECT_FLOAT_EQ(faded.a, 0.5f) << "after 0.2 s of unscaled time";

    // Starts from the 0.5 now shown, so its first quarter gives 0.375. The next fade starts from
    // there in turn: half of the way from 0.375 to 1 is 0.6875.
    CrossFadeAlpha(graphic, 0.0f, 0.2f, true);
    EXPECT_NEAR(RendererOf(button->gameObject()).color.a, 0.375f, 1e-5f);
    CrossFadeAlpha(graphic, 1.0f, 0.1f, true); // from 0.375, half-way at once
    EXPECT_NEAR(RendererOf(button->gameObject()).color.a, 0.6875f, 1e-5f);
    // More frames than either fade needs. If the first one were still running it would go on
    // pulling the alpha towards 0, and the two would not settle at 1.
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    EXPECT_FLOAT_EQ(RendererOf(button->gameObject()).color.a, 1.0f) << "the second fade replaced the first";
}

// Whether a fade runs over time follows the graphic's game object, not the
// graphic's own enabled flag.
TEST_F(ColourTest, AFadeOfADisabledGraphicRunsOverTimeWhileItsGameObjectIsActive)
{
    Graphic& graphic = *button->targetGraphic();
    input.timeScale = 0;
    Frame(0.05f);
    graphic.host.activeAndEnabled = false;
    CrossFadeAlpha(graphic, 0.5f, 0.2f, true);
    EXPECT_NEAR(RendererOf(button->gameObject()).color.a, 0.875f, 1e-5f) << "a quarter of the way at once";
    graphic.host.activeAndEnabled = true;
    // An inactive object gets no fade over time. The target is applied within the call, so the
    // exact 0 is read without another frame.
    button->gameObject().SetActive(false);
    CrossFadeAlpha(graphic, 0.0f, 0.2f, true);
    EXPECT_EQ(RendererOf(button->gameObject()).color.a, 0.0f) << "out of the hierarchy: the end at once";
}

TEST_F(ColourTest, PressAndMultiplierTintTheGraphic)
{
    ColorBlock strong = colors;
    strong.set_colorMultiplier(1.25f);
    // Without a fade the whole tint is applied in the frame of the press, so one Frame is enough
    // before reading it.
    strong.set_fadeDuration(0);
    button->set_colors(strong);
    input.mouse = {200, 200};
    input.down = {0};
    input.held = {0};
    Frame();
    EXPECT_EQ(button->state(), Selectable::InteractionState::Pressed);
    EXPECT_NEAR(Red(), 0.7843137f * 1.25f, 1e-5f);
    // The product is not clamped to 1: an alpha of 1 times 1.25 arrives at the renderer as 1.25.
    EXPECT_NEAR(RendererOf(button->gameObject()).color.a, 1.25f, 1e-5f) << "all four channels are multiplied";
    input.up = {0};
    input.held.clear();
    Frame();
    EXPECT_EQ(button->state(), Selectable::InteractionState::Highlighted) << "released over it";
}

TEST_F(ColourTest, PressDraggedOffStaysHighlightedUntilReleased)
{
    Navigation none;
    none.m_Mode = NavigationMode::None; // a press does not select it
    // Selection also shows as Highlighted. If the press selected the button, it would stay
    // highlighted after the release and the Normal expected at the end could not be told apart
    // from a stuck press.
    button->set_navigation(none);
    input.mouse = {200, 200};
    input.down = {0};
    Frame();
    EXPECT_EQ(button->state(), Selectable::InteractionState::Pressed);
    input.mouse = {600, 450};
    Frame();
    EXPECT_EQ(button->state(), Selectable::InteractionState::Highlighted) << "pressed here, pointer moved off";
    input.up = {0};
    Frame();
    EXPECT_EQ(button->state(), Selectable::InteractionState::Normal);
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

// The submit look is a fade to pressed, a wait of the same length, and a fade back to the state's
// colour. With 0.05 s frames and a 0.1 s fade, red runs 0.8725, 0.7843, 0.8725, 0.9608 and then
// stays.
TEST_F(ColourTest, SubmitShowsThePressedColourForTheFadeDurationThenReturns)
{
    system->SetSelectedGameObject(&button->gameObject());
    // Selecting starts the fade to highlighted. It has to finish first, since the expected values
    // below start from exactly that colour.
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    const float highlighted = colors.highlightedColor().r, pressed = colors.pressedColor().r;
    ASSERT_NEAR(Red(), highlighted, 1e-5f);
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    // With scaled time standing still, both the fades and the wait between them must count
    // unscaled time, or the button would stay pressed.
    input.timeScale = 0;
    input.buttonsDown = {"Submit"};
    std::vector<float> reds;
    Frame(0.05f);
    reds.push_back(Red());
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.05f);
        reds.push_back(Red());
    }
    EXPECT_EQ(clicks, 1);
    // The pressed fade and the wait that ends it both count the submit
    // frame's time at once: half-way in that frame, pressed in the next,
    // and in the third the way back starts with its own first step.
    const std::vector<float> expected{highlighted + (pressed - highlighted) * 0.5f, pressed,
                                      pressed + (highlighted - pressed) * 0.5f, highlighted, highlighted};
    for (size_t i = 0; i < reds.size(); ++i)
        EXPECT_NEAR(reds[i], expected[i], 1e-5f) << "frame " << i;
}

// A submit's wait for the end of its pressed look ends with the button's
// object deactivated: a second submit after the button was hidden and
// shown again keeps its whole pressed look, not cut short by the first.
TEST_F(ColourTest, HidingTheButtonEndsTheWaitOfItsSubmit)
{
    system->SetSelectedGameObject(&button->gameObject());
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    input.buttonsDown = {"Submit"};
    Frame(0.05f);
    button->gameObject().SetActive(false);
    button->gameObject().SetActive(true);
    // Submit goes to the selected object, and disabling a control drops its own selection, so the
    // button is selected again before the second submit.
    system->SetSelectedGameObject(&button->gameObject());
    input.buttonsDown = {"Submit"};
    Frame(0.05f);
    // This is the third frame counted from the first submit, the one in which that submit's wait
    // would start the way back. Red would then be half-way at 0.8725 instead of the full pressed
    // colour.
    Frame(0.05f);
    EXPECT_NEAR(Red(), colors.pressedColor().r, 1e-5f);
    Frame(0.05f);
    Frame(0.05f);
    // Either state is accepted here, since the test is about the wait and not about the selection.
    // What counts is that the tint matches whichever state the button reports.
    const bool highlighted = button->state() == Selectable::InteractionState::Highlighted;
    EXPECT_NEAR(Red(), highlighted ? colors.highlightedColor().r : colors.normalColor().r, 1e-5f)
        << "back to its state once its own wait is over";
}

// The click listeners run before the pressed look starts, and the button is checked again after
// them. A listener that turns the button off therefore gets the disabled colour, with no pressed
// fade or wait to override it later.
TEST_F(ColourTest, SubmitWhoseListenerDisablesTheButtonClicksOnceWithoutThePressedLook)
{
    system->SetSelectedGameObject(&button->gameObject());
    for (int i = 0; i < 4; ++i)
        Frame(0.05f);
    int clicks = 0;
    button->onClick().AddListener(
        [&]
        {
            ++clicks;
            button->set_interactable(false);
        });
    input.buttonsDown = {"Submit"};
    Frame(0.05f);
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Red(), colors.disabledColor().r, 1e-5f);
}

// The objects nest as canvas, Outer, Inner, Grouped. The walk goes from the button upwards and
// asks the groups on each object until one of them ignores its parents.
TEST_F(ColourTest, CanvasGroupsAboveDecideInteractionUntilOneIgnoresItsParents)
{
    UIGameObject& outer = Add("Outer", &canvas->gameObject());
    UIGameObject& inner = Add("Inner", &outer);
    UIGameObject& holder = MakeGraphicObject("Grouped", inner, {-40, -20, 80, 40});
    Button& grouped = holder.AddComponent<Button>();
    CanvasGroupView& outerGroup = outer.AddComponent<CanvasGroupView>();
    outerGroup.interactable = false;
    // The group's field is set directly, which tells nobody, so the test delivers the notification
    // itself. The button must hear it to work out again whether it is interactable.
    grouped.OnCanvasGroupChanged();
    EXPECT_FALSE(grouped.IsInteractable());
    Frame(0.2f); // started between frames: the next frame's run leaves the fade
    Frame(0.2f);
    EXPECT_NEAR(RendererOf(holder).color.r, colors.disabledColor().r, 1e-5f);

    CanvasGroupView& ignoring = inner.AddComponent<CanvasGroupView>();
    ignoring.ignoreParentGroups = true;
    grouped.OnCanvasGroupChanged();
    EXPECT_TRUE(grouped.IsInteractable()) << "the nearer group stops the walk";

    // Two groups on one object are both read before the walk stops there. Stopping at the first
    // ignoring group would miss the closed one and leave the button interactable.
    CanvasGroupView& closed = inner.AddComponent<CanvasGroupView>();
    closed.interactable = false;
    grouped.OnCanvasGroupChanged();
    EXPECT_FALSE(grouped.IsInteractable()) << "a closed group beside the ignoring one still counts";
}

// Stands for the Animator in a scene without the engine: records the
// trigger calls in order.
class RecordingAnimator : public SceneComponent, public AnimatorTriggers
{
public:
    explicit RecordingAnimator(UIGameObject& gameObject) : SceneComponent(gameObject) {}
    // Both conditions are needed: an inactive component or one without a controller reports that
    // it takes no triggers, and the selectable then sends neither resets nor sets.
    bool AcceptsTriggers() const override { return IsActive() && hasController; }
    void ResetTrigger(const std::string& name) override { calls.push_back("reset:" + name); }
    void SetTrigger(const std::string& name) override { calls.push_back("set:" + name); }
    bool hasController = true;
    std::vector<std::string> calls; // "reset:<name>" and "set:<name>", in order
};

TEST_F(ColourTest, AnimationTransitionFiresTheStateTrigger)
{
    UIGameObject& go = Add("Animated", &canvas->gameObject());
    RecordingAnimator& animator = go.AddComponent<RecordingAnimator>();
    Selectable& animated = go.AddComponent<Selectable>();
    animated.set_transition(Selectable::Transition::Animation);
    // Drops whatever was recorded while the component was being set up, so the list below holds
    // the calls of the selection alone.
    animator.calls.clear();
    system->SetSelectedGameObject(&go);
    // All four triggers are reset before the new one is set, the target's own included. A trigger
    // left pending from an earlier state could otherwise fire after the new one.
    EXPECT_EQ(animator.calls, (std::vector<std::string>{"reset:Normal", "reset:Pressed", "reset:Highlighted",
                                                        "reset:Disabled", "set:Highlighted"}));
    animator.hasController = false;
    animator.calls.clear();
    system->SetSelectedGameObject(nullptr);
    EXPECT_TRUE(animator.calls.empty()) << "without a controller nothing is fired";
}

// The stored state keeps following the pointer and the selection, and the disabled look is laid
// over it. Turning interaction back on can therefore return to Highlighted without the pointer
// having to enter again.
TEST_F(ColourTest, DisabledIsShownButNeverStored)
{
    input.mouse = {200, 200};
    Frame();
    button->set_interactable(false);
    EXPECT_EQ(button->state(), Selectable::InteractionState::Highlighted);
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_NEAR(Red(), colors.disabledColor().r, 1e-5f);
    button->set_interactable(true);
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_NEAR(Red(), colors.highlightedColor().r, 1e-5f);
}

TEST_F(ColourTest, DisablingResetsTheTintToWhiteAtOnceAndForgetsThePointer)
{
    input.mouse = {200, 200};
    Frame();
    system->SetSelectedGameObject(&button->gameObject());
    Frame(0.2f);
    Frame(0.2f);
    ASSERT_NEAR(Red(), colors.highlightedColor().r, 1e-5f);
    button->set_enabled(false);
    // Read without a frame in between: disabling does not fade, as a disabled control would
    // otherwise leave its graphic tinted part of the way.
    EXPECT_EQ(Red(), 1.0f);
    EXPECT_FALSE(button->hasSelection());
    EXPECT_FALSE(button->isPointerInside());
    button->set_enabled(true);
    // The mouse position still lies over the button, but no frame has run since it was enabled.
    // Normal therefore shows that the old pointer and selection flags were dropped and not brought
    // back.
    EXPECT_EQ(button->state(), Selectable::InteractionState::Normal);
}
}
}
