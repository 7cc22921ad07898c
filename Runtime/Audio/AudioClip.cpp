/*
 * Turns a clip's stored description into a kit sound and gives out voices that play it.
 * AwakeAfterLoadThreaded can create the sound instance ahead of time, and AwakeAfterLoad then
 * hands it to the sound manager; otherwise CreateSound gets a handle from the stream record or,
 * through LoadSound, from the stored resource. GetMode and GetHandleFlags derive the creation
 * settings for the stored resource from the serialized fields. A clip that does not preload stays
 * without stored sound until LoadAudioData sets m_DataRequested, and UnloadAudioData reverses
 * that.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Audio/AudioClipStream.h"
#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/Persistent/StoredResourcePath.h"

namespace
{
// The awake mode bit of objects whose data was read on the loading thread.
constexpr int kAwakeLoadedThreaded = 2;

bool IsHardwareDecoded(int format)
{
    // These formats get FMOD_HARDWARE in GetMode, and the others FMOD_SOFTWARE.
    return format == 4 || format == 5 || format == 8;
}
} // namespace

AudioClip::AudioClip(MemLabel label) : SampleClip(label) {}

AudioClip::~AudioClip()
{
    // Still set here only when AwakeAfterLoad never took over the instance, since that call clears
    // the pointer.
    if (m_PreloadedSound != nullptr)
        KOVEX_DELETE(m_PreloadedSound, MemLabel::Audio);
}

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    SampleClip::Transfer(transfer);
    // The fields below hold no object references, so a pass that remaps references is done after
    // the base class.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    else
    {
        // The order of these calls is the layout of the stored data. Each Align follows one or
        // more bools, so that the next field starts on an aligned position.
        TRANSFER(m_LoadType);
        TRANSFER(m_Channels);
        TRANSFER(m_Frequency);
        TRANSFER(m_BitsPerSample);
        TRANSFER(m_Length);
        TRANSFER(m_IsTrackerFormat);
        transfer.Align();
        TRANSFER(m_SubsoundIndex);
        TRANSFER(m_PreloadAudioData);
        TRANSFER(m_LoadInBackground);
        TRANSFER(m_Legacy3D);
        transfer.Align();
        TRANSFER(m_Resource);
        TRANSFER(m_CompressionFormat);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

SoundResource AudioClip::GetSoundResource() const
{
    SoundResource resource;
    // The stored source is confined to the folder of the file that names it;
    // one that leaves it is refused and the clip gets no sound.
    if (!m_Resource.m_Source.empty())
        resource.m_Source = ResolveObjectResourcePath(GetInstanceID(), m_Resource.m_Source.c_str()).c_str();
    // Offset and size are copied even when the source was refused, so callers have to test
    // m_Source before using the result.
    resource.m_Offset = m_Resource.m_Offset;
    resource.m_Size = m_Resource.m_Size;
    return resource;
}

SoundHandle::LoadState AudioClip::GetLoadState() const
{
    if (!IsAudioRunning())
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}

FMOD_MODE AudioClip::GetMode() const
{
    FMOD_MODE mode =
        FMOD_3D | FMOD_LOOP_NORMAL | (IsHardwareDecoded(m_CompressionFormat) ? FMOD_HARDWARE : FMOD_SOFTWARE);
    if (m_IsTrackerFormat)
    {
        // A tracker clip never gets FMOD_NONBLOCKING, even when background loading is asked for.
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will "
                              "therefore block the system. Consider changing the load type of the AudioClip such "
                              "that it is loaded when the scene is initialized.",
                              this);
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;

    // The rules below adjust a local copy, and m_LoadType keeps the stored choice. A stereo clip
    // of 0.3 seconds set to stream is kept compressed in memory instead, while one of exactly 0.5
    // seconds still streams. A six-channel clip set to compressed in memory streams unless its
    // format is 0.
    int loadType = m_LoadType;
    if (m_Channels <= 2)
    {
        if (loadType == kStreaming && m_Length < 0.5f)
            loadType = kCompressedInMemory;
    }
    else if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
        loadType = kStreaming;

    if (loadType == kStreaming)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == kCompressedInMemory)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadType == kDecompressOnLoad)
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

uint32_t AudioClip::GetHandleFlags() const
{
    // Asks the finished mode rather than m_LoadType, so the 0.3 second clip that GetMode moved out
    // of streaming gets no flag.
    const bool streams = (GetMode() & FMOD_CREATESTREAM) != 0;
    return streams || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory) ? SoundHandle::kFlagInstancePerVoice
                                                                               : 0u;
}

void AudioClip::LoadSound()
{
    // Each early return leaves m_Sound as it was, so a caller that wants a fresh start releases it
    // first, as ReloadSound does.
    if (!IsAudioRunning() || !(m_PreloadAudioData || m_DataRequested) || m_Resource.m_Source.empty())
        return;
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return;
    const SoundResource resource = GetSoundResource();
    if (resource.m_Source.empty())
        return;
    m_Sound = sounds->GetHandle(resource, m_SubsoundIndex, GetMode(), GetHandleFlags(), this, false);
}

bool AudioClip::LoadAudioData()
{
    if (!IsAudioRunning())
        return true;
    // False means there was nothing to request: the data is preloaded or was asked for before.
    if (m_DataRequested || m_PreloadAudioData)
        return false;
    // Must be set before LoadSound, which refuses a clip that neither preloads nor has this flag.
    m_DataRequested = true;
    LoadSound();
    if (SoundManager* sounds = GetSoundManager())
        sounds->RegisterModifiedClip(*this);
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (!IsAudioRunning())
        return true;
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().", this);
        return false;
    }
    if (!m_DataRequested)
        return false;
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    // This is just a warning, and the unload goes on while the sound is still loading.
    if (state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message "
                            "a lot, some scripts may be doing too many dynamic load/unload operations which will "
                            "negatively affect performance.",
                            this);
    m_DataRequested = false;
    // The manager gets the handle while the clip still holds it, so this has to come before the
    // release.
    if (SoundManager* sounds = GetSoundManager())
        sounds->UnloadDynamicClip(*this, m_Sound);
    m_Sound.Release();
    return true;
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTick)
{
    if (!IsAudioRunning())
        return SoundChannel();
    // A clip without a sound gets one on its first voice.
    if (m_Sound.IsNull())
        m_Sound = CreateSound();
    SoundChannel voice = m_Sound.CreateChannel(paused);
    // FMOD takes the 64-bit start tick as two 32-bit halves, high one first: 0x100000002 is passed
    // as 1 and 2. A tick of 0 sets no delay.
    if (!voice.IsNull() && startTick != 0)
        FMOD_CHECKED_TEXT(voice->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(startTick >> 32),
                                          static_cast<uint32_t>(startTick & 0xFFFFFFFFu)),
                          "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Kovex_HiWord(startTime), "
                          "Kovex_LoWord(startTime))");
    return voice;
}

SoundHandle AudioClip::CreateSound()
{
    if (!IsAudioRunning())
        return SoundHandle();
    if (m_StreamRecord != nullptr)
    {
        SoundHandle made = CreateStreamedSound(*m_StreamRecord);
        // An empty handle is final for a clip with a stream source or generated data, for example
        // while its download is unfinished. Just a record with neither falls back to the stored
        // resource.
        if (!made.IsNull() || m_StreamRecord->streamSourceSet || m_StreamRecord->generated)
            return made;
    }
    LoadSound();
    return m_Sound;
}

bool AudioClip::ReloadSound()
{
    // Released first so that a failed load leaves the clip without a sound instead of with the old
    // one.
    m_Sound.Release();
    m_Sound = CreateSound();
    return !m_Sound.IsNull();
}

void AudioClip::AwakeAfterLoadThreaded()
{
    if (!m_PreloadAudioData || m_Resource.m_Source.empty() || !IsAudioRunning())
        return;
    const SoundResource resource = GetSoundResource();
    if (resource.m_Source.empty())
        return;
    // Only the bare instance is made here; wrapping it in a handle is left to AwakeAfterLoad. On
    // failure m_PreloadedSound stays null and AwakeAfterLoad skips it.
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSoundInstance(&instance, resource.m_Source.c_str(), GetMode(), this,
                                static_cast<uint32_t>(m_Resource.m_Size), static_cast<uint32_t>(m_Resource.m_Offset),
                                nullptr) == FMOD_OK)
        m_PreloadedSound = instance;
}

void AudioClip::AwakeAfterLoad(int mode)
{
    SampleClip::AwakeAfterLoad(mode);
    if ((mode & kAwakeLoadedThreaded) != 0)
    {
        if (m_PreloadedSound != nullptr)
        {
            if (SoundManager* sounds = GetSoundManager())
                m_Sound = sounds->IntegrateFMODSound(m_PreloadedSound, GetSoundResource(), GetHandleFlags(),
                                                     m_SubsoundIndex, SoundHandle::kLoadStateLoading);
            else
                KOVEX_DELETE(m_PreloadedSound, MemLabel::Audio);
            // The instance now belongs to the sound manager or is deleted, so the pointer is
            // cleared to keep the destructor from freeing it again.
            m_PreloadedSound = nullptr;
        }
        return;
    }
    ReloadSound();
}

void AudioClip::CleanupBeforeDestroy()
{
    m_Sound.Release();
    // A streamed sound keeps its own reference to the download, so voices still playing do not
    // lose their data when the clip gives up its own.
    ReleaseDownload();
    m_ModifiedClipNode.Unlink();
    SampleClip::CleanupBeforeDestroy();
}

AudioClip* AudioClipFromSound(FMOD::Sound* sound)
{
    if (sound == nullptr)
        return nullptr;
    void* userData = nullptr;
    if (sound->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
    // The user data is an untyped pointer, so the tag has to match before the owner is taken for a
    // sound instance.
    if (record->tag != SoundHandleInstanceUserDataTag() || record->owner == nullptr)
        return nullptr;
    return dynamic_cast<AudioClip*>(static_cast<SoundHandle::Instance*>(record->owner)->GetClip());
}
