#include "platform/dispatch/DispatchInternal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace dispatch_internal {

namespace {
thread_local std::vector<const void*> t_heldQueues;
}  // namespace

bool isMainThread() { return gettid() == getpid(); }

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
