// An asset bundle read from a file by a script coroutine: the coroutine
// yields the bundle's load request, resumes once the load has integrated,
// takes the bundle from the request and an asset from the bundle by name
// and type. Once the bundle is unloaded the request gives nothing and the
// bundle's wrapper refuses lookups. The bundle file is an archive of one
// serialized file holding the bundle object and a text asset.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/AssetBundle.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/RenderingAssets.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/support/Archive/ArchiveBuilder.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/WaitFor.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace KovexEngine
{
namespace
{
// The level's one script. Its Update runs whatever call the test has left in PendingReaderCall,
// which lets a test start coroutines from inside a player frame, on a behaviour the level itself
// created.
struct BundleReader : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

// The coroutine: yields the request, then reads the bundle and its asset.
struct BundleRoutine : ZarvikObject
{
    // The next step to run: 0 yields the request, 1 reads the bundle, and higher values mean the
    // routine has ended. The tests set only m_Request on a new object and rely on this starting at
    // 0.
    int32_t m_State;
    AssetBundleCreateRequest* m_Request;
    // What the last step yielded. The scheduler reads it through get_Current to learn what to wait
    // for.
    ZarvikObject* m_Current;
    static inline ZarvikClass* zarvik_class;
};

// What the routines saw, kept outside them so the test can check it after the frame. All running
// routines share it: steps adds up over them, and the other fields hold what the latest one to
// resume wrote. Describe resets it before each test.
struct Outcome
{
    int steps = 0;
    bool doneWhenResumed = false;
    AssetBundle* bundle = nullptr;
    std::string text;
    bool missingIsNull = false;
};
Outcome g_Outcome;

// Holds at most one call for the reader's next Update. A function-local static is constructed on
// first use, so it is ready whenever a test or the script reaches for it.
std::function<void(BundleReader*)>& PendingReaderCall()
{
    static std::function<void(BundleReader*)> call;
    return call;
}

void BundleReader_ctor(BundleReader*, const ZarvikMethod*) {}
void BundleReader_Update(BundleReader* self, const ZarvikMethod*)
{
    // The call is taken out of the slot before it runs, so it runs in one frame only, and a call
    // that leaves a new one in the slot would not have it wiped afterwards.
    std::function<void(BundleReader*)> call = std::move(PendingReaderCall());
    // A moved-from std::function is valid but unspecified, so the slot is emptied explicitly.
    // Without this a later frame might find something to call.
    PendingReaderCall() = nullptr;
    if (call)
        call(self);
}

bool BundleRoutine_MoveNext(BundleRoutine* self, const ZarvikMethod*)
{
    ++g_Outcome.steps;
    // The state moves on before the step's body runs: the first call sees 0 and leaves 1, the
    // second sees 1 and leaves 2, and any further call falls to the default and reports the end.
    switch (self->m_State++)
    {
    case 0:
        // Yielding the request itself, and not null, is what makes the scheduler hold the routine
        // until the operation completes.
        self->m_Current = self->m_Request;
        return true;
    case 1:
    {
        // Recorded before the bundle is asked for, so it shows whether the operation was complete
        // at the very moment of resuming.
        g_Outcome.doneWhenResumed = AsyncOperation_get_isDone(self->m_Request, nullptr);
        AssetBundle* bundle = AssetBundleCreateRequest_get_assetBundle(self->m_Request, nullptr);
        g_Outcome.bundle = bundle;
        // Reached when the routine resumes although the load has not integrated, as the second
        // routine in the last test does. It ends here with doneWhenResumed false and no text.
        if (bundle == nullptr)
            return false;
        ZarvikObject* textType = zarvik_type_get_object(&TextAsset::zarvik_class->byval_arg);
        auto* asset = reinterpret_cast<TextAsset*>(
            AssetBundle_LoadAsset(bundle, zarvik_string_new("greeting"), textType, nullptr));
        if (asset != nullptr)
        {
            // The converted text must be freed by the caller; g_Outcome.text keeps its own copy.
            char* utf8 = zarvik_string_to_utf8(TextAsset_get_text(asset, nullptr));
            g_Outcome.text = utf8;
            zarvik_free_utf8(utf8);
        }
        // The same bundle and type with a name the container does not hold. The lookup must answer
        // null without raising, since an exception would leave this field at false.
        g_Outcome.missingIsNull =
            AssetBundle_LoadAsset(bundle, zarvik_string_new("farewell"), textType, nullptr) == nullptr;
        return false;
    }
    default:
        return false;
    }
}
ZarvikObject* BundleRoutine_get_Current(BundleRoutine* self, const ZarvikMethod*)
{
    return self->m_Current;
}
void BundleRoutine_Reset(BundleRoutine*, const ZarvikMethod*) {}

// Declares the two script classes in the game's assembly image. The level data refers to
// BundleReader by image, namespace and class name, so those strings must match the ones given in
// Describe.
void RegisterBundleScripts()
{
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    zarvik::ClassDef<BundleReader>(image, "Game", "BundleReader", MonoBehaviour::zarvik_class)
        .method<&BundleReader_ctor>(".ctor")
        .method<&BundleReader_Update>("Update")
        .done();
    zarvik::ClassDef<BundleRoutine> routine(image, "Game", "BundleRoutine");
    routine.field("m_State", &BundleRoutine::m_State, kZarvikFieldPrivate)
        .field("m_Request", &BundleRoutine::m_Request, kZarvikFieldPrivate)
        .field("m_Current", &BundleRoutine::m_Current, kZarvikFieldPrivate)
        .virtual_method<&BundleRoutine_MoveNext>("MoveNext");
    // last_method gives the method declared most recently, so it has to be read right after each
    // virtual_method call, before the next declaration replaces it.
    const ZarvikMethod* moveNext = routine.last_method();
    routine.virtual_method<&BundleRoutine_get_Current>("get_Current");
    const ZarvikMethod* current = routine.last_method();
    routine.virtual_method<&BundleRoutine_Reset>("Reset");
    const ZarvikMethod* reset = routine.last_method();
    // The methods are matched to the interface by position, so the list must keep IEnumerator's
    // order: MoveNext, Current, Reset. Swapping two would make the scheduler call the wrong one.
    routine.implements(zarvik::corlib().ienumerator, {moveNext, current, reset}).done();
}

// A bundle named "greetings" whose container maps "greeting" to a text
// asset, as an LZ4 archive.
std::vector<uint8_t> MakeBundleArchive()
{
    auto* bundle = static_cast<::AssetBundle*>(
        ::Object::Produce(::AssetBundle::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    auto* text = static_cast<::TextAsset*>(
        ::Object::Produce(::TextAsset::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    text->SetName("greeting");
    text->SetScript(EngineString("hello from the bundle"), false);
    AssetInfo info;
    // Index 0 and size 1 select a range of the preload table: its single entry, the text asset
    // pushed below. Adding another asset to preload means growing both the table and this range.
    info.preloadIndex = 0;
    info.preloadSize = 1;
    info.asset.SetInstanceID(text->GetInstanceID());
    bundle->m_PreloadTable.push_back(info.asset);
    bundle->m_Container.emplace("greeting", info);
    bundle->m_MainAsset = info;
    bundle->m_AssetBundleName = "greetings";
    SerializedFileWriter writer;
    dynamic_array<uint8_t> file;
    // The writing is skipped when adding the objects fails, so the result covers both steps. The
    // objects refer to each other by instance ID, which holds only in this process, hence the
    // rewriting to local references.
    const bool written = AddObjectsWithLocalReferences(writer, 1, {bundle, text}) && writer.WriteToBytes(file);
    // The originals can go once their bytes are in the file. Destroying them also means that a
    // "greeting" found later was loaded from the archive and is not this object.
    DestroySingleObject(bundle);
    DestroySingleObject(text);
    EXPECT_TRUE(written);
    ArchiveBuildOptions options;
    options.blockCodes = {2};
    return BuildArchive({{"CAB-greetings", std::string(file.begin(), file.end()), 4u}}, options).bytes;
}

// A bundle load held back from integrating until the test lets it go, so
// that frames pass while the coroutine waits.
class GatedBundleLoad : public AssetBundleLoadFromAsyncOperation
{
public:
    using AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation;
    // Returning false tells the preload queue that the operation is unfinished, so it is asked
    // again in a later frame. The time budget passed in is ignored.
    bool IntegrateTimeSliced(int) override { return open; }
    bool open = false;
};

// The loading thread's half is done: the next frame integrates the load
// once it is let go.
bool WaitUntilPerformed(const GatedBundleLoad& load)
{
    // False when the wait runs out. Performed is not the same as done: the load still has to
    // integrate on the main thread, which the gate prevents.
    return WaitFor([&] { return load.GetStatus() == PreloadManagerOperation::kPerformed; });
}

// The releases the finalisers of a request and a coroutine make.
KOVEX_ICALL(kReleaseRequest, "KovexEngine.AsyncOperation::InternalDestroy()", void (*)(AsyncOperation*));
KOVEX_ICALL(kReleaseCoroutine, "KovexEngine.Coroutine::ReleaseCoroutine()", void (*)(Coroutine*));

class BundleCoroutineTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        // The initialiser of a static local runs once per process, while Describe runs for every
        // test of the fixture. The classes are therefore registered a single time, and before the
        // scripting runtime is started below.
        static const bool registered = []
        {
            RegisterKovexEngineAssembly();
            RegisterBundleScripts();
            return true;
        }();
        (void)registered;
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        description.scriptAssemblies = {"KovexEngine.dll", "Assembly-CSharp.dll"};
        description.firstLevelGameObjects = 1;
        description.firstLevelScripts = {{"Reader", "Game", "BundleReader", "Assembly-CSharp.dll", nullptr}};
        // Clears what an earlier test may have left. A call that never ran would still hold
        // references to that test's local variables.
        PendingReaderCall() = nullptr;
        g_Outcome = Outcome();
    }

    // Runs one player frame at 60 per second. The clock moves first, so that the loop sees the new
    // time.
    void Frame()
    {
        m_Clock->advance(1.0 / 60.0);
        PlayerLoop(false, true, nullptr);
    }

    // The engine's load of a bundle file, as a script's request: the queue
    // and the request each hold a reference.
    AssetBundleCreateRequest* RequestFromFile(const std::string& path, GatedBundleLoad** gated)
    {
        auto* load = new GatedBundleLoad(path);
        *gated = load;
        EXPECT_EQ(load->OpenArchive(path, false), 0) << load->GetResultMessage();
        GetPreloadManager().AddToQueue(load);
        load->Release();
        auto* request =
            reinterpret_cast<AssetBundleCreateRequest*>(zarvik_object_new(AssetBundleCreateRequest::zarvik_class));
        // The upcast comes before the store, so that m_Ptr holds the address of the AsyncOperation
        // part, the type the request's accessors work with.
        request->m_Ptr = static_cast<::AsyncOperation*>(load);
        return request;
    }
};

TEST_F(BundleCoroutineTest, ACoroutineWaitsForTheBundleReadsAnAssetByNameAndTheUnloadedBundleIsGone)
{
    Frame();
    const std::string path = m_Temporary->path() + "/greetings.bundle";
    const std::vector<uint8_t> archive = MakeBundleArchive();
    ASSERT_TRUE(WriteBytesToFile(archive.data(), archive.size(), path.c_str()));

    GatedBundleLoad* load = nullptr;
    AssetBundleCreateRequest* request = RequestFromFile(path, &load);
    Coroutine* started = nullptr;
    // The request is captured by value, but started by reference, so the call has to run while
    // this test's locals are alive. It runs in the first frame of the loop below.
    PendingReaderCall() = [request, &started](BundleReader* reader)
    {
        auto* routine = reinterpret_cast<BundleRoutine*>(zarvik_object_new(BundleRoutine::zarvik_class));
        routine->m_Request = request;
        started = MonoBehaviour_StartCoroutine(reader, routine, nullptr);
    };
    // The first of the ten frames starts the routine, which runs up to its yield and makes steps
    // 1. In the other nine the load may not integrate, so steps must stay at 1.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_EQ(g_Outcome.steps, 1) << "waiting while the load is held back";
    EXPECT_FALSE(AsyncOperation_get_isDone(request, nullptr));
    EXPECT_EQ(AssetBundleCreateRequest_get_assetBundle(request, nullptr), nullptr) << "no bundle yet";
    // The loading thread works in real time, which the virtual clock does not govern. Without this
    // wait the single frame below could come before the load is ready to integrate, and the
    // routine would not resume in it.
    ASSERT_TRUE(WaitUntilPerformed(*load));
    load->open = true;
    // One frame is enough for both halves: the load integrates, then the waiting routine resumes
    // and runs to its end, taking steps from 1 to 2.
    Frame();
    ASSERT_NE(started, nullptr);
    // Stands in for the finaliser of the Coroutine object that StartCoroutine returned, which the
    // test does itself instead of waiting for a garbage collection.
    kReleaseCoroutine.Get()(started);
    ASSERT_EQ(g_Outcome.steps, 2) << "resumed once, after the load";
    EXPECT_TRUE(g_Outcome.doneWhenResumed) << "not before the operation completed";
    ASSERT_NE(g_Outcome.bundle, nullptr);
    EXPECT_EQ(g_Outcome.text, "hello from the bundle");
    EXPECT_TRUE(g_Outcome.missingIsNull) << "no entry of that name";

    // A request for every asset passes the empty name on unchecked.
    auto* all = reinterpret_cast<AssetBundleRequest*>(zarvik_object_new(AssetBundleRequest::zarvik_class));
    all->m_AssetBundle = g_Outcome.bundle;
    all->m_Path = zarvik_string_new("");
    all->m_Type = zarvik_type_get_object(&TextAsset::zarvik_class->byval_arg);
    ZarvikArray* assets = AssetBundleRequest_get_allAssets(all, nullptr);
    ASSERT_NE(assets, nullptr);
    // The bundle file holds two objects, but only the text asset is in the container and of the
    // type asked for.
    ASSERT_EQ(zarvik_array_length(assets), 1u);
    char* text = zarvik_string_to_utf8(TextAsset_get_text(zarvik::ArrayAt<TextAsset*>(assets, 0), nullptr));
    EXPECT_STREQ(text, "hello from the bundle");
    zarvik_free_utf8(text);

    // The engine unloads the bundle with its objects.
    auto* native = static_cast<::AssetBundle*>(ScriptingWrapperGetCachedPtr(g_Outcome.bundle));
    ASSERT_NE(native, nullptr);
    UnloadAssetBundle(*native, true);
    EXPECT_EQ(AssetBundleCreateRequest_get_assetBundle(request, nullptr), nullptr) << "nothing to load again";
    bool raised = false;
    try
    {
        // The wrapper is still a live managed object, so the call itself is valid. It is the
        // lookup that has to notice the missing native bundle and raise a null reference
        // exception.
        AssetBundle_LoadAsset(g_Outcome.bundle, zarvik_string_new("greeting"),
                              zarvik_type_get_object(&TextAsset::zarvik_class->byval_arg), nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised = exception.exception()->header.klass == zarvik::corlib().null_reference;
    }
    EXPECT_TRUE(raised) << "an unloaded bundle refuses lookups";
    // Released last, because the request is still asked for its bundle after the unload above.
    kReleaseRequest.Get()(request);
}

TEST_F(BundleCoroutineTest, LookupArgumentsAreCheckedBeforeTheBundleIsAsked)
{
    Frame();
    struct Case
    {
        ZarvikString* name;
        bool typed;
        ZarvikClass* raised;
    };
    const zarvik::Corlib& corlib = zarvik::corlib();
    // The rows fix the order of the checks: null name, then empty name, then missing type. The
    // fourth row shows it, as it fails on both name and type and expects the argument exception of
    // the name, not the null reference a missing type gives in the fifth.
    const Case cases[] = {
        {nullptr, true, corlib.null_reference},
        {nullptr, false, corlib.null_reference},
        {zarvik_string_new(""), true, corlib.argument},
        {zarvik_string_new(""), false, corlib.argument},
        {zarvik_string_new("greeting"), false, corlib.null_reference},
    };
    // A bundle wrapper without a native bundle: only the checks can answer.
    auto* bundle = reinterpret_cast<AssetBundle*>(zarvik_object_new(AssetBundle::zarvik_class));
    for (const Case& c : cases)
    {
        // Stays null when nothing is raised. Every row expects a class, so a lookup that returns
        // normally fails the comparison.
        ZarvikClass* raised = nullptr;
        try
        {
            AssetBundle_LoadAsset(bundle, c.name,
                                  c.typed ? zarvik_type_get_object(&TextAsset::zarvik_class->byval_arg) : nullptr,
                                  nullptr);
        }
        catch (const zarvik::ManagedException& exception)
        {
            raised = exception.exception()->header.klass;
        }
        EXPECT_EQ(raised, c.raised) << (c.name == nullptr ? "null" : "given") << " name, typed " << c.typed;
    }
}

// Steps are counted over both routines: 2 after the first frame, when each has yielded; 3 after
// the second, when the refused one goes on; 4 once the load integrates and the first resumes.
TEST_F(BundleCoroutineTest, ASecondCoroutineYieldingTheSameRequestIsToldAndGoesOnNextFrame)
{
    Frame();
    const std::string path = m_Temporary->path() + "/greetings.bundle";
    const std::vector<uint8_t> archive = MakeBundleArchive();
    ASSERT_TRUE(WriteBytesToFile(archive.data(), archive.size(), path.c_str()));
    GatedBundleLoad* load = nullptr;
    AssetBundleCreateRequest* request = RequestFromFile(path, &load);
    std::vector<Coroutine*> started;
    PendingReaderCall() = [request, &started](BundleReader* reader)
    {
        // Both start within the same Update, and the order decides their roles: the first gets to
        // wait on the request, the second finds it taken.
        for (int i = 0; i < 2; ++i)
        {
            auto* routine = reinterpret_cast<BundleRoutine*>(zarvik_object_new(BundleRoutine::zarvik_class));
            routine->m_Request = request;
            started.push_back(MonoBehaviour_StartCoroutine(reader, routine, nullptr));
        }
    };
    {
        // The capture spans just the frame in which the routines start. Exactly one message is
        // expected, for the second yield, as the first is accepted silently.
        LogCapture capture;
        Frame();
        EXPECT_EQ(capture.Count("This asynchronous operation is already being yielded from another coroutine. An "
                                "asynchronous operation can only be yielded once."),
                  1u);
    }
    Frame();
    EXPECT_EQ(g_Outcome.steps, 3) << "the second went on at the next frame; the first still waits";
    // The second routine wrote this when it resumed early; it found no bundle and ended, so it
    // takes no further part in the count.
    EXPECT_FALSE(g_Outcome.doneWhenResumed);
    ASSERT_TRUE(WaitUntilPerformed(*load));
    load->open = true;
    Frame();
    EXPECT_EQ(g_Outcome.steps, 4) << "the first resumed when the load completed";
    EXPECT_TRUE(g_Outcome.doneWhenResumed);
    ASSERT_NE(g_Outcome.bundle, nullptr);
    // Unloads the bundle together with its loaded objects, so that nothing read from the archive
    // stays behind for later tests.
    UnloadAssetBundle(*static_cast<::AssetBundle*>(ScriptingWrapperGetCachedPtr(g_Outcome.bundle)), true);
    for (Coroutine* coroutine : started)
        kReleaseCoroutine.Get()(coroutine);
    kReleaseRequest.Get()(request);
}
}
}
