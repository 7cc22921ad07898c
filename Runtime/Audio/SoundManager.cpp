/*
 * Owns the kit sounds and drives them from opening to destruction. An instance is created, put on
 * the loading or loaded list, and later moved to the disposal list, where Update deletes it once
 * it is no longer opening. Update must run regularly on the main thread: it also updates the
 * voices and starts those that waited for their sound. The destructor and FlushDisposedSounds run
 * the same update in a loop until the lists drain, with a guard that ends the process if they do
 * not.
 */
#include "Runtime/Audio/SoundManager.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "platform/system/MonotonicClock.h"

namespace
{
constexpr uint32_t kSuggestedSoundType = 8;
constexpr int kMP3CompressionFormat = 7;
constexpr uint32_t kMP3LoopOffset = 2112;

void ApplyLoopPoints(SoundHandle::Instance& instance)
{
    // While a container is held, the points go on it; otherwise the sound is the playable one
    // itself.
    FMOD::Sound* sound = instance.m_FSB != nullptr ? instance.m_FSB : instance.m_Sound;
    const SampleClip* clip = instance.m_Clip;
    if (sound == nullptr || clip == nullptr || clip->GetCompressionFormat() != kMP3CompressionFormat)
        return;
    // A clip of 2 s at 44100 Hz gives 88200 + 2112, so the range runs from sample 2112 to 90312.
    // The product is taken in double because float holds whole numbers exactly only up to
    // 16777216, about 380 s at that rate.
    const double end = static_cast<double>(clip->GetLengthSeconds()) * clip->GetFrequency() + kMP3LoopOffset;
    sound->setLoopPoints(kMP3LoopOffset, FMOD_TIMEUNIT_PCM, static_cast<unsigned int>(end), FMOD_TIMEUNIT_PCM);
}
}

// The clock starts at construction, so the guard belongs right before its loop.
AudioLoopGuard::AudioLoopGuard(const char* file, int line) : m_File(file), m_Line(line), m_Start(GetTimeSinceStartup())
{
}

void AudioLoopGuard::Check() const
{
    // The limit is 15 seconds for the loop as a whole, not for one pass, and slow work inside the
    // body counts towards it.
    if (GetTimeSinceStartup() - m_Start <= 15.0)
        return;
    const EngineString message = FormatString("Stuck in loop at %s line %d", m_File, m_Line);
    ConsolePrint("%s\n", message.c_str());
    ErrorString(message);
    // Ends the whole process; no caller gets to handle a stuck loop.
    std::exit(1);
}

// Running out of channels and a busy stream are warnings; other results, including a success that
// came without a channel, are logged as errors.
void ReportVoiceStartFailure(FMOD_RESULT result, SampleClip* clip)
{
    if (result == FMOD_ERR_CHANNEL_ALLOC)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", clip);
    else if (result == FMOD_ERR_NOTREADY)
        WarningStringObject(
            FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", FMODResultText(result)),
            clip);
    else
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", FMODResultText(result)), clip);
}

// Null when there is no audio manager, so callers test the result before using it.
SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

// On success the caller owns the instance, with the opened sound in m_FSB even if it turns out to
// have no sub-sounds. On failure *out stays null once it has been checked.
FMOD_RESULT CreateFMODSoundInstance(SoundHandle::Instance** out, const char* name, FMOD_MODE mode, SampleClip* clip,
                                    uint32_t length, uint32_t fileOffset, FMOD_CREATESOUNDEXINFO* info)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    FMOD::System* system = GetAudioKitSystem();
    if (system == nullptr)
        return FMOD_ERR_UNINITIALIZED;
    FMOD_CREATESOUNDEXINFO local;
    // With a record from the caller, length and fileOffset are ignored and there is no second try.
    const bool ownRecord = info == nullptr;
    if (ownRecord)
    {
        std::memset(&local, 0, sizeof(local));
        local.cbsize = sizeof(local);
        local.length = length;
        local.fileoffset = fileOffset;
        // The type hint is given for blocking opens only; a non-blocking open leaves the field at
        // zero.
        if ((mode & FMOD_NONBLOCKING) == 0)
            local.suggestedsoundtype = kSuggestedSoundType;
        info = &local;
    }
    // Built before the kit sound, because the create record needs the address of its user data.
    // The state set here is provisional: IntegrateFMODSound overwrites it.
    SoundHandle::Instance* instance = KOVEX_NEW_ALIGNED(SoundHandle::Instance, MemLabel::Audio, 16)(
        mode, clip,
        (mode & FMOD_NONBLOCKING) != 0 ? SoundHandle::kLoadStateLoading : SoundHandle::kLoadStateLoadingSubSound);
    // This also writes into a record passed by the caller, replacing its userdata.
    info->userdata = &instance->m_UserData;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = system->createSound(name, mode, info, &sound);
    if (result == FMOD_ERR_FORMAT && ownRecord)
    {
        // Zero withdraws the hint, so the kit works out the format by itself on the second try.
        local.suggestedsoundtype = 0;
        result = system->createSound(name, mode, info, &sound);
    }
    if (result != FMOD_OK)
    {
        ErrorStringObject(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                                       name != nullptr ? name : "", FMODResultText(result)),
                          clip);
        // Both sound pointers are still null, so the destructor has no kit sound to release.
        KOVEX_DELETE(instance, MemLabel::Audio);
        return result;
    }
    instance->m_FSB = sound;
    *out = instance;
    return FMOD_OK;
}

SoundManager::SoundManager(FMOD::System* system) : m_System(system)
{
    // The destructor has to take this callback off again, or it would stay registered after the
    // manager is gone.
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    {
        AudioLoopGuard guard(__FILE__, __LINE__);
        // Sounds still opening are brought to an end first: Update moves each finished or failed
        // one off the loading list, and the kit's own update lets the opens advance.
        while (!m_Loading.empty())
        {
            Update();
            m_System->update();
            guard.Check();
        }
    }
    // DisposeSound moves the node to another list while this one is being walked.
    m_Loaded.ForEach([this](SoundHandle::Instance& instance) { DisposeSound(instance); });
    // Has to run before the lists are cleared, since the instances are deleted through m_Disposal.
    FlushDisposedSounds();
    m_Voices.Clear();
    m_Loading.Clear();
    m_Loaded.Clear();
    m_Disposal.Clear();
    m_ModifiedClips.Clear();
}

// A shared instance is looked for among loaded sounds only, so a second request for a sound that
// is still opening opens it again. The clip is not part of the match: a reused instance keeps the
// clip it was made with.
SoundHandle SoundManager::GetHandle(const SoundResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags,
                                    SampleClip* clip, bool forceNew)
{
    AUDIO_MAIN_THREAD_ONLY(
        "SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool)",
        SoundHandle());
    if (!forceNew)
    {
        AudioLoopGuard guard(__FILE__, __LINE__);
        for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.Front(); node != nullptr; node = node->GetNext())
        {
            guard.Check();
            SoundHandle::Instance& instance = *node->GetOwner();
            if (instance.m_Resource == resource && instance.m_SubSoundIndex == subSoundIndex &&
                instance.m_Mode == mode && (instance.m_Flags & SoundHandle::kFlagShareable) != 0 &&
                instance.GetRecord() != nullptr)
                return SoundHandle(&instance);
        }
    }
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSoundInstance(&instance, resource.m_Source.c_str(), mode, clip,
                                static_cast<uint32_t>(resource.m_Size), static_cast<uint32_t>(resource.m_Offset),
                                nullptr) != FMOD_OK)
        return SoundHandle();
    // Set before PickSubSound below, which reads it.
    instance->m_SubSoundIndex = subSoundIndex;
    SoundHandle::LoadState state = SoundHandle::kLoadStateLoading;
    // A blocking open has finished by now, so the choice that UpdateLoadState makes for the other
    // sounds is made here at once.
    if ((mode & FMOD_NONBLOCKING) == 0)
    {
        if (FMOD::Sound* sub = instance->PickSubSound())
            instance->m_Sound = sub;
        else
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, state);
}

FMOD_RESULT SoundManager::CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info,
                                              SoundHandle& handle, uint32_t flags, SampleClip* clip)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, "
                           "FMOD_CREATESOUNDEXINFO *, SoundHandle &, UInt32, SampleClip *)",
                           FMOD_ERR_INVALID_HANDLE);
    SoundHandle::Instance* instance = nullptr;
    const FMOD_RESULT result = CreateFMODSoundInstance(&instance, name, mode, clip, 0, 0, info);
    if (result != FMOD_OK)
    {
        // The caller's old handle is emptied on failure, so it cannot go on playing the previous
        // sound.
        handle = SoundHandle();
        return result;
    }
    // No sub-sound is looked for on this path: the container becomes the playable sound, and the
    // instance goes straight to the loaded list.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, SoundResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD_OK;
}

// Takes over the instance: from here on the lists hold it and Update deletes it after disposal.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const SoundResource& resource,
                                             uint32_t flags, int subSoundIndex, SoundHandle::LoadState state)
{
    AUDIO_MAIN_THREAD_ONLY("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const "
                           "StreamedResource &, UInt32, int, SoundHandle::LoadState)",
                           SoundHandle());
    if (instance == nullptr)
        return SoundHandle();
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.PushBack(instance->m_Node);
    else
        m_Loading.PushBack(instance->m_Node);
    if (instance->m_FSB != nullptr || instance->m_Sound != nullptr)
        ApplyLoopPoints(*instance);
    // This handle brings the count from 1 to 2. If the caller drops it without a voice or another
    // handle, a loaded sound goes to disposal.
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip)
{
    AUDIO_MAIN_THREAD_ONLY(
        "SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)",
        SoundHandle());
    if (instance == nullptr)
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    AudioLoopGuard guard(__FILE__, __LINE__);
    // The kit sound may already be on the loaded list; one with a live record is shared rather
    // than listed twice.
    for (AudioListNode<SoundHandle::Instance>* node = m_Loaded.Front(); node != nullptr; node = node->GetNext())
    {
        guard.Check();
        if (node->GetOwner()->m_Sound == sound && node->GetOwner()->GetRecord() != nullptr)
            return SoundHandle(node->GetOwner());
    }
    instance->m_Sound = sound;
    instance->m_FSB = nullptr;
    instance->m_Clip = clip;
    return IntegrateFMODSound(instance, SoundResource(), flags, -1, SoundHandle::kLoadStateLoaded);
}

// Only queues the instance; Update deletes it later, so pointers to it stay valid until then.
// m_Disposed also makes CreateChannel refuse new voices.
void SoundManager::DisposeSound(SoundHandle::Instance& instance)
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::DisposeSound(SoundHandle::Instance &)");
    // A second call must not move the node again, and one can come from a voice's handle while the
    // instance is being disposed or destroyed.
    if (instance.m_Disposed)
        return;
    m_Disposal.PushBack(instance.m_Node);
    instance.m_Disposed = true;
}

bool SoundManager::StartVoice(SoundHandle::Instance& instance, SoundChannelInstance& voice)
{
    FMOD::Channel* channel = nullptr;
    const FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, instance.m_Sound, true, &channel);
    if (result != FMOD_OK || channel == nullptr)
    {
        ReportVoiceStartFailure(result, instance.m_Clip);
        // The voice stays linked in the pending list, so the next update tries it again.
        return false;
    }
    // The channel is bound first, since volume and pause state are meant for it. The pause state
    // comes last because the channel was opened paused and should not sound before the rest is
    // set.
    voice.SetFMODChannel(channel);
    voice.UpdateVolume();
    voice.UpdatePauseState();
    voice.m_PendingNode.Unlink();
    return true;
}

// Voices that waited for the sound: the others start, or stay waiting when
// the kit refuses. A stopped one will never start, and nothing but its
// sound's destruction would delete it; as it holds a handle to that sound,
// it is deleted here, or the sound could never go.
void SoundManager::StartPendingVoices(SoundHandle::Instance& instance)
{
    // The callback may delete or unlink the voice it is given, so the walk has to survive the loss
    // of the current node.
    instance.m_PendingChannels.ForEach(
        [&](SoundChannelInstance& voice)
        {
            if (voice.m_StoppedWhilePending)
                KOVEX_DELETE(&voice, MemLabel::Audio);
            else
                StartVoice(instance, voice);
        });
}

void SoundManager::UpdateChannels()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::UpdateChannels()");
    m_Voices.ForEach([](SoundChannelInstance& voice) { voice.Update(); });
}

// The order matters: loading sounds come first, then loaded ones, then disposal, so a sound that
// fails to open in this pass is also deleted in this pass.
void SoundManager::Update()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::Update()");
    UpdateChannels();
    uint32_t visited = 0;
    m_Loading.ForEach(
        [&](SoundHandle::Instance& instance)
        {
            ++visited;
            instance.UpdateLoadState();
            if (instance.m_LoadState == SoundHandle::kLoadStateLoaded)
            {
                const bool hadPending = !instance.m_PendingChannels.empty();
                // Starts false when nobody waits, so a sound loaded ahead of use is kept. With two
                // waiting voices, both must have been stopped for the sound to be dropped; if one
                // still wants to play, it moves to the loaded list.
                bool allStopped = hadPending;
                instance.m_PendingChannels.ForEach([&](SoundChannelInstance& voice)
                                                   { allStopped = allStopped && voice.m_StoppedWhilePending; });
                if (hadPending && allStopped)
                {
                    // Every voice here was stopped, so this only deletes them. The last one may
                    // already queue the sound, in which case the next call does nothing.
                    StartPendingVoices(instance);
                    DisposeSound(instance);
                    return;
                }
                // Loaded before its voices start: dropping a stopped voice
                // may release the last reference and queue it for disposal.
                m_Loaded.PushBack(instance.m_Node);
                StartPendingVoices(instance);
            }
            else if (instance.m_LoadState == SoundHandle::kLoadStateFailed)
                DisposeSound(instance);
        });
    // Voices a loaded sound could not start yet are tried again.
    m_Loaded.ForEach(
        [&](SoundHandle::Instance& instance)
        {
            if (!instance.m_PendingChannels.empty())
                StartPendingVoices(instance);
        });

    uint32_t disposalVisited = 0;
    uint32_t kept = 0;
    m_Disposal.ForEach(
        [&](SoundHandle::Instance& instance)
        {
            ++disposalVisited;
            // An instance disposed while it was still opening finishes opening
            // here and is destroyed then, so that its sound is not lost.
            instance.UpdateLoadState();
            // With three instances queued and one still opening, two are deleted here, leaving a
            // visited count of 3 and a kept count of 1.
            if (instance.m_LoadState == SoundHandle::kLoadStateLoaded ||
                instance.m_LoadState == SoundHandle::kLoadStateFailed)
                KOVEX_DELETE(&instance, MemLabel::Audio);
            else
                ++kept;
        });
    // Counts the sounds that were loading when the walk reached them, including those that have
    // since left the list.
    m_LoadingVisited = visited;
    m_LoadedCount = static_cast<uint32_t>(m_Loaded.size());
    m_DisposalVisited = disposalVisited;
    m_DisposalKept = kept;
}

void SoundManager::FlushDisposedSounds()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::FlushDisposedSounds()");
    AudioLoopGuard guard(__FILE__, __LINE__);
    // One pass may not be enough, as an instance that is still opening stays queued. The kit's
    // update lets it advance, and the sleep is skipped once the list is empty.
    while (!m_Disposal.empty())
    {
        Update();
        m_System->update();
        if (!m_Disposal.empty())
            Thread::Sleep(0.01);
        guard.Check();
    }
}

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::RegisterModifiedClip(SampleClip &)");
    m_ModifiedClips.PushFront(clip.m_ModifiedClipNode);
}

void SoundManager::UnloadDynamicClip(SampleClip& clip, const SoundHandle& handle)
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::UnloadDynamicClip(SampleClip &)");
    // The handle may be empty or its sound gone; the clip still leaves the list of modified clips
    // below.
    if (SoundHandle::Instance* instance = handle.GetInstance())
        DynamicUnload(*instance);
    clip.m_ModifiedClipNode.Unlink();
}

void SoundManager::DynamicUnload(SoundHandle::Instance& instance)
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::DynamicUnload(SoundHandle::Instance &)");
    // The ring is collected first: disposing takes each instance out of it.
    std::vector<SoundHandle::Instance*> ring;
    AudioLoopGuard guard(__FILE__, __LINE__);
    SoundHandle::Instance* at = &instance;
    // The body runs before the test, so a lone instance, whose next link is itself, is collected
    // once.
    do
    {
        ring.push_back(at);
        at = at->m_CloneNext;
        guard.Check();
    } while (at != &instance);
    for (SoundHandle::Instance* member : ring)
        member->Dispose();
}

void SoundManager::OnExitPlayMode()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundManager::OnExitPlayMode()");
    m_ModifiedClips.ForEach(
        [](SampleClip& clip)
        {
            // Clips that preload their data, or whose data was not loaded at run time, are read
            // back from disk. The rest, loaded on demand while playing, only give their data up.
            if (clip.GetPreloadAudioData() || !clip.WasAudioDataLoadedAtRunTime())
            {
                // Taken off the list before the reload, so the clip is no longer registered as
                // modified when it is read back.
                clip.m_ModifiedClipNode.Unlink();
                GetPersistentManager().ReloadFromDisk(clip);
            }
            else
                clip.UnloadAudioData();
        });
}

void SoundManager::OnExitPlayModeStatic()
{
    // The callback carries no object, so the manager is looked up at call time; without one
    // nothing happens.
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}
