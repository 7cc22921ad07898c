// NSRunLoop: the main thread's run loop. Its sources are the timers
// (NSTimer, delayed performs, dispatch_after, dispatch timer sources) and
// the main dispatch queue; the machinery is MainLoop.h.
//
// Only the main thread has a run loop here; the application's other threads
// are dispatch queues. Modes are accepted and all treated as the common
// modes, so a timer also fires while a list scrolls.
#pragma once

#include "platform/dispatch/DispatchClock.h"

#include <memory>
#include <string_view>

class NSTimer;

using NSRunLoopMode = std::string_view;
inline constexpr NSRunLoopMode NSDefaultRunLoopMode = "NSDefaultRunLoopMode";
inline constexpr NSRunLoopMode NSRunLoopCommonModes = "NSRunLoopCommonModes";

class NSRunLoop {
public:
    static NSRunLoop* mainRunLoop();
    // The main run loop on the main thread; nullptr on any other thread.
    static NSRunLoop* currentRunLoop();

    // Schedules a valid timer at its fire date; any thread.
    void addTimerForMode(const std::shared_ptr<NSTimer>& timer, NSRunLoopMode mode);

    // These run the loop and must be called on the main thread.
    // Until stop().
    void run();
    // Until the seam's clock reads date (see DispatchClock::now()) or stop().
    void runUntilDate(NSTimeInterval date);
    // One pass: the timers due now, then the queued main-queue work.
    void runOnce();

    // Any thread.
    void stop();
    void wakeUp();

private:
    NSRunLoop() = default;
};
