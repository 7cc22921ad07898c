// A HumanPose on an avatar's human skeleton: muscles written as bone and
// finger rotations, the muscles of optional bones the avatar lacks folded
// into their neighbours, the body measured in a global pose (mass centre,
// body rotation, knee and elbow hints), the twist hand-over between limb
// bones, and the retargeting of a whole pose onto the skeleton.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
// Bones 1..23 from their muscles, then the enabled hands; the hips and the
// nodes of absent bones are not written.
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
void BoneMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local, int bone);
void HandPoseToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& local);
// The muscles of an absent Neck, Chest or shoulder moved onto the bone that
// takes their place (and cleared).
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);

// Measures of a global pose of the human skeleton.
float4 BoneMassPoint(const Human& human, const SkeletonPose& global, int bone);
float4 HumanMassCenter(const Human& human, const SkeletonPose& global);
float4 HumanBodyRotation(const Human& human, const SkeletonPose& global);
float4 GoalHintPosition(const Human& human, const SkeletonPose& global, int goal);

// q times (or times the conjugate of) the node's post-rotation: a node's
// global rotation to its muscle frame and back.
float4 ApplyPostRotation(const Human& human, int32_t node, const float4& q);
float4 RemovePostRotation(const Human& human, int32_t node, const float4& q);

// Re-expresses the parent bone through its muscles (what its limits cannot
// hold is dropped, its bone axis kept) and gives the child back its
// orientation in space. The global pose is scratch.
void ReprojectParentRotation(const Human& human, SkeletonPose& local, SkeletonPose& global, int parentBone,
                             int childBone);
// The eight limb pairs, lower bones first.
void ReprojectHumanLimbs(const Human& human, SkeletonPose& local, SkeletonPose& global);
// Moves the end bone's twist into the mid bone when it exceeds the
// threshold (degrees); the end keeps its orientation in space.
void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int midBone, int endBone,
                      int passes, float thresholdDegrees);

// The body pose (and, when given, the limb pose's goals and bone rotations)
// onto the human skeleton placed by `avatarX`: fills `output` (root and
// goals in avatar space) and the local pose; the global pose is scratch.
void RetargetToSkeleton(const Human& human, const HumanPose& bodyPose, const HumanPose* limbPose, const xform& avatarX,
                        HumanPose& output, SkeletonPose& local, SkeletonPose& global);
// The pose's translation offsets as joint displacements along the parent
// bones' muscle axes.
void ApplyTranslationDoFs(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
}
