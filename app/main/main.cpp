// The velora program: the process entry of the application on the simulated
// device (a 375 x 667 point screen). It ignores SIGPIPE (a peer that closes
// a socket is an error to handle, not a reason to die), prepares the
// sandbox, and runs the application with its delegate until SIGINT/SIGTERM
// or `--seconds N`; `--snapshot DIR` writes the key window as PNG after
// each screen change.
//
// Signals are taken by one thread with sigwait, so that stopping the run loop
// happens in ordinary code rather than in a signal handler.
#include "app/account/AccountInstall.h"
#include "app/browse/BrowseScreens.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/main/ScreenSnapshots.h"
#include "app/service/NetWorkUtil.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

struct Options {
    double seconds = -1;  // < 0: run until a signal
    std::string snapshotFolder;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(options.seconds >= 0)) {
                std::fprintf(stderr, "velora: --seconds takes a non-negative number\n");
                return false;
            }
        } else if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
            options.snapshotFolder = argv[++i];
        } else {
            std::fprintf(stderr, "velora: unknown argument %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

// Blocks SIGINT and SIGTERM in every thread started after this call and
// hands them to a thread that stops the main run loop.
void stopOnTerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int received = 0;
        while (sigwait(&set, &received) != 0) {
        }
        dispatch_async(dispatch_get_main_queue(), [] { UIApplication::sharedApplication()->stop(); });
        NSRunLoop::mainRunLoop()->wakeUp();
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;

    std::signal(SIGPIPE, SIG_IGN);
    stopOnTerminationSignals();

    std::fprintf(stderr, "velora: sandbox %s\n", Sandbox::rootPath().c_str());
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    if (options.seconds >= 0) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(options.seconds * 1e9)),
                       dispatch_get_main_queue(), [] { UIApplication::sharedApplication()->stop(); });
    }
    if (!options.snapshotFolder.empty()) {
        const std::string folder = options.snapshotFolder;
        dispatch_async(dispatch_get_main_queue(), [folder] { startScreenSnapshots(folder); });
    }
    installAccountScreens();
    installBrowseScreens();
    installDownloadScreens();
    std::fprintf(stderr, "velora: started\n");
    const int status = UIApplicationMain(argc, argv, [] { return std::make_shared<AppDelegate>(); });
    // Requests still under way are let finish (briefly), so the transport's
    // thread is idle when the process's shared services go.
    for (int i = 0; i < 40 && NetWorkUtil::requestsUnderWay() > 0; ++i)
        NSRunLoop::mainRunLoop()->runUntilDate(DispatchClock::now() + 0.05);
    // The application's objects go before the process's shared services.
    UIApplication::resetSharedApplication();
    std::fprintf(stderr, "velora: stopped\n");
    return status;
}
