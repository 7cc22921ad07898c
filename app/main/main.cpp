// The velora program: the process entry of the application on the simulated
// device (a 375 x 667 point screen). It brings the engine's runtime up,
// ignores SIGPIPE (a peer that closes
// a socket is an error to handle, not a reason to die), prepares the
// sandbox, and runs the application with its delegate until SIGINT/SIGTERM,
// the window's close or `--seconds N`.
//
// With a desktop display the screen shows in a window (mouse as finger);
// without one, or with `--headless`, it runs without, writing a snapshot
// of the screen every few seconds when it changed. `--snapshot DIR` writes
// one after every screen change. The debug log goes to velora.log in the
// sandbox (`--verbose`: to the terminal); the terminal shows one line per
// screen shown, request and error.
//
// Signals are taken by one thread with sigwait, so that stopping the run loop
// happens in ordinary code rather than in a signal handler.
#include "Classes/KovexStartup.h"
#include "app/account/AccountInstall.h"
#include "app/browse/BrowseScreens.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/main/ScreenSnapshots.h"
#include "app/service/NetWorkUtil.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/Sandbox.h"
#include "platform/simulator/DeviceWindow.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

struct Options {
    double seconds = -1;  // < 0: run until a signal
    std::string snapshotFolder;
    bool verbose = false;
    bool headless = false;
};

constexpr double kHeadlessSnapshotInterval = 3;

// Back from the engine's window: the application's window comes back, as a
// scene's own back button would bring it.
bool leaveTheEngineWindow() {
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (!delegate) return false;
    auto engineWindow = delegate->kovexWindow();
    if (!engineWindow || !engineWindow->isKeyWindow()) return false;
    delegate->hideKovexWindow();
    return true;
}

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
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            options.verbose = true;
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else {
            std::fprintf(stderr, "velora: unknown argument %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

void stopTheApplication() {
    dispatch_async(dispatch_get_main_queue(), [] { UIApplication::sharedApplication()->stop(); });
    NSRunLoop::mainRunLoop()->wakeUp();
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
        stopTheApplication();
    }).detach();
}

// The debug log's dumps go to a file unless --verbose; the short account of
// screens, requests and errors always reaches the terminal.
void routeLogs(const Options& options, const std::string& logPath) {
    setActivityLogSink([](const std::string& line) { std::fprintf(stderr, "velora: %s\n", line.c_str()); });
    if (options.verbose) return;
    auto file = std::shared_ptr<std::FILE>(std::fopen(logPath.c_str(), "a"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    if (!file) {
        std::fprintf(stderr, "velora: cannot write the log %s: %s; the log goes to the terminal\n", logPath.c_str(),
                     std::strerror(errno));
        return;
    }
    setDebugLogSink([file](const std::string& line) {
        std::fprintf(file.get(), "%s\n", line.c_str());
        std::fflush(file.get());
    });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;

    // The engine's runtime comes up once, before UIKit: the controller the
    // delegate makes at launch starts the engine on it.
    KovexStartupTrampoline();
    KovexInitRuntime(argc, argv);
    KovexRegisterScriptModules();
    KovexRegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);
    stopOnTerminationSignals();

    const std::string sandbox = Sandbox::rootPath();
    const std::string logPath = sandbox + "/velora.log";
    routeLogs(options, logPath);
    std::fprintf(stderr, "velora: sandbox %s\n", sandbox.c_str());
    std::fprintf(stderr, "velora: log %s\n", options.verbose ? "on the terminal (--verbose)" : logPath.c_str());
    if (const char* root = std::getenv("VELORA_SERVICE_ROOT"); root && *root)
        std::fprintf(stderr, "velora: web service %s\n", root);
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    if (options.seconds >= 0) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(options.seconds * 1e9)),
                       dispatch_get_main_queue(), [] { UIApplication::sharedApplication()->stop(); });
    }

    std::unique_ptr<DeviceWindow> window;
    const std::string screenshots = sandbox + "/screenshots";
    const std::string headlessFolder = options.snapshotFolder.empty() ? sandbox + "/snapshots" : "";
    auto runHeadless = [headlessFolder](const std::string& why) {
        std::fprintf(stderr, "velora: %s: running headless%s%s\n", why.c_str(),
                     headlessFolder.empty() ? "" : ", a snapshot every 3 s into ", headlessFolder.c_str());
        if (!headlessFolder.empty())
            dispatch_async(dispatch_get_main_queue(),
                           [headlessFolder] { startScreenSnapshots(headlessFolder, kHeadlessSnapshotInterval); });
    };
    if (options.headless) {
        runHeadless("--headless");
    } else if (!desktopDisplayAvailable()) {
        runHeadless("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    } else {
        dispatch_async(dispatch_get_main_queue(), [&window, runHeadless, screenshots] {
            std::string error;
            window = DeviceWindow::open({"Velora", screenshots, stopTheApplication, leaveTheEngineWindow}, &error);
            if (window)
                std::fprintf(stderr, "velora: window open (Esc back, F5/F6 turn the device, F12 screenshot into %s)\n",
                             screenshots.c_str());
            else runHeadless("no window (" + error + ")");
        });
    }
    if (!options.snapshotFolder.empty()) {
        const std::string folder = options.snapshotFolder;
        std::fprintf(stderr, "velora: snapshots %s\n", folder.c_str());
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
    window.reset();
    UIApplication::resetSharedApplication();
    std::fprintf(stderr, "velora: stopped\n");
    return status;
}
