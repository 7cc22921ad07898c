// Feeds arbitrary bytes to the texture readers. The first byte picks the
// reader: PNG and JPEG files loaded into an image (and encoded again), a
// block-compressed level of a chosen format and size decoded and read back
// as pixels, or an image of a chosen format blitted into another with a
// chosen mode. Bad data must give a clear failure, never a crash, a read
// outside the bytes given, or time and memory beyond what they describe.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageEncoding.h"
#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/TexturePixelAccess.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
const int kBlockFormats[] = {
    kTexFormatDXT1,         kTexFormatDXT3,          kTexFormatDXT5,        kTexFormatPVRTC2RGB,  kTexFormatPVRTC2RGBA,
    kTexFormatPVRTC4RGB,    kTexFormatPVRTC4RGBA,    kTexFormatETC1RGB,     kTexFormatETC2RGB,    kTexFormatETC2RGBA1,
    kTexFormatETC2RGBA8,    kTexFormatASTC4x4RGB,    kTexFormatASTC5x5RGBA, kTexFormatASTC6x6RGB, kTexFormatASTC8x8RGBA,
    kTexFormatASTC10x10RGB, kTexFormatASTC12x12RGBA, kTexFormatEACR,        kTexFormatATCRGB};
const TextureFormat kImageFormats[] = {kTexFormatAlpha8,   kTexFormatARGB4444,  kTexFormatRGB24,   kTexFormatRGBA32,
                                       kTexFormatARGB32,   kTexFormatARGBFloat, kTexFormatRGB565,  kTexFormatBGR24,
                                       kTexFormatRGBA4444, kTexFormatBGRA32,    kTexFormatRHalf,   kTexFormatRGHalf,
                                       kTexFormatRGBAHalf, kTexFormatRFloat,    kTexFormatRGFloat, kTexFormatRGBAFloat,
                                       kTexFormatPacked16, kTexFormatRGBFloat,  kTexFormatABGR32};

void LoadFile(const uint8_t* data, size_t size)
{
    Image image;
    if (DecodeImageFileIntoImage(image, data, size))
    {
        dynamic_array<uint8_t> png;
        EncodeImageToPNG(image, png);
    }
}

void DecodeBlocks(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const int format = kBlockFormats[data[0] % (sizeof(kBlockFormats) / sizeof(kBlockFormats[0]))];
    const int width = 1 + data[1], height = 1 + data[2];
    // An exact copy: any read past the blocks given is caught.
    std::vector<uint8_t> blocks(data + 3, data + size);
    const int destWidth = std::max(width, GetTextureFormatMinimumSize(format));
    const int destHeight = std::max(height, GetTextureFormatMinimumSize(format));
    std::vector<uint8_t> pixels(size_t(destWidth) * destHeight * 4);
    DecompressNativeTextureFormat(format, width, height, blocks.data(), int64_t(blocks.size()), destWidth, destHeight,
                                  pixels.data());
    // Pixel reads assume a whole level: only when the bytes hold one.
    if (int64_t(blocks.size()) >= CalculateImageSize(width, height, format))
    {
        std::vector<ColorRGBA32> colors(size_t(width) * height);
        GetImagePixels32(blocks.data(), width, height, format, 0, 0, width, height, colors.data());
        GetImagePixels32(blocks.data(), width, height, format, width / 2, height / 3, (width + 1) / 2, 1,
                         colors.data());
        GetImagePixelBilinear(blocks.data(), width, height, format, data[1] & 1, 0.3f, 0.7f);
    }
}

void Blit(const uint8_t* data, size_t size)
{
    if (size < 6)
        return;
    const size_t count = sizeof(kImageFormats) / sizeof(kImageFormats[0]);
    const TextureFormat from = kImageFormats[data[0] % count], to = kImageFormats[data[1] % count];
    const int sw = 1 + data[2] % 64, sh = 1 + data[3] % 64, dw = 1 + data[4] % 64, dh = 1 + (data[5] & 0x3F);
    const ImageBlitMode mode = ImageBlitMode((data[5] >> 6) & 3);
    Image source(sw, sh, from), destination(dw, dh, to);
    const size_t bytes = size_t(source.GetRowBytes()) * sh;
    const size_t given = std::min(bytes, size - 6);
    std::memset(source.GetImageData(), 0, bytes);
    std::memcpy(source.GetImageData(), data + 6, given);
    destination.BlitImage(source, mode, (data[0] & 0x80) != 0);
    destination.FlipImageY();
    destination.PadImageBorder(dw / 2 + 1, dh / 2 + 1);
    if (!IsFloatTextureFormat(to) && !IsHalfTextureFormat(to))
        destination.ClearImage(ColorRGBA32(data[2], data[3], data[4], data[5]), ImageClearMode(1 + data[1] % 3));
    // Mip chains of a square image in place.
    if (IsImageFormat(from) && from != kTexFormatPacked16)
    {
        const int side = 1 << (data[2] % 6);
        int64_t chain = 0;
        for (int level = side; level >= 1; level /= 2)
            chain += int64_t(level) * level * GetImageBytesPerPixel(from);
        std::vector<uint8_t> levels(static_cast<size_t>(chain));
        std::memcpy(levels.data(), data + 6, std::min(levels.size(), size - 6));
        CreateMipMaps(levels.data(), side, side, 1, from);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> rest(data + 1, data + size);
    switch (data[0] % 3)
    {
    case 0:
        LoadFile(rest.data(), rest.size());
        break;
    case 1:
        DecodeBlocks(rest.data(), rest.size());
        break;
    default:
        Blit(rest.data(), rest.size());
        break;
    }
    return 0;
}
