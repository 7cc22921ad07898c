/*
 * Checks the text helpers with literal inputs and exact results: byte comparison, trimming and
 * joining, splitting, hex conversion and the system copy buffer. The comparison checks pin the
 * difference of the first unequal bytes and not just its sign, so a result cut down to -1, 0 or 1
 * would fail them. The split tests use both the form that returns its pieces and the one that adds
 * to a caller's vector.
 */
#include "Runtime/Core/Text/HexConversion.h"
#include "Runtime/Core/Text/StringCompare.h"
#include "Runtime/Core/Text/StringSplitJoin.h"
#include "Runtime/Core/Text/SystemCopyBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Pieces = std::vector<EngineString>;

TEST(StringCompare, ByteDifferencesAndAsciiFolding)
{
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_EQ(StrCmp("abc", "abd"), 'c' - 'd');
    // The end of the shorter text compares as a zero byte: 0 - 'c' is -99.
    EXPECT_EQ(StrCmp("ab", "abc"), -'c');
    EXPECT_GT(StrCmp("\xE9", "e"), 0); // bytes compare as unsigned
    EXPECT_EQ(StrICmp("RED", "red"), 0);
    // 'G' folds to 'g', 'r' matches, then 'e' against 'a' gives 101 - 97 = 4.
    EXPECT_EQ(StrICmp("Grey", "gray"), 'e' - 'a');
    EXPECT_EQ(StrICmp("[", "{"), '[' - '{'); // no folding outside A-Z
    EXPECT_NE(StrICmp("\xC9", "\xE9"), 0);   // ASCII only
    EXPECT_TRUE(BeginsWith("folder/file", "folder/"));
    EXPECT_TRUE(BeginsWith("anything", ""));
    EXPECT_FALSE(BeginsWith("fo", "folder"));
    EXPECT_FALSE(BeginsWith("Folder", "folder"));
}

TEST(StringSplitJoin, TrimJoinConcat)
{
    EXPECT_EQ(Trim("  \ta b\t ", " \t"), "a b");
    EXPECT_EQ(Trim(" text ", ""), " text ");
    EXPECT_EQ(Trim("xxxx", "x"), "");
    EXPECT_EQ(Trim("", "x"), "");
    EXPECT_EQ(JoinWithSeparator("a", "/", "b"), "a/b");
    // The separator appears only between two non-empty sides.
    EXPECT_EQ(JoinWithSeparator("", "/", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", "/", ""), "a");
    EXPECT_EQ(ConcatCStrings("Kovex", "Engine"), "KovexEngine");
    EXPECT_EQ(ConcatString(EngineString("a"), ""), "a");
}

TEST(StringSplitJoin, SplitSkipsEmptyPieces)
{
    EXPECT_EQ(SplitString("a,,b,", ','), (Pieces{"a", "b"}));
    EXPECT_EQ(SplitString(",,,", ','), Pieces{});
    EXPECT_EQ(SplitString("", ','), Pieces{});
    EXPECT_EQ(SplitString("one", ','), Pieces{"one"});
    // This array has no terminator, so the split has to stop by the length: 3 covers "x;y" and 'z'
    // must not show up.
    const char raw[] = {'x', ';', 'y', ';', 'z'};
    EXPECT_EQ(SplitString(raw, 3, ';'), (Pieces{"x", "y"}));
}

TEST(StringSplitJoin, SplitLimitedKeepsTheRestAsLastPiece)
{
    struct Case
    {
        const char* text;
        int maximum;
        Pieces expected;
    };
    // The maximum counts pieces, and 0 or below sets no limit. The last piece starts right after
    // the separator that ended the piece before it and is not cut or cleaned further: ",a,,b" with
    // 2 skips the leading comma, takes "a", and leaves ",b".
    const Case cases[] = {
        {"a,,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,,b,c,d", 0, {"a", "b", "c", "d"}},
        {"a,,b,c,d", -1, {"a", "b", "c", "d"}},
        {"a,,b,c,d", 1, {"a,,b,c,d"}},
        {"a,b", 2, {"a", "b"}},
        {"a,", 2, {"a"}},
        {",a,,b", 2, {"a", ",b"}},
        {"a", 5, {"a"}},
        {"", 1, {}},
        {"", 3, {}},
    };
    for (const Case& c : cases)
    {
        // The piece already in the vector shows that the split appends and does not clear.
        Pieces out{"kept"};
        SplitStringLimited(c.text, ',', out, c.maximum);
        Pieces expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected) << c.text << " / " << c.maximum;
    }
}

TEST(HexConversion, RoundTripAndUnvalidatedDigits)
{
    const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x5C};
    EXPECT_EQ(BytesToHexString(bytes, 4), "000aff5c");

    uint8_t decoded[4] = {};
    HexStringToBytes("000aff5c", 4, decoded);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + 4), std::vector<uint8_t>(bytes, bytes + 4));
    // The count is in bytes, not digits, and upper-case digits are accepted as well.
    HexStringToBytes("0AFF", 2, decoded);
    EXPECT_EQ(decoded[0], 0x0A);
    EXPECT_EQ(decoded[1], 0xFF);

    // No validation: 'G' counts 16 ('G' - 55), so "1G" is 0x10 + 0x10.
    HexStringToBytes("1G", 1, decoded);
    EXPECT_EQ(decoded[0], 0x20);

    // A text too short for the count fills what it covers and stops.
    uint8_t partial[3] = {0xEE, 0xEE, 0xEE};
    HexStringToBytes("12345", 3, partial);
    EXPECT_EQ(partial[0], 0x12);
    EXPECT_EQ(partial[1], 0x34);
    // The lone '5' is half a byte, so the third byte keeps its old value.
    EXPECT_EQ(partial[2], 0xEE);
}

TEST(SystemCopyBuffer, HoldsTheLastText)
{
    SetSystemCopyBuffer("copied");
    EXPECT_EQ(GetSystemCopyBuffer(), "copied");
    SetSystemCopyBuffer("");
    EXPECT_EQ(GetSystemCopyBuffer(), "");
}
