/*
 * Checks how per-axis muscle values become joint rotations and back, then how twist and lost
 * rotation are shared between a parent bone and its child. Expected rotations are worked out here
 * from tangents, axis-angle products or known numbers, and compared with the library's result up
 * to quaternion sign. The first tests use a bare set of axes. Later ones build small skeletons in
 * an arena, change a local pose in place, and compare the end bone's global rotation before and
 * after the call, which must stay the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/Human/HumanSkeleton.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/JointMuscles.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"
#include "tests/Runtime/Kinetra/PoseExpectations.h"
#include "tests/support/Kinetra/HumanFixture.h"

using namespace kinetra;
using kinetra_test::BuildPose;
using kinetra_test::BuildSkeleton;
using kinetra_test::ExpectRotation;
using kinetra_test::RecordArena;

namespace
{
// Limits differ on every axis and on each side of zero, so a swapped axis or the wrong limit shows
// in the result. The pre-rotation, post-rotation and signs keep their defaults until a test sets
// them.
Axes WorkedAxes(int type)
{
    Axes axes;
    axes.m_LimitMin = {-0.5f, -0.6f, -0.7f, 0};
    axes.m_LimitMax = {1.0f, 1.1f, 1.2f, 0};
    axes.m_Type = type;
    return axes;
}

// The exact rotation of tangent vector t combined as the type says.
float4 ExactRotation(int type, float ax, float ay, float az)
{
    // Half-angle tangents are the quaternion's x, y and z divided by w, so w can be 1 until the
    // final normalisation.
    const float tx = std::tan(ax / 2), ty = std::tan(ay / 2), tz = std::tan(az / 2);
    // This is the product swing * twist, (0, ty, tz, 1) times (tx, 0, 0, 1): the x twist is
    // applied first. Type 2 multiplies them the other way round, which flips the sign of the two
    // cross terms, and the last return has no cross terms at all.
    if (type == 1)
        return QuatNormalize({tx, ty + tz * tx, tz - ty * tx, 1});
    if (type == 2)
        return QuatNormalize({tx, ty - tz * tx, tz + ty * tx, 1});
    return QuatNormalize({tx, ty, tz, 1});
}
}

TEST(JointMuscles, WorkedValues)
{
    struct Case
    {
        int type;
        float4 muscles;
        float4 expected;
    };
    // A positive muscle scales the maximum and a negative one the minimum: x = 1 gives 1 radian,
    // so sin 0.5 = 0.4795, while x = -1 gives -0.5 radian, so sin(-0.25) = -0.2475. The third and
    // fourth cases use the same muscles and differ only by the cross term of type 1, seen in z.
    const Case cases[] = {
        {0, {1, 0, 0, 0}, {0.4795f, 0, 0, 0.8775f}},
        {0, {-1, 0, 0, 0}, {-0.2475f, 0, 0, 0.9689f}},
        {0, {0.5f, 0.5f, 0, 0}, {0.2387f, 0.2638f, 0, 0.9346f}},
        {1, {0.5f, 0.5f, 0, 0}, {0.2382f, 0.2632f, -0.0672f, 0.9325f}},
        // 5 radians wrap to -1.2832.
        {0, {5, 0, 0, 0}, {std::sin(-1.2832f / 2), 0, 0, std::cos(-1.2832f / 2)}},
    };
    for (const Case& c : cases)
    {
        const Axes axes = WorkedAxes(c.type);
        ExpectRotation(MusclesToRotation(&axes, c.muscles), c.expected, 6e-4f, "worked value");
    }
}

TEST(JointMuscles, AgainstTheExactTangentsAndBack)
{
    // Pre- and post-rotations, signs and every type 0..2 over a grid of
    // muscle values: the rotation agrees with the exact tangent form, and
    // converting back returns the muscles.
    for (int type = 0; type < 3; ++type)
    {
        Axes axes = WorkedAxes(type);
        axes.m_PreRotation = QuatNormalize({0.1f, 0.3f, -0.2f, 0.9f});
        axes.m_PostRotation = QuatNormalize({-0.2f, 0.1f, 0.4f, 0.85f});
        // Flips x and z but not y, which is why ax and az are negated below and ay is not.
        axes.m_Sign = {-1, 1, -1, 1};
        for (float x = -1; x <= 1.001f; x += 0.5f)
            for (float y = -1; y <= 1.001f; y += 0.5f)
                for (float z = -1; z <= 1.001f; z += 0.5f)
                {
                    const float4 muscles{x, y, z, 0};
                    // The limit is chosen by the muscle's own sign, before the axis sign is
                    // applied: x = -1 picks the minimum, giving -0.5, and the flip then makes it
                    // +0.5.
                    const float ax = -(x < 0 ? -x * -0.5f : x * 1.0f);
                    const float ay = y < 0 ? -y * -0.6f : y * 1.1f;
                    const float az = -(z < 0 ? -z * -0.7f : z * 1.2f);
                    const float4 m = ExactRotation(type, ax, ay, az);
                    // The joint's turn sits between the two frames, as pre * m * conjugate(post).
                    // Swapping the order or dropping the conjugate would fail here, because
                    // neither frame is the identity.
                    const float4 expected =
                        QuatNormalize(QuatMul(QuatMul(axes.m_PreRotation, m), QuatConjugate(axes.m_PostRotation)));
                    const float4 rotation = MusclesToRotation(&axes, muscles);
                    ExpectRotation(rotation, expected, 6e-4f, "exact");
                    kinetra_test::ExpectNear3(RotationToMuscles(&axes, rotation), muscles, 1.5e-3f, "round trip");
                }
    }
}

TEST(JointMuscles, EulerTypeRoundTrip)
{
    Axes axes = WorkedAxes(3);
    // Only the pre-rotation is set, so the expected value below is pre * m with nothing on the
    // right.
    axes.m_PreRotation = QuatNormalize({0.2f, 0, 0.1f, 1});
    for (const float4 muscles : {float4{0.3f, -0.4f, 0.5f, 0}, float4{-0.9f, 0.6f, -0.2f, 0}, float4{0, 0, 0, 0}})
    {
        const float4 rotation = MusclesToRotation(&axes, muscles);
        // For the first muscles, (0.3, -0.4, 0.5), the angles are 0.3, -0.24 and 0.6 radians.
        const float ax = muscles.x < 0 ? -muscles.x * -0.5f : muscles.x;
        const float ay = muscles.y < 0 ? -muscles.y * -0.6f : muscles.y * 1.1f;
        const float az = muscles.z < 0 ? -muscles.z * -0.7f : muscles.z * 1.2f;
        // The order matters: x turns first, then y, then z. The tolerance on this product is
        // tight, while the way back gets a looser one.
        const float4 m = QuatMul(QuatFromAxisAngle(0, 0, 1, az),
                                 QuatMul(QuatFromAxisAngle(0, 1, 0, ay), QuatFromAxisAngle(1, 0, 0, ax)));
        ExpectRotation(rotation, QuatMul(axes.m_PreRotation, m), 1e-5f, "Rz Ry Rx");
        // The arctangent approximation is good to about 0.005 rad.
        kinetra_test::ExpectNear3(RotationToMuscles(&axes, rotation), muscles, 1e-2f, "euler round trip");
    }
    // Straight up on y: the angles still give the rotation back.
    const float4 steep = QuatMul(QuatFromAxisAngle(0, 1, 0, -1.5707963f), QuatFromAxisAngle(1, 0, 0, 0.3f));
    Axes plain = WorkedAxes(3);
    // Limits of 1 on x and z make those muscles equal to radians, and 2 on y puts the quarter turn
    // at about -0.785.
    plain.m_LimitMin = {-1, -2, -1, 0};
    plain.m_LimitMax = {1, 2, 1, 0};
    const float4 muscles = RotationToMuscles(&plain, steep);
    ExpectRotation(MusclesToRotation(&plain, muscles), steep, 1e-3f, "gimbal");
}

TEST(JointMuscles, RestZeroLimitsUnusualSignsAndNoAxes)
{
    for (int type = 0; type < 3; ++type)
    {
        Axes axes = WorkedAxes(type);
        axes.m_PreRotation = QuatNormalize({0.3f, 0.1f, 0, 1});
        axes.m_PostRotation = QuatNormalize({0, 0.2f, 0.5f, 1});
        // Zero muscles leave m as the identity, so only the two frames remain, whatever the type.
        ExpectRotation(MusclesToRotation(&axes, {}),
                       QuatNormalize(QuatMul(axes.m_PreRotation, QuatConjugate(axes.m_PostRotation))), 1e-6f, "rest");
    }
    Axes locked = WorkedAxes(0);
    // With both limits at 0 every y muscle means no turn. Going back, the axis has no range to
    // divide by, and the result must be exactly 0 even for a rotation of 0.4 about y.
    locked.m_LimitMin.y = 0;
    locked.m_LimitMax.y = 0;
    ExpectRotation(MusclesToRotation(&locked, {0, 0.9f, 0, 0}), {0, 0, 0, 1}, 1e-6f, "locked axis");
    EXPECT_EQ(RotationToMuscles(&locked, QuatFromAxisAngle(0, 1, 0, 0.4f)).y, 0);

    Axes unusual = WorkedAxes(0);
    unusual.m_LimitMin.x = 0.2f;  // minimum above 0
    unusual.m_LimitMax.z = -0.3f; // maximum below 0
    // A limit on the wrong side of zero is not used as a scale; the muscle counts as radians. Here
    // -0.4 gives -0.4 radian, where scaling by the 0.2 minimum would give a turn of only 0.08.
    ExpectRotation(MusclesToRotation(&unusual, {-0.4f, 0, 0, 0}), QuatFromAxisAngle(1, 0, 0, -0.4f), 6e-4f, "min>0");
    ExpectRotation(MusclesToRotation(&unusual, {0, 0, 0.5f, 0}), QuatFromAxisAngle(0, 0, 1, 0.5f), 6e-4f, "max<0");

    // Without axes the three values are taken directly as x, y and z beside w = 1 and normalised.
    // The way back divides by w, which undoes the normalisation.
    const float4 raw = MusclesToRotation(nullptr, {0.1f, 0.2f, 0.3f, 0});
    ExpectRotation(raw, QuatNormalize({0.1f, 0.2f, 0.3f, 1}), 1e-6f, "no axes");
    kinetra_test::ExpectNear3(RotationToMuscles(nullptr, raw), {0.1f, 0.2f, 0.3f, 0}, 1e-6f, "no axes back");
    // A 2-radian twist with maximum 1 is not clamped.
    const Axes worked = WorkedAxes(0);
    EXPECT_NEAR(RotationToMuscles(&worked, QuatFromAxisAngle(1, 0, 0, 2)).x, 2, 1e-4f);
}

TEST(JointMuscles, NodeConversionsAndBoneAxisAlignment)
{
    RecordArena arena;
    Axes axes = WorkedAxes(1);
    axes.m_PostRotation = QuatFromAxisAngle(0, 0, 1, 0.5f);
    // Node 1 is the child of node 0 and uses the single axes entry; the -1 for node 0 means it has
    // none.
    Skeleton* skeleton = BuildSkeleton(arena, {-1, 0}, {axes}, {-1, 0});
    SkeletonPose* pose = BuildPose(arena, std::vector<xform>(2));
    MusclesToRotation(*skeleton, *pose, {0.2f, -0.3f, 0.4f, 0}, 1);
    // Tolerance 0: the node overload must give the very same numbers as the call on the axes.
    ExpectRotation(pose->m_Transforms.Get()[1].q, MusclesToRotation(&axes, {0.2f, -0.3f, 0.4f, 0}), 0, "node");
    kinetra_test::ExpectNear3(RotationToMuscles(*skeleton, *pose, 1), {0.2f, -0.3f, 0.4f, 0}, 1.5e-3f, "node back");

    // Aligning: the bone axis (x of r . post) of the result equals the
    // reference's, and the turn was the shortest one.
    const float4 reference = QuatFromAxisAngle(0, 1, 0, 0.7f);
    float4 rotation = QuatFromAxisAngle(1, 0, 0, 0.4f);
    AlignBoneAxis(*skeleton, reference, rotation, 1);
    const float4 unitX{1, 0, 0, 0};
    const float4 wanted = QuatRotate(QuatMul(reference, axes.m_PostRotation), unitX);
    const float4 got = QuatRotate(QuatMul(rotation, axes.m_PostRotation), unitX);
    // Only the direction of the axis is compared; the twist about it may differ from the
    // reference's.
    kinetra_test::ExpectNear3(got, wanted, 1e-5f, "bone axis");
    // Node 0 has no axes: left alone.
    float4 untouched = QuatFromAxisAngle(1, 0, 0, 0.4f);
    AlignBoneAxis(*skeleton, reference, untouched, 0);
    ExpectRotation(untouched, QuatFromAxisAngle(1, 0, 0, 0.4f), 0, "no axes");
}

namespace
{
// A two-bone human chain (LeftLowerArm -> LeftHand) under a root.
struct TwistChain
{
    // Node 0 is the root without axes, node 1 takes the middle bone's axes and node 2 the end's.
    TwistChain(const Axes& mid, const Axes& end)
    {
        skeleton = BuildSkeleton(arena, {-1, 0, 1}, {mid, end}, {-1, 0, 1});
        human = arena.New<Human>();
        human->m_HumanSkeleton.Set(skeleton);
        human->m_BoneNodeIndex[kBoneLeftLowerArm] = 1;
        human->m_BoneNodeIndex[kBoneLeftHand] = 2;
        local = BuildPose(arena, std::vector<xform>(3));
        global = BuildPose(arena, std::vector<xform>(3));
        // A turned root makes local and global rotations differ, so mixing up the two spaces
        // changes the result.
        local->m_Transforms.Get()[0].q = QuatFromAxisAngle(0, 1, 0, 0.9f);
    }
    float4 EndGlobal()
    {
        // Works in a fresh pose, so the answer depends on local alone and leaves the global member
        // untouched.
        SkeletonPose* g = BuildPose(arena, std::vector<xform>(3));
        LocalToGlobal(*skeleton, *local, *g);
        return g->m_Transforms.Get()[2].q;
    }
    // The skeleton, human and poses below are built in this arena and are not freed one by one.
    RecordArena arena;
    Skeleton* skeleton = nullptr;
    Human* human = nullptr;
    SkeletonPose* local = nullptr;
    // Handed to the functions under test. No test brings it up to date with local first or reads
    // it afterwards.
    SkeletonPose* global = nullptr;
};
}

TEST(JointMuscles, EndTwistMovesIntoTheMiddleBone)
{
    Axes same = WorkedAxes(1);
    TwistChain chain(same, same);
    chain.local->m_Transforms.Get()[1].q = QuatFromAxisAngle(0, 0, 1, 0.3f);
    chain.local->m_Transforms.Get()[2].q = QuatFromAxisAngle(1, 0, 0, 0.8f);
    const float4 before = chain.EndGlobal();
    // Passing 1 moves the whole twist. The last argument is the smallest twist, in degrees, worth
    // moving.
    TransferEndTwist(*chain.human, *chain.local, *chain.global, kBoneLeftLowerArm, kBoneLeftHand, 1, 0.05f);
    ExpectRotation(chain.local->m_Transforms.Get()[2].q, {0, 0, 0, 1}, 1e-5f, "end without twist");
    // The twist is multiplied on the right, so it turns about the middle bone's own x axis. Since
    // the end loses the same factor, the product of the two is unchanged.
    ExpectRotation(chain.local->m_Transforms.Get()[1].q,
                   QuatMul(QuatFromAxisAngle(0, 0, 1, 0.3f), QuatFromAxisAngle(1, 0, 0, 0.8f)), 1e-5f,
                   "mid turned about its own axis");
    ExpectRotation(chain.EndGlobal(), before, 1e-5f, "end keeps its orientation");

    // Below 0.05 degrees nothing changes.
    TwistChain small(same, same);
    // 0.0005 radian is about 0.029 degrees, under the limit, so both bones must keep their exact
    // values.
    small.local->m_Transforms.Get()[2].q = QuatFromAxisAngle(1, 0, 0, 0.0005f);
    TransferEndTwist(*small.human, *small.local, *small.global, kBoneLeftLowerArm, kBoneLeftHand, 1, 0.05f);
    ExpectRotation(small.local->m_Transforms.Get()[2].q, QuatFromAxisAngle(1, 0, 0, 0.0005f), 0, "small twist");
    ExpectRotation(small.local->m_Transforms.Get()[1].q, {0, 0, 0, 1}, 0, "mid untouched");

    // Differing frames (the mid's bone axis 0.5 rad off the end's): the mid
    // takes only the part of the twist that lies about its own axis.
    Axes tilted = same;
    tilted.m_PostRotation = QuatFromAxisAngle(0, 0, 1, 0.5f);
    TwistChain differing(tilted, same);
    differing.local->m_Transforms.Get()[2].q = QuatFromAxisAngle(1, 0, 0, 0.8f);
    const float4 differingBefore = differing.EndGlobal();
    TransferEndTwist(*differing.human, *differing.local, *differing.global, kBoneLeftLowerArm, kBoneLeftHand, 1, 0.05f);
    const float4 mid = differing.local->m_Transforms.Get()[1].q;
    // A rotation about the mid's own axis (cos 0.5, sin 0.5, 0) ...
    EXPECT_NEAR(mid.z, 0, 1e-5f);
    // This cross product is zero when (mid.x, mid.y) is parallel to (cos 0.5, sin 0.5).
    EXPECT_NEAR(mid.x * std::sin(0.5f) - mid.y * std::cos(0.5f), 0, 1e-5f);
    // ... by the twist's share on that axis.
    const float share = 2 * std::atan(std::tan(0.4f) * std::cos(0.5f));
    // The angle comes from the vector part's length and w; z was just shown to be 0. The share is
    // about 0.71 of the 0.8 radian, and the end keeps the remainder.
    EXPECT_NEAR(2 * std::atan2(std::sqrt(mid.x * mid.x + mid.y * mid.y), mid.w), share, 1e-4f);
    EXPECT_LT(share, 0.8f);
    ExpectRotation(differing.EndGlobal(), differingBefore, 1e-5f, "end orientation kept");
}

TEST(JointMuscles, ReprojectKeepsWhatTheLimitsHold)
{
    Axes axes = WorkedAxes(1);
    axes.m_PostRotation = QuatFromAxisAngle(0, 1, 0, 0.3f);
    TwistChain chain(axes, axes);
    // Made from muscles, so the axes can express it fully and reprojecting has nothing to drop.
    const float4 parent = MusclesToRotation(&axes, {0.3f, -0.4f, 0.5f, 0});
    chain.local->m_Transforms.Get()[1].q = parent;
    chain.local->m_Transforms.Get()[2].q = QuatFromAxisAngle(0, 0, 1, 0.6f);
    const float4 before = chain.EndGlobal();
    ReprojectParentRotation(*chain.human, *chain.local, *chain.global, kBoneLeftLowerArm, kBoneLeftHand);
    ExpectRotation(chain.local->m_Transforms.Get()[1].q, parent, 1e-3f, "parent unchanged");
    ExpectRotation(chain.local->m_Transforms.Get()[2].q, QuatFromAxisAngle(0, 0, 1, 0.6f), 1e-3f, "child");
    ExpectRotation(chain.EndGlobal(), before, 1e-5f, "child orientation");

    // A locked twist: the parent's twist is dropped, its bone axis kept,
    // and the child keeps its orientation in space.
    Axes locked = axes;
    // With no x range the twist muscle can hold nothing, while the y and z swing still passes.
    locked.m_LimitMin.x = 0;
    locked.m_LimitMax.x = 0;
    TwistChain lockedChain(locked, locked);
    const float4 twisted = QuatMul(QuatFromAxisAngle(0, 0, 1, 0.4f), QuatFromAxisAngle(1, 0, 0, 0.7f));
    // Multiplying by the conjugate cancels the post-rotation, so rotation * post is exactly the
    // swing of 0.4 about z after the twist of 0.7 about x.
    lockedChain.local->m_Transforms.Get()[1].q = QuatMul(twisted, QuatConjugate(locked.m_PostRotation));
    lockedChain.local->m_Transforms.Get()[2].q = QuatFromAxisAngle(0, 1, 0, 0.2f);
    const float4 lockedBefore = lockedChain.EndGlobal();
    const float4 axisBefore =
        QuatRotate(QuatMul(lockedChain.local->m_Transforms.Get()[1].q, locked.m_PostRotation), {1, 0, 0, 0});
    ReprojectParentRotation(*lockedChain.human, *lockedChain.local, *lockedChain.global, kBoneLeftLowerArm,
                            kBoneLeftHand);
    const float4 axisAfter =
        QuatRotate(QuatMul(lockedChain.local->m_Transforms.Get()[1].q, locked.m_PostRotation), {1, 0, 0, 0});
    kinetra_test::ExpectNear3(axisAfter, axisBefore, 1e-4f, "bone axis kept");
    // Type 1 twists before it swings, so removing the twist leaves the 0.4 swing whole. The
    // child's local rotation has to take up the lost 0.7.
    ExpectRotation(QuatMul(lockedChain.local->m_Transforms.Get()[1].q, locked.m_PostRotation),
                   QuatFromAxisAngle(0, 0, 1, 0.4f), 1e-3f, "twist dropped");
    ExpectRotation(lockedChain.EndGlobal(), lockedBefore, 1e-5f, "child orientation kept");
}
