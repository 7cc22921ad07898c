// What one curve of a clip's compiled form animates: the transform path
// hash, the attribute (1 position, 2 rotation, 3 scale, 4 Euler rotation on
// transforms; a property hash otherwise), the script for script fields, the
// component class, a custom binding type and whether the samples are object
// references. A stored binding is 24 bytes with no alignment inside.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/PPtr.h"

struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        TRANSFER(classID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
    }
};

enum TransformBindingAttribute : uint32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{MemLabel::DynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{MemLabel::DynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(genericBindings);
        transfer.TransferPPtrArray(pptrCurveMapping, "pptrCurveMapping");
    }
};
