// The local server as a server: idle and slow players cost no one else an
// answer, many players at once are all answered, and a restart keeps its
// port.
#include "live/LiveService.h"
#include "live/SegmentCache.h"
#include "live/Sockets.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

int connectLocal(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (connectWithTimeout(socket, htonl(INADDR_LOOPBACK), port, 5) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

LiveService& serviceFor(const LoopbackHttpServer& upstream, int downloadTimeout, std::string& local) {
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
    settings.downloadTimeout = downloadTimeout;
    LiveService& service = LiveService::create(settings);
    EXPECT_EQ(service.start(), 0);
    char mapped[256];
    EXPECT_EQ(service.requestUrl((upstream.origin() + "/live/a.ts").c_str(), mapped, sizeof mapped), 0);
    local = mapped;
    return service;
}

void cacheSegment(LiveService& service, const LoopbackHttpServer& upstream, const std::string& path) {
    SegmentCache& cache = service.sources().cache();
    const std::string url = upstream.origin() + path;
    cache.update(upstream.origin() + "/live/s.m3u8", {{url, 0, ""}});
    ASSERT_TRUE(waitUntil([&] { return cache.stateOf(url) == CacheEntry::Ready; }, 10s));
}

}  // namespace

TEST(ServerUnderLoad, SlowPlayersDoNotShutOutTheOthers) {
    const std::string bytes(64 * 1024, 's');
    LoopbackHttpServer upstream(
        [&](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", bytes); });
    std::string local;
    LiveService& service = serviceFor(upstream, 2, local);
    cacheSegment(service, upstream, "/live/a.ts");
    // 70 players that sent the first byte of a request and then dawdle,
    // more than the pool has threads.
    std::vector<int> slow;
    for (int i = 0; i < 70; ++i) {
        const int socket = connectLocal(service.serverPort());
        ASSERT_GE(socket, 0);
        sendAll(socket, "G", 1);
        slow.push_back(socket);
    }
    // Meanwhile other players get their segments, from the cache and relayed.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fetchLocal(local).body, bytes);
        EXPECT_EQ(fetchLocal(local.substr(0, local.rfind('/')) + "/other.ts").body, bytes);
    }
    // Their requests never completed: each is closed once its time is up.
    for (int socket : slow) {
        setSocketTimeouts(socket, -1, 20);
        char byte;
        EXPECT_EQ(::recv(socket, &byte, 1, 0), 0);
        ::close(socket);
    }
    service.release();
}

TEST(ServerUnderLoad, AnswersTwoHundredPlayersAtOnce) {
    const std::string bytes(32 * 1024, 'c');
    LoopbackHttpServer upstream(
        [&](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", bytes); });
    std::string local;
    LiveService& service = serviceFor(upstream, 10, local);
    cacheSegment(service, upstream, "/live/a.ts");
    std::atomic<int> whole{0};
    std::vector<std::thread> players;
    for (int i = 0; i < 200; ++i)
        players.emplace_back([&] {
            if (fetchLocal(local).body == bytes) ++whole;
        });
    for (auto& player : players) player.join();
    EXPECT_EQ(whole.load(), 200);
    std::lock_guard lock(service.statsMutex);
    EXPECT_EQ(service.totals.totalCacheHits, 200u);
    service.release();
}

TEST(ServerUnderLoad, ARestartKeepsItsPortWhileOldConnectionsLinger) {
    LoopbackHttpServer upstream(
        [](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", "x"); });
    std::string local;
    LiveService& first = serviceFor(upstream, 10, local);
    const uint16_t port = first.serverPort();
    // The server closes first, so its side of this connection lingers in
    // TIME_WAIT on the port.
    EXPECT_EQ(fetchLocal(local).body, "x");
    first.release();
    ASSERT_TRUE(waitUntil(
        [&] {
            const int socket = connectLocal(port);
            if (socket >= 0) ::close(socket);
            return socket < 0;
        },
        10s));
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
    settings.firstPort = port;
    LiveService& second = LiveService::create(settings);
    ASSERT_EQ(second.start(), 0);
    EXPECT_EQ(second.serverPort(), port);
    second.release();
}
