// The client of a master server that lists running game hosts: a server
// registers itself as a row of the table named after its game type (through
// the network manager's peer, so that the master server sees the game
// server's own address) and keeps the row up to date; a player queries a
// game type's table through a peer of its own and receives the host list.
// The master server may redirect its clients to another master server and
// facilitator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/GameManager.h"
#include "platform/netkit/LightweightDatabase.h"
#include "platform/netkit/RakPeerInterface.h"

class NetworkManager;

struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassMasterServerInterface;
    static constexpr int kDefaultPort = 23466;
    static constexpr int kCellCount = 8;

    explicit MasterServerInterface(MemLabel label);
    ~MasterServerInterface() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MasterServerInterface"; }

    void CleanupBeforeDestroy() override;
    void ShutdownHook() override;
    void FrameUpdate() override;

    // The manager whose peer registrations go through: the global one unless set.
    NetworkManager* GetManager() const;
    void SetManager(NetworkManager* manager) { m_Manager = manager; }

    void QueryHostList(const std::string& gameType);
    void SendHostRegistration(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void RemoveHostRegistration();
    void DisconnectQueryPeer();
    void HandlePacket(netkit::Packet& packet);
    const netkit::SystemAddress& MasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const netkit::SystemAddress& address) { m_MasterServerAddress = address; }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    int GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    netkit::RakPeerInterface& GetQueryPeer() { return m_QueryPeer; }
    const std::string& GetGameType() const { return m_GameType; }

private:
    bool ResolveAddress();
    enum ConnectionState
    {
        kConnected,
        kConnecting,
        kNotConnecting, // the attempt could not be started: no message will come
    };
    ConnectionState CheckConnection();
    bool RefreshCells();
    void ReadHostList(netkit::Packet& packet);
    void HandleRedirect(netkit::Packet& packet);
    bool IsManagerServer() const;
    void Broadcast(const char* message, int value);

    NetworkManager* m_Manager = nullptr;
    netkit::RakPeerInterface m_QueryPeer;
    netkit::LightweightDatabaseClient m_QueryClient;
    netkit::LightweightDatabaseClient m_RegistrationClient;
    bool m_QueryClientAttached = false;
    bool m_RegistrationClientAttached = false;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    bool m_PendingHostUpdate = false;
    std::string m_GameType, m_GameName, m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    double m_LastHostUpdateTime = 0;
    netkit::SystemAddress m_MasterServerAddress{0, kDefaultPort};
    uint8_t m_Version[3] = {2, 0, 0};
    int m_UpdateRate = 10;
    std::vector<netkit::DatabaseCellUpdate> m_HostCells;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0;
};

// The master-server client in global-manager slot 14, or null.
MasterServerInterface* GetMasterServerInterfacePtr();
