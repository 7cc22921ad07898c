// Clips fed by downloads (web requests fed by hand): what URLs can be played
// and how, the kit's file callbacks over bytes still arriving, a clip that
// plays once its download is complete, and a streamed one that plays while
// it arrives. A clip over a real connection is in the platform's web request
// tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Audio/AudioClipStream.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "tests/Runtime/Audio/AudioSceneTestSupport.h"
#include "tests/support/WebRequest/FedWWW.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
struct DownloadRef
{
    explicit DownloadRef(FedWWW* download) : www(download) {}
    ~DownloadRef() { www->Release(); }
    FedWWW* www;
};

double Energy(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return sum;
}

TEST_F(AudioSceneTest, WebClipsRefuseWhatThisPlatformCannotStream)
{
    struct Case
    {
        const char* url;
        bool stream;
        int type;
        const char* error; // null: accepted
    };
    const Case cases[] = {
        {"http://host/a/song.OGG", false, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/a/song.ogg", true, 14, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/a/song.OGG", true, 13, nullptr},
        {"http://host/tune.xm", false, 0, nullptr},
        {"http://host/tune.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
        {"http://host/stream", true, 0, "Unable to determine the audio type from the URL (http://host/stream) ."},
        {"http://host/a.b/voice.wav?x=1", true, 0, nullptr},
    };
    IAudio* audio = GetIAudio();
    for (const Case& c : cases)
    {
        m_Log.Clear();
        DownloadRef download(FedWWW::Create(c.url));
        AudioClip* clip = audio->CreateAudioClipFromWebStream(download.www, c.stream, false, c.type);
        if (c.error == nullptr)
        {
            ASSERT_NE(clip, nullptr) << c.url;
            EXPECT_EQ(download.www->GetAudioClip(), clip);
            EXPECT_TRUE(clip->GetSoundHandle().IsNull()) << "nothing arrived yet";
            DestroySingleObject(clip);
            EXPECT_EQ(download.www->GetAudioClip(), nullptr) << "the clip lets go of its download";
        }
        else
        {
            EXPECT_EQ(clip, nullptr) << c.url;
            EXPECT_TRUE(m_Log.Contains(c.error)) << c.url;
        }
    }
    EXPECT_TRUE(audio->IsFormatSupported("http://host/x.mp3"));
    EXPECT_FALSE(audio->IsFormatSupported("http://host/x.Ogg"));
    EXPECT_FALSE(audio->IsFormatSupported("http://host/x.flac"));
}

TEST(AudioWebFiles, ReadingPastTheArrivedBytesIsNotReadyRatherThanTheEnd)
{
    DownloadRef download(FedWWW::Create("http://host/clip.wav"));
    void* userData = download.www;
    void* handle = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(WWWFileOpen("", 0, &size, &handle, &userData), FMOD_ERR_NOTREADY) << "no bytes yet";
    const uint8_t bytes[100] = {1, 2, 3};
    download.www->SetExpectedLength(400);
    ASSERT_TRUE(download.www->Append(bytes, sizeof(bytes)));
    ASSERT_EQ(WWWFileOpen("", 0, &size, &handle, &userData), FMOD_OK);
    EXPECT_EQ(size, 400u) << "arrived / progress";
    uint8_t buffer[64];
    unsigned int read = 0;
    EXPECT_EQ(WWWFileRead(handle, buffer, 64, &read, nullptr), FMOD_OK);
    EXPECT_EQ(read, 64u);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(WWWFileRead(handle, buffer, 64, &read, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 36u) << "what has arrived";
    EXPECT_EQ(WWWFileSeek(handle, 150, nullptr), 20) << "beyond the arrived bytes";
    EXPECT_EQ(WWWFileSeek(handle, 10, nullptr), FMOD_OK);
    ASSERT_EQ(WWWFileClose(handle, nullptr), FMOD_OK);
    EXPECT_EQ(WWWFileClose(nullptr, nullptr), FMOD_ERR_INVALID_PARAM);

    // Without a length the file is as long as the arrived share says: the
    // buffer's capacity, as far as it has grown.
    DownloadRef unsized(FedWWW::Create("http://host/live.wav"));
    userData = unsized.www;
    ASSERT_TRUE(unsized.www->Append(bytes, sizeof(bytes)));
    ASSERT_EQ(WWWFileOpen("", 0, &size, &handle, &userData), FMOD_OK);
    EXPECT_EQ(size, static_cast<unsigned>(sizeof(bytes) / unsized.www->GetProgress()));
    ASSERT_EQ(WWWFileClose(handle, nullptr), FMOD_OK);
}

// A source with a web clip over a download fed by hand, of which the
// first bytes have arrived.
class FedWebClipTest : public AudioSceneTest
{
protected:
    AudioSource& PlayerOfFedClip(FedWWW* download, bool stream, const std::vector<uint8_t>& file, size_t arrived)
    {
        AudioClip* clip = GetIAudio()->CreateAudioClipFromWebStream(download, stream, false, 0);
        EXPECT_NE(clip, nullptr);
        m_Clips.push_back(clip);
        download->SetExpectedLength(file.size());
        download->Append(file.data(), arrived);
        return MakeSource("radio", Vector3f(0, 0, 0), clip);
    }
};

TEST_F(FedWebClipTest, AWebClipPlaysOnceItsDownloadIsComplete)
{
    const std::vector<uint8_t> wav = testsounds::WavBytes(testsounds::Sine(440.0, 48000, 1, 4800), 48000, 1);
    DownloadRef download(FedWWW::Create("http://host/tone.wav"));
    AudioSource& source = PlayerOfFedClip(download.www, false, wav, wav.size() / 2);
    source.Play();
    EXPECT_FALSE(source.IsPlaying()) << "the clip waits for the whole file";
    download.www->Append(wav.data() + wav.size() / 2, wav.size() - wav.size() / 2);
    download.www->Finish("");
    source.Play();
    ASSERT_TRUE(source.IsPlaying());
    EXPECT_GT(Energy(Step()), 1.0);
}

// Half a second of tone of which a quarter has arrived: the streamed clip
// plays that much, waits at its end without ending, and goes on with the
// rest when it comes.
TEST_F(FedWebClipTest, AStreamedWebClipPlaysWhatHasArrivedAndGoesOnWhenMoreComes)
{
    const std::vector<uint8_t> wav = testsounds::WavBytes(testsounds::Sine(440.0, 48000, 1, 24000), 48000, 1);
    DownloadRef download(FedWWW::Create("http://host/tone.wav"));
    const size_t quarter = wav.size() / 4;
    AudioSource& source = PlayerOfFedClip(download.www, true, wav, quarter);
    source.Play();
    ASSERT_TRUE(source.IsPlaying()) << "it starts before the download is complete";
    EXPECT_GT(Energy(Step()), 1.0);
    for (int frame = 0; frame < 10; ++frame)
        Step();
    EXPECT_LT(Energy(Step()), 1e-6) << "past what has arrived";
    EXPECT_TRUE(source.IsPlaying()) << "waiting, not ended";

    download.www->Append(wav.data() + quarter, wav.size() - quarter);
    download.www->Finish("");
    Step();
    EXPECT_GT(Energy(Step()), 1.0) << "going on with the rest";
    for (int frame = 0; frame < 25 && source.IsPlaying(); ++frame)
        Step();
    EXPECT_FALSE(source.IsPlaying()) << "and ending at the end of the whole file";
}

} // namespace
