// The bridge's own rules: the script cache's classification, slots and
// table, start-up and the internal-call table, invocation and exceptions,
// wrappers and class tables, script assets and text assets, coroutine
// records released from finalisers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "tests/support/Scripting/TestScripts.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Static methods and a self-destroying script of this file's assembly.
int32_t Calls_Twice(ZarvikObject*, int32_t value, const ZarvikMethod*)
{
    // The doubled value shows which argument arrived: 21 must come back as 42, and 5 as 10.
    return value * 2;
}
void Calls_Fail(ZarvikObject*, const ZarvikMethod*)
{
    // The invocation test compares the logged line with this class name and text, so both must
    // change together.
    RaiseTestException("System", "InvalidOperationException", "failed on purpose");
}
void SelfDestroyer_ctor(TestEngineObject*, const ZarvikMethod*) {}
void Collider_OnCollisionEnter(TestEngineObject*, int32_t, const ZarvikMethod*) {}
void Collider_OnCollisionExit(TestEngineObject*, ZarvikObject*, const ZarvikMethod*) {}
// Runs while its own behaviour is being destroyed and asks for that same destruction again, which
// makes the destroy call re-enter itself.
void SelfDestroyer_OnDestroy(TestEngineObject* self, const ZarvikMethod*)
{
    // m_CachedPtr is the link from the managed object back to its native object.
    DestroyObjectImmediateChecked(static_cast<Object*>(self->m_CachedPtr), false);
}

struct BridgeClasses
{
    ZarvikClass *calls, *selfDestroyer, *collider;
};
// Registers the classes on the first call and returns the same pointers afterwards. Both script
// classes derive from the test engine's MonoBehaviour, which is what makes them acceptable as
// behaviours, while Calls is a plain class with static methods.
const BridgeClasses& Bridge()
{
    static const BridgeClasses classes = []
    {
        ZarvikImage* image = zarvik::register_image("BridgeTests.dll");
        BridgeClasses made{};
        made.calls = zarvik::ClassDef<ZarvikObject>(image, "Tests", "Calls")
                         .static_method<&Calls_Twice>("Twice")
                         .static_method<&Calls_Fail>("Fail")
                         .done();
        made.selfDestroyer =
            zarvik::ClassDef<TestEngineObject>(image, "", "SelfDestroyer", GetTestEngineClasses().monoBehaviour)
                .method<&SelfDestroyer_ctor>(".ctor")
                .method<&SelfDestroyer_OnDestroy>("OnDestroy")
                .done();
        made.collider = zarvik::ClassDef<TestEngineObject>(image, "", "Collider", GetTestEngineClasses().monoBehaviour)
                            .method<&SelfDestroyer_ctor>(".ctor")
                            .method<&Collider_OnCollisionEnter>("OnCollisionEnter")
                            .method<&Collider_OnCollisionExit>("OnCollisionExit")
                            .done();
        // The C++ type TestEngineObject stands behind several managed classes. Setting its class
        // pointer after both definitions makes sure that it ends up as the engine's base object
        // class, whatever the definitions leave there.
        TestEngineObject::zarvik_class = GetTestEngineClasses().object;
        return made;
    }();
    return classes;
}

class ScriptingBridgeTest : public ScriptingFixture
{
protected:
    // Both sets of classes are registered before scripting starts, because the start is given
    // their assemblies by name.
    static void SetUpTestSuite()
    {
        GetTestScriptClasses();
        Bridge();
        StartTestScripting({"Assembly-CSharp.dll", "BridgeTests.dll"});
    }
};

// An entry held for the test as a behaviour holds it.
MonoScriptCache* Hold(ZarvikClass* klass)
{
    // Retain is what makes the caller a holder, so each call of Hold needs one matching Release.
    // Without it the entry would stay in the table and upset the tests that count entries.
    MonoScriptCache* entry = MonoScriptCache::Acquire(klass, nullptr);
    MonoScriptCache::Retain(entry);
    return entry;
}

// Joins the exception's class name, without its namespace, and its text, as in "KovexException:
// engine says 5". The tests can then compare type and message in one step.
std::string Message(const zarvik::ManagedException& thrown)
{
    ZarvikException* exception = thrown.exception();
    return std::string(zarvik_class_get_name(exception->header.klass)) + ": " +
           ScriptingStringToUTF8(exception->message).c_str();
}

// Checks that a negative code refuses a class and has a text explaining why, while 0 and 1 accept
// a behaviour and a scriptable object and have no text.
TEST_F(ScriptingBridgeTest, ScriptTypesAndTheirRejectionTexts)
{
    const TestScriptClasses& scripts = GetTestScriptClasses();
    struct Case
    {
        ZarvikClass* klass;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, -7, "The referenced script on this Behaviour is missing!"},
        {scripts.abstractScript, -4,
         "The class named 'AbstractScript' is abstract. The script class can't be abstract!"},
        {scripts.genericScript, -6,
         "The class named 'GenericScript`1' is generic. Generic MonoBehaviours are not supported!"},
        {scripts.notAScript, -2, "The class named 'NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
        {scripts.tracer, 0, ""},
        {scripts.settings, 1, ""},
    };
    for (const Case& c : cases)
    {
        // A null class also gets an entry, with code -7, so callers can hold and release a missing
        // script like any other.
        MonoScriptCache* entry = Hold(c.klass);
        EXPECT_EQ(entry->scriptType, c.code) << c.text;
        EXPECT_EQ(entry->methods.empty(), c.code < 0) << "a refused class has no method table";
        const char* name = c.klass != nullptr ? zarvik_class_get_name(c.klass) : "";
        EXPECT_EQ(GetScriptTypeErrorText(entry->scriptType, name), c.text);
        MonoScriptCache::Release(entry);
    }
    // The codes the builder never produces, and the name of an unnamed class.
    EXPECT_EQ(GetScriptTypeErrorText(-1, "X"), "The class named 'X' is not yet initialized!");
    EXPECT_EQ(GetScriptTypeErrorText(-3, ""), "The class named 'Unknown' does not exist!");
    EXPECT_EQ(GetScriptTypeErrorText(-5, "I"),
              "The class named 'I' is an interface. The script can't be an interface!");
    // A code outside the known ones yields an empty text rather than a made-up one.
    EXPECT_EQ(GetScriptTypeErrorText(3, "X"), "");
}

TEST_F(ScriptingBridgeTest, EventSlotsKeepCoroutinesOnlyWhereAllowed)
{
    // The tracer's Start is a coroutine. It is stored under a slot of its own, so code that reads
    // only kStart finds nothing to call.
    MonoScriptCache* tracer = Hold(GetTestScriptClasses().tracer);
    EXPECT_EQ(tracer->GetMethod(kStart), nullptr) << "a coroutine Start is left out of the plain slot";
    ASSERT_NE(tracer->GetMethod(kCoroutineStart), nullptr);
    EXPECT_STREQ(scripting_method_get_name(tracer->GetMethod(kCoroutineStart)), "Start");
    EXPECT_NE(tracer->GetMethod(kUpdate), nullptr);
    EXPECT_EQ(tracer->GetMethod(kGUI), nullptr);
    MonoScriptCache::Release(tracer);

    // The capture has to exist before Hold, because the reports are logged while the entry is
    // being built.
    LogCapture capture;
    MonoScriptCache* bad = Hold(GetTestScriptClasses().badSignatures);
    EXPECT_EQ(capture.CountExactly("Script error (BadSignatures): Update() can not be a coroutine."), 1u);
    EXPECT_EQ(capture.CountExactly("Script error (BadSignatures): OnEnable() can not be a coroutine."), 1u);
    EXPECT_EQ(capture.CountExactly("Script error (BadSignatures): Awake() can not take parameters."), 1u);
    EXPECT_EQ(capture.Messages().size(), 3u) << "the coroutine Start is accepted silently";
    // Update and OnEnable are refused as coroutines and Awake for its parameters. Start is empty
    // here only because its method went to the coroutine slot.
    for (int slot : {kUpdate, kAwake, kEnable, kStart})
        EXPECT_EQ(bad->GetMethod(slot), nullptr) << slot;
    EXPECT_NE(bad->GetMethod(kCoroutineStart), nullptr);
    MonoScriptCache::Release(bad);
}

// A collision message's method must take the collision (or any object): one
// taking an int is left out with a report that names the collision type.
TEST_F(ScriptingBridgeTest, CollisionMessagesRefuseOtherParameterTypesByName)
{
    LogCapture capture;
    MonoScriptCache* collider = Hold(Bridge().collider);
    EXPECT_EQ(capture.CountExactly("Script error: OnCollisionEnter\nThis message parameter has to be of type: "
                                   "Collision\nThe message will be ignored."),
              1u);
    EXPECT_EQ(capture.Messages().size(), 1u) << "the System.Object parameter is accepted";
    // Message methods share one table with the event methods and follow them, so a message's slot
    // is the number of event slots plus its message ID.
    EXPECT_EQ(collider->GetMethod(kScriptEventSlotCount + kOnCollisionEnter.messageID), nullptr);
    EXPECT_NE(collider->GetMethod(kScriptEventSlotCount + kOnCollisionExit.messageID), nullptr);
    MonoScriptCache::Release(collider);
}

TEST_F(ScriptingBridgeTest, ClassKeysNameTheImageNamespaceAndNesting)
{
    EXPECT_EQ(GetScriptClassKey(nullptr), "ClassNotFound");
    // Tracer has no namespace, so nothing stands between the two colons. A nested class is written
    // after its outer class with a plus sign, as the next key shows.
    EXPECT_EQ(GetScriptClassKey(GetTestScriptClasses().tracer), "Assembly-CSharp.dll::Tracer");
    EXPECT_EQ(GetScriptClassKey(GetTestScriptClasses().inner), "Assembly-CSharp.dll:Game:Outer+Inner");
}

// Follows one cache entry through the life of two script assets: the first asset adds it, the
// second shares it, and it leaves the table only when both are destroyed.
TEST_F(ScriptingBridgeTest, ScriptsOfOneClassShareOneEntryUntilTheLastIsGone)
{
    ScriptingManager& manager = GetScriptingManager();
    // Entries of other classes may already be in the table, so the test compares with this
    // starting count and not with zero.
    const size_t before = manager.GetScriptCacheCount();
    ZarvikClass* settings = GetTestScriptClasses().settings; // no other test makes its scripts
    MonoScript* first = MonoScript::CreateForClass(settings);
    MonoScript* second = MonoScript::CreateForClass(settings);
    ASSERT_NE(first->GetScriptCache(), nullptr);
    EXPECT_EQ(first->GetScriptCache(), second->GetScriptCache());
    EXPECT_EQ(first->GetScriptFullClassName(), "Settings");
    EXPECT_EQ(first->GetScriptType(), kScriptTypeScriptableObjectDerived);
    EXPECT_STREQ(first->GetAssemblyName().c_str(), "Assembly-CSharp.dll");
    // The set is ordered by instance ID: the lower one is found.
    MonoScript* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    MonoScript* higher = lower == first ? second : first;
    EXPECT_EQ(FindMonoScriptForClass(manager.GetScripts(), settings), lower);
    EXPECT_EQ(FindMonoScriptByName(manager.GetScripts(), "Settings"), lower);
    EXPECT_EQ(manager.GetScriptCacheCount(), before + 1);
    // The destroyed script is still listed in the manager's set at this point. The next search
    // meets it, drops it and goes on to the higher ID.
    DestroySingleObject(lower);
    EXPECT_EQ(manager.GetScriptCacheCount(), before + 1);
    EXPECT_EQ(FindMonoScriptForClass(manager.GetScripts(), settings), higher)
        << "the gone script is dropped from the set on the way";
    DestroySingleObject(higher);
    EXPECT_EQ(manager.GetScriptCacheCount(), before);
}

// Entries are found by hash: two class keys of the same hash must not
// share an entry, and releasing an entry the table does not hold must not
// take the table's reference of the one it does hold.
TEST_F(ScriptingBridgeTest, CollidingHashesKeepTheirOwnEntries)
{
    ScriptingManager& manager = GetScriptingManager();
    // Makes an entry by hand with a forced hash, so that the key is the only thing that can tell
    // two entries apart.
    auto make = [](const char* key)
    {
        MonoScriptCache* entry = new MonoScriptCache();
        entry->key = key;
        entry->nameHash = 0x5eed;
        return entry;
    };
    MonoScriptCache* a = make("A.dll::Same");
    MonoScriptCache* b = make("B.dll::Other");
    // The first Retain of a new entry also puts it into the running manager's table, which is why
    // the lookups below can find it.
    MonoScriptCache::Retain(a);
    MonoScriptCache::Retain(b);
    EXPECT_EQ(manager.FindScriptCache(0x5eed, "A.dll::Same"), a);
    EXPECT_EQ(manager.FindScriptCache(0x5eed, "B.dll::Other"), b);
    // The hash matches two entries but the key matches neither, so the result must be null and not
    // the first entry with that hash.
    EXPECT_EQ(manager.FindScriptCache(0x5eed, "C.dll::Third"), nullptr);

    // Only the table's reference of a is left; a stray entry of the same
    // hash is released.
    a->refCount = 1;
    // This entry lives on the stack and was never retained, so the table does not hold it although
    // its hash leads to two entries that it does hold.
    MonoScriptCache stray;
    stray.key = "C.dll::Third";
    stray.nameHash = 0x5eed;
    manager.ReleaseScriptCache(&stray);
    EXPECT_EQ(manager.FindScriptCache(0x5eed, "A.dll::Same"), a);
    EXPECT_EQ(a->refCount.load(), 1);

    // Two references stand for the table and one holder. Releasing the holder's leaves 1, the
    // table's own, so the entry is removed and must not be used afterwards.
    a->refCount = 2;
    MonoScriptCache::Release(a); // the holder's: the table's goes with it
    EXPECT_EQ(manager.FindScriptCache(0x5eed, "A.dll::Same"), nullptr);
    MonoScriptCache::Release(b);
    EXPECT_EQ(manager.FindScriptCache(0x5eed, "B.dll::Other"), nullptr);
}

// Slot 5 holds the one manager all three names give.
TEST_F(ScriptingBridgeTest, TheManagerOfSlotFiveIsTheScriptingAndTheMonoManager)
{
    MonoManager* running = GetMonoManagerPtr();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(&GetMonoManager(), running);
    // The cast turns the MonoManager pointer into one to its ScriptingManager part, so that both
    // sides compare the same type and address.
    EXPECT_EQ(&GetScriptingManager(), static_cast<ScriptingManager*>(running));
    EXPECT_EQ(GetScriptingManagerPtr(), static_cast<ScriptingManager*>(running));
}

// Holders keep an entry after the table that held it is gone.
TEST_F(ScriptingBridgeTest, EntriesOutliveTheirTable)
{
    // Making another manager takes over the global slot, so the running one is remembered here and
    // put back before the test ends.
    MonoManager* running = GetMonoManagerPtr();
    MonoManager* table = MakeObject<MonoManager>();
    MonoScriptCache* entry = new MonoScriptCache();
    entry->key = "T.dll::Kept";
    entry->nameHash = 1;
    MonoScriptCache::Retain(entry); // a first holder; the table takes the entry
    MonoScriptCache::Retain(entry); // a second holder
    // The entry went into the new manager's table, not the running one's, because Retain uses
    // whichever manager holds the slot at that time.
    ASSERT_EQ(table->FindScriptCache(1, "T.dll::Kept"), entry);
    // The slot is given back before the new manager is destroyed, so it never points at a
    // destroyed object.
    SetGlobalManager(kMonoManager, running);
    DestroySingleObject(table);
    // Destroying the table gives up the table's own reference only. The two left belong to the two
    // holders.
    EXPECT_EQ(entry->refCount.load(), 2);
    MonoScriptCache::Release(entry);
    EXPECT_EQ(entry->refCount.load(), 1) << "the second holder still has it";
    MonoScriptCache::Release(entry); // the last: freed (the sanitizers watch)
}

// Walks the whole internal-call table to check that each name occurs once, can be resolved by the
// runtime and is counted under the expected namespace.
TEST_F(ScriptingBridgeTest, InternalCallTableRegistersEveryNameOnce)
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    std::set<std::string> names;
    std::map<std::string, int> byNamespace;
    for (size_t i = 0; i < count; ++i)
    {
        names.insert(table[i].name);
        const std::string name = table[i].name;
        // Cuts at the last dot before the double colon, which removes the class and the method.
        // "KovexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated"
        // becomes "KovexEngine.SocialPlatforms.GameCenter".
        const std::string space = name.substr(0, name.rfind('.', name.find("::")));
        byNamespace[space]++;
        EXPECT_NE(zarvik_resolve_icall(table[i].name), nullptr) << table[i].name;
    }
    // The set drops repeated names, so its size equals the table's only if no name is there twice.
    EXPECT_EQ(names.size(), count) << "no name twice";
    EXPECT_EQ(byNamespace["KovexEngine.iOS"], 33);
    EXPECT_EQ(byNamespace["KovexEngine.SocialPlatforms.GameCenter"], 22);
    EXPECT_EQ(byNamespace["KovexEngine.Experimental.Director"], 21);
    EXPECT_EQ(byNamespace["KovexEngine.Sprites"], 4);
    EXPECT_EQ(byNamespace["KovexEngine.SceneManagement"], 1);
    // An exact count: giving a body to another call changes it, and the number here has to follow.
    EXPECT_EQ(CountImplementedInternalCalls(), 146u)
        << "the object, component, game object, transform, behaviour, coroutine-release, scriptable-object, "
           "quaternion, matrix, curve, gradient, rect-offset, time, random, debug line and gizmo calls have bodies; "
           "the rest come later";

    // A body that is not there yet raises, naming the call.
    auto body = reinterpret_cast<void (*)()>(const_cast<void*>(
        zarvik_resolve_icall("KovexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated")));
    ASSERT_NE(body, nullptr);
    try
    {
        // The call is expected to leave by exception, so the line after it is reached only when
        // the body wrongly returns.
        body();
        ADD_FAILURE() << "returned";
    }
    catch (const zarvik::ManagedException& thrown)
    {
        EXPECT_EQ(
            Message(thrown),
            "NotSupportedException: KovexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated "
            "is not available in this player.");
    }
}

// An assembly's index is its position in the name list. The test checks that empty and failing
// names still take up their place, since otherwise the indices of the assemblies behind them would
// shift.
TEST_F(ScriptingBridgeTest, AssemblyImagesKeepTheirPlaces)
{
    MonoManager* running = GetMonoManagerPtr();
    ASSERT_NE(running, nullptr);
    // A second manager takes the slot while it loads.
    MonoManager* manager = MakeObject<MonoManager>();
    ASSERT_EQ(GetMonoManagerPtr(), manager);
    // Four names, of which the second is empty and the third cannot be opened. The last must still
    // get index 3.
    manager->GetAssemblyNames() = {EngineString("KovexEngine.dll"), EngineString(""), EngineString("Missing.dll"),
                                   EngineString("Assembly-CSharp.dll")};
    manager->LoadAssemblies();
    ASSERT_EQ(manager->GetAssemblyCount(), 4u);
    EXPECT_EQ(manager->GetAssemblyImage(0), GetTestEngineClasses().image);
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr) << "an empty name on the first load";
    EXPECT_EQ(manager->GetAssemblyImage(2), nullptr) << "a failed open";
    EXPECT_EQ(manager->GetAssemblyImage(3), GetTestScriptClasses().image);
    EXPECT_EQ(manager->GetAssemblyIndex(GetTestScriptClasses().image), 3);
    // The image is registered with the runtime, but this manager's list does not name it, so it
    // has no index here.
    EXPECT_EQ(manager->GetAssemblyIndex(Bridge().calls->image), -1);
    // With an empty assembly name the search goes through the loaded assemblies, so the class is
    // found without saying where it lives.
    EXPECT_EQ(FindScriptingClassInAssemblies("", "", "Tracer"), GetTestScriptClasses().tracer);
    EXPECT_EQ(FindScriptingClassInAssemblies("", "System", "Object"), zarvik::corlib().object) << "core library first";

    // A reload keeps the slot of an empty name as it was.
    manager->GetAssemblyNames()[1] = EngineString("");
    // The name that failed is replaced by one that opens. The reload fills slot 2 in place and
    // moves nothing else.
    manager->GetAssemblyNames()[2] = EngineString("BridgeTests.dll");
    manager->LoadAssemblies();
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr);
    EXPECT_EQ(manager->GetAssemblyImage(2), Bridge().calls->image);

    // The slot must hold the running manager again before the temporary one is destroyed, as the
    // tests that follow reach the manager through it.
    SetGlobalManager(kMonoManager, running);
    DestroySingleObject(manager);
    EXPECT_EQ(GetMonoManagerPtr(), running);
}

// The engine's classes are found by bare name in the engine namespace, then
// in its audio and director namespaces, in that order.
TEST_F(ScriptingBridgeTest, EngineClassesAreFoundInTheEngineAudioAndDirectorNamespaces)
{
    struct Probes
    {
        ZarvikClass* audio;
        ZarvikClass* director;
        ZarvikClass* audioBeforeDirector;
        ZarvikClass* engineBeforeAudio;
    };
    // Kept in a static so that the classes are defined once, even when the test runs repeatedly in
    // one process.
    static const Probes probes = []
    {
        ZarvikImage* image = GetTestEngineClasses().image;
        Probes made{};
        made.audio = DefineTestScriptClass(image, "KovexEngine.Audio", "ProbeAudioMixer");
        made.director = DefineTestScriptClass(image, "KovexEngine.Experimental.Director", "ProbeDirectorPlayable");
        // The same class name is defined in two namespaces and only the expected winner's pointer
        // is kept. Comparing pointers then shows which namespace was searched first.
        made.audioBeforeDirector = DefineTestScriptClass(image, "KovexEngine.Audio", "ProbeInBoth");
        DefineTestScriptClass(image, "KovexEngine.Experimental.Director", "ProbeInBoth");
        made.engineBeforeAudio = DefineTestScriptClass(image, "KovexEngine", "ProbeEverywhere");
        DefineTestScriptClass(image, "KovexEngine.Audio", "ProbeEverywhere");
        DefineTestScriptClass(image, "KovexEngine.Experimental.Director", "ProbeEverywhere");
        DefineTestScriptClass(image, "KovexEngine.Other", "ProbeElsewhere");
        return made;
    }();
    EXPECT_EQ(FindEngineScriptingClass("MonoBehaviour"), GetTestEngineClasses().monoBehaviour);
    EXPECT_EQ(FindEngineScriptingClass("ProbeAudioMixer"), probes.audio);
    EXPECT_EQ(FindEngineScriptingClass("ProbeDirectorPlayable"), probes.director);
    EXPECT_EQ(FindEngineScriptingClass("ProbeInBoth"), probes.audioBeforeDirector);
    EXPECT_EQ(FindEngineScriptingClass("ProbeEverywhere"), probes.engineBeforeAudio);
    // The class does exist in the image, but its namespace is not among the three that are
    // searched.
    EXPECT_EQ(FindEngineScriptingClass("ProbeElsewhere"), nullptr);
}

// Checks the lookup in both directions. From ID to class, an engine class without a managed class
// gets that of its nearest base; from class to ID, the table matches only the exact class.
TEST_F(ScriptingBridgeTest, ClassTablesMapEngineClassesBothWays)
{
    ScriptingManager& manager = GetScriptingManager();
    const TestEngineClasses& engine = GetTestEngineClasses();
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassTransform), engine.transform);
    // MeshRenderer and Renderer have no managed class here: Component's.
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassMeshRenderer), engine.component);
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassObject), engine.object);
    EXPECT_EQ(manager.ClassIDToScriptingClass(kClassTimeManager), nullptr) << "no managed class in its base chain";
    EXPECT_EQ(manager.ScriptingClassToClassID(engine.transform), kClassTransform);
    EXPECT_EQ(manager.ScriptingClassToClassID(zarvik::corlib().int32), 100000);
    EXPECT_EQ(manager.ScriptingClassToClassID(zarvik::corlib().boolean), 100001);
    // The tracer derives from MonoBehaviour but has no pair of its own, and this lookup does not
    // climb to the base class.
    EXPECT_EQ(manager.ScriptingClassToClassID(GetTestScriptClasses().tracer), -1);

    // Unlike the table lookup above, this one accepts script classes. A behaviour and a scriptable
    // object both give the MonoBehaviour ID, while a class unrelated to the engine gives -1.
    EXPECT_EQ(GetEngineClassIDForScriptingClass(GetTestScriptClasses().tracer), kClassMonoBehaviour);
    EXPECT_EQ(GetEngineClassIDForScriptingClass(GetTestScriptClasses().settings), kClassMonoBehaviour);
    EXPECT_EQ(GetEngineClassIDForScriptingClass(engine.transform), kClassTransform);
    EXPECT_EQ(GetEngineClassIDForScriptingClass(zarvik::corlib().string), -1);

    // The wrapper must be made even though the ID has no managed class of its own; its class then
    // shows which base was used.
    ScriptingObjectPtr wrapper = CreateScriptingWrapperForClassID(kClassMeshRenderer);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(scripting_object_get_class(wrapper), engine.component) << "the nearest base's class";
}

TEST_F(ScriptingBridgeTest, PairsRegisteredAfterTheRebuildAreFoundAndInstancesMadeWithoutConstructor)
{
    ScriptingManager& manager = GetScriptingManager();
    const TestEngineClasses& engine = GetTestEngineClasses();
    ScriptingClassPtr tracer = GetTestScriptClasses().tracer;
    ScriptingClassPtr settings = GetTestScriptClasses().settings;
    // The test needs a start in which the script class has no ID, otherwise the pair registered
    // next would be ignored in favour of the older one.
    ASSERT_EQ(manager.ScriptingClassToClassID(tracer), -1);
    manager.RegisterClassIDPair(100123, tracer);
    manager.RegisterClassIDPair(100124, settings);
    // Registering a null class must leave no entry behind. If it did, looking up null would give
    // 100125 instead of -1.
    manager.RegisterClassIDPair(100125, nullptr);
    // A class that has an ID already keeps the first one, as the rebuild
    // keeps the first of equal classes.
    manager.RegisterClassIDPair(100126, engine.transform);
    EXPECT_EQ(manager.ScriptingClassToClassID(tracer), 100123);
    EXPECT_EQ(manager.ScriptingClassToClassID(settings), 100124);
    EXPECT_EQ(manager.ScriptingClassToClassID(engine.transform), kClassTransform);
    EXPECT_EQ(manager.ScriptingClassToClassID(zarvik::corlib().int32), 100000);
    EXPECT_EQ(manager.ScriptingClassToClassID(nullptr), -1) << "a null class is never entered";

    // A null class gives a null instance instead of an exception.
    EXPECT_EQ(manager.CreateInstance(nullptr), nullptr);
    ScriptingObjectPtr made = manager.CreateInstance(tracer);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scripting_object_get_class(made), tracer);

    // The rebuild drops the pairs registered by hand, which also gives the tests that follow their
    // original table back.
    manager.RebuildClassIDToScriptingClass();
    EXPECT_EQ(manager.ScriptingClassToClassID(tracer), -1) << "the rebuild starts the list afresh";
}

namespace
{
// Shared by the fill callbacks below. Each test sets it to zero just before running the callbacks,
// so it counts that one run.
int g_FillRuns = 0;

// Each N gives a function of its own with its own address, and the address is what tells
// registered pairs apart. Registering N = 0 again is therefore a repeat, while N = 1 is a new
// entry.
template <int N>
void CountFillRun()
{
    g_FillRuns += 1;
}

// Distinct fills, one per index: the list keeps one entry per pair.
template <int... N>
void RegisterDistinctFills(std::integer_sequence<int, N...>)
{
    (RegisterCommonScriptingClassesCallbacks(&CountFillRun<N>, [] {}), ...);
}
} // namespace

TEST_F(ScriptingBridgeTest, FillCallbacksAreBoundedAt64)
{
    // Callbacks registered earlier would use up places, so the list is emptied first to make the
    // count below exact.
    ClearCommonScriptingClassesCallbacks();
    GetCoreScriptingClasses(); // registers its own refill first
    LogCapture capture;
    // With the core classes' own callback in the first place, these 63 bring the list to its limit
    // of 64 without any message.
    RegisterDistinctFills(std::make_integer_sequence<int, kMaxScriptingClassesCallbacks - 1>());
    EXPECT_EQ(capture.Messages().size(), 0u);
    // One callback too many. It adds 1000 so that a run of it could not be mistaken for the
    // others: the total would be 1063 instead of 63.
    RegisterCommonScriptingClassesCallbacks([] { g_FillRuns += 1000; }, [] {});
    // Both arrays are full: each refuses.
    EXPECT_EQ(capture.CountExactly("Callback registration failed. Increase kMaxCallback."), 2u);
    g_FillRuns = 0;
    RunCommonScriptingClassesFillCallbacks();
    // The core classes' refill also runs but does not touch the counter, so 63 and not 64 is
    // expected.
    EXPECT_EQ(g_FillRuns, kMaxScriptingClassesCallbacks - 1) << "the refused callback never runs";
    // Takes the counting callbacks out again and fills the manager's common classes once more, so
    // that later tests find them set.
    ClearCommonScriptingClassesCallbacks();
    FillCoreLibraryScriptingClasses(GetScriptingManager().GetCommonClasses());
}

TEST_F(ScriptingBridgeTest, APairRegisteredAtEveryEngineStartIsEnteredOnce)
{
    ClearCommonScriptingClassesCallbacks();
    GetCoreScriptingClasses();
    LogCapture capture;
    // Many more starts than the list holds: neither a second run of the
    // fill nor a refusal of the module registered after them.
    for (int start = 0; start < 2 * kMaxScriptingClassesCallbacks; ++start)
        RegisterCommonScriptingClassesCallbacks(&CountFillRun<0>, nullptr);
    // The 128 repeats before this took up a single place, so there is still room for a new pair
    // and nothing is logged.
    RegisterCommonScriptingClassesCallbacks(&CountFillRun<1>, nullptr);
    EXPECT_EQ(capture.Messages().size(), 0u);
    g_FillRuns = 0;
    RunCommonScriptingClassesFillCallbacks();
    // One run for the pair registered 128 times and one for the pair registered after it.
    EXPECT_EQ(g_FillRuns, 2);
    ClearCommonScriptingClassesCallbacks();
    FillCoreLibraryScriptingClasses(GetScriptingManager().GetCommonClasses());
}

// Takes an invocation through its checks: too many arguments, a corrected count, a script that
// throws with and without logging, and a method that does not exist.
TEST_F(ScriptingBridgeTest, InvocationChecksArgumentsAndCatchesExceptions)
{
    ScriptingInvocation twice(Bridge().calls, "Twice");
    // Three arguments are added for a method that takes one. Only the first fits, so the check
    // fails and InvokeChecked returns null without a result.
    twice.arguments.AddInt(21);
    twice.arguments.AddInt(1);
    twice.arguments.AddFloat(2.5f);
    EXPECT_EQ(twice.arguments.GetCount(), 3);
    EXPECT_EQ(twice.arguments.kinds[2], kScriptingArgumentFloat);
    EXPECT_EQ(twice.arguments.pointers[0], &twice.arguments.values[0]) << "values are passed by address";
    EXPECT_FALSE(twice.CheckArguments());
    EXPECT_EQ(twice.InvokeChecked(), nullptr);
    // Cuts the list down to the method's parameter count. The 21 stays as the only argument, and
    // Twice returns 42.
    twice.AdjustArgumentCount();
    EXPECT_TRUE(twice.CheckArguments());
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(twice.InvokeInt(&exception), 42);

    ScriptingInvocation fail("BridgeTests.dll", "Tests", "Calls", "Fail");
    // This number only travels with the call. It comes back as the last part of the log entry,
    // which ties the message to an object.
    fail.objectInstanceIDContextForException = 77;
    fail.logException = false;
    // The exception does not leave Invoke as a C++ throw. The call returns null and hands the
    // exception out through the parameter and through lastException.
    EXPECT_EQ(fail.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(fail.lastException, exception);
    EXPECT_TRUE(Entries().empty()) << "the log flag off logs nothing";
    fail.logException = true;
    // When the script throws there is no value to convert, so the typed call gives false and the
    // exception must be checked to tell that from a real false.
    EXPECT_FALSE(fail.InvokeBool(&exception));
    EXPECT_EQ(Entries(), (std::vector<LoggedEntry>{
                             {"InvalidOperationException: failed on purpose", kLogManagedExceptionMode, 77}}));

    // A name that is not found leaves the method null, and invoking it quietly returns null. The
    // checked lookups further down log a message as well.
    ScriptingInvocation missing("BridgeTests.dll", "Tests", "Calls", "Absent");
    EXPECT_EQ(missing.method.method, nullptr);
    EXPECT_EQ(missing.Invoke(), nullptr);
    LogCapture capture;
    EXPECT_EQ(GetScriptingMethodChecked("BridgeTests.dll", "Tests", "Calls", "Absent"), nullptr);
    EXPECT_EQ(GetScriptingClassChecked("BridgeTests.dll", "Tests", "Gone"), nullptr);
    EXPECT_EQ(capture.CountExactly("Unable to find method Absent in [BridgeTests.dll]Tests.Calls"), 1u);
    EXPECT_EQ(capture.CountExactly("Unable to find type [BridgeTests.dll]Tests.Gone"), 1u);
}

// Each kind of throw is repeated many times and the runtime's handle count compared before and
// after, because a handle kept per exception would keep that exception alive for good.
TEST_F(ScriptingBridgeTest, ThrowsThroughTheBridgeLeaveTheHandleCountWhereItStarted)
{
    LogCapture capture;
    ScriptingInvocation fail("BridgeTests.dll", "Tests", "Calls", "Fail");
    ScriptingInvocation failQuietly("BridgeTests.dll", "Tests", "Calls", "Fail");
    failQuietly.logException = false;
    struct Way
    {
        const char* name;
        std::function<void()> throwOnce;
    };
    // The lambdas refer to the two invocations above, so each repeat uses the same object and
    // replaces its last exception.
    const Way ways[] = {
        {"a script call that throws, logged", [&] { fail.Invoke(); }},
        {"a script call that throws, not logged", [&] { failQuietly.Invoke(); }},
        {"a raise caught in native code",
         []
         {
             try
             {
                 RaiseArgumentException("thrown %d", 1);
             }
             catch (const zarvik::ManagedException&)
             {
             }
         }},
    };
    for (const Way& way : ways)
    {
        // The first throw may make what stays for good (a class's type
        // object, interned texts); none after it may keep anything.
        way.throwOnce();
        // Taken after the first throw, so that things made once do not count as a leak.
        const size_t start = zarvik_gchandle_count();
        for (int i = 0; i < 10000; ++i)
            way.throwOnce();
        // One handle left behind per throw would show up here as 10000 too many.
        EXPECT_EQ(zarvik_gchandle_count(), start) << way.name;
        // The logging case captures a message per throw; dropping them keeps the list from growing
        // into the next case.
        capture.Clear();
    }
}

TEST_F(ScriptingBridgeTest, ArgumentListCopiesPointAtTheirOwnValuesAndAnEleventhIsRefused)
{
    ScriptingInvocation twice(Bridge().calls, "Twice");
    twice.arguments.AddInt(21);
    // The list stores pointers to its own values. If the copy took those pointers over unchanged,
    // it would read the original's storage, see the 5 written below and return 10 instead of 42.
    ScriptingInvocation copy(twice);
    twice.arguments.Clear();
    twice.arguments.AddInt(5);
    EXPECT_EQ(copy.arguments.pointers[0], &copy.arguments.values[0]);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(copy.InvokeInt(&exception), 42) << "the copy keeps its own argument";
    // Assignment has to redirect the pointers just as the copy constructor does. The copy now
    // holds 5 and returns 10.
    copy = twice;
    EXPECT_EQ(copy.InvokeInt(&exception), 10);

    LogCapture capture;
    ScriptingArgumentList list;
    // Fills the list with 0 to 9. The three additions after the loop, each of a different kind,
    // are dropped with one message each.
    for (int i = 0; i < kScriptingMaxArguments; ++i)
        list.AddInt(i);
    list.AddInt(10);
    list.AddString("eleventh");
    list.AddObject(nullptr);
    EXPECT_EQ(list.GetCount(), kScriptingMaxArguments);
    // The last place still holds 9, so a refused argument does not overwrite an accepted one.
    EXPECT_EQ(list.values[kScriptingMaxArguments - 1], uint64_t(kScriptingMaxArguments - 1));
    EXPECT_EQ(capture.CountExactly("A script call takes at most 10 arguments; the extra argument is dropped"), 3u);
}

TEST_F(ScriptingBridgeTest, RaisersCutLongMessagesAndExtraTextLeadsTheLoggedOne)
{
    // Longer than the raiser can format. Of the 6000 characters, the first 5119 are expected to
    // arrive.
    const std::string longText(6000, 'x');
    try
    {
        RaiseArgumentException("%s", longText.c_str());
    }
    catch (const zarvik::ManagedException& thrown)
    {
        EXPECT_EQ(Message(thrown), "ArgumentException: " + longText.substr(0, 5119));
    }
    try
    {
        // Checking a null pointer raises the managed null-reference exception, so a script can
        // catch it, and the pointer is not read.
        CheckedPointer<int>(nullptr);
    }
    catch (const zarvik::ManagedException& thrown)
    {
        EXPECT_EQ(Message(thrown), "NullReferenceException: (null)");
    }
    try
    {
        RaiseKovexException("engine says %d", 5);
    }
    catch (const zarvik::ManagedException& thrown)
    {
        EXPECT_EQ(Message(thrown), "KovexException: engine says 5") << "from the engine assembly, image 0";
        // The given text is put in front of the class name and message, and the 9 is the instance
        // ID recorded with the entry.
        LogManagedException(thrown.exception(), 9, "While testing: ");
    }
    EXPECT_EQ(Entries(), (std::vector<LoggedEntry>{
                             {"While testing: KovexException: engine says 5", kLogManagedExceptionMode, 9}}));
}

// The log's hook gives a message logged while script code runs the managed
// stack trace, with the logging file and line unless the mode says not to;
// with no script on the stack, or off the main thread, it adds nothing.
TEST_F(ScriptingBridgeTest, LogMessagesCarryTheScriptStackOnlyOnTheMainThread)
{
    struct Case
    {
        const char* managedStack;
        int mode;
        const char* expected;
    };
    // The location line is added only when a script stack exists and the mode allows it. A mode
    // without stack trace, or an empty script stack, leaves the incoming trace as it was.
    const Case cases[] = {
        {"Spinner:Update()", kLogError, "Spinner:Update()\n[Engine.cpp line 42]"},
        {"Spinner:Update()", kLogError | int(kLogModeNoSourceLocation), "Spinner:Update()"},
        {"Spinner:Update()", kLogError | int(kLogModeNoStackTrace), "kept"},
        {"", kLogError, "kept"},
    };
    for (const Case& c : cases)
    {
        // Sets the trace that the test runtime reports as the running script's, so no script has
        // to be on the stack.
        SetTestManagedStackTrace(c.managedStack);
        // The outputs start as "kept" so that an untouched string can be told from one that was
        // cleared or rewritten.
        std::string stackTrace = "kept", stripped = "kept", file = "Engine.cpp";
        int line = 42;
        ExtractStackTraceForLogMessage("message", stackTrace, stripped, 0, file, line, c.mode, 0);
        EXPECT_EQ(stackTrace, c.expected) << c.managedStack << " mode " << c.mode;
        // File and line are passed as variables, so the test makes sure that the hook reads them
        // without changing them.
        EXPECT_EQ(file, "Engine.cpp");
        EXPECT_EQ(line, 42);
    }

    // A deep script stack is longer than a raiser's message buffer: the
    // location is added after all of it, nothing is cut.
    std::string deepStack;
    // Each line carries the current length, which makes the lines differ, so a missing or repeated
    // part would show in the comparison. The result passes 12000 characters, well above the 5119 a
    // raiser keeps.
    while (deepStack.size() < 12000)
        deepStack += "Game.Deep:Call" + std::to_string(deepStack.size()) + "()\n";
    SetTestManagedStackTrace(deepStack.c_str());
    {
        std::string stackTrace = "kept", stripped = "kept", file = "Engine.cpp";
        int line = 42;
        ExtractStackTraceForLogMessage("message", stackTrace, stripped, 0, file, line, kLogError, 0);
        // The deep stack ends with a line break already and the location brings its own, so an
        // empty line stands between them. Both output strings get the same text.
        EXPECT_EQ(stripped, deepStack + "\n[Engine.cpp line 42]");
        EXPECT_EQ(stackTrace, deepStack + "\n[Engine.cpp line 42]");
    }

    // The same script stack is set again, so the thread is the only thing that can make the
    // worker's result differ.
    SetTestManagedStackTrace("Spinner:Update()");
    std::string workerTrace = "kept";
    std::thread(
        [&]
        {
            // Attaches the worker to the script domain. The trace is thus left alone because of
            // the thread it runs on, not because the thread is unknown to the runtime.
            ScriptingThreadScope scope(zarvik_domain_get());
            std::string stripped = "kept", file = "Worker.cpp";
            int line = 7;
            ExtractStackTraceForLogMessage("message", workerTrace, stripped, 0, file, line, kLogError, 0);
        })
        .join();
    // Clears the test trace, which later messages on the main thread would otherwise carry. The
    // worker has been joined by now, so its string can be read.
    SetTestManagedStackTrace("");
    EXPECT_EQ(workerTrace, "kept") << "a worker thread keeps the trace it came with";
}

TEST_F(ScriptingBridgeTest, TagNamesFromScriptsAreChecked)
{
    TagManager* tags = GetTagManager();
    TagManager* made = nullptr;
    // A tag manager may already be there. One is made only if not, and "made" remembers that, so
    // the end of the test removes nothing it did not create.
    if (tags == nullptr)
    {
        tags = made = MakeObject<TagManager>();
        made->Reset();
        SetGlobalManager(kTagManager, made);
    }
    EXPECT_EQ(StringToTagChecked(zarvik_string_new("Untagged")), tags->StringToTag("Untagged"));
    struct Case
    {
        ZarvikString* name;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "NullReferenceException: Tag: tag name is null."},
        {zarvik_string_new("Nope"), "KovexException: Tag: Nope is not defined."},
    };
    for (const Case& c : cases)
    {
        // Both names must end in an exception. The line after the call is reached only if an
        // invalid name was accepted.
        try
        {
            StringToTagChecked(c.name);
            ADD_FAILURE() << "returned for " << c.message;
        }
        catch (const zarvik::ManagedException& thrown)
        {
            EXPECT_EQ(Message(thrown), c.message);
        }
    }
    if (made != nullptr)
    {
        // The slot is emptied before the manager is destroyed, so nobody can reach a destroyed tag
        // manager through it.
        SetGlobalManager(kTagManager, nullptr);
        DestroySingleObject(made);
    }
}

// Two threads ask for the wrapper of one object that has none yet. Both must get the same managed
// object, or scripts would see two identities for one game object.
TEST_F(ScriptingBridgeTest, TwoThreadsGetTheSameWrapper)
{
    Kovex::GameObject* gameObject = MakeGameObject("Shared");
    // Each thread writes only its own element, so no lock is needed, and the elements are read
    // after both threads are joined.
    ScriptingObjectPtr seen[2] = {};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread(
            [&, i]
            {
                // The thread has to be attached to the domain before it makes managed calls. If it
                // cannot call, its element stays null and the checks below fail.
                ScriptingThreadScope scope(scripting_domain_get());
                if (scope.CanCall())
                    seen[i] = GetOrCreateScriptingWrapper(gameObject);
            });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    // A later request from the main thread must find the same wrapper, so the one the threads
    // agreed on was also stored.
    EXPECT_EQ(GetOrCreateScriptingWrapper(gameObject), seen[0]);
    DestroyObjectImmediateChecked(gameObject, false);
}

TEST_F(ScriptingBridgeTest, HandleHolderKeepsItsManagedObject)
{
    // A handle of 0 means that no managed object has been made yet. The first call creates one and
    // stores its handle here.
    ScriptingHandleHolder holder{0};
    ScriptingObjectPtr first = GetOrCreateManagedObjectWithHandle(&holder, GetTestEngineClasses().gameObject);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetOrCreateManagedObjectWithHandle(&holder, GetTestEngineClasses().gameObject), first);
    void* stored = nullptr;
    // The managed object keeps the native pointer right behind its object header, and the raw copy
    // reads it from there. This breaks if a field is placed before it.
    std::memcpy(&stored, reinterpret_cast<char*>(first) + sizeof(ZarvikObject), sizeof(stored));
    EXPECT_EQ(stored, &holder);
    // Freeing the handle does not reset the number, so it is set to 0 by hand. The next call then
    // makes a new object instead of looking up a freed handle.
    scripting_gchandle_free(static_cast<ScriptingGCHandle>(holder.handle));
    holder.handle = 0;
    EXPECT_NE(GetOrCreateManagedObjectWithHandle(&holder, GetTestEngineClasses().gameObject), first);
    // The holder does not free its handle by itself, so the second one is released here too.
    scripting_gchandle_free(static_cast<ScriptingGCHandle>(holder.handle));
    EXPECT_EQ(GetOrCreateManagedObjectWithHandle(nullptr, GetTestEngineClasses().gameObject), nullptr);
}

TEST_F(ScriptingBridgeTest, DestroyingABehaviourFromItsOwnOnDestroyIsRefusedOnce)
{
    Kovex::GameObject* gameObject = MakeGameObject("Recursive");
    MonoBehaviour* behaviour = AddScript(*gameObject, Bridge().selfDestroyer);
    ASSERT_NE(behaviour, nullptr);
    LogCapture capture;
    // This call runs OnDestroy, which asks to destroy the same behaviour again. The inner request
    // is refused with one message, and the outer one then carries on and removes the component.
    DestroyObjectImmediateChecked(behaviour, false);
    EXPECT_EQ(capture.CountExactly("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                                   "OnDisable or OnDestroy."),
              1u);
    EXPECT_EQ(gameObject->QueryComponentExactClassID(kClassMonoBehaviour), nullptr) << "the first destroy finished";
    DestroyObjectImmediateChecked(gameObject, false);
}

TEST_F(ScriptingBridgeTest, TextAssetKeepsEveryByte)
{
    TextAsset* text = MakeObject<TextAsset>();
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first letter.
    const EngineString contents("a\0b\0c", 5);
    EXPECT_TRUE(text->SetScript(contents, false));
    text->SetPathName("Assets/blob.bytes");
    EXPECT_STREQ(text->GetScriptClassName().c_str(), "");
    TextAsset* copy = MakeObject<TextAsset>();
    // Writes the asset to serialized data and reads that into a second object, so the checks below
    // see only what was really stored.
    ReadObject(*copy, WriteObject(*text));
    // Size and raw bytes are compared, since a C string comparison would stop at the first zero
    // and miss a loss behind it.
    EXPECT_EQ(copy->GetScript().size(), 5u);
    EXPECT_EQ(std::memcmp(copy->GetScript().data(), "a\0b\0c", 5), 0);
    EXPECT_STREQ(copy->GetPathName().c_str(), "Assets/blob.bytes");
    DestroySingleObject(text);
    DestroySingleObject(copy);
}

TEST_F(ScriptingBridgeTest, ScriptAssetRoundTripResolvesItsClass)
{
    MonoScript* script = MonoScript::CreateForClass(GetTestScriptClasses().tracer);
    // A value other than the default, so that a field left out of the data would be noticed.
    script->SetExecutionOrder(-3);
    MonoScript* copy = MakeObject<MonoScript>();
    ReadObject(*copy, WriteObject(*script));
    // The class, the cache entry and the script type are checked after this step, which belongs to
    // loading and must follow the read.
    copy->AwakeAfterLoad(0);
    EXPECT_EQ(copy->GetExecutionOrder(), -3);
    EXPECT_EQ(copy->GetScriptClass(), GetTestScriptClasses().tracer);
    // The loaded script resolves to the same class and so shares the existing entry instead of
    // building a second one.
    EXPECT_EQ(copy->GetScriptCache(), script->GetScriptCache());
    EXPECT_EQ(copy->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    EXPECT_STREQ(copy->GetScriptClassName().c_str(), "Tracer");
    DestroySingleObject(script);
    DestroySingleObject(copy);
}

// A script asset of the first layouts named its assembly by an identifier;
// the engine's own identifier stands for the engine assembly and namespace,
// any other for the project's assembly of that name.
struct VersionOneScript
{
    EngineString m_Name = EngineString("Mover");
    int32_t m_ExecutionOrder = 0;
    EngineString m_ClassName = EngineString("Mover");
    EngineString m_AssemblyIdentifier;

    // Gives the stored data the type name of the real script asset, so that it is read as one.
    static const char* GetTypeString() { return "MonoScript"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as the first layout, which is what leads the reader to take the assembly
        // from the identifier.
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_ExecutionOrder);
        TRANSFER(m_ClassName);
        TRANSFER(m_AssemblyIdentifier);
    }
};

TEST_F(ScriptingBridgeTest, FirstLayoutScriptAssetsNameTheirAssemblyByIdentifier)
{
    // The engine's identifier sets both assembly and namespace. Any other is built into the
    // project's assembly name, spaces included, so "CSharp" becomes "Assembly - CSharp.dll" with
    // an empty namespace.
    const struct
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {{"Kovex Engine Special", "KovexEngine.dll", "KovexEngine"}, {"CSharp", "Assembly - CSharp.dll", ""}};
    for (const auto& c : cases)
    {
        VersionOneScript stored;
        stored.m_AssemblyIdentifier = EngineString(c.identifier);
        MonoScript* script = MakeObject<MonoScript>();
        // Stores the old layout and loads it into a current script asset, so the conversion runs
        // as it would for old data.
        LoadStoredForm(*script, stored);
        EXPECT_STREQ(script->GetAssemblyName().c_str(), c.assembly) << c.identifier;
        EXPECT_STREQ(script->GetNameSpace().c_str(), c.nameSpace) << c.identifier;
        EXPECT_STREQ(script->GetScriptClassName().c_str(), "Mover");
        DestroySingleObject(script);
    }
}

// The managed Coroutine object's finaliser releases the native record: on
// the finaliser thread the release waits for the main thread.
struct FinalizedCoroutine : ZarvikObject
{
    void* m_Ptr;
};
// Called by the collector on its finaliser thread, where the native record must not be freed
// directly.
void FinalizedCoroutine_Finalize(FinalizedCoroutine* self, const ZarvikMethod*)
{
    Coroutine::ReleaseFromManaged(static_cast<Coroutine*>(self->m_Ptr));
}

TEST_F(ScriptingBridgeTest, CoroutineReleasedByAFinaliserIsFreedOnTheMainThread)
{
    // Defined once and kept. Overriding the virtual method Finalize is what makes the collector
    // run the release for dead objects of this class.
    static ZarvikClass* const finalized =
        zarvik::ClassDef<FinalizedCoroutine>(zarvik::register_image("BridgeFinalizers.dll"), "", "FinalizedCoroutine")
            .field("m_Ptr", &FinalizedCoroutine::m_Ptr)
            .virtual_method<&FinalizedCoroutine_Finalize>("Finalize")
            .done();
    Kovex::GameObject* gameObject = MakeGameObject("Owner");
    MonoBehaviour* behaviour = AddScript(*gameObject, GetTestScriptClasses().tracer);
    // Runs one frame so that the script's Start begins. As a coroutine it leaves one active record
    // on the behaviour.
    Frame(0.0);
    ASSERT_EQ(behaviour->GetActiveCoroutineCount(), 1);
    Coroutine* record = behaviour->GetActiveCoroutines().head.next;
    // Gives the record a managed side. From here on, stopping the coroutine only marks the record
    // as done, and it is freed when the managed side lets go.
    ASSERT_NE(Coroutine::CreateManagedWrapper(record), nullptr);
    // Taken before the stop, so it includes the record under test. The count has to stay the same
    // until the main thread's callbacks run.
    const int live = Coroutine::GetLiveCount();
    behaviour->StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveCount(), live) << "kept for the managed object";
    EXPECT_TRUE(record->done);

    // The managed object is made on a thread that then ends, so no running stack refers to it and
    // the collection below can find it dead.
    std::thread(
        [&]
        {
            ScriptingThreadScope scope(scripting_domain_get());
            auto* managed = reinterpret_cast<FinalizedCoroutine*>(zarvik_object_new(finalized));
            managed->m_Ptr = record;
        })
        .join();
    zarvik_gc_collect();
    // Finalisers run on their own thread after the collection. Without this wait the count could
    // be read before the release was even requested.
    ASSERT_TRUE(zarvik_gc_wait_for_pending_finalizers(10000));
    EXPECT_EQ(Coroutine::GetLiveCount(), live) << "not freed on the finaliser thread";
    // The finaliser only queued the release. Running the queue here on the main thread frees the
    // record, and the count drops by exactly one.
    GetBackgroundJobQueue()->RunMainThreadCallbacks();
    EXPECT_EQ(Coroutine::GetLiveCount(), live - 1);
    DestroyObjectImmediateChecked(gameObject, false);
}
}
