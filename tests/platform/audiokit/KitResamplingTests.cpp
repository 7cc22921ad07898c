// Voices read at another rate than the output's: checked against values
// worked out in the test (a sum of sines read at a known rate is again a
// sum of sines), with the sounds opened from memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "tests/support/audio/TestSounds.h"

namespace {
constexpr int kOutputRate = 48000;
constexpr unsigned int kBlock = 256;
constexpr double kTwoPi = 6.283185307179586;

class KitResamplingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMOD::SetOfflineRendering(true);
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
        ASSERT_EQ(m_System->setDSPBufferSize(kBlock, 4), FMOD_OK);
        ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    }

    void TearDown() override {
        if (m_System != nullptr) m_System->release();
        FMOD::SetOfflineRendering(false);
    }

    FMOD::Sound* FromMemory(const std::vector<uint8_t>& bytes) {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(bytes.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()),
                                        FMOD_OPENMEMORY | FMOD_LOOP_OFF | FMOD_2D, &info, &sound),
                  FMOD_OK);
        return sound;
    }

    FMOD::Channel* Play(FMOD::Sound* sound, float frequency) {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        if (channel == nullptr) return nullptr;
        EXPECT_EQ(channel->setFrequency(frequency), FMOD_OK);
        EXPECT_EQ(channel->setPaused(false), FMOD_OK);
        return channel;
    }

    // The left channel of one block.
    std::vector<float> RenderLeft(unsigned int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_EQ(m_System->renderOffline(out.data(), frames), FMOD_OK);
        std::vector<float> left(frames);
        for (unsigned int i = 0; i < frames; ++i) left[i] = out[2 * static_cast<size_t>(i)];
        return left;
    }

    bool Playing(FMOD::Channel* channel) {
        bool playing = false;
        return channel->isPlaying(&playing) == FMOD_OK && playing;
    }

    FMOD::System* m_System = nullptr;
};

struct Tone {
    double frequency;
    double phase;
};

double SumOfTones(const std::vector<Tone>& tones, double amplitude, double t, int rate) {
    double sum = 0.0;
    for (const Tone& tone : tones) sum += amplitude * std::sin(kTwoPi * tone.frequency * t / rate + tone.phase);
    return sum;
}

// Signal-to-noise ratio in dB of got against want.
double SNR(const std::vector<double>& want, const std::vector<float>& got, size_t from, size_t to) {
    double signal = 0.0, noise = 0.0;
    for (size_t i = from; i < to; ++i) {
        signal += want[i] * want[i];
        noise += (want[i] - got[i]) * (want[i] - got[i]);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

TEST_F(KitResamplingTest, PitchedWidebandSoundKeepsWhatFitsBelowNyquistAndDropsTheRest) {
    // Tones read at step s come out at s times their frequency; those that
    // would land above the output's Nyquist frequency must vanish instead
    // of folding back into the audible band.
    struct Case {
        double step;
        std::vector<Tone> kept;
        std::vector<Tone> dropped;
    };
    const Case cases[] = {
        {1.5, {{1000, 0.1}, {5000, 0.7}, {11000, 1.9}}, {{18000, 0.4}, {21000, 2.3}}},
        {2.0, {{1000, 0.3}, {4000, 1.1}, {9000, 2.0}}, {{14000, 0.9}, {19000, 0.2}}},
        {0.75, {{1000, 0.5}, {7000, 1.3}, {15000, 2.7}}, {}},
        {1.0 + 1.0 / 3.0, {{2000, 0.6}, {9500, 1.4}, {14000, 0.8}}, {{19500, 2.1}}},
    };
    const size_t sourceFrames = kOutputRate;  // one second
    const double amplitude = 0.15;
    for (const Case& c : cases) {
        std::vector<Tone> all = c.kept;
        all.insert(all.end(), c.dropped.begin(), c.dropped.end());
        std::vector<float> samples(sourceFrames);
        for (size_t i = 0; i < sourceFrames; ++i)
            samples[i] = static_cast<float>(SumOfTones(all, amplitude, static_cast<double>(i), kOutputRate));
        FMOD::Sound* sound = FromMemory(testsounds::WavBytes(samples, kOutputRate, 1));
        ASSERT_NE(sound, nullptr);
        const float frequency = static_cast<float>(kOutputRate * c.step);
        FMOD::Channel* channel = Play(sound, frequency);
        ASSERT_NE(channel, nullptr);
        const size_t outputFrames = static_cast<size_t>(sourceFrames / c.step);
        const std::vector<float> got = RenderLeft(static_cast<unsigned int>(outputFrames));
        // Output frame n reads source time n * step.
        const double step = static_cast<double>(frequency) / kOutputRate;
        std::vector<double> want(outputFrames);
        for (size_t n = 0; n < outputFrames; ++n)
            want[n] = SumOfTones(c.kept, amplitude, static_cast<double>(n) * step, kOutputRate);
        // Away from the sound's two ends, where the kernel reads silence.
        const size_t margin = 400;
        EXPECT_GT(SNR(want, got, margin, outputFrames - margin), 70.0) << "step " << c.step;
        m_System->update();
        sound->release();
    }
}

TEST_F(KitResamplingTest, PitchSlidePlaysEveryFrameDueWithoutStepsAtBlockBoundaries) {
    // A two-second tone whose rate falls a little every block: output
    // frame n plays source time p(n), the sum of the steps before it.
    const size_t sourceFrames = 2 * kOutputRate;
    const double toneFrequency = 440.0;
    const std::vector<float> samples = testsounds::Sine(toneFrequency, kOutputRate, 1, sourceFrames);
    FMOD::Sound* sound = FromMemory(testsounds::WavBytes(samples, kOutputRate, 1));
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = Play(sound, static_cast<float>(kOutputRate));
    ASSERT_NE(channel, nullptr);

    double position = 0.0;  // source time of the block's first frame
    double worst = 0.0;
    size_t frames = 0, dueFrames = 0, checked = 0;
    for (int block = 0; block < 2000 && Playing(channel); ++block) {
        const float frequency = static_cast<float>(kOutputRate * std::max(0.4, 1.0 - 0.0017 * block));
        ASSERT_EQ(channel->setFrequency(frequency), FMOD_OK);
        const double step = static_cast<double>(frequency) / kOutputRate;
        const std::vector<float> got = RenderLeft(kBlock);
        for (unsigned int i = 0; i < kBlock; ++i) {
            const double at = position + i * step;
            if (at < sourceFrames) ++dueFrames;
            if (std::fabs(got[i]) > 0.0f) frames = frames + 1;
            // Away from the two ends, where the kernel reads silence.
            if (at > 64.0 && at + 64.0 < sourceFrames) {
                const double want = 0.5 * std::sin(kTwoPi * toneFrequency * at / kOutputRate);
                worst = std::max(worst, std::fabs(want - got[i]));
                ++checked;
            }
        }
        position += kBlock * step;
        m_System->update();
    }
    EXPECT_FALSE(Playing(channel));
    EXPECT_GT(checked, sourceFrames);  // the slide made the sound longer
    EXPECT_LT(worst, 1e-3);
    // Every frame due was played (a tone is rarely exactly 0).
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(dueFrames), 8.0);
}

TEST_F(KitResamplingTest, AHugeRateIsReadAtTheFastestStepAndTheVoiceEnds) {
    const size_t sourceFrames = kOutputRate;
    FMOD::Sound* sound =
        FromMemory(testsounds::WavBytes(testsounds::Sine(440.0, kOutputRate, 1, sourceFrames), kOutputRate, 1));
    ASSERT_NE(sound, nullptr);
    for (const float frequency : {kOutputRate * 10000.0f, kOutputRate * 3000.0f, 3.0e38f}) {
        FMOD::Channel* channel = Play(sound, frequency);
        ASSERT_NE(channel, nullptr);
        float held = 0.0f;
        ASSERT_EQ(channel->getFrequency(&held), FMOD_OK);
        EXPECT_EQ(held, frequency);
        // At most eight source frames to each output frame: one second of
        // sound lasts an eighth of a second.
        size_t blocks = 0;
        while (Playing(channel) && blocks < 200) {
            RenderLeft(kBlock);
            m_System->update();
            ++blocks;
        }
        EXPECT_FALSE(Playing(channel)) << frequency;
        EXPECT_NEAR(static_cast<double>(blocks * kBlock), sourceFrames / 8.0, 2.0 * kBlock) << frequency;
    }
    sound->release();
}

// A file that arrives a few kilobytes at a time: reads and seeks past what
// has arrived come up short or are refused.
struct ArrivingFile {
    std::vector<uint8_t> bytes;
    size_t arrived = 0;
    size_t at = 0;
};

FMOD_RESULT ArrivingOpen(const char*, int, unsigned int* size, void** handle, void** userdata) {
    ArrivingFile& file = *static_cast<ArrivingFile*>(*userdata);
    *size = static_cast<unsigned int>(file.bytes.size());
    *handle = &file;
    file.at = 0;
    return FMOD_OK;
}

FMOD_RESULT ArrivingClose(void*, void*) { return FMOD_OK; }

FMOD_RESULT ArrivingRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*) {
    ArrivingFile& file = *static_cast<ArrivingFile*>(handle);
    const size_t count = file.at < file.arrived ? std::min<size_t>(size, file.arrived - file.at) : 0;
    if (count > 0) std::memcpy(buffer, file.bytes.data() + file.at, count);
    file.at += count;
    *read = static_cast<unsigned int>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT ArrivingSeek(void* handle, unsigned int position, void*) {
    ArrivingFile& file = *static_cast<ArrivingFile*>(handle);
    if (position > file.arrived) return FMOD_ERR_FILE_EOF;
    file.at = position;
    return FMOD_OK;
}

TEST_F(KitResamplingTest, AStreamArrivingSlowerThanItPlaysPlaysOnlyFramesItsWholeFileGives) {
    // A 44.1 kHz tone converted to the output's rate: what a slowly
    // arriving stream plays (with silences while it waits) must be the
    // conversion of the whole file, never the tapered end of a partial one.
    const int sourceRate = 44100;
    ArrivingFile file;
    file.bytes = testsounds::WavBytes(testsounds::Sine(440.0, sourceRate, 1, sourceRate), sourceRate, 1);
    FMOD::Sound* whole = FromMemory(file.bytes);
    ASSERT_NE(whole, nullptr);
    FMOD::Channel* reference = Play(whole, static_cast<float>(sourceRate));
    ASSERT_NE(reference, nullptr);
    std::vector<float> want;
    for (int block = 0; block < 400 && Playing(reference); ++block) {
        const std::vector<float> got = RenderLeft(kBlock);
        want.insert(want.end(), got.begin(), got.end());
        m_System->update();
    }
    ASSERT_FALSE(Playing(reference));
    while (!want.empty() && want.back() == 0.0f) want.pop_back();  // the last block's silent rest

    // A third of the file's pace: about 1.2 kB of the file per block.
    const size_t perBlock = kBlock * 4 * sourceRate / kOutputRate / 3;
    file.arrived = 20000;
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.useropen = &ArrivingOpen;
    info.userclose = &ArrivingClose;
    info.userread = &ArrivingRead;
    info.userseek = &ArrivingSeek;
    info.fileuserdata = &file;
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(m_System->createSound("arriving.wav", FMOD_CREATESTREAM | FMOD_LOOP_OFF | FMOD_2D, &info, &stream),
              FMOD_OK);
    FMOD::Channel* channel = Play(stream, static_cast<float>(sourceRate));
    ASSERT_NE(channel, nullptr);
    size_t matched = 0, waits = 0, wrong = 0;
    double worst = 0.0;
    for (int block = 0; block < 4000 && Playing(channel); ++block) {
        const std::vector<float> got = RenderLeft(kBlock);
        for (unsigned int i = 0; i < kBlock; ++i) {
            // A voice that waits for more leaves the rest of its block silent.
            const bool silentToTheEnd = std::all_of(got.begin() + i, got.end(), [](float v) { return v == 0.0f; });
            if (matched < want.size() && std::fabs(got[i] - want[matched]) <= 1e-5f) ++matched;
            else if (silentToTheEnd) {
                ++waits;
                break;
            } else {
                worst =
                    std::max(worst, static_cast<double>(std::fabs(got[i] - want[std::min(matched, want.size() - 1)])));
                ++wrong;
                ++matched;
            }
        }
        file.arrived = std::min(file.bytes.size(), file.arrived + perBlock);
        m_System->update();
    }
    EXPECT_FALSE(Playing(channel));
    EXPECT_GT(waits, 10u) << "the file arrived slower than it played";
    EXPECT_EQ(wrong, 0u) << "off by up to " << worst;
    EXPECT_EQ(matched, want.size());
    stream->release();
    whole->release();
}
}  // namespace
