// The script filter of a behaviour whose script reads audio
// (OnAudioFilterRead): a kit DSP unit whose read callback, on the mixer
// thread, hands each block to the script and copies its result back.
#pragma once

#include "platform/audiokit/AudioKit.h"

class MonoBehaviour;
class AudioSource;
class AudioListener;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    void Cleanup();
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
                                    int outChannels);

    FMOD::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    bool m_InCallback = false;
    AudioSource* m_PlayingSource = nullptr;
    // The listener the filter is attached to, if any.
    AudioListener* m_Listener = nullptr;
    bool m_SavedBypassState = false;
};

// The filter a kit unit carries (its user data), or null.
AudioCustomFilter* CustomFilterOfDSP(FMOD::DSP* dsp);
