/*
 * Turns a posed skeleton towards its look-at target, then pulls each limb to its goal position and
 * finally sets the end bone rotations. ApplyHumanGoalsAndLookAt drives the other functions and
 * hands them one local and one global pose, which they edit in place. An edit reaches the global
 * pose of the turned bone at most, so LocalToGlobalChain has to run before anything reads a bone
 * further down the chain. Missing bones have negative node indices and are tested before use.
 * Weights work by scaling the vector part of a quaternion or by interpolating with the rotation
 * found on entry.
 */
#include "Runtime/Kinetra/Human/HumanIK.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Kinetra/Human/HumanSkeleton.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"
#include "Runtime/Kinetra/Skeleton/JointMuscles.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"

namespace kinetra
{
namespace
{
constexpr float kHalfPi = 1.5707963f;
const float4 kHeadAxis{0, 1, 0, 0};
const float4 kEyeAxis{-1, 0, 0, 0};

xform& Node(SkeletonPose& pose, int32_t node)
{
    return pose.m_Transforms.Get()[node];
}

float4 Point3(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

float ApproxArccos(float c)
{
    return kHalfPi - SignedFastAsin(c);
}

// Splits the float into its exponent and mantissa bits and fits a cubic to the mantissa. The three
// coefficients add up to 1, so the result runs on without a jump from one power of two to the
// next. Only positive normal input makes sense; FastPowFour filters out zero, negatives and NaN
// first.
float FastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const float exponent = float(int32_t((bits >> 23) & 0xFF) - 127);
    const float t = float(bits & 0x7FFFFF) / 8388608.0f;
    return exponent + t * (1.4379071f + t * (-0.6322882f + t * 0.19438113f));
}

// The whole part of y goes to ldexp and the fraction to a quadratic that is 1 at f = 0 and 2 at f
// = 1, so neighbouring whole parts meet.
float FastExp2(float y)
{
    const float i = std::floor(y);
    const float f = y - i;
    return std::ldexp(1 + f * (0.6822701f + f * 0.31772992f), int(i));
}

// q turned by `aim` in global space, local rotation recomputed.
void ApplyAim(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node, const float4& aim)
{
    // Only this node's global rotation changes, and its children keep stale global transforms
    // until the caller refreshes the chain. The parent's global rotation must be current, because
    // the local one is derived from it.
    Node(global, node).q = QuatNormalize(QuatMul(aim, Node(global, node).q));
    GlobalToLocalRotationChain(skeleton, global, local, node, node);
}

float4 Lerp4(const float4& a, const float4& b, float t)
{
    return Add4(a, Scale4(Sub4(b, a), t));
}

// q and -q are the same rotation, but interpolating between opposite signs would take the long way
// round.
float4 SameSide(const float4& reference, const float4& q)
{
    return Dot4(reference, q) < 0 ? Scale4(q, -1) : q;
}

// Working state of one look-at pass. It holds references to the caller's poses, so an Aim is seen
// at once by the next HeadFrame or EyePoint.
struct LookAtContext
{
    const Human& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;
    int32_t spine, chest, neck, head, leftEye, rightEye;

    float4 HeadFrame() { return ApplyPostRotation(human, head, Node(global, head).q); }

    float4 EyePoint()
    {
        const xform& h = Node(global, head);
        // Without both eyes the head's own position stands in for the eye point.
        if (leftEye < 0 || rightEye < 0)
            return Point3(h.t);
        const xform* reference = human.m_ReferencePose->m_Transforms.Get();
        // The reference pose supplies the eye offsets in the head's space, so the eye point
        // follows the head without needing current global transforms for the eye bones.
        const float4 middle = Scale4(Add4(reference[leftEye].t, reference[rightEye].t), 0.5f);
        return Add4(Point3(h.t), QuatRotate(h.q, Mul4(h.s, middle)));
    }

    void Aim(int32_t node, const float4& eye, const float4& frame, const float4& axis, const float4& target, float w)
    {
        ApplyAim(skeleton, local, global, node, AimRotation(Node(global, node), eye, frame, axis, target, w));
    }

    // Limits how far the gaze may leave the head's forward direction. The eye point and the
    // distance to the target are kept; only the direction changes.
    float4 ClampedTarget(const float4& lookAt, float clamp)
    {
        const float4 eye = EyePoint();
        const float4 toTarget = Sub4(Point3(lookAt), eye);
        const float4 forward = QuatRotate(HeadFrame(), float4{0, -Length3(toTarget), 0, 0});
        float4 g = ShortestArc(forward, toTarget);
        if (g.w < 0)
            g = Scale4(g, -1);
        float sine, c;
        // The cosine of half the allowed turn, comparable with g.w. A clamp of 0.5 gives an eighth
        // of a turn, 45 degrees, so the target may lie up to 90 degrees off forward. The caller
        // passes a clamp above 0, which keeps c above 0 for the division below.
        SinCosTurns((1 - clamp) * 0.25f, sine, c);
        if (c > g.w)
        {
            // Past the limit the turn shrinks again as the target moves further behind. With the
            // target straight behind, g.w is 0, h is 1 and g becomes the identity, so the head
            // looks forward instead of snapping from one side to the other.
            const float h = (c - g.w) / c;
            g = {(1 - h) * g.x, (1 - h) * g.y, (1 - h) * g.z, c + (1 - c) * h};
        }
        return Add4(eye, QuatRotate(g, forward));
    }
};
}

float FastPowFour(float x)
{
    // Written as a negated comparison so that NaN also returns 0.
    if (!(x > 0))
        return 0;
    // The floor of -127 keeps the exponent bounded for tiny x. An x of 0.5 has logarithm -1,
    // giving 2 to the -4, or 0.0625.
    return FastExp2(std::max(4 * FastLog2(x), -127.0f));
}

float4 AimRotation(const xform& bone, const float4& eye, const float4& frame, const float4& axis, const float4& target,
                   float weight)
{
    const float4 p = Point3(eye), t = Point3(target), b = Point3(bone.t);
    const float d = Length3(Sub4(t, p));
    // The point the eye sees now, at the target's distance. The arc is taken around the bone and
    // not the eye, since turning the bone also moves the eye.
    const float4 look = Sub4(p, QuatRotate(frame, Scale4(axis, d)));
    const float4 q = ShortestArc(Sub4(look, b), Sub4(t, b));
    // Scaling only the vector part and normalizing gives a partial turn that is not linear in the
    // weight: half weight on a 90 degree arc turns about 53 degrees.
    return QuatNormalize({weight * q.x, weight * q.y, weight * q.z, q.w});
}

void StretchLimb(const Skeleton&, int32_t top, int32_t middle, int32_t end, const float4& target, float factor,
                 SkeletonPose& local, SkeletonPose& global)
{
    if (!(factor > 0))
        return;
    const float4 a = Node(global, top).t, b = Node(global, middle).t, c = Node(global, end).t;
    const float length = Length3(Sub4(b, a)) + Length3(Sub4(c, b));
    if (!(length > 0))
        return;
    // Distance to the target as a share of the limb's summed bone lengths; 1 means just reachable
    // with a straight limb.
    const float ratio = Length3(Sub4(Point3(target), Point3(a))) / length;
    if (!(ratio > 1 - factor))
        return;
    // Eases in from ratio 1 - factor to 1 + factor. With factor 0.1 a ratio of 1 gives s = 0.5 and
    // k = 1.025, and from 1.1 on k stays at 1.1.
    const float s = Clamp01((ratio - (1 - factor)) / (2 * factor));
    const float k = 1 + factor * s * s;
    // Only local translations are scaled, so the caller must refresh the global chain before
    // solving.
    Node(local, middle).t = Scale4(Node(local, middle).t, k);
    Node(local, end).t = Scale4(Node(local, end).t, k);
}

void SolveTwoBone(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                  SkeletonPose& local, SkeletonPose& global, float weight)
{
    // Both entry rotations are saved first, because the steps below overwrite them and the weight
    // blends against them.
    const float4 savedTop = Node(local, top).q;
    const float4 savedMiddle = Node(local, middle).q;

    float4 muscles = RotationToMuscles(skeleton, local, middle);
    // Drops the y component and draws z a tenth towards zero, so 0.5 becomes 0.45, before the bend
    // is measured.
    muscles = {muscles.x, 0, muscles.z * 0.9f, 0};
    MusclesToRotation(skeleton, local, muscles, middle);
    LocalToGlobalChain(skeleton, local, global, end, middle);

    const float4 a = Point3(Node(global, top).t), b = Point3(Node(global, middle).t), c = Point3(Node(global, end).t);
    const float4 p = Point3(goal);
    const float4 h = Sub4(b, a), m = Sub4(c, b);
    const float lh = Length3(h), lm = Length3(m);
    const float current = Length3(Sub4(c, a)), wanted = Length3(Sub4(p, a));
    const float denominator = 2 * lh * lm;
    if (denominator > 0)
    {
        const float cos1 = std::clamp((lh * lh + lm * lm - current * current) / denominator, -1.0f, 1.0f);
        // Law of cosines for the angle at the middle joint. A goal out of reach clamps to -1,
        // which means a straight limb.
        const float cos2 = std::clamp((lh * lh + lm * lm - wanted * wanted) / denominator, -1.0f, 1.0f);
        // Positive when the limb must fold. With both bones of length 1, a current reach of 1.414
        // is 90 degrees and a wanted reach of 1 is 60, so the lower bone turns about 30 degrees
        // further about the bend axis.
        const float delta = ApproxArccos(cos1) - ApproxArccos(cos2);
        const float4 axis = Cross3(h, m);
        const float axisLength = Length3(axis);
        // A straight limb has no bend axis: the middle bone stays unbent.
        if (axisLength > 0)
        {
            const float4 n = Scale4(axis, 1 / axisLength);
            ApplyAim(skeleton, local, global, middle, QuatFromAxisAngle(n.x, n.y, n.z, delta));
        }
    }
    const float4 bent = SameSide(savedMiddle, Node(local, middle).q);
    Node(local, middle).q = QuatNormalize(Lerp4(savedMiddle, bent, weight));

    // The top bone is aimed with the reach left after blending the middle joint, so the end
    // position has to be recomputed first.
    LocalToGlobalChain(skeleton, local, global, end, middle);
    const float4 reach = Sub4(Point3(Node(global, end).t), a);
    ApplyAim(skeleton, local, global, top, ShortestArc(reach, Sub4(p, a)));
    const float4 aimed = Node(local, top).q;
    // The entry rotation fades out with the fourth power: at weight 0.5 only about 6 percent of it
    // remains. This writes the local pose alone, so the global chain is stale on return.
    Node(local, top).q = QuatNormalize(Lerp4(aimed, SameSide(aimed, savedTop), FastPowFour(1 - weight)));
}

void ApplyHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
               SkeletonPose& local, SkeletonPose& global, float weight, float threshold)
{
    const float4 a = Point3(Node(global, top).t), b = Point3(Node(global, middle).t), c = Point3(Node(global, end).t);
    const float4 axis = Sub4(c, a);
    const float axisLength = Length3(axis);
    if (!(axisLength > 0))
        return;
    const float4 n = Scale4(axis, 1 / axisLength);
    const float4 toMiddle = Sub4(b, a), toHint = Sub4(Point3(hint), a);
    // Removes the part along the limb axis. Both offsets are then perpendicular to it, so the arc
    // between them turns about that axis and leaves the end bone in place.
    const float4 offset = Sub4(toMiddle, Scale4(n, Dot3(toMiddle, n)));
    const float4 hintOffset = Sub4(toHint, Scale4(n, Dot3(toHint, n)));
    const float lb = Length3(offset);
    if (!(lb > 0) || !(Length3(hintOffset) > 0))
        return;
    const float e = threshold * (Length3(toMiddle) + Length3(Sub4(c, b)));
    if (!(lb > e))
        return;
    // Ramps the weight in between e and 2e so a nearly straight limb does not jump. With e = 0.05,
    // an offset of 0.075 gets half the weight.
    const float factor = lb > 2 * e ? weight : weight * (lb - e) / e;
    // Opposite offsets have no shortest arc: half a turn about the axis.
    const float lo = Length3(hintOffset);
    float4 q = Dot3(offset, hintOffset) + lb * lo > 1e-6f * lb * lo ? ShortestArc(offset, hintOffset)
                                                                    : float4{n.x, n.y, n.z, 0};
    q = {q.x * factor, q.y * factor, q.z * factor, q.w};
    ApplyAim(skeleton, local, global, top, q);
}

void SetEndBoneRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local, SkeletonPose& global,
                        SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_HumanSkeleton.Get();
    const GoalChain& chain = GoalBoneChain(goal);
    const int32_t end = human.m_BoneNodeIndex[chain.end];
    const int32_t parent = ParentOf(skeleton, end);
    const float4 parentRotation = parent >= 0 ? Node(global, parent).q : float4{0, 0, 0, 1};
    Node(local, end).q = QuatNormalize(QuatMul(QuatConjugate(parentRotation), rotation));
    // Reads the end rotation just written, so it must come last. It takes human bone numbers from
    // the chain, not node indices.
    TransferEndTwist(human, local, scratch, chain.middle, chain.end, 1, 0.05f);
}

void ApplyHumanGoalsAndLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                              SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_HumanSkeleton.Get();
    const int32_t* nodes = human.m_BoneNodeIndex;
    LookAtContext look{human,
                       skeleton,
                       local,
                       global,
                       nodes[kBoneSpine],
                       nodes[kBoneChest],
                       nodes[kBoneNeck],
                       nodes[kBoneHead],
                       nodes[kBoneLeftEye],
                       nodes[kBoneRightEye]};
    const float clamp = Clamp01(pose.m_LookAtWeight.x);
    const float bodyWeight = Clamp01(pose.m_LookAtWeight.y);
    const float headWeight = Clamp01(pose.m_LookAtWeight.z);
    const float eyesWeight = Clamp01(pose.m_LookAtWeight.w);
    const bool canLook = look.spine >= 0 && look.head >= 0 && nodes[kBoneHips] >= 0;

    if (canLook && (bodyWeight > 0 || headWeight > 0 || eyesWeight > 0))
    {
        const float4 target = clamp > 0 ? look.ClampedTarget(pose.m_LookAtPosition, clamp) : pose.m_LookAtPosition;
        if (bodyWeight > 0)
        {
            const bool chest = look.chest >= 0;
            // With a chest present the spine takes half the weight, and the chest then aims at
            // what is left, after a refresh that carries the spine's turn up to the head.
            look.Aim(look.spine, Point3(Node(global, look.head).t), look.HeadFrame(), kHeadAxis, target,
                     chest ? bodyWeight * 0.5f : bodyWeight);
            if (chest)
            {
                LocalToGlobalChain(skeleton, local, global, look.head, look.spine);
                look.Aim(look.chest, Point3(Node(global, look.head).t), look.HeadFrame(), kHeadAxis, target,
                         bodyWeight);
            }
        }
        if (headWeight > 0)
        {
            LocalToGlobalChain(skeleton, local, global, look.head, look.spine);
            if (look.neck >= 0)
                look.Aim(look.neck, look.EyePoint(), look.HeadFrame(), kHeadAxis, target, headWeight * 0.5f);
            // Turning the head also moves the eye point, so one aim misses slightly; the later
            // passes correct from the refreshed head.
            for (int pass = 0; pass < 3; ++pass)
            {
                look.Aim(look.head, look.EyePoint(), look.HeadFrame(), kHeadAxis, target, headWeight * headWeight);
                LocalToGlobalChain(skeleton, local, global, look.head, look.head);
            }
        }
        if (eyesWeight > 0)
            for (int32_t eye : {look.leftEye, look.rightEye})
            {
                if (eye < 0)
                    continue;
                LocalToGlobalChain(skeleton, local, global, eye, look.spine);
                // An eye turns about its own position, so the correction is purely a change of
                // direction.
                look.Aim(eye, Point3(Node(global, eye).t), ApplyPostRotation(human, eye, Node(global, eye).q), kEyeAxis,
                         target, eyesWeight);
            }
    }

    const int32_t hips = nodes[kBoneHips];
    const float stretch[kHumanGoalCount] = {human.m_LegStretchFactor, human.m_LegStretchFactor,
                                            human.m_ArmStretchFactor, human.m_ArmStretchFactor};
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const GoalChain& chain = GoalBoneChain(g);
        const int32_t top = nodes[chain.top], middle = nodes[chain.middle], end = nodes[chain.end];
        const float t = Clamp01(goal.m_WeightT);
        if (!(t > 0) || top < 0 || middle < 0 || end < 0 || hips < 0)
            continue;
        // Starts at the hips because the look-at may have turned the spine and chest that carry
        // the arms.
        LocalToGlobalChain(skeleton, local, global, end, hips);
        const float4 endPosition = Point3(Node(global, end).t);
        // This weighted target only decides the stretch. SolveTwoBone gets the full goal position
        // and applies the weight itself.
        const float4 target = Add4(endPosition, Scale4(Sub4(Point3(goal.m_X.t), endPosition), t));
        StretchLimb(skeleton, top, middle, end, target, t * stretch[g], local, global);
        LocalToGlobalChain(skeleton, local, global, end, top);
        SolveTwoBone(skeleton, top, middle, end, goal.m_X.t, local, global, t);
        const float hintWeight = Clamp01(goal.m_HintWeightT);
        if (hintWeight > 0)
        {
            LocalToGlobalChain(skeleton, local, global, end, top);
            ApplyHint(skeleton, top, middle, end, goal.m_HintT, local, global, hintWeight, 0.05f);
        }
    }
    // A second loop, since the position pass turns the top and middle bones and would carry along
    // an end rotation set earlier.
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const GoalChain& chain = GoalBoneChain(g);
        const int32_t top = nodes[chain.top], middle = nodes[chain.middle], end = nodes[chain.end];
        const float r = Clamp01(goal.m_WeightR);
        if (!(r > 0) || top < 0 || middle < 0 || end < 0 || hips < 0)
            continue;
        LocalToGlobalChain(skeleton, local, global, end, hips);
        // The goal rotation is compared in the post-rotated frame; RemovePostRotation brings the
        // blend back to the node's own space.
        const float4 frame = ApplyPostRotation(human, end, Node(global, end).q);
        const float4 wanted = SameSide(frame, goal.m_X.q);
        const float4 q = QuatNormalize(Lerp4(frame, wanted, r));
        SetEndBoneRotation(human, RemovePostRotation(human, end, q), g, local, global, scratch);
    }
}
}
