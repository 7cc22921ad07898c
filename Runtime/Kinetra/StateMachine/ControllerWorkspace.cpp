/*
 * Builds and releases the scratch memory a controller needs at run time, sized from its constant
 * data. AllocControllerWorkspace makes one workspace and one output per state machine, each with
 * arrays per motion set, plus trigger flags and motion set weights shared by all machines. A
 * failed allocation undoes what was built and returns null. This works because arrays start zeroed
 * and each count is set only once its arrays exist, so the free functions can walk a half-built
 * object.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Kinetra/StateMachine/StateMachine.h"

namespace kinetra
{
namespace
{
// Clears the memory instead of running constructors, so it suits only types for which all-zero
// bytes are a valid start, such as numbers, pointers and structs of null pointers. A count of 0
// also gives null, which callers must not take for a failure.
template <class T>
T* NewWorkspaceArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(memory);
}

// Unlike the array helper this runs the constructor, so the record's default member values apply.
template <class T>
T* NewWorkspaceRecord(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// The tree buffers of a motion set serve every state of the machine, so they must fit the largest
// tree: trees of 3, 7 and 5 nodes need 7.
uint32_t LargestNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (const OffsetPtr<StateConstant>& state : machine.m_States)
        for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTrees)
            largest = std::max(largest, tree->m_Nodes.count);
    return largest;
}

// Releases what the set points to but not the set itself, which is a member of the machine's
// workspace.
void FreeTreeSet(BlendTreeWorkspaceSet& set, memory::Allocator& allocator)
{
    for (uint32_t i = 0; i < set.motionSetCount; ++i)
    {
        if (set.outputs != nullptr)
            FreeBlendTreeOutput(set.outputs[i], allocator);
        if (set.workspaces != nullptr)
            FreeBlendTreeWorkspace(set.workspaces[i], allocator);
    }
    allocator.Deallocate(set.inputs);
    allocator.Deallocate(set.outputs);
    allocator.Deallocate(set.workspaces);
}

StateMachineWorkspace* AllocStateMachineWorkspace(const StateMachineConstant& machine, memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = NewWorkspaceRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t motionSets = machine.m_MotionSetCount;
    const uint32_t nodes = LargestNodeCount(machine);
    BlendTreeWorkspaceSet& set = workspace->trees;
    set.inputs = NewWorkspaceArray<BlendTreeInput>(motionSets, allocator);
    set.outputs = NewWorkspaceArray<BlendTreeOutput*>(motionSets, allocator);
    set.workspaces = NewWorkspaceArray<BlendTreeWorkspace*>(motionSets, allocator);
    bool ok = motionSets == 0 || (set.inputs != nullptr && set.outputs != nullptr && set.workspaces != nullptr);
    // Stays 0 until all three arrays exist, so that FreeTreeSet never indexes a missing one.
    if (ok)
        set.motionSetCount = motionSets;
    for (uint32_t i = 0; ok && i < motionSets; ++i)
    {
        set.outputs[i] = AllocBlendTreeOutput(nodes, allocator);
        set.workspaces[i] = AllocBlendTreeWorkspace(nodes, allocator);
        // When this fails, the slots not yet reached are still null from the zeroed arrays, and
        // the tree free functions return at once on null.
        ok = set.outputs[i] != nullptr && set.workspaces[i] != nullptr;
    }
    if (!ok)
    {
        FreeTreeSet(set, allocator);
        allocator.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

StateMachineOutput* AllocStateMachineOutput(const StateMachineConstant& machine, memory::Allocator& allocator)
{
    StateMachineOutput* output = NewWorkspaceRecord<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // The entries start as null. Only the array belongs to the output: freeing the controller
    // workspace releases it without touching the playables it points to.
    output->machinePlayables = NewWorkspaceArray<Playable*>(machine.m_MotionSetCount, allocator);
    if (machine.m_MotionSetCount != 0 && output->machinePlayables == nullptr)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    output->motionSetCount = machine.m_MotionSetCount;
    return output;
}
}

ControllerWorkspace* AllocControllerWorkspace(const ControllerConstant& controller, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = NewWorkspaceRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = controller.m_StateMachineArray.count;
    workspace->workspaces = NewWorkspaceArray<StateMachineWorkspace*>(machines, allocator);
    workspace->outputs = NewWorkspaceArray<StateMachineOutput*>(machines, allocator);
    bool ok = machines == 0 || (workspace->workspaces != nullptr && workspace->outputs != nullptr);
    if (ok)
        workspace->stateMachineCount = machines;
    // One weight buffer serves all machines, so it takes the largest motion set count: 2, 1 and 3
    // need 3 entries, not 6.
    uint32_t largestMotionSets = 0;
    for (uint32_t i = 0; ok && i < machines; ++i)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[i].Get();
        largestMotionSets = std::max(largestMotionSets, machine.m_MotionSetCount);
        workspace->workspaces[i] = AllocStateMachineWorkspace(machine, allocator);
        workspace->outputs[i] = AllocStateMachineOutput(machine, allocator);
        ok = workspace->workspaces[i] != nullptr && workspace->outputs[i] != nullptr;
    }
    // Bools and triggers are counted together, giving one flag byte for each value of either type.
    uint32_t bools = 0;
    if (const ValueArrayConstant* values = controller.m_Values.Get())
        for (const ValueConstant& slot : values->m_ValueArray)
            bools += slot.m_Type == kBoolValue || slot.m_Type == kTriggerValue ? 1 : 0;
    if (ok)
    {
        workspace->triggerResetFlags = NewWorkspaceArray<uint8_t>(bools, allocator);
        workspace->motionSetWeights = NewWorkspaceArray<float>(largestMotionSets, allocator);
        ok = (bools == 0 || workspace->triggerResetFlags != nullptr) &&
             (largestMotionSets == 0 || workspace->motionSetWeights != nullptr);
        // The counts follow the arrays that were really allocated, so a count above 0 always has
        // memory behind it.
        workspace->boolCount = workspace->triggerResetFlags != nullptr ? bools : 0;
        workspace->motionSetWeightCount = workspace->motionSetWeights != nullptr ? largestMotionSets : 0;
    }
    // The machines borrow these pointers. The values stay with the controller constant, which must
    // outlive the workspace, and the flags are one array seen by all machines, so they are freed
    // once, with the controller workspace.
    for (uint32_t i = 0; ok && i < machines; ++i)
    {
        workspace->workspaces[i]->values = controller.m_Values.Get();
        workspace->workspaces[i]->triggerResetFlags = workspace->triggerResetFlags;
    }
    if (!ok)
    {
        FreeControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void FreeControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The count is 0 if either pointer array failed to allocate, so neither is indexed then.
    // Single entries may be null when building stopped half-way, hence the test on each.
    for (uint32_t i = 0; i < workspace->stateMachineCount; ++i)
    {
        if (StateMachineWorkspace* machine = workspace->workspaces[i])
        {
            FreeTreeSet(machine->trees, allocator);
            allocator.Deallocate(machine);
        }
        if (StateMachineOutput* output = workspace->outputs[i])
        {
            allocator.Deallocate(output->machinePlayables);
            allocator.Deallocate(output);
        }
    }
    // The pointer arrays go after the loop, since it reads the machines' addresses from them, and
    // the record that holds them all goes last.
    allocator.Deallocate(workspace->workspaces);
    allocator.Deallocate(workspace->outputs);
    allocator.Deallocate(workspace->triggerResetFlags);
    allocator.Deallocate(workspace->motionSetWeights);
    allocator.Deallocate(workspace);
}
}
