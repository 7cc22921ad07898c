// The block timer of the application (category `VornHouse` of NSTimer): a
// timer of the main run loop that runs a block.
#pragma once

#include "platform/dispatch/NSTimer.h"

#include <functional>
#include <memory>

namespace VornHouseTimer {

std::shared_ptr<NSTimer> vornHouse_scheduledTimerWithTimeIntervalBlockRepeats(NSTimeInterval interval,
                                                                              std::function<void()> block,
                                                                              bool repeats);
// The timer's action: runs its block now (a one-shot timer is then done).
void blockHandle(const std::shared_ptr<NSTimer>& timer);

}  // namespace VornHouseTimer
