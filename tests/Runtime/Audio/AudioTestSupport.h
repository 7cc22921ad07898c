// The engine audio tests: the object model with the audio manager's class,
// the engine's file system, and a manager started on the kit's offline
// output so that tests pull exact sample blocks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/SoundManager.h"
#include "platform/audiokit/AudioKit.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"
#include "tests/support/sandbox/TemporaryFolder.h"

class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager in slot 3 with its defaults; Start awakens it.
    AudioManager& Manager() { return *m_Manager; }
    void Start();
    void Stop();
    std::string WriteSound(const char* name, const std::vector<float>& samples, int rate, int channels);
    // Mixes frames on the offline output (interleaved stereo).
    std::vector<float> Render(unsigned int frames);
    // Runs the module's frame update (the audio manager, then the sound
    // manager) as the player loop does.
    void Frame();

    AudioManager* m_Manager = nullptr;
    TemporaryFolder m_Temporary{"audiomanager"};
    ScopedEnvironmentVariable m_Bundle{"VELORA_BUNDLE"};
    // The data folder inside the temporary folder.
    std::string m_Folder;
    LogCapture m_Log;
};

// A clip as the sound manager sees it.
class TestSampleClip : public SampleClip
{
public:
    explicit TestSampleClip(MemLabel label) : SampleClip(label) {}
    int GetCompressionFormat() const override { return compressionFormat; }
    float GetLengthSeconds() const override { return lengthSeconds; }
    int GetFrequency() const override { return frequency; }
    bool GetPreloadAudioData() const override { return false; }
    bool WasAudioDataLoadedAtRunTime() const override { return true; }
    bool UnloadAudioData() override
    {
        ++unloads;
        return true;
    }
    void ReleaseSoundHandle() override {}

    int compressionFormat = 2;
    float lengthSeconds = 1.0f;
    int frequency = 44100;
    int unloads = 0;
};

// A source as the manager's lists see it: one voice.
class TestSource : public AudioSourceNode, public SoundChannelOwner
{
public:
    SoundChannel GetMainVoice() override { return voice; }
    void UpdateSpatialState() override { ++spatialUpdates; }
    void UpdatePauseState() override { ++pauseUpdates; }
    void UpdateSource() override { ++updates; }
    void FixedUpdateSource() override { ++fixedUpdates; }
    void OnVoiceEnded(SoundChannelInstance&) override { ++voicesEnded; }

    SoundChannel voice;
    int spatialUpdates = 0, pauseUpdates = 0, updates = 0, fixedUpdates = 0, voicesEnded = 0;
};
