// An allocator over the system allocator that records every pointer it hands
// out: each system block carries the allocation header, and the address
// records say which pointers are live. Ownership, sizes and double frees are
// answered from those records, never from the system allocator's own
// bookkeeping (glibc's malloc_usable_size is undefined on a foreign pointer).
//
// Many threads allocate here at once, so nothing on the allocation path is
// shared by all of them: the records are split into shards by address, each
// with its own lock, and the counters are striped per thread (see
// StripedAllocationCounters for how exact the totals and the peak are).
//
// The default allocator counts what it serves; the global new/delete one does
// not (kCountsMemory false).
#pragma once

#include <atomic>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapLock.h"
#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"
#include "Runtime/Core/Memory/ShardedAddressRecords.h"
#include "Runtime/Core/Memory/StripedAllocationCounters.h"

template <class LowLevel, bool kCountsMemory>
class RecordedSystemHeap : public BaseAllocator
{
public:
    // What the statistics charge per allocation beyond its size.
    static constexpr size_t kPerAllocationOverhead = kCountsMemory ? 23 : 0;

    explicit RecordedSystemHeap(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override
    {
        alignment = MinimumAlignment(alignment);
        size_t blockSize;
        if (!AllocationHeader::SystemBlockSize(size, alignment, &blockSize))
            return nullptr;
        void* systemBlock = LowLevel::Malloc(blockSize);
        if (systemBlock == nullptr)
            return nullptr;
        void* ptr = static_cast<uint8_t*>(systemBlock) + AllocationHeader::PaddingFor(systemBlock, alignment) +
                    AllocationHeader::kHeaderSize;
        if (!m_Records.Set(ptr))
        {
            LowLevel::Free(systemBlock);
            return nullptr;
        }
        Account(size);
        // No other thread knows the pointer yet.
        AllocationHeader::Write(systemBlock, size, alignment);
        PoisonSlack(ptr, size, systemBlock, blockSize);
        return ptr;
    }

    void* Reallocate(void* ptr, size_t size, int alignment) override
    {
        if (ptr == nullptr)
            return Allocate(size, alignment);
        alignment = MinimumAlignment(alignment);
        size_t blockSize;
        if (!AllocationHeader::SystemBlockSize(size, alignment, &blockSize))
            return nullptr;

        typename Records::Shard& oldShard = m_Records.ShardFor(ptr);
        bool owned;
        size_t oldSize = 0;
        uint8_t* newBlock = nullptr;
        void* newPtr = nullptr;
        bool recorded = true;
        bool recordElsewhere = false;
        {
            // Held across the system's resize: if the block moves, its old
            // address may come back from another thread's malloc at once,
            // and that thread must not record it before it is forgotten here.
            HeapLock::AutoLock lock(oldShard.lock);
            owned = oldShard.Test(ptr);
            if (owned)
            {
                oldSize = AllocationHeader::GetSize(ptr);
                newBlock = Resize(ptr, oldSize, size, alignment, blockSize);
                if (newBlock != nullptr)
                {
                    newPtr = AllocationHeader::Write(newBlock, size, alignment);
                    if (newPtr != ptr)
                    {
                        oldShard.Clear(ptr);
                        if (&m_Records.ShardFor(newPtr) == &oldShard)
                            recorded = oldShard.Set(newPtr);
                        else
                            recordElsewhere = true;
                    }
                }
            }
        }
        if (!owned)
        {
            ReportInvalidRealloc(m_Name, ptr);
            return nullptr;
        }
        if (newBlock == nullptr)
            return nullptr; // the old block stays valid and counted
        if (recordElsewhere)
            recorded = m_Records.Set(newPtr);
        Unaccount(oldSize);
        // Out of memory for a table: the data is safe in the new block, which
        // stays unrecorded and uncounted (a later free of it is reported).
        if (!recorded)
            return newPtr;
        Account(size);
        PoisonSlack(newPtr, size, newBlock, blockSize);
        return newPtr;
    }

    void Deallocate(void* ptr) override
    {
        if (ptr != nullptr && !Release(ptr))
            ReportInvalidFree(m_Name, ptr);
    }

    bool TryDeallocate(void* ptr) override { return ptr == nullptr || Release(ptr); }

    bool Contains(const void* ptr) override { return m_Records.Test(ptr); }

    size_t GetPtrSize(const void* ptr) override { return AllocationHeader::GetSize(ptr); }

    size_t GetAllocatedMemorySize() const override { return static_cast<size_t>(m_Counters.Bytes()); }
    size_t GetPeakAllocatedMemorySize() const override { return static_cast<size_t>(m_Counters.Peak()); }
    int GetNumberOfAllocations() const override { return static_cast<int>(m_Counters.Count()); }
    // Each block reserves its size plus the per-allocation overhead, and the
    // bookkeeping is that overhead plus the address records.
    size_t GetReservedMemorySize() const override
    {
        return GetAllocatedMemorySize() + kPerAllocationOverhead * static_cast<size_t>(m_Counters.Count());
    }
    size_t GetBookKeepingMemorySize() const override
    {
        if constexpr (!kCountsMemory)
            return 0;
        return kPerAllocationOverhead * static_cast<size_t>(m_Counters.Count()) + m_Records.GetRecordBytes();
    }

private:
    typedef ShardedAddressRecords<LowLevel> Records;

    // No counting at all for the uncounted heap.
    struct NoCounters
    {
        static void Add(size_t) {}
        static void Remove(size_t) {}
        static int64_t Count() { return 0; }
        static uint64_t Bytes() { return 0; }
        static uint64_t Peak() { return 0; }
    };
    typedef std::conditional_t<kCountsMemory, StripedAllocationCounters, NoCounters> Counters;

    static int MinimumAlignment(int alignment) { return alignment < 16 ? 16 : alignment; }

    // The system block resized for the new size and alignment, its data
    // kept at the payload; null (old block untouched) when the system refuses.
    static uint8_t* Resize(void* ptr, size_t oldSize, size_t size, int alignment, size_t blockSize)
    {
        const size_t oldPadding = AllocationHeader::GetPadding(ptr);
        uint8_t* oldBlock = static_cast<uint8_t*>(AllocationHeader::GetSystemBlock(ptr));
        const size_t kept = oldSize < size ? oldSize : size;
        if (oldPadding + AllocationHeader::kHeaderSize + kept > blockSize)
        {
            // A shrink to a smaller alignment would cut the data at its old
            // offset: copy it into a fresh block instead of resizing.
            uint8_t* newBlock = static_cast<uint8_t*>(LowLevel::Malloc(blockSize));
            if (newBlock != nullptr)
            {
                memcpy(newBlock + AllocationHeader::PaddingFor(newBlock, alignment) + AllocationHeader::kHeaderSize,
                       ptr, kept);
                LowLevel::Free(oldBlock);
            }
            return newBlock;
        }
        uint8_t* newBlock = static_cast<uint8_t*>(LowLevel::Realloc(oldBlock, blockSize));
        if (newBlock != nullptr)
        {
            const size_t newPadding = AllocationHeader::PaddingFor(newBlock, alignment);
            if (newPadding != oldPadding)
                memmove(newBlock + newPadding + AllocationHeader::kHeaderSize,
                        newBlock + oldPadding + AllocationHeader::kHeaderSize, kept);
        }
        return newBlock;
    }

    // Frees a recorded pointer; false (nothing done) when it is not recorded.
    bool Release(void* ptr)
    {
        size_t size;
        void* systemBlock;
        {
            typename Records::Shard& shard = m_Records.ShardFor(ptr);
            HeapLock::AutoLock lock(shard.lock);
            if (!shard.Clear(ptr))
                return false;
            // Read before the lock goes: once forgotten, the address may be
            // handed out again as soon as the block is freed.
            size = AllocationHeader::GetSize(ptr);
            systemBlock = AllocationHeader::GetSystemBlock(ptr);
        }
        Unaccount(size);
        LowLevel::Free(systemBlock);
        return true;
    }

    void Account(size_t size) { m_Counters.Add(size); }
    void Unaccount(size_t size) { m_Counters.Remove(size); }

    // The bytes after the payload belong to no one: let the sanitizer catch
    // small overruns that would otherwise land inside the system block.
    static void PoisonSlack(void* ptr, size_t size, void* systemBlock, size_t blockSize)
    {
        uint8_t* end = static_cast<uint8_t*>(ptr) + size;
        uint8_t* blockEnd = static_cast<uint8_t*>(systemBlock) + blockSize;
        if (end < blockEnd)
            PoisonMemoryRegion(end, blockEnd - end);
    }

    Records m_Records;
    [[no_unique_address]] Counters m_Counters;
};
