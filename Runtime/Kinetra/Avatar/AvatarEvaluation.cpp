/*
 * Turns evaluated root motion and a human pose into a moved avatar transform and node transforms
 * for its skeleton. The steps pass their results through the per-Animator records: ComputeAvatarX
 * leaves a predicted transform in the workspace, which foot stabilisation compares with the
 * current one to learn how fast the avatar travels. Retargeting works on the workspace's local
 * pose, the goal pass sets its root and applies weighted goals, and the skeleton writer reads it
 * last, so another order would use stale poses. Pivot and foot transforms in AvatarMemory persist
 * between evaluations; m_FirstEval, only read here, says that they cannot be relied on yet.
 */
#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Kinetra/Human/HumanIK.h"
#include "Runtime/Kinetra/Human/HumanSkeleton.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/JointMuscles.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"

namespace kinetra
{
namespace
{
// The human, when the avatar has one and the records it needs exist.
const Human* HumanOf(const AvatarConstant& constant)
{
    // IsHuman also demands a node in the human skeleton, so callers dereference m_HumanSkeleton
    // and use node 0 without a test of their own.
    return IsHuman(constant) ? constant.m_HumanConstant.Get() : nullptr;
}

// CreateAvatarWorkspace leaves these null for a generic avatar, so the steps that use them test
// here first.
bool HasHumanPoses(const AvatarWorkspace& workspace)
{
    return workspace.m_LocalPose != nullptr && workspace.m_GlobalPose != nullptr && workspace.m_ScratchPose != nullptr;
}

// |e| of a foot's new goal seen from its previous transform.
float FootSpeed(const xform& delta, const xform& goal, const xform& previous, float deltaTime)
{
    // Carrying the goal through the root-motion delta makes it comparable with the previous foot:
    // if the body advances 0.1 and the foot slides back 0.1 relative to it, the speed is zero. The
    // caller excludes a zero deltaTime.
    const float4 moved = QuatRotate(delta.q, Mul4(delta.s, goal.t));
    float4 e = Sub4(Add4(delta.t, moved), previous.t);
    e = QuatRotate(QuatConjugate(previous.q), e);
    e = {e.x / previous.s.x, e.y / previous.s.y, e.z / previous.s.z, 0};
    return Length3(e) / deltaTime;
}

float4 Point3(const float4& v)
{
    return {v.x, v.y, v.z, 0};
}

float SafeRatio(float a, float w)
{
    // The tiny divisor keeps 0/0 from becoming NaN: with w = 0, a = 0 gives 0 and a = 1 gives 1e6,
    // whose arctangent is just under pi/2.
    return a / (w == 0 ? 1e-6f : w);
}

// Twice the half-angle arctangents of a rotation.
float4 RotationAngles(const float4& q, float factor)
{
    // For q = (0.7071, 0, 0, 0.7071) the x ratio is 1 and its arctangent pi/4, so factor 2 yields
    // the full angle pi/2 and factor 1 the half angle.
    return {factor * std::atan(SafeRatio(q.x, q.w)), factor * std::atan(SafeRatio(q.y, q.w)),
            factor * std::atan(SafeRatio(q.z, q.w)), 0};
}

// Afterwards NeedsGoalPass is false until weights are set again, so one evaluation's goals do not
// act in the next.
void ClearWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = float4();
}

bool NeedsGoalPass(const HumanPose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    if (look.x > 0 || look.y > 0 || look.z > 0 || look.w > 0)
        return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0)
            return true;
    return false;
}

// There is no range test here; callers establish that the node exists before indexing.
xform& At(SkeletonPose& pose, int32_t node)
{
    return pose.m_Transforms.Get()[node];
}
}

// Only predicts the transform: memory.m_AvatarX is left for ApplyAvatarMotion to change. The pivot
// and its weight do advance, so a second call in the same evaluation would start from the wrong
// pivot.
void ComputeAvatarX(const AvatarConstant& constant, const AvatarInput&, AvatarMemory& memory,
                    AvatarWorkspace& workspace, AvatarOutput& output)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.m_Motion == nullptr || output.m_Pose == nullptr)
        return;
    RootMotionFrame& frame = *output.m_Motion;
    const HumanPose& pose = *output.m_Pose;
    xform delta = RootMotionDeltaX(frame);

    float speedLeft = 0, speedRight = 0;
    if (frame.deltaTime != 0)
    {
        speedRight = FootSpeed(delta, pose.m_GoalArray[kGoalRightFoot].m_X, frame.rightFootX, frame.deltaTime);
        speedLeft = FootSpeed(delta, pose.m_GoalArray[kGoalLeftFoot].m_X, frame.leftFootX, frame.deltaTime);
    }
    if (!memory.m_FirstEval)
    {
        // Reads the remembered weight and pivot, so it must precede their update below. The offset
        // is the gap between the remembered pivot and the same point rebuilt from the previous
        // feet; adding it to the motion cancels that drift. Its y is dropped so that vertical
        // motion is not affected.
        const float4 left = frame.leftFootX.t, right = frame.rightFootX.t;
        float4 offset = Sub4(memory.m_Pivot, Add4(left, Scale4(Sub4(right, left), memory.m_PivotWeight)));
        offset.y = 0;
        delta.t = Add4(Point3(delta.t), QuatRotate(delta.q, Mul4(delta.s, offset)));
        // Stored before the human scale is applied, because ApplyAvatarMotion scales the frame's
        // translation itself.
        SetRootMotionVelocity(frame, delta.t);
    }
    const float sum = speedRight + speedLeft;
    // The pivot leans towards the slower foot. Speeds of 3 left and 1 right give w = 0.75 and
    // shift 0.25, so with horizontalWeight 1 the pivot lies three quarters of the way from left to
    // right. Without time or movement the shift stays 0 and the pivot is midway.
    float shift = 0;
    if (sum > 0)
    {
        const float w = std::max(speedLeft / sum, 0.0f);
        shift = w > 1 ? 0.5f : w - 0.5f;
    }
    memory.m_PivotWeight = 0.5f + shift * frame.horizontalWeight;
    const float4 left = pose.m_GoalArray[kGoalLeftFoot].m_X.t, right = pose.m_GoalArray[kGoalRightFoot].m_X.t;
    memory.m_Pivot = Add4(left, Scale4(Sub4(right, left), memory.m_PivotWeight));

    delta.t = Scale4(delta.t, human->m_HumanScale);
    workspace.m_NextAvatarX = ComposeX(memory.m_AvatarX, delta);
}

// Commits the frame's motion to memory.m_AvatarX. A generic rig takes this path too, with scale 1.
void ApplyAvatarMotion(const AvatarConstant& constant, const AvatarInput&, const AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace&)
{
    if (output.m_Motion == nullptr)
        return;
    xform delta = RootMotionDeltaX(*output.m_Motion);
    const Human* human = HumanOf(constant);
    delta.t = Scale4(delta.t, human != nullptr ? human->m_HumanScale : 1.0f);
    memory.m_AvatarX = ComposeX(memory.m_AvatarX, delta);
}

// With bodyFromFullPose the body pose is refreshed from the evaluated pose and no separate limb
// pose is passed. Otherwise the existing body pose drives the body and the evaluated pose supplies
// the limbs.
void RetargetAvatar(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, bool bodyFromFullPose)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.m_Pose == nullptr || output.m_BodyPose == nullptr || !HasHumanPoses(workspace))
        return;
    const xform avatarX = memory.m_AvatarX;
    if (bodyFromFullPose)
    {
        CopyHumanPose(*output.m_BodyPose, *output.m_Pose);
        RetargetToSkeleton(*human, *output.m_BodyPose, nullptr, avatarX, *output.m_Pose, *workspace.m_LocalPose,
                           *workspace.m_GlobalPose);
    }
    else
    {
        // The limb pose: a copy of the evaluated pose, which is rewritten.
        const HumanPose limbs = *output.m_Pose;
        RetargetToSkeleton(*human, *output.m_BodyPose, &limbs, avatarX, *output.m_Pose, *workspace.m_LocalPose,
                           *workspace.m_GlobalPose);
    }
    // Must come before stabilisation, which sets the foot weights to 1; clearing afterwards would
    // switch those goals off.
    ClearWeights(*output.m_Pose);
    if (input.m_FootIKActive)
    {
        StabilizeFootGoal(kGoalLeftFoot, constant, input, memory, workspace, output);
        StabilizeFootGoal(kGoalRightFoot, constant, input, memory, workspace, output);
    }
}

void StabilizeFootGoal(int side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                       const AvatarWorkspace& workspace, AvatarOutput& output)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.m_Pose == nullptr || (side != kGoalLeftFoot && side != kGoalRightFoot))
        return;
    HumanGoal& goal = output.m_Pose->m_GoalArray[side];
    xform& foot = side == kGoalLeftFoot ? memory.m_LeftFootX : memory.m_RightFootX;
    // Each foot has a linear and an angular speed side by side: the left reads entries 0 and 1,
    // the right 2 and 3.
    const float* speeds = output.m_Motion != nullptr ? output.m_Motion->footSpeeds + 2 * side : nullptr;
    const float linearSpeed = speeds != nullptr ? speeds[0] : 0;
    const float angularSpeed = speeds != nullptr ? speeds[1] : 0;
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;

    const xform& avatarX = memory.m_AvatarX;
    const xform& next = workspace.m_NextAvatarX;
    const float4 turn = RotationAngles(QuatNormalize(QuatMul(QuatConjugate(avatarX.q), next.q)), 1);
    const float dt = input.m_DeltaTime;
    // Without time the remembered foot cannot move towards the goal.
    if (input.m_FootStabilization && !memory.m_FirstEval)
    {
        float4 step = QuatRotate(QuatConjugate(foot.q), Sub4(goal.m_X.t, foot.t));
        float4 turnStep = QuatNormalize(QuatMul(QuatConjugate(foot.q), goal.m_X.q));
        const float distance = Length3(step);
        if (!(dt > 0))
            step = float4();
        else if (distance > 0)
        {
            // The allowed speed is the avatar's predicted travel plus the clip foot's own speed.
            // At or below 0.1 the foot stays planted; above 1 the allowance doubles so that the
            // foot can catch up.
            float v = Length3(QuatRotate(QuatConjugate(avatarX.q), Sub4(next.t, avatarX.t))) / dt + linearSpeed;
            v = v > 0.1f ? v : 0;
            if (v > 1)
                v *= 2;
            const float wanted = distance / dt;
            // Caps the step without overshooting: a distance of 0.2 in 0.1 s wants speed 2, so an
            // allowance of 0.5 moves a quarter of the way, 0.05.
            step = Scale4(step, std::min(v, wanted) / wanted);
        }
        float4 angles = RotationAngles(turnStep, 2);
        const float angle = Length3(angles);
        if (!(dt > 0))
            turnStep = {0, 0, 0, 1};
        else if (angle > 0)
        {
            // The same scheme for rotation; turn holds half angles, hence the factor 2.
            float u = 2 * Length3(turn) / dt + angularSpeed;
            u = u > 0.17453292f ? u : 0;
            if (u > 1.7453293f)
                u *= 2;
            const float wanted = angle / dt;
            angles = Scale4(angles, std::min(u, wanted) / wanted);
            turnStep =
                QuatNormalize({HalfAngleTangent(angles.x), HalfAngleTangent(angles.y), HalfAngleTangent(angles.z), 1});
        }
        // The step was measured in the foot's own frame, so it is rotated back before being added.
        // This uses foot.q as it was, so the rotation is updated afterwards.
        const float4 moved = QuatRotate(foot.q, Mul4(foot.s, step));
        foot.t = {foot.t.x + moved.x, foot.t.y + moved.y, foot.t.z + moved.z, foot.t.w};
        foot.q = QuatNormalize(QuatMul(foot.q, turnStep));
        goal.m_X = foot;
    }
    // Pushes the feet apart along the goal's local z, left negative and right positive. Clearing y
    // after the rotation keeps the goal's height even when the foot is tilted.
    const float sign = side == kGoalLeftFoot ? -1.0f : 1.0f;
    float4 spacing = QuatRotate(goal.m_X.q, float4{0, 0, sign * human->m_HumanScale * human->m_FootSpacing, 0});
    spacing.y = 0;
    goal.m_X.t = Add4(goal.m_X.t, Mul4(avatarX.s, spacing));
}

void AvatarGoalPass(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                    AvatarWorkspace& workspace, bool computeHints)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || output.m_Pose == nullptr || !HasHumanPoses(workspace))
        return;
    HumanPose& pose = *output.m_Pose;
    const Skeleton& skeleton = *human->m_HumanSkeleton.Get();
    const bool needed = NeedsGoalPass(pose);
    // Set even when no goal is active, because WriteAvatarSkeleton later reads this local pose.
    At(*workspace.m_LocalPose, 0) = pose.m_RootX;
    if (needed || computeHints)
    {
        LocalToGlobal(skeleton, *workspace.m_LocalPose, *workspace.m_GlobalPose);
        // Hints come from the global pose before goals are applied, so they describe the limbs as
        // retargeted.
        if (computeHints)
            for (int g = 0; g < kHumanGoalCount; ++g)
                pose.m_GoalArray[g].m_HintT = GoalHintPosition(*human, *workspace.m_GlobalPose, g);
        if (needed)
            ApplyHumanGoalsAndLookAt(*human, pose, *workspace.m_LocalPose, *workspace.m_GlobalPose,
                                     *workspace.m_ScratchPose);
    }
    // These become the starting feet for the next stabilisation, so they are saved on every
    // completed pass, whether or not goals were applied.
    memory.m_LeftFootX = pose.m_GoalArray[kGoalLeftFoot].m_X;
    memory.m_RightFootX = pose.m_GoalArray[kGoalRightFoot].m_X;
    ClearWeights(pose);
}

void WriteAvatarSkeleton(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace)
{
    const Human* human = HumanOf(constant);
    if (human == nullptr || !HasHumanPoses(workspace) || constant.m_HumanToAvatarNode.count == 0 ||
        constant.m_AvatarSkeleton.IsNull() || constant.m_AvatarSkeletonPose.IsNull())
        return;
    const Skeleton& humanSkeleton = *human->m_HumanSkeleton.Get();
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton.Get();
    const int32_t top = constant.m_HumanToAvatarNode[0];
    // Nodes 0 and 1 of the human pose are both indexed below, hence the minimum of two.
    if (top < 0 || uint32_t(top) >= avatarSkeleton.m_NodeCount || humanSkeleton.m_NodeCount < 2)
        return;
    SkeletonPose& pose = *workspace.m_GlobalPose;
    // The global pose serves as a working copy here, still holding local transforms, so the
    // reprojection leaves m_LocalPose intact.
    CopyPose(*workspace.m_LocalPose, pose);
    ReprojectHumanLimbs(*human, pose, *workspace.m_ScratchPose);
    const uint32_t count = constant.m_HumanToAvatarNode.count;
    const int32_t* map = constant.m_HumanToAvatarNode.begin();

    if (output.m_AvatarPose != nullptr)
    {
        SkeletonPose& out = *output.m_AvatarPose;
        CopyPose(*constant.m_AvatarSkeletonPose.Get(), out);
        if (uint32_t(top) >= out.m_Count)
            return;
        At(out, 0) = memory.m_AvatarX;
        LocalToGlobalChain(humanSkeleton, pose, pose, 1, 1);
        LocalToGlobalChain(avatarSkeleton, out, out, top, 0);
        // Taken while the chain from top to the root is global; the next call turns it back into
        // local transforms in place.
        At(pose, 0) = At(out, top);
        GlobalToLocalChain(avatarSkeleton, out, out, top, 0);
        // Human node 1 is re-expressed relative to the avatar node that node 0 maps to, so the
        // body keeps its place whatever transforms lie above that node.
        At(pose, 1) = RelativeX(At(pose, 0), At(pose, 1));
        // Node 0 now takes the local transform already in the output, so the indexed copy writes
        // that node back unchanged instead of its global value.
        At(pose, 0) = At(out, top);
        CopyPoseByIndex(pose, out, count, map);
    }
    else if (output.m_AvatarMatrixPose != nullptr)
    {
        SkeletonMatrixPose& out = *output.m_AvatarMatrixPose;
        // The same steps on matrices, converting to xform only for the two human nodes that need
        // relating.
        PoseToMatrices(*constant.m_AvatarSkeletonPose.Get(), out);
        if (uint32_t(top) >= out.m_Count)
            return;
        affineX* matrices = out.m_Matrices.Get();
        matrices[0] = XformToMatrix(memory.m_AvatarX);
        LocalToGlobalChain(humanSkeleton, pose, pose, 1, 1);
        LocalToGlobalChainMatrices(avatarSkeleton, out, out, top, 0);
        At(pose, 0) = MatrixToXform(matrices[top]);
        GlobalToLocalChainMatrices(avatarSkeleton, out, out, top, 0);
        At(pose, 1) = RelativeX(At(pose, 0), At(pose, 1));
        At(pose, 0) = MatrixToXform(matrices[top]);
        PoseToMatricesByIndex(pose, out, count, map);
    }
}
}
