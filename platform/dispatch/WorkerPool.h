// The one thread pool behind every global dispatch queue: one thread per
// core (at least two, so that one blocked block cannot stall all the others),
// started on first use, named "velora.pool.N". Work of a higher priority is
// taken first; within a priority, first in, first out.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dispatch_internal {

enum class PoolPriority { High, Default, Low, Background, Count };

class WorkerPool {
public:
    static WorkerPool& shared();

    // Counted as background work of the main loop until it has run.
    void submit(PoolPriority priority, std::function<void()> work);

    std::size_t threadCount();

private:
    WorkerPool() = default;
    void startLocked();
    void workerMain(std::size_t index);

    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<std::function<void()>> queues_[static_cast<int>(PoolPriority::Count)];
    std::vector<std::thread> threads_;
};

}  // namespace dispatch_internal
