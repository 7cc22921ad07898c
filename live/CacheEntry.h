// One segment of a watched playlist in the segment cache.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// An anonymous in-memory file holding bytes, or -1 when none could be made.
int memoryFileOf(const std::vector<uint8_t>& bytes);

// Makes room for `needed` bytes, at least doubling the capacity when it
// must grow.
inline void growGeometrically(std::vector<uint8_t>& buffer, size_t needed) {
    if (buffer.capacity() >= needed) return;
    buffer.reserve(std::max(needed, buffer.capacity() * 2));
}

struct CacheEntry {
    enum State { Listed = 0, Downloading = 1, Failed = 2, Ready = 3, Aborted = 4 };

    CacheEntry() = default;
    ~CacheEntry();
    CacheEntry(const CacheEntry&) = delete;
    CacheEntry& operator=(const CacheEntry&) = delete;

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
    // aborted by the player's request stays until its task has finished
    // (evicting it by its state alone would free it under the task).
    // Under the cache's mutex.
    bool taskRunning = false;
    // What the playlist says the segment is, when it says so: a peer's
    // answer must match (0 and empty: nothing offered).
    uint64_t expectedLength = 0;
    std::string expectedMd5;
    bool discontinuity = false;
    // The size the CDN gave for it, once a pre-fetch asked (0: not asked).
    // Under the cache's mutex.
    uint64_t knownLength = 0;
    // The continuity counter of each PID at the end of data, once Ready.
    std::vector<std::pair<uint16_t, uint8_t>> tailCounters;

    // A copy of data in an anonymous in-memory file, made once the entry is
    // Ready, so that cache hits go to the player's socket without being
    // copied through the process for every one (-1: none, send data).
    int memoryFile = -1;

    uint32_t length() const { return static_cast<uint32_t>(data.size()); }
    bool aborted() const { return state.load(std::memory_order_acquire) == Aborted; }
    // Lowers inUse under the entry's mutex.
    void release();
};
