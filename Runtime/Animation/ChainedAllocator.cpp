/*
 * Hands out memory by moving a cursor through the current block, and links in a further block when
 * a request does not fit. The first block is made by the first Allocate unless a Reserve came
 * earlier. Space left over in a block that is no longer current is not used again.
 */
#include "Runtime/Animation/ChainedAllocator.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace kinetra::memory
{
ChainedAllocator::BlockHeader* ChainedAllocator::NewBlock(size_t capacity)
{
    // Sizes from data: a sum that wraps is a request nobody can meet.
    const size_t total = capacity + sizeof(BlockHeader) + 15;
    if (total < capacity)
        return nullptr;
    void* memory =
        MallocWithLabel(total, 16, MemLabel::Animation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    BlockHeader* block = static_cast<BlockHeader*>(memory);
    // The 15 extra bytes pay for this rounding: a block at 0x1000 with a 24-byte header has its
    // data at 0x1020, and the whole capacity still fits behind it.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block + 1) + 15) & ~uintptr_t(15);
    block->next = nullptr;
    block->dataStart = reinterpret_cast<uint8_t*>(start);
    block->capacity = capacity;
    return block;
}

// The masks need align to be a power of two: a cursor at 0x1005 with align 8 gives 0x1008.
void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (m_First == nullptr)
    {
        BlockHeader* block = NewBlock(m_BlockSize);
        if (block == nullptr)
            return nullptr;
        m_First = m_Current = block;
        m_Cursor = block->dataStart;
    }
    // The size with the worst padding, so that a new block of this capacity holds the request
    // wherever its data starts.
    const size_t need = size + align - 1;
    if (need < size)
        return nullptr;
    // Whether the request fits once the cursor is aligned: a reservation of
    // exactly what follows then holds all of it.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_Cursor) + align - 1) & ~uintptr_t(align - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->dataStart) + m_Current->capacity;
    if (aligned > end || size > end - aligned)
    {
        BlockHeader* block = NewBlock(need > m_BlockSize ? need : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        block->next = m_Current->next;
        m_Current->next = block;
        m_Current = block;
        m_Cursor = block->dataStart;
    }
    // Aligned afresh, because the cursor may have moved to a new block.
    const uintptr_t result = (reinterpret_cast<uintptr_t>(m_Cursor) + align - 1) & ~uintptr_t(align - 1);
    m_Cursor = reinterpret_cast<uint8_t*>(result + size);
    return reinterpret_cast<void*>(result);
}

void ChainedAllocator::Reserve(size_t n)
{
    if (n == 0)
        return;
    BlockHeader* block = NewBlock(n);
    // The failure is not reported; the next Allocate goes on with the chain as it was.
    if (block == nullptr)
        return;
    if (m_First == nullptr)
        m_First = block;
    else
    {
        block->next = m_Current->next;
        m_Current->next = block;
    }
    m_Current = block;
    m_Cursor = block->dataStart;
}

void ChainedAllocator::Release()
{
    for (BlockHeader* block = m_First; block != nullptr;)
    {
        BlockHeader* next = block->next;
        FreeWithLabel(block, MemLabel::Animation);
        block = next;
    }
    // Back to the initial state, so the allocator can be filled again.
    m_First = m_Current = nullptr;
    m_Cursor = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const BlockHeader* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}
}
