// A script that reads audio: its OnAudioFilterRead gets each block of the
// source it sits beside, and what it writes back is what is heard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"
#include "tests/support/Scripting/TestScripts.h"

namespace
{
struct FloatArray : ZarvikArray
{
    static inline ZarvikClass* zarvik_class;
};

std::atomic<int> g_Reads{0};
int g_Channels = 0;

void Filter_ctor(TestEngineObject*, const ZarvikMethod*) {}
void Filter_OnAudioFilterRead(TestEngineObject*, FloatArray* data, int32_t channels, const ZarvikMethod*)
{
    ++g_Reads;
    g_Channels = channels;
    const uint32_t count = zarvik_array_length(data);
    for (uint32_t i = 0; i < count; ++i)
        zarvik::ArrayAt<float>(data, i) *= 0.5f;
}

ZarvikClass* HalvingFilterClass()
{
    static ZarvikClass* klass = []
    {
        FloatArray::zarvik_class = zarvik_array_class_get(zarvik::corlib().single, 1);
        return zarvik::ClassDef<TestEngineObject>(GetTestScriptClasses().image, "", "HalvingFilter",
                                                  GetTestEngineClasses().monoBehaviour)
            .method<&Filter_ctor>(".ctor")
            .method<&Filter_OnAudioFilterRead>("OnAudioFilterRead")
            .done();
    }();
    return klass;
}

class AudioScriptFilterTest : public AudioSceneTest
{
protected:
    // A source playing through the halving script filter.
    AudioSource& PlayFilteredSource()
    {
        MakeListener(Vector3f(0, 0, 0));
        AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
        AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
        ScriptingObjectPtr instance =
            AddComponentByScriptingType(source.GetGameObject(), scripting_class_get_type_object(HalvingFilterClass()));
        EXPECT_NE(instance, nullptr);
        source.Play();
        return source;
    }

    void SetUp() override
    {
        AudioSceneTest::SetUp();
        // The script class is in the script assembly before it loads.
        GetTestScriptClasses();
        HalvingFilterClass();
        StartTestScripting({"Assembly-CSharp.dll"});
        Manager().GetScriptBufferManager().Reallocate();
    }
};

TEST_F(AudioScriptFilterTest, TheScriptHearsEachBlockAndWhatItWritesIsHeard)
{
    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    source.Play();
    const std::vector<float> plain = Step();
    const float level = std::fabs(plain[plain.size() / 2]);
    ASSERT_GT(level, 0.05f);
    source.Stop(true);

    g_Reads = 0;
    Kovex::GameObject& gameObject = source.GetGameObject();
    ScriptingObjectPtr instance =
        AddComponentByScriptingType(gameObject, scripting_class_get_type_object(HalvingFilterClass()));
    ASSERT_NE(instance, nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(ScriptingWrapperGetCachedPtr(instance));
    ASSERT_NE(behaviour, nullptr);
    // The filter's unit is made when the source plays, after the behaviour
    // started: it must not wait for an enable that already happened.
    source.Play();
    const std::vector<float> filtered = Step();
    EXPECT_GT(g_Reads, 0);
    EXPECT_EQ(g_Channels, 2);
    EXPECT_NEAR(std::fabs(filtered[filtered.size() / 2]), level * 0.5f, 0.01f);
    ASSERT_NE(behaviour->GetCustomFilterDSP(), nullptr);

    // Disabled, the script is not called and the sound passes as it is.
    behaviour->SetEnabled(false);
    g_Reads = 0;
    const std::vector<float> bypassed = Step();
    EXPECT_EQ(g_Reads, 0);
    EXPECT_NEAR(std::fabs(bypassed[bypassed.size() / 2]), level, 0.01f);
}
// The managed audio entry points are looked up once per build of their
// record (on first use, then whenever the class caches are refilled), and a
// missing one is reported then: the test engine assembly has none of them.
// The engine's own record of the classes it uses by name checks the audio
// configuration callback too, and reports it a second time.
TEST_F(AudioScriptFilterTest, TheManagedAudioMethodsAreLookedUpOnceAndAMissingOneIsReported)
{
    m_Log.Clear();
    RunCommonScriptingClassesFillCallbacks();
    Manager().ResetSoundSystem();
    Manager().ResetSoundSystem();
    const std::pair<const char*, size_t> expected[] = {
        {"Unable to find method InvokeOnAudioConfigurationChanged in [KovexEngine.dll]KovexEngine.AudioSettings", 2},
        {"Unable to find method InvokePCMReaderCallback_Internal in [KovexEngine.dll]KovexEngine.AudioClip", 1},
        {"Unable to find method InvokePCMSetPositionCallback_Internal in [KovexEngine.dll]KovexEngine.AudioClip", 1},
    };
    for (const auto& [message, count] : expected)
        EXPECT_EQ(m_Log.Count(message), count) << message;
}

// A filter added beside a source that already plays joins its effects at
// once: the added component is attached to the source's wet group.
TEST_F(AudioScriptFilterTest, AFilterAddedWhileTheSourcePlaysIsHeardAtOnce)
{
    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    source.Play();
    const std::vector<float> plain = Step();
    const float level = std::fabs(plain[plain.size() / 2]);
    ASSERT_GT(level, 0.05f);

    g_Reads = 0;
    ScriptingObjectPtr instance =
        AddComponentByScriptingType(source.GetGameObject(), scripting_class_get_type_object(HalvingFilterClass()));
    ASSERT_NE(instance, nullptr);
    const std::vector<float> filtered = Step();
    EXPECT_GT(g_Reads, 0);
    EXPECT_NEAR(std::fabs(filtered[filtered.size() / 2]), level * 0.5f, 0.01f);
}
// A reset closes the kit, which deletes every unit it made: a script filter
// beside the listener must get a new unit from the restart, keeping whether
// it was bypassed, instead of the listener reattaching the deleted one.
TEST_F(AudioScriptFilterTest, AResetGivesAListenersScriptFilterANewUnitThatKeepsItsBypass)
{
    AudioListener& listener = MakeListener(Vector3f(0, 0, 0));
    ScriptingObjectPtr instance =
        AddComponentByScriptingType(listener.GetGameObject(), scripting_class_get_type_object(HalvingFilterClass()));
    ASSERT_NE(instance, nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(ScriptingWrapperGetCachedPtr(instance));
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->GetOrCreateCustomFilterDSP(), nullptr);
    for (const bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        behaviour->SetEnabled(enabled);
        Manager().ResetSoundSystem();
        ASSERT_NE(behaviour->GetCustomFilterDSP(), nullptr);
        bool bypassed = !enabled;
        ASSERT_EQ(behaviour->GetCustomFilterDSP()->getBypass(&bypassed), FMOD_OK);
        EXPECT_EQ(bypassed, !enabled);
    }

    // The new unit is the one the listener hears through.
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    MakeSource("source", Vector3f(0, 0, 0), &clip).Play();
    g_Reads = 0;
    Step();
    EXPECT_EQ(g_Reads, 0);
    behaviour->SetEnabled(true);
    Step();
    EXPECT_GT(g_Reads, 0);
}

// A scripting reload remakes the filter's buffer while the mixer thread
// runs the script filter: the reload asks the kit for its block size, the
// mixer holds the kit's lock for a whole block and the filter's read takes
// the filter lock inside it. Taken in both orders they deadlocked.
TEST_F(AudioScriptFilterTest, AScriptingReloadWhileAScriptFilterPlaysNeverDeadlocks)
{
    PlayFilteredSource();
    Step();
    ASSERT_GT(g_Reads.load(), 0);
    const int32_t filterLength = Manager().GetScriptBufferManager().GetFilterLength();
    ASSERT_GT(filterLength, 0);

    // A deadlock cannot be undone: the watchdog ends the program instead of
    // holding the suite.
    std::promise<void> ended;
    std::thread watchdog(
        [done = ended.get_future()]
        {
            if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            {
                std::fprintf(stderr, "the reload and the mixer deadlocked\n");
                std::_Exit(1);
            }
        });
    std::atomic<bool> mixing{true};
    g_Reads = 0;
    std::thread mixer(
        [&]
        {
            while (mixing)
                Render(1024);
            // The filter attached this thread to scripting; it ends here.
            scripting_thread_detach(scripting_thread_current());
        });
    // The reloads go on until the mixer has run among them: a small machine
    // can finish any fixed count of reloads before the mixer's first block.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int reloads = 0;
    while ((reloads < 300 || g_Reads.load() == 0) && std::chrono::steady_clock::now() < giveUp)
    {
        Manager().GetScriptBufferManager().Reallocate();
        ++reloads;
    }
    mixing = false;
    mixer.join();
    ended.set_value();
    watchdog.join();
    EXPECT_GT(g_Reads.load(), 0) << "the filter ran during the " << reloads << " reloads";
    EXPECT_EQ(Manager().GetScriptBufferManager().GetFilterLength(), filterLength);
}
} // namespace
