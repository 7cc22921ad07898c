// Rect and the colours as scripts see them: layouts against the native
// Rectf, ColorRGBAf and ColorRGBA32, the rectangle's edges, containment and
// overlap, exact equality, the Color32 truncation and the named colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Rect.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/ValueTypesSupport.h"

namespace KovexEngine
{
namespace
{
// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class RectAndColorTest : public EngineScriptsTest
{
};

// Compares with plain == on each field, so there is no tolerance and a NaN field makes it false,
// while +0 matches -0. It stands apart from the script operators, so the edge tests don't lean on
// the equality that a later test checks.
bool Same(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_F(RectAndColorTest, LayoutsMatchTheNativeTypes)
{
    struct Case
    {
        ZarvikClass* klass;
        const char* field;
        size_t nativeOffset;
    };
    const Case cases[] = {
        {Rect::zarvik_class, "m_XMin", offsetof(Rectf, x)},
        {Rect::zarvik_class, "m_YMin", offsetof(Rectf, y)},
        {Rect::zarvik_class, "m_Width", offsetof(Rectf, width)},
        {Rect::zarvik_class, "m_Height", offsetof(Rectf, height)},
        {Color::zarvik_class, "r", offsetof(ColorRGBAf, r)},
        {Color::zarvik_class, "a", offsetof(ColorRGBAf, a)},
        {Color32::zarvik_class, "r", offsetof(ColorRGBA32, r)},
        {Color32::zarvik_class, "g", offsetof(ColorRGBA32, g)},
        {Color32::zarvik_class, "a", offsetof(ColorRGBA32, a)},
    };
    for (const Case& c : cases)
    {
        // Fields are looked up by the name scripts see, so a renamed field stops the test here
        // before its offset is read.
        ZarvikField* field = zarvik_class_get_field_from_name(c.klass, c.field);
        ASSERT_NE(field, nullptr) << c.field;
        // The runtime's field offset counts from the start of the boxed object, header included,
        // while offsetof counts from the start of the struct. The header size has to come off
        // before the two can be compared.
        EXPECT_EQ(static_cast<size_t>(zarvik_field_get_offset(field)) - sizeof(ZarvikObject), c.nativeOffset)
            << c.klass->name << "." << c.field;
    }
    EXPECT_EQ(Rect::zarvik_class->native_size, static_cast<int32_t>(sizeof(Rectf)));
    EXPECT_EQ(Color::zarvik_class->native_size, static_cast<int32_t>(sizeof(ColorRGBAf)));
    EXPECT_EQ(Color32::zarvik_class->native_size, 4);
    // Read as one little-endian value, r is the low byte: the native "rgba".
    const Color32 c = {0x11, 0x22, 0x33, 0x44};
    uint32_t packed;
    // Copying the bytes avoids reading the struct through a pointer of another type. The bytes 11
    // 22 33 44 then read as 0x44332211 on a little-endian machine.
    std::memcpy(&packed, &c, sizeof packed);
    EXPECT_EQ(packed, 0x44332211u);
    EXPECT_EQ(packed, ColorRGBA32(0x11, 0x22, 0x33, 0x44).GetUInt32());
}

TEST_F(RectAndColorTest, ContainsIncludesTheMinimumAndExcludesTheMaximum)
{
    Rect square = {0, 0, 10, 10};
    // The x edges are 10 and 10 + -10 = 0. A point would need x >= 10 and x < 0 at once, so a
    // flipped rectangle contains nothing, not even its own corner.
    Rect flipped = {10, 0, -10, 5};
    struct Case
    {
        Rect* rect;
        Vector2 point;
        bool inside;
    };
    // Points on the minimum edges are inside and points on the maximum edges are outside, so two
    // rectangles side by side don't both claim a shared edge. Comparisons with NaN are false,
    // which puts the NaN point outside.
    const Case cases[] = {
        {&square, {0, 0}, true},           {&square, {10, 5}, false},      {&square, {5, 10}, false},
        {&square, {9.999f, 9.999f}, true}, {&square, {-0.001f, 5}, false}, {&flipped, {5, 2}, false},
        {&flipped, {10, 0}, false},        {&square, {kNaN, 5}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Rect_Contains(c.rect, c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(Rect_ContainsVector3(c.rect, {c.point.x, c.point.y, 1e9f}, nullptr), c.inside) << "z ignored";
        const Rectf native(c.rect->x, c.rect->y, c.rect->width, c.rect->height);
        EXPECT_EQ(native.Contains(c.point.x, c.point.y), c.inside) << "the native rectangle agrees";
    }
}

TEST_F(RectAndColorTest, EdgesOrderAndOverlap)
{
    Rect r = {0, 0, 10, 10};
    // Each setter below works on the result of the one before, so the order of the calls matters.
    // Here the right edge stays at 10 and the width becomes 10 - 2 = 8.
    Rect_set_xMin(&r, 2, nullptr);
    EXPECT_TRUE(Same(r, {2, 0, 8, 10})) << "xMin keeps the right edge";
    // The top edge stays at 10, so the height grows to 10 - (-5) = 15.
    Rect_set_yMin(&r, -5, nullptr);
    EXPECT_TRUE(Same(r, {2, -5, 8, 15}));
    // Setting a maximum moves only the size: the width is 4 - 2 = 2 and x stays at 2. The yMax
    // call after it gives 0 - (-5) = 5 in the same way.
    Rect_set_xMax(&r, 4, nullptr);
    EXPECT_TRUE(Same(r, {2, -5, 2, 15}));
    Rect_set_yMax(&r, 0, nullptr);
    EXPECT_TRUE(Same(r, {2, -5, 2, 5}));
    EXPECT_EQ(Rect_get_xMax(&r, nullptr), 4.0f);
    // Minimum plus half the size: 2 + 2 / 2 = 3 and -5 + 5 / 2 = -2.5.
    const Vector2 center = Rect_get_center(&r, nullptr);
    EXPECT_EQ(center.x, 3.0f);
    EXPECT_EQ(center.y, -2.5f);
    // The arguments are two corners, not a corner and a size, so the width is 4 - 1 = 3 and the
    // height 8 - 2 = 6.
    EXPECT_TRUE(Same(Rect_MinMaxRect(nullptr, 1, 2, 4, 8, nullptr), {1, 2, 3, 6}));

    // A negative size swaps that axis' edges: 10 and 0 become x 0 with width 10, and the y axis is
    // left alone. The next line does the same on y, and the third shows an ordered rectangle
    // coming back unchanged.
    EXPECT_TRUE(Same(Rect_OrderMinMax(nullptr, {10, 0, -10, 5}, nullptr), {0, 0, 10, 5}));
    EXPECT_TRUE(Same(Rect_OrderMinMax(nullptr, {1, 8, 2, -8}, nullptr), {1, 0, 2, 8}));
    EXPECT_TRUE(Same(Rect_OrderMinMax(nullptr, {1, 2, 3, 4}, nullptr), {1, 2, 3, 4}));

    struct Case
    {
        const char* what;
        Rect a, b;
        bool overlaps, overlapsInverse;
    };
    // In the flipped row b starts at 2 with size -4, so its maximum is -2 and it misses a when
    // read as given. Put in order it is {-2, -2, 4, 4}, which shares 0..2 with a. Touching edges
    // don't count as overlap because the comparisons are strict.
    const Case cases[] = {
        {"touching edges", {0, 0, 10, 10}, {10, 0, 5, 5}, false, false},
        {"sharing a strip", {0, 0, 10, 10}, {9, 9, 5, 5}, true, true},
        {"apart", {0, 0, 1, 1}, {2, 2, 1, 1}, false, false},
        {"one flipped", {0, 0, 10, 10}, {2, 2, -4, -4}, false, true},
        {"inside", {0, 0, 10, 10}, {2, 2, 1, 1}, true, true},
    };
    for (const Case& c : cases)
    {
        // The calls take a pointer to the receiver, so they get a copy. Comparing it with c.a at
        // the end shows that ordering the edges for the inverse test didn't write back into it.
        Rect a = c.a;
        EXPECT_EQ(Rect_Overlaps(&a, c.b, nullptr), c.overlaps) << c.what;
        EXPECT_EQ(Rect_OverlapsInverse(&a, c.b, false, nullptr), c.overlaps) << c.what;
        EXPECT_EQ(Rect_OverlapsInverse(&a, c.b, true, nullptr), c.overlapsInverse) << c.what;
        EXPECT_TRUE(Same(a, c.a)) << "the receiver stays as it was: " << c.what;
    }
}

TEST_F(RectAndColorTest, RectEqualityIsExactAndHashingTakesXWidthYHeight)
{
    struct Case
    {
        const char* what;
        Rect a, b;
        bool equal, unequal, equals;
    };
    // 4.0000005f is the next float above 4, so even the smallest step makes two rectangles
    // unequal. In the NaN row the operators follow == and say unequal, while Equals takes NaN as
    // equal to NaN. The zero row is equal both ways.
    const Case cases[] = {
        {"the same", {1, 2, 3, 4}, {1, 2, 3, 4}, true, false, true},
        {"1e-7 apart: no tolerance", {1, 2, 3, 4}, {1, 2, 3, 4.0000005f}, false, true, false},
        {"NaN", {kNaN, 2, 3, 4}, {kNaN, 2, 3, 4}, false, true, true},
        {"+0 and -0", {0, 0, 0, 0}, {-0.0f, 0, 0, 0}, true, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Rect_op_Equality(nullptr, c.a, c.b, nullptr), c.equal) << c.what;
        EXPECT_EQ(Rect_op_Inequality(nullptr, c.a, c.b, nullptr), c.unequal) << c.what;
        Rect a = c.a;
        EXPECT_EQ(Rect_Equals(&a, Box(c.b), nullptr), c.equals) << c.what;
    }
    // The four fields differ, so a hash that mixed them in another order would give another
    // number. The width's shift drops its top bit: 0x40400000 << 2 keeps only 0x01000000 in 32
    // bits.
    Rect a = {1, 2, 3, 4};
    // The colour holds the same four floats, so only the type of the boxed value can make this
    // false.
    EXPECT_FALSE(Rect_Equals(&a, Box(Color{1, 2, 3, 4}), nullptr));
    // x 1.0 0x3F800000; width 3.0 0x40400000 << 2 = 0x01000000;
    // y 2.0 0x40000000 >> 2 = 0x10000000; height 4.0 0x40800000 >> 1 = 0x20400000.
    EXPECT_EQ(Rect_GetHashCode(&a, nullptr), 0x3F800000 ^ 0x01000000 ^ 0x10000000 ^ 0x20400000);
}

TEST_F(RectAndColorTest, Color32TruncatesAndTheRoundTripKeepsTheBytes)
{
    struct Case
    {
        float channel;
        uint8_t byte;
    };
    // The bytes follow from clamping to 0..1, multiplying by 255 and dropping the fraction: 0.999
    // x 255 = 254.7 gives 254 and 0.5 x 255 = 127.5 gives 127. NaN needs its own row because
    // converting it straight to an integer is undefined in C++.
    const Case cases[] = {
        {1.5f, 255},
        {-0.2f, 0},
        {0.999f, 254},
        {kNaN, 0},
        {0.5f, 127},
        {1.0f, 255},
        {0.0f, 0},
        {-0.0f, 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {1.0f / 255.0f, 1},
        {254.0f / 255.0f, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color32ChannelFromFloat(c.channel), c.byte) << c.channel;
    // Each channel gets a different kind of input, so a channel read from the wrong place would
    // show.
    const Color32 converted = Color32_op_ImplicitFromColor(nullptr, {1.5f, -0.2f, 0.999f, kNaN}, nullptr);
    EXPECT_EQ(converted.r, 255);
    EXPECT_EQ(converted.g, 0);
    EXPECT_EQ(converted.b, 254);
    EXPECT_EQ(converted.a, 0);

    const Color back = Color32_op_ImplicitToColor(nullptr, {255, 128, 0, 1}, nullptr);
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(back.g, 0.5019608f);
    EXPECT_EQ(back.b, 0.0f);
    EXPECT_FLOAT_EQ(back.a, 0.003921569f);
    // Truncation leaves no slack: if value / 255 x 255 came out a hair below the value, the byte
    // would drop by one. That depends on the value, so the loop goes through all 256.
    for (int value = 0; value < 256; ++value)
    {
        const uint8_t byte = static_cast<uint8_t>(value);
        const Color color = Color32_op_ImplicitToColor(nullptr, {byte, byte, byte, byte}, nullptr);
        EXPECT_EQ(Color32_op_ImplicitFromColor(nullptr, color, nullptr).g, byte) << value;
    }
}

TEST_F(RectAndColorTest, NamedColoursLerpAndIndexes)
{
    const Color yellow = Color_get_yellow(nullptr, nullptr);
    EXPECT_EQ(yellow.g, 235.0f / 255.0f);
    EXPECT_EQ(yellow.b, 4.0f / 255.0f);
    Color y = yellow;
    // The named yellow is not {1, 1, 0, 1}. Changing green alone isn't enough to match either,
    // because blue is 4 / 255 and Equals is exact.
    EXPECT_FALSE(Color_Equals(&y, Box(Color{1, 1, 0, 1}), nullptr));
    EXPECT_FALSE(Color_Equals(&y, Box(Color{1, 235.0f / 255.0f, 0, 1}), nullptr));
    EXPECT_TRUE(Color_Equals(&y, Box(Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}), nullptr));
    Color gray = Color_get_gray(nullptr, nullptr);
    EXPECT_TRUE(Color_Equals(&gray, Box(Color_get_grey(nullptr, nullptr)), nullptr));

    const Color white = Color_get_white(nullptr, nullptr);
    // Without the clamp, a t of 2 would run past white and give channels of 2.
    const Color lerped = Color_Lerp(nullptr, Color_get_black(nullptr, nullptr), white, 2, nullptr);
    Color l = lerped;
    EXPECT_TRUE(Color_Equals(&l, Box(white), nullptr)) << "t clamped to 1";
    const Color half = Color_Lerp(nullptr, Color_get_clear(nullptr, nullptr), white, 0.5f, nullptr);
    EXPECT_EQ(half.r, 0.5f);
    EXPECT_EQ(half.a, 0.5f) << "alpha too";
    const Color scaled = Color_op_Multiply(nullptr, {0.5f, 1, 2, 0.5f}, 2, nullptr);
    EXPECT_EQ(scaled.a, 1.0f) << "alpha scaled too";
    EXPECT_EQ(scaled.b, 4.0f) << "never clamped";
    Color rgb;
    // The three-argument constructor has to write alpha as well, since rgb is declared without a
    // value.
    Color_ctorRGB(&rgb, 0.1f, 0.2f, 0.3f, nullptr);
    EXPECT_EQ(rgb.a, 1.0f);

    Color c = {1, 2, 3, 4};
    EXPECT_EQ(Color_get_Item(&c, 3, nullptr), 4.0f);
    EXPECT_EQ(RaisedBy([&] { Color_get_Item(&c, 4, nullptr); }), "IndexOutOfRangeException: Invalid Vector3 index!")
        << "the message Vector3's index error has";
    EXPECT_EQ(RaisedBy([&] { Color_set_Item(&c, -1, 0, nullptr); }),
              "IndexOutOfRangeException: Invalid Vector3 index!");
    // The refused write at index -1 left the first channel as it was.
    EXPECT_EQ(c.r, 1.0f);
    // A colour and the vector with the same four numbers share one hash.
    Vector4 asVector = Color_op_ImplicitToVector4(nullptr, c, nullptr);
    EXPECT_EQ(Color_GetHashCode(&c, nullptr), Vector4_GetHashCode(&asVector, nullptr));
}

TEST_F(RectAndColorTest, ToStringTexts)
{
    // 3.125 is exact in binary, so 3.13 shows that halves round away from zero; rounding to even
    // would print 3.12. Rectangles print two decimals, float colours three and byte colours plain
    // integers.
    Rect r = {1, -2.5f, 3.125f, 0};
    Color c = {1, 0.5f, 0.25f, 0.0005f};
    Color32 c32 = {255, 128, 0, 1};
    EXPECT_EQ(Utf8(Rect_ToString(&r, nullptr)), "(x:1.00, y:-2.50, width:3.13, height:0.00)");
    EXPECT_EQ(Utf8(Color_ToString(&c, nullptr)), "RGBA(1.000, 0.500, 0.250, 0.001)");
    EXPECT_EQ(Utf8(Color32_ToString(&c32, nullptr)), "RGBA(255, 128, 0, 1)");
}
}
}
