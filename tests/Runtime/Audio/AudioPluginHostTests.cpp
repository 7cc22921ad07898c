// Native effect plugins: the host's list follows the registered libraries,
// units made from a definition run the plugin's callbacks, a side-chain
// target whose sender skipped a block hears silence, spatializers are found
// by name only when they are spatializers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioPluginHost.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
struct PluginCalls
{
    int creates = 0, releases = 0, processes = 0;
    float sideChainSeen = -1.0f;
    float lastParameter = 0.0f;
};
PluginCalls g_Calls;

int CountCreate(AudioPluginEffectState*)
{
    ++g_Calls.creates;
    return 0;
}
int CountRelease(AudioPluginEffectState*)
{
    ++g_Calls.releases;
    return 0;
}
// Halves the signal; notes the side-chain's first sample.
int Halve(AudioPluginEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    ++g_Calls.processes;
    if (state->sideChainBuffer != nullptr)
        g_Calls.sideChainSeen = state->sideChainBuffer[0];
    for (unsigned int i = 0; i < length * static_cast<unsigned>(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return 0;
}
int RememberParameter(AudioPluginEffectState*, int, float value)
{
    g_Calls.lastParameter = value;
    return 0;
}
int FailCreate(AudioPluginEffectState*)
{
    return 1;
}
int RefuseParameter(AudioPluginEffectState*, int, float)
{
    return 1;
}

AudioEffectDefinition Definition(const char* name, uint64_t flags)
{
    AudioEffectDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.create = &CountCreate;
    definition.release = &CountRelease;
    definition.process = &Halve;
    definition.setFloatParameter = &RememberParameter;
    return definition;
}

AudioEffectParameterDefinition g_Gain = {"Gain", "dB", "How loud", -80.0f, 0.0f, -6.0f, {}};
AudioEffectDefinition g_Halver = []
{
    AudioEffectDefinition d = Definition("Halver", 0);
    d.parameterCount = 1;
    d.parameters = &g_Gain;
    return d;
}();
AudioEffectDefinition g_SameName = Definition("Halver", 0);
AudioEffectDefinition g_Space = Definition("Space", kAudioEffectFlagSpatializer);
AudioEffectDefinition g_Ducked = Definition("Ducked", kAudioEffectFlagSideChainTarget);

int FirstLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_Halver, &g_Space, &g_Ducked};
    *definitions = list;
    return 3;
}
AudioEffectDefinition g_Broken = []
{
    AudioEffectDefinition d = Definition("Broken", 0);
    d.create = &FailCreate;
    return d;
}();
AudioEffectDefinition g_Refuser = []
{
    AudioEffectDefinition d = Definition("Refuser", 0);
    d.parameterCount = 1;
    d.parameters = &g_Gain;
    d.setFloatParameter = &RefuseParameter;
    return d;
}();
int BrokenLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_Broken};
    *definitions = list;
    return 1;
}
// A name that fills all 32 bytes of its field, with no terminator.
const char kFullName[] = "SpatializerWithAThirtyTwoByteNam";
static_assert(sizeof(kFullName) == 33);
AudioEffectDefinition g_FullName = []
{
    AudioEffectDefinition d = Definition("", kAudioEffectFlagSpatializer);
    std::memcpy(d.name, kFullName, sizeof(d.name));
    return d;
}();
int FullNameLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_FullName};
    *definitions = list;
    return 1;
}
int RefusingLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_Refuser};
    *definitions = list;
    return 1;
}
int SecondLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_SameName};
    *definitions = list;
    return 1;
}

class AudioPluginHostTest : public AudioSceneTest
{
protected:
    void TearDown() override
    {
        UnregisterAudioPluginLibrary(&FirstLibrary);
        UnregisterAudioPluginLibrary(&SecondLibrary);
        UnregisterAudioPluginLibrary(&BrokenLibrary);
        UnregisterAudioPluginLibrary(&RefusingLibrary);
        UnregisterAudioPluginLibrary(&FullNameLibrary);
        AudioSceneTest::TearDown();
    }
};

TEST_F(AudioPluginHostTest, TheListFollowsTheLibrariesAndItsUnitsRunThePlugin)
{
    g_Calls = PluginCalls();
    RegisterAudioPluginLibrary(&FirstLibrary);
    RegisterAudioPluginLibrary(&SecondLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 3) << "a second effect of the same name gets no wrapper";
    AudioPluginWrapper* halver = list[0];
    EXPECT_STREQ(halver->GetName(), "Halver");
    EXPECT_EQ(halver->GetDefinition()->parameterCount, 1u);
    EXPECT_STREQ(halver->GetDefinition()->parameters[0].description, "How loud");
    EXPECT_NE(halver->GetDefinition()->parameters[0].description, g_Gain.description) << "an owned copy";

    FMOD::DSP* dsp = halver->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(g_Calls.creates, 1);
    EXPECT_EQ(halver->GetUnitCount(), 1);
    ASSERT_EQ(dsp->setParameter(0, -12.0f), FMOD_OK);
    EXPECT_EQ(g_Calls.lastParameter, -12.0f);
    AudioPluginEffectState* state = PluginStateOfDSP(dsp);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->structSize, 80u);
    EXPECT_EQ(state->hostAPIVersion, kAudioPluginHostAPIVersion);

    ASSERT_EQ(Manager().GetMasterChannelGroup()->addDSP(dsp, nullptr), FMOD_OK);
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(4800, 0.5f));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    source.Play();
    const std::vector<float> out = Step();
    EXPECT_GT(g_Calls.processes, 0);
    EXPECT_FLOAT_EQ(out[200], 0.25f) << "the plugin halves the mix";
    EXPECT_EQ(state->sampleRate, 48000u) << "refreshed from the host before processing";

    // The first library goes: its wrappers are destroyed and their units
    // released; the Halver name is still offered by the second library, so
    // its wrapper and unit stay.
    AudioPluginWrapper* space = nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i]->GetName(), "Space") == 0)
            space = list[i];
    ASSERT_NE(space, nullptr);
    FMOD::DSP* spaceUnit = space->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(spaceUnit, nullptr);
    UnregisterAudioPluginLibrary(&FirstLibrary);
    list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], halver);
    EXPECT_EQ(g_Calls.releases, 1) << "the Space unit went with its wrapper";
    EXPECT_EQ(halver->GetUnitCount(), 1);
}

TEST_F(AudioPluginHostTest, APluginThatFailsToCreateLeavesNoUnitBehind)
{
    g_Calls = PluginCalls();
    RegisterAudioPluginLibrary(&BrokenLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0]->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(list[0]->GetUnitCount(), 0);
    EXPECT_EQ(list[0]->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr), nullptr)
        << "and can be tried again";
    EXPECT_EQ(list[0]->GetUnitCount(), 0);
}

// What a plugin refuses reaches the kit as 80 (unsupported); a unit that no
// longer names its state answers 36 (invalid handle).
TEST_F(AudioPluginHostTest, RefusalsAndLostStatesReachTheKitAsItsResults)
{
    RegisterAudioPluginLibrary(&RefusingLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    FMOD::DSP* dsp = list[0]->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(dsp->setParameter(0, 1.0f), 80);

    void* state = nullptr;
    ASSERT_EQ(dsp->getUserData(&state), FMOD_OK);
    ASSERT_EQ(dsp->setUserData(nullptr), FMOD_OK);
    EXPECT_EQ(dsp->setParameter(0, 1.0f), 36);
    ASSERT_EQ(dsp->setUserData(state), FMOD_OK);
    EXPECT_EQ(dsp->release(), FMOD_OK);
    EXPECT_EQ(list[0]->GetUnitCount(), 0);
}

// A plugin's name may fill its whole field: it is read as those 32 bytes,
// never past them.
TEST_F(AudioPluginHostTest, ASpatializerWhoseNameFillsItsFieldIsFoundByThatName)
{
    RegisterAudioPluginLibrary(&FullNameLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0]->GetName(), kFullName);
    Manager().m_SpatializerPlugin = kFullName;
    EXPECT_EQ(Manager().GetSpatializerPlugin(), list[0]);
    Manager().RefreshPluginList(&count);
    EXPECT_EQ(count, 1) << "the same definition is listed once";
}

TEST_F(AudioPluginHostTest, SpatializersAreFoundByNameOnlyWhenTheyAreSpatializers)
{
    RegisterAudioPluginLibrary(&FirstLibrary);
    int count = 0;
    Manager().RefreshPluginList(&count);
    Manager().m_SpatializerPlugin = "Halver";
    EXPECT_EQ(Manager().GetSpatializerPlugin(), nullptr);
    Manager().m_SpatializerPlugin = "Space";
    AudioPluginWrapper* space = Manager().GetSpatializerPlugin();
    ASSERT_NE(space, nullptr);
    dynamic_array<AudioPluginWrapper*> spatializers;
    Manager().GetSpatializerPlugins(spatializers);
    EXPECT_EQ(spatializers.size(), 1u);

    MakeListener(Vector3f(0, 0, 0));
    AudioSource& source = MakeSource("source", Vector3f(3, 0, 4), nullptr);
    source.m_RolloffMode = kRolloffLinear;
    source.m_MinDistance = 0.0f;
    source.m_MaxDistance = 10.0f;
    source.SetSpatialize(true);
    EXPECT_EQ(space->GetUnitCount(), 1) << "the source made a unit of the spatializer";
    EXPECT_NEAR(source.GetAttenuation(), 0.5f, 1e-5f);

    Manager().m_SpatializerPlugin = "Halver";
    AudioSource& other = MakeSource("other", Vector3f(0, 0, 0), nullptr);
    m_Log.Clear();
    other.SetSpatialize(true);
    EXPECT_TRUE(m_Log.Contains("Failed to initialize spatializer. No plugin has been selected."));
}

TEST_F(AudioPluginHostTest, ASideChainTargetWhoseSenderSkippedABlockHearsSilence)
{
    RegisterAudioPluginLibrary(&FirstLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    AudioPluginWrapper* ducked = nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i]->GetName(), "Ducked") == 0)
            ducked = list[i];
    ASSERT_NE(ducked, nullptr);
    std::vector<float> sideChain(8192, 0.75f);
    FMOD::DSP* dsp = ducked->CreateDSP(Manager().GetFMODSystem(), nullptr, sideChain.data(), nullptr);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(Manager().GetMasterChannelGroup()->addDSP(dsp, nullptr), FMOD_OK);
    AudioPluginEffectState* state = PluginStateOfDSP(dsp);
    EXPECT_NE(state->flags & kAudioEffectStateFlagSideChainTarget, 0u);
    g_Calls = PluginCalls();
    // The host tick did not move by one block since the last process.
    state->previousDSPTick = 12345;
    Render(1024);
    EXPECT_EQ(g_Calls.sideChainSeen, 0.0f) << "a stale side-chain is cleared before processing";
    EXPECT_EQ(sideChain[0], 0.0f) << "and after";
}

// The fast log2 and exp2 polynomials are each off by a few thousandths, so
// small coefficients come out a few percent low; 6% bounds the whole range.
TEST(AudioSmoothing, FastCoefficientStaysCloseToTheExactOne)
{
    for (float a : {0.001f, 0.01f, 0.1f, 0.5f, 0.9f})
        for (float b : {0.5f, 1.0f, 10.0f, 480.0f, 48000.0f})
        {
            const float exact = 1.0f - std::pow(1.0f - a, 1.0f / b);
            EXPECT_NEAR(FastSmoothingCoefficient(a, b), exact, 0.06f * exact + 1e-6f) << a << " " << b;
        }
    EXPECT_EQ(FastSmoothingCoefficient(0.5f, 0.0f), 1.0f);
    EXPECT_EQ(FastSmoothingCoefficient(0.5f, -3.0f), 1.0f);
    EXPECT_NEAR(FastExp2(3.0f), 8.0f, 1e-5f);
    EXPECT_NEAR(FastExp2(0.5f), std::sqrt(2.0f), 0.01f);
    EXPECT_EQ(FastExp2(-1000.0f), 0.0f) << "floored at 2^-127, an exponent field of 0";
    EXPECT_NEAR(FastSmoothingCoefficient(1.0f, 2.0f), 1.0f, 1e-6f) << "nothing of the old value kept";
}
} // namespace
