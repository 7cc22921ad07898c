/*
 * Turns relative and wall-clock times into points on the seam's clock, and such points into time
 * left. Sums are clamped so that an ordinary time cannot turn into NOW or FOREVER; in signed
 * values kNever stands for FOREVER.
 */
#include "platform/dispatch/DispatchTime.h"

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/MainLoop.h"

using dispatch_internal::kNever;

namespace {

// Keeps a sum clear of the special values: 0 (now) and all ones (forever).
dispatch_time_t clampToTime(std::int64_t base, std::int64_t delta) {
    std::int64_t sum;
    // A sum past the end becomes the latest ordinary time, one below 1 the earliest: base 500 with
    // delta -800 gives 1.
    if (__builtin_add_overflow(base, delta, &sum)) sum = delta > 0 ? kNever - 1 : 1;
    if (sum < 1) sum = 1;
    if (sum >= kNever) sum = kNever - 1;
    return static_cast<dispatch_time_t>(sum);
}

}  // namespace

dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta) {
    if (when == DISPATCH_TIME_FOREVER) return DISPATCH_TIME_FOREVER;
    const std::int64_t base =
        when == DISPATCH_TIME_NOW ? DispatchClock::nowNanoseconds() : dispatch_internal::seamNanoseconds(when);
    return clampToTime(base, delta);
}

dispatch_time_t dispatch_walltime(const struct timespec* when, std::int64_t delta) {
    std::int64_t offset = 0;
    if (when != nullptr) {
        timespec wallNow;
        clock_gettime(CLOCK_REALTIME, &wallNow);
        const std::int64_t seconds = static_cast<std::int64_t>(when->tv_sec) - wallNow.tv_sec;
        // With 5.2 s asked for and 3.7 s on the wall clock, this is 2 s minus 0.5 s, so 1.5 s from
        // now on the seam's clock.
        offset = seconds * static_cast<std::int64_t>(NSEC_PER_SEC) +
                 (static_cast<std::int64_t>(when->tv_nsec) - wallNow.tv_nsec);
    }
    std::int64_t total;
    if (__builtin_add_overflow(offset, delta, &total)) total = delta > 0 ? kNever - 1 : -(kNever - 1);
    return clampToTime(DispatchClock::nowNanoseconds(), total);
}

namespace dispatch_internal {

std::int64_t seamNanoseconds(dispatch_time_t when) {
    if (when == DISPATCH_TIME_NOW) return DispatchClock::nowNanoseconds();
    if (when >= static_cast<dispatch_time_t>(kNever)) return kNever;
    return static_cast<std::int64_t>(when);
}

std::int64_t nanosecondsUntil(dispatch_time_t when) {
    const std::int64_t at = seamNanoseconds(when);
    // Returned before the subtraction, which would make it an ordinary span that waitUntil could
    // not recognise.
    if (at == kNever) return kNever;
    const std::int64_t left = at - DispatchClock::nowNanoseconds();
    return left > 0 ? left : 0;
}

}  // namespace dispatch_internal
