#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MemoryTestSupport.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> PoolHeap;
typedef DynamicHeapAllocator<RefusingLowLevel> RefusingPoolHeap;

constexpr uint32_t kPoolSize = 1 << 20;

class RefusingHeapTest : public ::testing::Test
{
protected:
    void SetUp() override { RefusingLowLevel::Reset(); }
    void TearDown() override { RefusingLowLevel::Reset(); }
};
}

TEST(DynamicHeapAllocator, ServesSmallRequestsFromAPoolReturnedWhenEmpty)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_FALLBACK");
    // The request is rounded to its alignment, then to its TLSF class boundary.
    struct Case
    {
        size_t size;
        int alignment;
        size_t blockSize;
    };
    for (const Case& c :
         {Case{20, 16, 32}, Case{100, 16, 112}, Case{1000, 16, 1008}, Case{1030, 16, 1056}, Case{5000, 64, 5120}})
    {
        void* ptr = heap.Allocate(c.size, c.alignment);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.alignment, 0u);
        EXPECT_EQ(heap.GetPtrSize(ptr), c.blockSize) << c.size;
        EXPECT_EQ(heap.GetAllocatedMemorySize(), c.blockSize) << c.size;
        EXPECT_EQ(heap.GetReservedMemorySize(), kPoolSize);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
        EXPECT_TRUE(heap.Contains(ptr));
        heap.Deallocate(ptr);
        // The pool's last allocation is gone: the pool goes back at once.
        EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
        EXPECT_FALSE(heap.Contains(ptr));
    }
}

TEST(DynamicHeapAllocator, TakesLargeRequestsStraightFromTheSystem)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_FALLBACK");
    const size_t size = kPoolSize / 4;
    uint8_t* ptr = static_cast<uint8_t*>(heap.Allocate(size, 16));
    ASSERT_NE(ptr, nullptr);
    uint64_t word;
    memcpy(&word, ptr - 8, sizeof(word));
    EXPECT_EQ(word, size * 2 + 1);
    EXPECT_EQ(heap.GetPtrSize(ptr), size);
    EXPECT_EQ(heap.GetReservedMemorySize(), size);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), size);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 23u); // alignment - 1 + header word
    EXPECT_TRUE(heap.Contains(ptr));
    heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);

    // With a pool size of 0 every request is a large block.
    PoolHeap direct(0, 0, true, "ALLOC_FALLBACK");
    void* small = direct.Allocate(8, 16);
    EXPECT_EQ(direct.GetReservedMemorySize(), 8u);
    EXPECT_EQ(direct.GetPtrSize(small), 8u);
    direct.Deallocate(small);
}

TEST_F(RefusingHeapTest, RetriesALargeBlockFourTimesBeforeGivingUp)
{
    RefusingPoolHeap heap(kPoolSize, 0, true, "ALLOC_FALLBACK");
    RefusingLowLevel::refuseFrom = kPoolSize;
    LogCapture capture;
    EXPECT_EQ(heap.Allocate(2 * kPoolSize, 16), nullptr);
    ASSERT_EQ(RefusingLowLevel::waits.size(), 4u);
    for (int probe = 1; probe <= 4; ++probe)
        EXPECT_DOUBLE_EQ(RefusingLowLevel::waits[probe - 1], probe * 0.05);
    const std::vector<std::string> console = capture.ConsoleLines();
    ASSERT_EQ(console.size(), 5u);
    for (int probe = 1; probe <= 4; ++probe)
        EXPECT_EQ(console[probe - 1], "DynamicHeapAllocator allocation probe " + std::to_string(probe) +
                                          " failed - Could not get memory for large allocation 2097152.\n");
    EXPECT_EQ(console[4], "DynamicHeapAllocator out of memory - Could not get memory for large allocation 2097152!\n");
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST_F(RefusingHeapTest, HalvesARefusedPool)
{
    RefusingPoolHeap heap(kPoolSize, 0, true, "ALLOC_FALLBACK");
    RefusingLowLevel::refuseFrom = 300000;
    void* ptr = heap.Allocate(100, 16);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(heap.GetReservedMemorySize(), 262144u);
    heap.Deallocate(ptr);

    // Halved below what a TLSF instance needs: served as a large block instead.
    RefusingLowLevel::refuseFrom = 6000;
    void* large = heap.Allocate(1000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetReservedMemorySize(), 1000u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 23u);
    heap.Deallocate(large);
}

TEST(DynamicHeapAllocator, ReallocatesInsideItsPoolOrByCopy)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_FALLBACK");
    uint8_t* ptr = static_cast<uint8_t*>(heap.Allocate(100, 16));
    for (int i = 0; i < 100; ++i)
        ptr[i] = static_cast<uint8_t>(i);
    uint8_t* grown = static_cast<uint8_t*>(heap.Reallocate(ptr, 2000, 16));
    EXPECT_EQ(grown, ptr); // the rest of the pool is free after it
    EXPECT_EQ(heap.GetAllocatedMemorySize(), heap.GetPtrSize(grown));
    EXPECT_GE(heap.GetPtrSize(grown), 2000u);

    // Past a quarter of the pool the block moves to a large one.
    uint8_t* large = static_cast<uint8_t*>(heap.Reallocate(grown, kPoolSize, 16));
    ASSERT_NE(large, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(large[i], i);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    EXPECT_EQ(heap.GetReservedMemorySize(), kPoolSize); // the pool went back
    uint8_t* back = static_cast<uint8_t*>(heap.Reallocate(large, 50, 16));
    EXPECT_EQ(back[49], 49);
    EXPECT_EQ(heap.Reallocate(back, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, ReportsBadFreesAndKeepsItsPools)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_FALLBACK");
    void* kept = heap.Allocate(64, 16);
    void* freed = heap.Allocate(64, 16);
    heap.Deallocate(freed);
    int onStack = 0;
    LogCapture capture;
    heap.Deallocate(freed); // twice, inside a live pool
    EXPECT_FALSE(heap.TryDeallocate(&onStack));
    heap.Deallocate(&onStack);
    EXPECT_EQ(heap.Reallocate(&onStack, 10, 16), nullptr);
    EXPECT_EQ(capture.Count("not a live allocation of ALLOC_FALLBACK"), 2u);
    EXPECT_EQ(capture.Count("Invalid reallocation"), 1u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(kept);
}

TEST(DynamicHeapAllocator, StaysConsistentOverManyPools)
{
    PoolHeap heap(1 << 16, 512, true, "ALLOC_FALLBACK");
    std::mt19937 random(7);
    std::vector<std::pair<uint8_t*, size_t>> live;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            const size_t size = 1 + random() % (random() % 16 == 0 ? 40000 : 600);
            uint8_t* ptr = static_cast<uint8_t*>(heap.Allocate(size, 16 << (random() % 3)));
            ASSERT_NE(ptr, nullptr);
            memset(ptr, static_cast<int>(size & 0xFF), size);
            live.emplace_back(ptr, size);
        }
        else
        {
            const size_t index = random() % live.size();
            auto [ptr, size] = live[index];
            ASSERT_EQ(ptr[size - 1], static_cast<uint8_t>(size & 0xFF));
            ASSERT_TRUE(heap.Contains(ptr));
            heap.Deallocate(ptr);
            live[index] = live.back();
            live.pop_back();
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetNumberOfAllocations(), static_cast<int>(live.size()));
    for (auto [ptr, size] : live)
        heap.Deallocate(ptr);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
}
