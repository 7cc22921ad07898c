/*
 * Checks how seconds become whole ticks of a timescale, how times of different scales compare, and
 * how sums choose their scale. The tests share no state, so each stands alone.
 */
#include "platform/media/CMTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CMTime, SecondsAreRoundedToTheNearestTickOfTheTimescale) {
    struct Case {
        double seconds;
        CMTimeScale scale;
        CMTimeValue value;
    } cases[] = {{2.7, 1, 3},     {2.0, 1, 2},   {0.999, 1, 1}, {2.4, 1, 2},
                 {1.5, 600, 900}, {-1.5, 1, -2}, {-0.4, 1, 0},  {0.04, 25, 1}};
    // A plain cast to an integer would fail here: 2.7 at scale 1 would give 2 instead of 3, and
    // -1.5 would give -1 instead of -2.
    for (const Case& c : cases) {
        const CMTime t = CMTimeMakeWithSeconds(c.seconds, c.scale);
        EXPECT_TRUE(CMTIME_IS_VALID(t)) << c.seconds;
        EXPECT_EQ(t.value, c.value) << c.seconds;
        EXPECT_EQ(t.timescale, c.scale);
    }
    EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMakeWithSeconds(NAN, 600)));
    EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMakeWithSeconds(1, 0)));
    EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMake(1, -5)));
}

TEST(CMTime, ComparesExactlyAcrossTimescales) {
    EXPECT_EQ(CMTimeMake(1, 25), CMTimeMake(512, 12800));
    // Cross-multiplied, 3 x 333334 = 1000002 is just above 1000000 and 3 x 333333 = 999999 just
    // below, so a comparison that rounds to a few digits would call these equal.
    EXPECT_LT(CMTimeMake(1, 3), CMTimeMake(333334, 1000000));
    EXPECT_GT(CMTimeMake(1, 3), CMTimeMake(333333, 1000000));
    // Invalid is below every valid time; infinity above.
    EXPECT_LT(kCMTimeInvalid, CMTimeMake(-100, 1));
    EXPECT_EQ(CMTimeCompare(kCMTimeInvalid, kCMTimeInvalid), 0);
    EXPECT_GT(kCMTimePositiveInfinity, CMTimeMake(INT64_MAX, 1));
    EXPECT_EQ(kCMTimeZero, CMTimeMake(0, 600));
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
}

TEST(CMTime, SumsKeepTheTimescaleOrFallBackToNanoseconds) {
    EXPECT_EQ(CMTimeAdd(CMTimeMake(1, 25), CMTimeMake(2, 25)), CMTimeMake(3, 25));
    // Thirds and halves have different scales, so the sum is in nanoseconds: about 333333333 +
    // 500000000 = 833333333, within 1e-9 of 5/6.
    EXPECT_EQ(CMTimeAdd(CMTimeMake(1, 3), CMTimeMake(1, 2)).timescale, 1000000000);
    EXPECT_NEAR(CMTimeGetSeconds(CMTimeAdd(CMTimeMake(1, 3), CMTimeMake(1, 2))), 5.0 / 6, 1e-9);
    EXPECT_EQ(CMTimeSubtract(CMTimeMake(5, 1), CMTimeMake(2, 1)), CMTimeMake(3, 1));
    EXPECT_FALSE(CMTIME_IS_VALID(CMTimeAdd(kCMTimeInvalid, kCMTimeZero)));
    EXPECT_EQ(CMTimeRangeGetEnd(CMTimeRangeMake(CMTimeMake(2, 1), CMTimeMake(4, 1))), CMTimeMake(6, 1));
    EXPECT_EQ(CMTimeConvertScale(CMTimeMake(1, 3), 600), CMTimeMake(200, 600));
}

}  // namespace
