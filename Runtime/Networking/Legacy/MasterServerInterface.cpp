// Host registration, periodic updates, host-list queries and redirections.
#include "Runtime/Networking/Legacy/MasterServerInterface.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkUtility.h"
#include "platform/netkit/ReceivedDatabaseTable.h"

using netkit::BitStream;
using netkit::DatabaseCell;
using netkit::DatabaseCellUpdate;
using netkit::Packet;
using netkit::SystemAddress;

namespace
{

// The default master-server host; a setting replaces it.
constexpr const char* kDefaultMasterServerHost = "masterserver.kovex.invalid";

// The index of a name is the cell's identity throughout this code: RefreshCells fills cells by
// number, and the log line in SendHostRegistration reads cells 2, 3 and 4. A new column therefore
// needs kCellCount, both tables and RefreshCells changed together.
const char* const kCellNames[MasterServerInterface::kCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
// Parallel to kCellNames: entry i must agree with the member that RefreshCells sets in cell i,
// such as binary for cell 5 and text for cell 7.
const netkit::DatabaseCellType kCellTypes[MasterServerInterface::kCellCount] = {
    netkit::kCellNumeric, netkit::kCellText,   netkit::kCellNumeric, netkit::kCellNumeric,
    netkit::kCellNumeric, netkit::kCellBinary, netkit::kCellNumeric, netkit::kCellText};

// Compares all value members whatever the column's type. That works because RefreshCells builds
// its row from newly constructed cells, so the members a column doesn't use are equal on both
// sides.
bool SameCell(const DatabaseCell& a, const DatabaseCell& b)
{
    return a.isEmpty == b.isEmpty && a.numeric == b.numeric && a.text == b.text && a.binary == b.binary;
}

} // namespace

// The cast also turns a slot holding an object of another class into null, so callers have one
// case to check.
MasterServerInterface* GetMasterServerInterfacePtr()
{
    return dynamic_cast<MasterServerInterface*>(GetGlobalManager(kMasterServerInterface));
}

// Column names and types are written once here; afterwards RefreshCells replaces only the values.
MasterServerInterface::MasterServerInterface(MemLabel label) : GlobalGameManager(label)
{
    m_HostCells.resize(kCellCount);
    for (int i = 0; i < kCellCount; ++i)
    {
        m_HostCells[size_t(i)].columnName = kCellNames[i];
        m_HostCells[size_t(i)].type = kCellTypes[i];
    }
    // Starts the idle clock of FrameUpdate at construction, so the 20 seconds are not counted from
    // time zero.
    m_LastQueryTime = GetNetworkRealtime();
}

// Both database clients are members of this object while the peers they are attached to refer to
// them. They are detached here, because the manager's peer can live on after this object.
MasterServerInterface::~MasterServerInterface()
{
    if (m_QueryClientAttached)
        m_QueryPeer.DetachPlugin(&m_QueryClient);
    // The manager is looked up again and may be gone by now, in which case there is no peer left
    // to detach from.
    if (m_RegistrationClientAttached)
        if (NetworkManager* manager = GetManager())
            manager->GetPeer().DetachPlugin(&m_RegistrationClient);
}

void MasterServerInterface::CleanupBeforeDestroy()
{
    m_QueryPeer.Shutdown(0);
    GlobalGameManager::CleanupBeforeDestroy();
}

// A manager set explicitly wins over the global one. The result can be null, so public entry
// points test it before they use it.
NetworkManager* MasterServerInterface::GetManager() const
{
    return m_Manager ? m_Manager : GetNetworkManagerPtr();
}

bool MasterServerInterface::IsManagerServer() const
{
    NetworkManager* manager = GetManager();
    return manager && manager->IsServer();
}

// The value tells a script what happened. For OnMasterServerEvent, 0 to 2 are refused
// registrations, 3 a row identifier received and 4 a host list handled; for failed connections,
// negative values come from attempts that failed locally and positive ones from packets.
void MasterServerInterface::Broadcast(const char* message, int value)
{
    if (NetworkManager* manager = GetManager())
        manager->SendScriptMessage(message, value);
    else
        BroadcastNetworkMessage(message, value);
}

// The callers don't look at the result: they go on to Connect with m_MasterServerAddress and
// report a failure there.
bool MasterServerInterface::ResolveAddress()
{
    return ResolveServerAddressOnce(m_MasterServerAddress, kDefaultMasterServerHost,
                                    "Cannot resolve master server address, you must be connected to the internet "
                                    "before using it or set the address to something accessible to you.");
}

// Brings the session state back to the members' initial values, so that a later session starts
// without the old address, names, row or pending requests. The plugin attachment flags are left
// alone, since nothing is detached here.
void MasterServerInterface::ShutdownHook()
{
    m_QueryPeer.Shutdown(100);
    m_HostList.clear();
    // Host 0 with the default port is the member's initial value, so an address set by a caller or
    // by a redirection doesn't outlive the session.
    m_MasterServerAddress = SystemAddress(0, kDefaultPort);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegistration = m_PendingQuery = m_PendingHostUpdate = m_Registered = false;
    m_RowID = -1;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

// Sends the query at once when the query peer is connected. Otherwise it only marks the query as
// pending and starts a connection; HandlePacket calls this method again when the connection is
// accepted.
void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Stamped before the early returns, so even a request ignored because another is pending keeps
    // the query peer from being closed as idle.
    m_LastQueryTime = GetNetworkRealtime();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept because the answer comes later: ReadHostList writes it into each host, and the repeated
    // query after a connection or a redirection takes it from here.
    m_GameType = gameType;
    ResolveAddress();
    if (m_QueryPeer.IsActive() && m_QueryPeer.IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.QueryTable(m_GameType, "", m_Version, m_MasterServerAddress);
        return;
    }
    m_PendingQuery = true;
    ResolveAddress();
    if (!m_QueryPeer.IsActive() && !m_QueryPeer.Startup(1, 30, 0))
        Broadcast("OnFailedToConnectToMasterServer", -2);
    // The plugin stays attached between queries; the flag keeps a second query from attaching it
    // again.
    if (!m_QueryClientAttached)
    {
        m_QueryPeer.AttachPlugin(&m_QueryClient);
        m_QueryClientAttached = true;
    }
    if (!m_QueryPeer.Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, "", 0))
    {
        // No connection message will ever come for a connection that never
        // started: a query left pending would make every later query a no-op.
        m_PendingQuery = false;
        // A peer with no free connection slot is only logged, while any other failure to start is
        // also broadcast to scripts.
        if (m_QueryPeer.IsActive() && m_QueryPeer.NumberOfConnections() >= m_QueryPeer.GetMaximumNumberOfPeers())
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            Broadcast("OnFailedToConnectToMasterServer", -3);
        }
    }
}

// Tells the caller whether to send now, to wait or to give up. Registrations use the manager's
// peer, whose packets FrameUpdate doesn't receive; HandlePacket is public so that they can be
// handed in.
MasterServerInterface::ConnectionState MasterServerInterface::CheckConnection()
{
    NetworkManager* manager = GetManager();
    if (!manager)
        return kNotConnecting;
    ResolveAddress();
    netkit::RakPeerInterface& peer = manager->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress))
        return kConnected;
    ConnectionState state = kConnecting;
    if (!peer.Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, "", 0))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        Broadcast("OnFailedToConnectToMasterServer", -5);
        state = kNotConnecting;
    }
    char text[160];
    std::snprintf(text, sizeof(text), "Attempting to connect to master server at %s:%d",
                  m_MasterServerAddress.ToString(false).c_str(), int(m_MasterServerAddress.port));
    if (manager->DebugLevel() >= 1)
        LogString(text);
    return state;
}

// Validates and stores the host's description, then either sends the row or leaves the
// registration pending until HandlePacket sees the connection accepted and calls this again.
void MasterServerInterface::SendHostRegistration(const std::string& gameType, const std::string& gameName,
                                                 const std::string& comment)
{
    NetworkManager* manager = GetManager();
    // Calls less than two seconds after the last row sent are dropped without a message. With the
    // last one at 100.0, a call at 101.5 is ignored and one at 102.0 goes through.
    if (!manager || m_PendingRegistration || GetNetworkRealtime() - m_LastHostUpdateTime < 2.0)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        Broadcast("OnMasterServerEvent", 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        Broadcast("OnMasterServerEvent", 1);
        return;
    }
    // RefreshCells writes this port into the row, and ReadHostList discards rows whose port is 0,
    // so a host without a port could not be listed.
    if (manager->LocalPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        Broadcast("OnMasterServerEvent", 2);
        return;
    }
    // Stored before the connection is checked, because the resend after an accepted connection
    // reads them from these members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // Attached once to the manager's peer; RemoveHostRegistration clears the flag when it detaches
    // the plugin.
    if (!m_RegistrationClientAttached)
    {
        manager->GetPeer().AttachPlugin(&m_RegistrationClient);
        m_RegistrationClientAttached = true;
    }
    // Only an attempt under way ends in a connection message; a registration
    // left pending without one would make every later registration a no-op.
    ConnectionState connection = CheckConnection();
    if (connection != kConnected)
    {
        m_PendingRegistration = connection == kConnecting;
        return;
    }
    // The result is ignored on purpose of the call: a registration is sent even when no cell
    // changed, unlike an update.
    RefreshCells();
    m_LastHostUpdateTime = GetNetworkRealtime();
    // No row identifier is passed, even if one is known. The identifier for later updates and
    // removal arrives in message 200.
    m_RegistrationClient.UpdateRow(m_GameType, "", m_Version, 1, false, 0, m_HostCells, m_MasterServerAddress);
    if (manager->DebugLevel() >= 2)
    {
        std::string line = "Sent host registration to master server, registering a ";
        line += manager->IsNATEnabled() ? "" : "non-";
        // Cells 2, 3 and 4 are the connected players, the player limit and the password flag.
        line += "NAT assisted game as\n \"" + m_GameName + "\", " + std::to_string(int(m_HostCells[2].value.numeric)) +
                ", " + std::to_string(int(m_HostCells[3].value.numeric)) + ", " +
                (m_HostCells[4].value.numeric != 0 ? "password protected" : "not password protected") + ", \"" +
                m_Comment + "\"";
        LogString(line);
    }
    // Set on sending, not on the answer. From here on FrameUpdate sends periodic updates.
    m_Registered = true;
}

// Builds a complete row from the manager's current state, compares it with the last one and stores
// it if it differs; returns whether it did. The manager is used without a check, so callers must
// have found it non-null, as both do.
bool MasterServerInterface::RefreshCells()
{
    NetworkManager* manager = GetManager();
    char addresses[kMaxLocalIPv4Addresses * kLocalIPv4SlotBytes];
    int count = EnumerateLocalIPv4Addresses(addresses);
    if (count == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    std::vector<DatabaseCell> now(kCellCount);
    // All cells count as present, including a text cell that holds an empty string.
    for (DatabaseCell& cell : now)
        cell.isEmpty = false;
    // A server that is not dedicated has a player of its own, who is in neither the player list
    // nor the connection limit. With 3 clients and a limit of 8 the row says 4 of 9, and on a
    // dedicated server 3 of 8.
    int extra = m_DedicatedServer ? 0 : 1;
    now[0].numeric = manager->IsNATEnabled() ? 1 : 0;
    now[1].text = m_GameName;
    now[2].numeric = double(int(manager->GetPlayers().size()) + extra);
    now[3].numeric = double(manager->ConnectionLimit() + extra);
    now[4].numeric = manager->GetPeer().GetIncomingPassword().empty() ? 0 : 1;
    // Only the slots in use are copied, each of fixed size. ReadHostList cuts the cell up again by
    // the same slot size, so the two must change together.
    now[5].binary.assign(reinterpret_cast<uint8_t*>(addresses),
                         reinterpret_cast<uint8_t*>(addresses) + size_t(count) * kLocalIPv4SlotBytes);
    now[6].numeric = manager->LocalPort();
    now[7].text = m_Comment;
    // A row can count as unchanged only if its name, addresses and comment are all non-empty. A
    // host without a comment is thus sent again at each update.
    bool unchanged = !now[1].text.empty() && !now[5].binary.empty() && !now[7].text.empty();
    for (int i = 0; i < kCellCount && unchanged; ++i)
        unchanged = SameCell(now[size_t(i)], m_HostCells[size_t(i)].value);
    if (unchanged)
        return false;
    // Only values are replaced; the names and types set in the constructor stay.
    for (int i = 0; i < kCellCount; ++i)
        m_HostCells[size_t(i)].value = now[size_t(i)];
    return true;
}

// Sends the stored description again with fresh numbers. It serves the periodic update as well as
// the resend after a reconnection or a redirection, and has no two-second limit of its own.
void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* manager = GetManager();
    if (!manager)
        return;
    // The flag is cleared in HandlePacket when the connection is accepted, fails, is lost on a
    // server or is banned, or when a redirection arrives.
    if (m_PendingHostUpdate)
    {
        if (manager->DebugLevel() >= 1)
            LogString("Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    ConnectionState connection = CheckConnection();
    if (connection != kConnected)
    {
        // As for a registration: pending only while an attempt is under way.
        m_PendingHostUpdate = connection == kConnecting;
        return;
    }
    // An unchanged row leaves m_LastHostUpdateTime as it was, so once the interval has passed the
    // row is compared every frame. With a rate of 10 and the last row sent at 100, a player who
    // joins at 130 is reported on the next frame.
    if (!RefreshCells())
        return;
    m_LastHostUpdateTime = GetNetworkRealtime();
    // The flag says whether the identifier after it counts; at -1 no identifier has been received
    // and the flag is false.
    m_RegistrationClient.UpdateRow(m_GameType, "", m_Version, 1, m_RowID != -1, uint32_t(m_RowID), m_HostCells,
                                   m_MasterServerAddress);
    if (manager->DebugLevel() >= 1)
    {
        char text[128];
        if (m_RowID != -1)
            std::snprintf(text, sizeof(text), "Sent host update to master server with identifier %d", m_RowID);
        else
            std::snprintf(text, sizeof(text), "Sent new host update to master server");
        LogString(text);
    }
    m_Registered = true;
}

// Removes the row if that is possible and forgets the local description in every case, even
// without a manager.
void MasterServerInterface::RemoveHostRegistration()
{
    NetworkManager* manager = GetManager();
    if (manager)
    {
        // The row can be removed only over a live connection and with a known identifier. This has
        // to happen before the plugin that sends the request is detached below.
        if (manager->GetPeer().IsConnected(m_MasterServerAddress) && m_RowID != -1)
            m_RegistrationClient.RemoveRow(m_GameType, "", uint32_t(m_RowID), m_MasterServerAddress);
        if (manager->IsServer() && m_RegistrationClientAttached)
        {
            manager->GetPeer().DetachPlugin(&m_RegistrationClient);
            m_RegistrationClientAttached = false;
        }
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Clearing the flag with the detachment matters: the next QueryHostList then attaches the plugin
// again to the restarted peer.
void MasterServerInterface::DisconnectQueryPeer()
{
    m_QueryPeer.Shutdown(200);
    if (m_QueryClientAttached)
    {
        m_QueryPeer.DetachPlugin(&m_QueryClient);
        m_QueryClientAttached = false;
    }
}

// Does two separate jobs: it sends the periodic host update through the manager's peer, then
// closes the query peer or handles its packets.
void MasterServerInterface::FrameUpdate()
{
    double now = GetNetworkRealtime();
    // A rate of 0 or less switches periodic updates off, and names shorter than two characters are
    // not refreshed. With a rate of 10 and the last row sent at 50.0, the update is due after
    // 60.0, not at it.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastHostUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegistration)
        SendHostUpdate();
    if (!m_QueryPeer.IsActive())
        return;
    // A client that has made no query for 20 seconds gives up its connection; the next
    // QueryHostList starts the peer again.
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > 20.0)
    {
        m_QueryPeer.Shutdown(50);
        return;
    }
    // As many packets a frame as the manager takes; the rest wait.
    for (int taken = 0; taken < NetworkManager::kMaxPacketsPerFrame; ++taken)
    {
        Packet* packet = m_QueryPeer.Receive();
        if (!packet)
            break;
        HandlePacket(*packet);
        // Released only after handling, because the handlers read packet.data in place.
        m_QueryPeer.DeallocatePacket(packet);
        // Handling a packet can close this peer, as a redirection does, so its state is checked
        // before the next Receive.
        if (!m_QueryPeer.IsActive())
            break;
    }
}

// Decides by the first byte of the packet. It resumes requests that waited for a connection, ends
// them when the connection fails, and passes host lists and redirections to their own methods.
void MasterServerInterface::HandlePacket(Packet& packet)
{
    uint8_t id = packet.length ? packet.data[0] : 0;
    NetworkManager* manager = GetManager();
    int debug = manager ? manager->DebugLevel() : 0;
    char text[512];
    const std::string from = packet.systemAddress.ToString();
    switch (id)
    {
    case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
        if (debug >= 1)
        {
            std::snprintf(text, sizeof(text), "Connected to master server at %s", from.c_str());
            LogString(text);
        }
        // Each pending flag is cleared before its request is repeated, since the request methods
        // return at once while their flag is set. One accepted connection can resume several
        // requests.
        if (m_PendingRegistration)
        {
            m_PendingRegistration = false;
            // Copies are passed because the parameters are references and the method assigns to
            // these same members.
            SendHostRegistration(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery)
        {
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        if (m_PendingHostUpdate)
        {
            m_PendingHostUpdate = false;
            SendHostUpdate();
        }
        break;
    case netkit::ID_CONNECTION_ATTEMPT_FAILED:
        std::snprintf(text, sizeof(text), "Failed to connect to master server at %s", from.c_str());
        ErrorString(text);
        Broadcast("OnFailedToConnectToMasterServer", 15);
        // The query waiting for this connection is over too: left pending, it
        // would make every later query a no-op while the query peer lives.
        m_PendingRegistration = m_PendingHostUpdate = m_Registered = m_PendingQuery = false;
        break;
    case netkit::ID_ALREADY_CONNECTED:
        ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                    "abrupt disconnection.");
        Broadcast("OnFailedToConnectToMasterServer", 16);
        m_PendingQuery = false;
        break;
    case netkit::ID_DISCONNECTION_NOTIFICATION:
        if (debug >= 1)
            LogString("Disconnected from master server");
        Broadcast("OnDisconnectedFromMasterServer", 19);
        m_PendingQuery = false;
        break;
    case netkit::ID_CONNECTION_LOST:
        // A server reconnects by itself to keep its row, while scripts are told of the loss in the
        // other case.
        if (IsManagerServer())
        {
            if (debug >= 1)
                LogString("Lost connection to master server, reconnecting and resending host info");
            // A pending host update would make the call below return without reconnecting. The row
            // identifier is kept, so the resent update still names its row.
            m_PendingRegistration = m_PendingHostUpdate = m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            Broadcast("OnDisconnectedFromMasterServer", 20);
            m_PendingQuery = false;
        }
        break;
    case netkit::ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        Broadcast("OnFailedToConnectToMasterServer", 22);
        // A refused connection ends whatever waited for it, as a failed one does.
        m_PendingRegistration = m_PendingHostUpdate = m_Registered = m_PendingQuery = false;
        break;
    case netkit::ID_DATABASE_QUERY_REPLY:
        ReadHostList(packet);
        break;
    case netkit::ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        break;
    case netkit::ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        break;
    // The answer to a sent row: the message byte, then a 32-bit row identifier that later updates
    // and the removal use.
    case 200:
    {
        BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        uint32_t rowID = 0;
        if (!in.Read(rowID))
        {
            ErrorString("Malformed registration answer from the master server");
            break;
        }
        if (debug >= 1)
        {
            std::snprintf(text, sizeof(text), "Received identifier %u from master server", rowID);
            LogString(text);
        }
        Broadcast("OnMasterServerEvent", 3);
        m_RowID = int32_t(rowID);
        break;
    }
    case 201:
        HandleRedirect(packet);
        break;
    case 202:
    {
        BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        uint32_t length = 0;
        // An empty message is dropped without an error.
        if (!in.Read(length) || length < 1)
            break;
        // The length comes from the wire: it must fit what is left.
        if (uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
        {
            ErrorString("Malformed message from master server");
            break;
        }
        std::string message(length, '\0');
        in.ReadBytes(message.data(), length);
        // The log line is cut at 511 characters, however long the message is.
        std::snprintf(text, sizeof(text), "Message from master server: %s", message.c_str());
        LogString(text);
        break;
    }
    default:
        std::snprintf(text, sizeof(text), "Unknown message from master server (%s) %d", from.c_str(), int(id));
        ErrorString(text);
        break;
    }
}

// Replaces the host list with the rows of one reply. Event 4 is broadcast at the end in every
// case, so scripts also hear of an empty or unreadable reply, which leaves the list empty.
void MasterServerInterface::ReadHostList(Packet& packet)
{
    NetworkManager* manager = GetManager();
    if (manager && manager->DebugLevel() >= 1)
        LogString("Incoming host list query response from master server.");
    m_HostList.clear();
    BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    netkit::ReceivedDatabaseTable table;
    // One reply holds many rows: its errors are logged up to the frame's
    // bound, the rest counted in one line.
    int errors = 0;
    auto rowError = [&](const char* text)
    {
        if (++errors <= NetworkManager::kMaxErrorLinesPerFrame)
            ErrorString(text);
    };
    if (table.Read(in))
    {
        for (size_t row = 0; row < table.RowCount(); ++row)
        {
            auto present = [&](size_t column) { return !table.IsEmpty(row, column); };
            auto number = [&](size_t column) { return table.Numeric(row, column); };
            // The sender's cell i is read from column i + 4: the port, cell 6, is column 10.
            // Column 12 holds the host's GUID, which is not among the cells RefreshCells fills.
            std::string_view ip = table.Binary(row, 9);
            // Name, addresses, a non-zero port and the GUID are required. A row lacking one is
            // skipped and the rows after it are still read.
            if (!present(5) || !present(9) || ip.empty() || !present(10) || number(10) == 0 || !present(12))
            {
                rowError("Received malformed data in the host list from the master server\n");
                continue;
            }
            HostData host;
            host.useNat = int32_t(number(4));
            host.gameType = m_GameType;
            host.gameName = std::string(table.Text(row, 5));
            host.connectedPlayers = int32_t(number(6));
            host.playerLimit = int32_t(number(7));
            host.passwordProtected = number(8) != 0;
            host.port = int32_t(number(10));
            host.comment = std::string(table.Text(row, 11));
            host.guid = std::string(table.Text(row, 12));
            size_t size = ip.size();
            // An address cell that is not a whole number of slots is reported, but the host is
            // still listed, with no addresses.
            if (size % kLocalIPv4SlotBytes != 0)
            {
                // The size is printed as a floating-point number: pass one.
                char text[128];
                std::snprintf(text, sizeof(text), "Malformed data inside IP information packet. Size was %f",
                              double(size));
                rowError(text);
            }
            else
                for (size_t at = 0; at < size; at += kLocalIPv4SlotBytes)
                {
                    std::string_view slot = ip.substr(at, kLocalIPv4SlotBytes);
                    // The length is bounded by the slot, so an address filling it without a
                    // terminator is read correctly. An empty slot ends the list.
                    size_t length = strnlen(slot.data(), kLocalIPv4SlotBytes);
                    if (length == 0)
                        break;
                    host.IP.emplace_back(slot.data(), length);
                }
            m_HostList.push_back(host);
        }
    }
    if (errors > NetworkManager::kMaxErrorLinesPerFrame)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%d further errors in the host list from the master server were not logged.",
                      errors - NetworkManager::kMaxErrorLinesPerFrame);
        ErrorString(text);
    }
    Broadcast("OnMasterServerEvent", 4);
}

// Moves this client to another master server: a server sends its row there, anyone else repeats
// the host-list query. Both addresses must be readable before anything is changed.
void MasterServerInterface::HandleRedirect(Packet& packet)
{
    BitStream in(packet.data, packet.length);
    in.IgnoreBits(8);
    SystemAddress master, facilitator;
    if (!in.Read(master) || !in.Read(facilitator))
    {
        ErrorString("Malformed redirection from the master server");
        return;
    }
    NetworkManager* manager = GetManager();
    if (manager)
    {
        manager->ChangeFacilitator(facilitator);
        manager->SetMasterServerAddress(m_MasterServerAddress);
    }
    // Kept because the connection to the old server is closed after the member has been
    // overwritten.
    SystemAddress old = m_MasterServerAddress;
    m_MasterServerAddress = master;
    // With a host update still marked as pending, SendHostUpdate below would ignore the call.
    m_PendingRegistration = m_PendingHostUpdate = m_Registered = false;
    int debug = manager ? manager->DebugLevel() : 0;
    char text[256];
    if (IsManagerServer())
    {
        // IsManagerServer is true only with a manager, so the pointer needs no check here.
        manager->GetPeer().CloseConnection(old, true);
        if (debug >= 1)
        {
            std::snprintf(text, sizeof(text), "Redirecting master server host updates to %s",
                          master.ToString().c_str());
            LogString(text);
            std::snprintf(text, sizeof(text), "Changing facilitator location to %s", facilitator.ToString().c_str());
            LogString(text);
        }
        SendHostUpdate();
        return;
    }
    if (debug >= 1)
    {
        std::snprintf(text, sizeof(text), "Redirecting master server host list queries to %s",
                      master.ToString().c_str());
        LogString(text);
        std::snprintf(text, sizeof(text), "Changing facilitator location to %s", facilitator.ToString().c_str());
        LogString(text);
    }
    m_QueryPeer.Shutdown(200);
    if (m_QueryClientAttached)
    {
        m_QueryPeer.DetachPlugin(&m_QueryClient);
        m_QueryClientAttached = false;
    }
    // QueryHostList returns at once while a query is pending, so the flag must be down before the
    // repeat.
    m_PendingQuery = false;
    QueryHostList(std::string(m_GameType));
}
