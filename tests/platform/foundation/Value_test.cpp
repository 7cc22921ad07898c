/*
 * Checks Value, the type that holds null, numbers, texts, data, dates, arrays and dictionaries for
 * the JSON and property list code. Lookups and conversions never fail loudly: a missing key, a bad
 * index or the wrong kind gives null, zero or an empty result. The tests also fix the order of
 * dictionary keys, the independence of copies, equality across number kinds, and the exact
 * description texts. The last one runs values through both codecs to show that the remembered
 * width of a number does not reach the written bytes.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <limits>

#include <climits>
#include <optional>
#include <string>

#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyListCodec.h"

TEST(Value, DictionaryKeepsInsertionOrder) {
    Value d = Value::dict({{"zeta", 1}, {"alpha", 2}, {"mid", 3}});
    d.setObjectForKey("x", "beta");
    d.setObjectForKey(20, "alpha");  // an existing key keeps its place
    EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));
    d.removeObjectForKey("zeta");
    EXPECT_EQ(d.allKeys(), (std::vector<std::string>{"alpha", "mid", "beta"}));
    EXPECT_EQ(d["alpha"].intValue(), 20);
    EXPECT_EQ(d.description(), "{\n    alpha = 20;\n    mid = 3;\n    beta = x;\n}");
}

TEST(Value, LargeDictionaryKeepsOrderAndLookups) {
    // Past the size where lookups switch to a hash index.
    Value d;
    // Key k(199 - i) gets the value i, so k199 comes first with 0, k0 last with 199, and k149
    // holds 50.
    for (int i = 0; i < 200; ++i) d.setObjectForKey(i, "k" + std::to_string(199 - i));
    d.removeObjectForKey("k150");
    d.setObjectForKey("again", "k10");
    // 200 keys less the removed one; setting k10 again replaced its value and added no entry.
    ASSERT_EQ(d.count(), 199u);
    EXPECT_EQ(d.allKeys().front(), "k199");
    EXPECT_EQ(d.allKeys().back(), "k0");
    EXPECT_TRUE(d["k150"].isNull());
    EXPECT_EQ(d["k10"].text(), "again");
    EXPECT_EQ(d["k0"].intValue(), 199);
    EXPECT_EQ(d["k149"].intValue(), 50);  // shifted by the removal
}

// A lookup that fails answers a null Value, which can itself be looked into, so chains such as
// d["list"]["key"] need no checks between the steps. The indexes come in several integer types,
// signed and unsigned, and a negative one is out of range rather than a huge position.
TEST(Value, MissingAndWrongKindAnswerNull) {
    Value d = Value::dict({{"list", Value::array({1, 2})}});
    EXPECT_TRUE(d["nope"].isNull());
    EXPECT_TRUE(d["list"]["key"].isNull());
    EXPECT_TRUE(d["list"][5].isNull());
    EXPECT_TRUE(d["list"][-1].isNull());
    EXPECT_TRUE(d["list"][-1L].isNull());
    EXPECT_EQ(d["list"][1u].intValue(), 2);
    EXPECT_EQ(d["list"][std::size_t{0}].intValue(), 1);
    EXPECT_EQ(d["nope"].intValue(), 0);
    EXPECT_EQ(d["nope"].text(), "");
    EXPECT_EQ(Value(5).count(), 0u);
    EXPECT_EQ(Value(5).arrayValue().size(), 0u);
}

TEST(Value, CopiesAreIndependent) {
    Value original = Value::dict({{"inner", Value::dict({{"n", 1}})}, {"list", Value::array({1, 2, 3})}});
    Value copy = original.mutableCopy();
    // mutableObjectForKey gives access to the child inside copy, so the edit lands there. With a
    // shallow copy the same edit would show up in original.
    copy.mutableObjectForKey("inner").setObjectForKey(99, "n");
    copy.mutableObjectForKey("list").addObject(4);
    EXPECT_EQ(original["inner"]["n"].intValue(), 1);
    EXPECT_EQ(original["list"].count(), 3u);
    EXPECT_EQ(copy["inner"]["n"].intValue(), 99);
    EXPECT_EQ(copy["list"].count(), 4u);
    EXPECT_FALSE(original == copy);
}

// Numbers compare by value across integer, real and bool, but never equal a text or a date with
// the same digits. Dictionaries compare without regard to order, arrays with it.
TEST(Value, Equality) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(), Value(0));
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_EQ(Value::dict({{"a", 1}, {"b", 2}}), Value::dict({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
    EXPECT_EQ(Value::data("ab"), Value::data("ab"));
    EXPECT_EQ(Value::date(10), Value::date(10));
    EXPECT_NE(Value::date(10), Value(10));
}

TEST(Value, ArrayEditing) {
    Value a = Value::array({"a", "c"});
    a.insertObjectAtIndex("b", 1);
    a.insertObjectAtIndex("z", 100);  // past the end appends
    a.removeObjectAtIndex(100);       // out of range does nothing
    EXPECT_EQ(a, Value::array({"a", "b", "c", "z"}));
    a.removeObjectAtIndex(0);
    EXPECT_EQ(a.firstObject().text(), "b");
    EXPECT_EQ(a.lastObject().text(), "z");
    a.removeAllObjects();
    // Emptying an array leaves an empty array, not null.
    EXPECT_TRUE(a.isArray());
    EXPECT_TRUE(a.isEmpty());
}

// One input with the result expected from each conversion. integerValue and floatValue have no
// column; their results are cast from the long long and double ones.
struct ConversionCase {
    Value value;
    int intValue;
    long long longLongValue;
    double doubleValue;
    bool boolValue;
};

TEST(Value, ConversionsAsFoundationMadeThem) {
    // A text is read from its start: blanks, a sign, then digits up to the first other character.
    // "1e3" is therefore 1 as an integer but 1000 as a real, and "0x1A" is 0. Values out of range
    // stop at the limit: 99999999999 becomes INT_MAX. As a bool, the text " .5x" is false because
    // no non-zero digit comes before the point, while the number 0.5 is true.
    const ConversionCase cases[] = {
        {" 12abc", 12, 12, 12, true},
        {"YES", 0, 0, 0, true},
        {"yes", 0, 0, 0, true},
        {"true", 0, 0, 0, true},
        {"NO", 0, 0, 0, false},
        {"false", 0, 0, 0, false},
        {"", 0, 0, 0, false},
        {"abc", 0, 0, 0, false},
        {"  -42", -42, -42, -42, true},
        {"+7", 7, 7, 7, true},
        {"007", 7, 7, 7, true},
        {"-00", 0, 0, 0, false},
        {"12.9", 12, 12, 12.9, true},
        {" .5x", 0, 0, 0.5, false},
        {"1e3", 1, 1, 1000, true},
        {"1e", 1, 1, 1, true},
        {"0x1A", 0, 0, 0, false},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999.0, true},
        {"-99999999999999999999999", INT_MIN, LLONG_MIN, -1e23, true},
        {3.9, 3, 3, 3.9, true},
        {-3.9, -3, -3, -3.9, true},
        {0.5, 0, 0, 0.5, true},
        {1e30, INT_MAX, LLONG_MAX, 1e30, true},
        {200, 200, 200, 200, true},
        {0, 0, 0, 0, false},
        {5000000000LL, INT_MAX, 5000000000LL, 5e9, true},
        {true, 1, 1, 1, true},
        {false, 0, 0, 0, false},
        {Value(), 0, 0, 0, false},
        {Value::array({1}), 0, 0, 0, false},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.integerValue(), static_cast<long>(c.longLongValue));
        EXPECT_EQ(c.value.longLongValue(), c.longLongValue);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.doubleValue);
        EXPECT_FLOAT_EQ(c.value.floatValue(), static_cast<float>(c.doubleValue));
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
    }
}

TEST(Value, Descriptions) {
    // Data is printed in groups of four bytes. A text with a blank gets quotes inside a container
    // but none when it stands alone. Nested containers are indented by four blanks for each level.
    const std::pair<Value, std::string> cases[] = {
        {Value(), "<null>"},
        {Value(true), "1"},
        {Value(-12), "-12"},
        {Value(3.9), "3.9"},
        {Value(1.0), "1"},
        {Value("plain text"), "plain text"},
        {Value::data("\x0a\x1b\x2c\x3d\x4e"), "<0a1b2c3d 4e>"},
        {Value::date(978307200), "2001-01-01 00:00:00 +0000"},
        {Value::array({1, "a b", Value::array({})}), "(\n    1,\n    \"a b\",\n    (\n    )\n)"},
        {Value::dict({{"k", Value::dict({{"n", "v"}})}}), "{\n    k = {\n        n = v;\n    };\n}"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(value.description(), text);
    EXPECT_EQ(Value(7).stringValue(), "7");
    EXPECT_EQ(Value("7").stringValue(), "7");
    // stringValue gives nothing for a container, unlike description, which prints it.
    EXPECT_EQ(Value::array({}).stringValue(), "");
}

TEST(Value, LiteralKinds) {
    EXPECT_TRUE(Value(1).isInteger());
    EXPECT_TRUE(Value(1u).isInteger());
    EXPECT_TRUE(Value(1.5f).isReal());
    EXPECT_TRUE(Value(true).isBool());
    EXPECT_TRUE(Value("x").isText());
    EXPECT_TRUE(Value(std::string_view("x")).isText());
    // Above INT64_MAX still an integer: no digit is lost.
    EXPECT_TRUE(Value(18446744073709551615ULL).isUnsignedInteger());
    EXPECT_TRUE(Value(18446744073709551615ULL).isInteger());
    EXPECT_EQ(Value(18446744073709551615ULL).stringValue(), "18446744073709551615");
    // The value does not fit in a long long and stops at its maximum. The next line makes sure
    // that equality does not compare through this conversion, which would make the two numbers
    // equal.
    EXPECT_EQ(Value(18446744073709551615ULL).longLongValue(), std::numeric_limits<long long>::max());
    EXPECT_NE(Value(18446744073709551615ULL), Value(std::numeric_limits<long long>::max()));
    // 2^63 is a power of two and so exact as a double, which makes this comparison fair.
    EXPECT_EQ(Value(9223372036854775808ULL), Value(9223372036854775808.0));
    // isUnsignedInteger depends on the size of the number, not on the C++ type it came from: 1u
    // fits in a signed 64-bit integer.
    EXPECT_FALSE(Value(1u).isUnsignedInteger());
    // A null char pointer counts as a text, whereas Value(nullptr) in the equality test equals the
    // null Value.
    EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).isText());
}

// A float and a 64-bit integer remember their width, and nothing else sees
// it: they compare, print and are written exactly as the plain numbers of
// the same value, and what is read back from a file is plain.
TEST(Value, NumberWidthsShowOnlyToTheirOwnQuery) {
    struct Case {
        Value given;
        Value plain;
        bool single, wide;
    };
    // 0.1f is not the same number as the double 0.1, so the plain partner is widened from the
    // float; Value(0.1) would fail the equality below.
    for (const Case& c :
         {Case{Value(0.1f), Value(double(0.1f)), true, false}, Case{Value(-2.5f), Value(-2.5), true, false},
          Case{Value::wideInteger(7), Value(7), false, true},
          Case{Value::wideInteger(-5'000'000'000LL), Value(-5'000'000'000LL), false, true}}) {
        const std::string label = c.plain.description();
        EXPECT_EQ(c.given.isSingleReal(), c.single) << label;
        EXPECT_EQ(c.given.isWideInteger(), c.wide) << label;
        EXPECT_FALSE(c.plain.isSingleReal() || c.plain.isWideInteger()) << label;
        EXPECT_EQ(c.given.type(), c.plain.type()) << label;
        EXPECT_EQ(c.given, c.plain) << label;
        EXPECT_EQ(c.given.description(), c.plain.description()) << label;
        EXPECT_EQ(c.given.doubleValue(), c.plain.doubleValue()) << label;
        EXPECT_EQ(c.given.longLongValue(), c.plain.longLongValue()) << label;
        const Value given = Value::array({c.given}), plain = Value::array({c.plain});
        EXPECT_EQ(NSJSONSerialization::dataWithJSONObject(given), NSJSONSerialization::dataWithJSONObject(plain))
            << label;
        for (NSPropertyListFormat format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
            const std::optional<std::string> written = plistcodec::encode(given, format, {}, nullptr);
            ASSERT_TRUE(written.has_value()) << label;
            // Comparing the whole output, not just the values read back, shows that the width
            // leaves no trace in the file.
            EXPECT_EQ(written, plistcodec::encode(plain, format, {}, nullptr)) << label;
            const std::optional<Value> read = plistcodec::decode(*written, {}, nullptr);
            ASSERT_TRUE(read.has_value()) << label;
            EXPECT_FALSE((*read)[0].isSingleReal() || (*read)[0].isWideInteger()) << label;
        }
    }
    // A copy keeps the width; a changed copy of the array does not touch it.
    Value list = Value::array({Value(1.5f)});
    // list is read again after copy has been changed, so a change that leaked through shared
    // storage would have a chance to show.
    Value copy = list;
    copy.addObject(2);
    EXPECT_TRUE(copy[0].isSingleReal());
    EXPECT_TRUE(list[0].isSingleReal());
}
