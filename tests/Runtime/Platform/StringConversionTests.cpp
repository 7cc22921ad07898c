#include <gtest/gtest.h>

#include <string>

#include "Runtime/Platform/iOS/StringConversion.h"

namespace
{
TEST(StringConversion, PlatformAndEngineStringsBothWays)
{
    struct Case
    {
        const char* bytes;
        std::string platform; // what CStringToNSString makes of them
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"}, // two CJK characters
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                 // outside the BMP
        {"", ""},
        {"bad \xC3(", ""},        // a lead byte without its continuation
        {"\xC0\xAF", ""},         // overlong
        {"\xED\xA0\x80", ""},     // a surrogate
        {"\xF4\x90\x80\x80", ""}, // above U+10FFFF
        {"cut \xE4\xBD", ""},     // cut short
        {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CStringToNSString(c.bytes), c.platform) << (c.bytes ? c.bytes : "(null)");
        if (c.bytes != nullptr)
        {
            EXPECT_EQ(EngineStringToNSString(EngineString(c.bytes)), c.platform);
        }
    }
    EXPECT_TRUE(NSStringToEngineString(nullptr).empty());
    const std::string withZero("before\0after", 12);
    EXPECT_EQ(std::string(NSStringToEngineString(&withZero).c_str()), "before");
    const std::string text = "\xE4\xBD\xA0 ok";
    EXPECT_EQ(EngineStringToNSString(NSStringToEngineString(&text)), text);
}
}
