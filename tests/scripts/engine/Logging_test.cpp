// Script logging through the engine's real assembly: Debug's members and the
// logger's filter reach the engine's log with the modes of their log types,
// script frames give the lines their stack traces, every logged message
// reaches Application's log callbacks (the threaded one alone from other
// threads), a callback that throws or logs does not recurse, and an
// unhandled exception is logged outermost first.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Logging.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// One call of a recording callback. The managed strings are copied into std::string so that tests
// can compare them after the call has returned, and mainThread is read during the call, the only
// time the calling thread can be asked.
struct CallbackRecord
{
    std::string condition;
    std::string stackTrace;
    int32_t type;
    bool mainThread;
};
// Filled by Recorder_OnMain. The list lives for the whole process, so SetUp has to empty it before
// each test.
std::vector<CallbackRecord>& MainRecords()
{
    static std::vector<CallbackRecord> records;
    return records;
}
// Written without a lock from whichever thread logs. That holds only because the tests finish
// logging on the main thread before they start a worker, and join the worker before they read the
// list.
std::vector<CallbackRecord>& ThreadedRecords()
{
    static std::vector<CallbackRecord> records;
    return records;
}
// Calls counted by Recorder_Throw and Recorder_LogAgain. A count above one per message would show
// that the callback was entered again for its own output.
std::atomic<int> g_ThrowingCalls{0};
std::atomic<int> g_LoggingCalls{0};

// Has the shape of a static script method with the log callback's three parameters: an unused
// target comes first and the method itself last.
void Recorder_OnMain(ZarvikObject*, ZarvikString* condition, ZarvikString* stackTrace, int32_t type,
                     const ZarvikMethod*)
{
    MainRecords().push_back({FromText(condition), FromText(stackTrace), type, CurrentThread::IsMainThread()});
}
void Recorder_OnThreaded(ZarvikObject*, ZarvikString* condition, ZarvikString* stackTrace, int32_t type,
                         const ZarvikMethod*)
{
    ThreadedRecords().push_back({FromText(condition), FromText(stackTrace), type, CurrentThread::IsMainThread()});
}
// The count goes up before the raise, because control does not come back from it.
void Recorder_Throw(ZarvikObject*, ZarvikString*, ZarvikString*, int32_t, const ZarvikMethod*)
{
    ++g_ThrowingCalls;
    ZarvikRaiseException(NewKovexException("callback failed"));
}
// Logs the very text it was given, so without a guard against re-entry in the log each call would
// lead to the next without end.
void Recorder_LogAgain(ZarvikObject*, ZarvikString* condition, ZarvikString*, int32_t, const ZarvikMethod*)
{
    ++g_LoggingCalls;
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(condition), nullptr);
}

// A script whose Speak logs from within its own frame.
const ZarvikMethod* g_Speak = nullptr;
void Speaker_Speak(ZarvikObject*, const ZarvikMethod*)
{
    zarvik::StackFrameScope frame(g_Speak, "Assets/Speaker.cs", 12);
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(Text("spoken")), nullptr);
}

// A script method that throws from within its own frame.
const ZarvikMethod* g_Fail = nullptr;
// The exception leaves while the frame is open, so the scope's destructor closes the frame as the
// stack unwinds.
void Speaker_Fail(ZarvikObject*, const ZarvikMethod*)
{
    zarvik::StackFrameScope frame(g_Fail, "Assets/Speaker.cs", 20);
    ZarvikRaiseException(NewKovexException("speaker failed"));
}

// Handles of the LogRecorder methods, from which Callback makes its delegates.
struct Methods
{
    const ZarvikMethod *onMain, *onThreaded, *throwing, *logAgain;
};
// Registers the LogRecorder and Speaker classes once per process, however often it is called. As a
// side effect it fills g_Speak and g_Fail, so it has to run before a test invokes either.
const Methods& RecorderMethods()
{
    static const Methods methods = []
    {
        ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
        Methods made{};
        zarvik::ClassDef<ZarvikObject> recorder(image, "", "LogRecorder");
        recorder.static_method<&Recorder_OnMain>("OnMain");
        // last_method gives the method added just before, so it must be read before the next
        // static_method call.
        made.onMain = recorder.last_method();
        recorder.static_method<&Recorder_OnThreaded>("OnThreaded");
        made.onThreaded = recorder.last_method();
        recorder.static_method<&Recorder_Throw>("Throw");
        made.throwing = recorder.last_method();
        recorder.static_method<&Recorder_LogAgain>("LogAgain");
        made.logAgain = recorder.last_method();
        recorder.done();
        zarvik::ClassDef<ZarvikObject> speaker(image, "Game", "Speaker");
        speaker.static_method<&Speaker_Speak>("Speak");
        g_Speak = speaker.last_method();
        speaker.static_method<&Speaker_Fail>("Fail");
        g_Fail = speaker.last_method();
        speaker.done();
        return made;
    }();
    return methods;
}

// The target is null because the recorder's methods are static.
LogCallback* Callback(const ZarvikMethod* method)
{
    return reinterpret_cast<LogCallback*>(zarvik::NewDelegate(LogCallback::zarvik_class, nullptr, method));
}

// This is the logger that Debug itself uses, so a filter or enabled flag set on it lasts beyond
// the test unless TearDown puts it back.
Logger* DebugLogger()
{
    return reinterpret_cast<Logger*>(Debug_get_logger(nullptr, nullptr));
}

// Makes an object that is not a string, so that logging it has to go through its text form.
ZarvikObject* Boxed(int32_t value)
{
    return zarvik_value_box(zarvik::corlib().int32, &value);
}

class LoggingTest : public EngineScriptsTest
{
protected:
    // RecorderMethods is called for its side effects here; its result is not needed. Records and
    // counters are cleared for each test because they are static.
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        RecorderMethods();
        MainRecords().clear();
        ThreadedRecords().clear();
        g_ThrowingCalls = 0;
        g_LoggingCalls = 0;
    }
    // Puts back what would leak into the next test: both callback slots, the filter at its widest
    // setting and the enabled flag. This is done before the base class tears down its part.
    void TearDown() override
    {
        Application_LogCallbackHandler() = nullptr;
        Application_LogCallbackHandlerThreaded() = nullptr;
        Logger_set_filterLogType(DebugLogger(), kLogTypeLog, nullptr);
        Logger_set_logEnabled(DebugLogger(), true, nullptr);
        EngineScriptsTest::TearDown();
    }
};

// Each call must add exactly one entry, whose mode depends on the log type and whose instance ID
// is zero unless a context was passed on.
TEST_F(LoggingTest, DebugMembersLogWithTheModesOfTheirTypesAndTheContextsInstanceID)
{
    Kovex::GameObject& holder = *MakeGameObject("Holder");
    auto* context = reinterpret_cast<Object*>(Wrap(&holder));
    EXPECT_NE(zarvik_class_get_method_from_name(MonoBehaviour::zarvik_class, "print", 1), nullptr)
        << "a script's print";
    // Lambdas without captures convert to plain function pointers, which lets members with
    // different parameter lists share one table.
    struct Case
    {
        void (*log)(ZarvikObject* message, Object* context);
        const char* message;
        int mode;
        bool withContext;
    };
    const Case cases[] = {
        {[](ZarvikObject* m, Object*) { Debug_Log(nullptr, m, nullptr); }, "plain", 0x4400, false},
        {[](ZarvikObject* m, Object*) { MonoBehaviour_print(nullptr, m, nullptr); }, "printed", 0x4400, false},
        {[](ZarvikObject* m, Object*) { Debug_LogWarning(nullptr, m, nullptr); }, "careful", 0x4200, false},
        {[](ZarvikObject* m, Object*) { Debug_LogError(nullptr, m, nullptr); }, "broken", 0x4100, false},
        {[](ZarvikObject* m, Object* c) { Debug_LogWarningContext(nullptr, m, c, nullptr); }, "near", 0x4200, true},
        {[](ZarvikObject* m, Object* c) { Debug_LogErrorContext(nullptr, m, c, nullptr); }, "there", 0x4100, true},
    };
    // The context goes to every case, but only the two with withContext set forward it; the others
    // ignore it and must log instance ID 0.
    for (const Case& c : cases)
    {
        const size_t before = Entries().size();
        c.log(reinterpret_cast<ZarvikObject*>(Text(c.message)), context);
        const std::vector<ApiLogEntry> entries = Entries();
        ASSERT_EQ(entries.size(), before + 1) << c.message;
        EXPECT_EQ(entries.back().message, c.message);
        EXPECT_EQ(entries.back().mode, c.mode) << c.message;
        EXPECT_EQ(entries.back().instanceID, c.withContext ? holder.GetInstanceID() : 0) << c.message;
    }
    // Destroyed last, because the loop still reads the holder's instance ID.
    Object_DestroyImmediateNoAssets(nullptr, context, nullptr);
}

// A type passes when its number is not above the filter, and type 4, the exception, passes under
// each filter. With filter 2, types 0, 1 and 2 are logged, 3 is dropped and 4 is logged although
// it is greater than 2.
TEST_F(LoggingTest, TheFilterLetsThroughTypesUpToItAndExceptionsWhatever)
{
    // Indexed by log type. Entries 0, 2 and 3 are the modes that Debug's error, warning and plain
    // members give in the test above.
    const int modeOfType[] = {0x4100, 0x204000, 0x4200, 0x4400, 0x24000};
    struct Case
    {
        int32_t filter;
        bool logged[5];
    };
    // The second column is indexed by log type. Filter 0 is the narrowest row: only errors and
    // exceptions remain.
    const Case cases[] = {
        {3, {true, true, true, true, true}},
        {0, {true, false, false, false, true}},
        {2, {true, true, true, false, true}},
    };
    for (const Case& c : cases)
    {
        Logger_set_filterLogType(DebugLogger(), c.filter, nullptr);
        for (int32_t type = 0; type < 5; ++type)
        {
            const size_t before = Entries().size();
            Logger_Log(DebugLogger(), type, reinterpret_cast<ZarvikObject*>(Text("typed")), nullptr);
            const std::vector<ApiLogEntry> entries = Entries();
            // An assertion rather than an expectation, since the mode check below needs the new
            // entry to be there.
            ASSERT_EQ(entries.size(), before + (c.logged[type] ? 1 : 0)) << "filter " << c.filter << " type " << type;
            if (c.logged[type])
            {
                EXPECT_EQ(entries.back().mode, modeOfType[type]) << "type " << type;
            }
        }
    }
}

// The enabled flag outranks the filter: exceptions, which no filter stops, are dropped as well,
// both through the logger's Log and through Debug's exception member.
TEST_F(LoggingTest, ADisabledLoggerLogsNeitherMessagesNorExceptions)
{
    Logger_set_logEnabled(DebugLogger(), false, nullptr);
    Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(Text("hidden")), nullptr);
    Logger_Log(DebugLogger(), kLogTypeException, reinterpret_cast<ZarvikObject*>(Text("hidden")), nullptr);
    Debug_LogException(nullptr, NewKovexException("hidden"), nullptr);
    EXPECT_TRUE(Entries().empty());
    Logger_set_logEnabled(DebugLogger(), true, nullptr);
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(Text("shown")), nullptr);
    // Exactly one entry shows that the hidden messages were discarded and not held back until
    // logging was enabled again.
    ASSERT_EQ(Entries().size(), 1u);
}

// Covers a null message, a boxed number and a composite format.
TEST_F(LoggingTest, MessagesAreLoggedAsTheirTextFormAndNullAsTheNullText)
{
    Debug_Log(nullptr, nullptr, nullptr);
    Debug_Log(nullptr, Boxed(42), nullptr);
    ZarvikArray* args = zarvik_array_new_specific(zarvik_array_class_get(zarvik::corlib().object, 1), 2);
    zarvik::ArrayStore(args, 0, reinterpret_cast<ZarvikObject*>(Text("two")));
    zarvik::ArrayStore(args, 1, Boxed(-7));
    // The width 5 pads "two" on the left with two spaces, {1} becomes -7, and the doubled braces
    // collapse to single ones, which gives "  two|-7|{x}".
    Logger_LogFormat(DebugLogger(), kLogTypeWarning, nullptr, Text("{0,5}|{1}|{{x}}"), args, nullptr);
    const std::vector<ApiLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, kLoggerNullText);
    EXPECT_EQ(entries[1].message, "42");
    EXPECT_EQ(entries[2].message, "  two|-7|{x}");
    EXPECT_EQ(entries[2].mode, 0x4200);

    // A format the class library refuses raises in the script; nothing is logged.
    EXPECT_EQ(ManagedExceptionRaisedBy(
                  [&] { Logger_LogFormat(DebugLogger(), kLogTypeLog, nullptr, Text("{2}"), args, nullptr); })
                  .substr(0, 15),
              "FormatException");
    // The argument array has indexes 0 and 1 only, so {2} cannot be filled. The check above
    // compares 15 characters, the length of "FormatException", to leave the exception's message
    // out of it.
    EXPECT_EQ(Entries().size(), 3u);
}

// The filter is checked before the handler is used. A plain message above the Error filter returns
// quietly, while an error gets as far as the null handler and raises. An empty string from the
// helper means that nothing was raised.
TEST_F(LoggingTest, ALoggerWithoutHandlerRaisesOnlyForTypesItLetsThrough)
{
    Logger* bare = Logger_New(nullptr);
    Logger_set_filterLogType(bare, kLogTypeError, nullptr);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Logger_Log(bare, kLogTypeLog, nullptr, nullptr); }), "");
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Logger_Log(bare, kLogTypeError, nullptr, nullptr); }),
              "NullReferenceException: ");
    // Exceptions pass even the Error filter, so this call reaches the null handler too.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Logger_LogException(bare, NewKovexException("x"), nullptr, nullptr); }),
              "NullReferenceException: ");
}

// The exception entry is searched for its type and message, without fixing the rest of its text.
// The script line is compared whole, and its trace is checked apart from it.
TEST_F(LoggingTest, ExceptionsAndScriptLinesCarryTheirStackTraces)
{
    Debug_LogException(nullptr, NewKovexException("broken thing"), nullptr);
    // Speak is static and takes no parameters, so target and arguments are null. It is run through
    // the runtime, and its own frame scope provides the trace.
    zarvik_runtime_invoke(g_Speak, nullptr, nullptr, nullptr);
    const std::vector<ApiLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mode, kLogManagedExceptionMode);
    EXPECT_NE(entries[0].message.find("KovexException: broken thing"), std::string::npos) << entries[0].message;
    EXPECT_EQ(entries[1].message, "spoken");
    EXPECT_EQ(entries[1].mode, 0x4400);
    // A trace line is the class with its namespace, a colon, the method, then the file and line
    // given to the frame scope in Speaker_Speak.
    EXPECT_NE(entries[1].stackTrace.find("Game.Speaker:Speak() (at Assets/Speaker.cs:12)"), std::string::npos)
        << entries[1].stackTrace;
}

// Two messages are logged, one on each thread. The main callback must see one of them and the
// threaded callback both.
TEST_F(LoggingTest, EveryMessageReachesTheThreadedCallbackAndMainThreadOnesTheOtherToo)
{
    Application_LogCallbackHandler() = Callback(RecorderMethods().onMain);
    Application_LogCallbackHandlerThreaded() = Callback(RecorderMethods().onThreaded);
    Debug_LogWarning(nullptr, reinterpret_cast<ZarvikObject*>(Text("on main")), nullptr);
    // The worker logs through the native entry point with an error mode, which has to arrive at
    // the callback as the error log type.
    std::thread worker([] { ReportDebugMessage("on worker", 0, "", 0, kLogError, 0); });
    // The join comes before any record is read, because the worker appends to the unlocked
    // threaded list.
    worker.join();

    ASSERT_EQ(MainRecords().size(), 1u);
    EXPECT_EQ(MainRecords()[0].condition, "on main");
    EXPECT_EQ(MainRecords()[0].type, kLogTypeWarning);
    EXPECT_TRUE(MainRecords()[0].mainThread);
    ASSERT_EQ(ThreadedRecords().size(), 2u);
    EXPECT_EQ(ThreadedRecords()[0].condition, "on main");
    EXPECT_TRUE(ThreadedRecords()[0].mainThread);
    EXPECT_EQ(ThreadedRecords()[1].condition, "on worker");
    EXPECT_EQ(ThreadedRecords()[1].type, kLogTypeError);
    EXPECT_FALSE(ThreadedRecords()[1].mainThread) << "the threaded callback runs on the thread that logged";
}

// Each message still gets its one log entry and its one callback call, whatever the callback does.
TEST_F(LoggingTest, ACallbackThatThrowsOrLogsDoesNotRecurse)
{
    Application_LogCallbackHandler() = Callback(RecorderMethods().throwing);
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(Text("first")), nullptr);
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(Text("second")), nullptr);
    EXPECT_EQ(g_ThrowingCalls.load(), 2) << "once per message, never for its own failure";
    // Two entries for two messages: the callback's failure adds none of its own.
    EXPECT_EQ(Entries().size(), 2u);

    Application_LogCallbackHandler() = Callback(RecorderMethods().logAgain);
    Debug_Log(nullptr, reinterpret_cast<ZarvikObject*>(Text("third")), nullptr);
    // The nested Debug_Log does not call the callback again, and the total of three entries is the
    // two from before plus "third".
    EXPECT_EQ(g_LoggingCalls.load(), 1);
    EXPECT_EQ(Entries().size(), 3u) << "what the callback logs while the log reports is dropped";
}

TEST_F(LoggingTest, ScriptCallsThatThrowLeaveTheHandleCountWhereItStarted)
{
    // Each throw is logged with its stack trace and reaches a log callback
    // that throws in turn.
    Application_LogCallbackHandler() = Callback(RecorderMethods().throwing);
    // One invocation object is used for all the calls, so a handle left behind by any single call
    // would add up.
    ScriptingInvocation fail(g_Fail);
    auto throwOnce = [&] { fail.Invoke(); };
    throwOnce();
    // Read after a first throw, so that handles made once, on first use, are not taken for a leak.
    const size_t start = zarvik_gchandle_count();
    for (int i = 0; i < 10000; ++i)
        throwOnce();
    // A single handle lost per throw would put the count 10000 above the start.
    EXPECT_EQ(zarvik_gchandle_count(), start);
    // The first throw plus the 10000 of the loop, which shows that the failing callback really ran
    // each time.
    EXPECT_EQ(g_ThrowingCalls.load(), 10001);
}

// Builds the chain from the inside out, because each constructor takes the finished inner
// exception. The result is the outermost one.
ZarvikException* Nested(const char* outer, const char* middle, const char* inner)
{
    KovexException* innermost = NewKovexException(inner);
    auto* between = reinterpret_cast<KovexException*>(zarvik_object_new(KovexException::zarvik_class));
    KovexException_ctor_inner(between, Text(middle), innermost, nullptr);
    auto* top = reinterpret_cast<KovexException*>(zarvik_object_new(KovexException::zarvik_class));
    KovexException_ctor_inner(top, Text(outer), between, nullptr);
    return top;
}

// One exception with two inner ones must give three entries and three threaded callback calls, in
// order from the outside in.
TEST_F(LoggingTest, AnUnhandledExceptionOnAWorkerIsLoggedOutermostFirstAndReachesOnlyTheThreadedCallback)
{
    Application_LogCallbackHandler() = Callback(RecorderMethods().onMain);
    Application_LogCallbackHandlerThreaded() = Callback(RecorderMethods().onThreaded);
    // The engine subscribed the handler when it opened the assemblies.
    std::thread worker(
        []
        {
            // The thread is attached before it creates managed objects and detached only after the
            // last use of them.
            ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
            // The exception is not thrown: the chain is handed straight to the domain's unhandled
            // exception event.
            EXPECT_TRUE(zarvik_domain_raise_unhandled_exception(
                reinterpret_cast<ZarvikObject*>(Nested("outer", "middle", "inner"))));
            zarvik_thread_detach(attached);
        });
    worker.join();
    const std::vector<ApiLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    // Only the first line carries the unhandled title; both causes carry the inner title.
    const std::string expected[] = {
        std::string(kUnhandledExceptionTitle) + "KovexEngine.KovexException: outer",
        std::string(kInnerExceptionTitle) + "KovexEngine.KovexException: middle",
        std::string(kInnerExceptionTitle) + "KovexEngine.KovexException: inner",
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[i].message, expected[i]);
        // The same mode as Debug's error member gives.
        EXPECT_EQ(entries[i].mode, 0x4100);
    }
    // The main callback was set, yet it must stay silent, since all three lines were logged off
    // the main thread.
    EXPECT_TRUE(MainRecords().empty());
    ASSERT_EQ(ThreadedRecords().size(), 3u);
    EXPECT_EQ(ThreadedRecords()[0].condition, expected[0]);
    EXPECT_FALSE(ThreadedRecords()[0].mainThread);
}

// What the line-drawing call received, through a stand-in for its body.
struct DrawnLine
{
    Vector3 start, end;
    Color color;
    float duration;
    bool depthTest;
    // Has a default so that the count starts at zero before the first call.
    int calls = 0;
};
DrawnLine g_Drawn;
// The right side is evaluated before the assignment, so the old count is read and raised by one
// even though the whole record is replaced.
void StandInDrawLine(const Vector3* start, const Vector3* end, const Color* color, float duration, bool depthTest)
{
    g_Drawn = {*start, *end, *color, duration, depthTest, g_Drawn.calls + 1};
}

TEST_F(LoggingTest, DrawLinePassesItsPointsAndColourForOneFrameDepthTested)
{
    using DrawCall = void (*)(const Vector3*, const Vector3*, const Color*, float, bool);
    // The full key, with its parameter types, is used for the lookup; registration below uses the
    // name without the parameter list.
    const char* key = "KovexEngine.Debug::INTERNAL_CALL_DrawLine(KovexEngine.Vector3&,KovexEngine.Vector3&,"
                      "KovexEngine.Color&,System.Single,System.Boolean)";
    auto real = reinterpret_cast<DrawCall>(zarvik_resolve_icall(key));
    ASSERT_NE(real, nullptr);
    // The first call binds the wrapper's cell to the stand-in, which stays:
    // no other test draws.
    zarvik_add_internal_call("KovexEngine.Debug::INTERNAL_CALL_DrawLine",
                             reinterpret_cast<const void*>(&StandInDrawLine));
    // This overload takes neither duration nor depth test; the checks below expect it to fill in 0
    // and true.
    Debug_DrawLine(nullptr, {1.0f, -2.0f, 3.5f}, {0.0f, 10.0f, -4.0f}, {0.25f, 0.5f, 0.75f, 1.0f}, nullptr);
    // Restores what a lookup by name finds. The wrapper's already bound cell is not affected.
    zarvik_add_internal_call("KovexEngine.Debug::INTERNAL_CALL_DrawLine", reinterpret_cast<const void*>(real));
    ASSERT_EQ(g_Drawn.calls, 1) << "no test before this one may draw a line: it would bind the cell to the real body";
    EXPECT_EQ(g_Drawn.start.x, 1.0f);
    EXPECT_EQ(g_Drawn.start.y, -2.0f);
    EXPECT_EQ(g_Drawn.start.z, 3.5f);
    EXPECT_EQ(g_Drawn.end.y, 10.0f);
    EXPECT_EQ(g_Drawn.end.z, -4.0f);
    EXPECT_EQ(g_Drawn.color.r, 0.25f);
    EXPECT_EQ(g_Drawn.color.b, 0.75f);
    EXPECT_EQ(g_Drawn.color.a, 1.0f);
    EXPECT_EQ(g_Drawn.duration, 0.0f);
    EXPECT_TRUE(g_Drawn.depthTest);
    // The engine's own body draws nothing and keeps no state.
    Vector3 a{0, 0, 0}, b{1, 1, 1};
    Color c{1, 1, 1, 1};
    real(&a, &b, &c, 0.0f, true);
}
}
}
