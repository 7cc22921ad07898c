// Cache hits served to many concurrent players on loopback: the proxy's
// local server, with the product's settings (a pool of at most 64 threads),
// beside nginx serving the same bytes as a static file, started by this
// program. Segments of 212 KB and 2 MiB, 50 and 200 clients; the same
// client threads fetch from both, one iteration being one round in which
// every client makes one whole GET. Every answer must be a 200 with a body
// of exactly the segment's length, and in each round one client (a
// different one each round) compares the body it received with the segment
// byte for byte as it arrives; a round with any request unanswered, short
// or different fails the benchmark. The repetitions of both sides run interleaved,
// so a busy spell of a shared machine weighs on both alike; what stays
// behind between them (the client threads, the proxy's idle loops, nginx)
// waits without work.
//
// Both servers answer a cache hit with the header, then the segment handed
// to sendfile whole (strace: one send and one sendfile per response, no
// copy of the segment into a send buffer, two epoll_ctl calls). At 2 MiB
// the ratio is near 0.91 on two cores: in a profile of both cores, 9% of
// our time is the kernel looking up each 4 KiB page of the segment's
// memory file when it splices it (filemap_get_entry 7.3%,
// shmem_file_splice_read 1.0%, xas_load 1.0%), work nginx does not do
// because its file sits in a disk file system's page cache, read in
// batches. With huge pages for memory files (off on this machine) the
// lookups would be per 2 MiB. Sending from the cached bytes instead costs
// more (0.80 to 0.86: the 2 MiB copy), and holding the header back with
// MSG_MORE to leave with the body changed nothing. At 212 KB the lookups
// are a tenth as many: about 1.01 with 200 clients, 0.95 with 50.
#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "live/LiveService.h"
#include "live/SegmentCache.h"
#include "live/Sockets.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <barrier>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace std::chrono_literals;

constexpr size_t kSmallSegment = 212 * 1000;
constexpr size_t kLargeSegment = 2u << 20;

std::string segmentBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return bytes;
}

// What a response's header may take (the servers' are a few hundred bytes).
constexpr size_t kMostHeaderBytes = 4096;

// One whole GET: whether the answer is a 200 whose body is as long as
// `body` and, when `compare` is set, holds exactly its bytes (compared as
// they arrive, while they are in the cache).
bool fetch(uint16_t port, const std::string& path, const std::string& body, bool compare)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (connectWithTimeout(socket, htonl(INADDR_LOOPBACK), port, 5) != 0)
    {
        ::close(socket);
        return false;
    }
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
    sendAll(socket, request.data(), request.size());
    static thread_local std::vector<char> buffer(256 << 10);
    std::string head; // the header's bytes, until its blank line has come
    bool headEnded = false, same = true;
    size_t bodyBytes = 0;
    for (ssize_t got; (got = ::recv(socket, buffer.data(), buffer.size(), 0)) > 0;)
    {
        const char* bytes = buffer.data();
        size_t size = static_cast<size_t>(got);
        if (!headEnded)
        {
            const size_t before = head.size();
            head.append(bytes, std::min(size, kMostHeaderBytes));
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos)
            {
                same = same && head.size() < kMostHeaderBytes;
                continue;
            }
            headEnded = true;
            bytes += end + 4 - before;
            size -= end + 4 - before;
            head.resize(end);
        }
        if (compare)
            same = same && bodyBytes + size <= body.size() && std::memcmp(body.data() + bodyBytes, bytes, size) == 0;
        bodyBytes += size;
    }
    ::close(socket);
    return headEnded && head.compare(0, 7, "HTTP/1.") == 0 && head.compare(8, 5, " 200 ") == 0 &&
           bodyBytes == body.size() && same;
}

// Client threads that each fetch once per round.
class ClientCrowd
{
public:
    explicit ClientCrowd(int clients) : start_(clients + 1), done_(clients + 1)
    {
        for (int i = 0; i < clients; ++i)
            threads_.emplace_back(
                [this, i, clients]
                {
                    for (;;)
                    {
                        start_.arrive_and_wait();
                        if (stopping_)
                            return;
                        if (!fetch(port_, path_, *body_, rounds_ % clients == i))
                            ++failures_;
                        done_.arrive_and_wait();
                    }
                });
    }
    ~ClientCrowd()
    {
        stopping_ = true;
        start_.arrive_and_wait();
        for (auto& t : threads_)
            t.join();
    }
    // One round; false when a fetch failed or its body was not `body`.
    bool round(uint16_t port, const std::string& path, const std::string& body)
    {
        port_ = port;
        path_ = path;
        body_ = &body;
        start_.arrive_and_wait();
        done_.arrive_and_wait();
        ++rounds_;
        return failures_.exchange(0) == 0;
    }

private:
    std::barrier<> start_;
    std::barrier<> done_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> failures_{0};
    uint16_t port_ = 0;
    std::string path_;
    const std::string* body_ = nullptr;
    int rounds_ = 0; // the client that compares the bytes is the round's
};

// nginx with a configuration of its own in a temporary prefix.
class Nginx
{
public:
    explicit Nginx(const std::string& bytes)
    {
        char pattern[] = "/tmp/velora-bench-nginx-XXXXXX";
        prefix_ = ::mkdtemp(pattern) ? pattern : "";
        std::filesystem::create_directories(prefix_ + "/www/live");
        std::filesystem::create_directories(prefix_ + "/tmp");
        std::filesystem::permissions(prefix_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_exec);
        std::ofstream(prefix_ + "/www/live/seg.ts", std::ios::binary) << bytes;
        port_ = freeLoopbackPort();
        const std::string t = prefix_ + "/tmp";
        std::ofstream(prefix_ + "/nginx.conf")
            << "daemon off;\nworker_processes auto;\npid " << prefix_ << "/nginx.pid;\nerror_log " << prefix_
            << "/error.log warn;\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n  sendfile on;\n"
            << "  client_body_temp_path " << t << ";\n  proxy_temp_path " << t << ";\n  fastcgi_temp_path " << t
            << ";\n  uwsgi_temp_path " << t << ";\n  scgi_temp_path " << t << ";\n  types { video/MP2T ts; }\n"
            << "  server { listen 127.0.0.1:" << port_ << "; root " << prefix_ << "/www; }\n}\n";
        pid_ = fork();
        if (pid_ == 0)
        {
            execlp("nginx", "nginx", "-p", prefix_.c_str(), "-c", (prefix_ + "/nginx.conf").c_str(), "-e",
                   (prefix_ + "/error.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ready_ = waitUntil([&] { return fetch(port_, "/live/seg.ts", bytes, true); }, 10s);
    }
    ~Nginx()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(prefix_, ignored);
    }
    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }

private:
    std::string prefix_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The proxy with the segment in its cache, fetched once from a loopback CDN.
struct CachedProxy
{
    std::string bytes;
    LoopbackHttpServer cdn{[this](const StandInRequest&)
                           { return LoopbackHttpServer::reply("200 OK", "video/MP2T", bytes); }};
    LiveService* service = nullptr;
    std::string path;
    bool ready = false;

    explicit CachedProxy(size_t size) : bytes(segmentBytes(size))
    {
        // The product's settings; only the endpoints point at stand-ins.
        LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
        service = &LiveService::create(settings);
        if (service->start() != 0)
            return;
        const std::string segment = cdn.origin() + "/live/seg.ts";
        char local[512];
        service->requestUrl(segment.c_str(), local, sizeof local);
        path = std::string(local).substr(std::string(local).find('/', 7));
        service->sources().cache().update(cdn.origin() + "/live/s.m3u8", {{segment, 0, ""}});
        ready = waitUntil([&] { return service->sources().cache().stateOf(segment) == CacheEntry::Ready; }, 10s);
    }
};

ClientCrowd& crowd(int clients)
{
    static std::map<int, std::unique_ptr<ClientCrowd>> crowds;
    auto& found = crowds[clients];
    if (!found)
        found = std::make_unique<ClientCrowd>(clients);
    return *found;
}

// The segment of a size as the stand-in CDN and nginx's file hold it.
template <size_t Size>
const std::string& segment()
{
    static const std::string bytes = segmentBytes(Size);
    return bytes;
}

void runRounds(benchmark::State& state, uint16_t port, const std::string& path, const std::string& body)
{
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        if (!crowd(clients).round(port, path, body))
        {
            state.SkipWithError("a request went unanswered, came back short or with other bytes");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * clients * static_cast<int64_t>(body.size()));
}

template <size_t Size>
void serveOurs(benchmark::State& state)
{
    static CachedProxy proxy(Size);
    if (!proxy.ready)
    {
        state.SkipWithError("the proxy did not cache the segment");
        return;
    }
    runRounds(state, proxy.service->serverPort(), proxy.path, segment<Size>());
}

template <size_t Size>
void serveNginx(benchmark::State& state)
{
    static Nginx nginx(segment<Size>());
    if (!nginx.ready())
    {
        state.SkipWithError("nginx did not start");
        return;
    }
    runRounds(state, nginx.port(), "/live/seg.ts", segment<Size>());
}

void cases(benchmark::internal::Benchmark* b)
{
    b->ArgName("clients")
        ->Arg(50)
        ->Arg(200)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(BenchRepetitions(5))
        ->ReportAggregatesOnly(true)
        ->MinTime(0.5);
}

} // namespace

BENCHMARK(serveOurs<kSmallSegment>)->Name("CacheHit212KB/ours")->Apply(cases);
BENCHMARK(serveNginx<kSmallSegment>)->Name("CacheHit212KB/nginx")->Apply(cases);
BENCHMARK(serveOurs<kLargeSegment>)->Name("CacheHit2MiB/ours")->Apply(cases);
BENCHMARK(serveNginx<kLargeSegment>)->Name("CacheHit2MiB/nginx")->Apply(cases);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
