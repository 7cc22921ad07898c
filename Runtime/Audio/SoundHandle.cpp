/*
 * Counts references to kit sounds, follows each sound while it opens, and turns play requests into
 * voices. A handle points at a shared record and the record at the instance; the instance holds
 * one reference of its own, so a count of 1 means that no handle is left. Dropping a handle may
 * queue the instance with the sound manager, which deletes it later from its update. A voice asked
 * for before the sound is loaded waits on the instance's pending list until the manager starts it.
 */
#include "Runtime/Audio/SoundHandle.h"

#include "Runtime/Audio/AudioKitCheck.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/SoundChannel.h"
#include "Runtime/Audio/SoundManager.h"
#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

SoundHandle::SoundHandle(Instance* instance)
{
    // An instance that has already given up its record yields an empty handle, just as null does.
    if (instance != nullptr && instance->GetRecord() != nullptr)
    {
        m_Record = instance->GetRecord();
        m_Record->AddRef();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Record(other.m_Record)
{
    if (m_Record != nullptr)
        m_Record->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    // Covers self-assignment and two empty handles as well; the count stays as it is.
    if (other.m_Record == m_Record)
        return *this;
    if (other.m_Record != nullptr)
        other.m_Record->AddRef();
    Record* old = m_Record;
    m_Record = other.m_Record;
    if (old != nullptr)
    {
        // The target is read before Release, since the record may not be touched once this
        // handle's reference is gone.
        Instance* target = old->GetTarget();
        old->Release(MemLabel::Audio);
        if (target != nullptr)
            target->ReleaseIfNotReferenced();
    }
    return *this;
}

SoundHandle::~SoundHandle()
{
    Release();
}

void SoundHandle::Release()
{
    Record* old = m_Record;
    if (old == nullptr)
        return;
    // Cleared first, so the destructor's call after an explicit Release finds nothing to drop a
    // second time.
    m_Record = nullptr;
    Instance* target = old->GetTarget();
    old->Release(MemLabel::Audio);
    if (target != nullptr)
        target->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    return m_Record != nullptr ? m_Record->GetTarget() : nullptr;
}

SoundHandleAPI* SoundHandle::operator->() const
{
    return GetInstance();
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->GetLoadState() : kLoadStateNone;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    AUDIO_MAIN_THREAD_ONLY("SoundChannel SoundHandle::CreateChannel(bool)", SoundChannel());
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadState() == kLoadStateFailed)
        return SoundChannel();
    // The handle itself is passed, not a copy: the instance may point it at a clone that plays the
    // voice instead.
    return instance->CreateChannel(*this, paused);
}

// A new instance is a clone ring of one, with both links pointing at itself, so ring code needs no
// null checks.
SoundHandle::Instance::Instance(FMOD_MODE mode, SampleClip* clip, LoadState state)
    : m_Node(this), m_LoadState(state), m_Mode(mode), m_Clip(clip), m_ClonePrev(this), m_CloneNext(this)
{
    m_UserData.tag = SoundHandleInstanceUserDataTag();
    // The kit sound keeps the address of m_UserData, so the instance must stay where it is for as
    // long as the sound exists.
    m_UserData.owner = this;
    m_UserData.typeText = kSoundHandleInstanceUserDataText;
    // The record's first reference belongs to the instance and is given back in ReleaseRecord.
    m_Record = KOVEX_NEW_ALIGNED(Record, MemLabel::Audio, 16)(this);
}

SoundHandle::Instance::~Instance()
{
    // Voices that never started are deleted here; the others are stopped,
    // and a stopped voice whose end has not come back yet is cut loose from
    // its channel first, so that a later end callback finds nothing.
    AudioLoopGuard guard(__FILE__, __LINE__);
    while (!m_Channels.empty())
    {
        guard.Check();
        SoundChannelInstance* voice = m_Channels.Front()->GetOwner();
        if (!voice->m_StoppedWhilePending)
        {
            voice->Stop();
            // Stop may already have removed the voice, so only its address is compared here; the
            // pointer is not followed unless the voice is still at the front.
            if (m_Channels.empty() || m_Channels.Front()->GetOwner() != voice)
                continue;
            if (FMOD::Channel* channel = voice->GetFMODChannel())
                channel->setUserData(nullptr);
        }
        // Deleting the voice drops its handle, which can lead back to ReleaseIfNotReferenced on
        // this instance. For a sound on the disposal list, DisposeSound returns at once because
        // m_Disposed is set.
        KOVEX_DELETE(voice, MemLabel::Audio);
    }
    m_PendingChannels.Clear();
    ReleaseRecord();
    LeaveCloneRing();
    // While m_FSB is set, m_Sound is one of its sub-sounds and goes with it, so just one of the
    // two is released. Without sub-sounds the container was moved to m_Sound and m_FSB is null.
    if (m_FSB != nullptr)
        FMOD_CHECKED(m_FSB->release());
    else if (m_Sound != nullptr)
        FMOD_CHECKED(m_Sound->release());
    m_FSB = m_Sound = nullptr;
    // Dropped after the sound, which reads from the download until it is released.
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
    m_Node.Unlink();
}

void SoundHandle::Instance::ReleaseRecord()
{
    // Lets the destructor run after Dispose, which has already given up the record.
    if (m_Record == nullptr)
        return;
    // The target is cleared before the reference goes, so handles that outlive the instance read
    // null from the record.
    m_Record->ClearTarget();
    m_Record->Release(MemLabel::Audio);
    m_Record = nullptr;
}

void SoundHandle::Instance::LeaveCloneRing()
{
    // In a ring A, B, C, when B leaves, A's next becomes C and C's previous becomes A. A lone
    // instance just writes its own address back.
    m_ClonePrev->m_CloneNext = m_CloneNext;
    m_CloneNext->m_ClonePrev = m_ClonePrev;
    m_ClonePrev = m_CloneNext = this;
}

void SoundHandle::Instance::JoinCloneRingAfter(Instance& other)
{
    LeaveCloneRing();
    m_ClonePrev = &other;
    m_CloneNext = other.m_CloneNext;
    // Must come before the next line, which overwrites other's old next link. With a ring A, B,
    // adding C after A gives A, C, B.
    other.m_CloneNext->m_ClonePrev = this;
    other.m_CloneNext = this;
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    // A count of 1 is the instance's own reference. A sound that is still opening is passed over
    // whatever its count.
    if (m_Record != nullptr && m_Record->GetRefCount() == 1 &&
        (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed))
        if (SoundManager* manager = GetSoundManager())
            manager->DisposeSound(*this);
}

// Unlike ReleaseIfNotReferenced, this does not ask who still holds the sound: handles turn null at
// once, while the instance itself lives on until the manager's update deletes it.
void SoundHandle::Instance::Dispose()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundHandle::Instance::Dispose()");
    m_Channels.ForEach([](SoundChannelInstance& voice) { voice.Stop(); });
    ReleaseRecord();
    LeaveCloneRing();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(*this);
}

// Null tells the callers, UpdateLoadState and SoundManager::GetHandle, to play the container
// itself.
FMOD::Sound* SoundHandle::Instance::PickSubSound()
{
    if (m_FSB == nullptr)
        return nullptr;
    int count = 0;
    if (!FMOD_CHECKED(m_FSB->getNumSubSounds(&count)))
        count = 0;
    if (count <= 0)
        return nullptr;
    FMOD::Sound* sub = nullptr;
    // An index the kit rejects is not an error here; it falls back to the container like a file
    // without sub-sounds.
    if (m_FSB->getSubSound(m_SubSoundIndex, &sub) != FMOD_OK)
        return nullptr;
    return sub;
}

// Moves at most one state forward per call, so a sound with a sub-sound needs at least two calls
// to become loaded. When the open state cannot be read, nothing changes and the next call asks
// again. In other states it does nothing.
void SoundHandle::Instance::UpdateLoadState()
{
    AUDIO_MAIN_THREAD_ONLY("void SoundHandle::Instance::UpdateLoadState()");
    if (m_LoadState == kLoadStateLoading)
    {
        FMOD_OPENSTATE state;
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            if (FMOD::Sound* sub = PickSubSound())
            {
                m_Sound = sub;
                m_LoadState = kLoadStateLoadingSubSound;
            }
            else
            {
                // Ownership moves with the pointer: the destructor then releases the sound through
                // m_Sound.
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateLoadingSubSound)
    {
        FMOD_OPENSTATE state;
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            // The container got its user data when it was created, but the sub-sound is a kit
            // object of its own and needs it set separately.
            FMOD_CHECKED(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
}

// The handle is both input and output: when a clone is made, it ends up pointing at the clone. The
// result is null when no voice could be made or queued.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    AUDIO_MAIN_THREAD_ONLY("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)", SoundChannel());
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorStringObject("Error: Trying to play disposed sound!\n", m_Clip);
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundChannel();

    // With this flag an instance serves one voice at a time. The first voice uses this instance,
    // and a request made while m_Channels still holds one gets a clone.
    if ((m_Flags & kFlagInstancePerVoice) != 0 && !m_Channels.empty())
    {
        // The last argument forces a new instance; a search could return this one again.
        SoundHandle cloneHandle = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* clone = cloneHandle.GetInstance();
        if (clone == nullptr)
            return SoundChannel();
        // Joined before the state is checked, so that DynamicUnload on either instance reaches
        // both; Dispose takes a failed clone out again.
        clone->JoinCloneRingAfter(*this);
        if (clone->m_LoadState == kLoadStateFailed)
        {
            clone->Dispose();
            return SoundChannel();
        }
        handle = cloneHandle;
        // The call goes no deeper than this, because the new clone has no voices and so skips this
        // branch.
        if (clone->m_LoadState == kLoadStateLoaded)
            return clone->CreateChannel(handle, paused);
        SoundChannel voice = SoundChannel::Create(handle, paused);
        if (SoundChannelInstance* made = voice.Get())
        {
            clone->m_PendingChannels.PushBack(made->m_PendingNode);
            clone->m_Channels.PushBack(made->m_InstanceNode);
        }
        return voice;
    }

    SoundChannel voice = SoundChannel::Create(handle, paused);
    SoundChannelInstance* made = voice.Get();
    if (made == nullptr)
        return SoundChannel();
    if (m_LoadState == kLoadStateLoaded)
    {
        FMOD::Channel* channel = nullptr;
        // Opened paused regardless of the argument, which was handed to the voice, so that the
        // voice can set up the channel before it sounds.
        const FMOD_RESULT result = manager->GetSystem()->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &channel);
        if (result == FMOD_OK && channel != nullptr)
        {
            m_Channels.PushBack(made->m_InstanceNode);
            made->SetFMODChannel(channel);
            return voice;
        }
        // The voice is kept and tried again on each manager update until the kit accepts it; other
        // failures delete it, and the caller gets null.
        if (result == FMOD_ERR_NOTREADY)
        {
            ReportVoiceStartFailure(result, m_Clip);
            m_PendingChannels.PushBack(made->m_PendingNode);
            m_Channels.PushBack(made->m_InstanceNode);
            return voice;
        }
        ReportVoiceStartFailure(result, m_Clip);
        KOVEX_DELETE(made, MemLabel::Audio);
        return SoundChannel();
    }
    m_PendingChannels.PushBack(made->m_PendingNode);
    m_Channels.PushBack(made->m_InstanceNode);
    return voice;
}
