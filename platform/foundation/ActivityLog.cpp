/*
 * Passes each line to one process-wide sink while holding a mutex, so lines never overlap; the
 * sink must therefore not call back into these functions.
 */
#include "platform/foundation/ActivityLog.h"

#include <mutex>

namespace {

std::mutex& activityMutex() {
    static std::mutex mutex;
    return mutex;
}

ActivityLogSink& activitySink() {
    static ActivityLogSink sink;
    return sink;
}

}  // namespace

void activityLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(activityMutex());
    if (activitySink()) activitySink()(line);
}

void setActivityLogSink(ActivityLogSink sink) {
    std::lock_guard<std::mutex> lock(activityMutex());
    activitySink() = std::move(sink);
}
