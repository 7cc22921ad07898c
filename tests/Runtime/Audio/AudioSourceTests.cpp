// Audio sources in a scene on the offline output: playback and its pause,
// one-shots, attenuation by rolloff mode, the reverb send, panning and the
// Doppler shift of a source passing the listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Objects/ClassIDs.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/support/audio/SoundMeasures.h"
#include "tests/support/audio/TestSounds.h"

// Declared outside the anonymous namespace so that it names the global function; inside, it would
// declare a separate one local to this file.
int ReverbRoomLevel(float level);

namespace
{
// Sum of squares over one channel of interleaved stereo, 0 for left and 1 for right. It is not
// averaged, so a threshold holds for a given block length, here the 960 frames of a Step. It is
// exactly 0.0 only when every sample of the channel is zero.
double ChannelEnergy(const std::vector<float>& stereo, size_t channel)
{
    double sum = 0.0;
    for (size_t i = channel; i < stereo.size(); i += 2)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return sum;
}

// Replaces the whole curve with one key at time 0. With no second key to blend towards, the curve
// serves as a constant.
void SetSingleKey(AnimationCurve& curve, float value)
{
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// No clip is needed, because the attenuation is read without playing anything.
TEST_F(AudioSceneTest, AttenuationFollowsTheRolloffModeAndScale)
{
    MakeListener(Vector3f(0, 0, 0));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 10), nullptr);
    struct Case
    {
        int mode;
        float minimum, maximum, scale, distance;
        float expected;
    };
    // At distance 10 with minimum 1, the logarithmic mode gives 1 / (1 + scale * 9): 0.1 for scale
    // 1 and 1/19 for scale 2. Linear from 0 to 40 gives (40 - 10) / 40 = 0.75, and a distance past
    // the maximum gives 0. Mode 7 matches none of the modes used above and leaves the volume full.
    const Case cases[] = {
        {kRolloffLogarithmic, 1, 500, 1, 10, 0.1f},
        {kRolloffLogarithmic, 1, 500, 2, 10, 1.0f / 19.0f},
        {kRolloffLogarithmic, 20, 500, 1, 10, 1.0f}, // inside the minimum distance
        {kRolloffLinear, 0, 40, 1, 10, 0.75f},
        {kRolloffLinear, 5, 5.000001f, 1, 10, 0.0f},
        {kRolloffLinear, 10, 10, 1, 10, 1.0f}, // no span: full volume
        {kRolloffCustom, 1, 20, 1, 10, 0.5f},  // default curve: 1 - x / max
        {7, 1, 20, 1, 10, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The fields are written directly and no frame is stepped, so GetAttenuation has to work
        // from the values as they stand at the call.
        source.m_RolloffMode = c.mode;
        source.m_MinDistance = c.minimum;
        source.m_MaxDistance = c.maximum;
        Manager().m_RolloffScale = c.scale;
        MoveTo(source.GetGameObject(), Vector3f(0, 0, c.distance));
        EXPECT_NEAR(source.GetAttenuation(), c.expected, 1e-5f)
            << "mode " << c.mode << " min " << c.minimum << " max " << c.maximum << " scale " << c.scale;
    }
}

TEST_F(AudioSceneTest, ReverbSendBecomesTheVoicesRoomLevel)
{
    // The room level is in hundredths of a decibel, 2000 * log10(level): 0.5 gives -602 and 0.01
    // gives -4000. Zero has no logarithm and maps to the floor of -10000. Above 1 the rise is
    // steeper: 1.1 gives 1000, where the formula would give 83.
    const std::pair<float, int> levels[] = {{1.1f, 1000}, {1.0f, 0}, {0.5f, -602}, {0.01f, -4000}, {0.0f, -10000}};
    for (auto [level, room] : levels)
        EXPECT_EQ(ReverbRoomLevel(level), room) << level;

    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 48000));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 2), &clip);
    // Set before Play, and the level is read back with no Step between, so Play itself has to hand
    // the send to the voice.
    SetSingleKey(source.m_ReverbZoneMixCustomCurve, 0.5f);
    source.Play();
    ASSERT_NE(source.GetMainVoice().Get(), nullptr);
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    source.GetMainVoice()->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, -602);
    source.m_BypassReverbZones = true;
    // Writing the flag alone does not reach the voice; this call passes it on.
    source.UpdateSpatialState();
    source.GetMainVoice()->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, -10000) << "bypassing reverb zones sends nothing";
}

TEST_F(AudioSceneTest, PlayPauseResumeStopAndOneShots)
{
    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 48000));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    source.SetLoop(true);

    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_GT(ChannelEnergy(Step(), 0), 1.0) << "playing after the next update";
    uint32_t before = 0, after = 0;
    // The position is counted in sample frames of the clip, which makes the comparison after the
    // pause exact.
    source.GetMainVoice()->GetFMODChannel()->getPosition(&before, FMOD_TIMEUNIT_PCM);
    source.Pause();
    EXPECT_EQ(ChannelEnergy(Step(), 0), 0.0) << "paused";
    source.Play();
    EXPECT_GT(ChannelEnergy(Step(), 0), 1.0);
    source.GetMainVoice()->GetFMODChannel()->getPosition(&after, FMOD_TIMEUNIT_PCM);
    // Three Steps have run, but the one in the pause must not move the position: only the frame
    // after resuming counts, 0.02 s * 48000 = 960.
    EXPECT_EQ(after, before + 960) << "a paused source resumes where it stopped";
    source.Stop(true);
    EXPECT_FALSE(source.IsPlaying());
    // This first block after the stop is thrown away; the silence is required of the next one.
    Step();
    EXPECT_EQ(ChannelEnergy(Step(), 0), 0.0);

    // A one-shot of 0.1 s plays at once and leaves when it ends.
    AudioClip& blip = MakeClip("blip.wav", testsounds::Sine(880.0, 48000, 1, 4800));
    // 4800 frames last five Steps. One Step here and eight below make nine, which leaves room for
    // the voice to be collected. The source still loops, so the count reaching zero also shows
    // that a one-shot does not take over the loop setting.
    source.PlayOneShot(blip, 0.5f);
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_GT(ChannelEnergy(Step(), 0), 0.1);
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(AudioSceneTest, WhatCannotPlaySaysWhy)
{
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 4800));
    Kovex::GameObject& idle = MakeObject("idle", Vector3f(0, 0, 0));
    // The object is never activated, which is what makes Play refuse.
    AudioSource& disabled = Add<AudioSource>(idle, kClassAudioSource);
    disabled.SetClip(&clip);
    disabled.Play();
    EXPECT_FALSE(disabled.IsPlaying());
    EXPECT_TRUE(m_Log.Contains("Can not play a disabled audio source"));

    Kovex::GameObject& eager = MakeObject("eager", Vector3f(0, 0, 0));
    // Unlike MakeSource, this leaves m_PlayOnAwake at its default, so activation alone must start
    // the clip. The clip therefore has to be set first.
    Add<AudioSource>(eager, kClassAudioSource).SetClip(&clip);
    Activate(eager);
    EXPECT_TRUE(dynamic_cast<AudioSource*>(eager.QueryComponentExactClassID(kClassAudioSource))->IsPlaying())
        << "plays on awake";

    AudioSource& silent = MakeSource("silent", Vector3f(0, 0, 0), nullptr);
    // The refusal logged above would otherwise make the empty check fail.
    m_Log.Clear();
    silent.Play();
    EXPECT_TRUE(m_Log.Empty()) << "no clip and no filters: nothing happens";

    Kovex::GameObject& filtered = MakeObject("filtered", Vector3f(0, 0, 0));
    Add<AudioSource>(filtered, kClassAudioSource);
    // A built-in filter does not count as a custom one, so a source with this filter and no clip
    // has nothing to play. The message names the GameObject, not the component.
    auto* lowPass = KOVEX_NEW(AudioLowPassFilter, MemLabel::BaseObject)(MemLabel::BaseObject);
    filtered.AddComponentInternal(lowPass);
    Activate(filtered);
    dynamic_cast<AudioSource*>(filtered.QueryComponentExactClassID(kClassAudioSource))->Play();
    EXPECT_TRUE(m_Log.Contains("Only custom filters can be played. Please add a custom filter or an audioclip to "
                               "the audiosource (filtered)."));
}

// A start is stored as an absolute DSP clock time. If a pause did not move it, the sound would
// begin too early by the length of the pause.
TEST_F(AudioSceneTest, PausedTimeMovesAScheduledStartLater)
{
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 48000));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    source.Play(0.0);
    source.Play(-1.0); // not started yet: scheduled again, in one second
    Step();
    uint32_t hi = 0, lo = 0;
    source.GetMainVoice()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // The clock comes as two 32-bit halves. The high one is widened before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    const uint64_t scheduled = (static_cast<uint64_t>(hi) << 32) | lo;
    ASSERT_GT(scheduled, 0u);
    Manager().SetPause(true);
    source.UpdatePauseState();
    // Read after the pause with no Step between, as resumedAt is read just before the resume. The
    // start must move by exactly what the clock counted between them, so no fixed number is
    // assumed.
    const uint64_t pausedAt = Manager().GetDSPClock();
    for (int i = 0; i < 5; ++i)
        Step();
    const uint64_t resumedAt = Manager().GetDSPClock();
    Manager().SetPause(false);
    source.UpdatePauseState();
    source.GetMainVoice()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ((static_cast<uint64_t>(hi) << 32) | lo, scheduled + (resumedAt - pausedAt));
    source.GetMainVoice()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &hi, &lo);
    // Zero stands for no end. Adding the paused time to it would turn it into a real end time and
    // cut the sound off.
    EXPECT_EQ(hi | lo, 0u) << "an end that was never set stays unset";
}

TEST_F(AudioSceneTest, PitchSetterRefusesWhatItCannotPlay)
{
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 4800));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    // A value other than the default, so that a refused change can be told from a reset.
    source.SetPitch(2.0f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case cases[] = {
        {INFINITY, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {NAN, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        source.SetPitch(c.pitch);
        EXPECT_EQ(source.GetPitch(), 2.0f);
        EXPECT_TRUE(m_Log.Contains(c.warning));
    }
    // Only the load type changes between the two attempts at -1, so it decides the outcome: the
    // format stays the same when the backward pitch is accepted.
    clip.m_CompressionFormat = 2;
    clip.m_LoadType = AudioClip::kCompressedInMemory;
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), 2.0f) << "compressed clips do not play backwards";
    clip.m_LoadType = AudioClip::kDecompressOnLoad;
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), -1.0f);
}

// The limit applies to the stored pitch and to the rate of the playing channel alike. An asked
// 10000 is kept as 3, so the channel runs at 3 * 48000 = 144000 Hz. No frame is stepped between,
// so SetPitch has to reach the channel by itself.
TEST_F(AudioSceneTest, PitchSetterKeepsThePitchWithinThreeTimesEitherWay)
{
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(440.0, 48000, 1, 48000));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), &clip);
    source.SetLoop(true);
    source.Play();
    Step();
    ASSERT_FALSE(source.GetMainVoice().IsNull());
    const struct
    {
        float asked, kept;
    } cases[] = {{10000.0f, 3.0f}, {3.5f, 3.0f}, {2.5f, 2.5f}, {-7.0f, -3.0f}, {-0.5f, -0.5f}};
    for (const auto& c : cases)
    {
        source.SetPitch(c.asked);
        EXPECT_EQ(source.GetPitch(), c.kept) << c.asked;
        float frequency = 0.0f;
        ASSERT_NE(source.GetMainVoice()->GetFMODChannel(), nullptr);
        ASSERT_EQ(source.GetMainVoice()->GetFMODChannel()->getFrequency(&frequency), FMOD_OK);
        // The kit holds a backward rate at a standstill.
        EXPECT_FLOAT_EQ(frequency, std::max(0.0f, c.kept * 48000.0f)) << c.asked;
    }
}

// A 1 kHz source passes 5 m in front of the listener from left to right at
// 20 m/s. The mix must move from the left channel to the right, and the
// pitch must be f * c / (c + v_radial), c = 340 m/s, v_radial the source's
// speed away from the listener.
TEST_F(AudioSceneTest, SourcePassingTheListenerPansLeftToRightWithItsDopplerShift)
{
    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(1000.0, 48000, 1, 48000));
    // At 0.4 m a frame, 200 frames carry the source from x = -40 to x = 40.
    const float speed = 20.0f, depth = 5.0f;
    float x = -40.0f;
    AudioSource& source = MakeSource("car", Vector3f(x, 0, depth), &clip);
    SetSingleKey(source.m_PanLevelCustomCurve, 1.0f); // fully 3D
    // The farthest point is about 40.3 m away, well inside this minimum, so loudness changes come
    // from panning alone.
    source.m_MinDistance = 100.0f;                    // no distance attenuation here
    source.SetLoop(true);
    source.Play();
    Step();

    // A stretch of output for one frequency measurement; x is the source's position in the frame
    // that opened it.
    struct Window
    {
        float x;
        std::vector<double> left, right;
    };
    std::vector<Window> windows;
    for (int frame = 0; frame < 200; ++frame)
    {
        x += speed * kFrameSeconds;
        MoveTo(source.GetGameObject(), Vector3f(x, 0, depth));
        const std::vector<float> out = Step();
        // Windows open at frames 10, 30 and so on to 190, ten in all. Filling 4096 samples takes
        // five frames of 960, so the second condition keeps out a window that the run would end
        // too soon, and the 20 frames between openings keep windows from overlapping.
        if (frame % 20 == 10 && frame + 5 < 200)
            windows.push_back(Window{x, {}, {}});
        if (!windows.empty() && windows.back().left.size() < 4096)
            for (size_t i = 0; i < out.size(); i += 2)
            {
                windows.back().left.push_back(out[i]);
                windows.back().right.push_back(out[i + 1]);
            }
    }
    ASSERT_GE(windows.size(), 8u);
    for (const Window& w : windows)
    {
        double l = 0, r = 0;
        for (size_t i = 0; i < w.left.size(); ++i)
        {
            l += w.left[i] * w.left[i];
            r += w.right[i] * w.right[i];
        }
        // The window starts one frame's travel before its centre.
        const double centre = w.x + speed * (4096.0 / 48000.0) / 2.0 - speed * kFrameSeconds;
        // For the first window x is -35.6 and the centre about -35.15, giving a radial speed of
        // -19.8 m/s and an expected 1062 Hz. The last is centred near 36.85 and expects 945 Hz.
        const double distance = std::sqrt(centre * centre + depth * depth);
        const double radial = speed * centre / distance;
        const double expected = 1000.0 * 340.0 / (340.0 + radial);
        // The tone is measured in the louder channel, as panning can leave the other one nearly
        // silent.
        const std::vector<double>& louder = l > r ? w.left : w.right;
        EXPECT_NEAR(testsounds::ToneFrequency(louder, 0, 4096, 48000.0), expected, 4.0) << "at x = " << centre;
        // The windows centred near -3.15 and 4.85 fall between the two limits and are checked for
        // pitch only, since the source is almost straight ahead there.
        if (centre < -5.0)
        {
            EXPECT_GT(l, 10.0 * r) << "left of the listener at x = " << centre;
        }
        if (centre > 5.0)
        {
            EXPECT_GT(r, 10.0 * l) << "right of the listener at x = " << centre;
        }
    }
}

TEST_F(AudioSceneTest, TheListenerTakesItsFiltersAndTheLastOneEnabledIsHeard)
{
    Kovex::GameObject& ears = MakeObject("ears", Vector3f(0, 0, 0));
    AudioListener& first = Add<AudioListener>(ears, kClassAudioListener);
    // Added before the object is activated, so the listener finds the filter beside it when it
    // wakes.
    auto* lowPass = KOVEX_NEW(AudioLowPassFilter, MemLabel::BaseObject)(MemLabel::BaseObject);
    ears.AddComponentInternal(lowPass);
    Activate(ears);
    FMOD::DSP* head = nullptr;
    Manager().GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
    ASSERT_NE(lowPass->GetDSP(), nullptr);
    EXPECT_EQ(head, lowPass->GetDSP()) << "the listener's filter processes what it hears";

    // The source at 40 is 10 m from this listener, giving 1 - 10 / 100 = 0.9. Once this one is
    // disabled, the first listener at the origin counts again, 40 m away, giving 0.6.
    AudioListener& second = MakeListener(Vector3f(0, 0, 30));
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 40), nullptr);
    source.m_RolloffMode = kRolloffLinear;
    source.m_MinDistance = 0.0f;
    source.m_MaxDistance = 100.0f;
    EXPECT_NEAR(source.GetAttenuation(), 0.9f, 1e-5f) << "distance to the listener enabled last";
    second.SetEnabled(false);
    EXPECT_EQ(Manager().GetFirstListener(), static_cast<AudioListenerNode*>(&first));
    EXPECT_NEAR(source.GetAttenuation(), 0.6f, 1e-5f);
}
} // namespace

TEST_F(AudioSceneTest, StoredValuesThatAreNotNumbersComeBackInRange)
{
    AudioSource& source = MakeSource("source", Vector3f(0, 0, 0), nullptr);
    // Written straight to the fields, because SetPitch would refuse a NaN; CheckConsistency must
    // repair what is already stored.
    source.m_Volume = NAN;
    source.m_Pitch = NAN;
    source.m_DopplerLevel = NAN;
    source.m_MinDistance = NAN;
    source.m_MaxDistance = NAN;
    source.CheckConsistency();
    EXPECT_EQ(source.m_Volume, 0.0f);
    EXPECT_EQ(source.m_Pitch, -3.0f) << "the range's low end";
    EXPECT_EQ(source.m_DopplerLevel, 0.0f);
    EXPECT_EQ(source.m_MinDistance, 0.0f);
    // Comparisons with NaN are false, so this also fails if either distance is still NaN. The next
    // check rules out infinity.
    EXPECT_GT(source.m_MaxDistance, source.m_MinDistance);
    EXPECT_TRUE(std::isfinite(source.m_MaxDistance));
}

// A body the physics module reports as moving; the source's own position
// never changes, so only the reported velocity can shift its pitch.
class MovingBodyPhysics : public IPhysics
{
public:
    void* CreateSharedMesh(Mesh&, bool, const Matrix4x4f&, int) override { return nullptr; }
    void* CreateMeshFromBakedData(bool, const uint8_t*, size_t) override { return nullptr; }
    void ReleaseTriangleMesh(void*) override {}
    void ReleaseConvexMesh(void*) override {}
    // Answers with the same velocity whichever component is asked about, so it suits a scene with
    // a single body.
    Vector3f GetRigidbodyVelocity(Kovex::Component&) override { return velocity; }
    void SetCapsuleColliderHeight(Kovex::Component&, float) override {}
    Vector3f velocity;
};

// Carries no physics state: it only answers to the rigidbody class ID, and the velocity comes from
// MovingBodyPhysics.
class StandInRigidbody : public Kovex::Component
{
public:
    explicit StandInRigidbody(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassRigidbody; }
};

// 1 kHz heard from a source 10 m to the right whose body moves away at
// 34 m/s: f * c / (c + v) = 909 Hz; without the body the tone stays at 1 kHz.
TEST_F(AudioSceneTest, ASourceOnARigidbodyMovesAtTheBodysVelocity)
{
    MovingBodyPhysics physics;
    physics.velocity = Vector3f(34.0f, 0, 0);
    SetIPhysics(&physics);
    MakeListener(Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip("tone.wav", testsounds::Sine(1000.0, 48000, 1, 48000));
    AudioSource& source = MakeSource("ball", Vector3f(10, 0, 0), &clip);
    auto* body = KOVEX_NEW(StandInRigidbody, MemLabel::BaseObject)(MemLabel::BaseObject);
    // This body does not come from Object::Produce, so it is given its instance ID here, before it
    // joins the GameObject.
    Object::AssignRuntimeInstanceID(body);
    source.GetGameObject().AddComponentInternal(body);
    SetSingleKey(source.m_PanLevelCustomCurve, 1.0f);
    source.m_MinDistance = 100.0f;
    source.SetLoop(true);
    source.Play();
    std::vector<double> heard;
    for (int frame = 0; frame < 20; ++frame)
    {
        GetIAudio()->FixedUpdate();
        const std::vector<float> out = Step();
        // The first four frames are left out while the pitch settles. The other 16 give 15360
        // samples, enough for the 8192 measured. Index 1 is the right channel, the side the source
        // is on.
        if (frame >= 4)
            for (size_t i = 1; i < out.size(); i += 2)
                heard.push_back(out[i]);
    }
    // The physics object is a local, so it is unregistered before it goes out of scope, and ahead
    // of the ASSERT, whose early return would skip this line.
    SetIPhysics(nullptr);
    ASSERT_GE(heard.size(), 8192u);
    EXPECT_NEAR(testsounds::ToneFrequency(heard, 0, 8192, 48000.0), 1000.0 * 340.0 / 374.0, 4.0);
}
