// The audio source's parameter setters and its per-frame spatial update:
// distance to the listener becomes attenuation (by rolloff mode), spatial
// blend, spread, reverb send and the low-pass cut-off.
#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// The curve at a normalised distance; its first key when the curve has
// one key or the maximum distance gives no scale.
float EvaluateByDistance(const AnimationCurve& curve, float distance, float maxDistance)
{
    // An empty curve counts as 0, which for the callers here means no blend, no spread, no reverb
    // send and the highest low-pass cut-off.
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // A maximum of 0 would divide by zero below, and a single key holds the same value at any
    // distance. Otherwise distance 5 with maximum 20 samples the curve at 0.25; past the maximum
    // the argument exceeds 1 and the curve decides what that gives.
    if (maxDistance <= 0.0f || curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return curve.Evaluate(distance / maxDistance);
}

// Null when there is no audio manager as well as when its first listener is no AudioListener, so
// callers have one pointer to test.
AudioListener* FirstListener()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? dynamic_cast<AudioListener*>(manager->GetFirstListener()) : nullptr;
}

float InverseDelta()
{
    // No time manager or a delta of 0 gives 0, and with it a velocity of 0 instead of a division
    // by zero. A delta of 0.02 gives 50, which turns a move of 0.1 into 5 units per second.
    const TimeManager* time = GetTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    return delta > 0.0f ? 1.0f / delta : 0.0f;
}

// A simulated body moves the source at its own velocity; anything else
// by how far it went since the last update.
Vector3f SourceVelocity(Kovex::GameObject& gameObject, const Vector3f& position, const Vector3f& lastPosition)
{
    IPhysics* physics = GetIPhysics();
    // The body can only be asked through the physics module; without that module even a simulated
    // source falls back to the difference of positions.
    if (Kovex::Component* body = gameObject.QueryComponentExactClassID(kClassRigidbody); body != nullptr && physics)
        return physics->GetRigidbodyVelocity(*body);
    return (position - lastPosition) * InverseDelta();
}
} // namespace

// Converts a linear send level to the kit's room level in hundredths of a decibel. Level 1 gives
// 0, 0.5 gives -602 and 0.1 gives -2000; above 1 the scale turns linear, so 1.1 gives 1000.
int ReverbRoomLevel(float level)
{
    if (level > 1.0f)
        return static_cast<int>((level - 1.0f) * 10000.0f);
    if (level > 0.0f)
        return static_cast<int>(2000.0f * std::log10(level));
    // Zero, negative and NaN levels end here, as log10 has no usable result for them.
    return -10000;
}

void AudioSource::ResolveVelocityUpdateMode()
{
    // Mode 0 means not resolved yet, so the manager is asked until it gives another value. A
    // source without a game object stays at 0, and then neither Update nor FixedUpdate moves it.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
}

void AudioSource::Update()
{
    ResolveVelocityUpdateMode();
    // Mode 2 works here and mode 1 in FixedUpdate, so a source is moved by one of the two ticks
    // only. Running in both would let the second see almost no movement since m_LastPosition and
    // send a wrong velocity.
    if (m_VelocityUpdateMode == 2 && IsAddedToManager())
        UpdateSpatialState();
}

void AudioSource::FixedUpdate()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        UpdateSpatialState();
}

float AudioSource::DistanceToListener() const
{
    AudioListener* listener = FirstListener();
    // Without a listener the source counts as standing right at it.
    if (listener == nullptr)
        return 0.0f;
    return Magnitude(AudioWorldPosition(*this) - listener->GetLastPosition());
}

// Computes the gain for the current distance by rolloff mode, limits it to 0 to 1 and then lets a
// spatializer plugin replace it. Both the kit's rolloff callback and ApplyClampedVolume take their
// gain from here.
float AudioSource::GetAttenuation() const
{
    float x = DistanceToListener();
    const float minimum = m_MinDistance, maximum = m_MaxDistance;
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        const AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
        // The global scale stretches only the part of the distance beyond the minimum. With
        // minimum 1, scale 2 and distance 3, x becomes 5 and the gain 0.2 instead of 0.33.
        if (scale != 1.0f && x > minimum)
            x = minimum + scale * (x - minimum);
        // The small floor avoids dividing by zero at the listener's position. Distances below the
        // minimum give more than 1, which the clamp after the switch brings back to 1.
        gain = minimum / std::max(x, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // Falls from 1 at the minimum to 0 at the maximum: with 1 and 5, distance 2 gives 0.75. An
        // empty range would divide by zero, so it means full gain.
        gain = maximum - minimum <= 0.0f ? 1.0f : (maximum - x) / (maximum - minimum);
        break;
    case kRolloffCustom:
        gain = maximum <= 0.0f ? 1.0f : m_RolloffCustomCurve.Evaluate(x / maximum);
        break;
    default:
        gain = 1.0f;
        break;
    }
    gain = std::clamp(gain, 0.0f, 1.0f);
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr &&
        m_SpatializerData->distanceAttenuation != nullptr)
    {
        // The plugin receives the computed gain and may write its own to out. That value counts
        // only if the call returns 0, and it is returned without a further clamp.
        float out = gain;
        if (m_SpatializerData->distanceAttenuation(PluginStateOfDSP(m_SpatializerDSP), x, gain, &out) == 0)
            return out;
    }
    return gain;
}

AudioSource* AudioSourceOfChannel(FMOD::Channel* channel)
{
    if (channel == nullptr)
        return nullptr;
    void* userData = nullptr;
    if (channel->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
    // User data is a bare void pointer, so the tag must match before the owner is cast to a voice.
    // The dynamic_cast then gives null if the voice has no owner or one that is not an
    // AudioSource.
    if (record->tag != SoundChannelInstanceUserDataTag() || record->owner == nullptr)
        return nullptr;
    return dynamic_cast<AudioSource*>(static_cast<SoundChannelInstance*>(record->owner)->m_Source);
}

// Ignores the distance the kit passes, because GetAttenuation measures its own. A channel that
// leads to no source plays at full gain.
float AudioSource::RolloffCallback(FMOD::Channel* channel, float)
{
    AudioSource* source = AudioSourceOfChannel(channel);
    return source != nullptr ? source->GetAttenuation() : 1.0f;
}

void AudioSource::UpdateSpatialState()
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const Vector3f position = AudioWorldPosition(*this);
    const Vector3f velocity = SourceVelocity(*gameObject, position, m_LastPosition);
    const FMOD_VECTOR kitPosition{position.x, position.y, position.z};
    const FMOD_VECTOR kitVelocity{velocity.x, velocity.y, velocity.z};
    // Every voice of the source moves with it: all get this frame's
    // velocity before the last position moves on.
    ForEachVoice(
        [&](SoundChannelInstance& voice)
        {
            bool playing = false;
            // Only an invalid handle skips the voice. One still waiting for its channel answers
            // FMOD_OK with playing false, so it goes on and its values are buffered until the
            // channel arrives.
            if (voice.isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
                return;
            voice.set3DAttributes(&kitPosition, &kitVelocity);
            UpdateVoiceSpatialState(voice);
        });
    m_LastPosition = position;
    // Setting the unchanged volume again looks redundant but carries new attenuation to the
    // voices. It must follow the voice updates, since ApplyClampedVolume reads the spatialBlend
    // they have just written.
    SetVolume(m_Volume);
}

// Samples the source's curves at the current distance and sends the results to one voice. The same
// values are mirrored into the spatializer data, which belongs to the source and not to the voice.
void AudioSource::UpdateVoiceSpatialState(SoundChannelInstance& voice)
{
    const float x = DistanceToListener();
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioLowPassFilter* lowPass = dynamic_cast<AudioLowPassFilter*>(&gameObject->GetComponentAtIndex(i)))
            {
                const float value =
                    std::clamp(EvaluateByDistance(lowPass->m_LowpassLevelCustomCurve, x, m_MaxDistance), 0.0f, 1.0f);
                // Maps the curve value to a cut-off that falls as the value rises: 0 gives 22000,
                // 0.5 gives 11005 and 1 gives 10.
                if (FMOD::DSP* dsp = lowPass->GetOrCreateDSP())
                    FMOD_CHECKED(dsp->setParameter(0, 22000.0f - value * 21990.0f));
                // Only the first low-pass filter on the game object follows the curve.
                break;
            }

    const float blend = std::clamp(EvaluateByDistance(m_PanLevelCustomCurve, x, m_MaxDistance), 0.0f, 1.0f);
    const float spread = std::clamp(EvaluateByDistance(m_SpreadCustomCurve, x, m_MaxDistance), 0.0f, 1.0f);
    const float pan = std::clamp(m_Pan, -1.0f, 1.0f);
    // With a spatializer the plugin does the placing, so the kit's own 3D panning and stereo pan
    // are held at fixed values; otherwise the sound would be positioned twice. The real values
    // reach the plugin through the data block below.
    if (m_SpatializerDSP != nullptr)
    {
        FMOD_CHECKED_TEXT(voice.set3DPanLevel(0.0f), "channel->set3DPanLevel (0.0f)");
        FMOD_CHECKED_TEXT(voice.set3DSpread(180.0f), "channel->set3DSpread (180.0f)");
        FMOD_CHECKED_TEXT(voice.setPan(0.0f), "channel->setPan (0.0f)");
    }
    else
    {
        FMOD_CHECKED_TEXT(voice.set3DPanLevel(blend), "channel->set3DPanLevel (spatialBlendLevel)");
        // The curve holds a fraction of a full circle, so 0.25 becomes 90 degrees.
        FMOD_CHECKED_TEXT(voice.set3DSpread(spread * 360.0f), "channel->set3DSpread (spread * 360.0f)");
        FMOD_CHECKED_TEXT(voice.setPan(pan), "channel->setPan (stereoPan)");
    }
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = blend;
        m_SpatializerData->spread = spread * 360.0f;
        m_SpatializerData->stereoPan = pan;
    }

    // The send may go a little above 1, up to 1.1, which is the range ReverbRoomLevel turns into a
    // boost. Bypassing gives 0 and so the lowest room level.
    const float level = m_BypassReverbZones
                            ? 0.0f
                            : std::clamp(EvaluateByDistance(m_ReverbZoneMixCustomCurve, x, m_MaxDistance), 0.0f, 1.1f);
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    // The properties are read first so that only Room changes; sending the zeroed struct would
    // overwrite the other fields.
    FMOD_CHECKED_TEXT(voice.getReverbProperties(&properties), "channel->getReverbProperties (&props)");
    properties.Room = ReverbRoomLevel(level);
    FMOD_CHECKED_TEXT(voice.setReverbProperties(&properties), "channel->setReverbProperties(&props)");
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->reverbZoneMix = level;
        Matrix4x4f source;
        if (Transform* transform = dynamic_cast<Transform*>(GetGameObject().GetTransform()))
            transform->GetLocalToWorldMatrix(source);
        std::copy(source.GetPtr(), source.GetPtr() + 16, m_SpatializerData->sourceMatrix);
        AudioListener* listener = FirstListener();
        const Matrix4x4f& ears = listener != nullptr ? listener->GetWorldToLocalMatrix() : source;
        std::copy(ears.GetPtr(), ears.GetPtr() + 16, m_SpatializerData->listenerMatrix);
    }
}

void AudioSource::SetDopplerLevel(float level)
{
    // NaN is caught separately because clamp compares its way through and would hand it back
    // unchanged.
    m_DopplerLevel = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 5.0f);
    ForEachVoice([&](SoundChannelInstance& voice) { voice.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", this);
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", this);
        return;
    }
    AudioClip* clip = GetClip();
    if (clip != nullptr && pitch < 0.0f && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
    {
        WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                            "supported for AudioClips which are stored in an uncompressed format or will be "
                            "decompressed at load time.",
                            this);
        return;
    }
    // The range a stored pitch is kept in: a voice never runs faster than
    // three times its rate, however far a caller pushes it.
    pitch = std::clamp(pitch, -3.0f, 3.0f);
    // A movie clip cannot run backwards here: -1 becomes 0, which stores a standstill and gives no
    // warning.
    if (clip != nullptr && clip->IsMovieClip())
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    ForEachVoice(
        [&](SoundChannelInstance& voice)
        {
            // Each voice keeps its own copy, so one without a channel still gets the right pitch
            // when SetFMODChannel calls UpdatePitch.
            voice.m_Pitch = m_Pitch;
            voice.UpdatePitch();
        });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    ForEachVoice([&](SoundChannelInstance& voice) { voice.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    // The comparison is false for NaN too, so NaN and negative distances both become 0.
    m_MinDistance = distance >= 0.0f ? distance : 0.0f;
    // Keeps the maximum at or above the minimum by raising it: with a range of 1 to 10, a new
    // minimum of 20 gives 20 to 20. The negated test also replaces a NaN maximum.
    if (!(m_MaxDistance >= m_MinDistance))
        m_MaxDistance = m_MinDistance;
    ForEachVoice([&](SoundChannelInstance& voice) { voice.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // Here the minimum wins: a maximum below it, or NaN, is raised to the minimum.
    m_MaxDistance = distance >= m_MinDistance ? distance : m_MinDistance;
    ForEachVoice([&](SoundChannelInstance& voice) { voice.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

// With spatializer data the source applies distance attenuation itself, weighted by the blend: 0
// leaves the volume alone and 1 applies the full gain. Volume 0.8, gain 0.25 and blend 0.5 give
// 0.8 * 0.625 = 0.5.
float AudioSource::ApplyClampedVolume() const
{
    if (m_SpatializerData == nullptr)
        return m_Volume;
    return m_Volume * ((GetAttenuation() - 1.0f) * m_SpatializerData->spatialBlend + 1.0f);
}

void AudioSource::SetVolume(float volume)
{
    // m_Volume keeps the plain limited value, with NaN taken as 0. The attenuated result goes only
    // to the voices, so repeated calls from UpdateSpatialState do not shrink it step by step.
    m_Volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    const float applied = ApplyClampedVolume();
    ForEachVoice(
        [&](SoundChannelInstance& voice)
        {
            voice.m_SourceVolume = applied;
            voice.UpdateVolume();
        });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetLoop(loop);
    // One-shot voices are kept from looping whatever the flag says, as a looping one would not end
    // by itself.
    for (AudioListNode<OneShot>* node = m_OneShots.Front(); node != nullptr; node = node->GetNext())
        if (SoundChannelInstance* voice = node->GetOwner()->voice.Get())
            voice->SetLoop(false);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachVoice([&](SoundChannelInstance& voice) { voice.setMute(mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // The groups are set up again only if the wish differs from whether a spatializer DSP exists
    // now. While audio is not running just the flag is stored.
    if (spatialize != (m_SpatializerDSP != nullptr) && IsAudioRunning())
        SetupGroups();
}

void AudioSource::SetClip(AudioClip* clip)
{
    m_AudioClip = clip;
}
