// The clock seam: the one monotonic clock read by every NSTimer, delayed
// perform, dispatch_after and dispatch timer source.
//
// In production it reads the system's monotonic clock. Tests install a
// VirtualClock (VirtualClock.h) instead; it only moves when the test says
// so, which makes a 90-second countdown run in milliseconds and fire in the
// same order every time.
//
// Time on the seam is kept in integer nanoseconds so that repeating timers
// keep their phase exactly (a 0.1 s timer never drifts by rounding).
#pragma once

#include <cstdint>

namespace dispatch_internal {
class MainLoop;
}

// Seconds, as the device's interfaces take them.
using NSTimeInterval = double;

class DispatchClock {
public:
    // Nanoseconds on the seam; never goes backwards and is always positive.
    static std::int64_t nowNanoseconds();
    // The same reading in seconds.
    static NSTimeInterval now();
    static bool isVirtual();

    // Seconds to nanoseconds, clamped to about ±100 years; NaN becomes 0.
    static std::int64_t toNanoseconds(NSTimeInterval seconds);
    static NSTimeInterval toSeconds(std::int64_t nanoseconds);

    // The system's own monotonic reading, whatever is installed.
    static std::int64_t realNanoseconds();

private:
    friend class VirtualClock;
    friend class dispatch_internal::MainLoop;
    static void installVirtual(std::int64_t start);
    // Moves the virtual clock forward; an earlier time leaves it where it is.
    static void setVirtualNow(std::int64_t nanoseconds);
    static void restoreReal();
};
