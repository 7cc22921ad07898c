// The default heaps through the allocation entries on the process's manager,
// where a block the calling thread keeps serves its next request of the same
// class, and a free the heap can keep is kept, without the manager's call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "InitializedProcessManager.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
void* Malloc(size_t size, MemLabel label, int alignment = kDefaultMemoryAlignment)
{
    return MallocWithLabel(size, alignment, label, kAllocateOptionNone, __FILE__, __LINE__);
}

// What a heap counts, to compare before and after.
struct Counts
{
    int allocations;
    size_t bytes;
    bool operator==(const Counts&) const = default;
};
Counts CountsOf(BaseAllocator* heap)
{
    return {heap->GetNumberOfAllocations(), heap->GetAllocatedMemorySize()};
}
std::ostream& operator<<(std::ostream& out, const Counts& counts)
{
    return out << counts.allocations << " allocations, " << counts.bytes << " bytes";
}
}

// Each label of a default heap: a block freed through the entries is no
// longer the heap's, and counted out; the next request of its class (any
// alignment up to 16) is counted in with its own size, and under the keeping
// builds is that very block. A size of 0 and an alignment above 16 take the
// manager's path and are served as it says.
TEST(ProcessDefaultMemory, CountsAndReusesBlocksFreedThroughTheEntries)
{
    MemoryManager& manager = InitializedProcessManager();
    ASSERT_TRUE(manager.IsInitialized());
    for (MemLabel label : {MemLabel::Default, MemLabel::TempOverflow, MemLabel::Texture, MemLabel::BaseObject,
                           MemLabel::Profiler, MemLabel::String})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        BaseAllocator* heap = manager.GetAllocator(label);
        const Counts before = CountsOf(heap);

        uint8_t* first = static_cast<uint8_t*>(Malloc(100, label));
        ASSERT_NE(first, nullptr);
        memset(first, 0x5a, 100);
        EXPECT_TRUE(heap->Contains(first));
        EXPECT_EQ(CountsOf(heap), (Counts{before.allocations + 1, before.bytes + 100}));
        FreeWithLabel(first, label);
        EXPECT_FALSE(heap->Contains(first));
        EXPECT_EQ(CountsOf(heap), before);

        for (int alignment : {16, 8, 1})
        {
            uint8_t* again = static_cast<uint8_t*>(Malloc(110, label, alignment));
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % 16, 0u);
            if (!kAddressSanitizerEnabled)
                EXPECT_EQ(again, first) << alignment;
            EXPECT_TRUE(heap->Contains(again));
            EXPECT_EQ(heap->GetPtrSize(again), 110u);
            EXPECT_EQ(CountsOf(heap), (Counts{before.allocations + 1, before.bytes + 110}));
            EXPECT_GE(heap->GetPeakAllocatedMemorySize(), heap->GetAllocatedMemorySize());
            memset(again, 0xa5, 110);
            FreeWithLabel(again, label);
            EXPECT_EQ(CountsOf(heap), before);
        }

        void* empty = Malloc(0, label);
        void* wide = Malloc(40, label, 64);
        ASSERT_NE(empty, nullptr);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(heap->GetPtrSize(empty), 1u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
        EXPECT_EQ(CountsOf(heap), (Counts{before.allocations + 2, before.bytes + 41}));
        FreeWithLabel(wide, label);
        FreeWithLabel(empty, label);
        EXPECT_EQ(CountsOf(heap), before);
    }
}

// A free through the entries that the serving heap cannot keep as its own
// live block is left to the manager: a second free of a block reports that
// no allocator owns it (and changes nothing), and a block of another heap is
// reported and freed by its owner.
TEST(ProcessDefaultMemory, LeavesFreesItCannotKeepToTheManager)
{
    MemoryManager& manager = InitializedProcessManager();
    BaseAllocator* defaultHeap = manager.GetAllocator(MemLabel::Default);
    BaseAllocator* graphics = manager.GetAllocator(MemLabel::Texture);
    LogCapture capture;

    void* once = Malloc(64, MemLabel::Default);
    ASSERT_NE(once, nullptr);
    FreeWithLabel(once, MemLabel::Default);
    const Counts afterFree = CountsOf(defaultHeap);
    FreeWithLabel(once, MemLabel::Default);
    EXPECT_EQ(capture.Count("no allocator owns it"), 1u);
    EXPECT_EQ(CountsOf(defaultHeap), afterFree);
    // The block is still whole: the next request of its class takes it once.
    void* a = Malloc(64, MemLabel::Default);
    void* b = Malloc(64, MemLabel::Default);
    EXPECT_NE(a, b);
    FreeWithLabel(b, MemLabel::Default);
    FreeWithLabel(a, MemLabel::Default);

    capture.Clear();
    const Counts graphicsBefore = CountsOf(graphics);
    void* texture = Malloc(64, MemLabel::Texture);
    ASSERT_NE(texture, nullptr);
    FreeWithLabel(texture, MemLabel::Default);
    EXPECT_EQ(capture.Count("freed with label Default was allocated by ALLOC_GFX"), 1u);
    EXPECT_EQ(capture.Messages().size(), 1u);
    EXPECT_FALSE(graphics->Contains(texture));
    EXPECT_EQ(CountsOf(graphics), graphicsBefore);

    capture.Clear();
    int onStack = 0;
    FreeWithLabel(&onStack, MemLabel::Default);
    EXPECT_EQ(capture.Count("no allocator owns it"), 1u);
}

// Another thread's requests and frees through the entries are counted in the
// same heap; a block one thread frees that another made is freed as well.
TEST(ProcessDefaultMemory, CountsEveryThreadsBlocksInOneHeap)
{
    MemoryManager& manager = InitializedProcessManager();
    BaseAllocator* heap = manager.GetAllocator(MemLabel::Default);
    const Counts before = CountsOf(heap);
    void* fromMain = Malloc(200, MemLabel::Default);
    void* fromWorker = nullptr;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 3; ++i)
            {
                void* ptr = Malloc(48, MemLabel::Default);
                FreeWithLabel(ptr, MemLabel::Default);
            }
            FreeWithLabel(fromMain, MemLabel::Default);
            fromWorker = Malloc(300, MemLabel::Default);
        });
    worker.join();
    EXPECT_FALSE(heap->Contains(fromMain));
    ASSERT_NE(fromWorker, nullptr);
    EXPECT_TRUE(heap->Contains(fromWorker));
    EXPECT_EQ(CountsOf(heap), (Counts{before.allocations + 1, before.bytes + 300}));
    FreeWithLabel(fromWorker, MemLabel::Default);
    EXPECT_EQ(CountsOf(heap), before);
}
