// The format tables and the size rules of images and mip chains.
#include "Runtime/Textures/Formats/TextureFormat.h"

#include <algorithm>

namespace
{
// Bytes per pixel, 0 for every compressed value and every value without a format.
const int8_t kBytesPerPixel[kTexFormatTableSize] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0,                           // 60-61
};

// Both ends are inclusive, so a one-value range passes the same number twice.
bool InRange(TextureFormat f, int low, int high)
{
    return f >= low && f <= high;
}

typedef TextureFormatChannelLayout Layout;
constexpr Layout::Channel kNone = {0, 0, 0};

// After the three reserved zeros the descriptors run alpha, red, green, blue, whatever order the
// format's name suggests. Each integer mask must equal bits ones moved up by shift: in ARGB4444
// alpha is 4 bits at shift 12, so 0xF << 12 = 0xF000. An absent channel takes kNone.
const Layout kLayoutAlpha8 = {kChannelKindInteger, 1, {0, 0, 0}, {8, 0, 255}, kNone, kNone, kNone};
const Layout kLayoutARGB4444 = {kChannelKindInteger, 2, {0, 0, 0}, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0},
                                {4, 0, 0x000F}};
const Layout kLayoutRGB24 = {kChannelKindInteger, 3, {0, 0, 0}, kNone, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}};
// Shifts count from the lowest bit of the pixel read as a little-endian integer, so alpha at shift
// 0 is the first byte in memory. The cast on 0xFF000000 is needed because that value doesn't fit a
// signed 32-bit field and braces reject the narrowing.
const Layout kLayoutARGB32 = {
    kChannelKindInteger, 4, {0, 0, 0}, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}, {8, 24, int32_t(0xFF000000u)}};
// In the float and half layouts the second number is a component index, not a bit shift. Alpha
// comes first here (index 0, mask 1) but last in the RGBA float layout (index 3, mask 8).
const Layout kLayoutARGBFloat = {kChannelKindFloat, 16, {0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 8}};
const Layout kLayoutRGB565 = {kChannelKindInteger, 2, {0, 0, 0}, kNone, {5, 11, 0xF800}, {6, 5, 0x07E0},
                              {5, 0, 0x001F}};
const Layout kLayoutBGR24 = {kChannelKindInteger, 3, {0, 0, 0}, kNone, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}};
const Layout kLayoutRGBA4444 = {kChannelKindInteger, 2, {0, 0, 0}, {4, 0, 0x000F}, {4, 12, 0xF000}, {4, 8, 0x0F00},
                                {4, 4, 0x00F0}};
const Layout kLayoutBGRA32 = {
    kChannelKindInteger, 4, {0, 0, 0}, {8, 24, int32_t(0xFF000000u)}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}, {8, 0, 0xFF}};
const Layout kLayoutRHalf = {kChannelKindHalf, 2, {0, 0, 0}, kNone, {1, 0, 1}, kNone, kNone};
const Layout kLayoutRGHalf = {kChannelKindHalf, 4, {0, 0, 0}, kNone, {1, 0, 1}, {1, 1, 2}, kNone};
const Layout kLayoutRGBAHalf = {kChannelKindHalf, 8, {0, 0, 0}, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}};
const Layout kLayoutRFloat = {kChannelKindFloat, 4, {0, 0, 0}, kNone, {1, 0, 1}, kNone, kNone};
const Layout kLayoutRGFloat = {kChannelKindFloat, 8, {0, 0, 0}, kNone, {1, 0, 1}, {1, 1, 2}, kNone};
const Layout kLayoutRGBAFloat = {kChannelKindFloat, 16, {0, 0, 0}, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}};
const Layout kLayoutRGBFloat = {kChannelKindFloat, 12, {0, 0, 0}, kNone, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}};
const Layout kLayoutABGR32 = {
    kChannelKindInteger, 4, {0, 0, 0}, {8, 0, 0xFF}, {8, 24, int32_t(0xFF000000u)}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}};
const Layout kLayoutRGBA32 = {
    kChannelKindInteger, 4, {0, 0, 0}, {8, 24, int32_t(0xFF000000u)}, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}};

// Index of the highest set bit plus one: log2 of the smallest power of two >= v.
int CeilLog2(int v)
{
    // Counts up until 1 << result reaches v: 5 gives 3, 8 gives 3, and 1 or less gives 0. The
    // bound of 31 stops the loop before the shift could leave the range of int.
    int result = 0;
    while (result < 31 && (1 << result) < v)
        ++result;
    return result;
}
}

int GetBytesFromTextureFormat(TextureFormat format)
{
    // Formats come from stored data: one outside the table has no size.
    return format >= 0 && format < kTexFormatTableSize ? kBytesPerPixel[format] : 0;
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    // Block formats give 0, because their table entries are 0; their sizes come from
    // CalculateImageSize.
    return width * GetBytesFromTextureFormat(format);
}

int GetBytesPerPixelUncompressed(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(TextureFormat f)
{
    // Narrower than the table: the crunched values 28 and 29 count as compressed but fail here. 60
    // and 61 pass although their table entry is 0, so a valid format can still have an image size
    // of 0.
    return InRange(f, 1, 22) || InRange(f, 30, 36) || InRange(f, 41, 61);
}

bool IsCompressedTextureFormat(TextureFormat f)
{
    return InRange(f, 10, 12) || InRange(f, 28, 36) || InRange(f, 41, 59);
}

bool HasAlphaTextureFormat(TextureFormat f)
{
    // The listed values are the single formats with alpha; the default branch adds the ASTC RGBA
    // group, 54 to 59. The ASTC RGB group, 48 to 53, therefore ends up false.
    switch (f)
    {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
        return true;
    default:
        return InRange(f, 54, 59);
    }
}

bool IsHalfTextureFormat(TextureFormat f)
{
    return InRange(f, 15, 17);
}

bool IsFloatTextureFormat(TextureFormat f)
{
    // Half formats are not included, so code that must catch both kinds has to ask
    // IsHalfTextureFormat as well.
    return f == 6 || f == 18 || f == 19 || f == 20 || f == 23;
}

bool IsASTCTextureFormat(TextureFormat f)
{
    return InRange(f, 48, 59);
}

bool IsPVRTCTextureFormat(TextureFormat f)
{
    return InRange(f, 30, 33);
}

int GetASTCBlockSize(TextureFormat f)
{
    static const int kSizes[6] = {4, 5, 6, 8, 10, 12};
    // The RGB and RGBA groups list the same six block sizes in the same order, so the remainder
    // serves both: 58 gives (58 - 48) % 6 = 4, which selects 10. The range test comes first and
    // keeps the index within the array.
    return IsASTCTextureFormat(f) ? kSizes[(f - 48) % 6] : 0;
}

int GetTextureFormatBlockSize(TextureFormat f)
{
    // ASTC and PVRTC formats return 1 here like uncompressed ones; the side of an ASTC block comes
    // from GetASTCBlockSize.
    return (InRange(f, 10, 12) || InRange(f, 34, 36) || InRange(f, 41, 47)) ? 4 : 1;
}

int GetTextureFormatMinimumSize(TextureFormat f)
{
    // 16 and 8 match the smallest widths CalculateImageSize charges for these PVRTC formats; the
    // smallest height there is 8 for both.
    if (f == 30 || f == 31)
        return 16;
    if (f == 32 || f == 33)
        return 8;
    return GetTextureFormatBlockSize(f) == 4 ? 4 : 1;
}

const TextureFormatChannelLayout* GetTextureFormatChannelLayout(TextureFormat format)
{
    // Never returns null. Every value without a case, compressed formats included, gets the RGBA32
    // layout, so a caller must check the format itself before trusting the channels.
    switch (format)
    {
    case kTexFormatAlpha8:
        return &kLayoutAlpha8;
    case kTexFormatARGB4444:
        return &kLayoutARGB4444;
    case kTexFormatRGB24:
        return &kLayoutRGB24;
    case kTexFormatARGB32:
        return &kLayoutARGB32;
    case kTexFormatARGBFloat:
        return &kLayoutARGBFloat;
    case kTexFormatRGB565:
        return &kLayoutRGB565;
    case kTexFormatBGR24:
        return &kLayoutBGR24;
    case kTexFormatRGBA4444:
        return &kLayoutRGBA4444;
    case kTexFormatBGRA32:
        return &kLayoutBGRA32;
    case kTexFormatRHalf:
        return &kLayoutRHalf;
    case kTexFormatRGHalf:
        return &kLayoutRGHalf;
    case kTexFormatRGBAHalf:
        return &kLayoutRGBAHalf;
    case kTexFormatRFloat:
        return &kLayoutRFloat;
    case kTexFormatRGFloat:
        return &kLayoutRGFloat;
    case kTexFormatRGBAFloat:
        return &kLayoutRGBAFloat;
    case kTexFormatRGBFloat:
        return &kLayoutRGBFloat;
    case kTexFormatABGR32:
        return &kLayoutABGR32;
    default:
        return &kLayoutRGBA32;
    }
}

int64_t CalculateImageSize(int w, int h, TextureFormat f)
{
    // Widened before any arithmetic, so that the roundings and products below are done in 64 bits.
    const int64_t W = w, H = h;
    // Partial 4x4 blocks count as whole: 5x5 pixels give 2 x 2 = 4 blocks, which is 32 bytes in
    // DXT1.
    const int64_t blocks = ((W + 3) / 4) * ((H + 3) / 4);
    switch (f)
    {
    case 11:
    case 12:
    case 36:
    case 48:
    case 54:
        return blocks * 16;
    case 10:
    case 35:
        return blocks * 8;
    case 30:
    case 31:
        // Small images are charged as 16x8 at two bits per pixel: a 4x4 level takes (8 * 16 * 2 +
        // 7) / 8 = 32 bytes. Adding 7 rounds bits up to bytes.
        return (std::max<int64_t>(H, 8) * std::max<int64_t>(W, 16) * 2 + 7) / 8;
    case 32:
    case 33:
        return (std::max<int64_t>(H, 8) * std::max<int64_t>(W, 8) * 4 + 7) / 8;
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
        // Sides are raised to 4 but not rounded to blocks: 6x6 gives (36 * 4 + 7) / 8 = 18 bytes,
        // although it touches four 8-byte blocks. DecompressNativeTextureFormat pads for that
        // difference, so the two must change together.
        return (std::max<int64_t>(H, 4) * std::max<int64_t>(W, 4) * 4 + 7) / 8;
    case 21:
        return W * H * 2;
    case 43:
    case 44:
    case 47:
        return (std::max<int64_t>(H, 4) * std::max<int64_t>(W, 4) * 8 + 7) / 8;
    default:
        break;
    }
    // Each ASTC block is 16 bytes whatever its pixel size: a 10x10 image in 6x6 blocks needs 2 x 2
    // blocks, 64 bytes.
    if (const int n = GetASTCBlockSize(f))
        return ((W + n - 1) / n) * ((H + n - 1) / n) * 16;
    if (f < 0 || f >= kTexFormatTableSize)
        return 0;
    return H * W * GetBytesFromTextureFormat(f);
}

int CalculateMipMapCount(int w, int h, int d)
{
    // The largest side decides the count, which includes the full-size level: 256x64 gives 9, and
    // 5 halves to 2 and 1, giving 3. Sizes of zero or less still give 1.
    const int m = std::max(w, std::max(h, d));
    int count = 1;
    for (int v = m; v > 1; v >>= 1)
        ++count;
    return count;
}

int64_t CalculateMipMapsSize(int w, int h, TextureFormat f, int n)
{
    if (w <= 0 || h <= 0 || n <= 0)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < n; ++i)
    {
        // Shifting an int by 32 or more is undefined, hence the cap. Sides stop at 1, so extra
        // levels keep adding the smallest size: three levels of 4x4 DXT1 take 8 + 8 + 8 = 24
        // bytes.
        const int shift = std::min(i, 31);
        total += CalculateImageSize(std::max(w >> shift, 1), std::max(h >> shift, 1), f);
    }
    return total;
}

int64_t CalculateFullMipChainSize(int w, int h, TextureFormat f)
{
    return CalculateMipMapsSize(w, h, f, CalculateMipMapCount(w, h, 1));
}

int CalculateMipLevelForSize(int sw, int sh, int dw, int dh)
{
    // The axis that shrinks more decides: 1024x1024 to 256x512 gives max(10 - 8, 10 - 9) = 2, a
    // 256x256 level that is shorter than the target. Enlarging gives level 0.
    return std::max(0, std::max(CeilLog2(sw) - CeilLog2(dw), CeilLog2(sh) - CeilLog2(dh)));
}

bool IsDepthRTFormat(int f)
{
    // The numbers here and in the two tests below are render-texture formats, a separate numbering
    // from TextureFormat.
    return f == 1 || f == 3;
}
bool IsHalfOrDepthRTFormat(int f)
{
    return f == 2 || f == 13 || f == 15 || IsDepthRTFormat(f);
}
bool IsFloatRTFormat(int f)
{
    return f == 11 || f == 12 || f == 14;
}
