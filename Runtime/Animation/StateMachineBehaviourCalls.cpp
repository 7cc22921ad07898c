// A controller playable's state-machine behaviours as the evaluation core
// reaches them: the behaviour list and the controller's description of
// which states have which, the script methods of the seven messages, and
// the calls themselves with the arguments scripts take.
#include <algorithm>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Animation/ScriptAnimatorStateInfo.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
ScriptAnimatorStateInfo ToScriptStateInfo(const kinetra::StateMessageInfo& state)
{
    // The four hashes are plain integers, so a swapped pair would compile unnoticed. The order
    // here is name, path, full path, tag, which differs from the order in which SendStateMessages
    // fills the message.
    return MakeScriptStateInfo(state.nameID, state.pathID, state.fullPathID, state.tagID, state.normalizedTime,
                               state.length, state.speed, state.speedMultiplier, state.loop);
}

MonoBehaviour* BehaviourOf(int32_t instanceID)
{
    // The dynamic_cast turns an ID that names an object of another class into null, so callers
    // have one case to test.
    return instanceID != 0 ? dynamic_cast<MonoBehaviour*>(PPtrToObject(instanceID)) : nullptr;
}

// The script's method for a message slot, or null.
ScriptingMethodPtr MessageMethod(const MonoBehaviour* behaviour, int32_t slot)
{
    const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
    return cache != nullptr ? cache->GetMethod(slot) : nullptr;
}

// A range test, so the five state slots must stay contiguous with enter first and IK last, and the
// two state-machine slots must lie outside them. Invoke chooses the argument list by this answer.
bool IsStateMessageSlot(int32_t slot)
{
    return slot >= kStateEnterMessage && slot <= kStateIKMessage;
}

// The messages a side's event code of the last step stands for: a state
// entered receives its enter message, one playing its update message, and
// both move with the root and take part in the IK pass; a state left
// receives its exit message only.
uint32_t MessagesOfEventCode(uint32_t code)
{
    switch (code)
    {
    case kinetra::kClipEventEntered:
        return kinetra::kOnStateEnter | kinetra::kOnStateMove | kinetra::kOnStateIK;
    case kinetra::kClipEventPlaying:
        return kinetra::kOnStateUpdate | kinetra::kOnStateMove | kinetra::kOnStateIK;
    case kinetra::kClipEventLeft:
        return kinetra::kOnStateExit;
    default:
        return 0;
    }
}
} // namespace

kinetra::BehaviourList AnimatorControllerPlayable::GetBehaviours()
{
    return kinetra::BehaviourList{m_Behaviours.data(), uint32_t(m_Behaviours.size())};
}

kinetra::BehaviourDescription AnimatorControllerPlayable::GetBehaviourDescription()
{
    return m_Controller != nullptr ? m_Controller->GetStateBehaviours() : kinetra::BehaviourDescription();
}

// Invoke itself tests only that the method exists, so the enabled state and the instance have to
// be established here before a call.
bool AnimatorControllerPlayable::IsReady(int32_t instanceID)
{
    MonoBehaviour* behaviour = BehaviourOf(instanceID);
    return behaviour != nullptr && behaviour->GetEnabled() && behaviour->GetScriptCache() != nullptr &&
           behaviour->GetInstance() != nullptr;
}

// A result of -1 means no method, which keeps it distinct from a method that takes no parameters.
int32_t AnimatorControllerPlayable::GetMethodParameterCount(int32_t instanceID, int32_t slot)
{
    ScriptingMethodPtr method = MessageMethod(BehaviourOf(instanceID), slot);
    return method != nullptr ? scripting_method_get_param_count(method) : -1;
}

// False has two meanings: the script has no method for the slot, with exception left untouched, or
// the method threw, with exception filled. A non-null method implies a non-null behaviour, since
// MessageMethod returns null without one.
bool AnimatorControllerPlayable::Invoke(int32_t instanceID, const kinetra::BehaviourCall& call, std::string& exception)
{
    MonoBehaviour* behaviour = BehaviourOf(instanceID);
    ScriptingMethodPtr method = MessageMethod(behaviour, call.slot);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.target = behaviour->GetInstance();
    invocation.objectInstanceIDContextForException = instanceID;
    // The sender logs the exception, with the behaviour as its context.
    invocation.logException = false;
    const bool stateMessage = IsStateMessageSlot(call.slot);
    // Declared at function scope because its address goes into the argument list and must stay
    // valid until the invocation has run.
    ScriptAnimatorStateInfo info = ToScriptStateInfo(call.state);
    invocation.arguments.AddObject(static_cast<ScriptingObjectPtr>(const_cast<void*>(call.animator)));
    if (stateMessage)
    {
        invocation.arguments.AddStruct(&info);
        invocation.arguments.AddInt(call.layer);
    }
    else
        invocation.arguments.AddInt(int32_t(call.stateMachinePathID));
    // The controller is the optional last argument. A state message passes animator, info, layer
    // and then the controller, so 4 parameters ask for it; a state-machine message passes
    // animator, path ID and then the controller, so 3 do.
    if (scripting_method_get_param_count(method) == (stateMessage ? 4 : 3))
        invocation.arguments.AddObject(static_cast<ScriptingObjectPtr>(const_cast<void*>(call.controller)));
    // FindMessageMethod lets methods of unusual parameter counts through, so the list can differ
    // in length from the method's: a state method with one parameter arrives here with three
    // arguments.
    invocation.AdjustArgumentCount();

    ScriptingExceptionPtr thrown = nullptr;
    {
        // The earlier setting is saved and put back, not simply cleared, so a message sent from
        // within another message leaves the ban in force for the outer one.
        const bool disallowed = IsDestroyImmediateDisallowed();
        SetDisallowDestroyImmediate(true);
        invocation.Invoke(&thrown);
        SetDisallowDestroyImmediate(disallowed);
    }
    if (thrown == nullptr)
        return true;
    ScriptingExceptionRecord record;
    ExtractManagedExceptionInfo(thrown, record);
    exception = record.stackTrace.empty() ? record.message : record.message + "\n" + record.stackTrace;
    return false;
}

// Refills the one m_Sender member on each call and returns its address, so a later call overwrites
// what an earlier caller holds. The result is null when there are no behaviour instances.
kinetra::BehaviourSender* AnimatorControllerPlayable::PrepareSender()
{
    if (!HasBehaviourInstances())
        return nullptr;
    auto* animator = static_cast<Animator*>(m_MessageArgument);
    m_Sender.controllerInterface = this;
    m_Sender.scripts = this;
    m_Sender.animator = animator != nullptr ? GetOrCreateScriptingWrapper(animator) : nullptr;
    m_Sender.animatorInstanceID = animator != nullptr ? animator->GetInstanceID() : 0;
    m_Sender.controller = GetManagedObject();
    return &m_Sender;
}

bool AnimatorControllerPlayable::SendStateMessages(int32_t layer, StateMessageSide side, uint32_t mask)
{
    // The layer's state machine index is checked against both the workspace and the controller
    // memory, because both arrays are indexed with it below.
    const kinetra::LayerConstant* constant = GetLayerConstant(layer);
    if (constant == nullptr || m_Workspace == nullptr ||
        constant->m_StateMachineIndex >= m_Workspace->stateMachineCount ||
        constant->m_StateMachineIndex >= m_ControllerMemory->m_StateMachineMemory.count)
        return false;
    const kinetra::StateMachineOutput& output = *m_Workspace->outputs[constant->m_StateMachineIndex];
    const kinetra::StateMachineMemory& memory =
        *m_ControllerMemory->m_StateMachineMemory[constant->m_StateMachineIndex].Get();
    // The mask narrows what the event allows: a state just entered with a mask of only the update
    // message gives 0, and nothing is sent.
    const uint32_t code = side == kStateMessagesOfCurrent ? output.currentEventCode : output.nextEventCode;
    const uint32_t messages = MessagesOfEventCode(code) & mask;
    if (messages == 0)
        return false;
    // A state left is the one the step just exited; a next state whose
    // transition ended in the step is the current one now.
    uint32_t state = memory.m_CurrentStateIndex;
    // Suppose a transition from state 2 to state 5 ended in this step: current is 5 and exit is 2.
    // The current side, marked as left, then reports 2, and the next side, no longer in
    // transition, keeps 5.
    if (side == kStateMessagesOfCurrent && code == kinetra::kClipEventLeft)
        state = memory.m_ExitStateIndex;
    else if (side == kStateMessagesOfNext && memory.m_InTransition)
        state = memory.m_NextStateIndex;
    AnimatorStateInfo info;
    if (!FillStateInfo(layer, state, &info))
        return false;
    // Copied before any script runs, so each message of this call carries the same state
    // information. The initialisation is positional, starting with the full path hash and ending
    // with the path hash.
    const kinetra::StateMessageInfo message{info.fullPathHash,    info.shortNameHash, info.tagHash,
                                            info.normalizedTime,  info.length,        info.speed,
                                            info.speedMultiplier, info.loop,          info.pathHash};
    bool any = false;
    // Messages go out in rising bit order. The loop ends at kOnStateIK, so that must remain the
    // highest message bit for all of them to be reached.
    for (uint32_t bit = 1; bit <= kinetra::kOnStateIK; bit <<= 1)
    {
        if ((messages & bit) == 0)
            continue;
        // Both tests are repeated before each message, since the scripts just called may have
        // altered the controller. Stopping early still returns true if an earlier message was
        // delivered.
        kinetra::BehaviourSender* sender = PrepareSender();
        if (sender == nullptr || !IsControllerValid())
            break;
        // The call stands left of the || so that it runs even when any is already true.
        any = kinetra::SendStateMessage(*sender, message, layer, bit) || any;
    }
    return any;
}
