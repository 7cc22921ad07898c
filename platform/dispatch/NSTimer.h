// NSTimer: a one-shot or repeating timer of the main run loop.
//
// The run loop holds a scheduled timer until it is invalidated, so a caller
// may drop its handle. Invalidating lets go of the action (as the device let
// go of the timer's target); an action that refers back to its owner should
// still capture it weakly. A repeating timer keeps its phase: each due time
// is the previous one plus the interval, and beats the loop was too busy to
// fire are skipped, not fired in a burst.
#pragma once

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/MainLoop.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class NSTimer final : public dispatch_internal::LoopTimer {
public:
    // The target-action shape: the target and its selector in one function.
    using Action = std::function<void()>;
    // The block shape, given the timer that fires.
    using Block = std::function<void(NSTimer&)>;

    // Scheduled on the main run loop in the common modes.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, Action action,
                                                                   bool repeats);
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeIntervalRepeatsBlock(NSTimeInterval interval, bool repeats,
                                                                               Block block);
    // Not scheduled yet: NSRunLoop::addTimerForMode adds it. Its fire date is
    // counted from now all the same.
    static std::shared_ptr<NSTimer> timerWithTimeInterval(NSTimeInterval interval, Action action, bool repeats);
    static std::shared_ptr<NSTimer> timerWithTimeIntervalRepeatsBlock(NSTimeInterval interval, bool repeats,
                                                                      Block block);

    // Runs the action now. A repeating timer keeps its schedule; a one-shot
    // one is invalidated. An invalid timer does nothing.
    void fire();
    void invalidate();
    bool isValid() const { return valid_.load(std::memory_order_acquire); }
    // The next due time on the seam's clock (DispatchClock::now()).
    NSTimeInterval fireDate() const;
    // The interval of a repeating timer; 0 for a one-shot one.
    NSTimeInterval timeInterval() const;

    struct Token;  // keeps construction to the factories
    NSTimer(const Token&, NSTimeInterval interval, bool repeats, Block block);

protected:
    void loopTimerFired() override;

private:
    static std::shared_ptr<NSTimer> make(NSTimeInterval interval, bool repeats, Block block);

    const bool repeats_;
    const std::int64_t period_;
    std::atomic<bool> valid_{true};
    mutable std::mutex blockMutex_;
    std::shared_ptr<const Block> block_;  // released by invalidate
};
