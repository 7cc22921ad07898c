#include "Runtime/Core/Memory/StackAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "MemoryTestSupport.h"
#include "Runtime/Core/Memory/KovexDefaultAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

namespace
{
// A stack allocator with the temporary-job allocator behind it, as the
// manager builds them.
class StackAllocatorTest : public ::testing::Test
{
protected:
    KovexDefaultAllocator<LowLevelAllocator> m_Overflow{"ALLOC_DEFAULT"};
    ThreadsafeLinearAllocator m_Job{0x40000, 4, "ALLOC_TEMP_JOB", &m_Overflow};
};

uint8_t* PreviousTop(const void* ptr)
{
    uint8_t* previous;
    memcpy(&previous, static_cast<const uint8_t*>(ptr) - 16, sizeof(previous));
    return previous;
}

int32_t SizeWord(const void* ptr)
{
    int32_t word;
    memcpy(&word, static_cast<const uint8_t*>(ptr) - 8, sizeof(word));
    return word;
}
}

TEST_F(StackAllocatorTest, ReclaimsSpaceOnceEverythingAboveIsFreed)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(stack.InBlock(a) && stack.InBlock(b) && stack.InBlock(c));
    EXPECT_EQ(PreviousTop(a), nullptr);
    EXPECT_EQ(PreviousTop(b), a);
    EXPECT_EQ(SizeWord(b), 400);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 48u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 3);
    EXPECT_EQ(stack.GetReservedMemorySize(), 65536u);

    stack.Deallocate(b); // below the top: only marked
    EXPECT_EQ(SizeWord(b), 401);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 400u);
    stack.Deallocate(c); // the top moves past c and b to a
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 16u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 600u);

    void* d = stack.Allocate(200, 16);
    EXPECT_EQ(d, b);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    // An aligned request after a freed top starts from the block again.
    void* aligned = stack.Allocate(10, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    stack.Deallocate(aligned);
}

// Whatever the order of the frees, the totals are those of the live
// allocations, the peak is the most that was ever live, and the next
// allocation starts right above the highest live one: the space above it
// came back. A reference list of the allocations says what to expect.
TEST_F(StackAllocatorTest, KeepsTotalsAndReclaimsSpaceWhateverTheOrderOfFrees)
{
    const size_t sizes[] = {1, 100, 16, 300, 33};
    const std::vector<std::vector<int>> freeOrders = {
        {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}, {1, 3, 4, 0, 2}, {2, 0, 4, 1, 3}, {3, 1, 2, 4, 0}};
    for (const std::vector<int>& order : freeOrders)
    {
        StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
        struct Reference
        {
            uint8_t* ptr;
            size_t size;
            bool live;
        };
        std::vector<Reference> made;
        size_t peak = 0;
        auto liveBytes = [&]
        {
            size_t bytes = 0;
            for (const Reference& r : made)
                bytes += r.live ? r.size : 0;
            return bytes;
        };
        auto expectTotals = [&](const char* when)
        {
            const size_t count = std::count_if(made.begin(), made.end(), [](const Reference& r) { return r.live; });
            EXPECT_EQ(stack.GetNumberOfAllocations(), static_cast<int>(count)) << when;
            EXPECT_EQ(stack.GetAllocatedMemorySize(), liveBytes()) << when;
            EXPECT_EQ(stack.GetBookKeepingMemorySize(), count * StackAllocator::kHeaderSize) << when;
            EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), peak) << when;
        };
        auto allocate = [&](size_t size)
        {
            uint8_t* ptr = static_cast<uint8_t*>(stack.Allocate(size, 16));
            made.push_back({ptr, size, true});
            peak = std::max(peak, liveBytes());
            return ptr;
        };
        // Where a 16-aligned allocation goes next, by the reference.
        auto expectedNext = [&]
        {
            for (auto r = made.rbegin(); r != made.rend(); ++r)
                if (r->live)
                    return r->ptr + ((r->size + 15) & ~size_t(15)) + StackAllocator::kHeaderSize;
            return made.front().ptr;
        };

        for (size_t size : sizes)
            allocate(size);
        expectTotals("all allocated");
        for (int index : order)
        {
            stack.Deallocate(made[index].ptr);
            made[index].live = false;
            expectTotals("after a free");
            // A probe of 64 bytes lands where the reference says, and,
            // being the top, goes again at once.
            uint8_t* const expected = expectedNext();
            uint8_t* probe = allocate(64);
            EXPECT_EQ(probe, expected) << "after freeing allocation " << index;
            memset(probe, 0x3C, 64);
            stack.Deallocate(probe);
            made.back().live = false;
            expectTotals("after the probe");
        }
        EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    }
}

// A request of 0 bytes is served as 1: two of them are two blocks.
TEST_F(StackAllocatorTest, ServesAnEmptyRequestAsOneByte)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    void* a = stack.Allocate(0, 16);
    void* b = stack.Allocate(0, 16);
    ASSERT_TRUE(stack.InBlock(a) && stack.InBlock(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(stack.GetPtrSize(a), 1u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 2u);
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (the test tree's build, which CI runs) what comes
// back to the block is poisoned, headers included, so that a use after the
// free is caught; an allocation freed below the top keeps its header readable
// until the top comes down past it. Other builds poison nothing: the test is
// compiled only here.
TEST_F(StackAllocatorTest, PoisonsTheSpaceThatComesBack)
{
    auto wholly = [](const uint8_t* start, const uint8_t* end)
    {
        for (const uint8_t* byte = start; byte < end; ++byte)
            if (!__asan_address_is_poisoned(byte))
                return false;
        return true;
    };
    auto usable = [](const uint8_t* start, size_t bytes)
    { return __asan_region_is_poisoned(const_cast<uint8_t*>(start), bytes) == nullptr; };
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    uint8_t* a = static_cast<uint8_t*>(stack.Allocate(100, 16));
    uint8_t* b = static_cast<uint8_t*>(stack.Allocate(40, 16));
    uint8_t* c = static_cast<uint8_t*>(stack.Allocate(24, 16));
    EXPECT_TRUE(usable(a, 100) && usable(b, 40) && usable(c, 24));
    EXPECT_TRUE(wholly(a + 100, b - StackAllocator::kHeaderSize)); // the rounding after a

    stack.Deallocate(c); // the top: header and bytes
    EXPECT_TRUE(wholly(c - StackAllocator::kHeaderSize, c + 32));
    stack.Deallocate(a); // below the top: the bytes only
    EXPECT_TRUE(wholly(a, a + 100));
    EXPECT_TRUE(usable(a - StackAllocator::kHeaderSize, StackAllocator::kHeaderSize));
    EXPECT_TRUE(usable(b, 40));
    stack.Deallocate(b); // the top comes down past a to the block's start
    EXPECT_TRUE(wholly(a - StackAllocator::kHeaderSize, b + 48));
}
#endif

TEST_F(StackAllocatorTest, OverflowsToTheJobAllocatorAndGrowsAtFrameMaintenance)
{
    struct Case
    {
        size_t blockSize;
        size_t overflow;
        size_t grownSize;
    };
    for (const Case& c : {Case{65536, 102400, 262144}, Case{1048576, 100, 2097152}, Case{2097152, 100, 3145728}})
    {
        StackAllocator stack(c.blockSize, "ALLOC_TEMP_THREAD", &m_Job);
        void* filler = stack.Allocate(c.blockSize - 64, 16);
        ASSERT_TRUE(stack.InBlock(filler));
        void* spilled = stack.Allocate(c.overflow, 16);
        ASSERT_NE(spilled, nullptr);
        EXPECT_FALSE(stack.InBlock(spilled));
        EXPECT_TRUE(m_Job.Contains(spilled));
        EXPECT_TRUE(stack.Contains(spilled));
        EXPECT_EQ(stack.GetOverflowBytes(), c.overflow);

        // Nothing grows while memory is still out.
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.blockSize);
        stack.Deallocate(spilled);
        EXPECT_EQ(stack.GetOverflowBytes(), 0u);
        EXPECT_EQ(m_Job.GetAllocatedMemorySize(), 0u);
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.blockSize);
        stack.Deallocate(filler);

        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.grownSize) << c.blockSize << " + " << c.overflow;
        EXPECT_EQ(stack.GetReservedMemorySize(), c.grownSize);
        EXPECT_EQ(stack.GetPeakOverflowBytes(), 0u);
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.grownSize);
    }
}

TEST_F(StackAllocatorTest, ReallocatesInPlaceWhereItCan)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    uint8_t* below = static_cast<uint8_t*>(stack.Allocate(100, 16));
    uint8_t* top = static_cast<uint8_t*>(stack.Allocate(100, 16));
    memset(below, 0x11, 100);
    memset(top, 0x22, 100);

    EXPECT_EQ(stack.Reallocate(top, 5000, 16), top); // the top grows into free space
    EXPECT_EQ(stack.GetPtrSize(top), 5000u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 5100u);
    EXPECT_EQ(stack.Reallocate(below, 50, 16), below); // shrinking stays
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 5050u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 5100u);

    uint8_t* moved = static_cast<uint8_t*>(stack.Reallocate(below, 80, 16)); // below the top: moves
    EXPECT_NE(moved, below);
    EXPECT_EQ(moved[49], 0x11);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 5080u);
    uint8_t* spilled = static_cast<uint8_t*>(stack.Reallocate(moved, 100000, 16)); // past the block
    EXPECT_FALSE(stack.InBlock(spilled));
    EXPECT_EQ(spilled[49], 0x11);
    EXPECT_EQ(stack.GetOverflowBytes(), 100000u);
    stack.Deallocate(spilled);
    stack.Deallocate(top);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
}

// The next allocation starts where the top now ends, after the top grew or
// shrank in place.
TEST_F(StackAllocatorTest, BumpsFromWhereTheTopNowEnds)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    for (size_t resized : {5000u, 10u})
    {
        uint8_t* top = static_cast<uint8_t*>(stack.Allocate(100, 16));
        ASSERT_EQ(stack.Reallocate(top, resized, 16), top);
        uint8_t* next = static_cast<uint8_t*>(stack.Allocate(64, 16));
        EXPECT_EQ(next, top + ((resized + 15) & ~size_t(15)) + 16) << resized;
        memset(top, 0x5A, resized);
        memset(next, 0x6B, 64);
        EXPECT_EQ(top[resized - 1], 0x5A);
        stack.Deallocate(next);
        stack.Deallocate(top);
    }
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 0u);
}

TEST_F(StackAllocatorTest, ReportsFreesOfDeadOrForeignPointers)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    stack.Deallocate(a);
    int onStack = 0;
    LogCapture capture;
    stack.Deallocate(a); // marked freed already
    stack.Deallocate(b);
    stack.Deallocate(b);                         // above the top now
    EXPECT_FALSE(stack.TryDeallocate(&onStack)); // not ours: the caller searches on
    EXPECT_EQ(capture.Count("not a live allocation of ALLOC_TEMP_THREAD"), 2u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST_F(StackAllocatorTest, ResizesOnlyWhenEmpty)
{
    StackAllocator stack(65536, "ALLOC_TEMP_THREAD", &m_Job);
    void* live = stack.Allocate(10, 16);
    LogCapture capture;
    EXPECT_FALSE(stack.Resize(262144));
    EXPECT_EQ(capture.Count("still holds allocations"), 1u);
    EXPECT_EQ(stack.GetBlockSize(), 65536u);
    stack.Deallocate(live);
    EXPECT_TRUE(stack.Resize(262144));
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 262144u);
}
