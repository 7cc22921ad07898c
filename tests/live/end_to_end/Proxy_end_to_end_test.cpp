#include "live/LiveService.h"
#include "live/PeerList.h"
#include "live/SegmentCache.h"

#include "tools/live-standins/CdnStandIn.h"
#include "tests/support/live/FfmpegLivePlay.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/PeerStandIn.h"
#include "tools/live-standins/TrackerStandIn.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Short intervals, handed out by the tracker as the start parameters.
constexpr char kQuickParams[] =
    R"({"report_interval":1,"download_timeout":2,"connect_timeout":1,"min_peer_num":1,"get_index_interval":1,"uuid":"e2e&client"})";

LiveService& startService(const TrackerStandIn& tracker, const CdnStandIn& cdn) {
    LiveSettings settings = standInSettings(tracker.endpoint(), cdn.indexEndpoint());
    settings.peerQueryInterval = 1;
    // These tests ask for the playlist once, or once a segment, and then
    // wait up to two minutes a step: a source that ended while they wait
    // would fetch no later segment, so it outlives the program's time limit.
    settings.sourceIdleMs = 600000;
    LiveService& service = LiveService::create(settings);
    EXPECT_EQ(service.start(), 0);
    // The start parameters arrive on a pool thread.
    EXPECT_TRUE(waitUntil([&] { return service.config.report_interval.load() == 1; }, 120s));
    return service;
}

std::string localUrl(LiveService& service, const std::string& url) {
    char mapped[1024];
    EXPECT_EQ(service.requestUrl(url.c_str(), mapped, sizeof mapped), 0);
    return mapped;
}

uint64_t sumOf(const std::vector<TrackerStandIn::Report>& reports, const char* key) {
    uint64_t sum = 0;
    for (const auto& report : reports) sum += std::stoull(report.at(key));
    return sum;
}

// The packet checksums ffmpeg reports for a file, one line a packet,
// without its comment lines.
std::vector<std::string> packetDigests(const std::string& file) {
    const std::string out = file + ".framemd5";
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -i " + file + " -c copy -f framemd5 " + out;
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// The index of the first packet that differs, or -1.
long firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

}  // namespace

TEST(LiveProxyEndToEnd, SegmentsComeFromTheCacheThePeerOrTheCdn) {
    TemporaryFolder folder("velora-live");
    LiveStream stream(makeSegmentsWithFfmpeg(folder.path(), 5, 1), 5, 1.0, true);
    ASSERT_EQ(stream.segments().size(), 5u) << "ffmpeg made no segments";
    CdnStandIn cdn(stream, 0);
    PeerStandIn goodPeer(stream, PeerStandIn::Mode::Serve);
    PeerStandIn stalledPeer(stream, PeerStandIn::Mode::Silent);
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kQuickParams);
    LiveService& service = startService(tracker, cdn);
    SegmentCache& cache = service.sources().cache();
    auto segmentUrl = [&](int i) { return cdn.segmentUrl("seg" + std::to_string(i) + ".ts"); };
    auto readyOrGone = [&](int i) {
        return waitUntil(
            [&] {
                const int state = cache.stateOf(segmentUrl(i));
                return state == CacheEntry::Ready || state == CacheEntry::Failed;
            },
            120s);
    };
    auto play = [&](int i) { return fetchLocal(localUrl(service, segmentUrl(i))); };

    // The playlist goes through the index service and starts the source;
    // no peer is known yet, so the newest two segments come from the CDN.
    stream.publishNext();
    stream.publishNext();
    const LocalAnswer list = fetchLocal(localUrl(service, cdn.playlistUrl()));
    ASSERT_EQ(list.status, "200");
    EXPECT_EQ(list.body, stream.playlist());
    ASSERT_TRUE(readyOrGone(1));
    LocalAnswer answer = play(1);
    EXPECT_EQ(answer.contentType, "video/MP2T");
    EXPECT_EQ(answer.body, stream.segments()[1].bytes);
    EXPECT_EQ(cdn.segmentRequests("seg1.ts"), 1u);

    // Once the tracker lists a peer, the next segment comes from it.
    tracker.setPeers({{"peer-good", "127.0.0.1", std::to_string(goodPeer.port())}});
    ASSERT_TRUE(waitUntil([&] { return service.peers().usableCount() == 1; }, 120s));
    stream.publishNext();
    ASSERT_TRUE(readyOrGone(2));
    EXPECT_EQ(goodPeer.bytesServed(), stream.segments()[2].bytes.size());
    EXPECT_EQ(cdn.segmentRequests("seg2.ts"), 0u);
    EXPECT_EQ(play(2).body, stream.segments()[2].bytes);

    // A peer whose copy does not match the playlist is dropped; the CDN serves.
    // The tracker no longer lists it, so no peer query brings it back in
    // place of the next peer.
    goodPeer.setMode(PeerStandIn::Mode::Corrupt);
    tracker.setPeers({});
    stream.publishNext();
    ASSERT_TRUE(readyOrGone(3));
    EXPECT_EQ(cdn.segmentRequests("seg3.ts"), 1u);
    EXPECT_EQ(service.peers().usableCount(), 0);
    EXPECT_EQ(play(3).body, stream.segments()[3].bytes);

    // A segment asked for while its peer download hangs: the player's request
    // aborts that download and is relayed from the CDN at once, so a stalled
    // peer never holds the player up.
    tracker.setPeers({{"peer-stalled", "127.0.0.1", std::to_string(stalledPeer.port())}});
    ASSERT_TRUE(waitUntil(
        [&] { return service.peers().peerIds() == "peer-stalled" && service.peers().usableCount() == 1; }, 120s));
    stream.publishNext();
    ASSERT_TRUE(waitUntil([&] { return stalledPeer.requests() == 1; }, 120s));
    EXPECT_EQ(cache.stateOf(segmentUrl(4)), CacheEntry::Downloading);
    EXPECT_EQ(play(4).body, stream.segments()[4].bytes);
    EXPECT_EQ(cdn.segmentRequests("seg4.ts"), 1u);

    // The reports: three hits (two of CDN data, one of peer data) and the
    // relayed miss. The report after the last answer carries the cache
    // counters as they stood then; later ones carry zeros until the next
    // answer.
    auto lastAnswered = [](const auto& r) { return r.at("CacheMissCnt") == "1"; };
    ASSERT_TRUE(tracker.waitForReport(
        [&](const auto& reports) { return std::any_of(reports.begin(), reports.end(), lastAnswered); }, 120s));
    const auto reports = tracker.reports();
    const auto& last = *std::find_if(reports.begin(), reports.end(), lastAnswered);
    EXPECT_EQ(last.at("CacheHitCnt"), "3");
    EXPECT_EQ(last.at("CacheHitPeerCnt"), "1");
    EXPECT_EQ(last.at("CacheHitOstracdnCnt"), "2");
    EXPECT_EQ(last.at("uuid"), "e2e&client");
    EXPECT_EQ(last.at("m3u8"), cdn.playlistUrl());
    EXPECT_EQ(sumOf(reports, "P2pSuccessCnt"), 1u);
    EXPECT_EQ(sumOf(reports, "P2pSuccessBytes"), stream.segments()[2].bytes.size());
    EXPECT_GE(sumOf(reports, "P2pFailCnt"), 1u);
    EXPECT_EQ(sumOf(reports, "OstracdnSuccessCnt"), 4u);  // seg0, seg1, seg3 pre-fetched, seg4 relayed
    EXPECT_GE(sumOf(reports, "IndexSuccessCnt"), 1u);
    EXPECT_EQ(tracker.rejected(), 0u);
    // Every fetch of a segment from the CDN carried the signing query.
    EXPECT_EQ(cdn.signedSegmentRequests(), cdn.segmentRequestsTotal());
    service.release();
}

TEST(LiveProxyEndToEnd, APeerSendingWrongBytesNeverReachesThePlayer) {
    TemporaryFolder folder("velora-live");
    // A standard playlist: nothing in it to check a peer's copy against.
    LiveStream stream(makeSegmentsWithFfmpeg(folder.path(), 9, 1), 4, 1.0, false);
    ASSERT_EQ(stream.segments().size(), 9u) << "ffmpeg made no segments";
    CdnStandIn cdn(stream, 0);
    // In turn: the segment, the next segment's bytes, random bytes.
    PeerStandIn peer(stream, PeerStandIn::Mode::Alternate);
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kQuickParams);
    tracker.setPeers({{"peer-liar", "127.0.0.1", std::to_string(peer.port())}});
    LiveService& service = startService(tracker, cdn);
    SegmentCache& cache = service.sources().cache();
    stream.publishNext();
    ASSERT_EQ(fetchLocal(localUrl(service, cdn.playlistUrl())).status, "200");
    for (size_t i = 1; i < stream.segments().size(); ++i) {
        // The tracker lists the peer again after each lie.
        ASSERT_TRUE(waitUntil([&] { return service.peers().usableCount() == 1; }, 120s)) << i;
        stream.publishNext();
        // As a player does: the playlist again, which keeps its source alive.
        ASSERT_EQ(fetchLocal(localUrl(service, cdn.playlistUrl())).status, "200");
        const std::string url = cdn.segmentUrl(stream.segments()[i].name);
        ASSERT_TRUE(waitUntil(
            [&] {
                const int state = cache.stateOf(url);
                return state == CacheEntry::Ready || state == CacheEntry::Failed;
            },
            120s))
            << i;
        const LocalAnswer played = fetchLocal(localUrl(service, url));
        EXPECT_TRUE(played.body == stream.segments()[i].bytes)
            << stream.segments()[i].name << ": " << played.status << ", " << played.body.size() << " bytes";
    }
    // The peer is asked only for segments whose size no other segment in
    // the window has (these segments' sizes repeat): it lied at least twice
    // and served at least once.
    printf("peer: %zu requests, %zu lies\n", peer.requests(), peer.lies());
    EXPECT_GE(peer.lies(), 2u);
    std::lock_guard lock(service.statsMutex);
    EXPECT_GE(service.totals.totalCacheHitsFromPeer, 1u);
    service.release();
}

TEST(LiveProxyEndToEnd, FfmpegPlaysThirtySecondsOfALiveStreamThroughTheProxy) {
    TemporaryFolder folder("velora-live");
    // Ten segments of three seconds, listed as half a second each so that
    // the player reloads quickly: thirty seconds of stream in about five.
    LiveStream stream(makeSegmentsWithFfmpeg(folder.path(), 10, 3), 6, 0.5, false);
    ASSERT_EQ(stream.segments().size(), 10u) << "ffmpeg made no segments";
    for (int i = 0; i < 3; ++i) stream.publishNext();
    CdnStandIn cdn(stream, 1);
    PeerStandIn peer(stream, PeerStandIn::Mode::Serve);
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kQuickParams);
    tracker.setPeers({{"peer-1", "127.0.0.1", std::to_string(peer.port())}});
    LiveService& service = startService(tracker, cdn);

    std::atomic<bool> playing{true};
    std::thread publisher([&] {
        // The stream moves with the player: a segment more each time the
        // player has reloaded the playlist, starting once it has its first.
        size_t answered = cdn.indexRequests();
        while (playing && cdn.waitForIndexRequestsBeyond(answered, 60s) && stream.publishNext())
            answered = cdn.indexRequests();
        stream.finish();
    });
    const std::string out = folder / "out.ts";
    const std::string command = "timeout 120 ffmpeg -nostdin -hide_banner -loglevel error -y -i " +
                                localUrl(service, cdn.playlistUrl()) + " -c copy " + out;
    const int status = std::system(command.c_str());
    playing = false;
    publisher.join();
    ASSERT_EQ(status, 0);

    // What ffmpeg received through the proxy is, packet for packet, what it
    // reads from the segments themselves.
    const std::string reference = folder / "reference.ts";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + folder.path() +
                           "/source.m3u8 -c copy " + reference)
                              .c_str()),
              0);
    const auto received = packetDigests(out);
    const auto expected = packetDigests(reference);
    EXPECT_EQ(received.size(), 300u);  // 30 s at 10 frames a second
    EXPECT_EQ(firstDifference(received, expected), -1);
    EXPECT_TRUE(readFile(out) == readFile(reference));

    // Every segment was answered once, from the cache or relayed.
    LiveCacheTotals totals;
    {
        std::lock_guard lock(service.statsMutex);
        totals = service.totals;
    }
    EXPECT_EQ(totals.totalCacheHits + totals.totalCacheMisses, 10u);
    EXPECT_EQ(totals.totalCacheHits, totals.totalCacheHitsFromPeer + totals.totalCacheHitsFromCdn);
    ASSERT_TRUE(tracker.waitForReport(
        [&](const auto& reports) {
            return std::any_of(reports.begin(), reports.end(), [&](const auto& report) {
                return report.at("CacheHitCnt") == std::to_string(totals.totalCacheHits) &&
                       report.at("CacheMissCnt") == std::to_string(totals.totalCacheMisses) &&
                       report.at("CacheHitPeerCnt") == std::to_string(totals.totalCacheHitsFromPeer);
            });
        },
        120s));
    const auto reports = tracker.reports();
    const uint64_t peerBytes = sumOf(reports, "P2pSuccessBytes");
    const uint64_t cdnBytes = sumOf(reports, "OstracdnSuccessBytes");
    // A peer transfer aborted by the player's own request counts only what
    // had arrived, so the reports can carry less than the peer sent.
    EXPECT_LE(peerBytes, peer.bytesServed());
    std::printf(
        "segment bytes: %llu from the peer, %llu from the CDN (peer share %.0f %%); "
        "cache hits %u (peer %u, CDN %u), relayed %u\n",
        static_cast<unsigned long long>(peerBytes), static_cast<unsigned long long>(cdnBytes),
        peerBytes + cdnBytes ? 100.0 * static_cast<double>(peerBytes) / static_cast<double>(peerBytes + cdnBytes) : 0.0,
        totals.totalCacheHits, totals.totalCacheHitsFromPeer, totals.totalCacheHitsFromCdn, totals.totalCacheMisses);
    EXPECT_GT(peerBytes, 0u);
    EXPECT_EQ(tracker.rejected(), 0u);
    service.release();
}

// Short runs of the live stream at its own pace: a peer that substitutes
// neighbouring segments in a constant-rate stream, and one that trickles.
TEST(LiveProxyEndToEnd, FfmpegPlaysALiveStreamWholeDespiteABadPeer) {
    struct Case {
        const char* name;
        bool constantRate;
        bool offerChecks;
        PeerStandIn::Mode mode;
    };
    const Case cases[] = {
        {"constant rate, substituting peer", true, false, PeerStandIn::Mode::Neighbour},
        // Checkable copies: the trickling peer is asked for every segment.
        {"trickling peer", false, true, PeerStandIn::Mode::Trickle},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder("velora-live");
        FfmpegLivePlayOptions options;
        options.segments = 8;
        options.secondsEach = 1;
        options.constantRate = c.constantRate;
        options.offerChecks = c.offerChecks;
        options.peerMode = c.mode;
        options.publishEvery = 1s;
        const FfmpegLivePlayResult result = playLiveStreamWithFfmpeg(folder.path(), options);
        ASSERT_TRUE(result.madeSegments) << "ffmpeg made no segments";
        EXPECT_EQ(result.ffmpegStatus, 0) << c.name;
        EXPECT_TRUE(result.byteExact) << c.name << ": " << result.receivedBytes << " bytes of "
                                      << result.referenceBytes;
        std::printf("%s: the peer was asked %zu times and lied %zu times\n", c.name, result.peerRequests,
                    result.peerLies);
    }
}
