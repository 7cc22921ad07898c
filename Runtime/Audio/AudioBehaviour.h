// The common base of the audio components (abstract, class 180).
#pragma once

#include "Runtime/Objects/Behaviour.h"

class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = kClassAudioBehaviour;
    explicit AudioBehaviour(MemLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AudioBehaviour"; }
};
