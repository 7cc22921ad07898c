// A 64 MiB bundle of 128 KiB LZ4 blocks is downloaded once (fed through the
// stream loader into a download cache in a temporary folder). Each
// iteration then loads it again from the cache, as a second download of a
// cached bundle does: the entry is opened without a request and every byte
// of its stream is read through the bundle's archive in 1 MiB requests.
// Beside it, a loop preads the same stored blocks from the cached file and
// decodes them with LZ4_decompress_safe. Every request's bytes (every
// block's, on the library side) are sampled against the bundle's stream as
// they are read, and the bytes the last timed request left are compared
// whole after the loop: a side that returned other bytes fails the run.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Loading/Bundles/BundleDownload.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/SameBytes.h"
#include "tests/support/Archive/ArchiveBuilder.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr size_t kStreamSize = 64ull << 20;
constexpr uint32_t kBlockSize = 128 * 1024;
constexpr size_t kRequestSize = 1ull << 20;
const char kURL[] = "http://bundles.test/large.bundle";

std::string g_Folder;
std::string g_Stream;    // what the bundle holds
std::string g_EntryData; // the cached archive
std::vector<StorageBlock> g_Blocks;
std::vector<uint64_t> g_FileOffsets;

// The cache folder of the run: entries by name under one root.
class RunCache : public IBundleDownloadCache
{
public:
    std::string GetCachedName(const std::string&, const Hash128&) override { return "large"; }
    std::string GetCachedPath(const std::string& name, bool create) override
    {
        const std::string path = name.empty() ? g_Folder + "/cache" : g_Folder + "/cache/" + name;
        if (create)
            std::filesystem::create_directories(path);
        return path;
    }
    int64_t GetFreeBytes() override { return int64_t(1) << 40; }
    bool FreeSpace(int64_t) override { return true; }
    std::string CreateTemporaryFolder() override
    {
        const std::string path = g_Folder + "/cache/Temp/writing";
        std::filesystem::create_directories(path);
        return path;
    }
    size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>&) override
    {
        return WriteBytesToFile("1\n__data\n", 9, (folder + "/__info").c_str()) ? 9 : 0;
    }
    bool MoveFolder(const std::string& from, const std::string& to) override
    {
        std::error_code error;
        std::filesystem::rename(from, to, error);
        return !error;
    }
    void AddEntry(const std::string&, int64_t) override {}
    bool GetCompression() override { return true; }
};

RunCache g_Cache;

bool Download()
{
    ArchiveBuildOptions options;
    options.blockCodes = {2};
    options.blockSize = kBlockSize;
    g_Stream = MakeTestBytes(kStreamSize, 17, 3);
    const BuiltArchive built = BuildArchive({{"CAB-large", g_Stream, 4}}, options);
    auto* operation = new AssetBundleLoadFromStreamAsyncOperation(kURL);
    operation->SetCachedName("large");
    operation->SetThreadedConversion(true);
    bool fine = true;
    for (size_t at = 0; at < built.bytes.size() && fine; at += 65536)
        fine = operation->Feed(built.bytes.data() + at, std::min<size_t>(65536, built.bytes.size() - at));
    fine = fine && operation->Finish();
    if (fine)
    {
        ArchiveStorageReader* reader = operation->GetArchiveReader();
        uint64_t offset = reader->GetDataOffset();
        for (const StorageBlock& block : reader->blocksInfo.blocks)
        {
            g_Blocks.push_back(block);
            g_FileOffsets.push_back(offset);
            offset += block.compressedSize;
        }
        g_EntryData = operation->GetCacheFolder() + "/__data";
    }
    operation->Release();
    operation->Release();
    return fine;
}

// The last request of a whole read holds the stream's last bytes.
void CheckLastRequest(benchmark::State& state, const std::vector<char>& buffer, bool sampledWrong)
{
    if (sampledWrong || std::memcmp(buffer.data(), g_Stream.data() + kStreamSize - buffer.size(), buffer.size()) != 0)
        state.SkipWithError("the bytes read differ from the bundle's");
}

void CachedBundle_ours(benchmark::State& state)
{
    std::vector<char> buffer(kRequestSize);
    bool wrong = false;
    for (auto _ : state)
    {
        BundleDownload download(kURL, Hash128(), 0, true, g_Folder + "/download.part");
        download.Start();
        if (!download.IsFromCache() || download.GetLoadOperation() == nullptr)
        {
            state.SkipWithError("not loaded from the cache");
            break;
        }
        ArchiveStorageReader& reader = *download.GetLoadOperation()->GetArchiveReader();
        uint64_t total = 0;
        uint64_t count = 0;
        while (reader.Read(total, buffer.size(), buffer.data(), &count) && count > 0 && total + count <= kStreamSize)
        {
            wrong |= !SampledBytesMatch(buffer.data(), g_Stream.data() + total, count);
            total += count;
        }
        if (total != kStreamSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    CheckLastRequest(state, buffer, wrong);
    state.SetBytesProcessed(state.iterations() * kStreamSize);
}

void CachedBundle_lz4(benchmark::State& state)
{
    std::vector<char> buffer(kRequestSize);
    std::vector<char> input(kBlockSize * 2);
    bool wrong = false;
    for (auto _ : state)
    {
        const int descriptor = open(g_EntryData.c_str(), O_RDONLY);
        size_t filled = 0;
        uint64_t total = 0;
        for (size_t i = 0; i < g_Blocks.size(); ++i)
        {
            const StorageBlock& block = g_Blocks[i];
            if (pread(descriptor, input.data(), block.compressedSize, static_cast<off_t>(g_FileOffsets[i])) !=
                static_cast<ssize_t>(block.compressedSize))
                state.SkipWithError("pread");
            // Blocks LZ4 could not shrink are stored as they are.
            if (block.compressedSize == block.uncompressedSize)
                memcpy(buffer.data() + filled, input.data(), block.uncompressedSize);
            else if (LZ4_decompress_safe(input.data(), buffer.data() + filled, static_cast<int>(block.compressedSize),
                                         static_cast<int>(block.uncompressedSize)) !=
                     static_cast<int>(block.uncompressedSize))
                state.SkipWithError("decode");
            wrong |= !SampledBytesMatch(buffer.data() + filled, g_Stream.data() + total, block.uncompressedSize);
            filled += block.uncompressedSize;
            total += block.uncompressedSize;
            if (filled == buffer.size())
                filled = 0;
        }
        close(descriptor);
        if (total != kStreamSize)
            state.SkipWithError("short");
        benchmark::DoNotOptimize(buffer.data());
    }
    CheckLastRequest(state, buffer, wrong);
    state.SetBytesProcessed(state.iterations() * kStreamSize);
}

BENCHMARK(CachedBundle_ours)->Name("CachedBundle64M/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CachedBundle_lz4)->Name("CachedBundle64M/lz4_decompress_safe")->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    benchmark::Initialize(&argc, argv);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/bench_bundle_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    g_Folder = pattern;
    CreateFileSystem();
    SetBundleDownloadCache(&g_Cache);
    const bool made = Download();
    bool failed = false;
    if (made)
    {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        failed = reporter.Failed();
    }
    else
    {
        std::fprintf(stderr, "could not download the benchmark bundle\n");
    }
    SetBundleDownloadCache(nullptr);
    DestroyFileSystem();
    std::error_code ignored;
    std::filesystem::remove_all(g_Folder, ignored);
    benchmark::Shutdown();
    return made && !failed ? 0 : 1;
}
