// Texture formats: the 32-bit pixel format of every texture and image, with
// the constant tables that answer bytes per pixel, alpha, compression, block
// and minimum mip sizes, and the size arithmetic of images and mip chains.
// Stateless; every table is constant.
#pragma once

#include <cstdint>

typedef int32_t TextureFormat;

enum : TextureFormat
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPacked16 = 21,
    kTexFormatFormat22 = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatCrunched28 = 28,
    kTexFormatCrunched29 = 29,
    kTexFormatPVRTC2RGB = 30,
    kTexFormatPVRTC2RGBA = 31,
    kTexFormatPVRTC4RGB = 32,
    kTexFormatPVRTC4RGBA = 33,
    kTexFormatETC1RGB = 34,
    kTexFormatATCRGB = 35,
    kTexFormatATCRGBA = 36,
    kTexFormatEACR = 41,
    kTexFormatEACRSigned = 42,
    kTexFormatEACRG = 43,
    kTexFormatEACRGSigned = 44,
    kTexFormatETC2RGB = 45,
    kTexFormatETC2RGBA1 = 46,
    kTexFormatETC2RGBA8 = 47,
    kTexFormatASTC4x4RGB = 48,
    kTexFormatASTC5x5RGB = 49,
    kTexFormatASTC6x6RGB = 50,
    kTexFormatASTC8x8RGB = 51,
    kTexFormatASTC10x10RGB = 52,
    kTexFormatASTC12x12RGB = 53,
    kTexFormatASTC4x4RGBA = 54,
    kTexFormatASTC5x5RGBA = 55,
    kTexFormatASTC6x6RGBA = 56,
    kTexFormatASTC8x8RGBA = 57,
    kTexFormatASTC10x10RGBA = 58,
    kTexFormatASTC12x12RGBA = 59,
    kTexFormatFormat60 = 60,
    kTexFormatFormat61 = 61,
    kTexFormatTableSize = 62,
    // Internal 32-bit layout of the image code: bytes A, B, G, R in memory.
    kTexFormatABGR32 = 1000,
};

// The 17 integers the blit and conversion code read: kind (1 integer, 256
// float, 65536 half), bytes per pixel, three reserved, then alpha, red,
// green, blue descriptors: {bits, shift, mask} for integer kinds and
// {1, component, 1 << component} for float kinds; {0, 0, 0} when absent.
struct TextureFormatChannelLayout
{
    int32_t kind;
    int32_t bytesPerPixel;
    int32_t reserved[3];
    struct Channel
    {
        int32_t bits, shift, mask;
    } alpha, red, green, blue;
};
static_assert(sizeof(TextureFormatChannelLayout) == 17 * 4, "17 integers");

enum : int32_t
{
    kChannelKindInteger = 1,
    kChannelKindFloat = 256,
    kChannelKindHalf = 65536,
};

// Indexed without a bounds check: callers pass values 0..61 only.
int GetBytesFromTextureFormat(TextureFormat format);
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
int GetBytesPerPixelUncompressed(TextureFormat format);

bool IsValidTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
bool IsASTCTextureFormat(TextureFormat format);
bool IsPVRTCTextureFormat(TextureFormat format);
// Pixels per side of an ASTC format's blocks; 0 for other formats.
int GetASTCBlockSize(TextureFormat format);

int GetTextureFormatBlockSize(TextureFormat format);
int GetTextureFormatMinimumSize(TextureFormat format);
const TextureFormatChannelLayout* GetTextureFormatChannelLayout(TextureFormat format);

// Bytes of one image of one level; 64-bit so that a product of two stored
// 32-bit sizes cannot wrap.
int64_t CalculateImageSize(int width, int height, TextureFormat format);
int CalculateMipMapCount(int width, int height, int depth);
int64_t CalculateMipMapsSize(int width, int height, TextureFormat format, int mipCount);
int64_t CalculateFullMipChainSize(int width, int height, TextureFormat format);
int CalculateMipLevelForSize(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Bytes of slack beyond rowBytes x height in every image buffer.
constexpr int kImageAllocationSlack = 16;
inline int GetImageAllocationSlack()
{
    return kImageAllocationSlack;
}

// Render-texture colour format predicates.
bool IsDepthRTFormat(int renderTextureFormat);
bool IsHalfOrDepthRTFormat(int renderTextureFormat);
bool IsFloatRTFormat(int renderTextureFormat);
