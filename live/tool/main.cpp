// velora-live: runs the live-streaming proxy on its own. Every argument is a
// stream URL; the program prints the local URL of each on standard output
// (and nothing else there, so that a script can read them), then serves
// until it is interrupted. The proxy's messages go to standard error.
#include "live/LiveLog.h"
#include "live/LiveSdk.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] = "usage: velora-live URL...\n"
                      "  Serves each http:// stream URL (an HLS playlist) through the local proxy and prints its\n"
                      "  local URL, one line each, on standard output; the proxy's messages go to standard error.\n"
                      "  It ends on SIGINT or SIGTERM.\n"
                      "Where the tracker and the index service are, and the signing key and customer code of the\n"
                      "requests: VELORA_LIVE_TRACKER, VELORA_LIVE_INDEX, VELORA_LIVE_SIGN_KEY and\n"
                      "VELORA_LIVE_CUSTOMER_CODE (or Settings.plist in the sandbox's Library/Preferences).\n"
                      "tools/live-demo runs it against stand-ins of all of them.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument.rfind("http://", 0) != 0) {
            std::fprintf(stderr, "velora-live: %s is not an http:// stream URL (velora-live --help)\n",
                         argument.c_str());
            return 2;
        }
        urls.push_back(argument);
    }
    if (urls.empty()) {
        std::fprintf(stderr, "velora-live: no stream URL given (velora-live --help)\n");
        return 2;
    }
    liveSetMessageStream(stderr);

    // Blocked before the pool's threads exist, so that they inherit it and
    // the signal reaches sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    if (liveSdkInit() != 0) {
        std::fprintf(stderr, "velora-live: the local server could not start (no free port)\n");
        return 1;
    }
    int mapped = 0;
    for (const auto& url : urls) {
        char local[2048];
        const int result = liveSdkGetRequestUrl(url.c_str(), local, sizeof local);
        if (result == 0) {
            std::printf("%s\n", local);
            ++mapped;
        } else {
            std::fprintf(stderr, "velora-live: cannot map %s (%s)\n", url.c_str(),
                         result == -2 ? "the URL is too long" : "the proxy refused it");
        }
    }
    std::fflush(stdout);
    if (mapped == 0) {
        liveSdkRelease();
        return 1;
    }
    int received = 0;
    sigwait(&stop, &received);
    liveSdkRelease();
    return 0;
}
