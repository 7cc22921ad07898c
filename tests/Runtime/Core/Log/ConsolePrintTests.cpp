/*
 * Checks the console printing functions through a capture object that records the level and text
 * of each print. The tests cover the level of each variant, whether a print also goes to standard
 * output, and how a long or multi-line text is split into separate prints.
 */
#include "Runtime/Core/Log/Log.h"
#include "tests/support/Log/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(ConsolePrint, VariantsPrintAtTheirLevels)
{
    ConsoleCapture capture;
    ConsolePrint("%s %d", "plain", 5);
    ConsolePrintLog("log");
    ConsolePrintWarning("warning");
    ConsolePrintAssert("assert");
    ConsolePrintError("error");
    std::vector<CapturedPrint> prints = capture.Prints();
    ASSERT_EQ(prints.size(), 5u);
    const int levels[] = {5, 3, 2, 1, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(prints[i].level, levels[i]);
    EXPECT_EQ(prints[0].text, "plain 5");
}

TEST(ConsolePrint, HookResultDecidesWhetherStandardOutputGetsTheTextToo)
{
    {
        // The constructor argument is the result the hook returns: 0 keeps the text from standard
        // output, 1 lets it through. The capture records the print either way.
        ConsoleCapture swallowing(0);
        testing::internal::CaptureStdout();
        ConsolePrint("swallowed %d\n", 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(swallowing.Count(), 1u);
    }
    {
        ConsoleCapture passing(1);
        testing::internal::CaptureStdout();
        ConsolePrint("passed %d\n", 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "passed 2\n");
        EXPECT_EQ(passing.Count(), 1u);
    }
    // Both captures have left their scopes, so this print meets no hook and must reach standard
    // output.
    testing::internal::CaptureStdout();
    ConsolePrint("no hook\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no hook\n");
}

TEST(ConsolePrintLines, SplitsOnLineBreaksAndCutsLongLines)
{
    struct Case
    {
        const char* text;
        int maxLength;
        std::vector<std::string> lines;
    };
    // With the default maximum of 1023 characters, 1030 are cut into 1023 and 7. The string must
    // outlive the cases, which keep only a pointer to its text.
    const std::string longLine(1030, 'x');
    // Runs of line breaks yield no empty lines, and each printed piece ends in one "\n" even if
    // the text had none there. A length that is an exact multiple of the maximum, such as "abcd"
    // with 2, leaves no empty piece behind.
    const Case cases[] = {
        {"\r\nab\n\ncd", -1, {"ab\n", "cd\n"}},
        {"abcde", 2, {"ab\n", "cd\n", "e\n"}},
        {"abcd", 2, {"ab\n", "cd\n"}},
        {"one\r\rtwo\r\n", -1, {"one\n", "two\n"}},
        {"\n\r\n", -1, {}},
        {"", -1, {}},
        {longLine.c_str(), -1, {std::string(1023, 'x') + "\n", std::string(7, 'x') + "\n"}},
        // No usable maximum: the default applies instead of looping forever.
        {"abc", 0, {"abc\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text of " << strlen(c.text) << " max " << c.maxLength);
        // A new capture for each case keeps the prints of earlier cases out of the comparison.
        ConsoleCapture capture;
        ConsolePrintLines(c.text, c.maxLength);
        EXPECT_EQ(capture.Texts(), c.lines);
        for (const CapturedPrint& print : capture.Prints())
            EXPECT_EQ(print.level, kConsoleLevelPlain);
    }
    ConsoleCapture capture;
    ConsolePrintLines(nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}
}
