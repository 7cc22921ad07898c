// BandwidthMeter: bytes per second received over the last few seconds, for
// the speed a download list shows. Fed by the transport's thread, read by
// any thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

class BandwidthMeter {
public:
    // Whole seconds the average spans.
    static constexpr int kWindowSeconds = 5;

    // Times are nanoseconds of a monotonic clock.
    void addBytes(std::uint64_t bytes, std::int64_t nowNanoseconds);
    // Bytes per second over the seconds of the window that have passed
    // since the first bytes; 0 before any.
    std::uint64_t averageBytesPerSecond(std::int64_t nowNanoseconds) const;

    // The one meter every transfer of the process feeds.
    static BandwidthMeter& shared();

private:
    void forgetOldLocked(std::int64_t second) const;

    mutable std::mutex mutex_;
    // Bytes per whole second, a ring indexed by the second number.
    mutable std::array<std::uint64_t, kWindowSeconds> buckets_{};
    mutable std::int64_t newestSecond_ = -1;
    std::int64_t firstSecond_ = -1;
};

// The average of all transfers, bytes per second, on the monotonic clock.
std::uint64_t HTTPAverageBandwidth();
