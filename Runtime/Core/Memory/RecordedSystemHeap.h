// An allocator over the system allocator that records every pointer it hands
// out: each system block carries the allocation header, and the address bit
// map says which pointers are live. Ownership, sizes and double frees are
// answered from those records, never from the system allocator's own
// bookkeeping (glibc's malloc_usable_size is undefined on a foreign pointer).
//
// The default allocator counts what it serves; the global new/delete one does
// not (kCountsMemory false).
#pragma once

#include <cstring>

#include "Runtime/Core/Memory/AddressBitMap.h"
#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapLock.h"
#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"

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
        {
            HeapLock::AutoLock lock(m_Lock);
            const size_t tablesBefore = m_BitMap.GetRecordBytes();
            const bool recorded = m_BitMap.Set(ptr);
            AccountTables(tablesBefore);
            if (!recorded)
            {
                LowLevel::Free(systemBlock);
                return nullptr;
            }
            Account(size);
        }
        // Written after the lock is released, so that taking it does not wait
        // for these stores. No other thread knows the pointer yet.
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

        if (!Contains(ptr))
        {
            ReportInvalidRealloc(m_Name, ptr);
            return nullptr;
        }
        // The block stays ours while its owner resizes it: a concurrent free
        // of the same pointer would be the caller's race.
        HeapLock::AutoLock lock(m_Lock);
        const size_t oldSize = AllocationHeader::GetSize(ptr);
        const size_t oldPadding = AllocationHeader::GetPadding(ptr);
        uint8_t* oldBlock = static_cast<uint8_t*>(AllocationHeader::GetSystemBlock(ptr));
        const size_t kept = oldSize < size ? oldSize : size;
        Unaccount(oldSize);

        uint8_t* newBlock;
        if (oldPadding + AllocationHeader::kHeaderSize + kept > blockSize)
        {
            // A shrink to a smaller alignment would cut the data at its old
            // offset: copy it into a fresh block instead of resizing.
            newBlock = static_cast<uint8_t*>(LowLevel::Malloc(blockSize));
            if (newBlock != nullptr)
            {
                memcpy(newBlock + AllocationHeader::PaddingFor(newBlock, alignment) + AllocationHeader::kHeaderSize,
                       ptr, kept);
                LowLevel::Free(oldBlock);
            }
        }
        else
        {
            newBlock = static_cast<uint8_t*>(LowLevel::Realloc(oldBlock, blockSize));
            if (newBlock != nullptr)
            {
                const size_t newPadding = AllocationHeader::PaddingFor(newBlock, alignment);
                if (newPadding != oldPadding)
                    memmove(newBlock + newPadding + AllocationHeader::kHeaderSize,
                            newBlock + oldPadding + AllocationHeader::kHeaderSize, kept);
            }
        }
        if (newBlock == nullptr)
        {
            // The old block stays valid and counted.
            Account(oldSize);
            return nullptr;
        }

        void* newPtr = AllocationHeader::Write(newBlock, size, alignment);
        if (newPtr != ptr)
        {
            const size_t tablesBefore = m_BitMap.GetRecordBytes();
            m_BitMap.Clear(ptr);
            const bool recorded = m_BitMap.Set(newPtr);
            AccountTables(tablesBefore);
            if (!recorded)
            {
                // Out of memory for a table: the data is safe in the new block,
                // which stays unrecorded (a later free of it is reported).
                return newPtr;
            }
        }
        Account(size);
        PoisonSlack(newPtr, size, newBlock, blockSize);
        return newPtr;
    }

    void Deallocate(void* ptr) override
    {
        if (ptr != nullptr && !Release(ptr))
            ReportInvalidFree(m_Name, ptr);
    }

    bool TryDeallocate(void* ptr) override
    {
        return ptr == nullptr || Release(ptr);
    }

    bool Contains(const void* ptr) override
    {
        HeapLock::AutoLock lock(m_Lock);
        return m_BitMap.Test(ptr);
    }

    size_t GetPtrSize(const void* ptr) override { return AllocationHeader::GetSize(ptr); }

    // Each block reserves its size plus the per-allocation overhead, and the
    // bookkeeping is that overhead plus the bit map's records.
    size_t GetReservedMemorySize() const override
    {
        return m_AllocatedBytes.Get() + kPerAllocationOverhead * static_cast<size_t>(m_AllocationCount.Get());
    }
    size_t GetBookKeepingMemorySize() const override
    {
        return kPerAllocationOverhead * static_cast<size_t>(m_AllocationCount.Get()) + m_RecordBytes.Get();
    }

private:
    static int MinimumAlignment(int alignment) { return alignment < 16 ? 16 : alignment; }

    // Frees a recorded pointer; false (nothing done) when it is not recorded.
    bool Release(void* ptr)
    {
        void* systemBlock;
        {
            HeapLock::AutoLock lock(m_Lock);
            const size_t tablesBefore = m_BitMap.GetRecordBytes();
            if (!m_BitMap.Clear(ptr))
                return false;
            AccountTables(tablesBefore);
            Unaccount(AllocationHeader::GetSize(ptr));
            systemBlock = AllocationHeader::GetSystemBlock(ptr);
        }
        LowLevel::Free(systemBlock);
        return true;
    }

    // Callers hold the lock. Only the count and the allocated bytes are
    // kept per block; the reserved and bookkeeping bytes follow from them.
    void Account(size_t size)
    {
        if constexpr (kCountsMemory)
        {
            m_AllocationCount.Add(1);
            UpdatePeak(m_AllocatedBytes.AddAndGet(size));
        }
    }
    void Unaccount(size_t size)
    {
        if constexpr (kCountsMemory)
        {
            m_AllocationCount.Sub(1);
            m_AllocatedBytes.Sub(size);
        }
    }
    // The bit map's tables are the allocator's own records.
    void AccountTables(size_t recordBytesBefore)
    {
        if constexpr (kCountsMemory)
        {
            const size_t recordBytes = m_BitMap.GetRecordBytes();
            if (recordBytes != recordBytesBefore)
                m_RecordBytes.Set(recordBytes);
        }
    }

    // The bytes after the payload belong to no one: let the sanitizer catch
    // small overruns that would otherwise land inside the system block.
    static void PoisonSlack(void* ptr, size_t size, void* systemBlock, size_t blockSize)
    {
        uint8_t* end = static_cast<uint8_t*>(ptr) + size;
        uint8_t* blockEnd = static_cast<uint8_t*>(systemBlock) + blockSize;
        if (end < blockEnd)
            PoisonMemoryRegion(end, blockEnd - end);
    }

    AddressBitMap<LowLevel> m_BitMap;
    AllocatorCounter<size_t> m_RecordBytes;
    HeapLock m_Lock;
};
