// Sends the state-machine behaviour messages: calls the matching script
// method on every enabled behaviour attached to a state or sub-machine. The
// controller playable implements IStateMachineBehaviourSender and the
// script side (BehaviourScripts); the core finds the behaviours, maps the
// message to its method slot and reports failures.
#pragma once

#include <cstdint>
#include <string>

namespace kinetra
{
enum StateMachineMessage : uint32_t
{
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64,
};

// The method slot of a message in a script's method cache (21 to 27); -1
// for an id outside the table.
int32_t StateMachineMessageSlot(uint32_t messageID);

// {key, layer} -> behaviours[indices[first] .. indices[first + count - 1]];
// ranges sorted by key (unsigned), then layer.
struct BehaviourRange
{
    uint32_t key = 0;
    int32_t layer = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

struct BehaviourDescription
{
    const BehaviourRange* ranges = nullptr;
    uint32_t rangeCount = 0;
    const uint32_t* indices = nullptr;
    uint32_t indexCount = 0;
};

struct BehaviourList
{
    const int32_t* instanceIDs = nullptr;
    uint32_t count = 0;
};

class IStateMachineBehaviourSender
{
public:
    virtual bool IsControllerValid() = 0;
    virtual bool HasBehaviours() = 0;
    virtual BehaviourList GetBehaviours() = 0;
    virtual BehaviourDescription GetBehaviourDescription() = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// What a state message carries about the state.
struct StateMessageInfo
{
    uint32_t fullPathID = 0;
    uint32_t nameID = 0;
    uint32_t tagID = 0;
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    float speedMultiplier = 1;
    bool loop = false;
    uint32_t pathID = 0;
};

// One script call: the animator's script object first, then the state
// information and layer (state messages) or the sub-machine's path hash;
// the controller playable's script object last when the method takes it.
struct BehaviourCall
{
    uint32_t messageID = 0;
    int32_t slot = -1;
    const void* animator = nullptr;
    StateMessageInfo state;
    uint32_t stateMachinePathID = 0;
    int32_t layer = 0;
    const void* controller = nullptr;
};

class BehaviourScripts
{
public:
    // A behaviour object that resolves, has a script and is enabled.
    virtual bool IsReady(int32_t instanceID) = 0;
    // Parameter count of the script's cached method for the slot, -1 for none.
    virtual int32_t GetMethodParameterCount(int32_t instanceID, int32_t slot) = 0;
    // False with the exception's message and stack trace when the method raised one.
    virtual bool Invoke(int32_t instanceID, const BehaviourCall& call, std::string& exception) = 0;

protected:
    ~BehaviourScripts() = default;
};

struct BehaviourSender
{
    const void* animator = nullptr;   // script object of the animator
    int32_t animatorInstanceID = 0;   // context of logged messages
    const void* controller = nullptr; // script object of the controller playable
    IStateMachineBehaviourSender* controllerInterface = nullptr;
    BehaviourScripts* scripts = nullptr;
};

void InitBehaviourSender(BehaviourSender& sender, IStateMachineBehaviourSender* controller);
bool IsBehaviourSenderValid(const BehaviourSender& sender);
BehaviourRange FindBehaviourRange(const BehaviourDescription& description, uint32_t key, int32_t layer);
// True when at least one behaviour method ran without raising an exception.
bool SendStateMessage(BehaviourSender& sender, const StateMessageInfo& state, int32_t layer, uint32_t messageID);
bool SendStateMachineMessage(BehaviourSender& sender, uint32_t pathID, int32_t layer, uint32_t messageID);
}
