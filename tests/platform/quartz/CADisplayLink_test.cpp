/*
 * Runs display links against a virtual clock and counts the calls their targets get, so no test
 * waits for real time. A link is made with a target, added to the main run loop and then driven
 * only by advancing the clock. The tests cover the call rate, pausing from outside and from within
 * the target, and adding, removing and invalidating.
 */
#include "platform/quartz/CADisplayLink.h"

#include "platform/dispatch/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Rate {
    int frameInterval;
    int callsPerSecond;
};

class DisplayLinkRates : public ::testing::TestWithParam<Rate> {};

TEST_P(DisplayLinkRates, CallsTheTargetAtTheIntervalsRate) {
    VirtualClock clock;
    std::vector<double> stamps;
    auto link = CADisplayLink::displayLinkWithTarget([&](CADisplayLink& l) { stamps.push_back(l.timestamp()); });
    link->setFrameInterval(GetParam().frameInterval);
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
    clock.advance(2.0);
    // Over two seconds an interval of 3 gives about 2 * 20 = 40 calls; one call more or less is
    // allowed for a refresh that falls on either end.
    EXPECT_NEAR(static_cast<int>(stamps.size()), 2 * GetParam().callsPerSecond, 1);
    // The gap is worked out from the interval the link reports, not from the parameter: for the
    // parameter 0 the link must answer 1, or the expected gap would be 0.
    for (std::size_t i = 1; i < stamps.size(); ++i)
        EXPECT_NEAR(stamps[i] - stamps[i - 1], link->frameInterval() / 60.0, 1e-6);
    // Every call falls on a refresh of the screen.
    for (double t : stamps) EXPECT_NEAR(std::fmod(t * 60.0 + 0.5, 1.0), 0.5, 1e-4);
    link->invalidate();
}

// The shell's rates: 60 / target frame rate, truncated, at least 1.
INSTANTIATE_TEST_SUITE_P(Intervals, DisplayLinkRates,
                         ::testing::Values(Rate{1, 60}, Rate{2, 30}, Rate{3, 20}, Rate{0, 60}));

TEST(CADisplayLink, PausedLinksSkipRefreshesAndResumeOnTheNextOne) {
    VirtualClock clock;
    int calls = 0;
    auto link = CADisplayLink::displayLinkWithTarget([&](CADisplayLink&) { ++calls; });
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
    clock.advance(0.5);
    const int beforePause = calls;
    EXPECT_NEAR(beforePause, 30, 1);
    link->setPaused(true);
    EXPECT_TRUE(link->isPaused());
    clock.advance(1.0);
    EXPECT_EQ(calls, beforePause);  // nothing while paused, nothing queued either
    link->setPaused(false);
    // One refresh period brings exactly one call, so the 60 or so refreshes missed during the
    // pause are not made up.
    clock.advance(1.0 / 60);
    EXPECT_EQ(calls, beforePause + 1);
    link->invalidate();
    clock.advance(1.0);
    EXPECT_EQ(calls, beforePause + 1);
}

TEST(CADisplayLink, TargetThatPausesAroundItsWorkGetsEveryRefresh) {
    // The shell's tick: pause, work, resume.
    VirtualClock clock;
    int calls = 0;
    auto link = CADisplayLink::displayLinkWithTarget([&](CADisplayLink& l) {
        // Pausing and resuming inside the call must not cost the next refresh; if it did, the
        // count would fall well short of 60.
        l.setPaused(true);
        ++calls;
        l.setPaused(false);
    });
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
    clock.advance(1.0);
    EXPECT_NEAR(calls, 60, 1);
    link->invalidate();
}

TEST(CADisplayLink, NotAddedOrRemovedFromTheRunLoopItIsNeverCalled) {
    VirtualClock clock;
    int calls = 0;
    auto link = CADisplayLink::displayLinkWithTarget([&](CADisplayLink&) { ++calls; });
    clock.advance(0.5);
    EXPECT_EQ(calls, 0);
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
    clock.advance(0.1);
    EXPECT_GT(calls, 0);
    const int added = calls;
    link->removeFromRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
    clock.advance(0.5);
    EXPECT_EQ(calls, added);
    link->invalidate();
}

}  // namespace
