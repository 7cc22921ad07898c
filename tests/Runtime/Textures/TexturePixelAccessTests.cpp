// Pixel reads and writes: per-format conversions, wrap and clamp, bilinear
// samples, rectangle checks and messages, compressed reads, HDR constants.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Textures/TexturePixelAccess.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The refusal that the read functions log for a format they cannot read; the tests look for it
// within the captured messages.
const char kReadRefusal[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8";

TEST(PixelConversionPerPixel, ReadsEachLayout)
{
    // Packed 16-bit pixels are stored low byte first: {0x34, 0x12} is 0x1234, whose nibbles in
    // ARGB4444 are A 1, R 2, G 3, B 4. Each nibble is repeated to fill a byte, so 2 becomes 0x22.
    // Channels a format lacks read as 255.
    struct Row
    {
        TextureFormat format;
        std::vector<uint8_t> pixel;
        ColorRGBA32 expected;
    } rows[] = {
        {kTexFormatAlpha8, {0x40}, {255, 255, 255, 0x40}},
        {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {kTexFormatBGR24, {1, 2, 3}, {3, 2, 1, 255}},
        {kTexFormatARGB32, {4, 1, 2, 3}, {1, 2, 3, 4}},
        {kTexFormatBGRA32, {3, 2, 1, 4}, {1, 2, 3, 4}},
        {kTexFormatRGB565, {0x00, 0xF8}, {255, 0, 0, 255}},
        {kTexFormatARGB4444, {0x34, 0x12}, {0x22, 0x33, 0x44, 0x11}},
        {kTexFormatRGBA4444, {0x34, 0x12}, {0x11, 0x22, 0x33, 0x44}},
        {kTexFormatRHalf, {0x00, 0x38}, {128, 255, 255, 255}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(PixelToColor32(row.pixel.data(), row.format), row.expected);
    }
    const uint8_t packed[2] = {0x00, 0xF8};
    EXPECT_EQ(PixelToColor(packed, kTexFormatRGB565), ColorRGBAf(1, 0, 0, 1));
    // 51 / 255 is exactly the 0.2 expected for alpha; the missing colour reads as white.
    const uint8_t alpha = 51;
    EXPECT_EQ(PixelToColor(&alpha, kTexFormatAlpha8), ColorRGBAf(1, 1, 1, 0.2f));
    // In memory the alpha float comes first, so 0.25 must end up last in the colour.
    float argb[4] = {0.25f, 1, 2, 3};
    EXPECT_EQ(PixelToColor(reinterpret_cast<uint8_t*>(argb), kTexFormatARGBFloat), ColorRGBAf(1, 2, 3, 0.25f));
    float rg[2] = {5, 6};
    EXPECT_EQ(PixelToColor(reinterpret_cast<uint8_t*>(rg), kTexFormatRGFloat), ColorRGBAf(5, 6, 1, 1));
    // The smallest half above zero, 2^-24, must survive the conversion instead of being flushed to
    // 0.
    const uint16_t denormal = 0x0001;
    EXPECT_EQ(PixelToColor(reinterpret_cast<const uint8_t*>(&denormal), kTexFormatRHalf).r, 5.9604645e-08f);

    LogCapture log;
    const uint8_t block[8] = {};
    // Starts as true so that the check below proves the refused read wrote false.
    bool ok = true;
    PixelToColor32(block, kTexFormatDXT1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Contains(kReadRefusal));
}

TEST(PixelConversionPerPixel, WritesEachLayout)
{
    // Channels are clamped to 0..1 and rounded: 0.5 x 255 = 127.5 gives 128, and 0.5 x 15 = 7.5
    // gives 8. In the RGB565 row 2.0 becomes 31 and -1.0 becomes 0, so the pixel is 0xF81F, stored
    // as 0x1F, 0xF8.
    struct Row
    {
        TextureFormat format;
        ColorRGBAf color;
        std::vector<uint8_t> expected;
    } rows[] = {
        {kTexFormatRGBA32, {0.5f, 0.5f, 0.5f, 0.5f}, {128, 128, 128, 128}},
        {kTexFormatRGBA4444, {0.5f, 0.5f, 0.5f, 0.5f}, {0x88, 0x88}},
        {kTexFormatARGB4444, {1, 0, 0, 0.5f}, {0x00, 0x8F}},
        {kTexFormatRGB565, {2.0f, -1.0f, 1.0f, 0}, {0x1F, 0xF8}},
        {kTexFormatBGRA32, {1, 0.5f, 0, 0.2f}, {0, 128, 255, 51}},
        {kTexFormatAlpha8, {0, 0, 0, 0.2f}, {51}},
        {kTexFormatABGR32, {1, 0, 0.2f, 0.5f}, {128, 51, 0, 255}},
        // Truncating float-to-half: 1 + 2^-11 stays 1.0 (0x3C00), not rounded up.
        {kTexFormatRHalf, {1.00048828125f, 0, 0, 0}, {0x00, 0x3C}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        // One extra byte follows the pixel; it must still be 0xEE afterwards, or the write ran
        // past the format's size.
        std::vector<uint8_t> out(row.expected.size() + 1, 0xEE);
        ColorToPixel(out.data(), row.color, row.format);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), row.expected);
        EXPECT_EQ(out.back(), 0xEE);
    }
    float stored[4];
    // Float formats store values as they are, without the clamp, and here alpha goes first.
    ColorToPixel(reinterpret_cast<uint8_t*>(stored), ColorRGBAf(2, -3, 4, 5), kTexFormatARGBFloat);
    EXPECT_EQ(stored[0], 5.0f);
    EXPECT_EQ(stored[1], 2.0f);
}

TEST(ImagePixel, WrapClampAndBilinear)
{
    // A 4x2 Alpha8 level: alpha 0, 60, 120, 180 in row 0 and 240 in row 1.
    const uint8_t level[8] = {0, 60, 120, 180, 240, 240, 240, 240};
    // Scales alpha back to the byte stored in the level, so the expected values below can be read
    // straight off the texels.
    auto alphaAt = [&](bool clamp, int x, int y)
    { return GetImagePixel(level, 4, 2, kTexFormatAlpha8, clamp, x, y).a * 255.0f; };
    EXPECT_FLOAT_EQ(alphaAt(true, -1, 0), 0);
    // Wrapping takes the remainder into 0..3: -1 reads texel 3, 6 reads texel 2 and -5 reads texel
    // 3 again. Clamping holds to the nearest edge, so (9, 7) reads (3, 1).
    EXPECT_FLOAT_EQ(alphaAt(false, -1, 0), 180);
    EXPECT_FLOAT_EQ(alphaAt(false, 6, 0), 120);
    EXPECT_FLOAT_EQ(alphaAt(false, -5, 0), 180);
    EXPECT_FLOAT_EQ(alphaAt(true, 9, 7), 240);

    // Samples are measured from texel corners, with no half-texel shift: u = 0 is purely texel 0,
    // and u = 0.5 / 4 lies halfway between texels 0 and 1, giving (0 + 60) / 2 = 30.
    auto sample = [&](bool clamp, float u, float v)
    { return GetImagePixelBilinear(level, 4, 2, kTexFormatAlpha8, clamp, u, v).a * 255.0f; };
    EXPECT_FLOAT_EQ(sample(false, 0, 0), 0);
    EXPECT_NEAR(sample(false, 0.5f / 4, 0), 30, 1e-3);
    // At u = 1 the position is 4, which wraps round to texel 0 but clamps to texel 3, the 180 of
    // the next check.
    EXPECT_NEAR(sample(false, 1.0f, 0), 0, 1e-3);
    EXPECT_NEAR(sample(true, 1.0f, 0), 180, 1e-3);
    // Position 3.5 mixes texel 3 with the wrapped texel 0: (180 + 0) / 2 = 90.
    EXPECT_NEAR(sample(false, 3.5f / 4, 0), 90, 1e-3);
    // v = 0.25 of two rows is position 0.5, the mean of 0 in row 0 and 240 in row 1.
    EXPECT_NEAR(sample(true, 0, 0.25f), 120, 1e-3);
    EXPECT_NEAR(sample(true, -0.1f, 0), 0, 1e-3);

    // Coordinates at the ends of what a script can pass: the lowest int
    // wraps as any other (-2^31 is a multiple of 4), and a sample too far
    // out for an int, or not a number, reads a texel of the level.
    EXPECT_FLOAT_EQ(alphaAt(false, INT_MIN, 0), 0);
    EXPECT_FLOAT_EQ(alphaAt(false, INT_MIN + 1, 0), 60);
    EXPECT_NEAR(sample(true, 1.0e30f, 0), 180, 1e-3);
    EXPECT_NEAR(sample(true, -1.0e30f, 0), 0, 1e-3);
    EXPECT_NEAR(sample(true, std::nanf(""), 0), 0, 1e-3);
}

TEST(ImagePixels, RectangleChecksReportTheLastFailingCondition)
{
    const uint8_t level[16] = {};
    ColorRGBAf out[16];
    // With several conditions failing, a later one supplies the text: in the third row both x and
    // y are negative and y is reported. In the last row x + w does not fit in an int, and the
    // rectangle must still be refused.
    struct Row
    {
        int x, y, w, h;
        const char* message;
    } rows[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {3, 0, 2, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {-1, -2, 3, 3, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, -2, 1, 1, "Texture rectangle is out of bounds (-2 + 1 > 4)"},
        {0, 1, 1, 4, "Texture rectangle is out of bounds (1 + 4 > 4)"},
        {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {2147483647, 0, 2, 1, "Texture rectangle is out of bounds (2147483647 + 2 > 4)"},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        EXPECT_FALSE(GetImagePixels(level, 4, 4, kTexFormatAlpha8, row.x, row.y, row.w, row.h, out));
        // Exactly one message is logged, however many of the conditions fail.
        ASSERT_EQ(log.Size(), 1u);
        EXPECT_EQ(log.Messages()[0], row.message);
    }
    LogCapture log;
    // BGR24 can be converted pixel by pixel, as the first test shows, but a rectangle read refuses
    // it.
    EXPECT_FALSE(GetImagePixels(level, 4, 4, kTexFormatBGR24, 0, 0, 1, 1, out));
    EXPECT_TRUE(log.Contains(kReadRefusal));
    log.Clear();
    EXPECT_FALSE(GetImagePixels(level, 4, 4, kTexFormatEACR, 0, 0, 4, 4, out));
    EXPECT_TRUE(log.Contains(kReadRefusal));
    log.Clear();
    // A single-pixel read has no result to report failure with, so a refused format gives opaque
    // white along with the message.
    const ColorRGBAf white = GetImagePixel(level, 4, 4, kTexFormatDXT5, false, 0, 0);
    EXPECT_EQ(white, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains(kReadRefusal));
}

TEST(ImagePixels, ReadsUncompressedRectanglesRowMajor)
{
    // Each byte holds its own index, so a pixel tells where it was read from: (1, 1) starts at (1
    // x 4 + 1) x 4 = 20, and (1, 2), one row down, at 36.
    uint8_t level[4 * 3 * 4];
    for (int i = 0; i < 48; ++i)
        level[i] = uint8_t(i);
    ColorRGBA32 out[4];
    ASSERT_TRUE(GetImagePixels32(level, 4, 3, kTexFormatRGBA32, 1, 1, 2, 2, out));
    EXPECT_EQ(out[0], ColorRGBA32(20, 21, 22, 23));
    EXPECT_EQ(out[1], ColorRGBA32(24, 25, 26, 27));
    EXPECT_EQ(out[2], ColorRGBA32(36, 37, 38, 39));
    float halfLevel[4] = {};
    // These halves are 1, 0.5, 0 and 2; the last is above the byte range and is clamped to 255.
    const uint16_t halves[4] = {0x3C00, 0x3800, 0x0000, 0x4000};
    std::memcpy(halfLevel, halves, sizeof(halves));
    ColorRGBA32 one;
    ASSERT_TRUE(GetImagePixels32(reinterpret_cast<uint8_t*>(halfLevel), 1, 1, kTexFormatRGBAHalf, 0, 0, 1, 1, &one));
    EXPECT_EQ(one, ColorRGBA32(255, 128, 0, 255));
}

TEST(ImagePixels, CompressedReadsDecodeTheCoveringBlocks)
{
    // A 12x12 ETC1 level whose blocks differ by base colour (R = 16 x block index).
    std::vector<uint8_t> level(9 * 8, 0);
    for (int b = 0; b < 9; ++b)
        level[size_t(b) * 8] = uint8_t(b << 4); // individual mode: R1 = R2 = b
    // Adds the low nibble, the red of the block's other half, so both halves have base colour b.
    // ETC1 widens 4 bits to 8 by multiplying by 17, and the zeroed indices add the smallest
    // modifier, 2: block 3 decodes to 3 x 17 + 2 = 53.
    for (int b = 0; b < 9; ++b)
        level[size_t(b) * 8] |= uint8_t(b);
    ColorRGBA32 out[4];
    ASSERT_TRUE(GetImagePixels32(level.data(), 12, 12, kTexFormatETC1RGB, 3, 5, 2, 2, out));
    // (3, 5) is in block (0, 1); (4, 5) in block (1, 1); blocks row-major.
    EXPECT_EQ(out[0].r, 3 * 17 + 2);
    EXPECT_EQ(out[1].r, 4 * 17 + 2);
    EXPECT_EQ(out[3].r, 4 * 17 + 2);
    EXPECT_EQ(GetImagePixel(level.data(), 12, 12, kTexFormatETC1RGB, false, 11, 11).r * 255.0f, 8 * 17 + 2);
    // Position 3.5 lies between texel 3 in block 0, red 2, and texel 4 in block 1, red 19, so the
    // sample has to decode two blocks.
    const ColorRGBAf mixed = GetImagePixelBilinear(level.data(), 12, 12, kTexFormatETC1RGB, true, 3.5f / 12, 0);
    EXPECT_NEAR(mixed.r * 255.0f, 0.5f * 2 + 0.5f * (17 + 2), 1e-3);

    // PVRTC reads only whole levels.
    std::vector<uint8_t> pvrtc(32, 0);
    std::vector<ColorRGBA32> whole(16);
    LogCapture log;
    EXPECT_TRUE(GetImagePixels32(pvrtc.data(), 4, 4, kTexFormatPVRTC4RGB, 0, 0, 4, 4, whole.data()));
    EXPECT_FALSE(GetImagePixels32(pvrtc.data(), 4, 4, kTexFormatPVRTC4RGB, 0, 0, 2, 2, whole.data()));
    EXPECT_TRUE(log.Contains(kReadRefusal));
}

TEST(ImagePixels, AstcRegionsFollowTheBlockFootprint)
{
    // Constant-colour (void-extent) 5x5 blocks: block b has red b x 20.
    std::vector<uint8_t> level;
    for (int b = 0; b < 4; ++b)
    {
        uint8_t block[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // Void-extent colours are 16 bits wide. Multiplying by 257 repeats the byte in both
        // halves, so decoding back to 8 bits gives exactly b x 20.
        const uint16_t channels[4] = {uint16_t(b * 20 * 257), 0, 0, 0xFFFF};
        std::memcpy(block + 8, channels, 8);
        level.insert(level.end(), block, block + 16);
    }
    ColorRGBA32 out[4];
    // Texels 4 and 5 lie on either side of the border between 5x5 blocks, so this 2x2 rectangle
    // takes one texel from each of the four blocks.
    ASSERT_TRUE(GetImagePixels32(level.data(), 10, 10, kTexFormatASTC5x5RGBA, 4, 4, 2, 2, out));
    EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(out[1], ColorRGBA32(20, 0, 0, 255));
    EXPECT_EQ(out[2], ColorRGBA32(40, 0, 0, 255));
    EXPECT_EQ(out[3], ColorRGBA32(60, 0, 0, 255));
}

TEST(SetImagePixels, ChecksAndWrites)
{
    uint8_t level[16] = {};
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    // SetImagePixels accepts fewer formats than ColorToPixel: BGRA32 and ARGB4444 are written one
    // pixel at a time in an earlier test but refused here. A 2x2 rectangle with 3 colours fails on
    // the array size before anything is written.
    struct Row
    {
        TextureFormat format;
        int x, y, w, h, count;
        const char* message;
    } rows[] = {
        {kTexFormatDXT1, 0, 0, 1, 1, 4,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {kTexFormatRGBA32, 0, 0, 0, 1, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 1, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 1, 1, 4,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {kTexFormatARGB4444, 0, 0, 1, 1, 4,
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixels(level, 2, 2, row.format, row.x, row.y, row.w, row.h, row.count, colors));
        ASSERT_EQ(log.Size(), 1u) << row.message;
        EXPECT_EQ(log.Messages()[0], row.message);
        // A refused write must leave the level as it was, with no pixels half done.
        for (uint8_t b : level)
            ASSERT_EQ(b, 0);
    }
    ASSERT_TRUE(SetImagePixels(level, 2, 2, kTexFormatRGBA32, 0, 0, 2, 2, 4, colors));
    // Three samples are enough to place the colours: red of pixel 0, green of pixel 1 at byte 4 +
    // 1, and the zero alpha of pixel 3 at byte 15.
    EXPECT_EQ(level[0], 255);
    EXPECT_EQ(level[5], 255);
    EXPECT_EQ(level[15], 0);
    float floats[2] = {};
    const ColorRGBAf big = {7, 8, 9, 10};
    // A two-channel float format keeps red and green unclamped and drops blue and alpha.
    ASSERT_TRUE(SetImagePixels(reinterpret_cast<uint8_t*>(floats), 1, 1, kTexFormatRGFloat, 0, 0, 1, 1, 1, &big));
    EXPECT_EQ(floats[0], 7.0f);
    EXPECT_EQ(floats[1], 8.0f);
}

TEST(TextureHDR, DecodeValues)
{
    // In linear space some scales are raised to the power 2.2: 2^2.2 is 4.5947938 and 5^2.2 is
    // 34.493244.
    struct Row
    {
        int mode;
        bool linear;
        float x, y, z;
    } rows[] = {{1, false, 2.0f, 0.01f, 0}, {7, true, 4.5947938f, 0.01f, 0}, {2, true, 34.493244f, 2.2f, 0},
                {5, false, 5.0f, 1.0f, 0},  {4, true, 2.0f, 0.01f, -1.0f},   {0, true, 1.0f, 0.01f, 0}};
    for (const Row& row : rows)
    {
        const Vector4f v = GetTextureHDRDecodeValues(row.mode, row.linear);
        EXPECT_EQ(v.x, row.x) << row.mode;
        EXPECT_EQ(v.y, row.y) << row.mode;
        EXPECT_EQ(v.z, row.z) << row.mode;
        EXPECT_EQ(v.w, 0.0f);
    }
    // The third argument multiplies the scale. In mode 0 it passes unchanged in gamma space and is
    // converted in linear space, where 0.5 becomes about 0.214.
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValues(0, false, 0.5f).x, 0.5f);
    EXPECT_NEAR(GetTextureHDRDecodeValues(0, true, 0.5f).x, 0.21404114f, 1e-6);
    EXPECT_NEAR(GetTextureHDRDecodeValues(1, true, 1.0f).x, std::pow(2.0f, 2.2f), 1e-4);
    EXPECT_NEAR(GetTextureHDRDecodeValues(2, true, 1.0f).x, 34.493244f, 1e-4);
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValues(5, false, 2.0f).x, 10.0f);
    // Modes 4 and 3 ignore the multiplier: 9 leaves their scales at 2 and 1.
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValues(4, true, 9.0f).x, 2.0f);
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValues(3, true, 9.0f).x, 1.0f);
}
}
