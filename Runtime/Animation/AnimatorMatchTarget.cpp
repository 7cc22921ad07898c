// Match target: a human Animator's body part is brought to a given position
// and rotation over a span of its current state's normalized time, by
// correcting the root motion of each step towards it.
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorFrameSteps.h"
#include "Runtime/Animation/Avatar.h"

using AnimatorFrame::HumanScaleOf;
using AnimatorFrame::QuaternionOfRotationVector;

// Only stores the request, which MatchTargetStep then works through. A refused request returns
// before the first assignment, so a match already under way carries on unchanged.
bool Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int32_t target,
                           const Vector3f& positionWeight, float rotationWeight, float startTime, float endTime)
{
    AnimatorStateInfo info;
    // Target 0 is the root itself, 1 the human pose's m_RootX, 2 and up its goals. The negated
    // comparisons also turn away NaN times, and a negative start is refused because
    // MatchTargetStep takes it to mean that no match is pending.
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
    // Losing the controller, entering a transition, or being in a state whose full-path and
    // short-name hashes both differ from the stored one interrupts the match. The flag is not
    // cleared here, so returning to the state does not resume it.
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
    // An interruption noted above still waits here until the start time is reached.
    if (t < m_MatchStartTime)
        return;
    const float remaining = std::max(m_EvaluationSet.input.targetEndTime - t, 0.0f);
    // The step's share of the normalized time left. With a length of 2, a delta of 0.1 and 0.5
    // remaining, it is 0.05 / 0.5 = 0.1; the share grows as the end nears and is 1 once the end
    // has passed.
    const float fraction = remaining == 0 ? 1.0f : m_EvaluationSet.input.deltaTime / length / remaining;
    const float d = m_MatchInterrupted ? 1.0f : std::clamp(fraction, 0.0f, 1.0f);
    // An interrupted match completes at once.
    CorrectMotionTowardsTarget(d);
    if (d >= 1)
    {
        // The negative start time makes later calls return at once.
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
    // The step is divided by dt further down, so a zero, negative or NaN delta must stop here.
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
    // The turn is multiplied on the right because the angular velocity is in the root's own frame.
    Quaternionf next = NormalizeForWrite(q * QuaternionOfRotationVector(record.angular * dt));

    // The matched part relative to the root, as the evaluated pose has it.
    Vector3f offset(0, 0, 0);
    // Zero offset and identity rotation stay in place for target 0 or when there is no human pose,
    // so the root itself is matched.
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
    // The root rotation that puts the part at the target rotation is the target times the inverse
    // of the part's own; the slerp goes only part of the way there.
    if (turn > 0)
        next = NormalizeForWrite(QuaternionSlerp(next, m_MatchTargetRotation * Inverse(partRotation), turn));
    // Measured after the turn, since rotating the root swings the part around it; taken earlier,
    // the error would miss that swing.
    const Vector3f error = m_MatchTargetPosition - (p + move + RotateVectorByQuat(next, offset));
    const Vector3f& w = m_MatchPositionWeight;
    // An error of 2 on x with weight 0.5 and d 0.1 adds 0.1 to the move.
    move += Vector3f(error.x * w.x, error.y * w.y, error.z * w.z) * d;

    // Back into the record's terms.
    const Quaternionf inverse = Inverse(q);
    const Vector3f velocity = RotateVectorByQuat(inverse, move) / dt;
    // An axis scaled to nearly zero gets no velocity instead of a huge or infinite one.
    auto unscale = [](float v, float scale) { return std::fabs(scale) > 1e-6f ? v / scale : 0.0f; };
    record.linear = Vector3f(unscale(velocity.x, s.x), unscale(velocity.y, s.y), unscale(velocity.z, s.z));
    Quaternionf delta = NormalizeForWrite(inverse * next);
    // A quaternion and its negative are the same rotation; keeping w non-negative picks the turn
    // of at most half a circle.
    if (delta.w < 0)
        delta = Quaternionf(-delta.x, -delta.y, -delta.z, -delta.w);
    const Vector3f axis(delta.x, delta.y, delta.z);
    const float sine = Magnitude(axis);
    const float angle = 2 * std::atan2(sine, delta.w);
    // The axis still has length sine, so dividing by it normalises. A quarter turn in 0.1 s has
    // sine 0.707 and angle 1.571, giving 15.71 radians per second.
    record.angular = sine > 1e-9f ? axis * (angle / sine / dt) : Vector3f(0, 0, 0);
}
