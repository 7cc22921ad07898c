// Native effect plugins: the host's list follows the registered libraries,
// units made from a definition run the plugin's callbacks, the kit reads
// each parameter's record and tells units where a moved voice is, a side-chain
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
// What the callbacks below saw. sideChainSeen starts at -1, which no buffer in these tests holds,
// so a callback that never ran can be told from one that read silence.
struct PluginCalls
{
    int creates = 0, releases = 0, processes = 0;
    float sideChainSeen = -1.0f;
    float lastParameter = 0.0f;
};
// The callbacks are plain function pointers, so they report through this global. It outlives a
// test, and a test that reads it first assigns a fresh PluginCalls.
PluginCalls g_Calls;

// 0 reports success to the host; FailCreate and RefuseParameter return 1 to report a failure.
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
    // The host passes a side-chain buffer just to units that have one, so the pointer may be null.
    if (state->sideChainBuffer != nullptr)
        g_Calls.sideChainSeen = state->sideChainBuffer[0];
    // The samples are interleaved and length counts frames: 1024 frames of two channels are 2048
    // values.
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

// Zeroing the struct leaves each callback not set below null, which is how a definition says it
// has none; setPosition is one of these. It also ends the name with a zero, since strncpy copies
// at most one byte less than the field holds.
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

// The numbers are minimum, maximum and default, in that order: -80 to 0 with a default of -6.
AudioEffectParameterDefinition g_Gain = {"Gain", "dB", "How loud", -80.0f, 0.0f, -6.0f, {}};
// Halver's parameter 0 is g_Gain, so setting it on a unit ends in RememberParameter.
AudioEffectDefinition g_Halver = []
{
    AudioEffectDefinition d = Definition("Halver", 0);
    d.parameterCount = 1;
    d.parameters = &g_Gain;
    return d;
}();
// A separate definition under the name Halver, without parameters. A wrapper of that name with one
// parameter must therefore come from g_Halver.
AudioEffectDefinition g_SameName = Definition("Halver", 0);
AudioEffectDefinition g_Space = Definition("Space", kAudioEffectFlagSpatializer);
AudioEffectDefinition g_Ducked = Definition("Ducked", kAudioEffectFlagSideChainTarget);

// A library hands out an array of definition pointers and returns its length. The array is static
// because the host reads it after the function has returned.
int FirstLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_Halver, &g_Space, &g_Ducked};
    *definitions = list;
    return 3;
}
// FailCreate takes the place of the counting create, so making a unit of this effect fails every
// time.
AudioEffectDefinition g_Broken = []
{
    AudioEffectDefinition d = Definition("Broken", 0);
    d.create = &FailCreate;
    return d;
}();
// Creation succeeds here and just the parameter callback refuses, so a unit exists for the refusal
// to come from.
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
// 32 characters plus the literal's terminator. This keeps the copy below filling the name field to
// its last byte.
static_assert(sizeof(kFullName) == 33);
AudioEffectDefinition g_FullName = []
{
    AudioEffectDefinition d = Definition("", kAudioEffectFlagSpatializer);
    // Definition's strncpy would always leave a terminator, so the name is copied over the whole
    // field, its last zero included.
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

// Three parameters whose records differ in every field the kit reads; the
// last fills its name and unit fields with no terminator: the kit keeps
// their first 15 bytes.
AudioEffectParameterDefinition g_TunerParameters[] = {
    {"Gain", "dB", "How loud", -80.0f, 0.0f, -6.0f, {}},
    {"Mix", "%", "Dry to wet", 0.0f, 100.0f, 50.0f, {}},
    {{'F', 'r', 'e', 'q', 'u', 'e', 'n', 'c', 'y', 'O', 'f', 'T', 'h', 'e', 'L', 'F'},
     {'H', 'e', 'r', 't', 'z', 'P', 'e', 'r', 'S', 'e', 'c', 'o', 'n', 'd', 'X', 'Y'},
     nullptr,
     20.0f,
     20000.0f,
     440.0f,
     {}},
};
// created is the state passed to the create callback and state the one passed to the position
// callback; comparing them shows whether the same unit was told.
struct Moved
{
    AudioPluginEffectState* created = nullptr;
    AudioPluginEffectState* state = nullptr;
    unsigned int position = 0;
    int calls = 0;
};
Moved g_Moved;
int RememberPosition(AudioPluginEffectState* state, unsigned int position)
{
    g_Moved.state = state;
    g_Moved.position = position;
    ++g_Moved.calls;
    return 0;
}
int RememberCreated(AudioPluginEffectState* state)
{
    g_Moved.created = state;
    return 0;
}
// The one definition here with a position callback. Its create records the state instead of
// counting, so g_Calls.creates doesn't move for Tuner units.
AudioEffectDefinition g_Tuner = []
{
    AudioEffectDefinition d = Definition("Tuner", kAudioEffectFlagSpatializer);
    d.create = &RememberCreated;
    d.parameterCount = 3;
    d.parameters = g_TunerParameters;
    d.setPosition = &RememberPosition;
    return d;
}();
int TunerLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {&g_Tuner};
    *definitions = list;
    return 1;
}

class AudioPluginHostTest : public AudioSceneTest
{
protected:
    void TearDown() override
    {
        // Registration outlasts a test, so a library left behind would show up in the next test's
        // list. All six are removed whichever of them the test registered, even if it ended early.
        UnregisterAudioPluginLibrary(&FirstLibrary);
        UnregisterAudioPluginLibrary(&SecondLibrary);
        UnregisterAudioPluginLibrary(&BrokenLibrary);
        UnregisterAudioPluginLibrary(&RefusingLibrary);
        UnregisterAudioPluginLibrary(&FullNameLibrary);
        UnregisterAudioPluginLibrary(&TunerLibrary);
        AudioSceneTest::TearDown();
    }
};

TEST_F(AudioPluginHostTest, TheListFollowsTheLibrariesAndItsUnitsRunThePlugin)
{
    g_Calls = PluginCalls();
    // The order decides who gets the shared name: FirstLibrary comes first, so its Halver is
    // wrapped and SecondLibrary's is passed over. That leaves Halver, Space and Ducked.
    RegisterAudioPluginLibrary(&FirstLibrary);
    RegisterAudioPluginLibrary(&SecondLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 3) << "a second effect of the same name gets no wrapper";
    AudioPluginWrapper* halver = list[0];
    EXPECT_STREQ(halver->GetName(), "Halver");
    EXPECT_EQ(halver->GetDefinition()->parameterCount, 1u);
    EXPECT_STREQ(halver->GetDefinition()->parameters[0].description, "How loud");
    // The pointers must differ although the texts match: the wrapper keeps its own strings and
    // doesn't depend on the library's.
    EXPECT_NE(halver->GetDefinition()->parameters[0].description, g_Gain.description) << "an owned copy";

    FMOD::DSP* dsp = halver->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(g_Calls.creates, 1);
    EXPECT_EQ(halver->GetUnitCount(), 1);
    // -12 lies inside Gain's range of -80 to 0, so it arrives unclamped.
    ASSERT_EQ(dsp->setParameter(0, -12.0f), FMOD_OK);
    EXPECT_EQ(g_Calls.lastParameter, -12.0f);
    AudioPluginEffectState* state = PluginStateOfDSP(dsp);
    ASSERT_NE(state, nullptr);
    // The size is written out as a number instead of sizeof, so a change to the struct's layout
    // fails here.
    EXPECT_EQ(state->structSize, 80u);
    EXPECT_EQ(state->hostAPIVersion, kAudioPluginHostAPIVersion);

    // On the master group the unit sees the whole mix, so the source's 0.5 must come out as 0.25.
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
    // Space gets a live unit before its library goes, so that destroying the wrapper has a release
    // to count.
    FMOD::DSP* spaceUnit = space->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(spaceUnit, nullptr);
    UnregisterAudioPluginLibrary(&FirstLibrary);
    // The change takes effect with this refresh. Afterwards space and spaceUnit point at destroyed
    // objects and must not be used; halver stays valid because its wrapper was kept.
    list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], halver);
    EXPECT_EQ(g_Calls.releases, 1) << "the Space unit went with its wrapper";
    EXPECT_EQ(halver->GetUnitCount(), 1);
}

// The kit reads each parameter's record from the description: its name, its
// unit as the label, its description, its range and its default, which is
// where the unit's value starts; values outside the range reach the plugin
// clamped.
TEST_F(AudioPluginHostTest, TheKitSeesEveryParameterAsThePluginDescribesIt)
{
    g_Calls = PluginCalls();
    RegisterAudioPluginLibrary(&TunerLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    FMOD::DSP* dsp = list[0]->CreateDSP(Manager().GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    int parameters = 0;
    ASSERT_EQ(dsp->getNumParameters(&parameters), FMOD_OK);
    ASSERT_EQ(parameters, 3);
    struct Expected
    {
        const char *name, *label, *description;
        float minimum, maximum, defaultValue;
    };
    // The third row shows the cuts: FrequencyOfTheLF has 16 characters and keeps 15, the last of
    // the 16 bytes being the terminator. Its null description reads as an empty string.
    const Expected expected[] = {
        {"Gain", "dB", "How loud", -80.0f, 0.0f, -6.0f},
        {"Mix", "%", "Dry to wet", 0.0f, 100.0f, 50.0f},
        {"FrequencyOfTheL", "HertzPerSecondX", "", 20.0f, 20000.0f, 440.0f},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        char name[16], label[16], description[64];
        // Filled with x so that a missing terminator shows: the comparison would run on into the
        // filler.
        std::memset(name, 'x', sizeof(name));
        std::memset(label, 'x', sizeof(label));
        float minimum = 0, maximum = 0, value = 0;
        ASSERT_EQ(dsp->getParameterInfo(i, name, label, description, sizeof(description), &minimum, &maximum), FMOD_OK);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_STREQ(label, expected[i].label);
        EXPECT_STREQ(description, expected[i].description);
        EXPECT_EQ(minimum, expected[i].minimum);
        EXPECT_EQ(maximum, expected[i].maximum);
        ASSERT_EQ(dsp->getParameter(i, &value, nullptr, 0), FMOD_OK);
        EXPECT_EQ(value, expected[i].defaultValue) << "the unit starts at the default";
    }
    // Five bytes hold four characters and the terminator, so "Dry to wet" becomes "Dry " with its
    // space. The null arguments in the same call are skipped.
    char cut[5];
    ASSERT_EQ(dsp->getParameterInfo(1, nullptr, nullptr, cut, sizeof(cut), nullptr, nullptr), FMOD_OK);
    EXPECT_STREQ(cut, "Dry ") << "the description is cut to the caller's buffer";
    // Valid indices are 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(dsp->getParameterInfo(3, nullptr, nullptr, nullptr, 0, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);

    // Mix ends at 100 and Gain starts at -80, so 250 and -120 each test one end. The kit accepts
    // both calls: a value out of range is clamped, not refused.
    ASSERT_EQ(dsp->setParameter(1, 250.0f), FMOD_OK);
    EXPECT_EQ(g_Calls.lastParameter, 100.0f) << "clamped to the maximum";
    ASSERT_EQ(dsp->setParameter(0, -120.0f), FMOD_OK);
    EXPECT_EQ(g_Calls.lastParameter, -80.0f) << "clamped to the minimum";
    EXPECT_EQ(dsp->release(), FMOD_OK);
}

// A spatialised source that starts or moves its voice tells its spatializer
// where the voice now is, in the clip's samples.
TEST_F(AudioPluginHostTest, TheSpatializerHearsWhereItsSourcesVoiceIs)
{
    g_Moved = Moved();
    RegisterAudioPluginLibrary(&TunerLibrary);
    int count = 0;
    Manager().RefreshPluginList(&count);
    // The spatializer is chosen before SetSpatialize, which makes the source's unit from the
    // plugin selected at that moment.
    Manager().m_SpatializerPlugin = "Tuner";
    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    AudioSource& source = MakeSource("source", Vector3f(1, 0, 0), &clip);
    source.SetSpatialize(true);
    ASSERT_EQ(Manager().GetSpatializerPlugin()->GetUnitCount(), 1);
    // A quarter of the way into the clip's 48000 samples. Starting from 0 couldn't be told from a
    // position that was never reported, since Moved starts at 0 too.
    source.m_SamplePosition = 12000;
    source.Play();
    Step();
    // At least one call, not exactly one: the position may be reported again while the source
    // starts.
    ASSERT_GE(g_Moved.calls, 1) << "playing from a position moves the voice there";
    EXPECT_EQ(g_Moved.position, 12000u);
    // created was filled when SetSpatialize made the unit, so g_Moved must not be reset between
    // there and here.
    EXPECT_EQ(g_Moved.state, g_Moved.created) << "the source's spatializer";
    ASSERT_NE(g_Moved.state, nullptr);
    EXPECT_NE(g_Moved.state->spatializerData, nullptr);
}

// The kit tells only the units the channel plays through, with the position
// in the sound's samples whatever unit the move was given in; a missing
// callback or a refusal leaves the move done.
TEST_F(AudioPluginHostTest, AMovedChannelTellsTheUnitsOfItsGroup)
{
    g_Moved = Moved();
    RegisterAudioPluginLibrary(&TunerLibrary);
    RegisterAudioPluginLibrary(&FirstLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    AudioPluginWrapper *tuner = nullptr, *halver = nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (std::strcmp(list[i]->GetName(), "Tuner") == 0)
            tuner = list[i];
        if (std::strcmp(list[i]->GetName(), "Halver") == 0)
            halver = list[i];
    }
    ASSERT_NE(tuner, nullptr);
    ASSERT_NE(halver, nullptr);
    FMOD::System* system = Manager().GetFMODSystem();
    // told and elsewhere share the Tuner callback, and silent has none. With told and silent in
    // the channel's group and elsewhere in another, one call per move shows both that the walk
    // goes past silent and that it stays inside the group.
    FMOD::DSP* told = tuner->CreateDSP(system, nullptr, nullptr, nullptr);
    FMOD::DSP* silent = halver->CreateDSP(system, nullptr, nullptr, nullptr);
    FMOD::DSP* elsewhere = tuner->CreateDSP(system, nullptr, nullptr, nullptr);
    FMOD::ChannelGroup *group = nullptr, *other = nullptr;
    ASSERT_EQ(system->createChannelGroup("moved", &group), FMOD_OK);
    ASSERT_EQ(system->createChannelGroup("other", &other), FMOD_OK);
    ASSERT_EQ(group->addDSP(told, nullptr), FMOD_OK);
    ASSERT_EQ(group->addDSP(silent, nullptr), FMOD_OK) << "the unit without a callback sits in front";
    ASSERT_EQ(other->addDSP(elsewhere, nullptr), FMOD_OK);
    AudioClip& clip = MakeClip("ones.wav", std::vector<float>(48000, 0.5f));
    FMOD::Sound* sound = clip.GetSoundHandle().IsNull() ? nullptr : clip.GetSoundHandle()->GetSound();
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    // The channel stays paused throughout, so the position changes just by the calls below.
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setChannelGroup(group), FMOD_OK);
    struct Move
    {
        unsigned int position;
        FMOD_TIMEUNIT unit;
        unsigned int samples;
    };
    // The second row is given in milliseconds: 500 ms at 48000 samples per second is sample 24000,
    // the value the plugin must get.
    for (const Move& move : {Move{3000, FMOD_TIMEUNIT_PCM, 3000}, Move{500, FMOD_TIMEUNIT_MS, 24000}})
    {
        // Reset for each move, so the count of 1 belongs to this setPosition and not to setting up
        // the channel.
        g_Moved = Moved();
        ASSERT_EQ(channel->setPosition(move.position, move.unit), FMOD_OK);
        EXPECT_EQ(g_Moved.calls, 1) << move.position;
        EXPECT_EQ(g_Moved.position, move.samples);
        EXPECT_EQ(g_Moved.state, PluginStateOfDSP(told));
    }
    channel->stop();
    // The units go before the groups they were added to, and the channel that plays through them
    // is stopped first.
    for (FMOD::DSP* dsp : {told, silent, elsewhere})
        dsp->release();
    group->release();
    other->release();
}

TEST_F(AudioPluginHostTest, APluginThatFailsToCreateLeavesNoUnitBehind)
{
    g_Calls = PluginCalls();
    RegisterAudioPluginLibrary(&BrokenLibrary);
    int count = 0;
    AudioPluginWrapper** list = Manager().RefreshPluginList(&count);
    ASSERT_EQ(count, 1);
    // The plugin's failure comes back as a null unit, and the wrapper's count must not keep the
    // half-made one. The second attempt shows that a failure doesn't block the wrapper for later
    // calls.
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
    // The unit finds its plugin state through the kit's user data. The pointer is kept here
    // because the next line removes it to play a unit that has lost its state.
    ASSERT_EQ(dsp->getUserData(&state), FMOD_OK);
    ASSERT_EQ(dsp->setUserData(nullptr), FMOD_OK);
    EXPECT_EQ(dsp->setParameter(0, 1.0f), 36);
    // The state goes back in before the release, so the unit can be matched to its wrapper again
    // and the unit count falls to 0.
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
    // The selected name is an ordinary terminated string of 32 characters, while the definition's
    // field has no terminator; the lookup still has to match them.
    Manager().m_SpatializerPlugin = kFullName;
    EXPECT_EQ(Manager().GetSpatializerPlugin(), list[0]);
    // A refresh with unchanged libraries must keep the wrapper it has and not add a second one for
    // the definition.
    Manager().RefreshPluginList(&count);
    EXPECT_EQ(count, 1) << "the same definition is listed once";
}

TEST_F(AudioPluginHostTest, SpatializersAreFoundByNameOnlyWhenTheyAreSpatializers)
{
    RegisterAudioPluginLibrary(&FirstLibrary);
    int count = 0;
    Manager().RefreshPluginList(&count);
    // Halver is registered but lacks the spatializer flag, so choosing it by name finds nothing.
    // Of FirstLibrary's three effects Space alone carries the flag.
    Manager().m_SpatializerPlugin = "Halver";
    EXPECT_EQ(Manager().GetSpatializerPlugin(), nullptr);
    Manager().m_SpatializerPlugin = "Space";
    AudioPluginWrapper* space = Manager().GetSpatializerPlugin();
    ASSERT_NE(space, nullptr);
    dynamic_array<AudioPluginWrapper*> spatializers;
    Manager().GetSpatializerPlugins(spatializers);
    EXPECT_EQ(spatializers.size(), 1u);

    MakeListener(Vector3f(0, 0, 0));
    // The source is 5 away from the listener, by sqrt(9 + 16). Linear rolloff from 0 to 10 then
    // gives 1 - 5 / 10 = 0.5. It has no clip: its unit is made by SetSpatialize, not by playing.
    AudioSource& source = MakeSource("source", Vector3f(3, 0, 4), nullptr);
    source.m_RolloffMode = kRolloffLinear;
    source.m_MinDistance = 0.0f;
    source.m_MaxDistance = 10.0f;
    source.SetSpatialize(true);
    EXPECT_EQ(space->GetUnitCount(), 1) << "the source made a unit of the spatializer";
    EXPECT_NEAR(source.GetAttenuation(), 0.5f, 1e-5f);

    // With a plugin selected that is no spatializer, SetSpatialize has nothing to make a unit from
    // and logs the failure.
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
    // Nonzero everywhere, so a zero can appear only by clearing. The unit works on this buffer
    // itself, not on a copy, which is why the vector can be checked after the render.
    std::vector<float> sideChain(8192, 0.75f);
    FMOD::DSP* dsp = ducked->CreateDSP(Manager().GetFMODSystem(), nullptr, sideChain.data(), nullptr);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(Manager().GetMasterChannelGroup()->addDSP(dsp, nullptr), FMOD_OK);
    AudioPluginEffectState* state = PluginStateOfDSP(dsp);
    EXPECT_NE(state->flags & kAudioEffectStateFlagSideChainTarget, 0u);
    // Reset after the unit is made, which puts sideChainSeen back to -1. A 0 below therefore means
    // that the callback ran and read a cleared buffer.
    g_Calls = PluginCalls();
    // The host tick did not move by one block since the last process.
    state->previousDSPTick = 12345;
    // The tick written above isn't one block behind the host's, so the unit takes the 0.75 in the
    // buffer for leftovers of an earlier block.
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
            // The coefficient for one step out of b that together move a value by a: for a = 0.5
            // and b = 10 it is about 0.067, and ten such steps leave half of the old value.
            const float exact = 1.0f - std::pow(1.0f - a, 1.0f / b);
            // The fixed 1e-6 covers the smallest cases. For a = 0.001 and b = 48000 the true value
            // is near 2e-8, too small to show in a float next to 1, so the relative bound alone
            // would be 0.
            EXPECT_NEAR(FastSmoothingCoefficient(a, b), exact, 0.06f * exact + 1e-6f) << a << " " << b;
        }
    // A length of zero or less has no steps to spread the change over, so the coefficient is 1 and
    // the new value is taken at once.
    EXPECT_EQ(FastSmoothingCoefficient(0.5f, 0.0f), 1.0f);
    EXPECT_EQ(FastSmoothingCoefficient(0.5f, -3.0f), 1.0f);
    // A whole exponent comes out almost exactly, while 0.5 depends on the polynomial for the
    // fraction and so gets the wider tolerance.
    EXPECT_NEAR(FastExp2(3.0f), 8.0f, 1e-5f);
    EXPECT_NEAR(FastExp2(0.5f), std::sqrt(2.0f), 0.01f);
    EXPECT_EQ(FastExp2(-1000.0f), 0.0f) << "floored at 2^-127, an exponent field of 0";
    // With a = 1 the kept part is 0, whose logarithm has no finite value; the result must still
    // come out as 1 rather than NaN.
    EXPECT_NEAR(FastSmoothingCoefficient(1.0f, 2.0f), 1.0f, 1e-6f) << "nothing of the old value kept";
}
} // namespace
