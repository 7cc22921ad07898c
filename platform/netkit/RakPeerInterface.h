// A peer of the networking kit over real UDP: connections with a password
// check, a connection limit and GUIDs; reliable ordered, reliable and
// unreliable (sequenced) packets on channel 0; named remote procedure calls
// (message 11) with an optional 64-bit timestamp and their relayed form
// (prefix 134 and the final address); unconnected pings answered with 28;
// plugins that see every packet first. Nothing runs on a thread of its own:
// the caller's Receive drives the transport, sends go out at once.
//
// The transport is ENet. Each of our connections is one ENet peer with two
// channels: 0 carries the caller's messages, 1 the kit's own handshake (the
// password, the GUIDs, a refusal). A deliberate close carries the value 1 in
// ENet's disconnect data, so the other side tells a disconnection (19) from
// a lost connection (20, a time-out or a reset).
//
// Whoever connects is not trusted. An incoming connection that has not
// finished the hello within the handshake time is dropped, and at most a
// few unfinished handshakes hold a slot at once (a new one pushes out the
// oldest whose hello has not arrived, never one whose hello has), so peers
// that connect and stay silent cannot lock honest clients out. Below them,
// ENet's own unfinished connections have a budget of their own in the
// host's table and a short life (HalfOpenPeers), and a refused connection
// is let go as quickly: requests nobody answers cannot fill the table. The identifiers the kit produces itself (its
// connection events, pongs, the punch-through result) never come from a peer's data: such a packet is dropped, counted
// and reported once per connection. One Receive drives the transport at most once, so a flood cannot hold its caller,
// and ENet takes no packet larger than the largest message the layer sends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/netkit/BitStream.h"
#include "platform/netkit/HalfOpenPeers.h"
#include "platform/netkit/NetTypes.h"

struct _ENetHost;

namespace netkit {

class RakPeerInterface;

// What a remote procedure call's handler is given.
struct RPCParameters {
    const uint8_t* input = nullptr;   // the payload's bytes
    uint32_t numberOfBitsOfData = 0;  // the payload's length in bits
    SystemAddress sender;             // who sent the call
    uint64_t remoteTimestamp = 0;     // the call's 64-bit time, 0 without one
    const char* functionName = "";    // the name it was called by
    RakPeerInterface* recipient = nullptr;
};

using RPCHandler = std::function<void(RPCParameters&)>;

enum PluginReceiveResult {
    kPluginContinue,     // offer the packet to the next plugin and to the caller
    kPluginStopAndKeep,  // the plugin keeps the packet; the caller never sees it
};

// A plugin sees every packet of its peer before the caller does and may
// send through it. The kit calls Update once per Receive.
class PluginInterface2 {
public:
    virtual ~PluginInterface2() = default;
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    virtual void Update() {}
    virtual PluginReceiveResult OnReceive(Packet& packet) {
        (void)packet;
        return kPluginContinue;
    }

protected:
    friend class RakPeerInterface;
    RakPeerInterface* m_Peer = nullptr;
};

class RakPeerInterface {
public:
    // An incoming connection must finish the hello within this time (on the
    // dispatch clock seam).
    static constexpr uint32_t kHandshakeTimeoutMS = 5000;
    // Incoming connections that may be in the hello at once.
    static constexpr unsigned kMaxHandshakes = 4;
    // The largest packet ENet sends or takes: a master-server host list of
    // some thousand hosts, the largest message of the layer, fits it.
    static constexpr size_t kMaxPacketBytes = size_t(1) << 20;

    RakPeerInterface();
    ~RakPeerInterface();
    RakPeerInterface(const RakPeerInterface&) = delete;
    RakPeerInterface& operator=(const RakPeerInterface&) = delete;

    static RakPeerInterface* GetInstance() { return new RakPeerInterface(); }
    static void DestroyInstance(RakPeerInterface* peer) { delete peer; }

    // Binds one UDP socket (port 0: any free port) on `bindHost` (empty: every
    // interface) and accepts up to `maxConnections` connections in all.
    // False when it is already running or the socket cannot be bound.
    bool Startup(unsigned maxConnections, int threadSleepMs, uint16_t port, const char* bindHost = "");
    // Incoming connections are accepted while fewer than this many are open
    // (at most the start-up maximum); 0 accepts none.
    void SetMaximumIncomingConnections(unsigned count);
    unsigned GetMaximumIncomingConnections() const { return m_MaxIncoming; }
    // Sends disconnections to every connection, lets them out for up to
    // `blockMs` and closes the socket. Pending packets are dropped.
    void Shutdown(unsigned blockMs, uint8_t orderingChannel = 0, PacketPriority priority = kLowPriority);
    bool IsActive() const { return m_Host != nullptr; }

    // Starts a connection; false when the host does not resolve, the peer is
    // not active or no connection slot is free. Otherwise one of 14, 15, 16,
    // 18, 22 or 23 follows from that address.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                 unsigned sendConnectionAttemptCount = 12, unsigned timeBetweenSendConnectionAttemptsMS = 500,
                 uint32_t timeoutTime = 0);
    // `notify`: the other side receives 19; otherwise the connection is
    // dropped and the other side finds it lost (20). No message here.
    void CloseConnection(const SystemAddress& target, bool notify, uint8_t orderingChannel = 0,
                         PacketPriority priority = kLowPriority);
    bool IsConnected(const SystemAddress& address) const;
    unsigned NumberOfConnections() const;
    unsigned GetMaximumNumberOfPeers() const { return m_MaxConnections; }
    std::vector<SystemAddress> GetConnectionList() const;

    // Up to 255 bytes; length 0 accepts any password.
    void SetIncomingPassword(const char* password, int length);
    std::string GetIncomingPassword() const { return m_IncomingPassword; }
    // The kit's connections are not encrypted; kept for the callers that
    // turn security off.
    void DisableSecurity() { m_SecurityEnabled = false; }
    bool IsSecurityEnabled() const { return m_SecurityEnabled; }
    // How long a silent connection lasts before it is reported lost (20).
    void SetTimeoutTime(uint32_t timeMS, const SystemAddress& target = kUnassignedSystemAddress);
    // Keeps connections measured while nothing is sent (the kit pings them
    // itself in any case; the option is recorded).
    void SetOccasionalPing(bool doPing) { m_OccasionalPing = doPing; }
    bool GetOccasionalPing() const { return m_OccasionalPing; }

    // False when the address is not connected or the stream is empty.
    // `broadcast` sends to every connection except the address.
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t orderingChannel,
              const SystemAddress& target, bool broadcast = false);
    bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& target, bool broadcast = false);

    // The next packet for the caller, or null. Plain receiving runs the
    // handlers of RPC packets (11) itself; the other form returns them.
    Packet* Receive();
    Packet* ReceiveIgnoreRPC();
    void DeallocatePacket(Packet* packet);

    void RegisterAsRemoteProcedureCall(const char* name, RPCHandler handler);
    void UnregisterAsRemoteProcedureCall(const char* name);
    // A named call with the payload's bits; `timestamp` non-null adds the time.
    bool RPC(const char* name, const BitStream* payload, PacketPriority priority, PacketReliability reliability,
             uint8_t orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* timestamp);
    // The same call for `finalTarget` behind the relay at `relay`: sent to the
    // relay as 134, the final address, then the call's packet.
    bool RPCThroughRelay(const char* name, const BitStream* payload, PacketPriority priority,
                         PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& relay,
                         const SystemAddress& finalTarget, const uint64_t* timestamp);
    // Runs the handler of an RPC packet (first byte 11): null on success,
    // else a text that says what was wrong.
    const char* HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);
    // The packet of a call, as RPC sends it (for relays).
    static void BuildRPCPacket(BitStream& out, const char* name, const BitStream* payload, const uint64_t* timestamp);

    // An unconnected ping; a peer that is active answers 28 (8 time bytes follow).
    bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections = false);

    // This peer's own address: the socket's IPv4 (127.0.0.1 when bound to
    // every interface) and port.
    SystemAddress GetInternalID() const;
    // How the other side sees this peer (its first connection's view when
    // `target` is unassigned); the internal address before any connection.
    SystemAddress GetExternalID(const SystemAddress& target = kUnassignedSystemAddress) const;
    NetGUID GetMyGUID() const { return m_GUID; }
    NetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    std::string GetGuidString(const SystemAddress& address) const;
    SystemAddress GetSystemAddressFromGuid(const NetGUID& guid) const;

    void AttachPlugin(PluginInterface2* plugin);
    void DetachPlugin(PluginInterface2* plugin);

    // The kit's millisecond clock (monotonic, shared by every peer of the process).
    static uint64_t GetTime();
    static void Sleep(unsigned ms);
    // Resolves a host name to dotted IPv4 text; empty when it cannot.
    static std::string DomainNameToIP(const char* host);

    // Packets dropped because a peer's data began with an identifier of the
    // kit's own (see IsKitEventIdentifier).
    uint64_t ForgedPacketCount() const { return m_ForgedPackets; }
    // Where the kit reports what a peer did wrong (once per connection);
    // unset, the reports are only counted.
    using WarningHandler = std::function<void(const std::string& text)>;
    void SetWarningHandler(WarningHandler handler) { m_WarningHandler = std::move(handler); }

    // Raw ENet datagram interception; public only for the C callback.
    int InterceptDatagram(const SystemAddress& from, const uint8_t* data, size_t length);

private:
    struct Connection;
    Packet* ReceiveInternal(bool dispatchRPC);
    void Pump();
    void HandleEvent(void* event);
    void HandleControl(Connection& connection, const uint8_t* data, size_t length);
    void Queue(const SystemAddress& from, const NetGUID& guid, const uint8_t* data, size_t length);
    void QueueID(const SystemAddress& from, const NetGUID& guid, uint8_t id);
    Connection* FindConnection(const SystemAddress& address) const;
    bool SendTo(Connection& connection, const uint8_t* data, size_t length, PacketReliability reliability);
    void SendControl(Connection& connection, const BitStream& stream);
    unsigned AcceptedIncoming() const;
    unsigned HandshakingIncoming() const;
    unsigned OutgoingOrAccepted() const;
    void DropConnection(Connection& connection);
    void DropStaleHandshakes();
    bool DropOldestSilentHandshake();
    bool IsForged(Connection& connection, const uint8_t* data, size_t length);

    ::_ENetHost* m_Host = nullptr;
    HalfOpenPeers m_HalfOpen;
    unsigned m_MaxConnections = 0;
    unsigned m_MaxIncoming = 0;
    std::string m_IncomingPassword;
    bool m_SecurityEnabled = true;
    bool m_OccasionalPing = false;
    uint32_t m_TimeoutMS = 10000;
    NetGUID m_GUID;
    SystemAddress m_BoundAddress;
    std::map<SystemAddress, std::unique_ptr<Connection>> m_Connections;
    std::deque<Packet*> m_Incoming;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, RPCHandler, NameHash, std::equal_to<>> m_RPCs;
    BitStream m_RPCScratch;
    std::vector<Packet*> m_FreePackets;
    std::vector<PluginInterface2*> m_Plugins;
    std::string m_RPCError;
    uint64_t m_ForgedPackets = 0;
    WarningHandler m_WarningHandler;
};

}  // namespace netkit
