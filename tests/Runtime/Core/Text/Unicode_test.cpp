/*
 * Checks the UTF-8 and UTF-16 converters against ICU on random well-formed text and against
 * hand-written tables on ill-formed text, then the ownership rules of UTF16String. Small wrappers
 * give the engine's and ICU's converters the same vector results, so that a test can compare them
 * directly. The two directions are not mirror images: a four-byte UTF-8 sequence becomes a single
 * U+FFFD in UTF-16, while a surrogate pair becomes its proper four bytes in UTF-8.
 */
#include "Runtime/Core/Text/UTF16String.h"
#include "Runtime/Core/Text/UnicodeConversion.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using Units = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// The units are kept even when the conversion fails, so a test can check that a refused text
// reports none.
struct Utf8Result
{
    bool ok;
    Units units;
};

Utf8Result ToUTF16(const std::string& utf8)
{
    // No UTF-8 sequence gives more units than it has bytes, so this is always room enough. The
    // fill value makes a unit that is counted but never written show up in the comparison.
    Units units(utf8.size() + 1, 0xAAAA);
    // A count the converter leaves at -1 turns into a huge size below, and resize throws.
    int count = -1;
    const bool ok = UTF8ToUTF16(utf8.data(), int(utf8.size()), units.data(), count);
    units.resize(size_t(count));
    return {ok, units};
}

Bytes ToUTF8(const Units& units)
{
    // A unit needs three bytes at most and a pair needs four for its two units, so four per unit
    // cannot run out.
    std::string out(units.size() * 4 + 1, '\0');
    int length = -1;
    const int returned = UTF16ToUTF8(units.data(), int(units.size()), out.data(), length);
    // The length comes back twice, as the return value and through the reference, and both must
    // agree.
    EXPECT_EQ(returned, length);
    return Bytes(out.begin(), out.begin() + length);
}

Units IcuUTF16(const std::string& utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    // The spare room keeps ICU from reporting a buffer overflow, which U_SUCCESS counts as a
    // failure.
    std::vector<UChar> buffer(utf8.size() * 2 + 2);
    int32_t length = 0;
    u_strFromUTF8(buffer.data(), int32_t(buffer.size()), &length, utf8.data(), int32_t(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return Units(buffer.begin(), buffer.begin() + length);
}

// ICU refuses unpaired surrogates here, so the units passed in must be well formed.
Bytes IcuUTF8(const Units& units)
{
    UErrorCode status = U_ZERO_ERROR;
    std::vector<char> buffer(units.size() * 4 + 4);
    int32_t length = 0;
    u_strToUTF8(buffer.data(), int32_t(buffer.size()), &length, reinterpret_cast<const UChar*>(units.data()),
                int32_t(units.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return Bytes(buffer.begin(), buffer.begin() + length);
}

std::string Utf8OfCodePoints(const std::vector<uint32_t>& codePoints)
{
    Units utf16;
    for (uint32_t cp : codePoints)
    {
        if (cp < 0x10000)
        {
            utf16.push_back(uint16_t(cp));
        }
        else
        {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            utf16.push_back(uint16_t(0xD800 + ((cp - 0x10000) >> 10)));
            utf16.push_back(uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    const Bytes bytes = IcuUTF8(utf16);
    return std::string(bytes.begin(), bytes.end());
}

// Picks one of four ranges with equal chance. It never returns 0 or a surrogate.
uint32_t RandomScalar(std::mt19937& random)
{
    // Mostly ASCII and two- and three-byte characters, some supplementary.
    switch (random() % 4)
    {
    case 0:
        return 1 + random() % 0x7F;
    case 1:
        return 0x80 + random() % (0x800 - 0x80);
    case 2:
    {
        uint32_t cp;
        // Surrogates are no characters of their own and ICU would reject them, so they are drawn
        // again.
        do
            cp = 0x800 + random() % (0x10000 - 0x800);
        while (cp >= 0xD800 && cp <= 0xDFFF);
        return cp;
    }
    default:
        return 0x10000 + random() % (0x110000 - 0x10000);
    }
}
} // namespace

TEST(UnicodeConversion, Utf8MatchesIcuWithSupplementaryAsReplacement)
{
    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    std::mt19937 random(21);
    for (int round = 0; round < 300; ++round)
    {
        // Lengths run from 0 to 19, which brings in empty texts too.
        std::vector<uint32_t> codePoints(random() % 20);
        for (uint32_t& cp : codePoints)
            cp = RandomScalar(random);
        const std::string utf8 = Utf8OfCodePoints(codePoints);

        Units expected;
        for (uint16_t unit : IcuUTF16(utf8))
        {
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                continue; // the low half of a pair
            // The high half stands for the whole pair: ICU's 0xD83D 0xDE00 is expected as one
            // 0xFFFD.
            expected.push_back(unit >= 0xD800 && unit <= 0xDBFF ? uint16_t(0xFFFD) : unit);
        }
        const Utf8Result result = ToUTF16(utf8);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.units, expected);
    }
}

TEST(UnicodeConversion, Utf16MatchesIcuForWellFormedText)
{
    std::mt19937 random(22);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint32_t> codePoints(random() % 20);
        for (uint32_t& cp : codePoints)
            cp = RandomScalar(random);
        const std::string utf8 = Utf8OfCodePoints(codePoints);
        const Units utf16 = IcuUTF16(utf8);
        EXPECT_EQ(ToUTF8(utf16), Bytes(utf8.begin(), utf8.end()));
    }
}

TEST(UnicodeConversion, IllFormedAndTruncatedUtf8)
{
    struct Case
    {
        std::string bytes;
        bool ok;
        Units units;
    };
    // A sequence whose lead byte asks for more bytes than are left ends the conversion with
    // success, before its validity counts: 0xFF as the last byte passes, but 0xFF with five bytes
    // after it is refused. A refused text reports no units at all, not even those decoded before
    // the fault, as "ok\x80" shows.
    const Case cases[] = {
        {"\xC0\x80", false, {}},         // lead below 0xC2
        {"ab\xC3", true, {'a', 'b'}},    // cut-off two-byte sequence
        {"a\xE2\x82", true, {'a'}},      // cut-off three-byte sequence
        {"\xE0\x80\x80", false, {}},     // overlong three-byte form
        {"\xED\xA0\x80", false, {}},     // encoded surrogate
        {"\xF4\x90\x80\x80", false, {}}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false, {}}, // lead above 0xF4
        {"ok\x80", false, {}},           // lone trailing byte
        {"\xC3\x28", false, {}},         // trailing byte out of range
        {"\xFF\x80\x80\x80\x80\x80", false, {}},
        {"z\xFF", true, {'z'}},               // would reach past the end
        {"\xF0\x9F\x98\x80", true, {0xFFFD}}, // U+1F600
        {"\xC3\xA9\xE2\x82\xAC", true, {0xE9, 0x20AC}},
        {"", true, {}},
    };
    for (const Case& c : cases)
    {
        const Utf8Result result = ToUTF16(c.bytes);
        EXPECT_EQ(result.ok, c.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(result.units, c.units) << testing::PrintToString(c.bytes);
    }
}

// Half an emoji pair (what cutting a string between its units leaves) is
// one U+FFFD, never the surrogate's own bytes, which are not UTF-8.
TEST(UnicodeConversion, LoneSurrogatesBecomeOneReplacementCharacter)
{
    // These three bytes are U+FFFD in UTF-8.
    const Bytes replacement{0xEF, 0xBF, 0xBD};
    EXPECT_EQ(ToUTF8({0xD83D, 0xDE00}), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(ToUTF8({0xDC00}), replacement);
    EXPECT_EQ(ToUTF8({0xD83D}), replacement);
    // The unit after a lone high half is not swallowed with it: 'A' still comes out.
    EXPECT_EQ(ToUTF8({0xD800, 'A'}), (Bytes{0xEF, 0xBF, 0xBD, 'A'}));
    EXPECT_EQ(ToUTF8({0xDE00, 0xD83D}), (Bytes{0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})) << "a reversed pair is two halves";
    EXPECT_EQ(ToUTF8({}), Bytes{});
}

TEST(UTF16String, OwnsCopiesAndBorrows)
{
    UTF16String text(std::string("h\xC3\xA9llo"));
    // The length counts units, not bytes: the six bytes hold five characters, since 0xC3 0xA9 is
    // one.
    ASSERT_EQ(text.length, 5);
    EXPECT_TRUE(text.owns);
    EXPECT_EQ(text.characters[1], 0xE9);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text.characters) % 16, 0u);

    UTF16String copy(text);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.characters, text.characters);
    EXPECT_EQ(Units(copy.characters, copy.characters + copy.length),
              Units(text.characters, text.characters + text.length));

    // Borrowing keeps this very pointer, so the array has to outlive every use of the borrowing
    // string.
    const uint16_t managed[] = {'a', 'b'};
    UTF16String borrowed;
    borrowed.BorrowFrom(managed, 2);
    EXPECT_FALSE(borrowed.owns);
    EXPECT_EQ(borrowed.characters, managed);

    copy = borrowed; // assignment copies into owned memory
    EXPECT_TRUE(copy.owns);
    EXPECT_EQ(copy.length, 2);
    EXPECT_NE(copy.characters, managed);

    // Assigning an empty string leaves a null pointer and no ownership, not an owned block of
    // length zero.
    copy = UTF16String();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.owns);
    EXPECT_EQ(copy.characters, nullptr);

    UTF16String empty(std::string(""));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.owns);
    // A null pointer makes the string empty whatever length comes with it.
    borrowed.BorrowFrom(nullptr, 3);
    EXPECT_TRUE(borrowed.IsEmpty());
}
