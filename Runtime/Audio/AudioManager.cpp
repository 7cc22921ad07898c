#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/ScriptBufferManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFlags.h"

AudioPluginHostState& GetAudioPluginHostState()
{
    static AudioPluginHostState state;
    return state;
}

namespace
{
// After the scripting domain (re)loads, the buffer arrays belong to the old
// domain: make them again.
void ReallocateScriptBuffers()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetScriptBufferManager().Reallocate();
}
} // namespace

AudioManager::AudioManager(MemLabel label) : GlobalGameManager(label)
{
    static const bool s_Registered = []
    {
        RegisterCommonScriptingClassesCallbacks(&ReallocateScriptBuffers, [] {});
        return true;
    }();
    (void)s_Registered;
}

ScriptBufferManager& AudioManager::GetScriptBufferManager()
{
    if (m_ScriptBufferManager == nullptr)
        m_ScriptBufferManager = KOVEX_NEW(ScriptBufferManager, MemLabel::Audio)();
    return *m_ScriptBufferManager;
}

AudioManager::~AudioManager() = default;

void AudioManager::Reset()
{
    GlobalGameManager::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
}

void AudioManager::CheckConsistency()
{
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Volume, "m_Volume", static_cast<TransferMetaFlags>(2048));
        transfer.Transfer(m_RolloffScale, "Rolloff Scale");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        TRANSFER(m_SampleRate);
        TRANSFER(m_DSPBufferSize);
        TRANSFER(m_VirtualVoiceCount);
        TRANSFER(m_RealVoiceCount);
        TRANSFER(m_SpatializerPlugin);
        TRANSFER(m_DisableAudio);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

AudioManager* GetAudioManagerPtr()
{
    return dynamic_cast<AudioManager*>(GetGlobalManager(kAudioManager));
}
AudioManager& GetAudioManager()
{
    return *GetAudioManagerPtr();
}

bool IsAudioRunning()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->m_DisableAudio && manager->GetFMODSystem() != nullptr;
}

FMOD::System* GetAudioKitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

void AudioManager::CopyRequestedToActive()
{
    m_Active.speakerMode = m_DefaultSpeakerMode;
    m_Active.sampleRate = m_SampleRate;
    m_Active.dspBufferSize = m_DSPBufferSize;
    m_Active.virtualVoiceCount = m_VirtualVoiceCount;
    m_Active.realVoiceCount = m_RealVoiceCount;
}

bool AudioManager::ActiveDiffersFromRequested() const
{
    return m_Active.sampleRate != m_SampleRate || m_Active.dspBufferSize != m_DSPBufferSize ||
           m_Active.speakerMode != m_DefaultSpeakerMode || m_Active.virtualVoiceCount != m_VirtualVoiceCount ||
           m_Active.realVoiceCount != m_RealVoiceCount;
}

void AudioManager::ApplyVolumeAnd3DSettings()
{
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        FMOD_CHECKED(m_ChannelGroup_FX_UseVolume->setVolume(m_AppliedVolume));
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        FMOD_CHECKED(m_ChannelGroup_NoFX_UseVolume->setVolume(m_AppliedVolume));
    FMOD_CHECKED(m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale));
}

void AudioManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
    {
        InitFMOD();
        m_ListenerPause = false;
        if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
            return;
    }
    if (ActiveDiffersFromRequested())
    {
        ResetSoundSystem();
        if (m_FMODSystem == nullptr || m_SoundManager == nullptr)
            return;
    }
    ApplyVolumeAnd3DSettings();
}

void AudioManager::CleanupBeforeDestroy()
{
    m_PlayingSources.Clear();
    m_Listeners.Clear();
    m_ScheduledSources.Clear();
    // Mixer runtimes go while the kit is still there.
    m_Mixers.ForEach([](AudioMixerNode& mixer) { mixer.ReleaseMixerRuntime(); });
    m_Mixers.Clear();
    m_ReverbZones.Clear();
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    KOVEX_DELETE(m_ScriptBufferManager, MemLabel::Audio);
    m_ScriptBufferManager = nullptr;
    DestroyPluginList();
    GlobalGameManager::CleanupBeforeDestroy();
}

// Frame work.

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int hi = 0, lo = 0;
    FMOD_CHECKED(m_FMODSystem->getDSPClock(&hi, &lo));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

void AudioManager::Update()
{
    if (m_DisableAudio || m_FMODSystem == nullptr || m_SoundManager == nullptr)
        return;
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    m_Mixers.ForEach([&](AudioMixerNode& mixer) { mixer.UpdateMixer(deltaTime); });

    const uint64_t now = GetDSPClock();
    m_ScheduledSources.ForEach(
        [&](AudioSourceNode& source)
        {
            const double time = source.m_ScheduledStartTime;
            if (time != 0.0)
            {
                int rate = 0;
                FMOD_CHECKED(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
                uint64_t tick;
                if (time > 0.0)
                    tick = static_cast<uint64_t>(time * rate) + m_TotalPausedTicks;
                else
                    tick = now + static_cast<uint64_t>(-time * rate);
                if (SoundChannelInstance* voice = source.GetMainVoice().Get())
                    voice->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(tick >> 32),
                                    static_cast<uint32_t>(tick));
                source.m_HasScheduledStart = true;
            }
            AddPlayingSource(source);
            source.UpdateSpatialState();
            source.UpdatePauseState();
        });
    m_ScheduledSources.Clear();

    m_Listeners.ForEach([](AudioListenerNode& listener) { listener.UpdateListener(); });
    m_PlayingSources.ForEach([](AudioSourceNode& source) { source.UpdateSource(); });
    m_ReverbZones.ForEach([](AudioReverbZoneNode& zone) { zone.UpdateZone(); });

    AudioPluginHostState& host = GetAudioPluginHostState();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    host.sampleRate = static_cast<uint32_t>(rate);
    host.flags = (m_PlayerPause ? 2u : 0u) | 1u | (host.flags.load() & ~3u);

    FMOD_CHECKED(m_FMODSystem->update());
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetSoundSystem();
    }
    ProcessConfigurationChange();
}

void AudioManager::FixedUpdate()
{
    if (m_DisableAudio)
        return;
    m_Listeners.ForEach([](AudioListenerNode& listener) { listener.FixedUpdateListener(); });
    m_PlayingSources.ForEach([](AudioSourceNode& source) { source.FixedUpdateSource(); });
}

void AudioManager::SetPause(bool pause)
{
    if (m_ListenerPause == pause)
        return;
    m_ListenerPause = pause;
    UpdatePauseState();
}

void AudioManager::SetPausedByPlayer(bool pause)
{
    if (m_PlayerPause == pause)
        return;
    m_PlayerPause = pause;
    UpdatePauseState();
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    return m_PlayerPause || (!ignoreListenerPause && m_ListenerPause);
}

void AudioManager::UpdatePauseState()
{
    if (m_DisableAudio || m_FMODSystem == nullptr)
        return;
    const uint64_t now = GetDSPClock();
    if (m_ListenerPause || m_PlayerPause)
    {
        if (m_PauseStartTicks == 0)
            m_PauseStartTicks = now;
    }
    else if (m_PauseStartTicks != 0)
    {
        m_TotalPausedTicks += now - m_PauseStartTicks;
        m_PauseStartTicks = 0;
    }
    m_PlayingSources.ForEach([](AudioSourceNode& source) { source.UpdatePauseState(); });
}

void AudioManager::ScheduleSource(AudioSourceNode& source, double startTime)
{
    source.m_ScheduleNode.Unlink();
    source.m_ScheduledStartTime = startTime;
    m_ScheduledSources.PushFront(source.m_ScheduleNode);
}

void AudioManager::UnscheduleSource(AudioSourceNode& source)
{
    source.m_ScheduleNode.Unlink();
}

void AudioManager::AddPlayingSource(AudioSourceNode& source)
{
    m_PlayingSources.PushFront(source.m_PlayingNode);
}

void AudioManager::RemoveSource(AudioSourceNode& source)
{
    source.m_ScheduleNode.Unlink();
    source.m_PlayingNode.Unlink();
}

void AudioManager::AddListener(AudioListenerNode& listener)
{
    m_Listeners.PushFront(listener.m_ListenerNode);
}
void AudioManager::RemoveListener(AudioListenerNode& listener)
{
    listener.m_ListenerNode.Unlink();
}

AudioListenerNode* AudioManager::GetFirstListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.Front()->GetOwner();
}

void AudioManager::SetListenerAttributes(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity,
                                         const FMOD_VECTOR& up, const FMOD_VECTOR& forward)
{
    if (m_FMODSystem == nullptr)
        return;
    FMOD_CHECKED(m_FMODSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up));
}

int AudioManager::GetVelocityUpdateMode(Kovex::GameObject& gameObject)
{
    for (Kovex::GameObject* at = &gameObject; at != nullptr;)
    {
        if (at->QueryComponentExactClassID(kClassRigidbody) != nullptr)
            return 1;
        Transform* transform = dynamic_cast<Transform*>(at->GetTransform());
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        at = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return 2;
}

void AudioManager::RerouteAllSources()
{
    m_PlayingSources.ForEach([](AudioSourceNode& source) { source.RerouteChannelGroups(); });
    m_Mixers.ForEach([](AudioMixerNode& mixer) { mixer.RouteOutput(); });
}
