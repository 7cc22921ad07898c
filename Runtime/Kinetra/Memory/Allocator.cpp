/*
 * Two sources of memory behind one interface: a bump pointer over a caller's buffer, and the
 * engine heap under a label. Both report a lack of room by returning null, so creation code checks
 * one result.
 */
#include "Runtime/Kinetra/Memory/Allocator.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace kinetra::memory
{
InPlaceAllocator::InPlaceAllocator(void* buffer, size_t size)
    : m_Position(reinterpret_cast<uintptr_t>(buffer)), m_Start(reinterpret_cast<uintptr_t>(buffer)), m_Size(size)
{
}

void* InPlaceAllocator::Allocate(size_t size, size_t align)
{
    // Adds the distance to the next multiple of `align`: position 20 with align 16 adds 12, giving
    // 32.
    const uint64_t aligned = m_Position + ((0 - m_Position) & (uint64_t(align) - 1));
    // Compared as remaining room, so that a huge request cannot wrap the sum.
    const uint64_t end = m_Start + m_Size;
    if (aligned > end || end - aligned < size)
        return nullptr;
    // Moved only on success, so a smaller request can still fit after a refused one.
    m_Position = aligned + size;
    return reinterpret_cast<void*>(uintptr_t(aligned));
}

void* KinetraAllocator::Allocate(size_t size, size_t align)
{
    return MallocWithLabel(size, int(align < 16 ? 16 : align), m_Label, kAllocateOptionReturnNullIfOutOfMemory,
                           __FILE__, __LINE__);
}

void KinetraAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}
}
