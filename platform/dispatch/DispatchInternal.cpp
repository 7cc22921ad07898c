#include "platform/dispatch/DispatchInternal.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace dispatch_internal {

namespace {
thread_local std::vector<const void*> t_heldQueues;

// Whether a thread is the main one is asked on every pass of the main loop;
// each thread works it out once (two system calls) and again only after a
// fork, which gives the forking thread a new identity in the child.
std::atomic<unsigned> g_forks{0};
const int g_forkWatch = pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1, std::memory_order_relaxed); });
struct MainThreadAnswer {
    unsigned forks = ~0u;
    bool isMain = false;
};
thread_local MainThreadAnswer t_mainThread;
}  // namespace

bool isMainThread() {
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (t_mainThread.forks != forks) {
        t_mainThread.isMain = gettid() == getpid();
        t_mainThread.forks = forks;
    }
    return t_mainThread.isMain;
}

void reportMisuse(const char* format, ...) {
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "dispatch: %s\n", message);
}

void enterQueue(const void* queue) { t_heldQueues.push_back(queue); }

void leaveQueue(const void* queue) {
    auto found = std::find(t_heldQueues.rbegin(), t_heldQueues.rend(), queue);
    if (found != t_heldQueues.rend()) t_heldQueues.erase(std::next(found).base());
}

bool isHoldingQueue(const void* queue) {
    return std::find(t_heldQueues.begin(), t_heldQueues.end(), queue) != t_heldQueues.end();
}

}  // namespace dispatch_internal
