// Two thousand idle players against a proxy whose process may hold 256
// descriptors: its loops rest instead of spinning on connections they
// cannot accept, and normal players are served meanwhile.
#include "tests/support/live/ProxyChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kIdlePlayers = 2000;

}  // namespace

TEST(LiveProxyUnderLoad, TwoThousandIdlePlayersAndADescriptorLimitOf256LeaveNormalPlayersServed) {
    // This side holds every idle connection. A hard limit below that is raised
    // when the process may (root may); only a process that may not skips.
    const rlim_t needed = kIdlePlayers + 200;
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max < needed) {
        const rlimit raised{needed, needed};
        if (setrlimit(RLIMIT_NOFILE, &raised) != 0)
            GTEST_SKIP() << "the hard descriptor limit is " << own.rlim_max << ", below " << needed
                         << ", and this process may not raise it";
        own = raised;
    }
    const std::string segment(64 * 1024, 'p');
    // First, before this process has threads.
    ProxyChildProcess proxy(256, segment);
    ASSERT_FALSE(proxy.localUrl().empty()) << "the proxy did not start";
    own.rlim_cur = own.rlim_max;
    setrlimit(RLIMIT_NOFILE, &own);
    const std::vector<int> idle = openIdleConnections(proxy.port(), kIdlePlayers);
    ASSERT_EQ(idle.size(), static_cast<size_t>(kIdlePlayers));
    // Four normal players, each asking for a segment every quarter second.
    const PacedPlayersResult played = playPaced(proxy, segment, 4, 250ms, 3s);
    std::printf("%d of %d normal requests served; the proxy used %.3f CPU seconds in %.1f s\n", played.served,
                played.asked, played.proxyCpuSeconds, played.seconds);
    EXPECT_EQ(played.served, played.asked);
    EXPECT_LT(played.proxyCpuSeconds, 0.5);
    for (int socket : idle) ::close(socket);
}
