#include "live/LiveService.h"
#include "live/SegmentCache.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> urlsOf(const std::vector<PlaylistSegment>& segments) {
    std::vector<std::string> urls;
    for (const auto& s : segments) urls.push_back(s.url);
    return urls;
}

std::vector<PlaylistSegment> listed(const std::vector<std::string>& names) {
    std::vector<PlaylistSegment> segments;
    for (const auto& name : names) segments.push_back({"http://127.0.0.1:1/live/" + name, 0, ""});
    return segments;
}

}  // namespace

TEST(Playlist, SegmentLinesBecomeUrlsInTheDirectory) {
    const std::string base = "http://cdn.example/live/";
    const std::string lf =
        "#EXTM3U\n#EXTINF:1,\na.ts\n#EXTINF:1,\nsub/b.ts?k=1\nhttp://other/c.ts\n#EXT-X-FOO:x.ts\nlast.ts";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::vector<std::string> expected = {base + "a.ts", base + "sub/b.ts?k=1", base + "http://other/c.ts",
                                               base + "#EXT-X-FOO:x.ts"};
    EXPECT_EQ(urlsOf(parseM3U8Segments(base + "s.m3u8", lf.data(), lf.size())), expected);
    EXPECT_EQ(urlsOf(parseM3U8Segments(base + "s.m3u8", crlf.data(), crlf.size())), expected);
}

TEST(Playlist, CheckTagsGiveTheNextSegmentsSizeAndDigest) {
    const std::string text = "#EXT-X-SEGMENT-CHECK:LENGTH=1880,MD5=0123456789abcdef0123456789ABCDEF\n#EXTINF:1,\na.ts\n"
                             "#EXT-X-SEGMENT-CHECK:LENGTH=x,MD5=short\nb.ts\nc.ts\n";
    const auto segments = parseM3U8Segments("http://h/s.m3u8", text.data(), text.size());
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].expectedLength, 1880u);
    EXPECT_EQ(segments[0].expectedMd5, "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(segments[1].expectedLength, 0u);  // malformed values offer nothing
    EXPECT_EQ(segments[1].expectedMd5, "");
    EXPECT_EQ(segments[2].expectedLength, 0u);
}

TEST(SegmentCache, EvictsPassedEntriesAndPrefetchesTheTwoNewest) {
    LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", ""));
    SegmentCache& cache = service.sources().cache();
    const std::string playlist = "http://127.0.0.1:1/live/s.m3u8";
    auto settled = [&](const std::vector<std::string>& names) {
        return waitUntil(
            [&] {
                for (const auto& s : listed(names))
                    if (cache.stateOf(s.url) == CacheEntry::Downloading) return false;
                return true;
            },
            std::chrono::seconds(10));
    };
    cache.update(playlist, listed({"a.ts", "b.ts", "c.ts"}));
    EXPECT_EQ(cache.stateOf(listed({"a.ts"})[0].url), CacheEntry::Listed);
    ASSERT_TRUE(settled({"b.ts", "c.ts"}));
    // Nothing answers there: the pre-fetches failed.
    EXPECT_EQ(cache.stateOf(listed({"c.ts"})[0].url), CacheEntry::Failed);

    cache.update(playlist, listed({"b.ts", "c.ts", "d.ts"}));
    EXPECT_EQ(cache.stateOf(listed({"a.ts"})[0].url), -1);
    EXPECT_EQ(cache.entryCount(), 3u);
    ASSERT_TRUE(settled({"c.ts", "d.ts"}));

    // The player asks for an entry that is neither ready nor downloading:
    // aborted, answered directly.
    EXPECT_EQ(cache.acquire(listed({"b.ts"})[0].url), nullptr);
    EXPECT_EQ(cache.stateOf(listed({"b.ts"})[0].url), CacheEntry::Aborted);
    cache.update(playlist, {});
    EXPECT_EQ(cache.entryCount(), 3u);
    cache.removeSource(playlist);
    EXPECT_EQ(cache.entryCount(), 0u);
}

TEST(SegmentCache, APlayersRequestAbortsTheRunningPrefetch) {
    // A CDN that holds its answer until the test lets it go.
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false, release = false;
    LoopbackHttpServer cdn([&](const StandInRequest&) {
        std::unique_lock lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        return LoopbackHttpServer::reply("200 OK", "video/MP2T", "late bytes");
    });
    LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", ""));
    SegmentCache& cache = service.sources().cache();
    const std::string playlist = cdn.origin() + "/live/s.m3u8";
    const std::string segment = cdn.origin() + "/live/a.ts";
    cache.update(playlist, {{segment, 0, ""}});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return asked; }));
    }
    // The player is answered directly; the pre-fetch is told to stop.
    EXPECT_EQ(cache.acquire(segment), nullptr);
    EXPECT_EQ(cache.stateOf(segment), CacheEntry::Aborted);
    cache.removeSource(playlist);
    EXPECT_EQ(cache.entryCount(), 1u);  // held by its download
    {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    // The download stops at its first check after the bytes came: the entry
    // stays aborted, is never filled, and goes once its task has let it go.
    ASSERT_TRUE(waitUntil(
        [&] {
            cache.removeSource(playlist);
            return cache.entryCount() == 0;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(cache.acquire(segment), nullptr);
    EXPECT_EQ(cdn.requestCount(), 1u);
}

TEST(SegmentCache, ABufferFilledPieceByPieceGrowsGeometrically) {
    // 8 MiB in 1 KiB pieces: a fixed step would reallocate (and copy) 8192
    // times, doubling about a dozen times.
    std::vector<uint8_t> buffer;
    size_t reallocations = 0;
    for (size_t size = 1024; size <= (8u << 20); size += 1024) {
        const size_t before = buffer.capacity();
        growGeometrically(buffer, size);
        buffer.resize(size);
        if (buffer.capacity() != before) ++reallocations;
    }
    EXPECT_LE(reallocations, 16u);
}

// The CDN's answer is held whole, so it is given up past its bound (the
// configured segment size, a megabyte for a playlist), whether it announces
// its length or runs until the server closes.
TEST(SegmentCache, ADownloadPastItsBoundFails) {
    const size_t playlistLimit = 1 << 20;
    LoopbackHttpServer cdn([&](const StandInRequest& request) {
        const std::string& name = request.path;
        const size_t size = name == "/at.ts"        ? 4096
                            : name == "/over.ts"    ? 4097
                            : name == "/at.m3u8"    ? playlistLimit
                            : name == "/over.m3u8"  ? playlistLimit + 1
                            : name == "/unsized.ts" ? 5000
                                                    : 0;
        if (name == "/unsized.ts") return "HTTP/1.1 200 OK\r\n\r\n" + std::string(size, 'u');
        return LoopbackHttpServer::reply("200 OK", "video/MP2T", std::string(size, 'b'));
    });
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "");
    settings.maxPeerBodyBytes = 4096;
    LiveService& service = LiveService::create(settings);
    const struct {
        const char* name;
        int result;
    } cases[] = {{"/at.ts", 0}, {"/over.ts", -1}, {"/unsized.ts", -1}, {"/at.m3u8", 0}, {"/over.m3u8", -1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> data;
        uint64_t elapsed = 0;
        int cdnOnly = 1;
        EXPECT_EQ(downloadFile(service, cdn.origin() + c.name, data, &elapsed, &cdnOnly, nullptr), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_TRUE(data.empty()) << c.name;
        }
    }
    std::lock_guard lock(service.statsMutex);
    EXPECT_EQ(service.stats.OstracdnFailCnt, 3u);
}

// Each receive of a trickling upstream keeps inside its own time limit;
// the whole download is still given up at the exchange's deadline (six
// download time-outs), not when the last byte finally comes.
TEST(SegmentCache, ADownloadThatTricklesPastItsDeadlineFails) {
    // 45 body bytes, 200 ms apart: nine seconds in all.
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 45\r\n\r\n";
    TricklingServer cdn(header + std::string(45, 't'), header.size(), std::chrono::milliseconds(200));
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "");
    settings.downloadTimeout = 1;
    LiveService& service = LiveService::create(settings);
    std::vector<uint8_t> data;
    uint64_t elapsed = 0;
    int cdnOnly = 1;
    EXPECT_EQ(downloadFile(service, cdn.url("/live/slow.ts"), data, &elapsed, &cdnOnly, nullptr), -1);
    EXPECT_TRUE(data.empty());
}

TEST(SegmentCache, AFailedPrefetchIsNotTriedAgain) {
    std::atomic<int> asked{0};
    std::atomic<bool> answering{false};
    LoopbackHttpServer cdn([&](const StandInRequest&) {
        ++asked;
        return answering ? LoopbackHttpServer::reply("200 OK", "video/MP2T", "bytes")
                         : LoopbackHttpServer::reply("503 Busy", "text/plain", "");
    });
    LiveService& service = LiveService::create(standInSettings("http://127.0.0.1:1", ""));
    SegmentCache& cache = service.sources().cache();
    const std::string playlist = cdn.origin() + "/live/s.m3u8";
    const std::string a = cdn.origin() + "/live/a.ts", b = cdn.origin() + "/live/b.ts";
    cache.update(playlist, {{a, 0, ""}});
    ASSERT_TRUE(waitUntil([&] { return cache.stateOf(a) == CacheEntry::Failed; }, std::chrono::seconds(10)));
    answering = true;
    // Still among the two newest at the next refreshes, and not fetched again.
    cache.update(playlist, {{a, 0, ""}});
    EXPECT_EQ(cache.stateOf(a), CacheEntry::Failed);
    cache.update(playlist, {{a, 0, ""}, {b, 0, ""}});
    EXPECT_EQ(cache.stateOf(a), CacheEntry::Failed);
    ASSERT_TRUE(waitUntil([&] { return cache.stateOf(b) == CacheEntry::Ready; }, std::chrono::seconds(10)));
    EXPECT_EQ(cache.stateOf(a), CacheEntry::Failed);
    EXPECT_EQ(asked.load(), 2);  // a once, b once
    // The player's request for it is answered directly.
    EXPECT_EQ(cache.acquire(a), nullptr);
    EXPECT_EQ(cache.stateOf(a), CacheEntry::Aborted);
}

// A source lives only while the player keeps asking for its playlist:
// once nobody has asked for the idle time its refresh ends, and a segment
// published after that is fetched by no one until the playlist is asked
// for again.
TEST(SourceManager, ASourceNobodyAsksForStopsRefreshingUntilItsPlaylistIsAskedAgain) {
    std::atomic<int> published{1};
    std::atomic<int> secondAsked{0};
    LoopbackHttpServer cdn([&](const StandInRequest& request) {
        if (request.path == "/live/s.m3u8") {
            std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\na.ts\n";
            if (published >= 2) text += "#EXTINF:1,\nb.ts\n";
            return LoopbackHttpServer::reply("200 OK", "application/vnd.apple.mpegurl", text);
        }
        if (request.path == "/live/b.ts") ++secondAsked;
        return LoopbackHttpServer::reply("200 OK", "video/MP2T", "bytes");
    });
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "");
    settings.getIndexInterval = 1;
    settings.sourceIdleMs = 1500;
    LiveService& service = LiveService::create(settings);
    SourceManager& sources = service.sources();
    const std::string playlist = cdn.origin() + "/live/s.m3u8";
    const std::string first = cdn.origin() + "/live/a.ts";
    const std::string second = cdn.origin() + "/live/b.ts";
    ASSERT_NE(sources.createSource(playlist), nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return sources.cache().stateOf(first) == CacheEntry::Ready; }, std::chrono::seconds(120)));
    ASSERT_TRUE(waitUntil([&] { return sources.sourceCount() == 0; }, std::chrono::seconds(120)));
    EXPECT_EQ(sources.cache().stateOf(first), -1);  // its segments left the cache with it

    published = 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // more than a refresh interval
    EXPECT_EQ(secondAsked.load(), 0);
    EXPECT_EQ(sources.cache().stateOf(second), -1);

    ASSERT_NE(sources.createSource(playlist), nullptr);  // the player asks again
    EXPECT_TRUE(
        waitUntil([&] { return sources.cache().stateOf(second) == CacheEntry::Ready; }, std::chrono::seconds(120)));
    EXPECT_EQ(secondAsked.load(), 1);
    // Let the new source end before the CDN goes away.
    EXPECT_TRUE(waitUntil([&] { return sources.sourceCount() == 0; }, std::chrono::seconds(120)));
}
