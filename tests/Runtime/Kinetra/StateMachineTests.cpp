#include <gtest/gtest.h>

#include "Runtime/Kinetra/StateMachine/StateMachine.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;
using kinetra_test::RecordArena;
using kinetra_test::RecordingGraph;

namespace
{
enum Parameter : uint32_t
{
    kGo = 1,
    kStop = 2,
    kAlt = 3,
    kMode = 4,
    kX = 5,
};

// States 0..3 (A, B, C, D), each playing clip 0 (one second) through a
// one-leaf tree; parameters: triggers Go, Stop, Alt, int Mode, float X.
struct Machine
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    ValueArrayConstant* layout;
    StateMachineConstant* machine;
    std::vector<StateConstant*> states;
    ValueArray* values;
    uint8_t resetFlags[3] = {};
    StateMachineMemory* memory;
    StateMachineWorkspace* workspace;
    StateMachineOutput output;
    RecordingGraph graph;
    Playable* machinePlayable;
    LayerJumpRequest request;
    StateClip clips[1] = {{&clips, 1, 1.0f, true}};

    Machine()
    {
        layout = kinetra_test::MakeLayout(arena, {{kGo, 0, kTriggerValue, 0},
                                                  {kStop, 0, kTriggerValue, 1},
                                                  {kAlt, 0, kTriggerValue, 2},
                                                  {kMode, 0, kIntValue, 0},
                                                  {kX, 0, kFloatValue, 0}});
        values = AllocValueArray(*layout, allocator);
        machine = arena.New<StateMachineConstant>();
        BlendTreeConstant* tree = arena.New<BlendTreeConstant>();
        BlendTreeNodeConstant* leaf = arena.New<BlendTreeNodeConstant>();
        leaf->m_ClipIndex = 0;
        arena.FillList(tree->m_Nodes, {leaf});
        for (uint32_t i = 0; i < 4; ++i)
        {
            StateConstant* state = arena.New<StateConstant>();
            state->m_NameID = 100 + i;
            arena.Fill(state->m_BlendTreeIndices, {0});
            arena.FillList(state->m_BlendTrees, {tree});
            states.push_back(state);
        }
        arena.FillList(machine->m_States, states);
        memory = AllocStateMachineMemory(*machine, allocator);
        workspace = arena.New<StateMachineWorkspace>();
        BlendTreeWorkspaceSet& set = workspace->trees;
        set.motionSetCount = 1;
        set.inputs = arena.New<BlendTreeInput>();
        set.outputs = static_cast<BlendTreeOutput**>(arena.Allocate(sizeof(void*), 8));
        set.workspaces = static_cast<BlendTreeWorkspace**>(arena.Allocate(sizeof(void*), 8));
        set.outputs[0] = AllocBlendTreeOutput(4, allocator);
        set.workspaces[0] = AllocBlendTreeWorkspace(4, allocator);
        workspace->values = layout;
        workspace->triggerResetFlags = resetFlags;
        machinePlayable = graph.CreateMachinePlayable();
        output.machinePlayables = &machinePlayable;
        output.motionSetCount = 1;
    }
    ~Machine()
    {
        FreeBlendTreeOutput(workspace->trees.outputs[0], allocator);
        FreeBlendTreeWorkspace(workspace->trees.workspaces[0], allocator);
        FreeStateMachineMemory(memory, allocator);
        FreeValueArray(values, allocator);
    }

    TransitionConstant* Transition(uint32_t destination, std::vector<std::pair<uint32_t, uint32_t>> conditions,
                                   float duration)
    {
        TransitionConstant* t = arena.New<TransitionConstant>();
        t->m_Destination = destination;
        t->m_TransitionDuration = duration;
        std::vector<ConditionConstant*> list;
        for (auto [mode, id] : conditions)
        {
            ConditionConstant* c = arena.New<ConditionConstant>();
            c->m_ConditionMode = mode;
            c->m_EventID = id;
            list.push_back(c);
        }
        arena.FillList(t->m_Conditions, list);
        return t;
    }

    void Step(float dt)
    {
        StateMachineInput input;
        input.deltaTime = dt;
        input.clips = clips;
        input.clipCount = 1;
        input.values = values;
        const float motionSetWeight = 1;
        input.motionSetWeights = &motionSetWeight;
        input.jumpRequest = &request;
        input.graph = &graph;
        StepLayerStateMachine(*machine, input, output, *memory, *workspace);
    }
    // A transition on a trigger that the given lists may interrupt.
    TransitionConstant* Interruptible(uint32_t destination, uint32_t trigger, uint32_t source, bool ordered)
    {
        TransitionConstant* t = Transition(destination, {{kConditionIf, trigger}}, 1);
        t->m_InterruptionSource = source;
        t->m_OrderedInterruption = ordered;
        return t;
    }
    // Fires the trigger for one step, then clears what it consumed.
    void StepOn(uint32_t trigger)
    {
        Set(trigger);
        Step(0.1f);
        ClearConsumed();
    }
    // A -> B at exit time 0.9, with no conditions.
    TransitionConstant* ExitFromAAtNineTenths(float duration)
    {
        TransitionConstant* toB = Transition(1, {}, duration);
        toB->m_HasExitTime = true;
        toB->m_ExitTime = 0.9f;
        arena.FillList(states[0]->m_Transitions, {toB});
        return toB;
    }
    // Eight steps of an eighth of the state: the last runs from 0.875 to 1.0
    // and crosses exit time 0.9 with an overshoot of 0.1.
    void StepAcrossNineTenths(float dt)
    {
        for (int i = 0; i < 7; ++i)
            Step(dt);
        EXPECT_FALSE(memory->m_InTransition);
        Step(dt);
    }
    void Set(uint32_t trigger) { values->m_BoolValues.Get()[trigger - kGo] = 1; }
    bool IsSet(uint32_t trigger) const { return values->m_BoolValues.Get()[trigger - kGo] != 0; }
    void ClearConsumed()
    {
        for (int i = 0; i < 3; ++i)
            if (resetFlags[i] != 0)
            {
                values->m_BoolValues.Get()[i] = 0;
                resetFlags[i] = 0;
            }
    }
    float NextWeight() { return graph.GetInputWeight(machinePlayable, 1); }
};
}

TEST(KinetraStateMachine, ExitTimeWindows)
{
    RecordArena arena;
    ValueArrayConstant* layout = kinetra_test::MakeLayout(arena, {});
    ValueArray values;
    struct Case
    {
        float exit, t0, t;
        bool fires;
        float overshoot;
    };
    const Case cases[] = {
        {0.9f, 0.85f, 1.05f, true, 0.15f}, {0.9f, 0.8f, 0.9f, true, 0},      {0.9f, 0.9f, 0.95f, false, 0},
        {1.5f, 1.4f, 1.6f, true, 0.1f},    {1.5f, 0.4f, 0.6f, false, 0},     {1.5f, 1.5f, 1.7f, false, 0},
        {0.2f, 2.9f, 3.3f, true, 0.1f},    {0.95f, 1.9f, 2.05f, true, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.exit << " " << c.t0 << " " << c.t);
        TransitionConstant transition;
        transition.m_HasExitTime = true;
        transition.m_ExitTime = c.exit;
        TransitionResult result;
        EvaluateTransition(transition, {c.t, c.t0}, result, *layout, values);
        EXPECT_EQ(result.satisfied, c.fires);
        if (c.fires)
        {
            EXPECT_NEAR(result.overshoot, c.overshoot, 1e-5f);
        }
    }
    // Neither exit time nor conditions: never.
    TransitionConstant bare;
    TransitionResult result;
    EvaluateTransition(bare, {1, 0}, result, *layout, values);
    EXPECT_FALSE(result.satisfied);
}

TEST(KinetraStateMachine, ConditionsByKind)
{
    Machine m;
    m.values->m_IntValues.Get()[0] = 3;
    m.values->m_FloatValues.Get()[0] = 3;
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool holds;
    };
    const Case cases[] = {{kConditionEquals, kMode, 3, true},
                          {kConditionNotEqual, kMode, 3, false},
                          {kConditionGreater, kMode, 2.5f, true},
                          {kConditionEquals, kX, 3, false},
                          {kConditionNotEqual, kX, 2, false},
                          {kConditionLess, kX, 3.5f, true},
                          {kConditionIf, kGo, 0, false},
                          {kConditionIfNot, kGo, 0, true},
                          {5, kMode, 3, false},
                          {kConditionIf, 999, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.id);
        ConditionConstant condition{c.mode, c.id, c.threshold};
        EXPECT_EQ(EvaluateCondition(condition, *m.layout, *m.values), c.holds);
    }
}

TEST(KinetraStateMachine, ExitTimeTransitionCrossFadesAndEnds)
{
    Machine m;
    m.ExitFromAAtNineTenths(0.25f);
    // One-second state at speed 1 (binary steps of 0.125 keep the arithmetic
    // exact).
    m.StepAcrossNineTenths(0.125f);
    ASSERT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(m.output.nextEventCode, uint32_t(kClipEventEntered));
    // Progress: the overshoot, 0.1 of the source, over the 0.25 duration.
    EXPECT_NEAR(m.memory->m_TransitionTime, 0.1f / 0.25f, 1e-5f);
    EXPECT_NEAR(m.NextWeight(), 0.4f, 1e-5f);
    m.Step(0.125f);
    EXPECT_NEAR(m.memory->m_TransitionTime, 0.4f + 0.125f / 0.25f, 1e-5f);
    EXPECT_NEAR(m.NextWeight(), 0.9f, 1e-5f);
    m.Step(0.125f);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m.memory->m_ExitStateIndex, 0u);
    EXPECT_EQ(m.output.currentEventCode, uint32_t(kClipEventLeft));
    // The left state's clip learns where the transition began and how long
    // it ran in clip seconds (a quarter of the one-second clip).
    const ClipInstance& left = *m.graph.GetClipInstance(m.graph.GetInput(m.graph.GetInput(m.machinePlayable, 0), 0));
    EXPECT_EQ(left.eventCode, uint32_t(kClipEventLeft));
    EXPECT_FLOAT_EQ(left.transitionStartTime, 0.9f);
    EXPECT_FLOAT_EQ(left.transitionClipSeconds, 0.25f);
    EXPECT_NE(m.memory->m_SwapPending, 0);
    m.Step(0.125f);
    EXPECT_EQ(m.memory->m_SwapPending, 0);
    EXPECT_EQ(m.graph.GetInput(m.machinePlayable, 1), nullptr);
}

TEST(KinetraStateMachine, AnyStateTriggerIsConsumedOnlyWhenItsTransitionFires)
{
    Machine m;
    // Any state -> C on Go; A -> B on Stop and Mode == 1 (Mode stays 0).
    m.arena.FillList(m.machine->m_AnyStateTransitions, {m.Transition(2, {{kConditionIf, kGo}}, 0)});
    TransitionConstant* guarded = m.Transition(1, {{kConditionIf, kStop}, {kConditionEquals, kMode}}, 0);
    m.arena.FillList(m.states[0]->m_Transitions, {guarded});
    guarded->m_Conditions[1]->m_EventThreshold = 1;
    m.Set(kStop);
    m.Step(0.1f);
    m.ClearConsumed();
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_TRUE(m.IsSet(kStop));
    m.Set(kGo);
    m.Step(0.1f);
    m.ClearConsumed();
    EXPECT_FALSE(m.IsSet(kGo));
    EXPECT_TRUE(m.IsSet(kStop));
    // A transition of duration 0 ends in the step it starts.
    EXPECT_EQ(m.memory->m_CurrentStateIndex, 2u);
    EXPECT_EQ(m.memory->m_TransitionSourceStateIndex, -1);
}

TEST(KinetraStateMachine, InterruptionSources)
{
    struct Case
    {
        uint32_t source;
        bool ordered;
        uint32_t trigger;
        bool interrupts;
        uint32_t next;
    };
    // A's list: [-> D on Alt, -> B on Go, -> C on Stop]; B -> A on Alt.
    const Case cases[] = {
        {kInterruptionNone, false, kAlt, false, 1},       {kInterruptionSource, true, kStop, false, 1},
        {kInterruptionSource, true, kAlt, true, 3},       {kInterruptionSource, false, kStop, true, 2},
        {kInterruptionDestination, false, kAlt, true, 0}, {kInterruptionDestinationThenSource, false, kStop, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " trigger " << c.trigger);
        Machine m;
        m.arena.FillList(m.states[0]->m_Transitions,
                         {m.Transition(3, {{kConditionIf, kAlt}}, 1), m.Interruptible(1, kGo, c.source, c.ordered),
                          m.Transition(2, {{kConditionIf, kStop}}, 1)});
        m.arena.FillList(m.states[1]->m_Transitions, {m.Transition(0, {{kConditionIf, kAlt}}, 1)});
        m.StepOn(kGo);
        ASSERT_EQ(m.memory->m_NextStateIndex, 1u);
        m.Set(c.trigger);
        m.Step(0.1f);
        EXPECT_EQ(m.output.interrupted, c.interrupts);
        EXPECT_EQ(m.memory->m_NextStateIndex, c.next);
        EXPECT_EQ(m.memory->m_InInterruptedTransition, c.interrupts);
        if (c.interrupts)
        {
            // The interrupted blend is frozen into a pose as the new source.
            auto* source = RecordingGraph::AsNode(m.graph.GetInput(m.machinePlayable, 0));
            EXPECT_EQ(source->kind, RecordingGraph::Node::kPose);
        }
    }
}

// Interrupted by its destination alone, an ordered transition cuts the
// destination's list where the running transition stands in its own: of
// B's list only the transitions before index 1 may interrupt A -> B.
// A's list: [-> D on Alt, -> B on Go (running)]; B's: [-> C on Stop, -> A on Alt].
TEST(KinetraStateMachine, OrderedInterruptionByTheDestinationCutsItsList)
{
    struct Case
    {
        bool ordered;
        uint32_t trigger;
        bool interrupts;
        uint32_t next;
    };
    const Case cases[] = {{true, kStop, true, 2}, {true, kAlt, false, 1}, {false, kAlt, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ordered " << c.ordered << " trigger " << c.trigger);
        Machine m;
        m.arena.FillList(m.states[0]->m_Transitions, {m.Transition(3, {{kConditionIf, kAlt}}, 1),
                                                      m.Interruptible(1, kGo, kInterruptionDestination, c.ordered)});
        m.arena.FillList(m.states[1]->m_Transitions,
                         {m.Transition(2, {{kConditionIf, kStop}}, 1), m.Transition(0, {{kConditionIf, kAlt}}, 1)});
        m.StepOn(kGo);
        ASSERT_EQ(m.memory->m_TransitionIndex, 1);
        m.Set(c.trigger);
        m.Step(0.1f);
        EXPECT_EQ(m.output.interrupted, c.interrupts);
        EXPECT_EQ(m.memory->m_NextStateIndex, c.next);
    }
}

// A self-transition's current and next lists are the same transitions:
// ordered interruption tells them apart by the list the running
// transition was taken from (the current state's here), not by its source
// state. A's list: [-> A on Alt (the running one), -> B on Go].
TEST(KinetraStateMachine, OrderedInterruptionOfASelfTransitionKnowsItsOwnList)
{
    struct Case
    {
        uint32_t source;
        bool ordered;
        bool interrupts;
    };
    const Case cases[] = {
        // Current list first: nothing ranks before the running transition.
        {kInterruptionSourceThenDestination, true, false},
        // The next list comes before the running one's own list: all of it.
        {kInterruptionDestinationThenSource, true, true},
        {kInterruptionDestinationThenSource, false, true},
        {kInterruptionSource, true, false},
        // By the destination alone its list is the one cut, before index 0.
        {kInterruptionDestination, true, false},
        {kInterruptionDestination, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " ordered " << c.ordered);
        Machine m;
        TransitionConstant* again = m.Interruptible(0, kAlt, c.source, c.ordered);
        again->m_CanTransitionToSelf = true;
        m.arena.FillList(m.states[0]->m_Transitions, {again, m.Transition(1, {{kConditionIf, kGo}}, 1)});
        m.StepOn(kAlt);
        ASSERT_TRUE(m.memory->m_InTransition);
        ASSERT_EQ(m.memory->m_NextStateIndex, 0u);
        m.Set(kGo);
        m.Step(0.1f);
        EXPECT_EQ(m.output.interrupted, c.interrupts);
        EXPECT_EQ(m.memory->m_NextStateIndex, c.interrupts ? 1u : 0u);
    }
}

TEST(KinetraStateMachine, JumpRequestStartsADynamicTransition)
{
    Machine m;
    m.Step(0.1f);
    m.request = LayerJumpRequest{103, 0.25f, 0.5f, 0, 0, false};
    m.memory->m_ActiveGotoState = true;
    m.Step(0.1f);
    EXPECT_TRUE(m.memory->m_InDynamicTransition);
    EXPECT_EQ(m.memory->m_NextStateIndex, 3u);
    // An id that names no state stays pending.
    Machine n;
    n.request = LayerJumpRequest{999, 0, 0, 0, 0, false};
    n.memory->m_ActiveGotoState = true;
    n.Step(0.1f);
    EXPECT_FALSE(n.memory->m_InTransition);
    EXPECT_TRUE(n.memory->m_ActiveGotoState);
}

TEST(KinetraStateMachine, StateMotionSetsClipParameters)
{
    Machine m;
    StateConstant& state = *m.states[0];
    state.m_Mirror = true;
    state.m_CycleOffset = 0.2f;
    state.m_Speed = 2;
    state.m_StateInfoFlag = true;
    m.Step(0.125f);
    Playable* mixer = m.graph.GetInput(m.machinePlayable, 0);
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(m.graph.GetInputCount(mixer), 1);
    const ClipInstance& clip = *m.graph.GetClipInstance(m.graph.GetInput(mixer, 0));
    // A mirrored state adds half a cycle.
    EXPECT_FLOAT_EQ(clip.cycleOffset, 0.5f + 0.2f);
    EXPECT_TRUE(clip.mirror);
    EXPECT_FLOAT_EQ(clip.speed, 2);
    EXPECT_EQ(clip.nameID, 100u);
    EXPECT_TRUE(clip.stateInfoFlag);
    // Speed 2 on a one-second clip: a quarter of the state per 0.125 s.
    EXPECT_FLOAT_EQ(clip.normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(clip.time, 0.25f);
    EXPECT_FLOAT_EQ(clip.duration, 0.5f);
    EXPECT_EQ(clip.eventCode, uint32_t(kClipEventPlaying));
    EXPECT_FLOAT_EQ(m.graph.GetInputWeight(mixer, 0), 1);
    EXPECT_EQ(m.memory->m_MotionSetAutoWeightArray.Get()[0], 1.0f);
}

TEST(KinetraStateMachine, OverridesReplaceClipsAndMissingClipsKeepLeavesAligned)
{
    Machine m;
    // Two leaves under a direct node: clip 5 (not in the list) and clip 0.
    BlendTreeConstant* tree = m.arena.New<BlendTreeConstant>();
    BlendTreeNodeConstant* root = m.arena.New<BlendTreeNodeConstant>();
    root->m_BlendType = kBlendDirect;
    BlobArray<uint32_t> children;
    m.arena.Fill(children, {1, 2});
    root->m_ChildCount = 2;
    root->m_ChildIndices.Set(children.begin());
    BlendDirectConstant* direct = m.arena.New<BlendDirectConstant>();
    m.arena.Fill(direct->m_ChildParamIDs, {uint32_t(kX), uint32_t(kX)});
    root->m_BlendDirect.Set(direct);
    BlendTreeNodeConstant* missing = m.arena.New<BlendTreeNodeConstant>();
    missing->m_ClipIndex = 5;
    BlendTreeNodeConstant* present = m.arena.New<BlendTreeNodeConstant>();
    present->m_ClipIndex = 0;
    m.arena.FillList(tree->m_Nodes, {root, missing, present});
    m.arena.FillList(m.states[0]->m_BlendTrees, {tree});
    m.values->m_FloatValues.Get()[0] = 0.75f;
    int replacement = 0;
    const StateClipOverride override{1, {&replacement, 9, 3.0f, true}};
    StateMachineInput input;
    input.clips = m.clips;
    input.clipCount = 1;
    input.overrides = &override;
    input.overrideCount = 1;
    input.graph = &m.graph;
    Playable* mixer = BuildStateMixer(*m.states[0], 0, input);
    ASSERT_EQ(m.graph.GetInputCount(mixer), 1);
    EXPECT_EQ(RecordingGraph::AsNode(m.graph.GetInput(mixer, 0))->clipObject, &replacement);
    m.graph.Release(mixer);
    m.Step(0.125f);
    Playable* current = m.graph.GetInput(m.machinePlayable, 0);
    ASSERT_EQ(m.graph.GetInputCount(current), 1);
    // The present leaf is input 0 even though it is the second leaf.
    EXPECT_FLOAT_EQ(m.graph.GetInputWeight(current, 0), 0.75f);
}

namespace
{
// A controller interface with one behaviour on sub-machine 0x55 that
// releases the controller when it is told the sub-machine was entered.
struct ReleasingController final : IStateMachineBehaviourSender, BehaviourScripts
{
    bool valid = true;
    int calls = 0;
    const int32_t id = 1;
    const BehaviourRange range{0x55, 0, 0, 1};
    const uint32_t index = 0;
    bool IsControllerValid() override { return valid; }
    bool HasBehaviours() override { return true; }
    BehaviourList GetBehaviours() override { return {&id, 1}; }
    BehaviourDescription GetBehaviourDescription() override { return {&range, 1, &index, 1}; }
    bool IsReady(int32_t) override { return true; }
    int32_t GetMethodParameterCount(int32_t, int32_t) override { return 2; }
    bool Invoke(int32_t, const BehaviourCall& call, std::string&) override
    {
        ++calls;
        valid = call.messageID != kOnStateMachineEnter;
        return true;
    }
};

SelectorStateConstant* EntryNode(Machine& m, uint32_t destination)
{
    SelectorStateConstant* entry = m.arena.New<SelectorStateConstant>();
    entry->m_IsEntry = true;
    entry->m_FullPathID = 0x55;
    SelectorTransitionConstant* onward = m.arena.New<SelectorTransitionConstant>();
    onward->m_Destination = destination;
    m.arena.FillList(entry->m_Transitions, {onward});
    return entry;
}
}

TEST(KinetraStateMachine, ReleasingTheControllerInAnEntryMessageEndsTheStep)
{
    Machine m;
    m.arena.FillList(m.machine->m_SelectorStates, {EntryNode(m, 2)});
    m.arena.FillList(m.states[0]->m_Transitions, {m.Transition(kSelectorStateBase, {{kConditionIf, kGo}}, 0.5f)});
    ReleasingController controller;
    BehaviourSender sender;
    InitBehaviourSender(sender, &controller);
    sender.scripts = &controller;
    m.Set(kGo);
    StateMachineInput input;
    input.deltaTime = 0.1f;
    input.clips = m.clips;
    input.clipCount = 1;
    input.values = m.values;
    const float weight = 1;
    input.motionSetWeights = &weight;
    input.jumpRequest = &m.request;
    input.graph = &m.graph;
    input.sender = &sender;
    StepLayerStateMachine(*m.machine, input, m.output, *m.memory, *m.workspace);
    EXPECT_EQ(controller.calls, 1);
    EXPECT_TRUE(IsControllerInvalidated(input));
    EXPECT_EQ(m.memory->m_TransitionIndex, -1);
    EXPECT_EQ(m.graph.GetInput(m.machinePlayable, 1), nullptr);
}

TEST(KinetraStateMachine, EntryNodesResolveAndALoopEndsInStateZero)
{
    Machine through;
    through.arena.FillList(through.machine->m_SelectorStates, {EntryNode(through, 3)});
    through.arena.FillList(through.states[0]->m_Transitions,
                           {through.Transition(kSelectorStateBase, {{kConditionIf, kGo}}, 0.5f)});
    through.Set(kGo);
    through.Step(0.1f);
    EXPECT_EQ(through.memory->m_NextStateIndex, 3u);
    EXPECT_EQ(through.memory->m_TransitionType, uint32_t(kTransitionTaken | kTransitionThroughEntry));

    Machine loop;
    loop.arena.FillList(loop.machine->m_SelectorStates, {EntryNode(loop, kSelectorStateBase)});
    loop.arena.FillList(loop.states[1]->m_Transitions,
                        {loop.Transition(kSelectorStateBase, {{kConditionIf, kGo}}, 0.5f)});
    loop.memory->m_CurrentStateIndex = 1;
    loop.Set(kGo);
    loop.Step(0.1f);
    EXPECT_TRUE(loop.memory->m_InTransition);
    EXPECT_EQ(loop.memory->m_NextStateIndex, 0u);
}

TEST(KinetraStateMachine, ExitTimeWithAFailingConditionDoesNotFire)
{
    Machine m;
    TransitionConstant* t = m.Transition(1, {{kConditionIf, kGo}}, 0.5f);
    t->m_HasExitTime = true;
    t->m_ExitTime = 0.5f;
    TransitionResult result;
    EvaluateTransition(*t, {0.6f, 0.4f}, result, *m.layout, *m.values);
    EXPECT_FALSE(result.satisfied);
    m.Set(kGo);
    EvaluateTransition(*t, {0.6f, 0.4f}, result, *m.layout, *m.values);
    EXPECT_TRUE(result.satisfied);
    EXPECT_NEAR(result.overshoot, 0.1f, 1e-6f);
}

// A memory read back mid-cross-fade may carry no transition of its own (no
// list index): nothing forbids an interruption then, so the any-state list
// and the current state's list are tried as when the machine is idle.
TEST(KinetraStateMachine, ACrossFadeWithoutItsTransitionCanBeInterrupted)
{
    for (bool anyState : {false, true})
    {
        SCOPED_TRACE(anyState);
        Machine m;
        TransitionConstant* toC = m.Transition(2, {{kConditionIf, kGo}}, 1);
        if (anyState)
            m.arena.FillList(m.machine->m_AnyStateTransitions, {toC});
        else
            m.arena.FillList(m.states[0]->m_Transitions, {toC});
        m.memory->m_InTransition = true;
        m.memory->m_NextStateIndex = 1;
        m.memory->m_TransitionDuration = 1;
        m.Set(kGo);
        m.Step(0.1f);
        EXPECT_TRUE(m.output.interrupted);
        EXPECT_TRUE(m.memory->m_InInterruptedTransition);
        EXPECT_EQ(m.memory->m_NextStateIndex, 2u);
        EXPECT_EQ(m.memory->m_TransitionSourceStateIndex, anyState ? -1 : 0);
    }
}

// A two-second state left at exit time 0.9 with an overshoot of 0.1: a
// duration in seconds (fixed) counts the overshoot and each step in the
// state's seconds, one in normalized time counts them in normalized time;
// either way the next state starts its offset plus the overshoot's seconds
// on.
TEST(KinetraStateMachine, FixedDurationsRunInSecondsOfTheSource)
{
    for (bool fixed : {false, true})
    {
        SCOPED_TRACE(fixed);
        Machine m;
        m.clips[0].length = 2;
        TransitionConstant* toB = m.ExitFromAAtNineTenths(0.5f);
        toB->m_HasFixedDuration = fixed;
        toB->m_TransitionOffset = 0.25f;
        m.StepAcrossNineTenths(0.25f); // 0.25 s: an eighth of the state
        ASSERT_TRUE(m.memory->m_InTransition);
        EXPECT_NEAR(m.memory->m_CurrentStateDuration, 2, 1e-6f);
        // Fixed: 0.1 x 2 s over 0.5 s; else 0.1 over 0.5 of the state.
        EXPECT_NEAR(m.memory->m_TransitionTime, fixed ? 0.4f : 0.2f, 1e-5f);
        // The next state: offset 0.25, plus 0.2 s of its 2 s.
        EXPECT_NEAR(m.memory->m_NextStatePreviousTime, 0.25f + 0.1f, 1e-5f);
        m.Step(0.25f);
        EXPECT_NEAR(m.memory->m_TransitionTime, fixed ? 0.4f + 0.5f : 0.2f + 0.125f / 0.5f, 1e-5f);
        EXPECT_NEAR(m.memory->m_NextStatePreviousTime, 0.35f + 0.125f, 1e-5f);
    }
}
