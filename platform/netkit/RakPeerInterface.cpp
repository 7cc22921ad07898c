// The peer over ENet: connection bookkeeping, the handshake on channel 1
// with its deadline, the receive queue and the drop of forged kit events,
// named calls and unconnected pings (raw datagrams that ENet's intercept
// hook takes before its protocol sees them).
#include "platform/netkit/RakPeerInterface.h"

#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "platform/dispatch/DispatchClock.h"
#include "platform/netkit/HandshakeMessages.h"

namespace netkit {

namespace {

// ENet's disconnect data for a deliberate close; anything else is a loss.
constexpr enet_uint32 kDisconnectNotify = 1;
// Channel 0 carries what Send is given, channel 1 the handshake; HandleEvent tells them apart by
// this number.
constexpr uint8_t kControlChannel = 1;
// The hello gives the password's length in one byte. Connect and SetIncomingPassword cut at the
// same place, so an overlong password still matches itself.
constexpr size_t kMaxPasswordBytes = 255;
// Exclusive: HandleRPCPacket takes a name of at most 255 bytes.
constexpr size_t kMaxRPCNameBytes = 256;
// An unconnected ping or pong: these 8 bytes, then 'I' (ping) or 'O' (pong),
// the sender's 64-bit time and, in a ping, the "only when accepting" flag.
constexpr uint8_t kPingMagic[8] = {0xFF, 'K', 'I', 'T', 'P', 'I', 'N', 'G'};

// Events one pump takes from the transport at most.
constexpr size_t kPumpedEventsLimit = 4096;
// A released packet whose storage is at most this large is pooled up to
// kPumpedEventsLimit deep (at most 1 MiB of storage kept).
constexpr size_t kPooledSmallPacketBytes = 256;

// ENet's intercept hook is given only the host, so Pump leaves the peer it works for here. It is
// kept per thread, so peers pumped on different threads do not disturb each other.
thread_local RakPeerInterface* tl_PumpingPeer = nullptr;

// Handshake deadlines run on the clock seam, so that tests move them.
int64_t SeamMilliseconds() { return DispatchClock::nowNanoseconds() / 1000000; }

// The constructor and DomainNameToIP both come through here; call_once lets one of them initialize
// ENet while the others wait for it.
void InitializeENetOnce() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// Returning 0 lets ENet read the datagram, 1 means it was dealt with here. With no peer pumping,
// as when Shutdown waits for goodbyes on its own, ENet gets them all.
int ENET_CALLBACK InterceptCallback(ENetHost* host, ENetEvent*) {
    if (!tl_PumpingPeer) return 0;
    SystemAddress from(host->receivedAddress.host, host->receivedAddress.port);
    return tl_PumpingPeer->InterceptDatagram(from, host->receivedData, host->receivedDataLength);
}

// Both sides keep the IP in network order and the port in host order, so neither needs swapping.
SystemAddress FromENet(const ENetAddress& address) { return SystemAddress(address.host, address.port); }

ENetAddress ToENet(const SystemAddress& address) {
    ENetAddress result;
    result.host = address.binaryAddress;
    result.port = address.port;
    return result;
}

// With no flag ENet still numbers unreliable packets and drops one that arrives after a newer one;
// UNSEQUENCED gives up that order as well.
enet_uint32 PacketFlags(PacketReliability reliability) {
    switch (reliability) {
    case kUnreliable: return ENET_PACKET_FLAG_UNSEQUENCED;
    case kUnreliableSequenced: return 0;
    default:
        // ENet's reliable packets are also ordered: the reliable form
        // without order is delivered in order too.
        return ENET_PACKET_FLAG_RELIABLE;
    }
}

// Filled from the last byte backwards: 0x0102 gives six zero bytes, then 1 and 2.
void WriteBigEndian64(uint8_t* out, uint64_t value) {
    for (int i = 7; i >= 0; --i, value >>= 8) out[i] = uint8_t(value);
}

}  // namespace

std::string SystemAddress::ToString(bool withPort) const {
    char ip[INET_ADDRSTRLEN] = "0.0.0.0";
    in_addr in;
    in.s_addr = binaryAddress;
    inet_ntop(AF_INET, &in, ip, sizeof(ip));
    if (!withPort) return ip;
    return std::string(ip) + ":" + std::to_string(port);
}

SystemAddress SystemAddress::FromText(const char* dottedIP, uint16_t port) {
    in_addr in{};
    // inet_pton takes numeric addresses only; a host name must go through DomainNameToIP first.
    if (!dottedIP || inet_pton(AF_INET, dottedIP, &in) != 1) in.s_addr = 0;
    return SystemAddress(in.s_addr, port);
}

std::string NetGUID::ToString() const { return std::to_string(g); }

// One entry of m_Connections, which owns it, while the ENet peer's data points back at it. Clear
// that pointer before erasing an entry: ENet leaves it alone when it resets a peer, so a later
// event on the slot would reach a destroyed connection.
struct RakPeerInterface::Connection {
    enum State {
        kConnecting,   // outgoing, ENet has not connected yet
        kHandshaking,  // ENet connected, the kit's hello or answer is awaited
        kAccepted,
    };
    // Belongs to the ENet host, which uses the slot again once the peer is reset.
    ENetPeer* peer = nullptr;
    SystemAddress address;
    // Unassigned until the hello or the accept brings it.
    NetGUID guid;
    // An incoming connection gets its entry only after ENet has connected, so it starts at
    // kHandshaking.
    State state = kConnecting;
    bool outgoing = false;
    // Outgoing only: held until ENet connects, when the hello carries it.
    std::string password;
    SystemAddress seenAs;             // this peer's address as the other side sees it
    int64_t handshakeDeadlineMS = 0;  // an incoming hello must arrive before it
    bool forgeryReported = false;
};

RakPeerInterface::RakPeerInterface() {
    InitializeENetOnce();
    std::random_device device;
    // random_device may repeat its values on some platforms; the time and this object's address
    // still vary the seed.
    std::mt19937_64 generator((uint64_t(device()) << 32) ^ device() ^ uint64_t(GetTime()) ^ uint64_t(uintptr_t(this)));
    // The value with every bit set means unassigned, so it is drawn again.
    do m_GUID.g = generator();
    while (m_GUID.IsUnassigned());
}

// Shutdown comes first, as it deletes the packets still queued; the pool goes next. A packet the
// caller still holds is in neither list, so it must be given back before this. Plugins are not
// owned, only told and unlinked.
RakPeerInterface::~RakPeerInterface() {
    Shutdown(0);
    for (Packet* packet : m_FreePackets) delete packet;
    for (PluginInterface2* plugin : m_Plugins) {
        plugin->OnDetach();
        plugin->m_Peer = nullptr;
    }
}

// False when already started, for zero connections, for a bind address that is not numeric, or
// when ENet cannot make the host, for example because the port is taken.
bool RakPeerInterface::Startup(unsigned maxConnections, int, uint16_t port, const char* bindHost) {
    if (m_Host || maxConnections == 0) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindHost && *bindHost && enet_address_set_host_ip(&address, bindHost) != 0) return false;
    // One ENet peer more than the connections, so that a refusal (no free
    // slots) can still be said to the one asking, and room for the kit's
    // unfinished hellos and for ENet's unfinished connections, so that
    // neither ever takes an established player's.
    m_Host = enet_host_create(&address, maxConnections + 1 + kMaxHandshakes + HalfOpenPeers::kLimit, 2, 0, 0);
    if (!m_Host) return false;
    m_HalfOpen.Attach(m_Host);
    m_Host->intercept = InterceptCallback;
    // ENet refuses packets larger than this, and the next line bounds what one peer may have
    // waiting for delivery, so memory per peer stays limited.
    m_Host->maximumPacketSize = kMaxPacketBytes;
    m_Host->maximumWaitingData = 4 * kMaxPacketBytes;
    ENetAddress bound;
    // With port 0 the system picks one, so the real port is read back from the socket.
    if (enet_socket_get_address(m_Host->socket, &bound) != 0) bound = address;
    if (bound.host == ENET_HOST_ANY) bound.host = htonl(INADDR_LOOPBACK);
    m_BoundAddress = FromENet(bound);
    m_MaxConnections = maxConnections;
    // The incoming limit may have been set before the start, when there was no maximum to hold it
    // to.
    if (m_MaxIncoming > maxConnections) m_MaxIncoming = maxConnections;
    return true;
}

void RakPeerInterface::SetMaximumIncomingConnections(unsigned count) {
    // Before Startup the count is kept as given, and Startup cuts it down.
    m_MaxIncoming = m_Host && count > m_MaxConnections ? m_MaxConnections : count;
}

// Accepted connections are told of the close; unfinished ones are reset without a word. With
// blockMs 0 the goodbye is sent once and not waited for, otherwise the other sides get up to that
// long to confirm. Plugins, named calls, the password and the incoming limit stay for another
// Startup.
void RakPeerInterface::Shutdown(unsigned blockMs, uint8_t, PacketPriority) {
    if (!m_Host) return;
    // What was sent before goes out first: ENet drops a peer's queued
    // packets when it disconnects it.
    enet_host_flush(m_Host);
    for (auto& entry : m_Connections) {
        Connection& connection = *entry.second;
        connection.peer->data = nullptr;
        if (connection.state != Connection::kAccepted) enet_peer_reset(connection.peer);
        else if (blockMs > 0) enet_peer_disconnect_later(connection.peer, kDisconnectNotify);
        else enet_peer_disconnect(connection.peer, kDisconnectNotify);
    }
    enet_host_flush(m_Host);
    if (blockMs > 0 && !m_Connections.empty()) {
        uint64_t end = GetTime() + blockMs;
        ENetEvent event;
        size_t open = 0;
        // Peers that were reset give no event, so only the accepted ones are waited for.
        for (auto& entry : m_Connections) open += entry.second->state == Connection::kAccepted;
        while (open > 0 && GetTime() < end) {
            int result = enet_host_service(m_Host, &event, 5);
            if (result < 0) break;
            if (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) --open;
            else if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    m_Connections.clear();
    // m_HalfOpen keeps a bare pointer to the host and must let go before the host is destroyed.
    m_HalfOpen.Detach();
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    for (Packet* packet : m_Incoming) delete packet;
    m_Incoming.clear();
    m_MaxConnections = 0;
}

// True means that the attempt has begun or that the address already has a connection. The outcome
// comes later as a packet from the target: accepted, a refusal, or ID_CONNECTION_ATTEMPT_FAILED.
bool RakPeerInterface::Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                               unsigned attempts, unsigned intervalMs, uint32_t) {
    if (!m_Host || !host) return false;
    // A host name is looked up on the calling thread and may block it.
    std::string ip = DomainNameToIP(host);
    if (ip.empty()) return false;
    SystemAddress target = SystemAddress::FromText(ip.c_str(), port);
    // Any entry counts, even an unfinished or an incoming one: the map holds one connection per
    // address.
    if (FindConnection(target)) {
        QueueID(target, kUnassignedGUID, ID_ALREADY_CONNECTED);
        return true;
    }
    if (OutgoingOrAccepted() >= m_MaxConnections) return false;
    ENetAddress address = ToENet(target);
    // Two channels, to match the host: 0 for data and 1 for the handshake.
    ENetPeer* peer = enet_host_connect(m_Host, &address, 2, 0);
    if (!peer) return false;
    // ENet repeats the request by itself, so the attempts and the interval become one time to give
    // up after: 6 attempts of 500 ms make 3000 ms. A zero counts as 1.
    uint32_t total = std::max(1u, attempts) * std::max(1u, intervalMs);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, total, total);
    auto connection = std::make_unique<Connection>();
    connection->peer = peer;
    connection->address = target;
    connection->outgoing = true;
    if (password && passwordLength > 0)
        connection->password.assign(password, std::min<size_t>(size_t(passwordLength), kMaxPasswordBytes));
    // Must be set before the host is next serviced: without it HandleEvent would take this peer
    // for an incoming one, and HalfOpenPeers might reset it as half open.
    peer->data = connection.get();
    m_Connections[target] = std::move(connection);
    return true;
}

// Queues no packet for the caller: the entry is gone and the data cleared, so ENet's later
// disconnect event is ignored. Unknown addresses do nothing. An unfinished connection, or one
// closed without notify, is reset and the other side is left to time out.
void RakPeerInterface::CloseConnection(const SystemAddress& target, bool notify, uint8_t, PacketPriority) {
    auto found = m_Connections.find(target);
    if (found == m_Connections.end()) return;
    Connection& connection = *found->second;
    connection.peer->data = nullptr;
    if (notify && connection.state == Connection::kAccepted) {
        // After what is still queued for it.
        enet_peer_disconnect_later(connection.peer, kDisconnectNotify);
        enet_host_flush(m_Host);
    } else enet_peer_reset(connection.peer);
    m_Connections.erase(found);
}

bool RakPeerInterface::IsConnected(const SystemAddress& address) const {
    Connection* connection = FindConnection(address);
    return connection && connection->state == Connection::kAccepted;
}

unsigned RakPeerInterface::NumberOfConnections() const {
    unsigned count = 0;
    for (auto& entry : m_Connections) count += entry.second->state == Connection::kAccepted;
    return count;
}

std::vector<SystemAddress> RakPeerInterface::GetConnectionList() const {
    std::vector<SystemAddress> list;
    for (auto& entry : m_Connections)
        if (entry.second->state == Connection::kAccepted) list.push_back(entry.first);
    return list;
}

// Null or a length of 0 or less clears the password; then only a hello with an empty password
// matches.
void RakPeerInterface::SetIncomingPassword(const char* password, int length) {
    if (!password || length <= 0) m_IncomingPassword.clear();
    else m_IncomingPassword.assign(password, std::min<size_t>(size_t(length), kMaxPasswordBytes));
}

// For the unassigned address the time also becomes the one later connections get when accepted.
// Connections still waiting for ENet keep the limit Connect gave them.
void RakPeerInterface::SetTimeoutTime(uint32_t timeMS, const SystemAddress& target) {
    if (target.IsUnassigned()) m_TimeoutMS = timeMS;
    for (auto& entry : m_Connections)
        if ((target.IsUnassigned() || entry.first == target) && entry.second->state != Connection::kConnecting)
            enet_peer_timeout(entry.second->peer, ENET_PEER_TIMEOUT_LIMIT, timeMS, timeMS);
}

// The pointer is good only until the entry is erased, which handling an event or closing can do.
RakPeerInterface::Connection* RakPeerInterface::FindConnection(const SystemAddress& address) const {
    auto found = m_Connections.find(address);
    return found == m_Connections.end() ? nullptr : found->second.get();
}

// The three counts serve different limits. With 2 accepted incoming, 3 incoming in handshake and 1
// outgoing still connecting, this gives 2 (held against m_MaxIncoming), HandshakingIncoming 3
// (against kMaxHandshakes) and OutgoingOrAccepted 3 (against m_MaxConnections).
unsigned RakPeerInterface::AcceptedIncoming() const {
    unsigned count = 0;
    for (auto& entry : m_Connections) count += !entry.second->outgoing && entry.second->state == Connection::kAccepted;
    return count;
}

unsigned RakPeerInterface::HandshakingIncoming() const {
    unsigned count = 0;
    for (auto& entry : m_Connections) count += !entry.second->outgoing && entry.second->state != Connection::kAccepted;
    return count;
}

// Unfinished incoming ones are left out, so strangers in handshake cannot block a Connect.
unsigned RakPeerInterface::OutgoingOrAccepted() const {
    unsigned count = 0;
    for (auto& entry : m_Connections) count += entry.second->outgoing || entry.second->state == Connection::kAccepted;
    return count;
}

// Tells the other side once and frees the slot at once, without an ENet event. The connection is
// destroyed here, so the caller's reference is dead afterwards.
void RakPeerInterface::DropConnection(Connection& connection) {
    connection.peer->data = nullptr;
    enet_peer_disconnect_now(connection.peer, 0);
    m_Connections.erase(connection.address);
}

// Only incoming handshakes carry a deadline. The caller has not heard of them yet, so no packet is
// queued when one is dropped.
void RakPeerInterface::DropStaleHandshakes() {
    int64_t now = SeamMilliseconds();
    for (auto entry = m_Connections.begin(); entry != m_Connections.end();) {
        // Steps on before the drop, which erases the entry the iterator stood on.
        Connection& connection = *(entry++)->second;
        if (!connection.outgoing && connection.state != Connection::kAccepted && now >= connection.handshakeDeadlineMS)
            DropConnection(connection);
    }
}

// Every deadline is the arrival time plus the same kHandshakeTimeoutMS, so the earliest deadline
// marks the oldest handshake. False when each of them has something waiting to be read;
// HandleEvent then turns the newcomer away.
bool RakPeerInterface::DropOldestSilentHandshake() {
    // A hello ENet holds for the kit (it is taken at the next event) counts
    // as said: that connection is never the one pushed out.
    auto helloArrived = [](const ENetPeer& peer) {
        // Either the peer has packets ready to hand out, or reliable data has reached the control
        // channel. The connecting side chooses the channel count, so it is checked before channel
        // 1 is indexed.
        return !enet_list_empty(&peer.dispatchedCommands) ||
               (peer.channelCount > kControlChannel &&
                !enet_list_empty(&peer.channels[kControlChannel].incomingReliableCommands));
    };
    Connection* oldest = nullptr;
    for (auto& entry : m_Connections) {
        Connection& connection = *entry.second;
        if (!connection.outgoing && connection.state != Connection::kAccepted && !helloArrived(*connection.peer) &&
            (!oldest || connection.handshakeDeadlineMS < oldest->handshakeDeadlineMS))
            oldest = &connection;
    }
    if (oldest) DropConnection(*oldest);
    return oldest != nullptr;
}

// Looks behind a timestamp too: 27, eight time bytes and then 19 is judged as 19, a disconnection
// notice. Each forged packet is counted, but the warning comes once per connection.
bool RakPeerInterface::IsForged(Connection& connection, const uint8_t* data, size_t length) {
    uint8_t id = DispatchIdentifier(data, length);
    if (!IsKitEventIdentifier(id)) return false;
    ++m_ForgedPackets;
    if (!connection.forgeryReported) {
        // Set even with no handler in place, so one installed later hears nothing more about this
        // connection.
        connection.forgeryReported = true;
        if (m_WarningHandler)
            m_WarningHandler("A packet from " + connection.address.ToString() + " began with the identifier " +
                             std::to_string(id) +
                             ", which only the kit itself produces; it was dropped, and so are any further ones "
                             "from this connection.");
    }
    return true;
}

bool RakPeerInterface::SendTo(Connection& connection, const uint8_t* data, size_t length,
                              PacketReliability reliability) {
    // ENet copies the bytes, so the caller's buffer is free again on return. True means queued for
    // sending, not delivered.
    ENetPacket* packet = enet_packet_create(data, length, PacketFlags(reliability));
    if (!packet) return false;
    // ENet takes the packet over only when the send succeeds; after a failure it must be destroyed
    // here.
    if (enet_peer_send(connection.peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Sends whole bytes, and the receiver's bitSize is the length times 8. A message that needs its
// exact bit count must carry it, as BuildRPCPacket does.
bool RakPeerInterface::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability,
                            uint8_t channel, const SystemAddress& target, bool broadcast) {
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, target, broadcast);
}

// Priority and channel are accepted but have no effect: everything goes out on ENet's channel 0.
// In a broadcast the target is the one left out, and the unassigned address leaves out nobody.
bool RakPeerInterface::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability, uint8_t,
                            const SystemAddress& target, bool broadcast) {
    if (!m_Host || !data || length == 0) return false;
    if (!broadcast) {
        Connection* connection = FindConnection(target);
        if (!connection || connection->state != Connection::kAccepted) return false;
        return SendTo(*connection, data, length, reliability);
    }
    // True when at least one send worked. The send stands before the "or", so an earlier success
    // does not skip the peers after it.
    bool any = false;
    for (auto& entry : m_Connections)
        if (entry.first != target && entry.second->state == Connection::kAccepted)
            any = SendTo(*entry.second, data, length, reliability) || any;
    return any;
}

// Unlike Send it does not ask for an accepted connection, since these messages are what gets one
// accepted.
void RakPeerInterface::SendControl(Connection& connection, const BitStream& stream) {
    ENetPacket* packet = enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(connection.peer, kControlChannel, packet) != 0) enet_packet_destroy(packet);
}

// Copies the bytes, so the source may be destroyed right after. A pooled packet still holds its
// last contents, so every field is set again, and data only after the assign that may move the
// storage.
void RakPeerInterface::Queue(const SystemAddress& from, const NetGUID& guid, const uint8_t* data, size_t length) {
    Packet* packet;
    if (m_FreePackets.empty()) packet = new Packet;
    else {
        packet = m_FreePackets.back();
        m_FreePackets.pop_back();
    }
    packet->systemAddress = from;
    packet->guid = guid;
    packet->storage.assign(data, data + length);
    packet->data = packet->storage.data();
    packet->length = uint32_t(length);
    packet->bitSize = uint32_t(length * 8);
    m_Incoming.push_back(packet);
}

void RakPeerInterface::QueueID(const SystemAddress& from, const NetGUID& guid, uint8_t id) {
    Queue(from, guid, &id, 1);
}

// Takes the handshake's messages for both sides. A broken message, or one out of turn such as a
// second hello after acceptance, is ignored. A refusal erases the connection, so callers must not
// touch it after this returns.
void RakPeerInterface::HandleControl(Connection& connection, const uint8_t* data, size_t length) {
    HandshakeMessage message;
    if (!ReadHandshakeMessage(data, length, message) || connection.state != Connection::kHandshaking) return;
    if (message.kind == kHandshakeHello && !connection.outgoing) {
        HandshakeMessage answer;
        // Room is checked before the password: a full server answers "no free connections" even to
        // a wrong password.
        if (m_MaxIncoming == 0 || AcceptedIncoming() >= m_MaxIncoming) answer.refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
        else if (message.password != m_IncomingPassword) answer.refusal = ID_INVALID_PASSWORD;
        BitStream out;
        if (answer.refusal) {
            answer.kind = kHandshakeRefuse;
            WriteHandshakeMessage(out, answer);
            SendControl(connection, out);
            // Besides silencing later events, the null marks the peer as let go, so HalfOpenPeers
            // may give its slot to a new request when the table is full.
            connection.peer->data = nullptr;
            // A refused peer that never answers is let go as soon as one
            // that never finishes ENet's handshake, not at ENet's default.
            enet_peer_timeout(connection.peer, ENET_PEER_TIMEOUT_LIMIT, HalfOpenPeers::kTimeoutMS,
                              HalfOpenPeers::kTimeoutMS);
            // The later form waits until the queued refusal has gone out; an immediate disconnect
            // would throw it away.
            enet_peer_disconnect_later(connection.peer, 0);
            m_Connections.erase(connection.address);
            return;
        }
        connection.guid.g = message.guid;
        connection.state = Connection::kAccepted;
        answer.kind = kHandshakeAccept;
        answer.guid = m_GUID.g;
        // The address its datagrams come from, which behind a NAT is the outside one. The other
        // side returns it from GetExternalID.
        answer.seenAs = connection.address;
        WriteHandshakeMessage(out, answer);
        SendControl(connection, out);
        // Acceptance ends the handshake deadline; from here ENet's own timeout, set to the kit's
        // time, finds a lost peer.
        enet_peer_timeout(connection.peer, ENET_PEER_TIMEOUT_LIMIT, m_TimeoutMS, m_TimeoutMS);
        QueueID(connection.address, connection.guid, ID_NEW_INCOMING_CONNECTION);
    } else if (message.kind == kHandshakeAccept && connection.outgoing) {
        connection.guid.g = message.guid;
        connection.seenAs = message.seenAs;
        connection.state = Connection::kAccepted;
        enet_peer_timeout(connection.peer, ENET_PEER_TIMEOUT_LIMIT, m_TimeoutMS, m_TimeoutMS);
        QueueID(connection.address, connection.guid, ID_CONNECTION_REQUEST_ACCEPTED);
    } else if (message.kind == kHandshakeRefuse && connection.outgoing) {
        uint8_t code = message.refusal;
        // Only these refusals are passed on. Any other code, 0 included, becomes a plain failure,
        // so a refusal can never read as another event such as an accepted connection.
        if (code != ID_NO_FREE_INCOMING_CONNECTIONS && code != ID_INVALID_PASSWORD && code != ID_CONNECTION_BANNED)
            code = ID_CONNECTION_ATTEMPT_FAILED;
        // Copied, because the erase below destroys the connection and the address is still needed
        // for the packet.
        SystemAddress address = connection.address;
        // A graceful close, so that no half-closed peer is left on either
        // side to meet the next attempt from this address.
        connection.peer->data = nullptr;
        enet_peer_disconnect(connection.peer, 0);
        m_Connections.erase(address);
        QueueID(address, kUnassignedGUID, code);
    }
}

// Takes one ENet event. The peer's data tells whose it is: a connection the kit keeps, or null for
// a newcomer or a peer already let go.
void RakPeerInterface::HandleEvent(void* rawEvent) {
    ENetEvent& event = *static_cast<ENetEvent*>(rawEvent);
    Connection* connection = event.peer ? static_cast<Connection*>(event.peer->data) : nullptr;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (connection && connection->outgoing) {
            // ENet being connected is not yet a success for the caller; that is reported when the
            // accept arrives.
            connection->state = Connection::kHandshaking;
            HandshakeMessage message;
            message.kind = kHandshakeHello;
            message.guid = m_GUID.g;
            message.password = connection->password;
            BitStream hello;
            WriteHandshakeMessage(hello, message);
            SendControl(*connection, hello);
        } else if (!connection) {
            SystemAddress address = FromENet(event.peer->address);
            // Happens, for example, when this side is already connecting to that address. The
            // entry in place wins and the newcomer is reset.
            if (m_Connections.count(address)) {
                enet_peer_reset(event.peer);
                break;
            }
            // The newest handshake pushes out the oldest silent one: silent
            // peers cannot hold every slot, nor displace a hello.
            if (HandshakingIncoming() >= kMaxHandshakes && !DropOldestSilentHandshake()) {
                enet_peer_reset(event.peer);
                break;
            }
            auto incoming = std::make_unique<Connection>();
            incoming->peer = event.peer;
            incoming->address = address;
            incoming->state = Connection::kHandshaking;
            incoming->handshakeDeadlineMS = SeamMilliseconds() + kHandshakeTimeoutMS;
            // Links the entry to its peer while the unique_ptr is still held here; the move below
            // leaves the address of the object unchanged.
            event.peer->data = incoming.get();
            m_Connections[address] = std::move(incoming);
        }
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        // Data from a peer already let go is dropped, and so is data on channel 0 before the
        // connection is accepted.
        if (connection) {
            if (event.channelID == kControlChannel)
                HandleControl(*connection, event.packet->data, event.packet->dataLength);
            else if (connection->state == Connection::kAccepted && event.packet->dataLength > 0 &&
                     !IsForged(*connection, event.packet->data, event.packet->dataLength))
                Queue(connection->address, connection->guid, event.packet->data, event.packet->dataLength);
        }
        // The event hands the packet over, so it is destroyed on every path; Queue has made its
        // own copy.
        enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (connection) {
            // Address and GUID are copied before the erase destroys them.
            SystemAddress address = connection->address;
            NetGUID guid = connection->guid;
            // Stays 0 for an incoming connection that was never accepted: the caller was not told
            // of it, so its end is not reported either.
            uint8_t id = 0;
            if (connection->state == Connection::kAccepted)
                id = event.data == kDisconnectNotify ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST;
            else if (connection->outgoing) id = ID_CONNECTION_ATTEMPT_FAILED;
            event.peer->data = nullptr;
            m_Connections.erase(address);
            if (id) QueueID(address, guid, id);
        }
        break;
    case ENET_EVENT_TYPE_NONE: break;
    }
}

// Clears out stale handshakes and half-open peers first, so their slots are free for the requests
// read in the loop.
void RakPeerInterface::Pump() {
    if (!m_Host) return;
    DropStaleHandshakes();
    m_HalfOpen.ReclaimExpired(SeamMilliseconds());
    // Put back at the end instead of cleared, so a pump of another peer started from a callback
    // leaves the outer one in place.
    RakPeerInterface* previous = tl_PumpingPeer;
    tl_PumpingPeer = this;
    ENetEvent event;
    // Bounded, so that a flood cannot hold the caller in here.
    for (size_t i = 0; i < kPumpedEventsLimit && m_Host; ++i) {
        // The timeout of 0 means it never waits. A result of 0 says nothing is left and a negative
        // one is an error; both end the pump.
        int result = enet_host_service(m_Host, &event, 0);
        if (result <= 0) break;
        HandleEvent(&event);
    }
    tl_PumpingPeer = previous;
}

// Returns the next packet for the caller, or null. Plugins see each packet first, in the order
// attached, and the first to keep it ends its way; call packets are run here when dispatchRPC is
// set. What is already queued is used up before the transport is read.
Packet* RakPeerInterface::ReceiveInternal(bool dispatchRPC) {
    for (PluginInterface2* plugin : m_Plugins) plugin->Update();
    // The transport is driven once per call at most: packets a plugin keeps
    // or calls run here cannot make one call take a flood in whole.
    bool pumped = false;
    for (;;) {
        if (m_Incoming.empty() && !pumped) {
            Pump();
            pumped = true;
        }
        if (m_Incoming.empty()) return nullptr;
        Packet* packet = m_Incoming.front();
        m_Incoming.pop_front();
        bool kept = false;
        // An index and a fresh size each round, as OnReceive may attach or detach plugins.
        for (size_t i = 0; i < m_Plugins.size() && !kept; ++i)
            kept = m_Plugins[i]->OnReceive(*packet) == kPluginStopAndKeep;
        if (kept) {
            DeallocatePacket(packet);
            continue;
        }
        if (dispatchRPC && packet->length > 0 && packet->data[0] == ID_RPC) {
            // The returned error text is not used: a call that is malformed or unknown is dropped
            // and the loop goes on.
            HandleRPCPacket(packet->data, packet->length, packet->systemAddress);
            DeallocatePacket(packet);
            continue;
        }
        return packet;
    }
}

Packet* RakPeerInterface::Receive() { return ReceiveInternal(true); }

// Leaves call packets to the caller, who can run them with HandleRPCPacket.
Packet* RakPeerInterface::ReceiveIgnoreRPC() { return ReceiveInternal(false); }

void RakPeerInterface::DeallocatePacket(Packet* packet) {
    if (!packet) return;
    // Released packets are kept for the next ones, with their storage: as
    // many small ones as one pump can queue, so that a burst of calls reuses
    // them instead of allocating two blocks each, and a few larger ones.
    const size_t capacity = packet->storage.capacity();
    // Small storage is kept while the pool holds fewer than 4096 packets. Storage of 257 to 4096
    // bytes is kept only while the whole pool, small ones included, is under 64; anything larger
    // is freed.
    const bool keep = capacity <= kPooledSmallPacketBytes ? m_FreePackets.size() < kPumpedEventsLimit
                                                          : capacity <= 4096 && m_FreePackets.size() < 64;
    if (keep) m_FreePackets.push_back(packet);
    else delete packet;
}

void RakPeerInterface::RegisterAsRemoteProcedureCall(const char* name, RPCHandler handler) {
    // A name registered again gets the new handler.
    if (name && *name) m_RPCs[name] = std::move(handler);
}

void RakPeerInterface::UnregisterAsRemoteProcedureCall(const char* name) {
    if (name) m_RPCs.erase(name);
}

void RakPeerInterface::BuildRPCPacket(BitStream& out, const char* name, const BitStream* payload,
                                      const uint64_t* timestamp) {
    // 11, the name, a flags byte (1: a time follows), the time, the
    // payload's bit count, then the payload: every field on whole bytes.
    out.Write(uint8_t(ID_RPC));
    // Counting a call "Hi" with 12 payload bits and no time: 1 byte for the identifier, 2 + 2 for
    // the name, 1 for the flags, 4 for the bit count and 2 for the payload, 12 bytes in all.
    out.EncodeString(name, kMaxRPCNameBytes);
    out.Write(uint8_t(timestamp != nullptr ? 1 : 0));
    if (timestamp) out.Write(*timestamp);
    uint32_t bits = payload ? uint32_t(payload->GetNumberOfBitsUsed()) : 0;
    out.Write(bits);
    if (payload && bits) out.WriteBits(payload->GetData(), bits, false);
}

bool RakPeerInterface::RPC(const char* name, const BitStream* payload, PacketPriority priority,
                           PacketReliability reliability, uint8_t channel, const SystemAddress& target, bool broadcast,
                           const uint64_t* timestamp) {
    if (!m_Host || !name || !*name) return false;
    // The stream is reused from call to call; without the reset the previous call would go out in
    // front of this one.
    m_RPCScratch.Reset();
    BuildRPCPacket(m_RPCScratch, name, payload, timestamp);
    return Send(m_RPCScratch, priority, reliability, channel, target, broadcast);
}

bool RakPeerInterface::RPCThroughRelay(const char* name, const BitStream* payload, PacketPriority priority,
                                       PacketReliability reliability, uint8_t channel, const SystemAddress& relay,
                                       const SystemAddress& finalTarget, const uint64_t* timestamp) {
    if (!m_Host || !name || !*name) return false;
    BitStream call;
    // The relay's packet holds the final target and then a complete call, identifier included,
    // built just as RPC builds it.
    BuildRPCPacket(call, name, payload, timestamp);
    BitStream out;
    out.Write(uint8_t(134));
    out.Write(finalTarget);
    out.WriteBits(call.GetData(), call.GetNumberOfBitsUsed(), false);
    return Send(out, priority, reliability, channel, relay, false);
}

// Null when the handler ran, otherwise an error text. The text for an unregistered name lives in
// m_RPCError, so it lasts only until the next such error.
const char* RakPeerInterface::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender) {
    // Read in place: 11, the name's 16-bit length and bytes, the flags, the
    // time when flagged, the 32-bit bit count, the payload.
    size_t at = 0;
    // Testing the position first keeps the subtraction from wrapping below zero.
    auto has = [&](size_t bytes) { return at <= length && length - at >= bytes; };
    if (!data || !has(3) || data[0] != ID_RPC) return "Malformed RPC packet";
    size_t nameLength = size_t(data[1]) << 8 | data[2];
    at = 3;
    // The 1 is the flags byte after the name. Length bytes 1 and 2 mean 258 and are refused here,
    // before the name is touched.
    if (nameLength >= kMaxRPCNameBytes || !has(nameLength + 1)) return "Malformed RPC packet";
    std::string_view name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    bool hasTime = (data[at++] & 1) != 0;
    uint64_t time = 0;
    if (hasTime) {
        if (!has(8)) return "Malformed RPC packet";
        for (int i = 0; i < 8; ++i) time = time << 8 | data[at++];
    }
    if (!has(4)) return "Malformed RPC packet";
    uint32_t bits =
        uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    at += 4;
    // A payload of 12 bits needs 2 bytes: 16 bits left pass, 8 do not. Bits left over are allowed,
    // since the last byte may be only partly used.
    if (uint64_t(length - at) * 8 < bits) return "RPC packet shorter than its payload";
    auto found = m_RPCs.find(name);
    if (found == m_RPCs.end()) {
        m_RPCError = "RPC function '" + std::string(name) + "' is not registered";
        return m_RPCError.c_str();
    }
    RPCParameters parameters;
    // Points into the packet itself, so a handler must copy what it wants to keep.
    parameters.input = data + at;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    // 0 also stands for a call sent without a time.
    parameters.remoteTimestamp = hasTime ? time : 0;
    parameters.functionName = found->first.c_str();
    parameters.recipient = this;
    // A handler may register further names; keep the one running alive.
    RPCHandler handler = found->second;
    handler(parameters);
    return nullptr;
}

// Needs no connection: the datagram goes straight out on the host's socket, 8 + 1 + 8 + 1 = 18
// bytes. True only says it was sent; the answer arrives as an ID_PONG packet.
bool RakPeerInterface::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections) {
    if (!m_Host || !host) return false;
    std::string ip = DomainNameToIP(host);
    if (ip.empty()) return false;
    uint8_t datagram[18];
    std::memcpy(datagram, kPingMagic, 8);
    datagram[8] = 'I';
    WriteBigEndian64(datagram + 9, GetTime());
    datagram[17] = onlyReplyOnAcceptingConnections ? 1 : 0;
    ENetAddress address = ToENet(SystemAddress::FromText(ip.c_str(), port));
    ENetBuffer buffer;
    buffer.data = datagram;
    buffer.dataLength = sizeof(datagram);
    return enet_socket_send(m_Host->socket, &address, &buffer, 1) == int(sizeof(datagram));
}

int RakPeerInterface::InterceptDatagram(const SystemAddress& from, const uint8_t* data, size_t length) {
    // Must run before ENet reads the datagram, as that is when a request takes a slot. Requests
    // are not pings, so they then fall through to ENet with 0.
    m_HalfOpen.BeforeDatagram(data, length, from.binaryAddress, from.port, SeamMilliseconds());
    // 17 bytes is a whole pong: 8 magic, 1 kind, 8 time. A ping has the flag after that.
    if (length < 17 || std::memcmp(data, kPingMagic, 8) != 0) return 0;
    if (data[8] == 'I' && length >= 18) {
        bool onlyWhenAccepting = data[17] != 0;
        // No answer is the answer: a server without room stays silent, and the ping is still kept
        // from ENet.
        if (onlyWhenAccepting && (m_MaxIncoming == 0 || AcceptedIncoming() >= m_MaxIncoming)) return 1;
        uint8_t reply[17];
        std::memcpy(reply, kPingMagic, 8);
        reply[8] = 'O';
        // The asker's time goes back untouched, so it can subtract it from its own clock and the
        // two clocks need not agree.
        std::memcpy(reply + 9, data + 9, 8);
        ENetAddress address = ToENet(from);
        ENetBuffer buffer;
        buffer.data = reply;
        buffer.dataLength = sizeof(reply);
        enet_socket_send(m_Host->socket, &address, &buffer, 1);
    } else if (data[8] == 'O') {
        uint8_t pong[9];
        pong[0] = ID_PONG;
        std::memcpy(pong + 1, data + 9, 8);
        Queue(from, kUnassignedGUID, pong, sizeof(pong));
    }
    // Whatever begins with the magic ends here, even when its kind is unknown.
    return 1;
}

SystemAddress RakPeerInterface::GetInternalID() const { return m_Host ? m_BoundAddress : kUnassignedSystemAddress; }

// Only outgoing connections learn how the other side sees this peer, from its accept. With none
// that fits, the bound address is given instead.
SystemAddress RakPeerInterface::GetExternalID(const SystemAddress& target) const {
    for (auto& entry : m_Connections) {
        const Connection& connection = *entry.second;
        if (connection.state == Connection::kAccepted && connection.outgoing &&
            (target.IsUnassigned() || entry.first == target))
            return connection.seenAs;
    }
    return GetInternalID();
}

// The unassigned address asks for this peer's own GUID. An unknown address, or one still in
// handshake, gives the unassigned GUID.
NetGUID RakPeerInterface::GetGuidFromSystemAddress(const SystemAddress& address) const {
    if (address.IsUnassigned()) return m_GUID;
    Connection* connection = FindConnection(address);
    return connection ? connection->guid : kUnassignedGUID;
}

std::string RakPeerInterface::GetGuidString(const SystemAddress& address) const {
    return GetGuidFromSystemAddress(address).ToString();
}

SystemAddress RakPeerInterface::GetSystemAddressFromGuid(const NetGUID& guid) const {
    for (auto& entry : m_Connections)
        if (entry.second->guid == guid) return entry.first;
    return kUnassignedSystemAddress;
}

// Null or an already attached plugin is ignored. The peer is set before OnAttach so the plugin can
// use it there; the plugin is not owned and must stay alive until detached.
void RakPeerInterface::AttachPlugin(PluginInterface2* plugin) {
    if (!plugin || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end()) return;
    m_Plugins.push_back(plugin);
    plugin->m_Peer = this;
    plugin->OnAttach();
}

void RakPeerInterface::DetachPlugin(PluginInterface2* plugin) {
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end()) return;
    // Off the list before OnDetach runs, while m_Peer is still set for its last use.
    m_Plugins.erase(found);
    plugin->OnDetach();
    plugin->m_Peer = nullptr;
}

// A steady clock does not jump when the system time is changed, but its starting point is
// arbitrary, so values from two machines cannot be compared.
uint64_t RakPeerInterface::GetTime() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RakPeerInterface::Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string RakPeerInterface::DomainNameToIP(const char* host) {
    if (!host || !*host) return {};
    in_addr in{};
    // A numeric address is returned as it came, without a lookup. An empty result means that the
    // name could not be resolved.
    if (inet_pton(AF_INET, host, &in) == 1) return host;
    InitializeENetOnce();
    ENetAddress address;
    if (enet_address_set_host(&address, host) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    if (enet_address_get_host_ip(&address, text, sizeof(text)) != 0) return {};
    return text;
}

}  // namespace netkit
