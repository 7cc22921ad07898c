#include "live/CacheEntry.h"
#include "live/LiveService.h"
#include "live/PeerList.h"

#include "tests/support/live/LiveStream.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tests/support/live/PeerStandIn.h"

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
