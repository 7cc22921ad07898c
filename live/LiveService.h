// The proxy's state: configuration, statistics, the thread pool, the peer
// list, the sources with their segment cache, the running local server and
// the generation counter that ends accept loops. The application's service
// is one per process (`shared`), made on first use and never destroyed;
// tests make more with `create`, each kept for the life of the process too,
// since pool threads may still refer to them.
#pragma once

#include "live/LiveSettings.h"
#include "live/LiveStats.h"
#include "live/LiveTimers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class HttpServer;
class LiveThreadPool;
class LiveWorkQueue;
class PeerList;
class SourceManager;

class LiveService {
public:
    static LiveService& shared();
    static LiveService& create(const LiveSettings& settings);

    const LiveSettings& settings() const { return settings_; }
    LiveThreadPool& pool() { return *pool_; }
    PeerList& peers() { return *peers_; }
    SourceManager& sources() { return *sources_; }
    // Workers that relay misses to players, and those that pre-fetch
    // segments: separate, so that neither waits behind the other.
    LiveWorkQueue& relayQueue() { return *relayQueue_; }
    LiveWorkQueue& prefetchQueue() { return *prefetchQueue_; }

    // startLiveService: the first start also asks the tracker for the start
    // parameters and starts the report loop. 0 when a port was bound.
    int start();
    void release();
    // The local URL of a stream URL: 0, or -1 (no server), -2 (buffer too
    // small), -3 (not an "http://" URL). Maps and admits the stream's source.
    int requestUrl(const char* url, char* buffer, uint32_t size);
    // The port of the running server, 0 when there is none.
    uint16_t serverPort();

    // Whether the local server may fetch url: only the sources of stream
    // URLs that were mapped.
    bool sourceAdmitted(const std::string& url);
    // Whether a redirect may lead the proxy to url: only to the mapped
    // sources and the index service, never to the proxy's own address.
    bool fetchAllowed(const std::string& url);
    // The local server bound port: its own address is never fetched.
    void notePortBound(uint16_t port);

    // Called by an ending accept loop.
    void serverEnded(HttpServer* server);

    LiveConfig config;
    // The time limits as the current download time-out makes them.
    LiveTimers timers() const { return LiveTimers::forDownloadTimeout(config.download_timeout.load()); }
    std::atomic<uint64_t> serviceGeneration{0};

    // Statistics, running totals, the current playlist and the uuid, all
    // under statsMutex.
    std::mutex statsMutex;
    LiveStats stats;
    LiveCacheTotals totals;
    std::string currentM3u8Url;
    std::string uuid = "DEFAULT_UUID";

    // Copies the running totals into the reported cache counters.
    void copyCacheTotalsLocked();

private:
    explicit LiveService(const LiveSettings& settings);

    LiveSettings settings_;
    std::unique_ptr<LiveThreadPool> pool_;
    std::unique_ptr<PeerList> peers_;
    std::unique_ptr<SourceManager> sources_;
    std::unique_ptr<LiveWorkQueue> relayQueue_;
    std::unique_ptr<LiveWorkQueue> prefetchQueue_;

    std::mutex startMutex_;
    HttpServer* server_ = nullptr;

    std::mutex sourcesMutex_;
    std::set<std::string> admittedSources_;
    std::set<uint16_t> ownPorts_;
};
