/*
 * Assembles the controller bottom-up in the caller's arena: small helpers make blend nodes, trees,
 * conditions, transitions and states, and the builder then joins them into one machine and two
 * layers. Tree children and transition destinations are indices, not pointers, so the order of the
 * node, state and selector lists is part of the wiring. Reordering one of them means changing the
 * numbers that refer to it.
 */
#include "tests/support/Kinetra/SampleController.h"

namespace kinetra_test
{
using namespace kinetra;

namespace
{
BlendTreeNodeConstant* Leaf(RecordArena& arena, uint32_t clip)
{
    BlendTreeNodeConstant* leaf = arena.New<BlendTreeNodeConstant>();
    leaf->m_ClipIndex = clip;
    return leaf;
}

// Children are positions in the node list later given to Tree, not clip numbers. Both blend
// parameters are set for every type, including the direct tree, whose weights come from its own
// parameter ids.
BlendTreeNodeConstant* Parent(RecordArena& arena, uint32_t type, std::vector<uint32_t> children)
{
    BlendTreeNodeConstant* node = arena.New<BlendTreeNodeConstant>();
    node->m_BlendType = type;
    node->m_BlendParamID = kSampleX;
    node->m_BlendParamYID = kSampleY;
    // This array header is only a local helper: its elements live in the arena, so the node can
    // keep the count and pointer after it goes out of scope.
    BlobArray<uint32_t> indices;
    arena.Fill(indices, children);
    node->m_ChildCount = indices.count;
    node->m_ChildIndices.Set(indices.begin());
    return node;
}

BlendTreeConstant* Tree(RecordArena& arena, std::vector<BlendTreeNodeConstant*> nodes)
{
    BlendTreeConstant* tree = arena.New<BlendTreeConstant>();
    arena.FillList(tree->m_Nodes, nodes);
    return tree;
}

ConditionConstant* Condition(RecordArena& arena, uint32_t mode, uint32_t id, float threshold)
{
    ConditionConstant* condition = arena.New<ConditionConstant>();
    *condition = ConditionConstant{mode, id, threshold};
    return condition;
}

// All transitions share a 0.25 duration and one interruption source; exit time is set afterwards
// where it is wanted. An empty condition list is allowed.
TransitionConstant* Transition(RecordArena& arena, uint32_t destination, std::vector<ConditionConstant*> conditions)
{
    TransitionConstant* transition = arena.New<TransitionConstant>();
    transition->m_Destination = destination;
    transition->m_TransitionDuration = 0.25f;
    transition->m_InterruptionSource = kInterruptionSourceThenDestination;
    arena.FillList(transition->m_Conditions, conditions);
    return transition;
}

StateConstant* State(RecordArena& arena, uint32_t name, BlendTreeConstant* tree)
{
    StateConstant* state = arena.New<StateConstant>();
    state->m_NameID = name;
    // The three ids are consecutive, so states must be spaced by at least 3: 0x100 takes 0x100 to
    // 0x102, and the next state starts at 0x200.
    state->m_PathID = name + 1;
    state->m_FullPathID = name + 2;
    // One entry per motion set, matching the machine's m_MotionSetCount of 2: the first set uses
    // tree 0, the second has -1, which is no tree index.
    arena.Fill(state->m_BlendTreeIndices, {0, -1});
    arena.FillList(state->m_BlendTrees, {tree});
    return state;
}
}

ControllerConstant* MakeSampleController(RecordArena& arena)
{
    ControllerConstant* controller = arena.New<ControllerConstant>();
    // The last number is the slot within the value's own type, so the trigger and the int both use
    // 0 while the four floats count from 0 to 3.
    ValueArrayConstant* layout = MakeLayout(arena, {{kSampleGo, 0, kTriggerValue, 0},
                                                    {kSampleMode, 0, kIntValue, 0},
                                                    {kSampleX, 0, kFloatValue, 0},
                                                    {kSampleY, 0, kFloatValue, 1},
                                                    {kSampleW0, 0, kFloatValue, 2},
                                                    {kSampleW1, 0, kFloatValue, 3}});
    controller->m_Values.Set(layout);
    ValueArray* defaults = arena.New<ValueArray>();
    BlobArray<float> floats;
    // In float slot order: kSampleX 0.5, kSampleY 0, kSampleW0 1, kSampleW1 0. X therefore starts
    // midway between the walk tree's thresholds 0 and 1.
    arena.Fill(floats, {0.5f, 0, 1, 0});
    defaults->m_FloatCount = floats.count;
    defaults->m_FloatValues.Set(floats.begin());
    controller->m_DefaultValues.Set(defaults);

    BlendTreeNodeConstant* walk = Parent(arena, kBlend1D, {1, 2});
    Blend1DConstant* thresholds = arena.New<Blend1DConstant>();
    arena.Fill(thresholds->m_Thresholds, {0, 1});
    walk->m_Blend1D.Set(thresholds);
    BlendTreeNodeConstant* direct = Parent(arena, kBlendDirect, {1, 2});
    BlendDirectConstant* directWeights = arena.New<BlendDirectConstant>();
    // One weight parameter per child, in child order. With the defaults 1 and 0, the first child,
    // which is clip 1 in this tree, has all the weight.
    arena.Fill(directWeights->m_ChildParamIDs, {kSampleW0, kSampleW1});
    directWeights->m_NormalizeWeights = true;
    direct->m_BlendDirect.Set(directWeights);
    BlendTreeNodeConstant* plane = Parent(arena, kBlendFreeformCartesian2D, {1, 2});
    Blend2DConstant* blend = arena.New<Blend2DConstant>();
    arena.Fill(blend->m_ChildPositions, {float2{0, 0}, float2{1, 0}});
    arena.Fill(blend->m_ChildMagnitudes, {0, 1});
    // Pair tables hold 2 * 2 entries, with zeros where a child meets itself. Entry 1 is (0,0) -
    // (1,0) = (-1,0) and entry 2 is its opposite; they must be redone if the positions change.
    arena.Fill(blend->m_PairVectors, {float2{0, 0}, float2{-1, 0}, float2{1, 0}, float2{0, 0}});
    arena.Fill(blend->m_PairFactors, {0, 1, 1, 0});
    // Built by hand because each list holds an array of its own: both are constructed in place,
    // then filled. Each child names the other as its neighbour.
    MotionNeighborList* lists = static_cast<MotionNeighborList*>(arena.Allocate(2 * sizeof(MotionNeighborList), 8));
    new (lists) MotionNeighborList();
    new (lists + 1) MotionNeighborList();
    arena.Fill(lists[0].m_NeighborArray, {1});
    arena.Fill(lists[1].m_NeighborArray, {0});
    blend->m_NeighborLists.count = 2;
    blend->m_NeighborLists.data.Set(lists);
    plane->m_Blend2D.Set(blend);

    // The parent comes first in each tree, so its child indices 1 and 2 reach the two leaves. The
    // direct tree swaps the clips, so its first child plays clip 1.
    std::vector<StateConstant*> states = {
        State(arena, 0x100, Tree(arena, {walk, Leaf(arena, 0), Leaf(arena, 1)})),
        State(arena, 0x200, Tree(arena, {direct, Leaf(arena, 1), Leaf(arena, 0)})),
        State(arena, 0x300, Tree(arena, {plane, Leaf(arena, 0), Leaf(arena, 1)})),
    };
    // The destination is selector state 0, the entry node, rather than a state. Its single
    // transition has no conditions and leads to state 1, the direct tree.
    TransitionConstant* walkToDirect = Transition(arena, kSelectorStateBase, {Condition(arena, 1, kSampleGo, 0)});
    walkToDirect->m_HasExitTime = true;
    walkToDirect->m_ExitTime = 0.5f;
    arena.FillList(states[0]->m_Transitions, {walkToDirect});
    arena.FillList(states[1]->m_Transitions, {Transition(arena, 0, {Condition(arena, 3, kSampleX, 0.25f)})});
    StateMachineConstant* machine = arena.New<StateMachineConstant>();
    arena.FillList(machine->m_States, states);
    // Destination 2 is the state with the freeform tree.
    arena.FillList(machine->m_AnyStateTransitions, {Transition(arena, 2, {Condition(arena, 6, kSampleMode, 2)})});
    SelectorStateConstant* entry = arena.New<SelectorStateConstant>();
    entry->m_IsEntry = true;
    entry->m_FullPathID = 0x999;
    SelectorTransitionConstant* toDirect = arena.New<SelectorTransitionConstant>();
    toDirect->m_Destination = 1;
    arena.FillList(entry->m_Transitions, {toDirect});
    arena.FillList(machine->m_SelectorStates, {entry});
    machine->m_MotionSetCount = 2;
    arena.FillList(controller->m_StateMachineArray, {machine});

    LayerConstant* base = arena.New<LayerConstant>();
    base->m_DefaultWeight = 1;
    LayerConstant* synced = arena.New<LayerConstant>();
    // Picks the second motion set, for which every state above has -1 as its tree index.
    synced->m_MotionSetIndex = 1;
    synced->m_DefaultWeight = 0.5f;
    synced->m_SyncedDrivesTiming = true;
    arena.FillList(controller->m_LayerArray, {base, synced});
    return controller;
}
}
