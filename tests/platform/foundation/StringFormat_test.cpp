/*
 * Checks printf-style formatting with typed arguments through tables of format, arguments and
 * expected text. Each argument knows its kind, so a mismatch is not undefined behaviour as in
 * printf: a marker appears in the text and formatWithArguments also returns an error. The last
 * test shows that the variadic and the list form of stringWithFormat give the same text.
 */
#include "platform/foundation/StringFormat.h"

#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

TEST(StringFormat, ConversionsTable) {
    // A null with the type const char* becomes a text argument, which prints as (null).
    const char* const nullText = nullptr;
    // A negative number under an unsigned conversion wraps at the width the format names: -1 gives
    // 2^32 - 1 with %u and 2^64 - 1 with %lu. Precision on a text counts UTF-16 units too: the
    // emoji takes two, so %.2@ keeps it whole and %.1@ drops it.
    const Case cases[] = {
        {"%s [Line %d] %@", {"sign", 12, "ok"}, "sign [Line 12] ok"},
        {"%d", {42}, "42"},
        {"%i", {-3}, "-3"},
        {"%ld", {-5L}, "-5"},
        {"%lld", {1700000000123LL}, "1700000000123"},
        {"%d", {1700000000123LL}, "1700000000123"},  // never cut to 32 bits
        {"%u", {7u}, "7"},
        {"%u", {-1}, "4294967295"},
        {"%lu", {-1}, "18446744073709551615"},
        {"%llu", {18446744073709551615ULL}, "18446744073709551615"},
        {"%d", {18446744073709551615ULL}, "18446744073709551615"},
        {"%x", {255}, "ff"},
        {"%X", {255}, "FF"},
        {"%02x", {10}, "0a"},
        {"%#x", {255}, "0xff"},
        {"%02d", {5}, "05"},
        {"%02d:%02d", {62, 5}, "62:05"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%+d", {3}, "+3"},
        {"%f", {3.5}, "3.500000"},
        {"%f", {2}, "2.000000"},  // an integer is a fine real
        {"%.f", {1024.6}, "1025"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.1f", {250.0f}, "250.0"},
        {"%@M/%.fM", {"12", 250.4}, "12M/250M"},
        {"%.f%@", {500.0, "KB/s"}, "500KB/s"},
        {"%d秒", {89}, "89秒"},
        {"%ds", {89}, "89s"},
        {"%@%@", {std::string("base/"), std::string_view("logon")}, "base/logon"},  // kept, not dangling
        {"100%%", {}, "100%"},
        {"%s", {"中文"}, "中文"},
        {"%@", {nullText}, "(null)"},
        {"%d", {true}, "1"},
        {"%d", {NSOrderedAscending}, "-1"},
        {"%3@|", {"中"}, "  中|"},  // widths count UTF-16 units
        {"%-3s|", {"a"}, "a  |"},
        {"%.2@", {"😀a"}, "😀"},
        {"%.1@", {"😀a"}, ""},  // a cut never splits a surrogate pair
        {"plain", {}, "plain"},
    };
    for (const Case& c : cases) {
        const FormatResult r = NSString::formatWithArguments(c.format, c.args);
        EXPECT_EQ(r.text, c.expected) << c.format;
        EXPECT_TRUE(r.ok()) << c.format << ": " << r.error;
    }
}

TEST(StringFormat, MismatchesAreMarkedAndReported) {
    // An unknown conversion uses up no argument, so in "%y %d" the 1 still goes to %d. A width or
    // precision that is too large uses none either, and its argument is then reported as extra.
    const Case cases[] = {
        {"%d", {"x"}, "%!d(text)"},
        {"%@", {5}, "%!@(integer)"},
        {"%s", {2.5}, "%!s(real)"},
        {"%d", {2.5}, "%!d(real)"},
        {"%x", {1.0}, "%!x(real)"},
        {"%f", {"1.0"}, "%!f(text)"},
        {"%d %d", {1}, "1 %!d(missing)"},
        {"%d", {1, "a"}, "1%!(extra text)"},
        {"%y %d", {1}, "%!y(unknown) 1"},
        {"abc%", {}, "abc%!(incomplete)"},
        {"abc%.2", {1.0}, "abc%!(incomplete)%!(extra real)"},
        {"%99999d|", {1}, "%!(width too large)|%!(extra integer)"},
        {"%.99999f|", {1.0}, "%!(precision too large)|%!(extra real)"},
    };
    for (const Case& c : cases) {
        const FormatResult r = NSString::formatWithArguments(c.format, c.args);
        EXPECT_EQ(r.text, c.expected) << c.format;
        EXPECT_FALSE(r.ok()) << c.format;
    }
    // Arguments are numbered from 1, and the message names the first one that does not fit.
    EXPECT_EQ(NSString::formatWithArguments("%@ [Line %d]", std::vector<FormatArg>{"f", "x"}).error,
              "argument 2 is a text, but %d takes an integer");
    EXPECT_EQ(NSString::formatWithArguments("%s", std::vector<FormatArg>{3}).error,
              "argument 1 is an integer, but %s takes a text");
}

TEST(StringFormat, VariadicAndListFormsAgree) {
    const std::string name = "logon";
    EXPECT_EQ(NSString::stringWithFormat("%@ [Line %d] %.2f", name, 7, 1.5), "logon [Line 7] 1.50");
    EXPECT_EQ(NSString::stringWithFormat("%@ [Line %d] %.2f", {name, 7, 1.5}), "logon [Line 7] 1.50");
    EXPECT_EQ(NSString::stringWithFormat("no arguments"), "no arguments");
    // This form returns just the text, so the marker in it is the one sign of the mistake.
    EXPECT_EQ(NSString::stringWithFormat("%d", "x"), "%!d(text)");
}

}  // namespace
