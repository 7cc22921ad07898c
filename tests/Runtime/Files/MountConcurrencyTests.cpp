// Loading threads bind paths while the main thread mounts and unmounts
// handlers. Run under ThreadSanitizer with the "threads" label.
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class MountConcurrencyTest : public FileSystemFixture
{
};

// Each round leaves zone, other and the memory file system unmounted, so once the threads have
// joined, "zone:/level0" must fall back to the local handler.
TEST_F(MountConcurrencyTest, PathsResolveWhileHandlersComeAndGo)
{
    constexpr int kMounts = 2000;
    constexpr int kResolvesPerThread = 4000;
    FileSystem& files = *GetFileSystem();
    FileSystemHandler* local = files.GetLocalHandler();
    FaultyMemoryHandler zone("zone:/");
    FaultyMemoryHandler other("other:/");

    // The threads count mismatches here and the main thread alone does the asserting, once they
    // have joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> resolvers;
    for (int t = 0; t < 4; ++t)
    {
        resolvers.emplace_back(
            [&]
            {
                for (int i = 0; i < kResolvesPerThread; ++i)
                {
                    FileSystemEntry mounted("zone:/level0");
                    // Both answers are right: zone while it is mounted, the local handler while it
                    // is not. Finding other's handler, or null, counts as wrong.
                    if (mounted.handler != &zone && mounted.handler != local)
                        ++wrong;
                    FileSystemEntry disk("/data/level0");
                    if (disk.handler != local)
                        ++wrong;
                    const EngineString absolute = files.ToAbsolute("level0");
                    // The current directory switches between "" and "/data", so just "level0" and
                    // "/data/level0" are whole results; a mixture of the two would show a torn
                    // read.
                    if (absolute != "level0" && absolute != "/data/level0")
                        ++wrong;
                    // The answer is dropped: the call is there to run this lookup against the
                    // mounting thread.
                    files.IsAbsolute("zone:/x");
                }
            });
    }

    for (int i = 0; i < kMounts; ++i)
    {
        files.MountHandler(&zone);
        files.MountHandler(&other);
        files.SetCurrentDirectory((i % 2) ? "/data" : "");
        files.UnmountHandler(&zone);
        files.UnmountHandler(&other);
        files.MountMemoryFileSystem();
        files.UnmountHandler(files.GetMemoryHandler());
    }
    // The threads hold references to zone, other and wrong, so they must end before these locals
    // do.
    for (std::thread& resolver : resolvers)
        resolver.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(files.FindHandler("zone:/level0"), local);
}
}
