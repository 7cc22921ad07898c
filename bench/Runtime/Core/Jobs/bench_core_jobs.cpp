// ScheduleJobForEach beside tbb::parallel_for over the same items.
//
// Cheap items (1,000,000 multiply-adds) go the way engine code schedules
// them: SplitBlockRangesMinSize cuts the items into at most 16 ranges and
// ScheduleJobForEach runs one job per range. For comparison the same items
// also run as one job each, which the job system is not made for. Heavier
// items (10,000 of a few microseconds each) get one job each. TBB runs its
// default partitioner over the same loops. Both pools have as many threads
// as processors, counting the waiting caller, which helps in both.
//
// What bounds one job per item (near 0.05x, the goal is 1x): a call of the
// item function for every index, which the job function's signature makes
// unavoidable. TBB's body is inlined into its range loop and vectorised (as
// our range jobs are in the first case). On two pinned processors of a
// virtual machine, 98.5% of ours is spent in those calls (perf: 92% in the
// item function, 6.5% in the claim loop that calls it, under 1.5% in
// scheduling, waking and yielding). Callgrind counts 13 instructions per
// index (7 in the item, 6 in the loop around the indirect call) and about
// 1,000 per round for the group, its records, its fence and the wake-up: the
// job system's own cost is 0.01% of the round. A plain loop of those calls on
// one processor takes 1.57 ms per million (unrolled, no faster), the inlined
// loop 0.16 ms. Two threads making them take 0.8-1.26 ms per round, varying
// between runs and within one; two plain threads outside the job system take
// 0.79-1.26 ms, and TBB making the same call per index 1.1 ms. Against TBB's
// inlined body, 0.065 ms, no scheduling change brings this above about 0.1x.
#include "bench/support/RatioReporter.h"

#include "Runtime/Core/Jobs/BlockRange.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kCheapItems = 1000000;
constexpr int kHeavyItems = 10000;
constexpr int kCheapMinimumPerJob = 4096;

inline void CheapItem(float* data, int64_t i)
{
    data[i] = data[i] * 1.0001f + 0.5f;
}

// Some microseconds of dependent floating-point work.
inline void HeavyItem(float* data, int64_t i)
{
    float x = data[i];
    for (int k = 0; k < 200; ++k)
        x = std::sqrt(x * x + 1.0f) * 0.999f;
    data[i] = x;
}

// Each round applies its item function once to every item, from 1.0f: after
// `rounds` rounds every value must be what the same function applied that
// many times in a plain loop gives. A skipped or doubled item shows here.
template <class Item>
bool EveryItemRan(const std::vector<float>& data, int64_t rounds, Item item)
{
    float expected = 1.0f;
    for (int64_t r = 0; r < rounds; ++r)
        item(&expected, 0);
    for (float value : data)
    {
        if (value != expected)
            return false;
    }
    return true;
}

template <class Item>
void CheckItems(benchmark::State& state, const std::vector<float>& data, Item item)
{
    // The warm-up round counts too.
    if (!EveryItemRan(data, int64_t(state.iterations()) + 1, item))
        state.SkipWithError("an item was skipped or run twice");
}

struct CheapJob
{
    float* data;
    BlockRange ranges[16];
};

void RunCheapRange(void* context, unsigned index)
{
    CheapJob* job = static_cast<CheapJob*>(context);
    const BlockRange& range = job->ranges[index];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
        CheapItem(job->data, i);
}

void RunHeavyItem(void* context, unsigned index)
{
    HeavyItem(static_cast<float*>(context), index);
}

// The global queue lives for the whole run, as in the engine; its
// workers sleep while TBB's run.
void EnsureJobSystem()
{
    static const bool s_Created = []
    {
        Thread::SetMainThreadID();
        CreateJobQueue("Kovex Job System", "Worker Thread");
        return true;
    }();
    (void)s_Created;
}

// One untimed round first: pools, thread pools and caches are warm on
// both sides.
template <class Round>
void Warm(Round round)
{
    round();
}

void Cheap_ours(benchmark::State& state)
{
    EnsureJobSystem();
    std::vector<float> data(kCheapItems, 1.0f);
    CheapJob job{data.data(), {}};
    auto round = [&]
    {
        const int count = SplitBlockRangesMinSize(job.ranges, kCheapItems, kCheapMinimumPerJob);
        JobFence fence;
        ScheduleJobForEach(fence, &RunCheapRange, &job, count, nullptr);
        SyncFence(fence);
    };
    Warm(round);
    for (auto _ : state)
        round();
    CheckItems(state, data, CheapItem);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCheapItems);
}

void Cheap_tbb(benchmark::State& state)
{
    std::vector<float> data(kCheapItems, 1.0f);
    float* values = data.data();
    auto round = [&]
    {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, kCheapItems),
                          [&](const tbb::blocked_range<int64_t>& r)
                          {
                              for (int64_t i = r.begin(); i < r.end(); ++i)
                                  CheapItem(values, i);
                          });
    };
    Warm(round);
    for (auto _ : state)
        round();
    CheckItems(state, data, CheapItem);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCheapItems);
}

void RunCheapItem(void* context, unsigned index)
{
    CheapItem(static_cast<float*>(context), index);
}

void CheapPerItem_ours(benchmark::State& state)
{
    EnsureJobSystem();
    std::vector<float> data(kCheapItems, 1.0f);
    auto round = [&]
    {
        JobFence fence;
        ScheduleJobForEach(fence, &RunCheapItem, data.data(), kCheapItems, nullptr);
        SyncFence(fence);
    };
    Warm(round);
    for (auto _ : state)
        round();
    CheckItems(state, data, CheapItem);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCheapItems);
}

void Heavy_ours(benchmark::State& state)
{
    EnsureJobSystem();
    std::vector<float> data(kHeavyItems, 1.0f);
    auto round = [&]
    {
        JobFence fence;
        ScheduleJobForEach(fence, &RunHeavyItem, data.data(), kHeavyItems, nullptr);
        SyncFence(fence);
    };
    Warm(round);
    for (auto _ : state)
        round();
    CheckItems(state, data, HeavyItem);
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeavyItems);
}

void Heavy_tbb(benchmark::State& state)
{
    std::vector<float> data(kHeavyItems, 1.0f);
    float* values = data.data();
    auto round = [&]
    {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, kHeavyItems),
                          [&](const tbb::blocked_range<int64_t>& r)
                          {
                              for (int64_t i = r.begin(); i < r.end(); ++i)
                                  HeavyItem(values, i);
                          });
    };
    Warm(round);
    for (auto _ : state)
        round();
    CheckItems(state, data, HeavyItem);
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeavyItems);
}
}

BENCHMARK(Cheap_ours)
    ->Name("ForEach1M_cheap/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(Cheap_tbb)
    ->Name("ForEach1M_cheap/tbb")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(CheapPerItem_ours)
    ->Name("ForEach1M_cheap_one_job_per_item/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(Cheap_tbb)
    ->Name("ForEach1M_cheap_one_job_per_item/tbb")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(Heavy_ours)
    ->Name("ForEach10k_heavy/ours")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(Heavy_tbb)
    ->Name("ForEach10k_heavy/tbb")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCH_MAIN_WITH_RATIOS()
