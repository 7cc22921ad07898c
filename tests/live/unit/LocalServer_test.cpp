#include "live/LiveSdk.h"
#include "live/LiveService.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds a loopback port by listening on it (already held by someone else
// counts as held too): a listening socket keeps the port even from a
// server that sets SO_REUSEADDR.
struct PortHolder {
    int socket = -1;
    bool held = false;
    explicit PortHolder(uint16_t port) {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        held = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(socket, 1) == 0;
    }
    ~PortHolder() { ::close(socket); }
};

bool portFree(uint16_t port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return free;
}

// 200 ports in a row, held by this test itself: one a connection of someone
// else's uses (not listening) would still be free to the server. From 20000,
// below the range the system hands out for port 0, and so apart from the
// fixed ports other programs of the run listen on.
std::vector<std::unique_ptr<PortHolder>> holdTwoHundredPorts(uint16_t& first) {
    std::vector<std::unique_ptr<PortHolder>> held;
    for (first = 20000; first < 32000; first += 200) {
        held.clear();
        for (int i = 0; i < 200; ++i) {
            held.push_back(std::make_unique<PortHolder>(first + i));
            if (!held.back()->held) break;
        }
        if (held.size() == 200 && held.back()->held) return held;
    }
    held.clear();
    return held;
}

LiveSettings quietSettings(uint16_t firstPort) {
    // Nothing listens at these endpoints: tracker requests fail at once.
    LiveSettings settings = standInSettings("http://127.0.0.1:1", "http://127.0.0.1:1");
    settings.firstPort = firstPort;
    return settings;
}

}  // namespace

TEST(LocalServer, FallsBackToTheNextPort) {
    // The first port the settings name is 2016; when something else holds
    // 2017 on this machine, the same rule is shown on the next free pair.
    EXPECT_EQ(LiveSettings().firstPort, 2016);
    uint16_t first = 2016;
    while (first < 2216 && !(portFree(first) && portFree(first + 1))) ++first;
    ASSERT_LT(first, 2216) << "no two free ports in a row from 2016 on";
    PortHolder taken(first);
    LiveService& service = LiveService::create(quietSettings(first));
    ASSERT_EQ(service.start(), 0);
    EXPECT_EQ(service.serverPort(), first + 1);
    char local[256];
    ASSERT_EQ(service.requestUrl("http://cdn.example/live/a.m3u8", local, sizeof local), 0);
    EXPECT_EQ(std::string(local), "http://127.0.0.1:" + std::to_string(first + 1) + "/cdn.example/live/a.m3u8");
    service.release();
    // The loops let go of the port once they notice: the next test may need it.
    EXPECT_TRUE(waitUntil([&] { return portFree(first + 1); }, std::chrono::seconds(10)));
}

TEST(LocalServer, StartFailsWhenNoPortCanBeBound) {
    uint16_t first = 0;
    const auto held = holdTwoHundredPorts(first);
    ASSERT_FALSE(held.empty()) << "no 200 ports in a row to hold";
    LiveService& service = LiveService::create(quietSettings(first));
    EXPECT_EQ(service.start(), -1);
    char local[256];
    EXPECT_EQ(service.requestUrl("http://cdn.example/a.m3u8", local, sizeof local), -1);
}

TEST(LocalServer, SdkReportsFailureWhenEveryPortIsTaken) {
    TemporarySandbox sandbox;  // the process's service reads its settings there
    // The service's range moved, through the sandbox's settings, to ports
    // this test holds: the default range is shared with every other program
    // of the run that starts the service, and one of them letting go of a
    // port there would let this service bind it.
    uint16_t first = 0;
    const auto held = holdTwoHundredPorts(first);
    ASSERT_FALSE(held.empty()) << "no 200 ports in a row to hold";
    std::filesystem::create_directories(Sandbox::preferencesPath());
    writeFile(Sandbox::preferencesPath() + "/Settings.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>LiveFirstPort</key><integer>" +
                  std::to_string(first) + "</integer></dict></plist>\n");
    char local[256];
    EXPECT_EQ(liveSdkGetRequestUrl("http://cdn.example/a.m3u8", local, sizeof local), -1);  // never started
    EXPECT_EQ(liveSdkInit(), -1);
    EXPECT_EQ(liveSdkGetRequestUrl("http://cdn.example/a.m3u8", local, sizeof local), -1);
    EXPECT_EQ(ostra_live_sdk::getRequestUrl("http://cdn.example/a.m3u8"), "");
}

TEST(LocalServer, MapsStreamUrls) {
    LiveService& service = LiveService::create(quietSettings(0));
    ASSERT_EQ(service.start(), 0);
    const std::string prefix = "http://127.0.0.1:" + std::to_string(service.serverPort()) + "/";
    struct Case {
        const char* url;
        uint32_t extraRoom;  // beyond the mapped text
        int code;
        std::string mapped;
    };
    const Case cases[] = {
        {"HTTP://Cdn.Example/Live/A.m3u8", 1, 0, prefix + "Cdn.Example/Live/A.m3u8"},
        {"http://", 1, 0, prefix},
        {"https://cdn.example/a.m3u8", 64, -3, ""},
        {"http:/", 64, -3, ""},
        {"http://cdn.example/a.ts", 0, -2, ""},  // no room for the terminating NUL
    };
    for (const Case& c : cases) {
        const std::string url = c.url;
        const std::string expected = c.mapped.empty() && url.size() >= 7 ? prefix + url.substr(7) : c.mapped;
        std::vector<char> buffer(std::max<size_t>(expected.size(), 1) + c.extraRoom, '?');
        EXPECT_EQ(service.requestUrl(c.url, buffer.data(), static_cast<uint32_t>(buffer.size())), c.code) << c.url;
        if (c.code == 0) {
            EXPECT_STREQ(buffer.data(), expected.c_str());
        }
    }
    service.release();
    char local[256];
    EXPECT_EQ(service.requestUrl("http://cdn.example/a.m3u8", local, sizeof local), -1);
}

TEST(LocalServer, RefusesForeignHostsAndSourcesItWasNotGiven) {
    const std::string playlist = "#EXTM3U\n#EXTINF:1,\na.ts\n";
    LoopbackHttpServer upstream([&](const StandInRequest& request) {
        if (request.path == "/pull_index") return LoopbackHttpServer::reply("200 OK", "text/plain", playlist);
        if (request.path == "/live/a.ts") return LoopbackHttpServer::reply("200 OK", "text/plain", "segment bytes");
        return LoopbackHttpServer::reply("404 Not Found", "text/plain", "");
    });
    LiveSettings settings = quietSettings(0);
    settings.indexEndpoint = upstream.origin();
    LiveService& service = LiveService::create(settings);
    ASSERT_EQ(service.start(), 0);
    char mapped[512];
    ASSERT_EQ(service.requestUrl((upstream.origin() + "/live/a.m3u8").c_str(), mapped, sizeof mapped), 0);
    const std::string local = mapped;
    const std::string localSegment = local.substr(0, local.rfind('/')) + "/a.ts";

    const LocalAnswer foreignHost = fetchLocal(local, "attacker.example:80");
    EXPECT_EQ(foreignHost.status, "403");
    // Another source behind the same local server, never handed to the service.
    const std::string other = "http://127.0.0.1:" + std::to_string(service.serverPort()) + "/127.0.0.1:9/live/x.ts";
    EXPECT_EQ(fetchLocal(other).status, "403");
    EXPECT_EQ(upstream.requestCount(), 0u);

    const LocalAnswer list = fetchLocal(local);
    EXPECT_EQ(list.status, "200");
    EXPECT_EQ(list.contentType, "application/vnd.apple.mpegurl");
    EXPECT_EQ(list.body, playlist);
    const LocalAnswer segment = fetchLocal(localSegment);
    EXPECT_EQ(segment.status, "200");
    EXPECT_EQ(segment.contentType, "video/MP2T");
    EXPECT_EQ(segment.body, "segment bytes");
    // Neither a playlist nor a segment: closed without an answer.
    EXPECT_FALSE(fetchLocal(local.substr(0, local.rfind('/')) + "/page.html").answered);
    service.release();
}

TEST(LocalServer, CountsARelayCutShortAsAFailedTransfer) {
    LoopbackHttpServer upstream([](const StandInRequest& request) {
        const std::string whole = LoopbackHttpServer::reply("200 OK", "video/MP2T", std::string(5000, 's'));
        return request.path == "/cut.ts" ? whole.substr(0, whole.size() - 1000) : whole;
    });
    LiveService& service = LiveService::create(quietSettings(0));
    ASSERT_EQ(service.start(), 0);
    char mapped[256];
    ASSERT_EQ(service.requestUrl((upstream.origin() + "/whole.ts").c_str(), mapped, sizeof mapped), 0);
    const std::string base = std::string(mapped).substr(0, std::string(mapped).rfind('/'));
    EXPECT_EQ(fetchLocal(base + "/whole.ts").body.size(), 5000u);
    EXPECT_EQ(fetchLocal(base + "/cut.ts").body.size(), 4000u);
    std::lock_guard lock(service.statsMutex);
    EXPECT_EQ(service.stats.OstracdnSuccessCnt, 1u);
    EXPECT_EQ(service.stats.OstracdnFailCnt, 1u);
    EXPECT_EQ(service.totals.totalCacheMisses, 1u);
}

TEST(LocalServer, RefusesARequestHeaderOverItsBuffer) {
    LiveService& service = LiveService::create(quietSettings(0));
    ASSERT_EQ(service.start(), 0);
    char mapped[256];
    ASSERT_EQ(service.requestUrl("http://127.0.0.1:9/a.ts", mapped, sizeof mapped), 0);
    EXPECT_FALSE(fetchLocal(std::string(mapped) + "?" + std::string(5000, 'q')).answered);
    service.release();
}
