// Feeds arbitrary bytes to the download cache's index files: the input,
// cut at its zero bytes, becomes the cache folder's "__info" and the
// "__info" of up to eight entry folders in an in-memory sandbox; the cache
// then reads its index on its thread, and every entry's file list is read
// again. Bad files must come out as entries left out or defaults, never as
// a crash, a hang or a huge allocation.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Player/Loop/Caching.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
const char kCacheFolder[] = "mem:/sandbox/Library/KovexCache/fuzz";
constexpr size_t kMostEntries = 8;

void SilenceListener(const char*, const char*, int, bool) {}

std::vector<std::string> SplitAtZeros(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != 0)
            parts.back() += char(data[i]);
        else if (parts.size() <= kMostEntries)
            parts.emplace_back();
    }
    return parts;
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteBytesToFile(text.data(), text.size(), path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RegisterLogListener(SilenceListener);
    CreateFileSystem();
    GetFileSystem()->MountMemoryFileSystem();
    // The cache lives under the sandbox's Library folder: here, in memory.
    setenv("VELORA_SANDBOX", "mem:/sandbox", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = SplitAtZeros(data, size);
    const std::string folder = kCacheFolder;
    for (const char* level : {"mem:/sandbox", "mem:/sandbox/Library", "mem:/sandbox/Library/KovexCache", kCacheFolder})
        CreateDirectoryAtPath(level);
    WriteText(folder + "/__info", parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
    {
        // Names with and without a version after an at sign.
        const std::string entry = folder + "/entry" + std::to_string(i) + (i % 2 == 0 ? "@" + std::to_string(i) : "");
        CreateDirectoryAtPath(entry.c_str());
        WriteText(entry + "/__info", parts[i]);
        WriteText(entry + "/__data", std::string(i * 10, 'd'));
    }
    {
        Cache cache;
        cache.OpenIndex("fuzz");
        cache.WaitForIndex();
        for (const Cache::Entry& entry : cache.GetEntries())
        {
            int64_t time = 0;
            std::vector<std::string> names;
            Caching::ReadCacheInfo(entry.path, time, &names);
            if (names.size() > size)
                abort();
        }
        cache.GetBytesUsed();
        cache.FreeSpace(25);
    }
    DeleteFileOrDirectory("mem:/sandbox");
    return 0;
}
