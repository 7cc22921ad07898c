/*
 * Queues jobs under one mutex; long-running pool tasks take them in order of arrival and run them
 * outside the lock, so posting can go on meanwhile.
 */
#include "live/LiveWorkQueue.h"

#include "live/LiveThreadPool.h"

bool LiveWorkQueue::post(LiveThreadPool& pool, std::function<void()> job) {
    std::unique_lock lock(mutex_);
    if (jobs_.size() >= queueLimit_) return false;
    // Workers start as the first jobs arrive and then stay.
    if (started_ < workers_) {
        if (pool.run(&LiveWorkQueue::workerMain, this) == 0) ++started_;
        // Once one worker runs, a failed start does not refuse the job: it is queued, and a later
        // post tries again.
        if (started_ == 0) return false;
    }
    jobs_.push_back(std::move(job));
    ready_.notify_one();
    return true;
}

size_t LiveWorkQueue::queued() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void LiveWorkQueue::workerMain(void* argument) {
    // The loop never returns, so the queue must outlive its workers.
    auto& queue = *static_cast<LiveWorkQueue*>(argument);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue.mutex_);
            queue.ready_.wait(lock, [&] { return !queue.jobs_.empty(); });
            job = std::move(queue.jobs_.front());
            queue.jobs_.pop_front();
        }
        job();
    }
}
