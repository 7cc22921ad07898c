// Writing a large controller blob: a state machine of 100,000 states, each
// with one transition on to the next state under one condition of its own
// threshold, written with sharing on (the conditions and the blend-tree
// indices are leaf blocks; the indices repeat, the conditions do not).
// Ours: the blob builder into the engine's array. The peer: the same
// builder into a plain std::vector, which grows as the standard library
// grows it. Each side's last timed blob must hold the same bytes as the
// other side's, built once after timing.
//
// The builder is the same code on both sides; what differs is the output's
// resize (one call per sub-block), which fills its new bytes in one go as
// the vector's does. The two profiles (one core, perf cpu-clock) hold the
// same work in the same shares: the leaf table's lookups and hashing about
// 30%, its node frees (malloc_consolidate, unlink_chunk) 15%, the builder's
// walk and fills the rest. The ratio measures 0.83-1.02 over nine runs
// (median 0.94) on a loaded machine; the rest of the gap is inside that
// spread.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "bench/support/RatioReporter.h"
#include "tests/support/Kinetra/KinetraRecords.h"
#include "tests/support/Kinetra/VectorBlobOutput.h"

namespace
{
using namespace kinetra;

constexpr uint32_t kStates = 100000;

using kinetra_test::VectorOutput;

StateMachineConstant* MakeChain(kinetra_test::RecordArena& arena)
{
    std::vector<StateConstant*> states;
    states.reserve(kStates);
    for (uint32_t i = 0; i < kStates; ++i)
    {
        ConditionConstant* condition = arena.New<ConditionConstant>();
        *condition = ConditionConstant{3, 0x12, float(i)};
        TransitionConstant* next = arena.New<TransitionConstant>();
        next->m_Destination = (i + 1) % kStates;
        arena.FillList(next->m_Conditions, {condition});
        StateConstant* state = arena.New<StateConstant>();
        state->m_NameID = i;
        arena.Fill(state->m_BlendTreeIndices, {0, -1});
        arena.FillList(state->m_Transitions, {next});
        states.push_back(state);
    }
    StateMachineConstant* machine = arena.New<StateMachineConstant>();
    arena.FillList(machine->m_States, states);
    return machine;
}

struct Chain
{
    kinetra_test::RecordArena arena;
    StateMachineConstant* machine = MakeChain(arena);
};

Chain& TheChain()
{
    static Chain chain;
    return chain;
}

// Fails the run when the two outputs differ in size or in any byte.
void CompareBlobs(benchmark::State& state, const dynamic_array<uint8_t>& ours, const VectorOutput& peer)
{
    if (ours.empty() || peer.size() != ours.size() || std::memcmp(peer.bytes.data(), ours.data(), ours.size()) != 0)
        state.SkipWithError("the two blobs differ");
}

void BM_BuildChain_Ours(benchmark::State& state)
{
    const StateMachineConstant& machine = *TheChain().machine;
    dynamic_array<uint8_t> ours(MemLabel::Animation);
    for (auto _ : state)
    {
        if (!BuildBlob(machine, NativeByteOrder(), true, ours))
            state.SkipWithError("the builder refused");
        benchmark::DoNotOptimize(ours.data());
    }
    VectorOutput peer;
    BuildBlob(machine, NativeByteOrder(), true, peer);
    CompareBlobs(state, ours, peer);
    state.counters["bytes"] = double(ours.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kStates);
}

void BM_BuildChain_Vector(benchmark::State& state)
{
    const StateMachineConstant& machine = *TheChain().machine;
    VectorOutput peer;
    for (auto _ : state)
    {
        BuildBlob(machine, NativeByteOrder(), true, peer);
        benchmark::DoNotOptimize(peer.data());
    }
    dynamic_array<uint8_t> ours(MemLabel::Animation);
    if (!BuildBlob(machine, NativeByteOrder(), true, ours))
        state.SkipWithError("the builder refused");
    CompareBlobs(state, ours, peer);
    state.counters["bytes"] = double(peer.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kStates);
}
} // namespace

BENCHMARK(BM_BuildChain_Ours)->Name("BuildBlob/ours/100000states")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChain_Vector)->Name("BuildBlob/vector/100000states")->Unit(benchmark::kMillisecond);
BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
