// Linux counts CLOCK_MONOTONIC in nanoseconds, so a tick is a nanosecond and
// the time base is 1/1.
#include "platform/system/MonotonicClock.h"

#include <ctime>

uint64_t GetAbsoluteTimeTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

AbsoluteTimeBase GetAbsoluteTimeBase()
{
    return AbsoluteTimeBase{1, 1};
}

double GetTimeSinceStartup()
{
    static const uint64_t s_Start = GetAbsoluteTimeTicks();
    const uint64_t elapsed = GetAbsoluteTimeTicks() - s_Start;
    return static_cast<double>(elapsed) * 1e-9;
}
