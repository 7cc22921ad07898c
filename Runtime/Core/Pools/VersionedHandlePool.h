// 32-bit handles of a 24-bit index and an 8-bit version. Freeing an entry
// keeps its version and the next Allocate of it bumps it, so a handle kept
// after its Free no longer validates. Entry 0 is never handed out: the
// handle 0 is never valid. Not thread-safe.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemLabel.h"

#include <cstddef>
#include <cstdint>

class VersionedHandlePool
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFF;
    static constexpr uint32_t kVersionShift = 24;

    explicit VersionedHandlePool(MemLabel label);
    ~VersionedHandlePool();

    VersionedHandlePool(const VersionedHandlePool&) = delete;
    VersionedHandlePool& operator=(const VersionedHandlePool&) = delete;

    // index | version << 24; 0 when the pool cannot grow (out of memory or
    // out of 24-bit indices).
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // Links the entry back as the first free one. Handles that are not
    // currently allocated (stale, foreign, out of range) are ignored.
    void Free(uint32_t handle);
    void FreeIndex(uint32_t index);

    bool IsValid(uint32_t handle) const;

    // Frees every allocated entry, keeping versions.
    void FreeAll();

    size_t GetEntryCount() const { return m_Entries.size(); }

    static uint32_t IndexOf(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t VersionOf(uint32_t handle) { return handle >> kVersionShift; }

private:
    bool IsAllocatedIndex(uint32_t index) const;
    void LinkFree(uint32_t index);

    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
