// Four producers and four consumers pass 1,000,000 elements through one
// queue: the engine's LockFreeQueue beside a std::deque under a std::mutex,
// which is what a user would otherwise write.
//
// Both sides do the same per element: the producer hands over one
// pointer-sized payload, the consumer reads it and adds it to its own sum.
// Producers take the elements in blocks of 1,024 from a shared counter, so
// that a producer the scheduler holds back on a busy machine does not leave
// the others idle at the end. Nothing else shared is written per element
// outside the queue: consumers count in their own variables and stop once
// every producer has finished and the queue answers empty. A consumer that
// finds the queue empty backs off (spin-wait hints, then yielding the
// processor), on both sides alike.
//
// The threads are started and waiting before the clock starts; the clock
// stops when the last of them is done, not when they are joined (each notes
// its own end, so that nobody spins on a processor to watch them). After
// each run the counts and sums are checked.
#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"

#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/SpinWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int kProducers = 4;
constexpr int kConsumers = 4;
constexpr int kElements = 1000000;
constexpr int kBlock = 1024;

typedef std::chrono::steady_clock Clock;

// Each thread's own results, on a cache line of its own.
struct alignas(64) ThreadResult
{
    int64_t count = 0;
    uint64_t sum = 0;
    Clock::time_point end;
};

struct alignas(64) RunControl
{
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    alignas(64) std::atomic<int> nextBlock{0};
    alignas(64) std::atomic<int> producersDone{0};
};

// The payload of element i: never null, so a consumer can tell it from "empty".
inline uintptr_t PayloadOf(int element)
{
    return uintptr_t(element) + 1;
}

constexpr uint64_t ExpectedSum()
{
    return uint64_t(kElements) * (kElements + 1) / 2;
}

// One timed hand-over. produce(i) hands over element i; consume(&payload)
// answers false when the queue looked empty.
template <class Produce, class Consume>
void RunOnce(benchmark::State& state, Produce produce, Consume consume)
{
    RunControl control;
    std::vector<ThreadResult> results(kProducers + kConsumers);
    std::vector<std::thread> threads;
    auto arrive = [&]
    {
        control.ready.fetch_add(1);
        while (!control.go.load(std::memory_order_acquire))
            std::this_thread::yield();
    };
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(
            [&, p]
            {
                arrive();
                for (;;)
                {
                    const int first = control.nextBlock.fetch_add(kBlock, std::memory_order_relaxed);
                    if (first >= kElements)
                        break;
                    const int end = std::min(first + kBlock, kElements);
                    for (int i = first; i < end; ++i)
                        produce(i);
                }
                control.producersDone.fetch_add(1, std::memory_order_release);
                results[p].end = Clock::now();
            });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back(
            [&, c]
            {
                arrive();
                int64_t count = 0;
                uint64_t sum = 0;
                SpinWait spin;
                for (;;)
                {
                    uintptr_t payload;
                    if (consume(&payload))
                    {
                        ++count;
                        sum += payload;
                        spin.Reset();
                        continue;
                    }
                    // Empty after every producer finished is empty for good.
                    if (control.producersDone.load(std::memory_order_acquire) == kProducers)
                    {
                        if (!consume(&payload))
                            break;
                        ++count;
                        sum += payload;
                        continue;
                    }
                    spin.Once();
                }
                ThreadResult& result = results[kProducers + c];
                result.count = count;
                result.sum = sum;
                result.end = Clock::now();
            });
    while (control.ready.load() != kProducers + kConsumers)
        std::this_thread::yield();

    const Clock::time_point start = Clock::now();
    control.go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();

    Clock::time_point end = start;
    int64_t count = 0;
    uint64_t sum = 0;
    for (const ThreadResult& result : results)
    {
        end = std::max(end, result.end);
        count += result.count;
        sum += result.sum;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (count != kElements || sum != ExpectedSum())
        state.SkipWithError("elements lost or delivered twice");
}

void Queue_ours(benchmark::State& state)
{
    // One node per element and the first dummy, made before the clock runs.
    std::vector<LockFreeQueueNode> nodes(kElements + 1);
    for (auto _ : state)
    {
        LockFreeQueue queue(&nodes[kElements]);
        RunOnce(
            state,
            [&](int i)
            {
                LockFreeQueueNodeSetPayload(&nodes[i], 0, reinterpret_cast<void*>(PayloadOf(i)));
                queue.Enqueue(&nodes[i]);
            },
            [&](uintptr_t* payload)
            {
                LockFreeQueueNode* node = queue.Dequeue();
                if (node == nullptr)
                    return false;
                *payload = reinterpret_cast<uintptr_t>(LockFreeQueueNodeGetPayload(node, 0));
                return true;
            });
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kElements);
}

void Queue_mutex_deque(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::mutex mutex;
        std::deque<uintptr_t> queue;
        RunOnce(
            state,
            [&](int i)
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(PayloadOf(i));
            },
            [&](uintptr_t* payload)
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (queue.empty())
                    return false;
                *payload = queue.front();
                queue.pop_front();
                return true;
            });
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kElements);
}
}

BENCHMARK(Queue_ours)
    ->Name("Queue4x4/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(BenchRepetitions(7))
    ->ReportAggregatesOnly(true);
BENCHMARK(Queue_mutex_deque)
    ->Name("Queue4x4/mutex_deque")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(BenchRepetitions(7))
    ->ReportAggregatesOnly(true);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
