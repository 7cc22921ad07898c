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
// Each thread keeps the small blocks it frees for its next requests (see
// ThreadBlockCache): a block it keeps stays in the records, marked freed in
// its header word, so that taking it again needs neither the system
// allocator nor a lock. Ownership and double frees are answered as before:
// a kept block is not a live allocation. Its system block goes back to the
// system when the thread's slot is emptied (the thread's clean-up, a
// clean-up frame, the thread's end, the heap's destruction) or when the slot
// has no room.
//
// Nothing is kept for a thread that no one would empty it for: a thread's
// end empties its slot in every heap whether or not the thread cleaned up
// (threads that the engine did not start never do), and after its clean-up
// here a thread keeps nothing more (the main thread, once the manager is
// shut down, never cleans up in its heaps again). Under mimalloc each block
// left kept from an ended thread holds that thread's segment abandoned
// rather than free, and every later thread that takes such a segment over
// finds its freed pages decommitted, so its pools and tables fault their
// pages in afresh.
//
// The default allocator counts what it serves; the global new/delete one does
// not (kCountsMemory false).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/AllocatorThreadSlot.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapLock.h"
#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"
#include "Runtime/Core/Memory/ShardedAddressRecords.h"
#include "Runtime/Core/Memory/StripedAllocationCounters.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"

template <class LowLevel, bool kCountsMemory>
class RecordedSystemHeap : public BaseAllocator, private SlotEndWatcher
{
public:
    // What the statistics charge per allocation beyond its size.
    static constexpr size_t kPerAllocationOverhead = kCountsMemory ? 23 : 0;

    // Under AddressSanitizer the process's heaps keep nothing by default, so
    // that every freed block goes to the sanitizer's quarantine and a late
    // use of it is caught however much is allocated meanwhile (a kept block
    // is poisoned only until it is reused).
    static constexpr bool kKeepsFreedBlocksByDefault = !kAddressSanitizerEnabled;

    explicit RecordedSystemHeap(const char* name, bool keepsFreedBlocks = kKeepsFreedBlocksByDefault)
        : BaseAllocator(name), m_KeepsFreedBlocks(keepsFreedBlocks)
    {
        AllocatorThreadSlot::Watch(this);
    }

    // Only when no thread uses the heap any more: every slot's kept blocks
    // go back to the system.
    ~RecordedSystemHeap() override
    {
        AllocatorThreadSlot::Unwatch(this);
        for (ThreadBlockCache*& cache : m_Caches)
            ReleaseCache(cache);
    }

    // A request the calling thread's kept blocks serve costs no call;
    // everything else takes AllocateFromSystem.
    void* Allocate(size_t size, int alignment) override
    {
        if (alignment <= 16)
            if (void* ptr = TryAllocateKept(size))
                return ptr;
        return AllocateFromSystem(size, alignment);
    }

    // The paths a caller that knows this heap serves a request (the memory
    // manager's entries) may take without a call. Each does what Allocate
    // and TryDeallocate do in its case and nothing in any other, where it
    // returns null or false for the full call to decide.
    //
    // A kept block of the calling thread for a request at an alignment of
    // 16 or less.
    [[gnu::always_inline]] void* TryAllocateKept(size_t size)
    {
        if (size - 1 >= ThreadBlockCache::kLargestSize)
            return nullptr;
        const int slot = AllocatorThreadSlot::CurrentIfAssigned();
        ThreadBlockCache* cache = slot >= 0 ? m_Caches[slot] : nullptr;
        uint8_t* systemBlock = cache != nullptr ? cache->Pop(ThreadBlockCache::ClassOf(size)) : nullptr;
        return systemBlock != nullptr ? Reuse(systemBlock, size, slot) : nullptr;
    }
    // Frees a live pointer by keeping it for the calling thread, when its
    // records' lock is free and the thread's slot has a list with room.
    [[gnu::always_inline]] bool TryKeep(void* ptr)
    {
        const int slot = AllocatorThreadSlot::CurrentIfAssigned();
        ThreadBlockCache* cache = slot >= 0 ? m_Caches[slot] : nullptr;
        if (cache == nullptr)
            return false;
        typename Records::Shard& shard = m_Records.ShardFor(ptr);
        if (!shard.lock.TryLock())
            return false;
        size_t size;
        if (KeepLocked(shard, ptr, cache, &size) != Freeing::Kept)
        {
            shard.lock.Unlock();
            return false;
        }
        shard.lock.Unlock();
        Kept(ptr, size, slot);
        return true;
    }

    void* Reallocate(void* ptr, size_t size, int alignment) override
    {
        if (ptr == nullptr)
            return Allocate(size, alignment);
        alignment = MinimumAlignment(alignment);
        size_t blockSize;
        if (!SystemBlockSize(size, alignment, &blockSize))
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
            owned = oldShard.Test(ptr) && !IsKept(ptr);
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

    bool Contains(const void* ptr) override
    {
        typename Records::Shard& shard = m_Records.ShardFor(ptr);
        HeapLock::AutoLock lock(shard.lock);
        // A recorded pointer is one of this heap's blocks, so its header can be read.
        return shard.Test(ptr) && !IsKept(ptr);
    }

    size_t GetPtrSize(const void* ptr) override { return AllocationHeader::GetSize(ptr); }

    size_t GetAllocatedMemorySize() const override { return static_cast<size_t>(m_Counters.Bytes()); }
    size_t GetPeakAllocatedMemorySize() const override { return static_cast<size_t>(m_Counters.Peak()); }
    int GetNumberOfAllocations() const override { return static_cast<int>(m_Counters.Count()); }
    // Each block reserves its size plus the per-allocation overhead, and the
    // bookkeeping is that overhead plus the address records (kept blocks
    // included) and the slots' lists.
    size_t GetReservedMemorySize() const override
    {
        return GetAllocatedMemorySize() + kPerAllocationOverhead * static_cast<size_t>(m_Counters.Count());
    }
    size_t GetBookKeepingMemorySize() const override
    {
        if constexpr (!kCountsMemory)
            return 0;
        return kPerAllocationOverhead * static_cast<size_t>(m_Counters.Count()) + m_Records.GetRecordBytes() +
               m_CacheBytes.load(std::memory_order_relaxed);
    }

    // The calling thread's kept blocks go back to the system, and it keeps
    // no more here.
    void ThreadCleanup() override
    {
        const int slot = AllocatorThreadSlot::Current();
        if (slot < 0)
            return;
        ReleaseCache(m_Caches[slot]);
        m_CleanedUp[slot] = true;
    }
    void FrameMaintenance(bool cleanup) override
    {
        if (cleanup)
            ReleaseCurrentCache();
    }

private:
    typedef ShardedAddressRecords<LowLevel> Records;

    // No counting at all for the uncounted heap.
    struct NoCounters
    {
        static void Add(size_t) {}
        static void Remove(size_t) {}
        static void Add(size_t, int) {}
        static void Remove(size_t, int) {}
        static int64_t Count() { return 0; }
        static uint64_t Bytes() { return 0; }
        static uint64_t Peak() { return 0; }
    };
    typedef std::conditional_t<kCountsMemory, StripedAllocationCounters, NoCounters> Counters;

    static int MinimumAlignment(int alignment) { return alignment < 16 ? 16 : alignment; }

    // A fresh system block with the header, recorded and counted.
    [[gnu::noinline]] void* AllocateFromSystem(size_t size, int alignment)
    {
        alignment = MinimumAlignment(alignment);
        size_t blockSize;
        if (!SystemBlockSize(size, alignment, &blockSize))
            return nullptr;
        void* systemBlock = LowLevel::Malloc(blockSize);
        if (systemBlock == nullptr)
            return nullptr;
        // Written before the pointer is recorded: whoever finds it recorded
        // (under the shard's lock) reads a whole header.
        void* ptr = AllocationHeader::Write(systemBlock, size, alignment);
        if (!m_Records.Set(ptr))
        {
            LowLevel::Free(systemBlock);
            return nullptr;
        }
        Account(size);
        PoisonSlack(ptr, size, systemBlock, blockSize);
        return ptr;
    }

    // A small block gets its class's capacity, so that once freed it can
    // serve any request of its class: whatever alignment it was made for,
    // a block whose payload lies 16 bytes in has the capacity after it.
    static bool SystemBlockSize(size_t size, int alignment, size_t* blockSize)
    {
        if (size - 1 < ThreadBlockCache::kLargestSize)
            size = ThreadBlockCache::CapacityOf(ThreadBlockCache::ClassOf(size));
        return AllocationHeader::SystemBlockSize(size, alignment, blockSize);
    }

    // A kept block's header word: no live block has it (its size would be
    // 2^63 - 1 bytes, which no system allocator serves). Read and written
    // atomically: the word changes without the shard's lock, when the owner
    // of the slot takes a kept block again.
    static constexpr uint64_t kKeptWord = ~uint64_t(0);
    static uint64_t* HeaderWordOf(const void* ptr)
    {
        return reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) -
                                           AllocationHeader::kHeaderSize);
    }
    static bool IsKept(const void* ptr) { return __atomic_load_n(HeaderWordOf(ptr), __ATOMIC_RELAXED) == kKeptWord; }

    // The slot's thread ends: what it kept goes back to the system, and the
    // slot's next holder starts afresh.
    void SlotEnds(int slot) override
    {
        ReleaseCache(m_Caches[slot]);
        m_CleanedUp[slot] = false;
    }

    // The calling thread's slot cache, made on its first free; null for a
    // thread without a slot, one that cleaned up here, or when it cannot be
    // made.
    ThreadBlockCache* CurrentCache(int slot)
    {
        if (__builtin_expect(slot < 0 || !m_KeepsFreedBlocks, 0))
            return nullptr;
        ThreadBlockCache* cache = m_Caches[slot];
        return __builtin_expect(cache != nullptr, 1) ? cache : MakeCache(slot);
    }
    [[gnu::noinline]] ThreadBlockCache* MakeCache(int slot)
    {
        if (m_CleanedUp[slot])
            return nullptr;
        void* place = LowLevel::Malloc(sizeof(ThreadBlockCache));
        if (place == nullptr)
            return nullptr;
        ThreadBlockCache* cache = new (place) ThreadBlockCache();
        m_Caches[slot] = cache;
        m_CacheBytes.fetch_add(sizeof(ThreadBlockCache), std::memory_order_relaxed);
        return cache;
    }

    // A kept block handed out again: no other thread knows it, and it stays
    // recorded; only its header changes.
    void* Reuse(uint8_t* systemBlock, size_t size, int slot)
    {
        uint8_t* ptr = systemBlock + ThreadBlockCache::kPayloadOffset;
        UnpoisonMemoryRegion(ptr, size);
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the padding length lies in the upper half");
        const uint64_t fillAndLength = 0xAAAAAAAAull | (uint64_t(8) << 32);
        memcpy(systemBlock, &fillAndLength, sizeof(fillAndLength));
        __atomic_store_n(HeaderWordOf(ptr), static_cast<uint64_t>(size) * 2 + 1, __ATOMIC_RELAXED);
        m_Counters.Add(size, slot);
        return ptr;
    }

    // Gives a kept block back to the system.
    void ReleaseKept(void* ptr, void* systemBlock)
    {
        {
            typename Records::Shard& shard = m_Records.ShardFor(ptr);
            HeapLock::AutoLock lock(shard.lock);
            shard.Clear(ptr);
        }
        LowLevel::Free(systemBlock);
    }

    void ReleaseCache(ThreadBlockCache*& cache)
    {
        if (cache == nullptr)
            return;
        cache->Empty([this](void* ptr, void* systemBlock) { ReleaseKept(ptr, systemBlock); });
        cache->~ThreadBlockCache();
        LowLevel::Free(cache);
        cache = nullptr;
        m_CacheBytes.fetch_sub(sizeof(ThreadBlockCache), std::memory_order_relaxed);
    }

    void ReleaseCurrentCache()
    {
        const int slot = AllocatorThreadSlot::Current();
        if (slot >= 0)
            ReleaseCache(m_Caches[slot]);
    }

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

    // Frees a live pointer; false (nothing done) when it is not one. A small
    // block the calling thread's slot has room for is kept there without a
    // call (the lock is taken and released by hand so that nothing but that
    // path stays inline); a block that goes back to the system takes
    // ReleaseToSystem.
    [[gnu::always_inline]] bool Release(void* ptr)
    {
        const int slot = AllocatorThreadSlot::Current();
        // Made before the lock is taken, on the thread's first free.
        ThreadBlockCache* cache = CurrentCache(slot);
        typename Records::Shard& shard = m_Records.ShardFor(ptr);
        shard.lock.Lock();
        size_t size;
        switch (KeepLocked(shard, ptr, cache, &size))
        {
        case Freeing::NotLive:
            shard.lock.Unlock();
            return false;
        case Freeing::Kept:
            shard.lock.Unlock();
            Kept(ptr, size, slot);
            return true;
        case Freeing::ToSystem:
            break;
        }
        return ReleaseToSystem(shard, ptr, size, slot);
    }

    enum class Freeing
    {
        NotLive,
        Kept,
        ToSystem
    };
    // Under the shard's lock: whether the pointer is a live block of this
    // heap (its size then in *size), and if so keeps it in the cache when
    // that has room; a block not kept is left live.
    [[gnu::always_inline]] static Freeing KeepLocked(typename Records::Shard& shard, void* ptr, ThreadBlockCache* cache,
                                                     size_t* size)
    {
        const uint64_t word = shard.Test(ptr) ? __atomic_load_n(HeaderWordOf(ptr), __ATOMIC_RELAXED) : kKeptWord;
        if (word == kKeptWord) // not recorded, or freed already
            return Freeing::NotLive;
        *size = static_cast<size_t>(word >> 1);
        if (cache == nullptr || *size - 1 >= ThreadBlockCache::kLargestSize)
            return Freeing::ToSystem;
        uint8_t* block = static_cast<uint8_t*>(ptr) - ThreadBlockCache::kPayloadOffset;
        if (AllocationHeader::GetSystemBlock(ptr) != block || !cache->TryPush(ThreadBlockCache::ClassOf(*size), block))
            return Freeing::ToSystem;
        // The link the push wrote lies in the padding, which nothing reads
        // while the block is kept.
        __atomic_store_n(HeaderWordOf(ptr), kKeptWord, __ATOMIC_RELAXED);
        return Freeing::Kept;
    }

    // A block just kept, after the lock: counted out, and poisoned while kept.
    void Kept(void* ptr, size_t size, int slot)
    {
        m_Counters.Remove(size, slot);
        PoisonMemoryRegion(ptr, ThreadBlockCache::CapacityOf(ThreadBlockCache::ClassOf(size)));
    }

    // Takes a live pointer out of the records and gives its system block
    // back; called with the shard's lock held, and releases it. The system
    // block is read before the lock goes: once forgotten, the address may be
    // handed out again as soon as the block is freed.
    [[gnu::noinline]] bool ReleaseToSystem(typename Records::Shard& shard, void* ptr, size_t size, int slot)
    {
        void* systemBlock = AllocationHeader::GetSystemBlock(ptr);
        shard.Clear(ptr);
        shard.lock.Unlock();
        m_Counters.Remove(size, slot);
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
    // Slot n's cache, and whether its holder cleaned up here: touched only
    // by the thread holding slot n.
    ThreadBlockCache* m_Caches[AllocatorThreadSlot::kSlots] = {};
    bool m_CleanedUp[AllocatorThreadSlot::kSlots] = {};
    std::atomic<size_t> m_CacheBytes{0};
    const bool m_KeepsFreedBlocks;
};
