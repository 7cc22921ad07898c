/*
 * Checks that a DateTime keeps a count of seconds as a 16-bit high and a 32-bit low part, that
 * GetSeconds joins them again, and that the record has a fixed eight-byte layout.
 */
#include "Runtime/Core/Paths/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The value 0x123456789A splits into 0x12 and 0x3456789A. The record holds 48 bits, so
// 0x1000000000005 loses its top bit and comes back as 5.
TEST(DateTime, SplitsTheSecondsIntoHighAndLowParts)
{
    struct Case
    {
        uint64_t seconds;
        uint16_t high;
        uint32_t low;
        uint64_t kept;
    };
    const Case cases[] = {
        {0x123456789AULL, 0x12, 0x3456789A, 0x123456789AULL},
        {0, 0, 0, 0},
        {1700000000, 0, 1700000000u, 1700000000},
        {0xFFFFFFFFFFFFULL, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFFULL},
        // Bits above 47 do not fit the record.
        {0x1000000000005ULL, 0, 5, 5},
    };
    for (const Case& c : cases)
    {
        DateTime time = DateTimeFromSeconds(c.seconds);
        EXPECT_EQ(time.highSeconds, c.high);
        EXPECT_EQ(time.lowSeconds, c.low);
        EXPECT_EQ(time.fraction, 0);
        EXPECT_EQ(time.GetSeconds(), c.kept);
    }
}

TEST(DateTime, DefaultIsAllZeroInItsEightByteLayout)
{
    DateTime time;
    unsigned char bytes[8];
    // Compares raw bytes rather than fields, so the fraction is covered as well.
    std::memcpy(bytes, &time, 8);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0);

    // high seconds, fraction, low seconds, in that order.
    time = DateTimeFromSeconds(0x0001000000002ULL);
    EXPECT_EQ(offsetof(DateTime, highSeconds), 0u);
    EXPECT_EQ(offsetof(DateTime, fraction), 2u);
    EXPECT_EQ(offsetof(DateTime, lowSeconds), 4u);
    EXPECT_EQ(time, DateTimeFromSeconds(0x0001000000002ULL));
    EXPECT_FALSE(time == DateTime());
}
}
