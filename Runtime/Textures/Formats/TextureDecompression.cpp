// The software decoder's entry: which formats the device lacks, the warning
// printed before decoding them, and the dispatch to the block decoders. The
// source is checked against the image's size before anything is decoded;
// blocks that size rule leaves partly outside the data (ETC and EAC sizes
// count bits, not whole blocks) read the missing bytes as zeros.
#include "Runtime/Textures/Formats/TextureDecompression.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

bool IsCompressedFormatUnsupported(int format)
{
    const bool compressed =
        (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
    return compressed && !GetGraphicsCaps().supportsTextureFormat[format];
}

const char* GetDecompressionWarningText(int format, char* buffer, int bufferSize)
{
    const char* name = nullptr;
    if (format >= 10 && format <= 12)
        name = "DXT";
    else if (format >= 30 && format <= 33)
        name = "PVRTC";
    else if (format == 34)
        name = "ETC";
    else if (format == 35 || format == 36)
        name = "ATC";
    else if (format >= 41 && format <= 44)
        name = "EAC";
    else if (format >= 45 && format <= 47)
        name = "ETC2";
    else if (format >= 48 && format <= 59)
        name = "ASTC";
    else if (format == 28 || format == 29)
        name = "Crunch";
    if (name)
        std::snprintf(buffer, size_t(bufferSize),
                      "WARNING: %s texture format is not supported, decompressing texture\n", name);
    else
        std::snprintf(buffer, size_t(bufferSize),
                      "WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
    return buffer;
}

void PrintDecompressionWarning(int format)
{
    char text[128];
    ConsolePrint("%s", GetDecompressionWarningText(format, text, sizeof(text)));
}

bool HasSoftwareDecoder(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 34) || (format >= 41 && format <= 59);
}

namespace
{
// Bytes of the whole blocks an image of a block format covers.
int64_t WholeBlockBytes(int format, int width, int height)
{
    const int64_t blocks = ((int64_t(width) + 3) / 4) * ((int64_t(height) + 3) / 4);
    const bool sixteen = format == kTexFormatDXT3 || format == kTexFormatDXT5 || format == kTexFormatETC2RGBA8 ||
                         format == kTexFormatEACRG || format == kTexFormatEACRGSigned;
    return blocks * (sixteen ? 16 : 8);
}
}

bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source, int64_t sourceSize,
                                   int destWidth, int destHeight, uint8_t* destination)
{
    if (!HasSoftwareDecoder(format))
        return false;
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return false;
    const int64_t needed = CalculateImageSize(width, height, format);
    if (sourceSize < needed)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Compressed texture data is truncated: %" PRId64 " bytes for a %dx%d image that needs %" PRId64,
                      sourceSize, width, height, needed);
        ErrorString(message);
        return false;
    }
    if (format >= 30 && format <= 33)
    {
        DecodePVRTCImage(format <= 31, width, height, source, sourceSize, destWidth, destHeight, destination);
        return true;
    }
    if (IsASTCTextureFormat(format))
        return DecodeASTCImage(GetASTCBlockSize(format), width, height, source, sourceSize, destWidth, destHeight,
                               destination);
    // Block formats: the last blocks may end past the data; decode those
    // from a zero-filled copy so no byte past the source is read.
    const int64_t whole = WholeBlockBytes(format, width, height);
    const uint8_t* blocks = source;
    std::vector<uint8_t> padded;
    if (sourceSize < whole)
    {
        padded.assign(size_t(whole), 0);
        std::memcpy(padded.data(), source, size_t(sourceSize));
        blocks = padded.data();
    }
    if (format >= 10 && format <= 12)
        DecodeDXTImage(format, width, height, blocks, destWidth, destHeight, destination);
    else if (format >= 41 && format <= 44)
        DecodeEACImage(format, width, height, blocks, destWidth, destHeight, destination);
    else
        DecodeETCImage(format, width, height, blocks, destWidth, destHeight, destination);
    return true;
}
