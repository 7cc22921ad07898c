// Linux counts CLOCK_MONOTONIC in nanoseconds, so a tick is a nanosecond and
// the time base is 1/1.
#include "platform/system/MonotonicClock.h"

#include <atomic>
#include <ctime>

namespace {
uint64_t SystemTicks() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

std::atomic<AbsoluteTimeSource> g_Source{nullptr};

uint64_t SourceTicks() {
    if (AbsoluteTimeSource source = g_Source.load(std::memory_order_acquire)) return source();
    return SystemTicks();
}

// Start in ticks and seconds per tick, taken once (a function-local static
// makes the first call safe on any thread).
struct StartupClock {
    uint64_t start;
    double factor;
};

const StartupClock& Startup() {
    static const StartupClock clock = [] {
        const AbsoluteTimeBase base = GetAbsoluteTimeBase();
        const double factor = base.denominator != 0 ? base.numerator * 1e-9 / base.denominator : 0.0;
        return StartupClock{SourceTicks(), factor};
    }();
    return clock;
}

std::atomic<double> g_LastAnswer{0.0};
}

uint64_t GetAbsoluteTimeTicks() { return SystemTicks(); }

AbsoluteTimeBase GetAbsoluteTimeBase() { return AbsoluteTimeBase{1, 1}; }

void SetAbsoluteTimeSource(AbsoluteTimeSource source) { g_Source.store(source, std::memory_order_release); }

double GetTimeSinceStartup() {
    const StartupClock& clock = Startup();
    const uint64_t now = SourceTicks();
    const double seconds = now > clock.start ? clock.factor * static_cast<double>(now - clock.start) : 0.0;
    double last = g_LastAnswer.load(std::memory_order_relaxed);
    while (seconds > last && !g_LastAnswer.compare_exchange_weak(last, seconds, std::memory_order_relaxed)) {
    }
    return seconds > last ? seconds : last;
}
