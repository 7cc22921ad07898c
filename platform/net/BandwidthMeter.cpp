/*
 * Averages received bytes over a ring of one-second buckets. Adding and reading both first move
 * the ring forward, clearing the seconds that were skipped, so a silent connection decays to zero
 * by reads alone. That is why the ring is mutable and the mutex guards reads too.
 */
#include "platform/net/BandwidthMeter.h"

#include "platform/dispatch/DispatchClock.h"

#include <algorithm>

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
}

void BandwidthMeter::forgetOldLocked(std::int64_t second) const {
    if (newestSecond_ < 0) return;
    // Clear every bucket between the newest second seen and this one.
    for (std::int64_t s = newestSecond_ + 1; s <= second && s <= newestSecond_ + kWindowSeconds; ++s)
        buckets_[static_cast<std::size_t>(s % kWindowSeconds)] = 0;
    newestSecond_ = std::max(newestSecond_, second);
}

void BandwidthMeter::addBytes(std::uint64_t bytes, std::int64_t nowNanoseconds) {
    const std::int64_t second = nowNanoseconds / kNanosecondsPerSecond;
    std::lock_guard lock(mutex_);
    if (newestSecond_ < 0) {
        newestSecond_ = second;
        firstSecond_ = second;
    }
    forgetOldLocked(second);
    // Bytes stamped a full window or more behind the newest second are dropped, as their bucket
    // now belongs to a later second.
    if (second > newestSecond_ - kWindowSeconds) buckets_[static_cast<std::size_t>(second % kWindowSeconds)] += bytes;
}

std::uint64_t BandwidthMeter::averageBytesPerSecond(std::int64_t nowNanoseconds) const {
    const std::int64_t second = nowNanoseconds / kNanosecondsPerSecond;
    std::lock_guard lock(mutex_);
    if (newestSecond_ < 0) return 0;
    forgetOldLocked(second);
    std::uint64_t total = 0;
    for (std::uint64_t bucket : buckets_) total += bucket;
    // The second under way counts as one, so a fresh start is not inflated.
    const std::int64_t span = std::clamp<std::int64_t>(second - firstSecond_ + 1, 1, kWindowSeconds);
    return total / static_cast<std::uint64_t>(span);
}

BandwidthMeter& BandwidthMeter::shared() {
    static auto* meter = new BandwidthMeter;  // fed by the transport until exit
    return *meter;
}

std::uint64_t HTTPAverageBandwidth() {
    return BandwidthMeter::shared().averageBytesPerSecond(DispatchClock::realNanoseconds());
}
