/*
 * Serves memory as cache blocks: locking hands out pointers straight into the storage, and the
 * writer grows its array when a block beyond the end is locked. For the two readers, a lock past
 * the end succeeds with a null range, so the range, not the result, marks the end.
 */
#include "Runtime/Serialize/MemoryCacheReader.h"

#include <cstring>

bool MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    // The first test keeps the subtraction from wrapping, and subtracting avoids the overflow that
    // position + size could have.
    if (position > m_Data.size() || size > m_Data.size() - position)
        return false;
    if (size != 0)
        std::memcpy(destination, m_Data.data() + position, size);
    return true;
}

bool MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t start = block * kMemoryCacheBlockSize;
    if (start >= m_Data.size())
    {
        *begin = *end = nullptr;
        return true;
    }
    // The last block may be short: with 300 bytes, block 1 starts at 256 and ends 44 bytes on.
    const size_t left = m_Data.size() - start;
    *begin = const_cast<uint8_t*>(m_Data.data()) + start;
    *end = *begin + (left < kMemoryCacheBlockSize ? left : kMemoryCacheBlockSize);
    ++m_LockCount;
    return true;
}

void MemoryCacheReader::UnlockCacheBlock(size_t block)
{
    // A lock past the end was not counted, so its unlock must not be either.
    if (block * kMemoryCacheBlockSize < m_Data.size())
        --m_LockCount;
}

bool MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t needed = kMemoryCacheBlockSize * (block + 1);
    if (m_Data.size() < needed)
    {
        if (m_Data.capacity() < needed)
        {
            // Doubling spares sequential writes a reallocation per block; from capacity 256,
            // locking block 2 needs 768, which wins over the doubled 512.
            const size_t doubled = m_Data.capacity() * 2;
            if (!m_Data.reserve(doubled > needed ? doubled : needed))
                return false;
        }
        m_Data.resize_uninitialized(needed);
    }
    *begin = m_Data.data() + kMemoryCacheBlockSize * block;
    *end = *begin + kMemoryCacheBlockSize;
    ++m_LockCount;
    return true;
}

void MemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    if (!m_Data.resize_uninitialized(size))
        return false;
    // Resizing alone can leave spare capacity, so owned storage is swapped for a copy of exact
    // capacity.
    if (m_Data.owns_data() && m_Data.capacity() != size)
    {
        dynamic_array<uint8_t> exact(m_Data.get_memory_label());
        if (!exact.reserve(size))
            return false;
        exact.resize_uninitialized(size);
        if (size != 0)
            std::memcpy(exact.data(), m_Data.data(), size);
        m_Data.swap(exact);
    }
    return true;
}

bool MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t start = block * m_BlockSize;
    if (start >= m_Length)
    {
        *begin = *end = nullptr;
        return true;
    }
    const size_t left = m_Length - start;
    *begin = m_Blocks[block];
    *end = *begin + (left < m_BlockSize ? left : m_BlockSize);
    return true;
}

bool MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    if (position > m_Length || size > m_Length - position)
        return false;
    return ReadCacheBlocks(*this, destination, position, size);
}
