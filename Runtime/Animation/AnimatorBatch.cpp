// One frame of all Animators, as the director's stages run it: which take
// part, the evaluation jobs, the clip events, state messages and root
// motion on the main thread, then the human passes, the write-back jobs and
// the curve writes in groups. An Animator that comes into view is run
// through the same steps at once.
#include <algorithm>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorFrameSteps.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HierarchyOverlap.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Kinetra/StateMachine/BehaviourSender.h"
#include "Runtime/Player/TimeManager.h"

using AnimatorFrame::DisallowImmediateDestruction;
using AnimatorFrame::TransformOf;

namespace
{
constexpr size_t kStackJobBytes = 1999;

// The state messages a step of the state machines sends; root motion and
// IK send theirs in their own phases.
constexpr uint32_t kStateStepMessages = kinetra::kOnStateEnter | kinetra::kOnStateExit | kinetra::kOnStateUpdate;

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
} // namespace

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

void Animator::PrepareAnimatorsBatch(std::vector<DirectorGraphEntry>& entries)
{
    BatchFrame frame(entries);
    PrepareBatch(frame, BatchKind::Stage);
}

void Animator::ProcessAnimatorsBatch(std::vector<DirectorGraphEntry>& entries)
{
    BatchFrame frame(entries);
    ProcessBatch(frame, BatchKind::Stage);
}

// The animators that take part (enabled or forced, bound, and not culled
// unless forced to evaluate) evaluate on the workers; then on the main
// thread their clip events and behaviour messages, root motion and the
// controllers' next state.
void Animator::PrepareBatch(BatchFrame& frame, BatchKind kind)
{
    const bool force = kind == BatchKind::BecameVisible;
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
        if (force || animator->PosesFromRecorder())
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
                    animator->DispatchBehaviourMessages(kStateStepMessages);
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
void Animator::ProcessBatch(BatchFrame& frame, BatchKind kind)
{
    const bool force = kind == BatchKind::BecameVisible;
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
    BatchFrame frame({{GetGraph(), this, -1, m_ControllerPlayable, 0}});
    if (runPrepare)
        PrepareBatch(frame, BatchKind::BecameVisible);
    ProcessBatch(frame, BatchKind::BecameVisible);
}
