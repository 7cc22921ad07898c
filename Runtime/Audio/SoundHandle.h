// Sound handles: reference-counted values that reach one kit sound (an
// instance) owned by the sound manager. The instance goes to disposal when
// its last handle (and voice) goes; a disposed instance's handles see null.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/AudioWeakRecord.h"
#include "Runtime/Audio/SoundUserData.h"
#include "Runtime/Audio/SoundResource.h"
#include "platform/audiokit/AudioKit.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundHandleAPI;
class WWW;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateLoading = 1,
        kLoadStateLoadingSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // Instance flags.
    enum : uint32_t
    {
        kFlagShareable = 1u << 0,
        kFlagInstancePerVoice = 1u << 1,
    };

    class Instance;
    typedef AudioWeakRecord<Instance> Record;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // The target's interface; null for an empty handle or a vanished target.
    SoundHandleAPI* operator->() const;
    Instance* GetInstance() const;
    bool IsNull() const { return GetInstance() == nullptr; }
    void Release();
    SoundChannel CreateChannel(bool paused);
    LoadState GetLoadState() const;

private:
    Record* m_Record = nullptr;
};

class SoundHandleAPI
{
public:
    virtual ~SoundHandleAPI() = default;
    virtual SoundHandle::LoadState GetLoadState() const = 0;
    virtual FMOD::Sound* GetSound() const = 0;
    virtual SampleClip* GetClip() const = 0;
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    Instance(FMOD_MODE mode, SampleClip* clip, LoadState state);
    ~Instance() override;

    LoadState GetLoadState() const override { return m_LoadState; }
    FMOD::Sound* GetSound() const override { return m_Sound; }
    SampleClip* GetClip() const override { return m_Clip; }

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();
    // The sub-sound asked for, or null.
    FMOD::Sound* PickSubSound();
    Record* GetRecord() const { return m_Record; }
    int GetRecordReferences() const { return m_Record != nullptr ? m_Record->GetRefCount() : 0; }

    AudioListNode<Instance> m_Node;
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;
    AudioList<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState;
    FMOD_MODE m_Mode;
    SampleClip* m_Clip;
    uint32_t m_Flags = 0;
    SoundResource m_Resource;
    AudioList<SoundChannelInstance> m_PendingChannels;
    Instance* m_ClonePrev;
    Instance* m_CloneNext;
    bool m_Disposed = false;
    // The download a streamed sound reads (a counted reference), or null.
    WWW* m_Download = nullptr;

    // Leaves the clone ring (a lone instance points at itself).
    void LeaveCloneRing();
    void JoinCloneRingAfter(Instance& other);

private:
    void ReleaseRecord();
    Record* m_Record;
};
