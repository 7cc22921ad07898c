/*
 * Prepares pixel data that GL cannot take as it is, either by decoding a compressed mip chain to
 * RGBA32 or by reordering the channels of uncompressed pixels. The uploader first asks whether a
 * format needs decoding, and otherwise compares the format with its upload format to see whether a
 * conversion is due. Both paths write tightly packed pixels into a vector of the caller, with
 * levels following one another in the order they came. The choice of target format depends on the
 * device's graphics caps, so sizing and converting must both go through the same mapping.
 */
#include "Runtime/GfxDevice/opengles/DecompressedLevelsGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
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
    // Raised to 1 so that a format reporting no minimum still gives a usable decode size.
    const int minimum = std::max(GetTextureFormatMinimumSize(format), 1);
    std::vector<uint8_t> decoded, scratch;
    size_t offset = 0;
    for (int level = 0; level < std::max(levels, 1); ++level)
    {
        // An 8 by 2 image has the levels 8x2, 4x1, 2x1 and 1x1.
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const int64_t bytes = CalculateImageSize(w, h, format);
        // Testing offset against size first keeps the subtraction from wrapping below zero.
        if (bytes <= 0 || offset > size || static_cast<uint64_t>(bytes) > size - offset)
            return false;
        // Small levels still decode whole blocks; only their corner is kept.
        const int decodedW = std::max(w, minimum), decodedH = std::max(h, minimum);
        // With a minimum of 4, a 2x2 level decodes into 4x4 pixels, 64 bytes in rows of 16. The
        // loop below keeps the first 8 bytes of the first two rows, so the level adds 16 bytes.
        scratch.assign(static_cast<size_t>(decodedW) * decodedH * 4, 0);
        if (!DecompressNativeTextureFormat(format, w, h, data + offset, bytes, decodedW, decodedH, scratch.data()))
            return false;
        for (int y = 0; y < h; ++y)
        {
            const uint8_t* rowStart = scratch.data() + static_cast<size_t>(y) * decodedW * 4;
            decoded.insert(decoded.end(), rowStart, rowStart + static_cast<size_t>(w) * 4);
        }
        // Advances by the compressed size of the level, not by the decoded size.
        offset += static_cast<size_t>(bytes);
    }
    // Swapped in after the last level has succeeded, which is what leaves the caller's vector
    // alone on failure.
    out.swap(decoded);
    return true;
}

// Applying the mapping to its own result changes nothing, and the upload methods depend on that:
// they convert, call themselves with the new format and must not convert again.
int UploadFormatGLES(int format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (format)
    {
    case kTexFormatAlpha8:
        // Desktop GL without swizzles has no alpha-only format to sample.
        return caps.gles.bgraSupport != 2 && !caps.gles.isES ? kTexFormatRGBA32 : format;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    case kTexFormatARGBFloat:
    case kTexFormatBGRA32:
        return caps.supportsTextureFormat[format] ? format : kTexFormatRGBA32;
    default:
        return format;
    }
}

namespace
{
// The default of 4 bytes fits the 32-bit formats; it is not a true size for other formats, so this
// serves only formats that ConvertUploadPixelsGLES handles.
size_t PixelBytesOf(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatARGBFloat:
        return 16;
    default:
        return 4;
    }
}

uint8_t ByteOfUnitFloat(float value)
{
    // Written as a negated comparison so that NaN gives 0 along with zero and negative values.
    // Otherwise the value is rounded: 0.5 becomes 128.
    if (!(value > 0.0f))
        return 0;
    return value >= 1.0f ? 255 : uint8_t(unsigned(value * 255.0f + 0.5f));
}
} // namespace

// The output must not be the vector that data points into, since resizing it can free the source.
// Ten bytes of BGR24 give 3 pixels and 9 bytes out.
void ConvertUploadPixelsGLES(int format, const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    const size_t from = PixelBytesOf(format);
    const size_t to = PixelBytesOf(UploadFormatGLES(format));
    const size_t count = size / from;
    out.resize(count * to);
    uint8_t* target = out.data();
    for (size_t i = 0; i < count; ++i, data += from, target += to)
    {
        switch (format)
        {
        case kTexFormatARGB32:
            target[0] = data[1], target[1] = data[2], target[2] = data[3], target[3] = data[0];
            break;
        case kTexFormatBGRA32:
            target[0] = data[2], target[1] = data[1], target[2] = data[0], target[3] = data[3];
            break;
        case kTexFormatBGR24:
            target[0] = data[2], target[1] = data[1], target[2] = data[0];
            break;
        case kTexFormatAlpha8:
            target[0] = target[1] = target[2] = 0, target[3] = data[0];
            break;
        case kTexFormatARGBFloat:
        {
            // Copied out rather than read through a float pointer, as the bytes may not be
            // aligned. The 16 bytes shrink to 4, and values outside 0 to 1 are clamped.
            float argb[4];
            std::memcpy(argb, data, sizeof(argb));
            target[0] = ByteOfUnitFloat(argb[1]), target[1] = ByteOfUnitFloat(argb[2]);
            target[2] = ByteOfUnitFloat(argb[3]), target[3] = ByteOfUnitFloat(argb[0]);
            break;
        }
        // ARGB4444 is the one converted format without a case of its own.
        default:
        {
            // A 16-bit word a:r:g:b (high to low nibble) becomes r:g:b:a.
            uint16_t v;
            std::memcpy(&v, data, 2);
            // For example 0xA123 becomes 0x123A: the shift left moves r, g and b up, and the old
            // top nibble a fills the low one.
            v = uint16_t(((v << 4) & 0xFFF0) | (v >> 12));
            std::memcpy(target, &v, 2);
            break;
        }
        }
    }
}
