// Voices: one playing (or about to play) use of a sound. A voice buffers
// every parameter until a kit channel is bound, then applies them in a
// fixed order. Callers hold voices through SoundChannel, a weak handle that
// turns null when the voice ends.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/AudioWeakRecord.h"
#include "Runtime/Audio/SoundHandle.h"
#include "Runtime/Audio/SoundUserData.h"
#include "platform/audiokit/AudioKit.h"

class SoundChannelInstance;

// What owns a voice (an audio source): told when the voice goes.
class SoundChannelOwner
{
public:
    virtual ~SoundChannelOwner() = default;
    virtual void OnVoiceEnded(SoundChannelInstance& voice) = 0;
};

class SoundChannel
{
public:
    typedef AudioWeakRecord<SoundChannelInstance> Record;

    SoundChannel() = default;
    explicit SoundChannel(Record* record);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // The new voice has no kit channel yet: SoundHandle::Instance::CreateChannel either binds one
    // or puts the voice on the sound's pending list.
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    // Main thread only; null when the voice is gone.
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const;
    bool IsNull() const { return Get() == nullptr; }

private:
    Record* m_Record = nullptr;
};

class SoundChannelSharedDefs
{
public:
    virtual ~SoundChannelSharedDefs() = default;
};

class SoundChannelInstance : public SoundChannelSharedDefs
{
public:
    // Pending word A.
    enum : uint16_t
    {
        // Position and velocity have a bit each, although set3DAttributes takes them in one call.
        kPendingPosition = 1u << 0,
        kPendingVelocity = 1u << 1,
        kPendingDoppler = 1u << 6,
        kPendingMinDistance = 1u << 7,
        kPendingMaxDistance = 1u << 8,
        kPendingPanLevel = 1u << 9,
        kPendingSpread = 1u << 10,
        kPendingChannelGroup = 1u << 12,
    };
    // Pending word B.
    enum : uint16_t
    {
        // Delay type 2, for example, owns bits 2 and 6, that is 0x44.
        kPendingDelayMask = 0x00FF, // bits 0-3 per delay type, bits 4-7 the same again
        kPendingPan = 1u << 8,
        kPendingPositionPCM = 1u << 9,
        kPendingPriority = 1u << 11,
        kPendingReverb = 1u << 12,
        kPendingMute = 1u << 13,
        kPendingLoop = 1u << 14,
        kPendingAny = 1u << 15,
    };

    struct ParameterBuffer
    {
        float position[3];
        float velocity[3];
        float dopplerLevel;
        float minDistance;
        float maxDistance;
        float panLevel;
        float spread;
        FMOD::ChannelGroup* channelGroup;
        // The index is the delay type, 0 to 3, the same number that picks the bits in
        // kPendingDelayMask.
        uint32_t delayHi[4];
        uint32_t delayLo[4];
        float pan;
        uint32_t positionPCM;
        int32_t priority;
        FMOD_REVERB_CHANNELPROPERTIES reverb;
        bool mute;
        bool loop;
        uint16_t pendingA;
        uint16_t pendingB;

        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& handle, bool paused);
    ~SoundChannelInstance() override;

    // The sound code passes a channel that playSound opened paused, so values can reach it before
    // anything is heard.
    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minimum, float maximum);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, uint32_t hi, uint32_t lo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(uint32_t position);
    FMOD_RESULT SetLoop(bool loop);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, uint32_t* hi, uint32_t* lo) const;
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    void Update();

    // Static because the kit calls back through a plain function pointer. The voice is reached
    // through the channel's user data, which ~Instance clears before it deletes a voice whose end
    // is still to come.
    static FMOD_RESULT FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1,
                                           void* data2);

    SoundChannel::Record* GetRecord() const { return m_Record; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    const SoundHandle& GetHandle() const { return m_Handle; }
    // A voice is pending while it is linked in its sound's m_PendingChannels; StartVoice unlinks
    // it once a channel is bound. A voice stopped while waiting still counts until it is deleted.
    bool IsPending() const { return m_PendingNode.IsLinked(); }

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    // A counted handle: while the voice holds it, the sound's record has more than the instance's
    // own reference, so ReleaseIfNotReferenced leaves the sound alone.
    SoundHandle m_Handle;
    // A waiting voice is in its sound's m_Channels and m_PendingChannels at the same time, hence a
    // separate node for each list.
    AudioListNode<SoundChannelInstance> m_InstanceNode;
    AudioListNode<SoundChannelInstance> m_PendingNode;
    AudioListNode<SoundChannelInstance> m_ManagerNode;
    float m_SourceVolume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    // The wanted state, not the channel's: the kit channel is opened paused whatever this says,
    // and StartVoice calls UpdatePauseState after binding it.
    bool m_Paused;
    // Once set, StartPendingVoices deletes the voice instead of starting it, and ~Instance deletes
    // it without calling Stop.
    bool m_StoppedWhilePending = false;
    SoundChannelOwner* m_Source = nullptr;
    bool m_IsOneShot = false;

private:
    // Takes the word as well as the bit, because bit 8 means maximum distance in word A but pan in
    // word B.
    void MarkPending(uint16_t* word, uint16_t bit);
    void TellOwner();
    SoundChannel::Record* m_Record;
};
