/*
 * Drives the asynchronous reader from submission to final status, on disk files and on an
 * in-memory handler that counts opens and closes. Commands belong to the caller: a test fills one
 * in, passes it to Request, and looks at its status and buffer after WaitForRequest. The counters
 * make the manager's cache of open files visible, which read results alone would not show. Other
 * tests cover stale data, several requesting threads and shutdown. The manager is shared by the
 * whole process, so each test starts it in SetUp and stops it in TearDown.
 */
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/Runtime/Files/Support/FileSystemFixture.h"
#include "tests/support/Log/LogCapture.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
class AsyncReadManagerTest : public FileSystemFixture
{
protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        GetFileSystem()->MountHandler(&m_Counted);
        AsyncReadManager::Initialize();
    }
    void TearDown() override
    {
        // Cleanup comes before unmounting because the manager may still hold files of the counting
        // handler open, and they need their handler to be closed.
        AsyncReadManager::Cleanup();
        GetFileSystem()->UnmountHandler(&m_Counted);
        FileSystemFixture::TearDown();
    }

    // Reads and waits; answers the final status.
    int ReadNow(AsyncReadCommand& command, const std::string& path, void* buffer, uint64_t offset, uint64_t size)
    {
        command.path = path.c_str();
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
        command.operation = kAsyncReadOperationRead;
        AsyncReadManager::Request(command);
        // Until this returns the command and the buffer are in use by the manager. Afterwards the
        // same command can be filled in again, as the tests do.
        AsyncReadManager::WaitForRequest(command);
        return command.status;
    }

    // Goes through the counting handler, so a test that checks the counters has to reset them
    // after making its files.
    void MakeCountedFile(const std::string& path, const std::string& contents)
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(path.c_str(), kFileOpenWrite, 0));
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(contents.size(), contents.data(), &written));
    }

    FaultyMemoryHandler m_Counted{"count:/"};
};

TEST_F(AsyncReadManagerTest, RequestsCompleteFailOrWaitAccordingToWhatTheyAsk)
{
    WriteDiskFile(Child("data.bin"), "0123456789");
    AsyncReadCommand command;
    EXPECT_EQ(command.status, kAsyncReadIdle);
    AsyncReadManager::WaitForRequest(command); // idle: returns at once
    EXPECT_EQ(command.status, kAsyncReadIdle);

    char buffer[16] = {};
    EXPECT_EQ(ReadNow(command, Child("data.bin"), buffer, 3, 4), kAsyncReadComplete);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // A read of 0 bytes at the end completes: it got all that it asked for.
    EXPECT_EQ(ReadNow(command, Child("data.bin"), buffer, 10, 0), kAsyncReadComplete);

    LogCapture capture;
    // Past the end: only part of what was asked exists.
    EXPECT_EQ(ReadNow(command, Child("data.bin"), buffer, 8, 4), kAsyncReadFailed);
    EXPECT_EQ(ReadNow(command, Child("data.bin"), buffer, 50, 4), kAsyncReadFailed);
    // A read that comes up short fails without a log message; only the file that cannot be opened,
    // below, is reported.
    EXPECT_TRUE(capture.Messages().empty());

    EXPECT_EQ(ReadNow(command, Child("missing.bin"), buffer, 0, 4), kAsyncReadFailed);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0], "Could not open file " + Child("missing.bin") + " for read");

    AsyncReadCommand unknown;
    unknown.operation = 9;
    AsyncReadManager::Request(unknown);
    AsyncReadManager::WaitForRequest(unknown);
    EXPECT_EQ(unknown.status, kAsyncReadFailed);
    // The unknown operation fails too but adds no message, so the count is still the 1 from the
    // missing file.
    EXPECT_EQ(capture.Messages().size(), 1u);
}

TEST_F(AsyncReadManagerTest, FiveFilesStayOpenAndTheLeastRecentlyUsedMakesRoom)
{
    for (int i = 0; i < 7; ++i)
        MakeCountedFile("count:/f" + std::to_string(i), "file " + std::to_string(i));
    m_Counted.opens = 0;
    m_Counted.closes = 0;

    AsyncReadCommand command;
    char buffer[8];
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ReadNow(command, "count:/f" + std::to_string(i), buffer, 0, 6), kAsyncReadComplete);
    EXPECT_EQ(m_Counted.opens, 5);
    EXPECT_EQ(m_Counted.closes, 0);

    // f0 is used again, so f1 is now the least recently used.
    ASSERT_EQ(ReadNow(command, "count:/f0", buffer, 0, 6), kAsyncReadComplete);
    EXPECT_EQ(m_Counted.opens, 5);
    // A sixth file exceeds the five that stay open, so f1 is closed for it: 6 opens, 1 close. The
    // next read of f0 opens nothing, which proves that f0 was not the one dropped.
    ASSERT_EQ(ReadNow(command, "count:/f5", buffer, 0, 6), kAsyncReadComplete);
    EXPECT_EQ(std::string(buffer, 6), "file 5");
    EXPECT_EQ(m_Counted.opens, 6);
    EXPECT_EQ(m_Counted.closes, 1);
    ASSERT_EQ(ReadNow(command, "count:/f0", buffer, 0, 6), kAsyncReadComplete);
    EXPECT_EQ(m_Counted.opens, 6);
    // f1 has to be opened again and pushes out f2, by now the oldest, giving 7 opens and 2 closes.
    // The open files are f3, f4, f5, f0 and f1.
    ASSERT_EQ(ReadNow(command, "count:/f1", buffer, 0, 6), kAsyncReadComplete);
    EXPECT_EQ(m_Counted.opens, 7);
    EXPECT_EQ(m_Counted.closes, 2);

    // Closing one cached file, then one that is not cached.
    AsyncReadManager::CloseFile("count:/f0");
    EXPECT_EQ(m_Counted.closes, 3);
    AsyncReadManager::CloseFile("count:/f6");
    EXPECT_EQ(m_Counted.closes, 3);
    // Closing f0 left a free place, so this open, the eighth, pushes nothing out.
    ASSERT_EQ(ReadNow(command, "count:/f0", buffer, 0, 6), kAsyncReadComplete);
    EXPECT_EQ(m_Counted.opens, 8);

    AsyncReadCommand closeAll;
    closeAll.operation = kAsyncReadOperationCloseAllFiles;
    AsyncReadManager::Request(closeAll);
    AsyncReadManager::WaitForRequest(closeAll);
    EXPECT_EQ(closeAll.status, kAsyncReadComplete);
    // The 3 earlier closes and the five files still open make 8, which matches the 8 opens.
    EXPECT_EQ(m_Counted.closes, 8);
}

TEST_F(AsyncReadManagerTest, AFileRewrittenInPlaceWhileCachedReadsOnlyItsNewBytes)
{
    const std::string path = Child("rewritten.bin");
    WriteDiskFile(path, std::string(8192, 'a'));
    AsyncReadCommand command;
    char buffer[4] = {};
    ASSERT_EQ(ReadNow(command, path, buffer, 0, 4), kAsyncReadComplete);
    EXPECT_EQ(std::string(buffer, 4), "aaaa");

    // The open file now reads ahead; a rewrite of the same path must not
    // leave those stale bytes to later reads.
    WriteDiskFile(path, std::string(8192, 'b'));
    for (uint64_t offset : {8ull, 100ull, 6000ull})
    {
        ASSERT_EQ(ReadNow(command, path, buffer, offset, 4), kAsyncReadComplete);
        EXPECT_EQ(std::string(buffer, 4), "bbbb") << offset;
    }
}

TEST_F(AsyncReadManagerTest, ManyThreadsMaySubmitAndWaitAtOnce)
{
    const std::string bytes = RepeatedBytes(64 * 1024);
    WriteDiskFile(Child("shared.bin"), bytes);
    const std::string path = Child("shared.bin");
    std::vector<std::thread> requesters;
    // Threads count errors in their own slots and the check waits until all are joined, so no slot
    // is shared.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        requesters.emplace_back(
            [&, t]
            {
                AsyncReadCommand command;
                char buffer[256];
                for (int i = 0; i < 50; ++i)
                {
                    // Each thread reads its own 50 pieces. The last one ends at 200 * 256 = 51200,
                    // inside the 65536 bytes, so no read comes up short.
                    const uint64_t offset = static_cast<uint64_t>((t * 50 + i) * 256);
                    command.path = path.c_str();
                    command.buffer = buffer;
                    command.offset = offset;
                    command.size = sizeof(buffer);
                    AsyncReadManager::Request(command);
                    AsyncReadManager::WaitForRequest(command);
                    if (command.status != kAsyncReadComplete ||
                        std::string(buffer, sizeof(buffer)) != bytes.substr(offset, sizeof(buffer)))
                        ++mismatches[t];
                }
            });
    }
    for (std::thread& requester : requesters)
        requester.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST_F(AsyncReadManagerTest, CleanupLeavesNoCommandPendingAndLaterRequestsFail)
{
    WriteDiskFile(Child("data.bin"), RepeatedBytes(4096));
    // The manager works on the command by reference, so each one is allocated on its own; commands
    // stored directly in the vector would move when it grows.
    std::vector<std::unique_ptr<AsyncReadCommand>> commands;
    std::vector<char> buffer(64 * 32);
    for (int i = 0; i < 32; ++i)
    {
        commands.push_back(std::make_unique<AsyncReadCommand>());
        commands.back()->path = Child("data.bin").c_str();
        commands.back()->buffer = buffer.data() + i * 64;
        commands.back()->offset = static_cast<uint64_t>(i * 64);
        commands.back()->size = 64;
        AsyncReadManager::Request(*commands.back());
    }
    AsyncReadManager::Cleanup();
    // How many reads finish before Cleanup is a matter of timing, so complete and failed are both
    // accepted; only pending is wrong, as a waiter would then never be released.
    for (const auto& command : commands)
        EXPECT_NE(command->status, kAsyncReadPending);

    AsyncReadCommand late;
    late.path = Child("data.bin").c_str();
    late.buffer = buffer.data();
    late.size = 1;
    AsyncReadManager::Request(late);
    AsyncReadManager::WaitForRequest(late);
    EXPECT_EQ(late.status, kAsyncReadFailed);
    // Started again so that TearDown has a running manager to clean up.
    AsyncReadManager::Initialize();
}
}
