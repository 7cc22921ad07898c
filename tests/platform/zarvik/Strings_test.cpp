// Strings: UTF-16 content from UTF-8 (malformed input never fails), the way
// back, interning and the literals of the metadata.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/Registry.h"

#include <string>

namespace {

using StringsTest = ZarvikTest;

std::u16string strings_units(ZarvikString* s) {
    // Built from pointer and length, so a zero unit inside the string does not cut it short.
    return std::u16string(zarvik_string_chars(s), zarvik_string_length(s));
}

// In the malformed cases each byte that cannot be decoded gives a U+FFFD of its own: the three
// bytes ED A0 80 become three units, the two bytes E4 BD become two.
TEST_F(StringsTest, Utf8BecomesUtf16Units) {
    struct Case {
        std::string utf8;
        std::u16string units;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", u"\u4f60\u597d"},
        {"\xF0\x9F\x8E\xA4", u"\U0001F3A4"},  // one code point, two units
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                            // not UTF-8 at all
        {"\xE4\xBD", u"\uFFFD\uFFFD"},            // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        // The length is passed along, so the zero byte in the last case is content and not an end
        // mark.
        ZarvikString* s = zarvik_string_new_len(c.utf8.data(), static_cast<uint32_t>(c.utf8.size()));
        EXPECT_EQ(strings_units(s), c.units) << c.utf8;
        // A zero unit follows the content and is not counted in the length, so native code can
        // read the units as a terminated string.
        EXPECT_EQ(zarvik_string_chars(s)[zarvik_string_length(s)], u'\0');
    }
    // Null stays null and does not become an empty string.
    EXPECT_EQ(zarvik_string_new(nullptr), nullptr);
}

TEST_F(StringsTest, Utf16BackToUtf8) {
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    struct Case {
        ZarvikString* s;
        const char* utf8;
    } cases[] = {
        {zarvik_string_new("\xE4\xBD\xA0 \xF0\x9F\x8E\xA4"), "\xE4\xBD\xA0 \xF0\x9F\x8E\xA4"},
        {zarvik_string_new_utf16(lone, 3), "x\xEF\xBF\xBDy"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        // A null string still gives a readable empty text, and each result is freed, that one
        // included.
        char* text = zarvik_string_to_utf8(c.s);
        EXPECT_STREQ(text, c.utf8);
        zarvik_free_utf8(text);
    }
}

TEST_F(StringsTest, InterningGivesOneObjectPerContent) {
    // Content of its own on every run: the pool lives as long as the process.
    static int run = 0;
    std::string content = "idol " + std::to_string(++run);
    ZarvikString* a = zarvik_string_new(content.c_str());
    ZarvikString* b = zarvik_string_new(content.c_str());
    ASSERT_NE(a, b);
    // Asked before anything is interned, since equal content in the pool would change the answer.
    EXPECT_EQ(zarvik_string_is_interned(a), nullptr);
    // The first string interned for its content becomes the pooled object itself; b, equal but
    // later, then gets a back.
    EXPECT_EQ(zarvik_string_intern(a), a);
    EXPECT_EQ(zarvik_string_intern(b), a);
    EXPECT_EQ(zarvik_string_is_interned(b), a);
}

TEST_F(StringsTest, LiteralsAreOneObjectPerIndex) {
    int32_t first = zarvik::register_string_literal("Stage");
    int32_t again = zarvik::register_string_literal("Stage");
    ZarvikString* s = zarvik_string_literal_from_index(first);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(strings_units(s), u"Stage");
    EXPECT_EQ(zarvik_string_literal_from_index(first), s);
    // Registering the same text twice leads to one object, whichever of the two indexes is used.
    EXPECT_EQ(zarvik_string_literal_from_index(again), s);
    // An index below zero or far past the registered ones gives null.
    EXPECT_EQ(zarvik_string_literal_from_index(-1), nullptr);
    EXPECT_EQ(zarvik_string_literal_from_index(again + 1000), nullptr);
}

}  // namespace
