// The hot path of every load: 100,000 records of fixed-size fields (the
// mesh's submesh records, which declare their fixed stream layout)
// stream-read from memory through their Transfer template (each as one
// block where it lies in one), beside memcpy of the same bytes, the
// floor any reader of that data has. The target is within 4x of memcpy's
// time, a printed ratio of at least 0.25.
//
// Sources, as the engine reads memory:
//   batch_256     one reader over a byte array in 256-byte blocks (the copy
//                 services' memory reader);
//   blocks_256    one reader over a list of 256-byte blocks (what a clone's
//                 block writer filled);
//   blocks_7168   the same with the serialized-file reader's block size;
//   each_256      a transfer of its own per object, bound to the object's
//                 range (as the serialized-file reader binds one per object).
// Every case's objects must come back as they were written (checked after
// timing); a difference fails the run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "bench/support/RatioReporter.h"

namespace
{
constexpr int kObjectCount = 100000;

static_assert(kFixedStreamLayout<SubMesh>, "the records timed are read as one block each");
using SmallObject = SubMesh;

SmallObject Written(int i)
{
    SmallObject object;
    object.firstByte = uint32_t(i) * 6;
    object.indexCount = uint32_t(i % 97) * 3;
    object.topology = i & 1 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
    object.firstVertex = uint32_t(i) * 4;
    object.vertexCount = uint32_t(i % 89);
    object.localAABB = AABB(Vector3f(float(i), 1, 2), Vector3f(0.5f, float(i % 7), 3));
    return object;
}

void CheckReadAsWritten(benchmark::State& state, const std::vector<SmallObject>& objects)
{
    for (int i = 0; i < kObjectCount; ++i)
    {
        const SmallObject expected = Written(i);
        const SmallObject& read = objects[size_t(i)];
        if (read.firstByte != expected.firstByte || read.indexCount != expected.indexCount ||
            read.topology != expected.topology || read.firstVertex != expected.firstVertex ||
            read.vertexCount != expected.vertexCount || !(read.localAABB.m_Center == expected.localAABB.m_Center) ||
            !(read.localAABB.m_Extent == expected.localAABB.m_Extent))
        {
            state.SkipWithError("an object read back differs from the one written");
            return;
        }
    }
}

const dynamic_array<uint8_t>& Stream()
{
    static const dynamic_array<uint8_t> bytes = []
    {
        dynamic_array<uint8_t> out;
        MemoryCacheWriter sink(out);
        StreamWriteTransfer writer;
        writer.GetCachedWriter().InitWrite(sink);
        for (int i = 0; i < kObjectCount; ++i)
        {
            SmallObject object = Written(i);
            writer.Transfer(object, "Base");
        }
        writer.GetCachedWriter().CompleteWriting();
        return out;
    }();
    return bytes;
}

size_t ObjectSize()
{
    return Stream().size() / kObjectCount;
}

void ReadAll(CacheReaderBase& source, std::vector<SmallObject>& objects, size_t size)
{
    StreamReadTransfer reader;
    reader.GetCachedReader().InitRead(source, 0, size);
    for (SmallObject& object : objects)
        reader.Transfer(object, "Base");
    benchmark::DoNotOptimize(reader.GetCachedReader().End());
}

void StreamReadBatch(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    std::vector<SmallObject> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(bytes);
        ReadAll(source, objects, bytes.size());
        benchmark::ClobberMemory();
    }
    CheckReadAsWritten(state, objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The same bytes as a list of equal blocks.
template <size_t blockSize>
void StreamReadBlocks(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += blockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + at);
    std::vector<SmallObject> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacherReadBlocks source(blocks.data(), bytes.size(), blockSize);
        ReadAll(source, objects, bytes.size());
        benchmark::ClobberMemory();
    }
    CheckReadAsWritten(state, objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void StreamReadEach(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    const size_t size = ObjectSize();
    std::vector<SmallObject> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(bytes);
        for (int i = 0; i < kObjectCount; ++i)
        {
            StreamReadTransfer reader;
            reader.GetCachedReader().InitRead(source, size_t(i) * size, size);
            reader.Transfer(objects[size_t(i)], "Base");
            benchmark::DoNotOptimize(reader.GetCachedReader().End());
        }
        benchmark::ClobberMemory();
    }
    CheckReadAsWritten(state, objects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Memcpy(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
}

// memcpy is run beside each case, so that every ratio pairs runs made in
// the same spell of the shared machine.
BENCHMARK(StreamReadBatch)->Name("StreamRead100k/ours/batch_256")->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Name("StreamRead100k/memcpy/batch_256")->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadBlocks<256>)->Name("StreamRead100k/ours/blocks_256")->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Name("StreamRead100k/memcpy/blocks_256")->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadBlocks<7168>)->Name("StreamRead100k/ours/blocks_7168")->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Name("StreamRead100k/memcpy/blocks_7168")->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadEach)->Name("StreamRead100k/ours/each_256")->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Name("StreamRead100k/memcpy/each_256")->Unit(benchmark::kMicrosecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
