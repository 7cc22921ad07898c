// Watched playlists and their segments. Each playlist the player asks for
// becomes a source whose refresh loop re-reads it every get_index_interval
// seconds and pre-fetches its two newest segments into the cache, from a
// peer when one is usable, else from the CDN. A source ends once the player
// has not asked for its playlist for the idle time (30 s by default).
#pragma once

#include "live/CacheEntry.h"
#include "live/PeerCopyCheck.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class LiveService;

// A segment as its playlist lists it, with what the playlist offers to
// check a peer's copy against ("#EXT-X-SEGMENT-CHECK:LENGTH=n,MD5=hex" on a
// line before the segment's URI).
struct PlaylistSegment {
    std::string url;
    uint64_t expectedLength = 0;
    std::string expectedMd5;
    bool discontinuity = false;  // "#EXT-X-DISCONTINUITY" before it
};

// Every line containing ".ts" becomes the playlist's directory followed by
// the line; CR LF and LF line ends alike; a last piece without a line feed
// is not a line.
std::vector<PlaylistSegment> parseM3U8Segments(const std::string& playlistUrl, const char* text, size_t length);

class SegmentCache {
public:
    explicit SegmentCache(LiveService& service) : service_(service) {}

    // Evicts the entries before the list's first segment, adds entries from
    // the first unknown one on, and pre-fetches the two newest.
    void update(const std::string& playlistUrl, const std::vector<PlaylistSegment>& segments);
    // The Ready entry for url with its in-use count raised (release it), or
    // null: no entry, or one not Ready, which is aborted (a running
    // pre-fetch stops) so that the player is answered directly.
    CacheEntry* acquire(const std::string& url);
    void removeSource(const std::string& playlistUrl);

    // The continuity counters the segment before entry (in its playlist)
    // ended with, when that one is cached and the playlist marks no
    // discontinuity between them.
    std::optional<TsCounters> countersBefore(const CacheEntry& entry);

    // Notes length as the entry's size; true when another segment of its
    // playlist is known to have the same size.
    bool lengthSharedInStream(CacheEntry& entry, uint64_t length);

    // For tests: the state of the entry for url, -1 when there is none.
    int stateOf(const std::string& url);
    size_t entryCount();
    // For tests: the segment bytes the entries hold.
    uint64_t bytesHeld();

    static void downloadTask(void* entry);

private:
    // Hands the entry's download to the pre-fetch workers; under mutex_.
    void startDownloadLocked(CacheEntry& entry);

    LiveService& service_;
    std::mutex mutex_;
    std::list<std::unique_ptr<CacheEntry>> entries_;
};

struct LiveSource {
    uint64_t lastRequestMs = 0;
    std::string url;
    LiveService* service = nullptr;
};

class SourceManager {
public:
    explicit SourceManager(LiveService& service) : service_(service), cache_(service) {}

    // Creates the playlist's source and starts its refresh loop, or keeps
    // the existing one alive.
    LiveSource* createSource(const std::string& playlistUrl);
    SegmentCache& cache() { return cache_; }
    size_t sourceCount();

    static void refreshM3U8Loop(void* source);

private:
    // One refresh; false when the source has ended (and was destroyed).
    bool refreshOnce(LiveSource* source);

    LiveService& service_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<LiveSource>> sources_;
    SegmentCache cache_;
};

// Downloads url from a peer (unless cdnOnly) or the CDN. On success data
// holds the body, *cdnOnly tells whether it came from the CDN, and *elapsedMs
// the time it took. A peer's copy must match what entry expects; a peer
// that fails or sends something else is dropped and the CDN asked instead.
int downloadFile(LiveService& service, const std::string& url, std::vector<uint8_t>& data, uint64_t* elapsedMs,
                 int* cdnOnly, CacheEntry* entry);
