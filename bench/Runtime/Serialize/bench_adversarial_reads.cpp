// The readers of outside data on inputs shaped against them, timed per
// input byte at 10 KB and at 1 MB: a reader linear in its input takes the
// same time per byte at both sizes. Each "ours" case (1 MB) is paired with
// the same reader on 10 KB; the printed ratio is the 10 KB time per byte
// over the 1 MB one, 1.0 when flat (the target: at least 0.5, no more than
// twice the time per byte at a hundred times the size).
//
//   SafeRead      a list of 1-byte elements whose stored element also holds
//                 thousands of zero-byte nodes, read through that tree;
//   TypeTree      an old-form stored tree with a distinct name on every node;
//   StreamRead    a list of empty lists: four bytes and one allocation each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "tests/support/Serialize/AdversarialTrees.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
constexpr int64_t kSmall = 10 * 1000;
constexpr int64_t kLarge = 1000 * 1000;

struct ListOfLists
{
    std::vector<dynamic_array<int32_t>> m_Lists;
    static const char* GetTypeString() { return "ListOfLists"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Lists);
    }
};

// Runs body once per iteration and reports its time divided by bytes.
template <class Body>
void PerByte(benchmark::State& state, size_t bytes, Body body)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / double(bytes));
    }
    state.counters["input_bytes"] = double(bytes);
}

template <int64_t kSize>
void SafeReadWide(benchmark::State& state)
{
    // Half the input is the tree (24 bytes a node), half the elements.
    const size_t size = size_t(kSize);
    TypeTree stored;
    BuildWideElementTree(stored, size / 2 / sizeof(TypeTreeNode));
    const dynamic_array<uint8_t> data = WideElementData(uint32_t(size / 2));
    PerByte(state, stored.GetNodeCount() * sizeof(TypeTreeNode) + data.size(),
            [&]
            {
                WideItemList read;
                benchmark::DoNotOptimize(SafeRead(read, stored, data));
            });
}

template <int64_t kSize>
void ReadDistinctNames(benchmark::State& state)
{
    const size_t size = size_t(kSize);
    // About 40 bytes a node: two texts and six integers.
    const std::vector<uint8_t> bytes = DistinctNamesOldTree(size / 40, 5000);
    PerByte(state, bytes.size(),
            [&]
            {
                TypeTree tree;
                const uint8_t* cursor = bytes.data();
                benchmark::DoNotOptimize(ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 9, false));
            });
}

template <int64_t kSize>
void StreamReadEmptyLists(benchmark::State& state)
{
    const uint32_t count = uint32_t(kSize / 4 - 1);
    dynamic_array<uint8_t> bytes;
    bytes.resize_initialized(4 + size_t(count) * 4, 0);
    std::memcpy(bytes.data(), &count, 4);
    PerByte(state, bytes.size(),
            [&]
            {
                ListOfLists read;
                benchmark::DoNotOptimize(ReadStream(read, bytes));
            });
}
}

// Manual time is per byte, so the iteration count is fixed (the same at
// both sizes, so that the reporter pairs the two).
#define PER_BYTE_CASE(function, name)                                                                                  \
    BENCHMARK(function<kLarge>)->Name(name "/ours/x")->Iterations(5)->UseManualTime()->Unit(benchmark::kNanosecond);   \
    BENCHMARK(function<kSmall>)->Name(name "/10KB/x")->Iterations(5)->UseManualTime()->Unit(benchmark::kNanosecond)

PER_BYTE_CASE(SafeReadWide, "SafeReadPerByte");
PER_BYTE_CASE(ReadDistinctNames, "TypeTreePerByte");
PER_BYTE_CASE(StreamReadEmptyLists, "StreamReadPerByte");

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
