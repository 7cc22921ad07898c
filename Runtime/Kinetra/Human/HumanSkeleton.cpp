/*
 * Turns a humanoid pose held as muscle values into bone rotations of an avatar's human skeleton,
 * and measures or corrects the result. RetargetToSkeleton drives the main path: it places root and
 * goals, folds the muscles of absent bones, writes the local pose, measures mass centre and body
 * rotation on the global pose and hangs the hips from them. The limb corrections work in pairs
 * instead: the upper bone changes, then the lower one gets its old rotation in space back. These
 * steps overwrite parts of the global pose, so recompute it before reading it as real globals.
 */
#include "Runtime/Kinetra/Human/HumanSkeleton.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/JointMuscles.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"

namespace kinetra
{
namespace
{
constexpr float kThird = 0.33333334f;

bool Present(const Human& human, int bone)
{
    return human.m_BoneNodeIndex[bone] >= 0;
}

// An absent bone (which the rules only name when the human must have it)
// reads as the origin rather than outside the pose.
float4 Position(const Human& human, const SkeletonPose& global, int bone)
{
    const int32_t node = human.m_BoneNodeIndex[bone];
    return node >= 0 && uint32_t(node) < global.m_Count ? global.m_Transforms.Get()[node].t : float4();
}

float4 Mid(const Human& human, const SkeletonPose& global, int a, int b)
{
    return Scale4(Add4(Position(human, global, a), Position(human, global, b)), 0.5f);
}

float4 Normalize3(const float4& v)
{
    // A zero vector comes back unchanged instead of being divided by its zero length.
    const float length = Length3(v);
    return length > 0 ? Scale4(v, 1 / length) : v;
}

// Muscles `from` moved onto `to` with a factor, `from` cleared.
void Fold(HumanPose& pose, int to, int from, float factor)
{
    // Adds rather than assigns, so the receiving bone keeps its own muscle value. With the source
    // cleared, folding the same pose again changes nothing.
    pose.m_DoFArray[to] += factor * pose.m_DoFArray[from];
    pose.m_DoFArray[from] = 0;
}

xform& Entry(SkeletonPose& pose, int32_t node)
{
    return pose.m_Transforms.Get()[node];
}

const Skeleton& HumanSkeletonOf(const Human& human)
{
    return *human.m_HumanSkeleton.Get();
}

// Stands in for nodes without axes. It lives at namespace scope because AxesOrRest hands out a
// reference to it.
const Axes kRestAxes;

const Axes& AxesOrRest(const Skeleton& skeleton, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    return axes != nullptr ? *axes : kRestAxes;
}

// Sets the global rotation of a's parent to the identity and computes the
// chain's global rotations from b up to a (relative to a's parent).
void ChainRotationsUnderParent(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                               int32_t b)
{
    // With the parent at the identity, a's global rotation equals its local one, so callers can
    // store a rotation computed in this frame straight into a's local entry. The parent's real
    // global rotation is lost.
    const int32_t parent = ParentOf(skeleton, a);
    if (parent >= 0)
        Entry(global, parent).q = float4{0, 0, 0, 1};
    LocalToGlobalRotationChain(skeleton, local, global, b, a);
}

// b's global rotation put back after a changed, and b's local one from it.
void RestoreChildRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t a, int32_t b,
                          const float4& childGlobal)
{
    // Expects the parent frame that ChainRotationsUnderParent set up. The chain is recomputed
    // first so that everything above b reflects the new a; done after the next line, it would
    // overwrite the rotation being restored.
    LocalToGlobalRotationChain(skeleton, local, global, b, a);
    Entry(global, b).q = childGlobal;
    GlobalToLocalRotationChain(skeleton, global, local, b, b);
}

struct LimbPair
{
    int parent, child;
};
// Lower bones come first. The later upper-bone pass gives the lower bone back its rotation in
// space, so the hand or foot below it stays as the first pass left it.
const LimbPair kLimbPairs[8] = {
    {kBoneLeftLowerArm, kBoneLeftHand},   {kBoneLeftUpperArm, kBoneLeftLowerArm},
    {kBoneRightLowerArm, kBoneRightHand}, {kBoneRightUpperArm, kBoneRightLowerArm},
    {kBoneLeftLowerLeg, kBoneLeftFoot},   {kBoneLeftUpperLeg, kBoneLeftLowerLeg},
    {kBoneRightLowerLeg, kBoneRightFoot}, {kBoneRightUpperLeg, kBoneRightLowerLeg},
};

// Parent x (t, q, s) in front of x, with x's translation scaled first.
xform PlaceInAvatar(const xform& avatarX, const xform& x, float scale)
{
    // Only the pose's own translation is scaled, not the avatar's: with the avatar at x = 5 (no
    // rotation, scale 1), a pose x of 1 and scale 0.9, the result is 5 + 0.9 = 5.9.
    xform scaled = x;
    scaled.t = Scale4(x.t, scale);
    return ComposeX(avatarX, scaled);
}
}

void BoneMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local, int bone)
{
    const int32_t node = human.m_BoneNodeIndex[bone];
    if (node < 0 || uint32_t(node) >= local.m_Count)
        return;
    const BoneMuscles& map = BoneMuscleMap(bone);
    // A negative entry in the map means that the bone has no muscle on that axis, which then reads
    // as 0.
    auto value = [&pose](int8_t muscle) { return muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f; };
    MusclesToRotation(HumanSkeletonOf(human), local, float4{value(map.x), value(map.y), value(map.z), 0}, node);
}

void HandPoseToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& local)
{
    // Finger muscle kinds: 0 "1 Stretched", 1 "Spread", 2 "2 Stretched", 3 "3 Stretched".
    static const int kStretchKind[kPhalangeCount] = {0, 2, 3};
    for (int finger = 0; finger < kFingerCount; ++finger)
        for (int phalange = 0; phalange < kPhalangeCount; ++phalange)
        {
            const int32_t node = hand.m_FingerNodeIndex[kPhalangeCount * finger + phalange];
            if (node < 0 || uint32_t(node) >= local.m_Count)
                continue;
            // Each finger owns a run of kFingerDoFKindCount values. With four kinds and three
            // phalanges, finger 2, phalange 1 uses node slot 3 * 2 + 1 = 7 and stretch muscle 4 *
            // 2 + 2 = 10.
            const float* dof = handPose.m_DoFArray + kFingerDoFKindCount * finger;
            // Spread goes to the first phalange alone, in y; stretch goes to z on each phalange,
            // and x stays 0.
            const float4 muscles{0, phalange == 0 ? dof[1] : 0.0f, dof[kStretchKind[phalange]], 0};
            MusclesToRotation(skeleton, local, muscles, node);
        }
}

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    // Starts after the hips. RetargetToSkeleton relies on this: its second call, for the limb
    // pose, must not disturb the hips it derived from the body pose.
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
        BoneMusclesToSkeleton(human, pose, local, bone);
    if (human.m_LeftHandEnabled && !human.m_LeftHandBones.IsNull())
        HandPoseToSkeleton(*human.m_LeftHandBones.Get(), HumanSkeletonOf(human), pose.m_LeftHandPose, local);
    if (human.m_RightHandEnabled && !human.m_RightHandBones.IsNull())
        HandPoseToSkeleton(*human.m_RightHandBones.Get(), HumanSkeletonOf(human), pose.m_RightHandPose, local);
}

// Must run before HumanPoseToSkeleton, which skips absent bones and would drop their muscles. Neck
// and chest move at full value and the sum is not clamped: without a chest, muscle 3 at 0.4 and
// muscle 0 at 0.3 give muscle 0 = 0.7. Shoulder muscles move reduced: 34 at 1 adds only 0.15 to
// 36.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    if (!Present(human, kBoneNeck))
        for (int i = 0; i < 3; ++i)
            Fold(pose, 9 + i, 6 + i, 1);
    if (!Present(human, kBoneChest))
        for (int i = 0; i < 3; ++i)
            Fold(pose, i, 3 + i, 1);
    if (!Present(human, kBoneLeftShoulder))
    {
        Fold(pose, 36, 34, 0.15f);
        Fold(pose, 37, 35, 0.28125f);
    }
    if (!Present(human, kBoneRightShoulder))
    {
        Fold(pose, 45, 43, 0.15f);
        Fold(pose, 46, 44, 0.28125f);
    }
}

// Limb segments use the midpoint between their two joints, while bones without a case of their own
// use the joint itself. The weights in each case sum to 1, so the point moves along with the body
// when the whole pose is shifted.
float4 BoneMassPoint(const Human& human, const SkeletonPose& global, int bone)
{
    const auto P = [&](int b) { return Position(human, global, b); };
    switch (bone)
    {
    case kBoneHips:
        return Scale4(Add4(Add4(P(kBoneLeftUpperLeg), P(kBoneRightUpperLeg)), P(kBoneSpine)), kThird);
    case kBoneLeftUpperLeg:
        return Mid(human, global, kBoneLeftUpperLeg, kBoneLeftLowerLeg);
    case kBoneRightUpperLeg:
        return Mid(human, global, kBoneRightUpperLeg, kBoneRightLowerLeg);
    case kBoneLeftLowerLeg:
        return Mid(human, global, kBoneLeftLowerLeg, kBoneLeftFoot);
    case kBoneRightLowerLeg:
        return Mid(human, global, kBoneRightLowerLeg, kBoneRightFoot);
    case kBoneSpine:
        if (Present(human, kBoneChest))
            return Mid(human, global, kBoneSpine, kBoneChest);
        // Without a chest the spine stands for the whole trunk and leans towards the upper arms:
        // spine at y = 1 and both arms at 1.4 give 0.1 + 0.45 * 2.8 = 1.36.
        return Add4(Scale4(P(kBoneSpine), 0.1f), Scale4(Add4(P(kBoneLeftUpperArm), P(kBoneRightUpperArm)), 0.45f));
    case kBoneChest:
        // All three optional bones are needed for this average, since an absent one would read as
        // the origin and drag the point there.
        if (Present(human, kBoneNeck) && Present(human, kBoneLeftShoulder) && Present(human, kBoneRightShoulder))
            return Scale4(Add4(Add4(P(kBoneChest), P(kBoneNeck)), Add4(P(kBoneLeftShoulder), P(kBoneRightShoulder))),
                          0.25f);
        return Scale4(Add4(Add4(P(kBoneChest), P(kBoneLeftUpperArm)), P(kBoneRightUpperArm)), kThird);
    case kBoneNeck:
        return Mid(human, global, kBoneNeck, kBoneHead);
    case kBoneLeftShoulder:
        return Mid(human, global, kBoneLeftShoulder, kBoneLeftUpperArm);
    case kBoneRightShoulder:
        return Mid(human, global, kBoneRightShoulder, kBoneRightUpperArm);
    case kBoneLeftUpperArm:
        return Mid(human, global, kBoneLeftUpperArm, kBoneLeftLowerArm);
    case kBoneRightUpperArm:
        return Mid(human, global, kBoneRightUpperArm, kBoneRightLowerArm);
    case kBoneLeftLowerArm:
        return Mid(human, global, kBoneLeftLowerArm, kBoneLeftHand);
    case kBoneRightLowerArm:
        return Mid(human, global, kBoneRightLowerArm, kBoneRightHand);
    default:
        return P(bone);
    }
}

float4 HumanMassCenter(const Human& human, const SkeletonPose& global)
{
    float4 sum;
    float mass = 0;
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!Present(human, bone))
            continue;
        sum = Add4(sum, Scale4(BoneMassPoint(human, global, bone), human.m_BoneMass[bone]));
        mass += human.m_BoneMass[bone];
    }
    // Divides by the mass of the bones present, so absent ones do not pull the centre towards the
    // origin.
    return Scale4(sum, 1 / mass);
}

float4 HumanBodyRotation(const Human& human, const SkeletonPose& global)
{
    const float4 leftLeg = Position(human, global, kBoneLeftUpperLeg);
    const float4 rightLeg = Position(human, global, kBoneRightUpperLeg);
    const float4 leftArm = Position(human, global, kBoneLeftUpperArm);
    const float4 rightArm = Position(human, global, kBoneRightUpperArm);
    // Up runs from the middle of the upper legs to the middle of the upper arms; right sums the
    // left-to-right spans of both pairs, so hips and shoulders each have a say.
    const float4 up = Normalize3(Sub4(Scale4(Add4(leftArm, rightArm), 0.5f), Scale4(Add4(leftLeg, rightLeg), 0.5f)));
    const float4 right = Normalize3(Add4(Sub4(rightLeg, leftLeg), Sub4(rightArm, leftArm)));
    const float4 z = Cross3(right, up);
    // Right need not be perpendicular to up, so x is rebuilt from up and z; up itself is kept.
    const float4 x = Cross3(up, z);
    // Columns x, up, z: m_rc is component r of column c.
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // The signs of the diagonal pick the branch whose leading term, the one starting with 1, is at
    // least 1, so the normalisation never works on a vanishing quaternion. A half turn about y
    // (m00 = -1, m11 = 1, m22 = -1) takes the third branch and gives (0, 4, 0, 0), normalised to
    // (0, 1, 0, 0).
    if (m00 >= 0)
        q = m11 + m22 >= 0 ? float4{m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22}
                           : float4{1 + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12};
    else
        q = m11 - m22 >= 0 ? float4{m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20}
                           : float4{m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01};
    // Taken relative to the reference body rotation, so a body standing exactly as in the
    // reference yields the identity.
    return QuatNormalize(QuatMul(QuatNormalize(q), QuatConjugate(human.m_BodyReferenceX.q)));
}

float4 GoalHintPosition(const Human& human, const SkeletonPose& global, int goal)
{
    const GoalChain& chain = GoalBoneChain(goal);
    const float4 middle = Position(human, global, chain.middle);
    // Relies on the foot goals being numbered before the hand goals. A hand's hint is the middle
    // joint itself; a foot's is shifted along the foot's muscle frame below.
    if (goal >= kGoalLeftHand)
        return middle;
    const int32_t foot = human.m_BoneNodeIndex[chain.end];
    if (foot < 0 || uint32_t(foot) >= global.m_Count)
        return middle;
    const float4 frame = ApplyPostRotation(human, foot, global.m_Transforms.Get()[foot].q);
    // Moves a quarter of the human scale against the y axis of the foot's frame: 0.25 units at
    // scale 1, 0.2 at scale 0.8.
    return Sub4(middle, Scale4(QuatRotate(frame, float4{0, 1, 0, 0}), 0.25f * human.m_HumanScale));
}

float4 ApplyPostRotation(const Human& human, int32_t node, const float4& q)
{
    return QuatNormalize(QuatMul(q, AxesOrRest(HumanSkeletonOf(human), node).m_PostRotation));
}

float4 RemovePostRotation(const Human& human, int32_t node, const float4& q)
{
    return QuatNormalize(QuatMul(q, QuatConjugate(AxesOrRest(HumanSkeletonOf(human), node).m_PostRotation)));
}

void ReprojectParentRotation(const Human& human, SkeletonPose& local, SkeletonPose& global, int parentBone,
                             int childBone)
{
    const Skeleton& skeleton = HumanSkeletonOf(human);
    const int32_t a = human.m_BoneNodeIndex[parentBone];
    const int32_t b = human.m_BoneNodeIndex[childBone];
    if (a < 0 || b < 0)
        return;
    ChainRotationsUnderParent(skeleton, local, global, a, b);
    // Both rotations are copied before a is changed: the first keeps the bone axis, the second
    // restores the child.
    const float4 saved = Entry(local, a).q;
    const float4 childGlobal = Entry(global, b).q;
    float4 reprojected = MusclesToRotation(NodeAxes(skeleton, a), RotationToMuscles(skeleton, local, a));
    AlignBoneAxis(skeleton, saved, reprojected, a);
    Entry(local, a).q = reprojected;
    RestoreChildRotation(skeleton, local, global, a, b, childGlobal);
}

void ReprojectHumanLimbs(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    for (const LimbPair& pair : kLimbPairs)
        ReprojectParentRotation(human, local, global, pair.parent, pair.child);
}

void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int midBone, int endBone,
                      int passes, float thresholdDegrees)
{
    const Skeleton& skeleton = HumanSkeletonOf(human);
    const int32_t a = human.m_BoneNodeIndex[midBone];
    const int32_t b = human.m_BoneNodeIndex[endBone];
    if (a < 0 || b < 0)
        return;
    const Axes& end = AxesOrRest(skeleton, b);
    for (int pass = 0; pass < passes; ++pass)
    {
        ChainRotationsUnderParent(skeleton, local, global, a, b);
        const float4 saved = Entry(local, a).q;
        const float4 childGlobal = Entry(global, b).q;
        // The end's local rotation with its pre- and post-rotation taken off, which leaves the
        // identity when the end is at rest.
        const float4 m =
            QuatNormalize(QuatMul(QuatMul(QuatConjugate(end.m_PreRotation), Entry(local, b).q), end.m_PostRotation));
        // The turn about x: x = 0.2588 and w = 0.9659 give 2 * atan(0.268), about 30 degrees. The
        // ratio is the same for q and -q, and the small substitute for w = 0 makes a half turn
        // come out near 180 degrees.
        const float twist = 2 * std::atan(m.x / (m.w == 0 ? 0.000001f : m.w));
        // Stopping here leaves the local pose as the previous pass left it, but the global pose
        // has already been touched.
        if (std::fabs(twist * 57.29578f) < thresholdDegrees)
            return;
        const float4 rest = QuatMul(end.m_PreRotation, QuatConjugate(end.m_PostRotation));
        // The mid rotation under which the end would sit exactly at rest. Aligning it with the
        // saved bone axis can leave some twist in the end, which the next pass measures again.
        float4 mid = QuatNormalize(QuatMul(childGlobal, QuatConjugate(rest)));
        AlignBoneAxis(skeleton, saved, mid, a);
        Entry(local, a).q = mid;
        RestoreChildRotation(skeleton, local, global, a, b, childGlobal);
    }
}

void RetargetToSkeleton(const Human& human, const HumanPose& bodyPose, const HumanPose* limbPose, const xform& avatarX,
                        HumanPose& output, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = HumanSkeletonOf(human);
    const float scale = human.m_HumanScale;
    CopyHumanPose(output, bodyPose);
    output.m_RootX = PlaceInAvatar(avatarX, output.m_RootX, scale);
    const HumanPose& goalSource = limbPose != nullptr ? *limbPose : bodyPose;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform x = PlaceInAvatar(avatarX, goalSource.m_GoalArray[g].m_X, scale);
        if (g <= kGoalRightFoot)
        {
            const int32_t foot = human.m_BoneNodeIndex[g == kGoalLeftFoot ? kBoneLeftFoot : kBoneRightFoot];
            const float length = foot >= 0 ? AxesOrRest(skeleton, foot).m_Length : 0;
            // Pulls the foot goal back by the foot's length along the goal's own x axis; an absent
            // foot has length 0 and leaves it in place.
            x.t = Sub4(x.t, QuatRotate(x.q, Mul4(x.s, float4{length, 0, 0, 0})));
        }
        output.m_GoalArray[g].m_X = x;
    }

    // The reference pose supplies the nodes that no muscle writes, including the hips whose
    // globals are measured below.
    CopyPose(*human.m_ReferencePose.Get(), local);
    FoldMissingBoneMuscles(human, output);
    HumanPoseToSkeleton(human, output, local);
    // The measures read bones only: the globals up to the last bone's node.
    int32_t lastBone = 0;
    for (int32_t node : human.m_BoneNodeIndex)
        lastBone = std::max(lastBone, node);
    LocalToGlobalUpTo(skeleton, local, global, std::min(lastBone, int32_t(skeleton.m_NodeCount) - 1));

    const float4 center = HumanMassCenter(human, global);
    const float4 body = QuatConjugate(HumanBodyRotation(human, global));
    const int32_t hips = std::max(human.m_BoneNodeIndex[kBoneHips], 0);
    const xform& hipsGlobal = Entry(global, hips);
    xform& hipsLocal = Entry(local, hips);
    // Hips relative to the mass centre, in the body's frame, so that the root set at the end
    // carries the mass centre. With no body rotation, hips at y = 1 and centre at 1.1 give a local
    // y of -0.1.
    hipsLocal.t = QuatRotate(body, Sub4(hipsGlobal.t, center));
    hipsLocal.q = QuatNormalize(QuatMul(body, hipsGlobal.q));
    hipsLocal.s = hipsGlobal.s;

    if (limbPose != nullptr)
    {
        // Values only, so the root and goals placed above survive. The copy brings back unfolded
        // muscles, hence the second fold. The hips keep the placement measured from the body pose.
        CopyHumanPose(output, *limbPose, true);
        FoldMissingBoneMuscles(human, output);
        HumanPoseToSkeleton(human, output, local);
    }
    if (human.m_TranslationDoFEnabled)
        ApplyTranslationDoFs(human, output, local, global);
    Entry(local, 0) = output.m_RootX;
}

void ApplyTranslationDoFs(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    static const int kParentBones[kBodyTDoFCount] = {kBoneHips, kBoneSpine, kBoneChest, kBoneHips,
                                                     kBoneHips, kBoneChest, kBoneChest};
    const Skeleton& skeleton = HumanSkeletonOf(human);
    for (int i = 0; i < kBodyTDoFCount; ++i)
    {
        const int32_t a = human.m_BoneNodeIndex[kParentBones[i]];
        const int32_t c = human.m_BoneNodeIndex[TDoFBone(i)];
        if (a < 0 || c < 0)
            continue;
        const int32_t parent = ParentOf(skeleton, a);
        // Everything here is worked out relative to a's parent, so a's global transform is simply
        // its local one and the real placement of the skeleton does not matter.
        if (parent >= 0)
            Entry(global, parent) = xform();
        Entry(global, a) = Entry(local, a);
        LocalToGlobalChain(skeleton, local, global, c, a);
        const xform& top = Entry(global, a);
        const float4 frame = ApplyPostRotation(human, a, top.q);
        // The offset is scaled by the bone and by the human scale: 0.1 at bone scale 1 and human
        // scale 0.9 moves the joint 0.09.
        const float4 d = Scale4(Mul4(top.s, pose.m_TDoFArray[i]), human.m_HumanScale);
        const float4 moved = QuatRotate(frame, d);
        xform& child = Entry(global, c);
        child.t = {child.t.x + moved.x, child.t.y + moved.y, child.t.z + moved.z, child.t.w};
        // Only c's local transform is rewritten; nodes below c follow it, and later offsets start
        // from the updated local pose.
        GlobalToLocalChain(skeleton, global, local, c, c);
    }
}
}
