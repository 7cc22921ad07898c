// Reads a 256 MiB file, made in a temporary folder for the run and removed
// after it, in 1 MiB requests: through the asynchronous read manager (one
// request at a time, and with a few requests queued ahead as its callers
// do), and with pread in a loop as a program without the engine would.
// Both read from the page cache: the file was just written. Each 8-byte
// word of the file holds its own offset: every request is sampled as it
// completes (a word of every 4 KiB page and its last word), and the buffers
// the last timed requests left are checked whole after the loop.
//
// Where it stands, on two pinned cores of a shared, loaded machine (median
// of five repetitions a run): one request at a time 0.51, 0.86, 0.89x
// pread's throughput, four queued 0.93, 0.95, 1.24x; an earlier tree,
// from before positioned reads went straight to the file, gave 0.77, 0.89,
// 0.94x and 0.82, 0.99, 0.99x in the same spell. With compilers on the
// same cores both trees fell to 0.25-0.31x one at a time. What bounds one
// at a time: the copy from the page cache costs the same on both sides (a
// profile of the two: 27% of its samples in the reader thread's copy, 28%
// in pread's), and the requester waits for the reader's hand-off (30%
// spinning for it) and then samples a buffer another core wrote.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint64_t kFileSize = 256ull << 20;
constexpr uint64_t kRequestSize = 1ull << 20;
constexpr uint64_t kRequestCount = kFileSize / kRequestSize;

std::string g_Folder;
std::string g_Path;

bool MakeFile()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/bench_files_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    g_Folder = pattern;
    g_Path = g_Folder + "/large.bin";
    const int descriptor = open(g_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0)
        return false;
    std::vector<uint64_t> block(kRequestSize / 8);
    for (uint64_t i = 0; i < kRequestCount; ++i)
    {
        for (uint64_t w = 0; w < block.size(); ++w)
            block[w] = i * kRequestSize + w * 8;
        if (write(descriptor, block.data(), kRequestSize) != static_cast<ssize_t>(kRequestSize))
        {
            close(descriptor);
            return false;
        }
    }
    close(descriptor);
    return true;
}

void RemoveFile()
{
    unlink(g_Path.c_str());
    rmdir(g_Folder.c_str());
}

// The word at `at` in a request's buffer, which must be its file offset.
uint64_t WordAt(const char* buffer, uint64_t at)
{
    uint64_t word;
    memcpy(&word, buffer + at, sizeof(word));
    return word;
}

// Sampled as each request completes: a word of every 4 KiB page and the
// last word hold their offsets, so a request that read the wrong range, or
// left a page unread, shows.
bool HoldsRequest(const char* buffer, uint64_t request)
{
    const uint64_t offset = request * kRequestSize;
    for (uint64_t at = 0; at < kRequestSize; at += 4096)
        if (WordAt(buffer, at) != offset + at)
            return false;
    return WordAt(buffer, kRequestSize - 8) == offset + kRequestSize - 8;
}

// After timing: every word of the buffer holds its offset.
bool HoldsWholeRequest(const char* buffer, uint64_t request)
{
    const uint64_t offset = request * kRequestSize;
    for (uint64_t at = 0; at < kRequestSize; at += 8)
        if (WordAt(buffer, at) != offset + at)
            return false;
    return true;
}

void BM_ReadFile_pread(benchmark::State& state)
{
    const int descriptor = open(g_Path.c_str(), O_RDONLY);
    std::vector<char> buffer(kRequestSize);
    for (auto _ : state)
    {
        for (uint64_t i = 0; i < kRequestCount; ++i)
        {
            ssize_t read;
            do
                read = pread(descriptor, buffer.data(), kRequestSize, static_cast<off_t>(i * kRequestSize));
            while (read < 0 && errno == EINTR);
            if (read != static_cast<ssize_t>(kRequestSize) || !HoldsRequest(buffer.data(), i))
                state.SkipWithError("short or wrong pread");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    close(descriptor);
    if (!HoldsWholeRequest(buffer.data(), kRequestCount - 1))
        state.SkipWithError("the last request's bytes differ from the file's");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// `depth` requests are kept submitted; each completed one is reused for the
// next range.
void BM_ReadFile_ours(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<AsyncReadCommand>> commands;
    std::vector<std::vector<char>> buffers(depth, std::vector<char>(kRequestSize));
    for (int i = 0; i < depth; ++i)
    {
        commands.push_back(std::make_unique<AsyncReadCommand>());
        commands.back()->path = g_Path.c_str();
        commands.back()->buffer = buffers[i].data();
        commands.back()->size = kRequestSize;
    }
    for (auto _ : state)
    {
        uint64_t submitted = 0;
        for (; submitted < static_cast<uint64_t>(depth) && submitted < kRequestCount; ++submitted)
        {
            commands[submitted]->offset = submitted * kRequestSize;
            AsyncReadManager::Request(*commands[submitted]);
        }
        for (uint64_t done = 0; done < kRequestCount; ++done)
        {
            AsyncReadCommand& command = *commands[done % depth];
            AsyncReadManager::WaitForRequest(command);
            if (command.status != kAsyncReadComplete ||
                !HoldsRequest(static_cast<const char*>(command.buffer), command.offset / kRequestSize))
                state.SkipWithError("read failed or read the wrong range");
            if (submitted < kRequestCount)
            {
                command.offset = submitted++ * kRequestSize;
                AsyncReadManager::Request(command);
            }
        }
    }
    bool whole = true;
    for (const std::unique_ptr<AsyncReadCommand>& command : commands)
        whole = whole && HoldsWholeRequest(static_cast<const char*>(command->buffer), command->offset / kRequestSize);
    if (!whole)
        state.SkipWithError("the last requests' bytes differ from the file's");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Five repetitions of each, all in random order (main asks for the
// interleaving), compared by their medians: a busy spell of the shared
// machine then weighs on both sides alike instead of on whichever ran in it.
// The reader thread sleeps while pread runs. pread reads one request at a
// time whatever the depth: it runs beside each of ours so that the shared
// reporter pairs them.
BENCHMARK(BM_ReadFile_pread)
    ->Name("ReadFile/pread")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BenchRepetitions(5))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadFile_ours)
    ->Name("ReadFile/ours")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BenchRepetitions(5))
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (!MakeFile())
    {
        std::fprintf(stderr, "could not create the 256 MiB test file\n");
        RemoveFile();
        return 1;
    }
    CreateFileSystem();
    AsyncReadManager::Initialize();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    AsyncReadManager::Cleanup();
    DestroyFileSystem();
    RemoveFile();
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
