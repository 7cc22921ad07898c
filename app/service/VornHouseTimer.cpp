/*
 * Wraps a plain callback in a scheduled timer and lets the holder of a timer fire it ahead of
 * time.
 */
#include "app/service/VornHouseTimer.h"

namespace VornHouseTimer {

std::shared_ptr<NSTimer> vornHouse_scheduledTimerWithTimeIntervalBlockRepeats(NSTimeInterval interval,
                                                                              std::function<void()> block,
                                                                              bool repeats) {
    // The callback moves into the wrapper and lives with it. An empty std::function throws when
    // called, hence the test at each firing.
    return NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(interval, repeats, [block = std::move(block)](NSTimer&) {
        if (block) block();
    });
}

void blockHandle(const std::shared_ptr<NSTimer>& timer) {
    if (timer) timer->fire();
}

}  // namespace VornHouseTimer
