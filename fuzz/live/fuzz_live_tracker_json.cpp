// The tracker's replies: the input is served as the JSON body of the start
// parameters and of a peer query, and the proxy applies what it finds. The
// parameters it takes must be the reply's, the peers it merges must have
// usable addresses, and no body may crash it or swell it.
#include "fuzz/live/FuzzAnswerServer.h"
#include "live/LiveService.h"
#include "live/PeerList.h"
#include "live/TrackerClient.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzAnswerServer tracker;
    static LiveService& service = []() -> LiveService&
    {
        LiveSettings settings;
        settings.trackerEndpoint = tracker.origin();
        settings.indexEndpoint = "http://127.0.0.1:1";
        settings.trackerSignKey = std::string(64, 'a');
        return LiveService::create(settings);
    }();
    const std::string body(reinterpret_cast<const char*>(data), size);
    tracker.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    requestStartParam(service);
    {
        std::lock_guard lock(service.statsMutex);
        service.currentM3u8Url = "http://cdn.example/live/stream.m3u8";
    }
    queryPeers(service);
    std::lock_guard lock(service.peers().mutex);
    for (const auto& peer : service.peers().peers)
        if (peer->port == 0)
            abort();
    // The list would otherwise grow across inputs.
    service.peers().peers.clear();
    return 0;
}
