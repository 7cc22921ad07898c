// Scripts' WWW over the platform's request against servers on the loopback
// interface: downloads with their bytes and errors, Dispose cancelling an
// open transfer, the finaliser's release reaching the main thread, a
// coroutine that waits for a request, and forms posted and read back by the
// server's own parser. Requests fed by the test (FedWWW) and a counting
// request pin down the states in between.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Networking/WebRequest/Managed/WWWBindings.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Platform/iOS/iPhoneWWW.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/Web/WebTestServer.h"
#include "tests/scripts/engine/Web/WebTestSupport.h"
#include "tests/support/WebRequest/FedWWW.h"

namespace KovexEngine
{
namespace
{
using webtest::Body;
using webtest::BytesOf;
using webtest::TestServer;

// Waits run the main run loop on the real clock: the transfers are real.
class WWWDownloadTest : public EngineScriptsTest
{
protected:
    // The real iPhone request is the default for each test. A test that wants a fed, counting or
    // capturing request calls SetWWWBackend again in its own body before it opens anything, since
    // the backend is picked when a request is made.
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        m_Clock.reset();
        m_Time->Reset();
        SetWWWBackend(&CreateIPhoneWWW);
    }
    // The order matters: callbacks that transfers have left on the main queue run while the
    // fixture is still whole, then the backend goes back to the default, and the base class is
    // torn down last.
    void TearDown() override
    {
        webtest::DrainMainQueue();
        SetWWWBackend(nullptr);
        EngineScriptsTest::TearDown();
    }

    // Inside this namespace WWW is the scripts' object and ::WWW the native request behind it.
    // Allocating the managed object does not run its constructor, so the matching one is called by
    // hand; a form selects the posting constructor.
    static WWW* Open(const std::string& url, WWWForm* form = nullptr)
    {
        auto* www = reinterpret_cast<WWW*>(zarvik_object_new(WWW::zarvik_class));
        if (form != nullptr)
            WWW_ctor_form(www, Text(url.c_str()), form, nullptr);
        else
            WWW_ctor(www, Text(url.c_str()), nullptr);
        return www;
    }
    // Dereferences the record without a check, so it is for objects that have not been disposed.
    // The reference outlives Dispose only if the caller retains the request first.
    static ::WWW& Native(WWW* www) { return *ScriptingWWWRecord(www); }
    static bool RunUntilDone(WWW* www)
    {
        ::WWW* request = ScriptingWWWRecord(www);
        // False means either that the object has no record, as after Dispose, or that the run loop
        // gave up before the request was done.
        return request != nullptr && webtest::RunMainLoopUntil([&] { return request->IsDone(); });
    }
    // One frame of the script stages per pass of the main run loop.
    bool FramesUntil(const std::function<bool()>& done)
    {
        return webtest::RunMainLoopUntil(
            [&]
            {
                // The stages run before the condition is tested, so done() sees what this very
                // frame has changed.
                RunScriptStages(*m_Time, *m_Calls);
                return done();
            });
    }
};

// Three outcomes that scripts must be able to tell apart: a reply, a reply with an error status,
// and no reply at all. An error status sets the error text and keeps the body; a refused
// connection sets an error and leaves the bytes empty.
TEST_F(WWWDownloadTest, AURLAloneIsAGetWithTheVersionAndDeliversTheBody)
{
    TestServer server;
    WWW* www = Open(server.url("/data"));
    ASSERT_NE(www->m_Ptr, nullptr);
    ASSERT_TRUE(RunUntilDone(www));
    EXPECT_EQ(server.seen().method, "GET");
    EXPECT_EQ(server.seen().version, "5.3.1f1");
    EXPECT_EQ(BytesOf(WWW_get_bytes(www, nullptr)), Body());
    EXPECT_EQ(WWW_get_error(www, nullptr), nullptr);
    WWW_Dispose(www, nullptr);

    WWW* missing = Open(server.url("/missing"));
    ASSERT_TRUE(RunUntilDone(missing));
    EXPECT_EQ(BytesOf(WWW_get_bytes(missing, nullptr)), "no such page") << "the body is still delivered";
    EXPECT_EQ(FromText(WWW_get_error(missing, nullptr)), "not found");
    WWW_Dispose(missing, nullptr);

    WWW* refused = Open(webtest::RefusedURL());
    ASSERT_TRUE(RunUntilDone(refused));
    // Only the presence of an error is checked here, not its wording.
    EXPECT_NE(WWW_get_error(refused, nullptr), nullptr);
    EXPECT_EQ(BytesOf(WWW_get_bytes(refused, nullptr)), "");
    WWW_Dispose(refused, nullptr);
}

TEST_F(WWWDownloadTest, DisposeCancelsAnOpenTransferAndEveryCallThenRefuses)
{
    TestServer server;
    WWW* www = Open(server.url("/held"));
    ::WWW* request = &Native(www);
    // Dispose gives up the scripts' reference. Without this extra one the pointer could dangle in
    // the checks that follow; the Release at the end balances it.
    request->Retain(); // kept past the dispose to look at it
    // Five bytes arrive while the server holds back the rest. Waiting for them makes sure that the
    // transfer is under way when it is disposed.
    ASSERT_TRUE(webtest::RunMainLoopUntil([&] { return request->GetSize() == 5; }));
    // The native request already has five bytes at this point, yet scripts are given an empty
    // array until it is done.
    EXPECT_EQ(BytesOf(WWW_get_bytes(www, nullptr)), "") << "nothing before the request is done";
    EXPECT_FALSE(request->IsDone());

    WWW_Dispose(www, nullptr);
    EXPECT_EQ(www->m_Ptr, nullptr);
    EXPECT_TRUE(request->IsDone()) << "cancelled";
    // Lets the server send what it held back, then runs whatever reached the main queue. A
    // transfer that had survived the cancel would grow past five bytes here.
    server.open();
    webtest::DrainMainQueue();
    EXPECT_EQ(request->GetSize(), 5u) << "nothing appended after the cancel";
    for (auto call : std::initializer_list<std::function<void()>>{[&] { WWW_get_bytes(www, nullptr); },
                                                                  [&] { WWW_get_error(www, nullptr); }})
        EXPECT_EQ(ManagedExceptionRaisedBy(call), "NullReferenceException: WWW class has already been disposed.");
    WWW_Dispose(www, nullptr); // a second dispose: nothing
    request->Release();
}

// Bytes fed by the test: the states between start and end.
::WWW* FedRequest(const std::string& url, const void*, int32_t, const WWWHeaders&, bool, const Hash128&, uint32_t)
{
    // Only the address is passed on. The test itself decides when bytes arrive and how the request
    // ends, so body, headers and cache arguments are ignored.
    return FedWWW::Create(url);
}

// Each case appends "partial" and then goes one of three ways: left running, completed or failed.
// Scripts see no bytes while it runs, all of them on completion, and after a failure those that
// had arrived, together with the error.
TEST_F(WWWDownloadTest, BytesBeforeCompletionAfterItAndAfterAFailure)
{
    SetWWWBackend(&FedRequest);
    struct Case
    {
        const char* error; // null: still running; "": completed
        std::string bytes;
        const char* errorText;
    };
    // Row one holds 7 bytes but reads as empty because Finish is not called. Row two appends 5
    // more and finishes with "", giving the 12 bytes of "partial+rest". Row three finishes with a
    // text, so the 7 bytes are readable and the text is the error.
    const Case cases[] = {
        {nullptr, "", nullptr},
        {"", "partial+rest", nullptr},
        {"connection reset", "partial", "connection reset"},
    };
    for (const Case& c : cases)
    {
        WWW* www = Open("http://127.0.0.1/fed");
        // The cast holds only because this test installed FedRequest as the backend before
        // opening.
        auto& fed = static_cast<FedWWW&>(Native(www));
        fed.Append("partial", 7);
        // The empty string marks success, so the remaining bytes are added only in that case, and
        // before Finish, which ends the request.
        if (c.error != nullptr && *c.error == '\0')
            fed.Append("+rest", 5);
        if (c.error != nullptr)
            fed.Finish(c.error);
        EXPECT_EQ(BytesOf(WWW_get_bytes(www, nullptr)), c.bytes) << c.bytes;
        ZarvikString* error = WWW_get_error(www, nullptr);
        if (c.errorText != nullptr)
            EXPECT_EQ(FromText(error), c.errorText);
        else
            EXPECT_EQ(error, nullptr);
        WWW_Dispose(www, nullptr);
    }
}

// A request that counts its destruction and where it happened.
struct CountedRecord
{
    // Atomic because the destructor may run on another thread than the one that reads the counts.
    std::atomic<int> destroyed{0}, cancelled{0};
    std::atomic<bool> onFinalizer{false};
    std::thread::id on;
    // Copied by each CountedWWW when it is constructed, so a change does not affect requests that
    // already exist.
    int type = 1, securityPolicy = 1; // of the requests made from now on
};
// Shared by the tests in this file and not reset between them. Tests therefore remember the counts
// at their start and compare against those, not against zero.
CountedRecord g_Counted;

class CountedWWW : public ::WWW
{
public:
    CountedWWW() : ::WWW(false, Hash128(), 0), m_Type(g_Counted.type), m_SecurityPolicy(g_Counted.securityPolicy) {}
    ~CountedWWW() override
    {
        // The thread details are written before the count goes up, so whoever sees the new count
        // also sees the thread that belongs to it.
        g_Counted.on = std::this_thread::get_id();
        g_Counted.onFinalizer = zarvik_thread_is_finalizer();
        ++g_Counted.destroyed;
    }
    const uint8_t* GetData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // Only counts. Together with the destructor's count this tells a release with a cancel from a
    // release without one.
    void Cancel() override { ++g_Counted.cancelled; }
    float GetProgress() override { return 1.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return ""; }
    // Reports itself complete from the start, so no test using this request has to wait for a
    // transfer.
    bool IsDownloadComplete() override { return true; }
    void BlockUntilDone() override {}
    int GetType() override { return m_Type; }
    int GetSecurityPolicy() override { return m_SecurityPolicy; }
    bool IsDownloadDone() override { return true; }

private:
    int m_Type, m_SecurityPolicy;
};

::WWW* CountedRequest(const std::string&, const void*, int32_t, const WWWHeaders&, bool, const Hash128&, uint32_t)
{
    return KOVEX_NEW(CountedWWW, MemLabel::WebRequest)();
}

// What the request was made with.
struct Captured
{
    std::string url, body;
    int32_t bodyLength = 0;
    // Kept apart from the length because a missing body and an empty one differ: a null array
    // arrives as no body with length -1, an empty array as a body with length 0.
    bool hasBody = false;
    WWWHeaders headers;
} g_Captured;

::WWW* CapturingRequest(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers, bool,
                        const Hash128&, uint32_t)
{
    g_Captured.url = url;
    g_Captured.hasBody = body != nullptr;
    g_Captured.bodyLength = bodyLength;
    // The length may be -1, which would turn into a huge size in the string constructor, so only a
    // positive length is copied. Taking a copy keeps the checks independent of the caller's
    // buffer.
    g_Captured.body = body != nullptr && bodyLength > 0 ? std::string(static_cast<const char*>(body), bodyLength) : "";
    g_Captured.headers = headers;
    return KOVEX_NEW(CountedWWW, MemLabel::WebRequest)();
}

// Builds the managed string array in which InitWWW expects header names and values to alternate.
ZarvikArray* Texts(std::initializer_list<const char*> texts)
{
    ZarvikArray* array = zarvik_array_new(zarvik::corlib().string, texts.size());
    int64_t at = 0;
    for (const char* text : texts)
        zarvik::ArrayStore(array, at++, reinterpret_cast<ZarvikObject*>(Text(text)));
    return array;
}

TEST_F(WWWDownloadTest, InitWWWReadsHeaderPairsAndTheBody)
{
    SetWWWBackend(&CapturingRequest);
    using Init = void (*)(WWW*, ZarvikString*, ZarvikArray*, ZarvikArray*);
    // Looked up by its full signature, the way a script's extern method is bound. It is an
    // instance method, so the native function takes the object as its first argument.
    auto init = reinterpret_cast<Init>(
        zarvik_resolve_icall("KovexEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"));
    ASSERT_NE(init, nullptr);
    struct Case
    {
        const char* url;
        ZarvikArray* data;
        ZarvikArray* headers;
        int32_t bodyLength;
        WWWHeaders sent;
    };
    // In row one the later "A" wins, so A is 3, and "odd" is dropped because no value follows it.
    // Row two passes null for both arrays and ends up with no headers at all, not even the
    // version. In row three the script's own version "9" is replaced by the engine's.
    const Case cases[] = {
        {"http://h/",
         webtest::ByteArray("xyz"),
         Texts({"A", "1", "B", "2", "A", "3", "odd"}),
         3,
         {{"A", "3"}, {"B", "2"}, {"X-Kovex-Version", "5.3.1f1"}}},
        {"HTTP://h/", nullptr, nullptr, -1, {}},
        {"https://h/", webtest::ByteArray(""), Texts({"X-Kovex-Version", "9"}), 0, {{"X-Kovex-Version", "5.3.1f1"}}},
    };
    for (const Case& c : cases)
    {
        auto* www = reinterpret_cast<WWW*>(zarvik_object_new(WWW::zarvik_class));
        // No managed constructor has run on this object; InitWWW alone has to give it its native
        // request.
        init(www, Text(c.url), c.data, c.headers);
        EXPECT_NE(www->m_Ptr, nullptr);
        EXPECT_EQ(g_Captured.url, c.url);
        EXPECT_EQ(g_Captured.bodyLength, c.bodyLength) << c.url;
        EXPECT_EQ(g_Captured.hasBody, c.data != nullptr);
        EXPECT_EQ(g_Captured.headers, c.sent) << c.url;
        WWW_Dispose(www, nullptr);
    }
    // The same backend seen through the form constructor: one field a with value 1 becomes the
    // body "a=1", and the form's content type is sent along with the version header.
    WWWForm* form = webtest::NewForm("", false, {{"a", "1", nullptr, "text/plain"}});
    WWW* posted = Open("http://h/form", form);
    EXPECT_EQ(g_Captured.body, "a=1");
    const WWWHeaders formHeaders = {{"Content-Type", "application/x-www-form-urlencoded"},
                                    {"X-Kovex-Version", "5.3.1f1"}};
    EXPECT_EQ(g_Captured.headers, formHeaders);
    WWW_Dispose(posted, nullptr);
}

TEST_F(WWWDownloadTest, DisposeCancelsAndReleasesFinalisingOnlyReleases)
{
    SetWWWBackend(&CountedRequest);
    // Starting values, since g_Counted carries over from other tests.
    const int destroyed = g_Counted.destroyed, cancelled = g_Counted.cancelled;
    WWW* disposed = Open("http://127.0.0.1/");
    WWW_Dispose(disposed, nullptr);
    EXPECT_EQ(g_Counted.destroyed, destroyed + 1) << "released at once on the main thread";
    EXPECT_EQ(g_Counted.cancelled, cancelled + 1);

    WWW* finalised = Open("http://127.0.0.1/");
    ZarvikException* thrown = nullptr;
    // The finaliser is invoked directly on the main thread, so the release happens at once and can
    // be checked without a collection. The route through the real finaliser thread has a test of
    // its own.
    zarvik_runtime_invoke(WWW::zarvik_class->finalizer, finalised, nullptr, &thrown);
    EXPECT_EQ(thrown, nullptr);
    EXPECT_EQ(g_Counted.destroyed, destroyed + 2);
    EXPECT_EQ(g_Counted.cancelled, cancelled + 1) << "a finaliser does not cancel";
    // The first run must have cleared the object's hold on the request; otherwise this second one
    // would release it again.
    zarvik_runtime_invoke(WWW::zarvik_class->finalizer, finalised, nullptr, &thrown);
    EXPECT_EQ(g_Counted.destroyed, destroyed + 2) << "once only";
}

TEST_F(WWWDownloadTest, CachedRequestsAndRefusedPoliciesGiveNoBytes)
{
    SetWWWBackend(&CountedRequest);
    struct Case
    {
        int type, securityPolicy;
        const char* raised; // empty: returns null after logging
        const char* logged;
    };
    // Row two has both a cached type and a refused policy, and still only logs. This fixes the
    // order of the checks: the type is looked at before the policy, so the exception appears only
    // for a request of type 1.
    const Case cases[] = {
        {2, 1, "", "WWWCached data can only be accessed using the assetBundle property!"},
        {2, 0, "", "WWWCached data can only be accessed using the assetBundle property!"},
        {1, 0, "SecurityException: No valid crossdomain policy available to allow access", nullptr},
    };
    for (const Case& c : cases)
    {
        // Set before Open, because the request copies both values when it is made.
        g_Counted.type = c.type;
        g_Counted.securityPolicy = c.securityPolicy;
        WWW* www = Open("http://127.0.0.1/");
        const size_t before = Entries().size();
        // A marker that is not null, so that finding null afterwards proves the call returned it.
        // When the call raises, the marker is left in place and not looked at.
        ZarvikArray* bytes = reinterpret_cast<ZarvikArray*>(1);
        EXPECT_EQ(ManagedExceptionRaisedBy([&] { bytes = WWW_get_bytes(www, nullptr); }), c.raised);
        if (*c.raised == '\0')
        {
            EXPECT_EQ(bytes, nullptr);
        }
        const std::vector<ApiLogEntry> entries = Entries();
        ASSERT_EQ(entries.size(), before + (c.logged != nullptr ? 1 : 0));
        if (c.logged != nullptr)
        {
            EXPECT_EQ(entries.back().message, c.logged);
        }
        WWW_Dispose(www, nullptr);
    }
    // Puts back the values that other tests expect their counting requests to start with.
    g_Counted.type = 1;
    g_Counted.securityPolicy = 1;
}

// Covers the way a forgotten request is freed: the collector finds the object, its finaliser only
// queues the release, and the main thread's callbacks carry it out.
TEST_F(WWWDownloadTest, TheFinaliserThreadHandsTheReleaseToTheMainThread)
{
    SetWWWBackend(&CountedRequest);
    const int destroyed = g_Counted.destroyed;
    // Made on a thread whose stack is gone afterwards, so that nothing
    // refers to the managed object when the collector runs.
    std::thread(
        []
        {
            // A thread has to be attached to the runtime before it may create managed objects, and
            // is detached again before it ends.
            ZarvikThread* attached = zarvik_thread_attach(zarvik_domain_get());
            Open("http://127.0.0.1/");
            zarvik_thread_detach(attached);
        })
        .join();
    bool released = false;
    // One collection need not find the object, so up to ten are tried, and the loop stops as soon
    // as the request is gone.
    for (int attempt = 0; attempt < 10 && !released; ++attempt)
    {
        zarvik_gc_collect();
        ASSERT_TRUE(zarvik_gc_wait_for_pending_finalizers(10000));
        // Checked between the finalisers and the callbacks. If the finaliser thread had released
        // the request itself, the count would already have moved here.
        EXPECT_EQ(g_Counted.destroyed, destroyed) << "never on the finaliser thread";
        GetBackgroundJobQueue()->RunMainThreadCallbacks();
        released = g_Counted.destroyed == destroyed + 1;
    }
    ASSERT_TRUE(released) << "the request is not leaked";
    // Read only once the count has gone up, when the destructor has already stored its thread.
    EXPECT_EQ(g_Counted.on, std::this_thread::get_id());
    EXPECT_FALSE(g_Counted.onFinalizer.load());
}

// A script's coroutine: yields the request once, then notes how it found it.
struct FetchRoutine : ZarvikObject
{
    // Counts the MoveNext calls: 0 before the first, which yields the request, and 1 when the
    // scheduler comes back.
    int32_t state;
    WWW* request;
    static inline ZarvikClass* zarvik_class;
};
struct Resumed
{
    bool resumed = false, wasDone = false;
    std::string bytes;
} g_Resumed;

// Written the way an iterator's state machine works. The first call returns true, which makes the
// scheduler ask get_Current for the request to wait on; the second notes the results in g_Resumed
// and returns false to end the routine.
bool Fetch_MoveNext(FetchRoutine* self, const ZarvikMethod*)
{
    if (self->state++ == 0)
        return true;
    // Set before the record is looked up, so a routine whose request was disposed still counts as
    // resumed, with wasDone left false and no bytes.
    g_Resumed.resumed = true;
    ::WWW* request = ScriptingWWWRecord(self->request);
    if (request == nullptr)
        return false;
    g_Resumed.wasDone = request->IsDone();
    g_Resumed.bytes = BytesOf(WWW_get_bytes(self->request, nullptr));
    return false;
}
ZarvikObject* Fetch_get_Current(FetchRoutine* self, const ZarvikMethod*)
{
    return self->request;
}
void Fetch_Reset(FetchRoutine*, const ZarvikMethod*) {}

ZarvikClass* FetchClass()
{
    // A static local, so the class is defined once and shared by the tests that use it.
    static ZarvikClass* klass = []
    {
        zarvik::ClassDef<FetchRoutine> def(zarvik::register_image("Assembly-CSharp.dll"), "", "FetchRoutine");
        def.field("state", &FetchRoutine::state).field("request", &FetchRoutine::request);
        def.method<&Fetch_MoveNext>("MoveNext");
        // last_method gives the method defined most recently, so it has to be fetched before the
        // next definition. In the implements call below it stands for Reset.
        const ZarvikMethod* moveNext = def.last_method();
        def.method<&Fetch_get_Current>("get_Current");
        const ZarvikMethod* current = def.last_method();
        def.method<&Fetch_Reset>("Reset");
        def.implements(zarvik::corlib().ienumerator, {moveNext, current, def.last_method()});
        return def.done();
    }();
    return klass;
}

// Runs twice, each time with a fresh server and request. The first run lets the reply through and
// expects the routine to resume with the whole body; the second stops the coroutine while it waits
// and expects that the finished request does not wake it.
TEST_F(WWWDownloadTest, ACoroutineYieldingTheRequestResumesWhenItIsDone)
{
    Kovex::GameObject* native = MakeGameObject("Fetcher");
    ::MonoBehaviour* behaviour = AddScript(*native, GetApiTestScripts().receiver);
    auto* self = reinterpret_cast<MonoBehaviour*>(GetOrCreateScriptingWrapper(behaviour));
    for (bool stopWhileWaiting : {false, true})
    {
        TestServer server;
        g_Resumed = Resumed();
        auto* routine = reinterpret_cast<FetchRoutine*>(zarvik_object_new(FetchClass()));
        routine->request = Open(server.url("/later"));
        ::WWW* request = &Native(routine->request);
        // Taken before the start, so that the comparison at the end of the run shows whether this
        // coroutine's record was let go.
        const int live = ::Coroutine::GetLiveCount();
        Coroutine* started = MonoBehaviour_StartCoroutine(self, routine, nullptr);
        ASSERT_NE(started, nullptr);
        // Several frames pass without a reply. A scheduler that treated the request as an ordinary
        // yield would have resumed the routine by now.
        for (int frame = 0; frame < 5; ++frame)
            RunScriptStages(*m_Time, *m_Calls);
        EXPECT_FALSE(g_Resumed.resumed) << "waits while the server holds the reply";
        if (stopWhileWaiting)
            MonoBehaviour_StopAllCoroutines(self, nullptr);
        server.open();
        // The raw pointer stays valid in both runs because the routine's request is disposed only
        // at the end of the loop body, even if the coroutine was stopped.
        ASSERT_TRUE(webtest::RunMainLoopUntil([&] { return request->IsDone(); }));
        if (!stopWhileWaiting)
        {
            ASSERT_TRUE(FramesUntil([] { return g_Resumed.resumed; }));
            EXPECT_TRUE(g_Resumed.wasDone);
            EXPECT_EQ(g_Resumed.bytes, Body());
        }
        else
        {
            // The request is done by now, so these frames give a wrongly kept wait the chance to
            // resume the routine.
            for (int frame = 0; frame < 3; ++frame)
                RunScriptStages(*m_Time, *m_Calls);
            EXPECT_FALSE(g_Resumed.resumed) << "a stopped coroutine stays stopped";
        }
        // The managed Coroutine keeps the record until its finaliser runs.
        ZarvikException* thrown = nullptr;
        // Invoked by hand so that the count can be checked now, without waiting for a collection.
        zarvik_runtime_invoke(Coroutine::zarvik_class->finalizer, started, nullptr, &thrown);
        // Leaves no old pointer behind for the time when the collector finalises the object
        // itself.
        started->m_Ptr = nullptr;
        EXPECT_EQ(::Coroutine::GetLiveCount(), live) << "the waiting record is let go";
        WWW_Dispose(routine->request, nullptr);
    }
    // Waiting and stopping must both be silent, so any entry in the log fails the test.
    for (const ApiLogEntry& entry : Entries())
        ADD_FAILURE() << "logged: " << entry.message;
    DestroyObjectImmediateChecked(native, false);
}

TEST_F(WWWDownloadTest, ACoroutineYieldingADisposedRequestGoesOnNextFrame)
{
    SetWWWBackend(&CountedRequest);
    Kovex::GameObject* native = MakeGameObject("Fetcher");
    auto* self =
        reinterpret_cast<MonoBehaviour*>(GetOrCreateScriptingWrapper(AddScript(*native, GetApiTestScripts().receiver)));
    g_Resumed = Resumed();
    auto* routine = reinterpret_cast<FetchRoutine*>(zarvik_object_new(FetchClass()));
    routine->request = Open("http://127.0.0.1/");
    // Disposed before the coroutine starts, so the routine yields an object that no longer has a
    // native request to wait for.
    WWW_Dispose(routine->request, nullptr);
    Coroutine* started = MonoBehaviour_StartCoroutine(self, routine, nullptr);
    ASSERT_NE(started, nullptr);
    // StartCoroutine runs the routine as far as its first yield; even with nothing to wait for, it
    // must not run on within the same call.
    EXPECT_FALSE(g_Resumed.resumed) << "not before the next frame";
    RunScriptStages(*m_Time, *m_Calls);
    RunScriptStages(*m_Time, *m_Calls);
    EXPECT_TRUE(g_Resumed.resumed);
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(Coroutine::zarvik_class->finalizer, started, nullptr, &thrown);
    started->m_Ptr = nullptr;
    DestroyObjectImmediateChecked(native, false);
}

// The two encodings of a form. Without the multipart flag the fields travel as one urlencoded
// line; with it each field becomes a part of its own, which lets binary content and a file name
// through.
TEST_F(WWWDownloadTest, FormsArePostedAndReadBackByTheServersParser)
{
    TestServer server;
    WWW* plain = Open(server.url("/form"), webtest::NewForm("", false,
                                                            {{"first name", "a b", nullptr, "text/plain"},
                                                             {"city", "Z\xC3\xBCrich", nullptr, "text/plain"},
                                                             {"sum", "1+1=2&", nullptr, "text/plain"}}));
    ASSERT_TRUE(RunUntilDone(plain));
    EXPECT_EQ(BytesOf(WWW_get_bytes(plain, nullptr)), "stored");
    // A copy, so these checks keep their values when the second form reaches the same server.
    const webtest::SeenRequest plainSeen = server.seen();
    EXPECT_EQ(plainSeen.method, "POST");
    EXPECT_EQ(plainSeen.contentType, "application/x-www-form-urlencoded");
    // Each space becomes "+", and the two UTF-8 bytes of the umlaut are escaped one by one as
    // %C3%BC. In "1+1=2&" the signs with a meaning of their own are escaped as %2B, %3D and %26,
    // so they cannot be taken for separators.
    EXPECT_EQ(plainSeen.body, "first+name=a+b&city=Z%C3%BCrich&sum=1%2B1%3D2%26");
    // Listed by name, not in the order sent: the body starts with "first name", while the parsed
    // parameters start with "city".
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"city", "Z\xC3\xBCrich"}, {"first name", "a b"}, {"sum", "1+1=2&"}};
    EXPECT_EQ(plainSeen.params, sent) << "read back by the server's own parser";
    WWW_Dispose(plain, nullptr);

    const std::string binary = webtest::PatternedBytes(5000);
    WWW* multipart = Open(server.url("/form"), webtest::NewForm("Kovex-b0undary-1234", true,
                                                                {{"greeting", "hello there", nullptr, "text/plain"},
                                                                 {"upload", binary, "photo.jpg", "image/jpeg"}}));
    ASSERT_TRUE(RunUntilDone(multipart));
    const webtest::SeenRequest multipartSeen = server.seen();
    EXPECT_EQ(multipartSeen.contentType, "multipart/form-data; boundary=\"Kovex-b0undary-1234\"");
    // Has to stop the test on failure, since the checks below index both parts. The start of the
    // body is printed to show what the parser was given.
    ASSERT_EQ(multipartSeen.parts.size(), 2u) << multipartSeen.body.substr(0, 300);
    EXPECT_EQ(multipartSeen.parts[0].name, "greeting");
    EXPECT_EQ(multipartSeen.parts[0].content, "hello there");
    EXPECT_EQ(multipartSeen.parts[0].contentType, "text/plain");
    // A field without a file name reads back with an empty one, which is how it differs from the
    // upload.
    EXPECT_EQ(multipartSeen.parts[0].filename, "");
    EXPECT_EQ(multipartSeen.parts[1].name, "upload");
    EXPECT_EQ(multipartSeen.parts[1].content, binary);
    EXPECT_EQ(multipartSeen.parts[1].filename, "photo.jpg");
    EXPECT_EQ(multipartSeen.parts[1].contentType, "image/jpeg");
    WWW_Dispose(multipart, nullptr);
}
}
}
