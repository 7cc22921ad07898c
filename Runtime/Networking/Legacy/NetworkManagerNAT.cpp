// Reaching peers behind address translation: connecting to a host (directly
// or through the relay proxy), the internal-address pings, NAT
// punch-through through the facilitator, the proxy's messages on a server,
// and the connection tester.
#include <algorithm>
#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkUtility.h"

using netkit::BitStream;
using netkit::Packet;
using netkit::SystemAddress;

namespace
{
// The default hosts of the outside services; settings replace them.
constexpr const char* kDefaultProxyHost = "proxy.kovex.invalid";
constexpr const char* kDefaultFacilitatorHost = "facilitator.kovex.invalid";
constexpr const char* kDefaultTesterHost = "connectiontester.kovex.invalid";

int StatusForNATType(int type)
{
    static const int kStatus[] = {2, 7, 8, 5, 6};
    return type >= 0 && type <= 4 ? kStatus[type] : -2;
}
} // namespace

int NetworkManager::ConnectToHost(const char* host, int port, const std::string& password)
{
    if (m_NATEnabled)
    {
        m_Peer->DetachPlugin(&m_NATClient);
        m_NATEnabled = false;
    }
    if (m_ProxyEnabled)
    {
        ResolveServerAddressOnce(m_ProxyAddress, kDefaultProxyHost,
                                 "Cannot resolve proxy address, make sure you are connected to the internet before "
                                 "connecting to a server.");
        if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             int(m_ProxyPassword.size())))
        {
            LogError(0, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return -2;
        }
        LogInfo(0, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        m_ServerAddress =
            SystemAddress::FromText(netkit::RakPeerInterface::DomainNameToIP(host).c_str(), uint16_t(port));
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (!m_Peer->Connect(host, uint16_t(port), password.c_str(), int(password.size())))
    {
        LogError(0, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                    "existing connections.");
        return -3;
    }
    LogInfo(0, "Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::ConnectInternal(const std::vector<std::string>& hosts, int port, const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(4, 0, 0))
        return;
    m_ServerPassword = password;
    m_InternalPingTargets.clear();
    for (const std::string& host : hosts)
        if (m_Peer->Ping(host.c_str(), uint16_t(port), false))
            m_InternalPingTargets.push_back(SystemAddress::FromText(
                netkit::RakPeerInterface::DomainNameToIP(host.c_str()).c_str(), uint16_t(port)));
    m_InternalPingPending = true;
    m_InternalPingStart = GetNetworkRealtime();
}

void NetworkManager::HandlePong(Packet& packet)
{
    if (!m_InternalPingPending)
        return;
    // Anyone can send a pong; only an address that was pinged is connected to.
    if (std::find(m_InternalPingTargets.begin(), m_InternalPingTargets.end(), packet.systemAddress) ==
        m_InternalPingTargets.end())
        return;
    m_InternalPingPending = false;
    ConnectToHost(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port, m_ServerPassword);
}

int NetworkManager::ConnectWithNAT(const std::string& guid, const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(4, 0, 0))
        return -3;
    if (!ResolveServerAddressOnce(m_FacilitatorAddress, kDefaultFacilitatorHost,
                                  "Cannot resolve facilitator address, make sure you are connected to the internet "
                                  "before connecting to a server."))
        return -3;
    m_NATTargetGUID.g = std::strtoull(guid.c_str(), nullptr, 10);
    m_ServerPassword = password;
    if (!m_NATEnabled)
    {
        m_Peer->AttachPlugin(&m_NATClient);
        m_NATEnabled = true;
    }
    if (m_Peer->IsConnected(m_FacilitatorAddress))
    {
        // A failed punch-through leaves the facilitator connected: connecting
        // again would only fail as already connected, so every later attempt
        // would fail. The request goes through the connection there is.
        OpenNATThroughFacilitator();
        return 0;
    }
    if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "", 0))
    {
        LogError(0, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                    "existing connections.");
        return -3;
    }
    return 0;
}

void NetworkManager::OpenNATThroughFacilitator()
{
    std::string facilitator = m_FacilitatorAddress.ToString().substr(0, 32);
    LogInfo(0, "Doing NAT punch through to %s using %s\n", m_NATTargetGUID.ToString().c_str(), facilitator.c_str());
    m_NATClient.OpenNAT(m_NATTargetGUID, m_FacilitatorAddress);
}

void NetworkManager::SetNATEnabled(bool enabled)
{
    if (enabled == m_NATEnabled)
        return;
    if (enabled)
        m_Peer->AttachPlugin(&m_NATClient);
    else
        m_Peer->DetachPlugin(&m_NATClient);
    m_NATEnabled = enabled;
}

void NetworkManager::HandleNATResult(Packet& packet, uint8_t id)
{
    // The success comes from the NAT client, which takes it only from the
    // facilitator; the failures come from the facilitator itself.
    if (id != netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED && packet.systemAddress != m_FacilitatorAddress)
    {
        LogError(0, "NAT message %d from %s ignored: it is not the facilitator.", int(id),
                 packet.systemAddress.ToString().c_str());
        return;
    }
    BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    if (id == netkit::ID_NAT_TARGET_NOT_CONNECTED || id == netkit::ID_NAT_CONNECTION_TO_TARGET_LOST)
    {
        netkit::NetGUID target;
        in.Read(target.g);
        if (id == netkit::ID_NAT_TARGET_NOT_CONNECTED)
            LogError(0, "NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                     m_FacilitatorAddress.ToString().c_str());
        else
            LogError(0, "Connection to target %s lost\n", target.ToString().c_str());
        SendScriptMessage("OnFailedToConnect", id);
        return;
    }
    bool initiated = false;
    in.ReadBit(initiated);
    if (id == netkit::ID_NAT_PUNCHTHROUGH_FAILED)
    {
        if (initiated)
        {
            LogError(0, "Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str());
            SendScriptMessage("OnFailedToConnect", id);
        }
        else
            LogError(0, "Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str());
        return;
    }
    if (!initiated)
    {
        LogInfo(0, "Successfully accepted NAT punchthrough connection from %s\n",
                packet.systemAddress.ToString().c_str());
        return;
    }
    LogInfo(0, "Successfully performed NAT punchthrough to %s\n", packet.systemAddress.ToString().c_str());
    m_ServerAddress = packet.systemAddress;
    if (!m_Peer->Connect(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port,
                         m_ServerPassword.c_str(), int(m_ServerPassword.size())))
        LogError(0, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                    "existing connections.");
}

void NetworkManager::ChangeFacilitator(const SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    // The close is immediate here: a peer that was connected to the old
    // facilitator (a server) connects to the new one.
    if (IsServer() && m_NATEnabled && !m_Peer->Connect(address.ToString(false).c_str(), address.port, "", 0))
        LogError(0, "Internal problem connecting to new facilitator address");
}

void NetworkManager::SetProxy(const SystemAddress& address, const std::string& password, bool enabled)
{
    m_ProxyAddress = address;
    m_ProxyPassword = password;
    m_ProxyEnabled = enabled;
}

void NetworkManager::HandleProxyMessage(Packet& packet, uint8_t id)
{
    const SystemAddress& from = packet.systemAddress;
    if (id == netkit::ID_CONNECTION_REQUEST_ACCEPTED)
    {
        if (from == m_FacilitatorAddress)
        {
            LogInfo(0, "Connected to facilitator at %s\n", from.ToString().c_str());
            if (IsServer())
                m_NATClient.ListenThrough(from);
            if (m_NATEnabled && !IsServer())
                OpenNATThroughFacilitator();
            return;
        }
        if (!m_ProxyEnabled)
        {
            LogError(0, "Connected to proxy server but proxy support not enabled.");
            return;
        }
        BitStream init;
        init.Write(uint8_t(kMsgProxyServerInit));
        init.Write(uint32_t(1));
        if (m_Peer->Send(init, netkit::kHighPriority, netkit::kReliableOrdered, 0, from))
            LogInfo(0, "Sending init req. to proxy server at %s", from.ToString().c_str());
        else
            LogError(0, "Failed to send server init to proxy server.");
        return;
    }
    // The proxy's messages speak for the clients behind it: only the proxy
    // this server registered with may send them.
    if (!IsServer() || !m_ProxyEnabled || from != m_ProxyAddress)
    {
        LogError(0, "Proxy message %d from %s ignored: it is not the proxy server of this server.", int(id),
                 from.ToString().c_str());
        return;
    }
    if (id == kMsgProxyServerInit)
    {
        BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        uint32_t version = 0;
        uint16_t port = 0;
        if (!in.Read(version) || !in.Read(port))
        {
            LogError(0, "Malformed proxy server answer from %s ignored.", from.ToString().c_str());
            return;
        }
        LogFull(0, "Proxy version %d", int(version));
        if (port != 0)
        {
            m_RelayPort = port;
            LogFull(0, "Successfully initialized relay service from proxy server. Using port %u.", unsigned(port));
            SendScriptMessage("OnServerInitialized", -2);
        }
        else
        {
            LogFull(0, "Failed to initialize relay service from proxy server. No available ports reported.");
            SendScriptMessage("OnServerInitialized", -1);
        }
        return;
    }
    // 135: the client's address, then its message (at byte 7).
    m_Scratch.SetData(packet.data, packet.length);
    m_Scratch.IgnoreBits(8);
    SystemAddress client;
    // The unassigned address names no client: taken, it would make the proxy
    // itself a player of this server.
    if (!m_Scratch.Read(client) || packet.length < 8 || client.IsUnassigned())
    {
        LogError(0, "Malformed relayed message from %s ignored.", from.ToString().c_str());
        return;
    }
    m_ProxyAddress = from;
    uint8_t inner = packet.data[7];
    if (inner == netkit::ID_TIMESTAMP && packet.length >= 17)
        inner = packet.data[16];
    switch (inner)
    {
    case netkit::ID_RPC:
        if (const char* error = m_Peer->HandleRPCPacket(packet.data + 7, packet.length - 7, client))
            LogError(0, "Error receiving proxy RPC: %s", error);
        break;
    case netkit::ID_DISCONNECTION_NOTIFICATION:
        LogInfo(0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                PlayerIndexForAddress(client), client.ToString().c_str());
        RemovePlayer(client);
        break;
    case kMsgStateUpdate:
    case kMsgStateInitial:
    {
        LogFull(0, "State update from client %s, through proxy", client.ToString().c_str());
        BitStream state(packet.data + 7, packet.length - 7);
        ReceiveStateUpdate(state, client);
        break;
    }
    case kMsgRequestClientInit:
    {
        BitStream request(packet.data + 8, packet.length - 8);
        uint32_t version = 0;
        request.Read(version);
        LogFull(0, "Proxy version %d", int(version));
        request.ResetReadPointer();
        AcceptClient(packet, client, request);
        break;
    }
    default:
        LogError(0, "Unhandled relayed message %d from %s", int(inner), client.ToString().c_str());
        break;
    }
}

// Connection tester -------------------------------------------------------------

void NetworkManager::StartConnectionTest(bool publicAddress)
{
    ResolveServerAddressOnce(m_TesterAddress, kDefaultTesterHost,
                             "Cannot resolve connection tester address, you must be connected to the internet before "
                             "performing this or set the address to something accessible to you.");
    m_ConnectionTester.reset(new ConnectionTester(
        *this, m_TesterAddress, publicAddress ? ConnectionTester::kPublicAddressTest : ConnectionTester::kNATTypeTest));
    m_TesterStatus = -1;
}

ConnectionTester::ConnectionTester(NetworkManager& manager, const SystemAddress& tester, Phase phase)
    : m_Manager(manager), m_Phase(phase), m_TesterAddress(tester)
{
    m_StartTime = GetNetworkRealtime();
    if (!m_Peer.Startup(1, 30, 0))
    {
        Finish(-2);
        return;
    }
    m_Peer.AttachPlugin(&m_NATTypeClient);
    if (!m_Peer.Connect(tester.ToString(false).c_str(), tester.port, "", 0))
        Finish(-2);
}

ConnectionTester::~ConnectionTester()
{
    m_Peer.DetachPlugin(&m_NATTypeClient);
    m_Peer.Shutdown(0);
}

void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_Phase = kFinished;
}

void ConnectionTester::ReachedFromTester()
{
    Finish(2);
    m_Peer.Shutdown(200);
}

void ConnectionTester::SendTestRequest()
{
    if (m_Phase == kNATTypeTest)
    {
        m_Manager.LogInfo(0, "Starting NAT connection test.");
        m_NATTypeClient.DetectNATType(m_TesterAddress);
        return;
    }
    BitStream request;
    request.Write(uint8_t(253));
    request.Write(uint32_t(m_Manager.LocalPort()));
    m_Peer.Send(request, netkit::kHighPriority, netkit::kReliable, 0, m_TesterAddress);
    m_Manager.LogInfo(0, "Connection Tester requesting test on external IP and port %d", m_Manager.LocalPort());
}

int ConnectionTester::Update()
{
    if ((m_Phase == kNATTypeTest || m_Phase == kPublicAddressTest) && GetNetworkRealtime() - m_StartTime > 60.0)
    {
        LogString("Timeout during connection test");
        Finish(-2);
        // A test given up gives up its connection too, as an ended one does:
        // kept, it would hold its socket until the next test or the quit.
        m_Peer.Shutdown(200);
        return -2;
    }
    if (!m_Peer.IsActive() || m_Phase == kFinished)
        return m_Status;
    for (int taken = 0; taken < NetworkManager::kMaxPacketsPerFrame && m_Peer.IsActive(); ++taken)
    {
        Packet* packet = m_Peer.Receive();
        if (!packet)
            break;
        uint8_t id = packet->length ? packet->data[0] : 0;
        bool ended = false;
        std::string from = packet->systemAddress.ToString();
        switch (id)
        {
        case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
            SendTestRequest();
            break;
        case netkit::ID_ALREADY_CONNECTED:
            m_Manager.LogInfo(0, "Already connected to connection tester, attempting to trigger new test.");
            SendTestRequest();
            break;
        case netkit::ID_CONNECTION_ATTEMPT_FAILED:
            m_Manager.LogInfo(0, "Failed to connect to connection tester at %s", from.c_str());
            ended = true;
            break;
        case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
            m_Manager.LogError(0, "The connection tester is not accepting new connections, test finished.");
            ended = true;
            break;
        case netkit::ID_DISCONNECTION_NOTIFICATION:
            m_Manager.LogInfo(0, "Disconnected from connection tester.");
            ended = true;
            break;
        case netkit::ID_CONNECTION_LOST:
            m_Manager.LogError(0, "Lost connection to connection tester.");
            ended = true;
            break;
        case netkit::ID_CONNECTION_BANNED:
            m_Manager.LogInfo(0, "The connection tester has banned this connection.");
            ended = true;
            break;
        case netkit::ID_NAT_TYPE_DETECTION_RESULT:
        {
            int type = packet->length >= 2 ? packet->data[1] : -1;
            int status = StatusForNATType(type);
            if (status == -2)
                m_Manager.LogError(0, "Connection Tester returned invalid NAT type.");
            Finish(status);
            break;
        }
        case 254:
            Finish(3);
            break;
        default:
            m_Manager.LogInfo(0, "Received invalid message type %d from connection tester at %s", int(id),
                              from.c_str());
            break;
        }
        m_Peer.DeallocatePacket(packet);
        if (ended)
            Finish(-2);
        if (m_Phase == kFinished)
        {
            m_Peer.Shutdown(200);
            break;
        }
    }
    return m_Status;
}
