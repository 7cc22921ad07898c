#include "live/RelayAnswer.h"

#include "live/AnswerSink.h"
#include "live/HttpHeader.h"
#include "live/HttpServer.h"
#include "live/HttpStream.h"
#include "live/LiveClock.h"
#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/LiveTimers.h"
#include "live/SegmentCache.h"
#include "live/TrackerClient.h"
#include "live/UrlHelpers.h"

#include <chrono>

namespace {

// Each piece goes to the player as it arrives; the body is never held
// whole, nor kept: only the refresh's pre-fetch fills the cache.
constexpr int64_t kRelayPiece = 16 * 1024;

std::string gatewayAnswer(bool timedOut) {
    return timedOut ? plainTextAnswer("504", "upstream timed out\n") : plainTextAnswer("502", "upstream failed\n");
}

}  // namespace

void relayAnswer(const RelayRequest& request) {
    LiveService& service = *request.service;
    AnswerSink& sink = *request.sink;
    const std::string& url = request.url;
    const bool playlist = url.find(".m3u8") != std::string::npos;
    if (playlist) service.sources().createSource(url);
    std::string target = playlist ? service.settings().indexEndpoint + "/pull_index?url=" + urlEncode(url) : url;
    target = signTrackerUrl(service, target);
    const LiveTimers timers = service.timers();
    const int timeout =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(timers.upstreamFirstByte).count());
    auto deadline = [&timers] { return std::chrono::steady_clock::now() + timers.sendIdle; };
    const uint64_t started = liveNowMs();
    bool success = false;
    uint64_t relayed = 0;
    {
        // Connects, sends and receives each as long as a player's send may
        // take (10 s by default), so a stalled upstream gets the player a
        // 504 instead of silence.
        HttpStream stream(timeout, timeout, timeout);
        stream.setRedirectPolicy([&service](const std::string& next) { return service.fetchAllowed(next); });
        if (request.head) stream.setMethod("HEAD");
        if (stream.open(target) != 0) {
            std::string answer = gatewayAnswer(stream.timedOut());
            if (request.head) answer.resize(answer.find("\r\n\r\n") + 4);
            sink.push(std::move(answer), deadline());
        } else if (!sink.push(relayedHeader(stream.responseHeaders(), playlist), deadline())) {
            liveDebugLog("Error: socket send failed. file=%s function=%s line=%d\n", "HttpServer", __func__, __LINE__);
        } else {
            for (;;) {
                if (stream.isEnd()) {
                    success = stream.statusCode() == "200" && !stream.truncated();
                    break;
                }
                std::string piece(static_cast<size_t>(kRelayPiece), '\0');
                const int64_t got = stream.read(piece.data(), kRelayPiece, false);
                if (got == 0 && stream.isEnd()) continue;
                if (got < 1) {
                    liveDebugLog("Error: socket recv faild. file=%s function=%s line=%d\n", "HttpServer", __func__,
                                 __LINE__);
                    break;
                }
                piece.resize(static_cast<size_t>(got));
                if (!sink.push(std::move(piece), deadline())) {
                    liveDebugLog("Error: socket send faild. file=%s function=%s line=%d errno=%d\n", "HttpServer",
                                 __func__, __LINE__, 0);
                    break;
                }
                relayed += static_cast<uint64_t>(got);
            }
        }
    }
    // A HEAD moves no segment: nothing to count.
    if (!request.head) {
        std::lock_guard lock(service.statsMutex);
        if (!success) {
            liveDebugLog("[back failed] direct back failed.\n");
            if (playlist) {
                ++service.stats.IndexFailCnt;
                service.currentM3u8Url = url;
            } else {
                ++service.stats.OstracdnFailCnt;
            }
        } else if (playlist) {
            ++service.stats.IndexSuccessCnt;
            service.stats.IndexSuccessBytes += relayed;
            service.currentM3u8Url = url;
            service.copyCacheTotalsLocked();
        } else {
            ++service.stats.OstracdnSuccessCnt;
            service.stats.OstracdnSuccessTimes += liveNowMs() - started;
            service.stats.OstracdnSuccessBytes += relayed;
            ++service.totals.totalCacheMisses;
            service.copyCacheTotalsLocked();
        }
    }
    sink.finish();
}
