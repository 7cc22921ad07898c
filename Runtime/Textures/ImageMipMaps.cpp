// Mip chains built on the CPU from level 0, and the padded copy of
// block-compressed images into larger block images.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/Image.h"

// The buffer holds level 0 and must have room for the whole chain, packed without gaps. Each level
// is made from the one before it, so the levels have to be built in order. Sides halve rounding
// down and stop at 1: 5 gives 2, then 1.
void CreateMipMaps(uint8_t* data, int w, int h, int d, TextureFormat format)
{
    if (data == nullptr || !IsImageFormat(format) || w <= 0 || h <= 0 || d <= 0)
        return;
    const int b = GetImageBytesPerPixel(format);
    const int levels = CalculateMipMapCount(w, h, d);
    uint8_t* scratch = nullptr;
    uint8_t* current = data;
    for (int level = 1; level < levels; ++level)
    {
        const int w2 = std::max(w / 2, 1), h2 = std::max(h / 2, 1), d2 = std::max(d / 2, 1);
        // The next level starts right after the current one: at 4 bytes per pixel an 8 x 8 level
        // takes 256 bytes, so level 1 begins at byte 256.
        uint8_t* next = current + int64_t(b) * w * h * d;
        const int64_t sliceBytes = int64_t(b) * w * h, nextSliceBytes = int64_t(b) * w2 * h2;
        if (d < 2)
        {
            ImageRef to(w2, h2, b * w2, format, next);
            to.BlitImage(ImageRef(w, h, b * w, format, current), kBlitBilinear);
        }
        else
        {
            // Allocated at the first level with depth and kept for the later ones, whose slices
            // are never larger.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(MallocWithLabel(size_t(b + nextSliceBytes), 16, MemLabel::TempAlloc,
                                                                kAllocateOptionNone, __FILE__, __LINE__));
            const uint8_t* from = current;
            // Each new slice averages two old ones. With an odd depth the last slice is not read:
            // depth 5 gives 2 slices, from 0 and 1 and from 2 and 3.
            for (int k = 0; k < d2; ++k, from += 2 * sliceBytes)
            {
                uint8_t* slice = next + k * nextSliceBytes;
                ImageRef to(w2, h2, b * w2, format, slice);
                to.BlitImage(ImageRef(w, h, b * w, format, const_cast<uint8_t*>(from)), kBlitBilinear);
                ImageRef other(w2, h2, b * w2, format, scratch);
                other.BlitImage(ImageRef(w, h, b * w, format, const_cast<uint8_t*>(from + sliceBytes)), kBlitBilinear);
                // The average truncates: 5 and 8 give 6.
                for (int64_t i = 0; i < nextSliceBytes; ++i)
                    slice[i] = uint8_t((slice[i] + scratch[i]) >> 1);
            }
        }
        w = w2, h = h2, d = d2;
        current = next;
    }
    // The scratch slice is the only temporary allocation, freed last.
    FreeWithLabel(scratch, MemLabel::TempAlloc);
}

// Bytes of one 4 x 4 block. A format not listed counts as 16, so a new 8-byte format must be added
// here.
int GetCompressedBlockBytes(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1RGB:
    case kTexFormatATCRGB:
    case kTexFormatEACR:
    case kTexFormatEACRSigned:
    case kTexFormatETC2RGB:
    case kTexFormatETC2RGBA1:
        return 8;
    default:
        return 16;
    }
}

bool CopyCompressedImagePadded(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool clearPadding,
                               int64_t sourceBytes)
{
    const int64_t blockBytes = GetCompressedBlockBytes(format);
    // Sizes round up to whole blocks: a width of 5 takes 2 blocks, 16 bytes a row at 8 bytes per
    // block.
    const int64_t sourceRow = blockBytes * ((int64_t(sourceWidth) + 3) / 4);
    const int64_t destinationRow = blockBytes * ((int64_t(destinationWidth) + 3) / 4);
    const int64_t sourceRows = (int64_t(sourceHeight) + 3) / 4;
    const int64_t destinationRows = (int64_t(destinationHeight) + 3) / 4;
    // The comparison is in blocks, so a source 7 wide fits a destination 5 wide. A refusal writes
    // nothing.
    if (sourceRow > destinationRow || sourceRows > destinationRows)
        return false;
    // Whole block rows the source really holds (sizes that count bits, not
    // whole blocks, end inside the last block row).
    const int64_t available = sourceRow > 0 ? std::max<int64_t>(sourceBytes, 0) / sourceRow : 0;
    // An 8 x 8 source with 8-byte blocks has 2 rows of 16 bytes. Given 24 bytes, only 1 row is
    // copied and the result is false.
    const int64_t copied = std::min(sourceRows, available);
    for (int64_t r = 0; r < copied; ++r)
    {
        uint8_t* to = destination + r * destinationRow;
        std::memcpy(to, source + r * sourceRow, size_t(sourceRow));
        if (clearPadding)
            std::memset(to + sourceRow, 0, size_t(destinationRow - sourceRow));
    }
    // Clears the rows below the picture as well as those the source was too short to fill.
    if (clearPadding)
        std::memset(destination + copied * destinationRow, 0, size_t((destinationRows - copied) * destinationRow));
    return copied == sourceRows;
}
