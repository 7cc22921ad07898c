// The base of the clips whose samples the sound manager opens: what the
// sound manager asks of a clip (loop points, reloading, unloading).
#pragma once

#include "Runtime/Audio/AudioList.h"
#include "Runtime/Objects/NamedObject.h"

class SampleClip : public NamedObject
{
public:
    static constexpr int kClassID = kClassSampleClip;
    explicit SampleClip(MemLabel label) : NamedObject(label), m_ModifiedClipNode(this) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SampleClip"; }

    virtual int GetCompressionFormat() const = 0;
    virtual float GetLengthSeconds() const = 0;
    virtual int GetFrequency() const = 0;
    virtual bool GetPreloadAudioData() const = 0;
    // Whether the clip's audio data was loaded at run time (not with the
    // clip itself).
    virtual bool WasAudioDataLoadedAtRunTime() const = 0;
    virtual bool UnloadAudioData() = 0;
    // Lets go of the clip's sound before the audio kit closes.
    virtual void ReleaseSoundHandle() = 0;

    // Membership in the sound manager's list of clips loaded at run time.
    AudioListNode<SampleClip> m_ModifiedClipNode;
};
