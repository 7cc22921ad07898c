#include "platform/netkit/HalfOpenPeers.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstring>

namespace netkit {

namespace {

// Between ENet's connection request and the kit taking the connection.
bool IsWaiting(const ENetPeer& peer) {
    if (peer.data) return false;  // the kit's own: an outgoing connection
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

// Let go by the kit (refused, or closed after its last packets) and still
// saying goodbye at the ENet level.
bool IsLeaving(const ENetPeer& peer) { return !peer.data && peer.state >= ENET_PEER_STATE_DISCONNECT_LATER; }

}  // namespace

bool HalfOpenPeers::IsConnectionRequest(const uint8_t* data, size_t length, uint32_t& connectID) {
    // A datagram's header: the peer ID with its flags, then the sending
    // time when flagged. A request goes to no peer yet (the largest ID).
    if (!data || length < 2) return false;
    uint16_t peerID = uint16_t(data[0] << 8 | data[1]);
    size_t headerSize = peerID & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader) : 2;
    peerID &= ~uint16_t(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerID != ENET_PROTOCOL_MAXIMUM_PEER_ID || length < headerSize + sizeof(ENetProtocolConnect)) return false;
    if ((data[headerSize] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
    std::memcpy(&connectID, data + headerSize + offsetof(ENetProtocolConnect, connectID), sizeof(connectID));
    return true;
}

void HalfOpenPeers::Attach(ENetHost* host) {
    m_Host = host;
    m_Stamps.assign(host ? host->peerCount : 0, Stamp());
}

void HalfOpenPeers::Detach() {
    m_Host = nullptr;
    m_Stamps.clear();
}

ENetPeer* HalfOpenPeers::Survey(int64_t nowMS, unsigned& waiting, unsigned& free, ENetPeer** leaving) {
    waiting = free = 0;
    ENetPeer* oldest = nullptr;
    int64_t oldestSince = 0;
    for (size_t i = 0; i < m_Stamps.size(); ++i) {
        ENetPeer& peer = m_Host->peers[i];
        Stamp& stamp = m_Stamps[i];
        if (!IsWaiting(peer)) {
            stamp.sinceMS = -1;
            free += peer.state == ENET_PEER_STATE_DISCONNECTED;
            if (leaving && !*leaving && IsLeaving(peer)) *leaving = &peer;
            continue;
        }
        // A slot ENet gave to a new request since the last look.
        if (stamp.sinceMS < 0 || stamp.connectID != peer.connectID) stamp = {peer.connectID, nowMS};
        if (nowMS - stamp.sinceMS >= kTimeoutMS) {
            enet_peer_reset(&peer);
            stamp.sinceMS = -1;
            ++free;
            continue;
        }
        ++waiting;
        if (!oldest || stamp.sinceMS < oldestSince) {
            oldest = &peer;
            oldestSince = stamp.sinceMS;
        }
    }
    return oldest;
}

void HalfOpenPeers::ReclaimExpired(int64_t nowMS) {
    if (!m_Host) return;
    unsigned waiting, free;
    Survey(nowMS, waiting, free);
}

void HalfOpenPeers::BeforeDatagram(const uint8_t* data, size_t length, uint32_t fromHost, uint16_t fromPort,
                                   int64_t nowMS) {
    uint32_t connectID = 0;
    if (!m_Host || !IsConnectionRequest(data, length, connectID)) return;
    // A repeat of a request ENet already holds takes no new peer.
    for (size_t i = 0; i < m_Host->peerCount; ++i) {
        const ENetPeer& peer = m_Host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == fromHost &&
            peer.address.port == fromPort && peer.connectID == connectID)
            return;
    }
    unsigned waiting, free;
    ENetPeer* leaving = nullptr;
    ENetPeer* oldest = Survey(nowMS, waiting, free, &leaving);
    if (oldest && (waiting >= kLimit || free == 0)) {
        enet_peer_reset(oldest);
        m_Stamps[size_t(oldest - m_Host->peers)].sinceMS = -1;
    } else if (free == 0 && leaving) {
        // Peers refused in a burst fill the rest: a goodbye is cut short
        // rather than a new client turned away.
        enet_peer_reset(leaving);
    }
}

}  // namespace netkit
