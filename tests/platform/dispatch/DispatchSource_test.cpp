// The verification-code countdown's shape: a timer source on a global queue,
// firing at once and then every second, its handler counting down and sending
// each title to the main queue.
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/system/ThreadName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Holds the countdown's state and the titles it sent. The handler and the main queue blocks
// capture this, so the object must stay in place and outlive them.
struct Countdown {
    explicit Countdown(const VirtualClock& clock) : clock(clock), start(clock.now()) {}

    void begin() {
        // Everything the handler reads is set before dispatch_resume, as the first tick is due at
        // once and runs on another thread.
        timeOut = 90;
        source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0,
                                        dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0));
        dispatch_source_set_timer(source, dispatch_walltime(nullptr, 0), 1 * NSEC_PER_SEC, 0);
        dispatch_source_set_event_handler(source, [this] { tick(); });
        dispatch_resume(source);
    }

    // Runs on the source's queue; titles go to the main queue.
    void tick() {
        handlerThread = GetCurrentThreadName();
        std::string title;
        // Starting from 90, the ticks at 0 to 89 seconds send 90 down to 1. The tick at 90 seconds
        // finds 0, cancels the source and sends the closing title, 91 titles in all.
        if (timeOut <= 0) {
            dispatch_source_cancel(source);
            title = "获取验证码";
        } else {
            title = std::to_string(timeOut) + "秒";
            --timeOut;
        }
        // The title is captured by value because the handler's local is gone by the time the block
        // runs. Only the main thread touches the two vectors, so they need no lock.
        dispatch_async(dispatch_get_main_queue(), [this, title] {
            titles.push_back(title);
            at.push_back(clock.now() - start);
        });
    }

    const VirtualClock& clock;
    const NSTimeInterval start;
    int timeOut = 0;
    dispatch_source_t source;
    std::string handlerThread;
    std::vector<std::string> titles;  // main thread only
    std::vector<double> at;
};

TEST(DispatchSource, ATimerOnAGlobalQueueCountsNinetySecondsDown) {
    VirtualClock clock;
    Countdown countdown(clock);
    countdown.begin();

    // Both ends count: the ticks at 0 and at 89 seconds fall within this advance, which makes 90
    // titles.
    clock.advance(89.0);
    ASSERT_EQ(countdown.titles.size(), 90u);
    EXPECT_EQ(countdown.titles.front(), "90秒");
    EXPECT_EQ(countdown.titles.back(), "1秒");
    for (size_t i = 0; i < countdown.at.size(); ++i)
        EXPECT_NEAR(countdown.at[i], static_cast<double>(i), 1e-9) << "tick " << i;
    EXPECT_EQ(countdown.handlerThread.rfind("velora.pool.", 0), 0u) << countdown.handlerThread;

    clock.advance(1.0);
    EXPECT_EQ(countdown.titles.back(), "获取验证码");
    clock.advance(10.0);
    EXPECT_EQ(countdown.titles.size(), 91u) << "the cancelled source fires no more";
}

TEST(DispatchSource, CancellingMidwayStopsTheTitles) {
    VirtualClock clock;
    Countdown countdown(clock);
    countdown.begin();
    clock.advance(10.0);
    // The ticks at 0 to 10 seconds have sent 11 titles, the last one 90 - 10 = 80. Later advances
    // must leave both the count and the last title as they are.
    dispatch_source_cancel(countdown.source);  // the screen goes away
    clock.advance(10.0);
    EXPECT_EQ(countdown.titles.size(), 11u);
    EXPECT_EQ(countdown.titles.back(), "80秒");
}

TEST(DispatchSource, OnTheMainQueueASourceStartsOnlyWhenResumed) {
    VirtualClock clock;
    int fired = 0;
    dispatch_source_t source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    // An interval of DISPATCH_TIME_FOREVER leaves no second firing. The start lies 2 seconds
    // ahead, so the 5 seconds that pass while the source is suspended carry the clock beyond it.
    dispatch_source_set_timer(source, dispatch_time(DISPATCH_TIME_NOW, 2 * NSEC_PER_SEC), DISPATCH_TIME_FOREVER, 0);
    dispatch_source_set_event_handler(source, [&] { ++fired; });
    clock.advance(5.0);
    EXPECT_EQ(fired, 0) << "still suspended";

    dispatch_resume(source);
    clock.advance(5.0);
    EXPECT_EQ(fired, 1) << "a one-shot timer: start in the past fires once, at once";

    testing::internal::CaptureStderr();
    // The first resume used up the suspension a source is created with, so this one has nothing to
    // undo and is reported. A source without a queue is refused with null.
    dispatch_resume(source);
    EXPECT_EQ(dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, nullptr), nullptr);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("not suspended"), std::string::npos);
}

}  // namespace
