/*
 * Checks a controller from its constant records to a running step. The sample controller is built
 * in a RecordArena, then either sent through BuildBlob and LoadBlob, intact or with one field
 * damaged, or used directly as the source of a ControllerMemory and a ControllerWorkspace. The
 * memory holds what changes from step to step, while the constant gives its starting values and
 * the transitions to follow. Whatever comes from a KinetraAllocator goes back to that same
 * allocator, memories and workspaces through their own Free functions and loaded blobs through
 * Deallocate.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "Runtime/Kinetra/Blob/BlobReader.h"
#include "Runtime/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Kinetra/StateMachine/StateMachine.h"
#include "tests/support/Kinetra/SampleController.h"

using namespace kinetra;
using kinetra_test::RecordArena;

namespace
{
// Gives the byte order the host does not use, so a loop over both orders covers a blob whose
// numbers need swapping.
ByteOrder OtherOrder()
{
    return NativeByteOrder() == ByteOrder::kLittleEndian ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
}

// Takes the sample controller through a blob and keeps the outcome: after a good load controller
// is set, after a refused one it is null and error tells why.
struct LoadedController
{
    memory::KinetraAllocator allocator;
    dynamic_array<uint8_t> bytes;
    ControllerConstant* controller = nullptr;
    std::string error;

    // damage runs on the source records before they are written, so the bytes come from the
    // ordinary writer and only the content breaks a rule. Null leaves the sample as it is.
    explicit LoadedController(ByteOrder order, void (*damage)(ControllerConstant&) = nullptr)
    {
        RecordArena arena;
        ControllerConstant* source = kinetra_test::MakeSampleController(arena);
        if (damage != nullptr)
            damage(*source);
        BuildBlob(*source, order, true, bytes);
        controller = LoadBlob<ControllerConstant>(bytes.data(), bytes.size(), order, allocator, &error);
    }
    ~LoadedController() { allocator.Deallocate(controller); }
};

// Takes machine 0 without looking at the count, so the controller must have at least one state
// machine.
const StateMachineConstant& MachineOf(const ControllerConstant& c)
{
    return *c.m_StateMachineArray[0].Get();
}
}

TEST(KinetraController, BlobReadsBackInBothOrders)
{
    for (ByteOrder order : {NativeByteOrder(), OtherOrder()})
    {
        LoadedController loaded(order);
        ASSERT_NE(loaded.controller, nullptr) << loaded.error;
        const ControllerConstant& c = *loaded.controller;
        ASSERT_EQ(c.m_LayerArray.count, 2u);
        EXPECT_EQ(c.m_LayerArray[1]->m_DefaultWeight, 0.5f);
        EXPECT_TRUE(c.m_LayerArray[1]->m_SyncedDrivesTiming);
        const StateMachineConstant& machine = MachineOf(c);
        ASSERT_EQ(machine.m_States.count, 3u);
        EXPECT_EQ(machine.m_States[1]->m_NameID, 0x200u);
        const TransitionConstant& t = *machine.m_States[0]->m_Transitions[0].Get();
        // State 0 does not lead to one of the states 0 to 2 but to the first selector value; the
        // stepping test below goes through it and ends up in state 1.
        EXPECT_EQ(t.m_Destination, kSelectorStateBase);
        EXPECT_EQ(t.m_ExitTime, 0.5f);
        EXPECT_TRUE(t.m_HasExitTime);
        EXPECT_EQ(t.m_Conditions[0]->m_EventID, uint32_t(kinetra_test::kSampleGo));
        const BlendTreeNodeConstant& plane = *machine.m_States[2]->m_BlendTrees[0]->m_Nodes[0].Get();
        EXPECT_EQ(plane.m_Blend2D->m_PairVectors[1].x, -1.0f);
        EXPECT_EQ(c.m_DefaultValues->m_FloatValues.Get()[2], 1.0f);
    }
}

TEST(KinetraController, BrokenInvariantsAreRefused)
{
    struct Case
    {
        const char* what;
        void (*damage)(ControllerConstant&);
        // Text that the error must contain, which shows that this rule refused the blob and not
        // some other check.
        const char* reason;
    };
    // Several indices sit just past what the sample holds: it has states 0 to 2, so 3 is no
    // default state or destination, and motion sets 0 and 1, so 2 is none. In the child case node
    // 0 names itself, a loop that a walk down the tree would not leave. One threshold is too few
    // for a node with at least two children.
    const Case cases[] = {
        {"default state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 3; }, "default state"},
        {"transition destination",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_States[1]->m_Transitions[0]->m_Destination = 3; },
         "leads to 3"},
        {"selector destination",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_AnyStateTransitions[0]->m_Destination = 30001; },
         "leads to 30001"},
        {"blend-tree index",
         [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_States[0]->m_BlendTreeIndices[1] = 1; },
         "blend tree 1"},
        {"child before its parent",
         [](ControllerConstant& c)
         { c.m_StateMachineArray[0]->m_States[0]->m_BlendTrees[0]->m_Nodes[0]->m_ChildIndices.Get()[1] = 0; },
         "has child 0"},
        {"layer's motion set", [](ControllerConstant& c) { c.m_LayerArray[1]->m_MotionSetIndex = 2; }, "motion set"},
        {"parameter slot", [](ControllerConstant& c) { c.m_Values->m_ValueArray[5].m_Index = 4; }, "has index 4"},
        {"threshold per child",
         [](ControllerConstant& c)
         { c.m_StateMachineArray[0]->m_States[0]->m_BlendTrees[0]->m_Nodes[0]->m_Blend1D->m_Thresholds.count = 1; },
         "threshold per child"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadedController loaded(NativeByteOrder(), c.damage);
        EXPECT_EQ(loaded.controller, nullptr);
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;
    }
}

TEST(KinetraController, MemoryStartsFromTheConstant)
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    ControllerConstant* controller = kinetra_test::MakeSampleController(arena);
    ControllerMemory* memory = AllocControllerMemory(*controller, allocator);
    ASSERT_EQ(memory->m_StateMachineMemory.count, 1u);
    const StateMachineMemory& machine = *memory->m_StateMachineMemory[0].Get();
    // No transition runs yet; -1 says so, since 0 would be a valid index.
    EXPECT_EQ(machine.m_TransitionIndex, -1);
    EXPECT_EQ(machine.m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(machine.m_TransitionType, 1u);
    EXPECT_EQ(machine.m_MotionSetCount, 2u);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.5f);
    // A nonzero start shows that the defaults were taken over and the storage was not merely
    // cleared.
    EXPECT_EQ(memory->m_Values->m_FloatValues.Get()[0], 0.5f);
    EXPECT_EQ(memory->m_Values->m_BoolCount, 1u);
    FreeControllerMemory(memory, allocator);

    // A controller without machines or layers still yields a memory, with a zero count and a null
    // weight array, and it is freed like a full one.
    ControllerConstant empty;
    ControllerMemory* none = AllocControllerMemory(empty, allocator);
    EXPECT_EQ(none->m_StateMachineMemory.count, 0u);
    EXPECT_TRUE(none->m_LayerWeights.data.IsNull());
    FreeControllerMemory(none, allocator);
    FreeControllerMemory(nullptr, allocator);
}

TEST(KinetraController, CompactedMemoryRestoresElsewhere)
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    ControllerConstant* controller = kinetra_test::MakeSampleController(arena);
    ControllerMemory* memory = AllocControllerMemory(*controller, allocator);
    StateMachineMemory& machine = *memory->m_StateMachineMemory[0].Get();
    // Values are set at several depths, in the top record, in a nested record and in arrays, so a
    // reference that is lost in compaction shows up.
    machine.m_CurrentStateIndex = 2;
    machine.m_TransitionTime = 0.375f;
    machine.m_InTransition = true;
    machine.m_MotionSetAutoWeightArray.Get()[1] = 0.25f;
    memory->m_Values->m_IntValues.Get()[0] = 42;
    memory->m_FirstEval = 2;

    dynamic_array<uint8_t> compact;
    ASSERT_TRUE(BuildBlob(*memory, NativeByteOrder(), false, compact));
    // Restored by a byte copy into space carved from a fixed buffer.
    alignas(16) uint8_t space[1024];
    ASSERT_LE(compact.size(), sizeof(space));
    memory::InPlaceAllocator place(space, sizeof(space));
    void* block = place.Allocate(compact.size(), 16);
    std::memcpy(block, compact.data(), compact.size());
    // The block is used right after the copy, with no step that patches pointers, so its inner
    // references must resolve from wherever it lies. That also requires native byte order.
    const ControllerMemory& restored = *static_cast<const ControllerMemory*>(block);
    const StateMachineMemory& again = *restored.m_StateMachineMemory[0].Get();
    EXPECT_EQ(again.m_CurrentStateIndex, 2u);
    EXPECT_EQ(again.m_TransitionTime, 0.375f);
    EXPECT_TRUE(again.m_InTransition);
    EXPECT_EQ(again.m_MotionSetAutoWeightArray.Get()[1], 0.25f);
    EXPECT_EQ(restored.m_Values->m_IntValues.Get()[0], 42);
    EXPECT_EQ(restored.m_FirstEval, 2u);
    EXPECT_EQ(restored.m_LayerWeights[0], 1.0f);

    // A saved memory from outside is read with the same checks.
    std::string error;
    ControllerMemory* loaded =
        LoadBlob<ControllerMemory>(compact.data(), compact.size(), NativeByteOrder(), allocator, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->m_StateMachineMemory[0]->m_CurrentStateIndex, 2u);
    allocator.Deallocate(loaded);
    FreeControllerMemory(memory, allocator);
}

TEST(KinetraController, FindStateByIdTakesTheFirstStateThatMatches)
{
    RecordArena arena;
    StateMachineConstant machine;
    StateConstant* a = arena.New<StateConstant>();
    StateConstant* b = arena.New<StateConstant>();
    a->m_FullPathID = 7;
    b->m_NameID = 7;
    b->m_PathID = 8;
    // 7 is the full path of a and the name of b, so the position in the list decides and the
    // answer is 0. 8 matches only the m_PathID of b, which gives 1, and 9 matches nothing, which
    // gives -1.
    arena.FillList(machine.m_States, {a, b});
    EXPECT_EQ(FindStateByID(machine, 7), 0);
    EXPECT_EQ(FindStateByID(machine, 8), 1);
    EXPECT_EQ(FindStateByID(machine, 9), -1);
}

TEST(KinetraController, SampleControllerStepsThroughItsEntryNode)
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    ControllerConstant* controller = kinetra_test::MakeSampleController(arena);
    ControllerMemory* memory = AllocControllerMemory(*controller, allocator);
    ControllerWorkspace* workspace = AllocControllerWorkspace(*controller, allocator);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->boolCount, 1u);
    EXPECT_EQ(workspace->motionSetWeightCount, 2u);
    kinetra_test::RecordingGraph graph;
    StateMachineOutput& output = *workspace->outputs[0];
    for (uint32_t i = 0; i < output.motionSetCount; ++i)
        output.machinePlayables[i] = graph.CreateMachinePlayable();
    ValueArray& values = *memory->m_Values.Get();
    const StateClip clips[2] = {{&clips, 1, 2.0f, true}, {&clips, 2, 1.0f, true}};
    const float weights[2] = {1, 0.5f};
    LayerJumpRequest request;
    StateMachineMemory& machine = *memory->m_StateMachineMemory[0].Get();
    // The input is built anew each time; what carries over lies in machine, values and the
    // workspace. Triggers are cleared after the step, because the step decides which were consumed
    // and the workspace passes that on to the clear.
    auto step = [&](float dt)
    {
        StateMachineInput input;
        input.deltaTime = dt;
        input.clips = clips;
        input.clipCount = 2;
        input.values = &values;
        input.motionSetWeights = weights;
        input.jumpRequest = &request;
        input.graph = &graph;
        StepLayerStateMachine(MachineOf(*controller), input, output, machine, *workspace->workspaces[0]);
        ClearConsumedTriggers(*workspace, values);
    };
    // x = 0.5: the walk state's leaves weigh 0.5 each, clips of 2 and 1
    // seconds: 1.5 s long, so 0.25 s is a sixth of it.
    step(0.25f);
    EXPECT_NEAR(machine.m_CurrentStatePreviousTime, 0.25f / 1.5f, 1e-5f);
    EXPECT_NEAR(machine.m_CurrentStateDuration, 1.5f, 1e-5f);
    // Set after the first step, so that step could not use it. The two steps add up to 0.25 / 1.5
    // + 0.5 / 1.5 = 0.5, the exit time.
    values.m_BoolValues.Get()[0] = 1;
    step(0.5f); // crosses the exit time 0.5 with the trigger set
    EXPECT_TRUE(machine.m_InTransition);
    EXPECT_EQ(machine.m_NextStateIndex, 1u);
    EXPECT_EQ(machine.m_TransitionType, uint32_t(kTransitionTaken | kTransitionThroughEntry));
    EXPECT_EQ(values.m_BoolValues.Get()[0], 0);
    FreeControllerWorkspace(workspace, allocator);
    FreeControllerMemory(memory, allocator);
}

TEST(KinetraController, SharedRecordsCannotMultiplyTheWorkOfAStep)
{
    // One transition reached 4000 times, its one condition 4000 times: a
    // few tens of kilobytes that would ask 16 million condition tests (each a
    // lookup among the parameters) of every step.
    RecordArena arena;
    ControllerConstant* controller = kinetra_test::MakeSampleController(arena);
    StateMachineConstant& machine = *controller->m_StateMachineArray[0].Get();
    TransitionConstant* transition = arena.New<TransitionConstant>();
    ConditionConstant* condition = arena.New<ConditionConstant>();
    arena.FillList(transition->m_Conditions, std::vector<ConditionConstant*>(4000, condition));
    arena.FillList(machine.m_AnyStateTransitions, std::vector<TransitionConstant*>(4000, transition));
    std::string error;
    EXPECT_FALSE(ValidateBlobContent(*controller, error));
    EXPECT_NE(error.find("more work per step"), std::string::npos) << error;
    // The same records reached a few times are fine.
    arena.FillList(machine.m_AnyStateTransitions, std::vector<TransitionConstant*>(4, transition));
    // Emptied so that a failure below prints the message of the second validation. Four
    // transitions with 4000 conditions ask 4 * 4000 = 16,000 tests, which passes, so it is the
    // product that is limited and not the sharing.
    error.clear();
    EXPECT_TRUE(ValidateBlobContent(*controller, error)) << error;
}
