// The allocation entries' full paths: everything the inline temporary paths
// of MemoryMacros.h do not serve goes through the memory manager here.
//
// A common request (a numbered label other than TempAlloc, an alignment of
// 16 or less) to a heap of the default kind that the calling thread's kept
// blocks serve, and a free such a heap keeps, are served here without a
// call: they are what the manager's own path does in that case, and they
// are most of the engine's allocations. Everything else, a failure included,
// takes the manager's path, which asks the heap again.
#include "Runtime/Core/Memory/MemoryMacros.h"

#include "Runtime/Core/Memory/KovexDefaultAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
MemoryManager::DefaultKindHeap* DefaultKindHeapFor(MemLabel label)
{
    MemoryManager* manager = MemoryManagerDetail::g_ProcessManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager == nullptr ||
                             static_cast<uint32_t>(MemLabelNumber(label)) >= static_cast<uint32_t>(kMemLabelCount),
                         0))
        return nullptr;
    return manager->GetDefaultKindHeap(label);
}

[[gnu::noinline]] void* AllocateFully(size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                                      int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

[[gnu::noinline]] void DeallocateFully(void* ptr, MemLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}
}

void* MemoryEntryDetail::AllocateThroughManager(size_t size, int alignment, MemLabel label, uint32_t options,
                                                const char* file, int line)
{
    if (__builtin_expect(static_cast<uint32_t>(alignment - 1) < 16u, 1))
        if (MemoryManager::DefaultKindHeap* heap = DefaultKindHeapFor(label))
            if (void* ptr = heap->TryAllocateKept(size))
                return ptr;
    return AllocateFully(size, alignment, label, options, file, line);
}

void MemoryEntryDetail::DeallocateThroughManager(void* ptr, MemLabel label)
{
    if (__builtin_expect(ptr != nullptr, 1))
        if (MemoryManager::DefaultKindHeap* heap = DefaultKindHeapFor(label))
            if (heap->TryKeep(ptr))
                return;
    DeallocateFully(ptr, label);
}

void* ReallocWithLabel(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}
