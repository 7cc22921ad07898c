/*
 * Holds the slower paths of a bump allocator: building and replacing its block, passing requests
 * that do not fit to another allocator, and freeing or resizing what is not a plain push or pop.
 * Frees try the inline top case first, then test whether the pointer lies in the block, and only
 * then ask the overflow allocator. Headers in the block link each allocation to the previous top,
 * and that chain is walked to win space back. The block can be swapped only while that chain is
 * empty.
 */
#include "Runtime/Core/Memory/StackAllocator.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"

namespace
{
constexpr size_t kGrowthDoublingLimit = 1048576;

int OverflowAlignment(int alignment)
{
    // Raises small alignments to 16 and keeps larger powers of two: 8 gives (7 | 15) + 1 = 16, 64
    // gives (63 | 15) + 1 = 64.
    return ((alignment - 1) | 15) + 1;
}

// The first of 1, 2, 4, ... (doubling up to 1 MiB, then adding 1 MiB) that
// is at least the target.
size_t GrownBlockSize(size_t target)
{
    size_t size = 1;
    // A target of 5000000 passes 1048576 and 2097152, then climbs by 1048576 to 5242880.
    while (size < target)
        size = size <= kGrowthDoublingLimit ? size * 2 : size + kGrowthDoublingLimit;
    return size;
}
}

// If the block cannot be had, its size is 0 and both ends are null, so every request goes to
// overflow. The initialisers read earlier members, so the declaration order matters.
StackAllocator::StackAllocator(size_t blockSize, const char* name, BaseAllocator* overflowAllocator)
    : BaseAllocator(name), m_Block(static_cast<uint8_t*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_FreeStart(m_Block), m_BlockEnd(BlockEnd(m_Block, m_BlockSize)),
      m_Top(nullptr), m_FreedBelowTop(0), m_OverflowBytes(0), m_PeakOverflowBytes(0),
      m_OverflowAllocator(overflowAllocator)
{
    m_ReservedBytes.Set(m_BlockSize);
    PoisonMemoryRegion(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    UnpoisonMemoryRegion(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
}

void* StackAllocator::AllocateOverflow(size_t size, int alignment)
{
    if (m_OverflowAllocator == nullptr)
        return nullptr;
    void* ptr = m_OverflowAllocator->Allocate(size, OverflowAlignment(alignment));
    if (ptr != nullptr)
    {
        // Counts the size the overflow allocator reports, not the one requested, because frees
        // subtract that same measure.
        m_OverflowBytes += m_OverflowAllocator->GetPtrSize(ptr);
        if (m_OverflowBytes > m_PeakOverflowBytes)
            m_PeakOverflowBytes = m_OverflowBytes;
    }
    return ptr;
}

bool StackAllocator::TryDeallocateSlow(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (!InBlock(ptr))
    {
        // False means the pointer belongs to neither place, and leaves the reporting to the
        // caller.
        if (m_OverflowAllocator == nullptr || !m_OverflowAllocator->Contains(ptr))
            return false;
        const size_t size = m_OverflowAllocator->GetPtrSize(ptr);
        // Clamped so that the unsigned total stops at 0 instead of wrapping.
        m_OverflowBytes -= size < m_OverflowBytes ? size : m_OverflowBytes;
        m_OverflowAllocator->Deallocate(ptr);
        return true;
    }
    if (!IsLiveCandidate(ptr))
    {
        ReportInvalidFree(m_Name, ptr);
        // True although nothing was freed: the error is already reported, and false would make
        // Deallocate report it again.
        return true;
    }
    FreeInBlock(static_cast<uint8_t*>(ptr));
    return true;
}

void StackAllocator::ReclaimBelow(uint8_t* ptr)
{
    // With A, B and C stacked and B already freed, freeing C steps over B, lowers the count from 1
    // to 0 and makes A the top. Freed headers stay readable for this walk, since marking poisons
    // only the bytes after them.
    uint8_t* top = HeaderOf(ptr)->previousTop;
    while (top != nullptr && IsFreed(top))
    {
        top = HeaderOf(top)->previousTop;
        --m_FreedBelowTop;
    }
    uint8_t* freeStart = top != nullptr ? top + RoundedSize(SizeOf(top)) : m_Block;
    // Must run before m_FreeStart moves, as the old value marks the end of the range.
    PoisonMemoryRegion(freeStart, static_cast<size_t>(m_FreeStart - freeStart));
    m_Top = top;
    m_FreeStart = freeStart;
}

void StackAllocator::Deallocate(void* ptr)
{
    if (!TryDeallocate(ptr))
        ReportInvalidFree(m_Name, ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (!InBlock(ptr))
    {
        if (m_OverflowAllocator == nullptr || !m_OverflowAllocator->Contains(ptr))
        {
            ReportInvalidRealloc(m_Name, ptr);
            return nullptr;
        }
        const size_t oldSize = m_OverflowAllocator->GetPtrSize(ptr);
        void* resized = m_OverflowAllocator->Reallocate(ptr, size, OverflowAlignment(alignment));
        if (resized != nullptr)
        {
            m_OverflowBytes -= oldSize < m_OverflowBytes ? oldSize : m_OverflowBytes;
            m_OverflowBytes += m_OverflowAllocator->GetPtrSize(resized);
            if (m_OverflowBytes > m_PeakOverflowBytes)
                m_PeakOverflowBytes = m_OverflowBytes;
        }
        return resized;
    }
    if (!IsLiveCandidate(ptr))
    {
        ReportInvalidRealloc(m_Name, ptr);
        return nullptr;
    }

    alignment = alignment < 16 ? 16 : alignment;
    uint8_t* bytes = static_cast<uint8_t*>(ptr);
    const size_t oldSize = SizeOf(ptr);
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (static_cast<size_t>(alignment) - 1)) == 0;
    // The top may grow up to the block's end; any other allocation only shrink.
    const bool fits = bytes == m_Top ? RoundedSize(size) <= static_cast<size_t>(m_BlockEnd - bytes) : size <= oldSize;
    // The size limit also covers rounding that wraps: a size near SIZE_MAX rounds to 0 and would
    // seem to fit.
    if (fits && aligned && size <= kLargestSize)
    {
        if (size > oldSize)
            UnpoisonMemoryRegion(bytes + oldSize, size - oldSize);
        else
            PoisonMemoryRegion(bytes + size, oldSize - size);
        HeaderOf(ptr)->sizeWord = static_cast<int32_t>(size * 2);
        // Only the top borders the free area; moving its start for a lower allocation would hand
        // out memory still in use above.
        if (bytes == m_Top)
            m_FreeStart = bytes + RoundedSize(size);
        TakeHeadroom(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
        return ptr;
    }

    // The old allocation stays live until the copy is done, so a failure leaves it untouched.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    FreeInBlock(bytes);
    return fresh;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr != nullptr && ptr == m_Top)
        return true;
    if (m_Top != nullptr && InBlock(ptr))
        return true;
    return m_OverflowAllocator != nullptr && m_OverflowAllocator->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr)
{
    if (!InBlock(ptr) && m_OverflowAllocator != nullptr)
        return m_OverflowAllocator->GetPtrSize(ptr);
    return SizeOf(ptr);
}

bool StackAllocator::ReplaceBlock(size_t blockSize)
{
    // Taken before the old block is released, so a failure keeps the old one working. Callers make
    // sure m_Top is null, which is why it is not reset here.
    uint8_t* block = static_cast<uint8_t*>(LowLevelAllocator::Malloc(blockSize));
    if (block == nullptr)
        return false;
    UnpoisonMemoryRegion(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
    m_Block = block;
    m_BlockSize = blockSize;
    m_FreeStart = block;
    m_BlockEnd = BlockEnd(block, blockSize);
    m_ReservedBytes.Set(blockSize);
    PoisonMemoryRegion(m_Block, m_BlockSize);
    return true;
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_Top != nullptr || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;
    // A 65536-byte block with a 10000-byte peak needs 75536 and grows to 131072. On failure the
    // peak is kept, so a later call tries again.
    if (ReplaceBlock(GrownBlockSize(m_BlockSize + m_PeakOverflowBytes)))
        m_PeakOverflowBytes = 0;
}

bool StackAllocator::Resize(size_t blockSize)
{
    if (m_Top != nullptr)
    {
        char text[160];
        snprintf(text, sizeof(text), "The temporary allocator still holds allocations; its block stays at %zu bytes",
                 m_BlockSize);
        KOVEX_REPORT(text, kLogError, 0);
        return false;
    }
    return ReplaceBlock(blockSize);
}
