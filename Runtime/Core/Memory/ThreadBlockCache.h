// The small blocks one thread slot of a heap over the system allocator has
// freed and keeps for its next requests: a free list per size class, so that
// a request the list can serve takes neither the system allocator nor the
// lock of the heap's address records. Only the thread holding the slot
// touches it (AllocatorThreadSlot); the heap empties it at that thread's
// clean-up or end, and at its own destruction.
//
// A request of up to kLargestSize bytes is served from a block of its class's
// capacity: 16-byte steps up to 128 bytes, then eight classes per doubling,
// so a class wastes at most an eighth of its capacity. The lists hold system
// blocks whose payload lies 16 bytes in (the usual 8-byte padding and the
// header word); the link to the next block is kept in the padding, which a
// reused block gets rewritten with its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ThreadBlockCacheDetail
{
constexpr int kClasses = 64;

// 16-byte steps up to 128, then eight classes per doubling.
struct Capacities
{
    uint32_t bytes[kClasses];
};
constexpr Capacities MakeCapacities()
{
    Capacities capacities{};
    for (int sizeClass = 0; sizeClass < kClasses; ++sizeClass)
    {
        if (sizeClass < 8)
        {
            capacities.bytes[sizeClass] = static_cast<uint32_t>(sizeClass + 1) * 16;
            continue;
        }
        const int log2 = 7 + (sizeClass - 8) / 8;
        capacities.bytes[sizeClass] = static_cast<uint32_t>(8 + (sizeClass - 8) % 8 + 1) << (log2 - 3);
    }
    return capacities;
}
inline constexpr Capacities kCapacities = MakeCapacities();
}

class ThreadBlockCache
{
public:
    static constexpr size_t kLargestSize = 16384;
    static constexpr int kClasses = ThreadBlockCacheDetail::kClasses;
    // Capacity a slot keeps at most; a free beyond it goes to the system.
    static constexpr size_t kByteBudget = 256 * 1024;

    // The class serving a request of 1 to kLargestSize bytes.
    static int ClassOf(size_t size)
    {
        if (size <= 128)
            return static_cast<int>((size + 15) / 16) - 1;
        const int log2 = 63 - __builtin_clzll(size - 1); // 2^log2 < size <= 2^(log2 + 1)
        const size_t steps = (size - 1) >> (log2 - 3);   // 8 .. 15
        return 8 + (log2 - 7) * 8 + static_cast<int>(steps - 8);
    }
    // The most bytes a block of the class serves.
    static size_t CapacityOf(int sizeClass) { return ThreadBlockCacheDetail::kCapacities.bytes[sizeClass]; }

    // A kept system block of the class, or null.
    uint8_t* Pop(int sizeClass)
    {
        List& list = m_Lists[sizeClass];
        uint8_t* block = list.head;
        if (block == nullptr)
            return nullptr;
        list.head = NextOf(block);
        // The next pop reads the link inside that block: blocks freed in a
        // scattered order would otherwise stall each pop on a cache miss.
        __builtin_prefetch(list.head, 1);
        m_Bytes -= CapacityOf(sizeClass);
        return block;
    }

    // Keeps the block when the slot has room for it; false otherwise.
    bool TryPush(int sizeClass, uint8_t* block)
    {
        const size_t bytes = m_Bytes + CapacityOf(sizeClass);
        if (bytes > kByteBudget)
            return false;
        List& list = m_Lists[sizeClass];
        memcpy(block, &list.head, sizeof(list.head));
        list.head = block;
        m_Bytes = bytes;
        return true;
    }

    // Hands every kept block to release(payload, systemBlock) and forgets it.
    template <class Release>
    void Empty(Release release)
    {
        for (List& list : m_Lists)
        {
            while (uint8_t* block = list.head)
            {
                list.head = NextOf(block);
                release(block + kPayloadOffset, block);
            }
        }
        m_Bytes = 0;
    }

    size_t GetBytes() const { return m_Bytes; }

    // Where the payload of a kept block lies.
    static constexpr size_t kPayloadOffset = 16;

private:
    struct List
    {
        uint8_t* head;
    };

    static uint8_t* NextOf(const uint8_t* block)
    {
        uint8_t* next;
        memcpy(&next, block, sizeof(next));
        return next;
    }

    List m_Lists[kClasses] = {};
    size_t m_Bytes = 0;
};
