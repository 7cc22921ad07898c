/*
 * Hands run-loop calls to the one shared MainLoop, so this object holds no state of its own and
 * timers, runs and stops all meet there.
 */
#include "platform/dispatch/NSRunLoop.h"

#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/NSTimer.h"

using dispatch_internal::MainLoop;

NSRunLoop* NSRunLoop::mainRunLoop() {
    static NSRunLoop loop;
    return &loop;
}

NSRunLoop* NSRunLoop::currentRunLoop() { return dispatch_internal::isMainThread() ? mainRunLoop() : nullptr; }

void NSRunLoop::addTimerForMode(const std::shared_ptr<NSTimer>& timer, NSRunLoopMode /*mode*/) {
    if (!timer) return dispatch_internal::reportMisuse("addTimerForMode with no timer");
    // An invalidated timer is passed over silently: its block is gone and fire() would return at
    // once, so the loop has no reason to hold it.
    if (timer->isValid()) MainLoop::shared().schedule(timer);
}

void NSRunLoop::run() { MainLoop::shared().runUntil(dispatch_internal::kNever); }

void NSRunLoop::runUntilDate(NSTimeInterval date) { MainLoop::shared().runUntil(DispatchClock::toNanoseconds(date)); }

void NSRunLoop::runOnce() { MainLoop::shared().runOnce(); }

void NSRunLoop::stop() { MainLoop::shared().stop(); }

void NSRunLoop::wakeUp() { MainLoop::shared().wake(); }
