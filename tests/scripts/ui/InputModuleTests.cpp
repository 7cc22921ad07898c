// The standalone module's navigation events (update-selected, move,
// submit, cancel) and scrolling, and the touch-only module.
#include <gtest/gtest.h>

#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// Records navigation events as "<kind>@<data address>", and marks the
// kinds listed in uses as used.
class NavigationRecorder : public SceneComponent,
                           public IUpdateSelectedHandler,
                           public IMoveHandler,
                           public ISubmitHandler,
                           public ICancelHandler,
                           public IScrollHandler
{
public:
    // The vector is kept by address, so it has to outlive the component. Several recorders can
    // share one vector, which then shows the order of events across objects.
    NavigationRecorder(UIGameObject& go, std::vector<std::string>& trace) : SceneComponent(go), m_Trace(&trace) {}
    void OnUpdateSelected(BaseEventData& data) override { Note("update", data); }
    void OnMove(AxisEventData& data) override { Note("move", data); }
    void OnSubmit(BaseEventData& data) override { Note("submit", data); }
    void OnCancel(BaseEventData& data) override { Note("cancel", data); }
    // Scrolling does not go through Note: it adds the object's name and the y delta cut to an
    // integer, as in "List.scroll -3", leaves dataSeen alone and ignores uses.
    void OnScroll(PointerEventData& data) override
    {
        m_Trace->push_back(gameObject().name + ".scroll " + std::to_string(static_cast<int>(data.scrollDelta.y)));
    }
    // Holds the strings the handlers pass to Note: "update", "move", "submit" or "cancel".
    std::set<std::string> uses;
    // One address per Note call, in call order, meant for identity checks and not for
    // dereferencing. Clearing the trace does not clear this list, so the two indexes match only
    // until a test clears the trace.
    std::vector<const void*> dataSeen;

private:
    // The kind is recorded before the data is used, so an event that gets used still appears in
    // the trace and only later events can be missing.
    void Note(const std::string& kind, BaseEventData& data)
    {
        m_Trace->push_back(kind);
        dataSeen.push_back(&data);
        if (uses.count(kind) != 0)
            data.Use();
    }
    std::vector<std::string>* m_Trace;
};

class NavigationEventsTest : public EventSceneTest
{
protected:
    // The frame runs before the selection is made, so the recorder gets no event from it. Tests
    // rely on this: they compare the whole trace after one more frame without clearing it first.
    void SetUp() override
    {
        EventSceneTest::SetUp();
        system = &MakeEventSystem();
        UIGameObject& go = Add("Selected");
        recorder = &go.AddComponent<NavigationRecorder>(trace);
        Frame();
        system->SetSelectedGameObject(&go);
    }
    EventSystem* system = nullptr;
    NavigationRecorder* recorder = nullptr;
};

TEST_F(NavigationEventsTest, SubmitAndCancelInOneFrameBothReachTheSelectionWithOneData)
{
    input.buttonsDown = {"Submit", "Cancel"};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "submit", "cancel"}));
    // The size is asserted first because the next line indexes the list. Entry 0 belongs to the
    // update event and is not compared; entries 1 and 2 are submit and cancel.
    ASSERT_EQ(recorder->dataSeen.size(), 3u);
    EXPECT_EQ(recorder->dataSeen[1], recorder->dataSeen[2]);
}

// Using "move" stops the submit of the same frame, and using "update" stops both move and submit.
// Submit is pressed in both halves, so its absence comes from the used event and not from missing
// input.
TEST_F(NavigationEventsTest, AUsedEventSuppressesTheLaterOnesOfTheFrame)
{
    recorder->uses = {"move"};
    input.axes = {{"Horizontal", 1}};
    input.buttonsDown = {"Horizontal", "Submit"};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "move"}));
    trace.clear();
    // Assigning the set replaces "move", so in this half only the update event is used.
    recorder->uses = {"update"};
    input.axes = {{"Horizontal", -1}};
    input.buttonsDown = {"Horizontal", "Submit"};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"update"}));
}

// An axis and both buttons are active, so the flag alone accounts for the silence. The selected
// object still gets its update event.
TEST_F(NavigationEventsTest, WithoutNavigationEventsOnlyUpdateSelectedIsSent)
{
    system->set_sendNavigationEvents(false);
    input.axes = {{"Vertical", 1}};
    input.buttonsDown = {"Vertical", "Submit", "Cancel"};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"update"}));
}

TEST_F(NavigationEventsTest, ScrollGoesToTheNearestScrollHandlerAboveTheObjectUnderTheMouse)
{
    CanvasView& canvas = MakeCanvas("Canvas");
    UIGameObject& list = Add("List", &canvas.gameObject());
    // The recorder sits on the parent and Row has none, so the scroll has to climb from the row
    // under (10, 10) to reach it. List is not selected, so the "update" in the trace comes from
    // the recorder on Selected.
    list.AddComponent<NavigationRecorder>(trace);
    MakeGraphicObject("Row", list, {0, 0, 100, 20});
    trace.clear();
    input.mouse = {10, 10};
    input.scroll = {0, -3};
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "List.scroll -3"}));
}

// The touch module and the former property names are obsolete, and
// tested here all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class TouchModuleTest : public EventSceneTest
{
protected:
    // Unlike the fixture above, no frame runs here, so a test can still set things that matter
    // before the first one, such as the first selected object.
    void SetUp() override
    {
        EventSceneTest::SetUp();
        UIGameObject& go = Add("EventSystem");
        system = &go.AddComponent<EventSystem>();
        touchModule = &go.AddComponent<TouchInputModule>();
        canvas = &MakeCanvas("Canvas");
        target = &MakeGraphicObject("Target", canvas->gameObject(), {0, 0, 100, 100});
        target->AddComponent<Recorder>(trace);
    }
    EventSystem* system = nullptr;
    TouchInputModule* touchModule = nullptr;
    CanvasView* canvas = nullptr;
    UIGameObject* target = nullptr;
};

TEST_F(TouchModuleTest, TouchesClickAndActivationSelectsNothing)
{
    // Set before the first frame so that the null selection checked below shows that making the
    // touch module current does not select it.
    system->set_firstSelectedGameObject(target);
    EXPECT_FALSE(touchModule->ShouldActivateModule()) << "no finger down";
    Frame();
    EXPECT_EQ(system->currentInputModule(), touchModule) << "supported, so made current anyway";
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    // The finger lies inside the 100 by 100 target. It begins in one frame and ends in the next,
    // and the two frames together give the five entries expected below. Once it is lifted, pointer
    // 0 is over nothing.
    input.touches = {Finger(0, {50, 50}, kTouchBegan)};
    EXPECT_TRUE(touchModule->ShouldActivateModule());
    Frame();
    input.touches = {Finger(0, {50, 50}, kTouchEnded)};
    Frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Target.enter", "Target.down", "Target.up", "Target.click1", "Target.exit"}));
    EXPECT_FALSE(system->IsPointerOverGameObject(0));
}

TEST_F(TouchModuleTest, NavigationInputDoesNothingInTheTouchModule)
{
    UIGameObject& selected = Add("Selected");
    selected.AddComponent<NavigationRecorder>(trace);
    // This frame lets the touch module become current before anything is selected. After that even
    // the update event, which the standalone module sends with navigation turned off, does not
    // arrive.
    Frame();
    system->SetSelectedGameObject(&selected);
    trace.clear();
    input.buttonsDown = {"Submit"};
    input.axes = {{"Horizontal", 1}};
    Frame();
    EXPECT_TRUE(trace.empty());
}

TEST_F(TouchModuleTest, ForcedModulesActivateWithoutInput)
{
    touchModule->forceModuleActive = true;
    EXPECT_TRUE(touchModule->ShouldActivateModule());
    // The force flag is still set here, so being disabled outranks it.
    touchModule->set_enabled(false);
    EXPECT_FALSE(touchModule->ShouldActivateModule()) << "a disabled module never asks";
}

TEST_F(TouchModuleTest, TheFormerNamesOfForceModuleActiveSetTheSameFlag)
{
    // Each former name is checked in both directions: its setter must write forceModuleActive, and
    // its getter must read a value written there directly. A separate copy of the flag would fail
    // one of the two.
    touchModule->set_allowActivationOnStandalone(true);
    EXPECT_TRUE(touchModule->forceModuleActive);
    touchModule->forceModuleActive = false;
    EXPECT_FALSE(touchModule->allowActivationOnStandalone());

    StandaloneInputModule& standalone = Add("Standalone").AddComponent<StandaloneInputModule>();
    standalone.set_allowActivationOnMobileDevice(true);
    EXPECT_TRUE(standalone.forceModuleActive);
    standalone.forceModuleActive = false;
    EXPECT_FALSE(standalone.allowActivationOnMobileDevice());
    EXPECT_EQ(static_cast<int>(standalone.inputMode()), 0);
}
#pragma GCC diagnostic pop

TEST_F(NavigationEventsTest, TheStandaloneModuleActivatesOnAnyInput)
{
    // One row of the table: the label printed on failure, the input to set up, and the expected
    // answer. The input is a function because it must run after the loop's reset, not while the
    // table is built.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        bool activates;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"submit", [this] { input.buttonsDown = {"Submit"}; }, true},
        {"cancel", [this] { input.buttonsDown = {"Cancel"}; }, true},
        {"an axis",
         [this] {
             input.axes = {{"Vertical", 0.1f}};
         },
         true},
        {"a left click", [this] { input.down = {0}; }, true},
        {"a right click", [this] { input.down = {1}; }, false},
        {"a finger",
         [this] {
             input.touches = {Finger(1, {1, 1}, kTouchStationary)};
         },
         true},
        {"a lifted finger",
         [this] {
             input.touches = {Finger(1, {1, 1}, kTouchEnded)};
         },
         false},
        {"force", [this] { module->forceModuleActive = true; }, true},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a clean state, as "a right click" expects false straight after
        // cases that activate. UpdateModule runs before arrange, so the module is queried with the
        // new input not yet processed by an update.
        input.EndFrame();
        input.axes.clear();
        input.touches.clear();
        module->forceModuleActive = false;
        module->UpdateModule();
        c.arrange();
        EXPECT_EQ(module->ShouldActivateModule(), c.activates) << c.what;
    }
    input.mouse = {5, 5};
    module->UpdateModule();
    EXPECT_TRUE(module->ShouldActivateModule()) << "the mouse moved";
}

TEST_F(NavigationEventsTest, PointerQueriesWithoutDataOrModuleAreFalse)
{
    // No pointer with this id has appeared, and an unknown id has to answer false.
    EXPECT_FALSE(system->IsPointerOverGameObject(42));
    UIGameObject& go = Add("Lonely");
    // This event system has no input module on its object and has run no frame, so the query must
    // cope with having no current module.
    EventSystem& lonely = go.AddComponent<EventSystem>();
    EXPECT_FALSE(lonely.IsPointerOverGameObject());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_EQ(system->lastSelectedGameObject(), nullptr);
#pragma GCC diagnostic pop
}
}
}
