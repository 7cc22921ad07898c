// Throughput of the engine's hashes over buffers the size of archive blocks;
// CRC-32 is measured beside zlib's crc32 over the same bytes, and both must
// give the same checksum.
#include "bench/support/RatioReporter.h"

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Hash/MurmurHash2.h"
#include "Runtime/Core/Hash/SpookyHash.h"

#include <zlib.h>

#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> MakeBuffer(size_t size)
{
    std::mt19937 random(17);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Both sides end on the same checksum of the same bytes, or the run fails.
bool SameCRC32(benchmark::State& state, const std::vector<uint8_t>& data)
{
    const uint32_t ours = CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size()));
    const uint32_t zlib = uint32_t(crc32(0L, data.data(), uInt(data.size())));
    if (ours != zlib)
        state.SkipWithError("our CRC-32 differs from zlib's");
    return ours == zlib;
}

void CRC32Ours(benchmark::State& state)
{
    const std::vector<uint8_t> data = MakeBuffer(size_t(state.range(0)));
    if (!SameCRC32(state, data))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void CRC32Zlib(benchmark::State& state)
{
    const std::vector<uint8_t> data = MakeBuffer(size_t(state.range(0)));
    if (!SameCRC32(state, data))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void SpookyHash128(benchmark::State& state)
{
    const std::vector<uint8_t> data = MakeBuffer(size_t(state.range(0)));
    for (auto _ : state)
    {
        uint64_t a = 0, b = 0;
        SpookyHash::Hash128(data.data(), data.size(), &a, &b);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Murmur(benchmark::State& state)
{
    const std::vector<uint8_t> data = MakeBuffer(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2(data.data(), data.size(), kMurmurSeedShaderProperties));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(CRC32Ours)->Name("CRC32/ours")->Arg(64)->Arg(4096)->Arg(128 << 10);
BENCHMARK(CRC32Zlib)->Name("CRC32/zlib")->Arg(64)->Arg(4096)->Arg(128 << 10);
BENCHMARK(SpookyHash128)->Name("SpookyHash128")->Arg(32)->Arg(4096);
BENCHMARK(Murmur)->Name("MurmurHash2")->Arg(16)->Arg(4096);

BENCH_MAIN_WITH_RATIOS()
