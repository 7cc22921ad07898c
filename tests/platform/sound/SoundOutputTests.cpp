// The sound device through SDL2, on SDL's "disk" driver: what the device
// plays is written to a file in the test's folder, so the tones written on
// the streams can be found in it, at the device's rate and channel count.
#include "platform/sound/SoundOutput.h"

#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Interleaved sines, one frequency and amplitude per channel (0 Hz: silence).
std::vector<float> tone(int rate, double seconds, const std::vector<std::pair<double, double>>& channels) {
    const std::size_t frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> samples(frames * channels.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels.size(); ++c)
            samples[f * channels.size() + c] =
                static_cast<float>(channels[c].second * std::sin(kTwoPi * channels[c].first * f / rate));
    return samples;
}

// One channel of interleaved samples.
std::vector<float> channelOf(const std::vector<float>& samples, int channels, int channel) {
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += static_cast<std::size_t>(channels))
        out.push_back(samples[i]);
    return out;
}

// The amplitude of the frequency's component (Goertzel), for a reference
// independent of how the device resampled.
double amplitudeAt(const std::vector<float>& samples, int rate, double frequency) {
    if (samples.empty()) return 0;
    const double w = kTwoPi * frequency / rate;
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", played().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::string played() const { return folder_ / "played.raw"; }

    std::vector<float> readPlayed() const {
        std::ifstream in(played(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Waits (bounded) until what was played satisfies the condition.
    bool waitForPlayed(const std::function<bool(const std::vector<float>&)>& done) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done(readPlayed())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TemporaryFolder folder_{"velora-sound"};
};

// The frames from the first to the last sample above the threshold.
std::vector<float> soundingPart(const std::vector<float>& samples, int channels, float threshold = 1e-3f) {
    std::size_t first = samples.size(), last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    if (first >= samples.size()) return {};
    const std::size_t c = static_cast<std::size_t>(channels);
    return std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(first / c * c),
                              samples.begin() + static_cast<std::ptrdiff_t>((last / c + 1) * c));
}

// At least `after` seconds of silence follow the sound.
bool soundEnded(const std::vector<float>& samples, int rate, int channels, double after) {
    std::size_t last = 0;
    bool any = false;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-3f) last = i, any = true;
    return any && samples.size() - last > static_cast<std::size_t>(after * rate * channels);
}

TEST_F(SoundOutputTest, ATonesSamplesReachTheDeviceAtItsRateAndChannels) {
    std::string error;
    auto output = SoundOutput::open(&error);
    ASSERT_TRUE(output) << error;
    EXPECT_EQ(output->driver(), "disk");
    EXPECT_EQ(output->rate(), 48000);
    EXPECT_EQ(output->channels(), 2);
    // A player's stream: stereo at 44.1 kHz, a different tone on each side.
    auto stream = output->openStream(44100, 2, &error);
    ASSERT_TRUE(stream) << error;
    const auto samples = tone(44100, 0.5, {{440, 0.5}, {660, 0.25}});
    stream->write(samples.data(), samples.size() / 2);
    ASSERT_TRUE(waitForPlayed([&](const auto& s) { return soundEnded(s, 48000, 2, 0.1); }));
    stream.reset();
    output.reset();

    const auto played = readPlayed();
    const auto sounding = soundingPart(played, 2);
    // Half a second at the device's rate, less what the rate converter
    // holds back for the samples that would follow (a few milliseconds).
    EXPECT_NEAR(static_cast<double>(sounding.size()) / 2 / 48000, 0.5, 0.02);
    const auto left = channelOf(sounding, 2, 0), right = channelOf(sounding, 2, 1);
    EXPECT_NEAR(amplitudeAt(left, 48000, 440), 0.5, 0.02);
    EXPECT_NEAR(amplitudeAt(right, 48000, 660), 0.25, 0.02);
    // Each side holds only its own tone: no swapped or mixed channels, and
    // a rate taken wrongly would move the tone off its frequency.
    EXPECT_LT(amplitudeAt(left, 48000, 660), 0.01);
    EXPECT_LT(amplitudeAt(right, 48000, 440), 0.01);
    EXPECT_LT(amplitudeAt(left, 48000, 440 * 48000.0 / 44100), 0.1);
}

TEST_F(SoundOutputTest, StreamsOfDifferentFormatsAreSummed) {
    std::string error;
    auto output = SoundOutput::open(&error);
    ASSERT_TRUE(output) << error;
    // A mono stream at 22.05 kHz (on both sides) and a stereo one at the
    // device's rate (left only).
    auto mono = output->openStream(22050, 1, &error);
    auto stereo = output->openStream(48000, 2, &error);
    ASSERT_TRUE(mono && stereo) << error;
    const auto a = tone(22050, 0.5, {{300, 0.25}});
    const auto b = tone(48000, 0.5, {{1000, 0.25}, {0, 0}});
    mono->write(a.data(), a.size());
    stereo->write(b.data(), b.size() / 2);
    ASSERT_TRUE(waitForPlayed([&](const auto& s) { return soundEnded(s, 48000, 2, 0.1); }));
    mono.reset();
    stereo.reset();
    output.reset();

    const auto sounding = soundingPart(readPlayed(), 2);
    const auto left = channelOf(sounding, 2, 0), right = channelOf(sounding, 2, 1);
    EXPECT_NEAR(amplitudeAt(left, 48000, 300), 0.25, 0.03);
    EXPECT_NEAR(amplitudeAt(left, 48000, 1000), 0.25, 0.03);
    EXPECT_NEAR(amplitudeAt(right, 48000, 300), 0.25, 0.03);
    EXPECT_LT(amplitudeAt(right, 48000, 1000), 0.01);
}

TEST_F(SoundOutputTest, AStreamPlaysOnlyOnceItHoldsEnoughSound) {
    std::string error;
    auto output = SoundOutput::open(&error);
    ASSERT_TRUE(output) << error;
    auto stream = output->openStream(48000, 2, &error);
    ASSERT_TRUE(stream) << error;
    // Half of what a stream needs to start: the device plays silence on.
    const auto burst = tone(48000, SoundOutput::kStreamStartSeconds / 2, {{440, 0.5}, {440, 0.5}});
    stream->write(burst.data(), burst.size() / 2);
    ASSERT_TRUE(waitForPlayed([](const auto& s) { return s.size() >= 48000 * 2 * 3 / 10; }));
    EXPECT_TRUE(soundingPart(readPlayed(), 2).empty());
    // The second half starts it: both halves play, in one piece.
    stream->write(burst.data(), burst.size() / 2);
    ASSERT_TRUE(waitForPlayed([&](const auto& s) { return soundEnded(s, 48000, 2, 0.1); }));
    stream.reset();
    output.reset();
    const auto sounding = soundingPart(readPlayed(), 2);
    EXPECT_NEAR(static_cast<double>(sounding.size()) / 2 / 48000, SoundOutput::kStreamStartSeconds, 0.005);
}

TEST_F(SoundOutputTest, TheDeviceRunsOnlyWhileAStreamIsOpen) {
    std::string error;
    auto output = SoundOutput::open(&error);
    ASSERT_TRUE(output) << error;
    EXPECT_FALSE(output->running());
    auto first = output->openStream(44100, 2, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(output->running());
    auto second = output->openStream(48000, 1, &error);
    ASSERT_TRUE(second) << error;
    first.reset();
    EXPECT_TRUE(output->running());
    second.reset();
    EXPECT_FALSE(output->running());
    // A refused stream does not start it.
    EXPECT_FALSE(output->openStream(0, 2, &error));
    EXPECT_FALSE(output->running());
}

TEST_F(SoundOutputTest, AStreamOfAFormatTheDeviceCannotTakeIsRefused) {
    std::string error;
    auto output = SoundOutput::open(&error);
    ASSERT_TRUE(output) << error;
    const struct { int rate, channels; } cases[] = {{0, 2}, {-44100, 2}, {44100, 0}, {44100, -1}, {44100, 9}};
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(output->openStream(c.rate, c.channels, &error)) << c.rate << " Hz, " << c.channels;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SoundOutputTest, NoDeviceGivesAReasonInsteadOfAnOutput) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(SoundOutput::open(&error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
