// The platform's monotonic clock: absolute ticks with their time base, and
// the seconds since the clock was first asked.
#pragma once

#include <cstdint>

// Ticks of the monotonic clock; never goes backwards.
uint64_t GetAbsoluteTimeTicks();

// Ticks × numerator ÷ denominator gives nanoseconds.
struct AbsoluteTimeBase
{
    uint32_t numerator;
    uint32_t denominator;
};
AbsoluteTimeBase GetAbsoluteTimeBase();

// Seconds since the first call, monotonic.
double GetTimeSinceStartup();
