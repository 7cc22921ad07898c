// A fixed number of workers taking jobs from one queue, for work that must
// neither wait behind nor starve the rest: relaying misses to players, and
// pre-fetching segments. The workers are long tasks of the service's
// thread pool, so its thread limit bounds them too. A full queue refuses
// a job instead of growing without end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class LiveThreadPool;

class LiveWorkQueue {
public:
    LiveWorkQueue(size_t workers, size_t queueLimit) : workers_(workers), queueLimit_(queueLimit) {}

    // False when the queue is full or no worker could be started.
    bool post(LiveThreadPool& pool, std::function<void()> job);
    size_t queued();

private:
    static void workerMain(void* queue);

    size_t workers_;
    size_t queueLimit_;
    size_t started_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};
