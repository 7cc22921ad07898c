/*
 * Checks how a command line is turned into process-wide flags, a stack trace type and option
 * values. Each test feeds an argument array to ParseCommandLine, mostly through the fixture's
 * Parse, and then asks the free query functions what they answer. Because the parsed state and the
 * stack trace type outlive a test, the fixture resets both afterwards. The cases cover matching of
 * names, where an option's values end, and counts or pointers that are not valid.
 */
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Parses a command line that stays alive for the test, as main's does.
class CommandLineTest : public ::testing::Test
{
protected:
    // The vector is moved into the member so that the pointer array lives as long as the queries
    // that follow; the strings are literals and need no owner.
    void Parse(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        ParseCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }
    void TearDown() override
    {
        // Parsing an empty command line replaces the state left by the test before m_Arguments is
        // destroyed, so later tests don't see its options.
        ParseCommandLine(0, nullptr);
        SetStackTraceLogType(kStackTraceLogScriptOnly);
    }

private:
    std::vector<const char*> m_Arguments;
};

// One command line and the answers expected from it. In stackTraceType, 0 is None, 1 is ScriptOnly
// and 2 is Full.
struct FlagCase
{
    std::vector<const char*> arguments;
    bool batchMode;
    bool automated;
    bool nativeTests;
    int stackTraceType;
};

TEST_F(CommandLineTest, CoreOptionsSetTheirFlagsAndTheStackTraceType)
{
    const FlagCase cases[] = {
        {{"velora"}, false, false, false, 1},
        {{"velora", "-batchmode"}, true, false, false, 1},
        {{"velora", "-BATCHMODE"}, true, false, false, 1},
        {{"velora", "-Automated", "-runnativetests"}, false, true, true, 1},
        {{"velora", "batchmode"}, false, false, false, 1},   // no dash
        {{"velora", "--batchmode"}, false, false, false, 1}, // two dashes
        {{"velora", "-batchmodex"}, false, false, false, 1},
        {{"velora", "-stackTraceLogType", "None"}, false, false, false, 0},
        {{"velora", "-stackTraceLogType", "Full"}, false, false, false, 2},
        {{"velora", "-stackTraceLogType", "ScriptOnly"}, false, false, false, 1},
        {{"velora", "-stackTraceLogType", "full"}, false, false, false, 1}, // values are exact
        {{"velora", "-stackTraceLogType", "-automated"}, false, true, false, 1},
        {{"velora", "-stackTraceLogType"}, false, false, false, 1},
        {{"velora", "-STACKTRACELOGTYPE", "None"}, false, false, false, 0},
        // The program path takes part in the search like any other argument.
        {{"-batchmode"}, true, false, false, 1},
    };
    for (const FlagCase& c : cases)
    {
        std::string joined;
        for (const char* argument : c.arguments)
            joined += std::string(argument) + " ";
        SCOPED_TRACE(joined);
        // The type is global, so without this reset a row with no valid type would see the one
        // left by an earlier row, such as the 0 that "None" sets.
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        Parse(c.arguments);
        EXPECT_EQ(IsBatchMode(), c.batchMode);
        EXPECT_EQ(IsAutomated(), c.automated);
        EXPECT_EQ(IsRunningNativeTests(), c.nativeTests);
        EXPECT_EQ(IsInteractiveSession(), !c.batchMode && !c.automated);
        EXPECT_EQ(GetStackTraceLogType(), c.stackTraceType);
    }
}

TEST_F(CommandLineTest, ValuesRunFromTheFirstOccurrenceToTheNextDash)
{
    // For "x" the values start after the first -x and stop at -y, giving a and b; "later" belongs
    // to a repeat and is not collected. -empty is followed at once by a dash, so it is present but
    // has no values.
    Parse({"velora", "-x", "a", "b", "-y", "c", "-x", "later", "-empty", "-y"});
    typedef std::vector<std::string> Values;
    EXPECT_EQ(GetCommandLineArgumentValues("x"), (Values{"a", "b"}));
    EXPECT_EQ(GetCommandLineArgumentValues("Y"), (Values{"c"}));
    EXPECT_EQ(GetCommandLineArgumentValues("empty"), Values{});
    EXPECT_EQ(GetCommandLineArgumentValues("absent"), Values{});
    EXPECT_EQ(GetFirstCommandLineArgumentValue("x"), "a");
    EXPECT_EQ(GetFirstCommandLineArgumentValue("empty"), "");
    EXPECT_EQ(GetFirstCommandLineArgumentValue("absent"), "");
    EXPECT_TRUE(HasCommandLineArgument("empty"));
    EXPECT_FALSE(HasCommandLineArgument("a"));
    EXPECT_FALSE(HasCommandLineArgument(""));
    // A lone dash is an option whose name is empty, which is why the empty name is found here and
    // not in the line above.
    Parse({"velora", "-", "v"});
    EXPECT_TRUE(HasCommandLineArgument(""));
    EXPECT_EQ(GetFirstCommandLineArgumentValue(""), "v");
}

TEST_F(CommandLineTest, MalformedCommandLinesAnswerAbsentInsteadOfCrashing)
{
    ParseCommandLine(3, nullptr);
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(IsInteractiveSession());

    const char* arguments[] = {"velora", "-batchmode"};
    // The array is valid here and only the count is negative, so -batchmode must not be read.
    ParseCommandLine(-1, arguments);
    EXPECT_FALSE(IsBatchMode());

    // Null entries are skipped and don't end a list of values, while an empty string counts as a
    // value: "x" gets "v" and "". The stack trace option likewise reaches "None" across a null.
    Parse({"velora", nullptr, "-automated", nullptr, "-x", nullptr, "v", "", "-stackTraceLogType", nullptr, "None"});
    EXPECT_TRUE(IsAutomated());
    EXPECT_EQ(GetCommandLineArgumentValues("x"), (std::vector<std::string>{"v", ""}));
    EXPECT_EQ(GetStackTraceLogType(), kStackTraceLogNone);
    EXPECT_FALSE(HasCommandLineArgument(nullptr));
    EXPECT_TRUE(GetCommandLineArgumentValues(nullptr).empty());
}
}
