// One frame of a layer's state machine: the current state's time advances,
// a transition whose conditions hold (or a script's jump request) starts a
// cross-fade towards the next state, the fade's progress weights the two
// states' mixers, and the transition ends when its progress reaches 1.
// Also the per-instance workspace and output records the step uses.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Kinetra/StateMachine/BehaviourSender.h"
#include "Runtime/Kinetra/StateMachine/BlendTree.h"
#include "Runtime/Kinetra/StateMachine/StatePlayables.h"

namespace kinetra
{
enum StateSide : uint32_t
{
    kNextState = 0,
    kCurrentState = 1,
};

struct BlendTreeWorkspaceSet
{
    BlendTreeInput* inputs = nullptr;
    BlendTreeOutput** outputs = nullptr;
    BlendTreeWorkspace** workspaces = nullptr;
    uint32_t motionSetCount = 0;
};

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet trees;
    // Set before each step.
    const ValueArrayConstant* values = nullptr;
    uint8_t* triggerResetFlags = nullptr;
};

struct StateMachineOutput
{
    bool ikOnFeet = false;
    uint32_t currentEventCode = kClipEventNone;
    uint32_t nextEventCode = kClipEventNone;
    // Per motion set: input 0 the current state's mixer, input 1 the next's.
    // The controller playable creates them with two input ports.
    Playable** machinePlayables = nullptr;
    uint32_t motionSetCount = 0;
    bool interrupted = false;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** workspaces = nullptr;
    StateMachineOutput** outputs = nullptr;
    uint32_t stateMachineCount = 0;
    // One flag per bool slot: the triggers taken transitions consumed.
    uint8_t* triggerResetFlags = nullptr;
    uint32_t boolCount = 0;
    float* motionSetWeights = nullptr;
    uint32_t motionSetWeightCount = 0;
};

ControllerWorkspace* AllocControllerWorkspace(const ControllerConstant& controller, memory::Allocator& allocator);
void FreeControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

struct StateMachineInput
{
    float deltaTime = 0;
    const StateClipOverride* overrides = nullptr;
    uint32_t overrideCount = 0;
    const StateClip* clips = nullptr;
    uint32_t clipCount = 0;
    float speed = 1;
    ValueArray* values = nullptr;
    const float* motionSetWeights = nullptr;
    LayerJumpRequest* jumpRequest = nullptr;
    uint32_t firstEval = 0;
    BehaviourSender* sender = nullptr;
    int32_t layerIndex = 0;
    StatePlayableGraph* graph = nullptr;
};

// The state's normalized time now (t) and before this step (t0).
struct ConditionContext
{
    float time = 0;
    float previousTime = 0;
};

struct TransitionResult
{
    bool satisfied = false;
    float overshoot = 0;
};

void StepLayerStateMachine(const StateMachineConstant& machine, StateMachineInput& input, StateMachineOutput& output,
                           StateMachineMemory& memory, StateMachineWorkspace& workspace);
bool IsControllerInvalidated(const StateMachineInput& input);

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& layout, const ValueArray& values);
bool AllConditionsHold(const SelectorTransitionConstant& transition, const ValueArrayConstant& layout,
                       const ValueArray& values);
void EvaluateTransition(const TransitionConstant& transition, const ConditionContext& context, TransitionResult& result,
                        const ValueArrayConstant& layout, const ValueArray& values);
void MarkConsumedTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                          const ValueArrayConstant& layout, uint8_t* resetFlags);
// After all machines stepped: the consumed triggers read false again.
void ClearConsumedTriggers(ControllerWorkspace& workspace, ValueArray& values);

// State motions (the current or next state's mixers and clips).
Playable* BuildStateMixer(const StateConstant& state, uint32_t motionSet, const StateMachineInput& input);
float EvaluateStateMotions(const StateConstant& state, StateMachineOutput& output, BlendTreeWorkspaceSet& trees,
                           const ValueArrayConstant& layout, const StateMachineInput& input, StateSide side);
void UpdateStateTime(const ValueArrayConstant& layout, const StateConstant& state, StateMachineInput& input,
                     StateMachineMemory& memory, StateMachineOutput& output, BlendTreeWorkspaceSet& trees,
                     StateSide side, bool startFromPending);
uint32_t CountActiveStateInputs(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                                StateSide side, StatePlayableGraph& graph);
void SendStateEventCode(uint32_t code, const StateMachineOutput& output, StateSide side, StatePlayableGraph& graph);
// Gives every clip of a side the transition that leaves it: its start in
// normalized time and its length in the state's normalized time.
void SendStateTransitionExit(float startTime, float normalizedLength, const StateMachineOutput& output, StateSide side,
                             StatePlayableGraph& graph);
void BuildStateMixers(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
                      const StateMachineMemory& memory, StateSide side);
void PromoteNextStateMixers(StateMachineOutput& output, StateMachineMemory& memory, StatePlayableGraph& graph);
}
