#include "Runtime/Networking/WebRequest/DownloadHandler.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <algorithm>
#include <cstring>

void DownloadHandler::Release()
{
    if (m_References.fetch_sub(1) == 1)
        KOVEX_DELETE(this, MemLabel::WebRequest);
}

size_t DownloadHandlerBuffer::OnReceiveData(const void* bytes, size_t length)
{
    const size_t size = m_Buffer.size();
    if (length > kMaximumBytes - size)
        return 0;
    if (size + length > m_Buffer.capacity() && !m_Buffer.reserve(GrownCapacity(size + length)))
        return 0;
    m_Buffer.resize_uninitialized(size + length);
    std::memcpy(m_Buffer.data() + size, bytes, length);
    AddBytesReceived(length);
    return length;
}

size_t DownloadHandlerBuffer::GrownCapacity(size_t needed) const
{
    // A server that has filled the first reservation has shown it sends: the
    // body it announces is then held in one block instead of being copied
    // through every doubling on the way.
    if (m_AnnouncedLength >= needed && m_AnnouncedLength <= kMaximumBytes)
        return static_cast<size_t>(m_AnnouncedLength);
    return std::min(std::max(needed, m_Buffer.capacity() * 2), kMaximumBytes);
}

void DownloadHandlerBuffer::OnReceiveContentLength(uint64_t length)
{
    m_AnnouncedLength = length;
    m_Buffer.reserve(static_cast<size_t>(std::min<uint64_t>(length, kMaximumReserve)));
}

uint64_t DownloadHandlerBuffer::GetExpectedLength() const
{
    return std::max<uint64_t>(m_AnnouncedLength, m_Buffer.capacity());
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsComplete())
        return 1.0f;
    const uint64_t expected = GetExpectedLength();
    if (expected == 0)
        return 0.5f;
    return static_cast<float>(m_Buffer.size()) / static_cast<float>(expected);
}
