// The bindings of several clips merged into one numbering of values, so
// that the clips can be blended: the distinct bindings in key order
// (transforms first, animated before constant), the description of the
// values they produce, and per clip the curve number of each value.
// Transform bindings whose curves are constant with the same values in
// every clip come after the animated ones, with those values, so that the
// bound set can leave them out when they repeat the scene.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Containers/dynamic_array.h"

class AnimationClip;

struct TransformBindingKey
{
    uint32_t path;
    uint32_t attribute;
};

// Per clip: the curve number for each value of a type, -1 where the clip
// has none.
struct ClipCurveTables
{
    AnimationClip* clip = nullptr;
    uint32_t sampleCount = 0;
    dynamic_array<int16_t> positions{MemLabel::Animation};
    dynamic_array<int16_t> rotations{MemLabel::Animation};
    dynamic_array<int16_t> eulerRotations{MemLabel::Animation};
    dynamic_array<int16_t> eulerOrders{MemLabel::Animation};
    dynamic_array<int16_t> scales{MemLabel::Animation};
    dynamic_array<int16_t> floats{MemLabel::Animation};
    dynamic_array<int16_t> ints{MemLabel::Animation};
    dynamic_array<PPtr<Object>> objects{MemLabel::Animation};
    bool counted = false;
};

struct ClipBindingSet
{
    dynamic_array<GenericBinding> floatBindings{MemLabel::Animation};
    dynamic_array<GenericBinding> pptrBindings{MemLabel::Animation};
    size_t animatedTransformCount = 0;
    dynamic_array<TransformBindingKey> transformBindings{MemLabel::Animation};
    dynamic_array<float> constantValues{MemLabel::Animation};

    dynamic_array<ClipCurveTables> clips{MemLabel::Animation};
    // For each controller parameter, the float value that drives it (-1).
    dynamic_array<int32_t> parameterMap{MemLabel::Animation};
    kinetra::ValueDescription values;
    int32_t gravityWeightIndex = -1;
    bool hasRootMotion = false;
};

// 4 for a rotation, 3 for position, scale and Euler, 1 otherwise.
int CurveCountOfTransformAttribute(uint32_t attribute);
int CurveCountOfBinding(const GenericBinding& binding);
// The merge order of bindings: transforms first, then by class.
bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b);

ClipBindingSet* BuildClipBindingSet(const dynamic_array<AnimationClip*>& clips, int32_t layerCount,
                                    const kinetra::ValueDescription* parameters);
ClipBindingSet* BuildClipBindingSetForClips(const dynamic_array<AnimationClip*>& clips);
void DestroyClipBindingSet(ClipBindingSet* set);
