/*
 * Builds a small script assembly by hand, whose event methods log to one shared trace that tests
 * compare with an expected list. The first GetTestScriptClasses call runs BuildScripts, which
 * takes its base classes from GetTestEngineClasses and binds the functions below to managed method
 * names. From then on control comes from the runtime: it calls the bound functions, and they go
 * through Trace into ScriptTrace. Tracer's Start hands back a coroutine object, whose MoveNext is
 * then called step by step, with a yield value left in its current field.
 */
#include "tests/support/Scripting/TestScripts.h"

#include "Runtime/Player/TimeManager.h"

namespace
{
// Has a class slot of its own that hides the one inherited from TestEngineObject; BuildScripts
// fills it once Tracer is defined.
struct TracerScript : TestEngineObject
{
    int32_t updates;
    static inline ZarvikClass* zarvik_class;
};

// System.Collections.IEnumerator as a result type.
struct EnumeratorRef : ZarvikObject
{
    // Set to the core library's IEnumerator, not to a class registered here. The struct adds no
    // fields; it only gives method signatures a result type.
    static inline ZarvikClass* zarvik_class;
};

// Layout shared by both routines, so one get_Current and one Reset serve them. MoveNext relies on
// a new object starting with state 0.
struct RoutineObject : ZarvikObject
{
    int32_t state;
    ZarvikObject* current;
};
struct StartRoutine : RoutineObject
{
    static inline ZarvikClass* zarvik_class;
};
struct NestedRoutine : RoutineObject
{
    static inline ZarvikClass* zarvik_class;
};

// The frame count is read at the moment of the call, so an entry such as "4 Tracer.Update" shows
// both when and in what order a method ran.
void Trace(const char* what)
{
    TimeManager* time = GetTimeManager();
    ScriptTrace().push_back(std::to_string(time != nullptr ? time->GetFrameCount() : -1) + " " + what);
}

// Each event needs a function of its own, because the method is bound as a template argument and
// nothing passed at run time carries the text.
#define TRACE_METHOD(function, text)                                                                                   \
    void function(TestEngineObject*, const ZarvikMethod*)                                                              \
    {                                                                                                                  \
        Trace(text);                                                                                                   \
    }
TRACE_METHOD(Tracer_Awake, "Tracer.Awake")
TRACE_METHOD(Tracer_OnEnable, "Tracer.OnEnable")
TRACE_METHOD(Tracer_FixedUpdate, "Tracer.FixedUpdate")
TRACE_METHOD(Tracer_LateUpdate, "Tracer.LateUpdate")
TRACE_METHOD(Tracer_OnDisable, "Tracer.OnDisable")
TRACE_METHOD(Tracer_OnDestroy, "Tracer.OnDestroy")
TRACE_METHOD(AwakeThrower_OnEnable, "AwakeThrower.OnEnable")
TRACE_METHOD(AwakeThrower_Start, "AwakeThrower.Start")
TRACE_METHOD(UpdateThrower_Start, "UpdateThrower.Start")
TRACE_METHOD(Spinner_Start, "Spinner.Start")
TRACE_METHOD(Spinner_Update, "Spinner.Update")
TRACE_METHOD(Settings_Awake, "Settings.Awake")
TRACE_METHOD(Settings_OnEnable, "Settings.OnEnable")
TRACE_METHOD(Inner_Update, "Inner.Update")
#undef TRACE_METHOD

// The parameterless constructor generated for every script class.
void Script_ctor(TestEngineObject*, const ZarvikMethod*) {}

// The counter matches the number of Update entries this instance has traced: 6 after the frames of
// ExpectedTracerFrames.
void Tracer_Update(TracerScript* self, const ZarvikMethod*)
{
    ++self->updates;
    Trace("Tracer.Update");
}

// Only creates the routine; "routine begins" is traced by the first MoveNext, after this has
// returned.
EnumeratorRef* Tracer_Start(TracerScript*, const ZarvikMethod*)
{
    Trace("Tracer.Start");
    return reinterpret_cast<EnumeratorRef*>(zarvik_object_new(StartRoutine::zarvik_class));
}

// The state advances before the step's body runs, so each call takes the next case. Four calls
// return true, true, true, false and leave state at 4; later calls fall to default and stay false.
// A step must set current before returning true, since the caller reads its yield value from
// there.
bool StartRoutine_MoveNext(StartRoutine* self, const ZarvikMethod*)
{
    switch (self->state++)
    {
    case 0:
        Trace("routine begins");
        self->current = NewWaitForSeconds(0.05f);
        return true;
    case 1:
        Trace("routine after WaitForSeconds");
        self->current = NewWaitForEndOfFrame();
        return true;
    case 2:
        Trace("routine after WaitForEndOfFrame");
        self->current = zarvik_object_new(NestedRoutine::zarvik_class);
        return true;
    case 3:
        Trace("routine after nested");
        self->current = nullptr;
        return false;
    default:
        return false;
    }
}

// Takes two calls: the first yields null, the second ends the routine. StartRoutine's last step
// waits for that end, hence "nested begins" in frame 4 and "nested ends" in frame 5.
bool NestedRoutine_MoveNext(NestedRoutine* self, const ZarvikMethod*)
{
    switch (self->state++)
    {
    case 0:
        Trace("nested begins");
        self->current = nullptr;
        return true;
    case 1:
        Trace("nested ends");
        return false;
    default:
        return false;
    }
}

ZarvikObject* Routine_Current(RoutineObject* self, const ZarvikMethod*)
{
    return self->current;
}
// Leaves current as it was; the first step of either routine overwrites it.
void Routine_Reset(RoutineObject* self, const ZarvikMethod*)
{
    self->state = 0;
}

// Traces first, because the raise does not return; the entry proves that Awake was entered.
void AwakeThrower_Awake(TestEngineObject*, const ZarvikMethod*)
{
    Trace("AwakeThrower.Awake");
    RaiseTestException("System", "InvalidOperationException", "awake failed");
}

void UpdateThrower_Update(TestEngineObject*, const ZarvikMethod*)
{
    Trace("UpdateThrower.Update");
    RaiseTestException("KovexEngine", "KovexException", "update failed");
}

// The managed argument sits between the object and the trailing method pointer.
void PauseListener_OnApplicationPause(TestEngineObject*, bool paused, const ZarvikMethod*)
{
    Trace(paused ? "PauseListener.OnApplicationPause(true)" : "PauseListener.OnApplicationPause(false)");
}

void PauseListener_OnApplicationFocus(TestEngineObject*, bool focused, const ZarvikMethod*)
{
    Trace(focused ? "PauseListener.OnApplicationFocus(true)" : "PauseListener.OnApplicationFocus(false)");
}

// Bound to Update, OnEnable and Start of BadSignatures. It traces nothing, so a call leaves no
// entry. For Start the result type is the one Tracer uses, and only the null result differs.
EnumeratorRef* Bad_Update(TestEngineObject*, const ZarvikMethod*)
{
    return nullptr;
}
void Bad_Awake(TestEngineObject*, int32_t, const ZarvikMethod*) {}

template <class Routine, auto MoveNext>
ZarvikClass* RoutineClass(ZarvikImage* image, const char* name)
{
    zarvik::ClassDef<Routine> def(image, "", name);
    def.field("state", &Routine::state).field("current", &Routine::current);
    // The template keyword is required because def's type depends on Routine.
    def.template method<MoveNext>("MoveNext");
    const ZarvikMethod* moveNext = def.last_method();
    def.template method<&Routine_Current>("get_Current");
    const ZarvikMethod* current = def.last_method();
    def.template method<&Routine_Reset>("Reset");
    const ZarvikMethod* reset = def.last_method();
    // The list carries no names, so its order matters: MoveNext, Current, Reset, as IEnumerator
    // declares them. Each pointer was taken right after its own method was added, as last_method
    // gives the latest one.
    def.implements(zarvik::corlib().ienumerator, {moveNext, current, reset});
    return def.done();
}

TestScriptClasses* BuildScripts()
{
    const TestEngineClasses& engine = GetTestEngineClasses();
    auto* made = new TestScriptClasses{};
    ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
    made->image = image;
    // Set before the classes whose methods return EnumeratorRef are defined below.
    EnumeratorRef::zarvik_class = zarvik::corlib().ienumerator;
    RoutineClass<StartRoutine, &StartRoutine_MoveNext>(image, "StartRoutine");
    RoutineClass<NestedRoutine, &NestedRoutine_MoveNext>(image, "NestedRoutine");

    made->tracer = zarvik::ClassDef<TracerScript>(image, "", "Tracer", engine.monoBehaviour)
                       .field("updates", &TracerScript::updates)
                       .method<&Script_ctor>(".ctor")
                       .method<&Tracer_Awake>("Awake")
                       .method<&Tracer_OnEnable>("OnEnable")
                       .method<&Tracer_Start>("Start")
                       .method<&Tracer_Update>("Update")
                       .method<&Tracer_FixedUpdate>("FixedUpdate")
                       .method<&Tracer_LateUpdate>("LateUpdate")
                       .method<&Tracer_OnDisable>("OnDisable")
                       .method<&Tracer_OnDestroy>("OnDestroy")
                       .done();
    // Returns an unfinished definition that already has its constructor; the caller adds methods
    // and must end with done().
    auto script = [&](const char* name, ZarvikClass* parent = nullptr)
    {
        zarvik::ClassDef<TestEngineObject> def(image, "", name, parent != nullptr ? parent : engine.monoBehaviour);
        def.method<&Script_ctor>(".ctor");
        return def;
    };
    made->awakeThrower = script("AwakeThrower")
                             .method<&AwakeThrower_Awake>("Awake")
                             .method<&AwakeThrower_OnEnable>("OnEnable")
                             .method<&AwakeThrower_Start>("Start")
                             .done();
    made->updateThrower =
        script("UpdateThrower").method<&UpdateThrower_Start>("Start").method<&UpdateThrower_Update>("Update").done();
    made->spinner = script("Spinner").method<&Spinner_Start>("Start").method<&Spinner_Update>("Update").done();
    made->abstractScript = script("AbstractScript").flags(kZarvikClassAbstract).done();
    // A backtick and a number end the metadata name of a generic .NET type: here, one type
    // parameter.
    made->genericScript = script("GenericScript`1").done();
    made->genericScript->generic = true;
    // Derives from the engine's object class directly, so it has no behaviour among its bases, and
    // it gets no constructor.
    made->notAScript = zarvik::ClassDef<TestEngineObject>(image, "", "NotAScript", engine.object).done();
    made->badSignatures = script("BadSignatures")
                              .method<&Bad_Update>("Update")
                              .method<&Bad_Awake>("Awake")
                              .method<&Bad_Update>("OnEnable")
                              .method<&Bad_Update>("Start")
                              .done();
    made->settings = script("Settings", engine.scriptableObject)
                         .method<&Settings_Awake>("Awake")
                         .method<&Settings_OnEnable>("OnEnable")
                         .done();
    // Must exist before Inner is nested in it. Inner's own namespace stays empty; Game comes from
    // the outer class.
    made->outer = zarvik::ClassDef<ZarvikObject>(image, "Game", "Outer").done();
    made->inner = zarvik::ClassDef<TestEngineObject>(image, "", "Inner", engine.monoBehaviour)
                      .nested_in(made->outer)
                      .method<&Script_ctor>(".ctor")
                      .method<&Inner_Update>("Update")
                      .done();
    made->pauseListener = script("PauseListener")
                              .method<&PauseListener_OnApplicationPause>("OnApplicationPause")
                              .method<&PauseListener_OnApplicationFocus>("OnApplicationFocus")
                              .done();
    // Many classes above share TestEngineObject as their C++ type, so its slot is given the
    // engine's base object class rather than one of theirs.
    TracerScript::zarvik_class = made->tracer;
    TestEngineObject::zarvik_class = engine.object;
    return made;
}
}

// Built on the first call and never freed, so the class pointers stay valid for the rest of the
// process.
const TestScriptClasses& GetTestScriptClasses()
{
    static const TestScriptClasses* classes = BuildScripts();
    return *classes;
}

// One list for the whole process. Nothing here empties it, so entries from earlier scripts remain
// until a caller clears them.
std::vector<std::string>& ScriptTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// Order counts as well as content. The wait begun in frame 1 ends in frame 4, between Update and
// LateUpdate. No OnDisable or OnDestroy is listed, so the trace has to be compared before the
// tracer is disabled or destroyed.
const std::vector<std::string>& ExpectedTracerFrames()
{
    static const std::vector<std::string> frames = {
        "0 Tracer.Awake", // before the first frame
        "0 Tracer.OnEnable",
        "1 Tracer.Start",   // the start call queued at the awake runs first
        "1 routine begins", // the coroutine's first step runs within Start
        "1 Tracer.FixedUpdate",
        "1 Tracer.Update",
        "1 Tracer.LateUpdate",
        "2 Tracer.FixedUpdate",
        "2 Tracer.Update",
        "2 Tracer.LateUpdate",
        "3 Tracer.FixedUpdate",
        "3 Tracer.Update",
        "3 Tracer.LateUpdate",
        "4 Tracer.FixedUpdate",
        "4 Tracer.Update",
        "4 routine after WaitForSeconds", // the delayed calls after Update
        "4 Tracer.LateUpdate",
        "4 routine after WaitForEndOfFrame", // after the frame's rendering
        "4 nested begins",                   // the nested coroutine yields null: next frame
        "5 Tracer.FixedUpdate",
        "5 Tracer.Update",
        "5 nested ends",
        "5 routine after nested", // the waiting coroutine resumes at once
        "5 Tracer.LateUpdate",
        "6 Tracer.FixedUpdate",
        "6 Tracer.Update",
        "6 Tracer.LateUpdate",
    };
    return frames;
}
