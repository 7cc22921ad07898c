// Four producers and four consumers pass 1,000,000 elements through one
// queue: the engine's LockFreeQueue beside a std::deque under a std::mutex.
// Time is wall-clock per full hand-over of all elements. A consumer that
// finds the queue empty backs off (spin-wait hints, then yielding the
// processor) before it looks again, on both sides.
#include "bench/support/RatioReporter.h"

#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/SpinWait.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kElements = 1000000;

    // Starts every thread at once, so that the run measures contention.
    struct StartLine
    {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        void Arrive()
        {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
        }
    };

    template <class Produce, class Consume>
    void RunOnce(Produce produce, Consume consume)
    {
        StartLine start;
        std::atomic<int> consumed{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < kProducers; ++p)
            threads.emplace_back([&, p] {
                start.Arrive();
                produce(p);
            });
        for (int c = 0; c < kConsumers; ++c)
            threads.emplace_back([&] {
                start.Arrive();
                int mine = 0;
                SpinWait spin;
                while (consumed.load(std::memory_order_relaxed) < kElements)
                {
                    if (consume())
                    {
                        ++mine;
                        consumed.fetch_add(1, std::memory_order_relaxed);
                        spin.Reset();
                    }
                    else
                    {
                        spin.Once();
                    }
                }
                benchmark::DoNotOptimize(mine);
            });
        while (start.ready.load() != kProducers + kConsumers)
            std::this_thread::yield();
        start.go.store(true, std::memory_order_release);
        for (std::thread& thread : threads)
            thread.join();
    }

    void Queue_ours(benchmark::State& state)
    {
        std::vector<LockFreeQueueNode> nodes(kElements + 1);
        for (auto _ : state)
        {
            LockFreeQueue queue(&nodes[kElements]);
            RunOnce(
                [&](int producer) {
                    for (int i = producer; i < kElements; i += kProducers)
                    {
                        LockFreeQueueNodeSetPayload(&nodes[i], 0, &nodes[i]);
                        queue.Enqueue(&nodes[i]);
                    }
                },
                [&] { return queue.Dequeue() != nullptr; });
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kElements);
    }

    void Queue_mutex_deque(benchmark::State& state)
    {
        std::vector<LockFreeQueueNode> nodes(kElements);
        for (auto _ : state)
        {
            std::mutex mutex;
            std::deque<LockFreeQueueNode*> queue;
            RunOnce(
                [&](int producer) {
                    for (int i = producer; i < kElements; i += kProducers)
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        queue.push_back(&nodes[i]);
                    }
                },
                [&] {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (queue.empty())
                        return false;
                    queue.pop_front();
                    return true;
                });
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kElements);
    }
}

BENCHMARK(Queue_ours)->Name("Queue4x4/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(Queue_mutex_deque)->Name("Queue4x4/mutex_deque")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
