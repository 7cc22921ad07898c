#include "Runtime/Kinetra/StateMachine/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinetra
{
namespace
{
struct StepContext
{
    const StateMachineConstant& machine;
    StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    // The taken transition's test, if one was taken this step.
    TransitionResult taken;
    bool tookTransition = false;
};

const StateConstant& StateAt(const StateMachineConstant& machine, uint32_t index)
{
    return *machine.m_States[index].Get();
}

bool IsBool(uint32_t type)
{
    return type == kBoolValue || type == kTriggerValue;
}
}

bool IsControllerInvalidated(const StateMachineInput& input)
{
    return input.sender != nullptr && input.sender->controllerInterface != nullptr &&
           !IsBehaviourSenderValid(*input.sender);
}

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& layout, const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode < kConditionIf || mode > kConditionNotEqual || mode == 5)
        return false;
    const int32_t slot = IndexOfValueId(&layout, condition.m_EventID);
    if (slot < 0)
        return false;
    const ValueConstant& value = layout.m_ValueArray[uint32_t(slot)];
    const float threshold = condition.m_EventThreshold;
    if (IsBool(value.m_Type))
    {
        if (value.m_Index >= values.m_BoolCount)
            return false;
        const bool on = values.m_BoolValues.Get()[value.m_Index] != 0;
        return (mode == kConditionIf && on) || (mode == kConditionIfNot && !on);
    }
    if (value.m_Type == kIntValue)
    {
        if (value.m_Index >= values.m_IntCount)
            return false;
        const float number = float(values.m_IntValues.Get()[value.m_Index]);
        switch (mode)
        {
        case kConditionEquals:
            return number == threshold;
        case kConditionNotEqual:
            return number != threshold;
        case kConditionGreater:
            return number > threshold;
        case kConditionLess:
            return number < threshold;
        default:
            return false;
        }
    }
    if (value.m_Type == kFloatValue)
    {
        if (value.m_Index >= values.m_FloatCount)
            return false;
        const float number = values.m_FloatValues.Get()[value.m_Index];
        return (mode == kConditionGreater && number > threshold) || (mode == kConditionLess && number < threshold);
    }
    return false;
}

bool AllConditionsHold(const SelectorTransitionConstant& transition, const ValueArrayConstant& layout,
                       const ValueArray& values)
{
    for (uint32_t i = 0; i < transition.m_ConditionCount; ++i)
        if (!EvaluateCondition(*transition.m_Conditions.Get()[i].Get(), layout, values))
            return false;
    return true;
}

void EvaluateTransition(const TransitionConstant& transition, const ConditionContext& context, TransitionResult& result,
                        const ValueArrayConstant& layout, const ValueArray& values)
{
    result.satisfied = transition.m_Conditions.count > 0;
    result.overshoot = 0;
    if (transition.m_HasExitTime)
    {
        result.satisfied = false;
        const float e = transition.m_ExitTime;
        const float t0 = context.previousTime;
        const float t = context.time;
        if (e <= 1)
        {
            const float f0 = t0 - std::trunc(t0);
            const float f = t - std::trunc(t);
            if (f0 <= f)
            {
                if (f0 < e && e <= f)
                    result = {true, f - e};
            }
            else if (f0 - 1 < e && e <= f)
                result = {true, f - e};
            else if (f0 < e && e <= f + 1)
                result = {true, f + 1 - e};
        }
        else if (t0 < e && e <= t)
            result = {true, t - e};
        if (!result.satisfied)
            return;
    }
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_Conditions)
        if (!EvaluateCondition(*condition.Get(), layout, values))
        {
            result.satisfied = false;
            return;
        }
}

void MarkConsumedTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                          const ValueArrayConstant& layout, uint8_t* resetFlags)
{
    if (resetFlags == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& condition = *conditions[i].Get();
        if (condition.m_ConditionMode != kConditionIf)
            continue;
        const int32_t slot = IndexOfValueId(&layout, condition.m_EventID);
        if (slot >= 0 && layout.m_ValueArray[uint32_t(slot)].m_Type == kTriggerValue)
            resetFlags[layout.m_ValueArray[uint32_t(slot)].m_Index] = 1;
    }
}

void ClearConsumedTriggers(ControllerWorkspace& workspace, ValueArray& values)
{
    const uint32_t n = std::min(workspace.boolCount, values.m_BoolCount);
    for (uint32_t i = 0; i < n; ++i)
        if (workspace.triggerResetFlags[i] != 0)
        {
            values.m_BoolValues.Get()[i] = 0;
            workspace.triggerResetFlags[i] = 0;
        }
}

namespace
{
// The state a destination reaches through entry and exit nodes. A chain of
// nodes longer than the machine has nodes loops, and ends in state 0.
uint32_t ResolveDestination(StepContext& step, uint32_t destination)
{
    const StateMachineConstant& machine = step.machine;
    for (uint32_t hops = 0; hops <= machine.m_SelectorStates.count; ++hops)
    {
        if (IsControllerInvalidated(step.input) || destination == 0xFFFFFFFFu)
            return 0;
        if (destination < kSelectorStateBase)
            return destination;
        const SelectorStateConstant& selector = *machine.m_SelectorStates[destination - kSelectorStateBase].Get();
        step.memory.m_TransitionType |= selector.m_IsEntry ? kTransitionThroughEntry : kTransitionThroughExit;
        BehaviourSender* sender = step.input.sender;
        if (sender != nullptr && sender->controllerInterface != nullptr && sender->controllerInterface->HasBehaviours())
        {
            SendStateMachineMessage(*sender, selector.m_FullPathID, step.input.layerIndex,
                                    selector.m_IsEntry ? kOnStateMachineEnter : kOnStateMachineExit);
            if (IsControllerInvalidated(step.input))
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        for (const OffsetPtr<SelectorTransitionConstant>& entry : selector.m_Transitions)
            if (AllConditionsHold(*entry.Get(), *step.workspace.values, *step.input.values))
            {
                taken = entry.Get();
                break;
            }
        if (taken == nullptr)
            return 0;
        MarkConsumedTriggers(taken->m_Conditions.Get(), taken->m_ConditionCount, *step.workspace.values,
                             step.workspace.triggerResetFlags);
        destination = taken->m_Destination;
    }
    return 0;
}

struct TransitionList
{
    const OffsetPtr<TransitionConstant>* transitions = nullptr;
    uint32_t count = 0;
    int32_t source = -1; // -1 the any-state list, else the owning state
    bool nextState = false;
};

bool TryTransitionList(StepContext& step, const TransitionList& list, uint32_t count, const ConditionContext& context)
{
    StateMachineMemory& memory = step.memory;
    const ValueArrayConstant& layout = *step.workspace.values;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list.transitions[i].Get();
        TransitionResult result;
        EvaluateTransition(transition, context, result, layout, *step.input.values);
        if (!result.satisfied)
            continue;
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
            transition.m_Destination == memory.m_CurrentStateIndex)
            continue;
        MarkConsumedTriggers(transition.m_Conditions.begin(), transition.m_Conditions.count, layout,
                             step.workspace.triggerResetFlags);
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_TransitionType = kTransitionTaken;
        memory.m_NextStateIndex = ResolveDestination(step, transition.m_Destination);
        if (IsControllerInvalidated(step.input))
            return false;
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = list.source;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0;
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : context.time;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition.m_HasFixedDuration;
        if (LayerJumpRequest* request = step.input.jumpRequest)
        {
            request->m_StateID = 0;
            request->m_StartTime = transition.m_TransitionOffset;
            request->m_Seconds =
                std::isfinite(memory.m_CurrentStateDuration) ? result.overshoot * memory.m_CurrentStateDuration : 0;
        }
        step.output.nextEventCode = kClipEventEntered;
        step.taken = result;
        step.tookTransition = true;
        return true;
    }
    return false;
}

TransitionList StateList(const StateMachineConstant& machine, uint32_t state, bool next)
{
    TransitionList list;
    const StateConstant& constant = StateAt(machine, state);
    list.transitions = constant.m_Transitions.begin();
    list.count = constant.m_Transitions.count;
    list.source = int32_t(state);
    list.nextState = next;
    return list;
}

// Tries the lists the running transition's interruption source allows.
void TryTransitions(StepContext& step, float previousCurrentTime, bool wasInTransition)
{
    const StateMachineConstant& machine = step.machine;
    StateMachineMemory& memory = step.memory;
    const TransitionConstant* running = wasInTransition ? GetCurrentTransition(machine, memory) : nullptr;
    TransitionList lists[3];
    uint32_t listCount = 0;
    lists[listCount++] =
        TransitionList{machine.m_AnyStateTransitions.begin(), machine.m_AnyStateTransitions.count, -1, false};
    const TransitionList currentList = StateList(machine, memory.m_CurrentStateIndex, false);
    const TransitionList nextList = StateList(machine, memory.m_NextStateIndex, true);
    if (!wasInTransition)
        lists[listCount++] = currentList;
    else if (running == nullptr)
        return;
    else
        switch (running->m_InterruptionSource)
        {
        case kInterruptionSource:
            lists[listCount++] = currentList;
            break;
        case kInterruptionDestination:
            lists[listCount++] = nextList;
            break;
        case kInterruptionSourceThenDestination:
            lists[listCount++] = currentList;
            lists[listCount++] = nextList;
            break;
        case kInterruptionDestinationThenSource:
            lists[listCount++] = nextList;
            lists[listCount++] = currentList;
            break;
        default:
            // Nothing interrupts, not even the any-state transitions.
            return;
        }
    // Ordered interruption: nothing after the running transition's own list,
    // and in that list only what ranks before it.
    uint32_t lastList = listCount;
    uint32_t limitInLast = 0xFFFFFFFFu;
    if (running != nullptr && running->m_OrderedInterruption)
        for (uint32_t k = 0; k < listCount; ++k)
            if (lists[k].source == memory.m_TransitionSourceStateIndex)
            {
                lastList = k + 1;
                limitInLast = uint32_t(memory.m_TransitionIndex);
                break;
            }
    const float nextDuration = memory.m_NextStateDuration;
    for (uint32_t k = 0; k < lastList; ++k)
    {
        const TransitionList& list = lists[k];
        ConditionContext context;
        if (list.nextState)
        {
            context.time = memory.m_NextStatePreviousTime;
            const float advance = step.input.deltaTime * step.input.speed;
            context.previousTime =
                context.time - (std::isfinite(nextDuration) && nextDuration != 0 ? advance / nextDuration : 0);
        }
        else
        {
            context.time = memory.m_CurrentStatePreviousTime;
            context.previousTime = previousCurrentTime;
        }
        const uint32_t count = k + 1 == lastList ? std::min(list.count, limitInLast) : list.count;
        const bool took = TryTransitionList(step, list, count, context);
        if (IsControllerInvalidated(step.input) || took)
            break;
    }
    step.output.interrupted = step.tookTransition && wasInTransition;
}

bool MixerHasWeight(StepContext& step, uint32_t motionSet, StateSide side)
{
    return CountActiveStateInputs(step.output, step.memory, motionSet, side, *step.input.graph) != 0;
}

void SetMachineInputWeights(StepContext& step, uint32_t motionSet, float next)
{
    Playable* owner = step.output.machinePlayables != nullptr ? step.output.machinePlayables[motionSet] : nullptr;
    if (owner == nullptr)
        return;
    step.input.graph->SetInputWeight(owner, 0, 1 - next);
    step.input.graph->SetInputWeight(owner, 1, next);
}
}

void StepLayerStateMachine(const StateMachineConstant& machine, StateMachineInput& input, StateMachineOutput& output,
                           StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    output.interrupted = false;
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    const uint32_t motionSets = std::min(memory.m_MotionSetCount, output.motionSetCount);
    if (machine.m_States.count == 0 || input.graph == nullptr || input.values == nullptr || workspace.values == nullptr)
    {
        for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
            autoWeights[i] = 0;
        return;
    }
    // A restored memory may name states this machine lacks.
    if (memory.m_CurrentStateIndex >= machine.m_States.count)
        memory.m_CurrentStateIndex = machine.m_DefaultState;
    if (memory.m_NextStateIndex >= machine.m_States.count)
        memory.m_NextStateIndex = 0;
    StatePlayableGraph& graph = *input.graph;
    const ValueArrayConstant& layout = *workspace.values;
    StepContext step{machine, input, output, memory, workspace, TransitionResult(), false};

    output.currentEventCode = kClipEventNone;
    output.nextEventCode = kClipEventNone;
    SendStateEventCode(kClipEventNone, output, kCurrentState, graph);
    SendStateEventCode(kClipEventNone, output, kNextState, graph);

    if (memory.m_SwapPending != 0)
        PromoteNextStateMixers(output, memory, graph);
    if (output.machinePlayables != nullptr && output.motionSetCount > 0 && output.machinePlayables[0] != nullptr &&
        (graph.GetInputCount(output.machinePlayables[0]) == 0 ||
         graph.GetInput(output.machinePlayables[0], 0) == nullptr))
        BuildStateMixers(machine, input, output, memory, kCurrentState);
    for (uint32_t i = 0; output.machinePlayables != nullptr && i < output.motionSetCount; ++i)
        if (output.machinePlayables[i] != nullptr)
            graph.SetInputWeight(output.machinePlayables[i], 0, 1);

    const float previousCurrentTime = memory.m_CurrentStatePreviousTime;
    const StateConstant& current = StateAt(machine, memory.m_CurrentStateIndex);
    if (!memory.m_InInterruptedTransition)
        UpdateStateTime(layout, current, input, memory, output, workspace.trees, kCurrentState, false);
    output.ikOnFeet = current.m_IKOnFeet;
    for (uint32_t i = 0; i < motionSets; ++i)
        autoWeights[i] = MixerHasWeight(step, i, kCurrentState) ? 1.0f : 0.0f;
    const bool wasInTransition = memory.m_InTransition;

    bool jumped = false;
    LayerJumpRequest* request = input.jumpRequest;
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID != 0)
    {
        const int32_t target = FindStateByID(machine, request->m_StateID);
        if (target >= 0)
        {
            jumped = true;
            memory.m_ActiveGotoState = false;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_NextStateIndex = uint32_t(target);
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_TransitionIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_StartTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_FixedTransition = request->m_FixedDuration;
            memory.m_NextStatePreviousTime = request->m_StartTime + request->m_TransitionTime;
            memory.m_InInterruptedTransition = wasInTransition;
            output.interrupted = wasInTransition;
            output.nextEventCode = kClipEventEntered;
        }
    }

    if (!jumped && !memory.m_InDynamicTransition)
    {
        TryTransitions(step, previousCurrentTime, wasInTransition);
        if (IsControllerInvalidated(input))
            return;
    }
    const bool started = jumped || step.tookTransition;

    if (output.interrupted)
        for (uint32_t i = 0; output.machinePlayables != nullptr && i < output.motionSetCount; ++i)
        {
            Playable* owner = output.machinePlayables[i];
            if (owner == nullptr)
                continue;
            if (Playable* old = graph.GetInput(owner, 0))
            {
                graph.Disconnect(owner, 0);
                graph.Release(old);
            }
            if (Playable* pose = graph.CreatePoseCapture())
                graph.Connect(pose, owner, 0);
        }

    if (!memory.m_InTransition)
        return;
    if (output.machinePlayables != nullptr && output.motionSetCount > 0 && output.machinePlayables[0] != nullptr &&
        (started || graph.GetInputCount(output.machinePlayables[0]) < 2 ||
         graph.GetInput(output.machinePlayables[0], 1) == nullptr))
        BuildStateMixers(machine, input, output, memory, kNextState);

    // Progress of the cross-fade.
    const TransitionConstant* transition = GetCurrentTransition(machine, memory);
    const bool fixed = memory.m_FixedTransition || (transition != nullptr && transition->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    const float d = fixed ? 1.0f : (currentDuration == 0 ? 1.0f : currentDuration);
    const float base = step.tookTransition ? 0.0f : input.deltaTime * input.speed / d;
    const float scale = fixed ? (std::isfinite(currentDuration) ? currentDuration : 1.0f) : 1.0f;
    const float overshoot = step.tookTransition ? step.taken.overshoot : 0.0f;
    // A transition without duration completes in the step it starts.
    const float progressStep =
        memory.m_TransitionDuration == 0 ? 1.0f : (base + overshoot * scale) / memory.m_TransitionDuration;
    memory.m_TransitionTime += progressStep;
    const float progress = std::min(std::max(memory.m_TransitionTime, 0.0f), 1.0f);

    const StateConstant& next = StateAt(machine, memory.m_NextStateIndex);
    UpdateStateTime(layout, next, input, memory, output, workspace.trees, kNextState, jumped);
    output.ikOnFeet = output.ikOnFeet || next.m_IKOnFeet;
    if (started)
        SendStateEventCode(kClipEventEntered, output, kNextState, graph);

    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const bool a = MixerHasWeight(step, i, kCurrentState);
        const bool b = MixerHasWeight(step, i, kNextState);
        float nextWeight;
        if (!a && b)
        {
            autoWeights[i] = progress;
            nextWeight = 1;
        }
        else if (a && !b)
        {
            autoWeights[i] = 1 - progress;
            nextWeight = 0;
        }
        else
            nextWeight = progress;
        SetMachineInputWeights(step, i, nextWeight);
    }

    if (memory.m_TransitionTime >= 1)
    {
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        SendStateEventCode(kClipEventLeft, output, kCurrentState, graph);
        output.currentEventCode = kClipEventLeft;
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionTime = 0;
        memory.m_TransitionOffset = 0;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        memory.m_SwapPending = 1;
    }
}
}
