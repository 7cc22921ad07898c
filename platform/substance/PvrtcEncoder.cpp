// The encoder takes each block's per-channel minimum as colour A and its
// maximum as colour B, then picks every texel's modulation against the
// colours a decoder will actually upscale there, so that the rounding of
// the quantised colours and of the upscale is part of the choice.
#include "platform/substance/PvrtcEncoder.h"

#include <algorithm>
#include <array>

namespace substancekit {
namespace {
// Compresses one level of RGBA texels into PVRTC blocks and appends them to a vector.
// EncodePvrtc4Level makes three passes: it fixes the two colours of each block, chooses a 2-bit
// modulation for each texel, then writes the blocks out. The first pass must finish before the
// second starts, because a texel's decoded colour mixes the colours of neighbouring blocks.
// Colours and modulation words are held row by row, and Grid gives the storage order only in the
// last pass.
constexpr int kBlock = 4;
// In eighths, indexed by the 2-bit modulation value: 0 gives A alone and 8 gives B alone.
constexpr int kWeights[4] = {0, 3, 5, 8};

typedef std::array<int, 4> Color;  // r, g, b, a in 0..255

// Rounds to nearest: 128 at 5 bits is (128 * 31 + 127) / 255 = 16, which Widen5 turns back into
// 132.
int Quantize(int value, int maximum) { return (value * maximum + 127) / 255; }
int Widen5(int v) { return (v << 3) | (v >> 2); }
// Goes through 5 bits by repeating the top bit, so 8 becomes 17 and then 140, and 15 reaches the
// full 255.
int Widen4(int v) { return Widen5((v << 1) | (v >> 3)); }
int Widen3(int v) { return Widen5((v << 2) | (v >> 1)); }
// Steps of 34, rounded to nearest. 255 would give 8 and is held to 7, so alpha in a translucent
// block decodes to at most 238.
int QuantizeAlpha(int value) { return std::min((value + 17) / 34, 7); }

struct Grid {
    int blocksX = 0, blocksY = 0;

    // Interleaves the bits, y in the even places and x in the odd ones, for as many bits as the
    // shorter side has; the longer side's remaining bits go on top. In a 4 x 2 grid, block (2, 1)
    // gives 1 from y plus 1 << 2 from x, so 5. Block counts must be powers of two for the indexes
    // to fill the range without gaps.
    size_t Index(int bx, int by) const {
        const int smaller = std::min(blocksX, blocksY);
        size_t index = 0;
        int bit = 0;
        for (; (1 << bit) < smaller; ++bit) {
            index |= size_t((by >> bit) & 1) << (2 * bit);
            index |= size_t((bx >> bit) & 1) << (2 * bit + 1);
        }
        const int rest = blocksX > blocksY ? (bx >> bit) : (by >> bit);
        return index | (size_t(rest) << (2 * bit));
    }
    // The remainder of a negative number is negative or zero in C++, hence the second step: -1 in
    // 4 blocks gives -1 + 4 = 3.
    int WrapX(int bx) const { return ((bx % blocksX) + blocksX) % blocksX; }
    int WrapY(int by) const { return ((by % blocksY) + blocksY) % blocksY; }
};

// The 16-bit halves of the colour word and the colours they decode to.
struct BlockColors {
    uint32_t word = 0;
    Color a{}, b{};
};

// Packs both colours and also keeps them as decoded, so the modulation choice sees the rounding.
// Bit 15 of each half marks it opaque. A's blue has one bit less than B's because bit 0 of its
// half is the mode flag.
BlockColors EncodeColors(const Color& low, const Color& high, bool opaque) {
    BlockColors out;
    uint32_t a, b;
    if (opaque) {
        const int ar = Quantize(low[0], 31), ag = Quantize(low[1], 31), ab = Quantize(low[2], 15);
        const int br = Quantize(high[0], 31), bg = Quantize(high[1], 31), bb = Quantize(high[2], 31);
        a = 0x8000u | uint32_t(ar) << 10 | uint32_t(ag) << 5 | uint32_t(ab) << 1;
        b = 0x8000u | uint32_t(br) << 10 | uint32_t(bg) << 5 | uint32_t(bb);
        out.a = {Widen5(ar), Widen5(ag), Widen4(ab), 255};
        out.b = {Widen5(br), Widen5(bg), Widen5(bb), 255};
    } else {
        const int aa = QuantizeAlpha(low[3]), ar = Quantize(low[0], 15), ag = Quantize(low[1], 15),
                  ab = Quantize(low[2], 7);
        const int ba = QuantizeAlpha(high[3]), br = Quantize(high[0], 15), bg = Quantize(high[1], 15),
                  bb = Quantize(high[2], 15);
        a = uint32_t(aa) << 12 | uint32_t(ar) << 8 | uint32_t(ag) << 4 | uint32_t(ab) << 1;
        b = uint32_t(ba) << 12 | uint32_t(br) << 8 | uint32_t(bg) << 4 | uint32_t(bb);
        out.a = {Widen4(ar), Widen4(ag), Widen3(ab), aa * 34};
        out.b = {Widen4(br), Widen4(bg), Widen4(bb), ba * 34};
    }
    out.word = b << 16 | a;  // bit 0 clear: the standard modulation mode
    return out;
}

// Plain division would round -2 / 4 to 0; this gives -1, the block to the left or above. The
// divisor must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}

size_t Pvrtc4LevelSize(int width, int height) {
    return size_t(std::max(width / kBlock, 2)) * size_t(std::max(height / kBlock, 2)) * 8;
}

void EncodePvrtc4Level(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    Grid grid;
    grid.blocksX = std::max(width / kBlock, 2);
    grid.blocksY = std::max(height / kBlock, 2);
    const int gridWidth = grid.blocksX * kBlock, gridHeight = grid.blocksY * kBlock;
    // Texels past the level repeat its last row and column.
    auto texel = [&](int x, int y) {
        const uint8_t* p = rgba + (size_t(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4;
        return Color{p[0], p[1], p[2], p[3]};
    };

    std::vector<BlockColors> colors(size_t(grid.blocksX) * grid.blocksY);
    for (int by = 0; by < grid.blocksY; ++by)
        for (int bx = 0; bx < grid.blocksX; ++bx) {
            Color low{255, 255, 255, 255}, high{0, 0, 0, 0};
            for (int y = 0; y < kBlock; ++y)
                for (int x = 0; x < kBlock; ++x) {
                    const Color c = texel(bx * kBlock + x, by * kBlock + y);
                    for (int k = 0; k < 4; ++k) {
                        low[k] = std::min(low[k], c[k]);
                        high[k] = std::max(high[k], c[k]);
                    }
                }
            // The lowest alpha is 255 only when all 16 texels are opaque.
            colors[size_t(by) * grid.blocksX + bx] = EncodeColors(low, high, low[3] == 255);
        }

    std::vector<uint32_t> modulation(colors.size(), 0);
    for (int y = 0; y < gridHeight; ++y) {
        // Block centres lie at offset 2, so the upper block is found from y - 2. Row 0 gives block
        // -1 with fy = 2, halfway to block 0; row 2 gives block 0 with fy = 0.
        const int py = y - kBlock / 2, by = FloorDiv(py, kBlock), fy = py - by * kBlock;
        for (int x = 0; x < gridWidth; ++x) {
            const int px = x - kBlock / 2, bx = FloorDiv(px, kBlock), fx = px - bx * kBlock;
            const BlockColors* around[4];
            for (int k = 0; k < 4; ++k)
                around[k] =
                    &colors[size_t(grid.WrapY(by + (k >> 1))) * grid.blocksX + size_t(grid.WrapX(bx + (k & 1)))];
            // The weights sum to 16. With fx = 2 and fy = 0 they are 8, 8, 0, 0.
            const int w[4] = {(kBlock - fx) * (kBlock - fy), fx * (kBlock - fy), (kBlock - fx) * fy, fx * fy};
            const int total = kBlock * kBlock;
            Color a{}, b{};
            for (int c = 0; c < 4; ++c) {
                // Starting at half the total makes the division below round to nearest.
                int sa = total / 2, sb = total / 2;
                for (int k = 0; k < 4; ++k) {
                    sa += around[k]->a[c] * w[k];
                    sb += around[k]->b[c] * w[k];
                }
                a[c] = sa / total;
                b[c] = sb / total;
            }
            const Color wanted = texel(x, y);
            int best = 0, bestError = -1;
            for (int m = 0; m < 4; ++m) {
                int error = 0;
                for (int c = 0; c < 4; ++c) {
                    const int d = ((a[c] * (8 - kWeights[m]) + b[c] * kWeights[m]) >> 3) - wanted[c];
                    error += d * d;
                }
                // The strict comparison keeps the lowest value on a tie, so where A and B are
                // equal the modulation is 0.
                if (bestError < 0 || error < bestError) {
                    best = m;
                    bestError = error;
                }
            }
            const int lx = x % kBlock, ly = y % kBlock;
            // Two bits a texel, row by row from the lowest bit: texel (1, 2) of a block lands at
            // bit 2 * (2 * 4 + 1) = 18.
            modulation[size_t(y / kBlock) * grid.blocksX + size_t(x / kBlock)] |= uint32_t(best) << (2 * (ly * 4 + lx));
        }
    }

    const size_t start = out.size();
    // Levels already in the vector stay in front. The pointer into it is taken after this resize,
    // which may move the storage.
    out.resize(start + Pvrtc4LevelSize(width, height));
    for (int by = 0; by < grid.blocksY; ++by)
        for (int bx = 0; bx < grid.blocksX; ++bx) {
            const size_t at = size_t(by) * grid.blocksX + bx;
            uint8_t* p = out.data() + start + grid.Index(bx, by) * 8;
            for (int i = 0; i < 4; ++i) {
                p[i] = uint8_t(modulation[at] >> (8 * i));
                p[4 + i] = uint8_t(colors[at].word >> (8 * i));
            }
        }
}
}
