// The muscle space of one joint: up to three values in about -1..1 per
// node (x the twist about the bone, y and z the two bends) that say how far
// the joint turns towards its minimum or maximum angle, converted to and
// from the node's local rotation through the node's joint axes.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
// Writes the local rotation of `node` in `pose` from the muscle triple
// (w ignored); a node without axes takes normalize(x, y, z, 1).
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
// The same conversion as a value, for a node with the given axes (or null).
float4 MusclesToRotation(const Axes* axes, const float4& muscles);
// The muscle triple (w = 0) of the local rotation of `node`; not clamped.
float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
float4 RotationToMuscles(const Axes* axes, const float4& rotation);
// Turns `rotation` (a local rotation of `node`) by the shortest arc that
// gives it the bone axis of `reference`; a node without axes is left alone.
void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);

// The node's joint axes, null when it has none (or is no node).
const Axes* NodeAxes(const Skeleton& skeleton, int32_t node);

// tan(a / 2) of angle a wrapped into [-pi, pi) (sign kept), the half angle
// clamped just inside +-pi/2, by the core's sine polynomial.
float HalfAngleTangent(float a);
// The arcsine of the core's polynomial, odd in s (|s| clamped to 1).
float SignedFastAsin(float s);
}
