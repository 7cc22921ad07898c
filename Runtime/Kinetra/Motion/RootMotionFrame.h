// The root motion of one evaluation step: the time covered, the velocity
// and angular velocity, the transforms they came from and the feet's
// speeds, with the arithmetic mixers and layers blend them by. The
// humanoid fields are touched only for humanoid layers, each under its
// flag of the layer's HumanPoseMask.
#pragma once

#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Memory/Allocator.h"

namespace kinetra
{
struct RootMotionFrame
{
    // Clip seconds over |speed|; negative when the clip ran backwards.
    float deltaTime = 0;
    // Per second, in the frame of the previous motion transform (w 0).
    float4 velocity;
    // Axis x angle per second, radians (w 0).
    float4 angularVelocity;
    xform previousMotionX;
    xform motionX;
    xform motionStartX;
    xform motionStopX;
    xform previousRootX;
    xform leftFootX;
    xform rightFootX;
    xform targetX;
    float verticalWeight = 0;
    float horizontalWeight = 0;
    // Left linear, left angular, right linear, right angular, per second.
    float footSpeeds[4] = {};
};

// deltaTime, velocities and both weights 0, the seven transforms from
// motionX to targetX the identity; previousMotionX and footSpeeds kept.
void ResetRootMotionFrame(RootMotionFrame& frame);
// The start of an accumulation: velocities, weights and foot speeds 0, the
// seven transforms t 0, q (0, 0, 0, 0), s 1; deltaTime and
// previousMotionX kept.
void ZeroRootMotionFrame(RootMotionFrame& frame);
// `motion`: the layer produces root motion; `human`: it is humanoid and
// the mask guards the humanoid fields.
void CopyRootMotionFrame(RootMotionFrame& destination, const RootMotionFrame& source, bool motion, bool human,
                         const HumanPoseMask& mask);
void AccumulateRootMotionFrame(RootMotionFrame& destination, const RootMotionFrame& source, bool motion, bool human,
                               const HumanPoseMask& mask, float weight);
void FinishRootMotionFrame(RootMotionFrame& destination, bool motion, bool human, const HumanPoseMask& mask,
                           const float* weightSum);
// Toward the source by `weight`; 1 or more copies.
void BlendRootMotionFrame(RootMotionFrame& destination, const RootMotionFrame& source, bool motion, bool human,
                          const HumanPoseMask& mask, float weight);

float4 RootMotionDeltaT(const RootMotionFrame& frame);
float4 RootMotionDeltaQ(const RootMotionFrame& frame);
xform RootMotionDeltaX(const RootMotionFrame& frame);
// velocity = delta / deltaTime, 0 when deltaTime is 0.
void SetRootMotionVelocity(RootMotionFrame& frame, const float4& deltaT);
// From a rotation whose w is not negative; 0 for no rotation or no time.
void SetRootMotionAngularVelocity(RootMotionFrame& frame, const float4& deltaQ);
void SetRootMotionFromDelta(RootMotionFrame& frame, const xform& delta);

// A new frame (16-aligned) with every transform the identity and every
// other value 0; null without room.
RootMotionFrame* CreateRootMotionFrame(memory::Allocator& allocator);
void DestroyRootMotionFrame(RootMotionFrame* frame, memory::Allocator& allocator);

// The core's polynomial of sin(2 pi x) on |x| <= 0.25.
inline float SinQuarterTurns(float x)
{
    const float x2 = x * x;
    return x * (6.2831855f - 41.283184f * x2 + 76.03546f * x2 * x2);
}
// sin and cos of 2 pi x together by the core's polynomial.
void SinCosTurns(float x, float& sine, float& cosine);
// The core's polynomial arcsine on 0..1.
float FastAsin(float x);
}
