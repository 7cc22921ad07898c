/*
 * Runs submitted work on a fixed set of threads that share one mutex and one array of queues.
 * submit() counts the work with the main loop and queues it; a worker takes it, runs it unlocked
 * and reports its end.
 */
#include "platform/dispatch/WorkerPool.h"

#include "platform/dispatch/MainLoop.h"
#include "platform/system/ThreadName.h"

#include <string>

namespace dispatch_internal {

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads live as long as the process, and a block
    // may still be running on one while static destructors run.
    static WorkerPool* pool = new WorkerPool;
    return *pool;
}

void WorkerPool::startLocked() {
    // The caller holds mutex_, so two first uses cannot both start threads.
    if (!threads_.empty()) return;
    // This may be 0 when the count is unknown; the minimum below covers that.
    std::size_t count = std::thread::hardware_concurrency();
    if (count < 2) count = 2;
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { workerMain(i); });
}

std::size_t WorkerPool::threadCount() {
    std::lock_guard lock(mutex_);
    startLocked();
    return threads_.size();
}

void WorkerPool::submit(PoolPriority priority, std::function<void()> work) {
    // Counted before a worker can see it, or a quick worker could report the end before the
    // beginning.
    MainLoop::shared().backgroundWorkBegan();
    {
        std::lock_guard lock(mutex_);
        startLocked();
        queues_[static_cast<int>(priority)].push_back(std::move(work));
    }
    available_.notify_one();
}

void WorkerPool::workerMain(std::size_t index) {
    const std::string name = "velora.pool." + std::to_string(index);
    SetCurrentThreadName(name.c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        std::function<void()> work;
        available_.wait(lock, [&] {
            for (auto& queue : queues_)
                if (!queue.empty()) return true;
            return false;
        });
        // The scan restarts at the highest priority for each item, so lower queues wait while a
        // higher one has work.
        for (auto& queue : queues_) {
            if (queue.empty()) continue;
            work = std::move(queue.front());
            queue.pop_front();
            break;
        }
        lock.unlock();
        work();
        work = nullptr;  // captures die before the work counts as done
        MainLoop::shared().backgroundWorkEnded();
        lock.lock();
    }
}

}  // namespace dispatch_internal
