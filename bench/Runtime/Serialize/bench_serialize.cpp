// The hot path of every load: small objects stream-read from memory, beside
// memcpy of the same bytes, the floor any reader of that data has. Objects
// are read one after another through one reader (a batch, as the copy
// services do) and each through its own transfer bound to its own range (as
// the serialized-file reader does). After the table the slowdown of each
// beside memcpy is printed; the target is within 4x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

namespace
{
constexpr int kObjectCount = 100000;

// A small persistent object: an ID, a transform and a few flags.
struct SmallObject
{
    int32_t m_ID = 0;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    float m_Scale = 1;
    uint8_t m_Layer = 0;
    bool m_Enabled = false;
    uint16_t m_Tag = 0;

    static const char* GetTypeString() { return "SmallObject"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Scale);
        TRANSFER(m_Layer);
        TRANSFER(m_Enabled);
        TRANSFER(m_Tag);
        transfer.Align();
    }
};

const dynamic_array<uint8_t>& Stream()
{
    static const dynamic_array<uint8_t> bytes = [] {
        dynamic_array<uint8_t> out;
        MemoryCacheWriter sink(out);
        StreamWriteTransfer writer;
        writer.GetCachedWriter().InitWrite(sink);
        for (int i = 0; i < kObjectCount; ++i)
        {
            SmallObject object;
            object.m_ID = i;
            object.m_Position = Vector3f(float(i), 1, 2);
            object.m_Layer = uint8_t(i);
            object.m_Enabled = (i & 1) != 0;
            object.m_Tag = uint16_t(i * 3);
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

void StreamReadBatch(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    std::vector<SmallObject> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(bytes);
        StreamReadTransfer reader;
        reader.GetCachedReader().InitRead(source, 0, bytes.size());
        for (SmallObject& object : objects)
            reader.Transfer(object, "Base");
        benchmark::DoNotOptimize(reader.GetCachedReader().End());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The same bytes as equal blocks of the serialized-file reader's size.
void StreamReadBlocks(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    const size_t blockSize = 7168;
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += blockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + at);
    std::vector<SmallObject> objects(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacherReadBlocks source(blocks.data(), bytes.size(), blockSize);
        StreamReadTransfer reader;
        reader.GetCachedReader().InitRead(source, 0, bytes.size());
        for (SmallObject& object : objects)
            reader.Transfer(object, "Base");
        benchmark::DoNotOptimize(reader.GetCachedReader().End());
        benchmark::ClobberMemory();
    }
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

// Prints each stream read's time over memcpy's after the table.
class SlowdownReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the medians are compared, else the single runs.
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && m_Medians.count(run.run_name.str()) == 0)
                m_Times[run.run_name.str()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                m_Times[run.run_name.str()] = run.GetAdjustedRealTime();
                m_Medians.insert(run.run_name.str());
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_Times.find("StreamRead100k/memcpy");
        if (base == m_Times.end() || base->second <= 0)
            return;
        std::printf("%d objects of %zu bytes\n", kObjectCount, ObjectSize());
        for (const auto& [name, time] : m_Times)
            if (name != base->first)
                std::printf("ratio %-28s vs memcpy: %.2fx slower (target: within 4x)\n", name.c_str(),
                            time / base->second);
    }

private:
    std::map<std::string, double> m_Times;
    std::set<std::string> m_Medians;
};
}

BENCHMARK(Memcpy)->Name("StreamRead100k/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadBatch)->Name("StreamRead100k/batch")->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadBlocks)->Name("StreamRead100k/batch_7168")->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadEach)->Name("StreamRead100k/each")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SlowdownReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
