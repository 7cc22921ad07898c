// dispatch_time_t: a point on the seam's clock (DispatchClock.h) in
// nanoseconds, with the two special values NOW and FOREVER.
#pragma once

#include <cstdint>
#include <ctime>

using dispatch_time_t = std::uint64_t;

inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ull;

inline constexpr std::uint64_t NSEC_PER_SEC = 1000000000ull;
inline constexpr std::uint64_t NSEC_PER_MSEC = 1000000ull;
inline constexpr std::uint64_t NSEC_PER_USEC = 1000ull;
inline constexpr std::uint64_t USEC_PER_SEC = 1000000ull;

// when (or now, for DISPATCH_TIME_NOW) moved by delta nanoseconds; FOREVER
// stays FOREVER.
dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta);

// A wall-clock time (nullptr: now) moved by delta, placed on the seam's
// clock: timers here all run on the one monotonic clock.
dispatch_time_t dispatch_walltime(const struct timespec* when, std::int64_t delta);

namespace dispatch_internal {
// Seam nanoseconds of a dispatch time; kNever for FOREVER.
std::int64_t seamNanoseconds(dispatch_time_t when);
// What is left until when, in nanoseconds, never negative; kNever for FOREVER.
std::int64_t nanosecondsUntil(dispatch_time_t when);
}  // namespace dispatch_internal
