// The per-thread temporary allocator ("ALLOC_TEMP_THREAD"): a pointer bump in
// one block, with allocations freed in any order but their space reclaimed
// from the top as soon as everything above it is freed. A request that does
// not fit overflows to the TempJobAlloc allocator; after a frame in which
// that happened the block grows so that it does not recur.
//
// Used only by its own thread; the counters may be read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"

class StackAllocator final : public BaseAllocator
{
public:
    // Bytes before each allocation in the block: the previous top, then the
    // size * 2 (+1 once freed below the top) as an int32, then 4 unwritten
    // bytes.
    static constexpr size_t kHeaderSize = 16;
    // The largest size the header's int32 records.
    static constexpr size_t kLargestSize = INT32_MAX / 2;
    // The most of a block that allocations use (the live totals' halves
    // hold no more); a larger block's remainder stays unused.
    static constexpr size_t kLargestBlockUse = size_t(INT32_MAX) & ~size_t(15);

    // overflowAllocator serves what does not fit (the TempJobAlloc allocator).
    StackAllocator(size_t blockSize, const char* name, BaseAllocator* overflowAllocator);
    ~StackAllocator() override;

    // The in-block paths are inline: temporary memory is a pointer bump.
    void* Allocate(size_t size, int alignment) override
    {
        alignment = alignment < 16 ? 16 : alignment;
        size = size == 0 ? 1 : size;
        if (void* ptr = AllocateInBlock(size, alignment))
            return ptr;
        return AllocateOverflow(size, alignment);
    }
    // The pointer bump alone, for 1 to kLargestSize bytes: null when the
    // request does not fit the block (the caller then overflows) or is of
    // another size. The alignment is at least 16.
    void* AllocateInBlock(size_t size, int alignment)
    {
        if (__builtin_expect(size - 1 >= kLargestSize, 0))
            return nullptr;
        const size_t rounded = RoundedSize(size);
        // The free area starts on 16 bytes, so a header goes right there
        // unless the alignment asks for more. No block: both ends are 0, and
        // nothing fits.
        const uintptr_t at =
            alignment == 16 ? reinterpret_cast<uintptr_t>(m_FreeStart) + kHeaderSize : AlignedAfterFreeStart(alignment);
        const uintptr_t end = at + rounded;
        if (__builtin_expect(end > reinterpret_cast<uintptr_t>(m_BlockEnd), 0))
            return nullptr;
        uint8_t* ptr = reinterpret_cast<uint8_t*>(at);
        Header* header = HeaderOf(ptr);
        UnpoisonMemoryRegion(header, kHeaderSize + size);
        header->previousTop = m_Top;
        header->sizeWord = static_cast<int32_t>(size * 2);
        m_Top = ptr;
        m_FreeStart = reinterpret_cast<uint8_t*>(end);
        CountAllocation(size);
        return ptr;
    }
    // Frees ptr when it is the top allocation; false (nothing done) otherwise.
    bool TryDeallocateTop(void* ptr)
    {
        if (ptr == nullptr || ptr != m_Top)
            return false;
        FreeTop(static_cast<uint8_t*>(ptr));
        return true;
    }
    bool TryDeallocate(void* ptr) override
    {
        // The top is always a live allocation of the block.
        if (TryDeallocateTop(ptr))
            return true;
        return TryDeallocateSlow(ptr);
    }
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    void FrameMaintenance(bool cleanup) override;

    size_t GetAllocatedMemorySize() const override
    {
        // While the owner raises the peak the two reads may disagree.
        const int64_t live = static_cast<int64_t>(m_PeakAllocatedBytes.Get()) - LiveTotals::Headroom(m_Live.Get());
        return live > 0 ? static_cast<size_t>(live) : 0;
    }
    int GetNumberOfAllocations() const override { return LiveTotals::Count(m_Live.Get()); }
    // Every allocation in the block costs one header and nothing else does,
    // so the bookkeeping follows from the count instead of being counted.
    size_t GetBookKeepingMemorySize() const override
    {
        return kHeaderSize * static_cast<size_t>(GetNumberOfAllocations());
    }

    // Gives the block a new size; refused (and reported) while allocations
    // live in it, since moving the block would leave them dangling.
    bool Resize(size_t blockSize);

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetOverflowBytes() const { return m_OverflowBytes; }
    size_t GetPeakOverflowBytes() const { return m_PeakOverflowBytes; }
    bool InBlock(const void* ptr) const
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
        return m_Block != nullptr && bytes >= m_Block && bytes < m_Block + m_BlockSize;
    }

private:
    struct Header
    {
        uint8_t* previousTop;
        int32_t sizeWord;
        uint32_t unused;
    };
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) - kHeaderSize);
    }
    static size_t SizeOf(const void* ptr) { return static_cast<size_t>(HeaderOf(ptr)->sizeWord >> 1); }
    static bool IsFreed(const void* ptr) { return (HeaderOf(ptr)->sizeWord & 1) != 0; }
    // The free area and every allocation's end are kept on 16 bytes.
    static size_t RoundedSize(size_t size) { return (size + 15) & ~size_t(15); }
    // Whether ptr can be a live allocation of the block.
    bool IsLiveCandidate(const void* ptr) const
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
        return m_Top != nullptr && bytes >= m_Block + kHeaderSize && bytes <= m_Top && !IsFreed(ptr);
    }
    // Where an allocation aligned above 16 would start: after a header from
    // the free area's start on.
    uintptr_t AlignedAfterFreeStart(int alignment) const
    {
        const uintptr_t align = static_cast<uintptr_t>(alignment);
        const uintptr_t start = (reinterpret_cast<uintptr_t>(m_FreeStart) + align - 1) & ~(align - 1);
        return start + ((kHeaderSize + align - 1) & ~(align - 1));
    }
    // The top's space goes back at once. With nothing freed below it, the
    // allocation under it is the new top and the free area starts at the
    // freed top's header (an aligned allocation's gap below its header comes
    // back with the allocation under it).
    void FreeTop(uint8_t* ptr)
    {
        CountFree(SizeOf(ptr));
        if (__builtin_expect(m_FreedBelowTop != 0, 0))
            return ReclaimBelow(ptr);
        uint8_t* header = ptr - kHeaderSize;
        m_Top = HeaderOf(ptr)->previousTop;
        PoisonMemoryRegion(header, static_cast<size_t>(m_FreeStart - header));
        m_FreeStart = header;
    }
    // The top, or an allocation below it, which is only marked: its space
    // comes back with the top's.
    void FreeInBlock(uint8_t* ptr)
    {
        if (ptr == m_Top)
            return FreeTop(ptr);
        const size_t size = SizeOf(ptr);
        CountFree(size);
        HeaderOf(ptr)->sizeWord |= 1;
        ++m_FreedBelowTop;
        PoisonMemoryRegion(ptr, size);
    }
    // Moves the top past every freed allocation below ptr.
    void ReclaimBelow(uint8_t* ptr);
    void* AllocateOverflow(size_t size, int alignment);
    bool TryDeallocateSlow(void* ptr);
    bool ReplaceBlock(size_t blockSize);

    // The live count and bytes in one word, so that an allocation or a free
    // updates one counter: the low half counts the live allocations, the
    // high half (signed) holds what the live bytes lack of the peak, and an
    // allocation learns from the word's sign whether it raised the peak.
    // Neither half overflows: a block holds at most kLargestBlockUse bytes
    // of allocations, each of them at least 32 bytes with its header.
    struct LiveTotals
    {
        static int64_t Headroom(int64_t word) { return word >> 32; }
        static int Count(int64_t word) { return static_cast<int>(word & 0xffffffff); }
        static int64_t Bytes(int64_t bytes) { return bytes * (int64_t(1) << 32); }
    };
    void CountAllocation(size_t size) { TakeHeadroom(static_cast<int64_t>(size), 1); }
    void CountFree(size_t size) { m_Live.Add(LiveTotals::Bytes(static_cast<int64_t>(size)) - 1); }
    // Takes bytes from the headroom (gives them back when negative) and
    // adds allocations to the count; past the peak, the peak rises.
    void TakeHeadroom(int64_t bytes, int64_t allocations)
    {
        const int64_t word = m_Live.Get() - LiveTotals::Bytes(bytes) + allocations;
        if (__builtin_expect(word >= 0, 1))
            return m_Live.Set(word);
        m_PeakAllocatedBytes.Set(m_PeakAllocatedBytes.Get() + static_cast<uint64_t>(-LiveTotals::Headroom(word)));
        m_Live.Set(word & 0xffffffff);
    }
    static uint8_t* BlockEnd(uint8_t* block, size_t blockSize)
    {
        return block != nullptr ? block + ((blockSize < kLargestBlockUse ? blockSize : kLargestBlockUse) & ~size_t(15))
                                : nullptr;
    }

    uint8_t* m_Block;
    size_t m_BlockSize;
    // Where the free area begins (on 16 bytes, at or after the end of the
    // top allocation rounded up, or the block's start) and where the block's
    // used part ends (on 16 bytes): the bump reads these two instead of the
    // top's header.
    uint8_t* m_FreeStart;
    uint8_t* m_BlockEnd;
    // The most recent live allocation, or null. Not next to m_FreeStart:
    // the compiler would pair the two stores of a free into one wide store,
    // which the next bump's read of m_FreeStart waits on longer.
    uint8_t* m_Top;
    // Allocations under the top marked freed: while there are none, freeing
    // the top makes the allocation under it the top.
    size_t m_FreedBelowTop;
    size_t m_OverflowBytes;
    size_t m_PeakOverflowBytes;
    BaseAllocator* m_OverflowAllocator;
    AllocatorCounter<int64_t> m_Live;
};
