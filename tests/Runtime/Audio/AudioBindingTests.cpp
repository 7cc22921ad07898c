// The audio source's internal calls as scripts reach them: entered under
// their managed names, setters with their refusals, one-shots from a
// managed clip, and a source without its native object raising the managed
// null reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Calls the audio source's bindings through raw function pointers looked up by managed name, then
// checks the effect on the native AudioSource, the log or the mixed output. The fixture starts
// test scripting on top of the audio scene, and each test then resolves its calls, makes native
// objects in the scene and wraps them as managed ones to pass as arguments. Names are resolved and
// wrappers made only after SetUp has started scripting.
class AudioBindingTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        AudioSceneTest::SetUp();
        StartTestScripting({});
    }

    template <class Function>
    Function Call(const char* name)
    {
        // The cast is unchecked: the signature given as Function must match the registered call,
        // so callers spell it out and test the pointer for null before using it.
        return reinterpret_cast<Function>(zarvik_resolve_icall(name));
    }

    ScriptingObjectPtr Wrap(Object* object)
    {
        // The same managed component class wraps sources and clips alike; the bound native object
        // is what tells them apart.
        return BindScriptingWrapper(zarvik_object_new(GetTestEngineClasses().component), object);
    }
};

TEST_F(AudioBindingTest, SettersReachTheSourceAndRefuseWhatIsNotANumber)
{
    ASSERT_TRUE(AudioSourceInternalCallsEntered());
    auto getVolume = Call<float (*)(ScriptingObjectPtr)>("KovexEngine.AudioSource::get_volume");
    auto setVolume = Call<void (*)(ScriptingObjectPtr, float)>("KovexEngine.AudioSource::set_volume");
    auto setPitch = Call<void (*)(ScriptingObjectPtr, float)>("KovexEngine.AudioSource::set_pitch");
    ASSERT_NE(getVolume, nullptr);
    ASSERT_NE(setVolume, nullptr);
    ASSERT_NE(setPitch, nullptr);

    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), nullptr);
    ScriptingObjectPtr self = Wrap(&source);
    setVolume(self, 0.25f);
    // 0.25 is exact in binary, so plain equality holds.
    EXPECT_EQ(getVolume(self), 0.25f);
    EXPECT_EQ(source.GetVolume(), 0.25f);

    setPitch(self, 2.0f);
    EXPECT_EQ(source.GetPitch(), 2.0f);
    struct Case
    {
        float value;
        const char* warning;
    };
    for (const Case& c :
         {Case{std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
          Case{-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
          Case{std::nanf(""), "Attempt to set pitch to NaN value from script ignored!"}})
    {
        // Both infinities expect the same text, so without clearing, the first one's warning would
        // satisfy the second case.
        m_Log.Clear();
        setPitch(self, c.value);
        EXPECT_TRUE(m_Log.Contains(c.warning)) << c.value;
        EXPECT_EQ(source.GetPitch(), 2.0f) << "kept";
    }
}

TEST_F(AudioBindingTest, PlayOneShotPlaysAManagedClipAndANullOneNothing)
{
    auto playOneShot =
        Call<void (*)(ScriptingObjectPtr, ScriptingObjectPtr, float)>("KovexEngine.AudioSource::PlayOneShot");
    ASSERT_NE(playOneShot, nullptr);
    MakeListener(Vector3f(0, 0, 0));
    // A constant signal has no zero crossings, so one sample is enough to tell sound from silence.
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), nullptr);
    ScriptingObjectPtr self = Wrap(&source);

    // The null clip goes first, while the count is still 0, so a one-shot started by it would
    // show.
    playOneShot(self, nullptr, 1.0f);
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    playOneShot(self, Wrap(&clip), 0.5f);
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    const std::vector<float> out = Step();
    // 0.5 in the clip at volume 0.5 gives 0.25 before any other gain, well above the threshold.
    EXPECT_GT(std::fabs(out[out.size() / 2]), 0.05f) << "heard";
}

TEST_F(AudioBindingTest, ASourceWithoutItsNativeObjectRaisesANullReference)
{
    auto getVolume = Call<float (*)(ScriptingObjectPtr)>("KovexEngine.AudioSource::get_volume");
    ASSERT_NE(getVolume, nullptr);
    // Created without BindScriptingWrapper, unlike the objects from Wrap, so no native object is
    // attached.
    ScriptingObjectPtr orphan = zarvik_object_new(GetTestEngineClasses().component);
    bool raised = false;
    try
    {
        getVolume(orphan);
    }
    catch (const zarvik::ManagedException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}
} // namespace
