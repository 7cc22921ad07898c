// The allocation entries' full paths: everything the inline temporary paths
// of MemoryMacros.h do not serve goes through the memory manager here.
#include "Runtime/Core/Memory/MemoryMacros.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void* MemoryEntryDetail::AllocateThroughManager(size_t size, int alignment, MemLabel label, uint32_t options,
                                                const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void MemoryEntryDetail::DeallocateThroughManager(void* ptr, MemLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

void* ReallocWithLabel(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}
