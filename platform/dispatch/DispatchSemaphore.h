// Counting semaphores.
#pragma once

#include "platform/dispatch/DispatchTime.h"

#include <memory>

class DispatchSemaphore;
using dispatch_semaphore_t = std::shared_ptr<DispatchSemaphore>;

// nullptr for a negative value, as on the device.
dispatch_semaphore_t dispatch_semaphore_create(long value);
// Non-zero when a waiting thread was woken.
long dispatch_semaphore_signal(const dispatch_semaphore_t& semaphore);
// 0 when the count was taken, non-zero when the time-out passed first (the
// rule for time-outs: DispatchWaits.h).
long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, dispatch_time_t timeout);
