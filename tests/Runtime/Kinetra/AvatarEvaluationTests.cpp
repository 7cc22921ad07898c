/*
 * Runs the avatar evaluation steps on small fixtures and compares the results with values worked
 * out by hand. The steps talk through shared records: the output carries the motion frame and
 * human pose, the workspace the next avatar transform and local pose, and the memory what must
 * last until the next frame, such as the pivot and foot transforms. Where a test runs the whole
 * chain, the order is pivot and velocity, retarget, goal pass, skeleton write and finally root
 * motion. Tests of a single step set the fields that earlier steps would have filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"
#include "Runtime/Kinetra/Human/HumanSkeleton.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"
#include "tests/Runtime/Kinetra/PoseExpectations.h"
#include "tests/support/Kinetra/HumanFixture.h"

using namespace kinetra;
using kinetra_test::AvatarFixture;
using kinetra_test::ExpectNear3;
using kinetra_test::ExpectRotation;

namespace
{
xform At(float x, float y, float z)
{
    xform r;
    r.t = {x, y, z, 0};
    return r;
}

// Foot speeds of 1 (left) and 3 (right) over one second without motion.
void SetFeet(AvatarFixture& a, float horizontalWeight)
{
    // The speeds come from the distance between the frame's foot transforms and the pose's foot
    // goals, divided by deltaTime: z goes from 0 to 1 on the left and from 0 to 3 on the right.
    RootMotionFrame& frame = *a.output->m_Motion;
    frame.deltaTime = 1;
    frame.horizontalWeight = horizontalWeight;
    frame.leftFootX = At(-0.2f, 0, 0);
    frame.rightFootX = At(0.2f, 0, 0);
    a.output->m_Pose->m_GoalArray[kGoalLeftFoot].m_X = At(-0.2f, 0, 1);
    a.output->m_Pose->m_GoalArray[kGoalRightFoot].m_X = At(0.2f, 0, 3);
}
}

TEST(AvatarEvaluation, PivotFollowsTheStillerFoot)
{
    struct Case
    {
        float horizontalWeight, weight;
    };
    // With full horizontal weight the pivot weight is left / (left + right) = 1 / (1 + 3) = 0.25,
    // and with none it falls back to 0.5. Weight 0 means the left foot and 1 the right, so a
    // slower left foot draws the pivot to its side.
    for (const Case c : {Case{1, 0.25f}, Case{0, 0.5f}})
    {
        AvatarFixture a;
        SetFeet(a, c.horizontalWeight);
        ComputeAvatarX(*a.constant, *a.input, *a.memory, *a.workspace, *a.output);
        EXPECT_FLOAT_EQ(a.memory->m_PivotWeight, c.weight);
        // The pivot is interpolated between the two goals: for 0.25 that is x = -0.1 and z = 1.5.
        ExpectNear3(a.memory->m_Pivot, {-0.2f + 0.4f * c.weight, 0, 1 + 2 * c.weight, 0}, 1e-6f, "pivot");
        // First evaluation: the velocity is left as the clip gave it.
        ExpectNear3(a.output->m_Motion->velocity, {}, 0, "velocity");
    }

    // Feet still: exactly one half. No time: speeds 0, weight 0.5 and, after
    // the first evaluation, a corrected velocity of 0.
    AvatarFixture still;
    SetFeet(still, 1);
    still.output->m_Motion->deltaTime = 0;
    still.output->m_Motion->velocity = {1, 2, 3, 0};
    // Only evaluations after the first correct the velocity, so the flag must be cleared for the
    // old pivot to count.
    still.memory->m_FirstEval = false;
    // This pivot lies far from the feet, so a correction divided by the zero deltaTime could not
    // go unnoticed.
    still.memory->m_Pivot = {5, 0, 5, 0};
    ComputeAvatarX(*still.constant, *still.input, *still.memory, *still.workspace, *still.output);
    EXPECT_EQ(still.memory->m_PivotWeight, 0.5f);
    ExpectNear3(still.output->m_Motion->velocity, {}, 0, "no time");
}

TEST(AvatarEvaluation, PivotCorrectionMovesTheVelocity)
{
    AvatarFixture a;
    SetFeet(a, 1);
    a.memory->m_FirstEval = false;
    // This is last frame's weight. It puts the reference point halfway between the motion frame's
    // feet, at the origin, before the step replaces it with the new weight.
    a.memory->m_PivotWeight = 0.5f;
    // Last frame's pivot was 0.3 ahead (and 1 up, which is dropped) of the
    // feet's midpoint by last frame's weight.
    a.memory->m_Pivot = {0.1f, 1, 0.3f, 0};
    // The velocity stays in unscaled units. The scale enters when it becomes a displacement: 0.3 *
    // 1 s * 2 = 0.6 along z.
    a.body.human().m_HumanScale = 2;
    ComputeAvatarX(*a.constant, *a.input, *a.memory, *a.workspace, *a.output);
    ExpectNear3(a.output->m_Motion->velocity, {0.1f, 0, 0.3f, 0}, 1e-6f, "corrected");
    ExpectNear3(a.workspace->m_NextAvatarX.t, {0.2f, 0, 0.6f, 0}, 1e-6f, "next avatar, human scale");
    // The root-motion step reads the corrected velocity.
    ApplyAvatarMotion(*a.constant, *a.input, *a.output, *a.memory, *a.workspace);
    ExpectNear3(a.memory->m_AvatarX.t, {0.2f, 0, 0.6f, 0}, 1e-6f, "moved");
}

TEST(AvatarEvaluation, GenericAvatarOnlyMoves)
{
    memory::KinetraAllocator allocator;
    // Without a skeleton, human or root-motion node, the human steps below have nothing to work on
    // and must cope with the absent records.
    AvatarConstant* constant =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    AvatarInput* input = CreateAvatarInput(allocator);
    AvatarMemory* memory = CreateAvatarMemory(allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, allocator);
    // The last flag asks for root motion. It is what gives this avatar a motion frame, which the
    // next lines write to.
    AvatarOutput* output = CreateAvatarOutput(*constant, true, true, allocator);
    output->m_Motion->deltaTime = 0.5f;
    output->m_Motion->velocity = {2, 0, 4, 0};
    output->m_Motion->angularVelocity = {0, 1, 0, 0};
    ComputeAvatarX(*constant, *input, *memory, *workspace, *output);
    RetargetAvatar(*constant, *input, *output, *memory, *workspace, true);
    AvatarGoalPass(*constant, *input, *output, *memory, *workspace, true);
    WriteAvatarSkeleton(*constant, *input, *output, *memory, *workspace);
    // None of the four steps above may move the avatar; that is left to ApplyAvatarMotion. The
    // pivot weight likewise keeps its starting value.
    ExpectNear3(memory->m_AvatarX.t, {}, 0, "still");
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    ApplyAvatarMotion(*constant, *input, *output, *memory, *workspace);
    // Half a second at (2, 0, 4) gives (1, 0, 2), and 1 rad/s about y gives a turn of 0.5 rad. No
    // human means no human scale.
    ExpectNear3(memory->m_AvatarX.t, {1, 0, 2, 0}, 1e-6f, "unscaled delta");
    ExpectRotation(memory->m_AvatarX.q, QuatFromAxisAngle(0, 1, 0, 0.5f), 1e-3f, "turned");
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarConstant(constant, allocator);
}

TEST(AvatarEvaluation, FootStabilisationLimitsTheStep)
{
    struct Case
    {
        // distance is how far the goal lies from the remembered foot along x, and moved is how
        // much of that the step lets through.
        float footSpeed, distance, moved;
    };
    // dt 0.02, avatar still: speed 0.3 allows 0.006 of a 0.01 step; a clip
    // foot speed of 0 (below 0.1) allows nothing of a 0.05 step; 0.8 allows
    // the whole 0.01 step.
    for (const Case c : {Case{0.3f, 0.01f, 0.006f}, Case{0, 0.05f, 0}, Case{0.8f, 0.01f, 0.01f}})
    {
        // A new fixture for each case is needed because the step writes the foot it settled on
        // back to memory.
        AvatarFixture a;
        a.input->m_DeltaTime = 0.02f;
        a.input->m_FootStabilization = true;
        a.memory->m_FirstEval = false;
        // The limit is measured from this remembered foot, which is read only because m_FirstEval
        // is false.
        a.memory->m_LeftFootX = At(0.1f, 0, 0.2f);
        // Equal current and next transforms mean the avatar's own motion adds nothing to the
        // foot's step.
        a.workspace->m_NextAvatarX = a.memory->m_AvatarX;
        a.output->m_Motion->footSpeeds[0] = c.footSpeed;
        a.output->m_Pose->m_GoalArray[kGoalLeftFoot].m_X = At(0.1f + c.distance, 0, 0.2f);
        StabilizeFootGoal(kGoalLeftFoot, *a.constant, *a.input, *a.memory, *a.workspace, *a.output);
        const HumanGoal& goal = a.output->m_Pose->m_GoalArray[kGoalLeftFoot];
        // For speed 0.8 the limit is 0.8 * 0.02 = 0.016, more than the 0.01 asked for, so the goal
        // is reached and not overshot.
        EXPECT_NEAR(goal.m_X.t.x, 0.1f + c.moved, 1e-6f) << c.footSpeed;
        // Memory takes the limited position and not the clip's, so the next frame goes on from
        // where the foot really is.
        EXPECT_NEAR(a.memory->m_LeftFootX.t.x, 0.1f + c.moved, 1e-6f);
        // Stabilising also raises both goal weights to 1, so that the limb follows the goal fully.
        EXPECT_EQ(goal.m_WeightT, 1);
        EXPECT_EQ(goal.m_WeightR, 1);
    }
}

TEST(AvatarEvaluation, FootRotationIsLimitedToo)
{
    AvatarFixture a;
    a.input->m_DeltaTime = 0.1f;
    a.input->m_FootStabilization = true;
    a.memory->m_FirstEval = false;
    a.workspace->m_NextAvatarX = a.memory->m_AvatarX;
    // Clip turns the foot at 1 rad/s (above 10 degrees/s, below 100): of a
    // 0.3 rad turn 0.1 s allows 0.1 rad.
    a.output->m_Motion->footSpeeds[3] = 1;
    a.output->m_Pose->m_GoalArray[kGoalRightFoot].m_X.q = QuatFromAxisAngle(0, 1, 0, 0.3f);
    StabilizeFootGoal(kGoalRightFoot, *a.constant, *a.input, *a.memory, *a.workspace, *a.output);
    // Memory starts without rotation, so the foot ends a third of the way to the clip's 0.3 rad.
    ExpectRotation(a.memory->m_RightFootX.q, QuatFromAxisAngle(0, 1, 0, 0.1f), 2e-3f, "limited turn");
}

TEST(AvatarEvaluation, FootSpacingWithoutStabilisation)
{
    AvatarFixture a;
    // Foot IK alone is enough for the spacing; m_FootStabilization keeps its default here.
    a.input->m_FootIKActive = true;
    a.body.human().m_FootSpacing = 0.1f;
    a.body.human().m_HumanScale = 1.5f;
    a.memory->m_AvatarX.s = {2, 2, 2, 1};
    HumanPose& pose = *a.output->m_Pose;
    pose.m_GoalArray[kGoalLeftFoot].m_X = At(0.3f, 0.1f, 0);
    pose.m_GoalArray[kGoalLeftFoot].m_X.q = QuatFromAxisAngle(1, 0, 0, 0.5f);
    StabilizeFootGoal(kGoalLeftFoot, *a.constant, *a.input, *a.memory, *a.workspace, *a.output);
    // h = rotate(q, (0, 0, -0.15)) with y dropped, times the avatar scale.
    const float4 h = QuatRotate(QuatFromAxisAngle(1, 0, 0, 0.5f), {0, 0, -0.15f, 0});
    // The offset length is 0.1 * 1.5 = 0.15. Tilting it by 0.5 rad leaves z at about -0.132, which
    // the avatar scale doubles to -0.263. The goal's height stays 0.1, since the offset's y is
    // dropped.
    ExpectNear3(pose.m_GoalArray[kGoalLeftFoot].m_X.t, {0.3f + 2 * h.x, 0.1f, 2 * h.z, 0}, 1e-6f, "spaced");
    a.body.human().m_FootSpacing = 0;
    pose.m_GoalArray[kGoalRightFoot].m_X = At(0.3f, 0.1f, 0);
    StabilizeFootGoal(kGoalRightFoot, *a.constant, *a.input, *a.memory, *a.workspace, *a.output);
    ExpectNear3(pose.m_GoalArray[kGoalRightFoot].m_X.t, {0.3f, 0.1f, 0, 0}, 0, "no spacing");
}

TEST(AvatarEvaluation, RetargetGoalPassAndWriteTheAvatarPose)
{
    // The transform and the matrix outputs agree, the mapped nodes take the
    // human local transforms, and the hips keep their global placement.
    AvatarFixture poseOut(true), matrixOut(false);
    for (AvatarFixture* a : {&poseOut, &matrixOut})
    {
        // Both fixtures get the same input, so that their outputs can be compared node by node
        // after the loop.
        kinetra_test::FillMusclePose(*a->output->m_Pose, 41);
        a->output->m_Pose->m_RootX = At(0.1f, 0.95f, 0.2f);
        a->output->m_Pose->m_RootX.q = QuatFromAxisAngle(0, 1, 0, 0.4f);
        a->output->m_Pose->m_GoalArray[kGoalLeftHand].m_WeightT = 0.5f;
        a->memory->m_AvatarX = At(1, 0, -1);
        a->memory->m_AvatarX.q = QuatFromAxisAngle(0, 1, 0, 0.2f);
        a->workspace->m_PostProcess = true;
        RetargetAvatar(*a->constant, *a->input, *a->output, *a->memory, *a->workspace, true);
        EXPECT_EQ(a->output->m_Pose->m_GoalArray[kGoalLeftHand].m_WeightT, 0) << "weights cleared";
        AvatarGoalPass(*a->constant, *a->input, *a->output, *a->memory, *a->workspace, true);
        WriteAvatarSkeleton(*a->constant, *a->input, *a->output, *a->memory, *a->workspace);
    }
    // Goal hints were computed on the retargeted pose.
    const HumanPose& pose = *poseOut.output->m_Pose;
    SkeletonPose& humanGlobal = poseOut.body.NewPose();
    // The workspace holds local transforms. They have to be accumulated down the hierarchy before
    // the lower arm's position can be compared with the hint.
    LocalToGlobal(poseOut.body.skeleton(), *poseOut.workspace->m_LocalPose, humanGlobal);
    ExpectNear3(pose.m_GoalArray[kGoalLeftHand].m_HintT,
                humanGlobal.m_Transforms.Get()[poseOut.body.Node(kBoneLeftLowerArm)].t, 1e-5f, "hint");
    // The foot is remembered even though stabilisation was not switched on, so that switching it
    // on later has a starting point.
    ExpectNear3(poseOut.memory->m_LeftFootX.t, pose.m_GoalArray[kGoalLeftFoot].m_X.t, 0, "foot remembered");

    const SkeletonPose& out = *poseOut.output->m_AvatarPose;
    const SkeletonMatrixPose& matrices = *matrixOut.output->m_AvatarMatrixPose;
    for (uint32_t i = 0; i < out.m_Count; ++i)
    {
        const affineX expected = XformToMatrix(out.m_Transforms.Get()[i]);
        const affineX& m = matrices.m_Matrices.Get()[i];
        kinetra_test::ExpectNear4(m.x, expected.x, 1e-5f, "x");
        kinetra_test::ExpectNear4(m.y, expected.y, 1e-5f, "y");
        kinetra_test::ExpectNear4(m.t, expected.t, 1e-5f, "t");
    }
    // Below the hips the avatar nodes carry the human local transforms
    // (after the limb reprojection, which only turns limb bones about
    // themselves).
    const int32_t head = poseOut.body.Node(kBoneHead);
    // The avatar has one node ahead of the human's, so human node i is avatar node i + 1 here and
    // for the hips below.
    ExpectRotation(out.m_Transforms.Get()[head + 1].q, poseOut.workspace->m_LocalPose->m_Transforms.Get()[head].q,
                   1e-6f, "head");
    // The avatar hips in world space: avatar transform, the avatar's root
    // node, then the human root and hips as retargeted.
    std::vector<xform> world(out.m_Count);
    const Skeleton& avatar = *poseOut.constant->m_AvatarSkeleton.Get();
    for (uint32_t i = 0; i < out.m_Count; ++i)
    {
        const int32_t parent = avatar.m_Nodes.Get()[i].m_ParentIndex;
        // One forward pass is enough because parents stand before their children: world[parent] is
        // final by the time a child reads it.
        world[i] = parent < 0 ? out.m_Transforms.Get()[i] : ComposeX(world[size_t(parent)], out.m_Transforms.Get()[i]);
    }
    const int32_t hips = poseOut.body.Node(kBoneHips);
    // The retargeted m_RootX already contains the avatar transform, so it must not be composed
    // with m_AvatarX a second time.
    const xform expectedHips = ComposeX(pose.m_RootX, poseOut.workspace->m_LocalPose->m_Transforms.Get()[hips]);
    ExpectNear3(world[size_t(hips + 1)].t, expectedHips.t, 1e-5f, "hips placement");
    ExpectRotation(world[size_t(hips + 1)].q, expectedHips.q, 1e-5f, "hips rotation");
    ExpectNear3(world[0].t, poseOut.memory->m_AvatarX.t, 0, "avatar root");
}
