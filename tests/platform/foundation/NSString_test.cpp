#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(NSStringUTF16, LengthCountsUTF16Units) {
    const struct {
        const char* text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"中文", 2},
        {"😀", 2},  // outside the BMP: a surrogate pair
        {"a😀b", 4},
        {"e\xCC\x81", 2},     // e + combining acute: two units
        {"\xFF", 1},          // an invalid byte counts one
        {"\xE4\xB8", 2},      // a cut sequence: each byte counts one
        {"\xC0\xAF", 2},      // an overlong form is invalid
        {"\xED\xA0\x80", 3},  // an encoded surrogate is invalid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSString::length(c.text), c.units) << c.text;
        EXPECT_EQ(NSString::toUTF16(c.text).size(), c.units) << c.text;
    }
}

TEST(NSStringUTF16, ConversionRoundTripsAndReplacesBrokenUnits) {
    const std::string text = "中文😀abc";
    EXPECT_EQ(NSString::toUTF16(text), u"中文😀abc");
    EXPECT_EQ(NSString::fromUTF16(NSString::toUTF16(text)), text);
    EXPECT_EQ(NSString::fromUTF16(u"\xD800x"), "\xEF\xBF\xBDx");  // lone high surrogate
    EXPECT_EQ(NSString::fromUTF16(u"x\xDC00"), "x\xEF\xBF\xBD");  // lone low surrogate
    EXPECT_EQ(NSString::toUTF16("\xFF"), u"\xFFFD");
}

TEST(NSStringUTF16, IndexesAndRangesMapToBytes) {
    const std::string text = "a😀中b";  // bytes: a(1) 😀(4) 中(3) b(1); units: 1 2 1 1
    EXPECT_EQ(NSString::byteOffsetForIndex(text, 0), 0u);
    EXPECT_EQ(NSString::byteOffsetForIndex(text, 1), 1u);
    EXPECT_EQ(NSString::byteOffsetForIndex(text, 2), std::nullopt);  // inside the pair
    EXPECT_EQ(NSString::byteOffsetForIndex(text, 3), 5u);
    EXPECT_EQ(NSString::byteOffsetForIndex(text, 5), text.size());
    EXPECT_EQ(NSString::byteOffsetForIndex(text, 6), std::nullopt);

    const struct {
        NSRange range;
        std::optional<std::string> substring;
    } cases[] = {
        {{1, 2}, "😀"},
        {{0, 5}, text},
        {{3, 2}, "中b"},
        {{5, 0}, ""},
        {{1, 1}, std::nullopt},  // half an emoji
        {{2, 1}, std::nullopt},
        {{4, 2}, std::nullopt},  // past the end
        {{1, NSNotFound}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSString::substringWithRange(text, c.range), c.substring)
            << c.range.location << "," << c.range.length;
    EXPECT_EQ(NSString::byteRangeForRange(text, {1, 3}), (ByteRange{1, 7}));
}

TEST(NSStringUTF16, RangeOfStringCountsUnits) {
    EXPECT_EQ(NSString::rangeOfString("😀中文", "文"), (NSRange{3, 1}));
    EXPECT_EQ(NSString::rangeOfString("ab😀", "😀"), (NSRange{2, 2}));
    EXPECT_EQ(NSString::rangeOfString("abc", "x").location, NSNotFound);
    EXPECT_EQ(NSString::rangeOfString("abc", "").location, NSNotFound);
}

TEST(NSStringCompare, NumericSearchTable) {
    const struct {
        const char* a;
        const char* b;
        NSComparisonResult expected;
    } cases[] = {
        {"a2", "a10", NSOrderedAscending},
        {"a10", "a2", NSOrderedDescending},
        {"chid", "page", NSOrderedAscending},
        {"Z", "a", NSOrderedAscending},       // by code: upper case first
        {"a", "A", NSOrderedDescending},      // case-sensitive
        {"a01", "a1", NSOrderedSame},         // equal value
        {"a01b", "a1c", NSOrderedAscending},  // equal value, then the rest decides
        {"x007", "x7", NSOrderedSame},
        {"v0", "v00", NSOrderedSame},
        {"12345678901234567890123", "12345678901234567890124", NSOrderedAscending},
        {"99999999999999999999", "100000000000000000000", NSOrderedAscending},
        {"file9.txt", "file10.txt", NSOrderedAscending},
        {"2", "a", NSOrderedAscending},  // digit against letter: by code
        {"", "", NSOrderedSame},
        {"", "a", NSOrderedAscending},
        {"a", "", NSOrderedDescending},
        {"abc", "abcd", NSOrderedAscending},
        {"a9", "a9b", NSOrderedAscending},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSString::compare(c.a, c.b, NSNumericSearch), c.expected) << c.a << " vs " << c.b;
}

TEST(NSStringCompare, LiteralComparesUTF16Units) {
    EXPECT_EQ(NSString::compare("a10", "a2"), NSOrderedAscending);
    EXPECT_EQ(NSString::compare("abc", "abc"), NSOrderedSame);
    // U+1F600 is D83D DE00 in UTF-16, below U+FF01, although its UTF-8 bytes sort higher.
    EXPECT_EQ(NSString::compare("😀", "！"), NSOrderedAscending);
    EXPECT_EQ(NSString::compare("😀", "！", NSNumericSearch), NSOrderedAscending);
}

TEST(NSStringSearch, EmptySearchesAnswerNoAsOnTheDevice) {
    EXPECT_TRUE(NSString::containsString("abc中", "中"));
    EXPECT_FALSE(NSString::containsString("abc", "d"));
    EXPECT_FALSE(NSString::containsString("abc", ""));
    EXPECT_TRUE(NSString::hasPrefix("nav_back", "nav_"));
    EXPECT_FALSE(NSString::hasPrefix("nav", "nav_back"));
    EXPECT_FALSE(NSString::hasPrefix("abc", ""));
    EXPECT_TRUE(NSString::hasSuffix("logo.png", ".png"));
    EXPECT_FALSE(NSString::hasSuffix("abc", ""));
}

TEST(NSStringSplitReplace, Table) {
    using V = std::vector<std::string>;
    EXPECT_EQ(NSString::componentsSeparatedByString("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(NSString::componentsSeparatedByString(",a,", ","), (V{"", "a", ""}));
    EXPECT_EQ(NSString::componentsSeparatedByString("", ","), (V{""}));
    EXPECT_EQ(NSString::componentsSeparatedByString("a--b", "--"), (V{"a", "b"}));
    EXPECT_EQ(NSString::componentsSeparatedByString("abc", ""), (V{"abc"}));

    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a\n  b\n", "\n  ", ""), "ab\n");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("中文中", "中", "x"), "x文x");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("abc", "", "x"), "abc");
}

TEST(NSStringTrim, WhitespaceNewlinesAndGivenSets) {
    EXPECT_EQ(NSString::stringByTrimmingWhitespaceAndNewlines("  \t\n abc d \xE3\x80\x80\r\n"),
              "abc d");  // U+3000, the ideographic space, is white space
    EXPECT_EQ(NSString::stringByTrimmingWhitespaceAndNewlines("\xC2\xA0x\xE2\x80\xA8"), "x");
    EXPECT_EQ(NSString::stringByTrimmingWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(NSString::stringByTrimmingWhitespaceAndNewlines("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx")
        << "a zero-width space is not white space";
    EXPECT_EQ(NSString::stringByTrimmingCharacters("--a-b--", "-"), "a-b");
    EXPECT_EQ(NSString::stringByTrimmingCharacters("😀x😀", "😀"), "x");
    EXPECT_EQ(NSString::stringByTrimmingCharacters("#FF8800", "#"), "FF8800");
    EXPECT_EQ(NSString::stringByTrimmingCharacters("abc", ""), "abc");
}

TEST(NSStringCase, UnicodeAndASCII) {
    EXPECT_EQ(NSString::uppercaseString("straße"), "STRASSE");
    EXPECT_EQ(NSString::lowercaseString("ÀÉ Abc"), "àé abc");
    EXPECT_EQ(NSString::uppercaseString("#ff8800"), "#FF8800");
    EXPECT_EQ(NSString::uppercaseASCII("àb0x"), "àB0X");
    EXPECT_EQ(NSString::lowercaseASCII("ÀB"), "Àb");
}

TEST(NSStringNumbers, ParsingTable) {
    EXPECT_EQ(NSString::intValue(" 42abc"), 42);
    EXPECT_EQ(NSString::intValue("-7"), -7);
    EXPECT_EQ(NSString::intValue("+8"), 8);
    EXPECT_EQ(NSString::intValue("abc"), 0);
    EXPECT_EQ(NSString::intValue(""), 0);
    EXPECT_EQ(NSString::intValue("99999999999"), INT_MAX);
    EXPECT_EQ(NSString::intValue("-99999999999"), INT_MIN);
    EXPECT_EQ(NSString::intValue("-2147483648"), INT_MIN);
    EXPECT_EQ(NSString::integerValue("9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(NSString::integerValue("9223372036854775808"), LLONG_MAX);
    EXPECT_EQ(NSString::integerValue("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(NSString::integerValue("1700000000123"), 1700000000123LL);

    EXPECT_DOUBLE_EQ(NSString::doubleValue(" 3.5x"), 3.5);
    EXPECT_DOUBLE_EQ(NSString::doubleValue("-2e3"), -2000.0);
    EXPECT_DOUBLE_EQ(NSString::doubleValue(".5"), 0.5);
    EXPECT_DOUBLE_EQ(NSString::doubleValue("250.0"), 250.0);
    EXPECT_DOUBLE_EQ(NSString::doubleValue("abc"), 0.0);
    EXPECT_DOUBLE_EQ(NSString::doubleValue("nan"), 0.0);
    EXPECT_TRUE(std::isinf(NSString::doubleValue("1e999")));
    EXPECT_DOUBLE_EQ(NSString::doubleValue("-1e-999"), 0.0);
}

}  // namespace
