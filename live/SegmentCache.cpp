#include "live/SegmentCache.h"

#include "live/HttpStream.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "live/LiveClock.h"
#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/LiveThreadPool.h"
#include "live/LiveWorkQueue.h"
#include "live/PeerCopyCheck.h"
#include "live/PeerList.h"
#include "live/TrackerClient.h"
#include "live/UrlHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int64_t kCdnPiece = 1024;
// A live playlist is a few kilobytes; one far longer is not read.
constexpr uint64_t kPlaylistByteLimit = 1 << 20;
constexpr std::string_view kCheckTag = "#EXT-X-SEGMENT-CHECK:";
constexpr std::string_view kDiscontinuityTag = "#EXT-X-DISCONTINUITY";

// "LENGTH=n,MD5=hex" into the segment's expectations.
void parseCheckTag(std::string_view attributes, PlaylistSegment& segment) {
    while (!attributes.empty()) {
        const size_t comma = attributes.find(',');
        const std::string_view item = attributes.substr(0, comma);
        attributes.remove_prefix(comma == std::string_view::npos ? attributes.size() : comma + 1);
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = item.substr(0, equals);
        const std::string value(item.substr(equals + 1));
        if (name == "LENGTH" && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
            value.size() < 16)
            segment.expectedLength = std::stoull(value);
        else if (name == "MD5" && value.size() == 32 &&
                 value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            segment.expectedMd5 = value;
    }
}

// What the CDN's answer to a HEAD says the segment is: its size and, when
// it sends one, its digest (Content-MD5, base64 of the 16 bytes).
PeerCopyExpectation cdnSegmentFacts(LiveService& service, const std::string& url) {
    PeerCopyExpectation facts;
    HttpStream stream;
    stream.setMethod("HEAD");
    stream.setRedirectPolicy([&service](const std::string& next) { return service.fetchAllowed(next); });
    if (stream.open(url) != 0) return facts;
    if (stream.hasContentLength()) facts.length = static_cast<uint64_t>(stream.contentLength());
    const auto digest = headerValueIgnoringCase(stream.responseHeaders(), "Content-MD5");
    if (digest) {
        const auto bytes = Base64::decode(*digest);
        if (bytes && bytes->size() == 16) facts.md5 = Crypto::hexString(*bytes);
    }
    return facts;
}

// What a peer's copy of the entry's segment must be: the playlist's
// check, else what the CDN says, and the previous segment's counters.
PeerCopyExpectation peerCopyExpectation(LiveService& service, const std::string& url, CacheEntry& entry) {
    PeerCopyExpectation expected;
    expected.length = entry.expectedLength;
    expected.md5 = entry.expectedMd5;
    if (expected.length == 0 || expected.md5.empty()) {
        const PeerCopyExpectation cdn = cdnSegmentFacts(service, url);
        if (expected.length == 0) expected.length = cdn.length;
        if (expected.md5.empty()) expected.md5 = cdn.md5;
    }
    expected.before = service.sources().cache().countersBefore(entry);
    return expected;
}

// A peer is any client the tracker lists, so its copy is outside data and
// is taken only when it can be told from another segment: by a digest, or
// else by a size no other segment of the stream has together with the
// previous segment's continuity counters. In a constant-bit-rate stream
// every segment has the same size and a peer's substitute would fit, so
// such a segment comes from the CDN.
const char* whyPeerCopyUncheckable(LiveService& service, CacheEntry& entry, const PeerCopyExpectation& expected) {
    if (!expected.md5.empty()) return nullptr;
    if (expected.length == 0) return "no digest and no size";
    if (service.sources().cache().lengthSharedInStream(entry, expected.length))
        return "no digest and segments of one size";
    if (!expected.before) return "no digest and no previous segment";
    return nullptr;
}

bool peerCopyAccepted(const std::string& url, const PeerCopyExpectation& expected, const std::vector<uint8_t>& data) {
    const char* rejection = peerCopyRejection(data.data(), data.size(), expected);
    if (rejection) liveDebugLog("[peer copy refused] %s: %s\n", lastPathComponent(url).c_str(), rejection);
    return rejection == nullptr;
}

bool isIndexUrl(const std::string& url) {
    return url.find(".m3u8") != std::string::npos || url.find(".index") != std::string::npos;
}

}  // namespace

CacheEntry::~CacheEntry() {
    if (memoryFile >= 0) ::close(memoryFile);
}

int memoryFileOf(const std::vector<uint8_t>& bytes) {
    const int file = memfd_create("velora-segment", MFD_CLOEXEC);
    if (file < 0) return -1;
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t result = ::write(file, bytes.data() + written, bytes.size() - written);
        if (result <= 0) {
            ::close(file);
            return -1;
        }
        written += static_cast<size_t>(result);
    }
    return file;
}

void CacheEntry::release() {
    std::lock_guard lock(mutex);
    --inUse;
}

std::vector<PlaylistSegment> parseM3U8Segments(const std::string& playlistUrl, const char* text, size_t length) {
    std::vector<PlaylistSegment> segments;
    const std::string base = playlistUrl.substr(0, playlistUrl.rfind('/') + 1);
    std::string_view rest(text, length);
    PlaylistSegment pending;
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kCheckTag.size()) == kCheckTag) {
            parseCheckTag(line.substr(kCheckTag.size()), pending);
            continue;
        }
        if (line == kDiscontinuityTag) {
            pending.discontinuity = true;
            continue;
        }
        if (line.find(".ts") == std::string_view::npos) continue;
        pending.url = base + std::string(line);
        segments.push_back(std::move(pending));
        pending = PlaylistSegment{};
    }
    return segments;
}

void SegmentCache::update(const std::string& playlistUrl, const std::vector<PlaylistSegment>& segments) {
    if (segments.empty()) return;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end() && (*it)->url != segments.front().url;) {
        CacheEntry& entry = **it;
        bool idle;
        {
            std::lock_guard entryLock(entry.mutex);
            idle = entry.inUse == 0;
        }
        if (entry.playlistUrl == playlistUrl && !entry.taskRunning && idle) {
            liveDebugLog("[clear cache] %s.\n", lastPathComponent(entry.url).c_str());
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Looked up in a set: a long playlist must not cost a walk of every
    // entry for each of its segments.
    std::unordered_set<std::string_view> known;
    for (const auto& entry : entries_) known.insert(entry->url);
    size_t first = 0;
    while (first < segments.size() && known.count(segments[first].url)) ++first;
    std::vector<CacheEntry*> added;
    for (size_t i = first; i < segments.size(); ++i) {
        auto entry = std::make_unique<CacheEntry>();
        entry->url = segments[i].url;
        entry->playlistUrl = playlistUrl;
        entry->expectedLength = segments[i].expectedLength;
        entry->expectedMd5 = segments[i].expectedMd5;
        entry->discontinuity = segments[i].discontinuity;
        added.push_back(entry.get());
        entries_.push_back(std::move(entry));
    }
    // Only a newly listed segment among the two newest is pre-fetched, once.
    // One whose pre-fetch failed is not tried again at later refreshes: the
    // player's request for it is relayed from the CDN.
    const size_t newest = segments.size() >= 2 ? segments.size() - 2 : 0;
    for (size_t i = std::max(first, newest); i < segments.size(); ++i) startDownloadLocked(*added[i - first]);
}

void SegmentCache::startDownloadLocked(CacheEntry& entry) {
    entry.state = CacheEntry::Downloading;
    entry.taskRunning = true;
    auto* job = new std::pair<LiveService*, CacheEntry*>(&service_, &entry);
    if (!service_.prefetchQueue().post(service_.pool(), [job] { SegmentCache::downloadTask(job); })) {
        // No worker for it: the player's request is answered directly.
        delete job;
        entry.state = CacheEntry::Failed;
        entry.taskRunning = false;
    }
}

CacheEntry* SegmentCache::acquire(const std::string& url) {
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
        if (entry->url != url) continue;
        if (entry->state == CacheEntry::Ready) {
            std::lock_guard entryLock(entry->mutex);
            ++entry->inUse;
            return entry.get();
        }
        // The player is not kept waiting on a pre-fetch: a running one stops
        // at its next check (a peer may be slow, and the player's own relay
        // from the CDN starts at once), and the player is answered directly.
        // The entry stays held by its task until the task has finished.
        entry->state = CacheEntry::Aborted;
        return nullptr;
    }
    return nullptr;
}

void SegmentCache::removeSource(const std::string& playlistUrl) {
    std::lock_guard lock(mutex_);
    entries_.remove_if([&](const std::unique_ptr<CacheEntry>& entry) {
        std::lock_guard entryLock(entry->mutex);
        return entry->playlistUrl == playlistUrl && !entry->taskRunning && entry->inUse == 0;
    });
}

std::optional<TsCounters> SegmentCache::countersBefore(const CacheEntry& entry) {
    std::lock_guard lock(mutex_);
    if (entry.discontinuity) return std::nullopt;
    const CacheEntry* previous = nullptr;
    for (auto& candidate : entries_) {
        if (candidate.get() == &entry) break;
        if (candidate->playlistUrl == entry.playlistUrl) previous = candidate.get();
    }
    if (!previous || previous->state != CacheEntry::Ready) return std::nullopt;
    return previous->tailCounters;
}

bool SegmentCache::lengthSharedInStream(CacheEntry& entry, uint64_t length) {
    std::lock_guard lock(mutex_);
    entry.knownLength = length;
    for (auto& other : entries_) {
        if (other.get() == &entry || other->playlistUrl != entry.playlistUrl) continue;
        const uint64_t otherLength = other->state == CacheEntry::Ready ? other->data.size()
                                     : other->expectedLength           ? other->expectedLength
                                                                       : other->knownLength;
        if (otherLength == length) return true;
    }
    return false;
}

int SegmentCache::stateOf(const std::string& url) {
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_)
        if (entry->url == url) return entry->state;
    return -1;
}

size_t SegmentCache::entryCount() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

uint64_t SegmentCache::bytesHeld() {
    std::lock_guard lock(mutex_);
    uint64_t held = 0;
    for (auto& entry : entries_) held += entry->data.size();
    return held;
}

void SegmentCache::downloadTask(void* argument) {
    auto* job = static_cast<std::pair<LiveService*, CacheEntry*>*>(argument);
    LiveService& service = *job->first;
    CacheEntry* entry = job->second;
    delete job;
    liveDebugLog("[cache start %u] %s\n", static_cast<unsigned>(liveNowMs()), lastPathComponent(entry->url).c_str());
    std::vector<uint8_t> data;
    uint64_t elapsed = 0;
    int cdnOnly = 0;
    const int result = downloadFile(service, signTrackerUrl(service, entry->url), data, &elapsed, &cdnOnly, entry);
    // Made before the lock: copying a segment is no work for under it.
    const int memoryFile = result == 0 ? memoryFileOf(data) : -1;
    SegmentCache& cache = service.sources().cache();
    std::lock_guard lock(cache.mutex_);
    entry->taskRunning = false;
    if (result == 0) {
        entry->tailCounters = tsTailCounters(data.data(), data.size());
        entry->data = std::move(data);
        entry->memoryFile = memoryFile;
        entry->downloadMs = elapsed;
        entry->fromCdn = cdnOnly;
        // A request that came while the download ran has aborted it already;
        // the finished copy is still good for later requests.
        entry->state = CacheEntry::Ready;
        liveDebugLog("[cache finish %u] %s\n", static_cast<unsigned>(liveNowMs()),
                     lastPathComponent(entry->url).c_str());
    } else if (entry->state == CacheEntry::Aborted) {
        liveDebugLog("[cache abort] %s\n", lastPathComponent(entry->url).c_str());
    } else {
        entry->state = CacheEntry::Failed;
        liveDebugLog("[cache error] %s\n", lastPathComponent(entry->url).c_str());
    }
}

int downloadFile(LiveService& service, const std::string& url, std::vector<uint8_t>& data, uint64_t* elapsedMs,
                 int* cdnOnly, CacheEntry* entry) {
    const bool index = isIndexUrl(url);
    data.clear();
    const uint64_t t0 = liveNowMs();
    if (*cdnOnly == 0) {
        // A pre-fetch may wait for a busy peer as long as a connect may take.
        PeerInfo* peer = service.peers().selectPeer(service, entry ? service.config.connect_timeout.load() * 1000 : 0);
        PeerCopyExpectation expected;
        const char* uncheckable = "no cache entry to check against";
        if (peer && entry) {
            expected = peerCopyExpectation(service, url, *entry);
            uncheckable = whyPeerCopyUncheckable(service, *entry, expected);
        }
        if (!peer) {
            liveDebugLog("[no useful peer node] back ostracdn\n");
        } else if (uncheckable) {
            // The peer did nothing wrong: it stays usable.
            service.peers().finish(peer, true);
            liveDebugLog("[peer copy uncheckable] %s: %s, back ostracdn\n", lastPathComponent(url).c_str(),
                         uncheckable);
        } else {
            PeerConnection& connection = *peer->connection;
            const uint64_t cap = peerAnswerCap(expected.length, url.size(), service.settings().maxPeerBodyBytes);
            const bool received =
                connection.sendRequest(url) == 0 && connection.recvResponse(service, data, entry, cap) == 0;
            if (received && peerCopyAccepted(url, expected, data)) {
                const uint64_t elapsed = liveNowMs() - t0;
                *elapsedMs = elapsed;
                connection.lastMs = elapsed;
                connection.bytes += data.size();
                if (entry) entry->peerId = peer->PeerID;
                service.peers().finish(peer, true);
                std::lock_guard lock(service.statsMutex);
                ++service.stats.P2pSuccessCnt;
                service.stats.P2pSuccessBytes += data.size();
                service.stats.P2pSuccessTimes += elapsed;
                return 0;
            }
            service.peers().finish(peer, false);
            data.clear();
            if (entry && entry->aborted()) return -1;
            {
                std::lock_guard lock(service.statsMutex);
                ++service.stats.P2pFailCnt;
            }
            liveDebugLog("[request peer failed] back ostracdn\n");
        }
    }
    const uint64_t t1 = liveNowMs();
    HttpStream stream;
    stream.setRedirectPolicy([&service](const std::string& next) { return service.fetchAllowed(next); });
    if (stream.open(url) != 0) return -1;
    auto fail = [&] {
        data.clear();
        std::lock_guard lock(service.statsMutex);
        ++service.stats.OstracdnFailCnt;
        return -1;
    };
    // An announced size is taken as a hint only up to the cap a peer's body
    // gets; beyond it (or without one) the buffer doubles as it fills, so a
    // download copies each byte a bounded number of times.
    const uint64_t hint = stream.hasContentLength() ? static_cast<uint64_t>(stream.contentLength()) : 0;
    // The whole body is held (a segment in the cache, a playlist while it
    // is parsed), so the upstream's answer is given up past a bound instead
    // of growing without one.
    const uint64_t limit = index ? kPlaylistByteLimit : service.settings().maxPeerBodyBytes;
    if (hint > limit) return fail();
    // The whole body under one deadline too: an upstream that trickles a
    // byte now and then inside each receive's time limit must not hold a
    // pre-fetch or a refresh for ever.
    const auto deadline = std::chrono::steady_clock::now() + service.timers().wholeExchange;
    data.reserve(static_cast<size_t>(std::clamp<uint64_t>(hint, kCdnPiece, service.settings().maxPeerBodyBytes)));
    while (!stream.isEnd()) {
        const size_t before = data.size();
        growGeometrically(data, before + kCdnPiece);
        data.resize(before + kCdnPiece);
        // One receive a call, so that the deadline is looked at after each.
        const int64_t got = stream.read(data.data() + before, kCdnPiece, false);
        data.resize(before + static_cast<size_t>(std::max<int64_t>(got, 0)));
        if (got == 0 && stream.isEnd()) break;
        if (got < 1) {
            liveDebugLog("Error: socket recv faild. file=%s function=%s line=%d\n", "SegmentCache", __func__, __LINE__);
            return fail();
        }
        if (data.size() > limit || std::chrono::steady_clock::now() >= deadline) return fail();
        if (entry && entry->aborted()) {
            std::lock_guard lock(service.statsMutex);
            service.stats.OstracdnSuccessBytes += data.size();
            data.clear();
            return -1;
        }
    }
    // A body cut short by the server is a failed download, not a segment.
    if (stream.statusCode() != "200" || stream.truncated()) return fail();
    const uint64_t elapsed = liveNowMs() - t1;
    *elapsedMs = elapsed;
    *cdnOnly = 1;
    std::lock_guard lock(service.statsMutex);
    if (index) {
        ++service.stats.IndexSuccessCnt;
        service.stats.IndexSuccessBytes += data.size();
    } else {
        ++service.stats.OstracdnSuccessCnt;
        service.stats.OstracdnSuccessBytes += data.size();
        service.stats.OstracdnSuccessTimes += elapsed;
    }
    return 0;
}

LiveSource* SourceManager::createSource(const std::string& playlistUrl) {
    std::lock_guard lock(mutex_);
    auto found = sources_.find(playlistUrl);
    if (found != sources_.end()) {
        found->second->lastRequestMs = liveNowMs();
        return found->second.get();
    }
    auto source = std::make_unique<LiveSource>();
    source->lastRequestMs = liveNowMs();
    source->url = playlistUrl;
    source->service = &service_;
    LiveSource* made = source.get();
    if (service_.pool().run(&SourceManager::refreshM3U8Loop, made) != 0) return nullptr;
    sources_.emplace(playlistUrl, std::move(source));
    liveDebugLog("[source create] %s\n", playlistUrl.c_str());
    return made;
}

size_t SourceManager::sourceCount() {
    std::lock_guard lock(mutex_);
    return sources_.size();
}

bool SourceManager::refreshOnce(LiveSource* source) {
    {
        std::lock_guard lock(mutex_);
        if (liveNowMs() - source->lastRequestMs >= static_cast<uint64_t>(service_.settings().sourceIdleMs)) {
            const std::string url = source->url;
            auto owned = std::move(sources_[url]);
            sources_.erase(url);
            cache_.removeSource(url);
            liveDebugLog("[stop refresh] %s\n", url.c_str());
            return false;
        }
    }
    std::vector<uint8_t> text;
    uint64_t elapsed = 0;
    int cdnOnly = 1;
    if (downloadFile(service_, signTrackerUrl(service_, source->url), text, &elapsed, &cdnOnly, nullptr) == 0) {
        cache_.update(source->url,
                      parseM3U8Segments(source->url, reinterpret_cast<const char*>(text.data()), text.size()));
        liveDebugLog("刷新m3u8文件.\n");
    }
    return true;
}

void SourceManager::refreshM3U8Loop(void* argument) {
    auto* source = static_cast<LiveSource*>(argument);
    SourceManager& manager = source->service->sources();
    while (manager.refreshOnce(source))
        sleep(static_cast<unsigned>(std::max(1, source->service->config.get_index_interval.load())));
}
