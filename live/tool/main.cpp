// velora-live: runs the live-streaming proxy on its own. Every argument is a
// stream URL; the program prints the local URL of each, then serves until
// it is interrupted.
#include "live/LiveSdk.h"

#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    // Blocked before the pool's threads exist, so that they inherit it and
    // the signal reaches sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    if (liveSdkInit() != 0) return 1;
    for (int i = 1; i < argc; ++i) {
        char local[2048];
        const int result = liveSdkGetRequestUrl(argv[i], local, sizeof local);
        if (result == 0) std::printf("%s\n", local);
        else std::fprintf(stderr, "velora-live: cannot map %s (%d)\n", argv[i], result);
    }
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop, &received);
    liveSdkRelease();
    return 0;
}
