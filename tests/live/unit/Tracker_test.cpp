#include "live/LiveService.h"
#include "live/PeerList.h"
#include "live/TrackerClient.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"
#include "tools/live-standins/TrackerStandIn.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr char kAllParams[] =
    R"({"report_interval":7,"download_timeout":8,"connect_timeout":2,"min_peer_num":4,"get_index_interval":1,"uuid":"id&x=1"})";

std::map<std::string, std::string> queryOf(const std::string& url) { return parseQuery(url.substr(url.find('?') + 1)); }

}  // namespace

TEST(TrackerSigning, OurSignaturesPassAndAChangedOneFails) {
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kAllParams);
    LiveService& service = LiveService::create(standInSettings(tracker.endpoint(), ""));
    const std::string signedUrl = signTrackerUrlAt(service, "http://h/p?Action=X", 123456);
    auto query = queryOf(signedUrl);
    EXPECT_TRUE(trackerSignatureValid(query, kStandInTrackerKey, kStandInCustomerCode));
    EXPECT_EQ(query["ostras"], "123456");
    EXPECT_EQ(query["ostrat"].size(), 32u);
    EXPECT_EQ(query["ostrat"].find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(makeTrackerSignature(service, 123456), query["ostrat"]);

    for (const char* field : {"ostras", "ostrat", "ostrav", "ostrainc"}) {
        auto changed = query;
        changed[field] += "1";
        EXPECT_FALSE(trackerSignatureValid(changed, kStandInTrackerKey, kStandInCustomerCode)) << field;
    }
    EXPECT_NE(signTrackerUrlAt(service, "http://h/p", 1).find("/p?ostras=1&"), std::string::npos);
    EXPECT_NE(signTrackerUrlAt(service, "http://h/p?a=b", 1).find("?a=b&ostras=1&"), std::string::npos);

    // Our live requests pass; the same request under another key fails.
    EXPECT_EQ(requestStartParam(service), 0);
    EXPECT_EQ(tracker.rejected(), 0u);
    LiveSettings otherKey = standInSettings(tracker.endpoint(), "");
    otherKey.trackerSignKey = std::string(64, 'a');
    EXPECT_EQ(requestStartParam(LiveService::create(otherKey)), -1);
    EXPECT_EQ(tracker.rejected(), 1u);
}

TEST(TrackerClient, AppliesStartParametersUntilTheFirstMissingOne) {
    struct Case {
        const char* params;
        int result;
        int connectTimeout;
        int minPeers;
        const char* uuid;
    };
    const Case cases[] = {
        {kAllParams, 0, 2, 4, "id&x=1"},
        {R"({"report_interval":7,"download_timeout":8,"min_peer_num":4,"uuid":"u"})", -1, 3, 2, "DEFAULT_UUID"},
    };
    for (const Case& c : cases) {
        TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, c.params);
        LiveService& service = LiveService::create(standInSettings(tracker.endpoint(), ""));
        EXPECT_EQ(requestStartParam(service), c.result) << c.params;
        EXPECT_EQ(service.config.report_interval.load(), 7);
        EXPECT_EQ(service.config.download_timeout.load(), 8);
        EXPECT_EQ(service.config.connect_timeout.load(), c.connectTimeout);
        EXPECT_EQ(service.config.min_peer_num.load(), c.minPeers);
        EXPECT_EQ(service.uuid, c.uuid);
    }
}

// The tracker is outside input: a time of zero or below would switch a
// limit off, and one past the bounds would overflow the limits made from it
// in milliseconds.
TEST(TrackerClient, KeepsEachStartParameterWithinItsBounds) {
    struct Case {
        const char* params;
        int reportInterval, downloadTimeout, connectTimeout, minPeers, indexInterval;
    };
    const Case cases[] = {
        {R"({"report_interval":0,"download_timeout":-5,"connect_timeout":-1,"min_peer_num":-3,"get_index_interval":0,"uuid":"u"})",
         1, 1, 1, 0, 1},
        {R"({"report_interval":1e12,"download_timeout":3e9,"connect_timeout":2147484,"min_peer_num":1e300,"get_index_interval":99999999,"uuid":"u"})",
         86400, 3600, 3600, 1000, 86400},
        {R"({"report_interval":7.9,"download_timeout":3600,"connect_timeout":1,"min_peer_num":0,"get_index_interval":86400,"uuid":"u"})",
         7, 3600, 1, 0, 86400},
    };
    for (const Case& c : cases) {
        TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, c.params);
        LiveService& service = LiveService::create(standInSettings(tracker.endpoint(), ""));
        EXPECT_EQ(requestStartParam(service), 0) << c.params;
        EXPECT_EQ(service.config.report_interval.load(), c.reportInterval) << c.params;
        EXPECT_EQ(service.config.download_timeout.load(), c.downloadTimeout) << c.params;
        EXPECT_EQ(service.config.connect_timeout.load(), c.connectTimeout) << c.params;
        EXPECT_EQ(service.config.min_peer_num.load(), c.minPeers) << c.params;
        EXPECT_EQ(service.config.get_index_interval.load(), c.indexInterval) << c.params;
    }
}

// A tracker that trickles its reply a byte at a time, each within the
// receive limit, is given up at the reply's deadline.
TEST(TrackerClient, GivesUpAReplyThatTricklesPastItsDeadline) {
    const std::string body = R"({"ResultCode":0})";
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    TricklingServer tracker(header + body, header.size(), std::chrono::milliseconds(100));
    const std::string url = tracker.url("/action.server.php");
    cJSON* document = nullptr;
    EXPECT_EQ(httpGetJson(url, &document, std::chrono::milliseconds(500)), -1);
    EXPECT_EQ(document, nullptr);
    // Given the time it needs, the same reply parses.
    ASSERT_EQ(httpGetJson(url, &document, std::chrono::seconds(30)), 0);
    cJSON_Delete(document);
}

TEST(TrackerClient, ParsesJsonBodiesOfAnyLength) {
    // A body of exactly 1024 bytes (two whole 512-byte reads), and one that is not JSON.
    std::string padded = R"({"ResultCode":0,"pad":")";
    padded += std::string(1024 - padded.size() - 2, 'p') + "\"}";
    ASSERT_EQ(padded.size(), 1024u);
    for (const auto& [body, ok] : {std::pair<std::string, bool>{padded, true}, {"not json", false}}) {
        LoopbackHttpServer server([body = body](const StandInRequest&) {
            return LoopbackHttpServer::reply("200 OK", "application/json", body);
        });
        cJSON* document = nullptr;
        EXPECT_EQ(httpGetJson(server.origin() + "/x", &document), ok ? 0 : -1);
        cJSON_Delete(document);
    }
}

TEST(TrackerClient, RefusesAReplyBodyOverItsLimit) {
    // 8 MiB of valid JSON, announced and sent until the client closes.
    const std::string huge = R"({"ResultCode":0,"pad":")" + std::string(8 << 20, 'p') + "\"}";
    for (bool announced : {true, false}) {
        LoopbackHttpServer server([&](const StandInRequest&) {
            return announced ? LoopbackHttpServer::reply("200 OK", "application/json", huge)
                             : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + huge;
        });
        cJSON* document = nullptr;
        EXPECT_EQ(httpGetJson(server.origin() + "/x", &document), -1) << announced;
        EXPECT_EQ(document, nullptr);
    }
}

TEST(TrackerClient, MergesPeerListsAndEncodesTheReport) {
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kAllParams);
    tracker.setPeers({{"a", "127.0.0.1", "4001"}, {"b", "127.0.0.1", "4002"}, {"bad", "not-an-ip", "1"}});
    LiveService& service = LiveService::create(standInSettings(tracker.endpoint(), ""));
    service.currentM3u8Url = "http://cdn.example/live/a.m3u8";
    ASSERT_EQ(queryPeers(service), 0);
    ASSERT_EQ(service.peers().peerIds(), "a,b");
    {
        std::lock_guard lock(service.peers().mutex);
        service.peers().peers.front()->state = PeerInfo::Idle;  // a: listed and in use, kept
        service.peers().peers.back()->state = PeerInfo::Dead;   // b: replaced by the new record
    }
    tracker.setPeers({{"b", "127.0.0.1", "4003"}, {"a", "127.0.0.1", "4009"}, {"c&UsingPeers=x", "127.0.0.1", "4004"}});
    ASSERT_EQ(queryPeers(service), 0);
    {
        std::lock_guard lock(service.peers().mutex);
        auto it = service.peers().peers.begin();
        EXPECT_EQ((*it)->PeerID, "a");
        EXPECT_EQ((*it)->port, 4001);
        EXPECT_EQ((*it)->state, PeerInfo::Idle);
        ++it;
        EXPECT_EQ((*it)->PeerID, "b");
        EXPECT_EQ((*it)->port, 4003);
        EXPECT_EQ((*it)->state, PeerInfo::New);
    }
    service.uuid = "me&OstracdnFailCnt=999";
    service.stats.OstracdnFailCnt = 3;
    service.stats.P2pSuccessBytes = 5000000000ull;
    auto report = parseQuery(buildReportQuery(service));
    EXPECT_EQ(report["uuid"], "me&OstracdnFailCnt=999");
    EXPECT_EQ(report["UsingPeers"], "a,b,c&UsingPeers=x");
    EXPECT_EQ(report["OstracdnFailCnt"], "3");
    EXPECT_EQ(report["P2pSuccessBytes"], "5000000000");
    EXPECT_EQ(report["m3u8"], "http://cdn.example/live/a.m3u8");
    EXPECT_EQ(report.size(), 18u);
    EXPECT_EQ(service.stats.OstracdnFailCnt, 0u);  // a report zeroes what it carried
}

TEST(TrackerClient, ReportLoopReportsOnlyPeriodsWithTransfers) {
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kAllParams);
    LiveService& service = LiveService::create(standInSettings(tracker.endpoint(), ""));
    service.config.report_interval = 2;
    ReportClock clock{100, 100};
    reportLoopStep(service, clock, 101);
    reportLoopStep(service, clock, 102);  // due, but nothing was transferred
    EXPECT_TRUE(tracker.reports().empty());
    service.stats.IndexSuccessCnt = 1;
    service.stats.CacheHitCnt = 4;
    reportLoopStep(service, clock, 104);
    ASSERT_EQ(tracker.reports().size(), 1u);
    EXPECT_EQ(tracker.reports()[0].at("CacheHitCnt"), "4");
    // A peer query only once a playlist is known and peers are short.
    EXPECT_EQ(tracker.peerQueries(), 0u);
    service.currentM3u8Url = "http://cdn.example/a.m3u8";
    reportLoopStep(service, clock, 107);
    EXPECT_EQ(tracker.peerQueries(), 1u);
}
