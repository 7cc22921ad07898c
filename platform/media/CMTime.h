// CoreMedia time: a rational number of seconds (value / timescale) with a
// valid flag. Comparison is exact across timescales; an invalid time
// compares below every valid one and equal to another invalid one.
#pragma once

#include <compare>
#include <cstdint>

using CMTimeValue = std::int64_t;
using CMTimeScale = std::int32_t;

enum CMTimeFlags : std::uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
};

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;
};

inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};
inline constexpr CMTime kCMTimePositiveInfinity{0, 1, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};

inline constexpr bool CMTIME_IS_VALID(CMTime t) { return (t.flags & kCMTimeFlags_Valid) != 0 && t.timescale > 0; }
inline constexpr bool CMTIME_IS_POSITIVE_INFINITY(CMTime t) {
    return CMTIME_IS_VALID(t) && (t.flags & kCMTimeFlags_PositiveInfinity) != 0;
}

// A timescale of 0 or less gives an invalid time.
CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// Cut to a whole tick of the timescale, toward zero, as the device did: at
// timescale 1, 2.7 s is 2 s. NaN or a bad timescale give an invalid time.
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
// NaN for an invalid time.
double CMTimeGetSeconds(CMTime time);
// -1, 0, 1.
int CMTimeCompare(CMTime a, CMTime b);
CMTime CMTimeAdd(CMTime a, CMTime b);
CMTime CMTimeSubtract(CMTime a, CMTime b);
// The time in another timescale, rounded to the nearest tick.
CMTime CMTimeConvertScale(CMTime time, CMTimeScale timescale);

inline bool operator==(CMTime a, CMTime b) { return CMTimeCompare(a, b) == 0; }
inline std::strong_ordering operator<=>(CMTime a, CMTime b) { return CMTimeCompare(a, b) <=> 0; }

struct CMTimeRange {
    CMTime start = kCMTimeInvalid;
    CMTime duration = kCMTimeInvalid;
};
inline CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) { return {start, duration}; }
CMTime CMTimeRangeGetEnd(CMTimeRange range);
