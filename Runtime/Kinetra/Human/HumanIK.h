// The goal and look-at pass over a retargeted human skeleton pose: the
// spine, chest, neck, head and eyes turn towards the pose's look-at target
// and each limb stretches, bends and turns towards its goal and hint, as
// much as the pose's weights say.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
// The look-at, then the position goals, then the rotation goals. The global
// pose must be current on entry and stays current for every chain touched;
// the scratch pose is a work area.
void ApplyHumanGoalsAndLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                              SkeletonPose& scratch);
// The rotation (weighted by w) that turns a bone at `bone` so that the look
// ray from `eye` along -rotate(frame, axis) passes through `target`.
float4 AimRotation(const xform& bone, const float4& eye, const float4& frame, const float4& axis, const float4& target,
                   float weight);
// Lengthens the middle and end bones (up to 1 + factor) when the target
// lies beyond 1 - factor of the limb's reach.
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& target, float factor,
                 SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint for the goal's reach and turns the top bone at it,
// blended by the weight with the rotations on entry.
void SolveTwoBone(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                  SkeletonPose& local, SkeletonPose& global, float weight);
// Swings the limb about its top-end axis so the middle joint turns towards
// the hint; nothing for a middle joint within threshold x the limb length
// of the axis.
void ApplyHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
               SkeletonPose& local, SkeletonPose& global, float weight, float threshold);
// The end bone's local rotation from the global rotation, its twist handed
// to the middle bone.
void SetEndBoneRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local, SkeletonPose& global,
                        SkeletonPose& scratch);
// (1 - w)^4 through the fast base-2 logarithm and exponential (error below
// 0.004).
float FastPowFour(float x);
}
