// The manager's life, its frame update and packet dispatch, connections and
// the player table.
#include "Runtime/Networking/Legacy/NetworkManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkUtility.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Objects/ObjectSerialize.h"

using netkit::BitStream;
using netkit::Packet;
using netkit::SystemAddress;

namespace
{

// Counts seconds from its own first call: the static start is set once, then subtracted from a
// fresh reading. The first call therefore gives about 0, and the steady clock keeps later values
// from going backwards when the system time is changed.
double SteadyRealtime()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The clock behind GetNetworkRealtime. It starts out valid and SetNetworkClock puts the steady
// clock in place of null, so the pointer is called without a check.
NetworkClock g_NetworkClock = &SteadyRealtime;

// Written into the handshake messages in both directions. AcceptClient reads the client's value
// and logs it, while ReceiveClientInit reads the server's just to step past it; neither bases a
// decision on it.
constexpr uint32_t kProtocolVersion = 1;

} // namespace

// Replaces the time source for the send interval and the internal ping timeout. Passing null
// brings back the steady clock.
void SetNetworkClock(NetworkClock clock)
{
    g_NetworkClock = clock ? clock : &SteadyRealtime;
}

double GetNetworkRealtime()
{
    return g_NetworkClock();
}

// An instance set on this manager takes precedence over the global one. The result can be null, so
// callers test it before use.
MasterServerInterface* NetworkManager::GetMasterServer() const
{
    return m_MasterServer ? m_MasterServer : GetMasterServerInterfacePtr();
}

// The cast gives null both when the manager slot is empty and when it holds an object of another
// type.
NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_cast<NetworkManager*>(GetGlobalManager(kNetworkManager));
}

template <class TransferFunction>
void NetworkAssetGUID::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(data[0], "data[0]");
    transfer.Transfer(data[1], "data[1]");
    transfer.Transfer(data[2], "data[2]");
    transfer.Transfer(data[3], "data[3]");
}

// The nested type is completed in this file, where the constructor creates it and the destructor
// destroys it; both need the full definition of the thread it holds.
struct NetworkManager::PingWorker
{
    Thread thread;
};

// Brings the fields into the state of a closed session by running ShutdownPeer once. What that
// call reads has to be set before it: the role, which decides whether a disconnect message goes
// out, and the minimum of view IDs, from which the two allocators are initialized.
NetworkManager::NetworkManager(MemLabel label) : GlobalGameManager(label), m_Peer(new netkit::RakPeerInterface())
{
    m_Peer->SetOccasionalPing(true);
    // The peer's warnings go through LogError and so count against the same per-frame limit as the
    // manager's own errors. The handler captures this, which ties it to the manager's lifetime.
    m_Peer->SetWarningHandler([this](const std::string& text) { LogError(0, "%s", text.c_str()); });
    m_MessageQueueRunning = true;
    // With no role set, the ShutdownPeer call below sends no OnDisconnectedFromServer.
    m_Role = kRoleNone;
    RegisterInternalRPCs();
    m_NATEnabled = false;
    m_MinimumViewIDs = 100;
    ShutdownPeer(0, true);
    m_PingWorker.reset(new PingWorker);
}

// Repeats the ping cleanup of CleanupBeforeDestroy for a manager destroyed without that call.
// After it, the queue is already empty and nothing is released twice.
NetworkManager::~NetworkManager()
{
    // The plugin goes before the peer that would tell it so.
    if (m_NATEnabled)
        m_Peer->DetachPlugin(&m_NATClient);
    // The running worker holds the reference of the ping it took from the queue, so the loop below
    // releases just the pings still waiting.
    StopPingThread();
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
}

// Cuts the ties to other objects while they still exist: the ping thread is waited for, the peer
// closed without a blocking time, and the views are made to forget this manager.
void NetworkManager::CleanupBeforeDestroy()
{
    StopPingThread();
    if (m_Peer)
        m_Peer->Shutdown(0);
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    for (std::list<NetworkView*>* list : {&m_SyncViews, &m_UnsyncViews, &m_AllViews})
    {
        // The loop walks a copy, so it does not depend on what SetManager does to the list. A view
        // can be in m_AllViews and in one of the other lists; the manager test passes over it the
        // second time, and also leaves alone a view that now belongs to another manager.
        std::list<NetworkView*> views = *list;
        for (NetworkView* view : views)
            if (view->GetManager() == this)
                view->SetManager(nullptr);
        list->clear();
    }
    GlobalGameManager::CleanupBeforeDestroy();
}

// Restores the defaults of the serialized settings. Level 0 silences LogInfo and LogFull, and a
// rate of 15 means one round of states about every 0.067 seconds.
void NetworkManager::Reset()
{
    GlobalGameManager::Reset();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

// Rebuilds the reverse map from prefab instance to GUID. It is derived from m_AssetToPrefab and
// has to be built again whenever that map changes, which is why RegisterPrefab calls this too.
void NetworkManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    m_PrefabToAsset.clear();
    // In GUID order: a prefab under several GUIDs keeps the lowest.
    for (auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.emplace(entry.second.GetInstanceID(), entry.first);
}

// m_PrefabToAsset is left out on purpose of consistency: AwakeAfterLoad derives it from the map
// transferred here.
template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    TRANSFER(m_DebugLevel);
    TRANSFER(m_Sendrate);
    TRANSFER(m_AssetToPrefab);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

void NetworkManager::RegisterPrefab(const NetworkAssetGUID& guid, Kovex::GameObject* prefab)
{
    // Registering a GUID again replaces its prefab. The reverse map would still know the old one,
    // so the call below rebuilds it whole.
    m_AssetToPrefab[guid] = PPtr<Kovex::GameObject>(prefab);
    AwakeAfterLoad(0);
}

// Logging ------------------------------------------------------------------

void NetworkManager::VLog(int mode, int instanceID, const char* format, va_list args)
{
    char text[2048];
    std::vsnprintf(text, sizeof(text), format, args);
    ReportDebugMessage(text, 0, __FILE__, __LINE__, mode, instanceID);
}

// Needs debug level 1 or higher. The level is tested before the arguments are formatted, though
// callers have by then already built the strings they pass.
void NetworkManager::LogInfo(int instanceID, const char* format, ...)
{
    if (m_DebugLevel < 1)
        return;
    va_list args;
    va_start(args, format);
    VLog(kLogMessage, instanceID, format, args);
    va_end(args);
}

// Needs debug level 2, for detail beyond LogInfo. Like LogInfo it does not count against the error
// limit.
void NetworkManager::LogFull(int instanceID, const char* format, ...)
{
    if (m_DebugLevel < 2)
        return;
    va_list args;
    va_start(args, format);
    VLog(kLogMessage, instanceID, format, args);
    va_end(args);
}

// Ignores the debug level. Each call raises the counter first, so exactly kMaxErrorLinesPerFrame
// lines get through before the rest are merely counted for ReportSuppressedErrors.
void NetworkManager::LogError(int instanceID, const char* format, ...)
{
    // A flood of bad packets must not become a flood of lines.
    if (++m_ErrorLinesThisFrame > kMaxErrorLinesPerFrame)
    {
        ++m_SuppressedErrorLines;
        return;
    }
    va_list args;
    va_start(args, format);
    VLog(kLogError, instanceID, format, args);
    va_end(args);
}

// Closes one counting period and opens the next. ProcessPackets calls it at both ends, so errors
// logged between two frames and errors from the packets themselves each have their own allowance.
void NetworkManager::ReportSuppressedErrors()
{
    if (m_SuppressedErrorLines > 0)
    {
        // Reported directly and not through LogError: the limit is used up at this point, and
        // LogError would count the summary as one more suppressed line.
        char text[128];
        std::snprintf(text, sizeof(text), "%d further network errors in this frame were not logged.",
                      m_SuppressedErrorLines);
        ReportDebugMessage(text, 0, __FILE__, __LINE__, kLogError, 0);
    }
    m_SuppressedErrorLines = 0;
    m_ErrorLinesThisFrame = 0;
}

// The listener, when one is set, hears of the message before the broadcast. The false tells it
// that the message has no argument, so the 0 carries no meaning. Handlers may call back into the
// manager, so callers must expect changed state on return.
void NetworkManager::SendScriptMessage(const char* message)
{
    if (m_ScriptMessageListener)
        m_ScriptMessageListener(message, false, 0);
    BroadcastNetworkMessage(message);
}

// As above, with true to mark that the argument counts, which sets an argument of 0 apart from
// none.
void NetworkManager::SendScriptMessage(const char* message, int argument)
{
    if (m_ScriptMessageListener)
        m_ScriptMessageListener(message, true, argument);
    BroadcastNetworkMessage(message, argument);
}

// Session operations ------------------------------------------------------

int NetworkManager::InitializeServer(int connections, int port, const char* bindHost)
{
    // Without this the casts below would wrap: unsigned(-1) + 3 gives 2 slots, while the limit on
    // incoming connections would become 4294967295.
    if (connections < 0)
        connections = 0;
    // An open session is ended first, with its messages to the scripts. Security is not reset, so
    // a password given to SetIncomingPassword beforehand still applies. This must come before the
    // fields below are set, because ShutdownPeer clears them.
    if (m_Peer->IsActive())
        ShutdownPeer(0, false);
    // The connections of the clients, plus the facilitator, the proxy and the master server.
    if (!m_Peer->Startup(unsigned(connections) + 3, 0, uint16_t(port), bindHost))
    {
        LogError(0, "Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    // The three extra slots are for connections this server opens itself. With 32 connections the
    // peer starts with 35 slots but admits 32 incoming ones.
    m_Peer->SetMaximumIncomingConnections(unsigned(connections));
    m_ConnectionLimit = connections;
    m_Role = kRoleServer;
    // The server is player 0, and AcceptClient raises m_LastPlayerIndex before using it, so the
    // first client becomes player 1.
    m_OwnPlayerIndex = 0;
    m_LastPlayerIndex = 0;
    // Opens all 32 groups; ShutdownPeer leaves the mask at 0, with which SendStates would skip
    // every view.
    m_SendGroups = 0xFFFFFFFFu;
    // A batch size set earlier is kept, and an unset one of 0 becomes 50. The last two arguments
    // are the server's and this peer's player index, both 0 here.
    m_ViewIDAllocator.Initialize(m_ViewIDAllocator.GetBatchSize() ? m_ViewIDAllocator.GetBatchSize() : 50,
                                 m_MinimumViewIDs, 0, 0);
    LogInfo(0, "Running as server. Player ID is 0.");
    if (m_ProxyEnabled)
    {
        ResolveServerAddressOnce(m_ProxyAddress, "proxy.kovex.invalid",
                                 "Cannot resolve proxy address, make sure you are connected to the internet before "
                                 "connecting to a server.");
        // The result tells just whether the attempt could begin. Its outcome arrives later as a
        // packet, which HandleConnectionAccepted or DispatchPacket takes up.
        if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             int(m_ProxyPassword.size())))
            LogError(0, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
    }
    // An address of 0 stands for a facilitator that has not been resolved, and there is nothing to
    // connect to.
    if (m_NATEnabled && m_FacilitatorAddress.binaryAddress != 0)
        m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "", 0);
    return 0;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    // The length goes along with the text, so the password does not depend on its terminating
    // zero.
    m_Peer->SetIncomingPassword(password.c_str(), int(password.size()));
}

// Starts the peer when it is idle, on port 0 so that the system picks a free one, and reuses it
// when it is already active. Success here does not make this peer a client: the role changes in
// ReceiveClientInit, after the server has answered.
int NetworkManager::Connect(const char* host, int port, const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(4, 0, 0))
    {
        LogError(0, "Failed to initialize network interface. Is the listen port already in use?");
        return -3;
    }
    return ConnectToHost(host, port, password);
}

void NetworkManager::Disconnect(unsigned blockMs)
{
    // The false keeps the security settings and the incoming password for a later session.
    ShutdownPeer(blockMs, false);
}

// Sets or clears one bit of the player's mask: group 3 is the bit 1 << 3, or 8. Unknown players
// and groups outside 0 to 31 are ignored; a shift by 32 or more would be undefined for the 32-bit
// mask.
void NetworkManager::SetReceivingGroup(int player, int group, bool enabled)
{
    ConnectedPlayer* entry = FindPlayer(player);
    if (!entry || group < 0 || group > 31)
        return;
    entry->receiveGroups = enabled ? entry->receiveGroups | (1u << group) : entry->receiveGroups & ~(1u << group);
}

// The counterpart of SetReceivingGroup for the mask that IsSendingTo reads, with the same limits.
// It is separate from m_SendGroups, which SendStates tests for the whole peer.
void NetworkManager::SetSendingGroup(int player, int group, bool enabled)
{
    ConnectedPlayer* entry = FindPlayer(player);
    if (!entry || group < 0 || group > 31)
        return;
    entry->sendGroups = enabled ? entry->sendGroups | (1u << group) : entry->sendGroups & ~(1u << group);
}

// The queue holds a reference of its own, so the caller may let go of the ping at once. The
// reference passes to the worker when the ping is started, or is released when the manager is
// cleaned up.
void NetworkManager::QueuePing(PingTime* ping)
{
    if (!ping)
        return;
    ping->Retain();
    m_PingQueue.push_back(ping);
}

// Does nothing when no ping is under way. The worker may be missing, because this is also reached
// from the cleanup paths.
void NetworkManager::StopPingThread()
{
    if (m_PingWorker && (m_PingWorker->thread.IsRunning()))
        m_PingWorker->thread.WaitForExit(false);
}

// Frame update -------------------------------------------------------------

void NetworkManager::FrameUpdate()
{
    // Packets come first, so the states sent below already reflect what arrived. Handlers may
    // close the session meanwhile, hence the test for an active peer after this call and not
    // before it.
    ProcessPackets();
    if (!m_Peer->IsActive())
        return;
    SendStates(float(GetNetworkRealtime()));
    netkit::RakPeerInterface::Sleep(0);
}

// Runs the receiving half of a frame: it reports held-back errors, checks the internal ping,
// updates the tester, starts at most one ping, then handles packets up to the frame's limit.
void NetworkManager::ProcessPackets()
{
    ReportSuppressedErrors();
    m_PacketsInLastFrame = 0;
    m_CurrentPacket = nullptr;
    // While the message queue is paused, no packet is taken and they stay with the peer. The steps
    // below run all the same.
    Packet* packet = m_MessageQueueRunning ? m_Peer->ReceiveIgnoreRPC() : nullptr;

    double now = GetNetworkRealtime();
    // Elapsed time is rounded down to whole seconds: 5.9 gives 5 and waits on, 6.0 reports the
    // failure. The flag is cleared before the message is sent, so one attempt is reported once.
    if (m_InternalPingPending && std::floor(now - m_InternalPingStart) >= 6.0)
    {
        m_InternalPingPending = false;
        LogError(0, "Unable to connect internally to NAT target(s), no response.");
        SendScriptMessage("OnFailedToConnect", -5);
    }
    if (m_ConnectionTester)
        m_TesterStatus = m_ConnectionTester->Update();
    // One ping runs at a time. The others wait in the queue for a later frame, in the order they
    // were added.
    if (!m_PingQueue.empty() && !m_PingWorker->thread.IsRunning())
    {
        PingTime* ping = m_PingQueue.front();
        m_PingQueue.erase(m_PingQueue.begin());
        // The worker takes over the queue's reference.
        m_PingWorker->thread.Run(&PingThreadMain, ping);
    }

    while (packet)
    {
        // The packet is current just while it is being handled. The pointer is cleared right after
        // the peer takes the memory back, so it does not outlast the packet.
        m_CurrentPacket = packet;
        ++m_PacketsInLastFrame;
        HandlePacket(*packet);
        m_Peer->DeallocatePacket(packet);
        m_CurrentPacket = nullptr;
        // Checked after each packet because handling it may have paused the queue or shut the peer
        // down. The cap keeps a flood from holding up the frame; the remaining packets wait for
        // the next one.
        if (!m_MessageQueueRunning || !m_Peer->IsActive() || m_PacketsInLastFrame >= kMaxPacketsPerFrame)
            break;
        packet = m_Peer->ReceiveIgnoreRPC();
    }
    m_CurrentPacket = nullptr;
    ReportSuppressedErrors();
}

// Traffic of the master server goes to its own handler, whatever its identifier. An unset master
// address is ruled out first, or a packet with an unassigned sender would match it.
void NetworkManager::HandlePacket(Packet& packet)
{
    MasterServerInterface* master = GetMasterServer();
    if (master && !master->MasterServerAddress().IsUnassigned() &&
        packet.systemAddress == master->MasterServerAddress())
        master->HandlePacket(packet);
    else
        DispatchPacket(packet, netkit::DispatchIdentifier(packet.data, packet.length));
}

// Sends the synchronized views at most m_Sendrate times a second. A client sends the views it owns
// to its server, while a server passes every view on to all but its owner.
void NetworkManager::SendStates(float now)
{
    // At a rate of 15 the next round is due 1/15, or about 0.067, seconds after the last.
    // ShutdownPeer sets the last time to -1, so a new session sends without waiting. With no
    // players there is nobody to send to, and the time is left unchanged.
    if (!(now > m_LastSendTime + 1.0f / m_Sendrate) || m_Players.empty())
        return;
    SystemAddress own = m_Peer->GetInternalID();
    // A copy, so that views moving between the lists during a send do not disturb the loop.
    std::list<NetworkView*> views = m_SyncViews;
    for (NetworkView* view : views)
    {
        int group = view->GetGroup();
        // The range test has to come before the shift, which is defined for 0 to 31.
        if (group < 0 || group > 31 || !(m_SendGroups & (1u << group)))
            continue;
        if (IsClient())
        {
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view->SendStateToEveryoneButOwner();
    }
    // Set to the present and not advanced by the interval, so a long frame is not followed by a
    // burst of rounds to catch up.
    m_LastSendTime = now;
}

// Routes a packet by the identifier that HandlePacket determined. Failed connection attempts end
// in OnFailedToConnect with a number for the reason, and messages with content go on to a method
// of their own.
void NetworkManager::DispatchPacket(Packet& packet, uint8_t id)
{
    const std::string from = packet.systemAddress.ToString();
    switch (id)
    {
    case netkit::ID_INTERNAL_PING:
        break;
    case netkit::ID_RPC:
        // A null result means that the call was carried out; otherwise it is the text to log.
        if (const char* error = m_Peer->HandleRPCPacket(packet.data, packet.length, packet.systemAddress))
            LogError(0, "%s", error);
        break;
    case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
        HandleConnectionAccepted(packet);
        break;
    case netkit::ID_CONNECTION_ATTEMPT_FAILED:
        LogError(0, "The connection request to %s failed. Are you sure the server can be connected to?", from.c_str());
        SendScriptMessage("OnFailedToConnect", 15);
        break;
    case netkit::ID_ALREADY_CONNECTED:
        LogError(0,
                 "Failed to connect to %s because this system is already connected. This can occur when the network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 from.c_str());
        SendScriptMessage("OnFailedToConnect", 16);
        break;
    case netkit::ID_NEW_INCOMING_CONNECTION:
        HandleNewIncoming(packet);
        break;
    case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
        LogError(0, "The system we attempted to connect to is not accepting new connections.");
        SendScriptMessage("OnFailedToConnect", 18);
        break;
    case netkit::ID_DISCONNECTION_NOTIFICATION:
    case netkit::ID_CONNECTION_LOST:
        HandleDisconnection(packet, id);
        break;
    case netkit::ID_RSA_PUBLIC_KEY_MISMATCH:
        LogError(0, "We preset an RSA public key which does not match what the system we connected to is using.");
        SendScriptMessage("OnFailedToConnect", 21);
        break;
    case netkit::ID_CONNECTION_BANNED:
        LogError(0, "We are banned from the system we attempted to connect to.");
        SendScriptMessage("OnFailedToConnect", 22);
        break;
    case netkit::ID_INVALID_PASSWORD:
        // The same identifier comes from a proxy or from the host itself, and just the sender's
        // address tells which password was refused.
        if (packet.systemAddress == m_ProxyAddress)
            LogError(0, "The proxy server is using a password and has refused our connection because we did not set "
                        "it correctly.");
        else
            LogError(0, "The remote system is using a password and has refused our connection because we did not "
                        "set the correct password.");
        SendScriptMessage("OnFailedToConnect", 23);
        break;
    case netkit::ID_MODIFIED_PACKET:
        LogError(0, "A packet has been tampered with in transit.");
        break;
    case netkit::ID_PONG:
        LogError(0, "Received pong from %s", from.c_str());
        HandlePong(packet);
        break;
    case netkit::ID_NAT_TARGET_NOT_CONNECTED:
    case netkit::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case netkit::ID_NAT_PUNCHTHROUGH_FAILED:
    case netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        HandleNATResult(packet, id);
        break;
    case kMsgStateUpdate:
    case kMsgStateInitial:
        // The whole packet goes in, identifier included, because ReceiveStateUpdate reads the
        // identifier and a possible timestamp before it.
        m_Scratch.SetData(packet.data, packet.length);
        ReceiveStateUpdate(m_Scratch, packet.systemAddress);
        break;
    case kMsgClientInit:
        ReceiveClientInit(packet);
        break;
    case kMsgRemoveRPCs:
        ReceiveRemoveRPCsRequest(packet);
        break;
    case kMsgRequestClientInit:
    {
        // Uses a stream of its own: AcceptClient builds its reply in m_Scratch while it still
        // reads from the request. The first 8 bits are the identifier, and the unassigned address
        // marks the client as a direct one.
        BitStream request(packet.data, packet.length);
        request.IgnoreBits(8);
        AcceptClient(packet, netkit::kUnassignedSystemAddress, request);
        break;
    }
    case kMsgProxyRelayed:
    case kMsgProxyServerInit:
        HandleProxyMessage(packet, id);
        break;
    default:
        LogError(0, "Unhandled message %d from %s", int(id), from.c_str());
        break;
    }
}

// Connections ----------------------------------------------------------------

bool NetworkManager::SendToPlayer(const ConnectedPlayer& player, BitStream& message,
                                  netkit::PacketReliability reliability)
{
    if (!player.relayed)
        return m_Peer->Send(message, netkit::kHighPriority, reliability, 0, player.address);
    BitStream relay;
    relay.Write(uint8_t(kMsgProxyRelay));
    relay.Write(player.address);
    // Copies by bits and not by bytes, so a message ending within a byte keeps its exact length.
    relay.WriteBits(message.GetData(), message.GetNumberOfBitsUsed(), false);
    return m_Peer->Send(relay, netkit::kHighPriority, reliability, 0, m_ProxyAddress);
}

// The transport is connected, but the session is not: this asks the server for an initialization,
// and ReceiveClientInit completes the client. Connections that a server opened to the facilitator
// or proxy are handed on instead.
void NetworkManager::HandleConnectionAccepted(Packet& packet)
{
    if (packet.systemAddress == m_FacilitatorAddress || (IsServer() && packet.systemAddress == m_ProxyAddress))
    {
        HandleProxyMessage(packet, netkit::ID_CONNECTION_REQUEST_ACCEPTED);
        return;
    }
    // m_Scratch is shared by many of the manager's messages, so leftovers have to be dropped
    // before a new one is built.
    m_Scratch.Reset();
    SystemAddress target = packet.systemAddress;
    if (m_ProxyEnabled)
    {
        // The proxy is told which server to reach and, for a server that
        // has one, the password: the relayed client never connects to the
        // server itself, so the proxy is where it is checked. The password
        // is never logged (the line names the server only).
        LogInfo(0, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        m_Scratch.Write(uint8_t(kMsgProxyClientInit));
        m_Scratch.Write(kProtocolVersion);
        // Still the address of the real server here. ReceiveClientInit later replaces it with the
        // proxy's.
        m_Scratch.Write(m_ServerAddress);
        // The bit tells the reader whether a length and the password's bytes follow. Both writes
        // hang on the same test, and separating them would shift every field after them.
        m_Scratch.WriteBit(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            m_Scratch.Write(uint64_t(m_ServerPassword.size()));
            m_Scratch.WriteBytes(m_ServerPassword.data(), m_ServerPassword.size());
        }
        m_Scratch.WriteBit(m_NATEnabled);
        m_Scratch.Write(kProtocolVersion);
        target = m_ProxyAddress;
    }
    else
    {
        m_Scratch.Write(uint8_t(kMsgRequestClientInit));
        m_Scratch.Write(kProtocolVersion);
        // Remembered as the one sender from which ReceiveClientInit accepts an initialization.
        m_ServerAddress = packet.systemAddress;
    }
    if (!m_Peer->Send(m_Scratch, netkit::kHighPriority, netkit::kReliableOrdered, 0, target))
        LogError(0, "Failed to send client init to server.");
    // The password does not linger in the reused stream.
    m_Scratch.Reset();
    LogInfo(0, "Connected to %s\n", packet.systemAddress.ToString().c_str());
}

// A new connection does not make a player yet. On a server it is merely logged, and AcceptClient
// adds the player when its request arrives.
void NetworkManager::HandleNewIncoming(Packet& packet)
{
    // A connection coming in from the tester shows that this peer can be reached, so it is
    // recorded as a result and not treated as a client, whatever the role.
    if (packet.systemAddress == m_TesterAddress)
    {
        if (m_ConnectionTester)
        {
            m_ConnectionTester->ReachedFromTester();
            m_TesterStatus = 2;
        }
        return;
    }
    if (IsServer())
    {
        LogInfo(0, "New connection established (%s)", packet.systemAddress.ToString().c_str());
        return;
    }
    m_Peer->CloseConnection(packet.systemAddress, true);
    LogError(0, "New incoming connection but not a server.");
}

// Turns a connected peer into a player: it checks the request, enters the player in the table, and
// answers with the indices and view ID batches. An assigned relayedAddress means that the client
// sits behind the proxy, and packet.systemAddress is then the proxy.
void NetworkManager::AcceptClient(const Packet& packet, const SystemAddress& relayedAddress, BitStream& request)
{
    if (!IsServer())
    {
        LogError(0, "Client initialization request from %s ignored: this peer is not a server.",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    bool relayed = !relayedAddress.IsUnassigned();
    SystemAddress address = relayed ? relayedAddress : packet.systemAddress;
    // A relayed client's password went to the proxy with its request and
    // was checked there; relayed requests are taken only from the proxy
    // this server registered with.
    if (relayed && m_Players.size() >= size_t(std::max(m_ConnectionLimit, 0)))
    {
        // The kit bounds the direct connections; the proxy's are bounded here.
        LogError(0, "Proxied client %s refused: the server already has its %d players.", address.ToString().c_str(),
                 m_ConnectionLimit);
        return;
    }
    if (FindPlayer(address))
    {
        // A second request would add the same peer again, with new batches.
        LogError(0, "Client initialization request from %s ignored: the player is already connected.",
                 address.ToString().c_str());
        return;
    }
    // Player indices are not reused within a session: when player 1 leaves, the next client
    // becomes 2 if 1 was the last given out. The initIndex below is a slot that is handed out
    // again.
    int index = ++m_LastPlayerIndex;
    uint32_t version = 0;
    // If the request is too short, the version stays 0. It is used for the log line alone.
    request.Read(version);
    LogFull(0, "Network protocol version %d connected", int(version));

    ConnectedPlayer player;
    player.playerIndex = index;
    // Taken after the checks above, so a refused request occupies no slot. The call also tells the
    // existing views about the slot.
    player.initIndex = AcquireInitIndex();
    player.guid = packet.guid.ToString();
    player.address = address;
    player.relayed = relayed;
    m_Scratch.Reset();
    if (relayed)
    {
        LogInfo(0, "Registering new proxied client %s", address.ToString().c_str());
        // The same wrapping as in SendToPlayer, written ahead of the message so that both form one
        // stream. The reply below goes to packet.systemAddress, which is the proxy in this case.
        m_Scratch.Write(uint8_t(kMsgProxyRelay));
        m_Scratch.Write(address);
    }
    m_Players.push_back(player);

    int batchSize = m_ViewIDAllocator.GetBatchSize();
    // Rounds up to whole batches: a minimum of 100 with batches of 50 gives 99 / 50 + 1 = 2, and a
    // minimum of 101 gives 3. A batch size of 0 would divide by zero, so it gets one batch.
    uint32_t count = batchSize == 0 ? 1 : uint32_t(m_MinimumViewIDs - 1) / uint32_t(batchSize) + 1;
    // The order of these fields is the one ReceiveClientInit reads, with count followed by that
    // many 32-bit batches. Both ends must change together.
    m_Scratch.Write(uint8_t(kMsgClientInit));
    m_Scratch.Write(kProtocolVersion);
    m_Scratch.Write(int32_t(m_OwnPlayerIndex));
    m_Scratch.Write(int32_t(index));
    m_Scratch.Write(int32_t(batchSize));
    m_Scratch.Write(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Scratch.Write(int32_t(m_ViewIDAllocator.AllocateBatch(index)));
    LogFull(0, "Allocated %d batches of size %d for player %d", int(count), batchSize, index);
    if (m_Peer->Send(m_Scratch, netkit::kHighPriority, netkit::kReliableOrdered, 0, packet.systemAddress))
        LogInfo(0, "Sent initalization to player %d", index);
    else
        LogError(0, "Failed to send initialization message to new client");
    // Follows the initialization, which gives the client its player index and view IDs. Scripts
    // hear of the player last, when it is in the table and its first messages have been sent.
    SendBufferedRPCs(player);
    SendScriptMessage("OnPlayerConnected", index);
}

// The client's side of AcceptClient: takes over the player index and view ID batches, lists the
// server as a player and becomes a client. Until then this peer has no role.
void NetworkManager::ReceiveClientInit(Packet& packet)
{
    // Through a proxy the server's messages carry the proxy's address, so that is the sender to
    // expect.
    SystemAddress expected = m_ProxyEnabled ? m_ProxyAddress : m_ServerAddress;
    if (IsServer() || packet.systemAddress != expected)
    {
        LogError(0, "Client initialization from %s ignored: it is not the server this peer connected to.",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    if (IsClient())
    {
        // A second one would list the server twice and feed its batches again.
        LogError(0, "Client initialization from %s ignored: this peer already has its player index.",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    m_Scratch.SetData(packet.data, packet.length);
    m_Scratch.IgnoreBits(8);
    uint32_t ignored = 0, count = 0;
    int32_t serverIndex = 0, ownIndex = 0, batchSize = 0;
    // Everything is checked before any state changes. The count is widened to 64 bits because
    // count * 32 would wrap in 32 bits: 0x08000000 batches would come to 0 and pass. The bound
    // also means that the reads in the loop below cannot run out of data.
    if (!m_Scratch.Read(ignored) || !m_Scratch.Read(serverIndex) || !m_Scratch.Read(ownIndex) ||
        !m_Scratch.Read(batchSize) || !m_Scratch.Read(count) || batchSize < 0 ||
        uint64_t(count) * 32 > m_Scratch.GetNumberOfUnreadBits())
    {
        // Left open, the connection would keep this peer connected with no
        // role, and its next connect to that server would be refused as
        // already connected: it is closed, as a bad handshake is.
        m_Peer->CloseConnection(packet.systemAddress, true);
        m_ServerAddress = netkit::kUnassignedSystemAddress;
        LogError(0, "Malformed client initialization from %s: the connection was closed.",
                 packet.systemAddress.ToString().c_str());
        return;
    }
    // The allocator has to know the batch size and both indices before batches are fed to it.
    m_ViewIDAllocator.Initialize(batchSize, m_MinimumViewIDs, serverIndex, ownIndex);
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t batch = 0;
        m_Scratch.Read(batch);
        m_ViewIDAllocator.FeedBatch(batch);
    }
    m_OwnPlayerIndex = ownIndex;
    ConnectedPlayer server;
    server.playerIndex = serverIndex;
    server.initIndex = 0;
    // The address messages really come from, so the proxy's when there is one. FindPlayer can then
    // match incoming state updates to this entry.
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    m_Role = kRoleClient;
    m_SendGroups = 0xFFFFFFFFu;
    // From here on, SendStates and the sender check direct what is meant for the server to the
    // proxy.
    if (m_ProxyEnabled)
        m_ServerAddress = m_ProxyAddress;
    // Sent after the role, the own index and the table are in place, so handlers find a working
    // client.
    SendScriptMessage("OnConnectedToServer");
    LogInfo(0, "Set player ID to %d\n", ownIndex);
}

// Decides whether a state may be applied before the view sees it. The view must exist, the sender
// must be a known player with the view's group enabled, and the roles must fit: a client takes
// state from its server, a server from the view's owner.
void NetworkManager::ReceiveStateUpdate(BitStream& stream, const SystemAddress& sender)
{
    uint8_t id = 0;
    stream.Read(id);
    double timestamp = -1.0;
    // A stamped packet has the timestamp identifier, a 64-bit time in milliseconds, then the real
    // identifier. A time of 2500 becomes 2.5 seconds, and without a stamp the value stays -1.
    if (id == netkit::ID_TIMESTAMP)
    {
        uint64_t time = 0;
        if (stream.Read(time))
            timestamp = double(time) / 1000.0;
        stream.Read(id);
    }
    NetworkViewID viewID;
    if (!viewID.Read(stream))
    {
        LogError(0, "Received state update with a malformed view ID from %s", sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timeStamp = timestamp;
    info.sender = PlayerIndexForAddress(sender);
    info.viewID = viewID;
    NetworkView* view = FindNetworkView(viewID);
    // FindNetworkView has already logged the failed lookup; this line adds that a state update was
    // the cause.
    if (!view)
    {
        LogError(0, "Received state update for view id' %s' but the NetworkView doesn't exist",
                 viewID.ToString().c_str());
        return;
    }
    ConnectedPlayer* player = FindPlayer(sender);
    int group = view->GetGroup();
    // An unknown sender is dropped in the same way as a disabled group. This is logged at the
    // information level, as a disabled group is an ordinary setting and not an error.
    if (!player || group < 0 || group > 31 || !(player->receiveGroups & (1u << group)))
    {
        LogInfo(view->GetInstanceID(),
                "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                viewID.ToString().c_str(), group);
        return;
    }
    if (IsClient())
    {
        // The owner is the source of its view's state, and applying an echo would set it back to
        // an older one.
        if (view->GetOwnerAddress() == m_Peer->GetInternalID())
        {
            LogError(view->GetInstanceID(),
                     "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        SystemAddress server = m_ProxyEnabled ? m_ProxyAddress : m_ServerAddress;
        if (sender != server)
        {
            LogError(view->GetInstanceID(),
                     "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                     sender.ToString().c_str());
            return;
        }
    }
    else if (IsServer() && view->GetOwnerAddress() != sender)
    {
        // Only the owner's state counts; anyone else's would overwrite it.
        LogError(view->GetInstanceID(),
                 "State update for view '%s' was received from a player that does not own it. Packet was ignored. "
                 "Sender was %s",
                 viewID.ToString().c_str(), sender.ToString().c_str());
        return;
    }
    // The stream now stands just past the view ID, where the view's own data begins. The
    // identifier goes along so that the view can tell an initial state from an update.
    view->ReceiveState(stream, info, id);
}

// Hands out the lowest free slot, or adds one at the end. With slots 0 and 2 in use it gives 1;
// with 0 to 2 in use it adds 3. Each view is told of the slot, with false for a reused one and
// true for a new one. RemovePlayer frees slots.
int NetworkManager::AcquireInitIndex()
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
        if (!m_InitIndices[i])
        {
            m_InitIndices[i] = true;
            for (NetworkView* view : m_AllViews)
                view->NewPlayerIndex(int(i), false);
            return int(i);
        }
    int index = int(m_InitIndices.size());
    m_InitIndices.push_back(true);
    for (NetworkView* view : m_AllViews)
        view->NewPlayerIndex(index, true);
    return index;
}

// Sorts out whose connection ended. The service addresses are tested before the players, or a
// server would report the loss of its facilitator or proxy as that of an unknown client.
void NetworkManager::HandleDisconnection(Packet& packet, uint8_t id)
{
    const SystemAddress& address = packet.systemAddress;
    // A server's links to the master server and to an earlier facilitator may end without any
    // effect on its players.
    if ((address == m_MasterServerAddress || address == m_PreviousFacilitatorAddress) && IsServer())
        return;
    if (address == m_TesterAddress)
        return;
    if (address == m_FacilitatorAddress && IsServer())
    {
        // A server needs the facilitator for as long as it runs, so the connection is requested
        // again. Success here means that the attempt has begun.
        if (m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "", 0))
            LogInfo(0, "Connection lost to NAT facilitator, reconnecting.\n");
        else
            LogError(0, "Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        return;
    }
    if (address == m_ProxyAddress)
    {
        LogFull(0, "Lost connection to proxy server at %s", address.ToString().c_str());
        // Whatever went through the proxy is gone with it. A client has lost
        // its server: left a client, it would refuse the initialization of
        // its next connection. A server has lost its relayed players: left
        // listed, they would fill the limit and be refused on their return.
        if (IsClient())
            LoseServer(id);
        else if (IsServer())
            RemoveRelayedPlayers();
        return;
    }
    if (IsServer())
    {
        LogInfo(0, "A client has disconnected from this server. Player ID %d, IP %s", PlayerIndexForAddress(address),
                address.ToString().c_str());
        RemovePlayer(address);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    LoseServer(id);
}

// Tells the scripts first and erases afterwards, so a handler for OnPlayerDisconnected can still
// look up the player's address or GUID. The entry is marked as removed in the meantime.
void NetworkManager::RemovePlayer(const SystemAddress& address)
{
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const ConnectedPlayer& player) { return player.address == address; });
    if (found == m_Players.end())
    {
        LogError(0, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    found->removed = true;
    // Copied before the message, since the iterator may no longer be valid once handlers have run.
    int index = found->playerIndex;
    SendScriptMessage("OnPlayerDisconnected", index);
    // The handlers may have changed the table: find the entry again.
    found = std::find_if(m_Players.begin(), m_Players.end(),
                         [&](const ConnectedPlayer& player) { return player.address == address; });
    if (found == m_Players.end())
        return;
    // The slot becomes free for AcquireInitIndex. The bounds are tested because a handler may have
    // shut the session down, which empties the slots.
    if (found->initIndex >= 0 && size_t(found->initIndex) < m_InitIndices.size())
        m_InitIndices[size_t(found->initIndex)] = false;
    m_Players.erase(found);
}

// Collects the addresses first, because RemovePlayer erases entries and runs script handlers while
// it works.
void NetworkManager::RemoveRelayedPlayers()
{
    std::vector<SystemAddress> relayed;
    for (const ConnectedPlayer& player : m_Players)
        if (player.relayed)
            relayed.push_back(player.address);
    for (const SystemAddress& client : relayed)
    {
        LogInfo(0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                PlayerIndexForAddress(client), client.ToString().c_str());
        RemovePlayer(client);
    }
}

// Ends the client's session without closing the peer. The message goes out while the role and
// table still stand, and carries the packet identifier as the reason.
void NetworkManager::LoseServer(uint8_t id)
{
    SendScriptMessage("OnDisconnectedFromServer", id);
    m_Role = kRoleNone;
    m_Players.clear();
    // As on a shutdown: what the views sent to the lost server is no base
    // for the next one, which must get their initial state first.
    for (NetworkView* view : m_AllViews)
        view->ResetConnectionState();
}

// Ends any session and returns the session fields to their starting values, also for a peer that
// was never active. resetSecurity additionally drops the encryption and the incoming password,
// which InitializeServer and Disconnect keep.
void NetworkManager::ShutdownPeer(unsigned blockMs, bool resetSecurity)
{
    // Done while the peer still runs, ahead of the shutdown below.
    if (MasterServerInterface* master = GetMasterServer())
    {
        master->RemoveHostRegistration();
        master->DisconnectQueryPeer();
    }
    m_Peer->Shutdown(blockMs, 0, netkit::kLowPriority);
    // Sent before the role and players are cleared, so handlers can still see what ended. Without
    // a session there is nothing to report.
    if (m_Role == kRoleServer || m_Role == kRoleClient)
        SendScriptMessage("OnDisconnectedFromServer", 19);
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword("", 0);
    }
    m_Players.clear();
    m_Role = kRoleNone;
    m_MessageQueueRunning = true;
    m_SendGroups = 0;
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_ServerAddress = netkit::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    // -1 means that this peer has no player index, as 0 belongs to the server. Both allocators get
    // the same value below.
    m_OwnPlayerIndex = -1;
    m_LastPlayerIndex = 0;
    m_LastSendTime = -1.0f;
    m_InternalPingPending = false;
    m_InternalPingTargets.clear();
    m_InitIndices.clear();
    // The batch size is read back and passed in again, so the configured size outlives the session
    // while the IDs handed out do not.
    m_ServerIDs.Initialize(m_ViewIDAllocator.GetBatchSize(), m_MinimumViewIDs, 0, -1);
    m_ViewIDAllocator.Initialize(m_ViewIDAllocator.GetBatchSize(), m_MinimumViewIDs, 0, -1);
    // Forgets what each view had sent to the old players, so that the next session begins with
    // full initial states.
    for (NetworkView* view : m_AllViews)
        view->ResetConnectionState();
}

// Acts just when the application is really quitting. It goes further than ShutdownPeer and also
// resets the NAT, tester and proxy settings that otherwise carry over between sessions.
void NetworkManager::ShutdownHook()
{
    if (!NetworkQuitRequested())
        return;
    // Allows up to 100 milliseconds for the closing notifications to leave.
    ShutdownPeer(100, true);
    m_MinimumViewIDs = 100;
    // Detached while the flag is still set. Clearing it afterwards keeps the destructor from
    // detaching the plugin again.
    if (m_NATEnabled)
        m_Peer->DetachPlugin(&m_NATClient);
    m_NATEnabled = false;
    m_FacilitatorAddress = SystemAddress(0, kDefaultFacilitatorPort);
    m_TesterAddress = SystemAddress(0, kDefaultTesterPort);
    m_ConnectionTester.reset();
    m_TesterStatus = -1;
    m_ConnectionLimit = 0;
    StopPingThread();
    m_ProxyAddress = SystemAddress(0, kDefaultProxyPort);
    m_ProxyEnabled = false;
    m_ProxyPassword.clear();
}

// The player table ------------------------------------------------------------

ConnectedPlayer* NetworkManager::FindPlayer(const SystemAddress& address)
{
    for (ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

ConnectedPlayer* NetworkManager::FindPlayer(int playerIndex)
{
    for (ConnectedPlayer& player : m_Players)
        if (player.playerIndex == playerIndex)
            return &player;
    return nullptr;
}

// Gives -1 for an address that is not in the table, a value no player has.
int NetworkManager::PlayerIndexForAddress(const SystemAddress& address)
{
    ConnectedPlayer* player = FindPlayer(address);
    return player ? player->playerIndex : -1;
}

// Gives the unassigned address for an unknown index, so callers can test for it with IsUnassigned.
SystemAddress NetworkManager::AddressOfPlayer(int playerIndex)
{
    ConnectedPlayer* player = FindPlayer(playerIndex);
    return player ? player->address : netkit::kUnassignedSystemAddress;
}

// False for an unknown player or a group outside 0 to 31, without a log line.
bool NetworkManager::IsReceivingFrom(const SystemAddress& address, int group)
{
    ConnectedPlayer* player = FindPlayer(address);
    return player && group >= 0 && group <= 31 && (player->receiveGroups & (1u << group));
}

bool NetworkManager::IsSendingTo(const SystemAddress& address, int group)
{
    ConnectedPlayer* player = FindPlayer(address);
    if (!player)
    {
        LogInfo(0, "NetworkPlayer instance not found for address %s, probably not connected",
                address.ToString().c_str());
        return false;
    }
    // The range is tested before the shift, as in SetSendingGroup.
    return group >= 0 && group <= 31 && (player->sendGroups & (1u << group));
}

// On a server with the proxy enabled, the index -2 stands for the server as seen through the proxy
// and gives the proxy's address. Otherwise -2 is looked up like any index. An unknown player gives
// an empty string.
std::string NetworkManager::PlayerIPAddress(int playerIndex)
{
    if (playerIndex == -2 && IsServer() && m_ProxyEnabled)
        return m_ProxyAddress.ToString(false);
    ConnectedPlayer* player = FindPlayer(playerIndex);
    return player ? player->address.ToString(false) : std::string();
}

int NetworkManager::PlayerPort(int playerIndex)
{
    // Through the proxy the server is reached at the relay port, which differs from the port of
    // the proxy's own address. An unknown player gives 0.
    if (playerIndex == -2 && IsServer() && m_ProxyEnabled)
        return m_RelayPort;
    ConnectedPlayer* player = FindPlayer(playerIndex);
    return player ? player->address.port : 0;
}

// Follows the same rule for -2 as PlayerIPAddress. An unknown player gives the text "0" and not an
// empty string.
std::string NetworkManager::PlayerGUIDText(int playerIndex)
{
    if (playerIndex == -2 && IsServer() && m_ProxyEnabled)
        return m_Peer->GetGuidString(m_ProxyAddress);
    ConnectedPlayer* player = FindPlayer(playerIndex);
    return player ? player->guid : std::string("0");
}

std::string NetworkManager::ExternalIPAddress() const
{
    return m_Peer->GetExternalID().ToString(false);
}

int NetworkManager::ExternalPort() const
{
    return m_Peer->GetExternalID().port;
}

int NetworkManager::LocalPort() const
{
    // An idle peer has no bound port, and 0 says so.
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::LocalGUIDText() const
{
    return m_Peer->GetMyGUID().ToString();
}

// View lists ------------------------------------------------------------------

void NetworkManager::RemoveFromViewLists(NetworkView& view)
{
    m_SyncViews.remove(&view);
    m_UnsyncViews.remove(&view);
}

void NetworkManager::RemoveFromAllViews(NetworkView& view)
{
    m_AllViews.remove(&view);
}

// Removing first keeps a view in at most one of the two lists and at most once, so SendStates does
// not send it twice. Calling this again just moves it to the end.
void NetworkManager::AddSynchronizedView(NetworkView& view)
{
    RemoveFromViewLists(view);
    m_SyncViews.push_back(&view);
}

void NetworkManager::AddUnsynchronizedView(NetworkView& view)
{
    RemoveFromViewLists(view);
    m_UnsyncViews.push_back(&view);
}

// Removes before adding, so a repeated call leaves a single entry and the view gets each notice
// once.
void NetworkManager::AddView(NetworkView& view)
{
    m_AllViews.remove(&view);
    m_AllViews.push_back(&view);
}

// Searches the synchronized views, then the unsynchronized ones. A view that is merely in
// m_AllViews is not found. A miss logs an error and gives null, so this is not meant for silently
// testing whether an ID exists.
NetworkView* NetworkManager::FindNetworkView(const NetworkViewID& viewID)
{
    for (std::list<NetworkView*>* list : {&m_SyncViews, &m_UnsyncViews})
        for (NetworkView* view : *list)
            if (view->GetViewID() == viewID)
                return view;
    LogError(0, "View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
    return nullptr;
}

// Compares the owner the allocator names with this peer's index, so it depends on the allocator
// having been initialized for the current session.
bool NetworkManager::IsViewIDMine(const NetworkViewID& viewID) const
{
    return OwnerOfViewID(viewID) == m_OwnPlayerIndex;
}

int NetworkManager::OwnerOfViewID(const NetworkViewID& viewID) const
{
    return m_ViewIDAllocator.FindOwner(viewID);
}
