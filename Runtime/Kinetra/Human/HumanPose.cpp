/*
 * Arithmetic on whole human poses: reset, copy, add, subtract, scale, blend and mirror over the
 * root, goals, muscles, finger muscles and translation offsets. ForEachMaskedPart walks the
 * flagged parts for the masked operations and takes one function for plain values and another for
 * transforms. A weighted blend of several poses runs in a fixed order: ZeroHumanPose,
 * AccumulateHumanPose for each source, then FinishHumanPoseBlend with the sum of the weights. Only
 * InitHumanPose touches the look-at, the goal weights and the hints; the other operations leave
 * them as they were.
 */
#include "Runtime/Kinetra/Human/HumanPose.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Runtime/Kinetra/Math/XformMath.h"

namespace kinetra
{
namespace
{
// Muscles 0..17 keep (+1) or flip (-1) their sign when mirrored.
const float kMirrorSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};

void ClearHandMuscles(HandPose& hand)
{
    for (float& value : hand.m_DoFArray)
        value = 0;
}

// Calls value(destination, source) for every flagged value and
// transform(destination, source) for every flagged transform.
template <class ValueOp, class TransformOp>
void ForEachMaskedPart(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, ValueOp value,
                       TransformOp transform)
{
    // The destination and source may be the same pose, as in ClearUnmaskedHumanPose, because each
    // part is handled on its own.
    if (mask.Test(kMaskRoot))
        transform(destination.m_RootX, source.m_RootX);
    for (int i = 0; i < kBodyDoFCount; ++i)
        if (mask.Test(kMaskFirstMuscle + i))
            value(destination.m_DoFArray[i], source.m_DoFArray[i]);
    // A goal's flag covers its transform only; its weights and hint are not passed on.
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskFirstGoal + g))
            transform(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        // One flag covers all twenty finger muscles of a hand.
        if (mask.Test(kMaskLeftHand))
            value(destination.m_LeftHandPose.m_DoFArray[i], source.m_LeftHandPose.m_DoFArray[i]);
        if (mask.Test(kMaskRightHand))
            value(destination.m_RightHandPose.m_DoFArray[i], source.m_RightHandPose.m_DoFArray[i]);
    }
    for (int i = 0; i < kBodyTDoFCount; ++i)
        if (mask.Test(kMaskFirstTDoF + i))
        {
            // The w component goes through the value function as well, so a copy or clear covers
            // the whole vector.
            float4& d = destination.m_TDoFArray[i];
            const float4& s = source.m_TDoFArray[i];
            value(d.x, s.x);
            value(d.y, s.y);
            value(d.z, s.z);
            value(d.w, s.w);
        }
}

// Every muscle, finger muscle and offset 0, every transform `transform`.
void ResetAllParts(HumanPose& pose, const xform& transform)
{
    pose.m_RootX = transform;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = transform;
    for (float& v : pose.m_DoFArray)
        v = 0;
    ClearHandMuscles(pose.m_LeftHandPose);
    ClearHandMuscles(pose.m_RightHandPose);
    for (float4& offset : pose.m_TDoFArray)
        offset = float4();
}

// source.q, negated when it lies on the other side of the sphere from q.
float4 SameSideQuat(const float4& q, const float4& source)
{
    return Dot4(q, source) < 0 ? Scale4(source, -1) : source;
}
}

void CopyHandPoseMuscles(HandPose& destination, const HandPose& source)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

// Writes the fields one by one, so it can take raw memory from CreateHumanPose as well as a used
// pose. It returns its argument, which lets the caller chain it.
HumanPose* InitHumanPose(HumanPose* pose)
{
    pose->m_RootX = xform();
    pose->m_LookAtPosition = float4();
    pose->m_LookAtWeight = float4();
    for (HumanGoal& goal : pose->m_GoalArray)
    {
        goal.m_X = xform();
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintT = float4();
        goal.m_HintWeightT = 0;
    }
    ResetHandPose(pose->m_LeftHandPose);
    ResetHandPose(pose->m_RightHandPose);
    for (float& value : pose->m_DoFArray)
        value = 0;
    for (float4& offset : pose->m_TDoFArray)
        offset = float4();
    return pose;
}

// Unlike ClearHandMuscles, this also resets the grab transform and the hand's other settings.
void ResetHandPose(HandPose& hand)
{
    hand.m_GrabX = xform();
    ClearHandMuscles(hand);
    hand.m_Override = 0;
    hand.m_CloseOpen = 0;
    hand.m_InOut = 0;
    hand.m_Grab = 0;
}

// The caller owns the result and gives it back through DestroyHumanPose with the same allocator. A
// failed allocation returns null.
HumanPose* CreateHumanPose(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(HumanPose), 16);
    return memory != nullptr ? InitHumanPose(static_cast<HumanPose*>(memory)) : nullptr;
}

void DestroyHumanPose(HumanPose* pose, memory::Allocator& allocator)
{
    // Frees the memory without running a destructor.
    allocator.Deallocate(pose);
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool valuesOnly)
{
    // With valuesOnly the root and goal transforms of the destination stay, while muscles, finger
    // muscles and translation offsets are still copied.
    if (!valuesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    for (int i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
    CopyHandPoseMuscles(destination.m_LeftHandPose, source.m_LeftHandPose);
    CopyHandPoseMuscles(destination.m_RightHandPose, source.m_RightHandPose);
    for (int i = 0; i < kBodyTDoFCount; ++i)
        destination.m_TDoFArray[i] = source.m_TDoFArray[i];
}

// Parts the mask leaves out are set to their neutral value, not kept as BlendHumanPoseMasked keeps
// them. The destination therefore depends on nothing it held before in the parts covered.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFullHumanPoseMask(mask))
    {
        CopyHumanPose(destination, source);
        return;
    }
    destination.m_RootX = mask.Test(kMaskRoot) ? source.m_RootX : xform();
    for (int i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = mask.Test(kMaskFirstMuscle + i) ? source.m_DoFArray[i] : 0;
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = mask.Test(kMaskFirstGoal + g) ? source.m_GoalArray[g].m_X : xform();
    if (mask.Test(kMaskLeftHand))
        CopyHandPoseMuscles(destination.m_LeftHandPose, source.m_LeftHandPose);
    else
        ClearHandMuscles(destination.m_LeftHandPose);
    if (mask.Test(kMaskRightHand))
        CopyHandPoseMuscles(destination.m_RightHandPose, source.m_RightHandPose);
    else
        ClearHandMuscles(destination.m_RightHandPose);
    for (int i = 0; i < kBodyTDoFCount; ++i)
        destination.m_TDoFArray[i] = mask.Test(kMaskFirstTDoF + i) ? source.m_TDoFArray[i] : float4();
}

// Transforms are composed with a first, so swapping a and b can change the root and goals, while
// muscles and offsets are plain sums.
void AddHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    destination.m_RootX = ComposeX(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = ComposeX(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = a.m_DoFArray[i] + b.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        destination.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
    for (int i = 0; i < kBodyTDoFCount; ++i)
        destination.m_TDoFArray[i] = Add4(a.m_TDoFArray[i], b.m_TDoFArray[i]);
}

// Muscles and offsets scale linearly; transforms go through WeightedX, since a rotation cannot
// simply be multiplied by a number.
void ScaleHumanPose(HumanPose& destination, const HumanPose& source, float w)
{
    destination.m_RootX = WeightedX(source.m_RootX, w);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = WeightedX(source.m_GoalArray[g].m_X, w);
    for (int i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = w * source.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = w * source.m_LeftHandPose.m_DoFArray[i];
        destination.m_RightHandPose.m_DoFArray[i] = w * source.m_RightHandPose.m_DoFArray[i];
    }
    for (int i = 0; i < kBodyTDoFCount; ++i)
        destination.m_TDoFArray[i] = Scale4(source.m_TDoFArray[i], w);
}

void ClearUnmaskedHumanPose(HumanPose& pose, const HumanPoseMask& mask)
{
    HumanPoseMask clear;
    // Inverting also sets the unused bits above flag 65 in the last word. They do no harm, because
    // Test rejects flags of 66 and up.
    for (int w = 0; w < 3; ++w)
        clear.words[w] = ~mask.words[w];
    ForEachMaskedPart(
        pose, pose, clear, [](float& d, float) { d = 0; }, [](xform& d, const xform&) { d = xform(); });
}

// Gives a neutral pose with default transforms. Use ZeroHumanPose instead when the pose is to be
// accumulated into.
void ResetHumanPoseValues(HumanPose& pose)
{
    ResetAllParts(pose, xform());
}

void ZeroHumanPose(HumanPose& pose)
{
    xform zero;
    // An all-zero quaternion is no rotation but an empty sum. Starting from the identity would add
    // an extra full-weight share to each blend.
    zero.q = float4();
    ResetAllParts(pose, zero);
}

// The transforms take b first, as the pose to be removed from a, whereas muscles and offsets are a
// - b.
void SubtractHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    destination.m_RootX = InverseMulX(b.m_RootX, a.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = InverseMulX(b.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X);
    for (int i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = a.m_DoFArray[i] - b.m_DoFArray[i];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        destination.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
    for (int i = 0; i < kBodyTDoFCount; ++i)
        destination.m_TDoFArray[i] = Sub4(a.m_TDoFArray[i], b.m_TDoFArray[i]);
}

// Adds one weighted source to a running sum. Rotations stay unnormalized here, so the accumulator
// is not a usable pose until FinishHumanPoseBlend has run.
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& source, float w)
{
    ForEachMaskedPart(
        accumulator, source, FullHumanPoseMask(), [w](float& d, float s) { d += w * s; },
        [w](xform& d, const xform& s)
        {
            // Only translation and rotation are summed; the accumulator's scale stays as it was.
            d.t = Add4(d.t, Scale4(s.t, w));
            // Each source is flipped to the side of the sum so far, otherwise two nearly equal
            // rotations of opposite sign would cancel. For the first source the sum is zero, the
            // dot product is 0 and the sign is kept.
            d.q = Add4(d.q, Scale4(SameSideQuat(d.q, s.q), w));
        });
}

void FinishHumanPoseBlend(HumanPose& pose, float weightSum)
{
    // The weight missing from 1 goes to the identity rotation. A single source at 0.25 leaves a
    // rest of 0.75, added to w before normalizing. Sums of 1 or more add nothing. Muscles and
    // translations need no such step, as their missing share already counts as 0.
    const float rest = std::clamp(1 - weightSum, 0.0f, 1.0f);
    auto finish = [rest](xform& x) { x.q = QuatNormalize({x.q.x, x.q.y, x.q.z, x.q.w + rest}); };
    finish(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        finish(goal.m_X);
}

void BlendHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    // A NaN weight also ends here and leaves the destination untouched.
    if (!(w > 0))
        return;
    // Full weight copies the flagged parts exactly, avoiding rounding and renormalized rotations.
    if (w >= 1)
    {
        ForEachMaskedPart(
            destination, source, mask, [](float& d, float s) { d = s; }, [](xform& d, const xform& s) { d = s; });
        return;
    }
    // Plain interpolation for values: 0.8 blended with 0.4 at w = 0.25 gives 0.7. Unflagged parts
    // keep the destination's value.
    ForEachMaskedPart(
        destination, source, mask, [w](float& d, float s) { d = (1 - w) * d + w * s; },
        [w](xform& d, const xform& s)
        {
            d.t = Add4(d.t, Scale4(Sub4(s.t, d.t), w));
            d.s = Add4(d.s, Scale4(Sub4(s.s, d.s), w));
            d.q = QuatNormalize(Add4(d.q, Scale4(Sub4(SameSideQuat(d.q, s.q), d.q), w)));
        });
}

// Layers a difference pose on top of the destination. The weight has no upper limit, so w = 2 adds
// the difference twice to the muscles.
void AddHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    if (!(w > 0))
        return;
    ForEachMaskedPart(
        destination, source, mask, [w](float& d, float s) { d += w * s; },
        [w](xform& d, const xform& s)
        {
            // The added translation is taken in the destination's own rotated and scaled space. It
            // must be computed before d.q changes, or the offset would turn with the added
            // rotation too. The source's scale does not enter.
            const float4 moved = QuatRotate(d.q, Mul4(d.s, Scale4(s.t, w)));
            d.t = {d.t.x + moved.x, d.t.y + moved.y, d.t.z + moved.z, d.t.w};
            d.q = QuatNormalize(QuatMul(d.q, WeightedX(s, w).q));
        });
}

xform MirrorGoalX(const xform& x, int goal)
{
    xform r = MirrorX(x);
    // Both quaternions are half turns, about y for the feet and about z for the hands. Multiplied
    // on the right, they act in the goal's own frame after the mirroring.
    const float4 flip = goal < kGoalLeftHand ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
    r.q = QuatNormalize(QuatMul(r.q, flip));
    return r;
}

// Swaps left and right in place. Goal weights, hints and the look-at are not mirrored with it.
void MirrorHumanPose(HumanPose& pose)
{
    // The first 18 muscles have no partner to swap with and change at most their sign.
    for (int i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= kMirrorSigns[i];
    // Muscles 18..25 trade places with 26..33, and 34..42 with 43..51, without a sign change.
    // Renumbering the muscles means changing these ranges and the sign table together.
    for (int i = 18; i < 26; ++i)
        std::swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 8]);
    for (int i = 34; i < 43; ++i)
        std::swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 9]);

    std::swap(pose.m_GoalArray[kGoalLeftFoot].m_X, pose.m_GoalArray[kGoalRightFoot].m_X);
    std::swap(pose.m_GoalArray[kGoalLeftHand].m_X, pose.m_GoalArray[kGoalRightHand].m_X);
    // Runs on the swapped goals. The correction depends only on foot or hand, so it is the same
    // for both sides.
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = MirrorGoalX(pose.m_GoalArray[g].m_X, g);
    pose.m_RootX = MirrorX(pose.m_RootX);

    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);

    // Mirroring negates x for all seven offsets. The first three stay in their slots, and the last
    // four then swap as the pairs 3 and 4, 5 and 6.
    for (float4& offset : pose.m_TDoFArray)
        offset.x = -offset.x;
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}
}
