// An event a clip fires at a time: the script method's name and its
// string, object, float and integer parameters. The dispatch fills the
// three runtime fields for the length of one call.
#pragma once

#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/PPtr.h"

class AnimationState;

struct AnimationEvent
{
    float time = 0;
    EngineString functionName;
    EngineString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Runtime only: who is firing the event right now.
    AnimationState* stateSender = nullptr;
    const void* stateInfo = nullptr;
    const void* clipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(functionName);
        TRANSFER(data);
        TRANSFER(objectReferenceParameter);
        TRANSFER(floatParameter);
        TRANSFER(intParameter);
        TRANSFER(messageOptions);
    }
};
