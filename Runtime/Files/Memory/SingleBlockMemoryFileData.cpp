/*
 * Serves a file from one contiguous block with a size and a capacity, where m_OwnsBytes decides
 * whether the block may be reallocated and freed. Write and SetSize enlarge it through Reserve and
 * zero gaps through GrowSize. Both helpers expect the mutex to be held, except in the constructor,
 * where the object is not yet shared.
 */
#include "Runtime/Files/Memory/SingleBlockMemoryFileData.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <algorithm>
#include <cstring>

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabel label, void* bytes, uint64_t size, bool takeOwnership)
    : MemoryFileData(label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_OwnsBytes(true)
{
    if (bytes != nullptr && size != 0)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Size = size;
        m_Capacity = size;
        m_OwnsBytes = takeOwnership;
    }
    else if (size != 0 && Reserve(size))
    {
        memset(m_Bytes, 0, size);
        m_Size = size;
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_OwnsBytes)
        KOVEX_FREE(GetMemLabel(), m_Bytes);
}

// Members change only once the new block exists, so a failure leaves the file as it was. After
// growing, the block is owned even if it was borrowed before.
bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    void* grown;
    if (m_OwnsBytes)
    {
        grown = KOVEX_REALLOC(GetMemLabel(), m_Bytes, capacity);
    }
    else
    {
        // Borrowed bytes are copied, never reallocated or freed.
        grown = KOVEX_MALLOC(GetMemLabel(), capacity);
        if (grown != nullptr && m_Size != 0)
            memcpy(grown, m_Bytes, m_Size);
    }
    if (grown == nullptr)
        return false;
    m_Bytes = static_cast<uint8_t*>(grown);
    m_Capacity = capacity;
    m_OwnsBytes = true;
    return true;
}

// The capacity must already cover the size, as nothing is allocated here.
void SingleBlockMemoryFileData::GrowSize(uint64_t size)
{
    if (size > m_Size)
        memset(m_Bytes + m_Size, 0, size - m_Size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    if (count != 0)
        memcpy(destination, m_Bytes + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0 || !IsWithinMemoryFileBound(position, size))
        return 0;
    uint64_t end = position + size;
    // A borrowed buffer of 100 bytes takes 10 of 20 bytes written at position 90, and none at 100.
    // An owned block of 100 grows to 200 for an end of 130, and to 500 for an end of 500.
    if (!m_OwnsBytes)
    {
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
        end = position + size;
    }
    else if (end > m_Capacity && !Reserve(std::max(m_Capacity * 2, end)))
    {
        return 0;
    }
    if (position > m_Size)
        GrowSize(position);
    memcpy(m_Bytes + position, source, size);
    m_Size = std::max(m_Size, end);
    return size;
}

bool SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > kMaxMemoryFileSize || (size > m_Capacity && !Reserve(size)))
        return false;
    // Shrinking keeps the block and its old bytes; GrowSize zeroes them if the file grows again.
    if (size > m_Size)
        GrowSize(size);
    else
        m_Size = size;
    return true;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool SingleBlockMemoryFileData::LockData(void** bytes)
{
    // Held past the return, because a Reserve on another thread could move the block.
    m_Mutex.Lock();
    *bytes = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void* /*bytes*/)
{
    m_Mutex.Unlock();
}
