// The seam's state is two atomics: any thread reads the clock, only the
// test's main thread moves the virtual one.
#include "platform/dispatch/DispatchClock.h"

#include "platform/system/MonotonicClock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtualNow{0};

constexpr double kLimitSeconds = 100.0 * 365.0 * 24.0 * 3600.0;

}  // namespace

std::int64_t DispatchClock::realNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The clock counts from boot; 0 is kept free for DISPATCH_TIME_NOW.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() + 1;
}

std::int64_t DispatchClock::nowNanoseconds() {
    if (g_virtual.load(std::memory_order_acquire)) return g_virtualNow.load(std::memory_order_acquire);
    return realNanoseconds();
}

NSTimeInterval DispatchClock::now() { return toSeconds(nowNanoseconds()); }

bool DispatchClock::isVirtual() { return g_virtual.load(std::memory_order_acquire); }

std::int64_t DispatchClock::toNanoseconds(NSTimeInterval seconds) {
    if (std::isnan(seconds)) return 0;
    if (seconds > kLimitSeconds) seconds = kLimitSeconds;
    if (seconds < -kLimitSeconds) seconds = -kLimitSeconds;
    return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

NSTimeInterval DispatchClock::toSeconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) * 1e-9; }

void DispatchClock::installVirtual(std::int64_t start) {
    g_virtualNow.store(start, std::memory_order_release);
    g_virtual.store(true, std::memory_order_release);
    // The engine's clock reads the seam from now on, so a test that steps
    // the run loop's time steps the engine's too; once the real clock is
    // back the seam reads it.
    SetAbsoluteTimeSource([] { return static_cast<uint64_t>(DispatchClock::nowNanoseconds()); });
}

void DispatchClock::setVirtualNow(std::int64_t nanoseconds) {
    if (nanoseconds > g_virtualNow.load(std::memory_order_relaxed))
        g_virtualNow.store(nanoseconds, std::memory_order_release);
}

void DispatchClock::restoreReal() { g_virtual.store(false, std::memory_order_release); }
