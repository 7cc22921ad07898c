// A sampled clip (one float per curve) as typed values: positions,
// rotations, scales, floats and integers of a ValueArray, each flagged in a
// mask when the clip drives it; the clip's first, last and reference values
// of the same slots; and transform values moved between a ValueArray and a
// skeleton pose for generic avatars whose nodes are bound to value slots.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Kinetra/Values/ValueArray.h"

namespace kinetra
{
// Per value slot of the destination, the clip curve that drives it (-1:
// none): the first of three curves for positions and scales, a quaternion
// (four curves) or Euler (three curves, degrees) index and a rotation order
// 0..5 for rotations, one curve for floats and integers. An integer curve's
// sample selects a 32-bit value of the table: byte offset = the sample
// truncated to an unsigned integer x the table stride.
struct ClipValueBinding
{
    uint32_t m_PositionCount = 0;
    const int16_t* m_PositionIndex = nullptr;
    uint32_t m_RotationCount = 0;
    const int16_t* m_QuaternionIndex = nullptr;
    const int16_t* m_EulerIndex = nullptr;
    const int16_t* m_RotationOrder = nullptr;
    uint32_t m_ScaleCount = 0;
    const int16_t* m_ScaleIndex = nullptr;
    uint32_t m_FloatCount = 0;
    const int16_t* m_FloatIndex = nullptr;
    uint32_t m_IntCount = 0;
    const int16_t* m_IntIndex = nullptr;
    const uint8_t* m_IntTable = nullptr;
    // Bytes in the table; a selection past it reads 0.
    uint32_t m_IntTableSize = 0;
};

// The rotation of three angles (degrees) in a rotation order 0..5, numbered
// as stored clips number them: 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX, each
// naming the axes in the order they are applied. Another order reads as 0.
float4 EulerOrderToQuaternion(float x, float y, float z, int order);

// Every slot of `destination`, kind by kind: a driven slot from the samples
// (`sampleCount` of them; a curve past them reads 0), its mask flag 1; an
// undriven slot copies `defaults` and its flag becomes `unboundFlag`.
// Positions get w 0 and scales w 1 whatever the curves hold.
void BindClipSamplesToValues(const ValueArray& defaults, const float* samples, uint32_t sampleCount,
                             const ClipValueBinding& binding, uint32_t integerStride, ValueArray& destination,
                             ValueArrayMask& mask, bool unboundFlag);
// For every flagged position, rotation, scale and float slot with a curve:
// the first frame values into `start`, the last into `stop`, the reference
// pose values (or, without them, the first frame values) into `reference`.
void BindClipStartStopValues(const ClipMuscleConstant& constant, const ClipValueBinding& binding,
                             const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference);

// The value slots of one node's translation, rotation and scale (-1: none).
struct SkeletonValueBinding
{
    int32_t m_PositionIndex = -1;
    int32_t m_RotationIndex = -1;
    int32_t m_ScaleIndex = -1;
};

// The chain from `node` up to (not including) `stopNode`, root first: each
// node's transform from its binding's slots, or from `defaultPose` at the
// binding's index where a slot is -1. Nothing for node -1 or the stop node;
// a node without a binding is left as it is.
void ValuesToSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                               const SkeletonValueBinding* bindings, const int32_t* nodeToBinding,
                               SkeletonPose& destination, int32_t node, int32_t stopNode);
// Every node's transform into its slots (bindings per node).
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueBinding* bindings,
                          ValueArray& values);
void SkeletonPoseChainToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueBinding* bindings,
                               const int32_t* nodeToBinding, ValueArray& values, int32_t node, int32_t stopNode);
}
