// The runtime's composite formatting, which the value types' ToString and
// formatted log messages go through: items, alignment, escaped braces, the
// float, byte, integer and object arguments, and the errors a malformed
// format raises (never a crash or a runaway allocation).
#include <gtest/gtest.h>

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Math/Vector3.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/ValueTypesSupport.h"

namespace
{
class CompositeFormatTest : public EngineScriptsTest
{
};

ZarvikClass* CorlibClass(const char* name)
{
    return zarvik_class_from_name(zarvik_get_corlib(), "System", name);
}

// [0] a float 2.5, [1] a byte 7, [2] an int -42, [3] a string, [4] null,
// [5] a boxed Vector3 (its own ToString), [6] a double, [7] true.
ZarvikArray* Arguments()
{
    ZarvikArray* array = zarvik_array_new(CorlibClass("Object"), 8);
    const float f = 2.5f;
    const uint8_t b = 7;
    const int32_t i = -42;
    const double d = 1.0 / 3.0;
    const bool t = true;
    const KovexEngine::Vector3 v = {1, 2, 3};
    zarvik::ArrayStore(array, 0, zarvik_value_box(CorlibClass("Single"), &f));
    zarvik::ArrayStore(array, 1, zarvik_value_box(CorlibClass("Byte"), &b));
    zarvik::ArrayStore(array, 2, zarvik_value_box(CorlibClass("Int32"), &i));
    zarvik::ArrayStore(array, 3, reinterpret_cast<ZarvikObject*>(zarvik_string_new("text")));
    zarvik::ArrayStore(array, 5, zarvik_value_box(KovexEngine::Vector3::zarvik_class, &v));
    zarvik::ArrayStore(array, 6, zarvik_value_box(CorlibClass("Double"), &d));
    zarvik::ArrayStore(array, 7, zarvik_value_box(CorlibClass("Boolean"), &t));
    return array;
}

std::string Format(const char* format)
{
    return Utf8(zarvik_string_format(zarvik_string_new(format), Arguments()));
}

TEST_F(CompositeFormatTest, ItemsAlignmentAndEscapes)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "plain"},         {"{0}", "2.5"},
        {"{0:F3}", "2.500"},        {"{0:F0}", "3"}, // half away from zero
        {"{0:f}", "2.50"},          {"{1}|{2}|{3}|{4}|{7}", "7|-42|text||True"},
        {"{2:D5}", "-00042"},       {"{1:F1}", "7.0"},
        {"{5}", "(1.0, 2.0, 3.0)"}, {"{6}", "0.333333333333333"},
        {"{6:F4}", "0.3333"},       {"{{{0}}}", "{2.5}"},
        {"[{3,6}]", "[  text]"},    {"[{3,-6}]", "[text  ]"},
        {"[{0, 5:F1}]", "[  2.5]"}, {"{0}{0}", "2.52.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format), c.expected) << c.format;
}

TEST_F(CompositeFormatTest, FloatsShowSevenSignificantDigits)
{
    struct Case
    {
        float value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {0.1f, "{0}", "0.1"},
        {1e9f, "{0}", "1E+09"},
        {1e-5f, "{0}", "1E-05"},
        {123456789.0f, "{0:F0}", "123456800"},
        {-0.0f, "{0}", "0"},
        {-0.01f, "{0:F1}", "0.0"},
        {-0.06f, "{0:F1}", "-0.1"},
        {0.95f, "{0:F1}", "1.0"},
        {9.999999f, "{0:F2}", "10.00"},
        {kNaN, "{0:F2}", "NaN"},
        {-kInfinity, "{0}", "-Infinity"},
    };
    for (const Case& c : cases)
    {
        ZarvikArray* array = zarvik_array_new(CorlibClass("Object"), 1);
        zarvik::ArrayStore(array, 0, zarvik_value_box(CorlibClass("Single"), &c.value));
        EXPECT_EQ(Utf8(zarvik_string_format(zarvik_string_new(c.format), array)), c.expected)
            << c.value << " " << c.format;
    }
}

TEST_F(CompositeFormatTest, MalformedFormatsRaiseFormatException)
{
    const std::string bad = "FormatException: Input string was not in a correct format.";
    const std::string index =
        "FormatException: Index (zero based) must be greater than or equal to zero and less than the size of the "
        "argument list.";
    const std::string specifier = "FormatException: Format specifier was invalid.";
    struct Case
    {
        const char* format;
        std::string raised;
    };
    const Case cases[] = {
        {"{", bad},
        {"}", bad},
        {"{0", bad},
        {"{x}", bad},
        {"{-1}", bad},
        {"{0,}", bad},
        {"{0:F1", bad},
        {"{0{}", bad},
        {"{8}", index},
        {"{99999999999}", bad},
        {"{3,1000000}", bad},
        {"{0:X}", specifier},
        {"{0:F1000}", specifier},
        {"{2:Q}", specifier},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy([&] { Format(c.format); }), c.raised) << c.format;
    EXPECT_EQ(RaisedBy([] { zarvik_string_format(nullptr, nullptr); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: format");
    EXPECT_EQ(Utf8(zarvik_string_format(zarvik_string_new("no items"), nullptr)), "no items");
    EXPECT_EQ(RaisedBy([] { zarvik_string_format(zarvik_string_new("{0}"), nullptr); }), index);
}
}
