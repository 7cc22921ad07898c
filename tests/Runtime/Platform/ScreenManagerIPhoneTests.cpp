#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellSettings.h"

namespace
{
struct ScreenTest : ::testing::Test
{
    void SetUp() override
    {
        screen.reset(static_cast<ScreenManagerIPhone*>(CreateScreenManagerIPhone()));
        SetScreenManager(screen.get());
    }
    void TearDown() override { SetScreenManager(nullptr); }
    ScreenStateIPhone& state = GetScreenStateIPhone();
    std::unique_ptr<ScreenManagerIPhone> screen;
};

TEST_F(ScreenTest, ARequestedResolutionTakesTheAspectOfItsOrientation)
{
    struct Case
    {
        int requested; // orientation asked for before the resolution
        int current;   // what the interface shows
        int width, height;
        int storedWidth, storedHeight;
    };
    const Case cases[] = {
        {1, 1, 1024, 768, 768, 1024}, // portrait request
        {5, 4, 1024, 768, 1024, 768}, // auto-rotation, showing landscape
        {5, 2, 1024, 768, 768, 1024}, // auto-rotation, showing portrait
        {3, 1, 768, 1024, 1024, 768}, // landscape request
        {0, 0, 1024, 768, 1024, 768}, // nothing known: kept
        {1, 1, 0, 768, 0, 768},       // not a full request: kept
    };
    for (const Case& c : cases)
    {
        state = ScreenStateIPhone();
        state.currentOrientation = c.current;
        if (c.requested != 0)
            screen->RequestOrientation(c.requested);
        screen->RequestResolution(c.width, c.height, -1, -1);
        EXPECT_EQ(state.requestedWidth, c.storedWidth) << c.requested << " " << c.current;
        EXPECT_EQ(state.requestedHeight, c.storedHeight) << c.requested << " " << c.current;
    }
}

TEST_F(ScreenTest, SurfaceReportsSetTheOrientationAndTheSizeScriptsSee)
{
    struct Case
    {
        int requestWidth, requestHeight;
        int requestedOrientation;
        int width, height, orientation;
        int current, screenWidth, screenHeight, requestAfter;
    };
    const Case cases[] = {
        {0, 0, 1, 1334, 750, 1, 3, 1334, 750, 3},    // really landscape
        {0, 0, 1, 750, 1334, 4, 1, 750, 1334, 1},    // really portrait
        {0, 0, 1, 800, 800, 4, 4, 800, 800, 4},      // square: as reported
        {960, 540, 3, 750, 1334, 1, 1, 540, 960, 1}, // the request follows the interface
        {0, 0, 5, 750, 1334, 2, 2, 750, 1334, 5},    // auto-rotation stays requested
    };
    for (const Case& c : cases)
    {
        state = ScreenStateIPhone();
        screen->RequestOrientation(c.requestedOrientation);
        screen->RequestResolution(c.requestWidth, c.requestHeight, -1, -1);
        EXPECT_EQ(KovexUpdateSurfaceSize(c.width, c.height, c.orientation), c.current);
        EXPECT_EQ(screen->GetScreenOrientation(), c.current);
        EXPECT_EQ(screen->GetWidth(), c.screenWidth);
        EXPECT_EQ(screen->GetHeight(), c.screenHeight);
        EXPECT_EQ(state.requestedOrientation, c.requestAfter);
        EXPECT_EQ(KovexRequestedScreenOrientation(), c.current);
        EXPECT_EQ(KovexShouldAutorotate(), c.requestAfter == 5);
        int width = 0, height = 0;
        KovexRequestedRenderingSize(&width, &height);
        EXPECT_EQ(width, c.screenWidth);
        EXPECT_EQ(height, c.screenHeight);
        EXPECT_EQ(state.surfaceWidth, c.width);
    }
    // An unknown orientation changes nothing but the surface.
    const ScreenStateIPhone before = state;
    EXPECT_EQ(KovexUpdateSurfaceSize(10, 20, 0), 0);
    EXPECT_EQ(state.screenWidth, before.screenWidth);
    EXPECT_EQ(state.requestedOrientation, before.requestedOrientation);
    EXPECT_EQ(state.surfaceWidth, 10);
}

TEST_F(ScreenTest, SleepTimeoutAllowedOrientationsAndRefusedTurns)
{
    screen->SetSleepTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_EQ(screen->GetSleepTimeout(), -1);
    screen->SetSleepTimeout(-2);
    EXPECT_TRUE(IsIdleTimerEnabled());
    EXPECT_EQ(screen->GetSleepTimeout(), 15);

    screen->SetAllowedOrientation(ScreenManager::kAllowPortrait, true);
    screen->SetAllowedOrientation(ScreenManager::kAllowLandscapeRight, true);
    const bool expected[] = {true, false, false, true};
    for (int orientation = 1; orientation <= 4; ++orientation)
        EXPECT_EQ(KovexIsOrientationEnabled(orientation), expected[orientation - 1]) << orientation;
    EXPECT_FALSE(KovexIsOrientationEnabled(5));

    state.currentOrientation = 1;
    testing::internal::CaptureStdout();
    screen->SetScreenOrientation(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen->GetScreenOrientation(), 1);
    EXPECT_EQ(screen->GetCurrentResolution().refreshRate, 60);
}
}
