// A script plays an audio source through the engine assembly: its volume and
// pitch reach the source, a one-shot of a managed clip (with the default
// volume scale) is heard on the offline output, and a null clip plays
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Audio.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Drives an audio source through its script bindings and checks the native source and the offline
// output. The fixture adds script start-up to the native audio scene set-up, and the tests pass
// wrappers of native sources and clips to the bindings.
class AudioApiTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        AudioSceneTest::SetUp();
        StartEngineAssemblyScripting();
    }
};

TEST_F(AudioApiTest, AScriptPlaysASourceAndReadsItsVolume)
{
    Start();
    MakeListener(Vector3f(0, 0, 0));
    ::AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    ::AudioSource& native = MakeSource("source", Vector3f(0, 0, 0), nullptr);
    // The wrappers are created on demand from native objects; the exact class checks below show
    // that each type gets its own managed class.
    auto* source = reinterpret_cast<AudioSource*>(GetOrCreateScriptingWrapper(&native));
    auto* managedClip = reinterpret_cast<AudioClip*>(GetOrCreateScriptingWrapper(&clip));
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(zarvik_object_get_class(source), AudioSource::zarvik_class);
    ASSERT_EQ(zarvik_object_get_class(managedClip), AudioClip::zarvik_class);

    AudioSource_set_volume(source, 0.25f, nullptr);
    EXPECT_EQ(AudioSource_get_volume(source, nullptr), 0.25f);
    EXPECT_EQ(native.GetVolume(), 0.25f);
    AudioSource_set_pitch(source, 1.5f, nullptr);
    EXPECT_EQ(native.GetPitch(), 1.5f);
    // Volume and pitch go back to 1 so that the level heard at the end does not depend on the
    // values tried above.
    AudioSource_set_volume(source, 1.0f, nullptr);
    AudioSource_set_pitch(source, 1.0f, nullptr);

    // The null clip is played first, while the count is still 0, so any one-shot it started would
    // show.
    AudioSource_PlayOneShot(source, nullptr, 1.0f, nullptr);
    EXPECT_EQ(native.GetOneShotCount(), 0u);
    AudioSource_PlayOneShotDefault(source, managedClip, nullptr);
    EXPECT_EQ(native.GetOneShotCount(), 1u);
    const std::vector<float> out = Step();
    // Samples the middle of the step; the bound lies well under the clip's constant 0.5, leaving
    // room for gain applied on the way.
    EXPECT_GT(std::fabs(out[out.size() / 2]), 0.05f) << "heard";
}

TEST_F(AudioApiTest, ADestroyedSourceRaisesANullReference)
{
    // A wrapper allocated directly has no native source behind it, which is the state a destroyed
    // source leaves.
    auto* orphan = reinterpret_cast<AudioSource*>(zarvik_object_new(AudioSource::zarvik_class));
    // rfind with position 0 is a starts-with test, so the rest of the message is left open.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { AudioSource_get_volume(orphan, nullptr); }).rfind("NullReference", 0), 0u);
}
}
}
