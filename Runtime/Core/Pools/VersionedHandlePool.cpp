#include "Runtime/Core/Pools/VersionedHandlePool.h"

// An entry's low 24 bits are its own index while allocated, the next free
// index while free; the high 8 bits are its version.

VersionedHandlePool::VersionedHandlePool(MemLabel label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

VersionedHandlePool::~VersionedHandlePool()
{
    dynamic_array<uint32_t> released(m_Entries.get_memory_label());
    m_Entries.swap(released);
    m_FreeHead = 0xFFFFFFFF;
}

uint32_t VersionedHandlePool::Allocate()
{
    const size_t count = m_Entries.size();
    if (m_FreeHead == count)
    {
        // The index space ends at 2^24 - 1: past it a handle would alias
        // another index.
        if (count > kIndexMask || m_Entries.emplace_back(uint32_t(count + 1) & kIndexMask) == nullptr)
            return 0;
    }
    if (m_FreeHead == 0 || m_FreeHead >= m_Entries.size())
        return 0;
    const uint32_t index = m_FreeHead;
    const uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    const uint32_t version = ((entry >> kVersionShift) + 1) & 0xFF;
    const uint32_t handle = index | (version << kVersionShift);
    m_Entries[index] = handle;
    return handle;
}

bool VersionedHandlePool::IsAllocatedIndex(uint32_t index) const
{
    return index != 0 && index < m_Entries.size() && (m_Entries[index] & kIndexMask) == index;
}

bool VersionedHandlePool::IsValid(uint32_t handle) const
{
    const uint32_t index = IndexOf(handle);
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}

void VersionedHandlePool::LinkFree(uint32_t index)
{
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = index;
}

void VersionedHandlePool::Free(uint32_t handle)
{
    // Only the exact live handle frees: a stale one must not free the entry
    // that a newer handle now owns.
    if (IsValid(handle))
        LinkFree(IndexOf(handle));
}

void VersionedHandlePool::FreeIndex(uint32_t index)
{
    if (IsAllocatedIndex(index))
        LinkFree(index);
}

void VersionedHandlePool::FreeAll()
{
    for (uint32_t index = 1; index < m_Entries.size(); ++index)
        if (IsAllocatedIndex(index))
            LinkFree(index);
}
