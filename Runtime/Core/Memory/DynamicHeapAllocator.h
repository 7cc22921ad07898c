// The pool heap ("ALLOC_FALLBACK"): requests well below the pool size are
// served by TLSF instances over pools obtained from the system; larger ones
// (or all of them, with a pool size of 0) are large blocks straight from the
// system with the allocation header. A pool whose last allocation is freed
// goes back to the system at once.
//
// Pools live in two lists, small and large requests split at the split size,
// most recently successful first. With locking on, every operation holds one
// recursive mutex.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LargeBlockTable.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/TLSF/TLSF.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

// LowLevel supplies static Malloc, Free and WaitBeforeRetry. Pool descriptors come from it too, so
// the heap never allocates through itself.
template <class LowLevel>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Attempts at a large block before giving up.
    static constexpr int kLargeBlockAttempts = 5;

    DynamicHeapAllocator(uint32_t poolSize, size_t splitSize, bool useLocking, const char* name)
        : BaseAllocator(name), m_UseLocking(useLocking), m_PoolSize(poolSize), m_SplitSize(splitSize)
    {
        // An empty list points at itself, so the heads must be linked before the first IsEmpty or
        // FindPool.
        InitList(m_SmallPools);
        InitList(m_LargePools);
    }

    // Returns every pool and large block to the system.
    ~DynamicHeapAllocator() override
    {
        ReleaseList(m_SmallPools);
        ReleaseList(m_LargePools);
        m_LargeBlocks.ForEach([](const LargeBlockRecord& record) { LowLevel::Free(record.systemBlock); });
    }

    void* Allocate(size_t size, int alignment) override
    {
        Lock lock(*this, m_UseLocking);
        size_t rounded;
        if (!RoundedRequest(size, alignment, &rounded))
        {
            KOVEX_REPORT("Size overflow in allocator.", kLogInternalCheckError, 0);
            return nullptr;
        }
        // The list is chosen by the rounded size, while the pool-size tests below use the size as
        // requested.
        Pool& list = rounded < m_SplitSize ? m_SmallPools : m_LargePools;

        // The front pool is tried for any request below the pool size. With a pool size of 1 MiB,
        // a 300 KiB request gets this one try and then becomes a large block; a 200 KiB request
        // goes on to the other pools and may add a new one. A pool size of 0 fails both tests.
        if (size < m_PoolSize && !IsEmpty(list))
            if (void* ptr = ServeFromPool(list.next, alignment, rounded))
                return ptr;

        if (size < m_PoolSize / 4)
        {
            for (Pool* pool = list.prev; pool != &list; pool = pool->prev)
            {
                if (void* ptr = ServeFromPool(pool, alignment, rounded))
                {
                    // Relinking during the walk is fine only because the function returns right
                    // after it.
                    MoveToFront(list, pool);
                    return ptr;
                }
            }
            if (size * 2 < m_PoolSize)
                if (Pool* pool = AddPool(list, size))
                    if (void* ptr = ServeFromPool(pool, alignment, rounded))
                        return ptr;
        }
        return AllocateLargeBlock(size, alignment);
    }

    void* Reallocate(void* ptr, size_t size, int alignment) override
    {
        if (ptr == nullptr)
            return Allocate(size, alignment);
        // Null here means the block was freed. Null from the paths below means failure, and a
        // valid old block is then still live and unchanged.
        if (size == 0)
        {
            Deallocate(ptr);
            return nullptr;
        }
        Lock lock(*this, m_UseLocking);
        size_t oldSize;
        if (Pool* pool = FindPool(ptr))
        {
            // An address inside a pool may still be a freed block or the middle of one, so it is
            // checked before its size is read.
            if (!tlsf_block_is_used(pool->tlsf, ptr, PoolEnd(pool)))
            {
                ReportInvalidRealloc(m_Name, ptr);
                return nullptr;
            }
            oldSize = tlsf_block_size(ptr);
            size_t rounded;
            if (RoundUp(size, static_cast<size_t>(alignment), &rounded))
            {
                // One block replaces another within the same pool, so only the byte counters
                // change; the allocation count and liveAllocations stay as they are. The old size
                // was read earlier because the old block may be gone by now.
                if (void* resized = tlsf_realloc(pool->tlsf, ptr, static_cast<size_t>(alignment), rounded))
                {
                    m_AllocatedBytes.Sub(oldSize);
                    m_AllocatedBytes.Add(tlsf_block_size(resized));
                    UpdatePeak();
                    return resized;
                }
            }
        }
        else if (const LargeBlockRecord* record = m_LargeBlocks.Find(ptr))
        {
            // The size is copied out because Allocate below may insert into the same table. Large
            // blocks are not resized in place; they always move.
            oldSize = record->requestedSize;
        }
        else
        {
            ReportInvalidRealloc(m_Name, ptr);
            return nullptr;
        }

        // Reached by large blocks and by pool blocks that their pool could not resize. The lock is
        // already held and Allocate takes it again, which is why the mutex has to be recursive.
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
            return nullptr;
        // Copies the smaller of the two sizes: growing 100 bytes to 300 copies 100, shrinking 300
        // to 100 copies 100. Release must come after the copy, since it may return the whole pool
        // to the system.
        memcpy(fresh, ptr, oldSize < size ? oldSize : size);
        Release(ptr);
        return fresh;
    }

    void Deallocate(void* ptr) override
    {
        if (ptr != nullptr && !TryDeallocate(ptr))
            ReportInvalidFree(m_Name, ptr);
    }

    bool TryDeallocate(void* ptr) override
    {
        // Null counts as handled, so a caller does not go on to treat it as a foreign pointer.
        if (ptr == nullptr)
            return true;
        Lock lock(*this, m_UseLocking);
        return Release(ptr);
    }

    bool Contains(const void* ptr) override
    {
        Lock lock(*this, m_UseLocking || !Thread::IsMainThread());
        return FindPool(ptr) != nullptr || m_LargeBlocks.Find(ptr) != nullptr;
    }

    size_t GetPtrSize(const void* ptr) override
    {
        Lock lock(*this, m_UseLocking || !Thread::IsMainThread());
        // A pool block reports its TLSF size, which can exceed the request. Any other pointer is
        // read through its header without a table lookup, so it must be a live large block.
        if (FindPool(ptr) != nullptr)
            return tlsf_block_size(const_cast<void*>(ptr));
        return AllocationHeader::GetSize(ptr);
    }

    // Runs the TLSF check over every pool; a failure is reported.
    bool CheckIntegrity() override
    {
        Lock lock(*this, m_UseLocking);
        bool consistent = CheckList(m_SmallPools) && CheckList(m_LargePools);
        if (!consistent)
            KOVEX_REPORT("DynamicHeapAllocator: a TLSF pool is corrupted", kLogInternalCheckError, 0);
        return consistent;
    }

private:
    // Serves both as a pool's descriptor and as the head of a circular list; in a head only the
    // links are used. The descriptor is a separate system block, outside the memory it describes.
    struct Pool
    {
        Pool* prev;
        Pool* next;
        tlsf_t tlsf;
        uint8_t* memory;
        uint32_t size;
        // Must match the blocks handed out from this pool, because reaching zero in Release
        // destroys it.
        uint32_t liveAllocations;
    };

    class Lock
    {
    public:
        // A null m_Mutex records that nothing was taken, so the destructor unlocks exactly what
        // was locked.
        Lock(DynamicHeapAllocator& heap, bool take) : m_Mutex(take ? &heap.m_Mutex : nullptr)
        {
            if (m_Mutex != nullptr)
                m_Mutex->Lock();
        }
        ~Lock()
        {
            if (m_Mutex != nullptr)
                m_Mutex->Unlock();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Mutex* m_Mutex;
    };

    static bool RoundUp(size_t value, size_t alignment, size_t* rounded)
    {
        // The alignment must be a power of two for the mask to work. On overflow the output holds
        // a wrapped value and must not be used.
        if (__builtin_add_overflow(value, alignment - 1, rounded))
            return false;
        *rounded &= ~(alignment - 1);
        return true;
    }

    // The size rounded to the alignment and then to its TLSF class boundary.
    static bool RoundedRequest(size_t size, int alignment, size_t* rounded)
    {
        if (!RoundUp(size, static_cast<size_t>(alignment), rounded))
            return false;
        // Each power-of-two range is cut into 32 steps. For 5000 bytes at alignment 16, the first
        // rounding gives 5008, log2 is 12, the step is 1 << 7 = 128, and the result is 5120.
        // Values below 32 would make the shift negative, so small sizes skip this.
        if (*rounded > 32)
        {
            const int log2 = 63 - __builtin_clzll(*rounded);
            return RoundUp(*rounded, size_t(1) << (log2 - 5), rounded);
        }
        return true;
    }

    static void InitList(Pool& list)
    {
        memset(&list, 0, sizeof(list));
        list.prev = list.next = &list;
    }
    static bool IsEmpty(const Pool& list) { return list.next == &list; }
    static void Unlink(Pool* pool)
    {
        // The pool's own links are left stale, so it must be pushed again or freed next.
        pool->prev->next = pool->next;
        pool->next->prev = pool->prev;
    }
    static void PushFront(Pool& list, Pool* pool)
    {
        // The old first pool is read from list.next before that is overwritten. In an empty list
        // it is the head itself, so no special case is needed.
        pool->prev = &list;
        pool->next = list.next;
        list.next->prev = pool;
        list.next = pool;
    }
    static void MoveToFront(Pool& list, Pool* pool)
    {
        Unlink(pool);
        PushFront(list, pool);
    }
    static const uint8_t* PoolEnd(const Pool* pool) { return pool->memory + pool->size; }

    void* ServeFromPool(Pool* pool, int alignment, size_t rounded)
    {
        void* ptr = tlsf_memalign(pool->tlsf, static_cast<size_t>(alignment), rounded);
        if (ptr == nullptr)
            return nullptr;
        ++pool->liveAllocations;
        // Counts the size TLSF gave rather than the size asked for, because Release can read only
        // the former back from the block.
        RegisterAllocation(tlsf_block_size(ptr), 0);
        return ptr;
    }

    // A new pool of the pool size, halved while the system refuses and the
    // pool would still be more than twice the request.
    Pool* AddPool(Pool& list, size_t size)
    {
        size_t bytes = m_PoolSize;
        void* memory = LowLevel::Malloc(bytes);
        // With a 1 MiB pool size and a 100 KiB request, this tries 1024, 512 and 256 KiB, then
        // stops because 128 is not above 200.
        while (memory == nullptr && bytes / 2 > size * 2)
        {
            bytes /= 2;
            memory = LowLevel::Malloc(bytes);
        }
        if (memory == nullptr)
            return nullptr;
        // Too small for a TLSF instance: the large-block path serves instead.
        Pool* pool = bytes >= kTlsfMinimumBytes ? static_cast<Pool*>(LowLevel::Malloc(sizeof(Pool))) : nullptr;
        tlsf_t tlsf = pool != nullptr ? tlsf_create(memory, bytes) : nullptr;
        if (tlsf == nullptr)
        {
            LowLevel::Free(pool);
            LowLevel::Free(memory);
            return nullptr;
        }
        pool->tlsf = tlsf;
        pool->memory = static_cast<uint8_t*>(memory);
        pool->size = static_cast<uint32_t>(bytes);
        pool->liveAllocations = 0;
        PushFront(list, pool);
        m_ReservedBytes.Add(bytes);
        return pool;
    }

    void ReleasePool(Pool* pool)
    {
        // The pool leaves the list before its memory goes, and the TLSF instance is destroyed
        // while the memory it was created in still exists.
        Unlink(pool);
        m_ReservedBytes.Sub(pool->size);
        tlsf_destroy(pool->tlsf);
        LowLevel::Free(pool->memory);
        LowLevel::Free(pool);
    }

    void ReleaseList(Pool& list)
    {
        // ReleasePool unlinks the front pool, so the loop ends. Blocks still live in these pools
        // become invalid.
        while (!IsEmpty(list))
            ReleasePool(list.next);
    }

    void* AllocateLargeBlock(size_t size, int alignment)
    {
        size_t blockSize;
        if (!AllocationHeader::SystemBlockSize(size, alignment, &blockSize))
        {
            KOVEX_REPORT("Size overflow in allocator.", kLogInternalCheckError, 0);
            return nullptr;
        }
        void* systemBlock = nullptr;
        for (int attempt = 1; attempt <= kLargeBlockAttempts; ++attempt)
        {
            systemBlock = LowLevel::Malloc(blockSize);
            // The fifth failure leaves without waiting; the four before it wait with arguments
            // 0.05, 0.10, 0.15 and 0.20.
            if (systemBlock != nullptr || attempt == kLargeBlockAttempts)
                break;
            ConsolePrint(
                "DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                attempt, static_cast<unsigned long long>(size));
            LowLevel::WaitBeforeRetry(attempt * 0.05);
        }
        if (systemBlock == nullptr)
        {
            ConsolePrint("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                         static_cast<unsigned long long>(size));
            return nullptr;
        }
        void* ptr = AllocationHeader::Write(systemBlock, size, alignment);
        // Without a record the block could never be found for freeing, so a failed insert gives it
        // back and fails the allocation.
        if (!m_LargeBlocks.Insert(LargeBlockRecord{ptr, systemBlock, blockSize, size}))
        {
            LowLevel::Free(systemBlock);
            return nullptr;
        }
        // Reserved grows by the requested size; the header and alignment overhead is counted as
        // bookkeeping. Release subtracts the same two amounts from the record.
        m_ReservedBytes.Add(size);
        RegisterAllocation(size, blockSize - size);
        return ptr;
    }

    // A linear search over both lists. It matches any address within a pool, not just block
    // starts, so Release and Reallocate also ask TLSF whether the block is in use.
    Pool* FindPool(const void* ptr)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
        for (Pool* list : {&m_SmallPools, &m_LargePools})
            for (Pool* pool = list->next; pool != list; pool = pool->next)
                if (bytes >= pool->memory && bytes < PoolEnd(pool))
                    return pool;
        return nullptr;
    }

    // Frees a pointer of this heap; false when it is not one. Callers hold the lock.
    bool Release(void* ptr)
    {
        if (Pool* pool = FindPool(ptr))
        {
            // Inside a pool but not a live block: freed twice, or a stray pointer.
            if (!tlsf_block_is_used(pool->tlsf, ptr, PoolEnd(pool)))
            {
                // The result is true because the address does belong to this heap; false would
                // make Deallocate report it a second time.
                ReportInvalidFree(m_Name, ptr);
                return true;
            }
            // The size has to be read before tlsf_free, which may merge the block with its
            // neighbours.
            RegisterDeallocation(tlsf_block_size(ptr), 0);
            tlsf_free(pool->tlsf, ptr);
            if (--pool->liveAllocations == 0)
                ReleasePool(pool);
            return true;
        }
        if (const LargeBlockRecord* record = m_LargeBlocks.Find(ptr))
        {
            // Copied out before Erase, which may invalidate the record. The system must get this
            // address back, not the one the caller holds.
            void* systemBlock = record->systemBlock;
            m_ReservedBytes.Sub(record->requestedSize);
            RegisterDeallocation(record->requestedSize, record->systemSize - record->requestedSize);
            m_LargeBlocks.Erase(record);
            LowLevel::Free(systemBlock);
            return true;
        }
        return false;
    }

    bool CheckList(Pool& list)
    {
        bool consistent = true;
        for (Pool* pool = list.next; pool != &list; pool = pool->next)
        {
            if (tlsf_check(pool->tlsf) != 0)
                consistent = false;
        }
        return consistent;
    }

    Pool m_SmallPools;
    Pool m_LargePools;
    // Recursive, since Reallocate calls Allocate with it held.
    Mutex m_Mutex;
    bool m_UseLocking;
    uint32_t m_PoolSize;
    size_t m_SplitSize;
    LargeBlockTable<LowLevel> m_LargeBlocks;
};
