/*
 * Does arithmetic on rational times with 128-bit intermediates, so that a 64-bit value times a
 * 32-bit timescale cannot overflow. Invalid and infinite times are sorted out before any division
 * or product, and results are built by CMTimeMake, which refuses a timescale below 1.
 */
#include "platform/media/CMTime.h"

#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

// Sums beyond the 64-bit range stick at its ends instead of wrapping.
CMTime fromNanoseconds(Wide nanoseconds) {
    const Wide limit = std::numeric_limits<CMTimeValue>::max();
    if (nanoseconds > limit) nanoseconds = limit;
    if (nanoseconds < -limit) nanoseconds = -limit;
    return CMTimeMake(static_cast<CMTimeValue>(nanoseconds), 1000000000);
}

// Common timescale of two times for sums: the larger one keeps precision
// when one divides the other (the usual case); otherwise nanoseconds.
Wide inScale(CMTime t, Wide scale) { return static_cast<Wide>(t.value) * scale / t.timescale; }

}  // namespace

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) {
    if (timescale <= 0) return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0) return kCMTimeInvalid;
    if (std::isinf(seconds)) return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeInvalid;
    // To the nearest tick, as the device does: 2.7 s at timescale 1 is 3 s.
    const double ticks = std::round(seconds * preferredTimescale);
    // As a double the limit rounds up to 2^63, which no longer fits the value type, so a tick
    // count equal to it is refused too.
    const double limit = static_cast<double>(std::numeric_limits<CMTimeValue>::max());
    if (std::fabs(ticks) >= limit) return kCMTimeInvalid;
    return CMTimeMake(static_cast<CMTimeValue>(ticks), preferredTimescale);
}

double CMTimeGetSeconds(CMTime time) {
    if (!CMTIME_IS_VALID(time)) return std::nan("");
    if (CMTIME_IS_POSITIVE_INFINITY(time)) return INFINITY;
    return static_cast<double>(time.value) / time.timescale;
}

// Orders invalid below finite below infinite. Finite times are cross-multiplied, which avoids
// rounding: 1/3 against 333/1000 compares 1000 with 999 and gives 1.
int CMTimeCompare(CMTime a, CMTime b) {
    const bool va = CMTIME_IS_VALID(a), vb = CMTIME_IS_VALID(b);
    if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
    const bool ia = CMTIME_IS_POSITIVE_INFINITY(a), ib = CMTIME_IS_POSITIVE_INFINITY(b);
    if (ia || ib) return ia == ib ? 0 : (ia ? 1 : -1);
    const Wide left = static_cast<Wide>(a.value) * b.timescale;
    const Wide right = static_cast<Wide>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Equal timescales are added exactly and keep their scale. Otherwise both go to nanoseconds, cut
// toward zero, and so does the result: 1/2 + 1/4 is 750000000 at timescale 1000000000, and 1/3
// enters as 333333333.
CMTime CMTimeAdd(CMTime a, CMTime b) {
    if (!CMTIME_IS_VALID(a) || !CMTIME_IS_VALID(b)) return kCMTimeInvalid;
    if (CMTIME_IS_POSITIVE_INFINITY(a) || CMTIME_IS_POSITIVE_INFINITY(b)) return kCMTimePositiveInfinity;
    if (a.timescale == b.timescale) return CMTimeMake(a.value + b.value, a.timescale);
    return fromNanoseconds(inScale(a, 1000000000) + inScale(b, 1000000000));
}

CMTime CMTimeSubtract(CMTime a, CMTime b) {
    if (!CMTIME_IS_VALID(b)) return kCMTimeInvalid;
    // b is a copy, so the caller's time is untouched; an invalid a is caught by CMTimeAdd.
    b.value = -b.value;
    return CMTimeAdd(a, b);
}

CMTime CMTimeConvertScale(CMTime time, CMTimeScale timescale) {
    if (!CMTIME_IS_VALID(time) || timescale <= 0) return kCMTimeInvalid;
    if (CMTIME_IS_POSITIVE_INFINITY(time)) return time;
    const Wide scaled = static_cast<Wide>(time.value) * timescale;
    const Wide half = time.timescale / 2;
    // Integer division cuts toward zero, so half the divisor is added away from zero first. 2/3 at
    // timescale 1000 is (2000 + 1) / 3 = 667, and -2/3 gives -667.
    const Wide rounded = (scaled >= 0 ? scaled + half : scaled - half) / time.timescale;
    return CMTimeMake(static_cast<CMTimeValue>(rounded), timescale);
}

CMTime CMTimeRangeGetEnd(CMTimeRange range) { return CMTimeAdd(range.start, range.duration); }
