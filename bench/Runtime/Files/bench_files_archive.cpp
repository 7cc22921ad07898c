// Reads every byte of a 64 MiB archive of 128 KiB blocks through an archive
// read file of a newly opened reader in 1 MiB requests, beside a loop that preads the same compressed
// blocks from the same file and decodes them with the raw library: LZ4 with
// LZ4_decompress_safe, LZMA with a raw LZMA1 decoder per block. Then random
// 4 KiB reads of the LZ4 archive, beside a loop that decodes the whole block
// for every read, with the reader's block cache hit rate as a counter. The
// archives are made in a temporary folder for the run and removed after it.
// Every request's bytes (every block's, on the library side) are sampled
// against the stream the archives were built from as they are read, and the
// bytes the last timed request left are compared whole after the loop: a
// side that returned other bytes fails the run.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/SameBytes.h"
#include "tests/support/Archive/ArchiveBuilder.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr size_t kStreamSize = 64ull << 20;
// The stream splits into 512 blocks, and one 1 MiB request covers exactly 8 of them.
// ReadWithLibrary depends on the request size being a whole multiple of this.
constexpr uint32_t kBlockSize = 128 * 1024;
constexpr size_t kRequestSize = 1ull << 20;
constexpr size_t kRandomReads = 4096;
constexpr size_t kRandomReadSize = 4096;

// One archive on disk with what both sides need to read it. The entries of blocks and fileOffsets
// match by index. The reader stays open for the whole run and serves the random reads; the
// whole-archive runs open readers of their own.
struct BenchArchive
{
    std::string path;
    std::vector<StorageBlock> blocks;
    std::vector<uint64_t> fileOffsets; // of each block's stored bytes
    ArchiveStorageReader* reader = nullptr;
};

std::string g_Folder;
std::string g_Stream; // what both archives hold
BenchArchive g_Lz4;
BenchArchive g_Lzma;

// Builds the archive in memory, writes it to the folder and opens it again, so that the block
// table the library side uses is the one the reader parsed. Returns false if the reader cannot
// open it.
bool Make(BenchArchive& archive, const std::string& name, uint32_t code, const std::string& stream)
{
    ArchiveBuildOptions options;
    options.blockCodes = {code};
    options.blockSize = kBlockSize;
    const BuiltArchive built = BuildArchive({{"stream", stream}}, options);
    archive.path = g_Folder + "/" + name;
    WriteBytesFile(archive.path, built.bytes);
    // Stored in the archive before Open is tried, so main releases the reader even when opening
    // fails.
    archive.reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
    if (archive.reader->Open(archive.path.c_str()) != 0)
        return false;
    // The stored blocks lie back to back from dataOffset, so each one starts where the compressed
    // sizes before it end. With sizes 100 and 80, the third block starts at dataOffset + 180.
    uint64_t offset = built.layout.dataOffset;
    for (const StorageBlock& block : archive.reader->blocksInfo.blocks)
    {
        archive.blocks.push_back(block);
        archive.fileOffsets.push_back(offset);
        offset += block.compressedSize;
    }
    return true;
}

// The last request of a whole read holds the stream's last bytes.
void CheckLastRequest(benchmark::State& state, const std::vector<char>& buffer, bool sampledWrong)
{
    // The buffer holds 1 MiB, so the comparison starts 63 MiB into the stream. A mismatch found by
    // sampling fails the run without it.
    if (sampledWrong || std::memcmp(buffer.data(), g_Stream.data() + kStreamSize - buffer.size(), buffer.size()) != 0)
        state.SkipWithError("the bytes read differ from the stream's");
}

// A fresh reader each time, as a program opening the archive has: nothing
// decoded before is in its cache.
void ReadThroughArchive(benchmark::State& state, BenchArchive& archive)
{
    std::vector<char> buffer(kRequestSize);
    // Mismatches are gathered here and reported once after the loop.
    bool wrong = false;
    for (auto _ : state)
    {
        ArchiveStorageReader* reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
        if (reader->Open(archive.path.c_str()) != 0)
            state.SkipWithError("open");
        uint64_t total = 0;
        {
            // The inner scope ends the file's life before the reader it was built on is released.
            ArchiveReadFile file(reader, &reader->directory[0]);
            uint64_t count = 0;
            // The bound on total + count is tested before the bytes are sampled, which keeps the
            // comparison inside g_Stream should the file yield too much. With full requests, 64
            // reads deliver the stream and one more reports zero; that last one has to leave the
            // buffer alone, since CheckLastRequest compares it afterwards.
            while (file.Read(buffer.size(), buffer.data(), &count) && count > 0 && total + count <= kStreamSize)
            {
                wrong |= !SampledBytesMatch(buffer.data(), g_Stream.data() + total, count);
                total += count;
            }
        }
        reader->Release(MemLabel::File);
        if (total != kStreamSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    CheckLastRequest(state, buffer, wrong);
    state.SetBytesProcessed(state.iterations() * kStreamSize);
}

// What a program without the engine does: pread each block and decode it
// into the request buffer with the library.
template <class Decode>
void ReadWithLibrary(benchmark::State& state, BenchArchive& archive, Decode decode)
{
    const int descriptor = open(archive.path.c_str(), O_RDONLY);
    std::vector<char> buffer(kRequestSize);
    // Twice the block size leaves room for a block whose stored form is larger than its 128 KiB of
    // content, as happens with data that does not compress.
    std::vector<char> input(kBlockSize * 2);
    bool wrong = false;
    for (auto _ : state)
    {
        size_t filled = 0;
        uint64_t total = 0;
        for (size_t i = 0; i < archive.blocks.size(); ++i)
        {
            const StorageBlock& block = archive.blocks[i];
            if (pread(descriptor, input.data(), block.compressedSize, archive.fileOffsets[i]) !=
                static_cast<ssize_t>(block.compressedSize))
                state.SkipWithError("pread");
            if (!decode(input.data(), block.compressedSize, buffer.data() + filled, block.uncompressedSize))
                state.SkipWithError("decode");
            // filled is the place in the request buffer and total the place in the stream. For the
            // ninth block filled is 0 again while total is 1 MiB.
            wrong |= !SampledBytesMatch(buffer.data() + filled, g_Stream.data() + total, block.uncompressedSize);
            filled += block.uncompressedSize;
            total += block.uncompressedSize;
            // Equality is enough because eight blocks of 128 KiB fill the buffer exactly. The last
            // block ends on the same boundary, so the buffer is left holding the stream's final 1
            // MiB, as CheckLastRequest expects.
            if (filled == buffer.size())
                filled = 0;
        }
        if (total != kStreamSize)
            state.SkipWithError("short");
        benchmark::DoNotOptimize(buffer.data());
    }
    close(descriptor);
    CheckLastRequest(state, buffer, wrong);
    state.SetBytesProcessed(state.iterations() * kStreamSize);
}

// LZ4_decompress_safe returns the number of bytes written, or a negative value for malformed
// input, so a block that decodes to fewer bytes than expected fails as well.
bool DecodeLz4(const char* input, uint32_t size, char* output, uint32_t outputSize)
{
    return LZ4_decompress_safe(input, output, static_cast<int>(size), static_cast<int>(outputSize)) ==
           static_cast<int>(outputSize);
}

// A stored block starts with 5 bytes of LZMA properties, followed by the raw compressed data. The
// properties become the decoder's options, and the rest is decoded in one pass into an output of
// known size.
bool DecodeLzma(const char* input, uint32_t size, char* output, uint32_t outputSize)
{
    // LZMA_VLI_UNKNOWN marks the end of the filter chain; liblzma reads the array up to that
    // entry.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t*>(input), 5) != LZMA_OK)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    const bool started = lzma_raw_decoder(&stream, filters) == LZMA_OK;
    // lzma_properties_decode allocated the options with malloc, as it was given no allocator, and
    // they belong to the caller. The decoder needs them only while it is set up, so they are freed
    // here whether or not that worked.
    free(filters[0].options);
    if (!started)
        return false;
    stream.next_in = reinterpret_cast<const uint8_t*>(input) + 5;
    stream.avail_in = size - 5;
    stream.next_out = reinterpret_cast<uint8_t*>(output);
    stream.avail_out = outputSize;
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0 && stream.avail_in > 0)
        result = lzma_code(&stream, LZMA_RUN);
    // A raw LZMA1 stream need not carry an end marker, so success is judged by a full output and
    // not by LZMA_STREAM_END. Input that runs out early, or a decoding error before the end,
    // leaves avail_out above zero.
    const bool full = stream.avail_out == 0;
    lzma_end(&stream);
    return full;
}

void Lz4WholeArchive_ours(benchmark::State& state)
{
    ReadThroughArchive(state, g_Lz4);
}
void Lz4WholeArchive_lz4(benchmark::State& state)
{
    ReadWithLibrary(state, g_Lz4, DecodeLz4);
}
void LzmaWholeArchive_ours(benchmark::State& state)
{
    ReadThroughArchive(state, g_Lzma);
}
void LzmaWholeArchive_lzma(benchmark::State& state)
{
    ReadWithLibrary(state, g_Lzma, DecodeLzma);
}

std::vector<uint64_t> RandomOffsets()
{
    // The fixed seed gives both sides the same offsets in the same order. They are not aligned, so
    // some reads span two blocks. The largest is 67,104,767, whose 4,096 bytes still end inside
    // the 67,108,864-byte stream.
    std::mt19937_64 random(42);
    std::vector<uint64_t> offsets(kRandomReads);
    for (uint64_t& offset : offsets)
        offset = random() % (kStreamSize - kRandomReadSize);
    return offsets;
}

// The last random read holds the stream's bytes at its offset.
void CheckLastRandomRead(benchmark::State& state, const std::vector<char>& buffer, uint64_t offset, bool sampledWrong)
{
    if (sampledWrong || std::memcmp(buffer.data(), g_Stream.data() + offset, buffer.size()) != 0)
        state.SkipWithError("the bytes read differ from the stream's");
}

// Reads through the long-lived reader of g_Lz4, so blocks cached in one iteration can serve the
// next, unlike the whole-archive runs, which start with a new reader.
void Lz4Random4K_ours(benchmark::State& state)
{
    const std::vector<uint64_t> offsets = RandomOffsets();
    std::vector<char> buffer(kRandomReadSize);
    ArchiveReadFile file(g_Lz4.reader, &g_Lz4.reader->directory[0]);
    // The benchmark library may call this function several times, and the reader's counters run on
    // across the calls. Only the difference to this snapshot belongs to the present call.
    const ArchiveStorageReader::CacheCounters before = g_Lz4.reader->GetCacheCounters();
    bool wrong = false;
    for (auto _ : state)
    {
        for (uint64_t offset : offsets)
        {
            uint64_t count = 0;
            if (!file.ReadAt(offset, buffer.size(), buffer.data(), &count) || count != buffer.size())
                state.SkipWithError("read");
            wrong |= !SampledBytesMatch(buffer.data(), g_Stream.data() + offset, buffer.size());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    CheckLastRandomRead(state, buffer, offsets.back(), wrong);
    const ArchiveStorageReader::CacheCounters after = g_Lz4.reader->GetCacheCounters();
    const double hits = static_cast<double>(after.hits - before.hits);
    const double decodes = static_cast<double>(after.decodes - before.decodes);
    // Three hits and one decode give 0.75. The test avoids dividing by zero when neither counter
    // moved.
    state.counters["cache_hit_rate"] = hits + decodes > 0 ? hits / (hits + decodes) : 0;
    state.SetBytesProcessed(state.iterations() * kRandomReads * kRandomReadSize);
}

void Lz4Random4K_lz4(benchmark::State& state)
{
    const std::vector<uint64_t> offsets = RandomOffsets();
    const int descriptor = open(g_Lz4.path.c_str(), O_RDONLY);
    std::vector<char> input(kBlockSize * 2);
    std::vector<char> block(kBlockSize);
    std::vector<char> buffer(kRandomReadSize);
    bool wrong = false;
    for (auto _ : state)
    {
        for (uint64_t offset : offsets)
        {
            // Each read decodes its whole block: a reader without a cache.
            const size_t index = offset / kBlockSize;
            // Offset 131,000 lies in block 0 at 131,000, only 72 bytes before its end: first
            // becomes 72, and the other 4,024 bytes come from the start of block 1.
            const size_t inBlock = offset % kBlockSize;
            const StorageBlock& stored = g_Lz4.blocks[index];
            if (pread(descriptor, input.data(), stored.compressedSize, g_Lz4.fileOffsets[index]) < 0 ||
                !DecodeLz4(input.data(), stored.compressedSize, block.data(), stored.uncompressedSize))
                state.SkipWithError("decode");
            const size_t first = std::min(kRandomReadSize, kBlockSize - inBlock);
            // This copy must come before the next block is decoded, because that overwrites the
            // same block buffer.
            memcpy(buffer.data(), block.data() + inBlock, first);
            if (first < kRandomReadSize)
            {
                // index + 1 stays within the table: RandomOffsets keeps each read inside the
                // stream, so none that starts in the last block runs past it.
                const StorageBlock& next = g_Lz4.blocks[index + 1];
                if (pread(descriptor, input.data(), next.compressedSize, g_Lz4.fileOffsets[index + 1]) < 0 ||
                    !DecodeLz4(input.data(), next.compressedSize, block.data(), next.uncompressedSize))
                    state.SkipWithError("decode");
                memcpy(buffer.data() + first, block.data(), kRandomReadSize - first);
            }
            wrong |= !SampledBytesMatch(buffer.data(), g_Stream.data() + offset, buffer.size());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    close(descriptor);
    CheckLastRandomRead(state, buffer, offsets.back(), wrong);
    state.SetBytesProcessed(state.iterations() * kRandomReads * kRandomReadSize);
}

// The two sides of a comparison share the part of the name before the slash. Real time is used so
// that waiting for the file counts as well as processor time.
BENCHMARK(Lz4WholeArchive_ours)->Name("Lz4WholeArchive/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lz4WholeArchive_lz4)
    ->Name("Lz4WholeArchive/lz4_decompress_safe")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LzmaWholeArchive_ours)->Name("LzmaWholeArchive/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LzmaWholeArchive_lzma)
    ->Name("LzmaWholeArchive/lzma_raw_decoder")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Lz4Random4K_ours)->Name("Lz4Random4K/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lz4Random4K_lz4)->Name("Lz4Random4K/lz4_block_per_read")->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Sets up the engine's thread and memory state before the first KOVEX_NEW, then builds the
// archives, runs the benchmarks and takes everything down in reverse. The exit code is 0 only if
// both archives were made and the reporter saw no failure.
int main(int argc, char** argv)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    benchmark::Initialize(&argc, argv);
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so
    // afterwards pattern itself is the folder's path.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/bench_archive_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    g_Folder = pattern;
    CreateFileSystem();
    g_Stream = MakeTestBytes(kStreamSize, 17, 3);
    // The second archive is not attempted when the first fails, so g_Lzma may still have no reader
    // at cleanup.
    const bool made = Make(g_Lz4, "lz4.kovex3d", 2, g_Stream) && Make(g_Lzma, "lzma.kovex3d", 1, g_Stream);
    bool failed = false;
    if (made)
    {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        failed = reporter.Failed();
    }
    else
    {
        std::fprintf(stderr, "could not make the benchmark archives\n");
    }
    // The readers are released before the file system is destroyed, and both archives are unlinked
    // before rmdir, which removes only an empty folder.
    for (BenchArchive* archive : {&g_Lz4, &g_Lzma})
    {
        if (archive->reader != nullptr)
            archive->reader->Release(MemLabel::File);
        unlink(archive->path.c_str());
    }
    DestroyFileSystem();
    rmdir(g_Folder.c_str());
    benchmark::Shutdown();
    return made && !failed ? 0 : 1;
}
