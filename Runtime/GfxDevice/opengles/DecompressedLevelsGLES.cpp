#include "Runtime/GfxDevice/opengles/DecompressedLevelsGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

bool NeedsSoftwareDecodeGLES(int format)
{
    return IsCompressedFormatUnsupported(format) && HasSoftwareDecoder(format);
}

bool DecompressLevelsGLES(int format, int width, int height, int levels, const uint8_t* data, size_t size,
                          std::vector<uint8_t>& out)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return false;
    const int minimum = std::max(GetTextureFormatMinimumSize(format), 1);
    std::vector<uint8_t> decoded, scratch;
    size_t offset = 0;
    for (int level = 0; level < std::max(levels, 1); ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const int64_t bytes = CalculateImageSize(w, h, format);
        if (bytes <= 0 || offset > size || static_cast<uint64_t>(bytes) > size - offset)
            return false;
        // Small levels still decode whole blocks; only their corner is kept.
        const int decodedW = std::max(w, minimum), decodedH = std::max(h, minimum);
        scratch.assign(static_cast<size_t>(decodedW) * decodedH * 4, 0);
        if (!DecompressNativeTextureFormat(format, w, h, data + offset, bytes, decodedW, decodedH, scratch.data()))
            return false;
        for (int y = 0; y < h; ++y)
        {
            const uint8_t* rowStart = scratch.data() + static_cast<size_t>(y) * decodedW * 4;
            decoded.insert(decoded.end(), rowStart, rowStart + static_cast<size_t>(w) * 4);
        }
        offset += static_cast<size_t>(bytes);
    }
    out.swap(decoded);
    return true;
}

int UploadFormatGLES(int format)
{
    switch (format)
    {
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    default:
        return format;
    }
}

void ConvertUploadPixelsGLES(int format, const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    const size_t pixel = format == kTexFormatARGB4444 ? 2 : format == kTexFormatBGR24 ? 3 : 4;
    const size_t count = size / pixel;
    out.resize(count * pixel);
    uint8_t* to = out.data();
    for (size_t i = 0; i < count; ++i, data += pixel, to += pixel)
    {
        if (format == kTexFormatARGB32)
        {
            to[0] = data[1], to[1] = data[2], to[2] = data[3], to[3] = data[0];
        }
        else if (format == kTexFormatBGR24)
        {
            to[0] = data[2], to[1] = data[1], to[2] = data[0];
        }
        else
        {
            // A 16-bit word a:r:g:b (high to low nibble) becomes r:g:b:a.
            uint16_t v;
            std::memcpy(&v, data, 2);
            v = uint16_t(((v << 4) & 0xFFF0) | (v >> 12));
            std::memcpy(to, &v, 2);
        }
    }
}
