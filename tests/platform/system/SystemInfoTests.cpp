/*
 * Checks that the processor and memory queries repeat their answers, and that ticks and startup
 * seconds do not decrease between readings. The last test installs a time source stepped by hand
 * through a file-level variable, so it can move time without sleeping. The installed source
 * outlives the call that sets it, so that test removes it before ending.
 */
#include "platform/system/MonotonicClock.h"
#include "platform/system/SystemInfo.h"

#include <gtest/gtest.h>

#include <thread>

TEST(SystemInfo, ProcessorCountIsPositiveAndStable) {
    const int count = systeminfo::GetProcessorCount();
    EXPECT_GE(count, 1);
    EXPECT_EQ(count, systeminfo::GetProcessorCount());
}

TEST(MonotonicClock, NeverGoesBackwards) {
    const AbsoluteTimeBase base = GetAbsoluteTimeBase();
    EXPECT_NE(0u, base.denominator);
    uint64_t previous = GetAbsoluteTimeTicks();
    double previousSeconds = GetTimeSinceStartup();
    EXPECT_GE(previousSeconds, 0.0);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t now = GetAbsoluteTimeTicks();
        const double seconds = GetTimeSinceStartup();
        EXPECT_GE(now, previous);
        EXPECT_GE(seconds, previousSeconds);
        previous = now;
        previousSeconds = seconds;
    }
}

TEST(SystemInfo, ProcessorAndMemoryAnswers) {
    EXPECT_EQ(systeminfo::GetJobProcessorCount(), systeminfo::GetProcessorCount());
    EXPECT_STREQ(systeminfo::GetProcessorType(), "x86_64");
    EXPECT_EQ(systeminfo::GetProcessorFrequency(), 0);
    const int32_t memory = systeminfo::GetPhysicalMemoryMB();
    EXPECT_GT(memory, 0);
    EXPECT_EQ(memory, systeminfo::GetPhysicalMemoryMB());
}

namespace {
uint64_t s_SourceNanoseconds = 0;
uint64_t SteppedSource() { return s_SourceNanoseconds; }
}

// A source installed over the system clock moves the engine's clock exactly
// as far as the source moves, and one that starts behind an earlier answer
// never makes the clock go back.
TEST(MonotonicClock, StartupSecondsFollowAnInstalledSource) {
    const double before = GetTimeSinceStartup();
    const uint64_t start = GetAbsoluteTimeTicks();
    // Set before the source is installed, so the switch continues from the last tick reading
    // instead of jumping to zero.
    s_SourceNanoseconds = start;
    SetAbsoluteTimeSource(&SteppedSource);
    const double atInstall = GetTimeSinceStartup();
    EXPECT_GE(atInstall, before);
    s_SourceNanoseconds = start + 2500000000ull;
    const double later = GetTimeSinceStartup();
    EXPECT_NEAR(later - atInstall, 2.5, 0.01);
    // This is 3.5 seconds behind the previous step, so the clock has to hold its last answer
    // exactly.
    s_SourceNanoseconds = start - 1000000000ull;  // behind what was answered
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), later);
    // Null brings back the system clock, which may still be behind the 2.5 seconds stepped above,
    // so the hold must survive the switch too.
    SetAbsoluteTimeSource(nullptr);
    EXPECT_GE(GetTimeSinceStartup(), later);
}
