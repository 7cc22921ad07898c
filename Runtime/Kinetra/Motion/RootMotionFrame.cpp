/*
 * Mixes root motion frames and converts between a step's delta and its velocities. Copy,
 * accumulate, finish and blend all walk the fields in Process, which picks them by flags and mask,
 * while a FieldOp decides the arithmetic. A weighted mix starts from ZeroRootMotionFrame,
 * accumulates each input and ends with FinishRootMotionFrame given the sum of weights. None of
 * these operations touches deltaTime, yet the velocity setters and delta getters depend on it, so
 * the caller has to set it first.
 */
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Kinetra/Math/XformMath.h"

namespace kinetra
{
namespace
{
// kFinish works on the destination alone; the other three read a source.
enum class Op
{
    kCopy,
    kAccumulate,
    kFinish,
    kBlend,
};

// The shortest-arc sign of b against a.
float ArcSign(const float4& a, const float4& b)
{
    // q and -q are the same rotation, but added at equal weights they would cancel to zero. The
    // sign keeps both on one side.
    return Dot4(a, b) < 0 ? -1.0f : 1.0f;
}

// One operation with its weight, applied alike to every kind of field. Each kind has its own rule
// for accumulating and finishing.
struct FieldOp
{
    Op op;
    float weight;
    float finishFill; // clamp(1 - w, 0, 1) for finish

    void Scalar(float& d, float s) const
    {
        switch (op)
        {
        case Op::kCopy:
            d = s;
            break;
        case Op::kAccumulate:
            d += weight * s;
            break;
        case Op::kBlend:
            d += weight * (s - d);
            break;
        // Finishing leaves plain sums as they are, so velocities accumulated at a total weight of
        // 0.5 stay at half strength.
        case Op::kFinish:
            break;
        }
    }
    void Vector(float4& d, const float4& s) const
    {
        switch (op)
        {
        case Op::kCopy:
            d = s;
            break;
        case Op::kAccumulate:
            d = Add4(d, Scale4(s, weight));
            break;
        case Op::kBlend:
            d = Add4(d, Scale4(Sub4(s, d), weight));
            break;
        case Op::kFinish:
            break;
        }
    }
    // A weight divided by the sum when finishing.
    void Weight(float& d, float s, float sum) const
    {
        // Values 1 and 0 accumulated at weights 0.5 and 0.25 give 0.5, which the sum 0.75 turns
        // into 0.667. A zero sum leaves the value alone.
        if (op == Op::kFinish)
        {
            if (sum > 0)
                d /= sum;
        }
        else
            Scalar(d, s);
    }
    void Transform(xform& d, const xform& s) const
    {
        switch (op)
        {
        case Op::kCopy:
            d = s;
            break;
        case Op::kAccumulate:
            // Scale is not accumulated; it keeps the 1 that ZeroRootMotionFrame sets.
            d.t = Add4(d.t, Scale4(s.t, weight));
            d.q = Add4(d.q, Scale4(s.q, ArcSign(d.q, s.q) * weight));
            break;
        case Op::kBlend:
            d.t = Add4(d.t, Scale4(Sub4(s.t, d.t), weight));
            d.s = Add4(d.s, Scale4(Sub4(s.s, d.s), weight));
            d.q = QuatNormalize(Add4(d.q, Scale4(Sub4(Scale4(s.q, ArcSign(d.q, s.q)), d.q), weight)));
            break;
        case Op::kFinish:
            // A missing weight is filled with identity: a sum of 0.6 adds 0.4 to w before
            // normalising. At a sum of 1 or more nothing is added.
            d.q = QuatNormalize(Add4(d.q, float4{0, 0, 0, finishFill}));
            break;
        }
    }
    void FootSpeeds(float* d, const float* s) const
    {
        // Speeds are not weighted: the fastest input wins, so a moving foot is not averaged into a
        // slow one.
        for (int i = 0; i < 4; ++i)
            if (op == Op::kCopy)
                d[i] = s[i];
            else if (op != Op::kFinish)
                d[i] = std::max(d[i], s[i]);
    }
};

void Process(RootMotionFrame& d, const RootMotionFrame& s, bool motion, bool human, const HumanPoseMask& mask,
             const FieldOp& op, float sum)
{
    // The root bit gates velocities and body for human motion. Generic motion passes regardless of
    // the mask, and the feet follow their own mask bits.
    const bool root = mask.Test(kMaskRoot);
    if (motion || (human && root))
    {
        op.Vector(d.velocity, s.velocity);
        op.Vector(d.angularVelocity, s.angularVelocity);
        op.Weight(d.verticalWeight, s.verticalWeight, sum);
        if (motion)
        {
            op.Transform(d.motionX, s.motionX);
            op.Transform(d.motionStartX, s.motionStartX);
            op.Transform(d.motionStopX, s.motionStopX);
        }
    }
    if (!human)
        return;
    if (root)
    {
        op.Transform(d.previousRootX, s.previousRootX);
        op.Transform(d.targetX, s.targetX);
    }
    if (MaskHasLeftFootGoal(mask))
        op.Transform(d.leftFootX, s.leftFootX);
    if (MaskHasRightFootGoal(mask))
        op.Transform(d.rightFootX, s.rightFootX);
    op.Weight(d.horizontalWeight, s.horizontalWeight, sum);
    op.FootSpeeds(d.footSpeeds, s.footSpeeds);
}

// Reduced to the nearest half period, then folded into the quarter.
float SinTurns(float x)
{
    // 0.4 turns folds to 0.1, and both have the sine 0.588. The quarter-turn function thus only
    // sees -0.25 to 0.25.
    float r = x - std::nearbyint(x);
    if (r > 0.25f)
        r = 0.5f - r;
    else if (r < -0.25f)
        r = -0.5f - r;
    return SinQuarterTurns(r);
}
}

void ResetRootMotionFrame(RootMotionFrame& frame)
{
    frame.deltaTime = 0;
    frame.velocity = float4();
    frame.angularVelocity = float4();
    for (xform* x : {&frame.motionX, &frame.motionStartX, &frame.motionStopX, &frame.previousRootX, &frame.leftFootX,
                     &frame.rightFootX, &frame.targetX})
        *x = xform();
    frame.verticalWeight = 0;
    frame.horizontalWeight = 0;
}

void ZeroRootMotionFrame(RootMotionFrame& frame)
{
    frame.velocity = float4();
    frame.angularVelocity = float4();
    for (xform* x : {&frame.motionX, &frame.motionStartX, &frame.motionStopX, &frame.previousRootX, &frame.leftFootX,
                     &frame.rightFootX, &frame.targetX})
    {
        x->t = float4();
        // A zero quaternion, not identity, so that accumulation starts from nothing. It is no
        // valid rotation until finishing normalises it.
        x->q = float4();
        x->s = {1, 1, 1, 1};
    }
    frame.verticalWeight = 0;
    frame.horizontalWeight = 0;
    for (float& speed : frame.footSpeeds)
        speed = 0;
}

void CopyRootMotionFrame(RootMotionFrame& destination, const RootMotionFrame& source, bool motion, bool human,
                         const HumanPoseMask& mask)
{
    Process(destination, source, motion, human, mask, FieldOp{Op::kCopy, 1, 0}, 0);
}

void AccumulateRootMotionFrame(RootMotionFrame& destination, const RootMotionFrame& source, bool motion, bool human,
                               const HumanPoseMask& mask, float weight)
{
    Process(destination, source, motion, human, mask, FieldOp{Op::kAccumulate, weight, 0}, 0);
}

void FinishRootMotionFrame(RootMotionFrame& destination, bool motion, bool human, const HumanPoseMask& mask,
                           const float* weightSum)
{
    const float sum = *weightSum;
    const float fill = std::clamp(1.0f - sum, 0.0f, 1.0f);
    // The destination also stands in as the source, which finishing never reads.
    Process(destination, destination, motion, human, mask, FieldOp{Op::kFinish, 0, fill}, sum);
}

void BlendRootMotionFrame(RootMotionFrame& destination, const RootMotionFrame& source, bool motion, bool human,
                          const HumanPoseMask& mask, float weight)
{
    // A full weight becomes a plain copy, so the result is exact, weights above 1 cannot
    // overshoot, and foot speeds are replaced instead of maximised.
    if (weight >= 1)
        CopyRootMotionFrame(destination, source, motion, human, mask);
    else
        Process(destination, source, motion, human, mask, FieldOp{Op::kBlend, weight, 0}, 0);
}

float4 RootMotionDeltaT(const RootMotionFrame& frame)
{
    return Scale4(frame.velocity, frame.deltaTime);
}

float4 RootMotionDeltaQ(const RootMotionFrame& frame)
{
    // Axis times angle in radians. Its length is the angle, so scaling by sine / angle leaves a
    // vector part as long as the sine.
    const float4 v = Scale4(frame.angularVelocity, frame.deltaTime);
    const float angle = Length3(v);
    if (angle == 0)
        return {0, 0, 0, 1};
    float sine, cosine;
    // Half the angle, converted from radians to turns by 1 / (2 pi): a quarter turn of 1.5708
    // becomes 0.125.
    SinCosTurns(angle * 0.5f * 0.15915494f, sine, cosine);
    const float k = sine / angle;
    return {v.x * k, v.y * k, v.z * k, cosine};
}

xform RootMotionDeltaX(const RootMotionFrame& frame)
{
    xform delta;
    delta.t = RootMotionDeltaT(frame);
    delta.q = RootMotionDeltaQ(frame);
    return delta;
}

void SetRootMotionVelocity(RootMotionFrame& frame, const float4& deltaT)
{
    frame.velocity = frame.deltaTime != 0 ? Scale4(deltaT, 1.0f / frame.deltaTime) : float4();
}

void SetRootMotionAngularVelocity(RootMotionFrame& frame, const float4& deltaQ)
{
    // The angle is read from the vector part alone, so w is expected not to be negative;
    // FinishMotionDelta delivers it that way. A quarter turn about Y in 0.1 seconds gives 15.708
    // radians per second.
    const float4 q = QuatNormalize(deltaQ);
    const float a = Length3(q);
    if (a == 0 || frame.deltaTime == 0)
    {
        frame.angularVelocity = float4();
        return;
    }
    // The library arcsine: the polynomial's error is small in absolute
    // terms but about 1 % of a frame's small turn, which adds up frame by
    // frame in a turning walk.
    const float angle = 2 * std::asin(std::min(a, 1.0f));
    const float k = angle / (a * frame.deltaTime);
    frame.angularVelocity = {q.x * k, q.y * k, q.z * k, 0};
}

void SetRootMotionFromDelta(RootMotionFrame& frame, const xform& delta)
{
    SetRootMotionVelocity(frame, delta.t);
    SetRootMotionAngularVelocity(frame, delta.q);
}

RootMotionFrame* CreateRootMotionFrame(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(RootMotionFrame), 16);
    // The frame is built in place in the allocator's block, so it has to go back through
    // DestroyRootMotionFrame with the same allocator.
    return memory != nullptr ? new (memory) RootMotionFrame() : nullptr;
}

void DestroyRootMotionFrame(RootMotionFrame* frame, memory::Allocator& allocator)
{
    allocator.Deallocate(frame);
}

void SinCosTurns(float x, float& sine, float& cosine)
{
    sine = SinTurns(x);
    // The cosine is the sine a quarter turn further on.
    cosine = SinTurns(x + 0.25f);
}

float FastAsin(float x)
{
    const float halfPi = 1.57046f;
    // Needs x no greater than 1, beyond which the root is NaN. The constants match, so 0 gives
    // exactly 0.
    return halfPi - std::sqrt(1.0f - x) * (1.57046f - 0.202755f * x + 0.0472596f * x * x);
}
}
