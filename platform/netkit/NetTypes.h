// The networking kit's small values: a peer's system address (IPv4 and
// port), its 64-bit GUID, a received packet, the send priorities and
// reliabilities, and the message identifiers the kit produces. The network
// layer above it reads only these; the kit's own wire formats stay inside
// the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netkit {

// An IPv4 address in network byte order and a port in host order. The
// unassigned address has every bit of both set.
struct SystemAddress {
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(uint32_t networkOrderIP, uint16_t hostOrderPort)
        : binaryAddress(networkOrderIP), port(hostOrderPort) {}
    // A dotted IPv4 text ("127.0.0.1") and a port; an unparsable text gives
    // the IP 0.
    static SystemAddress FromText(const char* dottedIP, uint16_t port);

    bool operator==(const SystemAddress& other) const {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const {
        return binaryAddress != other.binaryAddress ? binaryAddress < other.binaryAddress : port < other.port;
    }
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }

    // "a.b.c.d:port", or "a.b.c.d" without the port.
    std::string ToString(bool withPort = true) const;
};

inline const SystemAddress kUnassignedSystemAddress{};

// A peer's identity, chosen at random when the peer starts.
struct NetGUID {
    uint64_t g = 0xFFFFFFFFFFFFFFFFull;
    bool operator==(const NetGUID& other) const { return g == other.g; }
    bool operator!=(const NetGUID& other) const { return g != other.g; }
    bool IsUnassigned() const { return g == 0xFFFFFFFFFFFFFFFFull; }
    // The decimal text of the 64-bit value.
    std::string ToString() const;
};

inline const NetGUID kUnassignedGUID{};

enum PacketPriority {
    kImmediatePriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum PacketReliability {
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
};

// Message identifiers: the first byte of a packet's data.
enum MessageID : uint8_t {
    ID_INTERNAL_PING = 1,
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
    ID_USER_PACKET_ENUM = 127,
};

// Whether the identifier is one the kit itself produces for a connection
// (its events, refusals, pongs and the punch-through result). A peer's data
// never carries one: such a packet is a forgery.
inline bool IsKitEventIdentifier(uint8_t id) {
    return (id >= ID_CONNECTION_REQUEST_ACCEPTED && id <= ID_INVALID_PASSWORD) || id == ID_MODIFIED_PACKET ||
           id == ID_PONG || id == ID_NAT_PUNCHTHROUGH_SUCCEEDED;
}

// The identifier a packet is dispatched by: its first byte, or the byte
// after the 8 time bytes of a timestamp (27) when the packet holds it.
inline uint8_t DispatchIdentifier(const uint8_t* data, size_t length) {
    if (length == 0) return 0;
    if (data[0] == ID_TIMESTAMP && length >= 10) return data[9];
    return data[0];
}

// One received message. `data` holds `length` bytes whose first is the
// message identifier.
struct Packet {
    SystemAddress systemAddress;
    NetGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
    std::vector<uint8_t> storage;
};

}  // namespace netkit
