// The engine's console inside the application: every line it prints goes to
// the log, each error or assertion entry gives the terminal one line, and
// nothing reaches standard output or standard error while routed.
#include "Classes/KovexConsole.h"

#include "Runtime/Core/Log/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Each test starts with the engine's console routed into two sinks that append to vectors, and
// ends with the routing taken away again. Engine prints are wrapped in a capture of the process's
// own streams, so a test can compare three destinations: the log, the terminal and whatever leaked
// past both. A table of entry kinds covers the split into lines and the choice of what the
// terminal hears. The remaining tests cover an error that repeats and a console with no sinks.
class KovexConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KovexRouteConsole({[this](const std::string& line) { logged.push_back(line); },
                           [this](const std::string& line) { told.push_back(line); }});
    }
    // The sinks hold this fixture's address, so they have to be gone before it is destroyed.
    void TearDown() override { KovexRouteConsole({}); }

    // Runs the engine's prints and answers what the process printed itself.
    std::string printedBy(const std::function<void()>& prints)
    {
        // googletest allows one capture per stream at a time, so prints must not start its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        prints();
        // Standard error is appended after standard output, so an empty result proves that neither
        // stream was written.
        std::string printed = testing::internal::GetCapturedStdout();
        printed += testing::internal::GetCapturedStderr();
        return printed;
    }

    std::vector<std::string> logged;
    std::vector<std::string> told;
};

TEST_F(KovexConsoleTest, EveryLineGoesToTheLogAndEachErrorGivesOneTerminalLine)
{
    const std::string longLine(3000, 'x');
    struct Case
    {
        const char* what;
        std::function<void()> prints;
        std::vector<std::string> logged;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"a start-up line",
         [] { ConsolePrint("Initialize engine version: %s\n", "5.6.1"); },
         {"Initialize engine version: 5.6.1"},
         {}},
        {"an error entry with its location",
         [] {
             // File and line come out as a log line of their own, "(Filename: Scripting.cpp Line:
             // 42)"; the terminal gets the message alone.
             ReportDebugMessage("Unable to find type [Assembly-CSharp]Game.Missing", 0, "Scripting.cpp", 42, kLogError,
                                0);
         },
         {"Unable to find type [Assembly-CSharp]Game.Missing", "(Filename: Scripting.cpp Line: 42)"},
         {"Unable to find type [Assembly-CSharp]Game.Missing"}},
        {"an internal check",
         [] { ReportDebugMessage("Assertion failed", 0, "A.cpp", 7, kLogInternalCheckError, 0); },
         {"Assertion failed", "(Filename: A.cpp Line: 7)"},
         {"Assertion failed"}},
        {"a warning entry",
         [] { ReportDebugMessage("careful", 0, "W.cpp", 3, kLogWarning, 0); },
         {"careful", "(Filename: W.cpp Line: 3)"},
         {}},
        {"a plain log entry",
         [] { ReportDebugMessage("loaded", 0, "L.cpp", 9, kLogMessage, 0); },
         {"loaded", "(Filename: L.cpp Line: 9)"},
         {}},
        {"a GL error of several lines",
         [] { ConsolePrintError("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_OPERATION\r\nsecond line\n"); },
         {"OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_OPERATION", "second line"},
         {"OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_OPERATION"}},
        {"a line printed in pieces",
         []
         {
             // Nothing counts as a line until its break arrives: three prints make the single
             // entry "GLES:     3".
             ConsolePrint("GLES:     ");
             ConsolePrint("%d", 3);
             ConsolePrint("\n");
         },
         {"GLES:     3"},
         {}},
        {"a long line", [&] { ConsolePrint("%s\n", longLine.c_str()); }, {longLine}, {}},
        {"only line breaks", [] { ConsolePrint("\n\n\r\n"); }, {}, {}},
    };
    for (const Case& c : cases)
    {
        // The vectors are shared by the cases, so each starts from empty ones; the routing itself
        // stays as SetUp made it.
        logged.clear();
        told.clear();
        EXPECT_EQ(printedBy(c.prints), "") << c.what;
        EXPECT_EQ(logged, c.logged) << c.what;
        EXPECT_EQ(told, c.told) << c.what;
    }
}

TEST_F(KovexConsoleTest, AnErrorRepeatedEveryFrameGivesOneTerminalLine)
{
    // Three equal errors and a different one give four log lines but two terminal lines.
    for (int frame = 0; frame < 3; ++frame)
        ConsolePrintError("OPENGL ERROR: GL_INVALID_ENUM\n");
    ConsolePrintError("OPENGL ERROR: GL_INVALID_VALUE\n");
    EXPECT_EQ(logged.size(), 4u);
    EXPECT_EQ(told, (std::vector<std::string>{"OPENGL ERROR: GL_INVALID_ENUM", "OPENGL ERROR: GL_INVALID_VALUE"}));
}

TEST_F(KovexConsoleTest, WithoutSinksTheEnginePrintsToStandardOutputAgain)
{
    // This replaces the routing SetUp installed. The line break is kept in the output here,
    // whereas lines handed to a sink come without it.
    KovexRouteConsole({});
    EXPECT_EQ(printedBy([] { ConsolePrint("Initialize engine version: %s\n", "5.6.1"); }),
              "Initialize engine version: 5.6.1\n");
    EXPECT_TRUE(logged.empty());
}

} // namespace
