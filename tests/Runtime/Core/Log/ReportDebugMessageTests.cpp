/*
 * Follows a reported message through its three stages: the hook sees it first and may fill in
 * stack traces and move the location, then the listeners get it, and the console print comes last.
 * Tables pin down how mode bits, error code and stack trace type choose the log type, level and
 * text form. Other tests cover messages raised inside a listener, reports from several threads,
 * null texts and the reporting macros. The callbacks record into globals, and a test that
 * registers a listener must also unregister it.
 */
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Thread.h"
#include "tests/support/Log/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Restores the process-wide log settings a test changes.
class ReportDebugMessageTest : public ::testing::Test
{
protected:
    // Listeners are told whether they run on the main thread, so the thread running the test has
    // to be registered as that one.
    void SetUp() override { Thread::SetMainThreadID(); }
    // Listeners are not reset here; one left registered would be called by the tests that follow.
    void TearDown() override
    {
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        SetLogMessageHook(nullptr);
    }
};

struct FormatCase
{
    int stackTraceType;
    int mode;
    int errorCode;
    int expectedLevel;
    const char* expectedText;
};

TEST_F(ReportDebugMessageTest, ConsoleFormAndLevelFollowModeErrorCodeAndStackTraceType)
{
    // Level and text form are decided separately: with the type None, modes 0x200 and 0x80 both
    // print at level 2, but only 0x200 adds the location. Any nonzero error code, negative ones
    // included, brings the location form back.
    const FormatCase cases[] = {
        // Default type ScriptOnly: the location form, at the level of the mode.
        {kStackTraceLogScriptOnly, 1, 0, 0, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogScriptOnly, 0x11, 0, 0, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogScriptOnly, 0x8011, 0, 0, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogScriptOnly, 0x804, 0, 3, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogScriptOnly, 2, 0, 1, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogFull, 0x40000, 0, 0, "A\n \n(Filename: f Line: 3)\n\n"},
        // None: the bare message unless the mode asks for the location.
        {kStackTraceLogNone, 4, 0, 3, "A\n"},
        {kStackTraceLogNone, 1, 0, 0, "A\n"},
        {kStackTraceLogNone, 0x200, 0, 2, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogNone, 0x100, 0, 0, "A\n \n(Filename: f Line: 3)\n\n"},
        {kStackTraceLogNone, 0x80, 0, 2, "A\n"},
        // An error code wins over everything else.
        {kStackTraceLogNone, 4, 5, 3, "A\n \n(Error: 5 Filename: f Line: 3)\n\n"},
        {kStackTraceLogScriptOnly, 1, -2, 0, "A\n \n(Error: -2 Filename: f Line: 3)\n\n"},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.stackTraceType << " mode 0x" << std::hex << c.mode << " error "
                                        << std::dec << c.errorCode);
        SetStackTraceLogType(c.stackTraceType);
        ConsoleCapture capture;
        ReportDebugMessage("A", c.errorCode, "f", 3, c.mode, 0);
        std::vector<CapturedPrint> prints = capture.Prints();
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].level, c.expectedLevel);
        EXPECT_EQ(prints[0].text, c.expectedText);
    }
}

TEST_F(ReportDebugMessageTest, LogTypeAndConsoleLevelTables)
{
    struct Case
    {
        int mode;
        int logType;
        int level;
    };
    // Type and level come from different bits of the mode. 0x20104 is 0x20000 + 0x100 + 4: the
    // first makes it an exception, ahead of the warning or log type, while the 4 still gives level
    // 3. In the same way 0x804 is an error at level 3, and 0x1000 is a warning at level 0. A mode
    // of 0 falls through to a plain log at level 0.
    const Case cases[] = {
        {0x20000, kLogTypeException, 0},
        {0x20104, kLogTypeException, 3},
        {1, kLogTypeError, 0},
        {0x11, kLogTypeError, 0},
        {0x8011, kLogTypeError, 0},
        {0x804, kLogTypeError, 3},
        {0x100000, kLogTypeError, 0},
        {2, kLogTypeAssert, 1},
        {0x200000, kLogTypeAssert, 1},
        {0x200, kLogTypeWarning, 2},
        {0x1000, kLogTypeWarning, 0},
        {0x80, kLogTypeWarning, 2},
        {4, kLogTypeLog, 3},
        {0x40000, kLogTypeLog, 0},
        {0, kLogTypeLog, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        EXPECT_EQ(LogTypeForMode(c.mode), c.logType);
        EXPECT_EQ(ConsoleLevelForMode(c.mode), c.level);
    }
}

// Holds copies of the texts, since the hook's arguments need not outlive the call.
struct HookCall
{
    std::string message;
    int errorCode;
    std::string file;
    int line;
    int mode;
    int instanceID;
};
// Hooks and listeners are plain functions without a user data argument, so they leave their
// results in globals, which a test clears before it reads them.
std::vector<HookCall> g_HookCalls;

// Records the arguments before overwriting them. File and line are references, so recording
// afterwards would store the moved location instead of the caller's.
void RecordingHook(const char* message, std::string& listenerStackTrace, std::string& consoleStackTrace, int errorCode,
                   std::string& file, int& line, int mode, int instanceID)
{
    g_HookCalls.push_back({message, errorCode, file, line, mode, instanceID});
    listenerStackTrace = "listener trace";
    consoleStackTrace = "console trace";
    file = "moved.cs";
    line = 42;
}

struct ListenerCall
{
    std::string message;
    std::string stackTrace;
    int logType;
    bool onMainThread;
};
std::vector<ListenerCall> g_ListenerCalls;

void RecordingListener(const char* message, const char* stackTrace, int logType, bool onMainThread)
{
    g_ListenerCalls.push_back({message, stackTrace, logType, onMainThread});
}

TEST_F(ReportDebugMessageTest, HookSeesTheCallAndMayFillStackTracesAndMoveTheLocation)
{
    g_HookCalls.clear();
    g_ListenerCalls.clear();
    SetLogMessageHook(&RecordingHook);
    ASSERT_TRUE(RegisterLogListener(&RecordingListener));
    ConsoleCapture capture;

    ReportDebugMessage("boom", 0, "Engine.cpp", 7, 0x200, 1234, 99, nullptr);

    ASSERT_EQ(g_HookCalls.size(), 1u);
    EXPECT_EQ(g_HookCalls[0].message, "boom");
    EXPECT_EQ(g_HookCalls[0].errorCode, 0);
    EXPECT_EQ(g_HookCalls[0].file, "Engine.cpp");
    EXPECT_EQ(g_HookCalls[0].line, 7);
    EXPECT_EQ(g_HookCalls[0].mode, 0x200);
    EXPECT_EQ(g_HookCalls[0].instanceID, 1234);

    ASSERT_EQ(g_ListenerCalls.size(), 1u);
    EXPECT_EQ(g_ListenerCalls[0].message, "boom");
    // The hook fills two separate traces: this one goes to listeners, the other to the console
    // text.
    EXPECT_EQ(g_ListenerCalls[0].stackTrace, "listener trace");
    EXPECT_EQ(g_ListenerCalls[0].logType, kLogTypeWarning);
    EXPECT_TRUE(g_ListenerCalls[0].onMainThread);

    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Texts()[0], "boom\nconsole trace \n(Filename: moved.cs Line: 42)\n\n");

    // With the type None the hook's stack traces are dropped, its location kept.
    SetStackTraceLogType(kStackTraceLogNone);
    g_ListenerCalls.clear();
    capture.Clear();
    // Mode 0x200 prints the location even with the type None, which is what makes the moved file
    // and line visible here.
    ReportDebugMessage("boom", 0, "Engine.cpp", 7, 0x200, 1234);
    ASSERT_EQ(g_ListenerCalls.size(), 1u);
    EXPECT_EQ(g_ListenerCalls[0].stackTrace, "");
    EXPECT_EQ(capture.Texts()[0], "boom\n \n(Filename: moved.cs Line: 42)\n\n");

    UnregisterLogListener(&RecordingListener);
}

int g_ReentrantCalls = 0;
// Reports again from inside the report that called it. If the inner message were not dropped, it
// would call this listener again without end.
void ReentrantListener(const char*, const char*, int, bool)
{
    ++g_ReentrantCalls;
    ReportDebugMessage("from inside a listener", 0, "", 0, 1, 0);
}

TEST_F(ReportDebugMessageTest, MessageRaisedWhileReportingOnTheSameThreadIsDropped)
{
    g_ReentrantCalls = 0;
    ASSERT_TRUE(RegisterLogListener(&ReentrantListener));
    ConsoleCapture capture;
    ReportDebugMessage("outer", 0, "", 0, 1, 0);
    UnregisterLogListener(&ReentrantListener);

    // One call means the inner message did not reach the listeners, and the single print below
    // means it did not reach the console either.
    EXPECT_EQ(g_ReentrantCalls, 1);
    ASSERT_EQ(capture.Count(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the location text follows the message.
    EXPECT_EQ(capture.Texts()[0].rfind("outer\n", 0), 0u);

    // The flag is cleared afterwards: the next message goes through.
    ReportDebugMessage("after", 0, "", 0, 4, 0);
    EXPECT_EQ(capture.Count(), 2u);
}

// The re-entrancy flag is per thread: a message from another thread while
// this one is inside a listener still gets through.
std::mutex g_BlockMutex;
std::condition_variable g_BlockCondition;
// Guarded by g_BlockMutex. As the wait tests this flag, a notification sent before the wait begins
// is not lost.
bool g_OtherThreadReported = false;
// Atomic because the second thread polls it without holding the mutex.
std::atomic<bool> g_ListenerEntered{false};

// Holds only the thread that reports "first". The other message returns at once, since its own
// thread is the one that ends the wait.
void BlockingListener(const char* message, const char*, int, bool)
{
    if (std::string(message) != "first")
        return;
    g_ListenerEntered = true;
    std::unique_lock<std::mutex> lock(g_BlockMutex);
    // The time limit turns a blocked second report into a failed test instead of a hang: "first"
    // would then be printed before "second".
    g_BlockCondition.wait_for(lock, std::chrono::seconds(120), [] { return g_OtherThreadReported; });
}

TEST_F(ReportDebugMessageTest, ReportsFromAnotherThreadAreNotDroppedMeanwhile)
{
    ConsoleCapture capture;
    ASSERT_TRUE(RegisterLogListener(&BlockingListener));
    std::thread first([] { ReportDebugMessage("first", 0, "", 0, 4, 0); });
    std::thread second(
        [&]
        {
            // Makes sure the first thread is inside its listener before the second one reports;
            // otherwise the two reports might not overlap.
            while (!g_ListenerEntered)
                std::this_thread::yield();
            ReportDebugMessage("second", 0, "", 0, 4, 0);
            std::lock_guard<std::mutex> lock(g_BlockMutex);
            g_OtherThreadReported = true;
            g_BlockCondition.notify_all();
        });
    second.join();
    first.join();
    UnregisterLogListener(&BlockingListener);

    std::vector<std::string> texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // "first" was reported earlier but is printed later, because a message goes to the console
    // only after its listeners have returned.
    EXPECT_EQ(texts[0].rfind("second\n", 0), 0u);
    EXPECT_EQ(texts[1].rfind("first\n", 0), 0u);
}

void OffMainThreadListener(const char*, const char*, int, bool onMainThread)
{
    g_ListenerCalls.push_back({"", "", 0, onMainThread});
}

TEST_F(ReportDebugMessageTest, ListenersAreToldWhetherTheyRunOnTheMainThread)
{
    g_ListenerCalls.clear();
    ConsoleCapture capture;
    ASSERT_TRUE(RegisterLogListener(&OffMainThreadListener));
    // Joining before the next report fixes the order of the two entries and keeps the threads from
    // touching the unguarded vector at once.
    std::thread([] { ReportDebugMessage("worker", 0, "", 0, 4, 0); }).join();
    ReportDebugMessage("main", 0, "", 0, 4, 0);
    UnregisterLogListener(&OffMainThreadListener);
    ASSERT_EQ(g_ListenerCalls.size(), 2u);
    EXPECT_FALSE(g_ListenerCalls[0].onMainThread);
    EXPECT_TRUE(g_ListenerCalls[1].onMainThread);
}

TEST_F(ReportDebugMessageTest, NullTextsAreReportedAsEmpty)
{
    ConsoleCapture capture;
    ReportDebugMessage(nullptr, 0, nullptr, 0, 1, 0);
    ASSERT_EQ(capture.Count(), 1u);
    // The empty file name leaves two spaces between "Filename:" and "Line:".
    EXPECT_EQ(capture.Texts()[0], "\n \n(Filename:  Line: 0)\n\n");
}

// The object macros take the instance ID from this method, so no real engine object is needed.
struct FakeObject
{
    int GetInstanceID() const { return 77; }
};

TEST_F(ReportDebugMessageTest, MacrosReportWithTheirModeLocationAndInstanceID)
{
    g_HookCalls.clear();
    // A lambda without captures can stand in for a plain hook function. This one changes neither
    // the traces nor the location, so the entries show what the macros passed.
    SetLogMessageHook(
        [](const char* message, std::string&, std::string&, int errorCode, std::string& file, int& line, int mode,
           int instanceID) {
            g_HookCalls.push_back({message, errorCode, file, line, mode, instanceID});
        });
    ConsoleCapture capture;
    FakeObject object;
    // A typed null pointer: the object macro must report instance ID 0 for it.
    const FakeObject* none = nullptr;

    // The line number is taken from the very next line, less one, so these two statements must
    // stay directly together.
    ErrorString("e");
    const int errorLine = __LINE__ - 1;
    WarningString(std::string("w"));
    LogString(EngineString("l"));
    ErrorStringObject("o", &object);
    WarningStringObject("n", none);
    // AssertMsg reports only when its condition is false, so this line adds an entry with mode
    // 0x11 and the next adds none.
    AssertMsg(1 + 1 == 3, "checked");
    AssertMsg(1 + 1 == 2, "not reported");

    struct Expected
    {
        const char* message;
        int mode;
        int instanceID;
    };
    const Expected expected[] = {{"e", 1, 0},  {"w", 0x200, 0}, {"l", 4, 0},
                                 {"o", 1, 77}, {"n", 0x200, 0}, {"checked", 0x11, 0}};
    // Stops the test on a wrong count, as the loop indexes both arrays with the same number.
    ASSERT_EQ(g_HookCalls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(g_HookCalls[i].message, expected[i].message);
        EXPECT_EQ(g_HookCalls[i].mode, expected[i].mode);
        EXPECT_EQ(g_HookCalls[i].instanceID, expected[i].instanceID);
        EXPECT_EQ(g_HookCalls[i].errorCode, 0);
        // Only part of the path is compared, as the recorded file name may have directories in
        // front.
        EXPECT_NE(g_HookCalls[i].file.find("ReportDebugMessageTests.cpp"), std::string::npos);
    }
    EXPECT_EQ(g_HookCalls[0].line, errorLine);
}
}
