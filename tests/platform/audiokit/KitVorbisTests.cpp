// Ogg Vorbis read through libvorbisfile: the same samples libsndfile decodes
// from the same file, and damaged streams refused without leaking what the
// failed open took.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/KitInternal.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
class KitVorbisTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMOD::SetOfflineRendering(true);
        ASSERT_FALSE(m_Temporary.path().empty());
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT), FMOD_OK);
        ASSERT_EQ(m_System->init(8, 0, nullptr), FMOD_OK);
    }

    void TearDown() override {
        if (m_System != nullptr) m_System->release();
        FMOD::SetOfflineRendering(false);
    }

    // Two tones, one per channel, encoded by ffmpeg at the kit's output
    // rate (so the kit keeps the decoded samples as they are).
    std::string EncodeOgg(int seconds) {
        const std::string duration = std::to_string(seconds);
        const std::string path = m_Temporary.path() + "/tones.ogg";
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=" + duration +
                                    " -f lavfi -i sine=frequency=660:duration=" + duration +
                                    " -filter_complex amerge=inputs=2 -ar 48000 -c:a libvorbis " + path;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // A second of a tone as MP3 (with the tag ffmpeg writes first).
    std::string EncodeMP3() {
        const std::string path = m_Temporary.path() + "/tone.mp3";
        const std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 -c:a libmp3lame " + path;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    FMOD_RESULT OpenFromMemory(const std::vector<uint8_t>& data, FMOD::Sound** sound) {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(data.size());
        return m_System->createSound(reinterpret_cast<const char*>(data.data()), FMOD_OPENMEMORY, &info, sound);
    }

    FMOD::System* m_System = nullptr;
    TemporaryFolder m_Temporary{"kitvorbis"};
};

// The data behind an ID3v2.4 tag of one text frame, as some encoders write
// in front of an Ogg file: "ID3", version 4.0, its flags, the tag's size in
// four 7-bit bytes, then the frame and, if asked, the tag's footer.
constexpr uint8_t kId3FooterFlag = 0x10;
std::vector<uint8_t> BehindAnId3Tag(const std::vector<uint8_t>& data, uint8_t flags = 0, bool footer = false) {
    const std::string frame = std::string("TSSE\0\0\0\x0f\0\0\x03", 11) + "Lavf59.27.100";
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, flags, 0, 0, 0, static_cast<uint8_t>(frame.size())};
    tagged.insert(tagged.end(), frame.begin(), frame.end());
    if (footer) tagged.insert(tagged.end(), {'3', 'D', 'I', 4, 0, flags, 0, 0, 0, static_cast<uint8_t>(frame.size())});
    tagged.insert(tagged.end(), data.begin(), data.end());
    return tagged;
}

// The independent reference: libsndfile's own Vorbis decoder over the file.
std::vector<float> DecodedByLibsndfile(const std::string& path, SF_INFO& info) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    samples.resize(static_cast<size_t>(sf_readf_float(file, samples.data(), info.frames) * info.channels));
    sf_close(file);
    return samples;
}

TEST_F(KitVorbisTest, OggVorbisDecodesToTheSamplesLibsndfileDecodes) {
    const std::string path = EncodeOgg(2);
    SF_INFO reference{};
    const std::vector<float> expected = DecodedByLibsndfile(path, reference);
    ASSERT_EQ(reference.channels, 2);
    ASSERT_EQ(reference.samplerate, 48000);
    ASSERT_GT(expected.size(), 2u * 90000u);

    const std::vector<uint8_t> bytes = Bytes(path);
    FMOD::Sound* fromFile = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &fromFile), FMOD_OK);
    FMOD::Sound* fromMemory = nullptr;
    ASSERT_EQ(OpenFromMemory(bytes, &fromMemory), FMOD_OK);
    FMOD::Sound* behindATag = nullptr;
    ASSERT_EQ(OpenFromMemory(BehindAnId3Tag(bytes), &behindATag), FMOD_OK);
    FMOD::Sound* behindATagAndItsFooter = nullptr;
    ASSERT_EQ(OpenFromMemory(BehindAnId3Tag(bytes, kId3FooterFlag, true), &behindATagAndItsFooter), FMOD_OK);
    FMOD::Sound* behindATagLackingItsFooter = nullptr;
    ASSERT_EQ(OpenFromMemory(BehindAnId3Tag(bytes, kId3FooterFlag, false), &behindATagLackingItsFooter), FMOD_OK);
    for (FMOD::Sound* sound : {fromFile, fromMemory, behindATag, behindATagAndItsFooter, behindATagLackingItsFooter}) {
        const akit::SoundImpl& decoded = *akit::Impl(sound);
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.rate, 48000);
        ASSERT_EQ(decoded.pcm.size(), expected.size());
        size_t differing = 0;
        float largest = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const float difference = std::abs(decoded.pcm.data()[i] - expected[i]);
            largest = std::max(largest, difference);
            if (difference > 1e-6f) ++differing;
        }
        EXPECT_EQ(differing, 0u) << "largest difference " << largest;
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(length, static_cast<unsigned>(reference.frames));
        sound->release();
    }
}

// A file arriving through the caller's callbacks: reads past what has
// arrived come up short and seeks there are refused.
struct ArrivingOgg {
    std::vector<uint8_t> bytes;
    size_t arrived = 0;
    size_t at = 0;
};

FMOD_RESULT OggArrivalOpen(const char*, int, unsigned int* size, void** handle, void** userdata) {
    ArrivingOgg& file = *static_cast<ArrivingOgg*>(*userdata);
    *size = static_cast<unsigned int>(file.bytes.size());
    *handle = &file;
    file.at = 0;
    return FMOD_OK;
}

FMOD_RESULT OggArrivalClose(void*, void*) { return FMOD_OK; }

FMOD_RESULT OggArrivalRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*) {
    ArrivingOgg& file = *static_cast<ArrivingOgg*>(handle);
    const size_t count = file.at < file.arrived ? std::min<size_t>(size, file.arrived - file.at) : 0;
    if (count > 0) std::memcpy(buffer, file.bytes.data() + file.at, count);
    file.at += count;
    *read = static_cast<unsigned int>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT OggArrivalSeek(void* handle, unsigned int position, void*) {
    ArrivingOgg& file = *static_cast<ArrivingOgg*>(handle);
    if (position > file.arrived) return FMOD_ERR_FILE_EOF;
    file.at = position;
    return FMOD_OK;
}

// An Ogg Vorbis download opened as a stream before it has all arrived plays
// what has come, and ends with every sample of the whole file.
TEST_F(KitVorbisTest, AnOggVorbisStreamStillArrivingGrowsToTheWholeFile) {
    const std::string path = EncodeOgg(8);
    SF_INFO reference{};
    const std::vector<float> expected = DecodedByLibsndfile(path, reference);
    ASSERT_GT(reference.frames, 7 * 48000);
    ArrivingOgg file;
    file.bytes = Bytes(path);
    file.arrived = file.bytes.size() * 2 / 5;
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.useropen = &OggArrivalOpen;
    info.userclose = &OggArrivalClose;
    info.userread = &OggArrivalRead;
    info.userseek = &OggArrivalSeek;
    info.fileuserdata = &file;
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(m_System->createSound("arriving.ogg", FMOD_CREATESTREAM | FMOD_LOOP_OFF | FMOD_2D, &info, &stream),
              FMOD_OK);
    unsigned int partial = 0;
    ASSERT_EQ(stream->getLength(&partial, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_GT(partial, 48000u);
    EXPECT_LT(partial, static_cast<unsigned>(reference.frames));

    file.arrived = file.bytes.size();
    unsigned int length = partial;
    for (int update = 0; update < 10 && length < reference.frames; ++update) {
        ASSERT_EQ(m_System->update(), FMOD_OK);
        stream->getLength(&length, FMOD_TIMEUNIT_PCM);
    }
    EXPECT_EQ(length, static_cast<unsigned>(reference.frames));
    const akit::SoundImpl& decoded = *akit::Impl(stream);
    ASSERT_EQ(decoded.pcm.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::abs(decoded.pcm.data()[i] - expected[i]) > 1e-6f) ++differing;
    EXPECT_EQ(differing, 0u);
    stream->release();
}

TEST_F(KitVorbisTest, DamagedOggVorbisIsRefusedOrShortAndLeavesNothingAllocated) {
    // Eight seconds: cut in half, whole audio pages are left before the cut.
    const std::vector<uint8_t> intact = Bytes(EncodeOgg(8));
    ASSERT_GT(intact.size(), 16000u);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool opens;  // the audio before the damage (and after a damaged page) still plays
    };
    // Other data that starts with Ogg's capture pattern.
    std::vector<uint8_t> disguised = Bytes(EncodeMP3());
    ASSERT_GT(disguised.size(), 4u);
    std::memcpy(disguised.data(), "OggS", 4);
    auto truncated = [&](size_t size) { return std::vector<uint8_t>(intact.begin(), intact.begin() + size); };
    auto flipped = [&](size_t from, size_t count) {
        std::vector<uint8_t> data = intact;
        for (size_t i = from; i < from + count; ++i) data[i] ^= 0x55;
        return data;
    };
    const std::vector<Case> cases = {
        {"the first page cut short", truncated(60), false},
        {"the headers cut short", truncated(200), false},
        {"the identification header damaged", flipped(40, 20), false},
        {"the setup header damaged", flipped(150, 250), false},
        {"cut in the audio", truncated(intact.size() / 2), true},
        {"audio pages damaged", flipped(intact.size() / 2, 200), true},
        {"an MP3 file starting with Ogg's capture pattern", disguised, false},
        // libsndfile skips the tag and reads the Ogg stream itself.
        {"the headers cut short behind an ID3 tag", BehindAnId3Tag(truncated(200)), false},
        {"the setup header damaged behind an ID3 tag", BehindAnId3Tag(flipped(150, 250)), false},
        {"cut in the audio behind an ID3 tag", BehindAnId3Tag(truncated(intact.size() / 2)), true},
        // libsndfile ends a tag without its footer, flagged or not.
        {"the setup header damaged behind a tag flagged with a footer it lacks",
         BehindAnId3Tag(flipped(150, 250), kId3FooterFlag, false), false},
        {"the setup header damaged behind a tag and its footer",
         BehindAnId3Tag(flipped(150, 250), kId3FooterFlag, true), false},
    };
    for (int round = 0; round < 20; ++round)
        for (const Case& c : cases) {
            FMOD::Sound* sound = nullptr;
            const FMOD_RESULT result = OpenFromMemory(c.data, &sound);
            if (!c.opens) {
                EXPECT_NE(result, FMOD_OK) << c.what;
                EXPECT_EQ(sound, nullptr) << c.what;
                continue;
            }
            ASSERT_EQ(result, FMOD_OK) << c.what;
            unsigned int length = 0;
            sound->getLength(&length, FMOD_TIMEUNIT_PCM);
            EXPECT_GT(length, 48000u) << c.what;
            EXPECT_LT(length, 8u * 48000u) << c.what;
            sound->release();
        }
#if defined(__SANITIZE_ADDRESS__)
    // libsndfile kept about 5.8 KB of every such open for ever.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory of the damaged opens leaked (see the report above)";
#endif
}
}  // namespace
