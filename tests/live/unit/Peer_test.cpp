#include "live/CacheEntry.h"
#include "live/LiveService.h"
#include "live/PeerList.h"

#include "tools/live-standins/LiveStream.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/PeerStandIn.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

LiveStream& smallStream() {
    static LiveStream stream({{"seg0.ts", std::string(3000, 'G')}}, 4, 1.0, false);
    return stream;
}

std::unique_ptr<PeerInfo> peerAt(const std::string& id, uint16_t port) {
    auto peer = std::make_unique<PeerInfo>();
    peer->PeerID = id;
    peer->ip = htonl(INADDR_LOOPBACK);
    peer->port = port;
    return peer;
}

}  // namespace

TEST(PeerConnection, AnswersAndFailuresByPeerBehaviour) {
    struct Case {
        PeerStandIn::Mode mode;
        int result;
        size_t bytes;
    };
    const Case cases[] = {
        {PeerStandIn::Mode::Serve, 0, 3000},
        {PeerStandIn::Mode::Refuse, -1, 0},
        {PeerStandIn::Mode::Oversized, -1, 0},  // refused before any allocation
        {PeerStandIn::Mode::Silent, -1, 0},     // the receive time limit ends it
    };
    LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", ""));
    for (const Case& c : cases) {
        PeerStandIn peer(smallStream(), c.mode);
        PeerConnection connection(htonl(INADDR_LOOPBACK), peer.port());
        connection.ioTimeout = 1;
        ASSERT_EQ(connection.connect(2), 0);
        ASSERT_EQ(connection.sendRequest("http://cdn.example/live/seg0.ts?ostras=1"), 0);
        std::vector<uint8_t> data;
        CacheEntry entry;
        EXPECT_EQ(connection.recvResponse(service, data, &entry), c.result) << static_cast<int>(c.mode);
        EXPECT_EQ(data.size(), c.bytes);
    }
}

TEST(PeerConnection, RefusesARequestOverItsFrame) {
    PeerStandIn peer(smallStream(), PeerStandIn::Mode::Serve);
    PeerConnection connection(htonl(INADDR_LOOPBACK), peer.port());
    ASSERT_EQ(connection.connect(2), 0);
    EXPECT_EQ(connection.sendRequest("http://cdn.example/" + std::string(2100, 'u')), -1);
    EXPECT_EQ(connection.socket, -1);
}

TEST(PeerList, PicksTheFastestIdlePeerAndDropsOnesThatCannotConnect) {
    LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", ""));
    PeerList& list = service.peers();
    std::vector<std::unique_ptr<PeerInfo>> fresh;
    fresh.push_back(peerAt("slow", 1));
    fresh.push_back(peerAt("fast", 1));
    const ClosedLoopbackPort closed;
    fresh.push_back(peerAt("closed", closed.port()));
    list.merge(std::move(fresh));
    {
        std::lock_guard lock(list.mutex);
        auto it = list.peers.begin();
        for (auto [bytes, ms] : {std::pair<uint64_t, uint64_t>{2000000, 400}, {1000000, 100}}) {
            (*it)->state = PeerInfo::Idle;
            (*it)->connection = std::make_unique<PeerConnection>((*it)->ip, (*it)->port);
            (*it)->connection->bytes = bytes;
            (*it)->connection->lastMs = ms;
            ++it;
        }
    }
    PeerInfo* chosen = list.selectPeer(service);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->PeerID, "fast");  // 10,000 bytes/ms against 5,000
    EXPECT_EQ(chosen->state, PeerInfo::Busy);
    EXPECT_EQ(list.selectPeer(service)->PeerID, "slow");
    // Nothing idle: the new peer is connected, fails, and is dead.
    EXPECT_EQ(list.selectPeer(service), nullptr);
    EXPECT_EQ(service.stats.P2pFailCnt, 1u);
    EXPECT_EQ(list.usableCount(), 2);
    list.finish(chosen, false);
    EXPECT_EQ(list.usableCount(), 1);
    EXPECT_EQ(list.selectPeer(service), nullptr);
}

TEST(PeerConnection, ATricklingPeerIsGivenUpAtTheWholeAnswerDeadline) {
    // 20,000 bytes in 512-byte pieces 100 ms apart: four seconds, though no
    // single receive waits long.
    static LiveStream stream({{"seg0.ts", std::string(20000, 'T')}}, 4, 1.0, false);
    PeerStandIn peer(stream, PeerStandIn::Mode::Trickle);
    peer.setTricklePause(std::chrono::milliseconds(100));
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "");
    settings.downloadTimeout = 2;  // a peer's whole answer: 1 s
    LiveService& service = LiveService::create(settings);
    PeerConnection connection(htonl(INADDR_LOOPBACK), peer.port());
    connection.ioTimeout = 1;
    ASSERT_EQ(connection.connect(2), 0);
    ASSERT_EQ(connection.sendRequest("http://cdn.example/live/seg0.ts"), 0);
    std::vector<uint8_t> data;
    CacheEntry entry;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.recvResponse(service, data, &entry), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    EXPECT_TRUE(data.empty());
}

TEST(PeerConnection, ABodyBeyondTheSegmentsKnownSizeIsRefused) {
    struct Case {
        uint64_t segmentLength, urlLength, configured, cap;
    };
    const Case caps[] = {
        {0, 40, 64u << 20, 64u << 20},          // size unknown: the configured cap
        {3000, 40, 64u << 20, 3000 + 40 + 64},  // the segment, its URL and the other fields
        {100u << 20, 40, 64u << 20, 64u << 20},
    };
    for (const Case& c : caps) EXPECT_EQ(peerAnswerCap(c.segmentLength, c.urlLength, c.configured), c.cap);

    // The peer sends the 3,000-byte segment followed by 1 MiB.
    PeerStandIn peer(smallStream(), PeerStandIn::Mode::Bloated);
    LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", ""));
    const std::string url = "http://cdn.example/live/seg0.ts";
    for (const uint64_t cap : {peerAnswerCap(3000, url.size(), service.settings().maxPeerBodyBytes), uint64_t{0}}) {
        PeerConnection connection(htonl(INADDR_LOOPBACK), peer.port());
        ASSERT_EQ(connection.connect(2), 0);
        ASSERT_EQ(connection.sendRequest(url), 0);
        std::vector<uint8_t> data;
        CacheEntry entry;
        const int result = connection.recvResponse(service, data, &entry, cap);
        // With the segment's size known, the answer is refused from its
        // header alone; without, it is received whole.
        EXPECT_EQ(result, cap ? -1 : 0) << cap;
        EXPECT_EQ(data.size(), cap ? 0u : 3000u + (1u << 20)) << cap;
    }
}
