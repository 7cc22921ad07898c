// The component that plays clips at its GameObject's position: a main voice
// (Play, scheduled on the DSP clock), fire-and-forget one-shot voices, the
// dry and wet channel groups its voices reach the mix through, and the
// per-frame spatial update that turns the distance to the listener into
// volume, spatial blend, spread, reverb send and low-pass cut-off.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundChannel.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"

class AudioClip;
class AudioMixerGroup;
class AudioFilter;
struct AudioSpatializerData;
struct AudioPluginEffectState;

// The numbers are stored in serialized sources through m_RolloffMode, so existing values must not
// change.
enum AudioRolloffMode : int32_t
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// Joins three roles: a behaviour of its GameObject, a node in the audio manager's lists, and the
// owner that its sound channels report to when a voice ends. Most of the overrides for the latter
// two forward to the ordinary methods, so a change to Update or ApplyRouting also changes what the
// manager triggers.
class AudioSource : public AudioBehaviour, public AudioSourceNode, public SoundChannelOwner
{
public:
    // Provide in the audio registration reads this to file the factory under the right class.
    static constexpr int kClassID = kClassAudioSource;
    explicit AudioSource(MemLabel label);
    ~AudioSource() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AudioSource"; }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override {}
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // What the manager's lists ask.
    SoundChannel GetMainVoice() override { return m_Channel; }
    void UpdateSpatialState() override;
    void UpdatePauseState() override;
    void UpdateSource() override { Update(); }
    void FixedUpdateSource() override { FixedUpdate(); }
    void RerouteChannelGroups() override { ApplyRouting(); }
    void ReleaseKitObjects() override { ReleaseAudioResources(); }
    // Reached for the main voice and for one-shots alike, so the voice passed in has to be told
    // apart by the implementation.
    void OnVoiceEnded(SoundChannelInstance& voice) override;

    // Playback.
    void Play(double startTime = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    void Pause();
    void SetupGroups();
    void ApplyRouting();
    // The GameObject's filter units into the wet group (once it exists).
    void AttachFilters();
    void ApplyParameters();
    void ReleaseAudioResources();
    float GetAttenuation() const;
    // Static because RegisterAudioClasses hands it over as a plain function pointer; the source
    // has to be found from the channel.
    static float RolloffCallback(FMOD::Channel* channel, float distance);

    void SetPitch(float pitch);
    void SetVolume(float volume);
    void SetDopplerLevel(float level);
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetSpatialize(bool spatialize);
    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;

    // These getters return the component's stored settings, not values read back from a playing
    // voice.
    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    int GetPriority() const { return m_Priority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    bool GetLoop() const { return m_Loop; }
    bool GetMute() const { return m_Mute; }
    bool GetSpatialize() const { return m_Spatialize; }
    float GetPan() const { return m_Pan; }
    bool NeedsUpgrade() const { return m_NeedsUpgrade; }
    // Both groups start out null, so callers must be ready for a source whose groups have not been
    // made.
    FMOD::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    // Counts the entries in the list, which can include a one-shot whose voice no longer exists.
    size_t GetOneShotCount() const { return m_OneShots.size(); }

    // Serialized.
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan = 0.0f;
    // Holds an AudioRolloffMode, kept as a plain 32-bit integer for serialization.
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    // Runtime.
    bool m_IgnoreListenerPause = false;
    bool m_IgnoreListenerVolume = false;
    bool m_HasScheduledEnd = false;
    uint32_t m_SamplePosition = 0;

private:
    // One fire-and-forget voice. The node is given this object's address and hands it back through
    // GetOwner, so a OneShot must not be copied or moved while it is linked.
    struct OneShot
    {
        explicit OneShot(AudioSource* owner) : node(this), source(owner) {}
        AudioListNode<OneShot> node;
        AudioSource* source;
        SoundChannel voice;
    };

    // The main voice, then the one-shots.
    template <class F>
    void ForEachVoice(F&& f);
    void ResolveVelocityUpdateMode();
    void UpdateVoiceSpatialState(SoundChannelInstance& voice);
    // The filter units of the GameObject in component order; script
    // filters are made only when create is set.
    void CollectFilterDSPs(dynamic_array<FMOD::DSP*>& units, bool create);
    void PlayCustomFilter();
    void ReleaseSpatializer();
    float DistanceToListener() const;
    float ApplyClampedVolume() const;

    // Get() on this can return null, so the voice has to be looked up and tested at each use and
    // not cached.
    SoundChannel m_Channel;
    AudioList<OneShot> m_OneShots;
    FMOD::ChannelGroup* m_dryGroup = nullptr;
    FMOD::ChannelGroup* m_wetGroup = nullptr;
    int m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition{0, 0, 0};
    uint64_t m_PauseStart = 0;
    bool m_UserPaused = true;
    FMOD::DSP* m_PlayingDSP = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    // This block belongs to the plugin state behind the spatialiser unit, and the plugin host
    // frees it when that unit is released. It must therefore be dropped together with
    // m_SpatializerDSP.
    AudioSpatializerData* m_SpatializerData = nullptr;
    bool m_NeedsUpgrade = false;
};

// Calls f with each voice that still exists, so f never sees null. Nothing is removed from the
// list here; entries without a voice are merely passed over.
template <class F>
inline void AudioSource::ForEachVoice(F&& f)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        f(*main);
    for (AudioListNode<OneShot>* node = m_OneShots.Front(); node != nullptr;)
    {
        // Read before f runs, because f may end the current voice and with it remove the node.
        // With one-shots A, B and C, f can drop B and the walk still reaches C; f must not remove
        // C while it is handling B.
        AudioListNode<OneShot>* next = node->GetNext();
        if (SoundChannelInstance* voice = node->GetOwner()->voice.Get())
            f(*voice);
        node = next;
    }
}

// The source a kit channel plays for (its voice record's owner), or null.
AudioSource* AudioSourceOfChannel(FMOD::Channel* channel);
