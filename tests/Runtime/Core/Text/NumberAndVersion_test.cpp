/*
 * Tests the text helpers: formatting into a bounded buffer, converting numbers to and from text,
 * and packing a version string into one integer that can be compared. The cases concentrate on the
 * edges: text that is too long, empty or malformed, and values out of range. The parsers read as
 * far as they can and keep what they have, so bad input gives a defined value.
 */
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Text/NumberConversion.h"
#include "Runtime/Core/Text/VersionNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

TEST(FormatString, FormatsAndCutsLongResults)
{
    EXPECT_EQ(FormatString("%s-%d-%.2f", "a", 7, 1.5), "a-7-1.50");
    const std::string longText(20000, 'x');
    const EngineString formatted = FormatString("%s", longText.c_str());
    // The text is longer than the buffer, so the result is cut, with one place kept for the
    // terminator.
    EXPECT_EQ(formatted.size(), size_t(kFormatStringBufferSize - 1));
    EXPECT_EQ(formatted, longText.substr(0, kFormatStringBufferSize - 1));
    EXPECT_EQ(FormatTempString("%03d", 7), "007");
}

TEST(NumberConversion, IntegersBothWays)
{
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-42), "-42");
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negates its input
    // would fail here.
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(StringToLong("  123abc"), 123);
    EXPECT_EQ(StringToLong("-9"), -9);
    EXPECT_EQ(StringToLong("junk"), 0);
    // A value too large for a long stops at LONG_MAX instead of wrapping.
    EXPECT_EQ(StringToLong("99999999999999999999999"), LONG_MAX);
}

TEST(NumberConversion, SimpleStringToFloatReadsAsFarAsItCan)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    };
    // Exponents are not read: "1e5" gives 1 and stops at the e. A sign counts as consumed even
    // with no digit after it, so "-" and "--1" give 0 with one character used. The dot in "3." is
    // consumed as well.
    const Case cases[] = {
        {"-12.5x", -12.5f, 5}, {"3.", 3.0f, 2},     {"+7", 7.0f, 2},  {".25", 0.25f, 3},
        {"1e5", 1.0f, 1},      {"abc", 0.0f, 0},    {"", 0.0f, 0},    {"-", 0.0f, 1},
        {"0.1", 0.1f, 3},      {"12 34", 12.0f, 2}, {"--1", 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a call that leaves it unset is noticed.
        int consumed = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(SimpleStringToFloat("2.5"), 2.5f);
    // Far too many digits overflow to infinity rather than misbehave.
    EXPECT_TRUE(std::isinf(SimpleStringToFloat(std::string(400, '9').c_str())));
}

TEST(VersionNumber, EncodesEachPart)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    };
    // The parts are packed as hex digits: two for the major number, one each for minor, patch and
    // release letter, three for the build. "10.2.3b12" gives 10, 2, 3, 6 for b, 012, so
    // 0x10236012. Where the text ends before a letter, as in "5", the digit for f is used; an
    // unknown letter such as x gives 0. Build digits after the third are dropped, so f1234 gives
    // 123.
    const Case cases[] = {
        {"5.3.1f1", 0x05318001u}, {"5", 0x05008000u},         {"", 0u},
        {"2.6.1f3", 0x02618003u}, {"10.2.3b12", 0x10236012u}, {"4.6.9p123", 0x0469A123u},
        {"5.0.0a", 0x05004000u},  {"5.3.1F1", 0x05318001u},   {"5.3.1x1", 0x05310001u},
        {"5.3.1d7", 0x05312007u}, {"5.3.1r2", 0x05318002u},   {"5.3.", 0x05308000u},
        {"5.", 0x05008000u},      {"59", 0x05000000u},        {"5.3.1f1234", 0x05318123u},
        {"x.y", 0x00008000u},     {"5..1", 0x05000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(VersionStringToNumber(c.text)), c.value) << c.text;
    EXPECT_EQ(VersionStringToNumber(nullptr), 0);
}

TEST(VersionNumber, OrderFollowsVersions)
{
    // The letters rank a, b, f, p as 4, 6, 8 and A. They sit below the version numbers, so 5.4.0b1
    // still comes after 5.3.1f1.
    const char* ordered[] = {"4.7.2f1", "5.0.0a1", "5.0.0b2", "5.0.0f1", "5.0.0p3", "5.3.1f1", "5.4.0b1"};
    // Comparing neighbours is enough, since less-than carries over along the whole list.
    for (size_t i = 1; i < sizeof(ordered) / sizeof(ordered[0]); ++i)
        EXPECT_LT(VersionStringToNumber(ordered[i - 1]), VersionStringToNumber(ordered[i])) << ordered[i];
}
