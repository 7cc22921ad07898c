/*
 * Tests whether a rectangle lies inside a square atlas, and caps an atlas's texel count.
 */
#include "Runtime/GI/Enlighten/GIAtlasPlacement.h"

bool GISystemFitsInAtlas(int32_t atlasSize, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height)
{
    return atlasSize > 0 && offsetX >= 0 && offsetY >= 0 && width >= 0 && height >= 0 &&
           int64_t(offsetX) + width <= atlasSize && int64_t(offsetY) + height <= atlasSize;
}

uint64_t MaxGIAtlasTexels(uint64_t systemTexels)
{
    // The product saturates instead of wrapping. 10000 texels give 40000, which the minimum then
    // raises to 65536.
    const uint64_t packed = systemTexels > UINT64_MAX / 4 ? UINT64_MAX : systemTexels * 4;
    return packed > kGIMinAtlasTexels ? packed : kGIMinAtlasTexels;
}
