// What the engine asks of the audio module through its slot (GetIAudio):
// the frame hooks the player loop calls, the pause the player sets, the
// script filters of behaviours and the sweeps over video textures, which
// play in step with audio. Declared here, below the player loop that calls
// it; the audio module implements it.
#pragma once

class AudioCustomFilter;
class AudioClip;
class MonoBehaviour;
class WWW;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPause(bool pause) = 0;
    virtual void SetPausedByPlayer(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void VideoTextureSweepA() = 0;
    virtual void VideoTextureSweepB() = 0;
    virtual AudioClip* CreateAudioClipFromWebStream(WWW* download, bool stream, bool secondFlag, int audioType) = 0;
    virtual bool IsFormatSupported(const char* nameOrURL) = 0;
    virtual FMOD::DSP* GetOrCreateDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual void DestroyAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetDSP(AudioCustomFilter* filter) = 0;
    virtual int SetDSPBypass(FMOD::DSP* dsp, bool bypass) = 0;
    virtual void AwakeAudioManager(int mode) = 0;
};
