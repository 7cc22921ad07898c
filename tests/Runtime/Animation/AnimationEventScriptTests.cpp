// Animation events reaching script methods through the scripting runtime:
// each parameter kind an event can pass, and the ones it cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Parameters typed as engine classes: KovexEngine.Object and Transform.
struct ObjectParameter : ZarvikObject
{
    // No handler reads these fields. The tests compare only the object's pointer with the wrapper
    // of the native object.
    int32_t m_InstanceID;
    void* m_CachedPtr;
    static inline ZarvikClass* zarvik_class;
};
struct TransformParameter : ObjectParameter
{
    // Hides the base's static of the same name, so the two parameter types can be bound to
    // different classes.
    static inline ZarvikClass* zarvik_class;
};

// Handlers are plain functions without access to the fixture, so they report through these
// globals. Each call appends one entry, which makes both the number and the order of calls
// visible.
std::vector<std::string> g_Heard;
// SetUp does not reset this one, so read it only after firing OnEvent in the same test.
TestAnimationEventObject g_LastEvent;
ZarvikObject* g_LastObject = nullptr;

std::string Text(ZarvikString* text)
{
    // The result is built as a std::string before any temporary behind c_str() is destroyed, so
    // the characters are copied in time.
    return text != nullptr ? ScriptingStringToUTF8(text).c_str() : "(null)";
}

void OnFloat(TestEngineObject*, float value, const ZarvikMethod*)
{
    // std::to_string prints six decimals, so 2.5f is heard as "float 2.500000".
    g_Heard.push_back("float " + std::to_string(value));
}
void OnText(TestEngineObject*, ZarvikString* text, const ZarvikMethod*)
{
    g_Heard.push_back("string " + Text(text));
}
void OnEvent(TestEngineObject*, TestAnimationEventObject* event, const ZarvikMethod*)
{
    g_Heard.push_back("event " + Text(event->functionName));
    // Copies the fields so that a test can read them after dispatch has returned. With two
    // behaviours listening, the second call overwrites the first.
    g_LastEvent = *event;
}
void OnObject(TestEngineObject*, ObjectParameter* object, const ZarvikMethod*)
{
    g_Heard.push_back("object");
    g_LastObject = object;
}
void OnTransform(TestEngineObject*, TransformParameter*, const ZarvikMethod*)
{
    // The argument is never touched, so this handler can also be called with null.
    g_Heard.push_back("transform");
}
void OnTwo(TestEngineObject*, int32_t, int32_t, const ZarvikMethod*)
{
    g_Heard.push_back("two");
}
void OnNothing(TestEngineObject*, const ZarvikMethod*)
{
    g_Heard.push_back("nothing");
}
void OnCount(TestEngineObject*, int32_t value, const ZarvikMethod*)
{
    g_Heard.push_back("int " + std::to_string(value));
}
// Registered with its parameter typed by an enum over Int32.
void OnMood(TestEngineObject*, int32_t value, const ZarvikMethod*)
{
    g_Heard.push_back("enum " + std::to_string(value));
}
// A plain struct without the ZarvikObject base: a parameter passed by value that is neither a
// number nor an enum.
struct Offset
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};
void OnOffset(TestEngineObject*, Offset, const ZarvikMethod*)
{
    g_Heard.push_back("offset");
}
void Ctor(TestEngineObject*, const ZarvikMethod*) {}

// Results: the core System.Collections.IEnumerator, and a script's own type
// of that name in another namespace, which is no enumerator.
struct CoreEnumerator : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct LookalikeEnumerator : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct EventRoutine : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
bool EventRoutine_MoveNext(EventRoutine*, const ZarvikMethod*)
{
    g_Heard.push_back("routine moves");
    // Ends the routine on its first step, so each started coroutine adds exactly one "routine
    // moves".
    return false;
}
ZarvikObject* EventRoutine_Current(EventRoutine*, const ZarvikMethod*)
{
    return nullptr;
}
void EventRoutine_Reset(EventRoutine*, const ZarvikMethod*) {}
CoreEnumerator* OnRoutine(TestEngineObject*, const ZarvikMethod*)
{
    g_Heard.push_back("routine");
    // EventRoutine and CoreEnumerator are unrelated siblings in C++, hence the cast. The declared
    // result is the interface, while the object returned is of the class that implements it.
    return reinterpret_cast<CoreEnumerator*>(zarvik_object_new(EventRoutine::zarvik_class));
}
LookalikeEnumerator* OnLookalike(TestEngineObject*, const ZarvikMethod*)
{
    g_Heard.push_back("lookalike");
    return reinterpret_cast<LookalikeEnumerator*>(zarvik_object_new(LookalikeEnumerator::zarvik_class));
}

ZarvikClass* RoutineClass(ZarvikImage* image)
{
    zarvik::ClassDef<EventRoutine> def(image, "", "EventRoutine");
    def.method<&EventRoutine_MoveNext>("MoveNext");
    // last_method refers to the latest registration, so it has to be read before the next method
    // is added.
    const ZarvikMethod* moveNext = def.last_method();
    def.method<&EventRoutine_Current>("get_Current");
    const ZarvikMethod* current = def.last_method();
    def.method<&EventRoutine_Reset>("Reset");
    const ZarvikMethod* reset = def.last_method();
    def.implements(zarvik::corlib().ienumerator, {moveNext, current, reset});
    return def.done();
}

ZarvikClass* ListenerClass()
{
    // The initializer runs once per process, so the image and its classes are registered a single
    // time however many tests call this. The zarvik_class statics of the parameter and result
    // types are filled in before the listener's methods that use those types are registered.
    static ZarvikClass* listener = []
    {
        ObjectParameter::zarvik_class = GetTestEngineClasses().object;
        TransformParameter::zarvik_class = GetTestEngineClasses().transform;
        ZarvikImage* image = zarvik::register_image("AnimationEvents.dll");
        CoreEnumerator::zarvik_class = zarvik::corlib().ienumerator;
        EventRoutine::zarvik_class = RoutineClass(image);
        zarvik::register_enum(image, "Listeners", "Mood", zarvik::corlib().int32);
        Offset::zarvik_class = zarvik::ClassDef<Offset>(image, "Listeners", "Offset").done();
        LookalikeEnumerator::zarvik_class =
            zarvik::ClassDef<LookalikeEnumerator>(image, "Listeners", "IEnumerator").done();
        // The enum_param call applies to the method registered just before it, so it must stay
        // directly after OnMood. The C++ signature shows only int32_t and cannot carry the enum
        // type.
        ZarvikClass* klass =
            zarvik::ClassDef<TestEngineObject>(image, "", "EventListener", GetTestEngineClasses().monoBehaviour)
                .method<&Ctor>(".ctor")
                .method<&OnFloat>("OnFloat")
                .method<&OnText>("OnText")
                .method<&OnEvent>("OnEvent")
                .method<&OnObject>("OnObject")
                .method<&OnTransform>("OnTransform")
                .method<&OnTwo>("OnTwo")
                .method<&OnNothing>("OnNothing")
                .method<&OnRoutine>("OnRoutine")
                .method<&OnCount>("OnCount")
                .method<&OnMood>("OnMood")
                .enum_param(0, "Listeners", "Mood")
                .method<&OnOffset>("OnOffset")
                .method<&OnLookalike>("OnLookalike")
                .done();
        // The listener was defined through TestEngineObject, but that C++ type is left standing
        // for the engine's Object class. The listener class is handed out only through klass.
        TestEngineObject::zarvik_class = GetTestEngineClasses().object;
        return klass;
    }();
    // Outside the initializer, so it runs on every call, and always after the image has been
    // registered.
    StartTestScripting({"AnimationEvents.dll"});
    return listener;
}

class AnimationEventScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = MonoScript::CreateForClass(ListenerClass());
        root = MakeTransform("Root", nullptr);
        animation =
            dynamic_cast<Animation*>(Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
        root->GetGameObject().AddComponentInternal(animation);
        // Two behaviours share one script on the same object, which is why a handled event is
        // expected twice throughout the tests.
        for (int i = 0; i < 2; ++i)
        {
            auto* behaviour = dynamic_cast<MonoBehaviour*>(
                Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
            root->GetGameObject().AddComponentInternal(behaviour);
            behaviour->SetScript(script);
        }
        g_Heard.clear();
        g_LastObject = nullptr;
    }
    void TearDown() override
    {
        // The behaviours use the script, so the hierarchy goes first.
        DestroyHierarchy(root);
        DestroySingleObject(script);
    }
    std::vector<std::string> Fire(const char* function, AnimationState* sender = nullptr)
    {
        g_Heard.clear();
        // Only the function name changes between calls. Parameters a test has set on the event
        // stay in place for later calls until it overwrites them.
        event.functionName = function;
        FireEvent(event, *animation, sender, nullptr, nullptr);
        return g_Heard;
    }

    MonoScript* script = nullptr;
    Transform* root = nullptr;
    Animation* animation = nullptr;
    AnimationEvent event;
};
} // namespace

TEST_F(AnimationEventScripts, EveryBehaviourGetsTheParameterItsMethodTakes)
{
    event.floatParameter = 2.5f;
    event.data = "hello";
    event.intParameter = 7;
    event.time = 0.75f;
    EXPECT_EQ(Fire("OnFloat"), (std::vector<std::string>{"float 2.500000", "float 2.500000"}));
    EXPECT_EQ(Fire("OnText"), (std::vector<std::string>{"string hello", "string hello"}));
    EXPECT_EQ(Fire("OnCount"), (std::vector<std::string>{"int 7", "int 7"}));
    EXPECT_EQ(Fire("OnMood"), (std::vector<std::string>{"enum 7", "enum 7"}));
    EXPECT_EQ(Fire("OnNothing"), (std::vector<std::string>{"nothing", "nothing"}));
    EXPECT_TRUE(Fire("Missing").empty());

    ClipPtr clip = MakeClip();
    clip->SetLegacy(true);
    // The name is set before the clip is handed over, because the state is looked up by it below.
    clip->SetName("Wave");
    event.objectReferenceParameter = clip.get();
    animation->SetClips({clip.get()});
    AnimationState* state = animation->GetState("Wave");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Fire("OnEvent", state), (std::vector<std::string>{"event OnEvent", "event OnEvent"}));
    EXPECT_FLOAT_EQ(g_LastEvent.time, 0.75f);
    EXPECT_EQ(Text(g_LastEvent.data), "hello");
    EXPECT_EQ(g_LastEvent.intParameter, 7);
    EXPECT_EQ(g_LastEvent.source, 1);
    EXPECT_EQ(g_LastEvent.objectReferenceParameter, GetOrCreateScriptingWrapper(clip.get()));
    ASSERT_NE(g_LastEvent.stateSender, nullptr);
    // Kept aside because the next event overwrites g_LastEvent. The pointer comparison then shows
    // that the wrapper is reused.
    ZarvikObject* sender = g_LastEvent.stateSender;
    Fire("OnEvent", state);
    EXPECT_EQ(g_LastEvent.stateSender, sender) << "one script object per state";
    // Without a sender the same event reports source 0 and a null state, against 1 and an object
    // above.
    Fire("OnEvent");
    EXPECT_EQ(g_LastEvent.source, 0);
    EXPECT_EQ(g_LastEvent.stateSender, nullptr);

    EXPECT_EQ(Fire("OnObject"), (std::vector<std::string>{"object", "object"}));
    EXPECT_EQ(g_LastObject, GetOrCreateScriptingWrapper(clip.get()));
    event.objectReferenceParameter = nullptr;
    Fire("OnObject");
    // The previous call left the clip's wrapper here, so null proves that the handler ran and
    // received null.
    EXPECT_EQ(g_LastObject, nullptr);
}

// Two parameters, or an object parameter of a class the event's object is
// not, are reported once per behaviour and call nothing.
TEST_F(AnimationEventScripts, AnUnsupportedSignatureIsReportedPerBehaviour)
{
    ClipPtr clip = MakeClip();
    event.objectReferenceParameter = clip.get();
    // OnOffset adds a third refusal: a single parameter whose struct type no event value fits.
    for (const char* function : {"OnTwo", "OnTransform", "OnOffset"})
    {
        SCOPED_TRACE(function);
        // Created anew for each function, so the count of 2 is one message from each behaviour for
        // this function alone.
        LogCapture log;
        EXPECT_TRUE(Fire(function).empty());
        const std::string message = std::string("Failed to call AnimationEvent ") + function +
                                    " of class EventListener.\nThe function must have either 0 or 1 parameters and "
                                    "the parameter can only be: string, float, int, enum, Object and AnimationEvent.";
        EXPECT_EQ(log.Count(message.c_str()), 2u);
    }
    event.objectReferenceParameter = nullptr;
    // The same method was refused above while the event carried a clip, so acceptance depends on
    // the object passed and not on the signature alone.
    EXPECT_EQ(Fire("OnTransform"), (std::vector<std::string>{"transform", "transform"})) << "no object passes as null";
}

// A handler whose result is an enumerator runs as a coroutine of its
// behaviour; a result of a script's own type that only shares the name
// starts nothing.
TEST_F(AnimationEventScripts, AnEnumeratorResultRunsAsACoroutine)
{
    LogCapture log;
    // The first step runs as soon as the handler returns: each "routine moves" comes before the
    // second behaviour's "routine", not after both.
    EXPECT_EQ(Fire("OnRoutine"), (std::vector<std::string>{"routine", "routine moves", "routine", "routine moves"}));
    EXPECT_EQ(Fire("OnLookalike"), (std::vector<std::string>{"lookalike", "lookalike"}));
    // The lookalike result must be ignored silently, not tried as a coroutine and then refused
    // with an error.
    EXPECT_EQ(log.Count("Coroutine couldn't be started!"), 0u);
}
