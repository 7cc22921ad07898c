// PVRTC1 at 2 and 4 bits per pixel. Each 8-byte block (little-endian: the
// modulation word, then the colour word) carries two colours A and B; the
// picture is A and B upscaled bilinearly from the block centres (blocks
// wrap around the grid's edges), blended per pixel by its modulation weight
// in eighths. Blocks are stored in Morton order.
//
// Colours widen to 8 bits before the upscale (5-bit channels by bit
// replication, 4-bit alpha times 17; the 3- and 4-bit channels of a
// translucent colour first widen to 5 and 4 bits as the format defines);
// the upscale rounds to nearest.
#include <algorithm>
#include <cstring>

#include "Runtime/Textures/Formats/TextureDecompression.h"

namespace
{
struct PvrColor
{
    int r, g, b, a;
};

inline int Widen5To8(int v)
{
    return (v << 3) | (v >> 2);
}

PvrColor ColorA(uint32_t c)
{
    if (c & 0x8000)
    {
        const int b4 = (c >> 1) & 0xF;
        return {Widen5To8((c >> 10) & 0x1F), Widen5To8((c >> 5) & 0x1F), Widen5To8((b4 << 1) | (b4 >> 3)), 255};
    }
    const int r4 = (c >> 8) & 0xF, g4 = (c >> 4) & 0xF, b3 = (c >> 1) & 0x7, a3 = (c >> 12) & 0x7;
    return {Widen5To8((r4 << 1) | (r4 >> 3)), Widen5To8((g4 << 1) | (g4 >> 3)), Widen5To8((b3 << 2) | (b3 >> 1)),
            (a3 << 1) * 17};
}

PvrColor ColorB(uint32_t c)
{
    if (c & 0x80000000u)
        return {Widen5To8((c >> 26) & 0x1F), Widen5To8((c >> 21) & 0x1F), Widen5To8((c >> 16) & 0x1F), 255};
    const int r4 = (c >> 24) & 0xF, g4 = (c >> 20) & 0xF, b4 = (c >> 16) & 0xF, a3 = (c >> 28) & 0x7;
    return {Widen5To8((r4 << 1) | (r4 >> 3)), Widen5To8((g4 << 1) | (g4 >> 3)), Widen5To8((b4 << 1) | (b4 >> 3)),
            (a3 << 1) * 17};
}

struct PvrtcImage
{
    const uint8_t* data;
    int64_t size;
    bool twoBpp;
    int blocksX, blocksY;
    int blockWidth; // 8 at 2 bpp, 4 at 4 bpp

    // Morton index: y bits in the even positions, x bits in the odd ones, up
    // to the bits of the smaller dimension; the larger one's rest above.
    int64_t BlockIndex(int bx, int by) const
    {
        const int minDimension = std::min(blocksX, blocksY);
        int64_t index = 0;
        int bit = 0;
        for (; (1 << bit) < minDimension; ++bit)
        {
            index |= int64_t((by >> bit) & 1) << (2 * bit);
            index |= int64_t((bx >> bit) & 1) << (2 * bit + 1);
        }
        const int rest = blocksX > blocksY ? (bx >> bit) : (by >> bit);
        return index | (int64_t(rest) << (2 * bit));
    }

    // A block past the data reads as zeros.
    void Block(int bx, int by, uint32_t& modulation, uint32_t& color) const
    {
        bx = ((bx % blocksX) + blocksX) % blocksX;
        by = ((by % blocksY) + blocksY) % blocksY;
        const int64_t offset = BlockIndex(bx, by) * 8;
        modulation = color = 0;
        if (offset + 8 > size)
            return;
        const uint8_t* p = data + offset;
        modulation = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        color = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    }

    // The stored modulation weight (0..8) of pixel (x, y), or -1 for the
    // pixels a 2-bpp interpolated block does not store; punch marks the
    // 4-bpp punch-through value.
    int StoredWeight(int x, int y, bool* punch = nullptr, int* interpolation = nullptr) const
    {
        const int gridWidth = blocksX * blockWidth, gridHeight = blocksY * 4;
        x = ((x % gridWidth) + gridWidth) % gridWidth;
        y = ((y % gridHeight) + gridHeight) % gridHeight;
        uint32_t modulation, color;
        Block(x / blockWidth, y / 4, modulation, color);
        const int lx = x % blockWidth, ly = y % 4;
        const bool modeFlag = color & 1;
        if (punch)
            *punch = false;
        if (!twoBpp)
        {
            const int value = (modulation >> (2 * (ly * 4 + lx))) & 3;
            if (!modeFlag)
            {
                static const int kWeights[4] = {0, 3, 5, 8};
                return kWeights[value];
            }
            static const int kPunchWeights[4] = {0, 4, 4, 8};
            if (punch)
                *punch = value == 2;
            return kPunchWeights[value];
        }
        if (!modeFlag)
            return ((modulation >> (ly * 8 + lx)) & 1) ? 8 : 0;
        // Interpolated: 2-bit values for the pixels with (x ^ y) even, in
        // order. Bit 0 of the word chooses the kind of interpolation; then
        // the first stored value's low bit comes from bit 1, and bit 20 of
        // the value at (4, 2) from bit 21.
        int kind = 1; // both directions
        if (modulation & 1)
        {
            kind = (modulation & (1u << 20)) ? 3 : 2; // vertical only : horizontal only
            modulation = (modulation & (1u << 21)) ? (modulation | (1u << 20)) : (modulation & ~(1u << 20));
            modulation = (modulation & 2) ? (modulation | 1u) : (modulation & ~1u);
        }
        if (interpolation)
            *interpolation = kind;
        if (((lx ^ ly) & 1) != 0)
            return -1;
        const int slot = (ly * 8 + lx) / 2;
        static const int kWeights[4] = {0, 3, 5, 8};
        return kWeights[(modulation >> (2 * slot)) & 3];
    }

    int Weight(int x, int y, bool& punch) const
    {
        int kind = 1;
        const int stored = StoredWeight(x, y, &punch, &kind);
        if (stored >= 0)
            return stored;
        const int left = StoredWeight(x - 1, y), right = StoredWeight(x + 1, y);
        const int up = StoredWeight(x, y - 1), down = StoredWeight(x, y + 1);
        if (kind == 2)
            return (left + right + 1) / 2;
        if (kind == 3)
            return (up + down + 1) / 2;
        return (left + right + up + down + 2) / 4;
    }
};

int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}

void DecodePVRTCImage(bool twoBpp, int width, int height, const uint8_t* source, int64_t sourceSize, int destWidth,
                      int destHeight, uint8_t* destination)
{
    PvrtcImage image;
    image.data = source;
    image.size = sourceSize;
    image.twoBpp = twoBpp;
    image.blockWidth = twoBpp ? 8 : 4;
    image.blocksX = std::max(width / image.blockWidth, 2);
    image.blocksY = std::max(height / 4, 2);
    const int half = image.blockWidth / 2;
    const int total = image.blockWidth * 4;

    // The four blocks around the previous pixel, kept while they repeat.
    int cachedX = INT32_MIN, cachedY = INT32_MIN;
    PvrColor a[4] = {}, b[4] = {};
    const int rows = std::min(height, destHeight), columns = std::min(width, destWidth);
    for (int y = 0; y < rows; ++y)
    {
        const int py = y - 2;
        const int by = FloorDiv(py, 4), fy = py - by * 4;
        for (int x = 0; x < columns; ++x)
        {
            const int px = x - half;
            const int bx = FloorDiv(px, image.blockWidth), fx = px - bx * image.blockWidth;
            if (bx != cachedX || by != cachedY)
            {
                for (int k = 0; k < 4; ++k)
                {
                    uint32_t modulation, color;
                    image.Block(bx + (k & 1), by + (k >> 1), modulation, color);
                    a[k] = ColorA(color & 0xFFFF);
                    b[k] = ColorB(color);
                }
                cachedX = bx, cachedY = by;
            }
            const int w00 = (image.blockWidth - fx) * (4 - fy), w10 = fx * (4 - fy);
            const int w01 = (image.blockWidth - fx) * fy, w11 = fx * fy;
            auto upscale = [&](const PvrColor* c, int PvrColor::*channel) {
                return (c[0].*channel * w00 + c[1].*channel * w10 + c[2].*channel * w01 + c[3].*channel * w11 +
                        total / 2) /
                       total;
            };
            bool punch = false;
            const int w = image.Weight(x, y, punch);
            uint8_t* d = destination + (int64_t(y) * destWidth + x) * 4;
            int PvrColor::*channels[4] = {&PvrColor::r, &PvrColor::g, &PvrColor::b, &PvrColor::a};
            for (int c = 0; c < 4; ++c)
                d[c] = uint8_t((upscale(a, channels[c]) * (8 - w) + upscale(b, channels[c]) * w) >> 3);
            if (punch)
                d[3] = 0;
        }
    }
}
