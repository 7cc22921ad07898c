// Script behaviours running their events, coroutines and error reports
// through the bridge, frame by frame on the virtual clock.
#include <gtest/gtest.h>

#define GC_THREADS
#include <gc/gc.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/AnimationBindingInterface.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "tests/support/Log/ConsoleCapture.h"
#include "tests/support/Scripting/TestScripts.h"

namespace
{
class ScriptBehaviourTest : public ScriptingFixture
{
};

std::vector<std::string> Trimmed(const std::vector<std::string>& trace, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& line : trace)
        if (line.find(prefix) != std::string::npos)
            kept.push_back(line);
    return kept;
}

// A script whose methods take arguments, and one with OnGUI.
void Receiver_ctor(TestEngineObject*, const ZarvikMethod*) {}
void Receiver_Pair(TestEngineObject*, int32_t, int32_t, const ZarvikMethod*)
{
    ScriptTrace().push_back("Pair");
}
void Receiver_Count(TestEngineObject*, int32_t count, const ZarvikMethod*)
{
    ScriptTrace().push_back("Count " + std::to_string(count));
}
void Receiver_OnGUI(TestEngineObject*, const ZarvikMethod*) {}
ZarvikClass* ReceiverClass()
{
    static ZarvikClass* made = zarvik::ClassDef<TestEngineObject>(zarvik::register_image("Assembly-CSharp.dll"), "",
                                                                  "Receiver", GetTestEngineClasses().monoBehaviour)
                                   .method<&Receiver_ctor>(".ctor")
                                   .method<&Receiver_Pair>("Pair")
                                   .method<&Receiver_Count>("Count")
                                   .method<&Receiver_OnGUI>("OnGUI")
                                   .done();
    return made;
}

// A script with one message kept for enabled receivers (OnPreRender) and
// one sent to disabled ones too (OnTransformParentChanged).
void Listener_OnPreRender(TestEngineObject*, const ZarvikMethod*)
{
    ScriptTrace().push_back("OnPreRender");
}
void Listener_OnTransformParentChanged(TestEngineObject*, const ZarvikMethod*)
{
    ScriptTrace().push_back("OnTransformParentChanged");
}
ZarvikClass* ListenerClass()
{
    static ZarvikClass* made = zarvik::ClassDef<TestEngineObject>(zarvik::register_image("Assembly-CSharp.dll"), "",
                                                                  "Listener", GetTestEngineClasses().monoBehaviour)
                                   .method<&Receiver_ctor>(".ctor")
                                   .method<&Listener_OnPreRender>("OnPreRender")
                                   .method<&Listener_OnTransformParentChanged>("OnTransformParentChanged")
                                   .done();
    return made;
}

// An enumerator that yields its "current" for "steps" steps, then traces
// its name as it ends, or throws instead.
struct YieldingRoutine : ZarvikObject
{
    int32_t steps;
    ZarvikObject* current;
    ZarvikString* name;
    bool throws;
    static inline ZarvikClass* zarvik_class;
};
bool YieldingRoutine_MoveNext(YieldingRoutine* self, const ZarvikMethod*)
{
    if (self->steps-- > 0)
        return true;
    if (self->throws)
        RaiseTestException("System", "InvalidOperationException", "routine failed");
    ScriptTrace().push_back(std::string(ScriptingStringToUTF8(self->name).c_str()) + " ends");
    return false;
}
ZarvikObject* YieldingRoutine_Current(YieldingRoutine* self, const ZarvikMethod*)
{
    return self->current;
}
void YieldingRoutine_Reset(YieldingRoutine*, const ZarvikMethod*) {}
ZarvikObject* NewYieldingRoutine(const char* name, int32_t steps, ZarvikObject* current, bool throws = false)
{
    static ZarvikClass* klass = []
    {
        zarvik::ClassDef<YieldingRoutine> def(zarvik::register_image("Assembly-CSharp.dll"), "", "YieldingRoutine");
        def.field("steps", &YieldingRoutine::steps)
            .field("current", &YieldingRoutine::current)
            .field("name", &YieldingRoutine::name)
            .field("throws", &YieldingRoutine::throws);
        def.method<&YieldingRoutine_MoveNext>("MoveNext");
        const ZarvikMethod* moveNext = def.last_method();
        def.method<&YieldingRoutine_Current>("get_Current");
        const ZarvikMethod* current = def.last_method();
        def.method<&YieldingRoutine_Reset>("Reset");
        const ZarvikMethod* reset = def.last_method();
        def.implements(zarvik::corlib().ienumerator, {moveNext, current, reset});
        return def.done();
    }();
    auto* routine = reinterpret_cast<YieldingRoutine*>(zarvik_object_new(klass));
    routine->steps = steps;
    routine->current = current;
    routine->name = zarvik_string_new(name);
    routine->throws = throws;
    return routine;
}

TEST_F(ScriptBehaviourTest, EventsAndCoroutineStepsFollowTheFrames)
{
    Kovex::GameObject* gameObject = MakeGameObject("Traced");
    MonoBehaviour* behaviour = AddScript(*gameObject, GetTestScriptClasses().tracer);
    ASSERT_NE(behaviour, nullptr);
    // Each frame lasts 0.02 s with one fixed step (the first, at time 0,
    // as well); the count is the time manager's frame count. The
    // WaitForSeconds(0.05) yielded at time 0 is due in frame 4 (time 0.06).
    for (int frame = 0; frame < 6; ++frame)
        Frame(frame == 0 ? 0.0 : 0.02);

    EXPECT_EQ(ScriptTrace(), ExpectedTracerFrames());
    EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0);

    ScriptTrace().clear();
    DestroyObjectImmediateChecked(gameObject, false);
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"6 Tracer.OnDisable", "6 Tracer.OnDestroy"}));
}

TEST_F(ScriptBehaviourTest, ExceptionsAreLoggedWithTheBehavioursInstanceID)
{
    Kovex::GameObject* gameObject = MakeGameObject("Throwing");
    MonoBehaviour* awake = AddScript(*gameObject, GetTestScriptClasses().awakeThrower);
    MonoBehaviour* update = AddScript(*gameObject, GetTestScriptClasses().updateThrower);
    Frame(0.0);
    Frame(0.02);

    // Awake threw: the behaviour is disabled, OnEnable and Start never run.
    EXPECT_FALSE(awake->GetEnabled());
    EXPECT_TRUE(Trimmed(ScriptTrace(), "AwakeThrower.OnEnable").empty());
    EXPECT_TRUE(Trimmed(ScriptTrace(), "AwakeThrower.Start").empty());
    // Update throws every frame and keeps running.
    EXPECT_EQ(Trimmed(ScriptTrace(), "UpdateThrower.Update").size(), 2u);
    EXPECT_TRUE(update->GetEnabled());

    const std::vector<LoggedEntry> expected = {
        {"InvalidOperationException: awake failed", kLogManagedExceptionMode, awake->GetInstanceID()},
        {"KovexException: update failed", kLogManagedExceptionMode, update->GetInstanceID()},
        {"KovexException: update failed", kLogManagedExceptionMode, update->GetInstanceID()},
    };
    EXPECT_EQ(Entries(), expected);
    DestroyObjectImmediateChecked(gameObject, false);
}

TEST_F(ScriptBehaviourTest, DisabledBehaviourIsAwokenButNotEnabledOrStarted)
{
    Kovex::GameObject* gameObject = MakeGameObject("Quiet", false);
    MonoBehaviour* behaviour = AddScript(*gameObject, GetTestScriptClasses().tracer);
    behaviour->SetEnabled(false);
    gameObject->Activate();
    Frame(0.0);
    Frame(0.02);
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"0 Tracer.Awake"}));

    ScriptTrace().clear();
    behaviour->SetEnabled(true);
    Frame(0.02);
    EXPECT_EQ(ScriptTrace(),
              (std::vector<std::string>{"2 Tracer.OnEnable", "3 Tracer.Start", "3 routine begins",
                                        "3 Tracer.FixedUpdate", "3 Tracer.Update", "3 Tracer.LateUpdate"}));
    DestroyObjectImmediateChecked(gameObject, false);
}

// A method called by name with one argument: a parameter count other than
// one is refused with both lines of the error and nothing is called; an int
// parameter takes a boxed float truncated.
TEST_F(ScriptBehaviourTest, ADisabledScriptMissesOnlyTheMessagesKeptForEnabledReceivers)
{
    Kovex::GameObject* gameObject = MakeGameObject("Listening");
    MonoBehaviour* behaviour = AddScript(*gameObject, ListenerClass());
    ASSERT_NE(behaviour, nullptr);
    auto send = [&]
    {
        MessageData none;
        SendMessageToObject(*behaviour, kOnPreRender, none);
        SendMessageToObject(*behaviour, kOnTransformParentChanged, none);
    };
    ScriptTrace().clear();
    send();
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"OnPreRender", "OnTransformParentChanged"}));
    ScriptTrace().clear();
    behaviour->SetEnabled(false);
    send();
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"OnTransformParentChanged"}));
    ScriptTrace().clear();
    behaviour->SetEnabled(true);
    send();
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"OnPreRender", "OnTransformParentChanged"}));
}

// The animation module as far as a class registers bindings with it.
class RegistrationRecorder final : public IAnimation
{
public:
    struct Registration
    {
        int32_t classID;
        int32_t type;
        const IAnimationBinding* binding;
        bool operator==(const Registration&) const = default;
    };
    bool GetSkeletonNodeIndices(Animator&, const uint32_t*, int, uint16_t*) override { return false; }
    void RegisterBinding(int32_t classID, int32_t type, IAnimationBinding* binding) override
    {
        registered.push_back({classID, type, binding});
    }
    void UnregisterBinding(int32_t classID, int32_t type, IAnimationBinding* binding) override
    {
        unregistered.push_back({classID, type, binding});
    }
    JobFence& GetAnimatorFence(Animator&) override { return fence; }
    Animator* AsAnimator(Object&) override { return nullptr; }
    std::vector<Registration> registered, unregistered;
    JobFence fence;
};

TEST_F(ScriptBehaviourTest, TheBehaviourClassRegistersTheEnabledFlagsAnimationBinding)
{
    RegistrationRecorder animation;
    IAnimation* kept = GetIAnimation();
    SetIAnimation(&animation);
    MonoBehaviour::InitializeClass();
    MonoBehaviour::CleanupClass();
    SetIAnimation(kept);
    const RegistrationRecorder::Registration expected{114, 24, &GetMonoBehaviourEnabledBinding()};
    EXPECT_EQ(animation.registered, std::vector<RegistrationRecorder::Registration>{expected});
    EXPECT_EQ(animation.unregistered, std::vector<RegistrationRecorder::Registration>{expected});
}

// A curve of "m_Enabled" (not an object-reference one) binds to a script
// behaviour as a bool; it reads 1 or 0, and a value further than 0.001
// from 0 enables the behaviour.
TEST_F(ScriptBehaviourTest, TheEnabledFlagsBindingReadsAndSetsTheFlag)
{
    const IAnimationBinding& binding = GetMonoBehaviourEnabledBinding();
    GenericBinding generic;
    EXPECT_TRUE(binding.BindAttributeName("m_Enabled", 0, generic));
    EXPECT_FALSE(binding.BindAttributeName("m_Enabled", 1, generic)) << "an object-reference curve";
    EXPECT_FALSE(binding.BindAttributeName("m_Name", 0, generic));

    Kovex::GameObject* gameObject = MakeGameObject("Animated");
    MonoBehaviour* behaviour = AddScript(*gameObject, ListenerClass());
    ASSERT_NE(behaviour, nullptr);
    CurveBindingTarget target;
    EXPECT_EQ(binding.BindCurve(behaviour, generic, target), 100001);
    EXPECT_EQ(binding.BindCurve(gameObject, generic, target), -1);
    target.targetObject = behaviour;
    EXPECT_EQ(binding.GetFloatValue(target), 1.0f);
    EXPECT_EQ(binding.GetObjectReferenceValue(target), 0);
    struct Case
    {
        float value;
        bool enabled;
    };
    for (const Case& c : {Case{0.0f, false}, Case{0.002f, true}, Case{0.001f, false}, Case{-0.002f, true},
                          Case{-0.001f, false}, Case{1.0f, true}, Case{0.0005f, false}})
    {
        binding.SetFloatValue(target, c.value);
        EXPECT_EQ(behaviour->GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(binding.GetFloatValue(target), c.enabled ? 1.0f : 0.0f) << c.value;
    }
}

TEST_F(ScriptBehaviourTest, ArgumentsMustFitTheMethodsParameters)
{
    Kovex::GameObject* gameObject = MakeGameObject("Receiving");
    MonoBehaviour* behaviour = AddScript(*gameObject, ReceiverClass());
    ASSERT_NE(behaviour, nullptr);
    ScriptTrace().clear();
    const float boxed = 2.75f;
    ZarvikObject* argument = zarvik_value_box(zarvik::corlib().single, &boxed);
    {
        LogCapture capture;
        behaviour->InvokeMethodOrCoroutineChecked(scripting_class_get_method_from_name(ReceiverClass(), "Pair", 2),
                                                  argument);
        EXPECT_EQ(capture.CountExactly("Failed to call function Pair of class Receiver\nCalling function Pair with 1 "
                                       "parameter but the function requires 2."),
                  1u);
        behaviour->InvokeMethodOrCoroutineChecked(scripting_class_get_method_from_name(ReceiverClass(), "Count", 1),
                                                  nullptr);
        EXPECT_EQ(capture.CountExactly("Failed to call function Count of class Receiver\nCalling function Count with "
                                       "no parameters but the function requires 1."),
                  1u);
    }
    EXPECT_TRUE(ScriptTrace().empty());
    behaviour->InvokeMethodOrCoroutineChecked(scripting_class_get_method_from_name(ReceiverClass(), "Count", 1),
                                              argument);
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"Count 2"}));
    DestroyObjectImmediateChecked(gameObject, false);
}

// Without the immediate-mode GUI module a behaviour with OnGUI is told so
// each time it joins the managers.
TEST_F(ScriptBehaviourTest, OnGUIWithoutTheGUIModuleIsReportedOnEveryEnable)
{
    IIMGUI* installed = GetIIMGUI();
    SetIIMGUI(nullptr);
    ConsoleCapture console;
    Kovex::GameObject* gameObject = MakeGameObject("Drawing");
    MonoBehaviour* behaviour = AddScript(*gameObject, ReceiverClass());
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    size_t reports = 0;
    for (const std::string& text : console.Texts())
        reports += text == "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is "
                           "stripped.\n";
    EXPECT_EQ(reports, 2u);
    DestroyObjectImmediateChecked(gameObject, false);
    SetIIMGUI(installed);
}

// Only one coroutine may wait for another: the second to yield the same
// running coroutine is told so and never resumes; the first resumes when
// the awaited one ends. A record its managed object lets go of while it
// runs lives until it ends.
TEST_F(ScriptBehaviourTest, ASecondCoroutineWaitingForTheSameOneNeverResumes)
{
    Kovex::GameObject* gameObject = MakeGameObject("Waiting");
    MonoBehaviour* behaviour = AddScript(*gameObject, ReceiverClass());
    ASSERT_NE(behaviour, nullptr);
    Frame(0.0);
    ScriptTrace().clear();
    const int live = Coroutine::GetLiveCount();
    ZarvikObject* awaited = behaviour->StartCoroutineWithEnumerator(NewYieldingRoutine("awaited", 2, nullptr));
    ASSERT_NE(awaited, nullptr);
    LogCapture capture;
    ZarvikObject* first = behaviour->StartCoroutineWithEnumerator(NewYieldingRoutine("first", 1, awaited));
    ZarvikObject* second = behaviour->StartCoroutineWithEnumerator(NewYieldingRoutine("second", 1, awaited));
    EXPECT_EQ(capture.CountExactly("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                   "coroutine can wait for another coroutine!"),
              1u);
    EXPECT_EQ(second, nullptr) << "nothing will resume it: it ends with its first step";
    // Released by its managed object while it still runs: it runs on and
    // its record goes when it ends.
    Coroutine::ReleaseFromManaged(ScriptingCoroutineRecord(awaited));
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.02);
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"awaited ends", "first ends"}));
    EXPECT_EQ(Coroutine::GetLiveCount(), live + 1) << "the first is held by its managed object";
    DestroyObjectImmediateChecked(gameObject, false);
    Coroutine::ReleaseFromManaged(ScriptingCoroutineRecord(first)); // what its finaliser would do
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
}

// A coroutine whose MoveNext throws is logged against its owner and leaves
// the owner's list with that step; the coroutine waiting for it is let go
// of without being resumed.
TEST_F(ScriptBehaviourTest, ACoroutineThatThrowsEndsAndItsWaiterNeverResumes)
{
    Kovex::GameObject* gameObject = MakeGameObject("Failing");
    MonoBehaviour* behaviour = AddScript(*gameObject, ReceiverClass());
    ASSERT_NE(behaviour, nullptr);
    Frame(0.0);
    ScriptTrace().clear();
    const int live = Coroutine::GetLiveCount();
    const int running = behaviour->GetActiveCoroutineCount();
    ZarvikObject* failing = behaviour->StartCoroutineWithEnumerator(NewYieldingRoutine("failing", 1, nullptr, true));
    ASSERT_NE(failing, nullptr);
    ZarvikObject* waiter = behaviour->StartCoroutineWithEnumerator(NewYieldingRoutine("waiter", 1, failing));
    ASSERT_NE(waiter, nullptr);
    EXPECT_EQ(behaviour->GetActiveCoroutineCount(), running + 2);
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.02);
    EXPECT_TRUE(ScriptTrace().empty()) << "neither ended normally";
    EXPECT_EQ(behaviour->GetActiveCoroutineCount(), running);
    const std::vector<LoggedEntry> expected = {
        {"InvalidOperationException: routine failed", kLogManagedExceptionMode, behaviour->GetInstanceID()}};
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(Coroutine::GetLiveCount(), live + 2) << "both held by their managed objects only";
    for (ZarvikObject* wrapper : {failing, waiter})
        Coroutine::ReleaseFromManaged(ScriptingCoroutineRecord(wrapper)); // what their finalisers would do
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
    DestroyObjectImmediateChecked(gameObject, false);
}

TEST_F(ScriptBehaviourTest, StoppingCoroutinesCancelsTheirContinuations)
{
    Kovex::GameObject* gameObject = MakeGameObject("Stopped");
    MonoBehaviour* behaviour = AddScript(*gameObject, GetTestScriptClasses().tracer);
    Frame(0.0);
    ASSERT_EQ(behaviour->GetActiveCoroutineCount(), 1);
    const int before = Coroutine::GetLiveCount();
    behaviour->StopCoroutineByName("Start");
    EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0);
    EXPECT_EQ(Coroutine::GetLiveCount(), before - 1) << "the cancelled continuation released the record";
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.02);
    EXPECT_TRUE(Trimmed(ScriptTrace(), "routine after").empty());
    DestroyObjectImmediateChecked(gameObject, false);
}

TEST_F(ScriptBehaviourTest, DestroyingTheOwnerDropsItsCoroutines)
{
    Kovex::GameObject* gameObject = MakeGameObject("Gone");
    AddScript(*gameObject, GetTestScriptClasses().tracer);
    Frame(0.0);
    const int before = Coroutine::GetLiveCount();
    DestroyObjectImmediateChecked(gameObject, false);
    EXPECT_EQ(Coroutine::GetLiveCount(), before - 1);
    ScriptTrace().clear();
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.02);
    EXPECT_TRUE(ScriptTrace().empty());
}

TEST_F(ScriptBehaviourTest, MissingAndUnusableScriptsLeaveTheBehaviourWithoutInstance)
{
    Kovex::GameObject* gameObject = MakeGameObject("Broken");
    struct Case
    {
        ZarvikClass* klass;
        const char* warning;
    };
    const TestScriptClasses& scripts = GetTestScriptClasses();
    const Case cases[] = {
        {scripts.abstractScript, "The class named 'AbstractScript' is abstract. The script class can't be abstract!"},
        {scripts.notAScript, "The class named 'NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& c : cases)
    {
        MonoBehaviour* behaviour = MakeObject<MonoBehaviour>();
        gameObject->AddComponentInternal(behaviour);
        LogCapture capture;
        behaviour->SetClass(c.klass);
        EXPECT_EQ(capture.CountExactly(c.warning), 1u) << c.warning;
        EXPECT_EQ(behaviour->GetInstance(), nullptr);
        behaviour->Update(); // nothing to call
    }
    // The script it already has given again (none, for a new behaviour)
    // only repeats the missing-script check; a script that is gone binds the
    // behaviour to a missing class, reported by its type's text.
    MonoBehaviour* missing = MakeObject<MonoBehaviour>();
    gameObject->AddComponentInternal(missing);
    LogCapture capture;
    missing->SetScript(PPtr<MonoScript>());
    missing->SetScript(PPtr<MonoScript>());
    EXPECT_EQ(capture.CountExactly("The referenced script on this Behaviour (Game Object 'Broken') is missing!"), 2u);
    EXPECT_EQ(capture.CountExactly("The referenced script on this Behaviour is missing!"), 0u);
    EXPECT_EQ(missing->GetScriptCache(), nullptr);
    MonoScript* gone = MonoScript::CreateForClass(GetTestScriptClasses().spinner);
    const PPtr<MonoScript> goneReference(gone);
    DestroySingleObject(gone);
    missing->SetScript(goneReference);
    EXPECT_EQ(capture.CountExactly("The referenced script on this Behaviour is missing!"), 1u);
    missing->SetScript(goneReference);
    EXPECT_EQ(capture.CountExactly("The referenced script on this Behaviour (Game Object 'Broken') is missing!"), 3u);
    EXPECT_EQ(missing->GetInstance(), nullptr);
    DestroyObjectImmediateChecked(gameObject, false);
}

TEST_F(ScriptBehaviourTest, WrapperOfABehaviourIsItsScriptInstance)
{
    Kovex::GameObject* gameObject = MakeGameObject("Wrapped");
    MonoBehaviour* unbound = MakeObject<MonoBehaviour>();
    gameObject->AddComponentInternal(unbound);
    EXPECT_EQ(GetOrCreateScriptingWrapper(unbound), nullptr) << "made by the script machinery only";
    MonoBehaviour* behaviour = AddScript(*gameObject, GetTestScriptClasses().spinner);
    ScriptingObjectPtr instance = GetOrCreateScriptingWrapper(behaviour);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(scripting_object_get_class(instance), GetTestScriptClasses().spinner);
    EXPECT_EQ(ScriptingWrapperGetInstanceID(instance), behaviour->GetInstanceID());
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(instance), behaviour);
    EXPECT_EQ(ScriptingWrapperForInstanceID(behaviour->GetInstanceID()), instance);

    // The engine object's wrapper comes from its class, bound once.
    ScriptingObjectPtr go = GetOrCreateScriptingWrapper(gameObject);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(scripting_object_get_class(go), GetTestEngineClasses().gameObject);
    EXPECT_EQ(GetOrCreateScriptingWrapper(gameObject), go);

    DestroyObjectImmediateChecked(gameObject, false);
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(instance), nullptr) << "the wrapper learns its object is gone";
    EXPECT_EQ(ScriptingWrapperGetInstanceID(go), 0);
}

TEST_F(ScriptBehaviourTest, ScriptObjectGetsAwakeAndOnEnableAtLoad)
{
    MonoBehaviour* settings = MakeObject<MonoBehaviour>();
    settings->SetClass(GetTestScriptClasses().settings);
    settings->AwakeAfterLoad(4);
    EXPECT_EQ(ScriptTrace(), (std::vector<std::string>{"0 Settings.Awake", "0 Settings.OnEnable"}));
    DestroySingleObject(settings);
}
}

namespace
{
// The managed heap after a full collection, in bytes.
int64_t HeapAfterCollection()
{
    zarvik_gc_collect();
    zarvik_gc_collect();
    return zarvik_gc_get_heap_size();
}
} // namespace

// A game object with three scripts whose Update throws every frame.
class ThrowingScriptsTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        m_GameObject = MakeGameObject("Throwing");
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(AddScript(*m_GameObject, GetTestScriptClasses().updateThrower), nullptr);
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(m_GameObject, false);
        ScriptBehaviourTest::TearDown();
    }
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            Frame(0.02);
        ScriptTrace().clear();
    }
    Kovex::GameObject* m_GameObject = nullptr;
};

// What the thrown exceptions and their messages and stack traces took is
// garbage once logged, so the heap after a full collection stays where it
// was after the first thousand frames.
TEST_F(ThrowingScriptsTest, ExceptionsThrownEveryFrameLeaveNothingBehindInTheHeap)
{
    Frames(1000);
    const int64_t atThousand = HeapAfterCollection();
    Frames(2000);
    const int64_t atThreeThousand = HeapAfterCollection();
    EXPECT_EQ(Entries().size(), 9000u) << "every exception was logged";
    // 6,000 more exceptions held with their texts would be tens of
    // megabytes; the collector's own growth while it warms up is about one
    // (1.1 MB at 1,000 frames, 2.1 MB from 3,000 on, flat to 11,000).
    EXPECT_LT(atThreeThousand - atThousand, 4 << 20)
        << atThousand << " bytes after 1,000 frames, " << atThreeThousand << " after 3,000";
}

// The handles the exceptions were carried by are all given back.
TEST_F(ThrowingScriptsTest, ExceptionsThrownEveryFrameLeaveTheHandleCountWhereItStarted)
{
    Frames(1);
    const size_t start = zarvik_gchandle_count();
    Frames(3334);
    EXPECT_EQ(Entries().size(), 3u * 3335u) << "every exception was logged";
    EXPECT_EQ(zarvik_gchandle_count(), start) << "after 10,002 throws";
}

namespace
{
// The bytes the managed heap holds in use after a full collection (the
// heap's own size also counts the free space the collector keeps).
int64_t HeapInUseAfterCollection()
{
    zarvik_gc_collect();
    zarvik_gc_collect();
    return static_cast<int64_t>(GC_get_heap_size()) - static_cast<int64_t>(GC_get_free_bytes());
}

int g_LongThrows = 0;

// Three exceptions a frame through the engine's raiser, two caught by the
// script itself, each with a text of a few kilobytes unlike the last.
void LongThrower_Update(TestEngineObject*, const ZarvikMethod*)
{
    const std::string filler(3000, 'x');
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            RaiseKovexException("caught %d %s", ++g_LongThrows, filler.c_str());
        }
        catch (const zarvik::ManagedException&)
        {
        }
    }
    RaiseKovexException("update failed %d %s", ++g_LongThrows, filler.c_str());
}
void LongThrower_ctor(TestEngineObject*, const ZarvikMethod*) {}
} // namespace

// Exceptions whose texts are kilobytes long: the collector may let its
// heap grow before it collects (it collects after an amount of allocation
// that grows with its roots), but what the exceptions took is garbage once
// logged: nothing of it is still in use after a collection.
TEST_F(ScriptBehaviourTest, LongExceptionTextsCaughtOrLoggedAreCollected)
{
    static ZarvikClass* const longThrower =
        zarvik::ClassDef<TestEngineObject>(GetTestScriptClasses().image, "", "LongThrower",
                                           GetTestEngineClasses().monoBehaviour)
            .method<&LongThrower_ctor>(".ctor")
            .method<&LongThrower_Update>("Update")
            .done();
    Kovex::GameObject* gameObject = MakeGameObject("LongThrowing");
    ASSERT_NE(AddScript(*gameObject, longThrower), nullptr);
    auto frames = [&](int count)
    {
        for (int frame = 0; frame < count; ++frame)
            Frame(0.02);
        ScriptTrace().clear();
    };
    frames(1000);
    const int64_t atThousand = HeapInUseAfterCollection();
    frames(2000);
    const int64_t atThreeThousand = HeapInUseAfterCollection();
    EXPECT_EQ(g_LongThrows, 9000);
    const std::vector<LoggedEntry> logged = Entries();
    ASSERT_EQ(logged.size(), 3000u) << "every uncaught exception was logged";
    EXPECT_EQ(logged.back().message.rfind("KovexException: update failed 9000 xxx", 0), 0u);
    EXPECT_EQ(logged.back().message.size(), std::string("KovexException: update failed 9000 ").size() + 3000);
    // 6,000 exceptions held with their texts (two copies of 3 KB each at
    // the least) would be over 30 MB.
    EXPECT_LT(atThreeThousand - atThousand, 1 << 20)
        << atThousand << " bytes in use after 1,000 frames, " << atThreeThousand << " after 3,000";
    DestroyObjectImmediateChecked(gameObject, false);
}

namespace
{
// Scripts that trace their enable and disable calls: a behaviour, a script
// object and an animator state script, each with OnWillRenderObject, which
// a game object learns of.
void Unloaded_OnEnable(TestEngineObject*, const ZarvikMethod*)
{
    ScriptTrace().push_back("OnEnable");
}
void Unloaded_OnDisable(TestEngineObject*, const ZarvikMethod*)
{
    ScriptTrace().push_back("OnDisable");
}
void Unloaded_OnWillRenderObject(TestEngineObject*, const ZarvikMethod*) {}
ZarvikClass* TracedEnableClass(const char* name, ZarvikClass* base)
{
    return zarvik::ClassDef<TestEngineObject>(zarvik::register_image("Assembly-CSharp.dll"), "", name, base)
        .method<&Receiver_ctor>(".ctor")
        .method<&Unloaded_OnEnable>("OnEnable")
        .method<&Unloaded_OnDisable>("OnDisable")
        .method<&Unloaded_OnWillRenderObject>("OnWillRenderObject")
        .done();
}
ZarvikClass* ShelvedBehaviourClass()
{
    static ZarvikClass* made = TracedEnableClass("ShelvedBehaviour", GetTestEngineClasses().monoBehaviour);
    return made;
}
ZarvikClass* StoredObjectClass()
{
    static ZarvikClass* made = TracedEnableClass("StoredObject", GetTestEngineClasses().scriptableObject);
    return made;
}
ZarvikClass* StoredStateClass()
{
    static ZarvikClass* made = TracedEnableClass("StoredState", GetTestEngineClasses().stateMachineBehaviour);
    return made;
}
} // namespace

// A game object that awoke before its script was bound (as a load awakes
// the objects it read) learns the script's messages when the script awakes.
TEST_F(ScriptBehaviourTest, AScriptsAwakeRefreshesItsGameObjectsMessages)
{
    Kovex::GameObject* gameObject = MakeGameObject("Loaded");
    MonoBehaviour* behaviour = MakeObject<MonoBehaviour>();
    gameObject->AppendComponentEntry(behaviour);
    gameObject->UpdateSupportedMessages();
    ASSERT_EQ(gameObject->GetSupportedMessages(), 0u);
    behaviour->SetClass(ShelvedBehaviourClass());
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(behaviour->GetSupportedMessages(), 16u);

    behaviour->AwakeAfterLoad(0);
    EXPECT_EQ(gameObject->GetSupportedMessages(), 16u);
    DestroyObjectImmediateChecked(gameObject, false);
}

// Unloading a script calls OnDisable only for the classes that get OnEnable
// as they are loaded (script objects, animator state scripts among them),
// whether or not they awoke; a behaviour on a game object never had OnEnable
// from the load and gets no OnDisable.
TEST_F(ScriptBehaviourTest, UnloadingDisablesOnlyTheScriptsTheLoadEnabled)
{
    struct Case
    {
        const char* name;
        ZarvikClass* klass;
        bool onGameObject;
        bool persistent;
        bool disabled;
    };
    const Case cases[] = {
        {"behaviour on an inactive game object", ShelvedBehaviourClass(), true, true, false},
        {"script object", StoredObjectClass(), false, true, true},
        {"state script made at run time", StoredStateClass(), false, false, true},
        {"state script stored in an asset", StoredStateClass(), false, true, true},
    };
    for (const Case& c : cases)
    {
        Kovex::GameObject* gameObject = c.onGameObject ? MakeGameObject("Prefab", false) : nullptr;
        MonoBehaviour* behaviour = MakeObject<MonoBehaviour>();
        if (gameObject != nullptr)
            gameObject->AddComponentInternal(behaviour);
        behaviour->SetIsPersistent(c.persistent);
        MonoScript* script = MonoScript::CreateForClass(c.klass);
        ASSERT_NE(script, nullptr) << c.name;
        behaviour->SetScript(script);
        ASSERT_NE(behaviour->GetInstance(), nullptr) << c.name;
        ASSERT_FALSE(behaviour->DidAwake()) << c.name;
        ScriptTrace().clear();

        EXPECT_TRUE(behaviour->CallOnDisableForUnload()) << c.name;
        EXPECT_EQ(ScriptTrace(), c.disabled ? std::vector<std::string>{"OnDisable"} : std::vector<std::string>{})
            << c.name;

        behaviour->SetIsPersistent(false);
        if (gameObject != nullptr)
            DestroyObjectImmediateChecked(gameObject, false);
        else
            DestroySingleObject(behaviour);
        DestroySingleObject(script);
    }
}

namespace
{
class KeepingRemap final : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID; }
};
} // namespace

// Remapping that writes the references back applies the script reference
// as given: unchanged, it repeats the missing-script check, which speaks
// only of a missing script; a look that writes nothing back says nothing.
TEST_F(ScriptBehaviourTest, RemappingWrittenBackRepeatsTheMissingScriptCheck)
{
    Kovex::GameObject* gameObject = MakeGameObject("Remapped");
    MonoBehaviour* missing = MakeObject<MonoBehaviour>();
    gameObject->AddComponentInternal(missing);
    MonoScript* gone = MonoScript::CreateForClass(GetTestScriptClasses().spinner);
    const PPtr<MonoScript> goneReference(gone);
    DestroySingleObject(gone);
    missing->SetScript(goneReference);
    MonoBehaviour* bound = AddScript(*gameObject, GetTestScriptClasses().spinner);
    ASSERT_NE(bound, nullptr);
    ScriptingObjectPtr instance = bound->GetInstance();

    const char* warning = "The referenced script on this Behaviour (Game Object 'Remapped') is missing!";
    KeepingRemap keep;
    LogCapture capture;
    PPtrRemapTransfer look(0, &keep, false);
    missing->VirtualRedirectTransfer(look);
    bound->VirtualRedirectTransfer(look);
    EXPECT_EQ(capture.CountExactly(warning), 0u);
    PPtrRemapTransfer writeBack(0, &keep, true);
    missing->VirtualRedirectTransfer(writeBack);
    bound->VirtualRedirectTransfer(writeBack);
    EXPECT_EQ(capture.CountExactly(warning), 1u);
    EXPECT_EQ(bound->GetInstance(), instance) << "an unchanged script keeps its instance";
    DestroyObjectImmediateChecked(gameObject, false);
}
