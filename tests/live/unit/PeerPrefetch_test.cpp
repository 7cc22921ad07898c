// Pre-fetching from peers: when a peer's copy can be told from another
// segment and when the CDN must serve instead, and how long a player waits
// for a pre-fetch that a peer holds up.
#include "live/LiveService.h"
#include "live/PeerList.h"
#include "live/SegmentCache.h"

#include "platform/foundation/Crypto.h"
#include "tools/live-standins/LiveStream.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"
#include "tools/live-standins/PeerStandIn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A transport stream segment of `packets` packets on one PID whose
// continuity counters run 0 to 15 over and over: with a multiple of 16
// packets, any segment continues any other. Each segment's payload is its
// own byte.
std::string tsSegment(size_t packets, char fill) {
    std::string bytes;
    for (size_t i = 0; i < packets; ++i) {
        std::string packet(188, fill);
        packet[0] = 0x47;
        packet[1] = 0x01;
        packet[2] = 0x00;
        packet[3] = static_cast<char>(0x10 | (i & 0x0F));  // payload only
        bytes += packet;
    }
    return bytes;
}

// The stream's segments at /live/<name>, HEAD answered as GET without the body.
struct SegmentOrigin {
    explicit SegmentOrigin(const LiveStream& stream)
        : stream(stream), server([this](const StandInRequest& request) {
              const std::string name = request.path.substr(request.path.rfind('/') + 1);
              const std::string* bytes = this->stream.segment(name);
              if (!bytes) return LoopbackHttpServer::reply("404 Not Found", "text/plain", "");
              if (request.method == "GET") {
                  std::lock_guard lock(mutex);
                  ++gets;
              }
              return LoopbackHttpServer::reply("200 OK", "video/MP2T", *bytes);
          }) {}
    std::string url(const std::string& name) const { return server.origin() + "/live/" + name; }
    const LiveStream& stream;
    std::mutex mutex;
    int gets = 0;
    LoopbackHttpServer server;
};

LiveService& serviceWithPeer(const PeerStandIn& peer, int downloadTimeout = 10) {
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
    settings.downloadTimeout = downloadTimeout;
    LiveService& service = LiveService::create(settings);
    std::vector<std::unique_ptr<PeerInfo>> fresh;
    fresh.push_back(std::make_unique<PeerInfo>());
    fresh.back()->PeerID = "peer";
    fresh.back()->ip = htonl(INADDR_LOOPBACK);
    fresh.back()->port = peer.port();
    service.peers().merge(std::move(fresh));
    return service;
}

std::string cachedBytes(SegmentCache& cache, const std::string& url) {
    CacheEntry* entry = cache.acquire(url);
    if (!entry) return "<not cached>";
    std::string bytes(entry->data.begin(), entry->data.end());
    entry->release();
    return bytes;
}

}  // namespace

TEST(PeerPrefetch, APeersCopyIsTakenOnlyWhereItCanBeToldFromAnotherSegment) {
    struct Case {
        const char* name;
        std::vector<size_t> packets;  // of each segment
        PeerStandIn::Mode mode;
        unsigned fromPeer;  // segments whose cached copy came from the peer
    };
    const Case cases[] = {
        // Constant bit rate: every segment 3,008 bytes, and a neighbour's
        // counters fit. Without a digest the CDN serves them all.
        {"one size, substituting peer", {16, 16, 16}, PeerStandIn::Mode::Neighbour, 0},
        {"one size, honest peer", {16, 16, 16}, PeerStandIn::Mode::Serve, 0},
        // Sizes that differ: a substitute is refused by its size, an honest
        // copy that continues the previous segment is taken (the first has
        // none before it and comes from the CDN).
        {"sizes differ, substituting peer", {16, 32, 48, 64}, PeerStandIn::Mode::Neighbour, 0},
        {"sizes differ, honest peer", {16, 32, 48, 64}, PeerStandIn::Mode::Serve, 3},
    };
    for (const Case& c : cases) {
        std::vector<StreamSegment> segments;
        for (size_t i = 0; i < c.packets.size(); ++i)
            segments.push_back(
                {"seg" + std::to_string(i) + ".ts", tsSegment(c.packets[i], static_cast<char>('a' + i))});
        LiveStream stream(segments, 8, 1.0, false);
        SegmentOrigin origin(stream);
        PeerStandIn peer(stream, c.mode);
        LiveService& service = serviceWithPeer(peer);
        SegmentCache& cache = service.sources().cache();
        const std::string playlist = origin.server.origin() + "/live/s.m3u8";
        std::vector<PlaylistSegment> listed;
        // One segment more each refresh, as a live playlist grows; each
        // pre-fetch settles before the next.
        for (size_t i = 0; i < segments.size(); ++i) {
            listed.push_back({origin.url(segments[i].name), 0, ""});
            cache.update(playlist, listed);
            ASSERT_TRUE(waitUntil([&] { return cache.stateOf(listed.back().url) == CacheEntry::Ready; }, 20s))
                << c.name << " " << i;
        }
        for (size_t i = 0; i < segments.size(); ++i)
            EXPECT_TRUE(cachedBytes(cache, listed[i].url) == segments[i].bytes) << c.name << " " << segments[i].name;
        {
            std::lock_guard lock(service.statsMutex);
            EXPECT_EQ(service.stats.P2pSuccessCnt, c.fromPeer) << c.name;
        }
        std::lock_guard lock(origin.mutex);
        EXPECT_EQ(origin.gets, static_cast<int>(segments.size() - c.fromPeer)) << c.name;
    }
}

TEST(PeerPrefetch, APlayerWaitingOnATricklingPeerIsServedWithinTheDownloadTimeout) {
    const std::string bytes = tsSegment(160, 't');  // 30 KB: about 15 s at 512 bytes every 250 ms
    LiveStream stream({{"seg0.ts", bytes}}, 4, 1.0, false);
    SegmentOrigin origin(stream);
    PeerStandIn peer(stream, PeerStandIn::Mode::Trickle);
    const int timeout = 4;
    LiveService& service = serviceWithPeer(peer, timeout);
    ASSERT_EQ(service.start(), 0);
    char local[256];
    ASSERT_EQ(service.requestUrl(origin.url("seg0.ts").c_str(), local, sizeof local), 0);
    SegmentCache& cache = service.sources().cache();
    // The playlist offers the digest, so the peer's copy can be checked and
    // the pre-fetch asks the peer.
    cache.update(origin.server.origin() + "/live/s.m3u8",
                 {{origin.url("seg0.ts"), bytes.size(), Crypto::md5Hex(bytes)}});
    ASSERT_TRUE(waitUntil([&] { return peer.requests() == 1; }, 10s));
    const auto asked = std::chrono::steady_clock::now();
    const LocalAnswer answer = fetchLocal(local);
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_TRUE(answer.body == bytes) << answer.status << ", " << answer.body.size() << " bytes";
    EXPECT_LT(waited, std::chrono::seconds(timeout));
    service.release();
}
