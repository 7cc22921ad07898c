/*
 * Counting semaphore made of a mutex, a condition variable and a count that stays at zero or
 * above. A wait takes one from the count as soon as it is positive, or gives up at its time-out; a
 * signal adds one and notifies a waiter if there is one.
 */
#include "platform/dispatch/DispatchSemaphore.h"

#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/DispatchWaits.h"

using dispatch_internal::reportMisuse;

class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value) : count(value) {}
    std::mutex mutex;
    std::condition_variable signalled;
    long count;
    long waiters = 0;
};

dispatch_semaphore_t dispatch_semaphore_create(long value) {
    if (value < 0) {
        reportMisuse("dispatch_semaphore_create with a negative value (%ld)", value);
        return nullptr;
    }
    return std::make_shared<DispatchSemaphore>(value);
}

long dispatch_semaphore_signal(const dispatch_semaphore_t& semaphore) {
    if (!semaphore) {
        reportMisuse("dispatch_semaphore_signal on no semaphore");
        return 0;
    }
    std::lock_guard lock(semaphore->mutex);
    ++semaphore->count;
    if (semaphore->waiters == 0) return 0;
    semaphore->signalled.notify_one();
    return 1;
}

long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, dispatch_time_t timeout) {
    if (!semaphore) {
        reportMisuse("dispatch_semaphore_wait on no semaphore");
        return 1;
    }
    std::unique_lock lock(semaphore->mutex);
    ++semaphore->waiters;
    // The lock is released while blocked and held again on return, so no other thread can take the
    // count between this check and the decrement below.
    const bool taken =
        dispatch_internal::waitUntil(lock, semaphore->signalled, timeout, [&] { return semaphore->count > 0; });
    --semaphore->waiters;
    if (!taken) return 1;
    --semaphore->count;
    return 0;
}
