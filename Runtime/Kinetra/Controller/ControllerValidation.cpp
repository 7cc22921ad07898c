// The content rules of a loaded controller, on top of the blob reader's
// offset checks: every index the evaluation follows stays inside the array
// it indexes.
#include <algorithm>
#include <cstddef>

#include "Runtime/Kinetra/Controller/ControllerConstant.h"

namespace kinetra
{
// These assertions pin the byte layout of the constant records: moving or resizing a field ahead
// of a checked one stops the build here. A deliberate layout change has to update the numbers
// together with whatever produces the blobs.
static_assert(offsetof(ControllerConstant, m_StateMachineArray) == 16 && offsetof(ControllerConstant, m_Values) == 32 &&
              offsetof(ControllerConstant, m_DefaultValues) == 40);
static_assert(offsetof(LayerConstant, m_BodyMask) == 8 && offsetof(LayerConstant, m_SkeletonMask) == 24 &&
              offsetof(LayerConstant, m_IKPass) == 44 && offsetof(LayerConstant, m_BlendingMode) == 36 &&
              offsetof(LayerConstant, m_DefaultWeight) == 40 && offsetof(LayerConstant, m_SyncedDrivesTiming) == 45);
static_assert(offsetof(StateMachineConstant, m_AnyStateTransitions) == 16 &&
              offsetof(StateMachineConstant, m_SelectorStates) == 32 &&
              offsetof(StateMachineConstant, m_DefaultState) == 48 &&
              offsetof(StateMachineConstant, m_MotionSetCount) == 52);
static_assert(offsetof(StateConstant, m_BlendTreeIndices) == 16 && offsetof(StateConstant, m_BlendTrees) == 32 &&
              offsetof(StateConstant, m_NameID) == 48 && offsetof(StateConstant, m_SpeedParamID) == 64 &&
              offsetof(StateConstant, m_Speed) == 76 && offsetof(StateConstant, m_IKOnFeet) == 84 &&
              offsetof(StateConstant, m_Mirror) == 87);
static_assert(offsetof(TransitionConstant, m_Destination) == 16 &&
              offsetof(TransitionConstant, m_TransitionDuration) == 32 &&
              offsetof(TransitionConstant, m_ExitTime) == 40 && offsetof(TransitionConstant, m_HasExitTime) == 44 &&
              offsetof(TransitionConstant, m_InterruptionSource) == 48 &&
              offsetof(TransitionConstant, m_CanTransitionToSelf) == 53);
// The size is pinned as well as the offset, so nothing can be added after the threshold unnoticed.
static_assert(offsetof(ConditionConstant, m_EventThreshold) == 8 && sizeof(ConditionConstant) == 12);
static_assert(offsetof(SelectorStateConstant, m_FullPathID) == 16 && offsetof(SelectorStateConstant, m_IsEntry) == 20);
static_assert(offsetof(SelectorTransitionConstant, m_ConditionCount) == 4 &&
              offsetof(SelectorTransitionConstant, m_Conditions) == 8);
static_assert(offsetof(BlendTreeNodeConstant, m_ChildCount) == 12 && offsetof(BlendTreeNodeConstant, m_Blend1D) == 24 &&
              offsetof(BlendTreeNodeConstant, m_BlendDirect) == 40 &&
              offsetof(BlendTreeNodeConstant, m_ClipIndex) == 48 && offsetof(BlendTreeNodeConstant, m_Mirror) == 60);
static_assert(offsetof(BlendDirectConstant, m_NormalizeWeights) == 16);

namespace
{
// Motion sets x blend-tree nodes: far above any controller's (a few synced
// layers of trees of some hundred nodes), and a bound on the scratch a
// damaged one can ask for.
constexpr uint64_t kLargestMotionSetScratch = uint64_t(1) << 20;

// Returns false so that a check can set its message and leave in one return statement.
bool Fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// Records reached through shared sub-blocks count each time they are
// reached, so a small blob can describe a great deal of work: the work of
// checking it, and of one step (each condition and blend parameter looks its
// parameter up among all of them), is counted against this budget.
constexpr uint64_t kWorkBudget = uint64_t(1) << 26;

// One budget is passed by reference through a whole validation, so the cost of all machines,
// states and trees adds up in one place.
struct WorkBudget
{
    // Set before the first Lookups call, since it is the price of each lookup. Left at 0, a lookup
    // costs one unit.
    uint64_t parameterCount = 0;
    uint64_t spent = 0;

    // Whether `units` more fit; the error says why not.
    bool Spend(uint64_t units, std::string& error)
    {
        // The units are added even when they do not fit. A total of exactly 67108864 still passes,
        // and one more unit fails.
        spent += units;
        if (spent <= kWorkBudget)
            return true;
        return Fail(error, "the controller describes more work per step than its size can hold");
    }
    // A lookup is priced as a scan of all parameters plus one unit for the item itself: 3
    // conditions among 100 parameters cost 3 * 101 = 303. The product is taken in 64 bits, so
    // large 32-bit counts do not wrap to a small price.
    uint64_t Lookups(uint64_t count) const { return count * (parameterCount + 1); }
};

// One number covers two arrays. Values below kSelectorStateBase index the states, and the rest
// index the selector states after the base is taken off: base + 2 needs at least three selector
// states. The subtraction cannot wrap, because smaller values have already returned.
bool ValidDestination(uint32_t destination, const StateMachineConstant& machine)
{
    if (destination < kSelectorStateBase)
        return destination < machine.m_States.count;
    return destination - kSelectorStateBase < machine.m_SelectorStates.count;
}

// Takes a bare pointer and count because the two kinds of transition store their conditions
// differently: one in a BlobArray, the other as a separate count and pointer.
bool ValidateConditions(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, std::string& error)
{
    for (uint32_t i = 0; i < count; ++i)
        if (conditions[i].IsNull())
            return Fail(error, "a transition has a missing condition");
    return true;
}

// Serves both the any-state list and the list of each state. The machine is passed along because
// destinations are indices into its arrays.
bool ValidateTransitions(const BlobArray<OffsetPtr<TransitionConstant>>& list, const StateMachineConstant& machine,
                         WorkBudget& budget, std::string& error)
{
    for (const OffsetPtr<TransitionConstant>& entry : list)
    {
        const TransitionConstant* transition = entry.Get();
        if (transition == nullptr)
            return Fail(error, "a transition list has a missing transition");
        // Charged before the conditions are walked, so an oversized list is refused without being
        // read. With 9 parameters, a transition of 2 conditions costs 1 + 2 * 10 = 21.
        if (!budget.Spend(1 + budget.Lookups(transition->m_Conditions.count), error))
            return false;
        if (!ValidDestination(transition->m_Destination, machine))
            return Fail(error, "a transition leads to " + std::to_string(transition->m_Destination) +
                                   ", which the state machine does not have");
        if (!ValidateConditions(transition->m_Conditions.begin(), transition->m_Conditions.count, error))
            return false;
    }
    return true;
}

// Checks one node against its own position in the tree, then checks that the tables its blend type
// needs have exactly one entry per child. Equal counts let evaluation use a child number as an
// index into any of them.
bool ValidateNode(const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount, WorkBudget& budget,
                  std::string& error)
{
    // Two parameter lookups for the node, and for each child one lookup plus one unit. With 9
    // parameters and 3 children that is 20 + 3 * 11 = 53.
    if (!budget.Spend(budget.Lookups(2) + uint64_t(node.m_ChildCount) * (budget.parameterCount + 2), error))
        return false;
    for (uint32_t c = 0; c < node.m_ChildCount; ++c)
    {
        // In a tree of 5 nodes, node 2 may name only 3 and 4 as children. The last node must
        // therefore be a leaf, and node 0 is never a child.
        const uint32_t child = node.m_ChildIndices.Get()[c];
        // Children after their parent: evaluation gives every node its
        // weight before it reaches it, and no tree loops.
        if (child <= index || child >= nodeCount)
            return Fail(error, "blend node " + std::to_string(index) + " has child " + std::to_string(child));
    }
    // A leaf blends nothing, so its blend type and tables are not looked at. An unknown type is an
    // error only on a node with children.
    if (node.m_ChildCount == 0)
        return true;
    const uint32_t n = node.m_ChildCount;
    switch (node.m_BlendType)
    {
    case kBlend1D:
        // The null test comes first, since the count is read through the same pointer.
        if (node.m_Blend1D.IsNull() || node.m_Blend1D->m_Thresholds.count != n)
            return Fail(error, "a 1D blend node lacks a threshold per child");
        return true;
    case kBlendSimpleDirectional2D:
    case kBlendFreeformDirectional2D:
    case kBlendFreeformCartesian2D:
    {
        const Blend2DConstant* blend = node.m_Blend2D.Get();
        if (blend == nullptr || blend->m_ChildPositions.count != n || blend->m_ChildMagnitudes.count != n ||
            blend->m_NeighborLists.count != n)
            return Fail(error, "a 2D blend node lacks a position, magnitude and neighbour list per child");
        // The pair tables hold n * n entries, and the simple directional type is let through
        // without them. The product is taken in 64 bits: in 32 bits, 65536 children would give 0
        // and an empty table would match.
        if (node.m_BlendType != kBlendSimpleDirectional2D && (uint64_t(blend->m_PairVectors.count) != uint64_t(n) * n ||
                                                              uint64_t(blend->m_PairFactors.count) != uint64_t(n) * n))
            return Fail(error, "a freeform blend node lacks a vector and factor per pair of children");
        for (const MotionNeighborList& list : blend->m_NeighborLists)
        {
            // Each list is charged on its own before it is read, because several children's lists
            // can share the same stored numbers.
            if (!budget.Spend(list.m_NeighborArray.count, error))
                return false;
            // Neighbours are child positions within this node, from 0 to n - 1, and not node
            // indices of the tree.
            for (uint32_t neighbor : list.m_NeighborArray)
                if (neighbor >= n)
                    return Fail(error, "a blend neighbour list names child " + std::to_string(neighbor));
        }
        return true;
    }
    case kBlendDirect:
        if (node.m_BlendDirect.IsNull() || node.m_BlendDirect->m_ChildParamIDs.count != n)
            return Fail(error, "a direct blend node lacks a parameter per child");
        return true;
    default:
        return Fail(error, "blend node " + std::to_string(index) + " has type " + std::to_string(node.m_BlendType));
    }
}

// Nodes are visited in index order and not by following children, so nodes that no parent names
// are checked too. A tree without nodes passes.
bool ValidateTree(const BlendTreeConstant& tree, WorkBudget& budget, std::string& error)
{
    for (uint32_t i = 0; i < tree.m_Nodes.count; ++i)
    {
        const BlendTreeNodeConstant* node = tree.m_Nodes[i].Get();
        if (node == nullptr)
            return Fail(error, "a blend tree has a missing node");
        if (!ValidateNode(*node, i, tree.m_Nodes.count, budget, error))
            return false;
    }
    return true;
}
}

// A tree checked alone has no parameter list, so the parameter count stays 0 and the budget mainly
// counts nodes, children and neighbours.
bool ValidateBlobContent(const BlendTreeConstant& tree, std::string& error)
{
    WorkBudget budget;
    return ValidateTree(tree, budget, error);
}

// The order of the steps matters. The parameter layout comes first because its count prices every
// lookup, and the state machines come before the layers because the layer check reads through
// their entries. The first broken rule ends the check with its message in `error`.
bool ValidateBlobContent(const ControllerConstant& controller, std::string& error)
{
    const ValueArrayConstant* values = controller.m_Values.Get();
    if (values == nullptr)
        return Fail(error, "the controller has no parameter layout");
    if (!ValidateBlobContent(*values, error))
        return false;
    WorkBudget budget;
    budget.parameterCount = values->m_ValueArray.count;
    for (const OffsetPtr<StateMachineConstant>& entry : controller.m_StateMachineArray)
    {
        const StateMachineConstant* machine = entry.Get();
        if (machine == nullptr)
            return Fail(error, "the controller has a missing state machine");
        // Layers sharing the machine select its motion sets; the bound keeps
        // the per-motion-set records a small multiple of the blob.
        if (machine->m_MotionSetCount > controller.m_LayerArray.count + 1)
            return Fail(error, "a state machine has " + std::to_string(machine->m_MotionSetCount) + " motion sets");
        // A machine without states passes with any default state, as there is nothing to index.
        if (machine->m_States.count != 0 && machine->m_DefaultState >= machine->m_States.count)
            return Fail(error, "the default state " + std::to_string(machine->m_DefaultState) + " is missing");
        if (!budget.Spend(1, error) || !ValidateTransitions(machine->m_AnyStateTransitions, *machine, budget, error))
            return false;
        // Gathers the node count of the largest tree over all states of this machine, for the
        // scratch bound after the loop. 4 motion sets with a tree of 262144 nodes just reach that
        // bound of 1048576.
        uint32_t largestTree = 0;
        for (const OffsetPtr<StateConstant>& stateEntry : machine->m_States)
        {
            const StateConstant* state = stateEntry.Get();
            if (state == nullptr)
                return Fail(error, "a state machine has a missing state");
            // The first count is widened so that the sum is taken in 64 bits. Both lists are paid
            // for here, before the loops below walk them.
            if (!budget.Spend(1 + uint64_t(state->m_BlendTreeIndices.count) + state->m_BlendTrees.count, error) ||
                !ValidateTransitions(state->m_Transitions, *machine, budget, error))
                return false;
            // Makes a motion-set index valid in the index list of any state, so a layer's motion
            // set can be used without a further bounds test.
            if (state->m_BlendTreeIndices.count != machine->m_MotionSetCount)
                return Fail(error, "a state lacks a blend-tree index per motion set");
            // -1 is the one negative value let through. A state with 2 trees accepts -1, 0 and 1.
            for (int32_t index : state->m_BlendTreeIndices)
                if (index < -1 || (index >= 0 && uint32_t(index) >= state->m_BlendTrees.count))
                    return Fail(error, "a state names blend tree " + std::to_string(index));
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTrees)
            {
                if (tree.IsNull())
                    return Fail(error, "a state has a missing blend tree");
                // A tree shared by several states is walked and charged again for each of them,
                // which keeps heavy sharing within the budget.
                if (!ValidateTree(*tree.Get(), budget, error))
                    return false;
                largestTree = std::max(largestTree, tree->m_Nodes.count);
            }
        }
        // The workspace holds per motion set the scratch of the largest tree.
        if (uint64_t(machine->m_MotionSetCount) * largestTree > kLargestMotionSetScratch)
            return Fail(error, "a state machine's " + std::to_string(machine->m_MotionSetCount) +
                                   " motion sets of blend trees of " + std::to_string(largestTree) +
                                   " nodes need too much scratch");
        for (const OffsetPtr<SelectorStateConstant>& selectorEntry : machine->m_SelectorStates)
        {
            const SelectorStateConstant* selector = selectorEntry.Get();
            if (selector == nullptr)
                return Fail(error, "a state machine has a missing entry or exit node");
            // Selector transitions follow the same destination and condition rules as ordinary
            // ones, so they too may lead to a state or to another selector state.
            for (const OffsetPtr<SelectorTransitionConstant>& transitionEntry : selector->m_Transitions)
            {
                const SelectorTransitionConstant* transition = transitionEntry.Get();
                if (transition == nullptr || !ValidDestination(transition->m_Destination, *machine))
                    return Fail(error, "an entry or exit transition leads nowhere");
                if (!budget.Spend(1 + budget.Lookups(transition->m_ConditionCount), error) ||
                    !ValidateConditions(transition->m_Conditions.Get(), transition->m_ConditionCount, error))
                    return false;
            }
        }
    }
    for (const OffsetPtr<LayerConstant>& entry : controller.m_LayerArray)
    {
        const LayerConstant* layer = entry.Get();
        if (layer == nullptr)
            return Fail(error, "the controller has a missing layer");
        // The machine index is tested first, because the second half uses it to reach the machine.
        // That entry is known to be non-null from the loop above. A machine with no motion sets
        // cannot be named by any layer.
        if (layer->m_StateMachineIndex >= controller.m_StateMachineArray.count ||
            layer->m_MotionSetIndex >= controller.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount)
            return Fail(error, "a layer names a state machine or motion set that does not exist");
    }
    return true;
}
}
