/*
 * Builds a small assembly of script classes out of native functions, starts the managed runtime if
 * it is not yet running, and gives each test a clock, a time manager and a delayed-call manager of
 * its own. The script methods report to one shared trace, while two log hooks fill parallel lists
 * that are joined by index when a test asks for the entries. The engine assembly has to be
 * registered before the test classes, because these take MonoBehaviour's class as their parent.
 * Teardown unhooks the log and clears the global managers before it frees what they point to.
 */
#include "tests/scripts/engine/EngineScriptsFixture.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Managed/SceneObjectBindings.h"
#include "Runtime/Networking/WebRequest/Managed/WWWBindings.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace
{
// Exists only between SetUp and TearDown; an entry logged while it is null is dropped.
std::vector<ApiLogEntry>* g_ApiEntries = nullptr;

// Item i belongs to item i of g_ApiEntries, so both lists are created and deleted together.
std::vector<std::string>* g_ApiTraces = nullptr;

// The observer receives no stack trace, so that field stays empty here and Entries fills it in
// from the other list.
void ObserveApiEntry(const char* message, int mode, int instanceID)
{
    if (g_ApiEntries != nullptr)
        g_ApiEntries->push_back({message, "", mode, instanceID});
}

// The listener sees each entry's stack trace, in the same order.
void ListenApiEntry(const char*, const char* stackTrace, int, bool)
{
    // A null trace is stored as an empty string, not skipped, because one missing item would shift
    // each later trace onto the wrong entry.
    if (g_ApiTraces != nullptr)
        g_ApiTraces->push_back(stackTrace != nullptr ? stackTrace : "");
}

}

namespace KovexEngine
{
namespace
{
std::string ObjectName(MonoBehaviour* self)
{
    return FromText(Object_get_name(self, nullptr));
}

// Receiver: messages with and without an argument.
void Receiver_ctor(MonoBehaviour*, const ZarvikMethod*) {}
// The parameter is declared as a plain object but read as a string, so a test must send a string
// or null. Null is traced as "OnHit(null)".
void Receiver_OnHit(MonoBehaviour* self, ZarvikObject* argument, const ZarvikMethod*)
{
    const std::string text = argument != nullptr ? FromText(reinterpret_cast<ZarvikString*>(argument)) : "null";
    ApiTrace().push_back(ObjectName(self) + ".OnHit(" + text + ")");
}
void Receiver_Ping(MonoBehaviour* self, const ZarvikMethod*)
{
    ApiTrace().push_back(ObjectName(self) + ".Ping");
}
// Destroys its own game object when pinged: the message stops there.
void Receiver_Vanish(MonoBehaviour* self, const ZarvikMethod*)
{
    // The trace is written first because it needs the object's name, which has to be read while
    // the object still exists.
    ApiTrace().push_back(ObjectName(self) + ".Vanish");
    Object_DestroyImmediateNoAssets(nullptr, Component_get_gameObject(self, nullptr), nullptr);
}

// UpdateThrower: Update calls ThrowDeep, which raises.
const ZarvikMethod* g_ThrowDeep = nullptr;
void UpdateThrower_ThrowDeep(MonoBehaviour*, const ZarvikMethod*)
{
    // Update calls this as an ordinary native function and not through the runtime, so the frame
    // for ThrowDeep is pushed by hand. g_ThrowDeep is set while the class is being built.
    zarvik::StackFrameScope frame(g_ThrowDeep);
    ZARVIK_SOURCE_LINE();
    ZarvikRaiseException(NewKovexException("update failed"));
}
void UpdateThrower_Update(MonoBehaviour* self, const ZarvikMethod*)
{
    ApiTrace().push_back("UpdateThrower.Update");
    ZARVIK_SOURCE_LINE();
    UpdateThrower_ThrowDeep(self, nullptr);
}

void AwakeThrower_Awake(MonoBehaviour*, const ZarvikMethod*)
{
    ApiTrace().push_back("AwakeThrower.Awake");
    ZarvikRaiseException(
        zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "InvalidOperationException", "awake failed"));
}
// Neither this method nor Update raises; their entries would show that the engine went on calling
// the script after Awake failed.
void AwakeThrower_OnEnable(MonoBehaviour*, const ZarvikMethod*)
{
    ApiTrace().push_back("AwakeThrower.OnEnable");
}
void AwakeThrower_Update(MonoBehaviour*, const ZarvikMethod*)
{
    ApiTrace().push_back("AwakeThrower.Update");
}
// The body is empty because the method only has to exist and carry its attribute.
void GUITarget_OnGUI(MonoBehaviour*, const ZarvikMethod*) {}

// The test assembly's script classes have no fields of their own; each
// class struct has its own class static, so registering them leaves
// MonoBehaviour's alone.
struct TestScript : MonoBehaviour
{
    // Many classes are registered through this one struct, so the static does not identify a
    // particular script. Use the handles in ApiTestScripts for that.
    static inline ZarvikClass* zarvik_class;
};

// Carries instance data, so it needs a struct of its own: the registered fields are bound to these
// members.
struct StoredScript : MonoBehaviour
{
    float speed;
    ZarvikString* label;
    int32_t count;
    static inline ZarvikClass* zarvik_class;
};

// Routine: an enumerator that yields null once, then ends.
struct RoutineObject : ZarvikObject
{
    // Routine registers no constructor, so a new object relies on the runtime's zeroed memory to
    // start at 0.
    int32_t state;
    static inline ZarvikClass* zarvik_class;
};
bool Routine_MoveNext(RoutineObject* self, const ZarvikMethod*)
{
    // The first call sees 0, returns true and leaves 1; the second sees 1, returns false and
    // leaves 2. Further calls stay false until Reset puts the state back to 0.
    return self->state++ == 0;
}
ZarvikObject* Routine_get_Current(RoutineObject*, const ZarvikMethod*)
{
    // Null is the yielded value itself, not a sign that the sequence has ended; only MoveNext
    // tells the end.
    return nullptr;
}
void Routine_Reset(RoutineObject* self, const ZarvikMethod*)
{
    self->state = 0;
}

// Takes its layout from ManagedList and adds only a class static, so that the list can be
// registered as a class of its own.
struct ListScript : ManagedList
{
    static inline ZarvikClass* zarvik_class;
};

// Makes a script class with nothing but a constructor, so whatever else it shows, such as an
// attribute or a message method, is inherited. A null parent means MonoBehaviour.
ZarvikClass* ScriptClass(ZarvikImage* image, const char* name, ZarvikClass* parent = nullptr)
{
    return zarvik::ClassDef<TestScript>(image, "", name, parent != nullptr ? parent : MonoBehaviour::zarvik_class)
        .method<&Receiver_ctor>(".ctor")
        .done();
}

// Registers the classes parents first, since a child needs its parent's finished class pointer.
// MonoBehaviour::zarvik_class must already be set when this runs. The returned struct is kept for
// the life of the process.
ApiTestScripts* BuildScripts()
{
    auto* made = new ApiTestScripts{};
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    ZarvikClass* mono = MonoBehaviour::zarvik_class;
    made->receiver = zarvik::ClassDef<TestScript>(image, "", "Receiver", mono)
                         .method<&Receiver_ctor>(".ctor")
                         .method<&Receiver_OnHit>("OnHit")
                         .method<&Receiver_Ping>("Ping")
                         .method<&Receiver_Vanish>("Vanish")
                         .done();
    made->derivedReceiver = ScriptClass(image, "DerivedReceiver", made->receiver);
    zarvik::ClassDef<TestScript> thrower(image, "", "UpdateThrower", mono);
    thrower.method<&Receiver_ctor>(".ctor").method<&UpdateThrower_ThrowDeep>("ThrowDeep");
    // last_method gives the method added most recently, so it is read here, before Update is added
    // to the same class.
    g_ThrowDeep = thrower.last_method();
    made->updateThrower = thrower.method<&UpdateThrower_Update>("Update").done();
    made->awakeThrower = zarvik::ClassDef<TestScript>(image, "", "AwakeThrower", mono)
                             .method<&Receiver_ctor>(".ctor")
                             .method<&AwakeThrower_Awake>("Awake")
                             .method<&AwakeThrower_OnEnable>("OnEnable")
                             .method<&AwakeThrower_Update>("Update")
                             .done();
    const AttributeClasses& attributes = GetAttributeClasses();
    made->required = zarvik::ClassDef<TestScript>(image, "", "Required", mono)
                         .attribute(attributes.requireComponent, RequireComponentInit(made->receiver))
                         .method<&Receiver_ctor>(".ctor")
                         .done();
    // The middle type slot is null while the third is set, so code that stopped at the first null
    // would miss RectTransform.
    made->requiredChild =
        zarvik::ClassDef<TestScript>(image, "", "RequiredChild", made->required)
            .attribute(attributes.requireComponent,
                       RequireComponentInit(Transform::zarvik_class, nullptr, RectTransform::zarvik_class))
            .method<&Receiver_ctor>(".ctor")
            .done();
    made->single = zarvik::ClassDef<TestScript>(image, "", "Single", mono)
                       .attribute(attributes.disallowMultipleComponent)
                       .method<&Receiver_ctor>(".ctor")
                       .done();
    made->singleChild = zarvik::ClassDef<TestScript>(image, "", "SingleChild", made->single)
                            .attribute(attributes.disallowMultipleComponent)
                            .method<&Receiver_ctor>(".ctor")
                            .done();
    // Has no attribute of its own; a limit on multiple components can reach it only from
    // SingleChild and Single above it.
    made->singleGrandchild = ScriptClass(image, "SingleGrandchild", made->singleChild);
    made->editorRun = zarvik::ClassDef<TestScript>(image, "", "EditorRun", mono)
                          .attribute(attributes.executeInEditMode)
                          .method<&Receiver_ctor>(".ctor")
                          .done();
    // Likewise bare, so running in edit mode can only come from its parent.
    made->editorRunChild = ScriptClass(image, "EditorRunChild", made->editorRun);
    // The class is registered as "GUITargeted", which a lookup by name has to use although the
    // handle is called guiTarget. The method attribute belongs to OnGUI, the method added just
    // before it.
    made->guiTarget = zarvik::ClassDef<TestScript>(image, "", "GUITargeted", mono)
                          .method<&Receiver_ctor>(".ctor")
                          .method<&GUITarget_OnGUI>("OnGUI")
                          .method_attribute(attributes.guiTarget, GUITargetInit(6))
                          .done();
    made->stored = zarvik::ClassDef<StoredScript>(image, "", "Stored", mono)
                       .field("speed", &StoredScript::speed)
                       .field("label", &StoredScript::label)
                       .field("count", &StoredScript::count)
                       .method<&Receiver_ctor>(".ctor")
                       .done();
    zarvik::ClassDef<RoutineObject> routine(image, "", "Routine");
    routine.field("state", &RoutineObject::state).method<&Routine_MoveNext>("MoveNext");
    const ZarvikMethod* moveNext = routine.last_method();
    routine.method<&Routine_get_Current>("get_Current");
    const ZarvikMethod* current = routine.last_method();
    routine.method<&Routine_Reset>("Reset");
    // The interface takes its methods by position: MoveNext, get_Current, Reset. Each pointer was
    // saved right after its method was added, because last_method moves on with the next one.
    routine.implements(zarvik::corlib().ienumerator, {moveNext, current, routine.last_method()});
    made->routine = routine.done();
    made->list = zarvik::ClassDef<ListScript>(image, "System.Collections.Generic", "ComponentList")
                     .field("_items", &ListScript::items, kZarvikFieldPrivate)
                     .field("_size", &ListScript::size, kZarvikFieldPrivate)
                     .field("_version", &ListScript::version, kZarvikFieldPrivate)
                     .done();
    return made;
}
}
}

using KovexEngine::TypeOf;

// The classes are built on the first call and reused afterwards, so that first call must come
// after the engine assembly is registered.
const ApiTestScripts& GetApiTestScripts()
{
    static const ApiTestScripts* scripts = KovexEngine::BuildScripts();
    return *scripts;
}

// Shared by the script methods and the tests, and emptied in SetUp; a test that checks several
// stages clears it between them.
std::vector<std::string>& ApiTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// Runs once per suite, and several suites may share a process, so each step has to bear
// repetition. Classes and internal calls are registered before the runtime is started.
void EngineScriptsTest::SetUpTestSuite()
{
    KovexEngine::RegisterKovexEngineAssembly();
    GetApiTestScripts();
    RegisterSceneObjectInternalCalls();
    RegisterWWWBindings();
    if (!zarvik_is_initialized())
    {
        const char* argv[] = {""};
        InitializeZarvik("", "", 1, argv);
    }
    PublishObjectScripting();
    // A manager left by an earlier suite is reused; one is produced only when there is none.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    // Cleared first because the manager can outlive a suite, and a second setup would otherwise
    // list both assemblies twice. The list is complete before AwakeFromLoad is called.
    names.clear();
    names.push_back(EngineString("KovexEngine.dll"));
    names.push_back(EngineString("Assembly-CSharp.dll"));
    manager->AwakeFromLoad(0);
}

void EngineScriptsTest::SetUp()
{
    m_Clock = std::make_unique<VirtualClock>();
    m_Time = MakeObject<TimeManager>();
    m_Time->Reset();
    m_Calls = MakeObject<DelayedCallManager>();
    // The globals hold plain pointers to this test's managers, which is why TearDown has to clear
    // them again.
    SetGlobalManager(kTimeManager, m_Time);
    SetGlobalManager(kDelayedCallManager, m_Calls);
    ApiTrace().clear();
    // Both lists exist before the hooks are installed, so the first logged entry already has a
    // place to go.
    g_ApiEntries = new std::vector<ApiLogEntry>();
    g_ApiTraces = new std::vector<std::string>();
    SetLogEntryObserver(&ObserveApiEntry);
    RegisterLogListener(&ListenApiEntry);
}

void EngineScriptsTest::TearDown()
{
    // The hooks come off before the lists are deleted, so nothing logged during the rest of the
    // teardown touches freed memory.
    SetLogEntryObserver(nullptr);
    UnregisterLogListener(&ListenApiEntry);
    delete g_ApiEntries;
    g_ApiEntries = nullptr;
    delete g_ApiTraces;
    g_ApiTraces = nullptr;
    // The globals are cleared before the managers are destroyed, so no lookup can return a dead
    // one. The clock goes last.
    SetGlobalManager(kDelayedCallManager, nullptr);
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(m_Calls);
    DestroySingleObject(m_Time);
    m_Clock.reset();
}

void EngineScriptsTest::Frame(double seconds)
{
    RunScriptFrame(*m_Clock, *m_Time, *m_Calls, seconds);
}

// Adds the script through the managed binding, as a script would, and returns the native behaviour
// behind the resulting wrapper. A test that needs the managed side fetches the wrapper again.
MonoBehaviour* EngineScriptsTest::AddScript(Kovex::GameObject& gameObject, ZarvikClass* klass)
{
    ZarvikObject* added = KovexEngine::GameObject_AddComponent(Wrap(&gameObject), TypeOf(klass), nullptr);
    return static_cast<MonoBehaviour*>(ScriptingWrapperGetCachedPtr(added));
}

// Returns a copy, so later logging does not change it. With three entries and two traces, the
// third entry keeps an empty stack trace; outside a running test the result is empty.
std::vector<ApiLogEntry> EngineScriptsTest::Entries() const
{
    std::vector<ApiLogEntry> entries = g_ApiEntries != nullptr ? *g_ApiEntries : std::vector<ApiLogEntry>();
    for (size_t i = 0; g_ApiTraces != nullptr && i < entries.size() && i < g_ApiTraces->size(); ++i)
        entries[i].stackTrace = (*g_ApiTraces)[i];
    return entries;
}

ZarvikString* Text(const char* utf8)
{
    return zarvik_string_new(utf8);
}

// Null becomes "<null>", which keeps it apart from an empty string and from the "null" that the
// trace methods write.
std::string FromText(ZarvikString* text)
{
    return text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string("<null>");
}

KovexEngine::GameObject* Wrap(Kovex::GameObject* gameObject)
{
    return reinterpret_cast<KovexEngine::GameObject*>(GetOrCreateScriptingWrapper(gameObject));
}
