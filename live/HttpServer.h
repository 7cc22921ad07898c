// The local HTTP server the player talks to: loopback only, the first free
// port from the first one tried upward (200 in all). A request path stands
// for a stream URL ("/host/path" for "http://host/path"); playlists are
// fetched through the index service, segments come from the cache or
// straight from the CDN. Every answer closes the connection. Requests whose
// Host is not this server's own address, or that name a source the service
// was not given, are refused.
//
// One event loop holds every player connection: it reads requests, answers
// cache hits from memory and sends what relay workers fetch, each request
// under deadlines, so slow or idle players cost a descriptor and never a
// thread. A player asking for a segment that is being pre-fetched waits for
// that download instead of starting another.
#pragma once

#include "live/HttpHeader.h"
#include "live/ServerLoop.h"

#include <atomic>
#include <cstdint>
#include <string>

class LiveService;

class HttpServer {
public:
    static constexpr int kPortsTried = 200;
    static constexpr int kListenBacklog = 1024;
    // Loops sharing the listening socket, each with the connections it
    // accepted: one per core (one core cannot copy a burst of large answers
    // alone), at most this many.
    static constexpr int kMostLoops = 16;
    static int loopCount();
    // Descriptors kept for what is not a player: upstream and peer sockets,
    // cached segments' files, the loops' own.
    static constexpr int kDescriptorReserve = 128;
    // Players held at once: the configured cap, lowered to what the
    // process's descriptor limit leaves beside the reserve.
    static int connectionCap(int configured);

    explicit HttpServer(LiveService& service) : service_(service) {}

    // 0 when a port was bound and the loop handed to the pool. A first port
    // of 0 lets the system choose one (tests keep the port they get).
    int start(uint16_t firstPort);
    uint16_t port() const { return port_; }
    bool stopped() const { return stopped_.load(); }

    // A loop: runs until the service generation changes and the
    // connections it is answering are done; the last loop to end closes
    // the socket and destroys the server.
    static void acceptLoop(void* server);

private:
    LiveService& service_;
    std::atomic<bool> stopped_{false};
    int listenSocket_ = -1;
    uint64_t generation_ = 0;
    ConnectionBudget budget_;
    std::atomic<int> loopsAccepting_{0};
    std::atomic<int> loopsRunning_{0};
    uint16_t port_ = 0;
};

// The upstream answer's header as the player gets it: the status line,
// the fields a player needs (Accept-Ranges as "none", Content-Type as a
// playlist's or a segment's, Content-Length unless the body was chunked,
// and the caching fields), and Connection:close.
std::string relayedHeader(const HttpHeaderMap& upstream, bool playlist);
