#include "live/LiveThreadPool.h"

#include "live/LiveLog.h"

#include <algorithm>
#include <unistd.h>

void LiveThreadPool::hand(LiveWorker* worker, void (*task)(void*), void* arg) {
    worker->task = task;
    worker->arg = arg;
    worker->state.store(LiveWorker::Assigned, std::memory_order_release);
}

int LiveThreadPool::run(void (*task)(void*), void* arg) {
    std::unique_lock lock(mutex_);
    for (LiveWorker* worker : workers_) {
        if (worker->state.load(std::memory_order_acquire) != LiveWorker::Idle) continue;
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
    if (pthread_create(&worker->thread, nullptr, &LiveThreadPool::workerMain, worker) != 0) {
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
        if (worker->state.load(std::memory_order_acquire) != LiveWorker::Assigned) {
            usleep(50 * 1000);
            continue;
        }
        worker->task(worker->arg);
        worker->task = nullptr;
        worker->arg = nullptr;
        liveDebugLog("[thread exec ok]\n");
        std::lock_guard lock(pool->mutex_);
        if (pool->workers_.size() > kKeptWorkers) {
            pool->workers_.remove(worker);
            break;
        }
        worker->state.store(LiveWorker::Idle, std::memory_order_release);
    }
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
