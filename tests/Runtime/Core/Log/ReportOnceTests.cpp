#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "tests/support/Log/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace
{
// The set lives between the registry's init and cleanup passes; the test
// walks the whole lifecycle, so it runs both passes itself.
TEST(ReportDebugMessageOnce, ReportsEachKeyOnceWhileTheSetExists)
{
    ConsoleCapture capture;

    // No set yet: every call reports.
    ReportDebugMessageOnce("early", 4, 0);
    ReportDebugMessageOnce("early", 4, 0);
    EXPECT_EQ(capture.Count(), 2u);

    RunInitCallbacks();
    capture.Clear();

    struct Call
    {
        const char* text;
        int mode;
        int instanceID;
        bool reported;
    };
    const Call calls[] = {
        {"same", 4, 1, true},     {"same", 4, 1, false}, {"same", 4, 2, true}, // another instance ID
        {"same", 0x200, 1, true},                                              // another mode
        {"sam", 4, 1, true},                                                   // a prefix is another text
        {"samex", 4, 1, true},    {"", 4, 1, true},      {"", 4, 1, false},    {"sam", 4, 1, false},
    };
    size_t expected = 0;
    for (const Call& call : calls)
    {
        SCOPED_TRACE(testing::Message() << call.text << " " << call.mode << " " << call.instanceID);
        ReportDebugMessageOnce(call.text, call.mode, call.instanceID);
        expected += call.reported ? 1 : 0;
        EXPECT_EQ(capture.Count(), expected);
    }

    // Reported through the log entry with no file and line 0.
    EXPECT_EQ(capture.Texts()[0], "same\n \n(Filename:  Line: 0)\n\n");

    ClearReportOnceSet();
    ReportDebugMessageOnce("same", 4, 1);
    EXPECT_EQ(capture.Count(), expected + 1);

    RunCleanupCallbacks();
    capture.Clear();
    ReportDebugMessageOnce("same", 4, 1);
    ReportDebugMessageOnce("same", 4, 1);
    EXPECT_EQ(capture.Count(), 2u);
}
}
