// An Animator's steps in a frame: its pose evaluated (on a worker) with the
// root-motion arithmetic, the human pose, IK and the write-back, and on the
// main thread its clip events, its state machines' messages and root
// motion. The batches that run these steps for all Animators are in
// AnimatorBatch.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorClipEvents.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Animation/HierarchyOverlap.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"
#include "Runtime/Objects/AnimatorMoveMessage.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/TimeManager.h"

#include "Runtime/Animation/AnimatorFrameSteps.h"
#include "Runtime/Kinetra/StateMachine/BehaviourSender.h"

using AnimatorFrame::DisallowImmediateDestruction;
using AnimatorFrame::HumanScaleOf;
using AnimatorFrame::QuaternionOfRotationVector;
using AnimatorFrame::TransformOf;

// Takes one Animator from state machine step to finished transforms through the shared
// m_EvaluationSet. EvaluatePose fills its value arrays and root-motion record and advances the
// workspace root; EvaluateHumanPose retargets from that record, and SolveHumanIK applies the goals
// that scripts set while RunIKPass has the IK phase open. WriteBack reads the values and the human
// skeleton those steps left, so it must follow them. Clip events are only queued during evaluation
// and fired later by FirePendingClipEvents, while ApplyRootMotionPhase lets scripts replace the
// built-in motion and then reads the transform back for the next frame.
void CopyValueArrayToBoundValues(const kinetra::ValueArray& from, kinetra::BoundValueArray& to);

namespace
{
// Which script callback phase an Animator is in (m_PhaseFlags).
constexpr uint32_t kPhaseRootMotion = 2;
// Set only while RunIKPass runs its callbacks. PoseOfIKPass tests it, so the IK setters refuse to
// work at any other time.
constexpr uint32_t kPhaseIK = 4;
} // namespace

// Steps the controller this Animator owns and binds the resulting tree; does nothing without one.
void Animator::UpdateOwnController(float delta)
{
    if (m_ControllerPlayable == nullptr)
        return;
    // A zero step on an enabled Animator leaves m_FirstEval at 0, and DispatchBehaviourMessages
    // skips a controller in that condition. Any real step, or any step while disabled, opens it.
    // The flag is set before Update so that this very step already counts.
    if (kinetra::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
        if (memory->m_FirstEval == 0 && (delta != 0 || !GetEnabled()))
            memory->m_FirstEval = 1;
    m_ControllerPlayable->Update(delta);
    // Binding follows the step because stepping the state machines can wire new nodes into the
    // tree.
    BindAnimationTree(m_ControllerPlayable, m_BindingConstant);
}

// Worker entry: evaluates the pose, then queues one event record for each clip that contributed.
// Nothing is fired here, since handlers are script code that belongs on the main thread.
void Animator::EvaluateJob(void* pointer)
{
    auto& animator = *static_cast<Animator*>(pointer);
    animator.EvaluatePose();
    auto* root = dynamic_cast<AnimationPlayable*>(animator.m_CurrentRoot);
    if (root == nullptr)
        return;
    dynamic_array<AnimationClipInfo> infos(MemLabel::TempJobAlloc);
    // The root starts with weight 1, so each gathered weight is the clip's share of the whole
    // tree.
    root->GatherClipInfos(infos, 1.0f);
    // State info is stored by value now, as the state machines may have moved on by the time the
    // event fires. The clip is kept by instance ID as well, so that the main thread can look it up
    // again.
    for (const AnimationClipInfo& info : infos)
        animator.m_PendingEvents.push_back(PendingClipEvent{info.clip, info.previousTime, info.time,
                                                            animator.StateInfoOfClip(info), info.clipInstanceID,
                                                            info.weight, info.cycleSpeed});
}

// Asks each controller in turn whether one of its layers runs the clip's state machine; the first
// match wins. A clip that no controller's state is playing gets a default info.
ScriptAnimatorStateInfo Animator::StateInfoOfClip(const AnimationClipInfo& clip) const
{
    AnimatorStateInfo state;
    for (const AnimatorControllerPlayable* controller : m_ControllerPlayables)
        if (controller->FillStateInfoOfMachine(clip.stateMachine, clip.stateFullPathID, &state))
            return MakeScriptStateInfo(state.shortNameHash, state.pathHash, state.fullPathHash, state.tagHash,
                                       state.normalizedTime, state.length, state.speed, state.speedMultiplier,
                                       state.loop);
    return ScriptAnimatorStateInfo{};
}

// Evaluates the tree into the value arrays, then turns the root-motion record into this frame's
// deltas, velocities and new root.
void Animator::EvaluatePose()
{
    // Reset before any early return, so a frame without a tree or without motion reports none
    // instead of repeating the last one.
    m_DeltaPosition = Vector3f(0, 0, 0);
    m_Velocity = Vector3f(0, 0, 0);
    m_AngularVelocity = Vector3f(0, 0, 0);
    m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    AvatarEvaluationSet& set = m_EvaluationSet;
    AvatarFrameInput& frame = set.input;
    frame.controllerFootFlag = false;
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr && m_ControllerPlayable->GetWorkspace() != nullptr)
    {
        const kinetra::ControllerWorkspace& workspace = *m_ControllerPlayable->GetWorkspace();
        // One state machine asking for foot IK is enough to turn it on for the whole avatar.
        // EvaluateHumanPose reads the flag later.
        for (uint32_t i = 0; i < workspace.stateMachineCount; ++i)
            frame.controllerFootFlag = frame.controllerFootFlag || workspace.outputs[i]->ikOnFeet;
    }
    EvaluationOutput* output = set.memory.output;
    // The Animator's own controller takes precedence; the current root serves only when there is
    // none.
    AnimationPlayable* tree =
        m_ControllerPlayable != nullptr ? m_ControllerPlayable : dynamic_cast<AnimationPlayable*>(m_CurrentRoot);
    if (output == nullptr || tree == nullptr)
        return;
    const AnimationBindingConstant& constant = m_BindingConstant;
    const bool motion = constant.rootMotion || constant.humanoid;
    AnimationEvaluationInput input;
    input.frame = &frame;
    tree->PrepareEvaluation(&constant, nullptr);
    // Clearing first makes the mask mean "written in this frame", which the default fill below
    // depends on.
    ClearEvaluationOutput(*output, motion);
    tree->Evaluate(&constant, &input, output);

    // Values nothing wrote keep their defaults.
    if (set.memory.defaultValues != nullptr)
    {
        // Must run before the copy to the bound values, or slots that no clip wrote would reach
        // the transforms without their defaults.
        kinetra::CopyValueArrayUnmasked(*set.memory.defaultValues, *output->values, *output->mask);
    }
    CopyValueArrayToBoundValues(*output->values, set.memory.written);

    if (!motion || output->motion == nullptr)
        return;
    RootMotionRecord& record = *output->motion;
    const float dt = frame.deltaTime;
    record.deltaTime = dt;
    // Unless the record already holds velocities, it holds the frame's movement and is divided
    // into rates: 0.1 units in 0.02 s becomes 5 per second, and multiplying by dt below gives 0.1
    // again. A zero dt yields zero rather than a division by zero.
    if (!frame.applyAsVelocity)
    {
        record.linear = dt != 0 ? record.linear / dt : Vector3f(0, 0, 0);
        record.angular = dt != 0 ? record.angular / dt : Vector3f(0, 0, 0);
    }
    // The rotation from before this frame's turn. Delta and velocities are all taken relative to
    // it, so it is copied before rootRotation changes below.
    const Quaternionf q = set.initialized ? NormalizeForWrite(set.workspace.rootRotation) : Quaternionf(0, 0, 0, 1);
    const Vector3f s = set.workspace.rootScale;
    const bool human = constant.humanoid;
    const bool generic = set.avatar != nullptr && set.avatar->m_RootMotionNodeIndex != -1;
    const bool clipMotion = m_ClipSet != nullptr && m_ClipSet->hasRootMotion;
    if (human)
    {
        MatchTargetStep();
        // Cleared only after a human's matching step has run, so an interruption stays pending
        // until that step has had the chance to see it.
        m_MatchInterrupted = false;
    }
    if (human || generic || clipMotion)
    {
        // A human's motion is in units of its human scale.
        const float h = human ? HumanScaleOf(set.avatar) : 1.0f;
        // Scaled per axis in the root's own frame, before the rotation into world space. With
        // linear z of 2, root scale 1 and human scale 0.9 the speed is 1.8, which over 0.02 s
        // moves the root by 0.036.
        const Vector3f scaled(record.linear.x * s.x * h, record.linear.y * s.y * h, record.linear.z * s.z * h);
        m_DeltaPosition = RotateVectorByQuat(q, scaled * dt);
        // Stays in the root's own frame, unlike m_AngularVelocity, which is turned into world
        // space. That is why it is multiplied on the right of rootRotation below.
        m_DeltaRotation = QuaternionOfRotationVector(record.angular * dt);
        m_Velocity = RotateVectorByQuat(q, scaled);
        m_AngularVelocity = RotateVectorByQuat(q, record.angular);
        // The root transform moves by the frame's root motion.
        set.workspace.rootPosition += m_DeltaPosition;
        // Normalized at every step, since rounding errors would otherwise build up in a rotation
        // that is multiplied frame after frame.
        set.workspace.rootRotation = NormalizeForWrite(set.workspace.rootRotation * m_DeltaRotation);
    }
    // A human's pivot, body position and body rotation in world space, from
    // the root as it now stands: the body as the evaluated pose places it,
    // the pivot between the feet as the humanoid core last placed it.
    if (human && output->humanPose != nullptr)
    {
        const float h = HumanScaleOf(set.avatar);
        const Vector3f root = set.workspace.rootPosition;
        const Quaternionf rotation = set.workspace.rootRotation;
        if (set.human.memory != nullptr)
        {
            const kinetra::float4& pivot = set.human.memory->m_Pivot;
            set.workspace.pivot = Vector3f(pivot.x, pivot.y, pivot.z);
        }
        // From human units to world: human scale, then root scale per axis, then rotation and
        // offset. A pivot height of 0.5 with human scale 0.9 and root scale 2 ends 0.9 above the
        // root, if the root is upright.
        const Vector3f pivot = set.workspace.pivot * h;
        m_PivotPosition = root + RotateVectorByQuat(rotation, Vector3f(pivot.x * s.x, pivot.y * s.y, pivot.z * s.z));
        const kinetra::xform& body = output->humanPose->m_RootX;
        m_BodyPosition =
            root + RotateVectorByQuat(rotation, Vector3f(body.t.x * h * s.x, body.t.y * h * s.y, body.t.z * h * s.z));
        m_BodyRotation = NormalizeForWrite(rotation * Quaternionf(body.q.x, body.q.y, body.q.z, body.q.w));
    }
}

void Animator::HumanPoseJob(void* pointer)
{
    static_cast<Animator*>(pointer)->EvaluateHumanPose();
}

void Animator::IKJob(void* pointer)
{
    static_cast<Animator*>(pointer)->SolveHumanIK();
}

// Retargets the evaluated human pose onto the avatar. Needs EvaluatePose to have run first, as it
// reads the foot flag and the motion record already converted to rates.
void Animator::EvaluateHumanPose()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    HumanEvaluationRecords& human = set.human;
    if (set.avatar == nullptr || human.output == nullptr)
        return;
    const kinetra::AvatarConstant& avatar = *set.avatar;
    kinetra::AvatarInput& input = *human.input;
    input.m_DeltaTime = set.input.deltaTime;
    input.m_LinearVelocityBlending = m_LinearVelocityBlending;
    input.m_FootIKActive = set.input.controllerFootFlag;
    input.m_FootStabilization = m_StabilizeFeet;
    // The Animator's transform carries the root motion, and the skeleton is
    // written below it: the core works in the avatar's own space, where the
    // avatar stays at the origin. It is given the frame's motion (in the
    // avatar's frame, in units of the human scale) for its pivot and its
    // prediction of where the avatar goes, which the feet follow, but does
    // not move the avatar by it.
    human.memory->m_AvatarX = kinetra::xform();
    // The frame starts from the record's human part, then its time step and velocities are
    // overwritten from the same record. Without a record everything is zero, so the core sees an
    // avatar standing still. The velocities stay in human units; neither human nor root scale is
    // applied.
    if (kinetra::RootMotionFrame* motion = human.output->m_Motion)
    {
        const EvaluationOutput* evaluated = set.memory.output;
        const RootMotionRecord* record = evaluated != nullptr ? evaluated->motion : nullptr;
        *motion = record != nullptr ? record->human : kinetra::RootMotionFrame();
        motion->deltaTime = record != nullptr ? record->deltaTime : 0.0f;
        motion->velocity = record != nullptr ? kinetra::float4{record->linear.x, record->linear.y, record->linear.z, 0}
                                             : kinetra::float4();
        motion->angularVelocity = record != nullptr
                                      ? kinetra::float4{record->angular.x, record->angular.y, record->angular.z, 0}
                                      : kinetra::float4();
    }
    // One human pose serves as the body pose unless several controller
    // layers blend.
    bool singlePose = set.input.singleHumanPose || m_Controller.IsNull() || m_ControllerPlayable == nullptr ||
                      !m_ControllerPlayable->IsControllerValid() || m_ControllerPlayable->GetLayerCount() == 1;
    kinetra::ComputeAvatarX(avatar, input, *human.memory, *human.workspace, *human.output);
    kinetra::RetargetAvatar(avatar, input, *human.output, *human.memory, *human.workspace, singlePose);
}

// Solves the goals held in the human output, the records that SetIKGoal, SetIKHint and SetLookAt
// write into, and stores the finished skeleton. ikActive gates the skeleton write too, not just
// the IK.
void Animator::SolveHumanIK()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    HumanEvaluationRecords& human = set.human;
    if (!set.output.ikActive || set.avatar == nullptr || human.output == nullptr)
        return;
    const kinetra::AvatarConstant& avatar = *set.avatar;
    kinetra::AvatarGoalPass(avatar, *human.input, *human.output, *human.memory, *human.workspace, set.output.ikPass);
    kinetra::WriteAvatarSkeleton(avatar, *human.input, *human.output, *human.memory, *human.workspace);
    // Cleared after the goal pass and the skeleton write, so both still see a first evaluation as
    // the first.
    human.memory->m_FirstEval = false;
    WriteHumanSkeleton();
}

// The avatar pose the core wrote, in the form the transform write-back reads.
void Animator::WriteHumanSkeleton()
{
    HumanEvaluationRecords& human = m_EvaluationSet.human;
    const kinetra::SkeletonPose& pose = *human.output->m_AvatarPose;
    const kinetra::xform* nodes = pose.m_Transforms.Get();
    // Bounded by the smaller of the two arrays; nodes beyond it keep what they had.
    const size_t count = std::min(size_t(pose.m_Count), human.pose.size());
    for (size_t i = 0; i < count; ++i)
    {
        const kinetra::xform& x = nodes[i];
        kinetra::SkeletonNodePose& out = human.pose[i];
        out.position = Vector3f(x.t.x, x.t.y, x.t.z);
        out.rotation = NormalizeForWrite(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
        out.scale = Vector3f(x.s.x, x.s.y, x.s.z);
    }
}

// Sets one goal for the pass under way. Returns false and changes nothing outside the IK phase,
// without a human pose, or for a goal outside 0 to kHumanGoalCount - 1. Weights are clamped, so
// 1.5 counts as 1.
bool Animator::SetIKGoal(int goal, const Vector3f& position, const Quaternionf& rotation, float positionWeight,
                         float rotationWeight)
{
    kinetra::HumanPose* pose = PoseOfIKPass();
    if (pose == nullptr || goal < 0 || goal >= kinetra::kHumanGoalCount)
        return false;
    kinetra::HumanGoal& target = pose->m_GoalArray[goal];
    WorldToAvatar(position, rotation, target.m_X);
    target.m_WeightT = std::clamp(positionWeight, 0.0f, 1.0f);
    target.m_WeightR = std::clamp(rotationWeight, 0.0f, 1.0f);
    return true;
}

// From world space into the avatar's space, the space of the Animator's
// transform.
void Animator::WorldToAvatar(const Vector3f& position, const Quaternionf& rotation, kinetra::xform& out) const
{
    Transform& own = TransformOf(*this);
    Vector3f rootPosition;
    Quaternionf rootRotation;
    own.GetPositionAndRotation(rootPosition, rootRotation);
    // Undoes the transform's position and rotation, not its scale. With the root at (1, 0, 0)
    // turned 90 degrees about y, the world point (3, 0, 0) has the offset (2, 0, 0) and becomes
    // (0, 0, 2).
    const Quaternionf inverse = Inverse(NormalizeForWrite(rootRotation));
    const Vector3f local = RotateVectorByQuat(inverse, position - rootPosition);
    const Quaternionf localRotation = NormalizeForWrite(inverse * rotation);
    out.t = kinetra::float4{local.x, local.y, local.z, 0};
    out.q = kinetra::float4{localRotation.x, localRotation.y, localRotation.z, localRotation.w};
}

// The common gate of the IK setters: null outside the IK phase or without human output. The pose
// belongs to the evaluation records, so callers write into it directly.
kinetra::HumanPose* Animator::PoseOfIKPass()
{
    HumanEvaluationRecords& human = m_EvaluationSet.human;
    if ((m_PhaseFlags & kPhaseIK) == 0 || human.output == nullptr)
        return nullptr;
    return human.output->m_Pose;
}

// Stores the look-at target in avatar space; false when no IK pass is under way.
bool Animator::SetLookAt(const Vector3f& position, float clampWeight, float bodyWeight, float headWeight,
                         float eyesWeight)
{
    kinetra::HumanPose* pose = PoseOfIKPass();
    if (pose == nullptr)
        return false;
    kinetra::xform target;
    // Only the position of the result is used, so an identity rotation is passed.
    WorldToAvatar(position, Quaternionf(0, 0, 0, 1), target);
    pose->m_LookAtPosition = target.t;
    auto unit = [](float w) { return std::clamp(w, 0.0f, 1.0f); };
    // Packed in the order clamp, body, head, eyes, each limited to 0 to 1.
    pose->m_LookAtWeight = kinetra::float4{unit(clampWeight), unit(bodyWeight), unit(headWeight), unit(eyesWeight)};
    return true;
}

// Gives a goal its hint position, under the same conditions as SetIKGoal. A hint has no rotation,
// so the converted one is dropped.
bool Animator::SetIKHint(int goal, const Vector3f& position, float weight)
{
    kinetra::HumanPose* pose = PoseOfIKPass();
    if (pose == nullptr || goal < 0 || goal >= kinetra::kHumanGoalCount)
        return false;
    kinetra::xform hint;
    WorldToAvatar(position, Quaternionf(0, 0, 0, 1), hint);
    pose->m_GoalArray[goal].m_HintT = hint.t;
    pose->m_GoalArray[goal].m_HintWeightT = std::clamp(weight, 0.0f, 1.0f);
    return true;
}

void Animator::WriteBackJob(void* pointer)
{
    auto& animator = *static_cast<Animator*>(pointer);
    animator.WriteBack();
}

// Writes the evaluated pose out along one of two paths: straight to the transforms when the
// hierarchy exists, otherwise through matrices for all avatar nodes, from which only the exposed
// transforms are set.
void Animator::WriteBack()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    if (!set.output.writePending || m_BoundSet == nullptr)
        return;
    // Cleared on the way in, so one evaluation is written at most once.
    set.output.writePending = false;
    const kinetra::BoundValueArray& values = set.memory.written;
    Transform& own = TransformOf(*this);
    if (m_HasTransformHierarchy)
    {
        if (set.skeleton != nullptr && !set.human.pose.empty())
            WriteSkeletonPoseToTransforms(*set.skeleton, set.human.pose, 1);
        // Follows the skeleton write, so an animated value wins where both touch the same
        // transform.
        WriteTransformValues(*m_BoundSet, values, &own);
        return;
    }
    const kinetra::AvatarConstant* avatar = set.avatar;
    const size_t nodes = avatar != nullptr ? kinetra::AvatarNodeCount(*avatar) : 0;
    // The matrix buffer must already have one entry per avatar node; this path does not resize it.
    if (nodes == 0 || set.memory.skeletonPose.size() != nodes)
        return;
    // Local matrices from the animated values or the default pose, node 0
    // from the root transform, then parents first to global.
    dynamic_array<Matrix4x4f>& pose = set.memory.skeletonPose;
    const dynamic_array<int32_t>* map = m_BindingConstant.nodeValueMap;
    // Each node has three map slots, for position, rotation and scale: the rotation of node 4 is
    // slot 4 * 3 + 1 = 13. Without a map, or past its end, the result is -1 and the node keeps its
    // starting pose.
    auto valueIndex = [&](size_t node, int which)
    {
        const size_t slot = node * 3 + size_t(which);
        return map != nullptr && slot < map->size() ? (*map)[slot] : -1;
    };
    // A human avatar's nodes start from the pose the humanoid core wrote
    // (its bones retargeted, the other nodes at their default pose).
    const dynamic_array<kinetra::SkeletonNodePose>& core = set.human.pose;
    // The core's pose is used only when it covers exactly the avatar's nodes, as it is indexed by
    // node below.
    const bool fromCore = core.size() == nodes;
    for (size_t i = 1; i < nodes; ++i)
    {
        kinetra::SkeletonNodePose local;
        if (fromCore)
            local = core[i];
        else
            kinetra::AvatarDefaultNodePose(*avatar, i, local);
        // Human bones take their pose from retargeting, so animated values are applied to the
        // other nodes only.
        if (!kinetra::IsAvatarHumanBone(*avatar, int(i)))
        {
            const int32_t p = valueIndex(i, 0), r = valueIndex(i, 1), s = valueIndex(i, 2);
            if (p >= 0 && size_t(p) < values.positions.size())
                local.position = values.positions[size_t(p)];
            if (r >= 0 && size_t(r) < values.rotations.size())
                local.rotation = NormalizeForWrite(values.rotations[size_t(r)]);
            if (s >= 0 && size_t(s) < values.scales.size())
                local.scale = values.scales[size_t(s)];
        }
        pose[i].SetTRS(local.position, local.rotation, local.scale);
    }
    // A non-human's node 0 stands at the root in world space, a human's where the core put it in
    // avatar space. Either works, because the exposed transforms are placed relative to node 0.
    if (!kinetra::IsHuman(*avatar))
        pose[0].SetTRS(set.workspace.rootPosition, NormalizeForWrite(set.workspace.rootRotation),
                       set.workspace.rootScale);
    else if (fromCore)
        pose[0].SetTRS(core[0].position, core[0].rotation, core[0].scale);
    for (size_t i = 1; i < nodes; ++i)
    {
        const int32_t parent = kinetra::AvatarParentOf(*avatar, i);
        // A parent with a lower index has already been made global by this loop, so one
        // multiplication per node is enough. A node without a parent keeps its local matrix as its
        // global one.
        if (parent >= 0 && size_t(parent) < i)
        {
            // The product goes to a temporary because pose[i] is also one of its inputs.
            Matrix4x4f global;
            MultiplyMatrices3x4(pose[size_t(parent)], pose[i], global);
            pose[i] = global;
        }
    }
    // The exposed transforms take the pose of the node that places them (a
    // skinned mesh's child its root bone's) relative to node 0.
    if (set.skeleton != nullptr)
    {
        Matrix4x4f inverseRoot;
        Matrix4x4f::InvertAffine(pose[0], inverseRoot);
        const dynamic_array<uint8_t>& scaleFlags = m_BoundSet->scaleFlags;
        for (size_t e = 0; e < set.skeleton->exposed.size(); ++e)
        {
            const ExposedTransform& exposed = set.skeleton->exposed[e];
            if (exposed.transform == nullptr || exposed.placingIndex < 0 || size_t(exposed.placingIndex) >= nodes)
                continue;
            Matrix4x4f relative;
            MultiplyMatrices3x4(inverseRoot, pose[size_t(exposed.placingIndex)], relative);
            Vector3f x = relative.GetAxisX(), y = relative.GetAxisY(), z = relative.GetAxisZ();
            // The length of an axis is the scale along it: an x axis of (0, 0, 2) means a scale of
            // 2 with the direction turned to z.
            const float lx = Magnitude(x), ly = Magnitude(y), lz = Magnitude(z);
            Quaternionf rotation(0, 0, 0, 1);
            // An axis of almost no length has no direction to normalize, so a node scaled to
            // nothing gets the identity rotation instead of a division by zero.
            if (lx > 1e-6f && ly > 1e-6f && lz > 1e-6f)
            {
                Matrix4x4f basis;
                basis.SetBasis(x / lx, y / ly, z / lz);
                rotation = NormalizeForWrite(MatrixToQuaternion(basis));
            }
            exposed.transform->SetLocalPosition(relative.GetPosition());
            exposed.transform->SetLocalRotation(rotation);
            // Only where a curve scales the node or a non-human ancestor of
            // it does the transform take the scale of the pose.
            if (e < scaleFlags.size() && scaleFlags[e] != 0)
            {
                exposed.transform->SetLocalScale(Vector3f(lx, ly, lz));
                exposed.transform->RecalculateScaleKind();
            }
        }
    }
    set.workspace.poseReady = true;
}

// Fires, on the main thread, the events queued by EvaluateJob.
void Animator::FirePendingClipEvents()
{
    // Queued records are dropped, not kept, so events switched on later do not start with a burst
    // of old ones.
    if (!m_FireEvents || m_CurrentRoot == nullptr)
    {
        m_PendingEvents.clear();
        return;
    }
    dynamic_array<PendingClipEvent> pending(MemLabel::TempJobAlloc);
    // Swapped out before any handler runs: a handler that causes another evaluation adds to
    // m_PendingEvents, not to the list being walked.
    pending.swap(m_PendingEvents);
    for (const PendingClipEvent& record : pending)
    {
        // A handler may have unbound the Animator; the remaining records then go with the local
        // list.
        if (!IsBound())
            break;
        // A handler may have destroyed the clip of a later record.
        auto* clip = dynamic_cast<AnimationClip*>(PPtrToObject(record.clipInstanceID));
        if (clip == nullptr)
            continue;
        const AnimatorClipInfo info{record.clipInstanceID, record.weight};
        // A negative speed marks backward playback, where the span runs from previousTime down to
        // time.
        FireAnimationEvents(*clip, *this, &record.stateInfo, &info, record.speed < 0, record.previousTime, record.time);
    }
}

// Sends the messages in `mask` to the behaviours of every layer's current and next state. True
// when at least one was handled, which ApplyRootMotionPhase takes as a script having replaced the
// built-in motion.
bool Animator::DispatchBehaviourMessages(uint32_t mask)
{
    if (m_CurrentRoot == nullptr)
        return false;
    // A script may rebind the Animator or change its controllers: the walk
    // goes over the list as it was and stops once the Animator is unbound.
    dynamic_array<AnimatorControllerPlayable*> controllers(MemLabel::TempAlloc);
    controllers.assign(m_ControllerPlayables.begin(), m_ControllerPlayables.end());
    bool any = false;
    for (AnimatorControllerPlayable* controller : controllers)
    {
        // Compares the pointer with the live list without following it, as the controller may be
        // gone after a script ran. It therefore has to come first in every test that goes on to
        // use the controller.
        auto stillHere = [&]
        {
            return IsBound() && std::find(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), controller) !=
                                    m_ControllerPlayables.end();
        };
        if (!stillHere() || !controller->HasBehaviourInstances() || !controller->IsControllerValid() ||
            controller->GetControllerMemory()->m_FirstEval == 0)
            continue;
        const int32_t layers = controller->GetLayerCount();
        for (int32_t layer = 0; layer < layers; ++layer)
            for (StateMessageSide side : {kStateMessagesOfCurrent, kStateMessagesOfNext})
            {
                // Tested again before each send, because the previous send may have run a script
                // that removed the controller.
                if (!stillHere() || !controller->IsControllerValid())
                    break;
                // The call stands left of the ||, so it is made even when an earlier one has
                // already returned true.
                any = controller->SendStateMessages(layer, side, mask) || any;
            }
    }
    return any;
}

// Moves the Animator's transform by the frame's root motion, or leaves that to scripts. The phase
// flag is up throughout, which is what allows a handler to call ApplyBuiltinRootMotion itself.
void Animator::ApplyRootMotionPhase()
{
    m_PhaseFlags |= kPhaseRootMotion;
    Transform& transform = TransformOf(*this);
    AvatarPoseWorkspace& workspace = m_EvaluationSet.workspace;
    const bool initialized = m_EvaluationSet.initialized;
    // Recorded poses are placed directly: no messages are sent, so scripts cannot alter a
    // played-back motion here.
    if (PosesFromRecorder())
    {
        if (m_ApplyRootMotion)
            transform.SetPositionAndRotation(initialized ? workspace.rootPosition : Vector3f(0, 0, 0),
                                             initialized ? NormalizeForWrite(workspace.rootRotation)
                                                         : Quaternionf(0, 0, 0, 1));
        if (m_BoundSet != nullptr && NeedsRootTransformWrite(*m_BoundSet, m_ApplyRootMotion))
            WriteRootTransformValues(*m_BoundSet, m_EvaluationSet.memory.written, &transform, m_ApplyRootMotion);
        m_PhaseFlags &= ~kPhaseRootMotion;
        return;
    }
    bool sent = false;
    if (GetGameObject().WillHandleMessage(kOnAnimatorMove))
    {
        DisallowImmediateDestruction scope;
        GetGameObject().SendMessage(kOnAnimatorMove);
        sent = true;
    }
    // A statement of its own, so the behaviours get their message even when the GameObject has
    // already handled the move.
    const bool handled = DispatchBehaviourMessages(kinetra::kOnStateMove);
    // A handler on either side takes over completely: neither the built-in motion nor the animated
    // root values are then written.
    if (!sent && !handled)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        if (m_BoundSet != nullptr && NeedsRootTransformWrite(*m_BoundSet, m_ApplyRootMotion))
            WriteRootTransformValues(*m_BoundSet, m_EvaluationSet.memory.written, &transform, m_ApplyRootMotion);
    }
    // EvaluatePose has already advanced the workspace root, but a handler may have moved the
    // object elsewhere or not at all. Reading the transform back makes the next motion start from
    // where the object really is.
    if (initialized)
        transform.GetPositionAndRotation(workspace.rootPosition, workspace.rootRotation);
    m_PhaseFlags &= ~kPhaseRootMotion;
}

// Applies the default motion, for ApplyRootMotionPhase or for a handler during that phase. Outside
// the phase, or with recorded poses, it does nothing.
void Animator::ApplyBuiltinRootMotion()
{
    if ((m_PhaseFlags & kPhaseRootMotion) == 0 || PosesFromRecorder())
        return;
    const AvatarPoseWorkspace& workspace = m_EvaluationSet.workspace;
    const bool initialized = m_EvaluationSet.initialized;
    const Quaternionf rotation = initialized ? NormalizeForWrite(workspace.rootRotation) : Quaternionf(0, 0, 0, 1);
    // The position is this frame's delta, but the rotation is the complete new root rotation.
    AnimatorMoveMessage record{m_DeltaPosition, rotation, 0.0f, false};
    if (m_EvaluationSet.memory.output != nullptr && m_EvaluationSet.memory.output->motion != nullptr)
        record.gravityWeight = m_EvaluationSet.memory.output->motion->gravityWeight;
    MessageData data;
    data.type = kMessageDataRootMotion;
    // The record lives on this stack frame, so a receiver may use the pointer only during the
    // call. It answers by setting `handled`, in which case the transform is left alone here.
    data.data = reinterpret_cast<intptr_t>(&record);
    GetGameObject().SendMessage(kOnAnimatorMoveBuiltin, data);
    if (record.handled)
        return;
    // A rect transform without any motion is not written, so its present position is not
    // overwritten with the workspace root.
    if (m_BoundSet != nullptr && m_BoundSet->rectTransform && m_Velocity == Vector3f(0, 0, 0) &&
        m_AngularVelocity == Vector3f(0, 0, 0))
        return;
    // Writes the absolute root that EvaluatePose advanced, not the delta.
    TransformOf(*this).SetPositionAndRotation(initialized ? workspace.rootPosition : Vector3f(0, 0, 0), rotation);
}

// Opens the window in which SetIKGoal, SetIKHint and SetLookAt accept calls, and runs the
// GameObject's handler before the state behaviours. Where both set the same goal, the behaviour's
// values stand, since they are written last.
void Animator::RunIKPass(int32_t layer)
{
    m_PhaseFlags |= kPhaseIK;
    if (GetGameObject().WillHandleMessage(kOnAnimatorIK))
    {
        DisallowImmediateDestruction scope;
        MessageData data;
        data.SetData(int(layer));
        GetGameObject().SendMessage(kOnAnimatorIK, data);
    }
    DispatchBehaviourMessages(kinetra::kOnStateIK);
    m_PhaseFlags &= ~kPhaseIK;
}
