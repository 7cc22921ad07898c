// The component through which a game object takes part in the legacy
// network layer: its network identity (view ID and owner), the state of one
// observed component sent from the owner to the other peers (with delta
// compression in the reliable mode), per-player scope and initial-state
// bookkeeping, and the entry of remote procedure calls into the object's
// scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "platform/netkit/BitStream.h"
#include "platform/netkit/NetTypes.h"

class NetworkManager;
class NetworkStatePacker;
class MonoBehaviour;
namespace netkit
{
struct RPCParameters;
}

// What a script's network method is told about the message.
struct NetworkMessageInfo
{
    double timeStamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

// The scripting side of the views: serialising a script's state
// ("OnSerializeNetworkView") and running a script's remote procedure call.
// Installed by the script API's network bindings; absent, scripts take
// part in neither.
enum NetworkRPCInvokeResult
{
    kRPCMethodNotFound, // the script has no such method: try the next one
    kRPCInvoked,        // the method ran: the call is done
    kRPCInvokeFailed,   // the arguments did not match or the method threw: try the next one
    kRPCStop,           // an error that ends the call (already reported)
};
struct NetworkScriptHooks
{
    // Serialises the behaviour's state; false when it has no such method.
    bool (*serializeState)(MonoBehaviour& behaviour, NetworkStatePacker& packer,
                           const NetworkMessageInfo& info) = nullptr;
    // Runs the method named `name` with arguments read from `stream`.
    NetworkRPCInvokeResult (*invokeRPC)(MonoBehaviour& behaviour, const char* name, netkit::BitStream& stream,
                                        const NetworkMessageInfo& info) = nullptr;
};
void SetNetworkScriptHooks(const NetworkScriptHooks& hooks);
const NetworkScriptHooks& GetNetworkScriptHooks();

class NetworkView : public Behaviour
{
public:
    static constexpr int kClassID = kClassNetworkView;
    enum StateSynchronization
    {
        kSyncOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    explicit NetworkView(MemLabel label);
    ~NetworkView() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "NetworkView"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void Update() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The manager the view belongs to: the global one unless set (several
    // managers in one program, as in tests).
    NetworkManager* GetManager() const;
    void SetManager(NetworkManager* manager);

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID);
    // A scene view takes the level prefix without any other change.
    void SetLevelPrefix(uint32_t prefix) { m_ViewID.m_LevelPrefix = prefix; }
    const netkit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    int GetGroup() const { return m_Group; }
    void SetGroup(int group);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode);
    Kovex::Component* GetObserved() const;
    void SetObserved(Kovex::Component* component);

    void SetScope(int playerIndex, bool inScope);
    bool CheckScope(int playerIndex);
    void SetInitialStateSent(int playerIndex, bool sent);
    void ClearInitialState();
    // A new player got the initialization index (Part of accepting a client).
    void NewPlayerIndex(int index, bool grown);
    // The per-connection state goes when the peer shuts down.
    void ResetConnectionState();

    void SendState(const netkit::SystemAddress& address, bool broadcast);
    void SendStateToEveryoneButOwner();
    void ReceiveState(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier);

    // The kit's handler for every script RPC name.
    static void ReceiveRPC(NetworkManager& manager, netkit::RPCParameters& parameters);
    // Runs the named method on the scripts of the game object.
    void InvokeRPC(const char* name, netkit::BitStream& stream, const NetworkMessageInfo& info);
    // Builds and sends a script call: `mode` 0 server, 1 or 2 everybody
    // else, 3 one player (`target`), plus 4 to buffer it; `arguments` are
    // the packed parameters.
    bool RPC(const char* name, int mode, int target, const netkit::BitStream* arguments);

    bool GetInitialStateReceived() const { return m_InitialStateReceived; }
    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }

private:
    // Packs or unpacks the observed component; true when anything changed.
    bool Pack(NetworkStatePacker& packer, const NetworkMessageInfo& info, bool reading);
    bool BuildState(netkit::BitStream& out, uint8_t identifier, std::vector<uint8_t>& newState, bool delta,
                    const std::vector<uint8_t>* previous);
    bool SendTo(const struct ConnectedPlayer& player, netkit::BitStream& message, netkit::PacketReliability reliability,
                bool initial);

    NetworkViewID m_ViewID;
    PPtr<Kovex::Component> m_Observed;
    netkit::SystemAddress m_OwnerAddress{0, 0};
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_InitialStateReceived = false;
    bool m_InAllViews = false;
    bool m_InStateList = false;
    NetworkManager* m_Manager = nullptr;
};
