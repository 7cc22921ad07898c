// Script exceptions: Update's is logged once per call with its trace and
// the behaviour goes on; Awake's disables the behaviour; KovexException's
// result code; the trace's formatting and post-processing.
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripts/engine/EngineClasses.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// Drives script exceptions along two routes. The first runs whole frames through the fixture's
// engine, where what a behaviour raises ends up as log entries that are matched to it by instance
// ID. The second calls the extraction and trace functions directly, with exceptions and frames
// built by hand, so that the exact text can be compared. The script classes come from
// GetApiTestScripts(), and the first route reads two cumulative records, ApiTrace() for the calls
// made and Entries() for the log.
class ExceptionsTest : public EngineScriptsTest
{
};

int CountOf(const std::vector<std::string>& trace, const std::string& line)
{
    // Whole strings are compared, so a longer line that merely contains the text is not counted.
    return static_cast<int>(std::count(trace.begin(), trace.end(), line));
}

TEST_F(ExceptionsTest, UpdateExceptionIsLoggedOnceWithItsTraceAndAwakeExceptionDisables)
{
    Kovex::GameObject* native = MakeGameObject("Throwing");
    ::MonoBehaviour* update = AddScript(*native, GetApiTestScripts().updateThrower);
    ::MonoBehaviour* awake = AddScript(*native, GetApiTestScripts().awakeThrower);
    // One frame is enough for both: by its end Awake has raised and Update has run once.
    Frame(0.0);
    EXPECT_FALSE(awake->GetEnabled()) << "Awake raised: disabled";
    // Disabling takes effect before the later callbacks, so neither OnEnable nor Update is ever
    // traced for this behaviour.
    EXPECT_EQ(CountOf(ApiTrace(), "AwakeThrower.OnEnable"), 0);
    EXPECT_EQ(CountOf(ApiTrace(), "AwakeThrower.Update"), 0);
    EXPECT_EQ(CountOf(ApiTrace(), "UpdateThrower.Update"), 1);
    Frame(0.02);
    // The trace is not cleared between frames, so the count is a running total: 1 after the first
    // frame, 2 after the second.
    EXPECT_EQ(CountOf(ApiTrace(), "UpdateThrower.Update"), 2) << "the behaviour goes on";
    EXPECT_TRUE(update->GetEnabled());

    std::vector<ApiLogEntry> exceptions;
    for (const ApiLogEntry& entry : Entries())
        if (entry.mode == kLogManagedExceptionMode)
            exceptions.push_back(entry);
    // Fatal on a mismatch, because indices 0 to 2 are read below. Awake's entry comes first
    // although its behaviour was added second.
    ASSERT_EQ(exceptions.size(), 3u) << "one for Awake, one per Update";
    EXPECT_EQ(exceptions[0].message, "InvalidOperationException: awake failed");
    EXPECT_EQ(exceptions[0].instanceID, awake->GetInstanceID());
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(exceptions[i].message, "KovexException: update failed");
        EXPECT_EQ(exceptions[i].instanceID, update->GetInstanceID());
        // Innermost frame first, each with the file and line the code noted.
        const std::string& trace = exceptions[i].stackTrace;
        const size_t deep = trace.find("UpdateThrower:ThrowDeep() (at ");
        const size_t outer = trace.find("UpdateThrower:Update() (at ");
        // Both searches must be checked before the order: npos is the largest size_t, so a missing
        // outer frame would still satisfy deep < outer.
        EXPECT_NE(deep, std::string::npos) << trace;
        EXPECT_NE(outer, std::string::npos) << trace;
        EXPECT_LT(deep, outer) << trace;
        EXPECT_NE(trace.find("EngineScriptsFixture.cpp:"), std::string::npos) << trace;
    }
    DestroyObjectImmediateChecked(native, false);
}

TEST_F(ExceptionsTest, TheRecordCarriesTheTraceButNoSourceLocation)
{
    // The trace names every frame with its file and line; the record's own
    // file and line are placeholders, whatever the trace holds.
    const ZarvikMethod* update = zarvik_class_get_method_from_name(GetApiTestScripts().updateThrower, "Update", 0);
    ASSERT_NE(update, nullptr);
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(update, zarvik_object_new(GetApiTestScripts().updateThrower), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    ZarvikException* bare = zarvik_get_exception_argument("bare");
    // A raw trace with an address but no file, against the invoked exception's trace that has
    // both; the record's file and line must come out the same.
    bare->stack_trace = Text("at A:B() (0x1)\n");
    for (ZarvikException* thrown : {exception, bare})
    {
        ScriptingExceptionRecord record;
        // Starts nonzero so that the 0 expected below shows the extraction wrote the field.
        record.errorNumber = 7;
        ExtractManagedExceptionInfo(thrown, record);
        EXPECT_EQ(record.file, "currently not available on zarvik");
        EXPECT_EQ(record.line, -1);
        EXPECT_EQ(record.errorNumber, 0);
    }
    ScriptingExceptionRecord record;
    ExtractManagedExceptionInfo(exception, record);
    EXPECT_EQ(record.message, "KovexException: update failed");
    EXPECT_NE(record.stackTrace.find("UpdateThrower:ThrowDeep() (at "), std::string::npos) << record.stackTrace;
    EXPECT_NE(record.stackTrace.find("EngineScriptsFixture.cpp:"), std::string::npos) << record.stackTrace;
}

TEST_F(ExceptionsTest, KovexExceptionCarriesItsResultCode)
{
    auto* made = reinterpret_cast<KovexException*>(zarvik_object_new(KovexException::zarvik_class));
    KovexException_ctor(made, nullptr);
    // Compared as unsigned because 0x80004003 has its top bit set and would be negative as a
    // signed 32-bit value.
    EXPECT_EQ(static_cast<uint32_t>(made->hresult), 0x80004003u);
    EXPECT_NE(made->message, nullptr) << "the fixed message";
    EXPECT_EQ(static_cast<uint32_t>(NewKovexException("x")->hresult), 0x80004003u);
    // Raised by the engine by name, the same code.
    try
    {
        RaiseKovexException("from native code");
    }
    catch (const zarvik::ManagedException& thrown)
    {
        EXPECT_EQ(thrown.exception()->header.klass, KovexException::zarvik_class);
        EXPECT_EQ(static_cast<uint32_t>(thrown.exception()->hresult), 0x80004003u);
    }
}

std::string Extract(ZarvikException* exception, std::string& trace)
{
    ZarvikString* message = nullptr;
    ZarvikString* stackTrace = nullptr;
    // The message and trace come back through the two pointers. If the call raises, as it does for
    // a null exception, the caller's trace is left untouched.
    StackTraceUtility_ExtractStringFromExceptionInternal(nullptr, reinterpret_cast<ZarvikObject*>(exception), &message,
                                                         &stackTrace, nullptr);
    trace = FromText(stackTrace);
    return FromText(message);
}

TEST_F(ExceptionsTest, NestedExceptionsPutTheInnermostFirst)
{
    ZarvikException* inner = NewKovexException("inner");
    inner->stack_trace = Text("Inner:Frame()");
    ZarvikException* middle = zarvik_get_exception_argument("middle");
    middle->inner = inner;
    middle->stack_trace = Text("Middle:Frame()");
    ZarvikException* outer = zarvik_get_exception_argument("outer");
    outer->inner = middle;
    outer->stack_trace = Text("Outer:Frame()");
    std::string trace;
    // The chain is walked down to its end: the message is the innermost exception's alone, while
    // each wrapper adds a "Rethrow as" line ahead of its own frames.
    EXPECT_EQ(Extract(outer, trace), "KovexException: inner");
    EXPECT_EQ(trace, "Inner:Frame()\n"
                     "Rethrow as ArgumentException: middle\nMiddle:Frame()\n"
                     "Rethrow as ArgumentException: outer\nOuter:Frame()\n")
        << "no managed frames led to this call";
    std::string unused;
    // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(ManagedExceptionRaisedBy([&unused] { Extract(nullptr, unused); }).rfind("ArgumentException: ", 0), 0u);
}

TEST_F(ExceptionsTest, FramesAreFormattedAndRawTracesCleaned)
{
    const ZarvikMethod* getChild = zarvik_class_get_method_from_name(Transform::zarvik_class, "GetChild", 1);
    const ZarvikMethod* update = zarvik_class_get_method_from_name(GetApiTestScripts().updateThrower, "Update", 0);
    ASSERT_NE(getChild, nullptr);
    const ZarvikStackFrame frames[] = {
        {getChild, "/src/Transform.cpp", 12},
        {update, nullptr, 0},
    };
    // Parameter types are written with their full names, and a method without parameters gets
    // empty brackets.
    EXPECT_EQ(FromText(StackTraceUtility_ExtractFormattedStackTrace(frames, 2)),
              "KovexEngine.Transform:GetChild(System.Int32) (at /src/Transform.cpp:12)\n"
              "UpdateThrower:Update()\n")
        << "a global-namespace class has no separator; no file, no location";

    struct Case
    {
        const char* raw;
        bool strip;
        const char* cleaned;
    };
    // Cleaning drops the leading "at ", the address, runtime frames and blank lines, and turns
    // "in: file:line" into "(at file:line)" with forward slashes. With strip set, the
    // ExtractStackTrace line and what follows it go, so A:B, the marker, C:D leaves A:B. Of the
    // two leading System frames only the last stays, without its location.
    const Case cases[] = {
        {"", true, ""},
        {"at Game.Mover:Step(System.Single) (0x5599aa) in: /src/Mover.cpp:40\n", false,
         "Game.Mover:Step(System.Single) (at /src/Mover.cpp:40)\n"},
        {"(runtime frame) start\nat A:B() (0x1)\n\n", false, "A:B()\n"},
        {"A:B()\nKovexEngine.StackTraceUtility:ExtractStackTrace()\nC:D()\n", true, "A:B()\n"},
        {"System.X:Y() (at a.cpp:1)\nSystem.Z:W() (at b.cpp:2)\nGame.A:B()\n", true, "System.Z:W()\nGame.A:B()\n"},
        {"at A:B() (0x1) in: C:\\src\\a.cpp:3\n", false, "A:B() (at C:/src/a.cpp:3)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromText(StackTraceUtility_PostprocessStacktrace(nullptr, Text(c.raw), c.strip, nullptr)), c.cleaned)
            << c.raw;
    // A null trace gives the same empty text as the empty string in the first case.
    EXPECT_EQ(FromText(StackTraceUtility_PostprocessStacktrace(nullptr, nullptr, true, nullptr)), "");
}
}
}
