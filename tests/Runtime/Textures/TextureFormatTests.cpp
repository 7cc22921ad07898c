// The format table, its predicates and the size rules of images and chains.
#include <gtest/gtest.h>

#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
// One expected line of the table. For the block-compressed formats bytes is 0, because a single
// pixel has no whole number of bytes of its own.
struct FormatRow
{
    TextureFormat format;
    int bytes;
    bool alpha, compressed, valid;
    int block, minimum;
};

TEST(TextureFormatTable, RowsMatchTheFormatList)
{
    // Format numbers have gaps (24 is followed by 27), and the properties are independent of one
    // another: 23 has 12 bytes per pixel yet is not valid, 28 and 29 count as compressed without
    // being valid, and 30 to 33 have block size 1 but a minimum size of 16 or 8.
    const FormatRow rows[] = {
        {0, 0, false, false, false, 1, 1},  {1, 1, true, false, true, 1, 1},    {2, 2, true, false, true, 1, 1},
        {3, 3, false, false, true, 1, 1},   {4, 4, true, false, true, 1, 1},    {5, 4, true, false, true, 1, 1},
        {6, 16, true, false, true, 1, 1},   {7, 2, false, false, true, 1, 1},   {8, 3, false, false, true, 1, 1},
        {9, 2, true, false, true, 1, 1},    {10, 0, false, true, true, 4, 4},   {11, 0, true, true, true, 4, 4},
        {12, 0, true, true, true, 4, 4},    {13, 2, true, false, true, 1, 1},   {14, 4, true, false, true, 1, 1},
        {15, 2, false, false, true, 1, 1},  {16, 4, false, false, true, 1, 1},  {17, 8, true, false, true, 1, 1},
        {18, 4, false, false, true, 1, 1},  {19, 8, false, false, true, 1, 1},  {20, 16, true, false, true, 1, 1},
        {21, 2, false, false, true, 1, 1},  {22, 0, false, false, true, 1, 1},  {23, 12, false, false, false, 1, 1},
        {24, 0, false, false, false, 1, 1}, {27, 0, false, false, false, 1, 1}, {28, 0, false, true, false, 1, 1},
        {29, 0, false, true, false, 1, 1},  {30, 0, false, true, true, 1, 16},  {31, 0, true, true, true, 1, 16},
        {32, 0, false, true, true, 1, 8},   {33, 0, true, true, true, 1, 8},    {34, 0, false, true, true, 4, 4},
        {35, 0, false, true, true, 4, 4},   {36, 0, true, true, true, 4, 4},    {37, 0, false, false, false, 1, 1},
        {40, 0, false, false, false, 1, 1}, {41, 0, false, true, true, 4, 4},   {44, 0, false, true, true, 4, 4},
        {45, 0, false, true, true, 4, 4},   {46, 0, true, true, true, 4, 4},    {47, 0, true, true, true, 4, 4},
        {48, 0, false, true, true, 1, 1},   {53, 0, false, true, true, 1, 1},   {54, 0, true, true, true, 1, 1},
        {59, 0, true, true, true, 1, 1},    {60, 0, false, false, true, 1, 1},  {61, 0, false, false, true, 1, 1},
    };
    for (const FormatRow& row : rows)
    {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(GetBytesFromTextureFormat(row.format), row.bytes);
        EXPECT_EQ(HasAlphaTextureFormat(row.format), row.alpha);
        EXPECT_EQ(IsCompressedTextureFormat(row.format), row.compressed);
        EXPECT_EQ(IsValidTextureFormat(row.format), row.valid);
        EXPECT_EQ(GetTextureFormatBlockSize(row.format), row.block);
        EXPECT_EQ(GetTextureFormatMinimumSize(row.format), row.minimum);
        EXPECT_EQ(GetBytesPerPixelUncompressed(row.format), row.compressed ? 0 : row.bytes);
    }
    // Numbers past the last listed format must be refused. 1000 is refused here even though the
    // channel layout test below finds a layout for it.
    EXPECT_FALSE(IsValidTextureFormat(62));
    EXPECT_FALSE(IsValidTextureFormat(1000));
    // Walks every index of the table, gaps included, so a number without a row above must answer
    // false to both predicates. Format 23 counts as float although it is not valid.
    for (TextureFormat f = 0; f < kTexFormatTableSize; ++f)
    {
        EXPECT_EQ(IsHalfTextureFormat(f), f >= 15 && f <= 17) << f;
        EXPECT_EQ(IsFloatTextureFormat(f), f == 6 || f == 18 || f == 19 || f == 20 || f == 23) << f;
    }
}

TEST(TextureFormatTable, ChannelLayoutsDescribeEachFormat)
{
    struct Row
    {
        TextureFormat format;
        int kind, bytes;
        // Each triple is bits, shift and mask. For 16-bit 5-6-5 red, {5, 11, 0xF800} is five set
        // bits, 0x1F, moved up by 11. In the rows of kind 256 and 65536 the triple is instead 1,
        // the channel's place in the pixel and 1 shifted by that place, so place 3 gives 8.
        int alpha[3], red[3], green[3], blue[3];
    } rows[] = {
        {1, 1, 1, {8, 0, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {2, 1, 2, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}, {4, 0, 0x000F}},
        {5, 1, 4, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}, {8, 24, int(0xFF000000u)}},
        {7, 1, 2, {0, 0, 0}, {5, 11, 0xF800}, {6, 5, 0x07E0}, {5, 0, 0x001F}},
        {13, 1, 2, {4, 0, 0x000F}, {4, 12, 0xF000}, {4, 8, 0x0F00}, {4, 4, 0x00F0}},
        {17, 65536, 8, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
        {6, 256, 16, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 8}},
        {23, 256, 12, {0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
        {1000, 1, 4, {8, 0, 0xFF}, {8, 24, int(0xFF000000u)}, {8, 16, 0xFF0000}, {8, 8, 0xFF00}},
        // No record of its own: the RGBA32 one.
        {21, 1, 4, {8, 24, int(0xFF000000u)}, {8, 0, 0xFF}, {8, 8, 0xFF00}, {8, 16, 0xFF0000}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        const TextureFormatChannelLayout* l = GetTextureFormatChannelLayout(row.format);
        EXPECT_EQ(l->kind, row.kind);
        EXPECT_EQ(l->bytesPerPixel, row.bytes);
        // Both arrays list alpha, red, green, blue in the same order; the loop pairs them by
        // position, so a change to one needs the same change to the other.
        const TextureFormatChannelLayout::Channel* channels[4] = {&l->alpha, &l->red, &l->green, &l->blue};
        const int* expected[4] = {row.alpha, row.red, row.green, row.blue};
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(channels[c]->bits, expected[c][0]) << c;
            EXPECT_EQ(channels[c]->shift, expected[c][1]) << c;
            EXPECT_EQ(channels[c]->mask, expected[c][2]) << c;
        }
    }
}

TEST(TextureFormatSizes, ImageSizesFollowTheRules)
{
    // Block formats round each side up to whole blocks: 5x3 in DXT3 is 2x1 blocks of 16 bytes, 32
    // in all, and 13x13 in 12x12 ASTC is 2x2 blocks, 64 bytes. Uncompressed rows carry no padding,
    // so 7x3 in RGB24 is 7 x 3 x 3 = 63.
    struct Row
    {
        int w, h;
        TextureFormat format;
        int64_t bytes;
    } rows[] = {
        {1, 1, kTexFormatDXT1, 8},
        {1, 1, kTexFormatDXT5, 16},
        {1, 1, kTexFormatPVRTC2RGB, 32},
        {1, 1, kTexFormatPVRTC4RGBA, 32},
        {1, 1, kTexFormatETC1RGB, 8},
        {5, 5, kTexFormatASTC4x4RGB, 64},
        {13, 13, kTexFormatASTC12x12RGBA, 64},
        // Bit counts, not whole blocks.
        {6, 6, kTexFormatETC1RGB, 18},
        {6, 6, kTexFormatETC2RGBA8, 36},
        {5, 3, kTexFormatDXT3, 32},
        {5, 3, kTexFormatATCRGB, 16},
        {3, 5, kTexFormatPacked16, 30},
        {10, 10, kTexFormatASTC5x5RGB, 64},
        {3, 2, kTexFormatRGBAFloat, 96},
        {4, 4, kTexFormatFormat22, 0},
        {4, 4, kTexFormatFormat60, 0},
        {4, 4, kTexFormatFormat61, 0},
        {7, 3, kTexFormatRGB24, 63},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CalculateImageSize(row.w, row.h, row.format), row.bytes)
            << row.w << "x" << row.h << " " << row.format;
    // Stored sizes never wrap.
    EXPECT_EQ(CalculateImageSize(65536, 65536, kTexFormatRGBAFloat), int64_t(65536) * 65536 * 16);
}

TEST(TextureFormatSizes, MipChains)
{
    // The longest side decides: 256 down to 1 takes 9 levels.
    EXPECT_EQ(CalculateMipMapCount(256, 128, 1), 9);
    // Halving rounds down: 300, 150, 75, 37, 18, 9, 4, 2, 1 is 9 levels too.
    EXPECT_EQ(CalculateMipMapCount(300, 1, 1), 9);
    // An empty image still counts as one level.
    EXPECT_EQ(CalculateMipMapCount(0, 0, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    // Depth counts like the other sides, so 64 slices give 7 levels over a 4x4 face.
    EXPECT_EQ(CalculateMipMapCount(4, 4, 64), 7);
    // The nine levels hold 65536 + 16384 + ... + 1 = 87381 pixels, at 4 bytes each 349524.
    EXPECT_EQ(CalculateMipMapsSize(256, 256, kTexFormatRGBA32, 9), 349524);
    EXPECT_EQ(CalculateMipMapsSize(256, 256, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(CalculateMipMapsSize(0, 256, kTexFormatRGBA32, 3), 0);
    EXPECT_EQ(CalculateFullMipChainSize(256, 256, kTexFormatRGBA32), 349524);
    // Once the short side reaches 1 it stays there while the long one goes on halving, hence the
    // 4, 2 and 1 at the end.
    EXPECT_EQ(CalculateFullMipChainSize(256, 64, kTexFormatAlpha8),
              256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 + 2 + 1);
    // DXT levels never drop below one block.
    EXPECT_EQ(CalculateFullMipChainSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    // The level is the first whose two sides both fit: level 1 is 512x256, still too wide, and
    // level 2 is 256x128.
    EXPECT_EQ(CalculateMipLevelForSize(1024, 512, 256, 256), 2);
    EXPECT_EQ(CalculateMipLevelForSize(100, 100, 128, 128), 0);
    // The width fits from the start, but the height needs three halvings, 2048 to 256.
    EXPECT_EQ(CalculateMipLevelForSize(512, 2048, 512, 256), 3);
}

TEST(TextureFormatSizes, RenderTextureFormatPredicates)
{
    // The sets nest: both depth formats are also half-or-depth formats, while no float format
    // belongs to either group.
    for (int f = 0; f < 20; ++f)
    {
        EXPECT_EQ(IsDepthRTFormat(f), f == 1 || f == 3) << f;
        EXPECT_EQ(IsHalfOrDepthRTFormat(f), f == 1 || f == 2 || f == 3 || f == 13 || f == 15) << f;
        EXPECT_EQ(IsFloatRTFormat(f), f == 11 || f == 12 || f == 14) << f;
    }
}
}
