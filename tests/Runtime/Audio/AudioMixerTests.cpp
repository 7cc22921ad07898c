// The mixer runtime: snapshot values reach the groups' faders, sends reach
// their receives, mute and solo pick the groups that go silent, effects are
// made by type and bypassed when silent, and a quiet mixer suspends only
// after its hold time.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"

namespace
{
// The enumerators index Snapshot::values, and Tree sizes that array with kParameterCount, so a new
// parameter has to go in before it.
enum Parameter
{
    kMasterVolume,
    kMusicVolume,
    kMusicPitch,
    kVoiceVolume,
    kSendLevel,
    kFilterWet,
    kParameterCount
};

// Both parent and volume are indices, one into the constant's groups and one into the snapshot
// values. -1 stands for none: Master has no parent and Drums has no volume parameter. Id sets the
// same first word, so Id(2) finds the group made here with id 2.
AudioMixerConstant::Group Group(const char* name, int parent, int volume, uint32_t id)
{
    AudioMixerConstant::Group group;
    group.name = name;
    group.parent = parent;
    group.volumeParameter = volume;
    group.id.words[0] = id;
    return group;
}

AudioMixerGroupID Id(uint32_t id)
{
    AudioMixerGroupID group;
    group.words[0] = id;
    return group;
}

// Master with Music and Voice under it, Drums under Music.
AudioMixerConstant Tree()
{
    AudioMixerConstant c;
    // The order here matters to the tests: a group's index is its id minus one, so Music is index
    // 1 and Id(2). Effects, mute flags and the runtime's arrays use the index, while
    // GetGroupChannelGroup takes the id.
    c.groups = {Group("Master", -1, kMasterVolume, 1), Group("Music", 0, kMusicVolume, 2),
                Group("Voice", 0, kVoiceVolume, 3), Group("Drums", 1, -1, 4)};
    c.groups[1].pitchParameter = kMusicPitch;
    AudioMixerConstant::Snapshot snapshot;
    // Zero is 0 dB for the volume, send and wet parameters, which leaves them at full level. Pitch
    // is a factor rather than a decibel value, so it needs its own neutral value of 1.
    snapshot.values.assign(kParameterCount, 0.0f);
    snapshot.values[kMusicPitch] = 1.0f;
    c.snapshots = {snapshot};
    return c;
}

class AudioMixerTest : public AudioSceneTest
{
protected:
    void TearDown() override
    {
        // The channels play inside the mixer's groups, so they are stopped before the mixer goes,
        // and the mixer goes before the scene fixture it was added to. A test may already have
        // stopped one of them; the result of the second stop is ignored.
        for (FMOD::Channel* channel : m_Channels)
            channel->stop();
        m_Mixer.reset();
        AudioSceneTest::TearDown();
    }

    // The constant is assigned before EnsureRuntime because the runtime is built from it. The
    // returned reference belongs to m_Mixer, so a second call in the same test would destroy the
    // first mixer.
    AudioMixer& MakeMixer(const AudioMixerConstant& constant)
    {
        m_Mixer = std::make_unique<AudioMixer>();
        m_Mixer->m_Name = "Test mixer";
        m_Mixer->m_Constant = constant;
        Manager().AddMixer(*m_Mixer);
        EXPECT_TRUE(m_Mixer->EnsureRuntime());
        return *m_Mixer;
    }

    // A looping constant of 0.5 playing into a kit group.
    FMOD::Channel* PlayInto(FMOD::ChannelGroup* group)
    {
        FMOD::Sound* sound = nullptr;
        const std::string path = WriteSound("half.wav", std::vector<float>(4800, 0.5f), 48000, 1);
        EXPECT_EQ(Manager().GetFMODSystem()->createSound(path.c_str(), FMOD_LOOP_NORMAL | FMOD_2D, nullptr, &sound),
                  FMOD_OK);
        FMOD::Channel* channel = nullptr;
        // The channel starts paused and is released only once it sits in the group, so no block of
        // it is mixed outside the group under test.
        EXPECT_EQ(Manager().GetFMODSystem()->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        EXPECT_EQ(channel->setChannelGroup(group), FMOD_OK);
        EXPECT_EQ(channel->setPaused(false), FMOD_OK);
        m_Channels.push_back(channel);
        return channel;
    }

    // The left channel's last sample after the fader ramps settle.
    float Settled()
    {
        // These 2048 frames, about 43 ms at 48 kHz, are thrown away, so a gain changed just before
        // the call has finished its ramp by the time the returned sample is mixed.
        Render(2048);
        return Render(1024).back();
    }

    // Suspension shows as an inactive DSP head on group 0, the Master, through which the other
    // groups play.
    bool HeadActive()
    {
        FMOD::DSP* head = nullptr;
        bool active = false;
        EXPECT_EQ(m_Mixer->GetRuntime()->groups[0]->getDSPHead(&head), FMOD_OK);
        EXPECT_EQ(head->getActive(&active), FMOD_OK);
        return active;
    }

    std::unique_ptr<AudioMixer> m_Mixer;
    std::vector<FMOD::Channel*> m_Channels;
};

TEST(AudioMixerValues, TransitionsAndDecibels)
{
    // The types traced at t = 0.25 over a span of 8: 0 is linear, 8t = 2; 1 is 8(3t^2 - 2t^3) =
    // 1.25; 2 is 8t^2 = 0.5; 3 is 8 sqrt(t) = 4; 4 is at the target as soon as t is above 0; 5
    // stays at the start until t reaches 1. Type 17 is none of these and gives 0.
    struct Case
    {
        int type;
        float expected;
    };
    // From 0 towards 8 a quarter of the way through.
    for (const Case& c :
         {Case{0, 2.0f}, Case{1, 1.25f}, Case{2, 0.5f}, Case{3, 4.0f}, Case{4, 8.0f}, Case{5, 0.0f}, Case{17, 0.0f}})
        EXPECT_FLOAT_EQ(MixerTransitionValue(c.type, 0.0f, 8.0f, 0.25f), c.expected) << "type " << c.type;
    EXPECT_EQ(MixerTransitionValue(4, 0.0f, 8.0f, 0.0f), 0.0f) << "a jump waits for the transition to start";
    EXPECT_EQ(MixerTransitionValue(5, 0.0f, 8.0f, 1.0f), 8.0f);
    EXPECT_EQ(MixerTransitionValue(17, 3.0f, 3.0f, 0.25f), 3.0f) << "equal ends give the target whatever the type";

    for (float dB : {-90.0f, -80.0f})
        EXPECT_EQ(MixerGainFromDecibels(dB), 0.0f) << dB;
    // A NaN gain would turn each sample it multiplies into NaN, so it has to come out as silence.
    EXPECT_EQ(MixerGainFromDecibels(std::nanf("")), 0.0f);
    // The cut to exact zero sits at -80 dB: -79 dB still has to give its gain of about 0.000112.
    // The tolerance is relative, 1% of the exact gain, because the conversion uses a fast
    // exponential.
    for (float dB : {-79.0f, -20.0f, -6.0206f, 0.0f, 6.0f, 20.0f})
    {
        const float exact = std::pow(10.0f, dB / 20.0f);
        EXPECT_NEAR(MixerGainFromDecibels(dB), exact, 0.01f * exact) << dB;
    }
}

TEST_F(AudioMixerTest, SnapshotValuesMoveTheGroupFadersAndPitch)
{
    AudioMixerConstant c = Tree();
    // The copy is taken before snapshot 0 gets its own music volume, so the two snapshots differ
    // in music volume and pitch alone.
    AudioMixerConstant::Snapshot quiet = c.snapshots[0];
    quiet.values[kMusicVolume] = -80.0f;
    quiet.values[kMusicPitch] = 2.0f;
    // -6.0206 dB is a gain of one half, so the 0.5 sound leaves Music at 0.25.
    c.snapshots[0].values[kMusicVolume] = -6.0206f;
    c.snapshots.push_back(quiet);
    AudioMixer& mixer = MakeMixer(c);
    AudioMixerRuntime& r = *mixer.GetRuntime();

    PlayInto(mixer.GetGroupChannelGroup(Id(2)));
    Frame();
    EXPECT_NEAR(Settled(), 0.25f, 0.003f) << "half of the half-level sound";

    // A one-second linear move to the quiet snapshot.
    r.startValues = r.currentValues;
    // The transition is set up by hand: the values in force become the start, snapshot 1 the
    // target, and the position goes back to 0. Each UpdateMixer(0.5f) then covers half of the
    // one-second duration.
    r.currentSnapshot = 1;
    r.transitionPosition = 0.0f;
    r.transitionDuration = 1.0f;
    mixer.UpdateMixer(0.5f);
    // The blend is made in decibels, not in gain: halfway is -43.0103 dB, a gain of about 0.007,
    // where a blend of the gains would give 0.25. Pitch goes from 1 to 2 in the same step and
    // stands at 1.5.
    EXPECT_FLOAT_EQ(r.currentValues[kMusicVolume], (-6.0206f - 80.0f) / 2.0f);
    float pitch = 0.0f;
    ASSERT_EQ(r.groups[1]->getPitch(&pitch), FMOD_OK);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    EXPECT_NEAR(Settled(), 0.5f * MixerGainFromDecibels(-43.0103f), 0.002f);
    // The second half second ends the move at -80 dB, which converts to a gain of exactly 0, hence
    // the exact comparison.
    mixer.UpdateMixer(0.5f);
    EXPECT_EQ(Settled(), 0.0f);

    // An exposed value wins over the snapshot.
    r.exposedValues.assign(1, 0.0f);
    // exposed[i] names the parameter that exposedValues[i] replaces, so the two lists are given
    // the same length before the next update reads them. Here 0 dB replaces the snapshot's -80 dB.
    mixer.m_Constant.exposed = {kMusicVolume};
    mixer.UpdateMixer(0.02f);
    EXPECT_NEAR(Settled(), 0.5f, 0.005f);
    float volume = 0.0f;
    ASSERT_EQ(r.groups[1]->getVolume(&volume), FMOD_OK);
    EXPECT_EQ(volume, 1.0f) << "the fader carries the gain, not the group as well";
}

TEST_F(AudioMixerTest, MuteAndSoloPickTheSilentGroups)
{
    struct Case
    {
        const char* what;
        // These are group indices, not ids: 3 is Drums, whose id is 4.
        std::vector<int> mute, solo;
        std::vector<bool> muted; // Master, Music, Voice, Drums
    };
    // With any solo set, a group is heard if it or one of its ancestors is soloed, and mute flags
    // no longer count. Soloing Drums therefore mutes even its parents Music and Master, while
    // soloing Music keeps Drums. With no solo, a mute spreads down to the children.
    const Case cases[] = {
        {"nothing", {}, {}, {false, false, false, false}},
        {"a muted parent takes its children", {1}, {}, {false, true, false, true}},
        {"solo wins over mute", {3}, {3}, {true, true, true, false}},
        {"a soloed parent keeps its children", {}, {1}, {true, false, true, false}},
    };
    AudioMixer& mixer = MakeMixer(Tree());
    for (const Case& c : cases)
    {
        // One mixer serves all rows, so the flags of the row before are cleared first.
        for (AudioMixerConstant::Group& group : mixer.m_Constant.groups)
            group.mute = group.solo = false;
        for (int g : c.mute)
            mixer.m_Constant.groups[g].mute = true;
        for (int g : c.solo)
            mixer.m_Constant.groups[g].solo = true;
        // Changed flags take effect through this call. A muted group is then recognised by
        // GetGroupChannelGroup handing out the runtime's shared muteGroup in place of the group's
        // own.
        mixer.ApplyMuteSolo();
        for (uint32_t g = 0; g < 4; ++g)
            EXPECT_EQ(mixer.GetGroupChannelGroup(Id(g + 1)) == mixer.GetRuntime()->muteGroup, c.muted[g])
                << c.what << ", group " << g;
    }
    EXPECT_EQ(mixer.GetGroupChannelGroup(Id(99)), nullptr);
}

TEST_F(AudioMixerTest, ASendReachesItsReceiveAtItsLevel)
{
    AudioMixerConstant c = Tree();
    AudioMixerConstant::Effect receive;
    receive.type = kMixerEffectReceive;
    receive.group = 2;
    AudioMixerConstant::Effect send;
    send.type = kMixerEffectSend;
    send.group = 1;
    // sendTarget is an index into c.effects, so the receive has to stay first in the list below.
    // The receive sits on Voice (group 2) and the send on Music (group 1).
    send.sendTarget = 0;
    send.wetParameter = kSendLevel;
    c.effects = {receive, send};
    c.snapshots[0].values[kSendLevel] = -6.0206f;
    AudioMixer& mixer = MakeMixer(c);

    PlayInto(mixer.GetGroupChannelGroup(Id(2)));
    Frame();
    // The music reaches Master directly at 0.5; the send passes on half of it, 0.25, which comes
    // back through Voice.
    EXPECT_NEAR(Settled(), 0.5f + 0.25f, 0.004f) << "the dry music and half of it again through Voice";

    // Voice at -80 dB silences what it receives.
    mixer.GetRuntime()->exposedValues.assign(1, -80.0f);
    mixer.m_Constant.exposed = {kVoiceVolume};
    mixer.UpdateMixer(0.02f);
    EXPECT_NEAR(Settled(), 0.5f, 0.002f);
}

TEST_F(AudioMixerTest, DuckVolumeLowersItsGroupOnlyWhileItsSideChainPlays)
{
    AudioMixerConstant c = Tree();
    AudioMixerConstant::Effect duck;
    duck.type = kMixerEffectDuckVolume;
    duck.group = 2;
    AudioMixerConstant::Effect send;
    send.type = kMixerEffectSend;
    send.group = 1;
    send.sendTarget = 0;
    // Tree leaves kSendLevel at 0 dB, so the side-chain gets the music at its full 0.5, a power of
    // 0.25.
    send.wetParameter = kSendLevel;
    c.effects = {duck, send};
    AudioMixer& mixer = MakeMixer(c);

    PlayInto(mixer.GetGroupChannelGroup(Id(3)));
    Frame();
    EXPECT_NEAR(Settled(), 0.5f, 0.002f) << "a silent side-chain leaves the voice alone";

    FMOD::Channel* music = PlayInto(mixer.GetGroupChannelGroup(Id(2)));
    // Whole blocks: a side-chain block whose tick moved by another length
    // counts as stale. The detector settles well within 0.5 s.
    Render(24 * 1024);
    // Defaults: threshold -10 dB, ratio 2, knee 10 dB. The side-chain's
    // power 0.25 is 2.5 times the threshold, inside the knee.
    const float w = 10.0f * std::log10(2.5f) + 10.0f;
    // Worked through: -10 dB is a power of 0.1, and 0.25 / 0.1 = 2.5 is 3.98 dB, so w is 13.98.
    // The exponent comes to about -0.122 and the gain to 0.755, which makes the expected sum about
    // 0.877.
    const float gain = std::pow(10.0f, w * w * (0.5f - 1.0f) * 0.5f * 0.025f / 10.0f);
    EXPECT_NEAR(Render(1024).back(), 0.5f + 0.5f * gain, 0.005f) << "the music and the ducked voice";

    music->stop();
    Render(48 * 1024); // released over 0.3 s
    EXPECT_NEAR(Render(1024).back(), 0.5f, 0.005f);
}

TEST_F(AudioMixerTest, EffectsAreMadeByTypeAndBypassedWhenSilent)
{
    AudioMixerConstant c = Tree();
    AudioMixerConstant::Effect filter;
    filter.type = FMOD_DSP_TYPE_LOWPASS;
    filter.group = 1;
    filter.wetParameter = kFilterWet;
    AudioMixerConstant::Effect missing;
    // A type of kMixerEffectFirstPlugin picks pluginNames[0], and no registered plugin is called
    // Nowhere.
    missing.type = kMixerEffectFirstPlugin;
    missing.group = 1;
    AudioMixerConstant::Effect orphanSend;
    orphanSend.type = kMixerEffectSend;
    orphanSend.sendTarget = 0; // the filter listens to no sends
    c.effects = {filter, missing, orphanSend};
    c.pluginNames = {"Nowhere"};
    c.snapshots[0].values[kFilterWet] = -80.0f;
    // Cleared just before the mixer is made, so the messages checked below come from building its
    // runtime.
    m_Log.Clear();
    AudioMixer& mixer = MakeMixer(c);
    AudioMixerRuntime& r = *mixer.GetRuntime();
    EXPECT_TRUE(m_Log.Contains("Audio effect Nowhere could not be found."));
    EXPECT_TRUE(m_Log.Contains("AudioMixer: Instantiation of DSP effect of type 0 failed.")) << "the send";
    // An effect that can't be made keeps its slot with a null dsp, so runtime indices still match
    // those of the constant, and EnsureRuntime still succeeds.
    ASSERT_NE(r.effects[0]->dsp, nullptr);
    EXPECT_EQ(r.effects[1]->dsp, nullptr);
    EXPECT_EQ(r.effects[2]->dsp, nullptr);

    bool bypassed = false;
    ASSERT_EQ(r.effects[0]->dsp->getBypass(&bypassed), FMOD_OK);
    EXPECT_TRUE(bypassed) << "no wet signal";
    PlayInto(mixer.GetGroupChannelGroup(Id(2)));
    Frame();
    EXPECT_NEAR(Settled(), 0.5f, 0.002f) << "the dry path at full level";

    r.exposedValues.assign(1, 0.0f);
    mixer.m_Constant.exposed = {kFilterWet};
    mixer.UpdateMixer(0.02f);
    ASSERT_EQ(r.effects[0]->dsp->getBypass(&bypassed), FMOD_OK);
    EXPECT_FALSE(bypassed);
    // At 0 dB wet the dry path has to drop to 0, or the sound would be heard twice. Starting from
    // -1 makes a value that was never written fail the check.
    float dry = -1.0f;
    ASSERT_EQ(r.effects[0]->dryConnection->getMix(&dry), FMOD_OK);
    EXPECT_NEAR(dry, 0.0f, 1e-6f);
    EXPECT_NEAR(Settled(), 0.5f, 0.01f) << "a low-pass passes a constant";

    // The group's flag overrides the wet level, which is still 0 dB here. ApplyEffectBypass
    // applies it without a mixer update.
    mixer.m_Constant.groups[1].bypassEffects = true;
    mixer.ApplyEffectBypass();
    ASSERT_EQ(r.effects[0]->dsp->getBypass(&bypassed), FMOD_OK);
    EXPECT_TRUE(bypassed) << "its group bypasses effects";
}

TEST_F(AudioMixerTest, AQuietMixerSuspendsOnlyAfterItsHoldTime)
{
    AudioMixer& mixer = MakeMixer(Tree());
    EXPECT_FALSE(HeadActive()) << "nothing plays at creation";
    FMOD::Channel* channel = PlayInto(mixer.GetGroupChannelGroup(Id(4)));
    mixer.Wake();
    EXPECT_TRUE(HeadActive());
    mixer.UpdateMixer(0.02f);
    Render(1024);
    channel->stop();
    mixer.UpdateMixer(0.02f);
    EXPECT_TRUE(HeadActive()) << "held for a second";
    // Half a second at 48 kHz. With the 25024 frames rendered further down, 49024 frames pass
    // after the stop, just over the 48000 of a one-second hold. The head's state is read after an
    // UpdateMixer, which is where a quiet mixer gets suspended.
    Render(24000);
    mixer.UpdateMixer(0.02f);
    EXPECT_TRUE(HeadActive());
    Render(25024);
    mixer.UpdateMixer(0.02f);
    EXPECT_FALSE(HeadActive());

    mixer.m_EnableSuspend = false;
    // The mixer is suspended at this point, so it is woken first; 50000 silent frames, more than
    // the hold, must then leave it active.
    mixer.Wake();
    mixer.UpdateMixer(0.02f);
    Render(50000);
    mixer.UpdateMixer(0.02f);
    EXPECT_TRUE(HeadActive()) << "with suspension off";
}

// The suspend threshold in decibels becomes a level through the mixer's
// fast base-2 exponential, as every decibel value of the mixer does:
// -13.5 dB gives 0.044876 (10^-1.35 is 0.044668).
TEST_F(AudioMixerTest, TheSuspendThresholdIsConvertedLikeEveryMixerDecibelValue)
{
    AudioMixer& mixer = MakeMixer(Tree());
    mixer.m_SuspendThreshold = -13.5f;
    EXPECT_NEAR(FastExp2(-13.5f * 0.1f * 3.3219281f), 0.044876f, 1e-6f);
    AudioMixerRuntime& runtime = *mixer.GetRuntime();
    // The level that decides about suspension is kept by Master's faderB when group 0 has a VU
    // fader, otherwise by its faderA.
    AudioMixerFaderState& master = runtime.vuFaders[0] != nullptr ? *runtime.faderB[0] : *runtime.faderA[0];
    // The two levels bracket 0.044876. The first also lies above the exact 0.044668, so an exact
    // conversion would keep the mixer awake there and fail the row.
    for (const auto& [level, suspends] : {std::pair{0.04477f, true}, std::pair{0.04490f, false}})
    {
        mixer.Wake();
        ASSERT_TRUE(HeadActive());
        // Level and hold are written by hand and nothing is rendered before the update, so the
        // faders don't replace them and the decision falls at once.
        master.trackedLevel = level;
        master.holdFrames.store(0);
        mixer.UpdateMixer(0.02f);
        EXPECT_EQ(HeadActive(), !suspends) << level;
    }
}

// A metered fader reads the mean square and peak of what leaves its group;
// the peak holds two seconds after the sound stops, then falls.
TEST_F(AudioMixerTest, AMeteredFaderReadsItsGroupsLevelAndHoldsThePeak)
{
    AudioMixer& mixer = MakeMixer(Tree());
    // Index 1 is Music. The flag is added with an atomic or, which leaves the fader's other flags
    // as they are.
    AudioMixerFaderState& meter = *mixer.GetRuntime()->faderB[1];
    meter.flags.fetch_or(kFaderMeters);
    FMOD::Channel* channel = PlayInto(mixer.GetGroupChannelGroup(Id(2)));
    Frame();
    Render(96000);
    EXPECT_NEAR(meter.blockPeak, 0.5f, 1e-3f);
    EXPECT_NEAR(meter.blockMeanSquare, 0.25f, 0.005f);
    EXPECT_NEAR(meter.meanSquare[1], 0.25f, 0.005f) << "each channel has its own meter";

    channel->stop();
    // One second of silence lies inside the peak's two-second hold. The 96000 frames after it
    // bring the total to three seconds, leaving one for the fall.
    Render(48000);
    EXPECT_LT(meter.blockMeanSquare, 0.02f) << "the mean square follows the silence";
    EXPECT_NEAR(meter.blockPeak, 0.5f, 1e-3f) << "the peak still holds";
    Render(96000);
    EXPECT_LT(meter.blockPeak, 0.1f) << "and has fallen after its hold";
    EXPECT_EQ(mixer.GetRuntime()->faderB[0]->blockPeak, 0.0f) << "an unmetered fader reads nothing";
}
} // namespace
