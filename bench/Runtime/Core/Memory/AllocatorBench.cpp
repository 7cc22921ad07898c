// The engine's allocation entries beside the allocators a user would pick.
//
// Mixed workload: sizes 8 B - 4 KiB (log-uniform), random lifetimes: each
// operation frees a random one of 1024 live slots and refills it, so the
// heap stays at a steady state. One thread, four and eight. The same pre-drawn
// sequence serves every allocator.
//
// Temporary memory: a frame's worth of short-lived blocks allocated and
// freed in stack order, TempAlloc against malloc.
//
// Every side's blocks are checked alike: aligned, and no two live blocks
// overlapping (a tag in each block's first and last byte). A fault fails
// the run through the shared reporter, which prints each peer's throughput
// over ours from real time; after the runs the ratios of real and CPU time are also printed
// beside their targets.
//
// Where it stands (Release, pinned to one core of a shared machine under a
// load of 10 to 50, medians of three runs; the engine's system layer is
// mimalloc): on one thread an allocation and a free take 25.8 ns through
// MallocWithLabel, 11.1 through mimalloc, 12.6 through jemalloc and 34.9
// through glibc: 2.33x mimalloc's time, 2.06x jemalloc's, 0.73x glibc's
// (28.2 ns and 2.55x mimalloc's before the entries served kept blocks
// themselves, in the same runs). The work per block is about 246
// instructions against mimalloc's 79 (callgrind; 311 before): the label
// routing and the records' shard, lock and bit-map test on each free are
// still in it, and the allocation entry still saves six registers for the
// manager's path, but a kept block costs no call beyond the entry's.
// Instructions do not bound it alone: without the records' lock a block
// takes 0.6 ns less, and the benchmark's own loop, which touches each
// block's first and last byte, takes about a third of our time (perf), 9 ns,
// nearly mimalloc's whole allocation and free. Our blocks are larger (a
// class's capacity and 23 bytes) and up to 256 KiB of freed blocks stay kept
// per thread, which likely puts more cold lines in that loop (the machine
// has no hardware counters to count them); a 1 MiB keeping budget
// gives 24.1 ns, a 64 KiB one 35. A batch of temporary blocks takes 47.6 ns
// from TempAlloc and 106 from malloc in the same runs (2.12x malloc's
// throughput): that is the floor of a pointer bump that writes the header
// and counts each allocation and free (a bare bump with the header takes
// 39 ns, 55 with one counter, on a busier machine).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PeerAllocators.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Threads/Thread.h"
#include "bench/support/RatioReporter.h"

namespace
{
constexpr size_t kSequenceLength = 1 << 16;
constexpr size_t kLiveSlots = 1024;

struct MixedSequence
{
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> slots;
};

const MixedSequence& Sequence()
{
    static const MixedSequence sequence = []
    {
        MixedSequence s;
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> exponent(3.0, 12.0); // 2^3 = 8 B .. 2^12 = 4 KiB
        for (size_t i = 0; i < kSequenceLength; ++i)
        {
            s.sizes.push_back(static_cast<uint32_t>(std::exp2(exponent(random))));
            s.slots.push_back(static_cast<uint32_t>(random() % kLiveSlots));
        }
        return s;
    }();
    return sequence;
}

// What every side must hand out, checked the same way on each: a block
// aligned for any object of its size (malloc's promise: 16 bytes, or the
// largest power of two not above a smaller size), and, while it lives, no
// other block over its first or last byte. Each block carries a tag in both;
// a tag found changed at the free means two live blocks overlapped.
bool WellAligned(const void* ptr, size_t size)
{
    size_t alignment = 16;
    while (alignment > size)
        alignment /= 2;
    return ptr != nullptr && (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
}

void Tag(void* ptr, size_t size, uint8_t tag)
{
    static_cast<volatile uint8_t*>(ptr)[0] = tag;
    static_cast<volatile uint8_t*>(ptr)[size - 1] = tag;
}

bool TagIntact(const void* ptr, size_t size, uint8_t tag)
{
    return static_cast<const volatile uint8_t*>(ptr)[0] == tag &&
           static_cast<const volatile uint8_t*>(ptr)[size - 1] == tag;
}

struct LiveBlock
{
    void* ptr = nullptr;
    uint32_t size = 0;
    uint8_t tag = 0;
};

template <class Allocate, class Release>
void RunMixed(benchmark::State& state, Allocate allocate, Release release)
{
    const MixedSequence& sequence = Sequence();
    std::vector<LiveBlock> live(kLiveSlots);
    size_t step = static_cast<size_t>(state.thread_index()) * 7919;
    size_t faults = 0;
    for (auto _ : state)
    {
        const size_t at = step++ & (kSequenceLength - 1);
        LiveBlock& slot = live[sequence.slots[at]];
        if (slot.ptr != nullptr)
        {
            faults += !TagIntact(slot.ptr, slot.size, slot.tag);
            release(slot.ptr);
        }
        slot.size = sequence.sizes[at];
        slot.tag = static_cast<uint8_t>(at | 1);
        slot.ptr = allocate(slot.size);
        if (!WellAligned(slot.ptr, slot.size))
        {
            state.SkipWithError("a block came back null or misaligned");
            break;
        }
        Tag(slot.ptr, slot.size, slot.tag);
    }
    for (const LiveBlock& block : live)
    {
        if (block.ptr == nullptr || !WellAligned(block.ptr, block.size))
            continue;
        faults += !TagIntact(block.ptr, block.size, block.tag);
        release(block.ptr);
    }
    if (faults != 0)
        state.SkipWithError("two live blocks overlapped");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The benchmark's worker threads live as the engine's threads do (Thread):
// set up by the memory manager before their work and cleaned up after it,
// outside the timed loop. The peers' thread clean-up runs by itself.
class EngineThreadScope
{
public:
    EngineThreadScope() : m_Worker(!Thread::IsMainThread())
    {
        if (m_Worker)
            GetMemoryManager().ThreadInitialize();
    }
    ~EngineThreadScope()
    {
        if (m_Worker)
            GetMemoryManager().ThreadCleanup();
    }
    EngineThreadScope(const EngineThreadScope&) = delete;
    EngineThreadScope& operator=(const EngineThreadScope&) = delete;

private:
    bool m_Worker;
};

void MixedEngine(benchmark::State& state)
{
    EngineThreadScope engineThread;
    RunMixed(
        state,
        [](size_t size) {
            return MallocWithLabel(size, kDefaultMemoryAlignment, MemLabel::Default, kAllocateOptionNone, __FILE__,
                                   __LINE__);
        },
        [](void* ptr) { FreeWithLabel(ptr, MemLabel::Default); });
}

void MixedPeer(benchmark::State& state, const PeerAllocator* peer)
{
    RunMixed(state, peer->allocate, peer->release);
}

// Sixteen blocks of 16 B - 1 KiB, freed in reverse order.
constexpr size_t kBatch = 16;
constexpr size_t kBatchSizes[kBatch] = {16, 64, 256, 24, 1024, 48, 128, 512, 32, 96, 200, 40, 768, 80, 160, 320};

template <class Allocate, class Release>
void RunTemporaryBatch(benchmark::State& state, Allocate allocate, Release release)
{
    void* blocks[kBatch];
    size_t faults = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBatch; ++i)
        {
            blocks[i] = allocate(kBatchSizes[i]);
            if (!WellAligned(blocks[i], kBatchSizes[i]))
            {
                state.SkipWithError("a temporary block came back null or misaligned");
                for (size_t j = i; j-- > 0;)
                    release(blocks[j]);
                return;
            }
            Tag(blocks[i], kBatchSizes[i], static_cast<uint8_t>(i + 1));
        }
        for (size_t i = kBatch; i-- > 0;)
        {
            faults += !TagIntact(blocks[i], kBatchSizes[i], static_cast<uint8_t>(i + 1));
            release(blocks[i]);
        }
    }
    if (faults != 0)
        state.SkipWithError("two live temporary blocks overlapped");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}

void TemporaryEngine(benchmark::State& state)
{
    if (!GetMemoryManager().GetTempAllocator()->IsAssigned())
    {
        state.SkipWithError("the benchmark thread has no temporary allocator");
        return;
    }
    RunTemporaryBatch(
        state,
        [](size_t size)
        {
            return MallocWithLabel(size, kDefaultMemoryAlignment, MemLabel::TempAlloc, kAllocateOptionNone, __FILE__,
                                   __LINE__);
        },
        [](void* ptr) { FreeWithLabel(ptr, MemLabel::TempAlloc); });
}

void TemporaryGlibc(benchmark::State& state)
{
    RunTemporaryBatch(state, malloc, free);
}

// The shared reporter, which also remembers each run's real and CPU time
// per iteration for the target lines. On a busy machine the CPU time is the
// steadier of the two: it leaves out the time the benchmark's threads
// waited for a core.
class TimesReporter : public RatioReporter
{
public:
    // With repetitions the median stands for the run; the machine may be busy.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && m_Medians.count(run.run_name.str()) == 0))
                m_Times[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (median)
                m_Medians.insert(run.run_name.str());
        }
        RatioReporter::ReportRuns(runs);
    }

    struct Times
    {
        double real = 0;
        double cpu = 0;
    };
    Times Time(const std::string& name) const
    {
        auto it = m_Times.find(name);
        return it != m_Times.end() ? it->second : Times{};
    }

private:
    std::map<std::string, Times> m_Times;
    std::set<std::string> m_Medians;
};

void PrintRatio(const TimesReporter& reporter, const std::string& ours, const std::string& theirs, const char* what,
                const char* target)
{
    const TimesReporter::Times a = reporter.Time(ours);
    const TimesReporter::Times b = reporter.Time(theirs);
    if (a.real <= 0 || b.real <= 0 || a.cpu <= 0 || b.cpu <= 0)
        return;
    printf("%-58s real %5.2f  cpu %5.2f   (%s)\n", what, a.real / b.real, a.cpu / b.cpu, target);
}
}

int main(int argc, char** argv)
{
    ReserveStaticTlsForPeers(argv);
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();

    std::vector<std::pair<std::string, const PeerAllocator*>> peers = {{"glibc", GlibcPeer()}};
    if (const PeerAllocator* peer = MimallocPeer())
        peers.emplace_back("mimalloc", peer);
    if (const PeerAllocator* peer = JemallocPeer())
        peers.emplace_back("jemalloc", peer);

    benchmark::RegisterBenchmark("Mixed/ours", MixedEngine)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
    for (const auto& [name, peer] : peers)
        benchmark::RegisterBenchmark(("Mixed/" + name).c_str(), MixedPeer, peer)
            ->Threads(1)
            ->Threads(4)
            ->Threads(8)
            ->UseRealTime();
    benchmark::RegisterBenchmark("Temporary/ours", TemporaryEngine);
    benchmark::RegisterBenchmark("Temporary/glibc", TemporaryGlibc);

    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nRatios (time of ours / time of theirs; below 1 is faster); the engine's system layer: %s\n",
           LowLevelAllocator::GetSystemHeapName());
    for (const char* threads : {"1", "4", "8"})
    {
        const bool one = threads[0] == '1';
        const std::string suffix = std::string("/real_time/threads:") + threads;
        const std::string ours = "Mixed/ours" + suffix;
        const std::string label = std::string("mixed 8 B-4 KiB, ") + threads + (one ? " thread" : " threads");
        PrintRatio(reporter, ours, "Mixed/glibc" + suffix, (label + ": MallocWithLabel / glibc malloc").c_str(),
                   one ? "target <= 1.0" : "target <= 1.5");
        PrintRatio(reporter, ours, "Mixed/mimalloc" + suffix, (label + ": MallocWithLabel / mimalloc").c_str(),
                   one ? "no target" : "target <= 4.0");
        PrintRatio(reporter, ours, "Mixed/jemalloc" + suffix, (label + ": MallocWithLabel / jemalloc").c_str(),
                   "no target");
    }
    const TimesReporter::Times temp = reporter.Time("Temporary/ours");
    const TimesReporter::Times glibc = reporter.Time("Temporary/glibc");
    if (temp.real > 0 && glibc.real > 0 && temp.cpu > 0 && glibc.cpu > 0)
        printf("%-58s real %5.2fx cpu %5.2fx  (target >= 3x)\n", "temporary LIFO batch: malloc time / TempAlloc time",
               glibc.real / temp.real, glibc.cpu / temp.cpu);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
