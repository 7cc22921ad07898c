/*
 * Answers playlist and segment requests from one LiveStream through two loopback servers, one
 * acting as the CDN and one as the index service. Handlers run on the servers' connection threads
 * while a test reads the counters, so mutex_ guards the map and the index count, and the count of
 * signed requests is atomic.
 */
#include "tools/live-standins/CdnStandIn.h"

// The servers are the last members: they start after the state their handlers use and are
// destroyed, joining their threads, before it.
CdnStandIn::CdnStandIn(LiveStream& stream, size_t indexLag)
    : stream_(stream), indexLag_(indexLag), cdn_([this](const StandInRequest& request) { return serveCdn(request); }),
      index_([this](const StandInRequest& request) { return serveIndex(request); })
{
}

std::string CdnStandIn::serveCdn(const StandInRequest& request)
{
    if (request.path == "/live/stream.m3u8")
        return LoopbackHttpServer::reply("200 OK", "application/vnd.apple.mpegurl", stream_.playlist());
    const std::string prefix = "/live/";
    // "/live/seg3.ts" gives "seg3.ts"; a path without the prefix gives an empty name and so
    // normally the 404. Segments not yet published are found too, since the lookup covers the
    // whole stream.
    const std::string name = request.path.substr(0, prefix.size()) == prefix ? request.path.substr(prefix.size()) : "";
    const std::string* bytes = stream_.segment(name);
    if (!bytes)
        return LoopbackHttpServer::reply("404 Not Found", "text/plain", "no such segment");
    if (request.query.count("ostrat"))
        ++signedRequests_;
    {
        std::lock_guard lock(mutex_);
        ++served_[name];
    }
    return LoopbackHttpServer::reply("200 OK", "video/MP2T", *bytes);
}

std::string CdnStandIn::serveIndex(const StandInRequest& request)
{
    auto url = request.query.find("url");
    if (request.path != "/pull_index" || url == request.query.end() || url->second != playlistUrl())
        return LoopbackHttpServer::reply("404 Not Found", "text/plain", "unknown stream");
    // The playlist is taken before the count rises, so a woken waiter knows this answer's content
    // is already settled.
    std::string answer =
        LoopbackHttpServer::reply("200 OK", "application/vnd.apple.mpegurl", stream_.playlist(indexLag_));
    {
        std::lock_guard lock(mutex_);
        ++indexAnswers_;
    }
    indexServed_.notify_all();
    return answer;
}

bool CdnStandIn::waitForIndexRequestsBeyond(size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // The predicate looks at the count first, so an answer given before the call is not missed and
    // a spurious wake-up does no harm.
    return indexServed_.wait_for(lock, limit, [&] { return indexAnswers_ > count; });
}

size_t CdnStandIn::segmentRequests(const std::string& name)
{
    std::lock_guard lock(mutex_);
    // Asking for an unknown name adds a zero entry, which leaves the total unchanged.
    return served_[name];
}

size_t CdnStandIn::segmentRequestsTotal()
{
    std::lock_guard lock(mutex_);
    size_t total = 0;
    for (auto& [name, count] : served_)
        total += count;
    return total;
}
