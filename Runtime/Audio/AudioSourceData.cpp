// The audio source's fields, defaults, consistency and stored form, with
// the conversion of the older stored versions.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Transfer stores this number with the data. Data read with another number counts as not current
// and sets m_NeedsUpgrade.
constexpr int kAudioSourceVersion = 4;
// CheckConsistency adds this to the minimum distance to get the lowest maximum distance it
// accepts.
constexpr float kMinimumDistanceGap = 0.000001f;

void SetSingleKey(AnimationCurve& curve, float value)
{
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

void ClearCurve(AnimationCurve& curve)
{
    // Leaves a curve without keys, which is only a passing state: RebuildOldRolloffCurve and Reset
    // both go on to refill it and to invalidate its cache.
    curve.RemoveKeys(curve.begin(), curve.end());
}

// Gives a curve without keys its default keys, and clamps the value of a
// curve of exactly one key.
void MakeCurveConsistent(AnimationCurve& curve, const Keyframe* defaults, int defaultCount, float maximum)
{
    // A curve of two or more keys passes unchanged, even with values outside the range. A single
    // key of 1.7 under a maximum of 1 becomes 1.
    if (curve.GetKeyCount() == 0)
    {
        curve.Assign(defaults, defaults + defaultCount);
        curve.InvalidateCache();
    }
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, maximum);
        curve.InvalidateCache();
    }
}

// The inverse-distance law of the first stored version.
float OldRolloffGain(float distance, float volume, float minVolume, float maxVolume, float factor)
{
    // The divisor is 1 at distance 1, so the gain there is the plain volume before clamping. With
    // factor 0.1 and volume 1, distance 11 gives a divisor of 2 and a gain of 0.5. A divisor of
    // zero or less would flip or blow up the gain, so the volume is used as it is.
    const float divisor = (distance - 1.0f) * factor + 1.0f;
    const float gain = volume * (divisor > 0.0f ? 1.0f / divisor : 1.0f);
    return std::clamp(gain, minVolume, maxVolume);
}

// Keys at 0, 0.1, 0.2, 0.4, ... (doubling) below the maximum distance and
// one at it, with slopes from small steps either side. The key times are
// distances.
void RebuildOldRolloffCurve(AnimationCurve& curve, float maxDistance, float volume, float minVolume, float maxVolume,
                            float factor)
{
    ClearCurve(curve);
    auto g = [&](float d) { return OldRolloffGain(d, volume, minVolume, maxVolume, factor); };
    // This is the divisor of OldRolloffGain at distance 0. With factor 0.1 and volume 1 it is 0.9,
    // the gain is about 1.11, and a maxVolume of 1 brings it down to 1.
    const float divisorOne = 1.0f - factor;
    const float atZero = std::clamp(volume * (divisorOne > 0.0f ? 1.0f / divisorOne : 1.0f), minVolume, maxVolume);
    curve.AddKey(Keyframe(0.0f, atZero));
    // The key count is bounded: doubling from 0.1 passes any float distance
    // in a few hundred steps.
    for (float e = 0.1f; e < maxDistance && std::isfinite(e); e *= 2.0f)
    {
        // The step grows with the distance, so each slope is measured over a tenth of it: 0.01 at
        // 0.1, but 10.24 at 102.4. For a maximum distance of 500 the loop makes 13 keys, the last
        // at 409.6, and the curve ends up with 15.
        const float step = e / 10.0f;
        Keyframe key(e, g(e));
        key.inSlope = (g(e) - g(e - step)) / step;
        key.outSlope = (g(e + step) - g(e)) / step;
        curve.AddKey(key);
    }
    // An infinite maximum distance gets no end key. The loop then stops when doubling overflows to
    // infinity.
    if (std::isfinite(maxDistance))
        curve.AddKey(Keyframe(maxDistance, g(maxDistance)));
    curve.InvalidateCache();
}
} // namespace

AudioSource::AudioSource(MemLabel label) : AudioBehaviour(label)
{
    // A new source starts with a pan level of 1, whereas Reset empties that curve and
    // CheckConsistency refills it with 0.
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource()
{
    // Both nodes are members of this object, so a list that still held one would be left pointing
    // into freed memory.
    m_PlayingNode.Unlink();
    m_ScheduleNode.Unlink();
}

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_Loop = m_Mute = m_Spatialize = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_Pan = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_PlayOnAwake = true;
    // Emptied curves are the request for defaults: CheckConsistency below fills each curve without
    // keys, so the default keys are written in one place.
    ClearCurve(m_RolloffCustomCurve);
    ClearCurve(m_PanLevelCustomCurve);
    ClearCurve(m_SpreadCustomCurve);
    ClearCurve(m_ReverbZoneMixCustomCurve);
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    // NaN fails every comparison: it becomes the range's low end.
    auto clampFloat = [](float value, float low, float high) { return value >= low ? std::min(value, high) : low; };
    m_Volume = clampFloat(m_Volume, 0.0f, 1.0f);
    // An integer has no NaN, so std::clamp will do here.
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_Pitch = clampFloat(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = clampFloat(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = clampFloat(m_MinDistance, 0.0f, INFINITY);
    // The low end depends on m_MinDistance, which must therefore be clamped first. A NaN minimum
    // becomes 0, and a maximum of -5 then becomes 0.000001.
    m_MaxDistance = clampFloat(m_MaxDistance, m_MinDistance + kMinimumDistanceGap, INFINITY);

    static const Keyframe kRolloffDefaults[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    static const Keyframe kZero[] = {Keyframe(0.0f, 0.0f)};
    static const Keyframe kOne[] = {Keyframe(0.0f, 1.0f)};
    // The default rolloff falls from 1 at time 0 to 0 at time 1, where time 1 stands for the
    // maximum distance.
    MakeCurveConsistent(m_RolloffCustomCurve, kRolloffDefaults, 2, 1.0f);
    MakeCurveConsistent(m_PanLevelCustomCurve, kZero, 1, 1.0f);
    MakeCurveConsistent(m_SpreadCustomCurve, kZero, 1, 1.0f);
    // This curve may go up to 1.1, while the other three stop at 1.
    MakeCurveConsistent(m_ReverbZoneMixCustomCurve, kOne, 1, 1.1f);

    // Runs after the curves are made consistent, so an empty pan level curve has its one key by
    // now. For older data whose clip lacks m_Legacy3D, single-key pan level and reverb mix curves
    // are set to 0. A curve with more keys is kept, and without a clip nothing changes.
    if (m_NeedsUpgrade && m_PanLevelCustomCurve.GetKeyCount() == 1)
        if (AudioClip* clip = GetClip(); clip != nullptr && !clip->m_Legacy3D)
        {
            m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
            m_PanLevelCustomCurve.InvalidateCache();
            if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 1)
            {
                m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
                m_ReverbZoneMixCustomCurve.InvalidateCache();
            }
        }
}

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
    transfer.SetVersion(kAudioSourceVersion);
    // The flag is set only while reading and is used by CheckConsistency, because the clip that
    // decides the upgrade is looked at there and not here.
    if constexpr (TransferFunction::kIsReading)
        if (!transfer.IsCurrentVersion())
            m_NeedsUpgrade = true;

    // Version 1 has its own field order, so this branch reads it whole and returns before the
    // current layout. The minimum volume, maximum volume and rolloff factor have no fields any
    // more. They live in locals just long enough to be turned into a custom rolloff curve.
    if (transfer.IsOldVersion(1))
    {
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
        transfer.Transfer(m_AudioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", static_cast<TransferMetaFlags>(2048));
        transfer.Align();
        TRANSFER(m_Volume);
        TRANSFER(m_Pitch);
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Align();
        // Comes after the reads above, since the curve is worked out from the volume and the three
        // locals.
        RebuildOldRolloffCurve(m_RolloffCustomCurve, m_MaxDistance, m_Volume, minVolume, maxVolume, rolloffFactor);
        m_RolloffMode = kRolloffCustom;
        return;
    }

    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    // A pass that remaps object references needs only the mixer group and the clip, so the plain
    // values and curves below are skipped.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", static_cast<TransferMetaFlags>(2048));
        transfer.Align();
        TRANSFER(m_Volume);
        TRANSFER(m_Pitch);
        transfer.Transfer(m_Loop, "Loop");
        transfer.Transfer(m_Mute, "Mute");
        transfer.Transfer(m_Spatialize, "Spatialize");
        transfer.Align();
        transfer.Transfer(m_Priority, "Priority");
        transfer.Transfer(m_DopplerLevel, "DopplerLevel");
        transfer.Transfer(m_MinDistance, "MinDistance");
        transfer.Transfer(m_MaxDistance, "MaxDistance");
        transfer.Transfer(m_Pan, "Pan2D");
        transfer.Transfer(m_RolloffMode, "rolloffMode");
        transfer.Transfer(m_BypassEffects, "BypassEffects");
        transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
        transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
        transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
        transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");

        if (transfer.IsOldVersion(2) && m_MaxDistance > 0.0f)
        {
            // Version 2 kept the curves over distance; they are over
            // distance / MaxDistance now.
            const float scale = 1.0f / m_MaxDistance;
            for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
            {
                for (Keyframe& key : curve->GetKeys())
                {
                    // A slope is value over time, so it is divided by the factor that multiplies
                    // the time. With a maximum distance of 500, a key at 250 with slope -0.002
                    // moves to 0.5 with slope -1, and the curve keeps its shape.
                    key.time *= scale;
                    key.inSlope /= scale;
                    key.outSlope /= scale;
                }
                curve->InvalidateCache();
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void AudioSource::AwakeAfterLoad(int mode)
{
    // A source that is not in the manager skips this; Play and PlayOneShot apply the parameters
    // when they start a voice. The last position is brought up to date only when the mode has one
    // of the bits 1, 4 or 8, so mode 2 leaves it alone.
    if (IsAddedToManager())
    {
        ApplyParameters();
        if ((mode & (1 | 4 | 8)) != 0)
            m_LastPosition = AudioWorldPosition(*this);
    }
    AudioBehaviour::AwakeAfterLoad(mode);
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}
