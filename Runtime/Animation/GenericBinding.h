// The stored bindings of a clip: the transform attributes and the clip's
// binding constant. GenericBinding itself sits below, where modules that
// animate their own properties see it.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/AnimationBindingInterface.h"
#include "Runtime/Objects/PPtr.h"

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
