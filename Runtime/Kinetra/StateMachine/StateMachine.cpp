/*
 * Steps one layer's state machine: the current state's time moves on, at most one transition
 * starts, from a script's jump or from conditions, and its cross-fade is written as weights on
 * playables. StepLayerStateMachine runs the helpers in a fixed order, and they share a StepContext
 * that lives for one call; what must outlast the step goes into StateMachineMemory. Transitions
 * only flag the triggers they use, and ClearConsumedTriggers resets them in a separate call.
 * Messages sent to behaviours while a destination is resolved can invalidate the controller, so
 * the code checks for that afterwards and ends the step early.
 */
#include "Runtime/Kinetra/StateMachine/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinetra
{
namespace
{
// Holds references to the caller's records and owns nothing, so it must not outlive the call. The
// flags below the references describe this step only and start false each time.
struct StepContext
{
    StepContext(const StateMachineConstant& m, StateMachineInput& i, StateMachineOutput& o, StateMachineMemory& mem,
                StateMachineWorkspace& w)
        : machine(m), input(i), output(o), memory(mem), workspace(w)
    {
    }

    const StateMachineConstant& machine;
    StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    // The taken transition's test, if one was taken this step.
    TransitionResult taken;
    // Set only by TryTransitionList. A jump leaves it false, which AdvanceTransition relies on to
    // choose between the overshoot and the full time step.
    bool tookTransition = false;
    // The current state's normalized time before this step advanced it.
    float previousCurrentTime = 0;
    // Copied from memory before a jump or transition can set m_InTransition, so later code can
    // still tell an interruption from a fresh start.
    bool wasInTransition = false;
    // A script's jump request started a transition this step.
    bool jumped = false;

    // Graph and Layout dereference pointers that may be null in the input; call them only after
    // MachineCanStep has returned true.
    StatePlayableGraph& Graph() const { return *input.graph; }
    const ValueArrayConstant& Layout() const { return *workspace.values; }
    bool Started() const { return jumped || tookTransition; }
};

// The index is not checked here. StepLayerStateMachine brings the current and next index into
// range before any helper reads a state.
const StateConstant& StateAt(const StateMachineConstant& machine, uint32_t index)
{
    return *machine.m_States[index].Get();
}

bool IsBool(uint32_t type)
{
    // Triggers share the bool array with plain bools, so both are read through m_BoolValues; only
    // MarkConsumedTriggers tells them apart.
    return type == kBoolValue || type == kTriggerValue;
}
}

bool IsControllerInvalidated(const StateMachineInput& input)
{
    // Without a sender or a controller interface there is nothing to invalidate, and the answer is
    // false.
    return input.sender != nullptr && input.sender->controllerInterface != nullptr &&
           !IsBehaviourSenderValid(*input.sender);
}

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant& layout, const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    // An unsupported mode never holds, so a transition that carries such a condition is not taken.
    // The same goes for an unknown parameter and a slot beyond the value array.
    if (mode < kConditionIf || mode > kConditionNotEqual || mode == 5)
        return false;
    const int32_t slot = IndexOfValueId(&layout, condition.m_EventID);
    if (slot < 0)
        return false;
    const ValueConstant& value = layout.m_ValueArray[uint32_t(slot)];
    const float threshold = condition.m_EventThreshold;
    if (IsBool(value.m_Type))
    {
        // The layout and the values are separate records, so the index from one is checked against
        // the count of the other before the read.
        if (value.m_Index >= values.m_BoolCount)
            return false;
        const bool on = values.m_BoolValues.Get()[value.m_Index] != 0;
        return (mode == kConditionIf && on) || (mode == kConditionIfNot && !on);
    }
    if (value.m_Type == kIntValue)
    {
        if (value.m_Index >= values.m_IntCount)
            return false;
        // The threshold is stored as a float, so the integer is converted and all four comparisons
        // are made between floats.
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
        // Floats support only greater and less; the equality modes yield false for them. Both
        // tests are strict, so a value equal to the threshold meets neither.
        return (mode == kConditionGreater && number > threshold) || (mode == kConditionLess && number < threshold);
    }
    return false;
}

bool AllConditionsHold(const SelectorTransitionConstant& transition, const ValueArrayConstant& layout,
                       const ValueArray& values)
{
    // An empty list holds, so a selector entry without conditions matches whenever it is reached.
    // EvaluateTransition treats an empty list differently.
    for (uint32_t i = 0; i < transition.m_ConditionCount; ++i)
        if (!EvaluateCondition(*transition.m_Conditions.Get()[i].Get(), layout, values))
            return false;
    return true;
}

void EvaluateTransition(const TransitionConstant& transition, const ConditionContext& context, TransitionResult& result,
                        const ValueArrayConstant& layout, const ValueArray& values)
{
    // A transition with neither conditions nor an exit time is never satisfied. With an exit time
    // the conditions may be empty, and crossing that time is enough.
    result.satisfied = transition.m_Conditions.count > 0;
    result.overshoot = 0;
    if (transition.m_HasExitTime)
    {
        result.satisfied = false;
        const float e = transition.m_ExitTime;
        const float t0 = context.previousTime;
        const float t = context.time;
        // An exit time up to 1 is tested against the fractional part of the time, so it can be
        // crossed again in every loop. One above 1 is tested against the whole time: 2.5 is
        // crossed when the time passes 2.5, not at 3.5.
        if (e <= 1)
        {
            const float f0 = t0 - std::trunc(t0);
            const float f = t - std::trunc(t);
            // The start of the step is excluded and its end included, so two successive steps do
            // not both hit one exit time. Without a wrap, going from 0.4 to 0.6 crosses 0.5 with
            // overshoot 0.1. When the fraction wraps from 0.9 to 0.2, an exit time of 0.1 lies in
            // the new loop (overshoot 0.1), and one of 0.95 lies in the old loop (1.2 - 0.95 =
            // 0.25).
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
        // Conditions count only in the step that crosses the exit time. If they become true later,
        // the transition waits for another crossing.
        if (!result.satisfied)
            return;
    }
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_Conditions)
        if (!EvaluateCondition(*condition.Get(), layout, values))
        {
            // The overshoot may keep a value from the exit-time test, so callers must read it only
            // when satisfied is true.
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
        // Only a condition that needs the trigger to be set consumes it; one that tests for an
        // unset trigger leaves it alone.
        if (condition.m_ConditionMode != kConditionIf)
            continue;
        const int32_t slot = IndexOfValueId(&layout, condition.m_EventID);
        // The flag is indexed by the value's bool slot, not by its position in the layout. Both
        // callers here mark only after the conditions held, so EvaluateCondition has already
        // checked that slot against the bool count.
        if (slot >= 0 && layout.m_ValueArray[uint32_t(slot)].m_Type == kTriggerValue)
            resetFlags[layout.m_ValueArray[uint32_t(slot)].m_Index] = 1;
    }
}

void ClearConsumedTriggers(ControllerWorkspace& workspace, ValueArray& values)
{
    // The flags and the values carry separate counts, and the smaller one bounds the loop.
    const uint32_t n = std::min(workspace.boolCount, values.m_BoolCount);
    for (uint32_t i = 0; i < n; ++i)
        if (workspace.triggerResetFlags[i] != 0)
        {
            values.m_BoolValues.Get()[i] = 0;
            // The flag is cleared together with the value; left set, it would erase the trigger
            // again at the next call, even if it had been set anew.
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
    // One pass more than there are nodes: with 2 nodes, two passes can walk through both and the
    // third returns the plain state they lead to.
    for (uint32_t hops = 0; hops <= machine.m_SelectorStates.count; ++hops)
    {
        // 0xFFFFFFFF means no destination. It must be tested before the subtraction below, since
        // it is also above kSelectorStateBase and would index far outside the array.
        if (IsControllerInvalidated(step.input) || destination == 0xFFFFFFFFu)
            return 0;
        if (destination < kSelectorStateBase)
            return destination;
        const SelectorStateConstant& selector = *machine.m_SelectorStates[destination - kSelectorStateBase].Get();
        // The bits are added to those already there, so the caller must set m_TransitionType
        // before it calls this function.
        step.memory.m_TransitionType |= selector.m_IsEntry ? kTransitionThroughEntry : kTransitionThroughExit;
        BehaviourSender* sender = step.input.sender;
        if (sender != nullptr && sender->controllerInterface != nullptr && sender->controllerInterface->HasBehaviours())
        {
            SendStateMachineMessage(*sender, selector.m_FullPathID, step.input.layerIndex,
                                    selector.m_IsEntry ? kOnStateMachineEnter : kOnStateMachineExit);
            // The message runs behaviours, which may invalidate the controller, so this is checked
            // again before the selector's transitions are read.
            if (IsControllerInvalidated(step.input))
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        // The first entry whose conditions hold wins, so the order of the list is its priority.
        for (const OffsetPtr<SelectorTransitionConstant>& entry : selector.m_Transitions)
            if (AllConditionsHold(*entry.Get(), *step.workspace.values, *step.input.values))
            {
                taken = entry.Get();
                break;
            }
        if (taken == nullptr)
            return 0;
        // Triggers used on the way through a node are consumed as well, in addition to those of
        // the transition that led here.
        MarkConsumedTriggers(taken->m_Conditions.Get(), taken->m_ConditionCount, *step.workspace.values,
                             step.workspace.triggerResetFlags);
        destination = taken->m_Destination;
    }
    return 0;
}

// Tells apart lists that can hold the very same transitions, as the current and next lists do when
// a state transitions to itself.
enum TransitionListKind : uint8_t
{
    kAnyStateList,
    kCurrentStateList,
    kNextStateList,
};

struct TransitionList
{
    const OffsetPtr<TransitionConstant>* transitions = nullptr;
    uint32_t count = 0;
    int32_t source = -1; // -1 the any-state list, else the owning state
    TransitionListKind kind = kAnyStateList;
};

// Takes the first satisfied transition among the first count entries and records it in memory. The
// count comes separately from list.count because ordered interruption may allow only the front of
// the list.
bool TryTransitionList(StepContext& step, const TransitionList& list, uint32_t count, const ConditionContext& context)
{
    StateMachineMemory& memory = step.memory;
    const ValueArrayConstant& layout = step.Layout();
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list.transitions[i].Get();
        TransitionResult result;
        EvaluateTransition(transition, context, result, layout, *step.input.values);
        if (!result.satisfied)
            continue;
        // While idle in state 3, an any-state transition to 3 is skipped unless it allows
        // self-transitions; otherwise a condition that stays true would restart the state again
        // and again. The test does not apply during a cross-fade, and it compares the destination
        // as stored, before selector nodes are resolved.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
            transition.m_Destination == memory.m_CurrentStateIndex)
            continue;
        MarkConsumedTriggers(transition.m_Conditions.begin(), transition.m_Conditions.count, layout,
                             step.workspace.triggerResetFlags);
        // Must come before m_InTransition is set below, as it records whether a transition was
        // already running.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_TransitionType = kTransitionTaken;
        memory.m_NextStateIndex = ResolveDestination(step, transition.m_Destination);
        // Leaves tookTransition false; TryTransitions then stops and StepLayerStateMachine returns
        // without touching the playables further.
        if (IsControllerInvalidated(step.input))
            return false;
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = list.source;
        memory.m_TransitionFromNextState = list.kind == kNextStateList ? 1 : 0;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0;
        // With an exit time the start is that time itself, not the slightly later time at which
        // the step noticed it.
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : context.time;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition.m_HasFixedDuration;
        // State 0 drops a pending jump, because StartRequestedJump ignores that ID. The request
        // then carries the new state's offset and the time already spent past the exit point: an
        // overshoot of 0.1 in a state of 2 seconds gives 0.2 seconds. An infinite duration gives
        // 0.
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

TransitionList StateList(const StateMachineConstant& machine, uint32_t state, TransitionListKind kind)
{
    const StateConstant& constant = StateAt(machine, state);
    return TransitionList{constant.m_Transitions.begin(), constant.m_Transitions.count, int32_t(state), kind};
}

// The lists that may take a transition this step, in the order they are
// tried: none while a transition that nothing interrupts runs. A cross-fade
// without a transition of its own (a memory read back without its list
// index) is open to the same lists as an idle machine.
uint32_t ListsToTry(StepContext& step, const TransitionConstant* running, TransitionList (&lists)[3])
{
    const StateMachineConstant& machine = step.machine;
    const StateMachineMemory& memory = step.memory;
    const TransitionList any{machine.m_AnyStateTransitions.begin(), machine.m_AnyStateTransitions.count, -1,
                             kAnyStateList};
    // Both state lists are built even if only one is used, so the next state's index must be valid
    // on an idle machine too.
    const TransitionList current = StateList(machine, memory.m_CurrentStateIndex, kCurrentStateList);
    const TransitionList next = StateList(machine, memory.m_NextStateIndex, kNextStateList);
    lists[0] = any;
    if (running == nullptr)
    {
        lists[1] = current;
        return 2;
    }
    switch (running->m_InterruptionSource)
    {
    case kInterruptionSource:
        lists[1] = current;
        return 2;
    case kInterruptionDestination:
        lists[1] = next;
        return 2;
    case kInterruptionSourceThenDestination:
        lists[1] = current;
        lists[2] = next;
        return 3;
    case kInterruptionDestinationThenSource:
        lists[1] = next;
        lists[2] = current;
        return 3;
    default:
        // Nothing interrupts, not even the any-state transitions.
        return 0;
    }
}

// Ordered interruption: nothing after the running transition's own list,
// and in that list only what ranks before it (all of it when the running
// transition came from the next state's list). Its own list is the
// any-state list for an any-state transition; for an interruption by the
// source alone the current state's and by the destination alone the next
// state's; otherwise the one of the kind it was taken from: for a
// self-transition the current and next lists are the same transitions, so
// the source state alone cannot tell.
struct ListLimit
{
    uint32_t lastList;
    uint32_t countInLast;
};

TransitionListKind OwnListKind(const StateMachineMemory& memory, const TransitionConstant& running)
{
    // Must be tested first: an any-state transition belongs to its own list whatever its
    // interruption source is.
    if (memory.m_TransitionSourceStateIndex < 0)
        return kAnyStateList;
    if (running.m_InterruptionSource == kInterruptionSource)
        return kCurrentStateList;
    if (running.m_InterruptionSource == kInterruptionDestination)
        return kNextStateList;
    return memory.m_TransitionFromNextState != 0 ? kNextStateList : kCurrentStateList;
}

// With source interruption and running transition 2 of the current state, the lists are any-state
// and current, and the limit is {2, 2}: all any-state transitions, then entries 0 and 1. If
// running transition 3 came from the any-state list, the limit is {1, 3} and the current state's
// list is not tried.
ListLimit OrderedInterruptionLimit(const StepContext& step, const TransitionConstant* running,
                                   const TransitionList* lists, uint32_t listCount)
{
    ListLimit limit{listCount, 0xFFFFFFFFu};
    if (running == nullptr || !running->m_OrderedInterruption)
        return limit;
    const StateMachineMemory& memory = step.memory;
    const TransitionListKind own = OwnListKind(memory, *running);
    // The large value does not cut the list, since the caller takes the smaller of it and the
    // list's own length.
    const uint32_t before = memory.m_TransitionFromNextState != 0 ? 0xFFFFFFFFu : uint32_t(memory.m_TransitionIndex);
    for (uint32_t k = 0; k < listCount; ++k)
        if (lists[k].kind == own)
            return ListLimit{k + 1, before};
    return limit;
}

// The state's time now and before this step, for the exit-time tests.
ConditionContext ContextOf(const StepContext& step, const TransitionList& list)
{
    const StateMachineMemory& memory = step.memory;
    ConditionContext context;
    if (list.kind == kNextStateList)
    {
        // No earlier time is stored for the next state, so it is worked back from the advance:
        // time 0.55, delta 0.1, speed 1 and duration 2 give 0.5. A zero or infinite duration gives
        // no advance, so no exit time counts as crossed.
        context.time = memory.m_NextStatePreviousTime;
        const float duration = memory.m_NextStateDuration;
        const float advance = step.input.deltaTime * step.input.speed;
        context.previousTime = context.time - (std::isfinite(duration) && duration != 0 ? advance / duration : 0);
    }
    else
    {
        context.time = memory.m_CurrentStatePreviousTime;
        // AdvanceCurrentState saved this before moving the time. While the blend is frozen both
        // times are equal, so no exit time of the current state can be crossed.
        context.previousTime = step.previousCurrentTime;
    }
    return context;
}

// Step 6: the lists the running transition's interruption source allows,
// in order, until one takes a transition.
void TryTransitions(StepContext& step)
{
    const TransitionConstant* running =
        step.wasInTransition ? GetCurrentTransition(step.machine, step.memory) : nullptr;
    TransitionList lists[3];
    const uint32_t listCount = ListsToTry(step, running, lists);
    const ListLimit limit = OrderedInterruptionLimit(step, running, lists, listCount);
    for (uint32_t k = 0; k < limit.lastList; ++k)
    {
        const TransitionList& list = lists[k];
        // Only the last permitted list is cut short; those before it are tried in full.
        const uint32_t count = k + 1 == limit.lastList ? std::min(list.count, limit.countInLast) : list.count;
        const bool took = TryTransitionList(step, list, count, ContextOf(step, list));
        if (IsControllerInvalidated(step.input) || took)
            break;
    }
    // A transition that starts from an idle machine is no interruption, and
    // FreezeInterruptedSource then leaves its source playing.
    step.output.interrupted = step.tookTransition && step.wasInTransition;
}

bool MixerHasWeight(StepContext& step, uint32_t motionSet, StateSide side)
{
    return CountActiveStateInputs(step.output, step.memory, motionSet, side, step.Graph()) != 0;
}

// Every machine playable there is, with its motion set.
template <class Visit>
void ForEachMachinePlayable(StepContext& step, Visit visit)
{
    for (uint32_t i = 0; step.output.machinePlayables != nullptr && i < step.output.motionSetCount; ++i)
        if (Playable* owner = step.output.machinePlayables[i])
            visit(i, owner);
}

Playable* FirstMachinePlayable(const StepContext& step)
{
    const StateMachineOutput& output = step.output;
    return output.machinePlayables != nullptr && output.motionSetCount > 0 ? output.machinePlayables[0] : nullptr;
}

// Whether the first machine playable has no mixer for the side yet.
bool LacksStateMixer(StepContext& step, StateSide side)
{
    Playable* first = FirstMachinePlayable(step);
    // The port is not the enum's value: kCurrentState is 1 but uses port 0, and kNextState is 0
    // but uses port 1.
    const int32_t port = side == kCurrentState ? 0 : 1;
    return first != nullptr &&
           (step.Graph().GetInputCount(first) <= port || step.Graph().GetInput(first, port) == nullptr);
}

// Step 1: whether the machine can step; one that cannot weighs nothing.
bool MachineCanStep(StepContext& step)
{
    if (step.machine.m_States.count != 0 && step.input.graph != nullptr && step.input.values != nullptr &&
        step.workspace.values != nullptr)
        return true;
    // Clearing these matters because a machine that cannot step would otherwise keep the weights
    // of its last good step.
    float* autoWeights = step.memory.m_MotionSetAutoWeightArray.Get();
    for (uint32_t i = 0; i < step.memory.m_MotionSetCount; ++i)
        autoWeights[i] = 0;
    return false;
}

// Step 2: no clip has an event code until the step gives it one.
void ClearEventCodes(StepContext& step)
{
    step.output.currentEventCode = kClipEventNone;
    step.output.nextEventCode = kClipEventNone;
    SendStateEventCode(kClipEventNone, step.output, kCurrentState, step.Graph());
    SendStateEventCode(kClipEventNone, step.output, kNextState, step.Graph());
}

// Step 3: the last transition's destination becomes the current state's
// playables; the current state gets its mixers when it has none.
void PrepareMachinePlayables(StepContext& step)
{
    if (step.memory.m_SwapPending != 0)
        PromoteNextStateMixers(step.output, step.memory, step.Graph());
    if (LacksStateMixer(step, kCurrentState))
        BuildStateMixers(step.machine, step.input, step.output, step.memory, kCurrentState);
    // Full weight for the current state is the starting point of each step. It stands when nothing
    // is fading, and WeighMotionSets replaces it during a cross-fade.
    ForEachMachinePlayable(step, [&](uint32_t, Playable* owner) { step.Graph().SetInputWeight(owner, 0, 1); });
}

float* AutoWeights(StepContext& step, uint32_t& motionSets)
{
    // Memory and output each have their own count; the smaller one keeps both arrays within
    // bounds.
    motionSets = std::min(step.memory.m_MotionSetCount, step.output.motionSetCount);
    return step.memory.m_MotionSetAutoWeightArray.Get();
}

// Step 4: the current state's time moves on (not while its blend is frozen
// by an interruption), and each motion set weighs whether it has motion.
void AdvanceCurrentState(StepContext& step)
{
    StateMachineMemory& memory = step.memory;
    // Must be read before UpdateStateTime, since the exit-time tests need the time from before the
    // advance.
    step.previousCurrentTime = memory.m_CurrentStatePreviousTime;
    const StateConstant& current = StateAt(step.machine, memory.m_CurrentStateIndex);
    if (!memory.m_InInterruptedTransition)
        UpdateStateTime(step.Layout(), current, step.input, memory, step.output, step.workspace.trees, kCurrentState,
                        false);
    // Assigned here and combined with the next state's flag in AdvanceNextState, so this step has
    // to run first.
    step.output.ikOnFeet = current.m_IKOnFeet;
    uint32_t motionSets = 0;
    float* autoWeights = AutoWeights(step, motionSets);
    for (uint32_t i = 0; i < motionSets; ++i)
        autoWeights[i] = MixerHasWeight(step, i, kCurrentState) ? 1.0f : 0.0f;
    step.wasInTransition = memory.m_InTransition;
}

// Step 5: a script's request to jump to a state starts a dynamic
// transition; one naming no state stays pending.
void StartRequestedJump(StepContext& step)
{
    StateMachineMemory& memory = step.memory;
    const LayerJumpRequest* request = step.input.jumpRequest;
    if (!memory.m_ActiveGotoState || request == nullptr || request->m_StateID == 0)
        return;
    const int32_t target = FindStateByID(step.machine, request->m_StateID);
    if (target < 0)
        return;
    step.jumped = true;
    // The request itself is not erased here; clearing this flag keeps it from starting the same
    // jump again in the next step.
    memory.m_ActiveGotoState = false;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionFromNextState = 0;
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
    // Uses the saved flag, because m_InTransition was set to true a few lines above.
    memory.m_InInterruptedTransition = step.wasInTransition;
    step.output.interrupted = step.wasInTransition;
    step.output.nextEventCode = kClipEventEntered;
}

// Step 7: an interrupted transition's blend is frozen into a pose that the
// new transition fades from.
void FreezeInterruptedSource(StepContext& step)
{
    if (!step.output.interrupted)
        return;
    StatePlayableGraph& graph = step.Graph();
    ForEachMachinePlayable(step,
                           [&](uint32_t, Playable* owner)
                           {
                               if (Playable* old = graph.GetInput(owner, 0))
                               {
                                   graph.Disconnect(owner, 0);
                                   // Port 0 gives up its old input before the captured pose takes
                                   // the place. The graph's reference to the old playable is
                                   // released only after it has been disconnected.
                                   graph.Release(old);
                               }
                               if (Playable* pose = graph.CreatePoseCapture())
                                   graph.Connect(pose, owner, 0);
                           });
}

// Step 8: a transition that started, or a next state without mixers, gets
// the next state's mixers.
void EnsureNextStateMixers(StepContext& step)
{
    // A transition that just started rebuilds the mixers even if port 1 is occupied, since that
    // input may belong to the destination of the interrupted transition.
    if (FirstMachinePlayable(step) != nullptr && (step.Started() || LacksStateMixer(step, kNextState)))
        BuildStateMixers(step.machine, step.input, step.output, step.memory, kNextState);
}

// Step 9: the cross-fade's progress, clamped to 0..1. A transition without
// duration completes in the step it starts.
float AdvanceTransition(StepContext& step)
{
    StateMachineMemory& memory = step.memory;
    const TransitionConstant* transition = GetCurrentTransition(step.machine, memory);
    const bool fixed = memory.m_FixedTransition || (transition != nullptr && transition->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    // A fixed transition counts seconds, so the time step is used as it is; otherwise it is
    // divided by the state's duration. With a step of 0.1 and a 2 second state, a normalized
    // length of 0.25 gains 0.05 / 0.25 = 0.2, and a fixed length of 0.5 seconds gains 0.1 / 0.5 =
    // 0.2.
    const float d = fixed ? 1.0f : (currentDuration == 0 ? 1.0f : currentDuration);
    // In the step that takes a transition only the time past the exit point counts, not the whole
    // step. A jump does not set tookTransition, so it advances by the full step from the time its
    // request gave.
    const float base = step.tookTransition ? 0.0f : step.input.deltaTime * step.input.speed / d;
    // Overshoot is in normalized time, so a fixed transition converts it to seconds: 0.05 of a 2
    // second state is 0.1 seconds.
    const float scale = fixed ? (std::isfinite(currentDuration) ? currentDuration : 1.0f) : 1.0f;
    const float overshoot = step.tookTransition ? step.taken.overshoot : 0.0f;
    // Adding 1 for a zero duration avoids the division and lets FinishTransition complete in this
    // same step. The stored value is not clamped; only the returned progress is.
    memory.m_TransitionTime +=
        memory.m_TransitionDuration == 0 ? 1.0f : (base + overshoot * scale) / memory.m_TransitionDuration;
    return std::min(std::max(memory.m_TransitionTime, 0.0f), 1.0f);
}

// Step 10: the next state's time moves on; its clips learn it was entered.
void AdvanceNextState(StepContext& step)
{
    const StateConstant& next = StateAt(step.machine, step.memory.m_NextStateIndex);
    UpdateStateTime(step.Layout(), next, step.input, step.memory, step.output, step.workspace.trees, kNextState,
                    step.jumped);
    step.output.ikOnFeet = step.output.ikOnFeet || next.m_IKOnFeet;
    if (step.Started())
        SendStateEventCode(kClipEventEntered, step.output, kNextState, step.Graph());
}

// Step 11: per motion set, the two states' share of the machine playable;
// a set with motion on one side only fades the set's own weight instead.
void WeighMotionSets(StepContext& step, float progress)
{
    uint32_t motionSets = 0;
    float* autoWeights = AutoWeights(step, motionSets);
    for (uint32_t i = 0; i < motionSets; ++i)
    {
        const bool a = MixerHasWeight(step, i, kCurrentState);
        const bool b = MixerHasWeight(step, i, kNextState);
        // At progress 0.3 with motion on both sides, the ports get 0.7 and 0.3 and the set keeps
        // the weight AdvanceCurrentState gave it. With motion only in the next state, port 1 gets
        // 1 and the set itself fades in at 0.3; with motion only in the current state, port 0 gets
        // 1 and the set fades out at 0.7.
        float nextWeight = progress;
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
        if (Playable* owner = step.output.machinePlayables != nullptr ? step.output.machinePlayables[i] : nullptr)
        {
            step.Graph().SetInputWeight(owner, 0, 1 - nextWeight);
            step.Graph().SetInputWeight(owner, 1, nextWeight);
        }
    }
}

// The running transition's length in the current state's normalized time;
// a fixed one is in seconds (0 when the state's duration is infinite or 0).
float TransitionNormalizedLength(const StepContext& step)
{
    const StateMachineMemory& memory = step.memory;
    const TransitionConstant* transition = GetCurrentTransition(step.machine, memory);
    const bool fixed = memory.m_FixedTransition || (transition != nullptr && transition->m_HasFixedDuration);
    if (!fixed)
        return memory.m_TransitionDuration;
    const float duration = memory.m_CurrentStateDuration;
    // A fixed length of 0.5 seconds in a state lasting 2 seconds gives 0.25.
    return std::isfinite(duration) && duration != 0 ? memory.m_TransitionDuration / duration : 0.0f;
}

// Step 12: a complete transition makes its destination the current state;
// the next step promotes its playables.
void FinishTransition(StepContext& step)
{
    StateMachineMemory& memory = step.memory;
    if (memory.m_TransitionTime < 1)
        return;
    // The exit fields and the messages below need the old state's index, duration and transition,
    // so they come before the resets and the copy from the next state.
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    SendStateEventCode(kClipEventLeft, step.output, kCurrentState, step.Graph());
    SendStateTransitionExit(memory.m_TransitionStartTime, TransitionNormalizedLength(step), step.output, kCurrentState,
                            step.Graph());
    step.output.currentEventCode = kClipEventLeft;
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    memory.m_InDynamicTransition = false;
    memory.m_TransitionTime = 0;
    memory.m_TransitionOffset = 0;
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionFromNextState = 0;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
    // Port 0 still holds the old state's mixers while memory already names the new state. This
    // flag makes PrepareMachinePlayables bring the two back in line at the start of the next step.
    memory.m_SwapPending = 1;
}
}

void StepLayerStateMachine(const StateMachineConstant& machine, StateMachineInput& input, StateMachineOutput& output,
                           StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // Reset before the first early return, so a machine that cannot step does not report an old
    // interruption.
    output.interrupted = false;
    StepContext step(machine, input, output, memory, workspace);
    if (!MachineCanStep(step))
        return;
    // A restored memory may name states this machine lacks.
    if (memory.m_CurrentStateIndex >= machine.m_States.count)
        memory.m_CurrentStateIndex = machine.m_DefaultState;
    if (memory.m_NextStateIndex >= machine.m_States.count)
        memory.m_NextStateIndex = 0;
    ClearEventCodes(step);
    PrepareMachinePlayables(step);
    AdvanceCurrentState(step);
    StartRequestedJump(step);
    // Conditions cannot interrupt a cross-fade started by a jump; only another jump can. In the
    // step of the jump this also keeps TryTransitions from overwriting the interrupted flag that
    // the jump set.
    if (!step.jumped && !memory.m_InDynamicTransition)
    {
        TryTransitions(step);
        if (IsControllerInvalidated(input))
            return;
    }
    // Runs before the next state's mixers are built and weighed, so the new fade already starts
    // from the captured pose on port 0.
    FreezeInterruptedSource(step);
    if (!memory.m_InTransition)
        return;
    EnsureNextStateMixers(step);
    const float progress = AdvanceTransition(step);
    AdvanceNextState(step);
    WeighMotionSets(step, progress);
    // Comes last because it replaces the current state's fields, which the steps above still read
    // as those of the state being left.
    FinishTransition(step);
}
}
