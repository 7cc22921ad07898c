/*
 * Manages the kit unit behind a built-in filter component: made on first request, kept in step
 * with the enabled state, and released with the component.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

FMOD::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP != nullptr || !IsAudioRunning() || m_Type == kNoFilterDSPType)
        return m_DSP;
    FMOD::DSP* dsp = nullptr;
    if (!FMOD_CHECKED(GetAudioManager().GetFMODSystem()->createDSPByType(m_Type, &dsp)) || dsp == nullptr)
        return nullptr;
    m_DSP = dsp;
    // SetEnabled skips a missing unit, so a new one must take the current state here.
    FMOD_CHECKED(m_DSP->setBypass(!GetEnabled()));
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    FMOD::DSP* dsp = m_DSP;
    m_DSP = nullptr;
    if (IsAudioRunning())
        FMOD_CHECKED(dsp->release());
}

void AudioFilter::SetEnabled(bool enabled)
{
    AudioBehaviour::SetEnabled(enabled);
    if (m_DSP != nullptr)
        FMOD_CHECKED(m_DSP->setBypass(!GetEnabled()));
}

AudioLowPassFilter::AudioLowPassFilter(MemLabel label) : AudioFilter(label, FMOD_DSP_TYPE_LOWPASS)
{
    // One key of value 0 keeps the curve at the 22000 Hz end of its range.
    const Keyframe key(0.0f, 0.0f);
    m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
}
