/*
 * Runs the proxy in a forked child, so that its descriptor limit and CPU time are separate from
 * the test's, and puts load on it. Two pipes join the processes: the child reports its local URL
 * once through one, and the parent holds the other open for as long as the child should live. The
 * load helpers then open idle connections or fetch the segment at a steady pace, reading the
 * child's CPU time from /proc.
 */
#include "tests/support/live/ProxyChildProcess.h"

#include "live/LiveService.h"
#include "live/SegmentCache.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// The child: a proxy with one cached segment; writes its local URL (or
// "failed") to report, then serves until keepAlive closes or a minute passes.
[[noreturn]] void runProxyChild(rlim_t descriptorLimit, const std::string& segment, int keepAlive, int report)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit changes, capped at the hard one because a higher value would be refused.
    // It is set before the proxy opens its sockets.
    limit.rlim_cur = std::min(descriptorLimit, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    std::string line = "failed\n";
    {
        LoopbackHttpServer upstream([&](const StandInRequest&)
                                    { return LoopbackHttpServer::reply("200 OK", "video/MP2T", segment); });
        LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1"));
        char local[256];
        const std::string url = upstream.origin() + "/live/a.ts";
        if (service.start() == 0 && service.requestUrl(url.c_str(), local, sizeof local) == 0)
        {
            SegmentCache& cache = service.sources().cache();
            cache.update(upstream.origin() + "/live/s.m3u8", {{url, 0, ""}});
            // Reports the URL only once the segment is ready in the cache; otherwise the line
            // stays "failed".
            if (waitUntil([&] { return cache.stateOf(url) == CacheEntry::Ready; }, std::chrono::seconds(10)))
                line = std::string(local) + "\n";
        }
        [[maybe_unused]] const ssize_t written = ::write(report, line.data(), line.size());
        pollfd waiting{keepAlive, POLLIN, 0};
        // Poll also wakes on a hangup, so the parent closing its end, or dying, ends the wait;
        // 60000 ms is the upper bound.
        poll(&waiting, 1, 60000);
    }
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent by fork.
    _exit(0);
}

} // namespace

ProxyChildProcess::ProxyChildProcess(rlim_t descriptorLimit, std::string segment)
{
    int keepAlive[2], report[2];
    if (pipe2(keepAlive, O_CLOEXEC) != 0)
        return;
    if (pipe2(report, O_CLOEXEC) != 0)
    {
        ::close(keepAlive[0]);
        ::close(keepAlive[1]);
        return;
    }
    pid_ = fork();
    // The child must drop its copy of the keep-alive write end, or the pipe would stay open after
    // the parent closes its own and no hangup would come.
    if (pid_ == 0)
    {
        ::close(keepAlive[1]);
        ::close(report[0]);
        runProxyChild(descriptorLimit, segment, keepAlive[0], report[1]);
    }
    ::close(keepAlive[0]);
    ::close(report[1]);
    keepAlive_ = keepAlive[1];
    pollfd waiting{report[0], POLLIN, 0};
    char line[512] = {};
    ssize_t got = 0;
    // A failed fork skips the wait. If the child dies before reporting, the hangup ends the poll
    // and the read returns 0, leaving the text empty.
    if (pid_ > 0 && poll(&waiting, 1, 60000) == 1)
        got = ::read(report[0], line, sizeof line - 1);
    ::close(report[0]);
    const std::string text(line, got > 0 ? static_cast<size_t>(got) : 0);
    const size_t at = text.find("127.0.0.1:");
    if (text.size() > 1 && text != "failed\n" && at != std::string::npos)
    {
        localUrl_ = text.substr(0, text.size() - 1);
        // Ten is the length of the searched prefix, and stoi stops at the first non-digit, so
        // "8080/live/a.ts" gives 8080.
        port_ = static_cast<uint16_t>(std::stoi(text.substr(at + 10)));
    }
}

ProxyChildProcess::~ProxyChildProcess()
{
    // Closing the pipe has to come before the wait, since it is the child's signal to finish.
    if (keepAlive_ >= 0)
        ::close(keepAlive_);
    if (pid_ <= 0)
        return;
    // Up to 100 checks 100 ms apart allow about 10 seconds for a normal exit; the poll on no
    // descriptors is just a sleep. After that the child is killed and reaped, so no zombie
    // remains.
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 100);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

double ProxyChildProcess::cpuSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or brackets, so fields are
    // counted from the last closing one.
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15)
            system = std::stoull(field);
    }
    // Clock ticks to seconds: at 100 ticks per second, 250 user and 50 system ticks give 3.0.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<int> openIdleConnections(uint16_t port, int count)
{
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0)
            break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // A non-blocking connect normally reports EINPROGRESS, so a returned socket may still be
        // connecting. On a failure the list is shorter than count; the caller has to close the
        // sockets in it.
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
        {
            ::close(socket);
            break;
        }
        sockets.push_back(socket);
    }
    return sockets;
}

PacedPlayersResult playPaced(const ProxyChildProcess& proxy, const std::string& segment, int players,
                             std::chrono::milliseconds every, std::chrono::milliseconds during)
{
    PacedPlayersResult result;
    const double before = proxy.cpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    // Start times are multiples of the interval from the beginning, so delays do not add up, and a
    // late round is followed at once by the next. With 1 s steps over 3 s there are 4 rounds, at
    // 0, 1, 2 and 3 s; 5 players then make 20 requests. The interval must be above zero for the
    // loop to end.
    for (auto next = started; next - started <= during; next += every)
    {
        std::this_thread::sleep_until(next);
        for (int player = 0; player < players; ++player)
        {
            ++result.asked;
            // Players take turns on this thread, and a fetch counts as served only if the whole
            // body matches.
            if (fetchLocal(proxy.localUrl()).body == segment)
                ++result.served;
        }
    }
    result.proxyCpuSeconds = proxy.cpuSeconds() - before;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}
