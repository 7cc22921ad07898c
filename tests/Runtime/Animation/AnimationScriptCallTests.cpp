/*
 * Exercises the script-facing animation calls the way scripts reach them: a function is looked up
 * by its full managed name, cast to its signature and called directly. Registration has to come
 * before lookup, and the scripting runtime has to be up before a managed string or wrapper is
 * made. Results are compared with the native side, such as zlib's hash or the native state's time,
 * and managed exceptions are turned into plain text so they can be compared too. The last test
 * builds real objects and then destroys them to see what the leftover wrappers report.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

TEST(AnimationScriptCalls, ParameterNamesHashThroughTheBridgeLikeZlib)
{
    // Stops the test before registration if the animation calls were not entered, since the
    // lookups below would then fail for a less obvious reason.
    ASSERT_TRUE(AnimationInternalCallsEntered());
    RegisterAllInternalCalls();
    using HashCall = int (*)(ScriptingStringPtr);
    // The lookup returns an untyped function, so the alias must repeat the registered signature
    // exactly. It works before a domain exists; only making the strings below needs one.
    auto hash = reinterpret_cast<HashCall>(zarvik_resolve_icall("KovexEngine.Animator::StringToHash"));
    ASSERT_NE(hash, nullptr);
    EXPECT_NE(zarvik_resolve_icall("KovexEngine.AnimationClip::get_length"), nullptr);
    // Another test in the same process may have started the runtime already. Only the test that
    // started it shuts it down, so a shared domain outlives this one.
    const bool started = !zarvik_is_initialized();
    if (started)
        zarvik_init("Animation Test Domain");
    for (const char* name : {"", "Speed", "Base Layer.Run",
                             "Gr\xC3\xB6\xC3\x9F"
                             "e"})
    {
        SCOPED_TRACE(name);
        // The expected CRC is unsigned while the call returns int, so it is cast to compare the
        // same 32 bits; a CRC above 0x7FFFFFFF shows up as a negative number. The non-ASCII name
        // above is hashed over its UTF-8 bytes, and its literal is split because the final e would
        // otherwise be read as another hex digit.
        EXPECT_EQ(hash(zarvik_string_new(name)), int(Zlib(name)));
    }
    // A name with an embedded NUL hashes only the part before it.
    EXPECT_EQ(hash(zarvik_string_new_len("ab\0cd", 5)), int(Zlib("ab")));
    if (started)
        zarvik_shutdown();
}

TEST(AnimationScriptCalls, LegacyAnimationCallsAreRegistered)
{
    // Repeated here so that this test does not depend on the one above having run first. The calls
    // are only looked up, not made, so no runtime is started.
    RegisterAllInternalCalls();
    for (const char* name :
         {"KovexEngine.Animation::INTERNAL_CALL_Sample", "KovexEngine.Animation::get_isPlaying",
          "KovexEngine.Animation::IsPlaying", "KovexEngine.Animation::Play", "KovexEngine.Animation::CrossFade",
          "KovexEngine.Animation::PlayDefaultAnimation", "KovexEngine.Animation::GetStateCount"})
        EXPECT_NE(zarvik_resolve_icall(name), nullptr) << name;
}

namespace
{
// Builds "<class>: <message>" from a managed exception. One without text still ends in the colon
// and space, which the last checks below expect.
std::string ManagedMessage(const zarvik::ManagedException& thrown)
{
    ZarvikException* exception = thrown.exception();
    return std::string(zarvik_class_get_name(exception->header.klass)) + ": " +
           ScriptingStringToUTF8(exception->message).c_str();
}

// Runs the call, drops its result and returns the managed exception's text, or an empty string
// when nothing was thrown. Exceptions of other types pass through and fail the test.
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& thrown)
    {
        return ManagedMessage(thrown);
    }
    return "";
}

// The cast is unchecked: the caller has to name the exact signature, and an unregistered name
// gives null, not a usable function.
template <class Function>
Function Resolve(const char* name)
{
    return reinterpret_cast<Function>(zarvik_resolve_icall(name));
}
} // namespace

// A component with two legacy clips, reached through its script wrapper.
TEST(AnimationScriptCalls, StateObjectsAreOnePerStateAndForgetADeletedState)
{
    // Wrappers are managed objects, so scripting has to be running before the component gets one.
    StartTestScripting({});
    Transform* root = MakeTransform("Root", nullptr);
    auto* animation =
        dynamic_cast<Animation*>(Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
    root->GetGameObject().AddComponentInternal(animation);
    ClipPtr walk = MakeClip(), run = MakeClip();
    for (AnimationClip* clip : {walk.get(), run.get()})
    {
        clip->SetLegacy(true);
        Vector3Curve record;
        record.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        // The last key gives the clip its length: 2 seconds for walk and half a second for run,
        // which lets get_length tell the two apart.
        record.curve.AddKey(KeyframeTpl<Vector3f>(clip == walk.get() ? 2.0f : 0.5f, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(record);
        clip->AwakeAfterLoad(0);
    }
    walk->SetName("Walk");
    run->SetName("Run");
    // The states follow the order of this list, so index 0 is Walk and index 1 is Run. The names
    // are set beforehand because the states are looked up by them further down.
    animation->SetClips({walk.get(), run.get()});
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(animation);
    ASSERT_NE(self, nullptr);

    using StateAt = ScriptingObjectPtr (*)(ScriptingObjectPtr, int);
    auto stateAt = Resolve<StateAt>("KovexEngine.Animation::GetStateAtIndex");
    auto getTime = Resolve<float (*)(ScriptingObjectPtr)>("KovexEngine.AnimationState::get_time");
    auto setTime = Resolve<void (*)(ScriptingObjectPtr, float)>("KovexEngine.AnimationState::set_time");
    auto getSpeed = Resolve<float (*)(ScriptingObjectPtr)>("KovexEngine.AnimationState::get_speed");
    auto setSpeed = Resolve<void (*)(ScriptingObjectPtr, float)>("KovexEngine.AnimationState::set_speed");
    auto getLength = Resolve<float (*)(ScriptingObjectPtr)>("KovexEngine.AnimationState::get_length");
    auto setLayer = Resolve<void (*)(ScriptingObjectPtr, int)>("KovexEngine.AnimationState::set_layer");
    auto getClip = Resolve<ScriptingObjectPtr (*)(ScriptingObjectPtr)>("KovexEngine.AnimationState::get_clip");
    auto getName = Resolve<ScriptingStringPtr (*)(ScriptingObjectPtr)>("KovexEngine.AnimationState::get_name");

    ScriptingObjectPtr first = stateAt(self, 0);
    ASSERT_NE(first, nullptr);
    // Asking twice must give the same object, so that scripts can compare states by reference.
    EXPECT_EQ(stateAt(self, 0), first);
    ScriptingObjectPtr second = stateAt(self, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(std::string(ScriptingStringToUTF8(getName(second)).c_str()), "Run");
    EXPECT_FLOAT_EQ(getLength(first), 2.0f);
    EXPECT_EQ(getClip(first), GetOrCreateScriptingWrapper(walk.get()));
    setTime(first, 1.25f);
    EXPECT_FLOAT_EQ(getTime(first), 1.25f);
    EXPECT_DOUBLE_EQ(animation->GetState("Walk")->GetTime(), 1.25);
    // Kept as a double, read as the float nearest to it.
    animation->GetState("Walk")->SetTime(16777217.25);
    // Above 2^24 neighbouring floats are 2 apart. 16777217.25 lies 1.25 above 16777216 and 0.75
    // below 16777218, so the float read back is 16777218.
    EXPECT_EQ(getTime(first), float(16777217.25));
    setTime(first, 1.25f);
    setSpeed(first, -2.0f);
    EXPECT_FLOAT_EQ(getSpeed(first), -2.0f);
    setLayer(second, 3);
    EXPECT_EQ(animation->GetState("Run")->GetLayer(), 3);
    // A new layer must mark the state for re-sorting. The mask leaves other dirty flags out of the
    // comparison.
    EXPECT_EQ(animation->GetState("Run")->TakeDirtyFlags() & AnimationState::kResort, AnimationState::kResort);

    // With two states the valid indices are 0 and 1, so these are the nearest ones outside on
    // either side.
    for (int index : {-1, 2})
        EXPECT_EQ(RaisedBy([&] { stateAt(self, index); }), "KovexException: Animation State out of bounds!") << index;

    // Once the component and its states are gone, the state objects say so.
    DestroyHierarchy(root);
    // The state object outlives the native state it stood for. Calls on a state name GetRef in the
    // message, for a deleted state as for a null one, while the component's calls further down
    // leave the message empty.
    EXPECT_EQ(RaisedBy([&] { getTime(first); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { getName(nullptr); }), "NullReferenceException: GetRef");
    // The component's own calls find no component behind its wrapper.
    auto count = Resolve<int (*)(ScriptingObjectPtr)>("KovexEngine.Animation::GetStateCount");
    auto playing = Resolve<bool (*)(ScriptingObjectPtr)>("KovexEngine.Animation::get_isPlaying");
    EXPECT_EQ(RaisedBy([&] { stateAt(self, 0); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { count(self); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { playing(nullptr); }), "NullReferenceException: ");
}
