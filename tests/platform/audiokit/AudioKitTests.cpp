/*
 * Plays sounds through the FMOD interface, renders the mix offline and compares it with the
 * samples that were put in, often exactly. The fixture switches offline rendering on, creates a
 * system and sets its output and block size; a test then calls Init, opens a sound, plays it and
 * pulls frames with Render. Rendering moves sounds and the DSP clock along, while update reports
 * ended channels and retires them. Callbacks are plain functions, so what they see is kept in
 * globals or in a unit's user data. The last three tests stand outside the fixture, and two of
 * them set up their own systems.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "tests/support/WaitFor.h"
#include "tests/support/audio/TestSounds.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace {
// Sources written at this rate reach the output without resampling, which is what lets the tests
// compare samples exactly.
constexpr int kRate = 48000;

class AudioKitTest : public ::testing::Test {
protected:
    // Stops short of init, because some settings have to come before it: a test may still choose
    // its channel counts or install file hooks. When an ASSERT fails here, the test body is
    // skipped but TearDown still runs.
    void SetUp() override {
        FMOD::SetOfflineRendering(true);
        m_Folder = m_Temporary.path();
        ASSERT_FALSE(m_Folder.empty());
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        // With this output no sound device sets the pace; the tests ask for frames themselves, so
        // results don't hang on the machine's speed.
        ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
        // Blocks of 256 frames are assumed further down, by the delay cases and by the read
        // callback that expects that length.
        ASSERT_EQ(m_System->setDSPBufferSize(256, 4), FMOD_OK);
    }

    void TearDown() override {
        // Still null if SetUp ended before the system was made.
        if (m_System != nullptr) m_System->release();
        // These settings belong to the whole process, not to the system, so they are put back for
        // the tests that follow.
        FMOD::SetOfflineRendering(false);
        FMOD::SetDeviceProfile(FMOD::DeviceProfile());
    }

    // channels is how many can play at once and software how many of them are mixed. A failed
    // ASSERT leaves only Init, and the calling test runs on.
    void Init(int channels = 32, int software = 32) {
        ASSERT_EQ(m_System->setSoftwareChannels(software), FMOD_OK);
        ASSERT_EQ(m_System->init(channels, 0, nullptr), FMOD_OK);
    }

    // The path is returned even when writing fails; the failure is noted here and the open after
    // it fails too.
    std::string Wav(const char* name, const std::vector<float>& samples, int rate, int channels) {
        const std::string path = m_Folder + "/" + name;
        EXPECT_TRUE(testsounds::WriteWav(path, samples, rate, channels));
        return path;
    }

    FMOD::Sound* Open(const std::string& path, FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_2D) {
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(path.c_str(), mode, nullptr, &sound), FMOD_OK);
        return sound;
    }

    // Returns interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 * i
    // + 1, so 100 frames are 200 floats. Each call goes on where the one before it stopped.
    std::vector<float> Render(unsigned int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_EQ(m_System->renderOffline(out.data(), frames), FMOD_OK);
        return out;
    }

    FMOD::System* m_System = nullptr;
    TemporaryFolder m_Temporary{"audiokit"};
    std::string m_Folder;
};

int g_EndCallbacks = 0;
// Other kinds of callback are let through uncounted, so the count is of ends alone.
FMOD_RESULT CountEnds(FMOD::Channel*, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*) {
    if (type == FMOD_CHANNEL_CALLBACKTYPE_END) ++g_EndCallbacks;
    return FMOD_OK;
}

TEST_F(AudioKitTest, ToneThroughAChannelLandsSampleExactThenEndsOnUpdate) {
    Init();
    // 4800 frames are 0.1 s. Rendering 6000 leaves 1200 frames in which the channel must be
    // silent.
    const std::vector<float> tone = testsounds::Sine(440.0, kRate, 1, 4800);
    FMOD::Sound* sound = Open(Wav("tone.wav", tone, kRate, 1));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    g_EndCallbacks = 0;
    ASSERT_EQ(channel->setCallback(&CountEnds), FMOD_OK);

    const std::vector<float> out = Render(6000);
    for (size_t i = 0; i < tone.size(); ++i) {
        // Mono at full volume goes to both sides unchanged, so even the last bit must agree.
        ASSERT_EQ(out[2 * i], tone[i]) << "left, frame " << i;
        ASSERT_EQ(out[2 * i + 1], tone[i]) << "right, frame " << i;
    }
    // Silence is checked on both sides, from index 9600, just after the tone's last frame, to the
    // end at 12000.
    for (size_t i = tone.size() * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);

    bool playing = true;
    // Between the end and the next update the handle still answers, and says that it no longer
    // plays.
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing);
    EXPECT_EQ(g_EndCallbacks, 0) << "end callbacks come from update only";
    EXPECT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(g_EndCallbacks, 1);
    // An ended channel is an invalid handle: result 36.
    EXPECT_EQ(channel->isPlaying(&playing), 36);
    // A second update must not report the same end again.
    EXPECT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(g_EndCallbacks, 1);
}

TEST_F(AudioKitTest, DSPClockDelaysStartAndEndOnTheExactSample) {
    Init();
    // A ramp differs from sample to sample, so a start that is one frame off shows up.
    const std::vector<float> ramp = testsounds::Ramp(1, 2000);
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1));
    struct Case {
        uint64_t start;
        uint64_t end;  // 0: none
    };
    // Inside a block, on a block boundary, in a later block, and an end
    // before the sound runs out; the DSP clock runs on across cases.
    const Case cases[] = {{37, 0}, {512, 0}, {1000 + 3 * 256 + 255, 0}, {300, 300 + 777}};
    for (const Case& c : cases) {
        unsigned int hi = 0, lo = 0;
        ASSERT_EQ(m_System->getDSPClock(&hi, &lo), FMOD_OK);
        // The clock counts 64 bits in two halves, and setDelay takes them split the same way. Each
        // case renders 16 whole blocks, so the starts keep their places within a block.
        const uint64_t now = (static_cast<uint64_t>(hi) << 32) | lo;
        FMOD::Channel* channel = nullptr;
        // Played paused, so that the delays are in place before a first sample can be mixed.
        ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        // Delays are points on the clock and not waiting times, so the case's offset is added to
        // the clock's present value.
        const uint64_t start = now + c.start;
        ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(start >> 32),
                                    static_cast<unsigned>(start)),
                  FMOD_OK);
        if (c.end != 0) {
            const uint64_t end = now + c.end;
            ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, static_cast<unsigned>(end >> 32),
                                        static_cast<unsigned>(end)),
                      FMOD_OK);
        }
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> out = Render(4096);
        // With an end set, the channel is cut off there; otherwise the whole ramp is heard.
        const size_t heard = c.end != 0 ? c.end - c.start : ramp.size();
        for (size_t i = 0; i < 4096; ++i) {
            const float expected = i >= c.start && i < c.start + heard ? ramp[i - c.start] : 0.0f;
            ASSERT_EQ(out[2 * i], expected) << "case start " << c.start << ", frame " << i;
        }
        // Lets the ended channel go before the next case plays the same sound.
        m_System->update();
    }
}

TEST_F(AudioKitTest, PausedChannelKeepsItsPlace) {
    Init();
    const std::vector<float> ramp = testsounds::Ramp(1, 1000);
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // Takes the first 100 frames, so the next one due is ramp[100].
    Render(100);
    ASSERT_EQ(channel->setPaused(true), FMOD_OK);
    const std::vector<float> silent = Render(300);
    for (float value : silent) ASSERT_EQ(value, 0.0f);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    const std::vector<float> out = Render(10);
    // Had the 300 paused frames counted, ramp[400] would come out here.
    EXPECT_EQ(out[0], ramp[100]);
}

TEST_F(AudioKitTest, NonBlockingOpenMovesThroughItsOpenStates) {
    Init();
    const std::string path = Wav("long.wav", testsounds::Sine(440.0, kRate, 2, kRate), kRate, 2);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), FMOD_NONBLOCKING | FMOD_LOOP_OFF, nullptr, &sound), FMOD_OK);
    // Starts as an error, so a call that wrote nothing could not pass for a state that was
    // reached.
    FMOD_OPENSTATE state = FMOD_OPENSTATE_ERROR;
    ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_OK);
    // A fast load may already be over, so the refusal to play is checked only while the sound is
    // seen loading.
    if (state == FMOD_OPENSTATE_LOADING) {
        FMOD::Channel* early = nullptr;
        EXPECT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &early), FMOD_ERR_NOTREADY);
    }
    // Waits for any state but loading. A failed load ends the wait as well, so the state is
    // compared afterwards.
    ASSERT_TRUE(WaitFor([&] {
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        return state != FMOD_OPENSTATE_LOADING;
    }));
    EXPECT_EQ(state, FMOD_OPENSTATE_READY);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // Length in PCM units counts frames, not samples: one second of stereo is 48000 and not 96000.
    EXPECT_EQ(length, static_cast<unsigned>(kRate));
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);

    FMOD::Sound* missing = nullptr;
    // Opened without blocking, even a missing file gives FMOD_OK at first; the failure shows only
    // in the open state.
    ASSERT_EQ(m_System->createSound((m_Folder + "/none.wav").c_str(), FMOD_NONBLOCKING, nullptr, &missing), FMOD_OK);
    ASSERT_TRUE(WaitFor([&] {
        missing->getOpenState(&state, nullptr, nullptr, nullptr);
        return state != FMOD_OPENSTATE_LOADING;
    }));
    EXPECT_EQ(state, FMOD_OPENSTATE_ERROR);
    // A sound that failed to load is still an object and has to be released like any other.
    EXPECT_EQ(missing->release(), FMOD_OK);
}

TEST_F(AudioKitTest, CompressedSoundsDecode) {
    Init();
    struct Case {
        const char* file;
        const char* codec;
    };
    for (const Case& c : {Case{"tone.ogg", "libvorbis"}, Case{"tone.mp3", "libmp3lame"}}) {
        const std::string path = m_Folder + "/" + c.file;
        // Makes the file on the spot with the ffmpeg on the PATH, which needs both encoders. Half
        // a second at 44100 Hz is 22050 frames.
        const std::string command = std::string("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=0.5 "
                                                "-ac 1 -ar 44100 -c:a ") +
                                    c.codec + " " + path;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(m_System->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_OK) << c.file;
        unsigned int length = 0;
        sound->getLength(&length, FMOD_TIMEUNIT_PCM);
        // Encoders pad the start and the end by a few hundred frames.
        EXPECT_NEAR(static_cast<double>(length), 22050.0, 2400.0) << c.file;
        float frequency = 0;
        sound->getDefaults(&frequency, nullptr);
        EXPECT_EQ(frequency, 44100.0f);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        const std::vector<float> out = Render(4800);
        double energy = 0.0;
        for (size_t i = 2400; i < out.size(); i += 2) energy += out[i] * out[i];
        // ffmpeg's sine has an amplitude of 1/8: a mean square near 0.0078.
        EXPECT_GT(energy / 1200.0, 0.004) << c.file << " plays";
        // Only 4800 of about 24000 output frames were rendered, so the sound is released in the
        // middle of playing, and update runs before the next file uses the system.
        sound->release();
        m_System->update();
    }
}

TEST_F(AudioKitTest, OpeningBadDataGivesItsResult) {
    Init();
    FMOD::Sound* sound = nullptr;
    // A blocking open gives the failure as its result and leaves no sound, unlike the nonblocking
    // one above.
    EXPECT_EQ(m_System->createSound((m_Folder + "/none.wav").c_str(), FMOD_DEFAULT, nullptr, &sound),
              FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);

    std::vector<uint8_t> bytes = testsounds::WavBytes(testsounds::Ramp(1, 100), kRate, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> garbage(300, 0x5A);
    // 20 bytes end inside the header, before any samples.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 20);
    std::vector<uint8_t> hugeCount = bytes;
    // The four bytes are a little-endian count, which becomes 0x7FFFFFFF, about 2 GB, for 100
    // frames.
    hugeCount[40] = hugeCount[41] = hugeCount[42] = 0xFF;  // data chunk size far past the end
    hugeCount[43] = 0x7F;
    for (const Case& c : {Case{"garbage", garbage}, Case{"truncated header", truncated}}) {
        // With FMOD_OPENMEMORY the first argument is the data itself, not a path. It has no end
        // mark, so length has to give its size in bytes.
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(c.data.size());
        FMOD::Sound* made = nullptr;
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(c.data.data()), FMOD_OPENMEMORY, &info, &made),
                  FMOD_ERR_FORMAT)
            << c.what;
    }
    // A header promising more than the data holds gives what is there.
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(hugeCount.size());
    FMOD::Sound* made = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(hugeCount.data()), FMOD_OPENMEMORY, &info, &made),
              FMOD_OK);
    unsigned int length = 0;
    EXPECT_EQ(made->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // The length comes from the bytes that are there and not from the header's claim.
    EXPECT_EQ(length, 100u);
}

TEST_F(AudioKitTest, ChannelGroupVolumesAndMutesMultiplyDownTheTree) {
    Init();
    const std::vector<float> ramp = testsounds::Ramp(1, 512);
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1));
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(m_System->createChannelGroup("outer", &outer), FMOD_OK);
    ASSERT_EQ(m_System->createChannelGroup("inner", &inner), FMOD_OK);
    // The path from a channel up is now inner, outer, master.
    ASSERT_EQ(outer->addGroup(inner), FMOD_OK);
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(inner->getParentGroup(&parent), FMOD_OK);
    EXPECT_EQ(parent, outer);
    // Taking it would close a ring, and a walk from a group up to the master would never end.
    EXPECT_EQ(inner->addGroup(outer), FMOD_ERR_INVALID_PARAM) << "a group cannot hold its ancestor";

    struct Case {
        float master, outer, inner, channel;
        bool muteOuter, muteInner;
        float expected;
    };
    // The expected gain is the product of the four volumes, as 0.5 * 0.5 * 0.5 * 0.5 = 0.0625, or
    // 0 as soon as one group on the way is muted. A mute on outer has to reach a channel that sits
    // in inner.
    const Case cases[] = {
        {1, 1, 1, 1, false, false, 1},
        {1, 0.5f, 0.5f, 1, false, false, 0.25f},
        {0.5f, 0.5f, 0.5f, 0.5f, false, false, 0.0625f},
        {1, 1, 1, 1, true, false, 0},
        {1, 1, 1, 1, false, true, 0},
    };
    for (const Case& c : cases) {
        // Every volume and mute is written again for each case, so nothing carries over from the
        // one before.
        master->setVolume(c.master);
        outer->setVolume(c.outer);
        inner->setVolume(c.inner);
        outer->setMute(c.muteOuter);
        inner->setMute(c.muteInner);
        FMOD::Channel* channel = nullptr;
        // Paused until the group and volume are set; otherwise the first frames could be mixed
        // with the wrong gain.
        ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->setChannelGroup(inner), FMOD_OK);
        ASSERT_EQ(channel->setVolume(c.channel), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        const std::vector<float> out = Render(512);
        // Every 37th frame, 14 in all, stands for the whole ramp.
        for (size_t i = 0; i < ramp.size(); i += 37) ASSERT_FLOAT_EQ(out[2 * i], ramp[i] * c.expected) << "frame " << i;
        m_System->update();
    }
}

TEST_F(AudioKitTest, ResampledSoundPlaysForItsDurationAtTheOutputRate) {
    Init();
    const int sourceRate = 44100;
    FMOD::Sound* sound =
        Open(Wav("tone44.wav", testsounds::Sine(1000.0, sourceRate, 1, sourceRate / 10), sourceRate, 1));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // Twice the sound's duration, so a sound that ran too long would show.
    const std::vector<float> out = Render(kRate / 5);
    size_t last = 0;
    double energy = 0.0;
    for (size_t i = 0; i < out.size() / 2; ++i)
        if (std::fabs(out[2 * i]) > 1e-4f) {
            // Ends up as the last frame that is not silent. Played without resampling, the sound
            // would stop near 4410, far outside the 64 frames allowed.
            last = i;
            energy += out[2 * i] * out[2 * i];
        }
    // 0.1 s of sound is 4800 frames at 48 kHz, give or take the filter.
    EXPECT_NEAR(static_cast<double>(last), kRate / 10.0, 64.0);
    // A 0.5 sine has a mean square of 0.125.
    EXPECT_NEAR(energy / (kRate / 10.0), 0.125, 0.01);
    // Counting zero crossings: 1000 Hz stays 1000 Hz.
    int crossings = 0;
    // Leaves out the edges, where the filter starts and stops. A sine crosses zero twice a period,
    // so 4400 frames should hold 183 crossings; played unresampled it would be about 1088 Hz and
    // nearly 200.
    for (size_t i = 200; i < 4600; ++i)
        if ((out[2 * i] < 0.0f) != (out[2 * i + 2] < 0.0f)) ++crossings;
    EXPECT_NEAR(crossings, 2 * 1000 * 4400 / kRate, 2);
}

TEST_F(AudioKitTest, AChannelAtAnotherFrequencyIsResampledAsItPlays) {
    Init();
    const std::vector<float> ramp = testsounds::Ramp(1, 4800);
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1));
    struct Case {
        float frequency;
        double frames;  // how long it plays
    };
    // At half the rate 4800 frames last 9600, at double the rate 2400, and at 44100 Hz about 5224.
    for (const Case& c :
         {Case{kRate / 2.0f, 9600.0}, Case{kRate * 2.0f, 2400.0}, Case{44100.0f, 4800.0 * kRate / 44100.0}}) {
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        // Set while paused, so the whole sound plays at the one frequency.
        channel->setFrequency(c.frequency);
        channel->setPaused(false);
        // Longer than the slowest case, which needs 9600 frames.
        const std::vector<float> out = Render(12000);
        size_t last = 0;
        for (size_t i = 0; i < out.size() / 2; ++i)
            if (std::fabs(out[2 * i]) > 1e-3f) last = i;
        EXPECT_NEAR(static_cast<double>(last), c.frames, 64.0) << c.frequency;
        // A slow ramp read back at the middle of its time is near its middle.
        const size_t middle = static_cast<size_t>(c.frames / 2);
        EXPECT_NEAR(out[2 * middle], 0.5f, 0.02f) << c.frequency;
        m_System->update();
    }
}

TEST_F(AudioKitTest, OnlyTheSoftwareChannelCountIsMixedTheRestKeepTime) {
    // Eight channels may play, but only one of them is mixed.
    Init(8, 1);
    const std::vector<float> ramp = testsounds::Ramp(1, 1000);
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1));
    FMOD::Channel* low = nullptr;
    FMOD::Channel* high = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &low), FMOD_OK);
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &high), FMOD_OK);
    // The lower number is the more important, so 10 wins over 200 although it was played second.
    low->setPriority(200);
    high->setPriority(10);
    // Half volume tells the voices apart: high alone gives 0.5 times the ramp, low alone 1.0 and
    // both together 1.5.
    high->setVolume(0.5f);
    low->setPaused(false);
    high->setPaused(false);
    const std::vector<float> out = Render(100);
    EXPECT_FLOAT_EQ(out[0], ramp[0] * 0.5f) << "only the more important channel is heard";
    unsigned int position = 0;
    // low was never heard, yet it has moved on 100 frames, so it would come in at the right place
    // once mixed.
    ASSERT_EQ(low->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 100u) << "a virtual voice keeps its place";

    FMOD::Channel* more[8] = {};
    int played = 0;
    FMOD_RESULT last = FMOD_OK;
    // Two of the eight channels are taken, so six more plays succeed, paused or not. The seventh
    // and eighth find none free, and last keeps the eighth's result.
    for (FMOD::Channel*& channel : more)
        if ((last = m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel)) == FMOD_OK) ++played;
    EXPECT_EQ(played, 6);
    EXPECT_EQ(last, FMOD_ERR_CHANNEL_ALLOC);
}

// What DoubleRead writes down for the test: how often it ran and how long the latest block was.
struct DoubleState {
    std::atomic<int> calls{0};
    unsigned int length = 0;
};

// A function pointer can't carry any state, so the record is fetched from the unit's user data,
// which must be set before the first block. The buffers are interleaved: 256 frames of two
// channels are 512 samples.
FMOD_RESULT DoubleRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels, int) {
    void* user = nullptr;
    state->instance->getUserData(&user);
    DoubleState& record = *static_cast<DoubleState*>(user);
    ++record.calls;
    record.length = length;
    for (unsigned int i = 0; i < length * static_cast<unsigned>(inchannels); ++i) out[i] = 2.0f * in[i];
    return FMOD_OK;
}

TEST_F(AudioKitTest, ReadCallbackUnitsProcessTheBlocksAndCanBeBypassed) {
    Init();
    const std::vector<float> ramp = testsounds::Ramp(1, 256);
    // The ramp is exactly one block long and loops, so every Render(256) starts at ramp[0] again
    // and out[20], the left side of frame 10, can be compared each time.
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1), FMOD_LOOP_NORMAL);
    FMOD_DSP_DESCRIPTION description{};
    std::strcpy(description.name, "Doubler");
    description.read = &DoubleRead;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &unit), FMOD_OK);
    DoubleState state;
    // The unit keeps a pointer to a local variable. It therefore has to be out of the chain before
    // the test returns, and before the system is released in TearDown.
    unit->setUserData(&state);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(unit, nullptr), FMOD_OK);
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    // A unit added to a group becomes the head of its chain.
    EXPECT_EQ(head, unit);

    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    std::vector<float> out = Render(256);
    // One block rendered means one call.
    EXPECT_EQ(state.calls.load(), 1);
    EXPECT_EQ(state.length, 256u);
    EXPECT_FLOAT_EQ(out[20], 2.0f * ramp[10]);
    unit->setBypass(true);
    out = Render(256);
    EXPECT_FLOAT_EQ(out[20], ramp[10]) << "looping, and passed through while bypassed";
    // A bypassed unit isn't called at all; it doesn't run with its result thrown away.
    EXPECT_EQ(state.calls.load(), 1);

    // Taking the unit out of the chain doesn't free it, so it can still be changed and is released
    // separately at the end.
    ASSERT_EQ(unit->remove(), FMOD_OK);
    master->getDSPHead(&head);
    EXPECT_NE(head, unit);
    // Bypass is switched off so that the plain sample below can only come from the removal.
    unit->setBypass(false);
    out = Render(256);
    EXPECT_FLOAT_EQ(out[20], ramp[10]) << "a removed unit is out of the chain";
    EXPECT_EQ(unit->release(), FMOD_OK);
}

float g_LastDistance = -1.0f;
// The same gain for any distance keeps the expected values simple; the distance that was asked for
// is kept and checked at the end.
float HalfRolloff(FMOD::Channel*, float distance) {
    g_LastDistance = distance;
    return 0.5f;
}

TEST_F(AudioKitTest, ThreeDChannelsArePannedAndAttenuatedFromTheListener) {
    Init();
    ASSERT_EQ(m_System->set3DRolloffCallback(&HalfRolloff), FMOD_OK);
    const std::vector<float> ramp = testsounds::Ramp(1, 512);
    FMOD::Sound* sound = Open(Wav("ramp.wav", ramp, kRate, 1), FMOD_3D | FMOD_LOOP_NORMAL);
    // The listener stands at x = 1 and looks along +z with +x to the right, so places count from
    // there: a source at x = 4 is 3 to the right.
    const FMOD_VECTOR listener{1, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    ASSERT_EQ(m_System->set3DListenerAttributes(0, &listener, nullptr, &forward, &up), FMOD_OK);
    struct Case {
        FMOD_VECTOR position;
        float panLevel;
        float left, right;
    };
    // The pan level blends distance gain and panning separately from their 2D value of 1, and the
    // results are multiplied. At 0.5, to the right: the gain is halfway from 1 to 0.5, so 0.75;
    // the panning is halfway from 1 to 0 on the left, so 0.5, and stays 1 on the right. That gives
    // 0.375 and 0.75.
    const Case cases[] = {
        {{4, 0, 0}, 1.0f, 0.0f, 0.5f},   // to the right
        {{-2, 0, 0}, 1.0f, 0.5f, 0.0f},  // to the left
        {{1, 0, 3}, 1.0f, 0.5f, 0.5f},   // ahead
        {{4, 0, 0}, 0.0f, 1.0f, 1.0f},   // heard as 2D
        {{4, 0, 0}, 0.5f, 0.375f, 0.75f},
    };
    for (const Case& c : cases) {
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        // The place and pan level are set while paused, so frame 10 already has them.
        channel->set3DAttributes(&c.position, nullptr);
        channel->set3DPanLevel(c.panLevel);
        channel->setPaused(false);
        const std::vector<float> out = Render(64);
        EXPECT_FLOAT_EQ(out[20], ramp[10] * c.left) << c.position.x << "," << c.position.z;
        EXPECT_FLOAT_EQ(out[21], ramp[10] * c.right) << c.position.x << "," << c.position.z;
        // The sound loops and would never end by itself; left playing, it would be mixed into the
        // next case.
        channel->stop();
        m_System->update();
    }
    // Each source was placed 3 away from the listener, though not from the origin, so this shows
    // that the listener's place is taken into account.
    EXPECT_FLOAT_EQ(g_LastDistance, 3.0f);
}

// The handle passed between the hooks. HookOpen makes it and HookClose frees it together with the
// file it holds.
struct HookFile {
    std::FILE* file;
};
// Counts the calls by hook; a hook that was never called reads as 0.
std::map<std::string, int> g_HookCalls;

FMOD_RESULT HookOpen(const char* name, int, unsigned int* size, void** handle, void**) {
    ++g_HookCalls["open"];
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return FMOD_ERR_FILE_NOTFOUND;
    // The size is found by going to the end, where the file is left, so bytes come only after
    // HookSeek has moved it.
    std::fseek(file, 0, SEEK_END);
    *size = static_cast<unsigned>(std::ftell(file));
    *handle = new HookFile{file};
    return FMOD_OK;
}
FMOD_RESULT HookClose(void* handle, void*) {
    ++g_HookCalls["close"];
    std::fclose(static_cast<HookFile*>(handle)->file);
    delete static_cast<HookFile*>(handle);
    return FMOD_OK;
}
FMOD_RESULT HookRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*) {
    ++g_HookCalls["read"];
    *read = static_cast<unsigned>(std::fread(buffer, 1, size, static_cast<HookFile*>(handle)->file));
    // A short read is reported as the end of the file, but the bytes that did arrive are in the
    // buffer and counted: asking for 100 with 40 left gives 40 and FMOD_ERR_FILE_EOF.
    return *read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT HookSeek(void* handle, unsigned int position, void*) {
    ++g_HookCalls["seek"];
    return std::fseek(static_cast<HookFile*>(handle)->file, position, SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

TEST_F(AudioKitTest, FilesAreReadThroughTheHooksInsideALargerFile) {
    // Installed before Init, which is why the fixture leaves that call to the tests.
    ASSERT_EQ(m_System->setFileSystem(&HookOpen, &HookClose, &HookRead, &HookSeek, -1), FMOD_OK);
    Init();
    g_HookCalls.clear();
    // The sound sits at offset 100 of a resource file, followed by junk.
    const std::vector<float> ramp = testsounds::Ramp(1, 300);
    std::vector<uint8_t> file(100, 0xEE);
    const std::vector<uint8_t> wav = testsounds::WavBytes(ramp, kRate, 1);
    file.insert(file.end(), wav.begin(), wav.end());
    file.insert(file.end(), 64, 0xEE);
    const std::string path = m_Folder + "/resource.bin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // Offset and length mark out the sound within the file. Bytes in front of it or behind it
    // would break the header or be heard as noise.
    info.fileoffset = 100;
    info.length = static_cast<unsigned>(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), FMOD_LOOP_OFF, &info, &sound), FMOD_OK);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 300u);
    // Both counts are read before anything is played: the file is opened once and closed again by
    // the time createSound returns, so playing needs no file.
    EXPECT_EQ(g_HookCalls["open"], 1);
    EXPECT_EQ(g_HookCalls["close"], 1);
    EXPECT_GT(g_HookCalls["read"], 0);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    const std::vector<float> rendered = Render(400);
    // The last sample of the ramp is followed by silence, so none of the 0xEE bytes behind it were
    // taken for sound.
    EXPECT_EQ(rendered[2 * 299], ramp[299]);
    EXPECT_EQ(rendered[2 * 300], 0.0f);
}

std::map<FMOD_MEMORY_TYPE, int> g_Allocations;
std::atomic<int> g_Live{0};
void* CountingAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*) {
    // Only the low 16 bits of the type are kept as the key, so a type with higher bits set is
    // counted with its plain kind.
    ++g_Allocations[type & 0xFFFF];
    // Goes up here and down in CountingFree, so it is the number of blocks not yet given back.
    ++g_Live;
    return std::malloc(size);
}
void CountingFree(void* ptr, FMOD_MEMORY_TYPE, const char*) {
    --g_Live;
    std::free(ptr);
}

// Doesn't use the fixture, whose SetUp would create a system before the hooks are in place.
TEST(AudioKitMemory, ObjectsAndBuffersGoThroughTheHooksAndAreGivenBack) {
    FMOD::SetOfflineRendering(true);
    g_Allocations.clear();
    // Comes before System_Create, so the system's own memory is counted as well. No hook is given
    // for reallocating.
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, &CountingAlloc, nullptr, &CountingFree, FMOD_MEMORY_ALL), FMOD_OK);
    const TemporaryFolder temporary("audiokitmem");
    const std::string folder = temporary.path();
    ASSERT_TRUE(testsounds::WriteWav(folder + "/a.wav", testsounds::Ramp(2, 1000), kRate, 2));
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD_OK);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound((folder + "/a.wav").c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // Without a buffer the frames are mixed and thrown away; what matters here is the memory that
    // mixing takes.
    ASSERT_EQ(system->renderOffline(nullptr, 512), FMOD_OK);
    // Has to come before the hooks are taken out: blocks from CountingAlloc must go back through
    // CountingFree for the count to return to 0. The sound and channel aren't given back one by
    // one, so the release has to cover them too.
    system->release();
    FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL);
    FMOD::SetOfflineRendering(false);
    EXPECT_GT(g_Allocations[FMOD_MEMORY_NORMAL], 0);
    EXPECT_GT(g_Allocations[FMOD_MEMORY_SAMPLEDATA], 0);
    EXPECT_GT(g_Allocations[FMOD_MEMORY_DSP_OUTPUTBUFFER], 0);
    EXPECT_EQ(g_Live.load(), 0);
}

TEST(AudioKitResults, TextsCoverTheCodesAndNothingBeyond) {
    EXPECT_STREQ(FMOD_ErrorString(0), "No errors.");
    EXPECT_STREQ(FMOD_ErrorString(37), "An invalid parameter was passed to this function. ");
    // 96 is the first code past the end of the texts; a negative code must not be used as an index
    // either.
    for (int code : {96, 200, -1}) EXPECT_STREQ(FMOD_ErrorString(code), "Unknown error.") << code;
    // Codes 1 to 95 each need a text of their own kind, so a gap in the table would show up here.
    for (int code = 1; code < 96; ++code) EXPECT_STRNE(FMOD_ErrorString(code), "Unknown error.") << code;
}

TEST(AudioKitOutput, WavWriterWritesWhatWasMixed) {
    FMOD::SetOfflineRendering(true);
    const TemporaryFolder temporary("audiokitwav");
    const std::string folder = temporary.path();
    const std::vector<float> ramp = testsounds::Ramp(1, 300);
    ASSERT_TRUE(testsounds::WriteWav(folder + "/in.wav", ramp, kRate, 1));
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER), FMOD_OK);
    ASSERT_EQ(system->setOutputFile((folder + "/out.wav").c_str()), FMOD_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD_OK);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound((folder + "/in.wav").c_str(), FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
    // The channel may be null when the caller has no use for it.
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr), FMOD_OK);
    // 300 frames of ramp and 100 of silence. The written file must have all 400, as it follows the
    // mix and not the sound.
    ASSERT_EQ(system->renderOffline(nullptr, 400), FMOD_OK);
    // The writing system is released before a second one opens the file, so the file is no longer
    // being written when it is read.
    system->release();
    FMOD::SetOfflineRendering(false);

    FMOD::System* reader = nullptr;
    FMOD::SetOfflineRendering(true);
    ASSERT_EQ(FMOD::System_Create(&reader), FMOD_OK);
    reader->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
    ASSERT_EQ(reader->init(4, 0, nullptr), FMOD_OK);
    FMOD::Sound* written = nullptr;
    ASSERT_EQ(reader->createSound((folder + "/out.wav").c_str(), FMOD_DEFAULT, nullptr, &written), FMOD_OK);
    unsigned int length = 0;
    written->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 400u);
    // written isn't released on its own; it goes with the system that opened it.
    reader->release();
    FMOD::SetOfflineRendering(false);
}
}
