/*
 * Checks that reading a file through a cache of two block slots gives back the bytes on disk, from
 * whole objects down to single blocks. Unless the file is meant to be missing, a test writes it
 * into the fixture's temporary folder, opens a FileCacherRead on it with a chosen block size and
 * reads through a transfer, a CachedReader or the cache's own lock calls. The pointers from a lock
 * lead into the cache, so bytes are compared before the matching unlock. Failures are checked by
 * the zeroed value, the error flag and the logged message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileSystemFolderTest.h"
#include "tests/support/Log/LogCapture.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
class FileCacherReadTest : public FileSystemFolderTest
{
};

// Bytes that tell positions apart: byte 0 is 1, byte 1 is 8, and byte 37 is 260, stored as 4. The
// pattern repeats after 256 bytes, so 100-byte blocks begin differently: block 0 with 1, block 2
// with 121 (1401 modulo 256).
std::vector<uint8_t> Counting(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}
}

TEST_F(FileCacherReadTest, ObjectsAreReadFromAFileInSmallBlocks)
{
    EveryKindObject written;
    written.Fill();
    written.m_Blob.resize_initialized(700, 0x42); // long enough for whole-block direct reads
    std::vector<uint8_t> file(96, 0xEE);          // what lies before the object in the file
    const std::vector<uint8_t> object = ToVector(WriteStream(written));
    file.insert(file.end(), object.begin(), object.end());
    // Filler after the object as well, so that a read running past its end would pick up 0xEE
    // bytes and not the end of the file.
    file.insert(file.end(), 13, 0xEE);
    const std::string path = WriteFile("objects.bin", file);

    FileCacherRead source(path.c_str(), 64);
    EXPECT_EQ(source.GetFileLength(), file.size());
    EXPECT_EQ(source.GetPathName(), path);
    EveryKindObject read;
    StreamReadTransfer reader(0, MemLabel::DynamicArray);
    // Byte 96 lies in the middle of block 1 (64 to 127), so the first block is entered part way.
    reader.GetCachedReader().InitRead(source, 96, object.size());
    reader.Transfer(read, "Base");
    // End gives a position in the file, not in the object, hence the 96 added to the size.
    EXPECT_EQ(reader.GetCachedReader().End(), 96 + object.size());
    EXPECT_FALSE(reader.GetCachedReader().HasError());
    EXPECT_TRUE(read == written);
}

TEST_F(FileCacherReadTest, ObjectsAreReadThroughTheSerializedFileBlockSize)
{
    // Objects of growing size, each at a multiple of 8 as the serialized
    // file places them, so that they start and end anywhere in a 7168-byte
    // block and the last ones span several blocks.
    std::vector<uint8_t> file(40, 0xEE);
    std::vector<EveryKindObject> written(12);
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < written.size(); ++i)
    {
        written[i].Fill();
        written[i].m_Int = static_cast<int32_t>(i);
        // Blobs grow from 0 bytes to 11 * 11 * 150 = 18150, and the fill value differs per object,
        // so bytes taken from a neighbour would fail the comparison.
        written[i].m_Blob.resize_initialized(i * i * 150, static_cast<uint8_t>(i));
        const std::vector<uint8_t> object = ToVector(WriteStream(written[i]));
        ranges.emplace_back(file.size(), object.size());
        file.insert(file.end(), object.begin(), object.end());
        // Rounds the file's length up to a multiple of 8: 45 becomes 52, and clearing the low
        // three bits leaves 48. The range above is recorded before this, so it leaves the padding
        // out.
        file.resize((file.size() + 7) & ~size_t(7), 0xEE);
    }
    // Guards the setup: an object longer than two blocks touches at least three, wherever it
    // starts.
    ASSERT_GT(ranges.back().second, 2 * FileCacherRead::kSerializedFileBlockSize);
    const std::string path = WriteFile("objects.bin", file);
    TypeTree tree;
    // One tree serves all twelve objects, since they share a type and differ only in their values.
    BuildTypeTree(written[0], tree);

    FileCacherRead source(path.c_str(), FileCacherRead::kSerializedFileBlockSize);
    for (size_t i = 0; i < written.size(); ++i)
    {
        const auto [start, size] = ranges[i];
        EveryKindObject streamed;
        StreamReadTransfer reader(0, MemLabel::DynamicArray);
        reader.GetCachedReader().InitRead(source, start, size);
        reader.Transfer(streamed, "Base");
        EXPECT_EQ(reader.GetCachedReader().End(), start + size) << i;
        EXPECT_FALSE(reader.GetCachedReader().HasError()) << i;
        EXPECT_TRUE(streamed == written[i]) << i;

        EveryKindObject safe;
        SafeReadTransfer safeReader;
        // The safe read is driven by the stored type tree and is given the same range as its
        // cached reader below; both reads share one source, so its slots still hold blocks from
        // the read before.
        safeReader.SetupRead(tree.Root(), start, size, 0, MemLabel::DynamicArray);
        safeReader.GetCachedReader().InitRead(source, start, size);
        safeReader.TransferWithTypeString(safe, KOVEX_COMMON_STRING("Base"), EveryKindObject::GetTypeString());
        safeReader.GetCachedReader().End();
        EXPECT_FALSE(safeReader.GetCachedReader().HasError()) << i;
        EXPECT_TRUE(safe == written[i]) << i;
    }
}

TEST_F(FileCacherReadTest, EachLockReadsTheNextBlockAhead)
{
    const std::vector<uint8_t> bytes = Counting(1000);
    const std::string path = WriteFile("blocks.bin", bytes);
    FileCacherRead source(path.c_str(), 256);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;

    ASSERT_TRUE(source.LockCacheBlock(0, &begin, &end));
    EXPECT_EQ(std::vector<uint8_t>(begin, end), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 256));
    // The slots must hold blocks 0 and 1, but which slot has which is left open, so their sum is
    // compared.
    EXPECT_EQ(source.GetSlotBlock(0) + source.GetSlotBlock(1), 0 + 1);
    source.UnlockCacheBlock(0);

    ASSERT_TRUE(source.LockCacheBlock(3, &begin, &end)); // the last block is shorter
    // Block 3 starts at 768 and has 1000 - 768 = 232 bytes.
    EXPECT_EQ(std::vector<uint8_t>(begin, end), std::vector<uint8_t>(bytes.begin() + 768, bytes.end()));
    source.UnlockCacheBlock(3);
    // Nothing is read ahead past the end, and a block there holds nothing.
    ASSERT_TRUE(source.LockCacheBlock(4, &begin, &end));
    EXPECT_EQ(begin, end);

    std::vector<uint8_t> direct(512);
    // Covers exactly blocks 1 and 2, copied into the caller's buffer with no lock call.
    ASSERT_TRUE(source.DirectRead(direct.data(), 256, 512));
    EXPECT_EQ(direct, std::vector<uint8_t>(bytes.begin() + 256, bytes.begin() + 768));
}

// A reader may keep its block locked while another reads elsewhere in the
// file (a batch of objects read in turn): the other's blocks go to the free
// slot, nothing is read ahead into the held one, and its bytes stay.
TEST_F(FileCacherReadTest, ABlockHeldLockedStaysWhileOtherBlocksAreRead)
{
    const std::vector<uint8_t> bytes = Counting(1000);
    const std::string path = WriteFile("held.bin", bytes);
    FileCacherRead source(path.c_str(), 100);
    const auto blockBytes = [&](size_t block)
    { return std::vector<uint8_t>(bytes.begin() + long(block) * 100, bytes.begin() + long(block) * 100 + 100); };
    uint8_t* held = nullptr;
    uint8_t* heldEnd = nullptr;
    ASSERT_TRUE(source.LockCacheBlock(2, &held, &heldEnd));
    // The last pass locks block 2 a second time. Its unlock must not end the outer lock, or block
    // 6 could take that slot below.
    for (size_t block : {5, 0, 7, 3, 2})
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        ASSERT_TRUE(source.LockCacheBlock(block, &begin, &end)) << block;
        EXPECT_EQ(std::vector<uint8_t>(begin, end), blockBytes(block)) << block;
        source.UnlockCacheBlock(block);
        EXPECT_EQ(std::vector<uint8_t>(held, heldEnd), blockBytes(2)) << block;
    }
    // With both slots held, a third block is refused with the reason
    // rather than read over bytes a reader holds.
    {
        uint8_t* second = nullptr;
        uint8_t* secondEnd = nullptr;
        ASSERT_TRUE(source.LockCacheBlock(4, &second, &secondEnd));
        LogCapture log;
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        EXPECT_FALSE(source.LockCacheBlock(6, &begin, &end));
        EXPECT_EQ(begin, nullptr);
        EXPECT_EQ(log.Count("No free cache block to read block 6"), 1u);
        EXPECT_EQ(std::vector<uint8_t>(held, heldEnd), blockBytes(2));
        EXPECT_EQ(std::vector<uint8_t>(second, secondEnd), blockBytes(4));
        source.UnlockCacheBlock(4);
    }
    source.UnlockCacheBlock(2);
    // Unlocked, the slot is taken again as before.
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    ASSERT_TRUE(source.LockCacheBlock(8, &begin, &end));
    EXPECT_EQ(std::vector<uint8_t>(begin, end), blockBytes(8));
    // Block 9, bytes 900 to 999, is read ahead again now that the other slot is free.
    EXPECT_EQ(source.GetSlotBlock(0) + source.GetSlotBlock(1), 8 + 9);
    source.UnlockCacheBlock(8);
}

TEST_F(FileCacherReadTest, AFailedBackgroundReadReachesTheReader)
{
    const std::string path = WriteFile("shrinking.bin", Counting(65536));
    FileCacherRead source(path.c_str(), 256);
    {
        // Each capture has its own scope: a new one clears the shared list, so the counts below
        // start from zero.
        LogCapture log;
        CachedReader reader;
        reader.InitRead(source, 0, 65536);
        uint32_t first = 0;
        reader.Read(first);
        EXPECT_FALSE(reader.HasError());

        // The file shrinks under the open cache; far from what was buffered.
        std::filesystem::resize_file(path, 300);
        // Starts with all bits set, so the zero expected below shows that the failed read cleared
        // it.
        uint32_t late = 0xFFFFFFFF;
        reader.ReadUInt32At(late, 60000);
        EXPECT_TRUE(reader.HasError());
        EXPECT_EQ(late, 0u);
        // 60000 / 256 is 234, and block 234 starts at 59904: the message names the block read, not
        // the four bytes asked for.
        EXPECT_EQ(log.Count("Failed to read 256 bytes at offset 59904 of the file '" + path + "'"), 1u);
        reader.End();
    }
    {
        LogCapture log;
        std::vector<uint8_t> past(600);
        // Even by the length at opening, only 65536 - 65000 = 536 bytes follow this position,
        // fewer than the 600 asked for.
        EXPECT_FALSE(source.DirectRead(past.data(), 65000, 600));
        EXPECT_EQ(log.Count("m_FileSize - position < size"), 1u);
        EXPECT_EQ(log.Count("Failed to read 600 bytes at offset 65000"), 1u);
    }
}

TEST_F(FileCacherReadTest, AMissingFileHasNoBytes)
{
    LogCapture log;
    const std::string path = m_Folder + "/missing.bin";
    FileCacherRead source(path.c_str(), FileCacherRead::kSerializedFileBlockSize);
    EXPECT_EQ(source.GetFileLength(), 0u);
    CachedReader reader;
    // Setting up a 16-byte range over an empty source is allowed here; the error is expected once
    // a value is read.
    reader.InitRead(source, 0, 16);
    uint32_t value = 3;
    reader.Read(value);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(value, 0u);
}
