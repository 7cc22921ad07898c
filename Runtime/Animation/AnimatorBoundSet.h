// An Animator's clip binding set bound to the objects below its root:
// transform curves with their transforms, float and object-reference curves
// with their targets, the indexes of the root's own curves, and the values
// the scene had at binding time. Constant transform bindings that merely
// repeat the scene may be left out.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Animation/CurveBinding.h"

class Transform;
struct ClipBindingSet;
struct SkeletonTransformBinding;
namespace kinetra
{
struct ControllerConstant;
}

struct AnimatorDefaultValues
{
    kinetra::ValueDescription description;
    kinetra::BoundValueArray values;
    // Per skeleton node {position, rotation, scale} value indexes, -1 none.
    dynamic_array<int32_t> nodeValueMap{MemLabel::Animation};
    // Per controller layer, whether it carries the root motion.
    dynamic_array<uint8_t> layerRootMotion{MemLabel::Animation};
    const kinetra::AvatarConstant* avatar = nullptr;
};

struct AnimatorBoundSet
{
    dynamic_array<CurveBindingTarget> transformCurves{MemLabel::Animation};
    dynamic_array<CurveBindingTarget> floatCurves{MemLabel::Animation};
    dynamic_array<CurveBindingTarget> pptrCurves{MemLabel::Animation};
    // Stripped mode: per exposed transform, whether its node scales.
    dynamic_array<uint8_t> scaleFlags{MemLabel::Animation};
    bool rectTransform = false;
    AnimatorDefaultValues* defaults = nullptr;
    bool allConstantsDropped = false;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

// With a controller, curves on its parameters default to the parameters'
// own default values.
AnimatorBoundSet* BindClipSetToHierarchy(const ClipBindingSet& set, Transform* root,
                                         const kinetra::AvatarConstant* avatar,
                                         const kinetra::ControllerConstant* controller, bool allowTrimming);
AnimatorBoundSet* BindClipSetToSkeleton(const ClipBindingSet& set, Transform* root,
                                        const kinetra::AvatarConstant& avatar,
                                        const kinetra::ControllerConstant* controller,
                                        const SkeletonTransformBinding& exposed, bool allowTrimming);
void DestroyAnimatorBoundSet(AnimatorBoundSet* set);

// The reference a constant transform binding is compared with: the bound
// transform (hierarchy) or the skeleton node's default pose (stripped).
struct TrimmingReference
{
    dynamic_array<Transform*> transforms{MemLabel::TempAlloc};
    dynamic_array<int32_t> nodes{MemLabel::TempAlloc};
    const kinetra::AvatarConstant* avatar = nullptr;
    bool stripped = false;
};
// How many leading transform bindings to keep: one past the last constant
// binding whose values differ from the reference by more than 1e-5.
size_t CountTransformBindingsToKeep(const ClipBindingSet& set, const TrimmingReference& reference);
