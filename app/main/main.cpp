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
// one after every screen change. The debug log and the engine's console go
// to velora.log in the sandbox (`--verbose`: to the terminal); the terminal
// shows one line per screen shown, request and error.
//
// Sound plays through SDL2's audio output when a sound device is there
// (the players' and the engine's audio kit's, each on a stream of its own);
// without one, or with VELORA_SOUND=off (the tests that run the program),
// the players write to the null sink and the kit mixes silently.
//
// Signals are taken by one thread with sigwait, so that stopping the run loop
// happens in ordinary code rather than in a signal handler.
#include "Classes/KovexBackKey.h"
#include "Classes/KovexConsole.h"
#include "Classes/KovexStartup.h"
#include "app/account/AccountInstall.h"
#include "app/bridge/ScriptNativeEntries.h"
#include "app/browse/BrowseScreens.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/main/ScreenSnapshots.h"
#include "app/main/ScriptAssemblies.h"
#include "app/service/NetWorkUtil.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/DebugLog.h"
#include "platform/audiokit/AudioKit.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AudioDevice.h"
#include "platform/simulator/DeviceWindow.h"
#include "platform/simulator/SystemPrompts.h"
#include "platform/sound/SoundOutput.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    double seconds = -1;  // < 0: run until a signal
    std::string snapshotFolder;
    bool verbose = false;
    bool headless = false;
};

constexpr double kHeadlessSnapshotInterval = 3;

// Back in the engine's window: the engine's back key, as a device's back
// button; the scene walks its screens back and, from its first page,
// hands the application's window back.
bool goBackInTheEngineWindow() {
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (!delegate) return false;
    auto engineWindow = delegate->kovexWindow();
    if (!engineWindow || !engineWindow->isKeyWindow()) return false;
    KovexPressBackKey();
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

using LogLine = std::function<void(const std::string& line)>;

// The engine's last console line, for the terminal when the engine ends
// the process itself (a failed start-up calls exit): its reason is in the
// log, and the terminal should not be left without one.
std::mutex g_lastEngineLineLock;
std::string g_lastEngineLine;      // guarded by g_lastEngineLineLock
std::atomic<bool> g_mainReturned;  // main's own end says "stopped"
std::string g_logPathForExit;

void rememberEngineLine(const std::string& line) {
    std::lock_guard lock(g_lastEngineLineLock);
    g_lastEngineLine = line.substr(std::min(line.find_first_not_of(' '), line.size()));
}

void sayWhyTheEngineEndedTheProgram() {
    if (g_mainReturned) return;
    std::lock_guard lock(g_lastEngineLineLock);
    std::fprintf(stderr, "velora: ended by the engine after \"%s\" (the log %s has the rest)\n",
                 g_lastEngineLine.c_str(), g_logPathForExit.c_str());
}

// The debug log's dumps and the engine's console (its log entries and
// whatever it prints on standard output) go to a file unless --verbose; the short account of screens, requests and
// errors (the engine's errors among them, one line each) always reaches the terminal. Returns where the log's lines go.
LogLine routeLogs(const Options& options, const std::string& logPath) {
    setActivityLogSink([](const std::string& line) { std::fprintf(stderr, "velora: %s\n", line.c_str()); });
    LogLine logLine = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    auto file =
        options.verbose ? nullptr : std::shared_ptr<std::FILE>(std::fopen(logPath.c_str(), "a"), [](std::FILE* f) {
            if (f) std::fclose(f);
        });
    if (!options.verbose && !file)
        std::fprintf(stderr, "velora: cannot write the log %s: %s; the log goes to the terminal\n", logPath.c_str(),
                     std::strerror(errno));
    if (file) {
        // The engine prints from its own threads as well.
        auto lock = std::make_shared<std::mutex>();
        logLine = [file, lock](const std::string& line) {
            std::lock_guard guard(*lock);
            std::fprintf(file.get(), "%s\n", line.c_str());
            std::fflush(file.get());
        };
        setDebugLogSink(logLine);
        // The engine's shell and start-up print their lines to standard
        // output as well (the device's console): that goes to the log too.
        std::fflush(stdout);
        if (dup2(fileno(file.get()), STDOUT_FILENO) >= 0) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    }
    g_logPathForExit = file ? logPath : "on the terminal";
    std::atexit(&sayWhyTheEngineEndedTheProgram);
    KovexRouteConsole({[logLine](const std::string& line) {
                           rememberEngineLine(line);
                           logLine("engine: " + line);
                       },
                       [](const std::string& line) { activityLog("engine error: " + line); }});
    return logLine;
}

// One source's stream with the output it plays on: the output stays open
// while a stream of it is, and the stream closes first.
struct SharedSoundStream {
    std::shared_ptr<SoundOutput> output;
    std::unique_ptr<SoundStream> stream;
};

std::shared_ptr<SharedSoundStream> openSharedStream(const std::shared_ptr<SoundOutput>& output, int rate,
                                                    int channels) {
    std::string error;
    auto stream = output->openStream(rate, channels, &error);
    if (!stream) {
        activityLog("no sound stream at " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
                    " channels: " + error);
        return nullptr;
    }
    return std::make_shared<SharedSoundStream>(SharedSoundStream{output, std::move(stream)});
}

// A sound device through SDL2 when one is there and the run is not a test,
// else the null sink; says which in the log and on the terminal.
void chooseSound(const LogLine& logLine) {
    std::string why;
    std::shared_ptr<SoundOutput> output;
    if (const char* setting = std::getenv("VELORA_SOUND"); setting && std::strcmp(setting, "off") == 0) {
        why = "VELORA_SOUND=off";
    } else {
        output = SoundOutput::open(&why);
        if (!output) why = "no sound device: " + why;
    }
    if (!output) {
        const std::string line = "sound to the null sink (" + why + ")";
        std::fprintf(stderr, "velora: %s\n", line.c_str());
        logLine(line);
        return;
    }
    const std::string line = "sound through SDL2 (" + output->driver() + ", " + std::to_string(output->rate()) +
                             " Hz, " + std::to_string(output->channels()) + " channels)";
    std::fprintf(stderr, "velora: %s\n", line.c_str());
    logLine(line);
    setAudioDevice([output](int rate, int channels) -> AudioDeviceWriter {
        auto shared = openSharedStream(output, rate, channels);
        if (!shared) return {};
        return [shared](const float* samples, std::size_t frames) { shared->stream->write(samples, frames); };
    });
    FMOD::DeviceProfile profile;
    profile.driverCount = 1;
    profile.defaultRate = output->rate();
    profile.preferredSpeakerMode = output->channels() >= 2 ? FMOD_SPEAKERMODE_STEREO : FMOD_SPEAKERMODE_MONO;
    FMOD::SetDeviceProfile(profile);
    FMOD::SetDeviceOpener([output](int rate, int channels) -> FMOD::DeviceWriter {
        auto shared = openSharedStream(output, rate, channels);
        if (!shared) return {};
        return [shared](const float* samples, unsigned int frames) { shared->stream->write(samples, frames); };
    });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;

    // The logs first: the engine's runtime prints as it comes up.
    const std::string sandbox = Sandbox::rootPath();
    const std::string logPath = sandbox + "/velora.log";
    const LogLine logLine = routeLogs(options, logPath);
    std::fprintf(stderr, "velora: sandbox %s\n", sandbox.c_str());
    std::fprintf(stderr, "velora: log %s\n", options.verbose ? "on the terminal (--verbose)" : logPath.c_str());

    // The engine's runtime comes up once, before UIKit: the controller the
    // delegate makes at launch starts the engine on it.
    KovexStartupTrampoline();
    registerScriptAssemblies();
    KovexInitRuntime(argc, argv);
    KovexRegisterScriptModules();
    KovexRegisterFeatures();
    RegisterScriptNativeEntries();
    std::signal(SIGPIPE, SIG_IGN);
    stopOnTerminationSignals();
    chooseSound(logLine);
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
            window = DeviceWindow::open({"Velora", screenshots, stopTheApplication, goBackInTheEngineWindow}, &error);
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
    installSystemPrompts();
    std::fprintf(stderr, "velora: started\n");
    const int status = UIApplicationMain(argc, argv, [] { return std::make_shared<AppDelegate>(); });
    // Requests still under way are let finish (briefly), so the transport's
    // thread is idle when the process's shared services go.
    for (int i = 0; i < 40 && NetWorkUtil::requestsUnderWay() > 0; ++i)
        NSRunLoop::mainRunLoop()->runUntilDate(DispatchClock::now() + 0.05);
    // The application's objects go before the process's shared services.
    window.reset();
    UIApplication::resetSharedApplication();
    // Streams still open keep the sound device open until they close.
    setAudioDevice(nullptr);
    FMOD::SetDeviceOpener(nullptr);
    g_mainReturned = true;
    std::fprintf(stderr, "velora: stopped\n");
    return status;
}
