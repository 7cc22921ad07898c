#include "platform/system/MonotonicClock.h"
#include "platform/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <thread>

TEST(SystemInfo, ProcessorCountIsPositiveAndStable)
{
    const int count = systeminfo::GetProcessorCount();
    EXPECT_GE(count, 1);
    EXPECT_EQ(count, systeminfo::GetProcessorCount());
}

TEST(MonotonicClock, NeverGoesBackwards)
{
    const AbsoluteTimeBase base = GetAbsoluteTimeBase();
    EXPECT_NE(0u, base.denominator);
    uint64_t previous = GetAbsoluteTimeTicks();
    double previousSeconds = GetTimeSinceStartup();
    EXPECT_GE(previousSeconds, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = GetAbsoluteTimeTicks();
        const double seconds = GetTimeSinceStartup();
        EXPECT_GE(now, previous);
        EXPECT_GE(seconds, previousSeconds);
        previous = now;
        previousSeconds = seconds;
    }
}
