// The CDN and the index service of a live stream. The CDN serves the
// stream's playlist at /live/stream.m3u8 and its segments beside it; the
// index service answers /pull_index?url=<the playlist's URL> with the same
// playlist, `indexLag` publications behind. Both ignore the signing query
// and count what they served.
#pragma once

#include "tools/live-standins/LiveStream.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CdnStandIn
{
public:
    CdnStandIn(LiveStream& stream, size_t indexLag);

    std::string playlistUrl() const { return cdn_.origin() + "/live/stream.m3u8"; }
    std::string segmentUrl(const std::string& name) const { return cdn_.origin() + "/live/" + name; }
    std::string indexEndpoint() const { return index_.origin(); }

    // Segment requests the CDN answered, by name.
    size_t segmentRequests(const std::string& name);
    size_t segmentRequestsTotal();
    // Segment requests that carried a signing query.
    size_t signedSegmentRequests() const { return signedRequests_.load(); }
    size_t indexRequests() const { return index_.requestCount(); }
    // Waits (at most limit) until the index service has answered more than
    // `count` playlist requests; false when it has not.
    bool waitForIndexRequestsBeyond(size_t count, std::chrono::milliseconds limit);

private:
    std::string serveCdn(const StandInRequest& request);
    std::string serveIndex(const StandInRequest& request);

    LiveStream& stream_;
    size_t indexLag_;
    std::mutex mutex_;
    std::condition_variable indexServed_;
    size_t indexAnswers_ = 0;
    std::map<std::string, size_t> served_;
    std::atomic<size_t> signedRequests_{0};
    LoopbackHttpServer cdn_;
    LoopbackHttpServer index_;
};
