// One frame of all Animators: which take part, the evaluation jobs, the
// events and root motion on the main thread, then the write-back jobs and
// the curve writes in groups; and the pose evaluation with its root-motion
// arithmetic.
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

void CopyValueArrayToBoundValues(const kinetra::ValueArray& from, kinetra::BoundValueArray& to);

namespace
{
constexpr size_t kStackJobBytes = 1999;
constexpr uint32_t kPhaseRootMotion = 2;
constexpr uint32_t kPhaseIK = 4;

Transform& TransformOf(const Animator& animator)
{
    return *static_cast<Transform*>(animator.GetGameObject().GetTransform());
}

// The unit quaternion of a rotation vector.
Quaternionf QuaternionOfRotationVector(const Vector3f& v)
{
    const float angle = Magnitude(v);
    if (angle < 1e-12f)
        return Quaternionf(0, 0, 0, 1);
    const Vector3f axis = v / angle;
    const float s = std::sin(angle * 0.5f);
    return NormalizeForWrite(Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)));
}

// The human scale of a human avatar's description, 1 for any other.
float HumanScaleOf(const kinetra::AvatarConstant* avatar)
{
    const kinetra::Human* human = avatar != nullptr ? avatar->m_HumanConstant.Get() : nullptr;
    return human != nullptr ? human->m_HumanScale : 1.0f;
}

// Runs one job per Animator of the range and waits for them all.
// The group runs in any order; `lastFirst` lists the animators from the
// end, so that where the jobs run one after another the first animator's
// work is the most recent when the main thread goes through them in order.
void RunJobGroup(JobFunctionAndData* jobs, Animator* const* animators, size_t size, JobFunc function, bool onlyBound,
                 bool lastFirst = false)
{
    int count = 0;
    for (size_t i = 0; i < size; ++i)
    {
        Animator* animator = animators[lastFirst ? size - 1 - i : i];
        if (!onlyBound || animator->IsBound())
            jobs[count++] = JobFunctionAndData{function, animator};
    }
    if (count == 0)
        return;
    JobFence fence;
    ScheduleMultipleJobs(fence, jobs, count);
    SyncFence(fence);
}

void RunJobGroup(JobFunctionAndData* jobs, const dynamic_array<Animator*>& animators, JobFunc function, bool onlyBound)
{
    RunJobGroup(jobs, animators.data(), animators.size(), function, onlyBound);
}

// The write of a batch goes in groups of this many animators, each group's
// transform changes announced right after its write-back, while its
// hierarchies are still in the cache (a whole batch of thousands outgrows
// it, and the announcement would fetch every transform again).
size_t g_WriteBackGroupSize = 16;

// Immediate destruction is not allowed while script callbacks run.
struct DisallowImmediateDestruction
{
    bool previous = IsDestroyImmediateDisallowed();
    DisallowImmediateDestruction() { SetDisallowDestroyImmediate(true); }
    ~DisallowImmediateDestruction() { SetDisallowDestroyImmediate(previous); }
};

} // namespace

void Animator::PrepareAnimatorsBatch(std::vector<DirectorGraphEntry>& entries)
{
    RunAnimatorBatch(entries, true, false, false);
}

void Animator::ProcessAnimatorsBatch(std::vector<DirectorGraphEntry>& entries)
{
    RunAnimatorBatch(entries, false, true, false);
}

float Animator::GetFrameDeltaFor(float graphDelta, float unscaledDelta) const
{
    return m_UpdateMode == kUpdateUnscaled && IsPlayModeActive() ? unscaledDelta : graphDelta;
}

// What one batch shares: the entries as they were when it began (a rebind
// inside the batch may start a graph, which joins the stage's list), the
// frame's deltas and the job records of its groups, on the stack while
// they are few.
struct Animator::BatchFrame
{
    explicit BatchFrame(const std::vector<DirectorGraphEntry>& stageEntries) : entries(stageEntries)
    {
        if (!entries.empty() && entries[0].graph != nullptr)
        {
            const DirectorFrame& frame = entries[0].graph->GetFrame();
            graphDelta = float(frame.time - frame.previousTime);
        }
        TimeManager* time = GetTimeManager();
        unscaledDelta = time != nullptr ? float(time->GetUnscaledDeltaTime()) : graphDelta;
        jobs = reinterpret_cast<JobFunctionAndData*>(stackJobs);
        if (16 * entries.size() + 15 > kStackJobBytes)
        {
            heapJobs.resize_uninitialized(entries.size());
            jobs = heapJobs.data();
        }
        selected.reserve(entries.size());
    }

    std::vector<DirectorGraphEntry> entries;
    float graphDelta = 0;
    float unscaledDelta = 0;
    alignas(16) uint8_t stackJobs[kStackJobBytes];
    dynamic_array<JobFunctionAndData> heapJobs{MemLabel::TempAlloc};
    JobFunctionAndData* jobs = nullptr;
    dynamic_array<Animator*> selected{MemLabel::TempAlloc};
};

void Animator::RunAnimatorBatch(std::vector<DirectorGraphEntry>& stageEntries, bool prepare, bool process, bool force)
{
    BatchFrame frame(stageEntries);
    if (prepare)
        PrepareBatch(frame, force);
    if (process)
        ProcessBatch(frame, force);
}

// The animators that take part (enabled or forced, bound, and not culled
// unless forced to evaluate) evaluate on the workers; then on the main
// thread their clip events and behaviour messages, root motion and the
// controllers' next state.
void Animator::PrepareBatch(BatchFrame& frame, bool force)
{
    dynamic_array<Animator*>& selected = frame.selected;
    selected.clear();
    for (DirectorGraphEntry& entry : frame.entries)
    {
        auto* animator = dynamic_cast<Animator*>(entry.player);
        if (animator == nullptr || entry.root == nullptr)
            continue;
        animator->SyncRootPlayable(entry.root);
        if ((animator->GetEnabled() || force) && animator->EnsureBound() &&
            (animator->m_CullingMode != kCullAll || animator->m_EvaluationSet.workspace.forceEvaluation ||
             animator->m_Visible))
            selected.push_back(animator);
    }
    for (Animator* animator : selected)
    {
        animator->SetFrameDelta(animator->GetFrameDeltaFor(frame.graphDelta, frame.unscaledDelta));
        SyncFence(animator->m_JobFence);
        animator->m_EvaluationSet.workspace.poseReady = false;
        if (force || animator->m_RecorderMode == 1 || (animator->m_RecorderMode == 2 && animator->m_Speed < 0))
            animator->UpdateOwnController(animator->m_EvaluationSet.input.deltaTime);
    }
    RunJobGroup(frame.jobs, selected, &Animator::EvaluateJob, true);
    {
        DisallowImmediateDestruction scope;
        for (Animator* animator : selected)
            if (animator->IsBound())
            {
                animator->FirePendingClipEvents();
                if (animator->IsBound())
                    animator->DispatchBehaviourMessages(7);
            }
    }
    for (Animator* animator : selected)
        if (animator->IsBound())
        {
            animator->ApplyRootMotionPhase();
            for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
                controller->AdvanceEvaluationState();
        }
}

// The visible animators write their pose: the human ones through their
// pose, IK and one IK pass per layer that asks for it, then, group by
// group, every one's write-back on the workers and its curve values and
// transforms on the main thread.
void Animator::ProcessBatch(BatchFrame& frame, bool force)
{
    dynamic_array<Animator*>& selected = frame.selected;
    selected.clear();
    dynamic_array<Animator*> human(MemLabel::TempAlloc);
    int32_t maxLayers = 0;
    for (DirectorGraphEntry& entry : frame.entries)
    {
        auto* animator = dynamic_cast<Animator*>(entry.player);
        if (animator == nullptr || !(force || animator->GetEnabled()) || !animator->EnsureBound() ||
            !animator->m_Visible)
            continue;
        selected.push_back(animator);
        for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
            maxLayers = std::max(maxLayers, controller->GetLayerCount());
        Avatar* avatar = animator->m_Avatar;
        if (avatar != nullptr && avatar->IsHuman())
        {
            human.push_back(animator);
            animator->m_EvaluationSet.output.ikPass = true;
            animator->m_EvaluationSet.output.ikActive = true;
        }
        animator->m_EvaluationSet.output.writePending = true;
    }
    if (!human.empty())
        RunHumanPasses(frame.jobs, human, maxLayers);
    const size_t group = WritesInGroups(selected) ? g_WriteBackGroupSize : selected.size();
    for (size_t begin = 0; begin < selected.size(); begin += group)
    {
        const size_t size = std::min(group, selected.size() - begin);
        RunJobGroup(frame.jobs, selected.data() + begin, size, &Animator::WriteBackJob, true, true);
        DisallowImmediateDestruction scope;
        for (size_t i = begin; i < begin + size; ++i)
            selected[i]->WriteEvaluatedValues(frame.graphDelta, frame.unscaledDelta);
    }
}

// Writing in groups gives what writing all back before the first
// announcement gives only when no animator's main-thread write can run
// other code before a later group's write-back (float and object curves
// can enable behaviours or swap objects) and no hierarchy holds another
// (an ancestor's announcement would reach the nested animator's transforms
// before their write, and announce them twice).
bool Animator::WritesInGroups(const dynamic_array<Animator*>& selected)
{
    if (g_WriteBackGroupSize == 0 || selected.size() <= g_WriteBackGroupSize)
        return false;
    dynamic_array<Transform*> roots(MemLabel::TempAlloc);
    roots.reserve(selected.size());
    for (const Animator* animator : selected)
    {
        const AnimatorBoundSet* set = animator->m_BoundSet;
        if (set != nullptr && (!set->floatCurves.empty() || !set->pptrCurves.empty()))
            return false;
        roots.push_back(&TransformOf(*animator));
    }
    return !AnyHierarchyOverlaps(roots);
}

void Animator::SetWriteBackGroupSize(size_t size)
{
    g_WriteBackGroupSize = size;
}

size_t Animator::GetWriteBackGroupSize()
{
    return g_WriteBackGroupSize;
}

void Animator::RunHumanPasses(JobFunctionAndData* jobs, const dynamic_array<Animator*>& human, int32_t maxLayers)
{
    RunJobGroup(jobs, human, &Animator::HumanPoseJob, true);
    RunJobGroup(jobs, human, &Animator::IKJob, true);
    RunJobGroup(jobs, human, &Animator::WriteBackJob, true);
    for (int32_t layer = 0; layer < maxLayers; ++layer)
    {
        for (Animator* animator : human)
        {
            bool wanted = false;
            for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
                if (controller->IsControllerValid() && controller->GetLayerCount() > layer)
                    if (const kinetra::LayerConstant* constant = controller->GetLayerConstant(layer))
                        wanted = wanted || constant->m_IKPass;
            if (wanted)
                animator->RunIKPass(layer);
            animator->m_EvaluationSet.output.ikPass = false;
            animator->m_EvaluationSet.output.ikActive = wanted;
            animator->m_EvaluationSet.output.writePending = wanted;
        }
        RunJobGroup(jobs, human, &Animator::IKJob, true);
        RunJobGroup(jobs, human, &Animator::WriteBackJob, true);
    }
}

// The main thread's share of the write: the float and object-reference
// curve values, the animated transforms and the recorder's frame.
void Animator::WriteEvaluatedValues(float graphDelta, float unscaledDelta)
{
    if (!GetGameObject().IsActive() || m_BoundSet == nullptr)
        return;
    const kinetra::BoundValueArray& values = m_EvaluationSet.memory.written;
    WriteFloatCurveValues(*m_BoundSet, values);
    if (IsBound())
        WriteObjectReferenceCurveValues(*m_BoundSet, values);
    if (m_HasTransformHierarchy || m_EvaluationSet.avatar != nullptr)
        FlushAnimatedTransforms(&TransformOf(*this));
    RecordFrame(GetFrameDeltaFor(graphDelta, unscaledDelta));
    if (graphDelta != 0)
        m_EvaluationSet.workspace.forceEvaluation = false;
}

void Animator::SetFrameDelta(float delta)
{
    AvatarFrameInput& input = m_EvaluationSet.input;
    if (m_RecorderMode == 2 && m_Speed < 0)
        PlayBackAt(m_Recorder.CursorTime() + delta);
    else
        input.deltaTime = delta;
    if (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0))
    {
        input.deltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0;
    }
    input.applyAsVelocity = m_LinearVelocityBlending;
}

void Animator::UpdateOwnController(float delta)
{
    if (m_ControllerPlayable == nullptr)
        return;
    if (kinetra::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
        if (memory->m_FirstEval == 0 && (delta != 0 || !GetEnabled()))
            memory->m_FirstEval = 1;
    m_ControllerPlayable->Update(delta);
    BindAnimationTree(m_ControllerPlayable, m_BindingConstant);
}

void Animator::EvaluateJob(void* pointer)
{
    auto& animator = *static_cast<Animator*>(pointer);
    animator.EvaluatePose();
    auto* root = dynamic_cast<AnimationPlayable*>(animator.m_CurrentRoot);
    if (root == nullptr)
        return;
    dynamic_array<AnimationClipInfo> infos(MemLabel::TempJobAlloc);
    root->GatherClipInfos(infos, 1.0f);
    for (const AnimationClipInfo& info : infos)
        animator.m_PendingEvents.push_back(PendingClipEvent{info.clip, info.previousTime, info.time,
                                                            animator.StateInfoOfClip(info), info.clipInstanceID,
                                                            info.weight, info.cycleSpeed});
}

ScriptAnimatorStateInfo Animator::StateInfoOfClip(const AnimationClipInfo& clip) const
{
    AnimatorStateInfo state;
    for (const AnimatorControllerPlayable* controller : m_ControllerPlayables)
        if (controller->FillStateInfoOfMachine(clip.stateMachine, clip.stateFullPathID, &state))
            return MakeScriptStateInfo(state.shortNameHash, state.fullPathHash, state.tagHash, state.normalizedTime,
                                       state.length, state.speed, state.speedMultiplier, state.loop);
    return ScriptAnimatorStateInfo{};
}

void Animator::EvaluatePose()
{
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
        for (uint32_t i = 0; i < workspace.stateMachineCount; ++i)
            frame.controllerFootFlag = frame.controllerFootFlag || workspace.outputs[i]->ikOnFeet;
    }
    EvaluationOutput* output = set.memory.output;
    AnimationPlayable* tree =
        m_ControllerPlayable != nullptr ? m_ControllerPlayable : dynamic_cast<AnimationPlayable*>(m_CurrentRoot);
    if (output == nullptr || tree == nullptr)
        return;
    const AnimationBindingConstant& constant = m_BindingConstant;
    const bool motion = constant.rootMotion || constant.humanoid;
    AnimationEvaluationInput input;
    input.frame = &frame;
    tree->PrepareEvaluation(&constant, nullptr);
    ClearEvaluationOutput(*output, motion);
    tree->Evaluate(&constant, &input, output);

    // Values nothing wrote keep their defaults.
    if (set.memory.defaultValues != nullptr)
    {
        kinetra::CopyValueArrayUnmasked(*set.memory.defaultValues, *output->values, *output->mask);
    }
    CopyValueArrayToBoundValues(*output->values, set.memory.written);

    if (!motion || output->motion == nullptr)
        return;
    RootMotionRecord& record = *output->motion;
    const float dt = frame.deltaTime;
    record.deltaTime = dt;
    if (!frame.applyAsVelocity)
    {
        record.linear = dt != 0 ? record.linear / dt : Vector3f(0, 0, 0);
        record.angular = dt != 0 ? record.angular / dt : Vector3f(0, 0, 0);
    }
    const Quaternionf q = set.initialized ? NormalizeForWrite(set.workspace.rootRotation) : Quaternionf(0, 0, 0, 1);
    const Vector3f s = set.workspace.rootScale;
    const bool human = constant.humanoid;
    const bool generic = set.avatar != nullptr && set.avatar->m_RootMotionNodeIndex != -1;
    const bool clipMotion = m_ClipSet != nullptr && m_ClipSet->hasRootMotion;
    if (human)
    {
        MatchTargetStep();
        m_MatchInterrupted = false;
    }
    if (human || generic || clipMotion)
    {
        // A human's motion is in units of its human scale.
        const float h = human ? HumanScaleOf(set.avatar) : 1.0f;
        const Vector3f scaled(record.linear.x * s.x * h, record.linear.y * s.y * h, record.linear.z * s.z * h);
        m_DeltaPosition = RotateVectorByQuat(q, scaled * dt);
        m_DeltaRotation = QuaternionOfRotationVector(record.angular * dt);
        m_Velocity = RotateVectorByQuat(q, scaled);
        m_AngularVelocity = RotateVectorByQuat(q, record.angular);
        // The root transform moves by the frame's root motion.
        set.workspace.rootPosition += m_DeltaPosition;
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
        const Vector3f pivot = set.workspace.pivot * h;
        m_PivotPosition = root + RotateVectorByQuat(rotation, Vector3f(pivot.x * s.x, pivot.y * s.y, pivot.z * s.z));
        const kinetra::xform& body = output->humanPose->m_RootX;
        m_BodyPosition =
            root + RotateVectorByQuat(rotation, Vector3f(body.t.x * h * s.x, body.t.y * h * s.y, body.t.z * h * s.z));
        m_BodyRotation = NormalizeForWrite(rotation * Quaternionf(body.q.x, body.q.y, body.q.z, body.q.w));
    }
}

bool Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int32_t target,
                           const Vector3f& positionWeight, float rotationWeight, float startTime, float endTime)
{
    AnimatorStateInfo info;
    if (target < 0 || target > 1 + kinetra::kHumanGoalCount || !(startTime >= 0) || !(endTime >= startTime) ||
        !IsBound() || !m_BindingConstant.humanoid || m_ControllerPlayable == nullptr ||
        m_ControllerPlayable->GetLayerCount() == 0 || !m_ControllerPlayable->GetStateInfo(0, 0, &info))
        return false;
    m_MatchTargetPosition = position;
    m_MatchTargetRotation = NormalizeForWrite(rotation);
    m_MatchPositionWeight = Vector3f(std::clamp(positionWeight.x, 0.0f, 1.0f), std::clamp(positionWeight.y, 0.0f, 1.0f),
                                     std::clamp(positionWeight.z, 0.0f, 1.0f));
    m_MatchRotationWeight = std::clamp(rotationWeight, 0.0f, 1.0f);
    m_MatchStartTime = startTime;
    m_MatchStateHash = int32_t(info.fullPathHash);
    m_MatchInterrupted = false;
    m_EvaluationSet.input.targetIndex = target;
    m_EvaluationSet.input.targetNormalizedTime = startTime;
    m_EvaluationSet.input.targetEndTime = endTime;
    return true;
}

void Animator::MatchTargetStep()
{
    if (!IsBound() || m_MatchStartTime < 0)
        return;
    AnimatorStateInfo info;
    const bool hasState = m_ControllerPlayable != nullptr && m_ControllerPlayable->GetLayerCount() > 0 &&
                          m_ControllerPlayable->GetStateInfo(0, 0, &info);
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr || m_ControllerPlayable->IsInTransition(0) ||
        (hasState && info.fullPathHash != uint32_t(m_MatchStateHash) &&
         info.shortNameHash != uint32_t(m_MatchStateHash)))
        m_MatchInterrupted = true;
    float t = 0, length = 1;
    if (hasState)
    {
        t = info.normalizedTime;
        length = info.length > 0 ? info.length : 1.0f;
    }
    if (t < m_MatchStartTime)
        return;
    const float remaining = std::max(m_EvaluationSet.input.targetEndTime - t, 0.0f);
    const float fraction = remaining == 0 ? 1.0f : m_EvaluationSet.input.deltaTime / length / remaining;
    const float d = m_MatchInterrupted ? 1.0f : std::clamp(fraction, 0.0f, 1.0f);
    // An interrupted match completes at once.
    CorrectMotionTowardsTarget(d);
    if (d >= 1)
    {
        m_MatchStartTime = -1;
        m_MatchStateHash = -1;
    }
}

// The frame's root motion (a velocity and an angular velocity in the root's
// frame) bent by d of the way towards the root placing the matched part at
// the target.
void Animator::CorrectMotionTowardsTarget(float d)
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    EvaluationOutput* output = set.memory.output;
    const float dt = set.input.deltaTime;
    if (output == nullptr || output->motion == nullptr || !(dt > 0) || d <= 0)
        return;
    RootMotionRecord& record = *output->motion;
    const Quaternionf q = set.initialized ? NormalizeForWrite(set.workspace.rootRotation) : Quaternionf(0, 0, 0, 1);
    const Vector3f p = set.initialized ? set.workspace.rootPosition : Vector3f(0, 0, 0);
    // The record is in units of the human scale.
    const float h = HumanScaleOf(set.avatar);
    const Vector3f s = set.workspace.rootScale * h;
    const Vector3f local(record.linear.x * s.x, record.linear.y * s.y, record.linear.z * s.z);
    Vector3f move = RotateVectorByQuat(q, local * dt);
    Quaternionf next = NormalizeForWrite(q * QuaternionOfRotationVector(record.angular * dt));

    // The matched part relative to the root, as the evaluated pose has it.
    Vector3f offset(0, 0, 0);
    Quaternionf partRotation(0, 0, 0, 1);
    const int32_t target = set.input.targetIndex;
    if (target >= 1 && output->humanPose != nullptr)
    {
        const kinetra::HumanPose& pose = *output->humanPose;
        const kinetra::xform& x = target == 1 ? pose.m_RootX : pose.m_GoalArray[target - 2].m_X;
        offset = Vector3f(x.t.x * s.x, x.t.y * s.y, x.t.z * s.z);
        partRotation = NormalizeForWrite(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
    }
    const float turn = d * m_MatchRotationWeight;
    if (turn > 0)
        next = NormalizeForWrite(QuaternionSlerp(next, m_MatchTargetRotation * Inverse(partRotation), turn));
    const Vector3f error = m_MatchTargetPosition - (p + move + RotateVectorByQuat(next, offset));
    const Vector3f& w = m_MatchPositionWeight;
    move += Vector3f(error.x * w.x, error.y * w.y, error.z * w.z) * d;

    // Back into the record's terms.
    const Quaternionf inverse = Inverse(q);
    const Vector3f velocity = RotateVectorByQuat(inverse, move) / dt;
    auto unscale = [](float v, float scale) { return std::fabs(scale) > 1e-6f ? v / scale : 0.0f; };
    record.linear = Vector3f(unscale(velocity.x, s.x), unscale(velocity.y, s.y), unscale(velocity.z, s.z));
    Quaternionf delta = NormalizeForWrite(inverse * next);
    if (delta.w < 0)
        delta = Quaternionf(-delta.x, -delta.y, -delta.z, -delta.w);
    const Vector3f axis(delta.x, delta.y, delta.z);
    const float sine = Magnitude(axis);
    const float angle = 2 * std::atan2(sine, delta.w);
    record.angular = sine > 1e-9f ? axis * (angle / sine / dt) : Vector3f(0, 0, 0);
}

void Animator::HumanPoseJob(void* pointer)
{
    static_cast<Animator*>(pointer)->EvaluateHumanPose();
}

void Animator::IKJob(void* pointer)
{
    static_cast<Animator*>(pointer)->SolveHumanIK();
}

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

void Animator::SolveHumanIK()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    HumanEvaluationRecords& human = set.human;
    if (!set.output.ikActive || set.avatar == nullptr || human.output == nullptr)
        return;
    const kinetra::AvatarConstant& avatar = *set.avatar;
    kinetra::AvatarGoalPass(avatar, *human.input, *human.output, *human.memory, *human.workspace, set.output.ikPass);
    kinetra::WriteAvatarSkeleton(avatar, *human.input, *human.output, *human.memory, *human.workspace);
    human.memory->m_FirstEval = false;
    WriteHumanSkeleton();
}

// The avatar pose the core wrote, in the form the transform write-back reads.
void Animator::WriteHumanSkeleton()
{
    HumanEvaluationRecords& human = m_EvaluationSet.human;
    const kinetra::SkeletonPose& pose = *human.output->m_AvatarPose;
    const kinetra::xform* nodes = pose.m_Transforms.Get();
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
    const Quaternionf inverse = Inverse(NormalizeForWrite(rootRotation));
    const Vector3f local = RotateVectorByQuat(inverse, position - rootPosition);
    const Quaternionf localRotation = NormalizeForWrite(inverse * rotation);
    out.t = kinetra::float4{local.x, local.y, local.z, 0};
    out.q = kinetra::float4{localRotation.x, localRotation.y, localRotation.z, localRotation.w};
}

kinetra::HumanPose* Animator::PoseOfIKPass()
{
    HumanEvaluationRecords& human = m_EvaluationSet.human;
    if ((m_PhaseFlags & kPhaseIK) == 0 || human.output == nullptr)
        return nullptr;
    return human.output->m_Pose;
}

bool Animator::SetLookAt(const Vector3f& position, float clampWeight, float bodyWeight, float headWeight,
                         float eyesWeight)
{
    kinetra::HumanPose* pose = PoseOfIKPass();
    if (pose == nullptr)
        return false;
    kinetra::xform target;
    WorldToAvatar(position, Quaternionf(0, 0, 0, 1), target);
    pose->m_LookAtPosition = target.t;
    auto unit = [](float w) { return std::clamp(w, 0.0f, 1.0f); };
    pose->m_LookAtWeight = kinetra::float4{unit(clampWeight), unit(bodyWeight), unit(headWeight), unit(eyesWeight)};
    return true;
}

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

void Animator::WriteBack()
{
    AvatarEvaluationSet& set = m_EvaluationSet;
    if (!set.output.writePending || m_BoundSet == nullptr)
        return;
    set.output.writePending = false;
    const kinetra::BoundValueArray& values = set.memory.written;
    Transform& own = TransformOf(*this);
    if (m_HasTransformHierarchy)
    {
        if (set.skeleton != nullptr && !set.human.pose.empty())
            WriteSkeletonPoseToTransforms(*set.skeleton, set.human.pose, 1);
        WriteTransformValues(*m_BoundSet, values, &own);
        return;
    }
    const kinetra::AvatarConstant* avatar = set.avatar;
    const size_t nodes = avatar != nullptr ? kinetra::AvatarNodeCount(*avatar) : 0;
    if (nodes == 0 || set.memory.skeletonPose.size() != nodes)
        return;
    // Local matrices from the animated values or the default pose, node 0
    // from the root transform, then parents first to global.
    dynamic_array<Matrix4x4f>& pose = set.memory.skeletonPose;
    const dynamic_array<int32_t>* map = m_BindingConstant.nodeValueMap;
    auto valueIndex = [&](size_t node, int which)
    {
        const size_t slot = node * 3 + size_t(which);
        return map != nullptr && slot < map->size() ? (*map)[slot] : -1;
    };
    // A human avatar's nodes start from the pose the humanoid core wrote
    // (its bones retargeted, the other nodes at their default pose).
    const dynamic_array<kinetra::SkeletonNodePose>& core = set.human.pose;
    const bool fromCore = core.size() == nodes;
    for (size_t i = 1; i < nodes; ++i)
    {
        kinetra::SkeletonNodePose local;
        if (fromCore)
            local = core[i];
        else
            kinetra::AvatarDefaultNodePose(*avatar, i, local);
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
    if (!kinetra::IsHuman(*avatar))
        pose[0].SetTRS(set.workspace.rootPosition, NormalizeForWrite(set.workspace.rootRotation),
                       set.workspace.rootScale);
    else if (fromCore)
        pose[0].SetTRS(core[0].position, core[0].rotation, core[0].scale);
    for (size_t i = 1; i < nodes; ++i)
    {
        const int32_t parent = kinetra::AvatarParentOf(*avatar, i);
        if (parent >= 0 && size_t(parent) < i)
        {
            Matrix4x4f global;
            MultiplyMatrices3x4(pose[size_t(parent)], pose[i], global);
            pose[i] = global;
        }
    }
    // The exposed transforms take their node's pose relative to node 0.
    if (set.skeleton != nullptr)
    {
        Matrix4x4f inverseRoot;
        Matrix4x4f::InvertAffine(pose[0], inverseRoot);
        const dynamic_array<uint8_t>& scaleFlags = m_BoundSet->scaleFlags;
        for (size_t e = 0; e < set.skeleton->exposed.size(); ++e)
        {
            const ExposedTransform& exposed = set.skeleton->exposed[e];
            if (exposed.transform == nullptr || exposed.skeletonIndex < 0 || size_t(exposed.skeletonIndex) >= nodes)
                continue;
            Matrix4x4f relative;
            MultiplyMatrices3x4(inverseRoot, pose[size_t(exposed.skeletonIndex)], relative);
            Vector3f x = relative.GetAxisX(), y = relative.GetAxisY(), z = relative.GetAxisZ();
            const float lx = Magnitude(x), ly = Magnitude(y), lz = Magnitude(z);
            Quaternionf rotation(0, 0, 0, 1);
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

void Animator::FirePendingClipEvents()
{
    if (!m_FireEvents || m_CurrentRoot == nullptr)
    {
        m_PendingEvents.clear();
        return;
    }
    dynamic_array<PendingClipEvent> pending(MemLabel::TempJobAlloc);
    pending.swap(m_PendingEvents);
    for (const PendingClipEvent& record : pending)
    {
        if (!IsBound())
            break;
        // A handler may have destroyed the clip of a later record.
        auto* clip = dynamic_cast<AnimationClip*>(PPtrToObject(record.clipInstanceID));
        if (clip == nullptr)
            continue;
        const AnimatorClipInfo info{record.clipInstanceID, record.weight};
        FireAnimationEvents(*clip, *this, &record.stateInfo, &info, record.speed < 0, record.previousTime, record.time);
    }
}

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
                if (!stillHere() || !controller->IsControllerValid())
                    break;
                any = controller->SendStateMessages(layer, side, mask) || any;
            }
    }
    return any;
}

void Animator::ApplyRootMotionPhase()
{
    m_PhaseFlags |= kPhaseRootMotion;
    Transform& transform = TransformOf(*this);
    AvatarPoseWorkspace& workspace = m_EvaluationSet.workspace;
    const bool initialized = m_EvaluationSet.initialized;
    if (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0))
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
    const bool handled = DispatchBehaviourMessages(8);
    if (!sent && !handled)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        if (m_BoundSet != nullptr && NeedsRootTransformWrite(*m_BoundSet, m_ApplyRootMotion))
            WriteRootTransformValues(*m_BoundSet, m_EvaluationSet.memory.written, &transform, m_ApplyRootMotion);
    }
    if (initialized)
        transform.GetPositionAndRotation(workspace.rootPosition, workspace.rootRotation);
    m_PhaseFlags &= ~kPhaseRootMotion;
}

void Animator::ApplyBuiltinRootMotion()
{
    if ((m_PhaseFlags & kPhaseRootMotion) == 0 || m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0))
        return;
    const AvatarPoseWorkspace& workspace = m_EvaluationSet.workspace;
    const bool initialized = m_EvaluationSet.initialized;
    const Quaternionf rotation = initialized ? NormalizeForWrite(workspace.rootRotation) : Quaternionf(0, 0, 0, 1);
    AnimatorMoveMessage record{m_DeltaPosition, rotation, 0.0f, false};
    if (m_EvaluationSet.memory.output != nullptr && m_EvaluationSet.memory.output->motion != nullptr)
        record.gravityWeight = m_EvaluationSet.memory.output->motion->gravityWeight;
    MessageData data;
    data.type = kMessageDataRootMotion;
    data.data = reinterpret_cast<intptr_t>(&record);
    GetGameObject().SendMessage(kOnAnimatorMoveBuiltin, data);
    if (record.handled)
        return;
    if (m_BoundSet != nullptr && m_BoundSet->rectTransform && m_Velocity == Vector3f(0, 0, 0) &&
        m_AngularVelocity == Vector3f(0, 0, 0))
        return;
    TransformOf(*this).SetPositionAndRotation(initialized ? workspace.rootPosition : Vector3f(0, 0, 0), rotation);
}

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
    DispatchBehaviourMessages(16);
    m_PhaseFlags &= ~kPhaseIK;
}

void Animator::RecordFrame(float delta)
{
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr && m_RecorderMode == 2 && m_Speed >= 0)
        m_Recorder.Record(&m_EvaluationSet.workspace, sizeof(AvatarPoseWorkspace),
                          m_ControllerPlayable->GetControllerMemory(), m_Speed * delta);
}

void Animator::PlayBackAt(float time)
{
    const AvatarPlayback::SeekResult frame = m_Recorder.Seek(time);
    if (frame.workspace == nullptr)
    {
        m_PendingPlaybackDelta = 0;
        m_LastPlaybackTime = 0;
        return;
    }
    // The controller's memory becomes one block the frames are copied into.
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->CompactMemory(m_ControllerAllocator);
    m_LastPlaybackTime = time;
    if (frame.workspace->size() == sizeof(AvatarPoseWorkspace))
        std::memcpy(static_cast<void*>(&m_EvaluationSet.workspace), frame.workspace->data(),
                    sizeof(AvatarPoseWorkspace));
    m_PendingPlaybackDelta = time - frame.time;
    if (m_ControllerPlayable != nullptr && frame.controller != nullptr)
        m_ControllerPlayable->RestoreMemory(*frame.controller, m_ControllerAllocator);
}

void Animator::SetRecorderMode(int32_t mode)
{
    if (mode < 0 || mode > 2)
        return;
    // Leaving playback lets the controller's clock move it again.
    if (mode != 1 && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->SetHold(false);
    m_RecorderMode = mode;
    m_PendingPlaybackDelta = 0;
}

void Animator::OnVisibilityChanged(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!becameVisible || !IsPlayModeActive())
        return;
    TimeManager* time = GetTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (delta == 0 || GetGraph() == nullptr || !EnsureBound())
        return;
    AvatarPoseWorkspace& workspace = m_EvaluationSet.workspace;
    const bool runPrepare = m_CullingMode == kCullAll || workspace.forceEvaluation;
    workspace.forceEvaluation = true;
    workspace.poseReady = false;
    if (m_ControllerPlayable == nullptr)
        return;
    GetGraph()->AdvanceTime(delta, 1.0f);
    std::vector<DirectorGraphEntry> list{{GetGraph(), this, -1, m_ControllerPlayable, 0}};
    RunAnimatorBatch(list, runPrepare, true, true);
}
