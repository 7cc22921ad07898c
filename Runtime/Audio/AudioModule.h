// The audio module: the engine's one IAudio, forwarding to the audio
// manager and the sound manager.
#pragma once

#include "Runtime/Core/Modules/IAudio.h"

class AudioModule final : public IAudio
{
public:
    void SetPause(bool pause) override;
    void SetPausedByPlayer(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void VideoTextureSweepA() override;
    void VideoTextureSweepB() override;
    AudioClip* CreateAudioClipFromWebStream(WWW* download, bool stream, bool secondFlag, int audioType) override;
    bool IsFormatSupported(const char* nameOrURL) override;
    FMOD::DSP* GetOrCreateDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override;
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetDSP(AudioCustomFilter* filter) override;
    int SetDSPBypass(FMOD::DSP* dsp, bool bypass) override;
    void AwakeAudioManager(int mode) override;
};

// Installs the module in its slot (module creation) and removes it
// (module clean-up).
void CreateAudioModule();
void CleanupAudioModule();
