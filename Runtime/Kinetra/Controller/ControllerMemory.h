// The per-instance state of a controller: one StateMachineMemory per state
// machine (current and next state, transition progress), the layer weights
// and the parameter values. It is a relocatable record too, so the
// controller playable can compact it into one block and restore it by a
// byte copy.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Values/ValueArray.h"

namespace kinetra
{
// m_TransitionType bits.
enum TransitionTypeBits : uint32_t
{
    kTransitionTaken = 1,
    kTransitionThroughEntry = 2,
    kTransitionThroughExit = 4,
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = kTransitionTaken;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_CurrentStateSpeedModifier = 0;
    float m_NextStateSpeedModifier = 0;
    float m_ExitStateSpeedModifier = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    // Not stored: set when a transition ends, so the next step promotes the
    // next state's playables to current. A byte, not a bool: a memory read
    // from outside leaves it as it came, and any value must read defined.
    uint8_t m_SwapPending = 0;
    // Not stored: the running transition was taken from the next state's
    // list (an interruption by the destination), not the current state's.
    // A self-transition's two lists are one list: only this tells them
    // apart. A restored memory reads it as the current state's.
    uint8_t m_TransitionFromNextState = 0;

    template <class V>
    void VisitBlob(V& v)
    {
        v.ArrayPair(m_MotionSetCount, m_MotionSetAutoWeightArray);
        v.Value(m_CurrentStateIndex);
        v.Value(m_NextStateIndex);
        v.Value(m_ExitStateIndex);
        v.Value(m_TransitionIndex);
        v.Value(m_TransitionSourceStateIndex);
        v.Value(m_TransitionType);
        v.Value(m_CurrentStatePreviousTime);
        v.Value(m_NextStatePreviousTime);
        v.Value(m_CurrentStateDuration);
        v.Value(m_NextStateDuration);
        v.Value(m_ExitStateDuration);
        v.Value(m_CurrentStateSpeedModifier);
        v.Value(m_NextStateSpeedModifier);
        v.Value(m_ExitStateSpeedModifier);
        v.Value(m_TransitionStartTime);
        v.Value(m_TransitionTime);
        v.Value(m_TransitionDuration);
        v.Value(m_TransitionOffset);
        v.Value(m_InInterruptedTransition);
        v.Value(m_InTransition);
        v.Value(m_InDynamicTransition);
        v.Value(m_ActiveGotoState);
        v.Value(m_FixedTransition);
    }
};

struct ControllerMemory
{
    BlobArray<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    BlobArray<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    uint32_t m_FirstEval = 0;
    bool m_InPlayback = false;

    template <class V>
    void VisitBlob(V& v)
    {
        v.Array(m_StateMachineMemory);
        v.Array(m_LayerWeights);
        v.Pointer(m_Values);
        v.Value(m_FirstEval);
        v.Value(m_InPlayback);
    }
};

// A script's request to jump to a state, or (state id 0) a pending start
// time for the next state; one per layer, written by the controller playable.
struct LayerJumpRequest
{
    uint32_t m_StateID = 0;
    float m_StartTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_Seconds = 0;
    bool m_FixedDuration = false;
};

struct ControllerInput
{
    float m_Speed = 1;
    uint32_t m_LayerCount = 0;
    OffsetPtr<LayerJumpRequest> m_JumpRequests;
};

ControllerMemory* AllocControllerMemory(const ControllerConstant& controller, memory::Allocator& allocator);
void FreeControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
StateMachineMemory* AllocStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator);
void FreeStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
ControllerInput* AllocControllerInput(const ControllerConstant& controller, memory::Allocator& allocator);
void FreeControllerInput(ControllerInput* input, memory::Allocator& allocator);

// The first state whose full path, path or name id equals `id`; -1 for none.
int32_t FindStateByID(const StateMachineConstant& machine, uint32_t id);
// The running transition, or null (none, or a requested jump).
const TransitionConstant* GetCurrentTransition(const StateMachineConstant& machine, const StateMachineMemory& memory);

bool ValidateBlobContent(const ControllerMemory& memory, std::string& error);
}
