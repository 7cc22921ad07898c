/*
 * Tables of inputs and expected results for the path text functions: joining, extensions,
 * components, separators and prefix skipping. The functions work on the text alone, so none of the
 * paths need to exist. The tables mainly pin down the edge cases, such as empty text, doubled or
 * trailing slashes and a lone root.
 */
#include "Runtime/Core/Paths/PathNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct TwoArgumentCase
{
    const char* a;
    const char* b;
    const char* expected;
};
struct OneArgumentCase
{
    const char* path;
    const char* expected;
};

// At most one slash is dropped at the joint and one is added if neither side has it. So "a//" with
// "/b" keeps two slashes, and an empty side returns the other unchanged.
TEST(PathNames, AppendPathName)
{
    const TwoArgumentCase cases[] = {
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"a//", "/b", "a//b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"/", "/", "/"},
        {"a", "//b", "a//b"},
        {"/root", "x/y", "/root/x/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

// Only a dot after the last slash counts, so "dir.x/file" has no extension. A leading dot counts
// too: ".hidden" has the extension "hidden", and deleting it leaves nothing. An empty extension is
// appended without a dot.
TEST(PathNames, Extensions)
{
    const TwoArgumentCase append[] = {{"a/b", "txt", "a/b.txt"}, {"a/b", "", "a/b"}, {"", "x", ".x"}};
    for (const auto& c : append)
        EXPECT_EQ(AppendPathNameExtension(c.a, c.b), c.expected) << c.a << " . " << c.b;

    const OneArgumentCase get[] = {
        {"dir.x/file", ""}, {"a/b.tar.gz", "gz"}, {"file.", ""}, {".hidden", "hidden"}, {"noext", ""},
        {"", ""},           {"a.b/", ""},
    };
    for (const auto& c : get)
        EXPECT_EQ(GetPathNameExtension(c.path), c.expected) << c.path;

    const OneArgumentCase remove[] = {
        {"dir.x/file", "dir.x/file"},
        {"a/b.tar.gz", "a/b.tar"},
        {"file.", "file"},
        {"noext", "noext"},
        {"", ""},
        {".hidden", ""},
    };
    for (const auto& c : remove)
        EXPECT_EQ(DeletePathNameExtension(c.path), c.expected) << c.path;
}

TEST(PathNames, Components)
{
    // Trailing slashes are ignored and the run before the last name is dropped, so "a//b/" gives
    // "a". A root directly above a name is kept, as in "/a".
    const OneArgumentCase parent[] = {
        {"/a", "/"},    {"a", ""},    {"a//b/", "a"},   {"///", ""}, {"", ""},
        {"/a/b", "/a"}, {"//a", "/"}, {"a/b/c", "a/b"}, {"/", ""},   {"a/", ""},
    };
    for (const auto& c : parent)
        EXPECT_EQ(DeleteLastPathNameComponent(c.path), c.expected) << c.path;

    // Unlike the parent lookup above, a trailing slash is not skipped: the last component of "a/"
    // is empty.
    const OneArgumentCase last[] = {{"a/b/c", "c"}, {"abc", "abc"}, {"a/", ""}, {"/x", "x"}, {"", ""}};
    for (const auto& c : last)
        EXPECT_EQ(GetLastPathNameComponent(c.path), c.expected) << c.path;

    const OneArgumentCase withoutFirst[] = {{"a/b/c", "b/c"}, {"abc", ""}, {"/x", "x"}, {"a/", ""}};
    for (const auto& c : withoutFirst)
        EXPECT_EQ(GetPathWithoutFirstComponent(c.path), c.expected) << c.path;

    // A doubled leading slash and a lone "/" stay as they are.
    const OneArgumentCase strip[] = {{"//host", "//host"}, {"/", "/"}, {"/a/b", "a/b"}, {"a", "a"}, {"", ""}};
    for (const auto& c : strip)
        EXPECT_EQ(StripLeadingSlash(c.path), c.expected) << c.path;
}

// Each backslash is replaced one for one, so the length stays the same and a doubled separator
// stays doubled. The cast at the end selects the char overload, which has to accept null.
TEST(PathNames, SeparatorsBecomeForward)
{
    EngineString text = "C:\\dir\\file/x";
    ConvertSeparatorsToForward(text);
    EXPECT_EQ(text, "C:/dir/file/x");

    char buffer[] = "a\\b\\\\c";
    ConvertSeparatorsToForward(buffer);
    EXPECT_STREQ(buffer, "a/b//c");
    ConvertSeparatorsToForward(static_cast<char*>(nullptr));
}

// The length decides how many prefix characters are compared, and slashes after the match are
// dropped: "/data//Raw" loses "/data" and then "//". Without a match just the leading slashes go.
// With atStart false the prefix may be found further in, so "/other/data/x" gives "x".
TEST(PathNames, SkipPathPrefix)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        size_t length;
        bool atStart;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/Raw/x", "/data", 5, true, "Raw/x"},
        {"/data//Raw", "/data", 5, true, "Raw"},
        {"/other/data/x", "/data", 5, true, "other/data/x"},
        {"/other/data/x", "/data", 5, false, "x"},
        {"/other/x", "/data", 5, false, "other/x"},
        {"abc", "abX", 2, true, "c"}, // only prefixLength characters count
        {"xxabYc", "abX", 2, false, "Yc"},
        {"//x", "", 0, true, "x"},
        {"", "/data", 5, false, ""},
        // A prefix shorter than its length matches only at the path's end.
        {"x/ab", "ab\0z", 3, false, ""},
        {"abx", "ab\0z", 3, false, "abx"},
        {"ab", "ab\0z", 3, true, ""},
    };
    for (const Case& c : cases)
    {
        const char* result = SkipPathPrefix(c.path, c.prefix, c.length, c.atStart);
        EXPECT_STREQ(result, c.expected) << c.path << " " << c.prefix;
        // A position inside the given text.
        EXPECT_GE(result, c.path);
        // Skipping 3 characters of "ab" would land one past its terminator, so the upper bound
        // matters as well.
        EXPECT_LE(result, c.path + std::strlen(c.path));
    }
    // A null path comes back as null, while a null prefix just strips the leading slash.
    EXPECT_EQ(SkipPathPrefix(nullptr, "/x", 2, true), nullptr);
    EXPECT_STREQ(SkipPathPrefix("/a/b", nullptr, 3, false), "a/b");
}
}
