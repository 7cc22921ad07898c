#include "Runtime/Core/Memory/KovexDefaultAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Memory/AllocatorThreadSlot.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"

namespace
{
typedef KovexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef KovexDefaultAllocator<RefusingLowLevel> RefusingDefaultAllocator;
typedef AddressBitMap<LowLevelAllocator> BitMap;

uint64_t HeaderWord(const void* ptr)
{
    uint64_t word;
    memcpy(&word, static_cast<const uint8_t*>(ptr) - 8, sizeof(word));
    return word;
}

int32_t PaddingLength(const void* ptr)
{
    int32_t length;
    memcpy(&length, static_cast<const uint8_t*>(ptr) - 12, sizeof(length));
    return length;
}

// The system block of a small request at the default alignment: its class's
// capacity, the header and room for the alignment.
size_t SmallSystemBlock(size_t size)
{
    return ThreadBlockCache::CapacityOf(ThreadBlockCache::ClassOf(size)) + 15 + 8;
}

// The process's heaps keep nothing under AddressSanitizer; these tests ask
// for keeping, so that it is tested (its poisoning included) in every build.
constexpr bool kKeeps = true;

// Tables a pointer in a fresh bit map makes: one per level.
size_t TablesForOnePointer()
{
    size_t bytes = 0;
    for (int level = 0; level <= 5; ++level)
        bytes += BitMap::TableBytes(level);
    return bytes;
}
}

TEST(KovexDefaultAllocator, WritesTheHeaderBeforeEachPointer)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    for (int alignment : {16, 64, 256})
    {
        uint8_t* ptr = static_cast<uint8_t*>(allocator.Allocate(100, alignment));
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % alignment, 0u);
        // The system's blocks are 16-aligned, so there is always padding.
        EXPECT_EQ(HeaderWord(ptr), 100u * 2 + 1) << alignment;
        const int32_t padding = PaddingLength(ptr);
        EXPECT_GE(padding, 8);
        EXPECT_LT(padding, alignment + 8);
        const uint8_t* systemBlock = ptr - 8 - padding;
        for (int i = 0; i < padding - 4; ++i)
            EXPECT_EQ(systemBlock[i], 0xAA);
        EXPECT_EQ(AllocationHeader::GetSystemBlock(ptr), systemBlock);
        EXPECT_EQ(allocator.GetPtrSize(ptr), 100u);
        allocator.Deallocate(ptr);
    }
}

TEST(KovexDefaultAllocator, CountsWhatItServes)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(1000, 16);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 2);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 1100u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 1100u + 2 * 23);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 1100u);
    // 23 per allocation plus the bit map's tables, at least one path of them.
    EXPECT_GE(allocator.GetBookKeepingMemorySize(), 2 * 23 + TablesForOnePointer());

    allocator.Deallocate(b);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 1100u);
    allocator.Deallocate(a);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    // Tables are freed with the last pointer below them, once the blocks
    // this thread keeps have gone back to the system.
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(KovexDefaultAllocator, KnowsItsOwnPointersOnly)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    DefaultAllocator other("ALLOC_GFX");
    void* mine = allocator.Allocate(64, 16);
    void* theirs = other.Allocate(64, 16);
    int onStack = 0;
    void* system = malloc(64);

    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_FALSE(allocator.Contains(theirs));
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(system));
    EXPECT_FALSE(allocator.Contains(static_cast<uint8_t*>(mine) + 16)); // interior
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_FALSE(allocator.TryDeallocate(theirs));
    EXPECT_TRUE(other.Contains(theirs));

    allocator.Deallocate(mine);
    EXPECT_FALSE(allocator.Contains(mine));
    other.Deallocate(theirs);
    free(system);
}

TEST(KovexDefaultAllocator, ReportsFreesOfPointersItDoesNotHold)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    void* ptr = allocator.Allocate(64, 16);
    allocator.Deallocate(ptr);
    int onStack = 0;
    LogCapture capture;
    allocator.Deallocate(ptr);      // twice
    allocator.Deallocate(&onStack); // never allocated here
    EXPECT_EQ(capture.Count("not a live allocation of ALLOC_DEFAULT"), 2u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    // Inside a live block, off the 16-byte grid: the block stays whole.
    uint8_t* live = static_cast<uint8_t*>(allocator.Allocate(64, 16));
    EXPECT_FALSE(allocator.TryDeallocate(live + 8));
    allocator.Deallocate(live + 4);
    EXPECT_EQ(capture.Count("not a live allocation of ALLOC_DEFAULT"), 3u);
    EXPECT_TRUE(allocator.Contains(live));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 64u);
    allocator.Deallocate(live);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.Reallocate(&onStack, 10, 16), nullptr);
    EXPECT_EQ(capture.Count("Invalid reallocation"), 1u);
}

// Every size a slot keeps has a class whose capacity holds it, no class
// holds a size a smaller one would, and a class wastes at most an eighth
// (16 bytes up to 128).
TEST(ThreadBlockCache, SizeClassesCoverEverySmallSize)
{
    EXPECT_EQ(ThreadBlockCache::CapacityOf(ThreadBlockCache::kClasses - 1), ThreadBlockCache::kLargestSize);
    for (size_t size = 1; size <= ThreadBlockCache::kLargestSize; ++size)
    {
        const int sizeClass = ThreadBlockCache::ClassOf(size);
        ASSERT_GE(sizeClass, 0) << size;
        ASSERT_LT(sizeClass, ThreadBlockCache::kClasses) << size;
        const size_t capacity = ThreadBlockCache::CapacityOf(sizeClass);
        ASSERT_GE(capacity, size);
        ASSERT_TRUE(sizeClass == 0 || ThreadBlockCache::CapacityOf(sizeClass - 1) < size) << size;
        ASSERT_LT(capacity - size, capacity <= 128 ? 16 : capacity / 8) << size;
    }
}

// A small block a thread frees waits in its slot for the thread's next
// request of its size class: no longer a live allocation (a second free is
// reported), handed out again without the system, and given back to the
// system at the thread's clean-up.
TEST(KovexDefaultAllocator, KeepsTheSmallBlocksAThreadFrees)
{
    RefusingLowLevel::Reset();
    {
        RefusingDefaultAllocator allocator("ALLOC_DEFAULT", kKeeps);
        void* first = allocator.Allocate(100, 16);
        allocator.Deallocate(first);
        const size_t mallocs = RefusingLowLevel::mallocCalls;
        EXPECT_FALSE(allocator.Contains(first));
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        LogCapture capture;
        allocator.Deallocate(first);
        EXPECT_FALSE(allocator.TryDeallocate(first));
        EXPECT_EQ(capture.Count("not a live allocation of ALLOC_DEFAULT"), 1u);
        EXPECT_EQ(allocator.Reallocate(first, 200, 16), nullptr);
        EXPECT_EQ(capture.Count("Invalid reallocation"), 1u);

        // 97 and 100 bytes share the class of 112.
        uint8_t* again = static_cast<uint8_t*>(allocator.Allocate(97, 16));
        EXPECT_EQ(again, first);
        EXPECT_EQ(RefusingLowLevel::mallocCalls, mallocs);
        EXPECT_TRUE(allocator.Contains(again));
        EXPECT_EQ(HeaderWord(again), 97u * 2 + 1);
        EXPECT_EQ(PaddingLength(again), 8);
        EXPECT_EQ(AllocationHeader::GetSystemBlock(again), again - 16);
        EXPECT_EQ(allocator.GetPtrSize(again), 97u);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 97u);
        EXPECT_EQ(allocator.GetReservedMemorySize(), 97u + 23);
        memset(again, 0x5A, 97);

        allocator.Deallocate(again);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(100)), 0u);
        allocator.ThreadCleanup();
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(100)), 1u);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(sizeof(ThreadBlockCache)), 1u);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
        EXPECT_FALSE(allocator.TryDeallocate(again));
    }
    RefusingLowLevel::Reset();
}

// A slot keeps at most its budget; larger blocks, and blocks beyond the
// budget, go straight back to the system.
TEST(KovexDefaultAllocator, KeepsNoMoreThanItsBudgetPerThread)
{
    RefusingLowLevel::Reset();
    {
        RefusingDefaultAllocator allocator("ALLOC_DEFAULT", kKeeps);
        constexpr size_t kSize = ThreadBlockCache::kLargestSize;
        constexpr size_t kKept = ThreadBlockCache::kByteBudget / kSize;
        std::vector<void*> blocks;
        for (size_t i = 0; i < kKept + 4; ++i)
            blocks.push_back(allocator.Allocate(kSize, 16));
        void* large = allocator.Allocate(kSize + 1, 16);
        for (void* ptr : blocks)
            allocator.Deallocate(ptr);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(kSize)), 4u);
        allocator.Deallocate(large);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(kSize + 1 + 23), 1u);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        allocator.ThreadCleanup();
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(kSize)), 4u + kKept);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    }
    RefusingLowLevel::Reset();
}

// A block freed by a thread other than the one that made it is that
// thread's to reuse, and goes back to the system when that thread ends,
// though it never cleaned up (threads the engine did not start never do);
// the heap's destruction gives back what a thread still alive keeps.
TEST(KovexDefaultAllocator, KeepsBlocksFreedFromAnotherThreadUntilItEnds)
{
    RefusingLowLevel::Reset();
    {
        RefusingDefaultAllocator allocator("ALLOC_DEFAULT", kKeeps);
        void* made = allocator.Allocate(200, 16);
        void* reused = nullptr;
        bool containedWhileKept = true;
        size_t freedWhileAlive = 1;
        std::thread other(
            [&]
            {
                allocator.Deallocate(made);
                containedWhileKept = allocator.Contains(made);
                reused = allocator.Allocate(200, 16);
                allocator.Deallocate(reused);
                freedWhileAlive = RefusingLowLevel::FreedOfSize(SmallSystemBlock(200));
            });
        other.join();
        EXPECT_FALSE(containedWhileKept);
        EXPECT_EQ(reused, made);
        EXPECT_EQ(freedWhileAlive, 0u);
        EXPECT_FALSE(allocator.Contains(made));
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(200)), 1u);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(sizeof(ThreadBlockCache)), 1u);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);

        allocator.Deallocate(allocator.Allocate(300, 16));
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(300)), 0u);
    }
    EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(300)), 1u);
    EXPECT_EQ(RefusingLowLevel::FreedOfSize(sizeof(ThreadBlockCache)), 2u);
    RefusingLowLevel::Reset();
}

// A thread's end reaches every heap alive at the time, and none destroyed
// before it (a heap left on the list would be read after its end).
TEST(KovexDefaultAllocator, EveryLiveHeapGivesBackWhatAnEndedThreadKept)
{
    RefusingLowLevel::Reset();
    // On the heap, where AddressSanitizer sees a read after its end (a
    // holder, so that the global new gives the heap its alignment).
    struct Holder
    {
        RefusingDefaultAllocator heap{"ALLOC_GAMEOBJECT", kKeeps};
    };
    RefusingDefaultAllocator first("ALLOC_DEFAULT", kKeeps);
    auto middle = std::make_unique<Holder>();
    RefusingDefaultAllocator last("ALLOC_GFX", kKeeps);
    std::thread(
        [&]
        {
            for (BaseAllocator* heap : {static_cast<BaseAllocator*>(&first), static_cast<BaseAllocator*>(&middle->heap),
                                        static_cast<BaseAllocator*>(&last)})
                heap->Deallocate(heap->Allocate(100, 16));
        })
        .join();
    EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(100)), 3u);

    middle.reset();
    std::thread(
        [&]
        {
            first.Deallocate(first.Allocate(200, 16));
            last.Deallocate(last.Allocate(200, 16));
        })
        .join();
    EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(200)), 2u);
    RefusingLowLevel::Reset();
}

// After its clean-up a thread keeps nothing more: what it frees later (code
// that runs on an ending thread, the main thread after the manager's
// shut-down, whose heaps nobody cleans up again) goes straight back to the
// system. The slot's next holder keeps again.
TEST(KovexDefaultAllocator, KeepsNothingAfterTheThreadsCleanUp)
{
    RefusingLowLevel::Reset();
    {
        RefusingDefaultAllocator allocator("ALLOC_DEFAULT", kKeeps);
        int cleanedSlot = AllocatorThreadSlot::kShared;
        size_t freedAfterCleanUp = 0;
        std::thread(
            [&]
            {
                cleanedSlot = AllocatorThreadSlot::Current();
                allocator.Deallocate(allocator.Allocate(100, 16));
                allocator.ThreadCleanup();
                allocator.Deallocate(allocator.Allocate(100, 16));
                freedAfterCleanUp = RefusingLowLevel::FreedOfSize(SmallSystemBlock(100));
            })
            .join();
        EXPECT_EQ(freedAfterCleanUp, 2u);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(sizeof(ThreadBlockCache)), 1u);

        int nextSlot = AllocatorThreadSlot::kShared;
        size_t freedWhileNextHolds = 1;
        std::thread(
            [&]
            {
                nextSlot = AllocatorThreadSlot::Current();
                allocator.Deallocate(allocator.Allocate(300, 16));
                freedWhileNextHolds = RefusingLowLevel::FreedOfSize(SmallSystemBlock(300));
            })
            .join();
        // The lowest free slot goes to the next thread that asks.
        ASSERT_GE(cleanedSlot, 0);
        ASSERT_EQ(nextSlot, cleanedSlot);
        EXPECT_EQ(freedWhileNextHolds, 0u);
        EXPECT_EQ(RefusingLowLevel::FreedOfSize(SmallSystemBlock(300)), 1u);
        EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    }
    EXPECT_EQ(RefusingLowLevel::FreedOfSize(sizeof(ThreadBlockCache)), 2u);
    RefusingLowLevel::Reset();
}

TEST(KovexDefaultAllocator, ReallocationKeepsDataAndCounts)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    uint8_t* ptr = static_cast<uint8_t*>(allocator.Allocate(40, 16));
    for (int i = 0; i < 40; ++i)
        ptr[i] = static_cast<uint8_t>(i);

    // Growing, re-aligning and shrinking to a smaller alignment keep the data.
    struct Step
    {
        size_t size;
        int alignment;
        size_t kept;
    };
    for (const Step& step : {Step{100000, 16, 40}, Step{300, 128, 40}, Step{20, 16, 20}})
    {
        ptr = static_cast<uint8_t*>(allocator.Reallocate(ptr, step.size, step.alignment));
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % step.alignment, 0u);
        for (size_t i = 0; i < step.kept; ++i)
            ASSERT_EQ(ptr[i], i) << step.size;
        EXPECT_EQ(allocator.GetPtrSize(ptr), step.size);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), step.size);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        EXPECT_TRUE(allocator.Contains(ptr));
    }
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 100000u);
    allocator.Deallocate(ptr);
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

// Small blocks hold their class's whole capacity and nothing past it:
// reallocated across the classes' edges, each block is filled to its last
// byte and keeps what it held (the sanitizer sees a write past the block).
TEST(KovexDefaultAllocator, ReallocationAcrossSizeClassesKeepsEveryByte)
{
    DefaultAllocator allocator("ALLOC_DEFAULT", kKeeps);
    struct Step
    {
        size_t size;
        int alignment;
    };
    const Step steps[] = {{16, 16},   {112, 16},   {113, 16}, {128, 16}, {16384, 16}, {1, 16},
                          {4096, 64}, {16385, 16}, {144, 16}, {17, 32},  {1024, 16}};
    uint8_t* ptr = nullptr;
    size_t held = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "size " << step.size << ", alignment " << step.alignment);
        ptr = static_cast<uint8_t*>(allocator.Reallocate(ptr, step.size, step.alignment));
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % step.alignment, 0u);
        const size_t kept = held < step.size ? held : step.size;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(ptr[i], static_cast<uint8_t>(i * 7 + held)) << i;
        for (size_t i = 0; i < step.size; ++i)
            ptr[i] = static_cast<uint8_t>(i * 7 + step.size);
        held = step.size;
        EXPECT_EQ(allocator.GetPtrSize(ptr), step.size);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), step.size);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
        // A kept block of the same class serves the next request as well.
        void* other = allocator.Allocate(step.size, 16);
        ASSERT_NE(other, nullptr);
        memset(other, 0xE1, step.size);
        allocator.Deallocate(other);
    }
    allocator.Deallocate(ptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(KovexDefaultAllocator, FailedReallocationKeepsTheOldBlock)
{
    RefusingLowLevel::Reset();
    RefusingDefaultAllocator allocator("ALLOC_DEFAULT");
    uint8_t* ptr = static_cast<uint8_t*>(allocator.Allocate(64, 16));
    memset(ptr, 0x3C, 64);
    RefusingLowLevel::refuseFrom = 4096;
    EXPECT_EQ(allocator.Reallocate(ptr, 8192, 16), nullptr);
    EXPECT_EQ(allocator.Allocate(8192, 16), nullptr);
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_EQ(ptr[63], 0x3C);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 64u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    allocator.Deallocate(ptr);
    RefusingLowLevel::Reset();
}

namespace
{
// Hands out pages at chosen addresses far apart in the 47-bit user space.
struct SpreadLowLevel
{
    static std::map<void*, size_t> mappings;
    static uintptr_t nextHint;

    static void* Malloc(size_t size)
    {
        const size_t bytes = (size + 4095) & ~size_t(4095);
        void* hint = reinterpret_cast<void*>(nextHint);
        nextHint += uintptr_t(5) << 32; // every block in another 4 GiB region
        void* pages = mmap(hint, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pages == MAP_FAILED)
            return nullptr;
        mappings[pages] = bytes;
        return pages;
    }
    static void Free(void* ptr)
    {
        if (ptr == nullptr)
            return;
        munmap(ptr, mappings[ptr]);
        mappings.erase(ptr);
    }
    static void* Realloc(void*, size_t) { return nullptr; }
};
std::map<void*, size_t> SpreadLowLevel::mappings;
// High in user space, where the sanitizers' layouts also keep application memory.
uintptr_t SpreadLowLevel::nextHint = uintptr_t(0x7e8000000000);
}

// Blocks in many 4 GiB regions, across the whole user address space, are
// all recorded and known.
TEST(KovexDefaultAllocator, RecordsAddressesAcrossTheUserSpace)
{
    KovexDefaultAllocator<SpreadLowLevel> allocator("ALLOC_DEFAULT");
    std::vector<void*> blocks;
    std::set<uintptr_t> regions;
    for (int i = 0; i < 12; ++i)
    {
        void* ptr = allocator.Allocate(64, 16);
        ASSERT_NE(ptr, nullptr);
        blocks.push_back(ptr);
        regions.insert(reinterpret_cast<uintptr_t>(ptr) >> 32);
    }
    if (regions.size() <= 5)
    {
        for (void* ptr : blocks)
            allocator.Deallocate(ptr);
        GTEST_SKIP() << "the system did not place the blocks at the addresses asked for";
    }
    DefaultAllocator neighbour("ALLOC_GFX");
    void* low = neighbour.Allocate(64, 16);
    for (void* ptr : blocks)
    {
        EXPECT_TRUE(allocator.Contains(ptr));
        EXPECT_FALSE(neighbour.Contains(ptr));
    }
    EXPECT_FALSE(allocator.Contains(low));
    for (void* ptr : blocks)
        allocator.Deallocate(ptr);
    neighbour.Deallocate(low);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(AddressBitMap, RecordsAndForgetsPointers)
{
    BitMap map;
    int onStack = 0;
    const uintptr_t base = reinterpret_cast<uintptr_t>(&onStack) & ~uintptr_t(15);
    const void* a = reinterpret_cast<const void*>(base);
    const void* b = reinterpret_cast<const void*>(base + 16);
    const void* far = reinterpret_cast<const void*>(uintptr_t(0x7ff000000010));
    EXPECT_TRUE(map.Set(a));
    EXPECT_TRUE(map.Set(far));
    EXPECT_TRUE(map.Test(a));
    EXPECT_FALSE(map.Test(b));
    EXPECT_FALSE(map.Test(reinterpret_cast<const void*>(base + 8)));
    EXPECT_TRUE(map.Test(far));
    EXPECT_FALSE(map.Set(reinterpret_cast<const void*>(uintptr_t(1) << 48))); // beyond the tree
    EXPECT_TRUE(map.Clear(a));
    EXPECT_FALSE(map.Clear(a));
    EXPECT_FALSE(map.Test(a));
    EXPECT_TRUE(map.Clear(far));
    EXPECT_EQ(map.GetTableBytes(), 0u);
}

// Each table is freed as soon as nothing below it is recorded, whichever
// order the pointers go in.
TEST(AddressBitMap, FreesEachTableWithItsLastEntry)
{
    int onStack = 0;
    const uintptr_t base = (reinterpret_cast<uintptr_t>(&onStack) & ~((uintptr_t(1) << 41) - 1)) | (uintptr_t(1) << 41);
    // Offsets sharing ever fewer levels with base: the same leaf word, the
    // same leaf, the same level-4 table, the same level-2 table, then none
    // below the root.
    const uintptr_t offsets[] = {0, 16, 1 << 9, 1 << 13, 1 << 25, uintptr_t(1) << 40};
    const size_t newTables[] = {6, 0, 0, 1, 3, 5}; // tables each one makes when set in this order
    const std::vector<std::vector<int>> clearOrders = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}};
    for (const std::vector<int>& order : clearOrders)
    {
        BitMap map;
        size_t expectedBytes = 0;
        for (size_t i = 0; i < 6; ++i)
        {
            ASSERT_TRUE(map.Set(reinterpret_cast<const void*>(base + offsets[i])));
            for (size_t level = 6 - newTables[i]; level < 6; ++level)
                expectedBytes += BitMap::TableBytes(static_cast<int>(level));
            EXPECT_EQ(map.GetTableBytes(), expectedBytes) << i;
        }
        std::set<int> live = {0, 1, 2, 3, 4, 5};
        for (int gone : order)
        {
            EXPECT_TRUE(map.Clear(reinterpret_cast<const void*>(base + offsets[gone])));
            live.erase(gone);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(map.Test(reinterpret_cast<const void*>(base + offsets[i])), live.count(i) == 1) << i;
        }
        EXPECT_EQ(map.GetTableBytes(), 0u);
    }
}

// Leaves whose spans share a slot of the leaf cache (8 MiB apart) evict each
// other there; every pointer is still found, and the last one out takes
// every record, the cache included, with it.
TEST(AddressBitMap, FindsLeavesThatShareACacheSlot)
{
    int onStack = 0;
    const uintptr_t base = (reinterpret_cast<uintptr_t>(&onStack) & ~((uintptr_t(1) << 30) - 1)) | (uintptr_t(1) << 29);
    const uintptr_t kSlotStride = uintptr_t(BitMap::kLeafCacheEntries) << 13;
    std::vector<const void*> pointers;
    for (uintptr_t i = 0; i < 4; ++i)
        for (uintptr_t offset : {uintptr_t(0), uintptr_t(16), uintptr_t(4096)})
            pointers.push_back(reinterpret_cast<const void*>(base + i * kSlotStride + offset));

    BitMap map;
    for (const void* ptr : pointers)
        ASSERT_TRUE(map.Set(ptr));
    EXPECT_GT(map.GetRecordBytes(), map.GetTableBytes());
    // Out of order, so that each clear may find its leaf evicted.
    for (size_t step = 0; step < pointers.size(); ++step)
    {
        const size_t gone = (step * 5) % pointers.size();
        EXPECT_TRUE(map.Test(pointers[gone]));
        EXPECT_TRUE(map.Clear(pointers[gone])) << gone;
        EXPECT_FALSE(map.Test(pointers[gone]));
        EXPECT_FALSE(map.Clear(pointers[gone]));
        for (size_t later = step + 1; later < pointers.size(); ++later)
            EXPECT_TRUE(map.Test(pointers[(later * 5) % pointers.size()]));
    }
    EXPECT_EQ(map.GetTableBytes(), 0u);
    EXPECT_EQ(map.GetRecordBytes(), 0u);
    // A freed leaf's slot does not answer for a new leaf of the same span.
    ASSERT_TRUE(map.Set(pointers[1]));
    EXPECT_TRUE(map.Test(pointers[1]));
    EXPECT_FALSE(map.Test(pointers[0]));
    EXPECT_TRUE(map.Clear(pointers[1]));
    EXPECT_EQ(map.GetRecordBytes(), 0u);
}

// Without memory for its leaf cache the map still records, finds and
// forgets pointers, and frees its tables.
TEST(AddressBitMap, WorksWithoutItsLeafCache)
{
    RefusingLowLevel::Reset();
    RefusingLowLevel::refuseFrom = 4096; // the cache, not the tables
    {
        AddressBitMap<RefusingLowLevel> map;
        int onStack = 0;
        const uintptr_t base = reinterpret_cast<uintptr_t>(&onStack) & ~uintptr_t(15);
        const void* a = reinterpret_cast<const void*>(base);
        const void* b = reinterpret_cast<const void*>(base + (uintptr_t(1) << 13));
        ASSERT_TRUE(map.Set(a));
        ASSERT_TRUE(map.Set(b));
        EXPECT_EQ(map.GetRecordBytes(), map.GetTableBytes());
        EXPECT_TRUE(map.Test(a) && map.Test(b));
        EXPECT_TRUE(map.Clear(a));
        EXPECT_FALSE(map.Test(a));
        EXPECT_TRUE(map.Clear(b));
        EXPECT_EQ(map.GetTableBytes(), 0u);
    }
    RefusingLowLevel::Reset();
}

TEST(KovexDefaultAllocator, ServesManyThreadsAtOnce)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> lost(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                void* live[16] = {};
                for (int round = 0; round < kRounds; ++round)
                {
                    void*& slot = live[round % 16];
                    if (slot != nullptr)
                    {
                        lost[t] += *static_cast<int*>(slot) != round % 16 || !allocator.Contains(slot);
                        allocator.Deallocate(slot);
                    }
                    slot = allocator.Allocate(16 + (round % 7) * 40, 16);
                    *static_cast<int*>(slot) = round % 16;
                }
                for (void* ptr : live)
                    allocator.Deallocate(ptr);
                // As an engine thread's clean-up does: its kept blocks go back.
                allocator.ThreadCleanup();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(lost[t], 0) << t;
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(IphoneNewLabelAllocator, KnowsItsBlocksWithoutCountingThem)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    DefaultAllocator other("ALLOC_DEFAULT");
    uint8_t* ptr = static_cast<uint8_t*>(allocator.Allocate(4, 16));
    void* aligned = allocator.Allocate(100, 128);
    void* foreign = other.Allocate(4, 16);
    EXPECT_EQ(allocator.GetPtrSize(ptr), 4u); // what it recorded, not what the system rounded to
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);

    memcpy(ptr, "abc", 4);
    ptr = static_cast<uint8_t*>(allocator.Reallocate(ptr, 5000, 16));
    EXPECT_STREQ(reinterpret_cast<char*>(ptr), "abc");
    EXPECT_EQ(allocator.GetPtrSize(ptr), 5000u);
    allocator.Deallocate(ptr);
    allocator.Deallocate(aligned);
    EXPECT_FALSE(allocator.Contains(ptr));
    LogCapture capture;
    allocator.Deallocate(ptr);
    EXPECT_EQ(capture.Count("not a live allocation of IOS new_delete"), 1u);
    other.Deallocate(foreign);
}
