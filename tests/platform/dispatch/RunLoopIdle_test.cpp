// The run loop on the real clock with nothing scheduled: it waits without a
// time-out and a stop from another thread ends the run.
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/NSRunLoop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

TEST(RunLoopIdle, StopFromAnotherThreadEndsAnIdleRun) {
    std::promise<void> loopRunning;
    std::thread stopper([future = loopRunning.get_future()]() mutable {
        future.wait();
        NSRunLoop::mainRunLoop()->stop();
    });
    // Runs inside run(); after it the loop has nothing left and goes idle.
    dispatch_async(dispatch_get_main_queue(), [&] { loopRunning.set_value(); });
    NSRunLoop::mainRunLoop()->run();
    stopper.join();
    SUCCEED();
}
