// Toggles and toggle groups: exclusive groups through real clicks, the
// switch-off rule, callbacks, group moves, and the check mark's fade.
#include <gtest/gtest.h>

#include "scripts/ui/Toggle.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// A scene with an event system, a canvas and two groups. Clicks are fed in as mouse input and
// reach a toggle through the frames that follow, not by calling its handlers.
class ToggleTest : public EventSceneTest
{
protected:
    void SetUp() override
    {
        EventSceneTest::SetUp();
        MakeEventSystem();
        canvas = &MakeCanvas("Canvas");
        groupA = &Add("GroupA").AddComponent<ToggleGroup>();
        groupB = &Add("GroupB").AddComponent<ToggleGroup>();
        Frame();
    }
    // A toggle 50 wide at x = 100 i, with its check mark, reporting its
    // callbacks as "<name>=<value>".
    Toggle& MakeToggle(const std::string& name, ToggleGroup* group, bool on)
    {
        // Spaces the toggles so that their rects do not overlap: the third covers x = 200 to 250,
        // and a click at 205 falls on it alone.
        const float x = 100.0f * static_cast<float>(toggles.size());
        UIGameObject& go = MakeGraphicObject(name, canvas->gameObject(), {x, 0, 50, 50});
        UIGameObject& check = MakeGraphicObject(name + "Check", go, {x + 10, 10, 30, 30}, 0);
        // The check mark lies over the middle of the toggle; as a raycast target it could take the
        // pointer in its place.
        check.GetComponent<GraphicComponent>()->graphic().set_raycastTarget(false);
        Toggle& toggle = go.AddComponent<Toggle>();
        toggle.graphic = &check.GetComponent<GraphicComponent>()->graphic();
        // The value is set without a callback and before the group is joined, so the toggle joins
        // in its final state; joining while on switches off the others in the group.
        toggle.Set(on, false);
        toggle.set_group(group);
        // Added last, so the toggle's own set-up leaves nothing in calls.
        toggle.onValueChanged.AddListener([this, name](bool value)
                                          { calls.push_back(name + "=" + (value ? "on" : "off")); });
        toggles.push_back(&toggle);
        return toggle;
    }
    // Press and release go into separate frames at the same point, 5 in from the rect's corner,
    // which is outside the check mark's margin of 10. Button 0 is the left one.
    void ClickOn(const Toggle& toggle, int buttonId = 0)
    {
        const Rect r = toggle.gameObject().rect;
        input.mouse = {r.x + 5, r.y + 5};
        input.down = {buttonId};
        Frame();
        input.up = {buttonId};
        Frame();
    }
    // In order of creation, which can differ from the order within a group.
    std::vector<bool> States() const
    {
        std::vector<bool> states;
        for (const Toggle* t : toggles)
            states.push_back(t->isOn());
        return states;
    }
    // Reads the renderer's alpha rather than the graphic's own colour, since the fade shows there.
    float CheckAlpha(const Toggle& toggle) { return RendererOf(*toggle.graphic->host.gameObject).color.a; }

    CanvasView* canvas = nullptr;
    ToggleGroup* groupA = nullptr;
    ToggleGroup* groupB = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> calls;
};

TEST_F(ToggleTest, ClicksInAGroupKeepExactlyOneToggleOn)
{
    Toggle& a = MakeToggle("A", groupA, true);
    Toggle& b = MakeToggle("B", groupA, false);
    Toggle& c = MakeToggle("C", groupA, false);
    ClickOn(b);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    // The order matters to listeners: the toggle switched off reports before the one clicked.
    EXPECT_EQ(calls, (std::vector<std::string>{"A=off", "B=on"})) << "each switched-off toggle reports";
    calls.clear();
    ClickOn(c);
    ClickOn(a);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(groupA->ActiveToggles(), (std::vector<Toggle*>{&a}));
    calls.clear();
    // With switching off disallowed, a click on the only toggle that is on leaves it on, yet its
    // callback is still sent with the same value.
    ClickOn(a);
    EXPECT_TRUE(a.isOn()) << "the last toggle on stays on";
    EXPECT_EQ(calls, (std::vector<std::string>{"A=on"}));
}

TEST_F(ToggleTest, WithSwitchOffAllowedTheLastToggleTurnsOff)
{
    groupA->set_allowSwitchOff(true);
    Toggle& a = MakeToggle("A", groupA, true);
    MakeToggle("B", groupA, false);
    ClickOn(a);
    EXPECT_EQ(States(), (std::vector<bool>{false, false}));
    EXPECT_EQ(calls, (std::vector<std::string>{"A=off"}));
    EXPECT_FALSE(groupA->AnyTogglesOn());
}

// set_isOn reports changes only: three calls here, one of which changes the value, give one
// callback.
TEST_F(ToggleTest, SettingTheCurrentValueSendsNothing)
{
    Toggle& a = MakeToggle("A", nullptr, false);
    a.set_isOn(false);
    EXPECT_TRUE(calls.empty());
    a.set_isOn(true);
    a.set_isOn(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"A=on"}));
}

// The group does not allow switching off, so a plain click could not reach this state. The call
// lifts the rule for its own duration, and the last check shows it back in force.
TEST_F(ToggleTest, SetAllTogglesOffIgnoresTheSwitchOffRuleAndRestoresIt)
{
    MakeToggle("A", groupA, true);
    MakeToggle("B", groupA, false);
    groupA->SetAllTogglesOff();
    EXPECT_EQ(States(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(groupA->allowSwitchOff());
}

TEST_F(ToggleTest, MovingAnOnToggleToAnotherGroupSwitchesThatGroupOff)
{
    Toggle& a = MakeToggle("A", groupA, true);
    Toggle& b = MakeToggle("B", groupB, true);
    EXPECT_EQ(groupA->toggles(), (std::vector<Toggle*>{&a}));
    calls.clear();
    // The toggle arrives on, so the group's current one is switched off and reports it. The
    // newcomer keeps its value, reports nothing and is added at the end of the list.
    a.set_group(groupB);
    EXPECT_TRUE(groupA->toggles().empty());
    EXPECT_EQ(groupB->toggles(), (std::vector<Toggle*>{&b, &a}));
    EXPECT_EQ(calls, (std::vector<std::string>{"B=off"}));
}

TEST_F(ToggleTest, DisablingLeavesTheGroupAndReenablingRejoinsWithoutSwitching)
{
    Toggle& a = MakeToggle("A", groupA, true);
    Toggle& b = MakeToggle("B", groupA, false);
    a.set_enabled(false);
    EXPECT_EQ(groupA->toggles(), (std::vector<Toggle*>{&b}));
    EXPECT_EQ(a.group(), groupA) << "the group is remembered";
    // The disabled toggle is out of the group, so switching this one on does not reach it and both
    // end up on.
    b.set_isOn(true);
    calls.clear();
    a.set_enabled(true);
    // Rejoining adds the toggle at the end, so it loses its first place. Unlike set_group, it
    // leaves the group with two toggles on.
    EXPECT_EQ(groupA->toggles(), (std::vector<Toggle*>{&b, &a}));
    EXPECT_EQ(States(), (std::vector<bool>{true, true})) << "re-enabling switches nothing";
    EXPECT_TRUE(calls.empty());
}

TEST_F(ToggleTest, AnUnregisteredToggleIsRefusedAndChangesNothing)
{
    Toggle& a = MakeToggle("A", groupA, true);
    Toggle& stray = MakeToggle("Stray", nullptr, true);
    // Membership is checked before anything is switched, so the toggle that is on survives both a
    // stranger and a null.
    EXPECT_THROW(groupA->NotifyToggleOn(&stray), std::invalid_argument);
    EXPECT_THROW(groupA->NotifyToggleOn(nullptr), std::invalid_argument);
    EXPECT_TRUE(a.isOn());
}

TEST_F(ToggleTest, RightClicksDoNotFlipButSubmitsDo)
{
    Toggle& a = MakeToggle("A", nullptr, false);
    // Button 1 is the right one; the click goes through the same press and release as a left
    // click.
    ClickOn(a, 1);
    EXPECT_FALSE(a.isOn());
    BaseEventData submit(EventSystem::current());
    a.OnSubmit(submit);
    EXPECT_TRUE(a.isOn());
    a.set_interactable(false);
    a.OnSubmit(submit);
    EXPECT_TRUE(a.isOn()) << "a non-interactable toggle ignores submits";
}

TEST_F(ToggleTest, TheCheckMarkFadesOverATenthOfUnscaledTimeOrChangesAtOnce)
{
    Toggle& a = MakeToggle("A", nullptr, true);
    EXPECT_EQ(CheckAlpha(a), 1.0f) << "enabling plays the effect at once";
    // Scaled time stands still from here on, so any progress of the fade comes from unscaled time.
    input.timeScale = 0;
    // Makes 0.05 s the last frame's length, which the fade's first step uses: 0.05 / 0.1 is half
    // way, alpha 0.5.
    Frame(0.05f);
    a.set_isOn(false);
    std::vector<float> alphas{CheckAlpha(a)};
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.05f);
        alphas.push_back(CheckAlpha(a));
    }
    // The first step runs at once with the last frame's 0.05 s; started
    // between frames, the next frame's run leaves it, and the one after
    // takes the second step.
    EXPECT_EQ(alphas, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));

    a.toggleTransition = Toggle::ToggleTransition::None;
    // No frame is run before the check, so the alpha has to change within the call.
    a.set_isOn(true);
    EXPECT_EQ(CheckAlpha(a), 1.0f);
}
}
}
