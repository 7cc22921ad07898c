// The proxy's pool of POSIX threads. A task goes to the first idle worker
// or, when none is idle, to a new thread; after a task a worker ends when
// more than six workers exist, so at most six stay idle. An idle worker
// sleeps until a task is handed to it and starts it at once. The number of
// threads is bounded: at the limit `run` refuses the task.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <pthread.h>

class LiveThreadPool;

struct LiveWorker {
    enum State { Idle = 0, Reserved = 1, Assigned = 2 };
    LiveThreadPool* pool = nullptr;
    pthread_t thread{};
    std::atomic<int> state{Reserved};
    void (*task)(void*) = nullptr;
    void* arg = nullptr;
    // The hand-over wakes the worker; the worker takes the mutex once more
    // before it destroys itself, so a hand-over never touches a gone worker.
    std::mutex mutex;
    std::condition_variable assigned;
};

class LiveThreadPool {
public:
    static constexpr size_t kKeptWorkers = 6;
    static constexpr size_t kStackBytes = 512 * 1024;

    explicit LiveThreadPool(size_t maxThreads = 64) : maxThreads_(maxThreads) {}
    LiveThreadPool(const LiveThreadPool&) = delete;
    LiveThreadPool& operator=(const LiveThreadPool&) = delete;

    // 0 when a worker took the task; -1 when no thread could be started
    // (the system refused, or the pool is at its limit).
    int run(void (*task)(void*), void* arg);

    // For tests and the benchmark: workers in the list, and those idle.
    size_t workerCount();
    size_t idleCount();
    // Threads started and tasks handed to an idle worker, since creation.
    size_t threadsCreated() const { return created_.load(); }
    size_t reuses() const { return reused_.load(); }

private:
    static void* workerMain(void* worker);
    void hand(LiveWorker* worker, void (*task)(void*), void* arg);

    std::mutex mutex_;
    std::list<LiveWorker*> workers_;
    size_t maxThreads_;
    std::atomic<size_t> created_{0};
    std::atomic<size_t> reused_{0};
};
