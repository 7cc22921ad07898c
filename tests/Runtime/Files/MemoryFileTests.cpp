#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Memory/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"
#include "Runtime/Files/Memory/MultiBlocksMemoryFileData.h"
#include "Runtime/Files/Memory/RingBufferMemoryFileData.h"
#include "Runtime/Files/Memory/SingleBlockMemoryFileData.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string ReadAll(MemoryFileData& data, uint64_t position, uint64_t size)
{
    std::string bytes(size, '?');
    bytes.resize(data.Read(position, size, bytes.data()));
    return bytes;
}

TEST(MemoryFileTest, TheModeDecidesWhatAFileMayDo)
{
    struct Case
    {
        uint32_t mode;
        bool reads;
        bool writes;
    };
    for (const Case& c : {Case{kFileOpenRead, true, false}, Case{kFileOpenWrite, false, true},
                          Case{kFileOpenReadWrite, true, true}, Case{kFileOpenAppend, false, true}})
    {
        MultiBlocksMemoryFileData* data = KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 16);
        data->Write(0, 3, "abc");
        MemoryFile file(MemLabel::File, data, c.mode);
        data->Release();

        char buffer[4];
        uint64_t count = 99;
        EXPECT_EQ(file.ReadAt(0, 3, buffer, &count), c.reads) << c.mode;
        EXPECT_EQ(file.WriteAt(3, 1, "d", &count), c.writes) << c.mode;
        EXPECT_EQ(file.SetSize(2), c.writes) << c.mode;
        EXPECT_TRUE(file.Flush());
    }
}

TEST(MemoryFileTest, SeekAllowsTheEndButNotBeyondIt)
{
    MemoryFile file(MemLabel::File, nullptr, kFileOpenReadWrite);
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(10, "0123456789", &count));
    struct Case
    {
        int64_t offset;
        uint32_t origin;
        bool succeeds;
        uint64_t position;
    };
    const Case cases[] = {
        {10, kFileSeekBegin, true, 10},  {11, kFileSeekBegin, false, 10}, {-1, kFileSeekBegin, false, 10},
        {-4, kFileSeekCurrent, true, 6}, {5, kFileSeekCurrent, false, 6}, {0, kFileSeekEnd, true, 10},
        {3, kFileSeekEnd, true, 7},      {11, kFileSeekEnd, false, 7},    {0, 9, false, 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.succeeds) << c.offset << " " << c.origin;
        EXPECT_EQ(file.GetPosition(), c.position) << c.offset << " " << c.origin;
    }
    char buffer[4];
    EXPECT_TRUE(file.Read(4, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "789");
    EXPECT_TRUE(file.ReadAt(10, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Seek(0, kFileSeekBegin));
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST(MultiBlocksMemoryFileDataTest, UnwrittenBytesReadAsZeros)
{
    MultiBlocksMemoryFileData* data = KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 8192);
    EXPECT_EQ(data->Write(20000, 1, "x"), 1u);
    EXPECT_EQ(data->GetSize(), 20001u);
    EXPECT_EQ(ReadAll(*data, 0, 20000), std::string(20000, '\0'));
    EXPECT_EQ(ReadAll(*data, 19999, 10), std::string("\0x", 2));
    data->Release();
}

TEST(MultiBlocksMemoryFileDataTest, ShrinkingKeepsTheHeadAndGrowingAgainShowsZeros)
{
    MultiBlocksMemoryFileData* data = KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 8192);
    std::string bytes(10000, 'b');
    ASSERT_EQ(data->Write(0, bytes.size(), bytes.data()), bytes.size());
    data->SetSize(100);
    EXPECT_EQ(data->GetSize(), 100u);
    EXPECT_EQ(ReadAll(*data, 0, 200), std::string(100, 'b'));

    // Bytes cut off must not come back.
    data->SetSize(9000);
    EXPECT_EQ(ReadAll(*data, 0, 9000), std::string(100, 'b') + std::string(8900, '\0'));
    data->Release();
}

TEST(MultiBlocksMemoryFileDataTest, LockDataGivesOneContiguousCopyOfALargeFile)
{
    MultiBlocksMemoryFileData* data = KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 4);
    void* bytes = reinterpret_cast<void*>(1);
    EXPECT_TRUE(data->LockData(&bytes));
    EXPECT_EQ(bytes, nullptr);
    data->UnlockData(bytes);

    data->Write(0, 3, "abc");
    ASSERT_TRUE(data->LockData(&bytes));
    EXPECT_EQ(std::string(static_cast<char*>(bytes), 3), "abc");
    data->UnlockData(bytes);

    data->Write(3, 7, "defghij");
    ASSERT_TRUE(data->LockData(&bytes));
    EXPECT_EQ(std::string(static_cast<char*>(bytes), 10), "abcdefghij");
    data->UnlockData(bytes);

    MultiBlocksMemoryFileData* sized = KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 16);
    sized->SetSize(5); // never written: no first block
    ASSERT_TRUE(sized->LockData(&bytes));
    EXPECT_EQ(std::string(static_cast<char*>(bytes), 5), std::string(5, '\0'));
    sized->UnlockData(bytes);
    sized->Release();
    data->Release();
}

TEST(SingleBlockMemoryFileDataTest, ABorrowedBufferCutsWritesAtItsEnd)
{
    char storage[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    SingleBlockMemoryFileData* data =
        KOVEX_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, storage, sizeof(storage), false);
    EXPECT_EQ(data->Write(6, 6, "abcdef"), 4u);
    EXPECT_EQ(std::string(storage, 10), "012345abcd");
    EXPECT_EQ(data->Write(10, 1, "x"), 0u);
    EXPECT_EQ(data->Write(0, 0, "x"), 0u);
    EXPECT_EQ(data->GetSize(), 10u);

    // Growing the size moves the bytes into storage of its own.
    data->SetSize(12);
    EXPECT_EQ(data->Write(10, 2, "XY"), 2u);
    EXPECT_EQ(ReadAll(*data, 0, 20), "012345abcdXY");
    EXPECT_EQ(std::string(storage, 10), "012345abcd");
    data->Release();
}

TEST(SingleBlockMemoryFileDataTest, OwnStorageGrowsAndGapsReadAsZeros)
{
    SingleBlockMemoryFileData* data =
        KOVEX_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, nullptr, 4, false);
    EXPECT_EQ(ReadAll(*data, 0, 8), std::string(4, '\0'));
    EXPECT_EQ(data->Write(6, 2, "hi"), 2u);
    EXPECT_EQ(ReadAll(*data, 0, 8), std::string(6, '\0') + "hi");
    data->SetSize(3);
    data->SetSize(5);
    EXPECT_EQ(ReadAll(*data, 0, 8), std::string(5, '\0'));
    void* bytes = nullptr;
    EXPECT_TRUE(data->LockData(&bytes));
    EXPECT_NE(bytes, nullptr);
    data->UnlockData(bytes);
    data->Release();

    // Taken-over bytes are freed by the data.
    void* owned = KOVEX_MALLOC(MemLabel::File, 3);
    memcpy(owned, "own", 3);
    SingleBlockMemoryFileData* adopted =
        KOVEX_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, owned, 3, true);
    EXPECT_EQ(adopted->Write(3, 4, "ship"), 4u);
    EXPECT_EQ(ReadAll(*adopted, 0, 10), "ownship");
    adopted->Release();
}

// Positions and sizes no file in memory can reach are refused before any
// allocation is tried, through the file and through the data alike; the
// file keeps what it held.
TEST(MemoryFileTest, AbsurdPositionsAndSizesAreRefusedAndNothingIsLost)
{
    MultiBlocksMemoryFileData* blocks = KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, 8192);
    SingleBlockMemoryFileData* single =
        KOVEX_NEW(SingleBlockMemoryFileData, MemLabel::File)(MemLabel::File, nullptr, 0, false);
    for (MemoryFileData* data : std::initializer_list<MemoryFileData*>{blocks, single})
    {
        MemoryFile file(MemLabel::File, data, kFileOpenReadWrite);
        uint64_t count = 99;
        ASSERT_TRUE(file.WriteAt(0, 4, "kept", &count));
        EXPECT_FALSE(file.WriteAt(1ull << 62, 1, "x", &count));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(file.WriteAt(1, ~0ull, "x", &count));
        EXPECT_FALSE(file.SetSize(1ull << 60));
        EXPECT_FALSE(file.SetSize(kMaxMemoryFileSize + 1));
        EXPECT_EQ(data->Write(1ull << 62, 1, "x"), 0u);
        EXPECT_FALSE(data->SetSize(1ull << 60));
        EXPECT_EQ(file.GetSize(), 4u);
        EXPECT_EQ(ReadAll(*data, 0, 8), "kept");
        EXPECT_TRUE(file.SetSize(2));
        EXPECT_EQ(ReadAll(*data, 0, 8), "ke");
    }
    blocks->Release();
    single->Release();
}

TEST(RingBufferMemoryFileDataTest, ReadsBelowTheDroppedBytesFindNothing)
{
    RingBufferMemoryFileData* ring = KOVEX_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File, 4);
    EXPECT_EQ(ring->Write(0, 10, "0123456789"), 10u);
    EXPECT_EQ(ring->Write(3, 2, "xx"), 0u); // not at the end
    EXPECT_EQ(ring->GetSize(), 10u);
    EXPECT_EQ(ReadAll(*ring, 2, 5), "23456");
    ring->Discard(9); // blocks [0,4) and [4,8) end before 9
    EXPECT_EQ(ReadAll(*ring, 7, 3), "");
    EXPECT_EQ(ReadAll(*ring, 8, 5), "89");
    EXPECT_EQ(ring->GetSize(), 10u);
    void* bytes = nullptr;
    EXPECT_FALSE(ring->LockData(&bytes));

    // Released blocks are reused.
    EXPECT_EQ(ring->Write(10, 6, "abcdef"), 6u);
    EXPECT_EQ(ReadAll(*ring, 8, 8), "89abcdef");
    ring->Release();
}

TEST(RingBufferMemoryFileDataTest, ABlockingProducerWaitsUntilTheConsumerDiscards)
{
    constexpr uint64_t kBlock = 16;
    RingBufferMemoryFileData* ring = KOVEX_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File, kBlock);
    ring->SetBlocking(true);
    const std::string stream(10 * kBlock, 's');
    std::atomic<uint64_t> stored{0};
    std::atomic<bool> finished{false};
    std::thread producer(
        [&]
        {
            stored = ring->Write(0, stream.size(), stream.data());
            finished = true;
        });

    // Seven blocks may be ahead; the eighth is written, the ninth waits.
    ASSERT_TRUE(WaitFor([&] { return ring->GetSize() == 8 * kBlock; }));
    EXPECT_FALSE(finished.load());

    ring->Discard(2 * kBlock + 1);
    ASSERT_TRUE(WaitFor([&] { return finished.load(); }));
    producer.join();
    EXPECT_EQ(stored.load(), stream.size());
    EXPECT_EQ(ring->GetSize(), stream.size());
    ring->Release();
}

TEST(RingBufferMemoryFileDataTest, TurningBlockingOffReleasesAWaitingProducer)
{
    constexpr uint64_t kBlock = 8;
    RingBufferMemoryFileData* ring = KOVEX_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File, kBlock);
    ring->SetBlocking(true);
    const std::string stream(12 * kBlock, 's');
    std::atomic<bool> finished{false};
    std::thread producer(
        [&]
        {
            ring->Write(0, stream.size(), stream.data());
            finished = true;
        });
    ASSERT_TRUE(WaitFor([&] { return ring->GetSize() == 8 * kBlock; }));
    ring->SetBlocking(false);
    ASSERT_TRUE(WaitFor([&] { return finished.load(); }));
    producer.join();
    EXPECT_EQ(ring->GetSize(), stream.size());
    ring->Release();
}

TEST(MemoryFileEntryTest, AnAccessorReadsABufferAndClosingFreesTheFile)
{
    char bytes[] = "in memory";
    FileSystemEntry entry = CreateMemoryFileEntry(MemLabel::File, kFileOpenRead, bytes, 9, false);
    EXPECT_EQ(entry.handler, nullptr);
    EXPECT_NE(entry.accessorHandler, nullptr);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(accessor.Size(), 9u);
    EXPECT_TRUE(accessor.Seek(3, kFileSeekBegin));
    char buffer[16];
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(16, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "memory");
    EXPECT_EQ(accessor.Position(), 9u);
    EXPECT_FALSE(accessor.Write(1, "x", &read));
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(accessor.entry.accessorHandler, nullptr);
    EXPECT_TRUE(accessor.Close()); // nothing left to close
}

TEST(MemoryFileEntryTest, AnAdapterThatDoesNotOwnItsFileLeavesItToItsOwner)
{
    MemoryFile file(MemLabel::File, nullptr, kFileOpenReadWrite);
    {
        FileSystemEntry entry = CreateFileAdapterReader(MemLabel::File, &file, false);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFileOpenWrite, 0));
        uint64_t written = 0;
        EXPECT_TRUE(accessor.Write(5, "hello", &written));
        EXPECT_TRUE(accessor.Truncate(4));
    }
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 4u);
    char buffer[8];
    uint64_t read = 0;
    EXPECT_TRUE(file.ReadAt(0, 8, buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "hell");
}
}
