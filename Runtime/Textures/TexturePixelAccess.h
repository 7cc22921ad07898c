// Reading and writing single pixels and rectangles of one level of raw
// texture memory (data, width, height, format; rows packed, row 0 first),
// in any uncompressed format, and reading the compressed formats that have
// a software decoder.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/TextureHDRDecode.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

// Per-pixel conversions; a format they do not handle is reported and the
// output left unwritten.
ColorRGBA32 PixelToColor32(const uint8_t* pixel, TextureFormat format, bool* ok = nullptr);
ColorRGBAf PixelToColor(const uint8_t* pixel, TextureFormat format, bool* ok = nullptr);
void ColorToPixel(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format);
void Color32ToPixel(uint8_t* pixel, ColorRGBA32 color, TextureFormat format);

// The compressed formats that pixel reads decode (PVRTC only whole levels).
bool IsReadableCompressedFormat(TextureFormat format);

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, float u,
                                 float v);
bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    ColorRGBAf* out);
bool GetImagePixels32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                      ColorRGBA32* out);
bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    int colorCount, const ColorRGBAf* colors);

// The block-aligned region of a compressed level that covers (x, y, w, h),
// decoded into RGBA32 on the TempAlloc label (freed by the caller with
// FreeWithLabel). The request's first pixel is at (x mod blockSize,
// y mod blockSize) of the buffer; rows are bufferWidth pixels apart.
struct DecompressedRegion
{
    uint8_t* buffer = nullptr;
    int bufferWidth = 0;
    int blockSize = 0;
};
// levelBytes bounds what is read of data.
DecompressedRegion DecompressImageRegion(const uint8_t* data, int64_t levelBytes, int width, int height,
                                         TextureFormat format, int x, int y, int w, int h);

Vector4f GetTextureHDRDecodeValues(int usageMode, bool linear, float intensity);
