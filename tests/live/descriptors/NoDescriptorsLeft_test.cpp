// A proxy that has no descriptor left to accept with: its loops rest
// instead of spinning on the listening socket, and a new player is still
// served, the idle connection that waited longest making room for it.
#include "tests/support/live/ProxyChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(LiveProxyWithoutDescriptors, LoopsRestAndNewPlayersAreServed) {
    const std::string segment(16 * 1024, 'd');
    // A few dozen descriptors beyond the proxy's own: 300 idle players take
    // them all and wait in the queue behind.
    ProxyChildProcess proxy(64, segment);
    ASSERT_FALSE(proxy.localUrl().empty()) << "the proxy did not start";
    const std::vector<int> idle = openIdleConnections(proxy.port(), 300);
    ASSERT_EQ(idle.size(), 300u);
    // A loop that spins on a socket it cannot accept from burns a core
    // over these two seconds.
    const PacedPlayersResult played = playPaced(proxy, segment, 2, 250ms, 2s);
    std::printf("%d of %d requests served; the proxy used %.3f CPU seconds in %.1f s\n", played.served, played.asked,
                played.proxyCpuSeconds, played.seconds);
    EXPECT_EQ(played.served, played.asked);
    EXPECT_LT(played.proxyCpuSeconds, 0.3);
    for (int socket : idle) ::close(socket);
}
