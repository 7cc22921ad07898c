// The built-in filter components: each owns one kit DSP unit of a fixed
// built-in type, made on demand and bypassed while the component is off.
// No class of this family is registered in this player; listeners and
// sources reach them among their GameObject's components.
#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "platform/audiokit/AudioKit.h"

// The family's base class and its low-pass member.
constexpr int kClassAudioFilter = 181;
constexpr int kClassAudioLowPassFilter = 169;
// A filter with this type has no unit.
constexpr FMOD_DSP_TYPE kNoFilterDSPType = 0x10000;

class AudioFilter : public AudioBehaviour
{
public:
    static constexpr int kClassID = kClassAudioFilter;
    AudioFilter(MemLabel label, FMOD_DSP_TYPE type) : AudioBehaviour(label), m_Type(type) {}
    ~AudioFilter() override;
    int GetClassID() const override { return kClassID; }

    void AddToManager() override {}
    void RemoveFromManager() override {}
    void SetEnabled(bool enabled) override;

    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    FMOD_DSP_TYPE GetDSPType() const { return m_Type; }

private:
    FMOD_DSP_TYPE m_Type;
    FMOD::DSP* m_DSP = nullptr;
};

class AudioLowPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = kClassAudioLowPassFilter;
    explicit AudioLowPassFilter(MemLabel label);
    int GetClassID() const override { return kClassID; }

    // The cut-off by normalised distance to the listener (0..1 maps to
    // 22000..10 Hz), read by sources on the same GameObject.
    AnimationCurve m_LowpassLevelCustomCurve;
};
