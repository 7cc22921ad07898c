// Pixel reads and writes per format, rectangle reads and writes with their
// argument checks and messages, wrap and clamp addressing, bilinear samples
// and reads of compressed levels through the software decoder.
#include "Runtime/Textures/TexturePixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/HalfConverter.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"

namespace
{
const char kUnsupportedRead[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char kUnsupportedWrite[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Puts the value together from bytes, low byte first, so neither the host's byte order nor the
// address's alignment matters: the bytes 34 12 (hex) give 0x1234.
inline uint16_t Load16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline void Store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
// The index counts floats, not bytes. Copying with memcpy allows a pixel address that is not
// aligned for float.
inline float LoadFloat(const uint8_t* p, int i)
{
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
}
inline void StoreFloat(uint8_t* p, int i, float f)
{
    std::memcpy(p + 4 * i, &f, 4);
}

// Exact binary16 to float.
float ExactHalfToFloat(uint16_t h)
{
    const uint32_t m = h & 0x7FFF;
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t bits;
    // The magnitude is handled by its exponent field. Normal values get 112 added to the exponent,
    // the difference of the biases 127 and 15: 0x3C00 becomes 0x3F800000, which is 1.0. Exponent
    // 31 becomes 255, so infinities and NaNs stay what they are.
    if (m == 0)
        bits = 0;
    else if ((m >> 10) == 31)
        bits = (m << 13) + 0x70000000u;
    else if ((m >> 10) != 0)
        bits = (m << 13) + 0x38000000u;
    else
    {
        float f;
        // A subnormal half has no implicit leading one. These bits make the float 2^-14 * (1 + m /
        // 1024), and taking 2^-14 away leaves m * 2^-24 exactly, so m = 1 gives 2^-24.
        const uint32_t b = (m << 13) + 0x38800000u;
        std::memcpy(&f, &b, 4);
        f -= 6.10351562e-05f; // 2^-14
        std::memcpy(&bits, &f, 4);
    }
    // The sign comes back last because the steps above work on the magnitude alone; 0x8000 thus
    // becomes negative zero.
    bits |= sign;
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}
inline float HalfAt(const uint8_t* p, int i)
{
    return ExactHalfToFloat(Load16(p + 2 * i));
}
inline void StoreHalf(uint8_t* p, int i, float f)
{
    Store16(p + 2 * i, HalfConverter::FloatToHalf(f));
}

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
inline uint8_t To8(float v)
{
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(c * 255.0f + 0.5f);
}
// The same rounding for narrower channels, with the largest channel value as the scale: 0.5 with
// 31 gives 16.
inline unsigned ToBits(float v, float maxValue)
{
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return unsigned(c * maxValue + 0.5f);
}

int PixelBytes(TextureFormat f)
{
    return GetBytesFromTextureFormat(f);
}

// Maps a coordinate into 0..size - 1, either by holding it at the edge or by repeating the image.
// A size of zero or less gives 0 in both modes.
int WrapOrClamp(int v, int size, bool clamp)
{
    if (clamp)
        return size < 1 ? 0 : (v < 0 ? 0 : (v >= size ? size - 1 : v));
    if (size <= 0)
        return 0;
    // In 64 bits: a coordinate far below zero must not overflow on the way.
    int64_t wrapped = v;
    // The remainder of a negative number is negative in C++, so enough whole sizes are added
    // first. For -5 and size 4 that is (1 + 1) * 4 = 8, giving 3, and 3 % 4 is 3.
    if (wrapped < 0)
        wrapped += (1 - wrapped / size) * int64_t(size);
    return int(wrapped % size);
}

// Decides which uncompressed formats a rectangle read accepts. The list is shorter than what
// PixelToColor decodes: kTexFormatRFloat, for example, can be read by GetImagePixel but not by
// GetImagePixels.
bool IsUncompressedReadable(TextureFormat f)
{
    switch (f)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

// Logs the reason for a refusal itself, so callers only pass the false on.
bool CheckRectangle(int width, int height, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The buffer doubles as the failure flag. Each failing test overwrites the text, so only the
    // last one is reported: with x below zero and the top edge too high, the message is about the
    // top edge.
    char message[255];
    message[0] = 0;
    // Summed in 64 bits, so a huge x plus w cannot wrap round and pass as a small number.
    const int64_t right = int64_t(x) + w, top = int64_t(y) + h;
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (right > width || right < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    if (top > height || top < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    if (message[0] != 0)
    {
        ErrorString(message);
        return false;
    }
    return true;
}

int RegionBlockSize(TextureFormat format)
{
    // ASTC blocks are n x n pixels although the format's alignment is 1.
    return IsASTCTextureFormat(format) ? GetASTCBlockSize(format) : GetTextureFormatBlockSize(format);
}

int64_t LevelBytes(int width, int height, TextureFormat format)
{
    return CalculateImageSize(width, height, format);
}

// Decodes the area into a temporary buffer of four bytes per pixel and hands each wanted pixel to
// write, filling out row by row. It owns that buffer and frees it under the label it was allocated
// with. On a failed decode out is left untouched. The rectangle must already have been checked.
template <class Out, class Write>
bool ReadCompressedRect(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                        Out* out, Write write)
{
    DecompressedRegion region =
        DecompressImageRegion(data, LevelBytes(width, height, format), width, height, format, x, y, w, h);
    if (region.buffer == nullptr)
        return false;
    // The buffer starts at a block boundary, not at x. With 4-pixel blocks and x = 6 it starts at
    // 4, so the wanted pixel is at column 2. For PVRTC it holds the whole level, and x applies as
    // it is.
    const int ox = IsPVRTCTextureFormat(format) ? x : x % region.blockSize;
    const int oy = IsPVRTCTextureFormat(format) ? y : y % region.blockSize;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            write(out[j * w + i], region.buffer + (int64_t(oy + j) * region.bufferWidth + ox + i) * 4);
    FreeWithLabel(region.buffer, MemLabel::TempAlloc);
    return true;
}
}

// The ETC2 test is a range over enum values, so it depends on their order. PVRTC counts as
// readable here, but the callers accept it only for a read of the whole level.
bool IsReadableCompressedFormat(TextureFormat f)
{
    return f == kTexFormatETC1RGB || (f >= kTexFormatETC2RGB && f <= kTexFormatETC2RGBA8) || IsASTCTextureFormat(f) ||
           IsPVRTCTextureFormat(f);
}

// Works together with PixelToColor: byte and 4-bit formats are decoded here and reused there,
// float and half formats the other way round. A format forwarded by both would recurse without
// end. Channels a format lacks become 255, and an unsupported format logs an error and returns a
// default colour.
ColorRGBA32 PixelToColor32(const uint8_t* p, TextureFormat format, bool* ok)
{
    if (ok)
        *ok = true;
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatBGR24:
        return ColorRGBA32(p[2], p[1], p[0], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    case kTexFormatARGB4444:
    {
        // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255
        // and 8 becomes 136.
        const unsigned v = Load16(p);
        return ColorRGBA32(uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17),
                           uint8_t((v >> 12) * 17));
    }
    case kTexFormatRGBA4444:
    {
        const unsigned v = Load16(p);
        return ColorRGBA32(uint8_t((v >> 12) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                           uint8_t((v & 15) * 17));
    }
    case kTexFormatRGB565:
    {
        const unsigned v = Load16(p);
        // The top bits are repeated in the free low bits so that full intensity reaches 255: red
        // 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132.
        const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return ColorRGBA32(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)),
                           255);
    }
    case kTexFormatARGBFloat:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGBFloat:
        return PixelToColor(p, format).ToColorRGBA32();
    default:
        ErrorString(kUnsupportedRead);
        if (ok)
            *ok = false;
        return ColorRGBA32();
    }
}

// Float counterpart of PixelToColor32. Missing channels become 1, so a single-channel red format
// returns (r, 1, 1, 1). Values of the float formats are not clamped.
ColorRGBAf PixelToColor(const uint8_t* p, TextureFormat format, bool* ok)
{
    if (ok)
        *ok = true;
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatBGR24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    {
        const ColorRGBA32 c = PixelToColor32(p, format);
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    {
        const ColorRGBA32 c = PixelToColor32(p, format);
        // Dividing by 17 as an integer recovers the original four bits, which are then scaled by
        // 1/15: 136 / 17 = 8, and 8/15 is about 0.533.
        const float k = 0.06666667f;
        return ColorRGBAf(c.r / 17 * k, c.g / 17 * k, c.b / 17 * k, c.a / 17 * k);
    }
    case kTexFormatRGB565:
    {
        const unsigned v = Load16(p);
        // Taken from the raw bits with 1/31 and 1/63, not from the 8-bit expansion, which would
        // change the value slightly: red 16 is 0.516 here, but 132 / 255 is 0.518.
        return ColorRGBAf((v >> 11) * 0.032258064f, ((v >> 5) & 63) * 0.015873017f, (v & 31) * 0.032258064f, 1.0f);
    }
    case kTexFormatARGBFloat:
        // Alpha is stored first, so the colour channels start at index 1.
        return ColorRGBAf(LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3), LoadFloat(p, 0));
    case kTexFormatRHalf:
        return ColorRGBAf(HalfAt(p, 0), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGHalf:
        return ColorRGBAf(HalfAt(p, 0), HalfAt(p, 1), 1.0f, 1.0f);
    case kTexFormatRGBAHalf:
        return ColorRGBAf(HalfAt(p, 0), HalfAt(p, 1), HalfAt(p, 2), HalfAt(p, 3));
    case kTexFormatRFloat:
        return ColorRGBAf(LoadFloat(p, 0), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGFloat:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), 1.0f, 1.0f);
    case kTexFormatRGBFloat:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), 1.0f);
    case kTexFormatRGBAFloat:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3));
    default:
        ErrorString(kUnsupportedRead);
        if (ok)
            *ok = false;
        return ColorRGBAf();
    }
}

// Narrow formats simply drop the low bits, where ColorToPixel rounds: red 7 becomes 0 in RGB565
// here, but 7 / 255 becomes 1 there. Float and half formats are forwarded to ColorToPixel, which
// sends byte formats back here, so the two forwarding lists must not overlap. An unsupported
// format logs an error and leaves the pixel as it was.
void Color32ToPixel(uint8_t* p, ColorRGBA32 c, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        return;
    case kTexFormatRGB24:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return;
    case kTexFormatBGR24:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        return;
    case kTexFormatRGBA32:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        return;
    case kTexFormatARGB32:
        p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
        return;
    case kTexFormatBGRA32:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        return;
    case kTexFormatABGR32:
        p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r;
        return;
    case kTexFormatRGB565:
        Store16(p, uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)));
        return;
    case kTexFormatRGBA4444:
        Store16(p, uint16_t(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)));
        return;
    case kTexFormatARGB4444:
        Store16(p, uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)));
        return;
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat:
        ColorToPixel(p, ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f), format);
        return;
    default:
        ErrorString(kUnsupportedWrite);
    }
}

// Integer formats clamp each channel to 0..1 and round it. The 32-bit float formats store the
// value unchanged, so colours brighter than 1 are kept.
void ColorToPixel(uint8_t* p, const ColorRGBAf& c, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = To8(c.a);
        return;
    case kTexFormatARGB4444:
        // The shifts bind tighter than the ors, so each channel lands in its own four bits. Opaque
        // red gives 0xF000 | 0x0F00 = 0xFF00.
        Store16(p, uint16_t(ToBits(c.a, 15) << 12 | ToBits(c.r, 15) << 8 | ToBits(c.g, 15) << 4 | ToBits(c.b, 15)));
        return;
    case kTexFormatRGBA4444:
        Store16(p, uint16_t(ToBits(c.r, 15) << 12 | ToBits(c.g, 15) << 8 | ToBits(c.b, 15) << 4 | ToBits(c.a, 15)));
        return;
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatBGRA32:
    case kTexFormatABGR32:
        Color32ToPixel(p, ColorRGBA32(To8(c.r), To8(c.g), To8(c.b), To8(c.a)), format);
        return;
    case kTexFormatRGB565:
        Store16(p, uint16_t(ToBits(c.r, 31) << 11 | ToBits(c.g, 63) << 5 | ToBits(c.b, 31)));
        return;
    case kTexFormatARGBFloat:
        StoreFloat(p, 0, c.a), StoreFloat(p, 1, c.r), StoreFloat(p, 2, c.g), StoreFloat(p, 3, c.b);
        return;
    case kTexFormatRHalf:
        StoreHalf(p, 0, c.r);
        return;
    case kTexFormatRGHalf:
        StoreHalf(p, 0, c.r), StoreHalf(p, 1, c.g);
        return;
    case kTexFormatRGBAHalf:
        StoreHalf(p, 0, c.r), StoreHalf(p, 1, c.g), StoreHalf(p, 2, c.b), StoreHalf(p, 3, c.a);
        return;
    case kTexFormatRFloat:
        StoreFloat(p, 0, c.r);
        return;
    case kTexFormatRGFloat:
        StoreFloat(p, 0, c.r), StoreFloat(p, 1, c.g);
        return;
    case kTexFormatRGBFloat:
        StoreFloat(p, 0, c.r), StoreFloat(p, 1, c.g), StoreFloat(p, 2, c.b);
        return;
    case kTexFormatRGBAFloat:
        StoreFloat(p, 0, c.r), StoreFloat(p, 1, c.g), StoreFloat(p, 2, c.b), StoreFloat(p, 3, c.a);
        return;
    default:
        ErrorString(kUnsupportedWrite);
    }
}

// Decodes the blocks a rectangle touches into a temporary RGBA buffer. The caller owns the buffer
// and must free it under MemLabel::TempAlloc; a null buffer means failure and leaves nothing to
// free. Coordinates are taken as already checked and not negative. bufferWidth gives the row
// length in pixels, and blockSize lets the caller find x and y inside the buffer.
DecompressedRegion DecompressImageRegion(const uint8_t* data, int64_t levelBytes, int width, int height,
                                         TextureFormat format, int x, int y, int w, int h)
{
    DecompressedRegion region;
    // PVRTC blends neighbouring blocks, so a part cannot be decoded alone. The whole level is
    // decoded and the rectangle is ignored.
    if (IsPVRTCTextureFormat(format))
    {
        region.bufferWidth = width;
        region.blockSize = width;
        region.buffer =
            static_cast<uint8_t*>(KOVEX_MALLOC_NULL(MemLabel::TempAlloc, size_t(width) * size_t(height) * 4));
        if (region.buffer &&
            !DecompressNativeTextureFormat(format, width, height, data, levelBytes, width, height, region.buffer))
        {
            FreeWithLabel(region.buffer, MemLabel::TempAlloc);
            region.buffer = nullptr;
        }
        return region;
    }
    const int n = RegionBlockSize(format);
    // The start is rounded down and the size up to whole blocks. With n = 4, x = 6 and w = 5, x0
    // is 4 and the width (5 + 2 + 3) / 4 * 4 = 8, which covers columns 4 to 11.
    const int x0 = x - x % n, y0 = y - y % n;
    const int regionWidth = (w + (x - x0) + n - 1) / n * n, regionHeight = (h + (y - y0) + n - 1) / n * n;
    region.bufferWidth = regionWidth;
    region.blockSize = n;
    region.buffer =
        static_cast<uint8_t*>(KOVEX_MALLOC_NULL(MemLabel::TempAlloc, size_t(regionWidth) * size_t(regionHeight) * 4));
    if (region.buffer == nullptr)
        return region;
    // Blocks are stored row by row, a whole block per n x n pixels.
    const int64_t blockBytes = IsASTCTextureFormat(format) ? 16 : (CalculateImageSize(4, 4, format));
    // A partly filled block at the right edge still takes a whole one: width 10 with n = 4 has 3
    // blocks per row.
    const int64_t blocksPerRow = (int64_t(width) + n - 1) / n;
    // The region is usually narrower than the level, so its block rows do not follow each other in
    // the source. Each is found and decoded on its own.
    for (int band = 0; band < regionHeight / n; ++band)
    {
        // With 4 blocks per row of 8 bytes each, x0 = 8 and y0 = 4, the first band starts at (1 *
        // 4 + 2) * 8 = 48.
        const int64_t offset = ((int64_t(y0) / n + band) * blocksPerRow + x0 / n) * blockBytes;
        uint8_t* rows = region.buffer + int64_t(band) * n * regionWidth * 4;
        // A band starting beyond the level's bytes is refused before its pointer is used, and the
        // decoder is told how many bytes remain. One failed band discards the whole region.
        if (offset >= levelBytes || !DecompressNativeTextureFormat(format, regionWidth, n, data + offset,
                                                                   levelBytes - offset, regionWidth, n, rows))
        {
            FreeWithLabel(region.buffer, MemLabel::TempAlloc);
            region.buffer = nullptr;
            return region;
        }
    }
    return region;
}

// Brings any coordinate into the image before reading, and expects rows without padding. An
// unreadable compressed format, PVRTC included, logs an error and gives white; a failed decode
// also gives white. Each call on a compressed image decodes a block afresh, so rectangles are
// better read through GetImagePixels.
ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x, int y)
{
    x = WrapOrClamp(x, width, clamp);
    y = WrapOrClamp(y, height, clamp);
    if (IsCompressedTextureFormat(format))
    {
        if (!IsReadableCompressedFormat(format) || IsPVRTCTextureFormat(format))
        {
            ErrorString(kUnsupportedRead);
            return ColorRGBAf(1, 1, 1, 1);
        }
        ColorRGBA32 c;
        ColorRGBAf result(1, 1, 1, 1);
        if (ReadCompressedRect(data, width, height, format, x, y, 1, 1, &c,
                               [](ColorRGBA32& o, const uint8_t* p) { o = ColorRGBA32(p[0], p[1], p[2], p[3]); }))
            result = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        return result;
    }
    return PixelToColor(data + (int64_t(y) * width + x) * PixelBytes(format), format);
}

// Scales u and v by the image size and blends the four pixels from there to the right and up in y,
// with no half-pixel shift. With width 4, u = 0.375 gives 1.5: pixels 1 and 2 in equal parts.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, float u,
                                 float v)
{
    // Coordinates no int holds (or not a number) are held to a range whose
    // neighbour taps still fit; that far out a float has no fraction left.
    auto held = [](float f)
    {
        const float kLimit = 1.0e9f;
        return f == f ? std::clamp(f, -kLimit, kLimit) : 0.0f;
    };
    const float fx = held(u * float(width)), fy = held(v * float(height));
    // Conversion to int cuts towards zero, so negative values are first moved down by almost one:
    // -0.25 becomes -1, and the blend weight is then 0.75.
    auto floorOf = [](float f) { return int(f < 0.0f ? f - 0.99999994f : f); };
    const int ix = floorOf(fx), iy = floorOf(fy);
    // Tested before the taps so that the error is logged once and not once per tap.
    if (IsCompressedTextureFormat(format) && (!IsReadableCompressedFormat(format) || IsPVRTCTextureFormat(format)))
    {
        ErrorString(kUnsupportedRead);
        return ColorRGBAf(1, 1, 1, 1);
    }
    ColorRGBAf c[4];
    // Away from the edges one 2 x 2 read replaces four separate decodes. It fills c in the order
    // of the branch below: two pixels of row iy, then two of row iy + 1. At an edge each tap needs
    // its own wrapping or clamping.
    if (IsCompressedTextureFormat(format) && ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
    {
        GetImagePixels(data, width, height, format, ix, iy, 2, 2, c);
    }
    else
    {
        c[0] = GetImagePixel(data, width, height, format, clamp, ix, iy);
        c[1] = GetImagePixel(data, width, height, format, clamp, ix + 1, iy);
        c[2] = GetImagePixel(data, width, height, format, clamp, ix, iy + 1);
        c[3] = GetImagePixel(data, width, height, format, clamp, ix + 1, iy + 1);
    }
    const float tx = fx - float(ix), ty = fy - float(iy);
    // Blends along x within both rows, then along y between them, for the channel the member
    // pointer selects.
    auto mix = [&](float ColorRGBAf::*ch)
    { return (c[0].*ch * (1 - tx) + c[1].*ch * tx) * (1 - ty) + (c[2].*ch * (1 - tx) + c[3].*ch * tx) * ty; };
    return ColorRGBAf(mix(&ColorRGBAf::r), mix(&ColorRGBAf::g), mix(&ColorRGBAf::b), mix(&ColorRGBAf::a));
}

namespace
{
// Common body of both rectangle getters. fromPixel converts a stored pixel, fromDecoded one of
// four decoded bytes. out must have room for w * h colours and is packed row by row, starting at
// row y. A rectangle beyond the image is refused, not wrapped or clamped.
template <class Out, class FromPixel, class FromDecoded>
bool GetPixelsAs(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h, Out* out,
                 FromPixel fromPixel, FromDecoded fromDecoded)
{
    if (!CheckRectangle(width, height, x, y, w, h))
        return false;
    if (IsCompressedTextureFormat(format))
    {
        // PVRTC passes only as a full level, because its decoder has no smaller unit.
        const bool whole = x == 0 && y == 0 && w == width && h == height;
        if (!IsReadableCompressedFormat(format) || (IsPVRTCTextureFormat(format) && !whole))
        {
            ErrorString(kUnsupportedRead);
            return false;
        }
        return ReadCompressedRect(data, width, height, format, x, y, w, h, out, fromDecoded);
    }
    if (!IsUncompressedReadable(format))
    {
        ErrorString(kUnsupportedRead);
        return false;
    }
    const int bpp = PixelBytes(format);
    for (int j = 0; j < h; ++j)
    {
        // The source advances by the full image width while out advances by w. With width 8, x =
        // 2, y = 1 and 4-byte pixels the first row starts at byte (8 + 2) * 4 = 40.
        const uint8_t* row = data + (int64_t(y + j) * width + x) * bpp;
        for (int i = 0; i < w; ++i, row += bpp)
            out[j * w + i] = fromPixel(row, format);
    }
    return true;
}
}

bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    ColorRGBAf* out)
{
    return GetPixelsAs(
        data, width, height, format, x, y, w, h, out,
        [](const uint8_t* p, TextureFormat f) { return PixelToColor(p, f); },
        [](ColorRGBAf& o, const uint8_t* p)
        { o = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f); });
}

bool GetImagePixels32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                      ColorRGBA32* out)
{
    return GetPixelsAs(
        data, width, height, format, x, y, w, h, out,
        [](const uint8_t* p, TextureFormat f)
        {
            // Only these two float formats get past IsUncompressedReadable, so the other branch
            // sees integer formats alone.
            return (f == kTexFormatRGBAHalf || f == kTexFormatRGBAFloat) ? PixelToColor(p, f).ToColorRGBA32()
                                                                         : PixelToColor32(p, f);
        },
        [](ColorRGBA32& o, const uint8_t* p) { o = ColorRGBA32(p[0], p[1], p[2], p[3]); });
}

// Writes one level from colours packed row by row; surplus colours are ignored. Everything is
// checked before the first write, so a false return leaves the image unchanged. Other mip levels
// are not updated.
bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    int colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and let too short
    // an array through.
    if (int64_t(colorCount) < int64_t(w) * h)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + w > width || int64_t(y) + h > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // A shorter list than ColorToPixel handles: kTexFormatBGRA32 can be read as a rectangle but
    // not written. Refusing here also logs one error instead of one per pixel.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kUnsupportedWrite);
        return false;
    }
    const int bpp = PixelBytes(format);
    for (int j = 0; j < h; ++j)
    {
        uint8_t* row = data + (int64_t(y + j) * width + x) * bpp;
        for (int i = 0; i < w; ++i, row += bpp)
            ColorToPixel(row, colors[j * w + i], format);
    }
    return true;
}

namespace
{
// Follows the sRGB curve up to 1, so 0.5 becomes about 0.214, and a plain 2.2 power above it for
// values beyond the normal range. Both meet at 1, which is returned exactly.
float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}
}

// Starts from the values of the two-argument overload and replaces only x; the other components
// pass through. In mode 4 and in modes without a case of their own, k has no effect.
Vector4f GetTextureHDRDecodeValues(int mode, bool linear, float k)
{
    Vector4f v = GetTextureHDRDecodeValues(mode, linear);
    switch (mode)
    {
    case 0:
        v.x = linear ? GammaToLinear(k) : k;
        break;
    case 1:
    case 7:
        // The doubling happens before the conversion: k = 1 gives 2 in gamma space and 2^2.2,
        // about 4.59, in linear space.
        v.x = linear ? GammaToLinear(2.0f * k) : 2.0f * k;
        break;
    case 2:
    case 5:
        // 34.493244 is 5 to the power 2.2, the linear counterpart of the factor 5 used in gamma
        // space. Here k is converted on its own and the factor applied afterwards.
        v.x = linear ? GammaToLinear(k) * 34.493244f : 5.0f * k;
        break;
    case 4:
        v.x = 2.0f;
        break;
    default:
        v.x = 1.0f;
        break;
    }
    return v;
}
