/*
 * Forwards audio and video-texture requests to the audio manager, clips, custom filters and the
 * texture library. Calls that need the audio manager look it up each time and do nothing while
 * there is none. The only state defined here is one global module pointer, which CreateAudioModule
 * fills and publishes through SetIAudio and CleanupAudioModule withdraws and deletes.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Textures/BaseVideoTexture.h"

void AudioModule::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause);
}

void AudioModule::SetPausedByPlayer(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPausedByPlayer(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The sound manager is reached through the audio manager, so without the latter neither is
    // updated.
    if (manager == nullptr)
        return;
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

// The video textures' list belongs to the texture library.
void AudioModule::StopVideoTextures()
{
    BaseVideoTexture::StopAll();
}

void AudioModule::UpdateVideoTextures()
{
    BaseVideoTexture::UpdateAll();
}

void AudioModule::PauseVideoTextures()
{
    BaseVideoTexture::PauseAll();
}

void AudioModule::VideoTextureSweepA()
{
    BaseVideoTexture::BroadcastAllA();
}

void AudioModule::VideoTextureSweepB()
{
    BaseVideoTexture::BroadcastAllB();
}

AudioClip* AudioModule::CreateAudioClipFromWebStream(WWW* download, bool stream, bool secondFlag, int audioType)
{
    AudioClip* clip =
        dynamic_cast<AudioClip*>(Object::Produce(kClassAudioClip, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->GetStreamRecord();
    clip->Reset();
    // The caller gets either an initialised clip or null; a clip whose stream fails to start is
    // destroyed here, so there is nothing left to clean up.
    if (clip->InitStream(download, nullptr, stream, secondFlag, audioType))
        return clip;
    DestroySingleObject(clip);
    return nullptr;
}

bool AudioModule::IsFormatSupported(const char* nameOrURL)
{
    return AudioClip::IsStreamingSupported(nameOrURL);
}

FMOD::DSP* AudioModule::GetOrCreateDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(MonoBehaviour* behaviour)
{
    // Pair with DestroyAudioCustomFilter, which frees under the same memory label.
    return KOVEX_NEW(AudioCustomFilter, MemLabel::Audio)(behaviour);
}

void AudioModule::DestroyAudioCustomFilter(AudioCustomFilter* filter)
{
    KOVEX_DELETE(filter, MemLabel::Audio);
}

FMOD::DSP* AudioModule::GetDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

int AudioModule::SetDSPBypass(FMOD::DSP* dsp, bool bypass)
{
    // A null DSP yields an FMOD error code, so callers can test both paths against FMOD_OK.
    return dsp != nullptr ? dsp->setBypass(bypass) : FMOD_ERR_INVALID_PARAM;
}

void AudioModule::AwakeAudioManager(int mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(mode);
}

namespace
{
AudioModule* g_AudioModule = nullptr;
}

void CreateAudioModule()
{
    // A repeated call keeps the existing module but still publishes it again, replacing whatever
    // the slot held.
    if (g_AudioModule == nullptr)
        g_AudioModule = KOVEX_NEW(AudioModule, MemLabel::Audio)();
    SetIAudio(g_AudioModule);
}

void CleanupAudioModule()
{
    // The slot may hold another implementation by now (tests put their own).
    if (GetIAudio() == g_AudioModule)
        SetIAudio(nullptr);
    // The slot is cleared before this, so it does not keep pointing at a deleted module.
    KOVEX_DELETE(g_AudioModule, MemLabel::Audio);
    // CreateAudioModule allocates only when this is null, so the reset lets the module be created
    // again after cleanup.
    g_AudioModule = nullptr;
}
