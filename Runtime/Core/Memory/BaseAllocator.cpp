/*
 * Numbers allocators as they are constructed, allocates heap-made ones under label NewDelete, and
 * builds the default TryDeallocate from the virtual Contains and Deallocate.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"

#include <atomic>

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
std::atomic<int> g_NextAllocatorIdentifier{0};
}

// fetch_add returns the old value, so the first allocator gets 0 + 1 = 1.
BaseAllocator::BaseAllocator(const char* name) : m_Name(name), m_Identifier(g_NextAllocatorIdentifier.fetch_add(1) + 1)
{
}

BaseAllocator::~BaseAllocator() = default;

void* BaseAllocator::operator new(size_t size)
{
    return MallocWithLabel(size, kDefaultMemoryAlignment, MemLabel::NewDelete, kAllocateOptionNone, __FILE__, __LINE__);
}

void BaseAllocator::operator delete(void* ptr)
{
    FreeWithLabel(ptr, MemLabel::NewDelete);
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
