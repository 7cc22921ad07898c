#include "Runtime/Core/Threads/ThreadedRingBuffer.h"

#include "tests/Runtime/Core/Threads/HangWatchdog.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

struct Item100
{
    uint32_t sequence;
    unsigned char fill[96];
};
static_assert(sizeof(Item100) == 100, "100-byte items");
}

TEST(ThreadedRingBuffer, UnconfiguredIsAnEmptyFixedBuffer)
{
    ThreadedRingBuffer ring;
    EXPECT_EQ(ThreadedRingBuffer::kModeFixed, ring.GetMode());
    EXPECT_EQ(nullptr, ring.GetBuffer());
    EXPECT_EQ(0u, ring.GetCurrentSize());
}

// 1,024 bytes, items of 100: the eleventh item would straddle the end, so
// both sides move it to offset 0 and the reader still gets every item.
TEST(ThreadedRingBuffer, ItemsNeverStraddleTheEndAndBothSidesWrapAtTheSameItem)
{
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, 1024);
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(ring.GetBuffer()) % 64);
    for (uint32_t i = 0; i < 10; ++i)
    {
        Item100 item = {};
        item.sequence = i;
        ASSERT_TRUE(ring.WriteValueType(item));
    }
    ring.SubmitWriteData();
    for (uint32_t i = 0; i < 10; ++i)
    {
        Item100 item;
        ASSERT_TRUE(ring.ReadValueType(item));
        EXPECT_EQ(i, item.sequence);
    }
    ring.ReleaseReadData();

    Item100 eleventh = {};
    eleventh.sequence = 10;
    void* written = ring.GetWriteDataPointer(sizeof(Item100), alignof(Item100));
    EXPECT_EQ(ring.GetBuffer(), written);
    memcpy(written, &eleventh, sizeof(eleventh));
    ring.SubmitWriteData();
    const void* read = ring.GetReadDataPointer(sizeof(Item100), alignof(Item100));
    EXPECT_EQ(ring.GetBuffer(), read);
    EXPECT_EQ(10u, static_cast<const Item100*>(read)->sequence);
    ring.ReleaseReadData();
    EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition());
    EXPECT_EQ(1124u, ring.GetPublishedWritePosition()); // one full lap plus the moved item
}

TEST(ThreadedRingBuffer, EightByteValuesAreAligned)
{
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeGrowable, 0);
    ring.WriteValueType<uint32_t>(7);
    ring.WriteValueType<double>(2.5);
    ring.SubmitWriteData();
    EXPECT_EQ(16u, ring.GetCurrentSize());
    uint32_t word = 0;
    double real = 0;
    ASSERT_TRUE(ring.ReadValueType(word));
    ASSERT_TRUE(ring.ReadValueType(real));
    EXPECT_EQ(7u, word);
    EXPECT_EQ(2.5, real);
}

// The writer runs far ahead of the reader: it fills the ring, waits (spins,
// then sleeps) and resumes as the reader frees space. A writer that overtook
// the reader would corrupt the sequence. A writer that never submits
// publishes what it wrote once it runs out of room, instead of waiting for a
// reader that has nothing to read.
TEST(ThreadedRingBuffer, WriterThatFillsTheRingWaitsForTheReader)
{
    struct Case
    {
        const char* name;
        uint32_t items;
        bool submitEachItem;
        uint32_t releaseEvery; // the reader releases only every few items
    };
    for (const Case& c :
         {Case{"a writer ahead of a slow reader", 3000, true, 8}, Case{"a writer that never submits", 40, false, 1}})
    {
        HangWatchdog watchdog(c.name);
        ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, 1024);
        ring.SetSpinLimit(100);
        std::thread writer(
            [&]
            {
                for (uint32_t i = 0; i < c.items; ++i)
                {
                    Item100 item = {};
                    item.sequence = i;
                    memset(item.fill, static_cast<int>(i & 0xFF), sizeof(item.fill));
                    ring.WriteValueType(item);
                    if (c.submitEachItem)
                        ring.SubmitWriteData();
                }
                ring.SubmitWriteData();
            });
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < c.items; ++i)
        {
            Item100 item = {};
            if (!ring.ReadValueType(item) || item.sequence != i || item.fill[0] != (i & 0xFF) ||
                item.fill[95] != (i & 0xFF))
                ++wrong;
            if (i % c.releaseEvery == c.releaseEvery - 1)
                ring.ReleaseReadData();
        }
        ring.ReleaseReadData();
        writer.join();
        EXPECT_EQ(0u, wrong) << c.name;
        EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition()) << c.name;
    }
}

// A block ten times the ring travels in chunks of half the ring, writer and
// reader on their own threads; alignments above 4 included. Also a stream
// that starts with the write position in the middle of the ring: the first
// chunk moves to the start, and its marker needs the room of the size item,
// which the reader can free only once it has seen it.
TEST(ThreadedRingBuffer, ThreadedStreamDeliversABlockLargerThanTheRing)
{
    struct Case
    {
        uint32_t ring;
        uint32_t lead; // an item written, read and released before the stream
        uint32_t alignment;
    };
    for (const Case& c : {Case{1024, 0, 4}, Case{1024, 0, 16}, Case{1024, 512, 4}, Case{1024, 516, 16},
                          Case{1000, 500, 4}, Case{600, 300, 4}})
    {
        HangWatchdog watchdog("a stream through the ring");
        ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, c.ring);
        ring.SetSpinLimit(50);
        const uint32_t chunk = ring.GetMaxStreamingChunk();
        const std::vector<unsigned char> sent = Pattern(10 * c.ring, c.alignment + c.lead);
        std::vector<unsigned char> received(sent.size());
        const uint32_t size = static_cast<uint32_t>(sent.size());
        std::thread writer(
            [&]
            {
                if (c.lead != 0)
                {
                    ring.GetWriteDataPointer(c.lead);
                    ring.SubmitWriteData();
                }
                ring.WriteStreamingData(sent.data(), size, c.alignment, chunk);
            });
        if (c.lead != 0)
        {
            EXPECT_NE(nullptr, ring.GetReadDataPointer(c.lead));
            ring.ReleaseReadData();
        }
        ring.ReadStreamingData(received.data(), size, c.alignment, chunk);
        writer.join();
        EXPECT_EQ(sent, received) << "ring " << c.ring << ", lead item " << c.lead << ", alignment " << c.alignment;
        EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition());
        EXPECT_EQ(ring.GetWriteOffset(), ring.GetReadOffset());
    }
}

TEST(ThreadedRingBuffer, ChunksLargerThanHalfTheRingAreCut)
{
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, 256);
    EXPECT_EQ(128u, ring.GetMaxStreamingChunk());
    const std::vector<unsigned char> sent = Pattern(3000, 3);
    std::vector<unsigned char> received(sent.size());
    std::thread writer([&] { ring.WriteStreamingData(sent.data(), 3000, 4, 100000); });
    ring.ReadStreamingData(received.data(), 3000, 4, 100000);
    writer.join();
    EXPECT_EQ(sent, received);
}

// A stream recorded into a growable buffer reads back from it, and from a
// read-only view over a copy of its bytes, in the same format.
TEST(ThreadedRingBuffer, RecordedStreamReadsBackInGrowableAndReadOnlyModes)
{
    const std::vector<unsigned char> sent = Pattern(20000, 9);
    ThreadedRingBuffer recorder(ThreadedRingBuffer::kModeGrowable, 1000);
    recorder.WriteValueType<uint32_t>(0xC0FFEE);
    recorder.WriteStreamingData(sent.data(), 20000, 16, 4096);
    const uint32_t recorded = recorder.GetCurrentSize();

    // The format: size, then per chunk the bytes and the marker 1234.
    const unsigned char* bytes = static_cast<const unsigned char*>(recorder.GetBuffer());
    uint32_t word;
    memcpy(&word, bytes + 4, 4);
    EXPECT_EQ(20000u, word);
    memcpy(&word, bytes + 16 + 4096, 4);
    EXPECT_EQ(ThreadedRingBuffer::kStreamChunkMarker, word);

    std::vector<unsigned char> received(sent.size());
    uint32_t tag = 0;
    ASSERT_TRUE(recorder.ReadValueType(tag));
    EXPECT_EQ(0xC0FFEEu, tag);
    recorder.ReadStreamingData(received.data(), 20000, 16, 4096);
    EXPECT_EQ(sent, received);

    const std::vector<unsigned char> copy(bytes, bytes + recorded);
    ThreadedRingBuffer view;
    view.CreateReadOnly(copy.data(), recorded);
    std::vector<unsigned char> viewed(sent.size());
    ASSERT_TRUE(view.ReadValueType(tag));
    view.ReadStreamingData(viewed.data(), 20000, 16, 4096);
    EXPECT_EQ(sent, viewed);
    EXPECT_EQ(recorded, view.GetReadOffset());

    // A reader may skip a block without a destination.
    recorder.WriteStreamingData(sent.data(), 5000, 4, 4096);
    recorder.WriteValueType<uint32_t>(0xBEEF);
    recorder.SubmitWriteData();
    recorder.ReadStreamingData(nullptr, 5000, 4, 4096);
    ASSERT_TRUE(recorder.ReadValueType(tag));
    EXPECT_EQ(0xBEEFu, tag);
}

TEST(ThreadedRingBuffer, GrowableBufferGrowsInStepsOfAtLeast8192Bytes)
{
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeGrowable, 1000);
    const std::vector<unsigned char> data = Pattern(20000, 1);
    for (size_t offset = 0; offset < data.size(); offset += 500)
    {
        void* target = ring.GetWriteDataPointer(500);
        ASSERT_NE(nullptr, target);
        memcpy(target, data.data() + offset, 500);
    }
    EXPECT_EQ(20000u, ring.GetCurrentSize());
    // 1000 → 9192 → 17384 → 25576
    ring.GetWriteDataPointer(5576);
    EXPECT_EQ(25576u, ring.GetCurrentSize());
    EXPECT_EQ(0, memcmp(ring.GetBuffer(), data.data(), data.size()));
}

TEST(ThreadedRingBuffer, ReadOnlyViewReadsWhatItHoldsAndRefusesMore)
{
    LogCapture log;
    const uint32_t value = 0x01020304;
    ThreadedRingBuffer view;
    view.CreateReadOnly(&value, 4);
    uint32_t read = 0;
    ASSERT_TRUE(view.ReadValueType(read));
    EXPECT_EQ(value, read);
    EXPECT_FALSE(view.ReadValueType(read));
    EXPECT_TRUE(log.Contains("cannot read 4 bytes"));
    // Nor can it be written.
    EXPECT_EQ(nullptr, view.GetWriteDataPointer(4));
}

TEST(ThreadedRingBuffer, AnItemLargerThanTheRingIsRefused)
{
    LogCapture log;
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, 256);
    EXPECT_EQ(nullptr, ring.GetWriteDataPointer(300));
    EXPECT_TRUE(log.Contains("no room for an item of 300 bytes"));
    EXPECT_EQ(nullptr, ring.GetReadDataPointer(300));
    // The ring is still usable.
    ASSERT_TRUE(ring.WriteValueType<uint32_t>(5));
    ring.SubmitWriteData();
    uint32_t read = 0;
    ASSERT_TRUE(ring.ReadValueType(read));
    EXPECT_EQ(5u, read);
}

// Any item up to the ring's size fits once the reader has consumed all that
// came before, also right after a wrap: the tail the writer skipped holds
// nothing the reader still needs.
TEST(ThreadedRingBuffer, AnItemUpToTheRingSizeFitsAfterAWrap)
{
    struct Case
    {
        uint32_t ring, first, second;
    };
    for (const Case& c : {Case{1024, 600, 700}, Case{1000, 400, 700}, Case{1024, 4, 1024}, Case{1024, 1024, 1024}})
    {
        HangWatchdog watchdog("an item after a wrap");
        ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, c.ring);
        ring.SetSpinLimit(50);
        for (uint32_t size : {c.first, c.second, c.first})
        {
            void* target = ring.GetWriteDataPointer(size);
            ASSERT_NE(nullptr, target);
            memset(target, static_cast<int>(size & 0xFF), size);
            ring.SubmitWriteData();
            const unsigned char* source = static_cast<const unsigned char*>(ring.GetReadDataPointer(size));
            ASSERT_NE(nullptr, source);
            EXPECT_EQ(size & 0xFF, source[0]);
            EXPECT_EQ(size & 0xFF, source[size - 1]);
            ring.ReleaseReadData();
        }
        EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition()) << "ring " << c.ring;
    }
}

// A reader that keeps what it read and asks for an item that could only be
// written into that room is refused, not left waiting; once it releases,
// the item arrives where both sides placed it.
TEST(ThreadedRingBuffer, ReaderWaitingForRoomItHoldsIsRefused)
{
    HangWatchdog watchdog("a reader that holds the room it waits for");
    LogCapture log;
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, 1024);
    ring.SetSpinLimit(50);
    for (uint32_t i = 0; i < 10; ++i)
    {
        Item100 item = {};
        item.sequence = i;
        ASSERT_TRUE(ring.WriteValueType(item));
    }
    ring.SubmitWriteData();
    Item100 item = {};
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(ring.ReadValueType(item));

    EXPECT_FALSE(ring.ReadValueType(item));
    EXPECT_TRUE(log.Contains("release read data first"));

    ring.ReleaseReadData();
    item.sequence = 10;
    ASSERT_TRUE(ring.WriteValueType(item));
    ring.SubmitWriteData();
    Item100 eleventh = {};
    ASSERT_TRUE(ring.ReadValueType(eleventh));
    EXPECT_EQ(10u, eleventh.sequence);
    ring.ReleaseReadData();
    EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition());
}

TEST(ThreadedRingBuffer, CreatingAgainAndDestroyingReleaseEverything)
{
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeFixed, 128);
    ring.Create(ThreadedRingBuffer::kModeThreaded, 512);
    ring.Create(ThreadedRingBuffer::kModeGrowable, 64);
    ring.Destroy();
    EXPECT_EQ(ThreadedRingBuffer::kModeFixed, ring.GetMode());
    EXPECT_EQ(nullptr, ring.GetBuffer());
}

TEST(ThreadedRingBuffer, ResetPositionsRestartsAConsumedBuffer)
{
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeGrowable, 0);
    ring.WriteValueType<uint32_t>(1);
    ring.SubmitWriteData();
    uint32_t read = 0;
    ring.ReadValueType(read);
    ring.ResetPositions();
    EXPECT_EQ(0u, ring.GetCurrentSize());
    EXPECT_EQ(0u, ring.GetReadOffset());
}

// What a reader finished with but released only later stays the writer's
// room in waiting until the reader holds a quarter of the ring; then it goes
// back at once. A plain release publishes everything read, and in the
// single-threaded modes nothing is held back at all.
TEST(ThreadedRingBuffer, ReadDataReleasedLaterGoesBackOnceAQuarterOfTheRingIsHeld)
{
    struct Case
    {
        const char* name;
        int mode;
        uint32_t publishedAfter[3]; // after each of three items read and released later
    };
    for (const Case& c : {Case{"ring of 1024", ThreadedRingBuffer::kModeThreaded, {0, 0, 300}},
                          Case{"growable", ThreadedRingBuffer::kModeGrowable, {100, 200, 300}}})
    {
        ThreadedRingBuffer ring(c.mode, c.mode == ThreadedRingBuffer::kModeThreaded ? 1024 : 0);
        for (uint32_t i = 0; i < 4; ++i)
        {
            Item100 item = {};
            item.sequence = i;
            ASSERT_TRUE(ring.WriteValueType(item));
        }
        ring.SubmitWriteData();
        Item100 item = {};
        for (uint32_t i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(ring.ReadValueType(item));
            EXPECT_EQ(i, item.sequence);
            ring.ReleaseReadDataLater();
            EXPECT_EQ(c.publishedAfter[i], ring.GetPublishedReadPosition()) << c.name << ", item " << i;
        }
        ASSERT_TRUE(ring.ReadValueType(item));
        ring.ReleaseReadDataLater();
        ring.ReleaseReadData();
        EXPECT_EQ(400u, ring.GetPublishedReadPosition()) << c.name;
    }
}

// A reader holding room it released later, then waiting for an item that
// only fits in that room, gives the room back before it waits: the writer
// places the item and the reader gets it, instead of both waiting for ever
// or the reader being refused.
TEST(ThreadedRingBuffer, ReadDataReleasedLaterGoesBackBeforeTheReaderWaits)
{
    HangWatchdog watchdog("a reader waiting while it holds room released later");
    LogCapture log;
    ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, 1024);
    ring.SetSpinLimit(50);
    std::thread writer(
        [&]
        {
            for (uint32_t i = 0; i < 2; ++i)
            {
                Item100 item = {};
                item.sequence = i;
                ring.WriteValueType(item);
            }
            ring.SubmitWriteData();
            // 200 + 900 bytes pass the end: the item goes to the start, into
            // room the reader has read but not yet released.
            if (void* target = ring.GetWriteDataPointer(900))
                memset(target, 0x5A, 900);
            ring.SubmitWriteData();
        });
    Item100 item = {};
    for (uint32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(ring.ReadValueType(item));
        EXPECT_EQ(i, item.sequence);
        ring.ReleaseReadDataLater();
    }
    EXPECT_EQ(0u, ring.GetPublishedReadPosition());
    const unsigned char* large = static_cast<const unsigned char*>(ring.GetReadDataPointer(900));
    EXPECT_NE(nullptr, large);
    if (large == nullptr)
        ring.ReleaseReadData(); // lets the writer finish
    else
    {
        EXPECT_EQ(ring.GetBuffer(), large);
        EXPECT_EQ(0x5A, large[0]);
        EXPECT_EQ(0x5A, large[899]);
    }
    writer.join();
    EXPECT_FALSE(log.Contains("release read data first"));
    ring.ReleaseReadData();
    EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition());
}
