/*
 * Checks colour parsing and packing, the repair of gradient keys and the accumulation of spherical
 * harmonics against results worked out in advance. The tests share no state: each builds its own
 * objects, calls the code and compares fields or coefficients. Several comparisons are exact,
 * because the results are whole bytes, key times or untouched zeros.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// std::to_string promotes a byte channel to int, so a failure message shows numbers, not
// characters.
std::string Describe(const ColorRGBA32& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}
} // namespace

TEST(ParseColorString, HexFormsAndNames)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 color;
    };
    // A failed parse must still write its output, and what it writes is opaque white.
    const ColorRGBA32 white(255, 255, 255, 255);
    // The short forms double each digit: F80 reads as FF, 88, 00, which is 255, 136, 0. Without
    // alpha digits the alpha is 255. Names match in either case, but only whole names count, so
    // "redd" fails.
    const Case cases[] = {
        {"#F80", true, {255, 136, 0, 255}},
        {"#F808", true, {255, 136, 0, 136}},
        {"#12ab9C", true, {0x12, 0xAB, 0x9C, 255}},
        {"#12ab9C40", true, {0x12, 0xAB, 0x9C, 0x40}},
        {"#12345", false, white},      // five digits
        {"#1234567890", false, white}, // longer than nine characters
        {"#GG0000", false, white},
        {"#12 456", false, white},
        {"#", false, white},
        {"#12", false, white},
        {"RED", true, {255, 0, 0, 255}},
        {"Grey", true, {128, 128, 128, 255}},
        {"gray", false, white},
        {"lightblue", true, {173, 216, 230, 255}},
        {"DarkBlue", true, {0, 0, 160, 255}},
        {"magenta", true, {255, 0, 255, 255}},
        {"", false, white},
        {"redd", false, white},
    };
    for (const Case& c : cases)
    {
        // This start value is in no row, so a parser that returned without writing the colour
        // would be noticed.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(ParseColorString(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.color) << c.text << " gave " << Describe(out);
    }
    ColorRGBA32 out(1, 2, 3, 4);
    EXPECT_FALSE(ParseColorString(nullptr, out));
    EXPECT_EQ(out, white);
}

TEST(Color, PackingAndFloatConversion)
{
    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetUInt32(), 0x44332211u); // r is the low byte
    EXPECT_EQ(ColorRGBA32(0x44332211u), c);

    // Channels are clamped to 0..1 and then rounded to nearest: 0.5 * 255 = 127.5 gives 128, and
    // 0.999 * 255 = 254.7 gives 255.
    const ColorRGBA32 converted = ColorRGBAf(-0.5f, 0.5f, 1.5f, 0.999f).ToColorRGBA32();
    EXPECT_EQ(converted, ColorRGBA32(0, 128, 255, 255));
    // Values on both sides of the first rounding step: 0.0019 * 255 = 0.48 gives 0, 0.002 * 255 =
    // 0.51 gives 1.
    EXPECT_EQ(ColorRGBAf(0.2f, 0.0019f, 0.002f, 1).ToColorRGBA32(), ColorRGBA32(51, 0, 1, 255));
}

TEST(Gradient, DefaultAndCorrectionAfterRead)
{
    const Gradient defaults;
    EXPECT_EQ(defaults.m_NumColorKeys, 2);
    EXPECT_EQ(defaults.m_NumAlphaKeys, 2);
    EXPECT_EQ(defaults.m_Keys[0].GetUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults.m_Keys[1].GetUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults.m_Keys[2].GetUInt32(), 0u);
    EXPECT_EQ(defaults.m_ColorTime[1], 65535);
    EXPECT_EQ(defaults.m_AlphaTime[1], 65535);
    EXPECT_EQ(defaults.m_ColorTime[2], 0);

    // One colour key at 0.3, three alpha keys: colours completed, alphas kept.
    Gradient read;
    read.m_NumColorKeys = 1;
    read.m_NumAlphaKeys = 3;
    // Colour and alpha keys share one array: r, g, b of a slot belong to the colour key and a to
    // the alpha key of the same index.
    read.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    read.m_Keys[1] = ColorRGBA32(1, 2, 3, 50);
    read.m_ColorTime[0] = 19660;
    read.ValidateKeys();
    EXPECT_EQ(read.m_NumColorKeys, 2);
    // The single colour is copied into slot 1 without touching the alpha 50 already there, and its
    // own time 19660 gives way to the two ends, 0 and 65535.
    EXPECT_EQ(read.m_Keys[1], ColorRGBA32(10, 20, 30, 50));
    EXPECT_EQ(read.m_ColorTime[0], 0);
    EXPECT_EQ(read.m_ColorTime[1], 65535);
    EXPECT_EQ(read.m_NumAlphaKeys, 3);

    Gradient empty;
    // Even with counts of zero, slot 0 supplies the value: both colour and alpha are copied to
    // slot 1, and the stale alpha time 100 becomes 65535.
    empty.m_NumColorKeys = 0;
    empty.m_NumAlphaKeys = 0;
    empty.m_Keys[0] = ColorRGBA32(7, 8, 9, 60);
    empty.m_AlphaTime[1] = 100;
    empty.ValidateKeys();
    EXPECT_EQ(empty.m_Keys[1], ColorRGBA32(7, 8, 9, 60));
    EXPECT_EQ(empty.m_AlphaTime[0], 0);
    EXPECT_EQ(empty.m_AlphaTime[1], 65535);
    EXPECT_EQ(empty.m_NumAlphaKeys, 2);
}

TEST(SphericalHarmonicsL2, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectional(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    const float s = 2.9567931f;
    for (int channel = 0; channel < 3; ++channel)
    {
        // With x and y zero, just coefficients 0, 2 and 6 remain. The others must be exactly zero,
        // hence the comparison without tolerance.
        for (int k = 0; k < 9; ++k)
        {
            const float value = sh.GetCoefficient(channel, k);
            if (k == 0)
                EXPECT_FLOAT_EQ(value, 0.2820948f * 0.28209478f * s);
            else if (k == 2)
                EXPECT_FLOAT_EQ(value, 0.9772050f * 0.32573497f * s);
            else if (k == 6)
                EXPECT_FLOAT_EQ(value, 0.94617468f * (2.0f / 3.0f) * 0.07884789f * s);
            else
                EXPECT_EQ(value, 0.0f) << k;
        }
    }
}

TEST(SphericalHarmonicsL2, AddingAmbientFirstOrderAndWeights)
{
    SphericalHarmonicsL2 sh;
    sh.AddAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    // The array holds nine coefficients per channel, one channel after the other, so the constant
    // terms sit at 0, 9 and 18.
    EXPECT_FLOAT_EQ(sh.sh[0], 0.1f);
    EXPECT_FLOAT_EQ(sh.sh[9], 0.2f);
    EXPECT_FLOAT_EQ(sh.sh[18], 0.3f);

    // (constant, x, y, z) rows land in coefficients 0, 3, 1, 2.
    const Vector4f rows[3] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
    SphericalHarmonicsL2 l1;
    // One row per channel: green's row (5, 6, 7, 8) at weight 0.5 gives 2.5, 3, 3.5 and 4.
    l1.AddL1Weighted(rows, 0.5f);
    EXPECT_FLOAT_EQ(l1.GetCoefficient(1, 0), 2.5f);
    EXPECT_FLOAT_EQ(l1.GetCoefficient(1, 3), 3.0f);
    EXPECT_FLOAT_EQ(l1.GetCoefficient(1, 1), 3.5f);
    EXPECT_FLOAT_EQ(l1.GetCoefficient(1, 2), 4.0f);
    EXPECT_EQ(l1.GetCoefficient(1, 4), 0.0f);

    SphericalHarmonicsL2 sum = sh;
    sum.AddWeighted(l1, 2.0f);
    // Blue's constant is its ambient 0.3 plus twice the 9 * 0.5 stored in l1.
    EXPECT_FLOAT_EQ(sum.GetCoefficient(2, 0), 0.3f + 2.0f * 4.5f);
    sum.Add(sh);
    EXPECT_FLOAT_EQ(sum.GetCoefficient(0, 0), 0.2f + 2.0f * 0.5f);
    sum.SetZero();
    EXPECT_EQ(sum, SphericalHarmonicsL2());
}
