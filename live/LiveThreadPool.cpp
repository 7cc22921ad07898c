/*
 * Moves each worker through Reserved, Assigned and Idle to run tasks on pooled threads. `run`
 * reserves or creates a worker under the pool mutex, then `hand` stores the task under the
 * worker's own mutex and wakes `workerMain`. After the task, that loop either marks the worker
 * Idle for a later `run` or takes it off the list and deletes it.
 */
#include "live/LiveThreadPool.h"

#include "live/LiveLog.h"

#include <algorithm>

// The state changes under the mutex the worker waits with, so the wake-up cannot fall between its
// check and its sleep.
void LiveThreadPool::hand(LiveWorker* worker, void (*task)(void*), void* arg) {
    std::lock_guard lock(worker->mutex);
    worker->task = task;
    worker->arg = arg;
    worker->state.store(LiveWorker::Assigned, std::memory_order_release);
    worker->assigned.notify_one();
}

int LiveThreadPool::run(void (*task)(void*), void* arg) {
    std::unique_lock lock(mutex_);
    for (LiveWorker* worker : workers_) {
        if (worker->state.load(std::memory_order_acquire) != LiveWorker::Idle) continue;
        // Reserved keeps another `run` from picking this worker after the pool mutex is released
        // and before the task is handed over.
        worker->state.store(LiveWorker::Reserved, std::memory_order_relaxed);
        liveDebugLog("[thread reuse]\n");
        lock.unlock();
        ++reused_;
        hand(worker, task, arg);
        return 0;
    }
    if (workers_.size() >= maxThreads_) {
        liveDebugLog("thread pool create new thread failed.\n");
        return -1;
    }
    auto* worker = new LiveWorker;
    worker->pool = this;
    // Tasks need little stack; small stacks also stay in the C library's
    // cache of stacks, so the threads started for a burst of connections
    // cost no mapping and unmapping of their own.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    // A new worker starts out Reserved, so its thread sleeps until `hand`, even when it runs
    // before the worker is in the list.
    const int started = pthread_create(&worker->thread, &attributes, &LiveThreadPool::workerMain, worker);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        liveDebugLog("thread pool create new thread failed.\n");
        delete worker;
        return -1;
    }
    workers_.push_back(worker);
    liveDebugLog("[thread create]\n");
    lock.unlock();
    ++created_;
    hand(worker, task, arg);
    return 0;
}

void* LiveThreadPool::workerMain(void* argument) {
    auto* worker = static_cast<LiveWorker*>(argument);
    LiveThreadPool* pool = worker->pool;
    for (;;) {
        {
            std::unique_lock lock(worker->mutex);
            worker->assigned.wait(
                lock, [&] { return worker->state.load(std::memory_order_acquire) == LiveWorker::Assigned; });
        }
        worker->task(worker->arg);
        worker->task = nullptr;
        worker->arg = nullptr;
        liveDebugLog("[thread exec ok]\n");
        std::lock_guard lock(pool->mutex_);
        // Busy workers count too: with seven in the list the one finishing leaves, with six it
        // stays. Removal under the pool mutex keeps `run` from finding it again.
        if (pool->workers_.size() > kKeptWorkers) {
            pool->workers_.remove(worker);
            break;
        }
        worker->state.store(LiveWorker::Idle, std::memory_order_release);
    }
    { std::lock_guard lock(worker->mutex); }
    delete worker;
    liveDebugLog("[thread end]\n");
    pthread_detach(pthread_self());
    return nullptr;
}

size_t LiveThreadPool::workerCount() {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

size_t LiveThreadPool::idleCount() {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(workers_.begin(), workers_.end(), [](LiveWorker* w) {
        return w->state.load(std::memory_order_acquire) == LiveWorker::Idle;
    }));
}
