/*
 * Carries the dispatch queue calls to the queue objects behind them: a block goes to the queue's
 * own async or sync, while a missing queue or an unknown argument is reported and nothing runs.
 * Main-queue blocks pass through the main run loop and asynchronous global ones through the shared
 * worker pool. A delayed block waits as a timer in the main run loop before it reaches its queue.
 * The main and global queues are made on first use and shared from then on.
 */
#include "platform/dispatch/DispatchQueue.h"

#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/DispatchQueueKinds.h"
#include "platform/dispatch/MainLoop.h"

#include <condition_variable>
#include <mutex>

using dispatch_internal::reportMisuse;

namespace dispatch_internal {

namespace {

// One dispatch_after: a timer of the main run loop that hands its block on.
class AfterTimer final : public LoopTimer {
public:
    AfterTimer(std::int64_t due, dispatch_queue_t queue, dispatch_block_t block)
        : LoopTimer(due), queue_(std::move(queue)), block_(std::move(block)) {}

protected:
    // Runs on the main thread with the loop's lock released, so a main-queue block can run right
    // here and may schedule more timers. For other queues the block is moved out, which relies on
    // the timer firing once.
    void loopTimerFired() override {
        if (queue_->isMain()) block_();
        else queue_->async(std::move(block_));
    }

private:
    dispatch_queue_t queue_;
    dispatch_block_t block_;
};

}  // namespace

void MainQueue::async(dispatch_block_t block) { MainLoop::shared().enqueue(std::move(block)); }

void MainQueue::sync(const dispatch_block_t& block) {
    if (isMainThread()) {
        reportMisuse("dispatch_sync onto the main queue from the main thread would deadlock; "
                     "the block was not run");
        return;
    }
    // The caller waits here until the block has run, so both may live on
    // its stack.
    std::mutex mutex;
    std::condition_variable ran;
    // Set and read under the mutex, so a block that finishes before the caller starts to wait is
    // still noticed.
    bool done = false;
    MainLoop::shared().enqueue([&] {
        block();
        std::lock_guard lock(mutex);
        done = true;
        // Notified with the mutex still held: the caller cannot return from wait, and so destroy
        // the condition variable, until the wrapper has let go of both.
        ran.notify_all();
    });
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

void GlobalQueue::async(dispatch_block_t block) { WorkerPool::shared().submit(priority_, std::move(block)); }

// A concurrent queue never makes a block wait for another, so the block can
// run on the caller's thread straight away.
void GlobalQueue::sync(const dispatch_block_t& block) { block(); }

}  // namespace dispatch_internal

dispatch_queue_t dispatch_get_main_queue() {
    // The shared queues live to the end of the process: objects destroyed at
    // exit (singletons cancelling their work) still reach them.
    static const dispatch_queue_t& queue = *new dispatch_queue_t(std::make_shared<dispatch_internal::MainQueue>());
    return queue;
}

// Identifiers must match exactly: 2, 0, -2 and -32768 find a queue, while 1 is reported and
// answers nullptr.
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags) {
    using dispatch_internal::GlobalQueue;
    using dispatch_internal::PoolPriority;
    static const dispatch_queue_t& high =
        *new dispatch_queue_t(std::make_shared<GlobalQueue>("velora.global.high", PoolPriority::High));
    static const dispatch_queue_t& normal =
        *new dispatch_queue_t(std::make_shared<GlobalQueue>("velora.global.default", PoolPriority::Default));
    static const dispatch_queue_t& low =
        *new dispatch_queue_t(std::make_shared<GlobalQueue>("velora.global.low", PoolPriority::Low));
    static const dispatch_queue_t& background =
        *new dispatch_queue_t(std::make_shared<GlobalQueue>("velora.global.background", PoolPriority::Background));
    if (flags != 0) {
        reportMisuse("dispatch_get_global_queue: flags must be 0, not %lu", flags);
        return nullptr;
    }
    switch (identifier) {
    case DISPATCH_QUEUE_PRIORITY_HIGH: return high;
    case DISPATCH_QUEUE_PRIORITY_DEFAULT: return normal;
    case DISPATCH_QUEUE_PRIORITY_LOW: return low;
    case DISPATCH_QUEUE_PRIORITY_BACKGROUND: return background;
    default: reportMisuse("dispatch_get_global_queue: unknown priority %ld", identifier); return nullptr;
    }
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr) {
    if (attr != DISPATCH_QUEUE_SERIAL) {
        reportMisuse("dispatch_queue_create: only serial queues are made here");
        return nullptr;
    }
    return std::make_shared<dispatch_internal::SerialQueue>(label ? label : "");
}

// The pointer belongs to the queue's own string, so it must not be used after the queue is gone.
const char* dispatch_queue_get_label(const dispatch_queue_t& queue) { return queue ? queue->label().c_str() : ""; }

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!queue) {
        reportMisuse("dispatch_async to no queue; the block was not run");
        return;
    }
    if (!block) return;
    queue->async(std::move(block));
}

void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block) {
    if (!queue) {
        reportMisuse("dispatch_sync to no queue; the block was not run");
        return;
    }
    if (!block) return;
    queue->sync(block);
}

void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!queue) {
        reportMisuse("dispatch_after to no queue; the block will not run");
        return;
    }
    if (!block || when == DISPATCH_TIME_FOREVER) return;
    // NOW becomes the current clock reading, so even then the block waits for a pass of the loop
    // instead of running inside this call. The timer holds the queue, which keeps it alive until
    // the block is handed on.
    auto timer = std::make_shared<dispatch_internal::AfterTimer>(dispatch_internal::seamNanoseconds(when), queue,
                                                                 std::move(block));
    dispatch_internal::MainLoop::shared().schedule(timer);
}
