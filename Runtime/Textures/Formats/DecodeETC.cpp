// ETC1, ETC2 (RGB, punch-through alpha, RGBA8 with its EAC alpha) and the
// EAC channel blocks, from the published block formats. Blocks are 4x4
// pixels read as big-endian 64-bit words in row-major order; pixels inside
// a block are indexed column by column.
#include <algorithm>
#include <cstring>

#include "Runtime/Textures/Formats/TextureDecompression.h"

namespace
{
// Column order follows the pixel index: its high bit picks the sign, its low bit the larger
// magnitude.
const int kETCModifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
                                 {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};
// Offsets that the T and H modes add to and subtract from their base colours.
const int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}
// `count` bits of the block whose highest is bit `top`.
inline int Bits(uint64_t block, int count, int top)
{
    // The result is shifted down to bit 0: a count of 4 with top 63 reads bits 63 to 60.
    return int((block >> (top - count + 1)) & ((1ull << count) - 1));
}
inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
inline int Extend4(int v)
{
    return v * 17;
}
inline int Extend5(int v)
{
    return (v << 3) | (v >> 2);
}
inline int Extend6(int v)
{
    return (v << 2) | (v >> 4);
}
// Widens 7 bits to 8 by repeating the top bit: 64 gives 129 and 127 gives 255.
inline int Extend7(int v)
{
    return (v << 1) | (v >> 6);
}

struct Texel
{
    uint8_t r, g, b, a;
};

// The 2-bit index of pixel (x, y): most significant bit from the upper
// half of the low word.
inline int PixelIndex(uint64_t block, int x, int y)
{
    // Column by column: pixel (1, 2) is number 6 and takes its index from bits 22 and 6.
    const int i = x * 4 + y;
    return int(((block >> (16 + i)) & 1) << 1 | ((block >> i) & 1));
}

// Decodes one 64-bit colour block. etc2 enables the T, H and planar modes;
// punchThrough reads the diff bit as the opaque bit.
void DecodeColorBlock(uint64_t block, bool etc2, bool punchThrough, Texel out[16])
{
    const bool diff = (block >> 33) & 1;
    const bool flip = (block >> 32) & 1;
    // In the punch-through format bit 33 no longer selects the individual mode, so such a block
    // goes down the differential path whatever the bit says. A clear bit makes index 2
    // transparent.
    const bool opaque = punchThrough ? diff : true;
    int base[2][3];
    if (!diff && !punchThrough)
    {
        // Individual mode: in each of the top three bytes, the high four bits belong to the first
        // sub-block and the low four to the second.
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend4(Bits(block, 4, 63 - 8 * c));
            base[1][c] = Extend4(Bits(block, 4, 59 - 8 * c));
        }
    }
    else
    {
        int five[3], sum[3];
        for (int c = 0; c < 3; ++c)
        {
            five[c] = Bits(block, 5, 63 - 8 * c);
            // A 3-bit two's complement number, -4 to 3: a stored 5 means -3.
            int delta = Bits(block, 3, 58 - 8 * c);
            if (delta >= 4)
                delta -= 8;
            sum[c] = five[c] + delta;
        }
        // A second colour outside 0 to 31, such as 30 + 3 = 33, marks an ETC2 mode. Red is tested
        // first, then green, then blue, and the order matters: once red overflows, the other two
        // sums are just colour bits and may overflow as well.
        if (etc2 && (sum[0] < 0 || sum[0] > 31))
        {
            // T mode.
            int c1[3] = {Extend4((Bits(block, 2, 60) << 2) | Bits(block, 2, 57)), Extend4(Bits(block, 4, 55)),
                         Extend4(Bits(block, 4, 51))};
            int c2[3] = {Extend4(Bits(block, 4, 47)), Extend4(Bits(block, 4, 43)), Extend4(Bits(block, 4, 39))};
            // The three index bits are 35, 34 and 32; bit 33 between them is the diff or opaque
            // bit.
            const int d = kETCDistances[(Bits(block, 2, 35) << 1) | Bits(block, 1, 32)];
            Texel paint[4];
            // The first colour is used as it is, while the second supplies three paints: raised,
            // plain and lowered by the distance.
            paint[0] = {uint8_t(c1[0]), uint8_t(c1[1]), uint8_t(c1[2]), 255};
            paint[1] = {uint8_t(Clamp255(c2[0] + d)), uint8_t(Clamp255(c2[1] + d)), uint8_t(Clamp255(c2[2] + d)), 255};
            paint[2] = {uint8_t(c2[0]), uint8_t(c2[1]), uint8_t(c2[2]), 255};
            paint[3] = {uint8_t(Clamp255(c2[0] - d)), uint8_t(Clamp255(c2[1] - d)), uint8_t(Clamp255(c2[2] - d)), 255};
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                {
                    const int index = PixelIndex(block, x, y);
                    // The index is read by columns, but the output is stored by rows, as in the
                    // other modes.
                    out[y * 4 + x] = (!opaque && index == 2) ? Texel{0, 0, 0, 0} : paint[index];
                }
            return;
        }
        if (etc2 && (sum[1] < 0 || sum[1] > 31))
        {
            // H mode.
            const int r1 = Bits(block, 4, 62), g1 = (Bits(block, 3, 58) << 1) | Bits(block, 1, 52);
            const int b1 = (Bits(block, 1, 51) << 3) | Bits(block, 3, 49);
            const int r2 = Bits(block, 4, 46), g2 = Bits(block, 4, 42), b2 = Bits(block, 4, 38);
            const int v1 = (r1 << 8) | (g1 << 4) | b1, v2 = (r2 << 8) | (g2 << 4) | b2;
            // The lowest distance bit is not stored; it comes from the order of the two colours
            // taken as 12-bit numbers. A first colour of 0x123 against 0x122 gives 1, the reverse
            // gives 0. It must be compared before widening into separate channels.
            const int d = kETCDistances[(Bits(block, 1, 34) << 2) | (Bits(block, 1, 32) << 1) | (v1 >= v2 ? 1 : 0)];
            const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
            const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
            Texel paint[4];
            auto make = [](const int* c, int offset)
            {
                return Texel{uint8_t(Clamp255(c[0] + offset)), uint8_t(Clamp255(c[1] + offset)),
                             uint8_t(Clamp255(c[2] + offset)), 255};
            };
            paint[0] = make(c1, d), paint[1] = make(c1, -d), paint[2] = make(c2, d), paint[3] = make(c2, -d);
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                {
                    const int index = PixelIndex(block, x, y);
                    out[y * 4 + x] = (!opaque && index == 2) ? Texel{0, 0, 0, 0} : paint[index];
                }
            return;
        }
        if (etc2 && (sum[2] < 0 || sum[2] > 31))
        {
            // Planar mode: always opaque.
            const int ro = Extend6(Bits(block, 6, 62));
            const int go = Extend7((Bits(block, 1, 56) << 6) | Bits(block, 6, 54));
            const int bo = Extend6((Bits(block, 1, 48) << 5) | (Bits(block, 2, 44) << 3) | Bits(block, 3, 41));
            const int rh = Extend6((Bits(block, 5, 38) << 1) | Bits(block, 1, 32));
            const int gh = Extend7(Bits(block, 7, 31)), bh = Extend6(Bits(block, 6, 24));
            const int rv = Extend6(Bits(block, 6, 18)), gv = Extend7(Bits(block, 7, 12)),
                      bv = Extend6(Bits(block, 6, 5));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    // Interpolates in quarters, with 2 added for rounding: from 0 to 255 along x,
                    // pixel x = 2 gets 512 >> 2 = 128. Clamping is needed because the far corner
                    // extrapolates: with 0 at the origin and 255 at both others, pixel (3, 3)
                    // comes to 383.
                    auto plane = [x, y](int o, int h, int v)
                    { return uint8_t(Clamp255((x * (h - o) + y * (v - o) + 4 * o + 2) >> 2)); };
                    out[y * 4 + x] = {plane(ro, rh, rv), plane(go, gh, gv), plane(bo, bh, bv), 255};
                }
            return;
        }
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend5(five[c]);
            // The mask matters for ETC1, where an overflowing sum wraps (33 becomes 1, -1 becomes
            // 31); in ETC2 sums that get here are already in range.
            base[1][c] = Extend5(sum[c] & 31);
        }
    }
    const int table[2] = {Bits(block, 3, 39), Bits(block, 3, 36)};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            // With flip the sub-blocks are the top and bottom halves, otherwise the left and right
            // ones.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = PixelIndex(block, x, y);
            Texel& t = out[y * 4 + x];
            if (!opaque && index == 2)
            {
                t = {0, 0, 0, 0};
                continue;
            }
            // Without the opaque bit the two small modifiers are zero.
            const int modifier = (!opaque && (index & 1) == 0) ? 0 : kETCModifiers[table[sub]][index];
            t = {uint8_t(Clamp255(base[sub][0] + modifier)), uint8_t(Clamp255(base[sub][1] + modifier)),
                 uint8_t(Clamp255(base[sub][2] + modifier)), 255};
        }
}

// An EAC block of 8-bit values (the alpha of ETC2 RGBA8).
void DecodeAlphaBlock(uint64_t block, uint8_t out[16])
{
    // The top 16 bits hold the base, the multiplier and the table number; the other 48 are
    // indices.
    const int base = Bits(block, 8, 63), multiplier = Bits(block, 4, 55), table = Bits(block, 4, 51);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            // Pixel 0 has the highest three index bits, 47 to 45, and pixel 15 the lowest, again
            // column by column.
            const int index = Bits(block, 3, 47 - 3 * i);
            // For example, base 100 with multiplier 2, table 0 and index 7 gives 100 + 14 * 2 =
            // 128.
            out[y * 4 + x] = uint8_t(Clamp255(base + kEACModifiers[table][index] * multiplier));
        }
}

// An EAC block of 11-bit values (R11, RG11), narrowed to 8 bits as an
// unsigned normalised sample would be; signed values below 0 give 0.
void DecodeElevenBitBlock(uint64_t block, bool isSigned, uint8_t out[16])
{
    int base = Bits(block, 8, 63);
    if (isSigned)
    {
        base = base >= 128 ? base - 256 : base;
        // Folds -128 into -127, so that the range is the same on both sides of zero.
        if (base == -128)
            base = -127;
    }
    const int multiplier = Bits(block, 4, 55), table = Bits(block, 4, 51);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            const int modifier = kEACModifiers[table][Bits(block, 3, 47 - 3 * i)];
            // A zero multiplier does not flatten the block here as it does in the 8-bit one:
            // modifier 14 moves the value by 14, against 112 with multiplier 1.
            const int step = multiplier != 0 ? modifier * multiplier * 8 : modifier;
            int value;
            if (isSigned)
            {
                value = std::clamp(base * 8 + step, -1023, 1023);
                // Adding 511, half the divisor, rounds to nearest: 512 becomes 128 and 1023
                // becomes 255.
                out[y * 4 + x] = uint8_t((std::max(value, 0) * 255 + 511) / 1023);
            }
            else
            {
                // The 4 puts the base in the middle of its step of eight before the modifier is
                // added.
                value = std::clamp(base * 8 + 4 + step, 0, 2047);
                out[y * 4 + x] = uint8_t((value * 255 + 1023) / 2047);
            }
        }
}
}

void DecodeEACImage(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight,
                    uint8_t* destination)
{
    const bool twoChannels = format == kTexFormatEACRG || format == kTexFormatEACRGSigned;
    const bool isSigned = format == kTexFormatEACRSigned || format == kTexFormatEACRGSigned;
    const int blockBytes = twoChannels ? 16 : 8;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int64_t pitch = int64_t(destWidth) * 4;
    // Green starts as zeros and is not written for the one-channel formats, so they come out with
    // green 0.
    uint8_t red[16], green[16] = {};
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (int64_t(by) * blocksX + bx) * blockBytes;
            DecodeElevenBitBlock(ReadBigEndian64(block), isSigned, red);
            if (twoChannels)
                DecodeElevenBitBlock(ReadBigEndian64(block + 8), isSigned, green);
            // A block wholly outside the destination gets a count of zero or less, and its loops
            // do not run.
            const int columns = std::min(4, destWidth - bx * 4), rows = std::min(4, destHeight - by * 4);
            for (int y = 0; y < rows; ++y)
            {
                uint8_t* d = destination + (int64_t(by) * 4 + y) * pitch + int64_t(bx) * 16;
                for (int x = 0; x < columns; ++x, d += 4)
                    d[0] = red[y * 4 + x], d[1] = green[y * 4 + x], d[2] = 0, d[3] = 255;
            }
        }
}

void DecodeETCImage(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight,
                    uint8_t* destination)
{
    // Without this flag an ETC1 block with an overflowing sum would be taken for a T, H or planar
    // block.
    const bool etc2 = format != kTexFormatETC1RGB;
    const bool punchThrough = format == kTexFormatETC2RGBA1;
    const bool withAlpha = format == kTexFormatETC2RGBA8;
    const int blockBytes = withAlpha ? 16 : 8;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int64_t pitch = int64_t(destWidth) * 4;
    Texel texels[16];
    uint8_t alpha[16];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (int64_t(by) * blocksX + bx) * blockBytes;
            if (withAlpha)
            {
                // The alpha half is stored first; stepping over it leaves the colour half where
                // the other formats have it.
                DecodeAlphaBlock(ReadBigEndian64(block), alpha);
                block += 8;
            }
            DecodeColorBlock(ReadBigEndian64(block), etc2, punchThrough, texels);
            // Clipped to the destination.
            const int columns = std::min(4, destWidth - bx * 4), rows = std::min(4, destHeight - by * 4);
            for (int y = 0; y < rows; ++y)
            {
                uint8_t* d = destination + (int64_t(by) * 4 + y) * pitch + int64_t(bx) * 16;
                for (int x = 0; x < columns; ++x, d += 4)
                {
                    const Texel& t = texels[y * 4 + x];
                    // The colour decoder's alpha is 255 for RGBA8, so the separate alpha replaces
                    // it. For the other formats it is kept, and it is 0 at transparent
                    // punch-through pixels.
                    d[0] = t.r, d[1] = t.g, d[2] = t.b, d[3] = withAlpha ? alpha[y * 4 + x] : t.a;
                }
            }
        }
}
