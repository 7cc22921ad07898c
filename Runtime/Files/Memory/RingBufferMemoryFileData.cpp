/*
 * Appends written bytes to a queue of equal blocks, lets the reader copy them out and recycles the
 * front blocks once they are discarded. The stored range runs from m_Dropped to m_Dropped +
 * m_Held, and m_Dropped moves by whole blocks, so the first block always starts there. Write gets
 * room from WritePointer, fills it without the lock and then raises m_Held. Discard moves blocks
 * to m_FreeBlocks and signals the semaphore on which WritePointer may wait.
 */
#include "Runtime/Files/Memory/RingBufferMemoryFileData.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <algorithm>
#include <cstring>

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize != 0 ? blockSize : 1), m_Dropped(0), m_Blocks(label),
      m_FreeBlocks(label), m_Held(0), m_NonBlocking(true), m_Closing(false)
{
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        // From here on SetBlocking(true) can no longer turn waiting back on.
        m_Closing = true;
        m_NonBlocking = true;
    }
    m_Semaphore.Signal();
    for (uint8_t* block : m_Blocks)
        KOVEX_FREE(GetMemLabel(), block);
    for (uint8_t* block : m_FreeBlocks)
        KOVEX_FREE(GetMemLabel(), block);
}

bool RingBufferMemoryFileData::LockData(void** bytes)
{
    *bytes = nullptr;
    return false;
}

void RingBufferMemoryFileData::UnlockData(void* /*bytes*/) {}

bool RingBufferMemoryFileData::SetSize(uint64_t /*size*/)
{
    // A stream's size is what has been written; nothing to change.
    return true;
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Dropped + m_Held;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint8_t* from;
        uint64_t piece;
        {
            Mutex::AutoLock lock(m_Mutex);
            if (position + copied < m_Dropped)
                break;
            // With blocks of 4 and m_Dropped at 8, position 13 is relative 5: block 1, offset 1.
            const uint64_t relative = position + copied - m_Dropped;
            const uint64_t index = relative / m_BlockSize;
            if (index >= m_Blocks.size() || relative >= m_Held)
                break;
            const uint64_t offset = relative % m_BlockSize;
            piece = std::min({size - copied, m_Held - relative, m_BlockSize - offset});
            from = m_Blocks[index] + offset;
        }
        // The consumer is the only one that releases blocks, and the producer
        // writes only past `held`, so these bytes stay put without the lock.
        memcpy(out + copied, from, piece);
        copied += piece;
    }
    return copied;
}

uint8_t* RingBufferMemoryFileData::WritePointer(uint64_t position, uint64_t& size)
{
    Mutex::AutoLock lock(m_Mutex);
    // With blocks of 4, the producer waits once more than 28 bytes are held. The lock is given up
    // for the wait because Discard needs it to free blocks, and is retaken so that AutoLock has a
    // held mutex to release.
    if (!m_NonBlocking && m_Held > kBlocksAheadBeforeWaiting * m_BlockSize)
    {
        m_Mutex.Unlock();
        m_Semaphore.WaitForSignal();
        m_Mutex.Lock();
    }
    // Waiting does not move the end, as Discard takes from m_Held exactly what it adds to
    // m_Dropped.
    if (position != m_Dropped + m_Held)
        return nullptr;

    const uint64_t relative = position - m_Dropped;
    const uint64_t index = relative / m_BlockSize;
    const uint64_t offset = relative % m_BlockSize;
    size = std::min(size, m_BlockSize - offset);
    // An existing slot is the tail block with room left; otherwise the end lies on a block
    // boundary and a new block is appended.
    if (index < m_Blocks.size())
        return m_Blocks[index] + offset;

    uint8_t* block;
    if (!m_FreeBlocks.empty())
    {
        block = m_FreeBlocks.back();
        m_FreeBlocks.pop_back();
    }
    else
    {
        block = static_cast<uint8_t*>(KOVEX_MALLOC(GetMemLabel(), m_BlockSize));
        if (block == nullptr)
            return nullptr;
    }
    const size_t countBefore = m_Blocks.size();
    m_Blocks.push_back(block);
    // An unchanged size means the list could not grow, so the block is offered to the free list
    // instead.
    if (m_Blocks.size() == countBefore)
    {
        m_FreeBlocks.push_back(block);
        return nullptr;
    }
    return block + offset;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t stored = 0;
    while (stored < size)
    {
        uint64_t piece = size - stored;
        uint8_t* to = WritePointer(position + stored, piece);
        if (to == nullptr)
            break;
        memcpy(to, in + stored, piece);
        Mutex::AutoLock lock(m_Mutex);
        // Raised only after the copy, since Read takes everything below m_Held as finished.
        m_Held += piece;
        stored += piece;
    }
    return stored;
}

// The comparison is strict: with two full blocks of 4, Discard(8) releases the block ending at 4
// but keeps the one ending at 8.
void RingBufferMemoryFileData::Discard(uint64_t position)
{
    bool released = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Only whole blocks the producer has finished with.
        while (m_Dropped + m_BlockSize < position && !m_Blocks.empty() && m_Held >= m_BlockSize)
        {
            m_FreeBlocks.push_back(m_Blocks.front());
            m_Blocks.erase(m_Blocks.begin());
            m_Dropped += m_BlockSize;
            m_Held -= m_BlockSize;
            released = true;
        }
        if (!released || m_NonBlocking)
            return;
    }
    m_Semaphore.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (blocking)
    {
        // Drop pending signals without destroying the semaphore: a producer
        // may be waiting on it right now.
        while (m_Semaphore.WaitForSignal(0))
        {
        }
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Closing)
            m_NonBlocking = false;
        return;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        m_NonBlocking = true;
    }
    // The signal wakes a producer already waiting; later writes skip the wait because of the flag.
    m_Semaphore.Signal();
}
