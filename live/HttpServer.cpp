#include "live/HttpServer.h"

#include "live/HttpStream.h"
#include "live/LiveClock.h"
#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/LiveThreadPool.h"
#include "live/SegmentCache.h"
#include "live/Sockets.h"
#include "live/TrackerClient.h"
#include "live/UrlHelpers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <netinet/in.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kRequestHeaderLimit = 4096;
constexpr size_t kRequestPiece = 1024;
// A cache hit goes out in large sends: one system call per kilobyte was
// most of what serving from memory cost.
constexpr size_t kHitPiece = 256 * 1024;
constexpr int64_t kRelayPiece = 2048;
constexpr char kPlaylistType[] = "application/vnd.apple.mpegurl";
constexpr char kSegmentType[] = "video/MP2T";
constexpr char kForbidden[] = "HTTP/1.1 403 Forbidden\r\nConnection:close\r\nContent-Length:0\r\n\r\n";

struct ClientJob {
    LiveService* service;
    int socket;
    uint16_t port;
};

bool isPlaylist(const std::string& url) { return url.find(".m3u8") != std::string::npos; }

// The Host the player must send: the address and port it was given.
bool hostIsOurs(const HttpHeaderMap& request, uint16_t port) {
    const auto host = headerValueIgnoringCase(request, "Host");
    return host && *host == "127.0.0.1:" + std::to_string(port);
}

// The upstream header with the proxy's rewrites: no ranges, no transfer
// coding (the relay de-chunks and closes), the content type of what it is.
std::string rewrittenHeader(HttpHeaderMap headers, bool playlist) {
    if (headers.count("Accept-Ranges")) headers["Accept-Ranges"] = "none";
    headers.erase("Transfer-Encoding");
    if (headers.count("Content-Type")) headers["Content-Type"] = playlist ? kPlaylistType : kSegmentType;
    return buildHttpHeader(headers);
}

bool sendCacheHit(int client, CacheEntry& entry) {
    char header[1024];
    std::snprintf(header, sizeof header,
                  "HTTP/1.1 200\r\nConnection:close\r\nCache-Control:no-cache\r\nAccept-Ranges:none\r\n"
                  "Content-Type:%s\r\nContent-Length:%u\r\n\r\n",
                  kSegmentType, entry.length());
    const size_t headerLength = std::strlen(header);
    if (sendNoSignal(client, header, headerLength) != static_cast<ssize_t>(headerLength)) {
        liveDebugLog("Error: socket send faild. file=%s function=%s line=%d\n", "HttpServer", __func__, __LINE__);
        return false;
    }
    size_t sent = 0;
    while (sent < entry.data.size()) {
        const size_t piece = std::min(kHitPiece, entry.data.size() - sent);
        const ssize_t result = sendNoSignal(client, entry.data.data() + sent, piece);
        if (result <= 0) return false;
        sent += static_cast<size_t>(result);
    }
    return true;
}

// The miss path: fetch and relay as it arrives. True when the whole body
// went through.
bool downloadAndSend(LiveService& service, const std::string& url, int client) {
    const bool playlist = isPlaylist(url);
    if (playlist)
        service.sources().createSource(url);
    else
        liveDebugLog("[cache miss] %s.\n", lastPathComponent(url).c_str());
    std::string target = playlist ? service.settings().indexEndpoint + "/pull_index?url=" + urlEncode(url) : url;
    target = signTrackerUrl(service, target);
    const uint64_t started = liveNowMs();
    bool success = false;
    uint64_t relayed = 0;
    {
        HttpStream stream;
        if (stream.open(target) == 0) {
            const std::string header = rewrittenHeader(stream.responseHeaders(), playlist);
            if (sendNoSignal(client, header.data(), header.size()) < 1) {
                liveDebugLog("Error: socket send failed. file=%s function=%s line=%d\n", "HttpServer", __func__, __LINE__);
            } else {
                char piece[kRelayPiece];
                for (;;) {
                    if (stream.isEnd()) {
                        success = stream.statusCode() == "200" && !stream.truncated();
                        break;
                    }
                    const int64_t got = stream.read(piece, sizeof piece, true);
                    if (got == 0 && stream.isEnd()) continue;
                    if (got < 1) {
                        liveDebugLog("Error: socket recv faild. file=%s function=%s line=%d\n", "HttpServer", __func__, __LINE__);
                        break;
                    }
                    if (!sendAll(client, piece, static_cast<size_t>(got))) {
                        liveDebugLog("Error: socket send faild. file=%s function=%s line=%d errno=%d\n", "HttpServer",
                                     __func__, __LINE__, errno);
                        break;
                    }
                    relayed += static_cast<uint64_t>(got);
                }
            }
        }
    }
    std::lock_guard lock(service.statsMutex);
    if (!success) {
        liveDebugLog("[back failed] direct back failed.\n");
        if (playlist) {
            ++service.stats.IndexFailCnt;
            service.currentM3u8Url = url;
        } else {
            ++service.stats.OstracdnFailCnt;
        }
        return false;
    }
    if (playlist) {
        ++service.stats.IndexSuccessCnt;
        service.stats.IndexSuccessBytes += relayed;
        service.currentM3u8Url = url;
    } else {
        ++service.stats.OstracdnSuccessCnt;
        service.stats.OstracdnSuccessTimes += liveNowMs() - started;
        service.stats.OstracdnSuccessBytes += relayed;
        ++service.totals.totalCacheMisses;
    }
    return true;
}

} // namespace

int readHttpRequestHeader(int socket, HttpHeaderMap& map) {
    char buffer[kRequestHeaderLimit];
    size_t have = 0;
    std::optional<size_t> end;
    while (!(end = findHeaderEnd(buffer, have))) {
        if (have >= sizeof buffer) return -1;
        const ssize_t got = ::recv(socket, buffer + have, std::min(kRequestPiece, sizeof buffer - have), 0);
        if (got <= 0) return -1;
        have += static_cast<size_t>(got);
    }
    parseHttpHeader(map, buffer, *end + 2);
    return 0;
}

int serviceM3U8Request(LiveService& service, const std::string& url, int client) {
    const bool playlist = isPlaylist(url);
    if (playlist) {
        std::lock_guard lock(service.statsMutex);
        service.currentM3u8Url = url;
    }
    CacheEntry* entry = service.sources().cache().acquire(url);
    if (entry && !playlist) {
        liveDebugLog("[cache hit] %s.\n", lastPathComponent(url).c_str());
        const bool sent = sendCacheHit(client, *entry);
        if (!sent) {
            entry->release();
            ::close(client);
            return 0;
        }
        {
            std::lock_guard lock(service.statsMutex);
            ++service.totals.totalCacheHits;
            if (entry->fromCdn)
                ++service.totals.totalCacheHitsFromCdn;
            else
                ++service.totals.totalCacheHitsFromPeer;
        }
        entry->release();
    } else {
        if (entry) entry->release();
        if (!downloadAndSend(service, url, client)) {
            ::close(client);
            return 0;
        }
    }
    {
        std::lock_guard lock(service.statsMutex);
        service.copyCacheTotalsLocked();
    }
    ::close(client);
    return 0;
}

int HttpServer::start(uint16_t firstPort) {
    stopped_ = false;
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenSocket_ < 0) {
        liveDebugLog("create socket failed.\n");
        return -1;
    }
    for (int i = 0; i < kPortsTried && firstPort + i <= 65535; ++i) {
        const uint16_t port = static_cast<uint16_t>(firstPort + i);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            liveDebugLog("http server listen port %d failed.\n", port);
            continue;
        }
        port_ = port;
        liveStdout("listen port %d\n", port);
        // Listening before the loop starts, so that the port answers as soon
        // as start returns.
        setBlocking(listenSocket_, false);
        if (::listen(listenSocket_, 128) != 0 || service_.pool().run(&HttpServer::acceptLoop, this) != 0) {
            liveDebugLog("http server bind socket failed.\n");
            break;
        }
        return 0;
    }
    if (port_ == 0) liveStdout("SDK初始化失败，本地无可用端口\n");
    stopped_ = true;
    ::close(listenSocket_);
    listenSocket_ = -1;
    port_ = 0;
    return -1;
}

void HttpServer::acceptLoop(void* argument) {
    auto* server = static_cast<HttpServer*>(argument);
    LiveService& service = server->service_;
    const uint64_t generation = service.serviceGeneration.load();
    while (service.serviceGeneration.load() == generation) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(server->listenSocket_, &readable);
        timeval wait{1, 0};
        if (select(server->listenSocket_ + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
        if (service.serviceGeneration.load() != generation) break;
        const int client = ::accept(server->listenSocket_, nullptr, nullptr);
        if (client < 0) {
            liveDebugLog("http server accept failed.\n");
            continue;
        }
        setBlocking(client, true);
        auto* job = new ClientJob{&service, client, server->port_};
        if (service.pool().run(&HttpServer::handleClient, job) != 0) {
            // No thread to answer it: closed at once rather than left hanging.
            ::close(client);
            delete job;
        }
    }
    liveStdout("server监听失效.\n");
    server->stopped_ = true;
    ::close(server->listenSocket_);
    server->listenSocket_ = -1;
    service.serverEnded(server);
    delete server;
}

void HttpServer::handleClient(void* argument) {
    auto* job = static_cast<ClientJob*>(argument);
    LiveService& service = *job->service;
    const int client = job->socket;
    const uint16_t port = job->port;
    delete job;
    const int timeout = service.config.download_timeout.load();
    setSocketTimeouts(client, timeout, timeout);
    HttpHeaderMap request;
    if (readHttpRequestHeader(client, request) != 0) {
        liveStdout("读取client request header failed.\n");
        ::close(client);
        return;
    }
    const std::string path = request["httpPath"];
    const std::string url = "http:" + std::string(!path.empty() && path.front() == '/' ? "/" : "") + path;
    liveDebugLog("[request url %u] %s\n", static_cast<unsigned>(liveNowMs()), lastPathComponent(url).c_str());
    if (!hostIsOurs(request, port) || !service.sourceAdmitted(url)) {
        sendAll(client, kForbidden, sizeof kForbidden - 1);
        ::close(client);
        return;
    }
    if (url.find(".m3u8") != std::string::npos || url.find(".ts") != std::string::npos) {
        serviceM3U8Request(service, url, client);
        return;
    }
    ::close(client);
}
