// The kit's built-in effect units and the 3D voice's Doppler shift,
// measured on offline renders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "tests/support/audio/SoundMeasures.h"
#include "tests/support/audio/TestSounds.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace {
// Test files are written at this rate and delays are counted in it: 10 ms is 480 frames.
constexpr int kEffectRate = 48000;

class KitEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rendering offline lets the test pull frames itself through RenderLeft, so frame 0 of a
        // render is the first frame of a sound just started. The checks on exact frame indices
        // depend on that.
        FMOD::SetOfflineRendering(true);
        m_Folder = m_Temporary.path();
        ASSERT_FALSE(m_Folder.empty());
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
        ASSERT_EQ(m_System->setDSPBufferSize(512, 4), FMOD_OK);
        ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
        ASSERT_EQ(m_System->getMasterChannelGroup(&m_Master), FMOD_OK);
    }

    void TearDown() override {
        if (m_System != nullptr) m_System->release();
        FMOD::SetOfflineRendering(false);
    }

    // Failures are reported with EXPECT because googletest's ASSERT macros return without a value
    // and so only work in void functions. Calling it again with the same name rewrites that file.
    FMOD::Channel* Play(const char* name, const std::vector<float>& samples, FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_2D) {
        const std::string path = m_Folder + "/" + name;
        EXPECT_TRUE(testsounds::WriteWav(path, samples, kEffectRate, 1));
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(path.c_str(), mode, nullptr, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        return channel;
    }

    // The unit goes on the master group and so processes the whole mix. A caller that adds several
    // in turn must release each one first, or they act in series. Parameters are index and value
    // pairs, and indices left out are not set here.
    FMOD::DSP* AddEffect(FMOD_DSP_TYPE type, std::vector<std::pair<int, float>> parameters) {
        FMOD::DSP* dsp = nullptr;
        EXPECT_EQ(m_System->createDSPByType(type, &dsp), FMOD_OK);
        for (auto [index, value] : parameters) EXPECT_EQ(dsp->setParameter(index, value), FMOD_OK);
        EXPECT_EQ(m_Master->addDSP(dsp, nullptr), FMOD_OK);
        return dsp;
    }

    // The left channel of frames rendered frames.
    std::vector<double> RenderLeft(size_t frames) {
        // The render is interleaved stereo, two floats to a frame.
        std::vector<float> out(frames * 2);
        EXPECT_EQ(m_System->renderOffline(out.data(), static_cast<unsigned>(frames)), FMOD_OK);
        return testsounds::Channel(out, 2, 0);
    }

    FMOD::System* m_System = nullptr;
    FMOD::ChannelGroup* m_Master = nullptr;
    TemporaryFolder m_Temporary{"kiteffects"};
    std::string m_Folder;
};

TEST_F(KitEffectTest, LowAndHighPassHalfPowerPointsSitAtTheirCutOff) {
    struct Case {
        FMOD_DSP_TYPE type;
        float cutoff;
    };
    const Case cases[] = {{FMOD_DSP_TYPE_LOWPASS, 500.0f},   {FMOD_DSP_TYPE_LOWPASS, 2000.0f},
                          {FMOD_DSP_TYPE_LOWPASS, 9000.0f},  {FMOD_DSP_TYPE_HIGHPASS, 300.0f},
                          {FMOD_DSP_TYPE_HIGHPASS, 2000.0f}, {FMOD_DSP_TYPE_HIGHPASS, 9000.0f}};
    // Four seconds, or 192,000 frames. Each render is as long as the noise, so one case's voice
    // has played out before the next begins.
    const size_t frames = 4 * kEffectRate;
    const std::vector<float> noise = testsounds::WhiteNoise(frames, 7);
    const std::vector<double> input(noise.begin(), noise.end());
    for (const Case& c : cases) {
        FMOD::DSP* dsp = AddEffect(c.type, {{0, c.cutoff}});
        Play("noise.wav", noise);
        const std::vector<double> output = RenderLeft(frames);
        const double measured =
            testsounds::HalfPowerFrequency(input, output, 8192, kEffectRate, c.type == FMOD_DSP_TYPE_LOWPASS);
        // The tolerance scales with the cut-off: 25 Hz at 500 Hz, 450 Hz at 9000 Hz.
        EXPECT_NEAR(measured, c.cutoff, 0.05 * c.cutoff) << "type " << c.type << " at " << c.cutoff << " Hz";
        // Left in place, this filter would also shape the next case's output and shift its
        // measured point.
        ASSERT_EQ(dsp->release(), FMOD_OK);
    }
}

TEST_F(KitEffectTest, BypassedOrOutOfRangeParametersBehave) {
    // Too large a value is accepted and clamped, so the set inside AddEffect still succeeds. NaN
    // and an unknown index are refused below.
    FMOD::DSP* dsp = AddEffect(FMOD_DSP_TYPE_LOWPASS, {{0, 100000.0f}});
    float cutoff = 0.0f;
    ASSERT_EQ(dsp->getParameter(0, &cutoff, nullptr, 0), FMOD_OK);
    EXPECT_EQ(cutoff, 22000.0f) << "clamped to the parameter's range";
    // NaN compares false with both ends of a range, so clamping could not bring it inside.
    EXPECT_EQ(dsp->setParameter(0, NAN), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(dsp->setParameter(7, 1.0f), FMOD_ERR_INVALID_PARAM);
    int count = 0;
    EXPECT_EQ(dsp->getNumParameters(&count), FMOD_OK);
    EXPECT_EQ(count, 2);
    // FMOD's getInfo takes no buffer size and may write up to 32 bytes of name.
    char name[32] = {};
    EXPECT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), FMOD_OK);
    EXPECT_STREQ(name, "Lowpass");

    // The tone at 5000 Hz lies far above this cut-off, so a filter still at work would nearly
    // remove it and the exact comparison would fail.
    ASSERT_EQ(dsp->setParameter(0, 200.0f), FMOD_OK);
    ASSERT_EQ(dsp->setBypass(true), FMOD_OK);
    const std::vector<float> tone = testsounds::Sine(5000.0, kEffectRate, 1, 4096);
    Play("tone.wav", tone);
    const std::vector<double> out = RenderLeft(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        ASSERT_EQ(out[i], tone[i]) << "a bypassed unit passes its input, frame " << i;
    FMOD::DSP* unknown = nullptr;
    EXPECT_EQ(m_System->createDSPByType(99, &unknown), FMOD_ERR_UNSUPPORTED);
}

TEST_F(KitEffectTest, EchoChorusAndDistortionShapeAnImpulseAsSet) {
    std::vector<float> impulse(kEffectRate / 2, 0.0f);
    impulse[0] = 0.5f;
    {
        // 10 ms delay: repeats at 480, 960, ... each decay times the last.
        FMOD::DSP* echo = AddEffect(FMOD_DSP_TYPE_ECHO, {{0, 10.0f}, {1, 0.5f}, {2, 1.0f}, {3, 0.8f}});
        Play("impulse.wav", impulse);
        const std::vector<double> out = RenderLeft(impulse.size());
        // The impulse passes at 0.5, the first repeat is 0.5 * 0.8 = 0.4, and the second is half
        // of that, 0.2.
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        EXPECT_FLOAT_EQ(out[480], 0.5f * 0.8f);
        EXPECT_FLOAT_EQ(out[960], 0.5f * 0.5f * 0.8f);
        // Silence one frame before the first repeat pins the delay to exactly 480 frames.
        EXPECT_EQ(out[479], 0.0);
        ASSERT_EQ(echo->release(), FMOD_OK);
    }
    {
        // No depth and only the first tap: a plain 20 ms delay.
        FMOD::DSP* chorus =
            AddEffect(FMOD_DSP_TYPE_CHORUS, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 0.0f}, {4, 20.0f}, {6, 0.0f}});
        Play("impulse.wav", impulse);
        const std::vector<double> out = RenderLeft(impulse.size());
        // Nothing at frame 0 shows that the undelayed signal is off. 20 ms at 48 kHz puts the
        // impulse at frame 960.
        EXPECT_EQ(out[0], 0.0);
        EXPECT_NEAR(out[960], 0.5, 1e-6);
        ASSERT_EQ(chorus->release(), FMOD_OK);
    }
    {
        // Level 0.5: k = 2, so 0.5 becomes 3 * 0.5 / (1 + 1) = 0.75.
        FMOD::DSP* distortion = AddEffect(FMOD_DSP_TYPE_DISTORTION, {{0, 0.5f}});
        // Covers both signs, full scale and silence. With k = 2, full scale gives 3 * 1 / (1 + 2)
        // = 1.
        const std::vector<float> levels = {0.5f, -0.5f, 1.0f, 0.0f};
        Play("levels.wav", levels);
        const std::vector<double> out = RenderLeft(levels.size());
        EXPECT_FLOAT_EQ(out[0], 0.75f);
        EXPECT_FLOAT_EQ(out[1], -0.75f);
        EXPECT_FLOAT_EQ(out[2], 1.0f) << "full scale stays full scale";
        EXPECT_EQ(out[3], 0.0);
        ASSERT_EQ(distortion->release(), FMOD_OK);
    }
}

// Sums squares over the window and stops at the signal's end, so a window that overruns counts
// only the frames present.
double Energy(const std::vector<double>& signal, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t i = first; i < first + count && i < signal.size(); ++i) sum += signal[i] * signal[i];
    return sum;
}

TEST_F(KitEffectTest, ReverbTailDecaysSixtyDecibelsOverTheDecayTime) {
    // Dry off, room at full level, 0.5 s decay.
    AddEffect(FMOD_DSP_TYPE_SFXREVERB, {{0, -10000.0f}, {1, 0.0f}, {2, 0.5f}, {3, 0.0f}});
    std::vector<float> impulse(2 * kEffectRate, 0.0f);
    impulse[0] = 1.0f;
    Play("impulse.wav", impulse);
    const std::vector<double> out = RenderLeft(impulse.size());
    // Windows of 2400 frames, 50 ms. The early one starts at frame 4800 and the late one at 28800,
    // exactly the 0.5 s decay time apart, so the level between them should fall by 60 dB.
    const size_t window = kEffectRate / 20;
    const double early = Energy(out, kEffectRate / 10, window);
    const double late = Energy(out, kEffectRate / 10 + kEffectRate / 2, window);
    ASSERT_GT(early, 0.0) << "the room answers";
    // Energy is already squared amplitude, hence 10 and not 20: a ratio of one million is 60 dB.
    const double drop = 10.0 * std::log10(early / late);
    EXPECT_NEAR(drop, 60.0, 6.0);
}

TEST_F(KitEffectTest, DopplerShiftOfAMovingVoiceFollowsTheSpeedOfSound) {
    // A 1 kHz voice 10 m ahead of the listener, moving along the line
    // between them: f' = f * (c + v_listener) / (c + v_voice), c = 340.
    struct Case {
        float voiceSpeed;     // away from the listener
        float listenerSpeed;  // towards the voice
        float level;
        double expected;
    };
    // The voice lies towards positive z, so a negative voice speed approaches and raises the
    // pitch, to about 1111 Hz in the first case. Level scales the speed: at 0.5, 34 m/s counts as
    // 17, giving 340 / 323 or about 1053 Hz, and at 0 there is no shift.
    const Case cases[] = {{-34.0f, 0.0f, 1.0f, 1000.0 * 340.0 / 306.0},
                          {34.0f, 0.0f, 1.0f, 1000.0 * 340.0 / 374.0},
                          {0.0f, 34.0f, 1.0f, 1000.0 * 374.0 / 340.0},
                          {-34.0f, 0.0f, 0.5f, 1000.0 * 340.0 / 323.0},
                          {-34.0f, 0.0f, 0.0f, 1000.0}};
    const std::vector<float> tone = testsounds::Sine(1000.0, kEffectRate, 1, kEffectRate);
    for (const Case& c : cases) {
        FMOD::Channel* channel = Play("tone.wav", tone, FMOD_LOOP_NORMAL | FMOD_3D);
        const FMOD_VECTOR position{0, 0, 10}, velocity{0, 0, c.voiceSpeed};
        const FMOD_VECTOR listener{0, 0, 0}, listenerVelocity{0, 0, c.listenerSpeed};
        const FMOD_VECTOR forward{0, 0, 1}, up{0, 1, 0};
        // Position, speed and level are all set before anything is rendered, because the frequency
        // is measured from frame 0.
        ASSERT_EQ(channel->set3DAttributes(&position, &velocity), FMOD_OK);
        ASSERT_EQ(channel->set3DDopplerLevel(c.level), FMOD_OK);
        ASSERT_EQ(m_System->set3DListenerAttributes(0, &listener, &listenerVelocity, &forward, &up), FMOD_OK);
        const std::vector<double> out = RenderLeft(16384);
        EXPECT_NEAR(testsounds::ToneFrequency(out, 0, 16384, kEffectRate), c.expected, 0.5)
            << c.voiceSpeed << " " << c.listenerSpeed << " " << c.level;
        // The tone loops and would never end by itself, so it would mix into the next case's
        // render and spoil its measurement.
        ASSERT_EQ(channel->stop(), FMOD_OK);
        ASSERT_EQ(m_System->update(), FMOD_OK);
    }
}

// Ignores its input and fills each interleaved sample with a constant, so any gain applied later
// can be read straight off the output.
FMOD_RESULT WriteHalves(FMOD_DSP_STATE*, float*, float* out, unsigned int length, int, int outchannels) {
    for (unsigned int i = 0; i < length * static_cast<unsigned>(outchannels); ++i) out[i] = 0.5f;
    return FMOD_OK;
}

TEST_F(KitEffectTest, AUnitPlayedAsAVoiceIsHeardUntilItIsReleased) {
    FMOD_DSP_DESCRIPTION description{};
    description.read = &WriteHalves;
    // Only its address is used, to recognise the pointer that comes back.
    int marker = 0;
    description.userdata = &marker;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &dsp), FMOD_OK);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), FMOD_OK);
    EXPECT_EQ(userData, &marker) << "a unit starts with its description's user data";
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel), FMOD_OK);
    EXPECT_EQ(RenderLeft(256), std::vector<double>(256, 0.0)) << "started paused";
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    ASSERT_EQ(channel->setVolume(0.5f), FMOD_OK);
    // 0.5 from the unit times the volume of 0.5. Comparing all 256 frames also requires the new
    // volume to hold from the first one, with no ramp.
    EXPECT_EQ(RenderLeft(256), std::vector<double>(256, 0.25));
    ASSERT_EQ(dsp->release(), FMOD_OK);
    EXPECT_EQ(RenderLeft(256), std::vector<double>(256, 0.0));
    // Starts true so that a call which leaves it untouched fails the check. The channel handle
    // must still answer FMOD_OK after its unit is gone.
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing) << "the voice ended with its unit";
}
}  // namespace
