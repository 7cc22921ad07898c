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
//
// There is no other reader to compare with: what each case's last read made
// is checked against the input it was built from (every element's byte and
// default, every node's type and name, every list empty, the reader at the
// input's end), outside the timing, or the case fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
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

// Runs read once per iteration and reports its time divided by bytes. read
// is given a function it calls with its check of what it read, before that
// is destroyed; the last iteration runs the check, its time taken out, and
// the case fails when it finds the read wrong.
template <class Read>
void PerByte(benchmark::State& state, size_t bytes, Read read)
{
    benchmark::IterationCount done = 0;
    bool right = true;
    for (auto _ : state)
    {
        const bool last = ++done == state.max_iterations;
        std::chrono::duration<double> checking{0};
        const auto start = std::chrono::steady_clock::now();
        read(
            [&](auto&& isRight)
            {
                if (!last)
                    return;
                const auto before = std::chrono::steady_clock::now();
                right = isRight();
                checking = std::chrono::steady_clock::now() - before;
            });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start - checking;
        state.SetIterationTime(elapsed.count() / double(bytes));
    }
    state.counters["input_bytes"] = double(bytes);
    if (!right)
        state.SkipWithError("the last read differs from the input it was built from");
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
            [&](auto&& check)
            {
                WideItemList read;
                const size_t end = SafeRead(read, stored, data);
                benchmark::DoNotOptimize(end);
                check(
                    [&]
                    {
                        // Element i holds byte i % 251 and the default of the field not stored.
                        bool same = end == data.size() && read.m_Items.size() == data.size() - 4;
                        for (size_t i = 0; same && i < read.m_Items.size(); ++i)
                            same = read.m_Items[i].m_Byte == i % 251 && read.m_Items[i].m_Missing == -1;
                        return same;
                    });
            });
}

template <int64_t kSize>
void ReadDistinctNames(benchmark::State& state)
{
    const size_t size = size_t(kSize);
    // About 40 bytes a node: two texts and six integers.
    const size_t fields = size / 40, groupSize = 5000;
    const std::vector<uint8_t> bytes = DistinctNamesOldTree(fields, groupSize);
    PerByte(state, bytes.size(),
            [&](auto&& check)
            {
                TypeTree tree;
                const uint8_t* cursor = bytes.data();
                const bool read = ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 9, false);
                benchmark::DoNotOptimize(read);
                check(
                    [&]
                    {
                        // The root, then each group's node and its fields.
                        const size_t groups = (fields + groupSize - 1) / groupSize;
                        bool same = read && cursor == bytes.data() + bytes.size() &&
                                    tree.GetNodeCount() == 1 + groups + fields &&
                                    std::string(TypeTreeIterator(&tree, 0).Name()) == "Base";
                        for (size_t node = 1, field = 0; same && node < tree.GetNodeCount(); ++node)
                        {
                            const TypeTreeIterator at(&tree, node);
                            const bool group = (node - 1) % (groupSize + 1) == 0;
                            const std::string name = group ? "group" + std::to_string((node - 1) / (groupSize + 1))
                                                           : "m_Field" + std::to_string(field++);
                            same = name == at.Name() && std::string(group ? "Group" : "int") == at.Type();
                        }
                        return same;
                    });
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
            [&](auto&& check)
            {
                ListOfLists read;
                const size_t end = ReadStream(read, bytes);
                benchmark::DoNotOptimize(end);
                check(
                    [&]
                    {
                        bool same = end == bytes.size() && read.m_Lists.size() == count;
                        for (size_t i = 0; same && i < read.m_Lists.size(); ++i)
                            same = read.m_Lists[i].empty();
                        return same;
                    });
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
