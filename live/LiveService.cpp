#include "live/LiveService.h"

#include "live/HttpServer.h"
#include "live/LiveLog.h"
#include "live/LiveThreadPool.h"
#include "live/LiveWorkQueue.h"
#include "live/PeerList.h"
#include "live/SegmentCache.h"
#include "live/TrackerClient.h"
#include "live/UrlHelpers.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Of the pool's threads: the loop, the report loop, a refresh loop per
// watched playlist, these relay and pre-fetch workers.
constexpr size_t kRelayWorkers = 16;
constexpr size_t kRelayQueueLimit = 4096;
constexpr size_t kPrefetchWorkers = 6;
constexpr size_t kPrefetchQueueLimit = 64;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Services live as long as the process: pool threads keep pointers to them.
std::vector<LiveService*>& keptServices() {
    static auto* kept = new std::vector<LiveService*>;
    return *kept;
}

std::mutex& keptMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

}  // namespace

LiveService::LiveService(const LiveSettings& settings)
    : settings_(settings),
      pool_(std::make_unique<LiveThreadPool>(static_cast<size_t>(std::max(8, settings.maxThreads)))),
      peers_(std::make_unique<PeerList>()), sources_(std::make_unique<SourceManager>(*this)),
      relayQueue_(std::make_unique<LiveWorkQueue>(kRelayWorkers, kRelayQueueLimit)),
      prefetchQueue_(std::make_unique<LiveWorkQueue>(kPrefetchWorkers, kPrefetchQueueLimit)) {
    config.report_interval = settings.reportInterval;
    config.peer_query_interval = settings.peerQueryInterval;
    config.get_index_interval = settings.getIndexInterval;
    config.download_timeout = settings.downloadTimeout;
    config.connect_timeout = settings.connectTimeout;
    config.min_peer_num = settings.minPeerNum;
}

LiveService& LiveService::shared() {
    static LiveService* service = &create(LiveSettings::load());
    return *service;
}

LiveService& LiveService::create(const LiveSettings& settings) {
    // The proxy's threads sign requests until the process ends: the crypto
    // library must not tear itself down under them at exit.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    auto* service = new LiveService(settings);
    std::lock_guard lock(keptMutex());
    keptServices().push_back(service);
    return *service;
}

int LiveService::start() {
    std::lock_guard lock(startMutex_);
    if (serviceGeneration.load() == 0) pool_->run(&requestStartParamTask, this);
    ++serviceGeneration;
    auto* server = new HttpServer(*this);
    if (server->start(settings_.firstPort) == 0) {
        server_ = server;
    } else {
        delete server;
        server_ = nullptr;
    }
    if (serviceGeneration.load() == 1) pool_->run(&reportLoopTask, this);
    return server_ ? 0 : -1;
}

void LiveService::release() {
    std::lock_guard lock(startMutex_);
    ++serviceGeneration;
    server_ = nullptr;
    liveMessage("sdk release\n");
}

void LiveService::serverEnded(HttpServer* server) {
    std::lock_guard lock(startMutex_);
    if (server_ == server) server_ = nullptr;
}

uint16_t LiveService::serverPort() {
    std::lock_guard lock(startMutex_);
    return server_ ? server_->port() : 0;
}

int LiveService::requestUrl(const char* url, char* buffer, uint32_t size) {
    const uint16_t port = serverPort();
    if (port == 0) return -1;
    if (!url || std::strlen(url) < 7 || strncasecmp(url, "http://", 7) != 0) return -3;
    const std::string mapped = "http://127.0.0.1:" + std::to_string(port) + "/" + std::string(url + 7);
    if (!buffer || mapped.size() + 1 > size) return -2;
    std::memcpy(buffer, mapped.c_str(), mapped.size() + 1);
    if (auto parsed = parseUrl(url)) {
        std::lock_guard lock(sourcesMutex_);
        admittedSources_.insert(lowercase(urlAuthority(*parsed)));
    }
    return 0;
}

bool LiveService::sourceAdmitted(const std::string& url) {
    const auto parsed = parseUrl(url);
    if (!parsed) return false;
    std::lock_guard lock(sourcesMutex_);
    return admittedSources_.count(lowercase(urlAuthority(*parsed))) != 0;
}

bool LiveService::fetchAllowed(const std::string& url) {
    const auto parsed = parseUrl(url);
    if (!parsed) return false;
    const std::string host = lowercase(parsed->host);
    const auto index = parseUrl(settings_.indexEndpoint);
    std::lock_guard lock(sourcesMutex_);
    if ((host == "127.0.0.1" || host == "localhost") && ownPorts_.count(parsed->port)) return false;
    const std::string authority = lowercase(urlAuthority(*parsed));
    return admittedSources_.count(authority) != 0 || (index && lowercase(urlAuthority(*index)) == authority);
}

void LiveService::notePortBound(uint16_t port) {
    std::lock_guard lock(sourcesMutex_);
    ownPorts_.insert(port);
}

void LiveService::copyCacheTotalsLocked() {
    stats.CacheHitCnt = totals.totalCacheHits;
    stats.CacheMissCnt = totals.totalCacheMisses;
    stats.CacheHitPeerCnt = totals.totalCacheHitsFromPeer;
    stats.CacheHitOstracdnCnt = totals.totalCacheHitsFromCdn;
}
