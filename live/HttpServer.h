// The local HTTP server the player talks to: loopback only, the first free
// port from the first one tried upward (200 in all). A request path stands
// for a stream URL ("/host/path" for "http://host/path"); playlists are
// fetched through the index service, segments come from the cache or
// straight from the CDN. Every answer closes the connection. Requests whose
// Host is not this server's own address, or that name a source the service
// was not given, are refused.
#pragma once

#include "live/HttpHeader.h"

#include <atomic>
#include <cstdint>
#include <string>

class LiveService;

class HttpServer {
public:
    static constexpr int kPortsTried = 200;

    explicit HttpServer(LiveService& service) : service_(service) {}

    // 0 when a port was bound and the accept loop handed to the pool.
    int start(uint16_t firstPort);
    uint16_t port() const { return port_; }
    bool stopped() const { return stopped_.load(); }

    static void acceptLoop(void* server);
    static void handleClient(void* job);

private:
    LiveService& service_;
    std::atomic<bool> stopped_{false};
    int listenSocket_ = -1;
    uint16_t port_ = 0;
};

// Reads the request header (at most 4096 bytes) into map. 0 or -1.
int readHttpRequestHeader(int socket, HttpHeaderMap& map);
// Answers one playlist or segment request and closes the socket.
int serviceM3U8Request(LiveService& service, const std::string& url, int client);
