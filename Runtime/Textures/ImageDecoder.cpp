// The decoders' shared source handling.
#include "Runtime/Textures/ImageDecoder.h"

#include <algorithm>
#include <cstring>

// Feeds a decoder through a read callback, and serves memory through the same route with the
// decoder itself as user data. Setting a source reads the header at once, so the size or the error
// is known on return. A failure resets the size to 0.
void ImageDecoder::SetReadCallback(void* userData, ImageDecoderReadFunction read)
{
    m_ReadUserData = userData;
    m_Read = read;
    ReadHeader();
}

void ImageDecoder::SetSourceMemory(const void* data, size_t size)
{
    if (data == nullptr)
    {
        Fail();
        return;
    }
    // Must be set before SetReadCallback, whose header read already draws on these fields.
    m_MemoryNext = static_cast<const uint8_t*>(data);
    m_MemoryLeft = size;
    m_SourceSize = size;
    struct Reader
    {
        static size_t Read(void* self, void* destination, size_t count)
        {
            ImageDecoder* decoder = static_cast<ImageDecoder*>(self);
            return decoder->ReadMemory(destination, count);
        }
    };
    SetReadCallback(this, &Reader::Read);
}

size_t ImageDecoder::ReadMemory(void* destination, size_t count)
{
    const size_t n = std::min(count, m_MemoryLeft);
    std::memcpy(destination, m_MemoryNext, n);
    m_MemoryNext += n;
    m_MemoryLeft -= n;
    return n;
}

void ImageDecoder::Fail()
{
    m_Error = true;
    m_Width = 0;
    m_Height = 0;
}
