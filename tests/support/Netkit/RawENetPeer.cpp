/*
 * Drives one ENet host that has room for a single peer. Connect, or a connection made from
 * outside, supplies m_Peer; the sending methods flush at once, while the state flags and received
 * bytes change in Service alone. A test therefore has to keep calling Service before it looks at
 * them.
 */
#include "tests/support/Netkit/RawENetPeer.h"

#include <enet/enet.h>

RawENetPeer::RawENetPeer()
{
    enet_initialize();
    // Bound to an address of its own, so that it can be connected to as well.
    ENetAddress any;
    enet_address_set_host_ip(&any, "127.0.0.1");
    // Port 0 lets the system pick a free one, which LocalPort reads back from the socket.
    any.port = 0;
    m_Host = enet_host_create(&any, 1, 2, 0, 0);
}

RawENetPeer::~RawENetPeer()
{
    // The notice goes out at once, and has to come before the host is destroyed, as the peer
    // belongs to the host.
    if (m_Peer && m_Connected)
        enet_peer_disconnect_now(m_Peer, 0);
    if (m_Host)
        enet_host_destroy(m_Host);
}

bool RawENetPeer::Connect(uint16_t port)
{
    if (!m_Host)
        return false;
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    m_Peer = enet_host_connect(m_Host, &address, 2, 0);
    enet_host_flush(m_Host);
    return m_Peer != nullptr;
}

void RawENetPeer::SendHello(uint64_t guid)
{
    std::vector<uint8_t> hello{1};
    // Highest byte first: GUID 0x0102030405060708 gives 1, then 1 to 8, then 0 for the empty
    // password, ten bytes in all.
    for (int shift = 56; shift >= 0; shift -= 8)
        hello.push_back(uint8_t(guid >> shift));
    hello.push_back(0);
    Send(hello, 1);
}

void RawENetPeer::Send(const std::vector<uint8_t>& bytes, uint8_t channel)
{
    if (!m_Peer)
        return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes over the packet when the send succeeds; after a failure it is still the caller's
    // to destroy.
    if (enet_peer_send(m_Peer, channel, packet) != 0)
        enet_packet_destroy(packet);
    enet_host_flush(m_Host);
}

void RawENetPeer::SendDatagram(uint16_t port, const std::vector<uint8_t>& bytes)
{
    if (!m_Host)
        return;
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(m_Host->socket, &address, &buffer, 1);
}

void RawENetPeer::Service()
{
    if (!m_Host)
        return;
    ENetEvent event;
    // A timeout of 0 makes this poll without waiting, until no event is left.
    while (enet_host_service(m_Host, &event, 0) > 0)
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            // Also a connection made to this peer, which then sends on it.
            m_Peer = event.peer;
            m_Connected = true;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.packet->dataLength > 0)
            {
                // The kit's answer on its own channel starts with 2 (accept).
                if (event.channelID == 1)
                    m_Accepted |= event.packet->data[0] == 2;
                else
                    m_Received.push_back(event.packet->data[0]);
            }
            // A received packet belongs to the receiver, empty or not.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            m_Connected = false;
            m_Disconnected = true;
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
}

uint16_t RawENetPeer::LocalPort() const
{
    ENetAddress address{};
    if (m_Host)
        enet_socket_get_address(m_Host->socket, &address);
    return address.port;
}
