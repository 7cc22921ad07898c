/*
 * Fetches segments from other clients and tracks which peer is in use. A download obtains a peer
 * from `selectPeer`, sends its request and receives the answer on that peer's connection, then
 * gives the peer back through `finish`, which wakes downloads waiting for one. The peer's state,
 * guarded by the list's mutex, is what reserves it; connecting runs without that mutex. `merge`
 * drops only Dead peers, so a pointer to a Busy or Connecting one stays valid.
 */
#include "live/PeerList.h"

#include "live/CacheEntry.h"
#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/P2PFrame.h"
#include "live/Sockets.h"
#include "live_p2p_protocol.pb.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr uint32_t kRequestBufferSize = 2048;
constexpr uint32_t kReceivePiece = 1024;
constexpr char kRefusal[] = "fail";
}  // namespace

void PeerConnection::close() {
    if (socket >= 0) ::close(socket);
    socket = -1;
}

int PeerConnection::connect(int timeoutSeconds) {
    close();
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) return -1;
    if (connectWithTimeout(socket, ip, port, timeoutSeconds) != 0) return -1;
    liveDebugLog("connect peer success.\n");
    // A peer that stops answering must not hold its download forever.
    setSocketTimeouts(socket, ioTimeout, ioTimeout);
    return 0;
}

// Header and body share the 2048-byte buffer, so a serialised request above 2040 bytes is refused
// by `packP2PMessage` and ends like a failed send.
int PeerConnection::sendRequest(const std::string& url) {
    ResourceRequest request;
    request.set_priority(1);
    request.set_fileurl(url);
    const std::string body = request.SerializeAsString();
    uint8_t package[kRequestBufferSize];
    uint32_t size = sizeof package;
    if (body.size() > UINT32_MAX ||
        packP2PMessage(P2P_PACKAGE_RESOURCE_REQUEST, body.data(), static_cast<uint32_t>(body.size()), package, &size) !=
            0 ||
        !sendAll(socket, package, size)) {
        close();
        return -1;
    }
    return 0;
}

namespace {

// One receive of at most length bytes that waits no later than deadline:
// the bytes received, 0 when the peer closed, -1 on an error or when the
// deadline passed first.
// Each wait is also no longer than the connection's receive limit
// (pieceLimitMs, negative: none).
ssize_t receiveBefore(int socket, uint8_t* into, size_t length, std::chrono::steady_clock::time_point deadline,
                      int pieceLimitMs) {
    // The time left is worked out anew for each receive, so many small pieces cannot stretch the
    // deadline. With 5000 ms left and a piece limit of 10000, the wait is at most 5000.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (pieceLimitMs >= 0) left = std::min(left, std::chrono::milliseconds(pieceLimitMs));
    if (left.count() <= 0 || waitForSocket(socket, POLLIN, static_cast<int>(left.count())) <= 0) return -1;
    return ::recv(socket, into, length, 0);
}

}  // namespace

uint64_t peerAnswerCap(uint64_t segmentLength, size_t urlLength, uint64_t configuredCap) {
    if (segmentLength == 0) return configuredCap;
    // The response's other fields: three small numbers, the URL, and the
    // tags and lengths of the two byte fields.
    const uint64_t framing = urlLength + 64;
    // A segment of 1000000 bytes with a 100-byte URL gives 1000164, unless the configured cap is
    // lower.
    return std::min(configuredCap, segmentLength + framing);
}

// `data` is cleared first and filled only at the end, so it is empty after a failure. An announced
// length of 0 also leaves it empty but returns 0, so success alone does not mean that bytes
// arrived.
int PeerConnection::recvResponse(LiveService& service, std::vector<uint8_t>& data, CacheEntry* entry,
                                 uint64_t bodyCap) {
    data.clear();
    // The whole answer has one deadline: a peer that trickles a few bytes
    // now and then must not hold the segment past it.
    const auto deadline = std::chrono::steady_clock::now() + service.timers().peerWholeAnswer;
    if (bodyCap == 0) bodyCap = service.settings().maxPeerBodyBytes;
    const int pieceLimitMs = ioTimeout < 0 ? -1 : ioTimeout * 1000;
    uint8_t header[kP2PHeaderSize];
    size_t headerHave = 0;
    // TCP may deliver the eight bytes in several pieces. With a closed socket the loop is skipped
    // and the header error follows.
    while (socket >= 0 && headerHave < sizeof header) {
        const ssize_t got =
            receiveBefore(socket, header + headerHave, sizeof header - headerHave, deadline, pieceLimitMs);
        if (got <= 0) break;
        headerHave += static_cast<size_t>(got);
    }
    if (headerHave != sizeof header) {
        liveMessage("recv peer message header error.\n");
        return -1;
    }
    if (header[0] != kP2PHeaderSize) {
        close();
        return -1;
    }
    const uint64_t bodyLength = p2pBodyLength(header);
    if (bodyLength == 0) return 0;
    // The length comes from the peer: checked in 64 bits against the cap
    // (the segment's size when it is known) before anything is allocated.
    if (bodyLength > bodyCap) {
        close();
        return -1;
    }
    std::vector<uint8_t> package(bodyLength + kP2PHeaderSize);
    std::copy(header, header + kP2PHeaderSize, package.begin());
    uint64_t have = kP2PHeaderSize;
    const void* body = nullptr;
    uint32_t length = 0;
    while (have < package.size()) {
        const uint64_t missing = package.size() - have;
        // Small pieces bring the loop back to the abort check often, and asking for no more than
        // is missing leaves later bytes in the socket.
        const ssize_t got = receiveBefore(socket, package.data() + have,
                                          missing < kReceivePiece ? missing : kReceivePiece, deadline, pieceLimitMs);
        if (got <= 0) {
            liveDebugLog("peer recv error.\n");
            close();
            return -1;
        }
        if (entry && entry->aborted()) {
            close();
            std::lock_guard lock(service.statsMutex);
            service.stats.P2pSuccessBytes += have - kP2PHeaderSize;
            return -1;
        }
        have += static_cast<uint64_t>(got);
    }
    uint16_t type = 0;
    if (unpackP2PMessage(package.data(), static_cast<uint32_t>(package.size()), &type, &body, &length) != 0) {
        close();
        return -1;
    }
    ResourceResponce response;
    const bool parsed = response.ParseFromArray(body, static_cast<int>(length));
    // The package is done with: no more than two copies of the segment at
    // any time.
    std::vector<uint8_t>().swap(package);
    if (!parsed) {
        close();
        return -1;
    }
    const std::string& payload = response.data();
    // The whole payload is compared, so longer data that merely begins with these letters is not a
    // refusal.
    if (payload == kRefusal) {
        close();
        return -1;
    }
    data.assign(payload.begin(), payload.end());
    return 0;
}

// Prefers an Idle peer, whose connection is already there, and connects a New one only when none
// is Idle. One New peer is tried per call: if its connect fails the result is null, even when
// others are still New.
PeerInfo* PeerList::selectPeer(LiveService& service, int waitMs) {
    PeerInfo* chosen = nullptr;
    {
        std::unique_lock lock(mutex);
        auto anyBusyAndNoneFree = [&] {
            bool busy = false;
            for (auto& peer : peers) {
                // A New peer counts as free because it can be connected at once. With only Dead
                // peers the result is false too, since there is nothing to wait for.
                if (peer->state == PeerInfo::Idle || peer->state == PeerInfo::New) return false;
                busy = busy || peer->state == PeerInfo::Busy || peer->state == PeerInfo::Connecting;
            }
            return busy;
        };
        if (waitMs > 0 && anyBusyAndNoneFree())
            freed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !anyBusyAndNoneFree(); });
        for (auto& peer : peers) {
            if (peer->state != PeerInfo::Idle || !peer->connection) continue;
            if (!chosen) {
                chosen = peer.get();
                continue;
            }
            // If the best moved 1000 bytes in 10 ms and the candidate 3000 in 20, then 20 * 1000
            // is below 3000 * 10 and the candidate wins. On a tie the earlier peer stays.
            const PeerConnection& best = *chosen->connection;
            const PeerConnection& candidate = *peer->connection;
            // Bytes per millisecond compared without division.
            if (candidate.lastMs * best.bytes < candidate.bytes * best.lastMs) chosen = peer.get();
        }
        if (chosen) {
            chosen->state = PeerInfo::Busy;
            return chosen;
        }
        for (auto& peer : peers) {
            if (peer->state == PeerInfo::New) {
                chosen = peer.get();
                chosen->state = PeerInfo::Connecting;
                break;
            }
        }
        if (!chosen) return nullptr;
        if (!chosen->connection) chosen->connection = std::make_unique<PeerConnection>(chosen->ip, chosen->port);
    }
    // The connect runs outside the mutex; the Connecting state keeps others off.
    chosen->connection->ioTimeout = service.config.download_timeout.load();
    if (chosen->connection->connect(service.config.connect_timeout.load()) == 0) {
        std::lock_guard lock(mutex);
        chosen->state = PeerInfo::Busy;
        return chosen;
    }
    liveDebugLog("[connect peer faild]\n");
    {
        std::lock_guard lock(mutex);
        chosen->state = PeerInfo::Dead;
        chosen->connection.reset();
    }
    // A download waiting on this peer must recheck now; otherwise it could sleep out its whole
    // waitMs for a peer that is Dead.
    freed_.notify_all();
    std::lock_guard lock(service.statsMutex);
    ++service.stats.P2pFailCnt;
    return nullptr;
}

// After a failure the caller must drop its pointer, as the next `merge` frees the Dead entry.
// After a success the connection stays open for the next request.
void PeerList::finish(PeerInfo* peer, bool success) {
    {
        std::lock_guard lock(mutex);
        if (success) {
            peer->state = PeerInfo::Idle;
        } else {
            peer->state = PeerInfo::Dead;
            peer->connection.reset();
        }
    }
    freed_.notify_all();
}

void PeerList::merge(std::vector<std::unique_ptr<PeerInfo>> fresh) {
    // Declared before the lock and so destroyed after it: waiters are woken once the mutex is
    // free.
    struct NotifyAfter {
        std::condition_variable& freed;
        ~NotifyAfter() { freed.notify_all(); }
    } notify{freed_};
    std::lock_guard lock(mutex);
    // Dead peers go before the comparison, so one the tracker lists again comes back through its
    // fresh entry.
    peers.remove_if([](const std::unique_ptr<PeerInfo>& peer) { return peer->state == PeerInfo::Dead; });
    // A peer already listed keeps its state, connection and address; the fresh entry with the same
    // PeerID is discarded.
    for (auto& listed : peers) {
        for (auto it = fresh.begin(); it != fresh.end(); ++it) {
            if ((*it)->PeerID == listed->PeerID) {
                fresh.erase(it);
                break;
            }
        }
    }
    for (auto& peer : fresh) peers.push_back(std::move(peer));
}

int PeerList::usableCount() {
    std::lock_guard lock(mutex);
    int count = 0;
    for (auto& peer : peers)
        if (peer->state != PeerInfo::Dead) ++count;
    return count;
}

// Dead peers are included until the next `merge` removes them.
std::string PeerList::peerIds() {
    std::lock_guard lock(mutex);
    std::string joined;
    for (auto& peer : peers) {
        if (!joined.empty()) joined += ",";
        joined += peer->PeerID;
    }
    return joined;
}
