// Read-back conversion through four floats a pixel: 8-bit channels come
// back exactly (v / 255 rounds back to v), halves and floats keep their
// values. The device sits below the texture library and its image
// blitter, so it converts the few formats read-back involves itself.
#include "Runtime/GfxDevice/metal/ReadbackPixelsMetal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/HalfConverter.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
// Field order and tight packing matter: the RGBAFloat cases copy these 16 bytes directly from and
// to pixel memory.
struct Pixel
{
    float r, g, b, a;
};

// Expands a half by its bit fields. 0x3C00 has exponent 15 and mantissa 0, so it becomes 1024 *
// 2^-10 = 1.
float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    float value;
    // Zero and subnormals have no implicit leading bit: 0x0001 becomes 2^-24.
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    // The sign is applied last, so 0x8000 gives negative zero and infinities keep their sign.
    return (half & 0x8000) != 0 ? -value : value;
}

// Clamps to 0..1 and rounds to nearest: 0.5 becomes 127.5 and then 128, while 2.0 becomes 255.
uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Unlisted formats are read as four floats, 16 bytes, so SourcePixelBytes has to reject
// unsupported ones before this is called.
void Decode(const uint8_t* in, int format, Pixel& pixel)
{
    switch (format)
    {
    case kTexFormatRGBA32:
        pixel = {in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f, in[3] / 255.0f};
        break;
    case kTexFormatBGRA32:
        pixel = {in[2] / 255.0f, in[1] / 255.0f, in[0] / 255.0f, in[3] / 255.0f};
        break;
    case kTexFormatRGBAHalf:
    {
        uint16_t halves[4];
        // The copy lets the input sit at any byte alignment.
        std::memcpy(halves, in, sizeof halves);
        pixel = {HalfToFloat(halves[0]), HalfToFloat(halves[1]), HalfToFloat(halves[2]), HalfToFloat(halves[3])};
        break;
    }
    default: // RGBAFloat
        std::memcpy(&pixel, in, sizeof pixel);
        break;
    }
}

// Channels the destination lacks are dropped: Alpha8 keeps alpha alone and RGB24 loses it. The
// float and half cases do not clamp, so values outside 0..1 survive there.
void Encode(const Pixel& pixel, uint8_t* out, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        out[0] = ToByte(pixel.a);
        break;
    case kTexFormatRGB24:
        out[0] = ToByte(pixel.r), out[1] = ToByte(pixel.g), out[2] = ToByte(pixel.b);
        break;
    case kTexFormatRGBA32:
        out[0] = ToByte(pixel.r), out[1] = ToByte(pixel.g), out[2] = ToByte(pixel.b), out[3] = ToByte(pixel.a);
        break;
    case kTexFormatARGB32:
        out[0] = ToByte(pixel.a), out[1] = ToByte(pixel.r), out[2] = ToByte(pixel.g), out[3] = ToByte(pixel.b);
        break;
    case kTexFormatBGRA32:
        out[0] = ToByte(pixel.b), out[1] = ToByte(pixel.g), out[2] = ToByte(pixel.r), out[3] = ToByte(pixel.a);
        break;
    case kTexFormatRGBAHalf:
    {
        const uint16_t halves[4] = {HalfConverter::FloatToHalf(pixel.r), HalfConverter::FloatToHalf(pixel.g),
                                    HalfConverter::FloatToHalf(pixel.b), HalfConverter::FloatToHalf(pixel.a)};
        std::memcpy(out, halves, sizeof halves);
        break;
    }
    case kTexFormatRGBAFloat:
        std::memcpy(out, &pixel, sizeof pixel);
        break;
    case kTexFormatARGBFloat:
    {
        const float argb[4] = {pixel.a, pixel.r, pixel.g, pixel.b};
        std::memcpy(out, argb, sizeof argb);
        break;
    }
    default:
        break;
    }
}

// Sources are a narrower set than destinations; 0 marks a format that Decode has no case for.
int SourcePixelBytes(int format)
{
    switch (format)
    {
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatRGBAHalf:
        return 8;
    case kTexFormatRGBAFloat:
        return 16;
    default:
        return 0;
    }
}
}

int ReadbackPixelBytesMetal(int textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatRGBAHalf:
        return 8;
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat:
        return 16;
    default:
        return 0;
    }
}

bool ConvertReadbackPixelsMetal(const uint8_t* in, int sourceFormat, uint8_t* out, int destinationFormat, int count)
{
    const int outBytes = ReadbackPixelBytesMetal(destinationFormat);
    const int inBytes = SourcePixelBytes(sourceFormat);
    // Both formats are checked before the loop, so a refusal leaves the output untouched. A count
    // of zero is a success that writes nothing.
    if (outBytes == 0 || inBytes == 0)
        return false;
    // Pixels are taken as tightly packed, with no row padding. From RGBAHalf to RGB24, the input
    // advances 8 bytes a pixel and the output 3.
    for (int i = 0; i < count; ++i, in += inBytes, out += outBytes)
    {
        Pixel pixel;
        Decode(in, sourceFormat, pixel);
        Encode(pixel, out, destinationFormat);
    }
    return true;
}
