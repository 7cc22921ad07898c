#include <gtest/gtest.h>

#include "Runtime/Platform/iOS/ShellSettings.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"

namespace
{
// Without loaded settings: the players' defaults, the default sample count
// within 0..4, no script frame rate (30).
TEST(ShellSettings, AnswersBeforeTheSettingsAreLoaded)
{
    struct Case
    {
        int given;
        int samples;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{4, 4}, Case{8, 4}})
        EXPECT_EQ(KovexAntiAliasingSamples(c.given), c.samples) << c.given;
    EXPECT_EQ(KovexDisplayLinkFrameRate(), 30);
    EXPECT_EQ(KovexAppInBackgroundBehavior(), 0);
    EXPECT_EQ(KovexAccelerometerFrequency(), 60);
    EXPECT_TRUE(KovexUseOSAutorotation());
    EXPECT_FALSE(KovexDisableDepthAndStencilBuffers());
    EXPECT_FALSE(KovexIsLinearColorSpace());
    EXPECT_EQ(GetSystemFallbackFontNames(), KovexGetFallbackFontNames());
}

TEST(ShellSettings, IdleTimerRoundTrip)
{
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());
}
}

#include "platform/dispatch/VirtualClock.h"
#include "platform/system/MonotonicClock.h"

namespace
{
// The engine's clock reads the run loop's clock seam: a test steps it.
TEST(ShellClock, TheEnginesClockStepsWithTheVirtualClock)
{
    VirtualClock clock;
    // Past any answer an earlier test's virtual time left ahead of the
    // real clock (the engine's clock never goes back).
    clock.advance(1.0);
    const double start = GetTimeSinceStartup();
    clock.advance(2.5);
    EXPECT_NEAR(GetTimeSinceStartup() - start, 2.5, 1e-6);
    const double later = GetTimeSinceStartup();
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), later) << "nothing moves it but the test";
}
}
