#include "live/HttpServer.h"

#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/LiveThreadPool.h"
#include "live/ServerLoop.h"
#include "live/Sockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// As for cache hits: a segment is typed as a transport stream, never as a
// playlist.
constexpr char kRelayedSegmentType[] = "video/MP2T";

// Only the end-to-end fields a player needs pass on: the upstream's
// hop-by-hop fields (Connection, Keep-Alive, Transfer-Encoding) and its
// cookies belong to the proxy's own connection, and a relayed Connection
// field would contradict the close that ends every answer.
bool keepsField(const std::string& name) {
    static const char* const kKept[] = {"Accept-Ranges", "Cache-Control", "Content-Length", "Content-Type",
                                        "Date",          "ETag",          "Expires",        "Last-Modified"};
    return std::any_of(std::begin(kKept), std::end(kKept), [&](const char* kept) {
        return !HeaderNameLess{}(name, kept) && !HeaderNameLess{}(kept, name);
    });
}

}  // namespace

std::string relayedHeader(const HttpHeaderMap& upstream, bool playlist) {
    HttpHeaderMap headers;
    for (const auto& [name, value] : upstream) {
        if (name == "httpVersion" || name == "httpCode") {
            headers.emplace(name, value);
        } else if (keepsField(name)) {
            headers.emplace(name, value);
        }
    }
    if (headers.count("Accept-Ranges")) headers["Accept-Ranges"] = "none";
    if (headers.count("Content-Type"))
        headers["Content-Type"] = playlist ? "application/vnd.apple.mpegurl" : kRelayedSegmentType;
    // A chunked body reaches the player de-chunked and ends with the closed
    // connection: no length is known.
    if (upstream.count("Transfer-Encoding") && !upstream.count("Content-Length")) headers.erase("Content-Length");
    headers["Connection"] = "close";
    return buildHttpHeader(headers);
}

int HttpServer::loopCount() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostLoops); }

int HttpServer::connectionCap(int configured) {
    rlimit limit{};
    int cap = std::max(1, configured);
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const long room = static_cast<long>(limit.rlim_cur) - kDescriptorReserve;
        cap = static_cast<int>(std::min<long>(cap, std::max(16L, room)));
    }
    return cap;
}

int HttpServer::start(uint16_t firstPort) {
    stopped_ = false;
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket_ < 0) {
        liveDebugLog("create socket failed.\n");
        return -1;
    }
    // Set before the bind: a restart while the last answers' connections
    // are in TIME_WAIT gets the same port, so local URLs stay valid.
    const int on = 1;
    setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The kernel hands a connection over once its request has arrived, or
    // after a second without one: a player is let in with its request in
    // hand, so idle connections arriving at the cap cannot shed it in the
    // moment between its connect and its request.
    const int deferSeconds = 1;
    setsockopt(listenSocket_, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
    const int tries = firstPort == 0 ? 1 : kPortsTried;
    for (int i = 0; i < tries && firstPort + i <= 65535; ++i) {
        const uint16_t port = static_cast<uint16_t>(firstPort + i);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            liveDebugLog("http server listen port %d failed.\n", port);
            continue;
        }
        socklen_t size = sizeof address;
        getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        liveMessage("listen port %d\n", port_);
        service_.notePortBound(port_);
        // Listening before the loop starts, so that the port answers as soon
        // as start returns.
        setBlocking(listenSocket_, false);
        if (::listen(listenSocket_, kListenBacklog) != 0) {
            liveDebugLog("http server bind socket failed.\n");
            break;
        }
        generation_ = service_.serviceGeneration.load();
        budget_.cap = connectionCap(service_.settings().maxConnections);
        const int loops = loopCount();
        int started = 0;
        loopsAccepting_ = loopsRunning_ = loops;
        for (; started < loops; ++started)
            if (service_.pool().run(&HttpServer::acceptLoop, this) != 0) break;
        // Loops that could not start count as ended; at least one must run.
        loopsAccepting_ -= loops - started;
        loopsRunning_ -= loops - started;
        if (started == 0) {
            liveDebugLog("http server bind socket failed.\n");
            break;
        }
        return 0;
    }
    if (port_ == 0) liveMessage("SDK初始化失败，本地无可用端口\n");
    stopped_ = true;
    ::close(listenSocket_);
    listenSocket_ = -1;
    port_ = 0;
    return -1;
}

void HttpServer::acceptLoop(void* argument) {
    auto* server = static_cast<HttpServer*>(argument);
    LiveService& service = server->service_;
    runServerLoop(service, server->listenSocket_, server->port_, server->budget_, service.serviceGeneration,
                  server->generation_, [server] {
                      // The last loop to stop accepting closes the socket: no loop can be
                      // inside accept on it any more.
                      if (--server->loopsAccepting_ == 0) {
                          ::close(server->listenSocket_);
                          server->listenSocket_ = -1;
                      }
                  });
    if (--server->loopsRunning_ != 0) return;
    liveMessage("server监听失效.\n");
    server->stopped_ = true;
    if (server->listenSocket_ >= 0) ::close(server->listenSocket_);
    server->listenSocket_ = -1;
    service.serverEnded(server);
    delete server;
}
