/*
 * Creates, loads and frees GI images, and expands an image into a per-texel guide for dilation.
 * The texels belong to their GIImage: ReadGIImage replaces them, and DestroyGIImage frees them
 * with the image.
 */
#include "Runtime/GI/Scene/GIImage.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GI/Scene/GIDataStream.h"

namespace
{
const size_t kGIImageAlignment = 16;

bool ReadImageInt(GIDataStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4)
        return false;
    value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

uint32_t* AllocateTexels(int64_t count)
{
    return static_cast<uint32_t*>(
        KOVEX_MALLOC_ALIGNED(MemLabel::GI, size_t(count) * sizeof(uint32_t), kGIImageAlignment));
}
} // namespace

GIImage* CreateGIImage(int32_t width, int32_t height)
{
    GIImage* image = KOVEX_NEW(GIImage, MemLabel::GI)();
    image->width = width;
    image->height = height;
    if (width > 0 && height > 0)
        image->texels = AllocateTexels(int64_t(width) * height);
    return image;
}

bool ReadGIImage(GIImage& image, GIDataStream& stream)
{
    int32_t width = 0, height = 0;
    if (!ReadImageInt(stream, width) || !ReadImageInt(stream, height))
        return false;
    // Two negative sides multiply to a positive count: a damaged file.
    if (width < 0 && height < 0)
        return false;
    const int64_t count = int64_t(width) * height;
    if (count <= 0)
        return true;
    // Compared in whole texels: 1000 bytes left allow at most 250.
    if (uint64_t(count) > stream.GetRemaining() / 4)
        return false;
    // The old texels go only once the sizes have passed, so the earlier failures leave the image
    // as it was. A short read after this point returns false with the new size already set.
    if (image.texels != nullptr)
        KOVEX_FREE(MemLabel::GI, image.texels);
    image.texels = AllocateTexels(count);
    image.width = width;
    image.height = height;
    // Little-endian texels straight into place (the engine runs little-endian).
    const size_t bytes = size_t(count) * sizeof(uint32_t);
    return stream.Read(image.texels, bytes) == bytes;
}

void DestroyGIImage(GIImage* image)
{
    if (image == nullptr)
        return;
    if (image->texels != nullptr)
        KOVEX_FREE(MemLabel::GI, image->texels);
    KOVEX_DELETE(image, MemLabel::GI);
}

std::vector<int32_t> GIDilationGuide(const GIImage* map, int width, int height)
{
    std::vector<int32_t> guide;
    if (map == nullptr || map->texels == nullptr || width <= 0 || height <= 0)
        return guide;
    int shift = 0;
    if (map->width == width && map->height == height)
        shift = 0;
    else if (int64_t(map->width) * 2 == width && int64_t(map->height) * 2 == height)
        shift = 1;
    else
        return guide;
    guide.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            guide[size_t(y) * size_t(width) + size_t(x)] =
                int32_t(map->texels[size_t(y >> shift) * size_t(map->width) + size_t(x >> shift)]);
    return guide;
}
