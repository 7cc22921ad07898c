// Transforms as animation finds them: by the CRC-32 of their path below
// the animated root (names joined with "/", the root's path hashing as the
// empty text), in a table of the hierarchy in depth-first order; avatar
// skeleton nodes bound to transforms; and the write-back of evaluated
// positions, rotations and scales, which only marks the transforms'
// pending changes until the flush sends them.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Core/Containers/dynamic_array.h"

class Transform;
struct AnimatorBoundSet;

struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t skeletonIndex;
};
typedef dynamic_array<TransformPathEntry> TransformPathTable;

// The running CRC state of a child of the transform whose state is given.
uint32_t ContinueTransformPath(uint32_t parentState, const char* name);
// Appends root's subtree; state is the root's running CRC (0xFFFFFFFF for
// the animated root). Skeleton indexes come from the avatar's skeleton
// (useSkeleton) or its exposed-name table.
void BuildTransformPathTable(Transform* root, uint32_t state, TransformPathTable& out,
                             const kinetra::AvatarConstant* avatar, bool useSkeleton);
// The first entry in table order with that hash, or null.
const TransformPathEntry* FindTransformPath(const TransformPathTable& table, uint32_t pathHash);

struct ExposedTransform
{
    Transform* transform;
    int32_t skeletonIndex;
    int32_t placingIndex;
};

struct SkeletonTransformBinding
{
    // Hierarchy mode: one slot per skeleton node, null where none drives it.
    dynamic_array<Transform*> nodeTransforms{MemLabel::Animation};
    // Stripped mode: the few transforms that remain.
    dynamic_array<ExposedTransform> exposed{MemLabel::Animation};
    // Hierarchy mode: the pose at binding time.
    dynamic_array<kinetra::SkeletonNodePose> pose{MemLabel::Animation};
};

SkeletonTransformBinding* BindSkeletonToTransforms(Transform* root, const kinetra::AvatarConstant& avatar);
SkeletonTransformBinding* BindSkeletonToExposedTransforms(Transform* root, const kinetra::AvatarConstant& avatar);
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding);
void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding,
                                   const dynamic_array<kinetra::SkeletonNodePose>& pose, size_t firstNode);

// A rotation ready to be stored: normalised, or the identity for one of no
// length, which would otherwise become infinities and NaNs.
Quaternionf NormalizeForWrite(const Quaternionf& rotation);

bool NeedsRootTransformWrite(const AnimatorBoundSet& set, bool rootMotionApplied);
void WriteRootTransformValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values, Transform* root,
                              bool rootMotionApplied);
void WriteTransformValues(const AnimatorBoundSet& set, const kinetra::BoundValueArray& values, Transform* excluded);
void FlushAnimatedTransforms(Transform* root);
