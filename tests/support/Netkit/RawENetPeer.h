// A peer written directly on libenet, for tests that play a hostile client
// against the kit: bound to 127.0.0.1, it connects at the ENet level (or is
// connected to), sends raw datagrams, may speak the kit's hello
// (channel 1: 1, a 64-bit GUID, the password's length and bytes) or never
// do, and sends whatever bytes the test chooses. Driven by Service from the
// test's loop; nothing runs on a thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

class RawENetPeer
{
public:
    RawENetPeer();
    ~RawENetPeer();
    RawENetPeer(const RawENetPeer&) = delete;
    RawENetPeer& operator=(const RawENetPeer&) = delete;

    // Starts an ENet connection to 127.0.0.1:port.
    bool Connect(uint16_t port);
    // The kit's hello with an empty password.
    void SendHello(uint64_t guid);
    // Reliable, on the caller's channel (0) unless told otherwise.
    void Send(const std::vector<uint8_t>& bytes, uint8_t channel = 0);
    // One UDP datagram from this peer's socket to 127.0.0.1:port, outside
    // ENet's protocol (as the kit's unconnected pings and pongs go).
    void SendDatagram(uint16_t port, const std::vector<uint8_t>& bytes);
    // Handles every ENet event that has arrived.
    void Service();

    uint16_t LocalPort() const;
    bool Connected() const { return m_Connected; }
    // The kit dropped or refused the connection.
    bool Disconnected() const { return m_Disconnected; }
    // Whether the kit answered the hello with its acceptance.
    bool Accepted() const { return m_Accepted; }
    // The first bytes of the caller's packets received, in order.
    const std::vector<uint8_t>& ReceivedIdentifiers() const { return m_Received; }

private:
    _ENetHost* m_Host = nullptr;
    _ENetPeer* m_Peer = nullptr;
    bool m_Connected = false;
    bool m_Disconnected = false;
    bool m_Accepted = false;
    std::vector<uint8_t> m_Received;
};
