// Serialized events from script code: persistent calls bound by reflection
// over the target's class (and refused, with a logged error, when the
// scene's method name has no method of the mode's signature), runtime
// listeners after them in insertion order, the snapshot walked by an
// invoke, and the argument checks of the generic events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// Adds no fields, so one struct can serve both the target class and the class derived from it.
struct EventScript : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct EventClasses
{
    ZarvikClass* target;  // void Ping(), Take*(T), Boom(), int Count(), static StaticPing()
    ZarvikClass* derived; // below target: Shout()
    ZarvikClass* plain;   // a class that is no engine object: Ping()
};

// The log of what the target methods did, separate from ApiTrace. SetUp empties it, and tests
// clear it again between stages.
std::vector<std::string>& EventCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The event that Target_RemoveSelf edits. It must be set before that listener runs, and the test
// that uses it sets it back to null.
ScriptEvent* g_Reentered = nullptr;

std::string EventTargetName(MonoBehaviour* self)
{
    return FromText(Object_get_name(self, nullptr));
}
void Target_ctor(MonoBehaviour*, const ZarvikMethod*) {}
void Target_Ping(MonoBehaviour* self, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".Ping");
}
void Target_Pong(MonoBehaviour* self, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".Pong");
}
void Target_TakeInt(MonoBehaviour* self, int32_t value, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".TakeInt(" + std::to_string(value) + ")");
}
void Target_TakeFloat(MonoBehaviour* self, float value, const ZarvikMethod*)
{
    char text[32];
    // The %g format drops trailing zeros, so 2.5 is traced as "2.5" and 7 as "7", where
    // std::to_string would write "2.500000". A float in this format fits easily in 32 characters.
    std::snprintf(text, sizeof text, "%g", value);
    EventCalls().push_back(EventTargetName(self) + ".TakeFloat(" + text + ")");
}
void Target_TakeBool(MonoBehaviour* self, bool value, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".TakeBool(" + (value ? "true" : "false") + ")");
}
void Target_TakeString(MonoBehaviour* self, ZarvikString* value, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".TakeString(" + FromText(value) + ")");
}
void Target_TakeGameObject(MonoBehaviour* self, GameObject* value, const ZarvikMethod*)
{
    // A null argument is traced as "null", which lets a test see that the call ran but its value
    // was dropped.
    EventCalls().push_back(EventTargetName(self) + ".TakeGameObject(" +
                           (value != nullptr ? FromText(Object_get_name(value, nullptr)) : std::string("null")) + ")");
}
// Accepts a plain object, so a loose lookup could bind it to a boxed int. The refusal test relies
// on this entry never appearing.
void Target_TakeAny(MonoBehaviour* self, ZarvikObject*, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".TakeAny");
}
void Target_Boom(MonoBehaviour* self, const ZarvikMethod*)
{
    // Traced before raising, so a test can see that the listener was reached.
    EventCalls().push_back(EventTargetName(self) + ".Boom");
    ZarvikRaiseException(NewKovexException("listener failed"));
}
// Exists for its return value: a persistent call must refuse it, and the entry would show if one
// did not.
int32_t Target_Count(MonoBehaviour* self, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".Count");
    return 1;
}
void Target_StaticPing(ZarvikObject*, const ZarvikMethod*)
{
    EventCalls().push_back("StaticPing");
}
// Removes its own listener from the reentered event while it runs.
void Target_RemoveSelf(MonoBehaviour* self, const ZarvikMethod* method)
{
    EventCalls().push_back(EventTargetName(self) + ".RemoveSelf");
    // The listener is identified by its target and method together. The method is the one passed
    // to this function as its last argument, so no lookup by name is needed.
    ScriptEventBase_RemoveListener(g_Reentered, self, method, nullptr);
}
void Derived_Shout(MonoBehaviour* self, const ZarvikMethod*)
{
    EventCalls().push_back(EventTargetName(self) + ".Shout");
}
// The target is a bare object without a name or a native counterpart, hence the fixed text.
void Plain_Ping(ZarvikObject*, const ZarvikMethod*)
{
    EventCalls().push_back("plain.Ping");
}

// Built on first use and kept for the process. MonoBehaviour's class must be registered by then,
// and the target must be finished before the class derived from it.
const EventClasses& EventTestClasses()
{
    static const EventClasses made = []
    {
        EventClasses c{};
        // Uses the same image name as the fixture's scripts, and the type names in these tests
        // refer to it, as in "Game.EventTarget, Assembly-CSharp".
        ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
        c.target = zarvik::ClassDef<EventScript>(image, "Game", "EventTarget", MonoBehaviour::zarvik_class)
                       .method<&Target_ctor>(".ctor")
                       .method<&Target_Ping>("Ping")
                       .method<&Target_Pong>("Pong")
                       .method<&Target_TakeInt>("TakeInt")
                       .method<&Target_TakeFloat>("TakeFloat")
                       .method<&Target_TakeBool>("TakeBool")
                       .method<&Target_TakeString>("TakeString")
                       .method<&Target_TakeGameObject>("TakeGameObject")
                       .method<&Target_TakeAny>("TakeAny")
                       .method<&Target_Boom>("Boom")
                       .method<&Target_Count>("Count")
                       .static_method<&Target_StaticPing>("StaticPing")
                       .method<&Target_RemoveSelf>("RemoveSelf")
                       .done();
        c.derived = zarvik::ClassDef<EventScript>(image, "Game", "EventTargetChild", c.target)
                        .method<&Target_ctor>(".ctor")
                        .method<&Derived_Shout>("Shout")
                        .done();
        c.plain = zarvik::ClassDef<ZarvikObject>(image, "Game", "PlainTarget").method<&Plain_Ping>("Ping").done();
        return c;
    }();
    return made;
}

const ZarvikMethod* EventMethodOf(ZarvikClass* klass, const char* name)
{
    // The count of -1 accepts any number of parameters, which is unambiguous here because the test
    // classes declare no overloads.
    return zarvik_class_get_method_from_name(klass, name, -1);
}

class EventsTest : public EngineScriptsTest
{
protected:
    // Hides the base version, so it has to call it. The engine assembly is registered first
    // because EventTestClasses reads MonoBehaviour's class, and the event classes are in place
    // before the base setup may start the runtime.
    static void SetUpTestSuite()
    {
        RegisterKovexEngineAssembly();
        EventTestClasses();
        EngineScriptsTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        EventCalls().clear();
    }
    // Destroys the game objects while the managers still exist; the base teardown then removes
    // those.
    void TearDown() override
    {
        for (Kovex::GameObject* made : m_Made)
            DestroyObjectImmediateChecked(made, false);
        EngineScriptsTest::TearDown();
    }

    // A managed script of the class on a new game object of that name.
    MonoBehaviour* Script(const char* name, ZarvikClass* klass = nullptr)
    {
        Kovex::GameObject* go = MakeGameObject(name);
        // Recorded at once, so the object is destroyed even when the test stops early at a failed
        // assertion. A test that destroys an object itself makes it without this helper, or
        // teardown would destroy it a second time.
        m_Made.push_back(go);
        ::MonoBehaviour* native = AddScript(*go, klass != nullptr ? klass : EventTestClasses().target);
        return reinterpret_cast<MonoBehaviour*>(GetOrCreateScriptingWrapper(reinterpret_cast<::Object*>(native)));
    }

    // Fills in a call the way loaded scene data would, with no check of the method name or mode,
    // so tests can store calls that cannot bind. The call is returned so that its argument or
    // state can be set before the first invoke, which is when the event looks the methods up.
    static PersistentCall* Persistent(ScriptEventBase* event, Object* target, const char* method,
                                      PersistentListenerMode mode)
    {
        PersistentCall* call = NewPersistentCall();
        call->m_Target = target;
        call->m_MethodName = Text(method);
        call->m_Mode = static_cast<int32_t>(mode);
        PersistentCallGroup_Add(event->m_PersistentCalls, call);
        return call;
    }

    // Looks the method up on the target's own class, so the name has to exist there or on a base
    // class. The target must not be null.
    static ScriptAction* Action(ZarvikObject* target, const char* method)
    {
        return static_cast<ScriptAction*>(NewScriptActionDelegate(
            ScriptAction::zarvik_class, target, EventMethodOf(zarvik_object_get_class(target), method)));
    }

    // Counts only refusals, so other logged messages do not disturb a test. The count covers the
    // whole test so far; a test with several stages compares it with an earlier value.
    size_t ErrorCount() const
    {
        size_t errors = 0;
        for (const ApiLogEntry& entry : Entries())
            if (entry.message.find("Persistent call refused") != std::string::npos)
                ++errors;
        return errors;
    }

    std::vector<Kovex::GameObject*> m_Made;
};

using Trace = std::vector<std::string>;

TEST_F(EventsTest, PersistentCallsRunBeforeRuntimeListenersInOrder)
{
    MonoBehaviour* a = Script("A");
    MonoBehaviour* b = Script("B");
    ScriptEvent* event = NewScriptEvent();
    // A runtime listener added first still runs after every persistent call.
    ScriptEvent_AddListener(event, Action(b, "Pong"), nullptr);
    Persistent(event, a, "Ping", PersistentListenerMode::Void);
    Persistent(event, b, "Ping", PersistentListenerMode::Void);
    ScriptEvent_AddListener(event, Action(a, "Pong"), nullptr);
    ScriptEvent_Invoke(event, nullptr);
    // The persistent calls come first in the order they were added, then the listeners in theirs:
    // B.Pong was added before everything else and still runs third.
    EXPECT_EQ(EventCalls(), (Trace{"A.Ping", "B.Ping", "B.Pong", "A.Pong"}));
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(EventsTest, OffCallsDestroyedTargetsAndEmptyNamesAreSkipped)
{
    MonoBehaviour* a = Script("A");
    // Made without Script because this test destroys the object itself.
    Kovex::GameObject* doomedObject = MakeGameObject("Doomed");
    ::MonoBehaviour* doomedNative = AddScript(*doomedObject, EventTestClasses().target);
    auto* doomed = reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(reinterpret_cast<::Object*>(doomedNative)));
    ScriptEvent* event = NewScriptEvent();
    // The target and the method are both valid, so the Off state alone keeps this call from
    // running.
    Persistent(event, a, "Ping", PersistentListenerMode::Void)->m_CallState =
        static_cast<int32_t>(ScriptEventCallState::Off);
    Persistent(event, doomed, "Ping", PersistentListenerMode::Void);
    Persistent(event, a, "", PersistentListenerMode::Void);
    Persistent(event, a, "Pong", PersistentListenerMode::Void)->m_CallState =
        static_cast<int32_t>(ScriptEventCallState::On);
    // Destroyed before the first invoke, so the target is already dead when the event builds its
    // calls.
    DestroyObjectImmediateChecked(doomedObject, false);
    ScriptEvent_AddListener(event, Action(a, "Ping"), nullptr);
    ScriptEvent_Invoke(event, nullptr);
    // Of four persistent calls only the last runs: the first is off, the second has a dead target
    // and the third has no method name. The runtime listener adds A.Ping.
    EXPECT_EQ(EventCalls(), (Trace{"A.Pong", "A.Ping"}));
    EXPECT_EQ(ErrorCount(), 0u) << "calls that are skipped are not refusals";
}

TEST_F(EventsTest, CachedArgumentsReachTheirMethods)
{
    MonoBehaviour* a = Script("A");
    MonoBehaviour* other = Script("Other");
    ScriptEvent* event = NewScriptEvent();
    // The mode decides which field of the argument cache is passed, so each call sets only the
    // field that its mode reads.
    Persistent(event, a, "TakeInt", PersistentListenerMode::Int)->m_Arguments->m_IntArgument = -7;
    Persistent(event, a, "TakeFloat", PersistentListenerMode::Float)->m_Arguments->m_FloatArgument = 2.5f;
    Persistent(event, a, "TakeBool", PersistentListenerMode::Bool)->m_Arguments->m_BoolArgument = true;
    Persistent(event, a, "TakeString", PersistentListenerMode::String)->m_Arguments->m_StringArgument = Text("hi");
    // The type name without an assembly part resolves in the engine assembly.
    PersistentCall* objectCall = Persistent(event, a, "TakeGameObject", PersistentListenerMode::Object);
    // The object mode needs two things: the argument itself and the name of the type used to find
    // the method.
    objectCall->m_Arguments->m_ObjectArgument = Component_get_gameObject(other, nullptr);
    objectCall->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("KovexEngine.GameObject");
    // An argument of the wrong type is passed as null.
    PersistentCall* wrongType = Persistent(event, a, "TakeGameObject", PersistentListenerMode::Object);
    // The argument is a script while the stored type name says GameObject. The method still binds,
    // because the name matches its parameter; only the value is replaced by null.
    wrongType->m_Arguments->m_ObjectArgument = other;
    wrongType->m_Arguments->m_ObjectArgumentAssemblyTypeName =
        Text("KovexEngine.GameObject, KovexEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    ScriptEvent_Invoke(event, nullptr);
    EXPECT_EQ(EventCalls(), (Trace{"A.TakeInt(-7)", "A.TakeFloat(2.5)", "A.TakeBool(true)", "A.TakeString(hi)",
                                   "A.TakeGameObject(Other)", "A.TakeGameObject(null)"}));
    // A replaced argument is not a refusal, so nothing is logged for it.
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(EventsTest, SceneMethodNamesWithoutAMatchingMethodAreRefusedAndLogged)
{
    MonoBehaviour* a = Script("A");
    MonoBehaviour* child = Script("Child", EventTestClasses().derived);
    struct Case
    {
        const char* what;
        const char* method;
        PersistentListenerMode mode;
    };
    // Each row breaks one condition for binding. Several name methods that do exist, and those
    // would leave a trace entry if they were called by mistake.
    const Case refused[] = {
        {"no such method", "Missing", PersistentListenerMode::Void},
        {"an int argument for an object parameter", "TakeAny", PersistentListenerMode::Int},
        {"a method that takes an argument, called without one", "TakeInt", PersistentListenerMode::Void},
        {"a float argument for an int parameter", "TakeInt", PersistentListenerMode::Float},
        {"a method that returns a value", "Count", PersistentListenerMode::Void},
        {"a static method", "StaticPing", PersistentListenerMode::Void},
        {"a method of System.Object", "ToString", PersistentListenerMode::Void},
        {"a method of the engine object", "GetInstanceID", PersistentListenerMode::Void},
        {"an unknown mode", "Ping", static_cast<PersistentListenerMode>(9)},
    };
    for (const Case& c : refused)
    {
        EventCalls().clear();
        // Earlier rows have already logged refusals, so each row is measured against the count
        // just before it.
        const size_t before = ErrorCount();
        // A new event for each row keeps the calls of earlier rows from being built and logged
        // again.
        ScriptEvent* event = NewScriptEvent();
        Persistent(event, a, c.method, c.mode);
        ScriptEvent_Invoke(event, nullptr);
        EXPECT_TRUE(EventCalls().empty()) << c.what;
        // The row with mode 9 does not enter this branch, so for it the test checks only that
        // nothing ran and says nothing about the log.
        if (static_cast<int32_t>(c.mode) <= 6)
        {
            EXPECT_EQ(ErrorCount(), before + 1) << c.what;
        }
    }
    // A method declared by a base class is found from the derived target.
    EventCalls().clear();
    ScriptEvent* event = NewScriptEvent();
    // Ping is declared by the parent class and Shout by the child itself, so the pair covers the
    // inherited and the direct lookup.
    Persistent(event, child, "Ping", PersistentListenerMode::Void);
    Persistent(event, child, "Shout", PersistentListenerMode::Void);
    ScriptEvent_Invoke(event, nullptr);
    EXPECT_EQ(EventCalls(), (Trace{"Child.Ping", "Child.Shout"}));
}

TEST_F(EventsTest, ObjectArgumentTypeNamesOutsideTheEngineObjectsFallBack)
{
    MonoBehaviour* a = Script("A");
    // A type name that is no engine object resolves to KovexEngine.Object,
    // so only a method taking an engine object could bind.
    EXPECT_EQ(ResolveObjectArgumentClass(Text("System.String, mscorlib")), Object::zarvik_class);
    // This class exists in the test assembly but derives from nothing in the engine, so finding
    // the type is not enough to have it accepted.
    EXPECT_EQ(ResolveObjectArgumentClass(Text("Game.PlainTarget, Assembly-CSharp")), Object::zarvik_class);
    EXPECT_EQ(ResolveObjectArgumentClass(Text("No.Such, Nowhere")), Object::zarvik_class);
    EXPECT_EQ(ResolveObjectArgumentClass(nullptr), Object::zarvik_class);
    EXPECT_EQ(ResolveObjectArgumentClass(Text("KovexEngine.GameObject")), GameObject::zarvik_class);
    // A script class counts as an engine object because it derives from MonoBehaviour, so it is
    // returned as it is.
    EXPECT_EQ(ResolveObjectArgumentClass(Text("Game.EventTarget, Assembly-CSharp")), EventTestClasses().target);
    ScriptEvent* event = NewScriptEvent();
    PersistentCall* call = Persistent(event, a, "TakeString", PersistentListenerMode::Object);
    // The stored name falls back to the engine's Object class, and TakeString wants a string, so
    // the lookup finds no match. One refusal is logged and the method does not run.
    call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("System.String, mscorlib");
    ScriptEvent_Invoke(event, nullptr);
    EXPECT_TRUE(EventCalls().empty());
    EXPECT_EQ(ErrorCount(), 1u);
}

TEST_F(EventsTest, TidyingDropsVersionCultureAndKey)
{
    ArgumentCache* cache = NewArgumentCache();
    // The type and its assembly are the first two parts of the name; the version, culture and key
    // after them are what gets cut.
    cache->m_ObjectArgumentAssemblyTypeName =
        Text("KovexEngine.GameObject, KovexEngine, Version=1.2.3.4, Culture=neutral, PublicKeyToken=abc123");
    ArgumentCache_OnAfterDeserialize(cache, nullptr);
    EXPECT_EQ(FromText(cache->m_ObjectArgumentAssemblyTypeName), "KovexEngine.GameObject, KovexEngine");
    ArgumentCache* empty = NewArgumentCache();
    ArgumentCache_TidyAssemblyTypeName(empty, nullptr);
    // A name that was never set stays null and is not turned into an empty string.
    EXPECT_EQ(empty->m_ObjectArgumentAssemblyTypeName, nullptr);
}

TEST_F(EventsTest, PersistentCallsAreBuiltOnceAfterEachDeserialization)
{
    MonoBehaviour* a = Script("A");
    ScriptEvent* event = NewScriptEvent();
    // A call that cannot bind logs once each time the calls are built, so the number of refusals
    // shows how many builds there were.
    Persistent(event, a, "Missing", PersistentListenerMode::Void);
    Persistent(event, a, "Ping", PersistentListenerMode::Void);
    ScriptEvent_Invoke(event, nullptr);
    ScriptEvent_Invoke(event, nullptr);
    EXPECT_EQ(ErrorCount(), 1u) << "the lookup ran once for two invokes";
    // The refused call does not hold up the next one: Ping runs in both invokes.
    EXPECT_EQ(EventCalls(), (Trace{"A.Ping", "A.Ping"}));
    ScriptEventBase_OnAfterDeserialize(event, nullptr);
    EXPECT_TRUE(event->m_CallsDirty);
    // The callback drops the built calls at once, but the new ones are made only at the next
    // invoke.
    EXPECT_EQ(event->m_Calls->m_PersistentCount, 0);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the rest of the stored name open.
    EXPECT_EQ(FromText(event->m_TypeName).rfind("KovexEngine.Events.ScriptEvent, KovexEngine", 0), 0u);
    ScriptEvent_Invoke(event, nullptr);
    EXPECT_EQ(ErrorCount(), 2u);
    // Two calls are stored but one is counted, because the refused one is not added to the built
    // list.
    EXPECT_EQ(event->m_Calls->m_PersistentCount, 1);
}

TEST_F(EventsTest, ListenersChangedDuringAnInvokeTakeEffectAtTheNext)
{
    MonoBehaviour* a = Script("A");
    MonoBehaviour* b = Script("B");
    ScriptEvent* event = NewScriptEvent();
    // Set before the invoke because the RemoveSelf listener reads it while it runs.
    g_Reentered = event;
    ScriptEvent_AddListener(event, Action(a, "RemoveSelf"), nullptr);
    ScriptEvent_AddListener(event, Action(b, "Ping"), nullptr);
    ScriptEvent_Invoke(event, nullptr);
    ScriptEvent_Invoke(event, nullptr);
    // In the first invoke A removes itself and B still runs, since the walk goes over a snapshot.
    // The second invoke finds only B, which accounts for the second B.Ping.
    EXPECT_EQ(EventCalls(), (Trace{"A.RemoveSelf", "B.Ping", "B.Ping"}));
    // The pointer is global and would otherwise still refer to this event in later tests.
    g_Reentered = nullptr;
}

TEST_F(EventsTest, RemovingAPairRemovesEveryCopyAndNoPersistentCall)
{
    MonoBehaviour* a = Script("A");
    MonoBehaviour* b = Script("B");
    ScriptEvent* event = NewScriptEvent();
    Persistent(event, a, "Ping", PersistentListenerMode::Void);
    ScriptEvent_AddListener(event, Action(a, "Ping"), nullptr);
    ScriptEvent_AddListener(event, Action(b, "Ping"), nullptr);
    ScriptEvent_AddListener(event, Action(a, "Ping"), nullptr);
    // Removal goes by target and method, not by delegate, so one call takes out both of A's
    // listeners although each was added with its own delegate.
    ScriptEventBase_RemoveListener(event, a, EventMethodOf(EventTestClasses().target, "Ping"), nullptr);
    ScriptEvent_Invoke(event, nullptr);
    // The A.Ping that is left comes from the persistent call; had a listener survived, there would
    // be another A.Ping next to B.Ping.
    EXPECT_EQ(EventCalls(), (Trace{"A.Ping", "B.Ping"}));
}

TEST_F(EventsTest, DestroyedTargetsAreSkippedAndExceptionsStopTheInvoke)
{
    MonoBehaviour* a = Script("A");
    // Made without Script because the test destroys this object halfway through.
    Kovex::GameObject* goneObject = MakeGameObject("Gone");
    auto* gone = reinterpret_cast<MonoBehaviour*>(
        GetOrCreateScriptingWrapper(reinterpret_cast<::Object*>(AddScript(*goneObject, EventTestClasses().target))));
    ScriptEvent* event = NewScriptEvent();
    Persistent(event, gone, "Ping", PersistentListenerMode::Void);
    ScriptEvent_AddListener(event, Action(gone, "Pong"), nullptr);
    ScriptEvent_Invoke(event, nullptr); // builds the persistent call while its target lives
    EXPECT_EQ(EventCalls(), (Trace{"Gone.Ping", "Gone.Pong"}));
    ScriptEvent_AddListener(event, Action(a, "Boom"), nullptr);
    ScriptEvent_AddListener(event, Action(a, "Ping"), nullptr);
    EventCalls().clear();
    // The event keeps a built call and a listener for this target, so the next invoke has to
    // notice the death of a target it has already used.
    DestroyObjectImmediateChecked(goneObject, false);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { ScriptEvent_Invoke(event, nullptr); }), "KovexException: listener failed");
    // Both calls on Gone are skipped silently. Boom runs and raises, and A.Ping, added after it,
    // is not reached.
    EXPECT_EQ(EventCalls(), (Trace{"A.Boom"}));
    // A listener that is no engine object is always allowed.
    ZarvikObject* plain = zarvik_object_new(EventTestClasses().plain);
    ScriptEvent* second = NewScriptEvent();
    ScriptEvent_AddListener(second, Action(plain, "Ping"), nullptr);
    // Adding a null delegate is accepted here; the exception comes only when the invoke reaches
    // it, after plain.Ping has run.
    ScriptEvent_AddListener(second, nullptr, nullptr);
    EventCalls().clear();
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { ScriptEvent_Invoke(second, nullptr); }), "NullReferenceException: ");
    EXPECT_EQ(EventCalls(), (Trace{"plain.Ping"}));
}

TEST_F(EventsTest, CallConstructorsRefuseNullTargetsAndMethods)
{
    MonoBehaviour* a = Script("A");
    const ZarvikMethod* ping = EventMethodOf(EventTestClasses().target, "Ping");
    // The text after the colon names the refused parameter, which tells the two null checks apart.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { NewInvokableCall(nullptr, ping); }), "ArgumentNullException: target");
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { NewInvokableCall(a, nullptr); }), "ArgumentNullException: function");
    InvokableCall* call = NewInvokableCall(a, ping);
    EXPECT_TRUE(BaseInvokableCall_Find(call, a, ping, nullptr));
    // The target is the same and only the method differs, so a match on the target alone would be
    // wrong.
    EXPECT_FALSE(BaseInvokableCall_Find(call, a, EventMethodOf(EventTestClasses().target, "Pong"), nullptr));
    EXPECT_EQ(FromText(ScriptEventBase_ToString(NewScriptEvent(), nullptr)),
              "KovexEngine.Events.ScriptEvent KovexEngine.Events.ScriptEvent");
}

// ---------------------------------------------------------------- generic

TEST_F(EventsTest, FloatEventGivesPersistentCallsTheirCachedValue)
{
    MonoBehaviour* a = Script("A");
    MonoBehaviour* b = Script("B");
    // The event learns its argument types at run time from this array; the 1 passed with it is the
    // array's length.
    const ZarvikClass* floats[] = {zarvik::corlib().single};
    GenericScriptEvent* event = NewGenericScriptEvent(floats, 1);
    // A call in Float mode keeps the value stored with it, while one in EventDefined mode takes
    // the value given to the invoke. The two calls set these side by side.
    Persistent(event, a, "TakeFloat", PersistentListenerMode::Float)->m_Arguments->m_FloatArgument = 2.5f;
    Persistent(event, b, "TakeFloat", PersistentListenerMode::EventDefined);
    GenericScriptEvent_AddListener(
        event,
        NewScriptActionDelegate(ScriptActionClass<1>(), a, EventMethodOf(EventTestClasses().target, "TakeFloat")),
        nullptr);
    float seven = 7.0f;
    // Arguments travel as objects, so the float is boxed as Single, the type the event was made
    // with.
    ZarvikObject* args[] = {zarvik_value_box(zarvik::corlib().single, &seven)};
    GenericScriptEvent_Invoke(event, args, 1);
    // The invoke passes 7. A's persistent call still gets its stored 2.5, while B's call and A's
    // listener both get 7.
    EXPECT_EQ(EventCalls(), (Trace{"A.TakeFloat(2.5)", "B.TakeFloat(7)", "A.TakeFloat(7)"}));
    // Removing by a delegate equal in target and method removes the listener.
    GenericScriptEvent_RemoveListener(
        event,
        NewScriptActionDelegate(ScriptActionClass<1>(), a, EventMethodOf(EventTestClasses().target, "TakeFloat")),
        nullptr);
    EventCalls().clear();
    GenericScriptEvent_Invoke(event, args, 1);
    // Only the listener is gone. A's persistent call has the same target and method as the removed
    // delegate but stays.
    EXPECT_EQ(EventCalls(), (Trace{"A.TakeFloat(2.5)", "B.TakeFloat(7)"}));
}

// A stored event class of a script assembly's own over the one-argument
// event, as the UI's controls declare theirs.
struct NamedFloatEvent : ScriptEventOf<1>
{
    static inline ZarvikClass* zarvik_class;
};
// Passes the argument types to the base constructor, so an event made from this class needs no
// further setup before it is used.
void NamedFloatEvent_ctor(NamedFloatEvent* self, const ZarvikMethod*)
{
    const ZarvikClass* floats[] = {zarvik::corlib().single};
    GenericScriptEvent_ctor(self, floats, 1);
}

TEST_F(EventsTest, ANamedOneArgumentEventMadeByItsConstructorBindsItsCalls)
{
    // Held in a static so that a repeated run of the test does not register the class a second
    // time.
    static ZarvikClass* const klass =
        zarvik::ClassDef<NamedFloatEvent>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "NamedFloatEvent",
                                          ScriptEventOf<1>::zarvik_class)
            .flags(0x2000)
            .method<&NamedFloatEvent_ctor>(".ctor")
            .done();
    // What `new` (and the serializer, for an empty field) does.
    auto* event = reinterpret_cast<NamedFloatEvent*>(zarvik_object_new(klass));
    ZarvikException* raised = nullptr;
    // Creating the object only allocates it; the constructor has to be invoked separately, and the
    // event has no argument types until it has run.
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(klass, ".ctor", 0), event, nullptr, &raised);
    ASSERT_EQ(raised, nullptr);
    // The stored name is that of the object's actual class, not of the one-argument base. This is
    // the full form, before any tidying.
    EXPECT_EQ(FromText(event->m_TypeName),
              "Game.NamedFloatEvent, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // A fatal check, since the next line reads element 0 of the argument classes.
    ASSERT_EQ(event->m_ArgumentCount, 1);
    EXPECT_EQ(event->m_ArgumentClasses[0], zarvik::corlib().single);

    MonoBehaviour* a = Script("A");
    MonoBehaviour* b = Script("B");
    Persistent(event, a, "TakeFloat", PersistentListenerMode::EventDefined);
    Persistent(event, b, "TakeFloat", PersistentListenerMode::Float)->m_Arguments->m_FloatArgument = 2.5f;
    // Two different values go through the same built calls. A follows the event, with 7 and then
    // 0.25, while B stays at its stored 2.5.
    for (float value : {7.0f, 0.25f})
    {
        EventCalls().clear();
        ZarvikObject* args[] = {zarvik_value_box(zarvik::corlib().single, &value)};
        GenericScriptEvent_Invoke(event, args, 1);
        char text[32];
        std::snprintf(text, sizeof text, "A.TakeFloat(%g)", value);
        EXPECT_EQ(EventCalls(), (Trace{text, "B.TakeFloat(2.5)"}));
    }

    // Loaded again: the serializer's callback reaches the derived class,
    // and the calls are built once more, not twice.
    ZarvikClass* receiver = zarvik_class_from_name(zarvik_class_get_image(Object::zarvik_class), "KovexEngine",
                                                   "ISerializationCallbackReceiver");
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(zarvik_class_is_subclass_of(klass, receiver, true));
    const ZarvikMethod* after = zarvik_class_get_method_from_name(receiver, "OnAfterDeserialize", 0);
    // The interface method is first resolved to the implementation for this class, because the
    // interface's own method has no body to run.
    zarvik_runtime_invoke(zarvik_class_get_virtual_method(klass, after), event, nullptr, &raised);
    ASSERT_EQ(raised, nullptr);
    EventCalls().clear();
    float one = 1.0f;
    ZarvikObject* args[] = {zarvik_value_box(zarvik::corlib().single, &one)};
    GenericScriptEvent_Invoke(event, args, 1);
    // One entry for each target: had the rebuild added to the old calls instead of replacing them,
    // each would appear twice.
    EXPECT_EQ(EventCalls(), (Trace{"A.TakeFloat(1)", "B.TakeFloat(2.5)"}));
}

// Drives the calls directly, without an event around them, so each argument check is seen by
// itself.
TEST_F(EventsTest, GenericCallsCheckTheirArguments)
{
    MonoBehaviour* a = Script("A");
    const zarvik::Corlib& c = zarvik::corlib();
    const ZarvikClass* ints[] = {c.int32};
    const ZarvikClass* twoObjects[] = {GameObject::zarvik_class, GameObject::zarvik_class};
    float half = 0.5f;
    int32_t three = 3;
    GenericInvokableCall* intCall =
        NewGenericInvokableCall(a, EventMethodOf(EventTestClasses().target, "TakeInt"), ints, 1);
    // Declares two arguments for a method that takes one. The method is never entered, because
    // each case that uses this call fails a check first.
    GenericInvokableCall* pairCall =
        NewGenericInvokableCall(a, EventMethodOf(EventTestClasses().target, "TakeGameObject"), twoObjects, 2);
    // Builds the managed object array that a call receives. Its length is the number of items
    // given, and a null item stays null, which some cases need.
    auto array = [](std::initializer_list<ZarvikObject*> items)
    {
        ZarvikArray* made = zarvik_array_new(zarvik::corlib().object, items.size());
        int i = 0;
        for (ZarvikObject* item : items)
            zarvik::ArrayAt<ZarvikObject*>(made, i++) = item;
        return made;
    };
    struct Case
    {
        const char* what;
        BaseInvokableCall* call;
        ZarvikArray* args;
        const char* raised;
    };
    // The cases cover a wrong boxed type, a wrong number of arguments, null where a value is
    // needed and a wrong reference type. Where a type is wrong, the message gives the position
    // along with the actual and the expected type.
    const Case cases[] = {
        {"a boxed float for an int", intCall, array({zarvik_value_box(c.single, &half)}),
         "ArgumentException: Passed argument 'args[0]' is of the wrong type. Type:System.Single "
         "Expected:System.Int32"},
        {"one argument for two", pairCall, array({Component_get_gameObject(a, nullptr)}),
         "ArgumentException: Passed argument 'args' is invalid size. Expected size is 2"},
        {"null for a value type", intCall, array({nullptr}), "NullReferenceException: "},
        {"a string for a game object", pairCall, array({reinterpret_cast<ZarvikObject*>(Text("x")), nullptr}),
         "ArgumentException: Passed argument 'args[0]' is of the wrong type. Type:System.String "
         "Expected:KovexEngine.GameObject"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ManagedExceptionRaisedBy([&] { BaseInvokableCall_Invoke(k.call, k.args, nullptr); }), k.raised)
            << k.what;
    // The checks run before the method, so a failed case leaves no trace entry.
    EXPECT_TRUE(EventCalls().empty());
    // The same call object works once it gets a boxed int, so the failures above came from the
    // arguments and not from the call.
    BaseInvokableCall_Invoke(intCall, array({zarvik_value_box(c.int32, &three)}), nullptr);
    EXPECT_EQ(EventCalls(), (Trace{"A.TakeInt(3)"}));
}

TEST_F(EventsTest, ReferenceEventsPassNullUnchanged)
{
    MonoBehaviour* a = Script("A");
    const ZarvikClass* objects[] = {GameObject::zarvik_class};
    GenericScriptEvent* event = NewGenericScriptEvent(objects, 1);
    GenericScriptEvent_AddListener(
        event,
        NewScriptActionDelegate(ScriptActionClass<1>(), a, EventMethodOf(EventTestClasses().target, "TakeGameObject")),
        nullptr);
    // For a reference type null is a valid argument and reaches the method, unlike the null given
    // for an int in the test before.
    ZarvikObject* args[] = {nullptr};
    GenericScriptEvent_Invoke(event, args, 1);
    ZarvikObject* self[] = {Component_get_gameObject(a, nullptr)};
    GenericScriptEvent_Invoke(event, self, 1);
    EXPECT_EQ(EventCalls(), (Trace{"A.TakeGameObject(null)", "A.TakeGameObject(A)"}));
}
}
}

namespace KovexEngine
{
namespace
{
// The serializer calls OnAfterDeserialize through the callback interface.
TEST_F(EventsTest, EventsAndArgumentCachesHearTheSerializersCallbacks)
{
    // The interface is looked up in the image that holds the engine's Object class, so both are
    // certain to come from the same assembly.
    ZarvikClass* receiver = zarvik_class_from_name(zarvik_class_get_image(Object::zarvik_class), "KovexEngine",
                                                   "ISerializationCallbackReceiver");
    ASSERT_NE(receiver, nullptr);
    const ZarvikMethod* after = zarvik_class_get_method_from_name(receiver, "OnAfterDeserialize", 0);
    ASSERT_NE(after, nullptr);
    ScriptEvent* event = NewScriptEvent();
    // An invoke clears the dirty flag even when the event has no calls. Without it, the check
    // after the callback could not show that the callback set the flag.
    ScriptEvent_Invoke(event, nullptr);
    ASSERT_FALSE(event->m_CallsDirty);
    // The last argument makes the check include interfaces; without it only the chain of base
    // classes would be compared.
    ASSERT_TRUE(zarvik_class_is_subclass_of(event->klass, receiver, true));
    // Turns the interface method into the one that the event's class supplies, which is how a
    // caller that knows only the interface reaches it.
    const ZarvikMethod* own = zarvik_class_get_virtual_method(event->klass, after);
    ASSERT_NE(own, nullptr);
    ZarvikException* raised = nullptr;
    zarvik_runtime_invoke(own, event, nullptr, &raised);
    EXPECT_EQ(raised, nullptr);
    EXPECT_TRUE(event->m_CallsDirty);

    ArgumentCache* cache = NewArgumentCache();
    // This name has a version and a culture but no key, so the trimming cannot depend on all three
    // being present.
    cache->m_ObjectArgumentAssemblyTypeName = Text("Game.Thing, Game, Version=1.0.0.0, Culture=en-GB");
    // The same interface method is resolved again for the cache, whose class has its own
    // implementation that tidies the name.
    zarvik_runtime_invoke(zarvik_class_get_virtual_method(cache->klass, after), cache, nullptr, &raised);
    EXPECT_EQ(raised, nullptr);
    EXPECT_EQ(FromText(cache->m_ObjectArgumentAssemblyTypeName), "Game.Thing, Game");
}
}
}
