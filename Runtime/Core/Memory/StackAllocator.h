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
    // size * 2 (+1 once freed) as an int32, then 4 unwritten bytes.
    static constexpr size_t kHeaderSize = 16;

    // overflowAllocator serves what does not fit (the TempJobAlloc allocator).
    StackAllocator(size_t blockSize, const char* name, BaseAllocator* overflowAllocator);
    ~StackAllocator() override;

    // The in-block paths are inline: temporary memory is a pointer bump.
    void* Allocate(size_t size, int alignment) override
    {
        alignment = alignment < 16 ? 16 : alignment;
        if (void* ptr = AllocateInBlock(size, alignment))
            return ptr;
        return AllocateOverflow(size, alignment);
    }
    // The pointer bump alone: null when the request does not fit the block
    // (the caller then overflows). The alignment is at least 16.
    void* AllocateInBlock(size_t size, int alignment)
    {
        if (__builtin_expect(!FitsHeader(size), 0))
            return nullptr;
        const uintptr_t align = static_cast<uintptr_t>(alignment);
        const size_t headerSpace = (kHeaderSize + align - 1) & ~(align - 1);
        const uintptr_t start = (reinterpret_cast<uintptr_t>(m_FreeStart) + align - 1) & ~(align - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_BlockEnd);
        const size_t need = (size + headerSpace + align - 1) & ~(align - 1);
        // No block: start and end are both 0, and nothing fits.
        if (__builtin_expect(start > end || end - start < need, 0))
            return nullptr;
        uint8_t* ptr = reinterpret_cast<uint8_t*>(start) + headerSpace;
        UnpoisonMemoryRegion(ptr - kHeaderSize, kHeaderSize + size);
        Header* header = HeaderOf(ptr);
        header->previousTop = m_Top;
        header->sizeWord = static_cast<int32_t>(size * 2);
        m_Top = ptr;
        m_FreeStart = ptr + size;
        m_AllocationCount.Add(1);
        UpdatePeak(m_AllocatedBytes.AddAndGet(size));
        return ptr;
    }
    // Frees ptr when it is the top allocation; false (nothing done) otherwise.
    bool TryDeallocateTop(void* ptr)
    {
        if (ptr == nullptr || ptr != m_Top)
            return false;
        FreeInBlock(m_Top);
        return true;
    }
    bool TryDeallocate(void* ptr) override
    {
        // The top is always a live allocation of the block.
        if (ptr != nullptr && ptr == m_Top)
        {
            FreeInBlock(m_Top);
            return true;
        }
        return TryDeallocateSlow(ptr);
    }
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    void FrameMaintenance(bool cleanup) override;
    // Every allocation in the block costs one header and nothing else does,
    // so the bookkeeping follows from the count instead of being counted.
    size_t GetBookKeepingMemorySize() const override
    {
        return kHeaderSize * static_cast<size_t>(m_AllocationCount.Get());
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
    static bool FitsHeader(size_t size) { return size <= static_cast<size_t>(INT32_MAX / 2); }
    // Whether ptr can be a live allocation of the block.
    bool IsLiveCandidate(const void* ptr) const
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
        return m_Top != nullptr && bytes >= m_Block + kHeaderSize && bytes <= m_Top && !IsFreed(ptr);
    }
    void FreeInBlock(uint8_t* ptr)
    {
        const size_t size = SizeOf(ptr);
        m_AllocationCount.Sub(1);
        m_AllocatedBytes.Sub(size);
        HeaderOf(ptr)->sizeWord |= 1;
        PoisonMemoryRegion(ptr, size);
        if (ptr == m_Top)
            ReclaimBelow(ptr);
    }
    // Moves the top past every freed allocation below ptr.
    void ReclaimBelow(uint8_t* ptr)
    {
        uint8_t* top = HeaderOf(ptr)->previousTop;
        while (top != nullptr && IsFreed(top))
            top = HeaderOf(top)->previousTop;
        m_Top = top;
        m_FreeStart = top != nullptr ? top + SizeOf(top) : m_Block;
    }
    void* AllocateOverflow(size_t size, int alignment);
    bool TryDeallocateSlow(void* ptr);
    bool ReplaceBlock(size_t blockSize);

    uint8_t* m_Block;
    size_t m_BlockSize;
    uint8_t* m_Top;
    // Where the free area begins (the end of the top allocation, or the
    // block's start) and where the block ends: the bump reads these two
    // instead of the top's header.
    uint8_t* m_FreeStart;
    uint8_t* m_BlockEnd;
    size_t m_OverflowBytes;
    size_t m_PeakOverflowBytes;
    BaseAllocator* m_OverflowAllocator;
};
