/*
 * Holds a private copy of a request body and hands it out piecewise from a moving position, so the
 * caller's bytes may go once the constructor returns. An empty or unallocatable body leaves no
 * data, which Read reports differently from reaching the end.
 */
#include "Runtime/Networking/WebRequest/UploadHandler.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <algorithm>
#include <cstring>

void UploadHandler::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder.
    if (m_References.fetch_sub(1) == 1)
        KOVEX_DELETE(this, MemLabel::WebRequest);
}

UploadHandlerRaw::UploadHandlerRaw(const void* data, uint64_t length)
{
    if (data == nullptr || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(KOVEX_MALLOC_NULL(MemLabel::WebRequest, length));
    if (m_Data == nullptr)
        return; // a body that cannot be held reads as none
    std::memcpy(m_Data, data, length);
    m_Length = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        KOVEX_FREE(MemLabel::WebRequest, m_Data);
}

uint64_t UploadHandlerRaw::Read(void* destination, size_t elementSize, size_t count)
{
    if (m_Data == nullptr || m_Length == 0)
        return kReadFailed;
    if (m_Position >= m_Length)
        return 0;
    const uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
    // With 10 bytes held and the position at 8, a request for 4 copies 2.
    const uint64_t copied = std::min(wanted, m_Length - m_Position);
    std::memcpy(destination, m_Data + m_Position, copied);
    m_Position += copied;
    return copied;
}

float UploadHandlerRaw::GetProgress() const
{
    return m_Length == 0 ? 1.0f : static_cast<float>(m_Position) / static_cast<float>(m_Length);
}
