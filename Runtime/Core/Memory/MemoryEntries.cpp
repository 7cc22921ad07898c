// The allocation entries: forwards to the memory manager, except that a
// TempAlloc request the calling thread's stack allocator can serve in its
// block, and a TempAlloc free of its top allocation, are handled here
// without going through the manager. Those are the cases the manager would
// serve the same way; everything else (no stack allocator on this thread,
// an unusual alignment, overflow, a free out of order) takes the full path.
#include "Runtime/Core/Memory/MemoryMacros.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

namespace
{
// The calling thread's stack allocator under the process's manager, or null.
inline StackAllocator* ThreadTempStack()
{
    MemoryManager* manager = MemoryManagerDetail::g_ProcessManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager == nullptr, 0))
        return nullptr;
    TLSAllocator<StackAllocator>* temp = manager->GetTempAllocator();
    return temp != nullptr ? temp->GetThreadAllocator() : nullptr;
}

// Alignments up to 16 all round to 16, the stack allocator's minimum; the
// manager validates the others.
inline bool TakesTempFastPath(MemLabel label, int alignment)
{
    return label == MemLabel::TempAlloc && alignment > 0 && alignment <= kDefaultMemoryAlignment;
}

inline void* TryTempInBlock(size_t size, int alignment, MemLabel label)
{
    if (!TakesTempFastPath(label, alignment))
        return nullptr;
    StackAllocator* stack = ThreadTempStack();
    return stack != nullptr ? stack->AllocateInBlock(size == 0 ? 1 : size, kDefaultMemoryAlignment) : nullptr;
}

inline bool TryTempFreeTop(void* ptr, MemLabel label)
{
    if (label != MemLabel::TempAlloc)
        return false;
    StackAllocator* stack = ThreadTempStack();
    return stack != nullptr && stack->TryDeallocateTop(ptr);
}

// The full paths, kept out of line so that the temporary fast paths above
// stay leaf code that saves no registers.
[[gnu::noinline]] void* AllocateThroughManager(size_t size, int alignment, MemLabel label, uint32_t options,
                                               const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

[[gnu::noinline]] void DeallocateThroughManager(void* ptr, MemLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}
}

void* MallocWithLabel(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line)
{
    if (void* ptr = TryTempInBlock(size, alignment, label))
        return ptr;
    return AllocateThroughManager(size, alignment, label, options, file, line);
}

void* MallocWithLabelAligned(size_t size, MemLabel label, int alignment, const char* file, int line)
{
    if (void* ptr = TryTempInBlock(size, alignment, label))
        return ptr;
    return AllocateThroughManager(size, alignment, label, kAllocateOptionNone, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* ptr, MemLabel label)
{
    if (TryTempFreeTop(ptr, label))
        return;
    DeallocateThroughManager(ptr, label);
}

void FreeWithLabelNoThrow(void* ptr, MemLabel label) noexcept
{
    if (TryTempFreeTop(ptr, label))
        return;
    DeallocateThroughManager(ptr, label);
}
