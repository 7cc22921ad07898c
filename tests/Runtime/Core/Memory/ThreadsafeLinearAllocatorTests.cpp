/*
 * Tests a linear allocator that serves requests from a growing set of blocks and hands them to a
 * second allocator when no block can take them. The tests read the 16-byte header in front of a
 * payload to learn which block served it, whether it overflowed and whether it is still live. They
 * compare this with the allocator's counters and with those of the overflow allocator. A block's
 * space comes back when its allocations are gone and it is switched to again, not with each single
 * free.
 */
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Memory/KovexDefaultAllocator.h"

namespace
{
// Mirror of the 16 bytes stored before a payload. In info, bit 0 marks an overflow, bits 1 to 8
// hold the block index and the bits from 9 up hold the distance from the raw allocation, so an
// info of 0x2004 means block 2 at distance 16.
struct LinearHeader
{
    uint64_t size;
    int32_t info;
    uint32_t tag;
};

// Copies the header out, so the result keeps its values after the allocation is freed or its space
// reused.
LinearHeader HeaderOf(const void* ptr)
{
    LinearHeader header;
    memcpy(&header, static_cast<const uint8_t*>(ptr) - 16, sizeof(header));
    return header;
}

class LinearAllocatorTest : public ::testing::Test
{
protected:
    // Being a fixture member, it outlives the linear allocator that each test declares locally and
    // that holds a pointer to it.
    KovexDefaultAllocator<LowLevelAllocator> m_Overflow{"ALLOC_DEFAULT"};
};
}

// The allocator starts with one block although up to 64 are permitted. Each request is charged its
// size plus alignment plus 15: 100 bytes cost 131 at alignment 16, then 179 at 64 and 4211 at
// 4096, so the reported totals run 131, 310 and 4521.
TEST_F(LinearAllocatorTest, HeadsEachAllocationAndMarksItFreed)
{
    ThreadsafeLinearAllocator linear(0x40000, 64, "ALLOC_TEMP_JOB", &m_Overflow);
    EXPECT_EQ(linear.GetBlockCount(), 1);
    EXPECT_EQ(linear.GetReservedMemorySize(), 0x40000u);
    // A block is reset only when it is switched to, so its used bytes add up.
    size_t used = 0;
    for (int alignment : {16, 64, 4096})
    {
        void* ptr = linear.Allocate(100, alignment);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % alignment, 0u);
        const LinearHeader header = HeaderOf(ptr);
        EXPECT_EQ(header.size, 100u);
        EXPECT_EQ(header.tag, 0xCACEF00Du);
        EXPECT_EQ(header.info & 0x1FF, 0);      // block 0, not an overflow
        const int distance = header.info / 512; // from the raw allocation
        // The header itself needs 16 bytes, so the payload cannot sit any closer to the raw start.
        EXPECT_GE(distance, 16);
        EXPECT_LE(distance, alignment + 15);
        EXPECT_TRUE(linear.Contains(ptr));
        EXPECT_EQ(linear.GetPtrSize(ptr), 100u);
        used += 100 + alignment + 15;
        EXPECT_EQ(linear.GetAllocatedMemorySize(), used);
        linear.Deallocate(ptr);
        EXPECT_EQ(HeaderOf(ptr).tag, 0xCDCDCDCDu);
        // With nothing live in it the block counts as empty, yet its position has not moved back;
        // the next allocation reports the running sum again.
        EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    }
}

TEST_F(LinearAllocatorTest, OverflowsWhenEveryBlockIsInUseAndReusesAnEmptiedOne)
{
    const int kBlockSize = 4096;
    ThreadsafeLinearAllocator linear(kBlockSize, 4, "ALLOC_TEMP_JOB", &m_Overflow);
    std::vector<void*> perBlock;
    for (int i = 0; i < 4; ++i)
    {
        // A request costs 3000 + 16 + 15 = 3031 bytes, and two of them exceed 4096, so each one
        // opens the next block.
        perBlock.push_back(linear.Allocate(3000, 16));
        EXPECT_EQ((HeaderOf(perBlock.back()).info >> 1) & 0xFF, i);
    }
    EXPECT_EQ(linear.GetBlockCount(), 4);
    EXPECT_EQ(linear.GetReservedMemorySize(), 4u * kBlockSize);

    void* spilled = linear.Allocate(3000, 16);
    ASSERT_NE(spilled, nullptr);
    EXPECT_EQ(HeaderOf(spilled).info & 1, 1);
    // An index of -1 means that no block is current, the state the reuse check further down
    // depends on.
    EXPECT_EQ(linear.GetCurrentBlockIndex(), -1);
    EXPECT_EQ(linear.GetOverflowCount(), 1);
    EXPECT_EQ(m_Overflow.GetNumberOfAllocations(), 1);
    EXPECT_TRUE(linear.Contains(spilled));
    // A request at least a block long always overflows.
    void* huge = linear.Allocate(kBlockSize, 16);
    EXPECT_EQ(linear.GetOverflowCount(), 2);
    linear.Deallocate(huge);
    linear.Deallocate(spilled);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    EXPECT_EQ(m_Overflow.GetNumberOfAllocations(), 0);

    // Block 2's last allocation freed while no block is current: it is reused.
    linear.Deallocate(perBlock[2]);
    EXPECT_EQ(linear.GetCurrentBlockIndex(), 2);
    void* reused = linear.Allocate(3000, 16);
    EXPECT_EQ((HeaderOf(reused).info >> 1) & 0xFF, 2);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    linear.Deallocate(reused);
    for (int i : {0, 1, 3})
        linear.Deallocate(perBlock[i]);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
}

// Shrinking from 100 to 60 bytes returns the same pointer. Growing to 1000 moves the contents and
// marks the old header as freed.
TEST_F(LinearAllocatorTest, ReallocatesOnlyWhenTheBlockIsTooSmall)
{
    ThreadsafeLinearAllocator linear(0x40000, 64, "ALLOC_TEMP_JOB", &m_Overflow);
    uint8_t* ptr = static_cast<uint8_t*>(linear.Allocate(100, 16));
    memset(ptr, 0x7E, 100);
    EXPECT_EQ(linear.Reallocate(ptr, 60, 16), ptr);
    uint8_t* grown = static_cast<uint8_t*>(linear.Reallocate(ptr, 1000, 16));
    EXPECT_NE(grown, ptr);
    EXPECT_EQ(grown[99], 0x7E);
    EXPECT_EQ(HeaderOf(ptr).tag, 0xCDCDCDCDu);
    linear.Deallocate(grown);
}

TEST_F(LinearAllocatorTest, ReportsFreesOfDeadOrForeignPointers)
{
    ThreadsafeLinearAllocator linear(0x40000, 64, "ALLOC_TEMP_JOB", &m_Overflow);
    void* kept = linear.Allocate(64, 16);
    void* freed = linear.Allocate(64, 16);
    linear.Deallocate(freed);
    void* otherAllocators = m_Overflow.Allocate(64, 16);
    int onStack = 0;
    // Created after the valid calls so that the counts cover just the bad ones.
    LogCapture capture;
    linear.Deallocate(freed);
    EXPECT_FALSE(linear.TryDeallocate(otherAllocators)); // the overflow allocator's own, not an overflow
    EXPECT_FALSE(linear.TryDeallocate(&onStack));
    linear.Deallocate(&onStack);
    EXPECT_EQ(linear.Reallocate(&onStack, 10, 16), nullptr);
    // The two reports come from the plain Deallocate calls, on the freed pointer and on the stack
    // address. TryDeallocate answers false without adding to them.
    EXPECT_EQ(capture.Count("not a live allocation of ALLOC_TEMP_JOB"), 2u);
    EXPECT_EQ(capture.Count("Invalid reallocation"), 1u);
    EXPECT_TRUE(m_Overflow.Contains(otherAllocators));
    m_Overflow.Deallocate(otherAllocators);
    linear.Deallocate(kept);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
}

// Each thread fills its allocations with its own number, so memory handed to two threads at once
// shows a foreign byte. Up to 4 * 16 allocations of at most 3000 bytes can be live, 192000 in all
// against 8 * 16384 = 131072 in blocks, so the overflow path can be reached too.
TEST_F(LinearAllocatorTest, ServesManyThreadsAtOnce)
{
    ThreadsafeLinearAllocator linear(16384, 8, "ALLOC_TEMP_JOB", &m_Overflow);
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(t + 1);
                std::vector<std::pair<uint8_t*, size_t>> live;
                for (int step = 0; step < 20000; ++step)
                {
                    if (live.size() < 16 && (live.empty() || random() % 2 == 0))
                    {
                        const size_t size = 1 + random() % 3000;
                        uint8_t* ptr = static_cast<uint8_t*>(linear.Allocate(size, 16));
                        if (ptr == nullptr)
                        {
                            ++corrupted;
                            continue;
                        }
                        memset(ptr, t + 1, size);
                        live.emplace_back(ptr, size);
                    }
                    else
                    {
                        const size_t index = random() % live.size();
                        // Copies the pair, so ptr stays valid when the last element is moved into
                        // this slot.
                        auto [ptr, size] = live[index];
                        if (ptr[0] != t + 1 || ptr[size - 1] != t + 1)
                            ++corrupted;
                        linear.Deallocate(ptr);
                        live[index] = live.back();
                        live.pop_back();
                    }
                }
                // Drains what is left, without which the zero totals after the join could not
                // hold.
                for (auto [ptr, size] : live)
                    linear.Deallocate(ptr);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    EXPECT_EQ(m_Overflow.GetNumberOfAllocations(), 0);
}
