// The address records of a heap that many threads use at once: the address
// space is dealt out among kShards address bit maps, each under its own
// lock, by the 16 MiB span a pointer lies in. A pointer always maps to the
// same shard, so ownership, double frees and foreign frees are answered as
// exactly as by one map; two threads meet on a lock only when their blocks
// share a shard. The system heaps hand each thread memory from spans of its
// own (per-thread segments or arenas), and neighbouring spans map to
// different shards, so threads rarely meet.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/AddressBitMap.h"
#include "Runtime/Core/Memory/HeapLock.h"

template <class LowLevel>
class ShardedAddressRecords
{
public:
    static constexpr int kShards = 64;

    class alignas(64) Shard
    {
    public:
        HeapLock lock;

        // The calls below need the shard's lock held.
        bool Set(const void* ptr)
        {
            const bool recorded = m_Map.Set(ptr);
            NoteRecordBytes();
            return recorded;
        }
        bool Clear(const void* ptr)
        {
            const bool cleared = m_Map.Clear(ptr);
            NoteRecordBytes();
            return cleared;
        }
        bool Test(const void* ptr) const { return m_Map.Test(ptr); }

        // Readable without the lock.
        size_t GetRecordBytes() const { return m_RecordBytes.load(std::memory_order_relaxed); }

    private:
        // Kept in the shard, not in one total: tables come and go often
        // enough that a shared counter would be a line all threads write.
        void NoteRecordBytes()
        {
            const size_t bytes = m_Map.GetRecordBytes();
            if (bytes != m_RecordBytes.load(std::memory_order_relaxed))
                m_RecordBytes.store(bytes, std::memory_order_relaxed);
        }

        AddressBitMap<LowLevel> m_Map;
        std::atomic<size_t> m_RecordBytes{0};
    };

    constexpr ShardedAddressRecords() = default;
    ShardedAddressRecords(const ShardedAddressRecords&) = delete;
    ShardedAddressRecords& operator=(const ShardedAddressRecords&) = delete;

    Shard& ShardFor(const void* ptr)
    {
        // Folding higher bits in spreads spans that lie kShards * 16 MiB apart.
        const uintptr_t span = reinterpret_cast<uintptr_t>(ptr) >> kSpanBits;
        return m_Shards[(span ^ (span >> 6) ^ (span >> 12)) & (kShards - 1)];
    }

    bool Set(const void* ptr)
    {
        Shard& shard = ShardFor(ptr);
        HeapLock::AutoLock lock(shard.lock);
        return shard.Set(ptr);
    }
    bool Clear(const void* ptr)
    {
        Shard& shard = ShardFor(ptr);
        HeapLock::AutoLock lock(shard.lock);
        return shard.Clear(ptr);
    }
    bool Test(const void* ptr)
    {
        Shard& shard = ShardFor(ptr);
        HeapLock::AutoLock lock(shard.lock);
        return shard.Test(ptr);
    }

    // Bytes held by all the shards' tables and leaf caches.
    size_t GetRecordBytes() const
    {
        size_t bytes = 0;
        for (const Shard& shard : m_Shards)
            bytes += shard.GetRecordBytes();
        return bytes;
    }

private:
    static constexpr int kSpanBits = 24;

    Shard m_Shards[kShards];
};
