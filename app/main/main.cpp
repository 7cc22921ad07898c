// The velora program: the process entry of the application on the simulated
// device. It ignores SIGPIPE (sockets report broken pipes as errors), prepares
// the sandbox and runs the main loop until SIGINT/SIGTERM or `--seconds N`.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void onStopSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
    double seconds = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || seconds < 0) {
                std::fprintf(stderr, "velora: --seconds takes a non-negative number\n");
                return 2;
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    std::fprintf(stderr, "velora: started\n");
    auto start = std::chrono::steady_clock::now();
    while (!g_stop) {
        if (seconds >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "velora: stopped\n");
    return 0;
}
