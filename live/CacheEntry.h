// One segment of a watched playlist in the segment cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CacheEntry {
    enum State { Listed = 0, Downloading = 1, Failed = 2, Ready = 3, Aborted = 4 };

    std::mutex mutex;  // guards inUse
    int inUse = 0;
    std::vector<uint8_t> data;
    uint64_t downloadMs = 0;
    std::string url;
    std::string playlistUrl;
    std::string peerId;
    int fromCdn = 0;
    // Changed under the cache's mutex; read without it by a running
    // download, which stops when the player asked for the segment itself.
    std::atomic<int> state{Listed};
    // A download task holds the entry, whatever its state says: an entry
    // aborted by the player's request stays until its task has finished.
    // Under the cache's mutex.
    bool taskRunning = false;
    // What the playlist says the segment is, when it says so: a peer's
    // answer must match (0 and empty: nothing offered).
    uint64_t expectedLength = 0;
    std::string expectedMd5;

    uint32_t length() const { return static_cast<uint32_t>(data.size()); }
    bool aborted() const { return state.load(std::memory_order_acquire) == Aborted; }
    // Lowers inUse under the entry's mutex.
    void release();
};
