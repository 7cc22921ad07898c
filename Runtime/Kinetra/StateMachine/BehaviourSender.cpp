/*
 * Delivers one state or sub-machine message to the behaviours registered under a {key, layer}
 * pair. Both public senders fill a BehaviourCall and hand it to one shared loop, which finds the
 * range once, then checks, resolves and invokes each behaviour in turn. InitBehaviourSender must
 * come first, because it resets the whole sender, script interface included. A failing script is
 * logged and does not stop the ones after it.
 */
#include "Runtime/Kinetra/StateMachine/BehaviourSender.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"

namespace kinetra
{
int32_t StateMachineMessageSlot(uint32_t messageID)
{
    switch (messageID)
    {
    case kOnStateEnter:
        return 21;
    case kOnStateExit:
        return 22;
    case kOnStateUpdate:
        return 23;
    case kOnStateMove:
        return 24;
    case kOnStateIK:
        return 25;
    case kOnStateMachineEnter:
        return 26;
    case kOnStateMachineExit:
        return 27;
    default:
        return -1;
    }
}

void InitBehaviourSender(BehaviourSender& sender, IStateMachineBehaviourSender* controller)
{
    sender = BehaviourSender();
    sender.controllerInterface = controller;
}

bool IsBehaviourSenderValid(const BehaviourSender& sender)
{
    return sender.controllerInterface != nullptr && sender.controllerInterface->IsControllerValid();
}

BehaviourRange FindBehaviourRange(const BehaviourDescription& description, uint32_t key, int32_t layer)
{
    // Lower-bound search over the sorted ranges. For (5,1) in (5,0), (5,1), (9,0), middle 1 sets
    // high to 1, middle 0 sets low to 1, and entry 1 matches. A miss returns a range with count 0,
    // so the caller's loop does nothing.
    uint32_t low = 0, high = description.rangeCount;
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        const BehaviourRange& range = description.ranges[middle];
        if (range.key < key || (range.key == key && range.layer < layer))
            low = middle + 1;
        else
            high = middle;
    }
    if (low < description.rangeCount && description.ranges[low].key == key && description.ranges[low].layer == layer)
        return description.ranges[low];
    return BehaviourRange();
}

namespace
{
bool SendBehaviourMessage(BehaviourSender& sender, BehaviourCall& call, uint32_t key, int32_t layer,
                          int32_t extraParameterCount)
{
    IStateMachineBehaviourSender* controller = sender.controllerInterface;
    if (controller == nullptr || sender.scripts == nullptr)
        return false;
    const BehaviourDescription description = controller->GetBehaviourDescription();
    const BehaviourRange range = FindBehaviourRange(description, key, layer);
    bool anyRan = false;
    for (uint32_t i = 0; i < range.count; ++i)
    {
        // Checked before each call because the previous script method may have invalidated the
        // controller.
        if (!controller->IsControllerValid())
            break;
        // A method may have changed the list: it is read again for each.
        const BehaviourList behaviours = controller->GetBehaviours();
        // The sum is taken in 64 bits so that a large first cannot wrap round to a small index and
        // pass the bound check.
        const uint64_t position = uint64_t(range.first) + i;
        if (position >= description.indexCount)
            break;
        const uint32_t index = description.indices[position];
        if (index >= behaviours.count)
            continue;
        const int32_t instanceID = behaviours.instanceIDs[index];
        if (!sender.scripts->IsReady(instanceID))
            continue;
        call.slot = StateMachineMessageSlot(call.messageID);
        if (call.slot < 0)
        {
            char text[64];
            snprintf(text, sizeof(text), "Unknow Message ID: %x", call.messageID);
            WarningStringObject(text, sender.animatorInstanceID);
            continue;
        }
        const int32_t parameters = sender.scripts->GetMethodParameterCount(instanceID, call.slot);
        if (parameters < 0)
            continue;
        // The extra count is that of the longest signature: 4 for state messages, 3 for
        // sub-machine ones. A state method with 3 parameters is still invoked, but with a null
        // controller.
        call.controller = parameters == extraParameterCount ? sender.controller : nullptr;
        std::string exception;
        if (sender.scripts->Invoke(instanceID, call, exception))
            anyRan = true;
        else
            ErrorStringObject(exception, instanceID);
    }
    return anyRan;
}
}

bool SendStateMessage(BehaviourSender& sender, const StateMessageInfo& state, int32_t layer, uint32_t messageID)
{
    BehaviourCall call;
    call.messageID = messageID;
    call.animator = sender.animator;
    call.state = state;
    call.layer = layer;
    return SendBehaviourMessage(sender, call, state.fullPathID, layer, 4);
}

bool SendStateMachineMessage(BehaviourSender& sender, uint32_t pathID, int32_t layer, uint32_t messageID)
{
    BehaviourCall call;
    call.messageID = messageID;
    call.animator = sender.animator;
    call.stateMachinePathID = pathID;
    call.layer = layer;
    return SendBehaviourMessage(sender, call, pathID, layer, 3);
}
}
