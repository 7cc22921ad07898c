// The owner of every kit sound the engine plays: opens sounds blocking or
// in the background, follows their load state, creates voices on them,
// starts the voices that waited for a sound to load, and destroys sounds
// nobody references any more. One exists per running audio kit.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/SoundChannel.h"
#include "Runtime/Audio/SoundHandle.h"

class SampleClip;

class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();

    SoundHandle GetHandle(const SoundResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags,
                          SampleClip* clip, bool forceNew);
    FMOD_RESULT CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, SoundHandle& handle,
                                    uint32_t flags, SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const SoundResource& resource, uint32_t flags,
                                   int subSoundIndex, SoundHandle::LoadState state);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);

    void DisposeSound(SoundHandle::Instance& instance);
    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void RegisterModifiedClip(SampleClip& clip);
    void UnloadDynamicClip(SampleClip& clip, const SoundHandle& handle);
    void DynamicUnload(SoundHandle::Instance& instance);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    // Starts a voice on a ready sound; false when the kit refused (logged).
    bool StartVoice(SoundHandle::Instance& instance, SoundChannelInstance& voice);

    FMOD::System* GetSystem() const { return m_System; }

    AudioList<SoundChannelInstance> m_Voices;
    AudioList<SoundHandle::Instance> m_Loading;
    AudioList<SoundHandle::Instance> m_Loaded;
    AudioList<SoundHandle::Instance> m_Disposal;
    uint32_t m_LoadingVisited = 0;
    uint32_t m_LoadedCount = 0;
    uint32_t m_DisposalVisited = 0;
    uint32_t m_DisposalKept = 0;
    AudioList<SampleClip> m_ModifiedClips;

private:
    void StartPendingVoices(SoundHandle::Instance& instance);
    FMOD::System* m_System;
};

// The running audio manager's sound manager, or null.
SoundManager* GetSoundManager();

// Opens a kit sound for an instance. Runs on loading threads as well; the
// instance is handed to the main thread through IntegrateFMODSound.
FMOD_RESULT CreateFMODSoundInstance(SoundHandle::Instance** out, const char* name, FMOD_MODE mode, SampleClip* clip,
                                    uint32_t length, uint32_t fileOffset, FMOD_CREATESOUNDEXINFO* info);

// Logs why a voice could not start (result 10, 54, anything else).
void ReportVoiceStartFailure(FMOD_RESULT result, SampleClip* clip);

// Ends the process after 15 seconds in a loop that waits on the kit.
class AudioLoopGuard
{
public:
    AudioLoopGuard(const char* file, int line);
    void Check() const;

private:
    const char* m_File;
    int m_Line;
    double m_Start;
};
