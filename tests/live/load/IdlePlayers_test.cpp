// Two thousand idle players against a proxy whose process may hold 256
// descriptors: its loops rest instead of spinning on connections they
// cannot accept, and normal players are served meanwhile. The proxy runs in
// a child process of its own, so that the descriptor limit and the CPU
// time measured are its alone.
#include "live/LiveService.h"
#include "live/SegmentCache.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tests/support/live/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr rlim_t kProxyDescriptorLimit = 256;
constexpr int kIdlePlayers = 2000;
const std::string kSegment(64 * 1024, 'p');

// The child: a proxy with one cached segment; writes its local URL (or
// "failed") to report, then serves until keepAlive closes or a minute passes.
[[noreturn]] void runProxyChild(int keepAlive, int report) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(kProxyDescriptorLimit, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    std::string line = "failed\n";
    {
        LoopbackHttpServer upstream(
            [](const StandInRequest&) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", kSegment); });
        LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1"));
        char local[256];
        const std::string url = upstream.origin() + "/live/a.ts";
        if (service.start() == 0 && service.requestUrl(url.c_str(), local, sizeof local) == 0) {
            SegmentCache& cache = service.sources().cache();
            cache.update(upstream.origin() + "/live/s.m3u8", {{url, 0, ""}});
            if (waitUntil([&] { return cache.stateOf(url) == CacheEntry::Ready; }, 10s))
                line = std::string(local) + "\n";
        }
        [[maybe_unused]] const ssize_t written = ::write(report, line.data(), line.size());
        pollfd waiting{keepAlive, POLLIN, 0};
        poll(&waiting, 1, 60000);
    }
    _exit(0);
}

// CPU seconds (user and system) the process has used, from /proc.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) user = std::stoull(field);
        if (index == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Starts a non-blocking connect to port; -1 when no socket could be made.
int startConnect(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

TEST(LiveProxyUnderLoad, TwoThousandIdlePlayersAndADescriptorLimitOf256LeaveNormalPlayersServed) {
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max < kIdlePlayers + 200) GTEST_SKIP() << "the hard descriptor limit is below " << kIdlePlayers + 200;
    int keepAlive[2], report[2];
    ASSERT_EQ(pipe2(keepAlive, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(keepAlive[1]);
        ::close(report[0]);
        runProxyChild(keepAlive[0], report[1]);
    }
    ::close(keepAlive[0]);
    ::close(report[1]);
    struct EndChild {
        pid_t pid;
        int keepAlive;
        ~EndChild() {
            ::close(keepAlive);
            for (int i = 0; i < 100; ++i) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) return;
                pollfd none{-1, 0, 0};
                poll(&none, 0, 100);
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } endChild{child, keepAlive[1]};

    std::string local;
    {
        pollfd waiting{report[0], POLLIN, 0};
        ASSERT_EQ(poll(&waiting, 1, 60000), 1) << "the proxy did not start";
        char line[512] = {};
        const ssize_t got = ::read(report[0], line, sizeof line - 1);
        ::close(report[0]);
        ASSERT_GT(got, 0);
        local.assign(line, static_cast<size_t>(got));
        ASSERT_NE(local, "failed\n");
        local.pop_back();
    }
    const uint16_t port = static_cast<uint16_t>(std::stoi(local.substr(local.find("127.0.0.1:") + 10)));

    own.rlim_cur = own.rlim_max;
    setrlimit(RLIMIT_NOFILE, &own);
    std::vector<int> idle;
    for (int i = 0; i < kIdlePlayers; ++i) {
        const int socket = startConnect(port);
        if (socket >= 0) idle.push_back(socket);
    }
    ASSERT_EQ(idle.size(), static_cast<size_t>(kIdlePlayers));

    // Four normal players, each asking for a segment every quarter second
    // (paced, as players are), while the idle ones sit.
    const double before = cpuSecondsOf(child);
    const auto started = std::chrono::steady_clock::now();
    int served = 0, asked = 0;
    for (auto next = started; next - started <= 3s; next += 250ms) {
        std::this_thread::sleep_until(next);
        for (int player = 0; player < 4; ++player) {
            ++asked;
            if (fetchLocal(local).body == kSegment) ++served;
        }
    }
    const double spent = cpuSecondsOf(child) - before;
    std::printf("%d of %d normal requests served; the proxy used %.3f CPU seconds in %.1f s\n", served, asked, spent,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    EXPECT_EQ(served, asked);
    EXPECT_LT(spent, 0.5);
    for (int socket : idle) ::close(socket);
}
