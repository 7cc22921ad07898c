/*
 * Stores a file as a list of pointers to equal blocks, finding the slot of a position by division
 * and the byte within it by remainder. Write extends the list first and allocates a block only
 * when bytes reach it, so a gap costs null slots and no blocks. The public operations take the
 * recursive mutex, while ResizeBlockList and AllocateBlock rely on their caller holding it.
 */
#include "Runtime/Files/Memory/MultiBlocksMemoryFileData.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint64_t kReservedBlockSlots = 64;
}

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize != 0 ? blockSize : 1), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(kReservedBlockSlots);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        KOVEX_FREE(GetMemLabel(), block);
}

uint8_t* MultiBlocksMemoryFileData::AllocateBlock()
{
    // Zeroed: the bytes of a block not yet written must read as zeros, like
    // those of a block never allocated.
    void* block = KOVEX_MALLOC(GetMemLabel(), m_BlockSize);
    if (block != nullptr)
        memset(block, 0, m_BlockSize);
    return static_cast<uint8_t*>(block);
}

// Slots past count are freed before the list shrinks. New slots are set to null because
// resize_uninitialized leaves them unset, and readers and writers test for null.
bool MultiBlocksMemoryFileData::ResizeBlockList(uint64_t count)
{
    for (uint64_t i = count; i < m_Blocks.size(); ++i)
        KOVEX_FREE(GetMemLabel(), m_Blocks[i]);
    if (count > m_Blocks.capacity() && !m_Blocks.reserve(std::max<uint64_t>(m_Blocks.capacity() * 2, count)))
        return false;
    const uint64_t oldCount = m_Blocks.size();
    m_Blocks.resize_uninitialized(count);
    for (uint64_t i = oldCount; i < count; ++i)
        m_Blocks[i] = nullptr;
    return true;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    size = std::min(size, m_Size - position);

    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint64_t at = position + copied;
        const uint64_t index = at / m_BlockSize;
        if (index >= m_Blocks.size())
            break;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, size - copied);
        if (m_Blocks[index] != nullptr)
            memcpy(out + copied, m_Blocks[index] + offset, piece);
        else
            memset(out + copied, 0, piece);
        copied += piece;
    }
    return copied;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!IsWithinMemoryFileBound(position, size))
        return 0;
    const uint64_t end = position + size;
    // With blocks of 4, writing 6 bytes at position 3 ends at 9 and asks for 9 / 4 + 1 = 3 slots;
    // the loop then copies pieces of 1, 4 and 1 bytes.
    const uint64_t slots = end / m_BlockSize + 1;
    if (slots > m_Blocks.size() && !ResizeBlockList(slots))
        return 0;

    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        const uint64_t at = position + written;
        const uint64_t index = at / m_BlockSize;
        // A failed allocation ends the write early, and the bytes stored so far are still counted.
        if (m_Blocks[index] == nullptr && (m_Blocks[index] = AllocateBlock()) == nullptr)
            break;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min(m_BlockSize - offset, size - written);
        memcpy(m_Blocks[index] + offset, in + written, piece);
        written += piece;
    }
    m_Size = std::max(m_Size, position + written);
    return written;
}

bool MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > kMaxMemoryFileSize)
        return false;
    // Rounds up: with blocks of 4, size 8 keeps 2 slots and size 9 keeps 3.
    const uint64_t slots = size / m_BlockSize + (size % m_BlockSize != 0 ? 1 : 0);
    if (!ResizeBlockList(slots))
        return false;
    if (size < m_Size && slots > 0)
    {
        // With blocks of 4, shrinking to 6 keeps 2 slots and gives kept = 6 - 4 = 2, so bytes 2
        // and 3 of the last block are cleared.
        const uint64_t kept = size - (slots - 1) * m_BlockSize;
        if (uint8_t* last = m_Blocks[slots - 1])
            memset(last + kept, 0, m_BlockSize - kept);
    }
    m_Size = size;
    return true;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool MultiBlocksMemoryFileData::LockData(void** bytes)
{
    // Locked by hand because the mutex must stay held after the return, even for an empty file.
    // Read below locks it again, which works only because it is recursive.
    m_Mutex.Lock();
    *bytes = nullptr;
    if (m_Size == 0)
        return true;
    // One block already is contiguous; otherwise (or when the first block
    // was never written) the caller gets a copy.
    if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
    {
        *bytes = m_Blocks[0];
        return true;
    }
    void* copy = KOVEX_MALLOC(GetMemLabel(), m_Size);
    if (copy != nullptr)
        Read(0, m_Size, copy);
    *bytes = copy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* bytes)
{
    // Anything but the first block is the copy made by LockData.
    if (bytes != nullptr && (m_Blocks.empty() || bytes != m_Blocks[0]))
        KOVEX_FREE(GetMemLabel(), bytes);
    m_Mutex.Unlock();
}
