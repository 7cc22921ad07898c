// The project's audio settings (global manager slot 3) and the owner of the
// audio kit: starts the kit from the settings with its fall-backs (stereo,
// then the silent output), builds the fixed channel-group tree every sound
// plays into, installs the engine's memory and file hooks, follows output
// device changes and can restart the whole kit. Per frame it hands over
// the sources started since the last frame, updates listeners and sources,
// accounts paused time on the DSP clock and runs the kit's update.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/SoundChannel.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "platform/audiokit/AudioKit.h"

class AudioClip;
class AudioPluginWrapper;
class WWW;
class ScriptBufferManager;
class SoundManager;
namespace Kovex
{
class GameObject;
}

// What the manager's lists reach of an audio source.
class AudioSourceNode
{
public:
    AudioSourceNode() : m_PlayingNode(this), m_ScheduleNode(this) {}
    virtual ~AudioSourceNode() = default;
    // The voice a scheduled start applies to (may be null).
    virtual SoundChannel GetMainVoice() = 0;
    virtual void UpdateSpatialState() = 0;
    virtual void UpdatePauseState() = 0;
    virtual void UpdateSource() = 0;
    virtual void FixedUpdateSource() = 0;
    virtual void RerouteChannelGroups() {}
    // Lets go of the source's kit objects before the kit closes.
    virtual void ReleaseKitObjects() {}

    AudioListNode<AudioSourceNode> m_PlayingNode;
    AudioListNode<AudioSourceNode> m_ScheduleNode;
    double m_ScheduledStartTime = 0.0;
    bool m_HasScheduledStart = false;
};

class AudioListenerNode
{
public:
    AudioListenerNode() : m_ListenerNode(this) {}
    virtual ~AudioListenerNode() = default;
    virtual void UpdateListener() = 0;
    virtual void FixedUpdateListener() = 0;
    virtual void ReleaseKitObjects() {}
    virtual void ReattachFilters() {}

    AudioListNode<AudioListenerNode> m_ListenerNode;
};

// What the manager's update asks of a running audio mixer and a reverb
// zone; none exist in this player yet.
class AudioMixerNode
{
public:
    AudioMixerNode() : m_MixerNode(this) {}
    virtual ~AudioMixerNode() = default;
    virtual void UpdateMixer(float deltaTime) = 0;
    virtual void RouteOutput() = 0;
    // Before the kit shuts down.
    virtual void ReleaseMixerRuntime() {}
    AudioListNode<AudioMixerNode> m_MixerNode;
};

class AudioReverbZoneNode
{
public:
    AudioReverbZoneNode() : m_ZoneNode(this) {}
    virtual ~AudioReverbZoneNode() = default;
    virtual void UpdateZone() = 0;
    AudioListNode<AudioReverbZoneNode> m_ZoneNode;
};

// Shared with every effect instance and the master DSP unit; the DSP tick
// is written on the mixer thread.
struct AudioPluginHostState
{
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferSize{0};
};
AudioPluginHostState& GetAudioPluginHostState();

class AudioManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassAudioManager;

    explicit AudioManager(MemLabel label);
    ~AudioManager() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AudioManager"; }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    FMOD::ChannelGroup* GetMasterChannelGroup() const { return m_ChannelGroup_FMODMaster; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    // Made on first use; reallocated whenever the scripting domain reloads.
    ScriptBufferManager& GetScriptBufferManager();
    SoundHandle::Instance* CreateFMODSoundFromMovie(AudioClip* clip);
    SoundHandle::Instance* CreateFMODSoundFromWWW(WWW* download, int32_t soundType, FMOD_SOUND_FORMAT format,
                                                  int frequency, int channels, bool stream, bool compressed,
                                                  AudioClip* clip);

    // Native effect plugins (AudioPluginHost.cpp).
    dynamic_array<AudioPluginWrapper*>& GetPluginList();
    // Null (count 0) while audio is disabled or nothing is listed.
    AudioPluginWrapper** RefreshPluginList(int* count);
    void GetSpatializerPlugins(dynamic_array<AudioPluginWrapper*>& out);
    AudioPluginWrapper* GetSpatializerPlugin();
    void DestroyPluginList();

    bool InitFMOD();
    bool InitOutput();
    void CloseFMOD();
    void ResetSoundSystem();
    bool CheckFMODResult(FMOD_RESULT result, const char* prefix);
    void ProcessConfigurationChange();
    void RerouteSFXReverb();
    static FMOD_RESULT DeviceListChangedCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1,
                                                 void* data2);

    // Frame work.
    void Update();
    void FixedUpdate();
    uint64_t GetDSPClock() const;
    void SetPause(bool pause);
    void SetPausedByPlayer(bool pause);
    bool IsPaused(bool ignoreListenerPause) const;
    void UpdatePauseState();
    void ScheduleSource(AudioSourceNode& source, double startTime);
    void UnscheduleSource(AudioSourceNode& source);
    void AddPlayingSource(AudioSourceNode& source);
    void RemoveSource(AudioSourceNode& source);
    void AddListener(AudioListenerNode& listener);
    void RemoveListener(AudioListenerNode& listener);
    AudioListenerNode* GetFirstListener() const;
    void SetListenerAttributes(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& up,
                               const FMOD_VECTOR& forward);
    // 1 (fixed) when the object or an ancestor has a Rigidbody, else 2.
    static int GetVelocityUpdateMode(Kovex::GameObject& gameObject);
    void RerouteAllSources();
    void AddMixer(AudioMixerNode& mixer) { m_Mixers.PushFront(mixer.m_MixerNode); }
    void AddReverbZone(AudioReverbZoneNode& zone) { m_ReverbZones.PushFront(zone.m_ZoneNode); }

    // Serialized settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int32_t m_DefaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    EngineString m_SpatializerPlugin;
    bool m_DisableAudio = false;

    // Runtime state.
    float m_AppliedVolume = 1.0f;
    bool m_ListenerPause = false;
    bool m_PlayerPause = false;
    AudioList<AudioSourceNode> m_PlayingSources;
    AudioList<AudioListenerNode> m_Listeners;
    AudioList<AudioSourceNode> m_ScheduledSources;
    AudioList<AudioMixerNode> m_Mixers;
    AudioList<AudioReverbZoneNode> m_ReverbZones;
    FMOD_CAPS m_DriverCaps = 0;
    FMOD_SPEAKERMODE m_DriverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    struct ActiveSettings
    {
        int32_t speakerMode = FMOD_SPEAKERMODE_STEREO;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoiceCount = 512;
        int32_t realVoiceCount = 32;
    } m_Active;
    EngineString m_LastErrorText;
    FMOD_RESULT m_LastErrorCode = FMOD_OK;
    uint64_t m_TotalPausedTicks = 0;
    uint64_t m_PauseStartTicks = 0;
    bool m_ConfigurationChangePending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int32_t m_ConfigurationChangeDepth = 0;

private:
    void CopyRequestedToActive();
    bool ActiveDiffersFromRequested() const;
    void ApplyVolumeAnd3DSettings();

    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    FMOD::DSP* m_MasterDSP = nullptr;
    AudioPluginWrapper* m_MasterDSPHost = nullptr;
    SoundManager* m_SoundManager = nullptr;
    ScriptBufferManager* m_ScriptBufferManager = nullptr;
    dynamic_array<AudioPluginWrapper*> m_PluginList{MemLabel::DynamicArray};
};

// The manager in global slot 3, or null.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
// The running kit's system, or null.
FMOD::System* GetAudioKitSystem();
// A manager exists, audio is not disabled and the kit runs: every audio
// operation tests this first and does nothing (its neutral result) without.
bool IsAudioRunning();

// How a configuration change reaches scripts; by default the managed
// AudioSettings.InvokeOnAudioConfigurationChanged(bool).
typedef void (*AudioConfigurationChangedInvoker)(bool deviceWasChanged);
void SetAudioConfigurationChangedInvoker(AudioConfigurationChangedInvoker invoker);
// The attenuation the kit asks of every 3D voice; null keeps the kit's own
// inverse rolloff. Taken when the kit starts.
void SetAudioRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);

// The kit hooks the manager installs.
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
void* FMODMemoryRealloc(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char* source);
void FMODMemoryFree(void* ptr, FMOD_MEMORY_TYPE type, const char* source);
FMOD_RESULT FMODFileOpen(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
FMOD_RESULT FMODFileClose(void* handle, void* userdata);
FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
FMOD_RESULT FMODFileSeek(void* handle, unsigned int pos, void* userdata);
