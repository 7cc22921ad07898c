// The global operators of programs that are the engine route through the
// memory manager under label NewDelete.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

extern "C" int KovexGlobalNewDeleteLinked();

namespace
{
// Gives "none" when no allocator claims the address, so a failed check prints a name instead of
// reading through null.
const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().FindAllocator(ptr);
    return owner != nullptr ? owner->GetName() : "none";
}

struct alignas(64) Wide
{
    char bytes[64];
};
}

TEST(GlobalNewDelete, RoutesEveryFormThroughTheManager)
{
    // Checked first, because without the replaced operators the expectations about owners below
    // would have no meaning.
    ASSERT_EQ(KovexGlobalNewDeleteLinked(), 1);
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsInitialized())
    {
        // Before the engine starts, the fallback heap serves.
        int* early = new int(1);
        EXPECT_STREQ(OwnerName(early), "ALLOC_FALLBACK");
        delete early;
        // The calling thread is made the main thread before the manager is initialised on it. The
        // early block was already returned, so none made here crosses from one state to the other.
        Thread::SetMainThreadID();
        manager.ThreadInitialize();
    }
    ASSERT_TRUE(manager.IsInitialized());
    BaseAllocator* newDelete = manager.GetAllocator(MemLabel::NewDelete);

    int* single = new int(7);
    int* array = new int[10];
    // Calls the operator directly, since a new expression would need a type with a size.
    char* empty = static_cast<char*>(operator new(0));
    int* quiet = new (std::nothrow) int(3);
    // Wide is aligned beyond the default for new, so this picks the operator form that takes an
    // alignment, and delete picks the matching one.
    Wide* wide = new Wide;
    EXPECT_STREQ(OwnerName(single), "IOS new_delete");
    EXPECT_STREQ(OwnerName(array), "IOS new_delete");
    EXPECT_STREQ(OwnerName(quiet), "IOS new_delete");
    EXPECT_STREQ(OwnerName(wide), "IOS new_delete");
    EXPECT_EQ(newDelete->GetPtrSize(empty), 4u); // size 0 is served as 4
    EXPECT_EQ(newDelete->GetPtrSize(array), 10 * sizeof(int));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(single) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);

    // The addresses are kept as integers because the pointers must not be used once their blocks
    // are deleted.
    const uintptr_t freedAddresses[] = {reinterpret_cast<uintptr_t>(single), reinterpret_cast<uintptr_t>(array),
                                        reinterpret_cast<uintptr_t>(empty), reinterpret_cast<uintptr_t>(wide)};
    delete single;
    delete[] array;
    operator delete(empty);
    delete quiet;
    delete wide;
    // Runs before the vector below allocates, as a new block could take a freed address and make
    // it owned again.
    for (uintptr_t freed : freedAddresses)
        EXPECT_FALSE(newDelete->Contains(reinterpret_cast<const void*>(freed)));

    // The standard library's containers run on it.
    std::vector<std::string> texts;
    // Strings of 40 characters are too long for the usual inline buffers, so they allocate too,
    // besides the vector's own growing block. Letters repeat after 26, so index 27 holds 'b'.
    for (int i = 0; i < 100; ++i)
        texts.push_back(std::string(40, static_cast<char>('a' + i % 26)));
    EXPECT_STREQ(OwnerName(texts.data()), "IOS new_delete");
    EXPECT_EQ(texts[27], std::string(40, 'b'));
}
