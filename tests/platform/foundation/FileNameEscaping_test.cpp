#include "platform/foundation/FileNameEscaping.h"

#include <gtest/gtest.h>

TEST(FileNameEscaping, SeparatorsPercentAndControlsBecomeEscapes) {
    using namespace std::string_literals;
    const struct {
        std::string text, alsoEscaped, expected;
    } cases[] = {
        {"13800138000", "", "13800138000"},
        {"推荐 list.v2", "", "推荐 list.v2"},
        {"../../x", "", "..%2F..%2Fx"},
        {"a\\b%c", "", "a%5Cb%25c"},
        {"tab\there\x7f"
         "\0"s,
         "", "tab%09here%7F%00"},
        {"a.b", ".", "a%2Eb"},
        {"say \"hi\"", "\"", "say %22hi%22"},
    };
    for (const auto& c : cases) EXPECT_EQ(escapedFileNameComponent(c.text, c.alsoEscaped), c.expected) << c.text;
}
