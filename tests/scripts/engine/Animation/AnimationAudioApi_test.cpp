// A script plays a legacy animation clip and reads its state through the
// engine assembly; the animation records' name tests and event accessors;
// the audio callbacks the native side calls by name feed a script's PCM
// reader with the clip's buffer.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Animation.h"
#include "scripts/engine/Audio.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Makes a new managed string at each call, so matches in these tests rest on the text and not on a
// shared object.
ZarvikString* Text(const char* utf8)
{
    return zarvik_string_new(utf8);
}

// The converted text is a separate buffer that must be released with zarvik_free_utf8, so it is
// copied first. A null buffer becomes an empty string, which means that a result of "" does not
// tell the two apart.
std::string Utf8(ZarvikString* text)
{
    char* raw = zarvik_string_to_utf8(text);
    std::string out = raw != nullptr ? raw : "";
    zarvik_free_utf8(raw);
    return out;
}

class AnimationAudioApiTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The tests use registered classes, such as
    // AnimationEvent::zarvik_class, and these need the engine assembly to be started.
    static void SetUpTestSuite() { StartEngineAssemblyScripting(); }
};

TEST_F(AnimationAudioApiTest, AScriptPlaysAClipAndReadsItsStates)
{
    ::Transform* root = MakeTransform("Root", nullptr);
    // The leading :: picks the native component. Inside this namespace plain Animation is the
    // managed type that scripts see.
    auto* native =
        dynamic_cast<::Animation*>(::Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Attached to the game object, so that destroying the hierarchy at the end destroys the
    // component as well.
    root->GetGameObject().AddComponentInternal(native);
    ClipPtr walk = MakeClip(), run = MakeClip(), wave = MakeClip();
    // The clips differ in name and length alone: Walk has its last key at 2 seconds, Run and Wave
    // at 0.5.
    for (::AnimationClip* clip : {walk.get(), run.get(), wave.get()})
    {
        clip->SetLegacy(true);
        Vector3Curve record;
        record.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        record.curve.AddKey(KeyframeTpl<Vector3f>(clip == walk.get() ? 2.0f : 0.5f, Vector3f(1, 0, 0)));
        // The curve goes in before AwakeAfterLoad, so the clip already has its keys when that call
        // runs. The length of 2 expected below comes from the last key.
        clip->GetPositionCurves().push_back(record);
        clip->AwakeAfterLoad(0);
    }
    walk->SetName("Walk");
    run->SetName("Run");
    wave->SetName("Wave");
    // This order is what scripts see later: index 0 is Walk, 1 is Run and 2 is Wave.
    native->SetClips({walk.get(), run.get(), wave.get()});
    // The wrapper is the managed object tied to the native component. The Animation_ functions
    // take it in place of a script's reference, with a null method pointer as last argument.
    auto* animation = reinterpret_cast<Animation*>(GetOrCreateScriptingWrapper(native));

    // Handing over clips does not start playback; PlayName does.
    EXPECT_FALSE(Animation_get_isPlaying(animation, nullptr));
    EXPECT_TRUE(Animation_PlayName(animation, Text("Walk"), nullptr));
    EXPECT_TRUE(Animation_get_isPlaying(animation, nullptr));
    EXPECT_TRUE(Animation_IsPlaying(animation, Text("Walk"), nullptr));
    EXPECT_FALSE(Animation_IsPlaying(animation, Text("Run"), nullptr));
    // Asked of the native component too, to show that the script call reached it and did not just
    // change the wrapper.
    EXPECT_TRUE(native->IsPlaying("Walk"));

    // Enumerating yields each state once, in the component's order.
    std::vector<std::string> names;
    // The enumerator starts before the first state, so MoveNext has to be called before Current is
    // read.
    AnimationEnumerator* states = Animation_GetEnumerator(animation, nullptr);
    while (AnimationEnumerator_MoveNext(states, nullptr))
        names.push_back(Utf8(AnimationState_get_name(
            static_cast<AnimationState*>(AnimationEnumerator_get_Current(states, nullptr)), nullptr)));
    EXPECT_EQ(names, (std::vector<std::string>{"Walk", "Run", "Wave"}));
    AnimationEnumerator_Reset(states, nullptr);
    // Back at -1, the next MoveNext steps to index 0 again.
    EXPECT_EQ(states->m_CurrentIndex, -1);

    AnimationState* first = Animation_GetStateAtIndex(animation, 0, nullptr);
    EXPECT_FLOAT_EQ(AnimationState_get_length(first, nullptr), 2.0f);
    EXPECT_FLOAT_EQ(AnimationClip_get_length(AnimationState_get_clip(first, nullptr), nullptr), 2.0f);
    // 1.25 has an exact binary form, so it survives the step from the script's float to the native
    // double and can be compared exactly below.
    AnimationState_set_time(first, 1.25f, nullptr);
    EXPECT_FLOAT_EQ(AnimationState_get_time(first, nullptr), 1.25f);
    // The state is looked up natively by name, so this shows that the managed state writes through
    // to the component's own state and holds no separate copy.
    EXPECT_DOUBLE_EQ(native->GetState("Walk")->GetTime(), 1.25);
    AnimationState_set_speed(first, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(native->GetState("Walk")->GetSpeed(), 0.5f);

    // Cross-fading with the defaults starts the other clip.
    Animation_CrossFade(animation, Text("Run"), nullptr);
    EXPECT_TRUE(Animation_IsPlaying(animation, Text("Run"), nullptr));
    // Three clips give the valid indexes 0 to 2, so 3 is the first one out of bounds.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Animation_GetStateAtIndex(animation, 3, nullptr); }),
              "KovexException: Animation State out of bounds!");
    // The native component goes away but the managed wrapper is still held. Using it must raise a
    // managed exception. Searching backwards from position 0 can match only at the start, so a
    // result of 0 means that the text begins with "NullReference".
    DestroyHierarchy(root);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Animation_GetStateCount(animation, nullptr); }).rfind("NullReference", 0),
              0u);
}

TEST_F(AnimationAudioApiTest, EnumeratingAnEmptyAnimationYieldsNothing)
{
    ::Transform* root = MakeTransform("Empty", nullptr);
    auto* native =
        dynamic_cast<::Animation*>(::Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
    root->GetGameObject().AddComponentInternal(native);
    // Without clips there are no states, so the first MoveNext must already answer false.
    AnimationEnumerator* states =
        Animation_GetEnumerator(reinterpret_cast<Animation*>(GetOrCreateScriptingWrapper(native)), nullptr);
    EXPECT_FALSE(AnimationEnumerator_MoveNext(states, nullptr));
    DestroyHierarchy(root);
}

TEST_F(AnimationAudioApiTest, StateRecordsMatchNamesByTheirHashes)
{
    // The leading null stands for the unused instance, as the method is static.
    const int32_t run = Animator_StringToHash(nullptr, Text("Base Layer.Run"), nullptr);
    // The native hash is converted to a signed value because scripts hold hashes as int32_t.
    EXPECT_EQ(run, static_cast<int32_t>(Zlib("Base Layer.Run"))) << "the native hash";
    struct Case
    {
        const char* what;
        AnimatorStateInfo info;
        bool isName;
    };
    // The first three fields are the short name, path and full path hashes, in that order. Each
    // matching case puts the hash in one of them and small unrelated numbers in the others, so a
    // test that skipped a field would fail on its case.
    const Case cases[] = {
        {"the full path only", {1, 2, run, 0, 0, 0, 0, 0, 0}, true},
        {"the short name only", {run, 2, 3, 0, 0, 0, 0, 0, 0}, true},
        {"the path only", {1, run, 3, 0, 0, 0, 0, 0, 0}, true},
        {"none", {1, 2, 3, 0, 0, 0, 0, 0, 0}, false},
    };
    // Taken by value because IsName wants a pointer to a record it may change, and the table is
    // const.
    for (Case c : cases)
        EXPECT_EQ(AnimatorStateInfo_IsName(&c.info, Text("Base Layer.Run"), nullptr), c.isName) << c.what;
    // The tag hash is the eighth field. The last one is the loop value, where 7 shows that any
    // non-zero number, not just 1, counts as looping.
    AnimatorStateInfo tagged{0, 0, 0, 0, 0, 0, 0, Animator_StringToHash(nullptr, Text("Attack"), nullptr), 7};
    EXPECT_TRUE(AnimatorStateInfo_IsTag(&tagged, Text("Attack"), nullptr));
    EXPECT_TRUE(AnimatorStateInfo_get_loop(&tagged, nullptr));
    // The hash sits in the user name field alone, so IsUserName matches while IsName does not. In
    // the last field 2 marks an entry transition and 4 an exit, and 2 | 4 sets both.
    AnimatorTransitionInfo transition{5, run, 6, 0, false, 2 | 4};
    EXPECT_TRUE(AnimatorTransitionInfo_IsUserName(&transition, Text("Base Layer.Run"), nullptr));
    EXPECT_FALSE(AnimatorTransitionInfo_IsName(&transition, Text("Base Layer.Run"), nullptr));
    EXPECT_TRUE(AnimatorTransitionInfo_get_entry(&transition, nullptr));
    EXPECT_TRUE(AnimatorTransitionInfo_get_exit(&transition, nullptr));
}

// An event's source decides which readers apply: 1 is a legacy animation, 2 an animator and 0
// neither. A reader that does not fit the source logs a message and the call still returns, so no
// exception is expected here.
TEST_F(AnimationAudioApiTest, EventsLogWhenReadForTheOtherComponent)
{
    LogCapture log;
    AnimationEvent* event = NewAnimationEvent();
    EXPECT_EQ(Utf8(event->m_FunctionName), "");
    // For a legacy source the state info logs and comes back zeroed. Reading the animation state
    // is allowed and logs nothing; it is null because none was set.
    event->m_Source = 1;
    const AnimatorStateInfo info = AnimationEvent_get_animatorStateInfo(event, nullptr);
    EXPECT_EQ(info.m_FullPath, 0);
    EXPECT_EQ(AnimationEvent_get_animationState(event, nullptr), nullptr);
    // With no source both kinds of reader complain, giving the second and third messages.
    event->m_Source = 0;
    AnimationEvent_get_animatorClipInfo(event, nullptr);
    AnimationEvent_get_animationState(event, nullptr);
    // With an animator source the two animator readers are silent.
    event->m_Source = 2;
    EXPECT_TRUE(AnimationEvent_get_isFiredByAnimator(event, nullptr));
    AnimationEvent_get_animatorClipInfo(event, nullptr);
    AnimationEvent_get_animatorStateInfo(event, nullptr);
    // Six reads that can log have run and three messages are expected. Comparing the whole list
    // therefore checks the silent reads as well as the order of the others.
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(messages,
              (std::vector<std::string>{kAnimatorStateInfoNotAnimatorMessage, kAnimatorClipInfoNotAnimatorMessage,
                                        kAnimationStateNotLegacyMessage}));
    // The data setter writes the string parameter; the two names share one field.
    AnimationEvent_set_data(event, Text("payload"), nullptr);
    EXPECT_EQ(Utf8(event->m_StringParameter), "payload");
}

// A member reached by name as a script reaches it, its result unboxed.
template <class R>
R Call(void* target, ZarvikClass* klass, const char* name, void* argument = nullptr)
{
    // The method is found by name and parameter count. A null argument selects the version without
    // parameters, so this helper cannot pass null to a setter.
    const ZarvikMethod* method = zarvik_class_get_method_from_name(klass, name, argument != nullptr ? 1 : 0);
    EXPECT_NE(method, nullptr) << name;
    // EXPECT_NE records the failure but does not stop the function, so it has to return before a
    // null method is invoked.
    if (method == nullptr)
        return R{};
    // The runtime takes a value as a pointer to it and a reference as the object itself. Callers
    // therefore pass &time for a float but the string pointer directly.
    void* args[] = {argument};
    ZarvikException* error = nullptr;
    ZarvikObject* result = zarvik_runtime_invoke(method, target, args, &error);
    EXPECT_EQ(error, nullptr) << name;
    // A reference result is the object itself, while a value comes back boxed and has to be
    // unboxed and copied out. For void there is nothing to return, and a null result for a value
    // type becomes that type's default.
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(result);
    else if constexpr (!std::is_void_v<R>)
        return result != nullptr ? *static_cast<R*>(zarvik_object_unbox(result)) : R{};
}

// An event's values are read and written through its accessors; every
// field of the state and transition records has its reader.
TEST_F(AnimationAudioApiTest, EventValuesAndRecordFieldsHaveTheirAccessors)
{
    AnimationEvent* event = NewAnimationEvent();
    ZarvikClass* eventClass = AnimationEvent::zarvik_class;
    // Named variables, because the setters are given their addresses.
    float time = 1.5f, number = 0.25f;
    int32_t integer = 7, options = 1;
    Call<void>(event, eventClass, "set_time", &time);
    Call<void>(event, eventClass, "set_functionName", Text("OnStep"));
    Call<void>(event, eventClass, "set_stringParameter", Text("left"));
    Call<void>(event, eventClass, "set_floatParameter", &number);
    Call<void>(event, eventClass, "set_intParameter", &integer);
    // The event refers to itself, which gives the test an object at hand whose identity can be
    // compared when it is read back.
    Call<void>(event, eventClass, "set_objectReferenceParameter", event);
    Call<void>(event, eventClass, "set_messageOptions", &options);
    EXPECT_EQ(Call<float>(event, eventClass, "get_time"), 1.5f);
    EXPECT_EQ(Utf8(Call<ZarvikString*>(event, eventClass, "get_functionName")), "OnStep");
    EXPECT_EQ(Utf8(Call<ZarvikString*>(event, eventClass, "get_stringParameter")), "left");
    EXPECT_EQ(Utf8(Call<ZarvikString*>(event, eventClass, "get_data")), "left") << "the same string";
    EXPECT_EQ(Call<float>(event, eventClass, "get_floatParameter"), 0.25f);
    EXPECT_EQ(Call<int32_t>(event, eventClass, "get_intParameter"), 7);
    EXPECT_EQ(Call<ZarvikObject*>(event, eventClass, "get_objectReferenceParameter"),
              reinterpret_cast<ZarvikObject*>(event));
    EXPECT_EQ(Call<int32_t>(event, eventClass, "get_messageOptions"), 1);

    // Each field holds a different value, so a reader bound to a neighbouring field would give a
    // wrong number instead of passing by chance.
    const AnimatorStateInfo state{11, 12, 13, 0.5f, 2.0f, 1.5f, 0.75f, 14, 1};
    // Boxing copies the record into a managed object, which then serves as the target of the calls
    // by name.
    ZarvikObject* boxedState = zarvik_value_box(AnimatorStateInfo::zarvik_class, &state);
    ZarvikClass* stateClass = AnimatorStateInfo::zarvik_class;
    EXPECT_EQ(Call<int32_t>(boxedState, stateClass, "get_nameHash"), 11);
    EXPECT_EQ(Call<int32_t>(boxedState, stateClass, "get_pathHash"), 12);
    EXPECT_EQ(Call<int32_t>(boxedState, stateClass, "get_fullPathHash"), 13);
    EXPECT_EQ(Call<float>(boxedState, stateClass, "get_normalizedTime"), 0.5f);
    EXPECT_EQ(Call<float>(boxedState, stateClass, "get_length"), 2.0f);
    EXPECT_EQ(Call<float>(boxedState, stateClass, "get_speed"), 1.5f);
    EXPECT_EQ(Call<float>(boxedState, stateClass, "get_speedMultiplier"), 0.75f);
    EXPECT_EQ(Call<int32_t>(boxedState, stateClass, "get_tagHash"), 14);
    EXPECT_TRUE(Call<bool>(boxedState, stateClass, "get_loop"));

    // Hashes in the order full path, user name, name, then the normalized time, the any-state flag
    // and the transition type.
    const AnimatorTransitionInfo transition{21, 22, 23, 0.25f, true, 2};
    ZarvikObject* boxedTransition = zarvik_value_box(AnimatorTransitionInfo::zarvik_class, &transition);
    ZarvikClass* transitionClass = AnimatorTransitionInfo::zarvik_class;
    EXPECT_EQ(Call<int32_t>(boxedTransition, transitionClass, "get_fullPathHash"), 21);
    EXPECT_EQ(Call<int32_t>(boxedTransition, transitionClass, "get_userNameHash"), 22);
    EXPECT_EQ(Call<int32_t>(boxedTransition, transitionClass, "get_nameHash"), 23);
    EXPECT_EQ(Call<float>(boxedTransition, transitionClass, "get_normalizedTime"), 0.25f);
    EXPECT_TRUE(Call<bool>(boxedTransition, transitionClass, "get_anyState"));
    EXPECT_TRUE(Call<bool>(boxedTransition, transitionClass, "get_entry"));
    // The type is 2, which has the entry bit but not the exit bit 4, so the two readers must
    // disagree.
    EXPECT_FALSE(Call<bool>(boxedTransition, transitionClass, "get_exit"));
}

// A script's PCM reader: fills the buffer with 0.25 * (index + 1).
std::vector<int32_t> g_Positions;
// The unused first and last parameters are the instance and the method, which a registered method
// receives besides its own arguments. For the buffer of four below it writes 0.25, 0.5, 0.75 and
// 1.
void Reader_Fill(ZarvikObject*, ZarvikArray* data, const ZarvikMethod*)
{
    for (int32_t i = 0; i < zarvik_array_length32(data); ++i)
        zarvik::ArrayAt<float>(data, i) = 0.25f * static_cast<float>(i + 1);
}
// Records the position in a global list, because a registered method is a plain function without
// access to the test's variables.
void Reader_Seek(ZarvikObject*, int32_t position, const ZarvikMethod*)
{
    g_Positions.push_back(position);
}

TEST_F(AnimationAudioApiTest, AScriptsPCMReaderFeedsTheClipsBuffer)
{
    // Static, so that the class is registered once in the process even if the test body runs
    // again.
    static ZarvikClass* feeder =
        zarvik::ClassDef<ZarvikObject>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "PCMFeeder")
            .method<&Reader_Fill>("Fill")
            .method<&Reader_Seek>("Seek")
            .done();
    // The instance both delegates are bound to; it arrives as the first parameter of Fill and
    // Seek.
    ZarvikObject* script = zarvik_object_new(feeder);
    auto* clip = reinterpret_cast<AudioClip*>(zarvik_object_new(AudioClip::zarvik_class));
    // The native side calls the clip's entry points by name.
    const ZarvikMethod* read =
        zarvik_class_get_method_from_name(AudioClip::zarvik_class, "InvokePCMReaderCallback_Internal", 1);
    const ZarvikMethod* seek =
        zarvik_class_get_method_from_name(AudioClip::zarvik_class, "InvokePCMSetPositionCallback_Internal", 1);
    // These are asserted because invoking a null method below would not be a readable failure. A
    // renamed entry point stops the test here.
    ASSERT_NE(read, nullptr);
    ASSERT_NE(seek, nullptr);
    // New array elements start at zero, which is what the check before the callbacks are set
    // relies on.
    ZarvikArray* buffer = zarvik_array_new(zarvik::corlib().single, 4);
    // The array is a reference and is passed as it is, while the position is a value and is passed
    // by address.
    void* readArgs[] = {buffer};
    int32_t position = 4410;
    void* seekArgs[] = {&position};
    ZarvikException* raised = nullptr;
    // Without callbacks nothing happens.
    zarvik_runtime_invoke(read, clip, readArgs, &raised);
    zarvik_runtime_invoke(seek, clip, seekArgs, &raised);
    // Both calls must return without an exception while the callback fields are still null, and
    // the untouched zero shows that nothing wrote to the buffer.
    EXPECT_EQ(raised, nullptr);
    EXPECT_EQ(zarvik::ArrayAt<float>(buffer, 0), 0.0f);
    // Fill is looked up by name with one parameter and bound to the script, so the clip reaches it
    // through the delegate alone.
    clip->m_PCMReaderCallback = static_cast<PCMReaderCallback*>(zarvik::NewDelegate(
        PCMReaderCallback::zarvik_class, script, zarvik_class_get_method_from_name(feeder, "Fill", 1)));
    clip->m_PCMSetPositionCallback = static_cast<PCMSetPositionCallback*>(zarvik::NewDelegate(
        PCMSetPositionCallback::zarvik_class, script, zarvik_class_get_method_from_name(feeder, "Seek", 1)));
    // The same two calls with the same arguments as before; the callbacks are the only difference,
    // so any effect comes from them.
    zarvik_runtime_invoke(read, clip, readArgs, &raised);
    zarvik_runtime_invoke(seek, clip, seekArgs, &raised);
    // Asserted before the buffer is read, since its contents would mean little after an exception.
    ASSERT_EQ(raised, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(zarvik::ArrayAt<float>(buffer, i), 0.25f * static_cast<float>(i + 1)) << i;
    // The seek was invoked twice but is recorded once, as the first call had no callback.
    EXPECT_EQ(g_Positions, (std::vector<int32_t>{4410}));

    // The configuration handler is called only when set.
    AudioSettings_InvokeOnAudioConfigurationChanged(nullptr, true, nullptr);
    EXPECT_EQ(g_Positions.size(), 1u);
}
}
}
