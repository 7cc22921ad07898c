// A managed string's text for native code: its UTF-8 (bytes worked out by
// hand from the code points) and equality by UTF-16 units.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/StringText.h"

#include <string>

namespace {

using StringTextTest = ZarvikTest;

ZarvikString* from_units(const std::u16string& units) {
    return zarvik_string_new_utf16(units.data(), static_cast<int32_t>(units.size()));
}

TEST_F(StringTextTest, Utf8OfGivesTheBytesOfEachCodePoint) {
    struct Case {
        const char* what;
        ZarvikString* text;
        std::string utf8;
    } cases[] = {
        {"null", nullptr, ""},
        {"empty", from_units(u""), ""},
        {"ASCII", from_units(u"Stage 7"), "Stage 7"},
        // U+6F22 U+5B57: three bytes each.
        {"CJK", from_units(u"\u6F22\u5B57"), "\xE6\xBC\xA2\xE5\xAD\x97"},
        // U+1F600 as the pair D83D DE00: one code point of four bytes.
        {"surrogate pair", from_units(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"mixed", from_units(std::u16string{u'a', 0x00E9, 0xD83D, 0xDE00, u'z'}), "a\xC3\xA9\xF0\x9F\x98\x80z"},
        // Half a pair cannot be encoded: U+FFFD takes its place.
        {"lone surrogate", from_units(std::u16string{u'x', 0xD83D, u'y'}), "x\xEF\xBF\xBDy"},
        {"inner zero", from_units(std::u16string(u"a\0b", 3)), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(zarvik::Utf8Of(c.text), c.utf8) << c.what;
}

TEST_F(StringTextTest, SameTextComparesEveryUnit) {
    ZarvikString* empty = from_units(u"");
    ZarvikString* stage = from_units(u"Stage");
    ZarvikString* emoji = from_units(std::u16string{0xD83D, 0xDE00});
    struct Case {
        const char* what;
        ZarvikString* a;
        ZarvikString* b;
        bool same;
    } cases[] = {
        {"null and null", nullptr, nullptr, true},
        {"null and empty", nullptr, empty, false},
        {"empty and null", empty, nullptr, false},
        {"null and text", nullptr, stage, false},
        {"two empty strings", empty, from_units(u""), true},
        {"one object", stage, stage, true},
        {"equal texts", stage, from_units(u"Stage"), true},
        {"a prefix", stage, from_units(u"Stag"), false},
        {"same length, last unit differs", stage, from_units(u"Stagf"), false},
        {"same length, first unit differs", stage, from_units(u"stage"), false},
        // The units differ only in their high byte.
        {"U+0141 and U+0041", from_units(u"\u0141"), from_units(u"A"), false},
        {"equal pairs", emoji, from_units(std::u16string{0xD83D, 0xDE00}), true},
        {"pairs differing in the low half", emoji, from_units(std::u16string{0xD83D, 0xDE01}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zarvik::SameText(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(zarvik::SameText(c.b, c.a), c.same) << c.what << ", swapped";
    }
}

}  // namespace
