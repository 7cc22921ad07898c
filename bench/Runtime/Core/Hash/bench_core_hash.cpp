// Throughput of the engine's hashes over buffers the size of archive blocks;
// CRC-32 is measured beside zlib's crc32 over the same bytes: every checksum
// either timed loop computes must equal the other side's of the same bytes,
// or the run fails. Ours, pinned to one core of a shared, loaded machine
// (four runs): 14-15x zlib's throughput over 64 bytes, 2.1-3.7x over 4 KiB,
// 2.0-2.4x over 128 KiB.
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

uint32_t OurCRC32(const std::vector<uint8_t>& data)
{
    return CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size()));
}
uint32_t ZlibCRC32(const std::vector<uint8_t>& data)
{
    return uint32_t(crc32(0L, data.data(), uInt(data.size())));
}

// The timed loop of one side, each checksum kept; every one must equal the
// other side's checksum of the same bytes, or the run fails.
template <uint32_t (*Side)(const std::vector<uint8_t>&), uint32_t (*Other)(const std::vector<uint8_t>&)>
void CRC32Loop(benchmark::State& state)
{
    const std::vector<uint8_t> data = MakeBuffer(size_t(state.range(0)));
    const uint32_t expected = Other(data);
    uint32_t differing = 0;
    for (auto _ : state)
    {
        const uint32_t checksum = Side(data);
        benchmark::DoNotOptimize(checksum);
        differing |= checksum ^ expected;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    if (differing != 0)
        state.SkipWithError("the timed checksums differ from the other side's");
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

BENCHMARK(CRC32Loop<OurCRC32, ZlibCRC32>)->Name("CRC32/ours")->Arg(64)->Arg(4096)->Arg(128 << 10);
BENCHMARK(CRC32Loop<ZlibCRC32, OurCRC32>)->Name("CRC32/zlib")->Arg(64)->Arg(4096)->Arg(128 << 10);
BENCHMARK(SpookyHash128)->Name("SpookyHash128")->Arg(32)->Arg(4096);
BENCHMARK(Murmur)->Name("MurmurHash2")->Arg(16)->Arg(4096);

BENCH_MAIN_WITH_RATIOS()
