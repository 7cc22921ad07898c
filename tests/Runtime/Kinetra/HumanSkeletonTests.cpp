/*
 * Measures a human skeleton (body rotation, mass points, mass centre) and retargets muscle poses
 * onto it, then reads muscles and measures back from the result to compare them with the input.
 * HumanFixture builds the skeleton with chosen proportions or missing bones, and FillMusclePose
 * supplies the muscle values. RetargetToSkeleton writes local transforms and an output pose with
 * the root and goals. The measures take global transforms, so LocalToGlobal has to run before
 * them. Several tests change settings on the fixture's human in place, which is why each test
 * builds its own fixture.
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
using kinetra_test::ExpectNear3;
using kinetra_test::ExpectRotation;
using kinetra_test::HumanFixture;
using kinetra_test::HumanProportions;

namespace
{
// The muscle value a bone's node carries in a local pose, read back.
float MuscleOfBone(const HumanFixture& fixture, const SkeletonPose& local, int bone, int lane)
{
    const float4 m = RotationToMuscles(fixture.skeleton(), local, fixture.Node(bone));
    return lane == 0 ? m.x : lane == 1 ? m.y : m.z;
}

// The scale is not set here and stays at the xform default. A test that needs another scale sets
// it afterwards.
xform RootAt(float4 t, float4 q)
{
    xform x;
    x.t = t;
    x.q = q;
    return x;
}

// Checks every muscle of every present bone and of every finger phalange.
void ExpectMusclesBack(HumanFixture& fixture, const SkeletonPose& local, const HumanPose& pose, float tolerance)
{
    const Human& human = fixture.human();
    // Bone 0 is not checked here. Absent bones have a negative node index and are skipped, since
    // there is no node to read.
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
    {
        if (fixture.Node(bone) < 0)
            continue;
        // The map names, for each axis of the bone, the muscle that drives it. A negative entry
        // means the axis has no muscle and must not be used as an index.
        const BoneMuscles& map = BoneMuscleMap(bone);
        const int8_t lanes[3] = {map.x, map.y, map.z};
        for (int lane = 0; lane < 3; ++lane)
        {
            if (lanes[lane] < 0)
                continue;
            EXPECT_NEAR(MuscleOfBone(fixture, local, bone, lane), pose.m_DoFArray[lanes[lane]], tolerance)
                << BoneName(bone) << " lane " << lane;
        }
    }
    // Reads the left hand only, so the check also works for a fixture whose right hand is
    // disabled.
    const Hand& hand = *human.m_LeftHandBones.Get();
    for (int finger = 0; finger < kFingerCount; ++finger)
    {
        // A finger has three nodes and four muscle values. Finger 2, for example, reads nodes 6
        // and 8 and muscles 8, 9 and 11. Spread sits on the y lane and stretch on the z lane.
        const float4 proximal = RotationToMuscles(fixture.skeleton(), local, hand.m_FingerNodeIndex[3 * finger]);
        EXPECT_NEAR(proximal.y, pose.m_LeftHandPose.m_DoFArray[4 * finger + 1], tolerance) << "spread";
        EXPECT_NEAR(proximal.z, pose.m_LeftHandPose.m_DoFArray[4 * finger + 0], tolerance) << "1 stretched";
        const float4 distal = RotationToMuscles(fixture.skeleton(), local, hand.m_FingerNodeIndex[3 * finger + 2]);
        EXPECT_NEAR(distal.z, pose.m_LeftHandPose.m_DoFArray[4 * finger + 3], tolerance) << "3 stretched";
        // The last phalange only stretches, so any spread read back here would have leaked in from
        // another lane.
        EXPECT_NEAR(distal.y, 0, tolerance);
    }
}
}

TEST(HumanMeasures, BodyRotationOfTheWorkedFrame)
{
    HumanFixture fixture;
    // The test places four joints only, the tops of the legs and arms. Left to right runs along +x
    // and legs to arms along +y, so the measured frame is the identity.
    SkeletonPose& global = fixture.NewPose();
    xform* g = global.m_Transforms.Get();
    g[fixture.Node(kBoneLeftUpperLeg)].t = {-0.1f, 0, 0, 0};
    g[fixture.Node(kBoneRightUpperLeg)].t = {0.1f, 0, 0, 0};
    g[fixture.Node(kBoneLeftUpperArm)].t = {-0.2f, 0.5f, 0, 0};
    g[fixture.Node(kBoneRightUpperArm)].t = {0.2f, 0.5f, 0, 0};
    ExpectRotation(HumanBodyRotation(fixture.human(), global), {0, 0, 0, 1}, 1e-6f, "identity");

    // The same frame turned 0.7 rad about y (and the reference turned by 0.2)
    // measures 0.5 rad.
    const float4 turn = QuatFromAxisAngle(0, 1, 0, 0.7f);
    for (int bone : {kBoneLeftUpperLeg, kBoneRightUpperLeg, kBoneLeftUpperArm, kBoneRightUpperArm})
        g[fixture.Node(bone)].t = QuatRotate(turn, g[fixture.Node(bone)].t);
    // The result is relative to the reference rotation, so the expected angle is 0.7 - 0.2 = 0.5.
    fixture.human().m_BodyReferenceX.q = QuatFromAxisAngle(0, 1, 0, 0.2f);
    ExpectRotation(HumanBodyRotation(fixture.human(), global), QuatFromAxisAngle(0, 1, 0, 0.5f), 1e-5f, "turned");

    // Turned half around (m00 < 0 takes the other branches): still exact.
    const float4 back = QuatFromAxisAngle(0, 1, 0, 2.6f);
    for (int bone : {kBoneLeftUpperLeg, kBoneRightUpperLeg, kBoneLeftUpperArm, kBoneRightUpperArm})
        g[fixture.Node(bone)].t = QuatRotate(back, g[fixture.Node(bone)].t);
    // The joints were already turned by 0.7, so they now stand at 0.7 + 2.6 = 3.3 rad. Less the
    // reference's 0.2, that leaves 3.1.
    ExpectRotation(HumanBodyRotation(fixture.human(), global), QuatFromAxisAngle(0, 1, 0, 3.1f), 1e-5f, "behind");
}

TEST(HumanMeasures, MassPointsAndCentre)
{
    HumanProportions noChest;
    noChest.chest = false;
    HumanFixture fixture(noChest);
    SkeletonPose& global = fixture.NewPose();
    // Mass points are taken from global positions, so the local reference pose has to be converted
    // first.
    LocalToGlobal(fixture.skeleton(), fixture.reference(), global);
    const Human& human = fixture.human();
    auto P = [&](int bone) { return global.m_Transforms.Get()[fixture.Node(bone)].t; };
    // Without a chest the spine's point leans on the arms: 0.1 of the spine and 0.45 of each upper
    // arm. The weights add up to 1, so the point moves along with the body.
    const float4 spine =
        Add4(Scale4(P(kBoneSpine), 0.1f), Scale4(Add4(P(kBoneLeftUpperArm), P(kBoneRightUpperArm)), 0.45f));
    ExpectNear3(BoneMassPoint(human, global, kBoneSpine), spine, 1e-6f, "spine without chest");
    // A limb bone has its mass halfway between its own joint and the next one.
    ExpectNear3(BoneMassPoint(human, global, kBoneLeftLowerArm),
                Scale4(Add4(P(kBoneLeftLowerArm), P(kBoneLeftHand)), 0.5f), 1e-6f, "lower arm");
    // The head is not averaged with another joint, hence the exact comparison.
    ExpectNear3(BoneMassPoint(human, global, kBoneHead), P(kBoneHead), 0, "own position");
    // A symmetric pose (the reference offsets without their rotations): the
    // lower arms' mass points mirror each other.
    SkeletonPose& symmetric = fixture.NewPose();
    // Starts at 1 because node 0 has no parent to add to. Going up by index works only if each
    // parent comes before its children, so that its position is already summed.
    for (uint32_t i = 1; i < HumanFixture::kNodeCount; ++i)
    {
        const int32_t parent = fixture.skeleton().m_Nodes.Get()[i].m_ParentIndex;
        symmetric.m_Transforms.Get()[i].t =
            Add4(symmetric.m_Transforms.Get()[parent].t, fixture.reference().m_Transforms.Get()[i].t);
    }
    const float4 left = BoneMassPoint(human, symmetric, kBoneLeftLowerArm);
    const float4 right = BoneMassPoint(human, symmetric, kBoneRightLowerArm);
    // Mirroring is a sign change of x, as the body's middle plane is x = 0.
    ExpectNear3(left, {-right.x, right.y, right.z, 0}, 1e-6f, "mirror");
    // Two points both lying on the middle plane would pass the mirror check as well, so the left
    // one must be clearly out to the side.
    EXPECT_LT(left.x, -0.2f);

    // The centre by hand: the present bones only (no chest).
    float4 sum;
    float mass = 0;
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
        if (fixture.Node(bone) >= 0)
        {
            sum = Add4(sum, Scale4(BoneMassPoint(human, global, bone), human.m_BoneMass[bone]));
            // Only present bones count towards the divisor. Dividing by the mass of all bones
            // would pull the centre towards the origin whenever one is missing.
            mass += human.m_BoneMass[bone];
        }
    ExpectNear3(HumanMassCenter(human, global), Scale4(sum, 1 / mass), 1e-6f, "centre");

    // With a chest but no neck: the chest's point is the mean of it and the arms.
    HumanProportions noNeck;
    // Taking out the neck while keeping the chest selects another rule for the chest's point: a
    // third each of the chest and the two upper arms.
    noNeck.neck = false;
    HumanFixture necked(noNeck);
    SkeletonPose& g2 = necked.NewPose();
    LocalToGlobal(necked.skeleton(), necked.reference(), g2);
    auto Q = [&](int bone) { return g2.m_Transforms.Get()[necked.Node(bone)].t; };
    ExpectNear3(BoneMassPoint(necked.human(), g2, kBoneChest),
                Scale4(Add4(Add4(Q(kBoneChest), Q(kBoneLeftUpperArm)), Q(kBoneRightUpperArm)), 0.33333334f), 1e-6f,
                "chest without neck");
}

TEST(HumanMeasures, FoldingMissingBones)
{
    HumanProportions missing;
    missing.neck = false;
    missing.shoulders = false;
    HumanFixture fixture(missing);
    HumanPose pose;
    kinetra_test::FillMusclePose(pose, 3);
    // Folding changes the pose in place, so the sums below need the values from before it.
    const HumanPose original = pose;
    FoldMissingBoneMuscles(fixture.human(), pose);
    for (int i = 0; i < 3; ++i)
    {
        // The neck's three muscles move onto the next three at full weight. The source must then
        // be 0, or the same motion would still be stored twice.
        EXPECT_EQ(pose.m_DoFArray[6 + i], 0);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[9 + i], original.m_DoFArray[9 + i] + original.m_DoFArray[6 + i]);
        EXPECT_EQ(pose.m_DoFArray[i], original.m_DoFArray[i]) << "chest present";
    }
    // Shoulder muscles pass on only a fraction. A value of 0.4 in muscle 34 adds 0.06 to muscle
    // 36.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], original.m_DoFArray[36] + 0.15f * original.m_DoFArray[34]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], original.m_DoFArray[37] + 0.28125f * original.m_DoFArray[35]);
    // The right side follows the left nine entries later: 35 into 37 becomes 44 into 46.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[46], original.m_DoFArray[46] + 0.28125f * original.m_DoFArray[44]);
    EXPECT_EQ(pose.m_DoFArray[34], 0);
    EXPECT_EQ(pose.m_DoFArray[43], 0);

    HumanFixture whole;
    HumanPose kept = original;
    // With every bone present nothing may be folded, so all muscles must stay exactly equal.
    FoldMissingBoneMuscles(whole.human(), kept);
    for (int i = 0; i < kBodyDoFCount; ++i)
        EXPECT_EQ(kept.m_DoFArray[i], original.m_DoFArray[i]);
}

TEST(HumanMeasures, MusclesToSkeletonLeavesHipsAbsentBonesAndDisabledHands)
{
    HumanFixture fixture;
    // Has to be set before the conversion, which is expected to pass over a disabled hand.
    fixture.human().m_RightHandEnabled = false;
    HumanPose pose;
    kinetra_test::FillMusclePose(pose, 5);
    SkeletonPose& local = fixture.NewPose();
    // The conversion writes into an existing pose, so the nodes it leaves out need valid
    // transforms beforehand.
    CopyPose(fixture.reference(), local);
    xform marker;
    // A turn of 3 rad is far from a normal joint rotation, so a node that was written after all
    // would not match it by chance.
    marker.q = QuatFromAxisAngle(1, 0, 0, 3);
    local.m_Transforms.Get()[fixture.Node(kBoneHips)] = marker;
    const int32_t rightFinger = fixture.human().m_RightHandBones->m_FingerNodeIndex[4];
    local.m_Transforms.Get()[rightFinger] = marker;
    HumanPoseToSkeleton(fixture.human(), pose, local);
    ExpectRotation(local.m_Transforms.Get()[fixture.Node(kBoneHips)].q, marker.q, 0, "hips");
    ExpectRotation(local.m_Transforms.Get()[rightFinger].q, marker.q, 0, "disabled hand");
    // Shows that the call did set the other bones; a conversion that did nothing would pass the
    // two checks above.
    ExpectMusclesBack(fixture, local, pose, 2e-3f);
}

TEST(Retarget, TwoProportionsGiveTheSameMusclesAndPlaceTheBodyFrame)
{
    HumanPose pose;
    kinetra_test::FillMusclePose(pose, 11);
    // The root's translation is in units of the human scale. At scale 1.25, (0.2, 0.9, -0.3)
    // should come out as (0.25, 1.125, -0.375).
    pose.m_RootX = RootAt({0.2f, 0.9f, -0.3f, 0}, QuatFromAxisAngle(0, 1, 0, 0.6f));
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = RootAt({0.1f * float(g), 0.2f, 0.3f, 0}, QuatFromAxisAngle(0, 0, 1, 0.1f * float(g)));

    HumanProportions tall;
    tall.legs = 1.3f;
    tall.spine = 1.1f;
    tall.arms = 0.8f;
    tall.humanScale = 1.25f;
    // The same pose goes onto both bodies. Muscle values are independent of bone lengths and must
    // read back the same, while positions grow with the human scale.
    for (const HumanProportions& proportions : {HumanProportions(), tall})
    {
        HumanFixture fixture(proportions);
        SkeletonPose& local = fixture.NewPose();
        SkeletonPose& global = fixture.NewPose();
        HumanPose output;
        InitHumanPose(&output);
        // With no limb pose the goals and bone rotations come from the pose itself, and the
        // default xform leaves the avatar out of the result.
        RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, local, global);
        ExpectMusclesBack(fixture, local, pose, 2e-3f);

        // The measured body frame of the result is the pose's root, its
        // translation in human scale.
        SkeletonPose& result = fixture.NewPose();
        // Globals are computed afresh from the local pose, so the measures test what was written
        // there and not the global pose used during retargeting.
        LocalToGlobal(fixture.skeleton(), local, result);
        ExpectNear3(HumanMassCenter(fixture.human(), result), Scale4(pose.m_RootX.t, proportions.humanScale), 1e-5f,
                    "mass centre");
        // The body rotation reads a matrix whose x and z columns keep the
        // length of right x up, so it follows a turn of the body only
        // approximately when right and up are not perpendicular.
        ExpectRotation(HumanBodyRotation(fixture.human(), result), pose.m_RootX.q, 0.03f, "body rotation");
        ExpectNear3(output.m_RootX.t, Scale4(pose.m_RootX.t, proportions.humanScale), 1e-6f, "root");
        ExpectRotation(local.m_Transforms.Get()[0].q, pose.m_RootX.q, 1e-6f, "node 0 is the root");

        // Foot goals move back along their own x by the foot's length.
        const Axes& foot =
            fixture.skeleton()
                .m_JointAxes.Get()[fixture.skeleton().m_Nodes.Get()[fixture.Node(kBoneLeftFoot)].m_AxesIndex];
        // The goal's translation is multiplied by the human scale, but the foot length taken off
        // it is not.
        const xform& goal = pose.m_GoalArray[kGoalLeftFoot].m_X;
        const float4 expected =
            Sub4(Scale4(goal.t, proportions.humanScale), QuatRotate(goal.q, {foot.m_Length, 0, 0, 0}));
        ExpectNear3(output.m_GoalArray[kGoalLeftFoot].m_X.t, expected, 1e-6f, "foot goal");
        // Hand goals are only scaled, with no shift along their own axis.
        ExpectNear3(output.m_GoalArray[kGoalLeftHand].m_X.t,
                    Scale4(pose.m_GoalArray[kGoalLeftHand].m_X.t, proportions.humanScale), 1e-6f, "hand goal");
    }
}

// The body pose decides where the root and hips go, while the limb pose supplies the goals and
// bone rotations. The avatar transform is applied on top, to the root and the goals alike.
TEST(Retarget, AvatarTransformAndLimbPose)
{
    HumanFixture fixture;
    HumanPose body, limbs;
    kinetra_test::FillMusclePose(body, 21);
    kinetra_test::FillMusclePose(limbs, 22);
    body.m_RootX = RootAt({0, 1, 0, 0}, QuatFromAxisAngle(0, 1, 0, 0.3f));
    limbs.m_GoalArray[kGoalRightHand].m_X = RootAt({0.5f, 1, 0.2f, 0}, {0, 0, 0, 1});
    xform avatar = RootAt({3, 0, -2, 0}, QuatFromAxisAngle(0, 1, 0, 1.0f));
    avatar.s = {2, 2, 2, 1};

    SkeletonPose& local = fixture.NewPose();
    SkeletonPose& global = fixture.NewPose();
    HumanPose output;
    InitHumanPose(&output);
    RetargetToSkeleton(fixture.human(), body, &limbs, avatar, output, local, global);
    // Root and goals in avatar space; goals from the limb pose.
    ExpectNear3(output.m_RootX.t, ComposeX(avatar, body.m_RootX).t, 1e-5f, "root");
    ExpectNear3(output.m_GoalArray[kGoalRightHand].m_X.t, ComposeX(avatar, limbs.m_GoalArray[kGoalRightHand].m_X).t,
                1e-5f, "limb goal");
    // Bone rotations from the limb pose; the hips as measured for the body.
    ExpectMusclesBack(fixture, local, limbs, 2e-3f);
    SkeletonPose& bodyOnly = fixture.NewPose();
    SkeletonPose& scratch = fixture.NewPose();
    HumanPose bodyOutput;
    InitHumanPose(&bodyOutput);
    // The same body without a limb pose serves as the reference for the hips.
    RetargetToSkeleton(fixture.human(), body, nullptr, avatar, bodyOutput, bodyOnly, scratch);
    const int32_t hips = fixture.Node(kBoneHips);
    // The limb pose has different muscles and so another mass centre. The hips must match exactly,
    // which fails if they are fitted again after the limb rotations go in.
    ExpectNear3(local.m_Transforms.Get()[hips].t, bodyOnly.m_Transforms.Get()[hips].t, 0, "hips from the body");
    ExpectRotation(local.m_Transforms.Get()[hips].q, bodyOnly.m_Transforms.Get()[hips].q, 0, "hips rotation");
}

TEST(Retarget, TranslationOffsets)
{
    HumanFixture fixture;
    fixture.human().m_TranslationDoFEnabled = true;
    // A scale other than 1, so that an offset applied without it would show.
    fixture.human().m_HumanScale = 1.5f;
    HumanPose pose;
    kinetra_test::FillMusclePose(pose, 31);
    SkeletonPose& plain = fixture.NewPose();
    SkeletonPose& scratch = fixture.NewPose();
    HumanPose output;
    InitHumanPose(&output);
    // The baseline is made with offsets switched off, and the flag is then set again for the runs
    // under test.
    fixture.human().m_TranslationDoFEnabled = false;
    RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, plain, scratch);
    fixture.human().m_TranslationDoFEnabled = true;

    // All offsets 0: the same pose.
    SkeletonPose& zero = fixture.NewPose();
    // Relies on FillMusclePose leaving the offsets at 0, as none has been set up to here.
    RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, zero, scratch);
    for (uint32_t i = 0; i < HumanFixture::kNodeCount; ++i)
        ExpectNear3(zero.m_Transforms.Get()[i].t, plain.m_Transforms.Get()[i].t, 1e-6f, "no offsets");

    // The left upper leg moved along the hips' muscle axes.
    pose.m_TDoFArray[3] = {0.02f, -0.01f, 0.03f, 0};
    // The moved leg changes the mass centre, so retargeting may also place the hips differently
    // than in the baseline.
    SkeletonPose& moved = fixture.NewPose();
    RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, moved, scratch);
    const int32_t hips = fixture.Node(kBoneHips), leg = fixture.Node(kBoneLeftUpperLeg);
    // The offset is given along the hips' muscle axes, which differ from the node's own axes by
    // the post rotation.
    const float4 frame = ApplyPostRotation(fixture.human(), hips, moved.m_Transforms.Get()[hips].q);
    // In the hips' parent space: hips rotation applied to the local shift.
    const float4 shift = Sub4(QuatRotate(moved.m_Transforms.Get()[hips].q, moved.m_Transforms.Get()[leg].t),
                              QuatRotate(plain.m_Transforms.Get()[hips].q, plain.m_Transforms.Get()[leg].t));
    // Each leg vector was turned by its own hips rotation and leaves out the hips' translation, so
    // only the offset remains. Along the muscle axes it is 1.5 x (0.02, -0.01, 0.03) = (0.03,
    // -0.015, 0.045).
    ExpectNear3(shift, QuatRotate(frame, Scale4(pose.m_TDoFArray[3], 1.5f)), 1e-5f, "leg offset");
    ExpectNear3(moved.m_Transforms.Get()[fixture.Node(kBoneRightUpperLeg)].t,
                plain.m_Transforms.Get()[fixture.Node(kBoneRightUpperLeg)].t, 1e-6f, "other leg");
}

TEST(Retarget, GoalHints)
{
    HumanFixture fixture;
    SkeletonPose& global = fixture.NewPose();
    LocalToGlobal(fixture.skeleton(), fixture.reference(), global);
    const xform* g = global.m_Transforms.Get();
    // The elbow hint is the joint itself, with no offset, hence the exact comparison.
    ExpectNear3(GoalHintPosition(fixture.human(), global, kGoalLeftHand), g[fixture.Node(kBoneLeftLowerArm)].t, 0,
                "elbow");
    const int32_t foot = fixture.Node(kBoneRightFoot);
    const float4 frame = ApplyPostRotation(fixture.human(), foot, g[foot].q);
    // The knee hint lies 0.25 from the knee, against the y axis of the foot's muscle frame, so it
    // follows the way the foot is turned and not just the leg.
    ExpectNear3(GoalHintPosition(fixture.human(), global, kGoalRightFoot),
                Sub4(g[fixture.Node(kBoneRightLowerLeg)].t, Scale4(QuatRotate(frame, {0, 1, 0, 0}), 0.25f)), 1e-6f,
                "knee");
}

TEST(Retarget, TranslationRowsOfAbsentBonesAreSkipped)
{
    HumanProportions noChest;
    noChest.chest = false;
    HumanFixture fixture(noChest);
    fixture.human().m_TranslationDoFEnabled = true;
    HumanPose pose;
    kinetra_test::FillMusclePose(pose, 7);
    SkeletonPose& plain = fixture.NewPose();
    SkeletonPose& scratch = fixture.NewPose();
    HumanPose output;
    InitHumanPose(&output);
    // This baseline already has offsets enabled, so the later runs differ from it only in the rows
    // they fill.
    RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, plain, scratch);
    // Rows 1, 2, 5 and 6 name the chest: without it they move nothing.
    for (int row : {1, 2, 5, 6})
        pose.m_TDoFArray[row] = {0.05f, 0.04f, 0.03f, 0};
    // An offset for an absent bone is dropped, not handed to a neighbour, so all nodes must stay
    // where they were.
    SkeletonPose& skipped = fixture.NewPose();
    RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, skipped, scratch);
    for (uint32_t i = 0; i < HumanFixture::kNodeCount; ++i)
        ExpectNear3(skipped.m_Transforms.Get()[i].t, plain.m_Transforms.Get()[i].t, 1e-6f, "skipped rows");
    // Row 0 (spine on the hips) still applies.
    pose.m_TDoFArray[0] = {0.05f, 0, 0, 0};
    // The chest rows are still filled here, which shows that skipping them does not stop row 0
    // from being applied.
    SkeletonPose& moved = fixture.NewPose();
    RetargetToSkeleton(fixture.human(), pose, nullptr, xform(), output, moved, scratch);
    const int32_t spine = fixture.Node(kBoneSpine);
    // The offset is 0.05 long, so a bound of 0.01 proves that the spine moved without fixing the
    // direction.
    EXPECT_GT(Length3(Sub4(moved.m_Transforms.Get()[spine].t, plain.m_Transforms.Get()[spine].t)), 0.01f);
}
