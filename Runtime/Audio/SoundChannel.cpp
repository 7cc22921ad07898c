/*
 * Lets a voice be configured before the audio kit has given it a channel. Setters store their
 * value and either mark it pending or send it at once; SetFMODChannel binds the channel, replays
 * what is pending and then sends volume, pitch and pause state. SoundChannel handles reach the
 * voice through a counted record that reads null once the voice is gone. When the kit reports the
 * channel's end, the callback deletes the voice, whose destructor tells the owner and leaves the
 * lists.
 */
#include "Runtime/Audio/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

// A handle counts references to the record, not to the voice. A null record makes an empty handle,
// for which Get returns null.
SoundChannel::SoundChannel(Record* record) : m_Record(record)
{
    if (m_Record != nullptr)
        m_Record->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : SoundChannel(other.m_Record) {}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Covers self-assignment and two handles to the same voice, where the count need not change.
    if (other.m_Record == m_Record)
        return *this;
    // The new record is retained before the old one is let go, so no count can drop to zero while
    // it is still needed.
    if (other.m_Record != nullptr)
        other.m_Record->AddRef();
    if (m_Record != nullptr)
        m_Record->Release(MemLabel::Audio);
    m_Record = other.m_Record;
    return *this;
}

// Dropping the last handle neither stops nor deletes the voice, which holds its own reference to
// the record until its destructor runs.
SoundChannel::~SoundChannel()
{
    if (m_Record != nullptr)
        m_Record->Release(MemLabel::Audio);
}

// The result is only a weak handle to the new voice. The voice is deleted by the kit's end
// callback, so a caller may discard the handle and let the sound play out.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    SoundChannelInstance* voice = KOVEX_NEW_ALIGNED(SoundChannelInstance, MemLabel::Audio, 16)(handle, paused);
    return SoundChannel(voice->GetRecord());
}

SoundChannelInstance* SoundChannel::Get() const
{
    return m_Record != nullptr ? m_Record->GetTarget() : nullptr;
}

// Can return null once the voice has ended or when called off the main thread, so test Get before
// going through the arrow.
SoundChannelInstance* SoundChannel::operator->() const
{
    AUDIO_MAIN_THREAD_ONLY("SoundChannelInstance* SoundChannel::operator->() const", nullptr);
    return Get();
}

SoundChannelInstance::SoundChannelInstance(const SoundHandle& handle, bool paused)
    : m_Handle(handle), m_InstanceNode(this), m_PendingNode(this), m_ManagerNode(this), m_Paused(paused)
{
    // Zeroing clears the pending bits as well as the values, so a new voice has nothing to replay.
    std::memset(&m_Buffer, 0, sizeof(m_Buffer));
    // The tag lets code that finds this block on a channel check that the owner really is a voice
    // before casting it.
    m_UserData.tag = SoundChannelInstanceUserDataTag();
    m_UserData.owner = this;
    m_UserData.typeText = kSoundChannelInstanceUserDataText;
    m_Record = KOVEX_NEW_ALIGNED(SoundChannel::Record, MemLabel::Audio, 16)(this);
    if (SoundManager* manager = GetSoundManager())
        manager->m_Voices.PushBack(m_ManagerNode);
}

// The owner is told first, while the record still leads to the voice and the lists still contain
// it. The target is cleared before the voice's own reference is released, because other handles
// may keep the record alive.
SoundChannelInstance::~SoundChannelInstance()
{
    TellOwner();
    m_InstanceNode.Unlink();
    m_PendingNode.Unlink();
    m_ManagerNode.Unlink();
    m_Record->ClearTarget();
    m_Record->Release(MemLabel::Audio);
    m_Record = nullptr;
    m_Handle.Release();
}

void SoundChannelInstance::TellOwner()
{
    if (m_Source == nullptr)
        return;
    SoundChannelOwner* owner = m_Source;
    // Cleared before the call so the owner hears of the end only once, even if Stop told it
    // earlier and the destructor comes here again.
    m_Source = nullptr;
    owner->OnVoiceEnded(*this);
}

// Sets the bit in its word and also the summary bit, which lives in pendingB even when the value
// belongs to pendingA. Apply tests that one bit to see if there is any work.
void SoundChannelInstance::MarkPending(uint16_t* word, uint16_t bit)
{
    *word |= bit;
    m_Buffer.pendingB |= kPendingAny;
}

// Setters store the value; without a channel they mark it pending, with
// one they send it at once.
#define VOICE_SEND(bitWord, bit, call)                                                                                 \
    if (m_FMODChannel == nullptr)                                                                                      \
    {                                                                                                                  \
        MarkPending(&m_Buffer.bitWord, bit);                                                                           \
        return FMOD_OK;                                                                                                \
    }                                                                                                                  \
    m_Buffer.bitWord &= static_cast<uint16_t>(~(bit));                                                                 \
    {                                                                                                                  \
        const FMOD_RESULT result = (call);                                                                             \
        FMOD_CHECKED_TEXT(result, #call);                                                                              \
        return result;                                                                                                 \
    }

FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    AUDIO_MAIN_THREAD_ONLY(
        "FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)",
        FMOD_ERR_INVALID_HANDLE);
    // Only what is passed gets stored and flagged; a null pointer leaves the earlier buffered
    // vector in place.
    uint16_t bits = 0;
    if (position != nullptr)
    {
        std::memcpy(m_Buffer.position, position, sizeof(m_Buffer.position));
        bits |= kPendingPosition;
    }
    if (velocity != nullptr)
    {
        std::memcpy(m_Buffer.velocity, velocity, sizeof(m_Buffer.velocity));
        bits |= kPendingVelocity;
    }
    VOICE_SEND(pendingA, bits, m_FMODChannel->set3DAttributes(position, velocity))
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.dopplerLevel = level;
    VOICE_SEND(pendingA, kPendingDoppler, m_FMODChannel->set3DDopplerLevel(level))
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minimum, float maximum)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)",
                           FMOD_ERR_INVALID_HANDLE);
    m_Buffer.minDistance = minimum;
    m_Buffer.maxDistance = maximum;
    // The direct send gets an ordered pair without negative values: -1 and 3 go out as 0 and 3,
    // and 5 and 2 as 5 and 5. The buffer keeps what the caller gave.
    const float sentMinimum = minimum > 0.0f ? minimum : 0.0f;
    const float sentMaximum = std::max(maximum, sentMinimum);
    VOICE_SEND(pendingA, kPendingMinDistance | kPendingMaxDistance,
               m_FMODChannel->set3DMinMaxDistance(sentMinimum, sentMaximum))
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.panLevel = level;
    VOICE_SEND(pendingA, kPendingPanLevel, m_FMODChannel->set3DPanLevel(std::clamp(level, 0.0f, 1.0f)))
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float angle)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::set3DSpread(float)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.spread = angle;
    VOICE_SEND(pendingA, kPendingSpread, m_FMODChannel->set3DSpread(std::clamp(angle, 0.0f, 360.0f)))
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)",
                           FMOD_ERR_INVALID_HANDLE);
    m_Buffer.channelGroup = group;
    VOICE_SEND(pendingA, kPendingChannelGroup, m_FMODChannel->setChannelGroup(group))
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE type, uint32_t hi, uint32_t lo)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)",
                           FMOD_ERR_INVALID_HANDLE);
    // The type is used as an array index and a shift count below, so it must be checked first.
    if (type < 0 || type > 3)
        return FMOD_ERR_INVALID_PARAM;
    m_Buffer.delayHi[type] = hi;
    m_Buffer.delayLo[type] = lo;
    // One bit stands for the high word and one, four places up, for the low word: type 2 sets bits
    // 2 and 6, which is 68.
    const uint16_t bits = static_cast<uint16_t>((1u << type) | (1u << (type + 4)));
    VOICE_SEND(pendingB, bits, m_FMODChannel->setDelay(type, hi, lo))
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setMute(bool)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.mute = mute;
    VOICE_SEND(pendingB, kPendingMute, m_FMODChannel->setMute(mute))
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setPan(float)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.pan = pan;
    VOICE_SEND(pendingB, kPendingPan, m_FMODChannel->setPan(pan))
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::setPriority(int)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.priority = priority;
    VOICE_SEND(pendingB, kPendingPriority, m_FMODChannel->setPriority(priority))
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    AUDIO_MAIN_THREAD_ONLY(
        "FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)",
        FMOD_ERR_INVALID_HANDLE);
    // A null pointer keeps the buffered properties as they were.
    if (properties != nullptr)
        m_Buffer.reverb = *properties;
    VOICE_SEND(pendingB, kPendingReverb, m_FMODChannel->setReverbProperties(properties))
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::SetLoop(bool)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.loop = loop;
    VOICE_SEND(pendingB, kPendingLoop, m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF))
}
#undef VOICE_SEND

// Seeks to a sample position, or remembers it until the channel can take it. It does not use the
// shared setter path because a channel that is not ready needs a retry.
FMOD_RESULT SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::SetPositionPCM(UInt32)", FMOD_ERR_INVALID_HANDLE);
    m_Buffer.positionPCM = position;
    if (m_FMODChannel == nullptr)
    {
        MarkPending(&m_Buffer.pendingB, kPendingPositionPCM);
        return FMOD_OK;
    }
    m_Buffer.pendingB &= static_cast<uint16_t>(~kPendingPositionPCM);
    const FMOD_RESULT result = m_FMODChannel->setPosition(position, FMOD_TIMEUNIT_PCM);
    // Not ready is no error here: the position is marked pending again and Update retries it.
    // Other failures are only reported, and the caller gets FMOD_OK either way.
    if (result == FMOD_ERR_NOTREADY)
        MarkPending(&m_Buffer.pendingB, kPendingPositionPCM);
    else
        FMOD_CHECKED_TEXT(result, "result");
    return FMOD_OK;
}

// Answers from the buffer and never asks the kit, so it works without a channel. Either output
// pointer may be null.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, uint32_t* hi, uint32_t* lo) const
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)",
                           FMOD_ERR_INVALID_HANDLE);
    if (type < 0 || type > 3)
        return FMOD_ERR_INVALID_PARAM;
    if (hi != nullptr)
        *hi = m_Buffer.delayHi[type];
    if (lo != nullptr)
        *lo = m_Buffer.delayLo[type];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)", FMOD_ERR_INVALID_HANDLE);
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A voice without a channel is valid but silent, hence FMOD_OK with false; callers can tell it
    // from an invalid handle by the result.
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD_OK;
    }
    const FMOD_RESULT result = m_FMODChannel->isPlaying(playing);
    FMOD_CHECKED_TEXT(result, "m_FMODChannel->isPlaying(isPlaying)");
    return result;
}

// Starts from the buffered properties and lets a live channel overwrite them. A caller can thus
// read, change one field and write back even before the channel exists.
FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    AUDIO_MAIN_THREAD_ONLY("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)",
                           FMOD_ERR_INVALID_HANDLE);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Buffer.reverb;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->getReverbProperties(properties);
    FMOD_CHECKED_TEXT(result, "m_FMODChannel->getReverbProperties(prop)");
    return result;
}

// Sends the pending values to a channel and clears their bits, so a later call does not send them
// again. Values never set are left at the channel's own defaults.
void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    if ((pendingB & kPendingAny) == 0)
        return;
    // The summary bit can go now, as the individual bits below decide what is sent; the next
    // MarkPending sets it again.
    pendingB &= static_cast<uint16_t>(~kPendingAny);
    if (pendingB & kPendingMute)
    {
        FMOD_CHECKED(channel->setMute(mute));
        pendingB &= static_cast<uint16_t>(~kPendingMute);
    }
    if (pendingB & kPendingLoop)
    {
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        pendingB &= static_cast<uint16_t>(~kPendingLoop);
    }
    if (pendingB & kPendingPositionPCM)
    {
        FMOD_CHECKED(channel->setPosition(positionPCM, FMOD_TIMEUNIT_PCM));
        pendingB &= static_cast<uint16_t>(~kPendingPositionPCM);
    }
    if (pendingA & kPendingChannelGroup)
    {
        FMOD_CHECKED(channel->setChannelGroup(channelGroup));
        pendingA &= static_cast<uint16_t>(~kPendingChannelGroup);
    }
    if (pendingB & kPendingPriority)
    {
        FMOD_CHECKED(channel->setPriority(priority));
        pendingB &= static_cast<uint16_t>(~kPendingPriority);
    }
    if (pendingB & kPendingReverb)
    {
        FMOD_CHECKED(channel->setReverbProperties(&reverb));
        pendingB &= static_cast<uint16_t>(~kPendingReverb);
    }
    for (int type : {FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END, FMOD_DELAYTYPE_DSPCLOCK_PAUSE})
    {
        const uint16_t bits = static_cast<uint16_t>((1u << type) | (1u << (type + 4)));
        // Either half being pending sends both, since the kit takes the 64-bit clock value as two
        // words in one call.
        if ((pendingB & bits) == 0)
            continue;
        FMOD_CHECKED(channel->setDelay(static_cast<FMOD_DELAYTYPE>(type), delayHi[type], delayLo[type]));
        pendingB &= static_cast<uint16_t>(~bits);
    }
    if (pendingB & kPendingPan)
    {
        FMOD_CHECKED(channel->setPan(pan));
        pendingB &= static_cast<uint16_t>(~kPendingPan);
    }
    // The kit takes both vectors in one call, so the buffered velocity goes along with the
    // position. If none was ever set it is zero from the constructor.
    if (pendingA & kPendingPosition)
    {
        FMOD_VECTOR p{position[0], position[1], position[2]};
        FMOD_VECTOR v{velocity[0], velocity[1], velocity[2]};
        FMOD_CHECKED(channel->set3DAttributes(&p, &v));
        pendingA &= static_cast<uint16_t>(~(kPendingPosition | kPendingVelocity));
    }
    if (pendingA & kPendingDoppler)
    {
        FMOD_CHECKED(channel->set3DDopplerLevel(dopplerLevel));
        pendingA &= static_cast<uint16_t>(~kPendingDoppler);
    }
    // The two distances also share one kit call, so either bit sends the pair.
    if (pendingA & (kPendingMinDistance | kPendingMaxDistance))
    {
        FMOD_CHECKED(channel->set3DMinMaxDistance(minDistance, maxDistance));
        pendingA &= static_cast<uint16_t>(~(kPendingMinDistance | kPendingMaxDistance));
    }
    if (pendingA & kPendingPanLevel)
    {
        FMOD_CHECKED(channel->set3DPanLevel(panLevel));
        pendingA &= static_cast<uint16_t>(~kPendingPanLevel);
    }
    if (pendingA & kPendingSpread)
    {
        FMOD_CHECKED(channel->set3DSpread(spread));
        pendingA &= static_cast<uint16_t>(~kPendingSpread);
    }
}

void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = channel;
    // Null only detaches the voice; setters then go back to buffering.
    if (channel == nullptr)
        return;
    // The user data is how the callback finds the voice. Without it the end of the channel would
    // be ignored and the voice never deleted there.
    FMOD_CHECKED(channel->setUserData(&m_UserData));
    FMOD_CHECKED(channel->setCallback(&SoundChannelInstance::FMODChannelCallback));
    // Must be read before the buffered parameters are applied, because UpdatePitch multiplies this
    // rate by the pitch.
    FMOD_CHECKED(channel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // Pause state goes last, so a voice that is to run is released only after its parameters,
    // volume and pitch are in place.
    UpdatePauseState();
}

void SoundChannelInstance::UpdateVolume()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::UpdateVolume()");
    if (m_FMODChannel == nullptr)
        return;
    // A one-shot has its own scale on top of the source's volume: 0.5 with a scale of 0.4 plays at
    // 0.2.
    const float volume = m_IsOneShot ? m_SourceVolume * m_OneShotVolumeScale : m_SourceVolume;
    FMOD_CHECKED(m_FMODChannel->setVolume(volume));
}

void SoundChannelInstance::UpdatePitch()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::UpdatePitch()");
    // Pitch is a factor on the channel's original rate: 1.5 at 44100 gives 66150. A negative pitch
    // gives a negative frequency, which the kit plays backwards.
    if (m_FMODChannel != nullptr)
        FMOD_CHECKED(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::UpdatePauseState()");
    if (m_FMODChannel != nullptr)
        FMOD_CHECKED(m_FMODChannel->setPaused(m_Paused));
}

// Ends the voice in either of its states. A pending one has no channel whose end could be
// reported, so the owner is told here and a flag records the stop.
void SoundChannelInstance::Stop()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::Stop()");
    if (m_PendingNode.IsLinked())
    {
        TellOwner();
        m_StoppedWhilePending = true;
    }
    // Stopping can bring on the end callback, which deletes this object, so nothing of the voice
    // may be touched after this call.
    if (m_FMODChannel != nullptr)
        FMOD_CHECKED(m_FMODChannel->stop());
}

void SoundChannelInstance::Update()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundChannelInstance::Update()");
    // Only a seek that the channel was not ready for is retried here.
    if (m_FMODChannel == nullptr || (m_Buffer.pendingB & kPendingPositionPCM) == 0)
        return;
    // On failure the bit stays set, so the next Update tries again.
    if (m_FMODChannel->setPosition(m_Buffer.positionPCM, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.pendingB &= static_cast<uint16_t>(~kPendingPositionPCM);
}

FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*,
                                                      void*)
{
    void* data = nullptr;
    if (!FMOD_CHECKED(channel->getUserData(&data)) || data == nullptr)
        return FMOD_OK;
    SoundUserDataGeneric* userData = static_cast<SoundUserDataGeneric*>(data);
    // Only the end of a channel that carries a voice's tag matters; other events and foreign user
    // data are left alone.
    if (userData->tag != SoundChannelInstanceUserDataTag() || type != FMOD_CHANNEL_CALLBACKTYPE_END ||
        userData->owner == nullptr)
        return FMOD_OK;
    // The block lies inside the voice about to be deleted, so the channel must stop pointing to it
    // first.
    FMOD_CHECKED(channel->setUserData(nullptr));
    SoundChannelInstance* voice = static_cast<SoundChannelInstance*>(userData->owner);
    // Cleared before the delete because the destructor notifies the owner, and anything set on the
    // voice from there must not reach the ended channel.
    voice->m_FMODChannel = nullptr;
    KOVEX_DELETE(voice, MemLabel::Audio);
    return FMOD_OK;
}
