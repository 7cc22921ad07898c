#include "live/TrackerClient.h"

#include "live/HttpStream.h"
#include "live/LiveClock.h"
#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/PeerList.h"
#include "live/UrlHelpers.h"
#include "platform/foundation/Crypto.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cjson/cJSON.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kSignedTextLimit = 2047;
constexpr size_t kReportLimit = 4095;
constexpr int64_t kJsonPiece = 512;
// The tracker's replies are a few kilobytes; a body beyond this is refused
// as it arrives, before it can swell the process.
constexpr size_t kJsonBodyLimit = 1 << 20;

// The tracker's start parameters are outside input: each is kept within
// these bounds. A negative or zero time would turn off a connect or
// receive limit (or make every wait fail at once), and a value past them
// would overflow the limits made from it in milliseconds.
constexpr int kLongestTimeout = 3600;
constexpr int kLongestInterval = 86400;
constexpr int kMostPeersWanted = 1000;

struct StartParam {
    const char* name;
    std::atomic<int>* field;
    int least;
    int most;
};

// The number's integer value within the parameter's bounds (NaN and the
// infinities too, which a plain conversion would leave undefined).
int startParamValue(double value, const StartParam& param) {
    if (!(value >= param.least)) return param.least;
    if (value >= param.most) return param.most;
    return static_cast<int>(value);
}

struct JsonDeleter {
    void operator()(cJSON* document) const { cJSON_Delete(document); }
};
using JsonDocument = std::unique_ptr<cJSON, JsonDeleter>;

std::string trackerAction(const LiveService& service, const std::string& action) {
    return service.settings().trackerEndpoint + "/action.server.php?Action=" + action;
}

// ResultCode present and 0; otherwise the message for the debug log.
bool resultSucceeded(const cJSON* document, std::string& message) {
    const cJSON* code = cJSON_GetObjectItem(document, "ResultCode");
    const cJSON* text = cJSON_GetObjectItem(document, "ResultMsg");
    message = cJSON_IsString(text) ? text->valuestring : "";
    return cJSON_IsNumber(code) && code->valuedouble == 0;
}

}  // namespace

std::string makeTrackerSignature(const LiveService& service, uint64_t t) {
    std::string text = service.settings().signKeyLead() + std::to_string(t) + service.settings().signKeyTail();
    if (text.size() > kSignedTextLimit) text.resize(kSignedTextLimit);
    return Crypto::md5Hex(text, Crypto::HexCase::upper);
}

std::string signTrackerUrlAt(const LiveService& service, const std::string& url, uint64_t t) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "ostras=" + std::to_string(t) +
           "&ostrat=" + makeTrackerSignature(service, t) +
           "&ostrav=2&ostrainc=" + urlEncode(service.settings().customerCode);
}

std::string signTrackerUrl(const LiveService& service, const std::string& url) {
    return signTrackerUrlAt(service, url, liveNowMs());
}

int httpGetJson(const std::string& url, cJSON** document, std::chrono::milliseconds deadline) {
    // Each receive has its own limit; the whole reply has this one too, so
    // a tracker trickling a byte at a time cannot hold the report loop.
    const auto giveUpAt = std::chrono::steady_clock::now() + deadline;
    HttpStream stream(3, 5, 5);
    if (stream.open(url) != 0) return -1;
    if (stream.hasContentLength() && static_cast<uint64_t>(stream.contentLength()) > kJsonBodyLimit) return -1;
    std::string body;
    char piece[kJsonPiece];
    while (!stream.isEnd()) {
        const int64_t got = stream.read(piece, sizeof piece, false);
        if (got == 0 && stream.isEnd()) break;
        if (got < 1 || std::chrono::steady_clock::now() >= giveUpAt) return -1;
        if (body.size() + static_cast<size_t>(got) > kJsonBodyLimit) return -1;
        body.append(piece, static_cast<size_t>(got));
    }
    stream.close();
    liveDebugLog("%s\n", body.c_str());
    cJSON* parsed = cJSON_ParseWithLength(body.data(), body.size());
    if (!parsed) {
        liveMessage("json格式非法.\n");
        return -1;
    }
    *document = parsed;
    return 0;
}

int requestStartParam(LiveService& service) {
    cJSON* raw = nullptr;
    if (httpGetJson(signTrackerUrl(service, trackerAction(service, "RequestStartParam")), &raw) != 0) return -1;
    JsonDocument document(raw);
    std::string message;
    if (!resultSucceeded(raw, message)) {
        liveDebugLog("获取初始化参数失败，接口返回message: %s\n", message.c_str());
        return -1;
    }
    const cJSON* list = cJSON_GetObjectItem(raw, "ResultParamList");
    // Applied in this order, each as it is found; the first missing one
    // stops the applying and the rest keep their values.
    const StartParam params[] = {
        {"report_interval", &service.config.report_interval, 1, kLongestInterval},
        {"download_timeout", &service.config.download_timeout, 1, kLongestTimeout},
        {"connect_timeout", &service.config.connect_timeout, 1, kLongestTimeout},
        {"min_peer_num", &service.config.min_peer_num, 0, kMostPeersWanted},
        {"get_index_interval", &service.config.get_index_interval, 1, kLongestInterval},
    };
    for (const StartParam& param : params) {
        const cJSON* item = list ? cJSON_GetObjectItem(list, param.name) : nullptr;
        if (!cJSON_IsNumber(item)) return -1;
        param.field->store(startParamValue(item->valuedouble, param));
    }
    const cJSON* uuid = cJSON_GetObjectItem(list, "uuid");
    if (!cJSON_IsString(uuid)) return -1;
    std::lock_guard lock(service.statsMutex);
    service.uuid = uuid->valuestring;
    return 0;
}

int queryPeers(LiveService& service) {
    std::string playlist;
    {
        std::lock_guard lock(service.statsMutex);
        playlist = service.currentM3u8Url;
    }
    cJSON* raw = nullptr;
    const std::string url = trackerAction(service, "PeerQuery") + "&url=" + urlEncode(playlist);
    if (httpGetJson(signTrackerUrl(service, url), &raw) != 0) return -1;
    JsonDocument document(raw);
    std::string message;
    if (!resultSucceeded(raw, message)) {
        liveDebugLog("拉取peerList失败，接口返回message: %s\n", message.c_str());
        return -1;
    }
    const cJSON* list = cJSON_GetObjectItem(raw, "PeerResourceList");
    if (!cJSON_IsArray(list)) {
        liveDebugLog("peerList为空\n");
        return -1;
    }
    std::vector<std::unique_ptr<PeerInfo>> fresh;
    const int count = cJSON_GetArraySize(list);
    for (int i = 0; i < count; ++i) {
        const cJSON* item = cJSON_GetArrayItem(list, i);
        const cJSON* id = cJSON_GetObjectItem(item, "PeerID");
        const cJSON* ip = cJSON_GetObjectItem(item, "PeerIp");
        const cJSON* port = cJSON_GetObjectItem(item, "PeerPort");
        if (!cJSON_IsString(id) || !cJSON_IsString(ip) || !cJSON_IsString(port)) continue;
        in_addr address{};
        const long portValue = std::strtol(port->valuestring, nullptr, 10);
        // A record that names no usable address is left out rather than
        // connected to as 0.0.0.0 or port 0.
        if (inet_pton(AF_INET, ip->valuestring, &address) != 1 || portValue <= 0 || portValue > 65535) continue;
        auto peer = std::make_unique<PeerInfo>();
        peer->PeerID = id->valuestring;
        peer->ip = address.s_addr;
        peer->port = static_cast<uint16_t>(portValue);
        fresh.push_back(std::move(peer));
    }
    service.peers().merge(std::move(fresh));
    return 0;
}

std::string buildReportQuery(LiveService& service) {
    LiveStats copy;
    std::string playlist;
    std::string uuid;
    {
        std::lock_guard lock(service.statsMutex);
        copy = service.stats;
        service.stats = LiveStats{};
        playlist = service.currentM3u8Url;
        uuid = service.uuid;
    }
    const std::string peers = service.peers().peerIds();
    char query[kReportLimit + 1];
    // uuid and the peer identities come from the tracker: encoded, so that
    // none of them can add or change a query key.
    std::snprintf(query, sizeof query,
                  "uuid=%s&UsingPeers=%s&OstracdnFailCnt=%u&OstracdnSuccessCnt=%u&OstracdnSuccessBytes=%llu"
                  "&OstracdnSuccessTimes=%llu&P2pFailCnt=%u&P2pSuccessCnt=%u&P2pSuccessBytes=%llu"
                  "&P2pSuccessTimes=%llu&IndexFailCnt=%u&IndexSuccessCnt=%u&IndexSuccessBytes=%llu"
                  "&CacheHitCnt=%u&CacheMissCnt=%u&CacheHitPeerCnt=%u&CacheHitOstracdnCnt=%u&m3u8=%s",
                  urlEncode(uuid).c_str(), urlEncode(peers).c_str(), copy.OstracdnFailCnt, copy.OstracdnSuccessCnt,
                  static_cast<unsigned long long>(copy.OstracdnSuccessBytes),
                  static_cast<unsigned long long>(copy.OstracdnSuccessTimes), copy.P2pFailCnt, copy.P2pSuccessCnt,
                  static_cast<unsigned long long>(copy.P2pSuccessBytes),
                  static_cast<unsigned long long>(copy.P2pSuccessTimes), copy.IndexFailCnt, copy.IndexSuccessCnt,
                  static_cast<unsigned long long>(copy.IndexSuccessBytes), copy.CacheHitCnt, copy.CacheMissCnt,
                  copy.CacheHitPeerCnt, copy.CacheHitOstracdnCnt, urlEncode(playlist).c_str());
    return query;
}

void reportLoopStep(LiveService& service, ReportClock& clock, uint32_t now) {
    const uint32_t reportInterval = static_cast<uint32_t>(service.config.report_interval.load());
    if (now >= clock.lastReport && now - clock.lastReport >= reportInterval) {
        clock.lastReport = now;
        bool transfers = false;
        {
            std::lock_guard lock(service.statsMutex);
            const LiveStats& s = service.stats;
            transfers = s.OstracdnSuccessCnt || s.OstracdnFailCnt || s.P2pSuccessCnt || s.P2pFailCnt ||
                        s.IndexSuccessCnt || s.IndexFailCnt;
        }
        if (transfers) {
            liveDebugLog("数据上报.\n");
            const std::string url =
                signTrackerUrl(service, trackerAction(service, "ReportPlayerInfo") + "&" + buildReportQuery(service));
            cJSON* raw = nullptr;
            if (httpGetJson(url, &raw) == 0) {
                JsonDocument document(raw);
                std::string message;
                if (!resultSucceeded(raw, message)) liveDebugLog("上报数据失败 ResultMsg: %s\n", message.c_str());
            }
        }
    }
    const uint32_t queryInterval = static_cast<uint32_t>(service.config.peer_query_interval.load());
    if (now >= clock.lastQuery && now - clock.lastQuery >= queryInterval) {
        const int usable = service.peers().usableCount();
        std::string playlist;
        {
            std::lock_guard lock(service.statsMutex);
            playlist = service.currentM3u8Url;
        }
        if (usable < service.config.min_peer_num.load() && !playlist.empty()) {
            liveDebugLog("更新peer list.\n");
            queryPeers(service);
        }
        clock.lastQuery = now;
    }
}

void reportLoopTask(void* argument) {
    auto& service = *static_cast<LiveService*>(argument);
    ReportClock clock;
    clock.lastReport = clock.lastQuery = static_cast<uint32_t>(time(nullptr));
    for (;;) {
        reportLoopStep(service, clock, static_cast<uint32_t>(time(nullptr)));
        sleep(1);
    }
}

void requestStartParamTask(void* argument) { requestStartParam(*static_cast<LiveService*>(argument)); }
