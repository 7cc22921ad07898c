// TempAlloc through the allocation entries on the process's manager, where
// the calling thread's stack allocator serves requests and top frees inline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "InitializedProcessManager.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

namespace
{
void* Temp(size_t size, int alignment = kDefaultMemoryAlignment)
{
    // The file and line recorded are those of this helper, whichever test calls it.
    return MallocWithLabel(size, alignment, MemLabel::TempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

const char* OwnerName(const void* ptr)
{
    // A pointer that no allocator claims gives "none", so callers can compare the result as a
    // string without a null check.
    BaseAllocator* owner = GetMemoryManager().FindAllocator(ptr);
    return owner != nullptr ? owner->GetName() : "none";
}
}

TEST(ProcessTempMemory, ServesTheThreadsStackThroughTheEntries)
{
    MemoryManager& manager = InitializedProcessManager();
    ASSERT_TRUE(manager.IsInitialized());
    StackAllocator* stack = manager.GetTempAllocator()->GetThreadAllocator();
    ASSERT_NE(stack, nullptr);
    // The process's manager outlives a single test, so the checks below compare against these
    // starting figures instead of assuming an empty stack.
    const size_t allocatedBefore = stack->GetAllocatedMemorySize();
    const int countBefore = stack->GetNumberOfAllocations();

    uint8_t* a = static_cast<uint8_t*>(Temp(100));
    uint8_t* b = static_cast<uint8_t*>(Temp(0, 8)); // size 0 is served as 1, alignment 8 as 16
    uint8_t* wide = static_cast<uint8_t*>(Temp(10, 64));
    ASSERT_TRUE(stack->InBlock(a) && stack->InBlock(b) && stack->InBlock(wide));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    // A header sits between neighbouring blocks, so b starts at least 100 bytes plus one header
    // after a.
    EXPECT_GE(b, a + 100 + StackAllocator::kHeaderSize);
    // 100 + 1 + 10 = 111: the zero-size request counts as one byte, while headers and alignment
    // padding are left out of this figure.
    EXPECT_EQ(stack->GetAllocatedMemorySize(), allocatedBefore + 111);
    EXPECT_EQ(stack->GetNumberOfAllocations(), countBefore + 3);
    EXPECT_EQ(stack->GetBookKeepingMemorySize(), StackAllocator::kHeaderSize * (countBefore + 3));
    memset(a, 1, 100);

    FreeWithLabel(a, MemLabel::TempAlloc);    // below the top: only marked
    FreeWithLabel(wide, MemLabel::TempAlloc); // the top
    FreeWithLabel(b, MemLabel::TempAlloc);    // the top again, and a below it goes too
    // The figure returns to its start only if freeing b also released a, which had merely been
    // marked until then.
    EXPECT_EQ(stack->GetAllocatedMemorySize(), allocatedBefore);
    EXPECT_EQ(stack->GetNumberOfAllocations(), countBefore);
    void* again = Temp(100);
    // With the top back where it was before a, an equal request must land on the same address.
    EXPECT_EQ(again, a);
    FreeWithLabelNoThrow(again, MemLabel::TempAlloc);

    // Too large for the block: served by the job allocator, freed through TempAlloc.
    void* large = Temp(stack->GetBlockSize() + 1);
    ASSERT_NE(large, nullptr);
    // One byte more than the whole block cannot fit even when the stack is empty, so the outcome
    // doesn't depend on what is already allocated.
    EXPECT_FALSE(stack->InBlock(large));
    FreeWithLabel(large, MemLabel::TempAlloc);
    EXPECT_EQ(stack->GetOverflowBytes(), 0u);
}

TEST(ProcessTempMemory, GivesOtherThreadsTheirOwnStackOrTheJobAllocator)
{
    MemoryManager& manager = InitializedProcessManager();
    StackAllocator* mainStack = manager.GetTempAllocator()->GetThreadAllocator();
    const size_t mainAllocated = mainStack->GetAllocatedMemorySize();
    const char* unboundOwner = nullptr;
    bool ownStackServed = false;
    // The worker passes through three states: not yet bound, bound to its own stack, and cleaned
    // up. It leaves its findings in captured locals, which are read only after the join.
    std::thread worker(
        [&]
        {
            void* unbound = Temp(64);
            unboundOwner = OwnerName(unbound);
            FreeWithLabel(unbound, MemLabel::TempAlloc);

            manager.ThreadInitialize();
            StackAllocator* own = manager.GetTempAllocator()->GetThreadAllocator();
            void* bound = Temp(64);
            // Exactly 64 bytes are expected because a newly bound stack holds nothing else.
            ownStackServed =
                own != nullptr && own != mainStack && own->InBlock(bound) && own->GetAllocatedMemorySize() == 64;
            // The block goes back while the thread still has its stack, before the clean-up below.
            FreeWithLabel(bound, MemLabel::TempAlloc);
            manager.ThreadCleanup();
            // After its clean-up the thread is served by the job allocator again.
            void* after = Temp(64);
            ownStackServed = ownStackServed && strcmp(OwnerName(after), "ALLOC_TEMP_JOB") == 0;
            FreeWithLabel(after, MemLabel::TempAlloc);
        });
    worker.join();
    EXPECT_STREQ(unboundOwner, "ALLOC_TEMP_JOB");
    EXPECT_TRUE(ownStackServed);
    EXPECT_EQ(mainStack->GetAllocatedMemorySize(), mainAllocated);
}
