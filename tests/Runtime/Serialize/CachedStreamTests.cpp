/*
 * Checks cached reading and writing of byte streams against sources whose contents are known in
 * advance. The reader tests bind a CachedReader to a RecordingSource, move the cursor, read, and
 * compare the result with bytes taken straight from the source, so the reader's block handling is
 * not used to judge itself. The source notes block locks and direct reads, which lets tests pin
 * down how bytes were fetched as well as what they were. The writer tests go the other way,
 * filling a growing array through CachedWriter and calling CompleteWriting before they look at its
 * final size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"

namespace
{
// A memory source that records how it is used, and can be told to fail.
class RecordingSource : public CacheReaderBase
{
public:
    RecordingSource(size_t length, size_t blockSize) : m_Bytes(length), m_BlockSize(blockSize)
    {
        // Byte i holds i modulo 256, so a wrong offset usually shows as a wrong value. The pattern
        // repeats after 256 bytes: positions 3 and 259 both hold 3.
        std::iota(m_Bytes.begin(), m_Bytes.end(), uint8_t(0));
    }

    bool DirectRead(void* destination, size_t position, size_t size) override
    {
        // Noted before the failure check, so a refused read is recorded too. The copy below is not
        // bounded, so the caller must keep position + size within the bytes held; claimedExtra
        // does not add any.
        directReads.push_back({position, size});
        if (failReads)
            return false;
        std::memcpy(destination, m_Bytes.data() + position, size);
        return true;
    }
    // Hands out a pointer range into m_Bytes. A block starting at or past the held bytes still
    // succeeds, but with both pointers null, which is how claimed bytes look to a reader: a
    // successful lock of an empty block. Failure is reported through the return value and leaves
    // the pointers null as well.
    bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override
    {
        locks.push_back(block);
        *begin = *end = nullptr;
        if (failReads)
            return false;
        // The last block may be short: with 33 bytes in blocks of 7, block 4 starts at 28 and
        // spans 5 bytes. A block size of 0 gives an empty block at the start of the data.
        const size_t start = block * m_BlockSize;
        if (start >= m_Bytes.size())
            return true;
        *begin = m_Bytes.data() + start;
        *end = *begin + std::min(m_BlockSize, m_Bytes.size() - start);
        return true;
    }
    // Nothing to release: m_Bytes is not resized after construction, so the pointers handed out
    // stay valid as long as the source does.
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    // This name turns up in the full error text that one of the range tests looks for.
    EngineString GetPathName() const override { return EngineString("recorded"); }
    size_t GetFileLength() const override { return m_Bytes.size() + claimedExtra; }

    uint8_t At(size_t i) const { return m_Bytes[i]; }

    struct Range
    {
        size_t position;
        size_t size;
    };
    std::vector<size_t> locks;
    std::vector<Range> directReads;
    // Checked at the time of the call, so a test can bind a reader first and then switch this on
    // to make a later lock or direct read fail.
    bool failReads = false;
    // Bytes the source claims beyond those its blocks hold.
    size_t claimedExtra = 0;

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_BlockSize;
};

// The reference answer for a read, built byte by byte without any reader. Positions must lie
// within the held bytes, since At does not check them.
std::vector<uint8_t> Expected(const RecordingSource& source, size_t position, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = source.At(position + i);
    return bytes;
}

// A plain value of a chosen size, used for sizes that no integer type here has, such as 12 or 24
// bytes.
template <size_t kSize>
struct Bytes
{
    uint8_t bytes[kSize];
};

// Reads a T at every position of a source whose last block is short, each
// time right after the byte before it, so that every way a block end can
// cut the value (or meet it exactly) is taken.
template <class T>
void ExpectEveryCutReadsTheSameBytes(size_t blockSize)
{
    RecordingSource source(4 * blockSize + 5, blockSize);
    const size_t length = source.GetFileLength();
    for (size_t position = 1; position + sizeof(T) <= length; ++position)
    {
        CachedReader reader;
        reader.InitRead(source, 0, length);
        // Going to the byte before and reading it brings the cursor to position by reading, not by
        // a move. With blocks of 7 and position 7, reading byte 6 uses up block 0, and the value
        // then has to start in block 1.
        reader.SetPosition(position - 1);
        uint8_t before;
        reader.Read(before);
        T value;
        reader.Read(value);
        // Copied out as raw bytes so that integers and Bytes<N> can be compared in the same way.
        std::vector<uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &value, sizeof(T));
        ASSERT_EQ(before, source.At(position - 1));
        ASSERT_EQ(bytes, Expected(source, position, sizeof(T))) << sizeof(T) << " bytes at " << position;
        ASSERT_EQ(reader.GetPosition(), position + sizeof(T));
        ASSERT_FALSE(reader.HasError());
        EXPECT_EQ(reader.End(), position + sizeof(T));
    }
}
}

TEST(CachedReader, ValuesCutByABlockEndReadTheSameBytesWhereverTheCutFalls)
{
    // Blocks smaller than, equal to and larger than a value; one not a power
    // of two.
    for (size_t blockSize : {size_t(7), size_t(16), size_t(40), size_t(256)})
    {
        ExpectEveryCutReadsTheSameBytes<uint8_t>(blockSize);
        ExpectEveryCutReadsTheSameBytes<uint16_t>(blockSize);
        ExpectEveryCutReadsTheSameBytes<uint32_t>(blockSize);
        ExpectEveryCutReadsTheSameBytes<uint64_t>(blockSize);
        ExpectEveryCutReadsTheSameBytes<Bytes<12>>(blockSize);
        ExpectEveryCutReadsTheSameBytes<Bytes<16>>(blockSize);
        ExpectEveryCutReadsTheSameBytes<Bytes<24>>(blockSize);
    }
}

// Runs of bytes of every length up to two blocks and a bit, from every
// position, the cursor arriving there by reading: the same bytes wherever
// block ends cut them. Cut short by the range end, a run is reported and
// reads as zeros; running into bytes the source only claims, its part in
// the held blocks is read and the rest is zeros.
TEST(CachedReader, RunsOfBytesCutByBlockEndsReadTheSameBytesWhereverTheCutFalls)
{
    for (size_t blockSize : {size_t(7), size_t(16), size_t(40), size_t(100)})
    {
        RecordingSource source(4 * blockSize + 5, blockSize);
        const size_t length = source.GetFileLength();
        // With blocks of 7 the longest run is 15 bytes. Starting at 6 it takes the last byte of
        // block 0 and the whole of blocks 1 and 2.
        for (size_t size = 1; size <= 2 * blockSize + 1; ++size)
        {
            for (size_t position = 1; position + size <= length; ++position)
            {
                for (bool cutByRange : {false, true})
                {
                    LogCapture log;
                    CachedReader reader;
                    // The cut range ends one byte short of the run. As size is at least 1, the
                    // range still covers the byte at position - 1, so the first read succeeds and
                    // the run itself is what fails.
                    reader.InitRead(source, 0, cutByRange ? position + size - 1 : length);
                    reader.SetPosition(position - 1);
                    uint8_t before;
                    reader.Read(before);
                    // The filler differs from zero, so bytes the reader leaves untouched cannot
                    // pass for the zeros a failed read must deliver.
                    std::vector<uint8_t> out(size, 0xEE);
                    reader.Read(out.data(), size);
                    const std::vector<uint8_t> expected =
                        cutByRange ? std::vector<uint8_t>(size, 0) : Expected(source, position, size);
                    ASSERT_EQ(out, expected) << size << " bytes at " << position << " block " << blockSize;
                    ASSERT_EQ(reader.HasError(), cutByRange);
                    ASSERT_EQ(log.Count(kCorruptedMessage), cutByRange ? 1u : 0u);
                    if (!cutByRange)
                    {
                        ASSERT_EQ(reader.End(), position + size);
                    }
                }
            }
        }
        // Whole blocks, then one the source claims and does not hold.
        RecordingSource claiming(4 * blockSize, blockSize);
        // Block 4 is now inside the claimed length, yet locking it yields an empty block.
        claiming.claimedExtra = blockSize;
        const size_t held = 4 * blockSize;
        for (size_t size = 2; size <= blockSize + 1; ++size)
        {
            LogCapture log;
            CachedReader reader;
            reader.InitRead(claiming, 0, held + blockSize);
            // Puts size / 2 bytes before the end of the held data and the rest after it. With
            // blocks of 7 and size 8, position is 24: bytes 24 to 27 are real and the other 4 must
            // be zeros. Starting at size 2 keeps at least one byte on either side.
            const size_t position = held - size / 2;
            reader.SetPosition(position);
            std::vector<uint8_t> out(size, 0xEE);
            reader.Read(out.data(), size);
            std::vector<uint8_t> expected = Expected(claiming, position, held - position);
            // Keeps the held bytes and appends zeros up to the full size.
            expected.resize(size, 0);
            EXPECT_EQ(out, expected) << size << " bytes into the claimed ones, block " << blockSize;
            EXPECT_TRUE(reader.HasError());
            EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
        }
    }
}

// The 16-byte value starts at 250 in a source that holds 256 bytes and claims 320. The range
// allows the read, so the shortage shows up when the next block turns out empty. Six bytes exist;
// indexes 6 to 15 must be zeros, not the filler.
TEST(CachedReader, AValueCrossingIntoBytesTheSourceOnlyClaimsIsReported)
{
    LogCapture log;
    RecordingSource source(256, 256);
    source.claimedExtra = 64;
    CachedReader reader;
    reader.InitRead(source, 0, 320);
    reader.SetPosition(250);
    Bytes<16> value;
    std::memset(value.bytes, 0xEE, sizeof(value.bytes));
    reader.Read(value);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
    for (size_t i = 6; i < 16; ++i)
        EXPECT_EQ(value.bytes[i], 0) << i;
}

TEST(CachedReader, ASkipFurtherThanTheRangeIsAnErrorNotAJump)
{
    LogCapture log;
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 1024);
    // Moves to 8, which makes the next skip overflow: 8 + SIZE_MAX wraps to 7, a position that
    // would look valid if just the sum were checked.
    reader.Skip(8);
    reader.Skip(SIZE_MAX); // would wrap the cursor round to just before it
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Count(kCorruptedMessage), 2u); // past the source and past the range
    uint32_t value = 7;
    // The refused skip must leave the cursor at 8, and an earlier error must not block a valid
    // read. Bytes 8 to 11, lowest first, give 0x0B0A0908, and the cursor ends at 12.
    reader.Read(value);
    EXPECT_EQ(value, source.At(8) | source.At(9) << 8 | source.At(10) << 16 | uint32_t(source.At(11)) << 24);
    EXPECT_EQ(reader.GetPosition(), 12u);
}

TEST(CachedReader, ReadEndingAtTheBlockEndStaysInlineAndTheNextOneRelocks)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    // The range starts 8 bytes before the end of block 0, so the 8-byte value fits exactly.
    // Reaching the boundary must not lock block 1 yet; the following one-byte read does that.
    reader.InitRead(source, 248, 100);
    uint64_t value;
    reader.Read(value);
    EXPECT_EQ(source.locks, std::vector<size_t>{0});
    EXPECT_EQ(reader.GetPosition(), 256u);
    uint8_t next;
    reader.Read(next);
    EXPECT_EQ(source.locks, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(next, source.At(256));
}

// Reads longer than what is left in the current block are split: partial blocks go through the
// cache, while whole blocks in between are fetched with DirectRead. In the second case the read
// ends at 1154, so after 254 cached and 512 direct bytes the last 130 come from block 4.
TEST(CachedReader, CrossingReadsCopyFromBothBlocks)
{
    struct Case
    {
        size_t position;
        size_t size;
        size_t expectedDirectBytes;
    };
    // 10 bytes 4 before a boundary; 3.5 blocks 2 after one (254 bytes through
    // the cache, two whole blocks direct, the rest through the cache).
    const Case cases[] = {{252, 10, 0}, {258, 896, 512}};
    for (const Case& c : cases)
    {
        RecordingSource source(2048, 256);
        CachedReader reader;
        reader.InitRead(source, 0, 2048);
        reader.SetPosition(c.position);
        std::vector<uint8_t> out(c.size);
        reader.Read(out.data(), out.size());
        EXPECT_EQ(out, Expected(source, c.position, c.size));
        EXPECT_EQ(reader.GetPosition(), c.position + c.size);
        // Adds up sizes rather than counting calls, so one direct read of 512 bytes and two of 256
        // are equally acceptable.
        size_t direct = 0;
        for (const RecordingSource::Range& r : source.directReads)
            direct += r.size;
        EXPECT_EQ(direct, c.expectedDirectBytes) << c.position;
        if (c.expectedDirectBytes != 0)
        {
            // The first whole block after position 258 starts at 512. The surrounding check keeps
            // this from indexing an empty list.
            EXPECT_EQ(source.directReads[0].position, 512u);
        }
        EXPECT_FALSE(reader.HasError());
    }
}

// With blocks of 4, the 8 bytes from position 2 come from three blocks: 2 from block 0, 4 from
// block 1 and 2 from block 2. A reader that joined just two blocks would fail here.
TEST(CachedReader, SmallBlocksServeScalarsSpanningSeveralBlocks)
{
    RecordingSource source(64, 4);
    CachedReader reader;
    reader.InitRead(source, 2, 20);
    uint64_t value;
    reader.Read(value);
    uint64_t expected;
    std::memcpy(&expected, Expected(source, 2, 8).data(), 8);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.GetPosition(), 10u);
}

TEST(CachedReader, PositionedReadsMoveTheCursorPastTheValue)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 1024);
    uint32_t inBlock, crossing;
    reader.ReadUInt32At(inBlock, 16);
    EXPECT_EQ(reader.GetPosition(), 20u);
    // Bytes 510 and 511 end block 1, and 512 and 513 begin block 2, so a positioned read has to
    // join blocks just as a sequential one does.
    reader.ReadUInt32At(crossing, 510);
    EXPECT_EQ(reader.GetPosition(), 514u);
    uint32_t expected;
    std::memcpy(&expected, Expected(source, 510, 4).data(), 4);
    EXPECT_EQ(crossing, expected);
    uint8_t before;
    reader.ReadByteAt(before, 3); // behind the locked block
    EXPECT_EQ(before, source.At(3));
}

TEST(CachedReader, ARangeEndingInsideTheFirstBlockIsEnforcedAndReportedOnce)
{
    LogCapture log;
    RecordingSource source(1024, 256);
    CachedReader reader;
    // The range covers 8 to 13 while block 0 runs on to 255, so the range end must stop the reader
    // even though the bytes after it are in the locked block.
    reader.InitRead(source, 8, 6);
    uint32_t first;
    reader.Read(first);
    EXPECT_FALSE(reader.HasError());
    uint32_t past = 0xFFFFFFFF;
    reader.Read(past); // would end at 16, the range ends at 14
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(past, 0u);
    // Matches the whole message, including the path name supplied by the source.
    EXPECT_EQ(
        log.Count("The file 'recorded' is corrupted! Remove it and launch kovex again!\n[Position out of bounds!]"),
        1u);
    uint32_t again = 7;
    // A second failing read still delivers zero but adds no further message.
    reader.ReadUInt32At(again, 600);
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
}

// The range may end in any block: one reached by reading on, or moved to.
TEST(CachedReader, ARangeEndingInALaterBlockIsEnforcedThere)
{
    enum Reach
    {
        kReadOn,
        kMoveTo,
    };
    for (Reach reach : {kReadOn, kMoveTo})
    {
        LogCapture log;
        RecordingSource source(1024, 256);
        CachedReader reader;
        reader.InitRead(source, 8, 600); // the range ends at 608, in the third block
        if (reach == kReadOn)
        {
            uint32_t value;
            // 149 values of 4 bytes move the cursor from 8 to 604, the same place the other branch
            // jumps to, leaving 4 bytes in the range.
            for (int i = 0; i < 149; ++i)
                reader.Read(value);
        }
        else
        {
            reader.SetPosition(604);
        }
        EXPECT_EQ(reader.GetPosition(), 604u) << reach;
        // Block 2 goes on to 767, but only 4 bytes of the range remain, so asking for 8 must give
        // null. The 4-byte read after it still fits exactly.
        EXPECT_EQ(reader.PeekInBlock(8), nullptr) << reach;
        uint32_t last;
        reader.Read(last);
        EXPECT_FALSE(reader.HasError()) << reach;
        uint32_t past = 0xFFFFFFFF;
        reader.Read(past);
        EXPECT_TRUE(reader.HasError()) << reach;
        EXPECT_EQ(past, 0u) << reach;
        EXPECT_EQ(log.Count(kCorruptedMessage), 1u) << reach;
    }
}

TEST(CachedReader, AccessesPastTheSourceOrBeforeTheRangeAreReported)
{
    RecordingSource source(64, 16);
    {
        LogCapture log;
        CachedReader reader;
        reader.InitRead(source, 16, 64); // the range claims more than the source holds
        uint8_t byte = 1;
        // Position 70 is inside the range, which runs from 16 to 80, but the source ends at 64.
        // Starting from 1 makes the delivered zero visible.
        reader.ReadByteAt(byte, 70);
        EXPECT_EQ(byte, 0);
        EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
    }
    {
        LogCapture log;
        CachedReader reader;
        reader.InitRead(source, 16, 8);
        uint8_t byte = 1;
        // Position 4 exists in the source but lies before the range start at 16, so it must be
        // refused rather than read as 4.
        reader.ReadByteAt(byte, 4);
        EXPECT_EQ(byte, 0);
        EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
    }
}

TEST(CachedReader, EndAnswersTheFinalPositionAndSkipRelocks)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 100, 300);
    // Goes from 100 to 300, which is in block 1. The skip itself locks that block, before anything
    // is read from it.
    reader.Skip(200);
    EXPECT_EQ(source.locks, (std::vector<size_t>{0, 1}));
    std::vector<uint8_t> rest(100);
    reader.Read(rest.data(), rest.size());
    EXPECT_EQ(reader.End(), 400u);
    EXPECT_FALSE(reader.HasError());
}

TEST(CachedReader, AlignRoundsTheAbsolutePositionWithoutRelocking)
{
    RecordingSource source(1024, 256);
    CachedReader reader;
    reader.InitRead(source, 253, 100);
    // Rounds 253 up to 256. Counted from the start of the range the cursor would be at 0 and
    // already aligned, so this tells the two rules apart. The new position is the end of block 0,
    // and block 1 stays unlocked until something is read.
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 256u);
    EXPECT_EQ(source.locks.size(), 1u);
}

TEST(CachedReader, AFailedSourceReadIsAnErrorThatDeliversZeros)
{
    LogCapture log;
    {
        RecordingSource source(2048, 256);
        CachedReader reader;
        // Binding comes before the failure is switched on, so the first block locks normally. Even
        // so, the whole buffer must come back as zeros, including the part that block covers.
        reader.InitRead(source, 0, 2048);
        source.failReads = true; // the direct read of the whole blocks fails
        std::vector<uint8_t> big(1024, 0xEE);
        reader.Read(big.data(), big.size());
        EXPECT_TRUE(reader.HasError());
        EXPECT_EQ(big, std::vector<uint8_t>(1024, 0));
    }
    {
        RecordingSource source(2048, 256);
        CachedReader reader;
        reader.InitRead(source, 0, 2048);
        source.failReads = true; // the next block cannot be locked
        uint32_t value = 5;
        // Position 600 is in block 2, so the reader has to leave the block it holds and meets the
        // failing lock.
        reader.ReadUInt32At(value, 600);
        EXPECT_TRUE(reader.HasError());
        EXPECT_EQ(value, 0u);
    }
}

// Both readers have nothing to read from: one has no source, the other a source whose block size
// is 0. The error flag is set and zeros are delivered, but unlike range errors nothing is logged.
TEST(CachedReader, AnUnboundReaderOrABlocklessSourceReadsNothing)
{
    LogCapture log;
    CachedReader unbound;
    uint32_t value = 9;
    unbound.Read(value);
    unbound.SetPosition(4);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(unbound.HasError());

    RecordingSource blockless(16, 0);
    CachedReader reader;
    reader.InitRead(blockless, 0, 16);
    std::vector<uint8_t> bytes(12, 1);
    reader.Read(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, std::vector<uint8_t>(12, 0));
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Size(), 0u);
}

TEST(MemoryCacheWriter, GrowsByWholeBlocksAndIsCutToTheWrittenSize)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    // Binding already locks the first block, so the array has 256 bytes before anything is
    // written.
    writer.InitWrite(sink);
    EXPECT_EQ(bytes.size(), 256u);
    std::vector<uint8_t> first(252, 1);
    writer.Write(first.data(), first.size());
    EXPECT_EQ(bytes.size(), 256u);
    const uint32_t filling = 0x04030201;
    writer.Write(filling); // ends exactly at the block end: moves on to the next block
    EXPECT_EQ(bytes.size(), 512u);
    std::vector<uint8_t> more(44, 2);
    writer.Write(more.data(), more.size());
    EXPECT_EQ(writer.GetPosition(), 300u);
    // Gives up the unused rest of the second block: 512 bytes shrink to the 300 written, and the
    // capacity follows.
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(bytes.size(), 300u);
    EXPECT_EQ(bytes.capacity(), 300u);
    // The integer is stored lowest byte first, so 0x04030201 puts 1 at 252 and 4 at 255. The 2 at
    // 256 is the first byte of the next write.
    EXPECT_EQ(bytes[252], 1);
    EXPECT_EQ(bytes[255], 4);
    EXPECT_EQ(bytes[256], 2);
    // The writer still exists here, so CompleteWriting itself must have released the block.
    EXPECT_EQ(sink.GetLockCount(), 0);
}

TEST(MemoryCacheWriter, LongWritesAndAlignmentRoundTripThroughTheReader)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    writer.WriteByte(9);
    // One byte plus 3 bytes of zero padding puts the long write at 4, hence 1004 bytes in total.
    // The reader below has to call Align4 at the same point or it would take the padding for data.
    writer.Align4();
    std::vector<uint8_t> big(1000);
    std::iota(big.begin(), big.end(), uint8_t(3));
    writer.Write(big.data(), big.size());
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(bytes.size(), 1004u);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[3], 0);

    MemoryCacheReader source(bytes);
    CachedReader reader;
    reader.InitRead(source, 0, bytes.size());
    uint8_t head;
    reader.Read(head);
    reader.Align4();
    std::vector<uint8_t> back(1000);
    reader.Read(back.data(), back.size());
    EXPECT_EQ(head, 9);
    EXPECT_EQ(back, big);
    EXPECT_EQ(reader.End(), 1004u);
    // Checked while the reader is still alive: End must have released its block.
    EXPECT_EQ(source.GetLockCount(), 0);
}

TEST(MemoryCacherReadBlocks, ServesBlocksAndDirectReadsAcrossThem)
{
    uint8_t first[16], second[16], third[16];
    for (int i = 0; i < 16; ++i)
    {
        first[i] = uint8_t(i);
        second[i] = uint8_t(16 + i);
        third[i] = uint8_t(32 + i);
    }
    // Three separate arrays act as one stream. The length of 40 ends halfway through the third, so
    // block 2 offers 8 bytes although its array has 16.
    uint8_t* blocks[] = {first, second, third};
    MemoryCacherReadBlocks source(blocks, 40, 16);
    EXPECT_EQ(source.GetAddressOfMemory(), first);
    uint8_t out[40];
    ASSERT_TRUE(source.DirectRead(out, 0, 40));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out[i], i);
    uint8_t* begin;
    uint8_t* end;
    source.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(end - begin, 8);
    // 30 + 11 is 41, one byte past the end, and is refused as a whole. The next line shows that
    // reading zero bytes counts as success.
    EXPECT_FALSE(source.DirectRead(out, 30, 11));
    EXPECT_TRUE(ReadCacheBlocks(source, out, 5, 0));
}

// Neither class used here provides an address, so the base versions answer with null and log a
// message naming the base class.
TEST(CacheReaderBase, AddressOfMemoryIsUnsupportedUnlessASourceHasIt)
{
    LogCapture log;
    RecordingSource source(8, 4);
    EXPECT_EQ(source.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Count("GetAddressOfMemory called on CacheReaderBase which does not support it"), 1u);
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(log.Count("GetAddressOfMemory called on CacheWriterBase which does not support it"), 1u);
}

// Ranges bound one after the other read what a reader of each alone reads:
// the block of the last range is kept when the next starts in it, every
// range end is enforced, and an error in one range is not carried into the
// next.
TEST(CachedReader, RangesBoundInTurnKeepTheBlockAndEnforceEachRange)
{
    LogCapture log;
    RecordingSource source(1024, 256);
    CachedReader reader;
    struct Range
    {
        size_t position;
        size_t size;
        size_t reads; // of four bytes
        bool binds;   // whether binding it locks a block
    };
    // In the first block, on into the next, back in that one, then far on.
    const Range ranges[] = {
        {0, 8, 2, true}, {8, 12, 3, false}, {20, 244, 61, false}, {264, 8, 2, false}, {700, 8, 2, true}};
    for (const Range& range : ranges)
    {
        // Taken before binding, so locks caused by the reads further down are not counted. The
        // range 20 to 263 binds without a lock and moves into block 1 by reading, which is why the
        // range at 264 needs none either.
        const size_t locks = source.locks.size();
        reader.BindNext(source, range.position, range.size);
        EXPECT_EQ(source.locks.size() != locks, range.binds) << range.position;
        for (size_t i = 0; i < range.reads; ++i)
        {
            uint32_t value = 0;
            reader.Read(value);
            std::vector<uint8_t> bytes(4);
            std::memcpy(bytes.data(), &value, 4);
            ASSERT_EQ(bytes, Expected(source, range.position + 4 * i, 4)) << range.position << " " << i;
        }
        EXPECT_FALSE(reader.HasError()) << range.position;
        EXPECT_EQ(reader.CheckEnd(), range.position + range.size) << range.position;
    }
    EXPECT_EQ(log.Size(), 0u);

    // A read past one range's end is reported and reads zeros; the next
    // range reads again.
    reader.BindNext(source, 720, 6);
    uint64_t past = ~uint64_t(0);
    reader.Read(past);
    EXPECT_EQ(past, 0u);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
    reader.BindNext(source, 726, 4);
    EXPECT_FALSE(reader.HasError());
    uint32_t next = 0;
    reader.Read(next);
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &next, 4);
    EXPECT_EQ(bytes, Expected(source, 726, 4));
    // A range read short answers where it stopped (the object reader
    // compares that with the stored size).
    reader.BindNext(source, 740, 8);
    reader.Read(next);
    // Four of the eight bytes were read, so the answer is 744 and not the range end 748. Stopping
    // early is not an error in itself, and the message count stays at 1.
    EXPECT_EQ(reader.CheckEnd(), 744u);
    EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
    reader.Release();
    EXPECT_EQ(reader.GetPosition(), 0u);
}
