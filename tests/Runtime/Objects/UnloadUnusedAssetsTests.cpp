/*
 * Checks which objects a collection of unused assets keeps and which it destroys. A test builds
 * assets and roots such as scene components, flagged objects or script statics, runs
 * UnloadUnusedAssetsImmediate, and looks up instance IDs to see what survived; often it then
 * removes the root and collects again. The fixture shields objects left by other tests and
 * captures console output in a global. The argument of the collection decides whether script
 * static fields count as roots.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Lifecycle/BatchDelete.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Lifecycle/UnloadUnusedAssets.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/Scripting/TestEngineAssembly.h"
#include "tests/support/WaitFor.h"

using Kovex::Component;
using Kovex::GameObject;

namespace
{
enum UnloadTestClassIDs
{
    kClassUnloadAsset = 312,
    kClassUnloadHolder = 313,
};

// An asset with one reference, reached through the generic transfer.
class UnloadAsset : public NamedObject
{
public:
    static constexpr int kClassID = kClassUnloadAsset;
    explicit UnloadAsset(MemLabel label) : NamedObject(label) {}
    // Counted atomically because the batch delete thread may run the destructor.
    ~UnloadAsset() override { destroyed.fetch_add(1); }
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "UnloadAsset"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        // This line makes the reference visible to the collector. A member left out of Transfer
        // would keep nothing alive.
        TRANSFER(m_Reference);
    }

    PPtr<Object> m_Reference;
    static std::atomic<int> destroyed;
};
IMPLEMENT_OBJECT_SERIALIZE(UnloadAsset)
std::atomic<int> UnloadAsset::destroyed{0};

// A scene component with one reference, reached through the generic transfer.
class UnloadHolder : public Component
{
public:
    static constexpr int kClassID = kClassUnloadHolder;
    explicit UnloadHolder(MemLabel label) : Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "UnloadHolder"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Component::Transfer(transfer);
        TRANSFER(m_Target);
    }

    PPtr<Object> m_Target;
};
IMPLEMENT_OBJECT_SERIALIZE(UnloadHolder)

template <class T>
Object* ProduceUnloadTestObject(MemLabel label, ObjectCreationMode)
{
    // The label is used twice, for the allocation and as the constructor's argument.
    return KOVEX_NEW(T, label)(label);
}

void RegisterUnloadTestClasses()
{
    Object::RegisterClass(kClassUnloadAsset, kClassNamedObject, "UnloadAsset", sizeof(UnloadAsset),
                          &ProduceUnloadTestObject<UnloadAsset>, false);
    Object::RegisterClass(kClassUnloadHolder, kClassComponent, "UnloadHolder", sizeof(UnloadHolder),
                          &ProduceUnloadTestObject<UnloadHolder>, false);
}

// The comma expression gives the call a value, so that registration can run as the initializer of
// a global, before any test starts. One entry is enough, as its callback registers both classes.
const bool g_UnloadTestClassesEntered =
    (RegisterClassCallbacks(kClassUnloadAsset, &RegisterUnloadTestClasses, nullptr, nullptr, nullptr), true);

std::vector<std::string> g_Console;

int CaptureConsole(int, const char* format, va_list args)
{
    // Console text beyond 1023 characters is cut off by vsnprintf, which always ends the buffer
    // with a zero.
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    g_Console.push_back(text);
    return 0;
}

// Each collection sweeps the whole instance-ID map: whatever other tests
// left loaded is kept by hide flag 32 here, so that only this test's objects
// can go.
class UnloadUnusedAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& entry : *GetInstanceIDToObjectMap())
        {
            Object* object = entry.second;
            // Objects that already carry the flag are skipped and not recorded, so TearDown clears
            // it just where SetUp added it.
            if (object->GetHideFlags() & 32)
                continue;
            // The qualified call runs Object's own version and passes by any override in a derived
            // class.
            object->Object::SetHideFlags(object->GetHideFlags() | 32);
            // Stores the ID, not the pointer: a test may destroy the object, and TearDown then
            // finds nothing in the map and moves on.
            m_Protected.push_back(entry.first);
        }
        g_Console.clear();
        SetConsoleHook(&CaptureConsole);
    }
    void TearDown() override
    {
        SetConsoleHook(nullptr);
        for (int32_t instanceID : m_Protected)
            if (Object* object = FindInstanceIDInMap(instanceID))
                object->Object::SetHideFlags(object->GetHideFlags() & ~32u);
    }

    static UnloadAsset* MakeAsset(const char* name, Object* reference = nullptr)
    {
        UnloadAsset* asset = MakeObject<UnloadAsset>();
        asset->SetName(name);
        asset->m_Reference = PPtr<Object>(reference);
        return asset;
    }
    // Asks the map instead of touching a pointer, which may dangle after a collection.
    static bool IsLoaded(int32_t instanceID) { return FindInstanceIDInMap(instanceID) != nullptr; }
    static std::string ConsoleText()
    {
        std::string text;
        for (const std::string& line : g_Console)
            text += line;
        return text;
    }

    std::vector<int32_t> m_Protected;
};

// Follows a chain of two steps: the renderer names the material by ID, and the material refers to
// the texture. The texture survives only because marking continues through the material.
TEST_F(UnloadUnusedAssetsTest, AssetsUsedByASceneRendererStayUntilItsGameObjectGoes)
{
    UnloadAsset* texture = MakeAsset("Texture");
    UnloadAsset* material = MakeAsset("Material", texture);
    UnloadAsset* unused = MakeAsset("Unused");
    // The IDs are taken before the collection, since reading them from a destroyed object
    // afterwards would be undefined.
    const int32_t textureID = texture->GetInstanceID();
    const int32_t materialID = material->GetInstanceID();
    const int32_t unusedID = unused->GetInstanceID();
    GameObject* scene = MakeGameObject("Renderer");
    MeshRenderer* renderer = MakeObject<MeshRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(materialID, 0);
    scene->AddComponentInternal(renderer);

    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(IsLoaded(textureID));
    EXPECT_TRUE(IsLoaded(materialID));
    EXPECT_FALSE(IsLoaded(unusedID));
    EXPECT_TRUE(IsLoaded(scene->GetInstanceID())) << "scene objects are never unloaded";
    EXPECT_TRUE(IsLoaded(renderer->GetInstanceID()));

    // Destroying the GameObject takes the renderer with it. The second collection then finds no
    // root for the chain, and both assets go.
    DestroyObjectImmediateChecked(scene, false);
    UnloadUnusedAssetsImmediate(true);
    EXPECT_FALSE(IsLoaded(textureID));
    EXPECT_FALSE(IsLoaded(materialID));
}

// Points every empty reference it visits at one object.
class FillEmptyReferences : public GenerateIDFunctor
{
public:
    explicit FillEmptyReferences(int32_t target) : m_Target(target) {}
    // Returning a non-zero ID unchanged keeps the references that are already set, such as the
    // vertex streams in the test below.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        return instanceID == 0 ? m_Target : instanceID;
    }

private:
    int32_t m_Target;
};

TEST_F(UnloadUnusedAssetsTest, SceneMeshRendererKeepsItsProbeAnchorAndVertexStreams)
{
    Mesh* streams = MakeObject<Mesh>();
    GameObject* anchor = MakeGameObject("Anchor", false);
    // Scene objects are never unloaded, so the anchor and its transform are made persistent;
    // otherwise surviving the first collection would prove nothing.
    anchor->SetIsPersistent(true);
    TransformOf(*anchor)->SetIsPersistent(true);
    const int32_t streamsID = streams->GetInstanceID();
    const int32_t anchorID = TransformOf(*anchor)->GetInstanceID();
    const int32_t anchorObjectID = anchor->GetInstanceID();
    GameObject* scene = MakeGameObject("Renderer");
    MeshRenderer* renderer = MakeObject<MeshRenderer>();
    scene->AddComponentInternal(renderer);
    renderer->SetAdditionalVertexStreams(streamsID);
    // Only loading sets the anchor: the remap writes it into the one empty
    // reference left beside the static batch root.
    FillEmptyReferences fill(anchorID);
    PPtrRemapTransfer remap(0, &fill);
    renderer->VirtualRedirectTransfer(remap);
    // Stops the test if the remap did not reach the anchor, as the checks below would then say
    // nothing about it.
    ASSERT_EQ(renderer->GetProbeAnchorInstanceID(), anchorID);

    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(IsLoaded(streamsID)) << "the renderer draws with the streams";
    EXPECT_TRUE(IsLoaded(anchorID)) << "the renderer reads its probes at the anchor";
    // The renderer refers to the anchor's transform; its GameObject is reached from there.
    EXPECT_TRUE(IsLoaded(anchorObjectID));

    DestroyObjectImmediateChecked(scene, false);
    UnloadUnusedAssetsImmediate(true);
    EXPECT_FALSE(IsLoaded(streamsID));
    EXPECT_FALSE(IsLoaded(anchorID));
    EXPECT_FALSE(IsLoaded(anchorObjectID));
}

TEST_F(UnloadUnusedAssetsTest, MeshOfASceneMeshColliderStaysWithIt)
{
    Mesh* mesh = MakeObject<Mesh>();
    const int32_t meshID = mesh->GetInstanceID();
    // Inactive: the collider makes no shape, and is still a root.
    GameObject* scene = MakeGameObject("Collider", false);
    MeshCollider* collider = MakeObject<MeshCollider>();
    collider->SetSharedMesh(meshID);
    scene->AddComponentInternal(collider);

    UnloadUnusedAssetsImmediate(false);
    EXPECT_TRUE(IsLoaded(meshID));

    DestroyObjectImmediateChecked(scene, false);
    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(IsLoaded(meshID));
}

// Marks through two routes in one scene: a MeshFilter that names its mesh, and a test component
// seen just through its Transfer. The second leads through Start and Middle to End, so three
// assets hang on one reference.
TEST_F(UnloadUnusedAssetsTest, FastPathsAndTheGenericTransferReachTheSameKinds)
{
    GameObject* scene = MakeGameObject("Scene");
    MeshFilter* filter = MakeObject<MeshFilter>();
    scene->AddComponentInternal(filter);
    Mesh* mesh = MakeObject<Mesh>();
    filter->SetSharedMesh(mesh->GetInstanceID());
    UnloadHolder* holder = MakeObject<UnloadHolder>();
    scene->AddComponentInternal(holder);
    UnloadAsset* end = MakeAsset("End");
    holder->m_Target = PPtr<Object>(MakeAsset("Start", MakeAsset("Middle", end)));
    const int32_t meshID = mesh->GetInstanceID();
    const int32_t endID = end->GetInstanceID();

    UnloadUnusedAssetsImmediate(false);
    EXPECT_TRUE(IsLoaded(meshID));
    EXPECT_TRUE(IsLoaded(endID)) << "a chain of references through the generic transfer";

    // The counter is shared by the tests in this process, so the difference is compared: Start,
    // Middle and End make 3.
    const int destroyedBefore = UnloadAsset::destroyed.load();
    DestroyObjectImmediateChecked(scene, false);
    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(IsLoaded(meshID));
    EXPECT_FALSE(IsLoaded(endID));
    EXPECT_EQ(UnloadAsset::destroyed.load() - destroyedBefore, 3);
}

// The prefab consists of two GameObjects, their transforms, a component and the asset it refers
// to. One reference to the inner transform must keep all six, and dropping it must free all six.
TEST_F(UnloadUnusedAssetsTest, PersistentPrefabHierarchyGoesWholeWhenNothingReferencesIt)
{
    GameObject* prefab = MakeGameObject("Prefab", false);
    GameObject* part = MakeGameObject("Part", false);
    TransformOf(*part)->SetParent(TransformOf(*prefab));
    UnloadAsset* partAsset = MakeAsset("PartAsset");
    UnloadHolder* partHolder = MakeObject<UnloadHolder>();
    partHolder->m_Target = PPtr<Object>(partAsset);
    part->AddComponentInternal(partHolder);
    std::vector<Object*> prefabObjects{prefab, TransformOf(*prefab), part, TransformOf(*part), partHolder, partAsset};
    std::vector<int32_t> prefabIDs;
    for (Object* object : prefabObjects)
    {
        // Persistence makes these objects candidates for unloading; as scene objects they would
        // stay whether referenced or not.
        object->SetIsPersistent(true);
        prefabIDs.push_back(object->GetInstanceID());
    }
    GameObject* scene = MakeGameObject("Spawner");
    UnloadHolder* spawner = MakeObject<UnloadHolder>();
    // Referencing the child's transform reaches the whole prefab through
    // the parent link.
    spawner->m_Target = PPtr<Object>(TransformOf(*part));
    scene->AddComponentInternal(spawner);

    UnloadUnusedAssetsImmediate(true);
    for (int32_t instanceID : prefabIDs)
        EXPECT_TRUE(IsLoaded(instanceID)) << instanceID;

    DestroyObjectImmediateChecked(scene, false);
    UnloadUnusedAssetsImmediate(true);
    for (int32_t instanceID : prefabIDs)
        EXPECT_FALSE(IsLoaded(instanceID)) << instanceID;
}

// Contrasts two objects kept by hide flag 32. The references of an ordinary asset are followed, so
// KeptToo stays, while the entries of a preload table are not, so Listed goes.
TEST_F(UnloadUnusedAssetsTest, LeafListsKeepNothingAndKeepLoadedKeepsWhatItReferences)
{
    PreloadData* preload = MakeObject<PreloadData>();
    preload->SetHideFlags(32);
    UnloadAsset* listed = MakeAsset("Listed");
    preload->m_Assets.push_back(PPtr<Object>(listed));
    UnloadAsset* kept = MakeAsset("Kept", MakeAsset("KeptToo"));
    kept->SetHideFlags(32);
    const int32_t listedID = listed->GetInstanceID();
    const int32_t keptTooID = kept->m_Reference.GetInstanceID();

    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(IsLoaded(preload->GetInstanceID()));
    EXPECT_FALSE(IsLoaded(listedID)) << "being listed by a preload table keeps nothing alive";
    EXPECT_TRUE(IsLoaded(kept->GetInstanceID()));
    EXPECT_TRUE(IsLoaded(keptTooID));

    // The flag would keep these objects beyond the test, and TearDown does not know about them
    // because they were made after SetUp. KeptToo is looked up by ID since no pointer to it was
    // held.
    for (Object* object : std::initializer_list<Object*>{FindInstanceIDInMap(keptTooID), kept, preload})
        DestroySingleObject(object);
}

// A script object class whose instance refers to another engine object,
// and a class whose static field holds one such instance.
struct HoldingScript : TestEngineObject
{
    TestEngineObject* held;
};
// Describes the static field storage of the Holder class; Statics<HolderStatics> gives access to
// it through this struct.
struct HolderStatics
{
    TestEngineObject* s_Held;
};
void HoldingScript_ctor(HoldingScript*, const ZarvikMethod*) {}

struct UnloadScripts
{
    ZarvikClass *holding, *holder;
};
const UnloadScripts& Scripts()
{
    // The image and its classes are registered once per process, on the first call.
    // StartTestScripting stands outside the lambda and is called each time.
    static const UnloadScripts scripts = []
    {
        ZarvikImage* image = zarvik::register_image("UnloadTests.dll");
        UnloadScripts made{};
        made.holding =
            zarvik::ClassDef<HoldingScript>(image, "", "HoldingScript", GetTestEngineClasses().scriptableObject)
                .field("held", &HoldingScript::held)
                .method<&HoldingScript_ctor>(".ctor")
                .done();
        made.holder =
            zarvik::ClassDef<ZarvikObject>(image, "", "Holder").static_field("s_Held", &HolderStatics::s_Held).done();
        TestEngineObject::zarvik_class = GetTestEngineClasses().object;
        return made;
    }();
    StartTestScripting({"UnloadTests.dll"});
    return scripts;
}

// The path to the asset runs through script memory: static field, script instance, its held field,
// then the wrapper bound to the asset. No engine object refers to either one, so the argument true
// is what keeps them.
TEST_F(UnloadUnusedAssetsTest, ScriptObjectHeldByAStaticFieldStaysOnlyWithTheHeapWalk)
{
    const UnloadScripts& scripts = Scripts();
    MonoBehaviour* scriptObject = MakeObject<MonoBehaviour>();
    scriptObject->SetClass(scripts.holding);
    UnloadAsset* heldByScript = MakeAsset("HeldByScript");
    ScriptingObjectPtr assetWrapper =
        BindScriptingWrapper(zarvik_object_new(GetTestEngineClasses().object), heldByScript);
    auto* instance = reinterpret_cast<HoldingScript*>(scriptObject->GetInstance());
    // The instance is written through on the next line, so a null one must end the test here.
    ASSERT_NE(instance, nullptr);
    instance->held = static_cast<TestEngineObject*>(assetWrapper);
    zarvik::Statics<HolderStatics>(scripts.holder)->s_Held = instance;
    const int32_t scriptID = scriptObject->GetInstanceID();
    const int32_t assetID = heldByScript->GetInstanceID();

    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(IsLoaded(scriptID));
    EXPECT_TRUE(IsLoaded(assetID));

    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(IsLoaded(scriptID));
    EXPECT_FALSE(IsLoaded(assetID));
    // The static field still points at the instance, so the script memory can be read after its
    // engine object has been destroyed.
    EXPECT_EQ(ScriptingWrapperGetInstanceID(instance), 0) << "the wrapper learns that its object is gone";
    // Empties the static, which outlives the test and would otherwise offer the instance to later
    // heap walks.
    zarvik::Statics<HolderStatics>(scripts.holder)->s_Held = nullptr;
}

TEST_F(UnloadUnusedAssetsTest, NothingUnusedReportsZeroAndTheLoadedCount)
{
    // The first collection removes whatever is unused so far, so that the second one has nothing
    // left and must report 0.
    UnloadUnusedAssetsImmediate(true);
    g_Console.clear();
    UnloadUnusedAssetsImmediate(true);
    const std::string expected = "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
                                 std::to_string(GetLiveObjectCount()) + ".\n";
    // Two console calls are expected, the summary and the timings. The assertion is fatal because
    // both entries are indexed below.
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0], expected);
    // A search backwards from position 0 can match only at the start, so a result of 0 means that
    // the line begins with this text.
    EXPECT_EQ(g_Console[1].rfind("Total: ", 0), 0u) << g_Console[1];
    EXPECT_NE(g_Console[1].find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(g_Console[1].find(" MarkObjects: "), std::string::npos);

    MakeAsset("One");
    MakeAsset("Two");
    g_Console.clear();
    UnloadUnusedAssetsImmediate(true);
    // The live count is read after the collection, when the two assets are already gone, so it
    // must equal the number that was printed.
    EXPECT_EQ(ConsoleText().find("\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                                 std::to_string(GetLiveObjectCount()) + ".\n"),
              0u);
}

TEST_F(UnloadUnusedAssetsTest, UnloadedPersistentAssetCanBeLoadedAgain)
{
    // The lambda supplies the name, so finding "Stored" after the second load shows that the
    // contents came back along with the ID.
    const int32_t instanceID = GetStoredObjects().AddStoredObject("unload-tests.assets", 7, kClassUnloadAsset,
                                                                  [](Object& object) { object.SetName("Stored"); });
    ASSERT_NE(LoadPersistentObject(instanceID), nullptr);

    UnloadUnusedAssetsImmediate(true);
    EXPECT_FALSE(IsLoaded(instanceID));
    Object* again = LoadPersistentObject(instanceID);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Stored");
    // Removes the reloaded object by hand, as no further collection runs in this test.
    UnloadAndDestroyObject(again);
}

// The callbacks are plain functions and cannot capture anything, so the test passes IDs and the
// call count through globals.
int32_t g_MarkedByCallback;
int32_t g_LoadedByCallback;
int g_CallbackCalls;

void MarkFromCallback(GenericSlowGarbageCollector& collector)
{
    ++g_CallbackCalls;
    collector.MarkInstanceID(g_MarkedByCallback);
}

void LoadFromCallback(GenericSlowGarbageCollector&)
{
    LoadPersistentObject(g_LoadedByCallback);
}

// A registered callback can add roots of its own. Marking one ID must also keep what that object
// refers to, so MarkedToo survives with Marked.
TEST_F(UnloadUnusedAssetsTest, RegisteredCallbacksMarkAndLoadingDuringACollectionIsReported)
{
    UnloadAsset* marked = MakeAsset("Marked", MakeAsset("MarkedToo"));
    g_MarkedByCallback = marked->GetInstanceID();
    g_LoadedByCallback = GetStoredObjects().AddStoredObject("unload-tests.assets", 8, kClassUnloadAsset);
    g_CallbackCalls = 0;
    ASSERT_TRUE(GetUnloadUnusedAssetsCallbacks().Register(&MarkFromCallback));

    UnloadUnusedAssetsImmediate(true);
    EXPECT_EQ(g_CallbackCalls, 1);
    EXPECT_TRUE(IsLoaded(g_MarkedByCallback));
    EXPECT_TRUE(IsLoaded(marked->m_Reference.GetInstanceID()));

    // Registered only after the first collection has been checked, so that the load error falls
    // inside the capture below and is counted there once.
    ASSERT_TRUE(GetUnloadUnusedAssetsCallbacks().Register(&LoadFromCallback));
    {
        LogCapture capture;
        UnloadUnusedAssetsImmediate(true);
        EXPECT_EQ(capture.CountExactly("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                                       "deadlocks or crashes."),
                  1u);
    }
    // The callback list is global, so leaving these registered would mark and load objects in
    // later collections. With both gone, the last collection must free the marked asset and the
    // loaded one.
    GetUnloadUnusedAssetsCallbacks().Unregister(&LoadFromCallback);
    GetUnloadUnusedAssetsCallbacks().Unregister(&MarkFromCallback);
    UnloadUnusedAssetsImmediate(true);
    EXPECT_FALSE(IsLoaded(g_MarkedByCallback));
    EXPECT_FALSE(IsLoaded(g_LoadedByCallback));
}

// Atomic because the observer may be called on the worker while the test's thread reads the
// values.
std::atomic<uint32_t> g_DeletedSlots;
std::atomic<int> g_Batches;

void CountBatch(uint32_t usedSlots, uint32_t)
{
    g_DeletedSlots.fetch_add(usedSlots);
    g_Batches.fetch_add(1);
}

TEST_F(UnloadUnusedAssetsTest, UnusedObjectsAreDeletedInBatchesOnTheWorker)
{
    // Remembers whether the thread was already running, so that the test stops it only if it
    // started it.
    const bool startedHere = !IsBatchDeleteThreadRunning();
    ASSERT_TRUE(StartBatchDeleteThread());
    g_DeletedSlots = 0;
    g_Batches = 0;
    SetBatchDeleteObserver(&CountBatch);
    const int destroyedBefore = UnloadAsset::destroyed.load();
    for (int i = 0; i < 300; ++i)
        MakeAsset("Many");

    UnloadUnusedAssetsImmediate(true);
    // The counts are read right after this, so deletion must have finished. A thread started here
    // is stopped; one that was already running is left alive, and the test waits until 300 slots
    // have been reported.
    if (startedHere)
        StopBatchDeleteThread();
    else
        WaitFor([] { return g_DeletedSlots.load() >= 300; });
    // Taken off after the wait, because removing it earlier could lose batches still in progress.
    SetBatchDeleteObserver(nullptr);
    EXPECT_EQ(g_Batches.load(), 2) << "256 + 44";
    EXPECT_EQ(g_DeletedSlots.load(), 300u);
    EXPECT_EQ(UnloadAsset::destroyed.load() - destroyedBefore, 300);
}
}
