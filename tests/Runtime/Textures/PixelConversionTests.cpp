// Row converters: the direct table, two-step conversions through ARGB32,
// the float and half formats, and the binary16 conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Textures/PixelConversion.h"

namespace
{
// Converts one pixel, with the float lookup chosen as soon as either side is a float or half
// format. The output is filled with 0xEE and is larger than the biggest pixel used here (16
// bytes), so bytes the converter leaves alone can be recognised.
std::vector<uint8_t> Convert(TextureFormat from, TextureFormat to, const std::vector<uint8_t>& pixel)
{
    PixelConverter converter = IsFloatSideFormat(from) || IsFloatSideFormat(to) ? GetFloatPixelConverter(from, to)
                                                                                : GetPixelConverter(from, to);
    std::vector<uint8_t> out(32, 0xEE);
    converter.ConvertRow(out.data(), pixel.data(), 1);
    return out;
}

// Packed 16-bit pixels are stored low byte first: 0x8410 becomes 0x10, 0x84.
std::vector<uint8_t> Bytes16(uint16_t v)
{
    return {uint8_t(v), uint8_t(v >> 8)};
}

std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

// The index counts channels, not bytes. Copying avoids reading a float through a byte pointer.
float FloatAt(const std::vector<uint8_t>& bytes, int i)
{
    float f;
    std::memcpy(&f, bytes.data() + 4 * i, 4);
    return f;
}
// Reads any 16-bit value stored low byte first, so it serves packed RGB565 results as well as
// halves.
uint16_t HalfAt(const std::vector<uint8_t>& bytes, int i)
{
    return uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

TEST(PixelConversion, IntegerChannelArithmetic)
{
    // Widening repeats the high bits: in 0x8410 red is 16, giving 128 + 4 = 132, and green is 32,
    // giving 128 + 2 = 130. Narrowing truncates: 200, 100, 50 become 25, 25, 6 in RGB565, which
    // pack to 0xCB26. A source without alpha yields full alpha, and Alpha8 yields black colour
    // channels. The 32-bit formats name their channels in byte order, so ARGB32 starts with alpha.
    struct Row
    {
        TextureFormat from, to;
        std::vector<uint8_t> in, out;
    } rows[] = {
        {kTexFormatRGB565, kTexFormatRGB24, Bytes16(0xFFFF), {255, 255, 255}},
        {kTexFormatRGB565, kTexFormatRGB24, Bytes16(0x8410), {132, 130, 132}},
        {kTexFormatARGB4444, kTexFormatARGB32, Bytes16(0x8F00), {0x88, 0xFF, 0, 0}},
        {kTexFormatRGB24, kTexFormatRGB565, {200, 100, 50}, Bytes16(0xCB26)},
        {kTexFormatRGB24, kTexFormatARGB4444, {200, 100, 50}, Bytes16(0xFC63)},
        {kTexFormatAlpha8, kTexFormatARGB32, {0x80}, {0x80, 0, 0, 0}},
        {kTexFormatARGB32, kTexFormatAlpha8, {0x42, 1, 2, 3}, {0x42}},
        {kTexFormatARGB32, kTexFormatRGBA32, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {kTexFormatARGB32, kTexFormatBGRA32, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {kTexFormatBGRA32, kTexFormatRGBA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {kTexFormatRGBA32, kTexFormatABGR32, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {kTexFormatARGB4444, kTexFormatRGB565, Bytes16(0x0F84), Bytes16(0xFC48)},
        {kTexFormatRGB565, kTexFormatARGB4444, Bytes16(0xF81F), Bytes16(0xFF0F)},
        {kTexFormatRGB24, kTexFormatRGBA4444, {0x10, 0x20, 0x30}, Bytes16(0x123F)},
        {kTexFormatBGR24, kTexFormatRGB24, {1, 2, 3}, {3, 2, 1}},
        {kTexFormatRGBA4444, kTexFormatARGB32, Bytes16(0x1234), {0x44, 0x11, 0x22, 0x33}},
        {kTexFormatRGB565, kTexFormatAlpha8, Bytes16(0x1234), {255}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        const std::vector<uint8_t> out = Convert(row.from, row.to, row.in);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + row.out.size()), row.out);
        // The byte right after the pixel must still hold the fill value.
        EXPECT_EQ(out[row.out.size()], 0xEE) << "wrote past the pixel";
    }
}

TEST(PixelConversion, DirectPairsAndTwoStepPairs)
{
    const TextureFormat direct[][2] = {{kTexFormatAlpha8, kTexFormatARGB32},   {kTexFormatRGB565, kTexFormatBGR24},
                                       {kTexFormatRGB24, kTexFormatRGB565},    {kTexFormatARGB4444, kTexFormatABGR32},
                                       {kTexFormatARGB32, kTexFormatRGBA4444}, {kTexFormatABGR32, kTexFormatARGB32},
                                       {kTexFormatBGRA32, kTexFormatABGR32},   {kTexFormatRGBA32, kTexFormatARGB32}};
    for (auto& pair : direct)
        EXPECT_FALSE(GetPixelConverter(pair[0], pair[1]).twoStep) << pair[0] << " -> " << pair[1];
    // Which pairs are direct cannot be told from the formats: BGRA32 to ABGR32 is, while BGRA32 to
    // RGBA32 is not. The intermediate pixel is ARGB32, hence 4 bytes.
    const TextureFormat twoStep[][2] = {{kTexFormatBGRA32, kTexFormatRGBA32},
                                        {kTexFormatAlpha8, kTexFormatRGB24},
                                        {kTexFormatBGR24, kTexFormatRGB565},
                                        {kTexFormatRGBA4444, kTexFormatRGB24}};
    for (auto& pair : twoStep)
    {
        PixelConverter c = GetPixelConverter(pair[0], pair[1]);
        EXPECT_TRUE(c.twoStep) << pair[0] << " -> " << pair[1];
        EXPECT_EQ(c.intermediateBytes, 4);
    }
    // No table covers Packed16: such a converter writes nothing.
    EXPECT_FALSE(GetPixelConverter(kTexFormatPacked16, kTexFormatARGB32).IsValid());
    EXPECT_FALSE(GetFloatPixelConverter(kTexFormatPacked16, kTexFormatRFloat).IsValid());
}

// The scratch row belongs to the converter and is kept between calls. Its capacity counts pixels,
// so a row of 10 gives 10 and not 40. A shorter row reuses the same memory, and only a longer one
// replaces it.
TEST(PixelConversion, TwoStepScratchRowGrowsToTheLongestRow)
{
    PixelConverter converter = GetPixelConverter(kTexFormatBGRA32, kTexFormatRGBA32);
    std::vector<uint8_t> source(1000 * 4), destination(1000 * 4);
    // Steps of 7 make the channels of a pixel differ, so a missing swap shows: the first pixel 0,
    // 7, 14, 21 must come out as 14, 7, 0, 21.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7);
    converter.ConvertRow(destination.data(), source.data(), 10);
    EXPECT_EQ(converter.lineCapacity, 10u);
    uint8_t* small = converter.lineBuffer;
    converter.ConvertRow(destination.data(), source.data(), 5);
    EXPECT_EQ(converter.lineBuffer, small);
    converter.ConvertRow(destination.data(), source.data(), 1000);
    EXPECT_EQ(converter.lineCapacity, 1000u);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(destination[i * 4 + 0], source[i * 4 + 2]) << i;
        ASSERT_EQ(destination[i * 4 + 2], source[i * 4 + 0]) << i;
        ASSERT_EQ(destination[i * 4 + 3], source[i * 4 + 3]) << i;
    }
}

TEST(PixelConversion, FloatSideFormats)
{
    // RFloat 0.5 to ARGB32 fills the missing channels with one.
    const std::vector<uint8_t> filled = Convert(kTexFormatRFloat, kTexFormatARGB32, Floats({0.5f}));
    // 0.5 x 255 = 127.5 rounds up to 128. It lands in the second byte because alpha comes first.
    EXPECT_EQ(std::vector<uint8_t>(filled.begin(), filled.begin() + 5),
              (std::vector<uint8_t>{255, 128, 255, 255, 0xEE}));
    // Clamping and rounding to 8 bits.
    const std::vector<uint8_t> clamped =
        Convert(kTexFormatRGBAFloat, kTexFormatARGB32, Floats({-1.0f, 2.0f, 0.2f, 1.0f}));
    // The inputs are in R, G, B, A order and the outputs in A, R, G, B: alpha 1 gives 255, red -1
    // is held at 0, green 2 at 255, and blue 0.2 x 255 gives 51.
    EXPECT_EQ(clamped[0], 255);
    EXPECT_EQ(clamped[1], 0);
    EXPECT_EQ(clamped[2], 255);
    EXPECT_EQ(clamped[3], 51);
    // 8-bit to float uses the single-precision 1/255.
    const std::vector<uint8_t> widened = Convert(kTexFormatARGB32, kTexFormatRGBAFloat, {255, 1, 0, 128});
    // Compared exactly, so the expected value has to use the same multiplication; dividing by 255
    // could differ in the last bit. Red is the source's second byte, 1.
    EXPECT_EQ(FloatAt(widened, 0), 1 * 0.003921569f);
    EXPECT_EQ(FloatAt(widened, 2), 128 * 0.003921569f);
    EXPECT_EQ(FloatAt(widened, 3), 255 * 0.003921569f);
    // RGFloat to RGBAFloat fills B and A with 1.0; ARGBFloat keeps channels by name.
    const std::vector<uint8_t> rg = Convert(kTexFormatRGFloat, kTexFormatRGBAFloat, Floats({0.25f, 0.75f}));
    EXPECT_EQ(FloatAt(rg, 0), 0.25f);
    EXPECT_EQ(FloatAt(rg, 1), 0.75f);
    EXPECT_EQ(FloatAt(rg, 2), 1.0f);
    EXPECT_EQ(FloatAt(rg, 3), 1.0f);
    const std::vector<uint8_t> argb = Convert(kTexFormatRGBAFloat, kTexFormatARGBFloat, Floats({1, 2, 3, 4}));
    // The alpha value 4 moves to the front and the colours follow it.
    EXPECT_EQ(FloatAt(argb, 0), 4.0f);
    EXPECT_EQ(FloatAt(argb, 1), 1.0f);
    // Half formats through FloatToHalf / HalfToFloat.
    const std::vector<uint8_t> half = Convert(kTexFormatRGBAFloat, kTexFormatRGHalf, Floats({1.0f, 65504.0f, 3, 4}));
    // RGHalf keeps only the first two channels. 1.0 is 0x3C00, and 65504, the largest finite half,
    // is 0x7BFF.
    EXPECT_EQ(HalfAt(half, 0), 0x3C00);
    EXPECT_EQ(HalfAt(half, 1), 0x7BFF);
    const std::vector<uint8_t> back = Convert(kTexFormatRHalf, kTexFormatRGBAFloat, Bytes16(0x3800));
    EXPECT_EQ(FloatAt(back, 0), 0.5f);
    EXPECT_EQ(FloatAt(back, 3), 1.0f);
    const std::vector<uint8_t> missingHalf = Convert(kTexFormatRFloat, kTexFormatRGBAHalf, Floats({0.0f}));
    // The missing alpha is filled with the half for 1.0, even though the only source channel is 0.
    EXPECT_EQ(HalfAt(missingHalf, 3), 0x3C00);
    // An integer format other than ARGB32 goes through ARGB32 in two steps.
    PixelConverter viaHub = GetFloatPixelConverter(kTexFormatRGB565, kTexFormatRGBAHalf);
    EXPECT_TRUE(viaHub.twoStep);
    const std::vector<uint8_t> fromPacked = Convert(kTexFormatRGB565, kTexFormatRGBAFloat, Bytes16(0xF800));
    // Five red bits of 31 widen to 255 in the ARGB32 step before they become a float, so the
    // result is 255 times the constant.
    EXPECT_EQ(FloatAt(fromPacked, 0), 255 * 0.003921569f);
    EXPECT_EQ(FloatAt(fromPacked, 1), 0.0f);
    const std::vector<uint8_t> toPacked = Convert(kTexFormatRGBFloat, kTexFormatRGB565, Floats({1, 0, 1}));
    // Going the other way, 1, 0, 1 becomes 255, 0, 255 and then 31, 0, 31, which packs to 0xF81F.
    EXPECT_EQ(HalfAt(toPacked, 0), 0xF81F);
}

TEST(PixelConversion, FloatToHalfRoundsAndHalfToFloatIsExact)
{
    // Ties round up in magnitude, not to even: 1.00048828125 lies halfway between 0x3C00 and
    // 0x3C01 and gives 0x3C01. In the same way 65520, halfway past the largest finite half,
    // becomes infinity. Negative zero loses its sign, and 1e-10 is too small and becomes 0. 0x0400
    // is the smallest normal half and 0x0001 the smallest subnormal.
    struct Row
    {
        float value;
        uint16_t half;
    } rows[] = {
        {65504.0f, 0x7BFF},       {65520.0f, 0x7C00},       {1.0f, 0x3C00},       {-0.0f, 0x0000},
        {0.0f, 0x0000},           {1e-10f, 0x0000},         {-2.0f, 0xC000},      {0.33333334f, 0x3555},
        {6.1035156e-05f, 0x0400}, {5.9604645e-08f, 0x0001}, {1.0009766f, 0x3C01}, {1.00048828125f, 0x3C01},
        {INFINITY, 0x7C00},       {-INFINITY, 0xFC00},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FloatToHalf(row.value), row.half) << row.value;
    // A NaN needs all exponent bits set and a non-zero fraction; with a zero fraction it would
    // turn into infinity. The sign and the exact fraction are left open.
    EXPECT_EQ(FloatToHalf(NAN) & 0x7C00, 0x7C00);
    EXPECT_NE(FloatToHalf(NAN) & 0x03FF, 0);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x8000), -0.0f);
    // The comparison above cannot tell -0.0 from 0.0, as the two are equal, so the sign bit is
    // checked separately.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(HalfToFloat(0x7C00), INFINITY);
    // Every finite half survives the round trip.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        // Leaves out infinities and NaNs, whose exponent bits are all set, and 0x8000, which comes
        // back as 0x0000 because FloatToHalf drops the sign of zero. The counter is 32 bits wide
        // since a 16-bit one would wrap before reaching 0x10000.
        if ((h & 0x7C00) == 0x7C00 || h == 0x8000)
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}
}
