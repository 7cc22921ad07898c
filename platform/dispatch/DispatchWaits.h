// The rule for waits with a time-out (groups and semaphores).
//
// The time-out is a dispatch_time_t on the seam's clock, but it is measured
// as a span of real time from the moment the wait starts: a blocked thread
// cannot move the virtual clock, and nothing else would while it waits. So
// "wait at most 2 seconds for that background work" means two real seconds
// with either clock installed. Such waits are meant for background threads;
// a main-thread wait for work that needs the main run loop never ends, as on
// the device.
#pragma once

#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/MainLoop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dispatch_internal {

// Waits until ready() holds or the time-out passes; true when it holds.
// The waits restart after a signal and ignore spurious wake-ups.
template <typename Predicate>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, dispatch_time_t timeout,
               Predicate ready) {
    const std::int64_t left = nanosecondsUntil(timeout);
    if (left == kNever) {
        changed.wait(lock, ready);
        return true;
    }
    return changed.wait_for(lock, std::chrono::nanoseconds(left), ready);
}

}  // namespace dispatch_internal
