/*
 * Builds timers as entries of the main loop and runs their blocks when the loop finds them due.
 * Every factory ends in make(), which fixes the first due time at creation; the scheduled variants
 * then add the timer to the loop. Firing and invalidating may come from different threads, so they
 * meet on blockMutex_, which ties the valid flag to the block's presence.
 */
#include "platform/dispatch/NSTimer.h"

#include "platform/dispatch/NSRunLoop.h"

#include <cmath>

using dispatch_internal::MainLoop;

// Only declared in the header, so other code cannot create one, though the constructor is public
// for make_shared.
struct NSTimer::Token {};

namespace {

// The device took intervals of zero or less (and so NaN) as 0.1 ms.
std::int64_t timerInterval(NSTimeInterval seconds) {
    const std::int64_t minimum = 100000;
    // Written as a negation because comparisons with NaN are false, which sends NaN here too. A
    // tiny positive value is raised below: 0.00005 s is 50000 ns and becomes 100000.
    if (!(seconds > 0)) return minimum;
    const std::int64_t nanoseconds = DispatchClock::toNanoseconds(seconds);
    return nanoseconds < minimum ? minimum : nanoseconds;
}

}  // namespace

NSTimer::NSTimer(const Token&, NSTimeInterval interval, bool repeats, Block block)
    : LoopTimer(DispatchClock::nowNanoseconds() + timerInterval(interval), repeats ? timerInterval(interval) : 0),
      repeats_(repeats), period_(timerInterval(interval)), block_(std::make_shared<const Block>(std::move(block))) {}

std::shared_ptr<NSTimer> NSTimer::make(NSTimeInterval interval, bool repeats, Block block) {
    return std::make_shared<NSTimer>(Token{}, interval, repeats, std::move(block));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, Action action, bool repeats) {
    auto timer = timerWithTimeInterval(interval, std::move(action), repeats);
    NSRunLoop::mainRunLoop()->addTimerForMode(timer, NSRunLoopCommonModes);
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(NSTimeInterval interval, bool repeats,
                                                                             Block block) {
    auto timer = timerWithTimeIntervalRepeatsBlock(interval, repeats, std::move(block));
    NSRunLoop::mainRunLoop()->addTimerForMode(timer, NSRunLoopCommonModes);
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, Action action, bool repeats) {
    return make(interval, repeats, [action = std::move(action)](NSTimer&) {
        if (action) action();
    });
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeIntervalRepeatsBlock(NSTimeInterval interval, bool repeats,
                                                                    Block block) {
    return make(interval, repeats, std::move(block));
}

void NSTimer::fire() {
    std::shared_ptr<const Block> block;
    {
        // Checking and copying under one lock means a concurrent invalidate() cannot empty block_
        // between them. The block itself runs unlocked, since it may call invalidate(), which
        // takes this mutex.
        std::lock_guard lock(blockMutex_);
        if (!isValid()) return;
        block = block_;  // stays alive even if the block invalidates us
    }
    if (*block) (*block)(*this);
    // If the block has already invalidated the timer, this second call returns early.
    if (!repeats_) invalidate();
}

void NSTimer::loopTimerFired() { fire(); }

void NSTimer::invalidate() {
    std::shared_ptr<const Block> released;  // dies outside the lock
    {
        std::lock_guard lock(blockMutex_);
        // Only the first caller gets true from the exchange, so the block is released and the
        // timer unscheduled once.
        if (!valid_.exchange(false, std::memory_order_acq_rel)) return;
        released = std::move(block_);
    }
    MainLoop::shared().unschedule(*this);
}

NSTimeInterval NSTimer::fireDate() const { return DispatchClock::toSeconds(MainLoop::shared().dueOf(*this)); }

NSTimeInterval NSTimer::timeInterval() const { return repeats_ ? DispatchClock::toSeconds(period_) : 0.0; }
