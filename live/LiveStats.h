// The configuration the tracker can change and the statistics block the
// reports carry. The counters keep the names of the report's query keys.
#pragma once

#include <atomic>
#include <cstdint>

// Every field is one aligned word, written by the start-parameter request
// and read by many threads; the uuid lives beside the statistics, under
// their mutex.
struct LiveConfig {
    std::atomic<int> report_interval{30};
    std::atomic<int> peer_query_interval{3};
    std::atomic<int> get_index_interval{5};
    std::atomic<int> download_timeout{10};
    std::atomic<int> connect_timeout{3};
    std::atomic<int> min_peer_num{2};
};

struct LiveStats {
    uint32_t OstracdnFailCnt = 0;
    uint32_t OstracdnSuccessCnt = 0;
    uint64_t OstracdnSuccessBytes = 0;
    uint64_t OstracdnSuccessTimes = 0;
    uint32_t P2pFailCnt = 0;
    uint32_t P2pSuccessCnt = 0;
    uint64_t P2pSuccessBytes = 0;
    uint64_t P2pSuccessTimes = 0;
    uint32_t IndexSuccessCnt = 0;
    uint32_t IndexFailCnt = 0;
    uint64_t IndexSuccessBytes = 0;
    uint32_t CacheMissCnt = 0;
    uint32_t CacheHitCnt = 0;
    uint32_t CacheHitPeerCnt = 0;
    uint32_t CacheHitOstracdnCnt = 0;
};

// Running totals, never reset by a report.
struct LiveCacheTotals {
    uint32_t totalCacheHits = 0;
    uint32_t totalCacheMisses = 0;
    uint32_t totalCacheHitsFromPeer = 0;
    uint32_t totalCacheHitsFromCdn = 0;
};
