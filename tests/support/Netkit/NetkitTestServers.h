// Stand-ins for the legacy network layer's outside services, each a kit
// peer on 127.0.0.1 with a port of its own, driven by Poll from the test's
// loop: a master server (a lightweight database of host rows with its
// registration, redirection and message answers), a NAT facilitator, a
// connection tester and a relay proxy.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/netkit/LightweightDatabase.h"
#include "platform/netkit/RakPeerInterface.h"

class TestKitServer
{
public:
    TestKitServer();
    virtual ~TestKitServer() = default;
    netkit::SystemAddress Address() const { return m_Peer.GetInternalID(); }
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    netkit::RakPeerInterface& Peer() { return m_Peer; }
    // Handles every packet that has arrived.
    void Poll();
    // Identifiers of the packets received, in order.
    const std::vector<uint8_t>& Received() const { return m_Received; }

protected:
    virtual void Handle(netkit::Packet& packet) = 0;
    void Send(const netkit::BitStream& stream, const netkit::SystemAddress& to);
    netkit::RakPeerInterface m_Peer;
    std::vector<uint8_t> m_Received;
};

class TestMasterServer : public TestKitServer
{
public:
    struct HostRow
    {
        uint32_t rowID = 0;
        netkit::SystemAddress owner;
        std::string guid;
        std::map<std::string, netkit::DatabaseCell> cells;
    };
    // The table of a game type, ordered by row ID.
    std::map<std::string, std::map<uint32_t, HostRow>> tables;
    int updates = 0;
    int removals = 0;
    // Answers 75 with this table instead of the stored rows when set.
    bool replyWithRaw = false;
    netkit::DatabaseTable rawReply;
    // Answers 75 with this many bytes of nonsense instead.
    int garbledReplyBytes = 0;

    void SendRedirect(const netkit::SystemAddress& to, const netkit::SystemAddress& master,
                      const netkit::SystemAddress& facilitator);
    void SendText(const netkit::SystemAddress& to, const std::string& text);
    std::vector<netkit::SystemAddress> Clients() const { return m_Peer.GetConnectionList(); }
    // The column names of a reply, in order (0-3 the database's own, 12 the GUID).
    static std::vector<netkit::DatabaseTable::Column> Columns();

protected:
    void Handle(netkit::Packet& packet) override;

private:
    uint32_t m_NextRowID = 1;
};

class TestFacilitator : public TestKitServer
{
public:
    int requests = 0;

protected:
    void Handle(netkit::Packet& packet) override;
};

class TestConnectionTester : public TestKitServer
{
public:
    // The NAT type answered to 107 (0-4, or anything to test bad answers).
    uint8_t natType = 0;
    // The public-address test: connect back to the asking peer, or answer 254.
    bool connectBack = true;
    // Answer nothing at all.
    bool silent = false;
    uint32_t lastRequestedPort = 0;

protected:
    void Handle(netkit::Packet& packet) override;
};

class TestRelayProxy : public TestKitServer
{
public:
    uint16_t relayPort = 40001;
    // The password its operator set for the servers it relays to (empty:
    // none). A client whose 132 message does not carry it is disconnected.
    std::string serverPassword;
    // What the clients' 132 messages carried.
    int clientInits = 0;
    bool sawPassword = false;
    std::string lastPassword;
    int refusedClients = 0;
    int relayedToClients = 0;

protected:
    void Handle(netkit::Packet& packet) override;

private:
    std::map<netkit::SystemAddress, netkit::SystemAddress> m_ServerOfClient;
    std::set<netkit::SystemAddress> m_Servers;
};
