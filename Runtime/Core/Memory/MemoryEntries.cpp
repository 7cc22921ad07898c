// The allocation entries: thin forwards to the memory manager.
#include "Runtime/Core/Memory/MemoryMacros.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void* MallocWithLabel(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* MallocWithLabelAligned(size_t size, MemLabel label, int alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* ptr, MemLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

void FreeWithLabelNoThrow(void* ptr, MemLabel label) noexcept
{
    GetMemoryManager().Deallocate(ptr, label);
}
