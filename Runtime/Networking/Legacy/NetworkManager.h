// The engine's legacy multiplayer manager: one kit peer acting as server,
// client or neither. Once a frame it reads the peer's packets and dispatches
// them (connections and the player table, remote procedure calls and their
// buffer, view-ID batches, network instantiation and destruction, the relay
// proxy, NAT punch-through and the connection tester), tells scripts about
// connection events by broadcast messages, and sends the periodic state of
// the synchronised network views.
//
// Remote input is checked before it changes anything: a destruction or a
// removal of buffered calls is honoured only from the server or the owner
// of what it names; a player gets a bounded number of view-ID batches; a
// count read from the wire is checked against the bytes left before
// anything is allocated for it; the server takes a view's state only from
// the view's owner; passwords are never logged and never go to the relay.
// A frame takes a bounded number of packets and logs a bounded number of
// errors, so that a flooding peer cannot hold the main thread; the rest of
// the packets wait in the kit for the next frame. A NAT result other than
// the punch-through's own comes only from the facilitator, a pong only from
// an address this peer pinged, an instantiation only with the sender's own
// view IDs (on a client: only from the server).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Networking/Legacy/NetworkingClasses.h"
#include "Runtime/Networking/Legacy/ViewIDBatchAllocator.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "platform/netkit/BitStream.h"
#include "platform/netkit/NatPlugins.h"
#include "platform/netkit/RakPeerInterface.h"

class NetworkView;
class ConnectionTester;
class MasterServerInterface;
struct PingTime;
namespace Kovex
{
class GameObject;
}

// One entry of the player table.
struct ConnectedPlayer
{
    int32_t playerIndex = -1;
    int32_t initIndex = 0;
    netkit::SystemAddress address;
    uint32_t receiveGroups = 0xFFFFFFFFu;
    uint32_t sendGroups = 0xFFFFFFFFu;
    bool removed = false;
    bool relayed = false;
    std::string guid;
};

// A call kept for players that connect later.
struct BufferedRPC
{
    std::string name;
    int32_t player = -1;
    NetworkViewID viewID;
    int32_t group = 0;
    std::unique_ptr<netkit::BitStream> stream;
};

// The asset GUID of a prefab: four 32-bit words, ordered word by word.
struct NetworkAssetGUID
{
    uint32_t data[4] = {};
    bool operator<(const NetworkAssetGUID& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != other.data[i])
                return data[i] < other.data[i];
        return false;
    }
    bool operator==(const NetworkAssetGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "GUID"; }
};

// Identifiers of the engine's own messages.
enum NetworkMessageID : uint8_t
{
    kMsgStateUpdate = 127,
    kMsgStateInitial = 128,
    kMsgClientInit = 129,
    kMsgRemoveRPCs = 130,
    kMsgRequestClientInit = 131,
    kMsgProxyClientInit = 132,
    kMsgProxyClientState = 133,
    kMsgProxyRelay = 134,
    kMsgProxyRelayed = 135,
    kMsgProxyServerInit = 136,
};

enum NetworkRole
{
    kRoleNone = 0,
    kRoleServer = 1,
    kRoleClient = 2,
};

class NetworkManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassNetworkManager;
    static constexpr int kDefaultFacilitatorPort = 50005;
    static constexpr int kDefaultProxyPort = 10746;
    static constexpr int kDefaultTesterPort = 10737;
    // Packets dispatched in one frame at most; the rest wait for the next.
    static constexpr int kMaxPacketsPerFrame = 512;
    // Error lines logged in one frame at most; the rest are counted in one line.
    static constexpr int kMaxErrorLinesPerFrame = 32;

    explicit NetworkManager(MemLabel label);
    ~NetworkManager() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "NetworkManager"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    bool IsExcludedFromDependencyTracking() const { return true; }
    void ShutdownHook() override;
    void FrameUpdate() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Role and identity.
    bool IsServer() const { return m_Role == kRoleServer; }
    bool IsClient() const { return m_Role == kRoleClient; }
    int GetRole() const { return m_Role; }
    int OwnPlayerIndex() const { return m_OwnPlayerIndex; }
    uint64_t GetTime() const { return netkit::RakPeerInterface::GetTime(); }
    netkit::SystemAddress LocalAddress() const { return m_Peer->GetInternalID(); }
    int DebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    int ConnectionLimit() const { return m_ConnectionLimit; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    netkit::RakPeerInterface& GetPeer() { return *m_Peer; }
    const netkit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    uint32_t GetSendGroups() const { return m_SendGroups; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumViewIDs; }
    void SetMinimumAllocatableViewIDs(int count) { m_MinimumViewIDs = count < 1 ? 1 : count; }
    // How many view-ID batches one player may own in all.
    int GetMaxBatchesPerPlayer() const { return m_MaxBatchesPerPlayer; }
    void SetMaxBatchesPerPlayer(int count) { m_MaxBatchesPerPlayer = count < 1 ? 1 : count; }

    // Starting and ending a session (the script-facing operations).
    // Binds the peer on `port` (0: any) on `bindHost` (empty: every
    // interface) for `connections` clients; 0 on success, -1 when the peer
    // does not start.
    int InitializeServer(int connections, int port, const char* bindHost = "");
    void SetIncomingPassword(const std::string& password);
    // Starts the peer for a client when needed and connects to the host.
    // 0, -2 (the proxy connection failed to start) or -3.
    int Connect(const char* host, int port, const std::string& password);
    int ConnectToHost(const char* host, int port, const std::string& password);
    void Disconnect(unsigned blockMs);
    void ShutdownPeer(unsigned blockMs, bool resetSecurity);
    void SetReceivingGroup(int player, int group, bool enabled);
    void SetSendingGroup(int player, int group, bool enabled);

    // Players.
    const std::vector<ConnectedPlayer>& GetPlayers() const { return m_Players; }
    ConnectedPlayer* FindPlayer(const netkit::SystemAddress& address);
    ConnectedPlayer* FindPlayer(int playerIndex);
    int PlayerIndexForAddress(const netkit::SystemAddress& address);
    netkit::SystemAddress AddressOfPlayer(int playerIndex);
    bool IsReceivingFrom(const netkit::SystemAddress& address, int group);
    bool IsSendingTo(const netkit::SystemAddress& address, int group);
    std::string PlayerIPAddress(int playerIndex);
    int PlayerPort(int playerIndex);
    std::string PlayerGUIDText(int playerIndex);
    std::string ExternalIPAddress() const;
    int ExternalPort() const;
    int LocalPort() const;
    std::string LocalGUIDText() const;
    int InitIndexCount() const { return int(m_InitIndices.size()); }

    // Views.
    void AddSynchronizedView(NetworkView& view);
    void AddUnsynchronizedView(NetworkView& view);
    void AddView(NetworkView& view);
    void RemoveFromViewLists(NetworkView& view);
    void RemoveFromAllViews(NetworkView& view);
    NetworkView* FindNetworkView(const NetworkViewID& viewID);
    const std::list<NetworkView*>& GetSynchronizedViews() const { return m_SyncViews; }
    const std::list<NetworkView*>& GetAllViews() const { return m_AllViews; }
    ViewIDBatchAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    bool IsViewIDMine(const NetworkViewID& viewID) const;
    int OwnerOfViewID(const NetworkViewID& viewID) const;
    // A new ID of this peer's batches; a client asks for a further batch
    // when it has fewer than the minimum left.
    NetworkViewID AllocateViewID();

    // Remote procedure calls.
    void RegisterRPCName(const char* name);
    void RelayRPC(const char* name, int mode, const NetworkViewID& viewID, int group, uint64_t timestamp,
                  const netkit::SystemAddress& sender, netkit::BitStream& stream);
    void SendRPCToPlayers(const char* name, netkit::BitStream& stream, netkit::PacketPriority priority,
                          const netkit::SystemAddress& except, const uint64_t* timestamp, int group);
    void SendRPCToPlayer(const char* name, netkit::BitStream& stream, int playerIndex);
    void BufferRPC(const char* name, int playerIndex, const NetworkViewID& viewID, int group,
                   netkit::BitStream& stream);
    void SendBufferedRPCs(const ConnectedPlayer& player);
    void RemoveBufferedRPCs(int playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    // Sends a call built by a view (its payload already holds the view ID,
    // the mode and the arguments) as the mode asks (script RPC sending).
    bool SendScriptRPC(const char* name, NetworkView& view, int mode, int targetPlayer, netkit::BitStream& payload);

    // Instantiation and destruction.
    void RegisterPrefab(const NetworkAssetGUID& guid, Kovex::GameObject* prefab);
    Object* InstantiateFromNetwork(netkit::BitStream& stream, const netkit::SystemAddress& sender, uint64_t timestamp,
                                   bool* malformed = nullptr);
    // Creates the prefab here and on every peer; the views take new IDs of
    // this peer's batches. Null when the prefab is not registered or no IDs
    // are left.
    Object* Instantiate(Kovex::GameObject& prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    // Destroys the view's game object here and on every peer.
    void Destroy(const NetworkViewID& viewID);
    // How a destroyed object goes; the engine's delayed destruction unless a
    // test replaces it.
    using DestroyFunction = std::function<void(Kovex::GameObject&)>;
    void SetDestroyFunction(DestroyFunction function) { m_DestroyFunction = std::move(function); }

    // Proxy, NAT and connection tester settings.
    void SetProxy(const netkit::SystemAddress& address, const std::string& password, bool enabled);
    bool IsProxyEnabled() const { return m_ProxyEnabled; }
    const netkit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    void SetFacilitator(const netkit::SystemAddress& address) { m_FacilitatorAddress = address; }
    const netkit::SystemAddress& GetFacilitator() const { return m_FacilitatorAddress; }
    void ChangeFacilitator(const netkit::SystemAddress& address);
    void SetMasterServerAddress(const netkit::SystemAddress& address) { m_MasterServerAddress = address; }
    // The master-server client whose packets arrive on this peer: the global
    // one unless set.
    MasterServerInterface* GetMasterServer() const;
    void SetMasterServer(MasterServerInterface* master) { m_MasterServer = master; }
    void SetTesterAddress(const netkit::SystemAddress& address) { m_TesterAddress = address; }
    // Starts a connection test (the NAT type unless `publicAddress`); the
    // last status is returned each frame through TesterStatus.
    void StartConnectionTest(bool publicAddress);
    int TesterStatus() const { return m_TesterStatus; }
    // Connects to the host known by its GUID through the facilitator.
    int ConnectWithNAT(const std::string& guid, const std::string& password);
    // Pings the server's internal addresses; the first answer is connected to.
    void ConnectInternal(const std::vector<std::string>& hosts, int port, const std::string& password);
    bool IsNATEnabled() const { return m_NATEnabled; }
    // A server reachable through the facilitator (its punch-through client attached).
    void SetNATEnabled(bool enabled);

    // Pings (ICMP) of hosts, measured by a worker one at a time.
    void QueuePing(PingTime* ping);

    // Broadcast script messages; tests and tools may listen to them as well
    // (several managers in one program).
    using ScriptMessageListener = std::function<void(const char* message, bool hasArgument, int argument)>;
    void SetScriptMessageListener(ScriptMessageListener listener) { m_ScriptMessageListener = std::move(listener); }
    void SendScriptMessage(const char* message);
    void SendScriptMessage(const char* message, int argument);

    // Log lines gated by the debug level.
    void LogInfo(int instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void LogFull(int instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void LogError(int instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Frame steps a test may drive itself.
    void ProcessPackets();
    // One received packet as the frame update handles it: the master-server
    // client's when it comes from the master server, else dispatched here.
    void HandlePacket(netkit::Packet& packet);
    // Packets dispatched by the last ProcessPackets.
    int PacketsInLastFrame() const { return m_PacketsInLastFrame; }
    void SendStates(float now);

private:
    friend class ConnectionTester;
    void DispatchPacket(netkit::Packet& packet, uint8_t id);
    void HandleConnectionAccepted(netkit::Packet& packet);
    void HandleNewIncoming(netkit::Packet& packet);
    void HandleDisconnection(netkit::Packet& packet, uint8_t id);
    void HandlePong(netkit::Packet& packet);
    void HandleNATResult(netkit::Packet& packet, uint8_t id);
    void HandleProxyMessage(netkit::Packet& packet, uint8_t id);
    void AcceptClient(const netkit::Packet& packet, const netkit::SystemAddress& relayedAddress,
                      netkit::BitStream& request);
    void ReceiveClientInit(netkit::Packet& packet);
    void ReceiveStateUpdate(netkit::BitStream& stream, const netkit::SystemAddress& sender);
    void ReceiveRemoveRPCsRequest(netkit::Packet& packet);
    void RemovePlayer(const netkit::SystemAddress& address);
    void RemoveRelayedPlayers();
    void OpenNATThroughFacilitator();
    void LoseServer(uint8_t id);
    int AcquireInitIndex();
    bool SendToPlayer(const ConnectedPlayer& player, netkit::BitStream& message, netkit::PacketReliability reliability);
    bool SenderMayUseViewIDs(const netkit::SystemAddress& sender, const std::vector<NetworkViewID>& ids);
    void ReportSuppressedErrors();

    void RegisterInternalRPCs();
    void OnRPCInstantiate(netkit::RPCParameters& parameters);
    void OnRPCDestroy(netkit::RPCParameters& parameters);
    void OnRPCRequestViewIDBatch(netkit::RPCParameters& parameters);
    void OnRPCReceiveViewIDBatch(netkit::RPCParameters& parameters);
    void OnScriptRPC(netkit::RPCParameters& parameters);
    void DestroyViewObject(NetworkView& view);

    void StopPingThread();
    void VLog(int mode, int instanceID, const char* format, va_list args);

    // Serialized.
    int m_DebugLevel = 0;
    float m_Sendrate = 15.0f;
    std::map<NetworkAssetGUID, PPtr<Kovex::GameObject>> m_AssetToPrefab;
    std::map<int32_t, NetworkAssetGUID> m_PrefabToAsset;

    bool m_MessageQueueRunning = true;
    float m_LastSendTime = -1.0f;
    int m_Role = kRoleNone;
    int m_OwnPlayerIndex = -1;
    int m_LastPlayerIndex = 0;
    int m_MinimumViewIDs = 100;
    int m_MaxBatchesPerPlayer = 64;
    std::unique_ptr<netkit::RakPeerInterface> m_Peer;
    netkit::Packet* m_CurrentPacket = nullptr;
    netkit::BitStream m_Scratch;
    netkit::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    netkit::NetGUID m_NATTargetGUID;
    std::vector<BufferedRPC> m_RPCBuffer;
    std::list<NetworkView*> m_SyncViews;
    std::list<NetworkView*> m_UnsyncViews;
    std::list<NetworkView*> m_AllViews;
    std::vector<ConnectedPlayer> m_Players;
    ViewIDBatchAllocator m_ViewIDAllocator;
    // The IDs the server takes from the batches it gives itself.
    ViewIDBatchAllocator m_ServerIDs;
    uint32_t m_SendGroups = 0;
    bool m_NATEnabled = false;
    netkit::NatPunchthroughClient m_NATClient;
    netkit::SystemAddress m_FacilitatorAddress{0, kDefaultFacilitatorPort};
    bool m_InternalPingPending = false;
    double m_InternalPingStart = 0;
    std::vector<netkit::SystemAddress> m_InternalPingTargets;
    int m_PacketsInLastFrame = 0;
    int m_ErrorLinesThisFrame = 0;
    int m_SuppressedErrorLines = 0;
    netkit::SystemAddress m_MasterServerAddress;
    netkit::SystemAddress m_PreviousFacilitatorAddress;
    std::vector<bool> m_InitIndices;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int m_TesterStatus = -1;
    netkit::SystemAddress m_TesterAddress{0, kDefaultTesterPort};
    int m_ConnectionLimit = 0;
    std::vector<PingTime*> m_PingQueue;
    struct PingWorker;
    std::unique_ptr<PingWorker> m_PingWorker;
    netkit::SystemAddress m_ProxyAddress{0, kDefaultProxyPort};
    bool m_ProxyEnabled = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    int m_LevelPrefix = 0;
    std::vector<std::string> m_ScriptRPCNames;
    DestroyFunction m_DestroyFunction;
    MasterServerInterface* m_MasterServer = nullptr;
    ScriptMessageListener m_ScriptMessageListener;
};

// The manager in global-manager slot 13, or null.
NetworkManager* GetNetworkManagerPtr();
// The real time since start-up the manager schedules by; replaceable for tests.
using NetworkClock = double (*)();
void SetNetworkClock(NetworkClock clock);
double GetNetworkRealtime();
// Whether the engine really quits (the shutdown hook's condition).
bool NetworkQuitRequested();
