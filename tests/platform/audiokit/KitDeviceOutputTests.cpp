// A device output plays on the sound device the program hands the kit: the
// mixer thread writes every block it mixes there, at the output's rate and
// channel count, and the device's stream closes with the system.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "tests/support/WaitFor.h"
#include "tests/support/audio/TestSounds.h"

namespace {

// What a device was given, filled on the mixer thread.
struct RecordingDevice {
    // Guards the fields below, which the mixer thread fills while the test reads. Frames and
    // Samples take it themselves, and a std::mutex is not recursive, so don't call either while
    // holding it.
    std::mutex lock;
    int opens = 0;
    int rate = 0;
    int channels = 0;
    // Interleaved: channel c of frame f sits at f * channels + c.
    std::vector<float> samples;
    std::weak_ptr<int> openStream;  // expires when the kit drops its writer

    // Before the device is opened channels is 0, so the check avoids a division by zero and
    // reports no frames.
    size_t Frames() {
        std::lock_guard<std::mutex> guard(lock);
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    // Returns a copy, so a test can walk it without the lock while the mixer keeps appending.
    std::vector<float> Samples() {
        std::lock_guard<std::mutex> guard(lock);
        return samples;
    }
};

FMOD::DeviceOpener RecordingOpener(const std::shared_ptr<RecordingDevice>& device) {
    return [device](int rate, int channels) -> FMOD::DeviceWriter {
        std::lock_guard<std::mutex> guard(device->lock);
        ++device->opens;
        device->rate = rate;
        device->channels = channels;
        // Only this object's lifetime matters, not its value. Once the opener returns, the
        // writer's capture holds the sole strong reference, so the weak pointer expires when the
        // last copy of the writer is destroyed.
        auto stream = std::make_shared<int>(0);
        device->openStream = stream;
        return [device, stream, channels](const float* samples, unsigned int frames) {
            std::lock_guard<std::mutex> guard(device->lock);
            // The count arrives in frames, so a 256-frame block in quad appends 1024 floats.
            device->samples.insert(device->samples.end(), samples, samples + static_cast<size_t>(frames) * channels);
        };
    };
}

class KitDeviceOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMOD::DeviceProfile profile;
        profile.driverCount = 1;
        FMOD::SetDeviceProfile(profile);
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        ASSERT_EQ(m_System->setDSPBufferSize(256, 4), FMOD_OK);
    }
    void TearDown() override {
        // googletest runs TearDown even after a fatal failure in SetUp, so the system may still be
        // null. It is released before the opener and profile it may be using are reset for the
        // next test.
        if (m_System != nullptr) m_System->release();
        FMOD::SetDeviceOpener(nullptr);
        FMOD::SetDeviceProfile(FMOD::DeviceProfile());
        FMOD::SetOfflineRendering(false);
    }
    FMOD_OUTPUTTYPE Output() {
        FMOD_OUTPUTTYPE output = -1;
        m_System->getOutput(&output);
        return output;
    }

    FMOD::System* m_System = nullptr;
    std::shared_ptr<RecordingDevice> m_Device = std::make_shared<RecordingDevice>();
};

TEST_F(KitDeviceOutputTest, MixedBlocksReachTheDeviceAtTheOutputsFormat) {
    FMOD::SetDeviceOpener(RecordingOpener(m_Device));
    ASSERT_EQ(m_System->setSoftwareFormat(44100, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR), FMOD_OK);
    // Quad gives four channels, the count the opener must receive. Format and speaker mode have to
    // be set before init, which opens the device.
    ASSERT_EQ(m_System->setSpeakerMode(FMOD_SPEAKERMODE_QUAD), FMOD_OK);
    ASSERT_EQ(m_System->init(8, 0, nullptr), FMOD_OK);
    EXPECT_EQ(Output(), FMOD_OUTPUTTYPE_AUTODETECT);
    {
        std::lock_guard<std::mutex> guard(m_Device->lock);
        EXPECT_EQ(m_Device->opens, 1);
        EXPECT_EQ(m_Device->rate, 44100);
        EXPECT_EQ(m_Device->channels, 4);
    }
    // A tone at the output's rate: its samples reach the device unchanged,
    // in order, on the front pair (a 2D sound in quad).
    const std::vector<float> tone = testsounds::Sine(440.0, 44100, 1, 4410);
    const std::vector<uint8_t> wav = testsounds::WavBytes(tone, 44100, 1);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // FMOD_OPENMEMORY passes a bare pointer in place of a file name, so the length has to come
    // through info.
    info.length = static_cast<unsigned>(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(
        m_System->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY | FMOD_2D, &info, &sound),
        FMOD_OK);
    // Taken before playSound, because the mixer may already have written silence. The tone cannot
    // start earlier than this frame.
    const size_t before = m_Device->Frames();
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr), FMOD_OK);
    // The 1024 extra frames, four mixer blocks, leave room for the tone to start a little after
    // the count was taken.
    ASSERT_TRUE(WaitFor([&] { return m_Device->Frames() > before + tone.size() + 1024; }, 30));

    const std::vector<float> out = m_Device->Samples();
    size_t first = before;
    while (first < out.size() / 4 && out[first * 4] == 0.0f) ++first;
    ASSERT_EQ(tone[0], 0.0f);  // the sine starts at zero: one frame before the first sound
    if (first > before) --first;
    // Also bounds the reads below, including the one frame checked just past the tone's end.
    ASSERT_LT(first + tone.size(), out.size() / 4) << "the tone never reached the device";
    for (size_t i = 0; i < tone.size(); ++i) {
        ASSERT_EQ(out[(first + i) * 4], tone[i]) << "front left, frame " << i;
        ASSERT_EQ(out[(first + i) * 4 + 1], tone[i]) << "front right, frame " << i;
        ASSERT_EQ(out[(first + i) * 4 + 2], 0.0f) << "rear left, frame " << i;
    }
    EXPECT_EQ(out[(first + tone.size()) * 4], 0.0f);

    // Closing the system closes the device's stream.
    EXPECT_FALSE(m_Device->openStream.expired());
    ASSERT_EQ(m_System->close(), FMOD_OK);
    EXPECT_TRUE(m_Device->openStream.expired());
}

TEST_F(KitDeviceOutputTest, ADeviceThatGivesNoStreamFailsTheOutput) {
    FMOD::SetDeviceOpener([](int, int) { return FMOD::DeviceWriter(); });
    EXPECT_EQ(m_System->init(8, 0, nullptr), FMOD_ERR_OUTPUT_INIT);
    // The engine then falls back to the silent output, which needs no device.
    ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    // Initialises the same system again, so a failed init must leave it usable. The opener still
    // returns an empty writer, which the silent output never needs.
    EXPECT_EQ(m_System->init(8, 0, nullptr), FMOD_OK);
    EXPECT_EQ(Output(), FMOD_OUTPUTTYPE_NOSOUND);
}

TEST_F(KitDeviceOutputTest, OnlyADeviceOutputOpensTheDevice) {
    FMOD::SetDeviceOpener(RecordingOpener(m_Device));
    struct Case {
        const char* what;
        FMOD_OUTPUTTYPE output;
        bool offline;
    };
    for (const Case& c :
         {Case{"silent", FMOD_OUTPUTTYPE_NOSOUND, false}, Case{"offline", FMOD_OUTPUTTYPE_NOSOUND_NRT, false},
          Case{"device while rendering offline", FMOD_OUTPUTTYPE_AUTODETECT, true}}) {
        FMOD::System* system = nullptr;
        // Set before the system is created and reset after its release, so one case's mode doesn't
        // reach the next. If an assertion leaves the loop early, TearDown resets it.
        FMOD::SetOfflineRendering(c.offline);
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->setOutput(c.output), FMOD_OK);
        ASSERT_EQ(system->init(4, 0, nullptr), FMOD_OK) << c.what;
        system->release();
        FMOD::SetOfflineRendering(false);
    }
    std::lock_guard<std::mutex> guard(m_Device->lock);
    EXPECT_EQ(m_Device->opens, 0);
}

}  // namespace
