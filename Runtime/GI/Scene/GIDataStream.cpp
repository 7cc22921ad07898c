/*
 * Serves reads and seeks from a memory block, clamping both to its end and recording overruns in a
 * flag that is never set back.
 */
#include "Runtime/GI/Scene/GIDataStream.h"

#include <algorithm>
#include <cstring>

size_t MemoryGIDataStream::Read(void* destination, size_t length)
{
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes and
    // position 8, a read of 4 delivers 2 and sets the error state.
    const size_t count = std::min(length, m_Size - m_Position);
    if (count > 0)
        std::memcpy(destination, m_Data + m_Position, count);
    m_Position += count;
    if (count < length)
        m_Ok = false;
    return count;
}

bool MemoryGIDataStream::SetPosition(uint64_t position)
{
    if (position > m_Size)
    {
        m_Position = m_Size;
        m_Ok = false;
        return false;
    }
    m_Position = static_cast<size_t>(position);
    return true;
}
