// The ENet peers that asked a kit peer's host for a connection and have not
// finished ENet's own handshake: a request that is never answered leaves
// one, and ENet would keep it for up to half a minute. They get a budget of
// their own in the host's table, beside the established connections and the
// kit's hellos: a new request pushes the oldest of them out when the budget
// (or the table) is full, and each is reset once it has waited its time. An
// honest client finishes this stage in one round trip, so a flood of
// requests cannot keep it out unless the budget's worth arrive within that.
// When the whole table is taken, a peer the kit has already let go (refused,
// still saying goodbye) is the next to give its place to a new request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace netkit {

class HalfOpenPeers {
public:
    // How many may wait at once, and for how long (on the caller's clock).
    static constexpr unsigned kLimit = 64;
    static constexpr int64_t kTimeoutMS = 2000;

    void Attach(::_ENetHost* host);
    void Detach();
    // Resets those that have waited their time.
    void ReclaimExpired(int64_t nowMS);
    // Called with every datagram before ENet reads it: when it is a new
    // connection request, makes room for the peer ENet will give it.
    void BeforeDatagram(const uint8_t* data, size_t length, uint32_t fromHost, uint16_t fromPort, int64_t nowMS);

    // Whether the datagram is ENet's connection request; its connection ID
    // (as ENet keeps it) in `connectID`.
    static bool IsConnectionRequest(const uint8_t* data, size_t length, uint32_t& connectID);

private:
    struct Stamp {
        uint32_t connectID = 0;
        int64_t sinceMS = -1;  // -1: not waiting
    };
    // Stamps the waiting peers, resets the expired ones; the oldest still
    // waiting, how many wait, how many slots are free and (when asked) one
    // peer the kit has let go that is still leaving come back.
    ::_ENetPeer* Survey(int64_t nowMS, unsigned& waiting, unsigned& free, ::_ENetPeer** leaving = nullptr);

    ::_ENetHost* m_Host = nullptr;
    std::vector<Stamp> m_Stamps;  // one per peer of the host
};

}  // namespace netkit
