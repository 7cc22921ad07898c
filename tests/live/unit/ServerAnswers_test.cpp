// What the local server answers for each kind of request and upstream
// behaviour: cache hits and relays, HEAD, odd request framing, hostile
// paths, redirects, failing upstreams and the upstream fields it passes on.
#include "live/LiveService.h"
#include "live/SegmentCache.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A service whose one mapped source is `upstream`; requests are written
// against the local server directly.
struct ProxiedSource {
    explicit ProxiedSource(LoopbackHttpServer& upstream, int downloadTimeout = 10)
        : upstream(upstream), service(LiveService::create(settingsWith(downloadTimeout))) {
        EXPECT_EQ(service.start(), 0);
        char mapped[256];
        EXPECT_EQ(service.requestUrl((upstream.origin() + "/live/s.m3u8").c_str(), mapped, sizeof mapped), 0);
        hostPrefix = "/127.0.0.1:" + std::to_string(upstream.port());
    }
    ~ProxiedSource() { service.release(); }

    static LiveSettings settingsWith(int downloadTimeout) {
        LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
        settings.downloadTimeout = downloadTimeout;
        return settings;
    }
    uint16_t port() { return service.serverPort(); }
    std::string host() { return "127.0.0.1:" + std::to_string(port()); }
    // A whole request for the upstream path through the proxy.
    std::string request(const std::string& method, const std::string& path, const char* lineEnd = "\r\n") {
        return method + " " + hostPrefix + path + " HTTP/1.1" + lineEnd + "Host: " + host() + lineEnd + lineEnd;
    }
    LocalAnswer ask(const std::string& method, const std::string& path) {
        return parseLocalAnswer(exchangeLocal(port(), request(method, path)));
    }
    // The segment at path pre-fetched into the cache.
    void cache(const std::string& path) {
        SegmentCache& cache = service.sources().cache();
        const std::string url = upstream.origin() + path;
        cache.update(upstream.origin() + "/live/s.m3u8", {{url, 0, ""}});
        ASSERT_TRUE(waitUntil([&] { return cache.stateOf(url) == CacheEntry::Ready; }, 10s));
    }

    LoopbackHttpServer& upstream;
    LiveService& service;
    std::string hostPrefix;
};

std::string segmentAnswer(const std::string& body) { return LoopbackHttpServer::reply("200 OK", "video/MP2T", body); }

}  // namespace

TEST(ServerAnswers, HeadGetsTheHeaderOnly) {
    std::atomic<int> heads{0};
    LoopbackHttpServer upstream([&](const StandInRequest& request) {
        if (request.method == "HEAD") ++heads;
        return segmentAnswer("segment bytes");
    });
    ProxiedSource source(upstream);
    source.cache("/live/hit.ts");
    const LocalAnswer hit = source.ask("HEAD", "/live/hit.ts");
    EXPECT_EQ(hit.status, "200");
    EXPECT_NE(hit.headerText.find("Content-Length:13"), std::string::npos);
    EXPECT_EQ(hit.body, "");
    const LocalAnswer miss = source.ask("HEAD", "/live/miss.ts");
    EXPECT_EQ(miss.status, "200");
    EXPECT_EQ(miss.body, "");
    EXPECT_EQ(heads.load(), 1);
    EXPECT_EQ(source.ask("GET", "/live/hit.ts").body, "segment bytes");
}

TEST(ServerAnswers, ARequestEndingInBareLineFeedsIsAnswered) {
    LoopbackHttpServer upstream([](const StandInRequest&) { return segmentAnswer("bytes"); });
    ProxiedSource source(upstream);
    const LocalAnswer answer =
        parseLocalAnswer(exchangeLocal(source.port(), source.request("GET", "/live/a.ts", "\n")));
    EXPECT_EQ(answer.status, "200");
    EXPECT_EQ(answer.body, "bytes");
}

TEST(ServerAnswers, RefusesControlBytesAndNormalisesThePath) {
    std::mutex mutex;
    std::vector<std::string> seen;
    LoopbackHttpServer upstream([&](const StandInRequest& request) {
        std::lock_guard lock(mutex);
        seen.push_back(request.path);
        return segmentAnswer("bytes");
    });
    LoopbackHttpServer other([](const StandInRequest&) { return segmentAnswer("other"); });
    ProxiedSource source(upstream);
    const std::string host = "Host: " + source.host() + "\r\n\r\n";
    struct Case {
        std::string requestLine;
        const char* status;
    };
    const Case cases[] = {
        {"GET " + source.hostPrefix + "/live/a\n.ts HTTP/1.1\r\n", "400"},
        {"GET " + source.hostPrefix + std::string("/live/a\0.ts HTTP/1.1\r\n", 23), "400"},
        {"GET " + source.hostPrefix + "/live/a\x7f.ts HTTP/1.1\r\n", "400"},
        {"GET /../../etc/a.ts HTTP/1.1\r\n", "400"},
        // Out of the mapped source into one never handed to the service.
        {"GET " + source.hostPrefix + "/../127.0.0.1:" + std::to_string(other.port()) + "/a.ts HTTP/1.1\r\n", "403"},
        {"GET " + source.hostPrefix + "/live/x/../%2e/b.ts HTTP/1.1\r\n", "200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLocalAnswer(exchangeLocal(source.port(), c.requestLine + host)).status, c.status)
            << c.requestLine;
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, std::vector<std::string>{"/live/b.ts"});
    EXPECT_EQ(other.requestCount(), 0u);
}

TEST(ServerAnswers, FollowsRedirectsOnlyWithinTheMappedSources) {
    LoopbackHttpServer elsewhere([](const StandInRequest&) { return segmentAnswer("foreign bytes"); });
    std::string proxyOrigin;
    LoopbackHttpServer upstream([&](const StandInRequest& request) {
        auto redirect = [](const std::string& to) {
            return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
        };
        if (request.path == "/live/away.ts") return redirect(elsewhere.origin() + "/live/away.ts");
        if (request.path == "/live/self.ts") return redirect(proxyOrigin + request.target);
        if (request.path == "/live/relative.ts") return redirect("real.ts");
        return segmentAnswer("bytes of " + request.path);
    });
    ProxiedSource source(upstream);
    proxyOrigin = "http://" + source.host() + source.hostPrefix;
    EXPECT_EQ(source.ask("GET", "/live/away.ts").status, "502");
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    const size_t before = upstream.requestCount();
    EXPECT_EQ(source.ask("GET", "/live/self.ts").status, "502");
    EXPECT_EQ(upstream.requestCount(), before + 1);  // never back through the proxy
    EXPECT_EQ(source.ask("GET", "/live/relative.ts").body, "bytes of /live/real.ts");

    // A pre-fetch follows the same rule: nothing from the foreign host is cached.
    SegmentCache& cache = source.service.sources().cache();
    const std::string away = upstream.origin() + "/live/away.ts";
    cache.update(upstream.origin() + "/live/s.m3u8", {{away, 0, ""}});
    ASSERT_TRUE(waitUntil([&] { return cache.stateOf(away) == CacheEntry::Failed; }, 10s));
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST(ServerAnswers, AFailedUpstreamGetsAGatewayAnswer) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LoopbackHttpServer silent([&](const StandInRequest&) {
        std::unique_lock lock(mutex);
        done.wait_for(lock, 30s, [&] { return finished; });
        return std::string();
    });
    const ClosedLoopbackPort closed;
    LiveSettings settings = ProxiedSource::settingsWith(1);
    LiveService& service = LiveService::create(settings);
    ASSERT_EQ(service.start(), 0);
    char mapped[256];
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.port()) + "/a.ts";
    const std::string stalled = silent.origin() + "/a.ts";
    ASSERT_EQ(service.requestUrl(refused.c_str(), mapped, sizeof mapped), 0);
    const LocalAnswer bad = fetchLocal(mapped);
    EXPECT_EQ(bad.status, "502");
    EXPECT_EQ(bad.body, "upstream failed\n");
    ASSERT_EQ(service.requestUrl(stalled.c_str(), mapped, sizeof mapped), 0);
    EXPECT_EQ(fetchLocal(mapped).status, "504");
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    service.release();
}

TEST(ServerAnswers, PassesOnlyThePlayersFieldsAndDechunksAnyCase) {
    const std::string chunked = "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\ncontent-type: text/plain\r\n"
                                "Set-Cookie: session=1\r\nConnection: keep-alive\r\nX-Internal: yes\r\n\r\n"
                                "4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n";
    LoopbackHttpServer upstream([&](const StandInRequest&) { return chunked; });
    ProxiedSource source(upstream);
    const LocalAnswer relayed = source.ask("GET", "/live/a.ts");
    EXPECT_EQ(relayed.body, "Wikipedia");
    EXPECT_EQ(relayed.contentType, "video/MP2T");
    for (const char* field : {"Set-Cookie", "X-Internal", "keep-alive", "ransfer-"})
        EXPECT_EQ(relayed.headerText.find(field), std::string::npos) << field;
    EXPECT_NE(relayed.headerText.find("Connection:close"), std::string::npos);
    // The cache stores the segment, not the chunk-size lines.
    source.cache("/live/b.ts");
    EXPECT_EQ(source.ask("GET", "/live/b.ts").body, "Wikipedia");
}

TEST(ServerAnswers, EveryStatusLineCarriesItsReasonPhrase) {
    LoopbackHttpServer upstream([](const StandInRequest& request) {
        if (request.path == "/live/gone.ts") return LoopbackHttpServer::reply("404 Not Found", "text/plain", "");
        return segmentAnswer("segment bytes");
    });
    ProxiedSource source(upstream);
    source.cache("/live/hit.ts");
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find("\r\n") + 2); };
    struct Case {
        std::string request;
        const char* statusLine;
    };
    const Case cases[] = {
        {source.request("GET", "/live/hit.ts"), "HTTP/1.1 200 OK\r\n"},            // from the cache
        {source.request("GET", "/live/relayed.ts"), "HTTP/1.1 200 OK\r\n"},        // relayed
        {source.request("GET", "/live/gone.ts"), "HTTP/1.1 502 Bad Gateway\r\n"},  // the upstream failed
        {"GET /live/a.ts HTTP/1.1\r\nHost: elsewhere\r\n\r\n", "HTTP/1.1 403 Forbidden\r\n"},
        {"GET " + source.hostPrefix + "/live/a\x7f.ts HTTP/1.1\r\nHost: " + source.host() + "\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstLine(exchangeLocal(source.port(), c.request)), c.statusLine) << c.request;
}

TEST(ServerAnswers, DechunksAChunkedCodingNamedInCapitals) {
    LoopbackHttpServer upstream([](const StandInRequest&) {
        return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nContent-Type: video/MP2T\r\n\r\n"
                           "4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n");
    });
    ProxiedSource source(upstream);
    EXPECT_EQ(source.ask("GET", "/live/a.ts").body, "Wikipedia");
    source.cache("/live/b.ts");
    EXPECT_EQ(source.ask("GET", "/live/b.ts").body, "Wikipedia");
}

// Only the refresh's pre-fetch fills the cache: a segment relayed to the
// player goes by piece by piece and is not kept, whether its entry was
// never pre-fetched or the refresh has not listed it yet.
TEST(ServerAnswers, ARelayedSegmentIsNotKept) {
    std::mutex mutex;
    std::map<std::string, int> asked;
    // Several relay pieces long, so that a kept copy would show.
    auto bodyOf = [](const std::string& path) { return path + std::string(100 * 1024, 'b'); };
    LoopbackHttpServer upstream([&](const StandInRequest& request) {
        std::lock_guard lock(mutex);
        ++asked[request.path];
        return segmentAnswer(bodyOf(request.path));
    });
    ProxiedSource source(upstream);
    SegmentCache& cache = source.service.sources().cache();
    const std::string playlist = upstream.origin() + "/live/s.m3u8";
    auto url = [&](const char* name) { return upstream.origin() + "/live/" + name; };
    auto askedFor = [&](const char* name) {
        std::lock_guard lock(mutex);
        return asked["/live/" + std::string(name)];
    };
    auto totals = [&] {
        std::lock_guard lock(source.service.statsMutex);
        return source.service.totals;
    };
    // Listed but not among the two newest: never pre-fetched. The two
    // newest are, and they are all the cache holds.
    cache.update(playlist, {{url("old.ts"), 0, ""}, {url("n1.ts"), 0, ""}, {url("n2.ts"), 0, ""}});
    ASSERT_TRUE(waitUntil(
        [&] {
            return cache.stateOf(url("n1.ts")) == CacheEntry::Ready && cache.stateOf(url("n2.ts")) == CacheEntry::Ready;
        },
        10s));
    const uint64_t prefetched = bodyOf("/live/n1.ts").size() + bodyOf("/live/n2.ts").size();
    EXPECT_EQ(cache.bytesHeld(), prefetched);

    // The player's requests for it are relayed, each time from the CDN.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(source.ask("GET", "/live/old.ts").body, bodyOf("/live/old.ts"));
        EXPECT_EQ(cache.stateOf(url("old.ts")), CacheEntry::Aborted);
        EXPECT_EQ(cache.bytesHeld(), prefetched);
    }
    EXPECT_EQ(askedFor("old.ts"), 2);
    EXPECT_EQ(totals().totalCacheMisses, 2u);
    EXPECT_EQ(totals().totalCacheHits, 0u);

    // A segment of the watched playlist asked for before a refresh lists
    // it: relayed, and no entry is made for it; the refresh that lists it
    // pre-fetches it.
    source.service.sources().createSource(playlist);
    EXPECT_EQ(source.ask("GET", "/live/n3.ts").body, bodyOf("/live/n3.ts"));
    EXPECT_EQ(cache.stateOf(url("n3.ts")), -1);
    EXPECT_EQ(cache.entryCount(), 3u);
    EXPECT_EQ(cache.bytesHeld(), prefetched);
    cache.update(playlist, {{url("n2.ts"), 0, ""}, {url("n3.ts"), 0, ""}});
    ASSERT_TRUE(waitUntil([&] { return cache.stateOf(url("n3.ts")) == CacheEntry::Ready; }, 10s));
    EXPECT_EQ(askedFor("n3.ts"), 2);
    EXPECT_EQ(source.ask("GET", "/live/n3.ts").body, bodyOf("/live/n3.ts"));
    EXPECT_EQ(askedFor("n3.ts"), 2);
    EXPECT_EQ(totals().totalCacheMisses, 3u);
    EXPECT_EQ(totals().totalCacheHits, 1u);
}
