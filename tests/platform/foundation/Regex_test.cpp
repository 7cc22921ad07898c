/*
 * Checks Regex::matches against a table of texts and patterns. A match must cover the whole text,
 * with or without anchors in the pattern, and a pattern that cannot be compiled counts as no
 * match.
 */
#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>

namespace {

// The account forms' validator patterns, as the matcher receives them.
constexpr const char* kMobile = "^(0|86|17951)?(13[0-9]|15[012356789]|17[012356789]|18[0-9]|14[57])[0-9]{8}$";
constexpr const char* kEmail = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
// 14 or 17 digits and then a digit or X, so 15 or 18 characters in all.
constexpr const char* kIdentityCard = "^(\\d{14}|\\d{17})(\\d|[xX])$";
// The ^ belongs to the first alternative and the $ to the second. A search would therefore find
// P1234567 at the start of "P1234567G"; the whole-text rule is what refuses it.
constexpr const char* kPassport = "^(P\\d{7})|(G\\d{8})$";

TEST(Regex, WholeStringMatchTable) {
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"13812345678", kMobile, true},
        {"8613812345678", kMobile, true},
        {"1795113812345678", kMobile, true},
        {"16012345678", kMobile, false},
        {"1381234567", kMobile, false},
        {"a@b.cn", kEmail, true},
        {"a@b.museum", kEmail, false},
        {"mail me at a@b.cn", kEmail, false},  // no anchors, still the whole text
        {"a@b.cn ", kEmail, false},
        {"12345678901234X", kIdentityCard, true},
        {"12345678901234567x", kIdentityCard, true},
        {"1234567890123456", kIdentityCard, false},
        {"P1234567", kPassport, true},
        {"G12345678", kPassport, true},
        {"P1234567G", kPassport, false},
        {"abc123", "^[A-Za-z0-9]{6,20}$", true},
        {"abc12", "^[A-Za-z0-9]{6,20}$", false},
        {"中文", "[一-龥]+", true},  // UTF-8 texts and patterns
        {"中a", "[一-龥]+", false},
        {"😀", ".", true},  // one character, although two UTF-16 units
        {"", "", true},
        {"a", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Regex::matches(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

// The result is a plain bool, so a caller cannot tell a broken pattern from a text that does not
// match.
TEST(Regex, InvalidPatternsAnswerNoMatch) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*a", "\\"})
        EXPECT_FALSE(Regex::matches("a", pattern)) << pattern;
}

}  // namespace
