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
