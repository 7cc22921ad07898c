// The local server at the edges of the process's descriptors: descriptor
// numbers past 1023 and the cap on the players it holds. (No descriptor
// left at all is tried on a proxy in a process of its own: the sanitizers
// need descriptors too.)
#include "live/LiveService.h"
#include "live/SegmentCache.h"
#include "live/Sockets.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Sets the soft descriptor limit for the life of the object (never above
// the hard limit), then puts the old one back.
class SoftDescriptorLimit {
public:
    explicit SoftDescriptorLimit(rlim_t wanted) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit changed = saved_;
        changed.rlim_cur = std::min(wanted, saved_.rlim_max);
        setrlimit(RLIMIT_NOFILE, &changed);
    }
    ~SoftDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    SoftDescriptorLimit(const SoftDescriptorLimit&) = delete;
    SoftDescriptorLimit& operator=(const SoftDescriptorLimit&) = delete;

    static rlim_t current() {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        return limit.rlim_cur;
    }

private:
    rlimit saved_{};
};

// The lowest free descriptor number: roughly how many are open.
int lowestFreeDescriptor() {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) ::close(probe);
    return probe;
}

int connectIdlePlayer(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    if (connectWithTimeout(socket, htonl(INADDR_LOOPBACK), port, 5) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

struct HeldSockets {
    ~HeldSockets() {
        for (int socket : sockets) ::close(socket);
    }
    std::vector<int> sockets;
};

struct ProxyWithCachedSegment {
    ProxyWithCachedSegment(LoopbackHttpServer& upstream, int maxConnections = 4096) {
        LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
        settings.maxConnections = maxConnections;
        service = &LiveService::create(settings);
        EXPECT_EQ(service->start(), 0);
        char mapped[256];
        EXPECT_EQ(service->requestUrl((upstream.origin() + "/live/a.ts").c_str(), mapped, sizeof mapped), 0);
        local = mapped;
        SegmentCache& cache = service->sources().cache();
        const std::string url = upstream.origin() + "/live/a.ts";
        cache.update(upstream.origin() + "/live/s.m3u8", {{url, 0, ""}});
        EXPECT_TRUE(waitUntil([&] { return cache.stateOf(url) == CacheEntry::Ready; }, 10s));
    }
    ~ProxyWithCachedSegment() { service->release(); }
    LiveService* service = nullptr;
    std::string local;
};

}  // namespace

TEST(ServerLimits, ConnectsOnADescriptorPastTheSelectSetSize) {
    SoftDescriptorLimit limit(4096);
    ASSERT_GE(SoftDescriptorLimit::current(), 2100u) << "the hard descriptor limit is too low for this test";
    LoopbackHttpServer upstream([](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "x", "y"); });
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    // Well past FD_SETSIZE (1024), so a wait that used an fd_set would
    // write beyond it.
    const int high = 2000;
    ASSERT_EQ(::dup2(socket, high), high);
    ::close(socket);
    EXPECT_EQ(connectWithTimeout(high, htonl(INADDR_LOOPBACK), upstream.port(), 5), 0);
    EXPECT_EQ(waitForSocket(high, POLLOUT, 1000), 1);
    ::close(high);
}

TEST(ServerLimits, RelaysWhileOverAThousandPlayersSitIdle) {
    SoftDescriptorLimit limit(4096);
    ASSERT_GE(SoftDescriptorLimit::current(), 2600u) << "the hard descriptor limit is too low for this test";
    const std::string bytes(8 * 1024, 'r');
    LoopbackHttpServer upstream(
        [&](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", bytes); });
    ProxyWithCachedSegment source(upstream);
    // 1,100 idle players: the proxy's own descriptors for them, and for the
    // upstream connection of the next relay, are numbered past 1023.
    HeldSockets idle;
    for (int i = 0; i < 1100; ++i) {
        const int socket = connectIdlePlayer(source.service->serverPort());
        ASSERT_GE(socket, 0) << i;
        idle.sockets.push_back(socket);
    }
    // The proxy's own background work (its index and tracker queries) opens
    // and closes descriptors meanwhile; hold any hole it left below, so the
    // relays' descriptors still come after the players'.
    for (int i = 0; i < 1100 && lowestFreeDescriptor() <= 1100; ++i)
        idle.sockets.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GT(lowestFreeDescriptor(), 1100);
    const std::string other = source.local.substr(0, source.local.rfind('/')) + "/other.ts";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fetchLocal(other).body, bytes) << i;
        EXPECT_EQ(fetchLocal(source.local).body, bytes) << i;
    }
}

TEST(ServerLimits, HoldsNoMorePlayersThanItsCap) {
    const std::string bytes(1024, 'c');
    LoopbackHttpServer upstream(
        [&](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", bytes); });
    ProxyWithCachedSegment source(upstream, 8);
    HeldSockets idle;
    for (int i = 0; i < 20; ++i) {
        const int socket = connectIdlePlayer(source.service->serverPort());
        ASSERT_GE(socket, 0);
        idle.sockets.push_back(socket);
    }
    // The server keeps eight: the other twelve are closed as newer ones
    // come, long before their header time-out (10 s).
    std::vector<pollfd> waiting;
    for (int socket : idle.sockets) waiting.push_back({socket, POLLIN, 0});
    size_t closed = 0;
    // A bound, not a timing: a loaded machine may take a while to run the
    // server's accept loop.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (closed < 12 && std::chrono::steady_clock::now() < limit) {
        if (poll(waiting.data(), waiting.size(), 100) <= 0) continue;
        for (pollfd& one : waiting) {
            if (one.fd < 0 || !one.revents) continue;
            char byte;
            const ssize_t got = ::recv(one.fd, &byte, 1, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) ++closed;  // an orderly close or a reset
            one.fd = -1;             // no longer watched
        }
    }
    EXPECT_EQ(closed, 12u);
    // The player asking for a segment is let in at once, whichever loop its
    // connection woke: one kept idle player is shed for it, and the other
    // seven are still open. A player left waiting for room until the idle
    // ones time out would find all eight closed, or no answer at all.
    EXPECT_EQ(fetchLocal(source.local).body, bytes);
    size_t stillOpen = 0;
    for (const pollfd& one : waiting) {
        if (one.fd < 0) continue;
        pollfd now{one.fd, POLLIN, 0};
        char byte;
        if (poll(&now, 1, 0) == 0 || (::recv(one.fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN)) ++stillOpen;
    }
    EXPECT_EQ(stillOpen, 7u);
}

TEST(ServerLimits, ServesPlayersArrivingAmidBurstsOfIdleConnectionsAtTheCap) {
    SoftDescriptorLimit limit(4096);
    ASSERT_GE(SoftDescriptorLimit::current(), 1400u) << "the hard descriptor limit is too low for this test";
    const std::string bytes(2048, 'b');
    LoopbackHttpServer upstream(
        [&](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", bytes); });
    ProxyWithCachedSegment source(upstream, 8);
    // Bursts of a hundred idle connections, a burst every quarter second,
    // keep every loop accepting and shedding at the cap of eight while
    // players ask (from the second second on, when the first bursts have
    // waited long enough to be handed over without a request). Each player
    // is answered: shedding the oldest connection without a request must
    // never take one whose request is on its way.
    HeldSockets idle;
    std::thread flood([&] {
        for (int burst = 0; burst < 12; ++burst) {
            for (int i = 0; i < 100; ++i) {
                const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (socket < 0) break;
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(source.service->serverPort());
                ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
                idle.sockets.push_back(socket);
            }
            std::this_thread::sleep_for(250ms);
        }
    });
    std::this_thread::sleep_for(1200ms);
    int served = 0;
    const int asked = 60;
    for (int i = 0; i < asked; ++i) {
        if (fetchLocal(source.local).body == bytes) ++served;
        std::this_thread::sleep_for(25ms);
    }
    flood.join();
    EXPECT_EQ(served, asked);
}
