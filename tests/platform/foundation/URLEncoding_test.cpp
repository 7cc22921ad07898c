/*
 * Checks percent encoding of UTF-8 text and its strict decoding. Each pair in the first table is
 * tried in both directions; the other tests cover callers' own sets of unescaped characters and
 * input that decoding must refuse.
 */
#include "platform/foundation/URLEncoding.h"

#include <gtest/gtest.h>

namespace {

using URLEncoding::percentDecode;
using URLEncoding::percentEncode;

TEST(URLEncoding, FormValuesTable) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"中", "%E4%B8%AD"},
        {"😀", "%F0%9F%98%80"},
        {"加载中 100%", "%E5%8A%A0%E8%BD%BD%E4%B8%AD%20100%25"},
        {"\n\t", "%0A%09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncode(c.text), c.encoded) << c.text;
        EXPECT_EQ(percentDecode(c.encoded), c.text) << c.encoded;
    }
}

TEST(URLEncoding, QueryAndGivenSets) {
    // This set leaves = and & alone but escapes the blank and #, which would otherwise start the
    // fragment of a URL.
    EXPECT_EQ(percentEncode("a=1&b=2 c#x", URLEncoding::kQueryAllowedCharacters), "a=1&b=2%20c%23x");
    EXPECT_EQ(percentEncode("/path?q=中", URLEncoding::kQueryAllowedCharacters), "/path?q=%E4%B8%AD");
    EXPECT_EQ(percentEncode("a/b c", "abc/"), "a/b%20c");
    EXPECT_EQ(percentEncode("é", "\xC3\xA9"), "%C3%A9");  // non-ASCII is always escaped
    EXPECT_EQ(percentEncode("abc", ""), "%61%62%63");
}

TEST(URLEncoding, DecodingIsStrict) {
    EXPECT_EQ(percentDecode("%e4%b8%ad"), "中");   // lower-case digits
    EXPECT_EQ(percentDecode("a+b"), "a+b");        // a plus sign stays
    EXPECT_EQ(percentDecode("%41%2541"), "A%41");  // decoded once only
    // Besides incomplete and non-hexadecimal escapes, bytes that are not UTF-8 are refused: %E4%B8
    // is a cut character, %C0%AF an overlong slash. The answer is no text at all, not a partial
    // one.
    for (const char* bad : {"%", "%2", "100%", "%zz", "%G0", "%FF", "%E4%B8", "%C0%AF"})
        EXPECT_EQ(percentDecode(bad), std::nullopt) << bad;
}

}  // namespace
