// The run loop on the real clock with nothing scheduled: it waits without a
// time-out and a stop from another thread ends the run, within a bound.
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/NSRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

TEST(RunLoopIdle, StopFromAnotherThreadEndsAnIdleRun) {
    std::promise<void> loopRunning;
    std::atomic<bool> stopAsked{false};
    std::thread stopper([future = loopRunning.get_future(), &stopAsked]() mutable {
        future.wait();
        stopAsked = true;
        NSRunLoop::mainRunLoop()->stop();
    });
    // A run that the stop never ends would hold the suite: the watchdog ends
    // the program with a failure instead.
    std::promise<void> runEnded;
    std::thread watchdog([ended = runEnded.get_future()] {
        if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "the idle run did not end within 60 s of a stop from another thread\n");
            std::_Exit(1);
        }
    });
    // Runs inside run(); after it the loop has nothing left and goes idle.
    dispatch_async(dispatch_get_main_queue(), [&] { loopRunning.set_value(); });
    NSRunLoop::mainRunLoop()->run();
    EXPECT_TRUE(stopAsked) << "an idle run waits for its stop; it does not end by itself";
    runEnded.set_value();
    watchdog.join();
    stopper.join();
}
