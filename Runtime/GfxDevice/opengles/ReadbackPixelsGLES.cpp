/*
 * Reads a rectangle of the current framebuffer into a CPU image, converting pixels where GL cannot
 * write the image's layout itself. ReadPixelsIntoImageGLES settles the transfer format and type,
 * then either lets glReadPixels fill the image directly or reads into a temporary buffer and
 * converts it row by row. Conversion decodes each pixel to four floats and encodes those in the
 * image format. The size functions return 0 for what the code cannot handle, and that is tested
 * before any pixel is decoded. GL's error state is drained first, so later checks see only this
 * read's errors.
 */
#include "Runtime/GfxDevice/opengles/ReadbackPixelsGLES.h"

#include "Runtime/Core/Math/HalfConverter.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// One pixel as four floats, red, green, blue, alpha.
struct ReadPixelGLES
{
    // The defaults stand for channels the source lacks: a red-only pixel decodes to (r, 0, 0, 1).
    float r = 0, g = 0, b = 0, a = 1;
};

// Widens a half by moving its fields into float positions. For 0x3C00 the exponent is 15, which
// becomes 15 + 112 = 127, the float bias, so the bits are 0x3F800000, or 1.0.
float HalfToFloatGLES(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0)
    {
        // Zero or subnormal: mantissa * 2^-24.
        const float value = std::ldexp(static_cast<float>(mantissa), -24);
        // Negating the value, not testing it for zero, keeps negative zero negative.
        return sign != 0 ? -value : value;
    }
    // Exponent 31 marks infinity or NaN; it maps to the all-ones float exponent, and the mantissa
    // is kept so that a NaN stays a NaN.
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Channels a transfer format carries, in memory order (r, g, b, a as 0-3);
// 0 for formats this code does not read.
int TransferChannelsGLES(GLenum format, int order[4])
{
    switch (format)
    {
    case GL_RGBA:
        order[0] = 0;
        order[1] = 1;
        order[2] = 2;
        order[3] = 3;
        return 4;
    case GL_BGRA_EXT:
        // The first channel in memory is blue, so it goes to index 2 of the decoded pixel.
        order[0] = 2;
        order[1] = 1;
        order[2] = 0;
        order[3] = 3;
        return 4;
    case GL_RGB:
        order[0] = 0;
        order[1] = 1;
        order[2] = 2;
        return 3;
    case GL_RG:
        order[0] = 0;
        order[1] = 1;
        return 2;
    case GL_RED:
        order[0] = 0;
        return 1;
    case GL_ALPHA:
        order[0] = 3;
        return 1;
    default:
        return 0;
    }
}

int ChannelBytesGLES(GLenum type)
{
    switch (type)
    {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_HALF_FLOAT:
    // The ES 3 and the extension enumerants have different values but describe the same 16-bit
    // layout.
    case GL_HALF_FLOAT_OES:
        return 2;
    case GL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Scales a bit field to 0..1 by its largest value: 0xF800 with shift 11 and 5 bits gives 31 / 31 =
// 1.0.
float UnpackBitsGLES(uint32_t value, int shift, int bits)
{
    const uint32_t mask = (1u << bits) - 1;
    return static_cast<float>((value >> shift) & mask) / static_cast<float>(mask);
}

// The pair must be one for which ReadPixelBytesGLES returns more than zero, as nothing here
// rejects others. Input is copied out with memcpy because a tightly packed pixel may sit at any
// address.
ReadPixelGLES DecodePixelGLES(const uint8_t* in, GLenum format, GLenum type)
{
    ReadPixelGLES pixel;
    uint16_t packed16;
    uint32_t packed32;
    // Packed types hold the whole pixel in one word, so they are decoded by type alone and return
    // early; the other types store one value per channel and go on to the loop.
    switch (type)
    {
    case GL_UNSIGNED_SHORT_5_6_5:
        std::memcpy(&packed16, in, 2);
        pixel.r = UnpackBitsGLES(packed16, 11, 5);
        pixel.g = UnpackBitsGLES(packed16, 5, 6);
        pixel.b = UnpackBitsGLES(packed16, 0, 5);
        return pixel;
    case GL_UNSIGNED_SHORT_4_4_4_4:
        std::memcpy(&packed16, in, 2);
        pixel = {UnpackBitsGLES(packed16, 12, 4), UnpackBitsGLES(packed16, 8, 4), UnpackBitsGLES(packed16, 4, 4),
                 UnpackBitsGLES(packed16, 0, 4)};
        return pixel;
    case GL_UNSIGNED_SHORT_5_5_5_1:
        std::memcpy(&packed16, in, 2);
        pixel = {UnpackBitsGLES(packed16, 11, 5), UnpackBitsGLES(packed16, 6, 5), UnpackBitsGLES(packed16, 1, 5),
                 UnpackBitsGLES(packed16, 0, 1)};
        return pixel;
    case GL_UNSIGNED_INT_2_10_10_10_REV:
        std::memcpy(&packed32, in, 4);
        // In this layout red sits in the lowest bits and the two alpha bits in the highest, the
        // reverse of the 16-bit types above.
        pixel = {UnpackBitsGLES(packed32, 0, 10), UnpackBitsGLES(packed32, 10, 10), UnpackBitsGLES(packed32, 20, 10),
                 UnpackBitsGLES(packed32, 30, 2)};
        return pixel;
    default:
        break;
    }
    int order[4];
    const int channels = TransferChannelsGLES(format, order);
    const int bytes = ChannelBytesGLES(type);
    float* out[4] = {&pixel.r, &pixel.g, &pixel.b, &pixel.a};
    for (int c = 0; c < channels; ++c, in += bytes)
    {
        float value;
        if (bytes == 1)
        {
            value = static_cast<float>(in[0]) / 255.0f;
        }
        else if (bytes == 2)
        {
            std::memcpy(&packed16, in, 2);
            value = HalfToFloatGLES(packed16);
        }
        else
        {
            std::memcpy(&value, in, 4);
        }
        *out[order[c]] = value;
    }
    return pixel;
}

uint8_t ToByteGLES(float value)
{
    // Clamping comes first because a value above 1, possible from a float source, would otherwise
    // wrap in the cast. Rounding goes to nearest: 0.5 * 255 = 127.5 gives 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

uint32_t ToBitsGLES(float value, int bits)
{
    const float top = static_cast<float>((1u << bits) - 1);
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * top));
}

// Byte and 5-6-5 formats clamp to 0..1, while the half and float formats (6, 17, 20) keep values
// outside that range. Each case must write exactly the number of bytes
// ReadbackImageBytesPerPixelGLES gives for its format.
void EncodePixelGLES(const ReadPixelGLES& p, uint8_t* out, int textureFormat)
{
    switch (textureFormat)
    {
    case 1:
        out[0] = ToByteGLES(p.a);
        break;
    case 3:
        out[0] = ToByteGLES(p.r);
        out[1] = ToByteGLES(p.g);
        out[2] = ToByteGLES(p.b);
        break;
    case 4:
        out[0] = ToByteGLES(p.r);
        out[1] = ToByteGLES(p.g);
        out[2] = ToByteGLES(p.b);
        out[3] = ToByteGLES(p.a);
        break;
    case 5:
        out[0] = ToByteGLES(p.a);
        out[1] = ToByteGLES(p.r);
        out[2] = ToByteGLES(p.g);
        out[3] = ToByteGLES(p.b);
        break;
    case 6:
    {
        const float values[4] = {p.a, p.r, p.g, p.b};
        std::memcpy(out, values, 16);
        break;
    }
    case 7:
    {
        // For (1, 0.5, 0) the fields are 31, 32 and 0, which pack to 0xF800 | 0x0400 = 0xFC00.
        const uint16_t packed =
            static_cast<uint16_t>(ToBitsGLES(p.r, 5) << 11 | ToBitsGLES(p.g, 6) << 5 | ToBitsGLES(p.b, 5));
        std::memcpy(out, &packed, 2);
        break;
    }
    case 17:
    {
        const uint16_t values[4] = {HalfConverter::FloatToHalf(p.r), HalfConverter::FloatToHalf(p.g),
                                    HalfConverter::FloatToHalf(p.b), HalfConverter::FloatToHalf(p.a)};
        std::memcpy(out, values, 8);
        break;
    }
    case 20:
    {
        const float values[4] = {p.r, p.g, p.b, p.a};
        std::memcpy(out, values, 16);
        break;
    }
    default:
        break;
    }
}

// The format and type an image format holds its pixels in, for the images
// GL can write straight into.
bool ImageTransferGLES(int textureFormat, GLenum* format, GLenum* type)
{
    switch (textureFormat)
    {
    case 1:
        *format = GL_ALPHA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case 3:
        *format = GL_RGB;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case 4:
        *format = GL_RGBA;
        *type = GL_UNSIGNED_BYTE;
        return true;
    case 7:
        *format = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case 17:
        *format = GL_RGBA;
        *type = GL_HALF_FLOAT;
        return true;
    case 20:
        *format = GL_RGBA;
        *type = GL_FLOAT;
        return true;
    // Formats 5 and 6 end here too: they store alpha first, an order no pair above describes, so
    // they are always converted.
    default:
        return false;
    }
}

bool IsFloatImageGLES(int textureFormat)
{
    return textureFormat == 6 || textureFormat == 17 || textureFormat == 20;
}

} // namespace

// The result is both the pixel stride in the image and the test for support: 0 means the format
// cannot be written.
int ReadbackImageBytesPerPixelGLES(int textureFormat)
{
    switch (textureFormat)
    {
    case 1:
        return 1;
    case 3:
        return 3;
    case 4:
    case 5:
        return 4;
    case 7:
        return 2;
    case 17:
        return 8;
    case 6:
    case 20:
        return 16;
    default:
        return 0;
    }
}

// Packed types count once per pixel and only with their matching format; otherwise the size is
// channels times channel bytes, so GL_RGBA with half floats is 4 * 2 = 8. An unknown format or
// type makes the product 0.
int ReadPixelBytesGLES(GLenum format, GLenum type)
{
    switch (type)
    {
    case GL_UNSIGNED_SHORT_5_6_5:
        return format == GL_RGB ? 2 : 0;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return format == GL_RGBA ? 2 : 0;
    case GL_UNSIGNED_INT_2_10_10_10_REV:
        return format == GL_RGBA ? 4 : 0;
    default:
        break;
    }
    int order[4];
    return TransferChannelsGLES(format, order) * ChannelBytesGLES(type);
}

// Both sides are stepped without padding, so a caller with padded rows has to call this once per
// row. An unsupported format on either side leaves the output unchanged.
void ConvertReadPixelsGLES(const uint8_t* in, GLenum format, GLenum type, uint8_t* out, int textureFormat, int count)
{
    const int inBytes = ReadPixelBytesGLES(format, type);
    const int outBytes = ReadbackImageBytesPerPixelGLES(textureFormat);
    if (inBytes == 0 || outBytes == 0)
        return;
    for (int i = 0; i < count; ++i, in += inBytes, out += outBytes)
        EncodePixelGLES(DecodePixelGLES(in, format, type), out, textureFormat);
}

void DiscardPendingErrorsGLES(CallLayerGLES& layer)
{
    // Each glGetError call clears one recorded error, and several may be waiting. The limit of 16
    // ends the loop on a context that never stops reporting errors.
    for (int i = 0; i < 16 && layer.gl.glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

bool ReadPixelsIntoImageGLES(CallLayerGLES& layer, const GfxReadbackImage& image, int x, int y, int width, int height,
                             int destX, int destY)
{
    auto& gl = layer.gl;
    const int bytesPerPixel = ReadbackImageBytesPerPixelGLES(image.format);
    if (bytesPerPixel == 0)
        return false;
    DiscardPendingErrorsGLES(layer);
    GLenum format = GL_RGBA;
    // This pair is the fallback when the implementation's own is not used. Float images ask for
    // half floats so that values outside 0..1 survive, and level 1 needs the extension's
    // enumerant.
    GLenum type =
        IsFloatImageGLES(image.format) ? (layer.Level() == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT) : GL_UNSIGNED_BYTE;
    if (GetGraphicsCaps().gles.hasImplementationColorRead)
    {
        GLint implementationFormat = 0, implementationType = 0;
        gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &implementationFormat);
        gl.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &implementationType);
        // An incomplete framebuffer (or none drawable) has no read format.
        if (gl.glGetError() != GL_NO_ERROR)
            return false;
        // The implementation's pair replaces the fallback only if the decoder above can read it.
        if (ReadPixelBytesGLES(implementationFormat, implementationType) > 0)
        {
            format = static_cast<GLenum>(implementationFormat);
            type = static_cast<GLenum>(implementationType);
        }
    }
    // With GL's default alignment of 4, a row of three RGB byte pixels would take 12 bytes instead
    // of 9, and the row offsets computed below would be wrong.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With rowBytes 256, 4 bytes per pixel, destX 3 and destY 2, the start is 512 + 12 = 524 bytes
    // in. The rectangle must fit inside the image from there.
    uint8_t* first = image.pixels + static_cast<size_t>(image.rowBytes) * static_cast<size_t>(destY) +
                     static_cast<size_t>(destX) * static_cast<size_t>(bytesPerPixel);
    GLenum ownFormat = 0, ownType = 0;
    // GL writes rows back to back here, so a direct read also needs the image row to be exactly as
    // wide as the rectangle. Reading 32 pixels into a 64-pixel row takes the temporary buffer even
    // when the formats match, which leaves the rest of each row alone.
    if (ImageTransferGLES(image.format, &ownFormat, &ownType) && ownFormat == format && ownType == type &&
        image.rowBytes == width * bytesPerPixel)
    {
        gl.glReadPixels(x, y, width, height, format, type, first);
        return gl.glGetError() == GL_NO_ERROR;
    }
    const int readBytes = ReadPixelBytesGLES(format, type);
    std::vector<uint8_t> read(static_cast<size_t>(width) * static_cast<size_t>(height) *
                              static_cast<size_t>(readBytes));
    gl.glReadPixels(x, y, width, height, format, type, read.data());
    // Returning before the conversion leaves the image untouched when the read fails.
    if (gl.glGetError() != GL_NO_ERROR)
        return false;
    const size_t readRow = static_cast<size_t>(width) * static_cast<size_t>(readBytes);
    // Source rows are tightly packed while image rows advance by rowBytes. Row order is kept, so
    // the row read at y lands at destY.
    for (int row = 0; row < height; ++row)
        ConvertReadPixelsGLES(read.data() + readRow * static_cast<size_t>(row), format, type,
                              first + static_cast<size_t>(image.rowBytes) * static_cast<size_t>(row), image.format,
                              width);
    return true;
}
