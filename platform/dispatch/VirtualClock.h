// The test side of the clock seam. While a VirtualClock lives, time stands
// still until advance() moves it:
//
//     VirtualClock clock;                       // installed
//     auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, tick, true);
//     clock.advance(90);                        // 90 ticks, in milliseconds
//
// advance() runs the main run loop through every due time up to the end,
// firing timers, performs and dispatch_after blocks in due order (time,
// then the order they were scheduled in). After each step it lets the work
// that step sent to background queues finish, and runs what they sent back
// to the main queue, so the sequence is the same on every run. It never
// sleeps. Background work that is still busy after 10 s of real time is
// reported and left running.
//
// Rules: create it on the main thread, before the timers under test, and one
// at a time. Its end lets background work finish, drops whatever is still
// scheduled on the main run loop or queued on the main queue (so nothing
// leaks into the next test) and puts the real clock back.
#pragma once

#include "platform/dispatch/DispatchClock.h"

class VirtualClock {
public:
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void advance(NSTimeInterval seconds);
    // Runs what is due now and waits for the background queues, without
    // moving time.
    void settle();
    NSTimeInterval now() const { return DispatchClock::now(); }

private:
    bool installed_ = false;
};
