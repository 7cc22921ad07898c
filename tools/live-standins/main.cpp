// velora-live-standins: what the live-streaming proxy talks to, on
// loopback ports, for the live demo (tools/live-demo) and manual use: a
// stream made by ffmpeg into a folder, published one segment a period as a
// live broadcast is; the CDN serving its playlist and segments, the index
// service answering for it one publication behind, the tracker handing out
// start parameters and the peer, and the peer holding a copy of every
// segment. The tracker checks every request's signature with the key in
// VELORA_LIVE_SIGN_KEY and the code in VELORA_LIVE_CUSTOMER_CODE, the
// variables the proxy reads too. With --publish-on-usr1 the broadcast's
// clock starts at SIGUSR1 (sent when the player joins) instead of at once.
//
// Standard output: one line per endpoint once all listen ("tracker URL",
// "index URL", "playlist URL", "peer HOST:PORT"), and when it ends
// (SIGINT or SIGTERM) the counts of what was
// served and what the proxy reported. Standard error: progress, and a line
// "report N from the proxy" as each report reaches the tracker.
#include "tools/live-standins/CdnStandIn.h"
#include "tools/live-standins/PeerStandIn.h"
#include "tools/live-standins/TimedPublisher.h"
#include "tools/live-standins/TrackerStandIn.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace
{

// Short intervals, so that the demo reports and queries peers quickly.
constexpr char kDemoParams[] =
    R"({"report_interval":1,"download_timeout":5,"connect_timeout":1,"min_peer_num":1,"get_index_interval":1,"uuid":"live-demo"})";

struct Options
{
    std::string folder;
    int segments = 8;
    int publishMs = 1000;
    bool publishOnUsr1 = false;
};

const char kUsage[] = "usage: velora-live-standins --folder DIR [--segments N] [--publish-ms MS] [--publish-on-usr1]\n"
                      "  --folder DIR     where ffmpeg makes the stream (its segments and source.m3u8)\n"
                      "  --segments N     segments of one second each, 1 to 600 (default 8)\n"
                      "  --publish-ms MS  a new segment every MS milliseconds, 10 to 60000 (default 1000)\n"
                      "  --publish-on-usr1  the first three segments at once, the others from SIGUSR1 on\n"
                      "VELORA_LIVE_SIGN_KEY (64 hexadecimal digits) and VELORA_LIVE_CUSTOMER_CODE must be set,\n"
                      "as for the proxy. Ends on SIGINT or SIGTERM.\n";

bool readNumber(const char* text, int low, int high, int& value)
{
    const char* end = text + std::strlen(text);
    int parsed = 0;
    const auto [ptr, ec] = std::from_chars(text, end, parsed);
    if (ec != std::errc() || ptr != end || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// 0: run; 1: --help shown; 2: a bad argument (said on stderr).
int parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h")
        {
            std::fputs(kUsage, stdout);
            return 1;
        }
        if (name == "--publish-on-usr1")
        {
            options.publishOnUsr1 = true;
            continue;
        }
        const bool known = name == "--folder" || name == "--segments" || name == "--publish-ms";
        if (!known || i + 1 >= argc)
        {
            std::fprintf(stderr, "velora-live-standins: %s %s\n%s", known ? "missing value after" : "unknown argument",
                         name.c_str(), kUsage);
            return 2;
        }
        const char* value = argv[++i];
        bool good = true;
        if (name == "--folder")
            options.folder = value;
        else if (name == "--segments")
            good = readNumber(value, 1, 600, options.segments);
        else
            good = readNumber(value, 10, 60000, options.publishMs);
        if (!good)
        {
            std::fprintf(stderr, "velora-live-standins: %s does not take %s\n%s", name.c_str(), value, kUsage);
            return 2;
        }
    }
    if (options.folder.empty())
    {
        std::fprintf(stderr, "velora-live-standins: --folder is needed\n%s", kUsage);
        return 2;
    }
    return 0;
}

bool isSignKey(const std::string& key)
{
    return key.size() == 64 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

unsigned long long counterOf(const TrackerStandIn::Report& report, const char* counter)
{
    const auto it = report.find(counter);
    return it == report.end() ? 0 : std::strtoull(it->second.c_str(), nullptr, 10);
}

// The transfer counters start again from zero after each report.
unsigned long long summed(const std::vector<TrackerStandIn::Report>& reports, const char* counter)
{
    unsigned long long sum = 0;
    for (const auto& report : reports)
        sum += counterOf(report, counter);
    return sum;
}

// The cache counters are running totals, copied into a report's counters
// only by some transfers (a report without such a transfer carries zeros):
// the largest is the latest total.
unsigned long long latest(const std::vector<TrackerStandIn::Report>& reports, const char* counter)
{
    unsigned long long total = 0;
    for (const auto& report : reports)
        total = std::max(total, counterOf(report, counter));
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int parsed = parseOptions(argc, argv, options); parsed != 0)
        return parsed == 1 ? 0 : 2;
    const char* keyText = std::getenv("VELORA_LIVE_SIGN_KEY");
    const char* codeText = std::getenv("VELORA_LIVE_CUSTOMER_CODE");
    const std::string key = keyText ? keyText : "";
    const std::string code = codeText ? codeText : "";
    if (!isSignKey(key) || code.empty())
    {
        std::fprintf(stderr, "velora-live-standins: VELORA_LIVE_SIGN_KEY must be 64 lowercase hexadecimal digits "
                             "and VELORA_LIVE_CUSTOMER_CODE a word\n");
        return 2;
    }

    // Blocked before any thread starts, so that every thread inherits it and
    // the signal reaches sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigset_t waited = stop;
    sigaddset(&waited, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::fprintf(stderr, "velora-live-standins: making %d segments with ffmpeg in %s\n", options.segments,
                 options.folder.c_str());
    // Every segment carries its size and digest in the playlist, so that the
    // proxy can check every peer copy and asks the peer for each.
    LiveStream stream(makeSegmentsWithFfmpeg(options.folder, options.segments, 1), 6, 1, true);
    if (stream.segments().size() != static_cast<size_t>(options.segments))
    {
        std::fprintf(stderr, "velora-live-standins: ffmpeg made no stream in %s\n", options.folder.c_str());
        return 1;
    }
    for (int i = 0; i < 3 && i < options.segments; ++i)
        stream.publishNext();
    CdnStandIn cdn(stream, 1);
    PeerStandIn peer(stream, PeerStandIn::Mode::Serve);
    TrackerStandIn tracker(key, code, kDemoParams);
    tracker.setPeers({{"peer-1", "127.0.0.1", std::to_string(peer.port())}});

    std::printf("tracker %s\nindex %s\nplaylist %s\npeer 127.0.0.1:%u\n", tracker.endpoint().c_str(),
                cdn.indexEndpoint().c_str(), cdn.playlistUrl().c_str(), static_cast<unsigned>(peer.port()));
    std::fflush(stdout);
    {
        // The clock of a broadcast started before its player joined runs
        // ahead of the player by however long the proxy and the player took
        // to start: on a loaded machine the first segments left the playlist
        // before the player read it.
        const auto publish = [&]
        { return std::make_unique<TimedPublisher>(stream, std::chrono::milliseconds(options.publishMs)); };
        std::unique_ptr<TimedPublisher> publisher = options.publishOnUsr1 ? nullptr : publish();
        // A line for each report as it comes, for whoever waits for one.
        size_t reportsSeen = 0;
        const timespec tick{0, 200 * 1000 * 1000};
        for (int signal; (signal = sigtimedwait(&waited, nullptr, &tick)) != SIGINT && signal != SIGTERM;)
        {
            if (signal == SIGUSR1 && publisher == nullptr)
                publisher = publish();
            for (const size_t now = tracker.reports().size(); reportsSeen < now; ++reportsSeen)
                std::fprintf(stderr, "report %zu from the proxy\n", reportsSeen + 1);
        }
    }

    const auto reports = tracker.reports();
    std::printf("the CDN answered %zu segment requests, the peer %zu; the index service %zu playlist requests\n",
                cdn.segmentRequestsTotal(), peer.requests(), cdn.indexRequests());
    std::printf("the proxy reported %zu times: %llu segment requests answered from its cache (%llu of the segments "
                "fetched from the peer, %llu from the CDN), %llu passed straight to the CDN; %llu peer downloads, "
                "%llu CDN downloads\n",
                reports.size(), latest(reports, "CacheHitCnt"), latest(reports, "CacheHitPeerCnt"),
                latest(reports, "CacheHitOstracdnCnt"), latest(reports, "CacheMissCnt"),
                summed(reports, "P2pSuccessCnt"), summed(reports, "OstracdnSuccessCnt"));
    if (tracker.rejected() > 0)
        std::printf("the tracker refused %zu requests whose signature did not match\n", tracker.rejected());
    std::fflush(stdout);
    return 0;
}
