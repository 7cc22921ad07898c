// The mixer objects audio sources can play into: a mixer group names one
// group of a mixer by its identifier. This player registers no mixer asset
// class, so references to groups never resolve from data; mixers made in
// code route as below.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "platform/audiokit/AudioKit.h"

class AudioMixer;

struct AudioMixerGroupID
{
    uint32_t words[4] = {0, 0, 0, 0};
    bool operator==(const AudioMixerGroupID& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }
};

class AudioMixerGroup : public NamedObject
{
public:
    explicit AudioMixerGroup(MemLabel label) : NamedObject(label) {}
    static const char* GetClassStringStatic() { return "AudioMixerGroup"; }

    AudioMixer* m_AudioMixer = nullptr;
    AudioMixerGroupID m_GroupID;
};

// What a mixer does for the sources that play into its groups.
class AudioMixer
{
public:
    virtual ~AudioMixer() = default;
    // Makes the mixer's runtime when missing and wakes it and every mixer
    // it outputs into.
    virtual void Wake() = 0;
    // The kit group a group of this mixer plays into, or null.
    virtual FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerGroupID& group) = 0;
};
