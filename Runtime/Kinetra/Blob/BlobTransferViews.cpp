/*
 * Holds a per-thread current allocator that scopes replace and put back.
 */
#include "Runtime/Kinetra/Blob/BlobTransferViews.h"

namespace
{
thread_local kinetra::memory::Allocator* t_CurrentBlobAllocator = nullptr;
}

kinetra::memory::Allocator* GetCurrentBlobAllocator()
{
    return t_CurrentBlobAllocator;
}

BlobAllocatorScope::BlobAllocatorScope(kinetra::memory::Allocator* allocator) : m_Previous(t_CurrentBlobAllocator)
{
    t_CurrentBlobAllocator = allocator;
}

BlobAllocatorScope::~BlobAllocatorScope()
{
    // Scopes must end in reverse order, or a stale allocator becomes current again.
    t_CurrentBlobAllocator = m_Previous;
}
