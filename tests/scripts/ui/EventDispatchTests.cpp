// The dispatch of events to handler components, the event trigger, the
// event system's selection and module choice, and the move-direction rule.
#include <gtest/gtest.h>

#include "scripts/ui/EventTrigger.h"
#include "scripts/ui/ExecuteEvents.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// A component that is not a behaviour but handles clicks.
class PlainClickHandler : public SceneComponent, public IPointerClickHandler
{
public:
    // The false given to the base makes this a plain component rather than a behaviour, so its
    // enabled flag has no say in dispatch. The trace is held by pointer and must outlive the
    // component.
    PlainClickHandler(UIGameObject& go, std::vector<std::string>& trace) : SceneComponent(go, false), m_Trace(&trace) {}
    void OnPointerClick(PointerEventData&) override { m_Trace->push_back(gameObject().name + ".plain"); }

private:
    std::vector<std::string>* m_Trace;
};

class ThrowingClickHandler : public SceneComponent, public IPointerClickHandler
{
public:
    using SceneComponent::SceneComponent;
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("handler failed"); }
};

// Selects another object from inside its select handler.
class GreedySelectHandler : public SceneComponent, public ISelectHandler
{
public:
    GreedySelectHandler(UIGameObject& go, UIGameObject& other) : SceneComponent(go), m_Other(&other) {}
    // Runs while the outer SetSelectedGameObject call is still sending its select event, so this
    // request is a nested one.
    void OnSelect(BaseEventData& data) override { data.eventSystem()->SetSelectedGameObject(m_Other); }

private:
    UIGameObject* m_Other;
};

class DispatchTest : public EventSceneTest
{
protected:
    // The base set-up has to come first, because it resets the current event system to null and
    // would otherwise undo the one made here. The data's clickCount is left alone, so a Recorder
    // notes these clicks as "click0".
    void SetUp() override
    {
        EventSceneTest::SetUp();
        system = &MakeEventSystem();
        data = std::make_unique<PointerEventData>(system);
    }
    EventSystem* system = nullptr;
    std::unique_ptr<PointerEventData> data;
};

TEST_F(DispatchTest, ExecuteReachesNoHandlerOnAMissingDestroyedOrInactiveTarget)
{
    EXPECT_FALSE(ExecuteEvents::Execute(nullptr, *data, ExecuteEvents::pointerClickHandler));
    UIGameObject& destroyed = Add("Destroyed");
    destroyed.AddComponent<Recorder>(trace);
    // Destroy ends the object but the fixture's list still owns its memory, so its address can be
    // passed on and the dispatch itself has to notice the state.
    destroyed.Destroy();
    EXPECT_FALSE(ExecuteEvents::Execute(&destroyed, *data, ExecuteEvents::pointerClickHandler));
    UIGameObject& parent = Add("Parent");
    UIGameObject& child = Add("Child", &parent);
    child.AddComponent<Recorder>(trace);
    parent.SetActive(false);
    EXPECT_FALSE(ExecuteEvents::Execute(&child, *data, ExecuteEvents::pointerClickHandler));
    EXPECT_TRUE(trace.empty());
}

TEST_F(DispatchTest, DisabledBehavioursAreSkippedAndPlainComponentsAlwaysCalled)
{
    UIGameObject& go = Add("Go");
    Recorder& recorder = go.AddComponent<Recorder>(trace);
    PlainClickHandler& plain = go.AddComponent<PlainClickHandler>(trace);
    recorder.set_enabled(false);
    plain.set_enabled(false);
    EXPECT_TRUE(ExecuteEvents::Execute(&go, *data, ExecuteEvents::pointerClickHandler));
    EXPECT_EQ(trace, (std::vector<std::string>{"Go.plain"}));
}

TEST_F(DispatchTest, AThrowingHandlerIsLoggedAndTheOthersStillRun)
{
    UIGameObject& go = Add("Go");
    // Put ahead of the Recorder so that a dispatch in component order meets the exception first
    // and must carry on past it.
    go.AddComponent<ThrowingClickHandler>();
    go.AddComponent<Recorder>(trace);
    EXPECT_TRUE(ExecuteEvents::Execute(&go, *data, ExecuteEvents::pointerClickHandler));
    EXPECT_EQ(trace, (std::vector<std::string>{"Go.click0"}));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"handler failed"}));
}

TEST_F(DispatchTest, EventDataOfTheWrongKindIsRefusedInsideTheDispatch)
{
    UIGameObject& go = Add("Go");
    go.AddComponent<Recorder>(trace);
    BaseEventData plain(system);
    // The result says that a handler was found, not that it ran: the Recorder takes clicks, but
    // base-class data cannot serve as PointerEventData, so the call ends in a logged error and an
    // empty trace.
    EXPECT_TRUE(ExecuteEvents::Execute(&go, plain, ExecuteEvents::pointerClickHandler));
    EXPECT_TRUE(trace.empty());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("Invalid type"), std::string::npos);
}

TEST_F(DispatchTest, HierarchyDispatchStopsAtTheInnermostHandler)
{
    UIGameObject& root = Add("Root");
    UIGameObject& middle = Add("Middle", &root);
    UIGameObject& leaf = Add("Leaf", &middle);
    root.AddComponent<Recorder>(trace);
    middle.AddComponent<Recorder>(trace);
    // The leaf has no handler, so the walk goes up to Middle, which takes the click and is
    // returned; Root is never reached.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(&leaf, *data, ExecuteEvents::pointerClickHandler), &middle);
    EXPECT_EQ(trace, (std::vector<std::string>{"Middle.click0"}));
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(&leaf), &middle);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(&root), &root);
    // No object here handles drags, so the search climbs past the root and ends with null.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IDragHandler>(&leaf), nullptr);
    std::vector<UIGameObject*> chain;
    ExecuteEvents::GetEventChain(&leaf, chain);
    EXPECT_EQ(chain, (std::vector<UIGameObject*>{&leaf, &middle, &root}));
    // The vector still holds three objects from the call before, so an empty result proves that
    // the list is cleared even for a null start.
    ExecuteEvents::GetEventChain(nullptr, chain);
    EXPECT_TRUE(chain.empty());
}

TEST_F(DispatchTest, TriggerEntriesOfAKindAllRunInOrder)
{
    UIGameObject& go = Add("Go");
    EventTrigger& trigger = go.AddComponent<EventTrigger>();
    auto add = [&](EventTriggerType kind, const std::string& name)
    {
        EventTrigger::Entry entry;
        entry.eventID = kind;
        // The name is captured by value because the parameter is gone when the lambda returns,
        // long before the event fires.
        entry.callback->AddListener([this, name](BaseEventData&) { trace.push_back(name); });
        trigger.triggers().push_back(std::move(entry));
    };
    add(EventTriggerType::PointerClick, "first");
    add(EventTriggerType::Drag, "drag");
    add(EventTriggerType::PointerClick, "second");
    EventTrigger::Entry missing;
    // This entry keeps the default kind, a pointer click, so it matches the event below and has to
    // be skipped for its null callback alone.
    missing.callback.reset();
    trigger.triggers().push_back(std::move(missing));
    EventTrigger::Entry fresh;
    EXPECT_EQ(fresh.eventID, EventTriggerType::PointerClick);

    ExecuteEvents::Execute(&go, *data, ExecuteEvents::pointerClickHandler);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
    trace.clear();
    ExecuteEvents::Execute(&go, *data, ExecuteEvents::dragHandler);
    AxisEventData move(system);
    ExecuteEvents::Execute(&go, move, ExecuteEvents::moveHandler);
    EXPECT_EQ(trace, (std::vector<std::string>{"drag"}));
}

TEST_F(DispatchTest, SelectingSendsDeselectThenSelectAndTheSameObjectNothing)
{
    UIGameObject& a = Add("A");
    UIGameObject& b = Add("B");
    a.AddComponent<Recorder>(trace);
    b.AddComponent<Recorder>(trace);
    system->SetSelectedGameObject(&a);
    system->SetSelectedGameObject(&a);
    system->SetSelectedGameObject(&b);
    system->SetSelectedGameObject(nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"A.select", "A.deselect", "B.select", "B.deselect"}));
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

TEST_F(DispatchTest, SelectingFromInsideASelectionIsRefused)
{
    UIGameObject& other = Add("Other");
    UIGameObject& greedy = Add("Greedy");
    greedy.AddComponent<GreedySelectHandler>(other);
    // Greedy becomes selected, and its handler asks for Other before this call has returned. The
    // inner request is refused with an error naming Other, so Greedy stays selected.
    system->SetSelectedGameObject(&greedy);
    EXPECT_EQ(system->currentSelectedGameObject(), &greedy);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("Other"), std::string::npos);
    EXPECT_FALSE(system->alreadySelecting());
}

TEST_F(DispatchTest, ASecondEventSystemStaysPassiveEvenAfterTheFirstIsDisabled)
{
    UIGameObject& go = Add("Second");
    EventSystem& second = go.AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), system);
    // Disabling the current system leaves none in its place: the second one was enabled while the
    // first was current and is not promoted afterwards.
    system->set_enabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
    EXPECT_FALSE(second.IsPointerOverGameObject()) << "no module";
    // Taking over needs a fresh enable at a time when no system is current, which this off and on
    // provides.
    second.set_enabled(false);
    second.set_enabled(true);
    EXPECT_EQ(EventSystem::current(), &second);
}

// Supported but never asking to be activated.
class ShyModule : public BaseInputModule
{
public:
    using BaseInputModule::BaseInputModule;
    // With false here the module never asks for control, so it can become current only through the
    // event system's fallback to a supported module.
    bool ShouldActivateModule() const override { return false; }
    void ActivateModule() override { ++activations; }
    void Process() override { ++processed; }
    int activations = 0, processed = 0;
};

TEST_F(DispatchTest, ASupportedModuleIsMadeCurrentAndProcessesFromTheNextFrame)
{
    UIGameObject& go = Add("Quiet");
    EventSystem& quiet = go.AddComponent<EventSystem>();
    system->set_enabled(false);
    // Quiet was added while another system was current, so it is switched off and on again to take
    // over. Frame updates only EventSystem::current(), so otherwise the module would not be
    // reached.
    quiet.set_enabled(false);
    ShyModule& shy = go.AddComponent<ShyModule>();
    quiet.set_enabled(true);
    quiet.UpdateModules();
    Frame();
    EXPECT_EQ(quiet.currentInputModule(), &shy);
    EXPECT_EQ(shy.activations, 1);
    // The frame that changes the module activates it without processing. Three frames therefore
    // give one activation and two processed.
    EXPECT_EQ(shy.processed, 0);
    Frame();
    Frame();
    EXPECT_EQ(shy.processed, 2);
}

TEST_F(DispatchTest, ADestroyedCurrentModuleIsReplacedByTheNextSupportedOne)
{
    Frame();
    ASSERT_EQ(system->currentInputModule(), module);
    ShyModule& shy = system->gameObject().AddComponent<ShyModule>();
    system->gameObject().DestroyComponent(*module);
    Frame();
    EXPECT_EQ(system->currentInputModule(), &shy);
    EXPECT_EQ(shy.activations, 1);
    EXPECT_EQ(shy.processed, 0) << "the frame of the change processes nothing";
    Frame();
    EXPECT_EQ(shy.processed, 1);
}

TEST_F(DispatchTest, TheStandaloneModuleSelectsTheFirstSelectedObjectOnActivation)
{
    UIGameObject& first = Add("First");
    first.AddComponent<Recorder>(trace);
    system->set_firstSelectedGameObject(&first);
    Frame();
    EXPECT_EQ(system->currentSelectedGameObject(), &first);
    EXPECT_EQ(trace, (std::vector<std::string>{"First.select"}));
    module->set_enabled(false);
    EXPECT_EQ(system->currentInputModule(), module) << "the event system keeps it until it changes";
    system->set_enabled(false);
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr) << "deactivation clears the selection";
}

struct DirectionCase
{
    float x, y;
    MoveDirection expected;
};

TEST(MoveDirection, LargerComponentWinsAndTiesGoVertical)
{
    // The dead zone is measured on the vector's length, not on single components: (0.4, 0.4) has
    // length 0.566 and gives None, (0.43, 0.43) has 0.608 and gives Up, although 0.59 along one
    // axis is too short. On a tie such as (0.6, -0.6) the sign of y decides, giving Down.
    const std::vector<DirectionCase> cases = {
        {1, 0, MoveDirection::Right},       {-1, 0, MoveDirection::Left},    {0, 1, MoveDirection::Up},
        {0, -1, MoveDirection::Down},       {0.6f, 0.6f, MoveDirection::Up}, {-0.6f, 0.6f, MoveDirection::Up},
        {0.6f, -0.6f, MoveDirection::Down}, {0.59f, 0, MoveDirection::None}, {0.4f, 0.4f, MoveDirection::None},
        {0.43f, 0.43f, MoveDirection::Up},
    };
    for (const DirectionCase& c : cases)
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << ", " << c.y;
}
}
}
