#include "tests/support/live/FfmpegLivePlay.h"

#include "live/LiveService.h"
#include "tools/live-standins/CdnStandIn.h"
#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/TimedPublisher.h"
#include "tools/live-standins/TrackerStandIn.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

// Short intervals, handed out by the tracker as the start parameters.
constexpr char kPlayParams[] =
    R"({"report_interval":1,"download_timeout":2,"connect_timeout":1,"min_peer_num":1,"get_index_interval":1,"uuid":"ffmpeg-run"})";

// A file that cannot be opened gives an empty string, which the final comparison relies on.
std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

FfmpegLivePlayResult playLiveStreamWithFfmpeg(const std::string& folder, const FfmpegLivePlayOptions& options)
{
    FfmpegLivePlayResult result;
    LiveStream stream(makeSegmentsWithFfmpeg(folder, options.segments, options.secondsEach, options.constantRate),
                      options.window, options.secondsEach, options.offerChecks);
    result.madeSegments = stream.segments().size() == static_cast<size_t>(options.segments);
    if (!result.madeSegments)
        return result;
    // Three segments are published before the player starts, so its first playlist already has
    // entries.
    for (int i = 0; i < 3; ++i)
        stream.publishNext();
    CdnStandIn cdn(stream, 1);
    PeerStandIn peer(stream, options.peerMode);
    TrackerStandIn tracker(kStandInTrackerKey, kStandInCustomerCode, kPlayParams);
    tracker.setPeers({{"peer-1", "127.0.0.1", std::to_string(peer.port())}});
    LiveSettings settings = standInSettings(tracker.endpoint(), cdn.indexEndpoint());
    settings.peerQueryInterval = 1;
    settings.sourceIdleMs = 5000;
    LiveService& service = LiveService::create(settings);
    // Waits for the report interval that kPlayParams carries, so that playback starts with the
    // tracker's parameters in force.
    if (service.start() != 0 ||
        !waitUntil([&] { return service.config.report_interval.load() == 1; }, std::chrono::seconds(60)))
        return result;
    char local[1024];
    if (service.requestUrl(cdn.playlistUrl().c_str(), local, sizeof local) != 0)
        return result;

    const std::string out = folder + "/out.ts";
    // Bounded: the stream's own length and a minute more.
    const int limit = options.segments * options.secondsEach + 60;
    // The default options give a limit of 6 * 1 + 60 = 66 seconds. Streams are copied, not
    // re-encoded, so the output can be compared by bytes.
    const std::string command = "timeout " + std::to_string(limit) +
                                " ffmpeg -nostdin -hide_banner -loglevel error -y -i " + local + " -c copy " + out;
    {
        // The publisher lives just for this block: segments keep appearing while std::system
        // blocks, and publishing ends with the player.
        TimedPublisher publisher(stream, options.publishEvery);
        result.ffmpegStatus = std::system(command.c_str());
    }
    service.release();
    const std::string reference = folder + "/reference.ts";
    // The reference goes through the same ffmpeg copy step, so whatever the muxer adds appears in
    // both files.
    if (std::system(
            ("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + folder + "/source.m3u8 -c copy " + reference)
                .c_str()) != 0)
        return result;
    const std::string received = fileBytes(out);
    const std::string expected = fileBytes(reference);
    result.receivedBytes = received.size();
    result.referenceBytes = expected.size();
    // Without the check for an empty reference, two unreadable files would pass as a match.
    result.byteExact = !expected.empty() && received == expected;
    result.peerRequests = peer.requests();
    result.peerLies = peer.lies();
    return result;
}
