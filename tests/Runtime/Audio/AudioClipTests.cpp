// Audio clips: the kit creation mode from the clip's settings, loading and
// unloading on request, and the stored forms of clips and sources with the
// older source versions.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/RefusedStoredPaths.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
// One clip serves all the rows: its settings are overwritten in place, and GetMode and
// GetHandleFlags are asked again without a reload. Both must therefore work from the current
// fields, not from something kept since the clip was loaded.
TEST_F(AudioSceneTest, CreationModeFollowsTheClipsSettings)
{
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 480));
    struct Case
    {
        int channels, loadType, format;
        float length;
        bool tracker, background;
        FMOD_MODE expected;
        uint32_t handleFlags;
    };
    // Every row but the hardware one expects these bits unchanged. That row, format 4, swaps
    // FMOD_SOFTWARE for FMOD_HARDWARE.
    const FMOD_MODE base = FMOD_3D | FMOD_LOOP_NORMAL | FMOD_SOFTWARE;
    // Load type 2 streams only from a minimum length, which the 0.4 and 0.5 second rows bracket.
    // Load type 1 streams for six channels with format 2, but stays a compressed sample with
    // format 0. The tracker row asks for background loading and must not get FMOD_NONBLOCKING.
    // Load type 9 matches no known type and adds no creation flag at all.
    const Case cases[] = {
        {1, 0, 0, 1.0f, false, false, base | FMOD_CREATESAMPLE, 0},
        {1, 2, 2, 0.4f, false, false, base | FMOD_CREATECOMPRESSEDSAMPLE, 0}, // too short to stream
        {1, 2, 2, 0.5f, false, false, base | FMOD_CREATESTREAM, SoundHandle::kFlagInstancePerVoice},
        {6, 1, 2, 1.0f, false, false, base | FMOD_CREATESTREAM, SoundHandle::kFlagInstancePerVoice},
        {6, 1, 0, 1.0f, false, false, base | FMOD_CREATECOMPRESSEDSAMPLE, 0},
        {2, 1, 4, 1.0f, false, false, (base & ~FMOD_SOFTWARE) | FMOD_HARDWARE | FMOD_CREATECOMPRESSEDSAMPLE, 0},
        {2, 0, 0, 1.0f, false, true, base | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0},
        {2, 1, 0, 1.0f, true, true, base | FMOD_ACCURATETIME | FMOD_CREATECOMPRESSEDSAMPLE,
         SoundHandle::kFlagInstancePerVoice},
        {2, 9, 0, 1.0f, false, false, base, 0},
    };
    for (const Case& c : cases)
    {
        clip.m_Channels = c.channels;
        clip.m_LoadType = c.loadType;
        clip.m_CompressionFormat = c.format;
        clip.m_Length = c.length;
        clip.m_IsTrackerFormat = c.tracker;
        clip.m_LoadInBackground = c.background;
        // Cleared in each round, so that a tracker message found below was logged by this row and
        // not by an earlier one.
        m_Log.Clear();
        EXPECT_EQ(clip.GetMode(), c.expected) << c.channels << " channels, load type " << c.loadType;
        EXPECT_EQ(clip.GetHandleFlags(), c.handleFlags) << c.channels << " channels, load type " << c.loadType;
        // The message is tied to both settings together: the row with background loading but no
        // tracker format must not log it.
        EXPECT_EQ(m_Log.Contains("At present background loading of tracked music files is not supported"),
                  c.tracker && c.background);
    }
}

// Each path is written into a clip that has just proved it can load, so the only thing that
// changes between success and refusal is the stored source.
TEST_F(AudioSceneTest, AStoredSourceOutsideTheDataFolderIsRefusedAndTheClipGetsNoSound)
{
    // The sound each path points at exists: the refusal is all that keeps it unread.
    const std::string outside = m_Temporary.path() + "/outside.wav";
    ASSERT_TRUE(testsounds::WriteWav(outside, testsounds::Sine(440.0, 48000, 1, 480), 48000, 1));
    AudioClip& clip = MakeClip("inside.wav", testsounds::Sine(440.0, 48000, 1, 480));
    // The baseline for the loop: without it, a state of None below could simply mean that this
    // clip does not load at all.
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded) << "a plain name loads from the data folder";
    for (const RefusedStoredPath& c : RefusedStoredPathsTo(outside, "outside.wav"))
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        // The path goes straight into the stored resource. The old handle is released before the
        // reload because the first round starts with inside.wav loaded; the state read afterwards
        // is then the result of the reload alone.
        clip.m_Resource.m_Source = c.stored.c_str();
        clip.ReleaseSoundHandle();
        clip.ReloadSound();
        EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
        // Exactly one message per reload. Zero would be a silent refusal, and two would mean the
        // path was reported twice.
        EXPECT_EQ(m_Log.Count(RefusalMessage(c)), 1u);
    }
}

// Compares a clip that loads its data by itself with one that waits for a request. Both return
// values and load states are checked, since a false from LoadAudioData or UnloadAudioData means
// that there was nothing to do or that the call does not apply.
TEST_F(AudioSceneTest, ClipDataLoadsOnRequestAndUnloadsOnlyWhenRequested)
{
    AudioClip& preloaded = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 480));
    EXPECT_EQ(preloaded.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_FALSE(preloaded.LoadAudioData()) << "already loads with the clip";
    EXPECT_FALSE(preloaded.UnloadAudioData());
    EXPECT_TRUE(m_Log.Contains("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."));

    AudioClip& lazy = MakeClip("lazy.wav", testsounds::Sine(440.0, 48000, 1, 480));
    // MakeClip has already loaded the sound by the time the flag can be cleared. The reload under
    // the new flag and the release after it bring the clip to None, the state the request below
    // has to start from.
    lazy.m_PreloadAudioData = false;
    lazy.ReloadSound();
    lazy.ReleaseSoundHandle();
    EXPECT_EQ(lazy.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(lazy.LoadAudioData());
    EXPECT_FALSE(lazy.LoadAudioData()) << "a second request has nothing to do";
    EXPECT_EQ(lazy.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Unloading answers true once per request. It takes the request back, so the second call
    // further down finds none and returns false.
    EXPECT_TRUE(lazy.UnloadAudioData());
    EXPECT_EQ(lazy.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_FALSE(lazy.UnloadAudioData()) << "nothing requested any more";

    // A source playing a clip whose data is not loaded loads it first.
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &lazy);
    // The unload above left the clip at None and nothing has requested it since, so the Loaded
    // state can only come from Play.
    source.Play();
    EXPECT_EQ(lazy.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(source.IsPlaying());
}

// Mirrors the stored layout of an AudioClip so that LoadStoredForm can feed it to a real clip. The
// initial values are repeated as expectations in AClipLoadsEveryStoredField; change both together.
struct StoredClip
{
    EngineString name{"clip"};
    int32_t loadType = 2, channels = 2, frequency = 22050, bits = 16;
    float length = 3.5f;
    bool tracker = false;
    int32_t subsound = 1;
    bool preload = false, background = true, legacy3D = true;
    StreamedResource resource;
    int32_t format = 2;
    // Gives the engine type's name, not the name of this struct, as the data is to be read by an
    // AudioClip.
    static const char* GetTypeString() { return "AudioClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls and the Align positions form the stored layout. Keep the names
        // as the engine class spells them, since the member names here differ.
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(loadType, "m_LoadType");
        transfer.Transfer(channels, "m_Channels");
        transfer.Transfer(frequency, "m_Frequency");
        transfer.Transfer(bits, "m_BitsPerSample");
        transfer.Transfer(length, "m_Length");
        transfer.Transfer(tracker, "m_IsTrackerFormat");
        // Pads after the lone bool, so the 32-bit field that follows starts aligned. The three
        // bools further down share a single Align for the same reason.
        transfer.Align();
        transfer.Transfer(subsound, "m_SubsoundIndex");
        transfer.Transfer(preload, "m_PreloadAudioData");
        transfer.Transfer(background, "m_LoadInBackground");
        transfer.Transfer(legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(resource, "m_Resource");
        transfer.Transfer(format, "m_CompressionFormat");
    }
};

// Writes the stored form of a source in any version from 1 to 4, chosen by the version member.
// Several initial values are out of range on purpose, such as pitch -5, priority 300 and a maximum
// distance below the minimum, so that the tests can see them corrected on loading.
struct StoredSource
{
    int version = 4;
    PPtr<Kovex::GameObject> gameObject;
    uint8_t enabled = 1;
    PPtr<AudioClip> clip;
    bool playOnAwake = false;
    // The two volume limits and rolloffFactor are stored in the version 1 form only; later
    // versions leave them out.
    float volume = 0.5f, pitch = -5.0f, minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.5f;
    bool loop = true;
    float minDistance = 2.0f, maxDistance = 1.0f;
    int32_t priority = 300;
    int32_t rolloffMode = 1;
    AnimationCurve rolloff, panLevel, spread, reverbMix;
    static const char* GetTypeString() { return "AudioSource"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is set before the first field, so the reader can tell which layout follows.
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        // The version 1 layout ends after Loop: it has no mixer group, no distances, no rolloff
        // mode and no curves, hence the early return.
        if (version == 1)
        {
            transfer.Transfer(clip, "m_audioClip");
            transfer.Transfer(playOnAwake, "m_PlayOnAwake");
            transfer.Align();
            transfer.Transfer(volume, "m_Volume");
            transfer.Transfer(pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(loop, "Loop");
            transfer.Align();
            return;
        }
        // Fields that no test varies are locals with neutral values. They are still transferred,
        // so that the layout stays complete.
        PPtr<Object> group;
        transfer.Transfer(group, "OutputAudioMixerGroup");
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(loop, "Loop");
        // Loop, Mute and Spatialize are stored back to back with one Align after them, whereas
        // version 1 aligns directly after Loop.
        bool mute = false, spatialize = false, bypass = false;
        transfer.Transfer(mute, "Mute");
        transfer.Transfer(spatialize, "Spatialize");
        transfer.Align();
        transfer.Transfer(priority, "Priority");
        float doppler = 1.0f, pan = 0.0f;
        transfer.Transfer(doppler, "DopplerLevel");
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(pan, "Pan2D");
        transfer.Transfer(rolloffMode, "rolloffMode");
        // One variable stands in for the three bypass fields, as they all hold false.
        transfer.Transfer(bypass, "BypassEffects");
        transfer.Transfer(bypass, "BypassListenerEffects");
        transfer.Transfer(bypass, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(rolloff, "rolloffCustomCurve");
        transfer.Transfer(panLevel, "panLevelCustomCurve");
        transfer.Transfer(spread, "spreadCustomCurve");
        transfer.Transfer(reverbMix, "reverbZoneMixCustomCurve");
    }
};

// Removes whatever the curve held before adding, so it ends up with exactly the given time and
// value pairs.
void Keys(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    curve.RemoveKeys(curve.begin(), curve.end());
    for (auto [time, value] : keys)
        curve.AddKey(Keyframe(time, value));
}

// Stored clips and sources read back, each stored form of a source (its
// older versions, a clip without 3D, the current one) by a test of its own.
class StoredAudioTest : public AudioSceneTest
{
protected:
    // The sources are destroyed before the base fixture is torn down, because a source may still
    // point at a clip that the fixture made.
    void TearDown() override
    {
        for (Object* object : m_Owned)
            DestroySingleObject(object);
        m_Owned.clear();
        AudioSceneTest::TearDown();
    }
    // Produces a source by its class and resets it to defaults before a stored form is loaded over
    // it. The object is noted in m_Owned, so callers must not destroy it themselves.
    AudioSource& FreshSource()
    {
        auto* source = dynamic_cast<AudioSource*>(
            Object::Produce(kClassAudioSource, 0, MemLabel::BaseObject, kCreateObjectDefault));
        source->Reset();
        m_Owned.push_back(source);
        return *source;
    }
    // A one-channel clip whose stored form is not marked 3D.
    AudioClip& FlatClip()
    {
        AudioClip& flat = MakeClip("flat.wav", testsounds::Sine(440.0, 48000, 1, 480));
        // The flag matters to sources stored in an older version: on loading they look at their
        // clip to decide between 2D and 3D.
        flat.m_Legacy3D = false;
        return flat;
    }

    std::vector<Object*> m_Owned;
};

TEST_F(StoredAudioTest, AClipLoadsEveryStoredField)
{
    auto* clip =
        dynamic_cast<AudioClip*>(Object::Produce(kClassAudioClip, 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_Clips.push_back(clip);
    StoredClip stored;
    stored.resource.m_Source = "archive:/sounds.resource";
    stored.resource.m_Offset = 4096;
    stored.resource.m_Size = 1000;
    LoadStoredForm(*clip, stored);
    EXPECT_STREQ(clip->GetName(), "clip");
    EXPECT_EQ(clip->m_LoadType, 2);
    EXPECT_EQ(clip->m_Channels, 2);
    EXPECT_EQ(clip->m_Frequency, 22050);
    EXPECT_EQ(clip->m_BitsPerSample, 16);
    EXPECT_EQ(clip->m_Length, 3.5f);
    EXPECT_EQ(clip->m_SubsoundIndex, 1);
    EXPECT_FALSE(clip->m_PreloadAudioData);
    EXPECT_TRUE(clip->m_LoadInBackground);
    EXPECT_TRUE(clip->m_Legacy3D);
    EXPECT_EQ(clip->m_Resource, stored.resource);
    EXPECT_EQ(clip->m_CompressionFormat, 2);
}

// Version 1 stored only a rolloff factor, so loading samples the law into curve keys and switches
// the mode to custom. The stored factor of 0.5 gives the values below.
TEST_F(StoredAudioTest, AVersion1SourceTurnsItsInverseDistanceLawIntoACustomCurve)
{
    AudioSource& source = FreshSource();
    StoredSource stored;
    stored.version = 1;
    LoadStoredForm(source, stored);
    EXPECT_TRUE(source.NeedsUpgrade());
    EXPECT_EQ(source.m_RolloffMode, kRolloffCustom);
    EXPECT_EQ(source.GetVolume(), 0.5f);
    EXPECT_EQ(source.GetPitch(), -3.0f) << "clamped";
    EXPECT_TRUE(source.GetLoop());
    const AnimationCurve& curve = source.m_RolloffCustomCurve;
    // Guards the indexed reads that follow; with fewer keys, GetKey(2) would have nothing to read.
    ASSERT_GE(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.1f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 0.2f);
    EXPECT_FLOAT_EQ(curve.GetKey(curve.GetKeyCount() - 1).time, 500.0f);
    // The end key at 500 must not be doubled by a sampled key at the same time.
    EXPECT_LT(curve.GetKey(curve.GetKeyCount() - 2).time, 500.0f);
    // g(d) = 0.5 / ((d - 1) * 0.5 + 1) = 1 / (d + 1), within [0, 1].
    EXPECT_FLOAT_EQ(curve.GetKey(0).value, 1.0f);
    // At d = 0.2 the divisor is (0.2 - 1) * 0.5 + 1 = 0.6, and 0.5 / 0.6 = 1 / 1.2. At d = 500 it
    // is 250.5, and 0.5 / 250.5 = 1 / 501.
    EXPECT_FLOAT_EQ(curve.GetKey(2).value, 1.0f / 1.2f);
    EXPECT_FLOAT_EQ(curve.GetKey(curve.GetKeyCount() - 1).value, 1.0f / 501.0f);
}

// Version 2 stored curve times as distances. With a maximum of 500, the rolloff key at 250 moves
// to 250 / 500 = 0.5, while the reverb key stays at 100.
TEST_F(StoredAudioTest, AVersion2SourceScalesItsDistanceCurvesByTheMaximum)
{
    AudioSource& source = FreshSource();
    StoredSource stored;
    stored.version = 2;
    stored.minDistance = 1.0f;
    stored.maxDistance = 500.0f;
    Keys(stored.rolloff, {{0.0f, 1.0f}, {250.0f, 0.5f}, {500.0f, 0.0f}});
    Keys(stored.panLevel, {{0.0f, 1.0f}});
    Keys(stored.spread, {{0.0f, 0.0f}});
    Keys(stored.reverbMix, {{0.0f, 1.0f}, {100.0f, 0.2f}});
    LoadStoredForm(source, stored);
    EXPECT_FLOAT_EQ(source.m_RolloffCustomCurve.GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(source.m_ReverbZoneMixCustomCurve.GetKey(1).time, 100.0f) << "the reverb mix is not scaled";
    EXPECT_EQ(source.m_PanLevelCustomCurve.GetKey(0).value, 1.0f) << "no clip: left 3D";
}

// Both curves are stored with a key of value 1, so the zeros can only come from the upgrade, which
// sees a clip not marked 3D.
TEST_F(StoredAudioTest, AnOlderSourceWhoseClipIsNot3DBecomes2DWithoutAReverbSend)
{
    AudioClip& flat = FlatClip();
    AudioSource& source = FreshSource();
    StoredSource stored;
    stored.version = 3;
    stored.clip = &flat;
    stored.minDistance = 1.0f;
    stored.maxDistance = 100.0f;
    Keys(stored.panLevel, {{0.0f, 1.0f}});
    Keys(stored.reverbMix, {{0.0f, 1.0f}});
    LoadStoredForm(source, stored);
    EXPECT_EQ(source.m_PanLevelCustomCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(source.m_ReverbZoneMixCustomCurve.GetKey(0).value, 0.0f);
}

// Uses the same flat clip as the version 3 test, but a current source is not upgraded: its pan
// level of 3 is clamped to 1 and not forced to 0.
TEST_F(StoredAudioTest, ACurrentSourceIsReadAsStoredThenClamped)
{
    AudioClip& flat = FlatClip();
    AudioSource& source = FreshSource();
    StoredSource stored;
    stored.clip = &flat;
    // Only this curve gets a key. The rolloff, spread and reverb curves are stored empty, which is
    // what makes the default keys below appear.
    Keys(stored.panLevel, {{0.0f, 3.0f}});
    LoadStoredForm(source, stored);
    EXPECT_FALSE(source.NeedsUpgrade());
    EXPECT_EQ(source.GetClip(), &flat);
    EXPECT_EQ(source.GetMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 2.000001f) << "raised above the minimum";
    // The stored 300 is cut to the upper limit.
    EXPECT_EQ(source.GetPriority(), 256);
    EXPECT_EQ(source.m_RolloffMode, kRolloffLinear);
    EXPECT_EQ(source.m_PanLevelCustomCurve.GetKey(0).value, 1.0f) << "a single key is clamped";
    ASSERT_EQ(source.m_RolloffCustomCurve.GetKeyCount(), 2) << "an empty curve gets its default keys";
    EXPECT_EQ(source.m_SpreadCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source.m_ReverbZoneMixCustomCurve.GetKey(0).value, 1.0f);
}
} // namespace
