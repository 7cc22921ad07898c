/*
 * Builds and frees the mutable records that go with one constant controller: its memory, holding a
 * record per state machine, and its input, holding a jump request per layer. Each Alloc function
 * returns a complete record or null, releasing on failure what it had taken, and its result goes
 * to the matching Free function with the same allocator. Two helpers do the allocating, one
 * running a constructor and one zero-filling. The lookups at the end read constants and memory
 * together to find a state or the running transition, and change neither.
 */
#include "Runtime/Kinetra/Controller/ControllerMemory.h"

#include <cstring>
#include <new>

namespace kinetra
{
namespace
{
// Runs the constructor, so the member defaults count: m_TransitionIndex starts at -1, where zeroed
// bytes would read as transition 0 running.
template <class T>
T* NewMemoryRecord(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

// Runs no constructor, so it suits only types whose start value is all zero bytes. Null comes back
// for a count of 0 as well as for a failed allocation, so callers test the count before treating
// null as an error.
template <class T>
T* NewMemoryArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T));
    if (memory != nullptr)
        std::memset(memory, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(memory);
}
}

StateMachineMemory* AllocStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = NewMemoryRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    float* weights = NewMemoryArray<float>(machine.m_MotionSetCount, allocator);
    if (machine.m_MotionSetCount != 0 && weights == nullptr)
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    memory->m_MotionSetCount = machine.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(weights);
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    return memory;
}

void FreeStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// The machine and layer entries must be non-null, as ValidateBlobContent demands of a controller:
// both are dereferenced here without a test.
ControllerMemory* AllocControllerMemory(const ControllerConstant& controller, memory::Allocator& allocator)
{
    ControllerMemory* memory = NewMemoryRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t machines = controller.m_StateMachineArray.count;
    const uint32_t layers = controller.m_LayerArray.count;
    OffsetPtr<StateMachineMemory>* list = NewMemoryArray<OffsetPtr<StateMachineMemory>>(machines, allocator);
    float* weights = NewMemoryArray<float>(layers, allocator);
    // Counts and pointers are stored before either allocation is checked, so that
    // FreeControllerMemory can find whichever one succeeded.
    memory->m_StateMachineMemory.count = machines;
    memory->m_StateMachineMemory.data.Set(list);
    memory->m_LayerWeights.count = layers;
    memory->m_LayerWeights.data.Set(weights);
    bool ok = (machines == 0 || list != nullptr) && (layers == 0 || weights != nullptr);
    for (uint32_t i = 0; ok && i < machines; ++i)
    {
        StateMachineMemory* machine = AllocStateMachineMemory(*controller.m_StateMachineArray[i].Get(), allocator);
        // Stored before the test. If entry 2 of 4 fails, cleanup frees 0 and 1 through the list; 2
        // was set to null and 3 is still zero, which the cleanup relies on reading as null.
        list[i].Set(machine);
        ok = machine != nullptr;
    }
    for (uint32_t i = 0; ok && i < layers; ++i)
        weights[i] = controller.m_LayerArray[i]->m_DefaultWeight;
    if (ok && controller.m_Values.Get() != nullptr)
    {
        ValueArray* values = AllocValueArray(*controller.m_Values.Get(), allocator);
        memory->m_Values.Set(values);
        ok = values != nullptr;
        if (ok && controller.m_DefaultValues.Get() != nullptr)
            CopyValueArray(*controller.m_DefaultValues.Get(), *values);
    }
    if (!ok)
    {
        FreeControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void FreeControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // After a failed list allocation the count is non-zero with no list behind it, hence the null
    // test.
    for (uint32_t i = 0; i < memory->m_StateMachineMemory.count && !memory->m_StateMachineMemory.data.IsNull(); ++i)
        FreeStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    FreeValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.data.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.data.Get());
    allocator.Deallocate(memory);
}

ControllerInput* AllocControllerInput(const ControllerConstant& controller, memory::Allocator& allocator)
{
    ControllerInput* input = NewMemoryRecord<ControllerInput>(allocator);
    if (input == nullptr)
        return nullptr;
    const uint32_t layers = controller.m_LayerArray.count;
    LayerJumpRequest* requests = NewMemoryArray<LayerJumpRequest>(layers, allocator);
    if (layers != 0 && requests == nullptr)
    {
        allocator.Deallocate(input);
        return nullptr;
    }
    input->m_Speed = 1;
    input->m_LayerCount = layers;
    input->m_JumpRequests.Set(requests);
    return input;
}

void FreeControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_JumpRequests.Get());
    allocator.Deallocate(input);
}

// State order decides before the kind of id: a name match in state 0 wins over a full-path match
// in state 1.
int32_t FindStateByID(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine.m_States.count; ++i)
    {
        const StateConstant& state = *machine.m_States[i].Get();
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return int32_t(i);
    }
    return -1;
}

const TransitionConstant* GetCurrentTransition(const StateMachineConstant& machine, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const uint32_t index = uint32_t(memory.m_TransitionIndex);
    // A negative source means the any-state list. With index 2, source -1 gives any-state
    // transition 2, and source 3 gives the third transition of state 3. An index outside its list
    // gives null.
    if (memory.m_TransitionSourceStateIndex < 0)
        return index < machine.m_AnyStateTransitions.count ? machine.m_AnyStateTransitions[index].Get() : nullptr;
    const uint32_t source = uint32_t(memory.m_TransitionSourceStateIndex);
    if (source >= machine.m_States.count)
        return nullptr;
    const StateConstant& state = *machine.m_States[source].Get();
    return index < state.m_Transitions.count ? state.m_Transitions[index].Get() : nullptr;
}

bool ValidateBlobContent(const ControllerMemory& memory, std::string& error)
{
    for (const OffsetPtr<StateMachineMemory>& machine : memory.m_StateMachineMemory)
        if (machine.IsNull())
        {
            error = "a controller memory has a missing state-machine memory";
            return false;
        }
    return true;
}
}
