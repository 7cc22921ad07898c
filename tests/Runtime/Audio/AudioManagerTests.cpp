/*
 * Drives an AudioManager against the FMOD kit and checks what the kit then reports: output,
 * speaker mode, rate, channel groups, DSP clock and rendered samples. The tests set the manager's
 * fields directly, then call Start, or AwakeAfterLoad on a running kit, to apply them. Frame runs
 * the manager's per-frame work, while Render mixes audio and so moves the DSP clock; keeping the
 * two apart lets pauses and scheduled starts be checked to the tick. Notices of a changed
 * configuration arrive through plain functions, which record them in globals that the tests reset
 * before use.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "tests/Runtime/Audio/AudioTestSupport.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
// The result starts as UNKNOWN, a value no test expects, so a failed query shows up as a mismatch.
FMOD_OUTPUTTYPE OutputOf(AudioManager& manager)
{
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_UNKNOWN;
    manager.GetFMODSystem()->getOutput(&output);
    return output;
}

// Starts from RAW for the same reason: no test asks for it.
FMOD_SPEAKERMODE SpeakerModeOf(AudioManager& manager)
{
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
    manager.GetFMODSystem()->getSpeakerMode(&mode);
    return mode;
}

// Only the rate is wanted; the other results of the query are declined with null pointers.
int RateOf(AudioManager& manager)
{
    int rate = 0;
    manager.GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Gives null when the query yields no parent, which the tests compare against a real group.
FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
{
    FMOD::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}

// No device profile is set here. The clock check also shows that Frame does not advance time:
// after one frame and 1024 rendered samples the clock reads exactly 1024.
TEST_F(AudioManagerTest, WithoutADriverTheKitStartsOnTheSilentOutput)
{
    Start();
    ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    EXPECT_NE(Manager().GetSoundManager(), nullptr);
    EXPECT_EQ(OutputOf(Manager()), FMOD_OUTPUTTYPE_NOSOUND);
    // The streamed text is evaluated only when the check fails, that is when the log has a
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(m_Log.Empty()) << m_Log.Messages().front();
    Frame();
    Render(1024);
    EXPECT_EQ(Manager().GetDSPClock(), 1024u);
}

// Each row describes a device and a request, and what the running kit must report afterwards. A
// requested rate of 0 leaves the choice to the manager, and these rows read back 48000.
TEST_F(AudioManagerTest, StartUpFallsBackAsTheDeviceRequires)
{
    struct Case
    {
        const char* what;
        FMOD::DeviceProfile device;
        int requestedSpeakerMode;
        int requestedRate;
        FMOD_SPEAKERMODE speakerMode;
        int rate;
        FMOD_OUTPUTTYPE output;
        const char* message; // "" for none
    };
    // The driver prefers 7.1, so a 5.1 request is not lowered beforehand. The device then refuses
    // it, which leads to the stereo fallback and its message.
    FMOD::DeviceProfile stereoOnly;
    stereoOnly.driverCount = 1;
    stereoOnly.preferredSpeakerMode = FMOD_SPEAKERMODE_7POINT1;
    stereoOnly.maxSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    // Here the maximum leaves room for the requests, so only the preference counts: 5.1 is lowered
    // to quad without a message, while a prologic request is kept.
    FMOD::DeviceProfile quadDriver;
    quadDriver.driverCount = 1;
    quadDriver.preferredSpeakerMode = FMOD_SPEAKERMODE_QUAD;
    quadDriver.maxSpeakerMode = FMOD_SPEAKERMODE_PROLOGIC;
    // A rate of 96000 lies above the limit and ends at 48000 silently, whereas 22050 is within it
    // and is used as requested.
    FMOD::DeviceProfile upTo48k;
    upTo48k.driverCount = 1;
    upTo48k.maxRate = 48000;
    // The driver exists but its output cannot be opened. The manager must report that once and
    // still come up on the null output.
    FMOD::DeviceProfile broken;
    broken.driverCount = 1;
    broken.failDeviceInit = true;
    const Case cases[] = {
        {"refused speaker mode", stereoOnly, FMOD_SPEAKERMODE_5POINT1, 0, FMOD_SPEAKERMODE_STEREO, 48000,
         FMOD_OUTPUTTYPE_NOSOUND,
         "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."},
        {"above the driver's preference", quadDriver, FMOD_SPEAKERMODE_5POINT1, 0, FMOD_SPEAKERMODE_QUAD, 48000,
         FMOD_OUTPUTTYPE_NOSOUND, ""},
        {"matrix stereo is kept", quadDriver, FMOD_SPEAKERMODE_PROLOGIC, 0, FMOD_SPEAKERMODE_PROLOGIC, 48000,
         FMOD_OUTPUTTYPE_NOSOUND, ""},
        {"rejected rate", upTo48k, FMOD_SPEAKERMODE_STEREO, 96000, FMOD_SPEAKERMODE_STEREO, 48000,
         FMOD_OUTPUTTYPE_NOSOUND, ""},
        {"accepted rate", upTo48k, FMOD_SPEAKERMODE_STEREO, 22050, FMOD_SPEAKERMODE_STEREO, 22050,
         FMOD_OUTPUTTYPE_NOSOUND, ""},
        {"output that cannot open", broken, FMOD_SPEAKERMODE_STEREO, 0, FMOD_SPEAKERMODE_STEREO, 48000,
         FMOD_OUTPUTTYPE_NOSOUND,
         "FMOD failed to initialize the output device, attempting to initialize the null output."},
    };
    for (const Case& c : cases)
    {
        // The fixture sets up one manager per test, so each row stops it and sets up another by
        // hand. The profile and the requested settings must be in place before Start, which is
        // where they are used.
        Stop();
        SetUp();
        FMOD::SetDeviceProfile(c.device);
        Manager().m_DefaultSpeakerMode = c.requestedSpeakerMode;
        Manager().m_SampleRate = c.requestedRate;
        // Drops anything logged while stopping and setting up, since the checks below count only
        // the messages of this start.
        m_Log.Clear();
        Start();
        ASSERT_NE(Manager().GetFMODSystem(), nullptr) << c.what;
        EXPECT_EQ(SpeakerModeOf(Manager()), c.speakerMode) << c.what;
        EXPECT_EQ(RateOf(Manager()), c.rate) << c.what;
        EXPECT_EQ(OutputOf(Manager()), c.output) << c.what;
        // A row without a message demands a silent start, not merely the absence of one particular
        // text.
        if (*c.message != '\0')
            EXPECT_EQ(m_Log.Count(c.message), 1u) << c.what;
        else
            EXPECT_TRUE(m_Log.Empty()) << c.what << ": " << m_Log.Messages().front();
        EXPECT_NE(Manager().GetSoundManager(), nullptr) << c.what;
    }
}

// The flag is set before Start, so neither the kit nor the sound manager exists. The per-frame,
// fixed-step and pause calls must all cope with that, and the clock reads 0.
TEST_F(AudioManagerTest, DisabledAudioCreatesNothingAndSaysNothing)
{
    Manager().m_DisableAudio = true;
    Start();
    EXPECT_EQ(Manager().GetFMODSystem(), nullptr);
    EXPECT_EQ(Manager().GetSoundManager(), nullptr);
    Frame();
    Manager().FixedUpdate();
    Manager().SetPausedByPlayer(true);
    EXPECT_EQ(Manager().GetDSPClock(), 0u);
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(AudioManagerTest, TheChannelGroupTreeHangsUnderTheMasterDSP)
{
    // Set before Start, to show that new groups receive the volume as they are created.
    Manager().m_Volume = 0.25f;
    Start();
    FMOD::ChannelGroup* master = Manager().GetMasterChannelGroup();
    ASSERT_NE(master, nullptr);
    // Each UseVolume group sits below its IgnoreVolume group. The project volume is applied to the
    // lower ones only, so a voice placed in an IgnoreVolume group is not scaled by it.
    EXPECT_EQ(ParentOf(Manager().GetChannelGroup_FX_IgnoreVolume()), master);
    EXPECT_EQ(ParentOf(Manager().GetChannelGroup_FX_UseVolume()), Manager().GetChannelGroup_FX_IgnoreVolume());
    EXPECT_EQ(ParentOf(Manager().GetChannelGroup_NoFX_IgnoreVolume()), master);
    EXPECT_EQ(ParentOf(Manager().GetChannelGroup_NoFX_UseVolume()), Manager().GetChannelGroup_NoFX_IgnoreVolume());
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    EXPECT_EQ(head, Manager().GetMasterDSP());
    // FMOD writes a unit's name as up to 32 bytes, so a smaller buffer could be overrun.
    char name[32] = {};
    head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "MasterDSP");

    struct Group
    {
        FMOD::ChannelGroup* group;
        float volume;
    };
    for (const Group& g : {Group{Manager().GetChannelGroup_FX_UseVolume(), 0.25f},
                           Group{Manager().GetChannelGroup_NoFX_UseVolume(), 0.25f},
                           Group{Manager().GetChannelGroup_FX_IgnoreVolume(), 1.0f},
                           Group{Manager().GetChannelGroup_NoFX_IgnoreVolume(), 1.0f}})
    {
        // Starts at a value that no group can have, so a failed query cannot pass for 0.25 or 1.
        float volume = -1.0f;
        g.group->getVolume(&volume);
        EXPECT_FLOAT_EQ(volume, g.volume);
    }

    // The master DSP is a unit of the plugin host and counts every mixed
    // block into the host's tick.
    const AudioPluginEffectState* masterState = PluginStateOfDSP(head);
    ASSERT_NE(masterState, nullptr);
    // The host state is reached through a free function and its tick may already have counted, so
    // only the difference over the render is compared.
    const uint64_t before = GetAudioPluginHostState().dspTick.load();
    Render(2048);
    EXPECT_EQ(GetAudioPluginHostState().dspTick.load() - before, 2048u);
    EXPECT_EQ(masterState->sampleRate, 48000u);
    Frame();
    // Only the two lowest flag bits are looked at: after a frame of a running manager the first is
    // set and the second is clear.
    EXPECT_EQ(GetAudioPluginHostState().flags.load() & 3u, 1u);
    EXPECT_EQ(GetAudioPluginHostState().sampleRate.load(), 48000u);
}

TEST_F(AudioManagerTest, ChangedSettingsRestartTheKitOnceAndVolumeOnlyTouchesTheGroups)
{
    Start();
    // Moves the mixer clock away from 0, so that a restart would be visible in the comparison
    // after the volume change.
    Manager().GetFMODSystem()->renderOffline(nullptr, 256);
    unsigned int hi = 0, mixedBefore = 0, mixedAfter = 0;
    Manager().GetFMODSystem()->getDSPClock(&hi, &mixedBefore);
    Manager().m_Volume = 0.5f;
    Manager().AwakeAfterLoad(0);
    Manager().GetFMODSystem()->getDSPClock(&hi, &mixedAfter);
    EXPECT_EQ(mixedAfter, mixedBefore) << "a volume change does not restart";
    float volume = 0.0f;
    Manager().GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);

    struct Change
    {
        // The changes add up: a later row still runs with the settings of the earlier ones. That
        // is why the rate and the speaker mode can be checked once after the loop.
        const char* what;
        void (*apply)(AudioManager&);
    };
    const Change changes[] = {
        {"sample rate", [](AudioManager& m) { m.m_SampleRate = 44100; }},
        {"DSP buffer size", [](AudioManager& m) { m.m_DSPBufferSize = 512; }},
        {"speaker mode", [](AudioManager& m) { m.m_DefaultSpeakerMode = FMOD_SPEAKERMODE_MONO; }},
        {"virtual voices", [](AudioManager& m) { m.m_VirtualVoiceCount = 64; }},
        {"real voices", [](AudioManager& m) { m.m_RealVoiceCount = 8; }},
    };
    // A restarted kit is a new system whose mixer clock starts again at 0;
    // object addresses cannot tell (the allocator may give the new system
    // the old one's memory).
    auto mixClock = [this]
    {
        // The clock comes as two 32-bit halves; hi = 1 and lo = 0 make 4294967296.
        unsigned int hi = 0, lo = 0;
        Manager().GetFMODSystem()->getDSPClock(&hi, &lo);
        return (uint64_t(hi) << 32) | lo;
    };
    auto mixSome = [this] { Manager().GetFMODSystem()->renderOffline(nullptr, 256); };
    for (const Change& change : changes)
    {
        // The clock must be above 0 before the change, or the check for 0 after it would prove
        // nothing.
        mixSome();
        ASSERT_GT(mixClock(), 0u) << change.what;
        change.apply(Manager());
        Manager().AwakeAfterLoad(0);
        EXPECT_EQ(mixClock(), 0u) << change.what << " restarts the kit";
        // The second AwakeAfterLoad comes with no new change. The clock has to keep its count,
        // which shows that the manager remembers the settings it last started with.
        mixSome();
        Manager().AwakeAfterLoad(0);
        EXPECT_GT(mixClock(), 0u) << change.what << " restarts only once";
    }
    EXPECT_EQ(RateOf(Manager()), 44100);
    EXPECT_EQ(SpeakerModeOf(Manager()), FMOD_SPEAKERMODE_MONO);
    Manager().GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f) << "the volume survives a restart";
}

// Runs without Start, because CheckConsistency and Reset work on the fields alone. Every value
// starts outside its range, so each expectation shows one limit: a rate of 200000 becomes 96000,
// and 0 virtual voices become 1.
TEST_F(AudioManagerTest, SettingsAreClampedAndReset)
{
    Manager().m_Volume = 3.0f;
    Manager().m_RolloffScale = -1.0f;
    Manager().m_DefaultSpeakerMode = -4;
    Manager().m_SampleRate = 200000;
    Manager().m_DSPBufferSize = 100000;
    Manager().m_VirtualVoiceCount = 0;
    Manager().m_RealVoiceCount = 1000;
    Manager().CheckConsistency();
    EXPECT_EQ(Manager().m_Volume, 1.0f);
    EXPECT_EQ(Manager().m_RolloffScale, 0.0f);
    EXPECT_EQ(Manager().m_DefaultSpeakerMode, 1);
    EXPECT_EQ(Manager().m_SampleRate, 96000);
    EXPECT_EQ(Manager().m_DSPBufferSize, 8192);
    EXPECT_EQ(Manager().m_VirtualVoiceCount, 1);
    EXPECT_EQ(Manager().m_RealVoiceCount, 255);
    // Goes back to the defaults, which differ from the limits just reached: 512 virtual and 32
    // real voices instead of 1 and 255.
    Manager().Reset();
    EXPECT_EQ(Manager().m_Volume, 1.0f);
    EXPECT_EQ(Manager().m_DefaultSpeakerMode, 2);
    EXPECT_EQ(Manager().m_VirtualVoiceCount, 512);
    EXPECT_EQ(Manager().m_RealVoiceCount, 32);
}

// Needs no manager, so it captures the log itself. A success returns true and logs nothing; a
// failure logs file, line, call text and the kit's text for the code.
TEST(AudioResults, FailedChecksReportTheKitTextAndUnknownAbove95)
{
    LogCapture log;
    EXPECT_TRUE(FMOD_CHECKED(FMOD_OK));
    EXPECT_TRUE(log.Empty());
    EXPECT_FALSE(CheckFMODCall(FMOD_ERR_INVALID_PARAM, "File.cpp", 12, "thing->call()"));
    EXPECT_EQ(log.Count("File.cpp(12) : Error executing thing->call() (An invalid parameter was passed to this "
                        "function. )"),
              1u);
    // Codes up to 95 have a text of their own; 96 is the first that falls through to the general
    // one.
    EXPECT_STREQ(FMODResultText(96), "Unknown error.");
    EXPECT_STREQ(FMODResultText(0), "No errors.");
}

// The code 120 has no text in the kit, so the stored text is the general one, and the logged
// message is the given prefix directly followed by it.
TEST_F(AudioManagerTest, CheckFMODResultKeepsTheLastError)
{
    EXPECT_TRUE(Manager().CheckFMODResult(FMOD_OK, "prefix ... "));
    EXPECT_FALSE(Manager().CheckFMODResult(120, "FMOD failed to initialize ... "));
    EXPECT_EQ(Manager().m_LastErrorCode, 120);
    EXPECT_STREQ(Manager().m_LastErrorText.c_str(), "Unknown error.");
    EXPECT_EQ(m_Log.Count("FMOD failed to initialize ... Unknown error."), 1u);
}

// Receives one entry per delivered notice. It is a global because the invoker is a plain function
// pointer and cannot carry a capture.
std::vector<bool> g_Notices;
void RecordNotice(bool deviceWasChanged)
{
    g_Notices.push_back(deviceWasChanged);
    // A handler that changes the configuration again.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ResetSoundSystem();
}

// The first reset delivers one notice, whose handler resets again and causes the second. That
// handler resets once more, and this third notice is withheld and logged instead. Without the
// limit the handler and the reset would call each other endlessly.
TEST_F(AudioManagerTest, AConfigurationChangeThatCausesAnotherIsDeliveredAtMostTwice)
{
    Start();
    g_Notices.clear();
    SetAudioConfigurationChangedInvoker(&RecordNotice);
    Manager().ResetSoundSystem();
    EXPECT_EQ(g_Notices.size(), 2u);
    EXPECT_EQ(m_Log.Count("It appears that OnAudioConfigurationChanged is being called recursively"), 1u);
    // The depth must return to 0, or later changes would count as recursive.
    EXPECT_EQ(Manager().m_ConfigurationChangeDepth, 0);
    EXPECT_NE(Manager().GetSoundManager(), nullptr);
}

// Holds the argument of the latest notice, while the counter beside it tells how many came.
bool g_DeviceChanged = false;
int g_DeviceNotices = 0;
void RecordDeviceNotice(bool deviceWasChanged)
{
    g_DeviceChanged = deviceWasChanged;
    ++g_DeviceNotices;
}

// The callback only marks the change as pending; the notice is sent by the next Frame. The counter
// is therefore read before and after each frame.
TEST_F(AudioManagerTest, ADeviceListChangeSelectsTheFirstDriverAndTellsScriptsNextFrame)
{
    FMOD::DeviceProfile device;
    device.driverCount = 2;
    FMOD::SetDeviceProfile(device);
    Start();
    g_DeviceNotices = 0;
    SetAudioConfigurationChangedInvoker(&RecordDeviceNotice);
    // Type 7 is a different kind of callback. It is answered with FMOD_OK, but must leave the
    // pending mark unset.
    EXPECT_EQ(AudioManager::DeviceListChangedCallback(Manager().GetFMODSystem(), 7, nullptr, nullptr), FMOD_OK);
    EXPECT_FALSE(Manager().m_ConfigurationChangePending) << "only device list changes count";
    EXPECT_EQ(AudioManager::DeviceListChangedCallback(Manager().GetFMODSystem(),
                                                      FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr),
              FMOD_OK);
    EXPECT_EQ(g_DeviceNotices, 0);
    Frame();
    EXPECT_EQ(g_DeviceNotices, 1);
    EXPECT_TRUE(g_DeviceChanged);
    // A second frame without a new change sends nothing, so the first one has used up the pending
    // mark.
    Frame();
    EXPECT_EQ(g_DeviceNotices, 1);
}

// Walks through combinations of the two pause flags and compares the manager's paused total with
// the frames rendered while either was set.
TEST_F(AudioManagerTest, PausedTimeIsAccountedOnTheDSPClock)
{
    Start();
    // Starts the pauses at a clock other than 0, because a pause start of 0 is what the manager
    // holds while running.
    Render(1000);
    // IsPaused(true) looks at the player's flag alone, IsPaused(false) at both flags; the two
    // expected values follow that split.
    struct Step
    {
        bool listener, player;
        unsigned int frames;
        bool pausedIgnoringListener, paused;
    };
    // The first three steps form one unbroken pause of 300 + 200 + 100 = 600 ticks although the
    // flags change during it. With the later 50 the total is 650.
    const Step steps[] = {
        {true, false, 300, false, true},   // listener pause
        {true, true, 200, true, true},     // both
        {false, true, 100, true, true},    // player pause only
        {false, false, 400, false, false}, // running
        {true, false, 50, false, true},    {false, false, 10, false, false},
    };
    uint64_t expectedPaused = 0;
    bool wasPaused = false;
    for (const Step& step : steps)
    {
        // Nothing is rendered between the two setters, so only the state after both of them takes
        // up time.
        Manager().SetPause(step.listener);
        Manager().SetPausedByPlayer(step.player);
        EXPECT_EQ(Manager().IsPaused(true), step.pausedIgnoringListener);
        EXPECT_EQ(Manager().IsPaused(false), step.paused);
        Render(step.frames);
        if (step.paused)
            expectedPaused += step.frames;
        wasPaused = step.paused;
    }
    // The last step has to run unpaused: the totals below are compared after the final pause has
    // been closed.
    EXPECT_FALSE(wasPaused);
    EXPECT_EQ(Manager().m_TotalPausedTicks, expectedPaused);
    EXPECT_EQ(Manager().m_PauseStartTicks, 0u);

    TestSource source;
    Manager().AddPlayingSource(source);
    // Both flags are already false after the last step, so the two calls below are repeats and
    // must not reach the source.
    const int before = source.pauseUpdates;
    Manager().SetPause(false);
    Manager().SetPausedByPlayer(false);
    EXPECT_EQ(source.pauseUpdates, before) << "setting a flag to its value does nothing";
    Manager().SetPause(true);
    EXPECT_EQ(source.pauseUpdates, before + 1);
    // The source is a local that the manager still links to, so it must be taken out before it
    // goes out of scope.
    Manager().RemoveSource(source);
}

TEST_F(AudioManagerTest, ScheduledStartsLandOnTheirDSPClockTick)
{
    Start();
    // The rising samples let the rendered output be matched to a position in the sound, not just
    // to the presence of sound.
    const std::vector<float> ramp = testsounds::Ramp(1, 600);
    SoundResource resource;
    resource.m_Source = WriteSound("ramp.wav", ramp, 48000, 1);
    SoundHandle handle =
        Manager().GetSoundManager()->GetHandle(resource, -1, FMOD_LOOP_OFF | FMOD_2D, 0, nullptr, false);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);

    // 0.1 s of absolute audio time after 0.01 s paused, and 0.02 s from now.
    Render(1000);
    // Pauses for 480 frames, which is 0.01 s at 48000 Hz, so that absolute start times have a
    // paused stretch to make up for.
    Manager().SetPausedByPlayer(true);
    Render(480);
    Manager().SetPausedByPlayer(false);
    ASSERT_EQ(Manager().m_TotalPausedTicks, 480u);
    struct Case
    {
        double startTime;
        uint64_t absoluteTick; // 0: relative to the clock at the frame
        uint64_t fromNow;
    };
    // An absolute 0.1 s is 0.1 * 48000 = 4800 ticks plus the 480 paused, so tick 5280. A negative
    // time counts from now: 0.02 s is 960 ticks after the clock at the frame.
    const Case cases[] = {{0.1, 4800 + 480, 0}, {-0.02, 0, 960}};
    for (const Case& c : cases)
    {
        TestSource source;
        source.voice = handle.CreateChannel(true);
        ASSERT_FALSE(source.voice.IsNull());
        // This group is not scaled by the project volume, so the output can be compared with the
        // ramp for equality.
        source.voice->setChannelGroup(Manager().GetChannelGroup_FX_IgnoreVolume());
        // Clears only the wish to pause. UpdatePauseState passes it on further down, after Frame
        // has set the start delay, so the voice cannot start early.
        source.voice->m_Paused = false;
        Manager().ScheduleSource(source, c.startTime);
        // Worked out before Frame, which is valid because Frame does not move the clock.
        const uint64_t tick = c.absoluteTick != 0 ? c.absoluteTick : Manager().GetDSPClock() + c.fromNow;
        Frame();
        EXPECT_TRUE(source.m_HasScheduledStart);
        // Frame takes the source from the schedule list to the playing list and updates its
        // position once, before it is heard.
        EXPECT_TRUE(source.m_PlayingNode.IsLinked());
        EXPECT_FALSE(source.m_ScheduleNode.IsLinked());
        EXPECT_EQ(source.spatialUpdates, 1);
        uint32_t hi = 0, lo = 0;
        source.voice->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
        EXPECT_EQ((static_cast<uint64_t>(hi) << 32) | lo, tick);
        source.voice->UpdatePauseState();

        const uint64_t at = Manager().GetDSPClock();
        // Renders up to the start tick and ten frames beyond, enough to see the silence before it
        // and the first ten samples.
        const std::vector<float> out = Render(static_cast<unsigned>(tick - at + 10));
        const size_t first = static_cast<size_t>(tick - at);
        // The output interleaves two channels, so frame n begins at index 2 * n. In the first case
        // the clock is at 1480 and first is 5280 - 1480 = 3800: index 7598 is silent, 7600 holds
        // ramp[0] and 7618 holds ramp[9].
        EXPECT_EQ(out[2 * (first - 1)], 0.0f);
        EXPECT_EQ(out[2 * first], ramp[0]);
        EXPECT_EQ(out[2 * (first + 9)], ramp[9]);
        // Voice and source are locals of this round, so the voice is stopped and the source
        // unlinked before the next one begins.
        source.voice->Stop();
        Frame();
        Manager().RemoveSource(source);
    }

    // Started and stopped in one frame: never reaches the playing list.
    TestSource brief;
    Manager().ScheduleSource(brief, 0.0);
    // Removing must also work on a source that is only on the schedule list, or the next Frame
    // would still pick it up.
    Manager().RemoveSource(brief);
    Frame();
    EXPECT_FALSE(brief.m_PlayingNode.IsLinked());
    EXPECT_EQ(brief.spatialUpdates, 0);
    // A start time of 0 only moves the source.
    TestSource now0;
    Manager().ScheduleSource(now0, 0.0);
    Frame();
    EXPECT_TRUE(now0.m_PlayingNode.IsLinked());
    EXPECT_FALSE(now0.m_HasScheduledStart);
    Manager().RemoveSource(now0);
}

TEST_F(AudioManagerTest, ListenersAndSourcesAreUpdatedEachFrameAndFixedStep)
{
    // Counts its calls, so the test can tell the frame update from the fixed-step one.
    struct Listener : AudioListenerNode
    {
        void UpdateListener() override { ++updates; }
        void FixedUpdateListener() override { ++fixedUpdates; }
        int updates = 0, fixedUpdates = 0;
    };
    Start();
    EXPECT_EQ(Manager().GetFirstListener(), nullptr);
    Listener first, second;
    Manager().AddListener(first);
    Manager().AddListener(second);
    // The listener added last is the first one. Removing it below makes the earlier one first
    // again.
    EXPECT_EQ(Manager().GetFirstListener(), &second) << "insertion is at the head";
    TestSource source;
    Manager().AddPlayingSource(source);
    Frame();
    // Goes through the module interface instead of the manager, and has to reach the same
    // listeners and sources.
    GetIAudio()->FixedUpdate();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(second.fixedUpdates, 1);
    EXPECT_EQ(source.updates, 1);
    EXPECT_EQ(source.fixedUpdates, 1);
    // Listeners and source are locals and must be unlinked before they are destroyed.
    Manager().RemoveListener(second);
    EXPECT_EQ(Manager().GetFirstListener(), &first);
    Manager().RemoveListener(first);
    Manager().RemoveSource(source);
}

// Calls the hooks directly, without starting the kit: they are free functions that need only a
// path or the handle from FMODFileOpen.
TEST_F(AudioManagerTest, TheKitReadsFilesThroughTheEngineFileHooks)
{
    void* handle = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(FMODFileOpen((m_Folder + "/missing.wav").c_str(), 0, &size, &handle, nullptr), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(FMODFileClose(nullptr, nullptr), FMOD_ERR_FILE_BAD);
    // Without a file, reads and seeks answer 33, as the kit's file layer expects.
    EXPECT_EQ(FMODFileRead(nullptr, nullptr, 4, nullptr, nullptr), 33);
    EXPECT_EQ(FMODFileSeek(nullptr, 0, nullptr), 33);

    const std::string path = WriteSound("data.wav", testsounds::Ramp(1, 10), 48000, 1);
    ASSERT_EQ(FMODFileOpen(path.c_str(), 0, &size, &handle, nullptr), FMOD_OK);
    // The header takes 44 bytes and the ten samples take four bytes each, 84 in all.
    EXPECT_EQ(size, 44u + 40u);
    char buffer[128];
    unsigned int read = 0;
    // Leaves 84 - 80 = 4 bytes, so the request for 16 returns end of file yet still delivers those
    // 4 and reports their count.
    EXPECT_EQ(FMODFileSeek(handle, 80, nullptr), FMOD_OK);
    EXPECT_EQ(FMODFileRead(handle, buffer, 16, &read, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 4u);
    // Seeking must still work after a read has hit the end of the file.
    EXPECT_EQ(FMODFileSeek(handle, 0, nullptr), FMOD_OK);
    EXPECT_EQ(FMODFileRead(handle, buffer, 4, &read, nullptr), FMOD_OK);
    EXPECT_EQ(std::memcmp(buffer, "RIFF", 4), 0);
    EXPECT_EQ(FMODFileClose(handle, nullptr), FMOD_OK);
}

// Takes a block of each kind through allocation, growth from 100 to 5000 bytes and release,
// passing the same kind every time. The first allocation must be aligned to 16 bytes.
TEST(AudioKitMemoryHooks, KitMemoryKindsGetTheirLabels)
{
    for (FMOD_MEMORY_TYPE type :
         std::initializer_list<FMOD_MEMORY_TYPE>{FMOD_MEMORY_NORMAL, FMOD_MEMORY_STREAM_FILE, FMOD_MEMORY_STREAM_DECODE,
                                                 FMOD_MEMORY_SAMPLEDATA, FMOD_MEMORY_DSP_OUTPUTBUFFER, 0x10004u})
    {
        void* block = FMODMemoryAlloc(100, type, "test");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        block = FMODMemoryRealloc(block, 5000, type, "test");
        ASSERT_NE(block, nullptr);
        FMODMemoryFree(block, type, "test");
    }
}

// Runs the module twice over the same manager: first with audio disabled, where its calls must do
// no harm and log nothing, then with a running kit.
TEST_F(AudioManagerTest, TheModuleForwardsToTheManagers)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    Manager().m_DisableAudio = true;
    audio->AwakeAudioManager(0);
    audio->Update(); // no sound manager: only the manager's update runs
    // Destroying a null filter is accepted.
    audio->DestroyAudioCustomFilter(nullptr);
    AudioCustomFilter* filter = audio->CreateAudioCustomFilter(nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(audio->GetOrCreateDSP(filter), nullptr) << "no unit while audio is disabled";
    audio->DestroyAudioCustomFilter(filter);
    EXPECT_TRUE(m_Log.Empty());
    Manager().m_DisableAudio = false;
    // The same call that started nothing above now brings up the kit, because the flag has been
    // cleared.
    audio->AwakeAudioManager(0);
    ASSERT_NE(Manager().GetSoundManager(), nullptr);
    audio->SetPausedByPlayer(true);
    EXPECT_TRUE(Manager().IsPaused(true));
    audio->SetPause(true);
    // Leaves only the listener pause set, so the two forms of IsPaused must now disagree.
    audio->SetPausedByPlayer(false);
    EXPECT_TRUE(Manager().IsPaused(false));
    EXPECT_FALSE(Manager().IsPaused(true));
    FMOD::DSP* master = Manager().GetMasterDSP();
    EXPECT_EQ(audio->SetDSPBypass(master, true), FMOD_OK);
    // Starts as false and is read back from the unit itself, so it turns true only if the bypass
    // arrived there.
    bool bypass = false;
    master->getBypass(&bypass);
    EXPECT_TRUE(bypass);
}
}
