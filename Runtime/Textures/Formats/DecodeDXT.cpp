// DXT1, DXT3 and DXT5 (S3TC) blocks: 4x4 pixels, little-endian, pixels in
// row-major order inside a block, blocks row-major.
#include <algorithm>

#include "Runtime/Textures/Formats/TextureDecompression.h"

namespace
{
// Repeats the top bits in the low ones so that the full range is reached: 31 gives 255 and 16
// gives 132.
inline int Expand5(int v)
{
    return (v << 3) | (v >> 2);
}
inline int Expand6(int v)
{
    return (v << 2) | (v >> 4);
}
// Assembled from bytes, so neither the host's byte order nor the pointer's alignment matters.
inline uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The colour half of a block; threeColorMode when DXT1's first colour is
// not above the second (the fourth entry is then transparent black).
void DecodeColors(const uint8_t* p, bool dxt1, uint8_t out[16][4])
{
    const int c0 = p[0] | (p[1] << 8), c1 = p[2] | (p[3] << 8);
    int palette[4][4];
    palette[0][0] = Expand5(c0 >> 11), palette[0][1] = Expand6((c0 >> 5) & 63), palette[0][2] = Expand5(c0 & 31);
    palette[1][0] = Expand5(c1 >> 11), palette[1][1] = Expand6((c1 >> 5) & 63), palette[1][2] = Expand5(c1 & 31);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
    // The raw 16-bit colours are compared, not the expanded ones. DXT3 and DXT5 use four colours
    // whatever their order.
    const bool fourColors = !dxt1 || c0 > c1;
    for (int c = 0; c < 3; ++c)
    {
        if (fourColors)
        {
            // Thirds between the end colours, truncated: 255 and 0 give 170 and 85.
            palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
            palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
        }
        else
        {
            palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
            palette[3][c] = 0;
        }
    }
    if (!fourColors)
        palette[3][3] = 0;
    // Two bits per pixel, with pixel 0 in the lowest two.
    const uint32_t indices = Read32(p + 4);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            out[i][c] = uint8_t(palette[(indices >> (2 * i)) & 3][c]);
}

// Four bits per pixel, low half of a byte first; times 17 maps 15 to 255.
void DecodeExplicitAlpha(const uint8_t* p, uint8_t out[16][4])
{
    for (int i = 0; i < 16; ++i)
        out[i][3] = uint8_t(((p[i / 2] >> (4 * (i & 1))) & 15) * 17);
}

// The order of the two end values picks the palette. With 70 and 0, six steps 60, 50 ... 10 lie
// between them; with 0 and 50 there are four, 10 to 40, and entries 6 and 7 become 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* p, uint8_t out[16][4])
{
    const int a0 = p[0], a1 = p[1];
    int alpha[8] = {a0, a1};
    if (a0 > a1)
        for (int i = 1; i < 7; ++i)
            alpha[i + 1] = (a0 * (7 - i) + a1 * i) / 7;
    else
    {
        for (int i = 1; i < 5; ++i)
            alpha[i + 1] = (a0 * (5 - i) + a1 * i) / 5;
        alpha[6] = 0, alpha[7] = 255;
    }
    // The 3-bit indices cross byte boundaries, so all 48 bits are gathered into one word first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i][3] = uint8_t(alpha[(bits >> (3 * i)) & 7]);
}
}

void DecodeDXTImage(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight,
                    uint8_t* destination)
{
    const bool dxt1 = format == kTexFormatDXT1;
    const int blockBytes = dxt1 ? 8 : 16;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    uint8_t texels[16][4];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (int64_t(by) * blocksX + bx) * blockBytes;
            // Runs before the alpha decoders because it writes an alpha for all 16 pixels, which
            // they then replace. In 16-byte blocks the colour half comes second.
            DecodeColors(dxt1 ? block : block + 8, dxt1, texels);
            if (format == kTexFormatDXT3)
                DecodeExplicitAlpha(block, texels);
            else if (format == kTexFormatDXT5)
                DecodeInterpolatedAlpha(block, texels);
            // Clips to the destination. With a width of 6 the second block writes 2 columns; a
            // third gets -2 and its loop does not run.
            const int columns = std::min(4, destWidth - bx * 4), rows = std::min(4, destHeight - by * 4);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                {
                    uint8_t* d = destination + ((int64_t(by) * 4 + y) * destWidth + bx * 4 + x) * 4;
                    for (int c = 0; c < 4; ++c)
                        d[c] = texels[y * 4 + x][c];
                }
        }
}
