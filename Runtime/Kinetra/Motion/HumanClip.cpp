/*
 * Rebuilds a sampled human pose relative to the character's motion transform and derives the
 * step's root motion, match target and foot speeds. The motion's start, stop, current and previous
 * transforms are worked out first, from motion curves or from the body, while pose and frame still
 * hold raw samples. Body, goals and previous feet are then moved into motion space, corrected for
 * looping and mirrored. The foot speeds come last, since they need the finished step, pose and
 * previous feet.
 */
#include "Runtime/Kinetra/Motion/HumanClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Runtime/Kinetra/Math/XformMath.h"

namespace kinetra
{
namespace
{
// The lowest of the transform's height and its two feet's.
void LowerToFeet(xform& x, const xform& leftFoot, const xform& rightFoot)
{
    // Only the height changes: a body at 1 with feet at 0.1 and 0.05 drops to 0.05.
    x.t.y = std::min(x.t.y, std::min(leftFoot.t.y, rightFoot.t.y));
}

// The rotation of q without its yaw, as a transform without translation.
xform TiltOnly(const xform& x)
{
    xform r;
    r.q = QuatNormalize(QuatMul(QuatConjugate(QuatNormalize({0, x.q.y, 0, x.q.w})), x.q));
    return r;
}

// The angle in radians between two rotations, from the half-angle tangents of their difference. A
// quarter turn about Y has y equal to w, giving 2 * atan(1) = 1.5708. Dividing by w makes q and -q
// give the same angle.
float AngularStep(const float4& from, const float4& to)
{
    const float4 r = QuatMul(QuatConjugate(from), to);
    const float w = r.w != 0 ? r.w : 0.000001f;
    const float4 angles{2 * std::atan(r.x / w), 2 * std::atan(r.y / w), 2 * std::atan(r.z / w), 0};
    return Length3(angles);
}

// The four transforms that a step is measured between, all in clip space.
struct MotionTransforms
{
    xform start, stop, current, previous;
};

MotionTransforms HumanMotionTransforms(const ClipMuscleConstant& constant, const ClipTimes& times,
                                       const RootMotionFrame& frame, const HumanPose& pose, ClipCache& cache,
                                       bool motionCurves)
{
    MotionTransforms m;
    if (motionCurves)
    {
        m.start = MotionStartX(constant);
        m.stop = MotionStopX(constant);
        m.current = SampleMotionX(constant, cache, times.clipTime);
        // SamplePreviousHumanMotion has already put this sample in the frame.
        m.previous = frame.previousMotionX;
        return m;
    }
    const HumanPose& delta = constant.m_DeltaPose;
    xform start = constant.m_StartX;
    // The delta pose holds the start relative to the stop, so stop composed with delta is start,
    // and the inverse leads from start back to stop.
    xform stop = ComposeX(constant.m_StartX, InverseX(delta.m_RootX));
    xform current = pose.m_RootX;
    xform previous = frame.previousRootX;
    if (constant.m_HeightFromFeet)
    {
        // The same inversion applied to a foot: its start transform, relative to the body, is
        // taken back to the cycle's end and placed on the stop body.
        const xform stopLeft =
            ComposeX(ComposeX(stop, constant.m_LeftFootStartX), InverseX(delta.m_GoalArray[kGoalLeftFoot].m_X));
        const xform stopRight =
            ComposeX(ComposeX(stop, constant.m_RightFootStartX), InverseX(delta.m_GoalArray[kGoalRightFoot].m_X));
        LowerToFeet(current, ComposeX(pose.m_RootX, pose.m_GoalArray[kGoalLeftFoot].m_X),
                    ComposeX(pose.m_RootX, pose.m_GoalArray[kGoalRightFoot].m_X));
        // Needs the frame's feet as raw samples relative to the body, so this must run before
        // EvaluateHumanClip rewrites them.
        LowerToFeet(previous, ComposeX(frame.previousRootX, frame.leftFootX),
                    ComposeX(frame.previousRootX, frame.rightFootX));
        LowerToFeet(start, ComposeX(constant.m_StartX, constant.m_LeftFootStartX),
                    ComposeX(constant.m_StartX, constant.m_RightFootStartX));
        LowerToFeet(stop, stopLeft, stopRight);
    }
    // The lowered start is both the reference and the frozen value for the other three, so it has
    // to be processed first.
    m.start = RootMotionX(constant, start, start, nullptr);
    m.stop = RootMotionX(constant, stop, start, &m.start);
    m.current = RootMotionX(constant, current, start, &m.start);
    m.previous = RootMotionX(constant, previous, start, &m.start);
    return m;
}

// The transform X the match target is taken from, in clip space.
xform MatchTargetX(const ClipMuscleConstant& constant, const ClipMotionInput& input, const MotionTransforms& m,
                   ClipCache& cache, bool motionCurves)
{
    const int32_t index = std::clamp(input.targetIndex, 0, 5);
    xform motion, body;
    float time;
    // The end is taken from constants because a looping clip would wrap it: time 1 without offset
    // has phase 0, which at forward speed samples the start.
    if (input.targetTime == 1.0f)
    {
        motion = m.stop;
        body = ComposeX(constant.m_StartX, InverseX(constant.m_DeltaPose.m_RootX));
        time = constant.m_StopTime;
    }
    else
    {
        float phase = 0, cycles = 0;
        time = ClipTimeFromNormalized(constant.m_LoopTime, phase, cycles, input.targetTime < 0, input.targetTime,
                                      constant.m_StartTime, constant.m_StopTime,
                                      constant.m_CycleOffset + input.cycleOffset, input.speed);
        body = SampleRootX(constant, cache, time);
        if (index == 0)
        {
            if (motionCurves)
                motion = SampleMotionX(constant, cache, time);
            else
            {
                const xform start = constant.m_StartX;
                const xform processedStart = RootMotionX(constant, start, start, nullptr);
                motion = RootMotionX(constant, body, start, &processedStart);
            }
        }
    }
    if (index == 0)
        return motion;
    if (index == 1)
        return body;
    // Indices 2 to 5 become goals 0 to 3. Goals are sampled relative to the body, hence the
    // composition.
    return ComposeX(body, SampleGoalX(constant, cache, index - 2, time));
}
}

void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipMotionInput& input, const float* values,
                       RootMotionFrame& frame, HumanPose& pose, ClipCache& cache)
{
    const ClipTimes times = MapClipTimes(constant, input);
    // Two mirror requests cancel each other.
    const bool mirror = constant.m_Mirror != (input.mirror != 0);
    const bool motionCurves = HasMotionCurves(constant);

    // The body and goals as sampled.
    HumanPoseFromValues(constant, values, pose);
    // Body and goals are copied because the pose's own are overwritten below, while the goals
    // still have to be composed from their raw values.
    const xform body = pose.m_RootX;
    xform goals[kHumanGoalCount];
    for (int g = 0; g < kHumanGoalCount; ++g)
        goals[g] = pose.m_GoalArray[g].m_X;
    const xform rawPreviousLeft = frame.leftFootX;
    const xform rawPreviousRight = frame.rightFootX;

    const MotionTransforms m = HumanMotionTransforms(constant, times, frame, pose, cache, motionCurves);
    if (!motionCurves)
        frame.horizontalWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;

    // Relative to the motion; loop blending spreads the cycle's end-to-start
    // difference over the cycle.
    const HumanPose& delta = constant.m_DeltaPose;
    const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
    xform cycle;
    // With motion curves the difference is re-expressed through the motion's own stop and start.
    // Otherwise only the tilt is spread, and the body's yaw and translation are left out.
    if (loopBlend)
        cycle = motionCurves ? ComposeX(ComposeX(delta.m_RootX, m.stop), InverseX(m.start)) : TiltOnly(delta.m_RootX);
    const xform bodyInMotion = InverseMulX(m.current, body);
    const xform previousBodyInMotion = InverseMulX(m.previous, frame.previousRootX);
    // The correction grows with the phase: none at 0, a quarter weight at 0.25, and the full
    // difference at the end, where the pose has to meet the start.
    pose.m_RootX = loopBlend ? ComposeX(bodyInMotion, WeightedX(cycle, times.phase)) : bodyInMotion;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X = ComposeX(pose.m_RootX, goals[g]);
        if (loopBlend)
            pose.m_GoalArray[g].m_X =
                ComposeX(pose.m_GoalArray[g].m_X, WeightedX(delta.m_GoalArray[g].m_X, times.phase));
    }
    if (loopBlend)
    {
        // The previous feet get the correction for their own phase; using the current one would
        // show up as foot movement.
        const xform previousBody = ComposeX(previousBodyInMotion, WeightedX(cycle, times.previousPhase));
        frame.leftFootX = ComposeX(ComposeX(previousBody, rawPreviousLeft),
                                   WeightedX(delta.m_GoalArray[kGoalLeftFoot].m_X, times.previousPhase));
        frame.rightFootX = ComposeX(ComposeX(previousBody, rawPreviousRight),
                                    WeightedX(delta.m_GoalArray[kGoalRightFoot].m_X, times.previousPhase));
        HumanPose spread;
        ScaleHumanPose(spread, delta, times.phase);
        HumanPose sum;
        AddHumanPose(sum, pose, spread);
        CopyHumanPose(pose, sum, true);
    }
    else
    {
        frame.leftFootX = ComposeX(previousBodyInMotion, rawPreviousLeft);
        frame.rightFootX = ComposeX(previousBodyInMotion, rawPreviousRight);
    }

    if (mirror)
    {
        MirrorHumanPose(pose);
        // The sides trade places as well as being reflected, so the left foot is saved before it
        // is overwritten.
        const xform left = frame.leftFootX;
        frame.leftFootX = MirrorGoalX(frame.rightFootX, kGoalLeftFoot);
        frame.rightFootX = MirrorGoalX(left, kGoalRightFoot);
    }

    // The step's delta.
    xform step;
    if (constant.m_LoopTime)
    {
        xform start = m.start, stop = m.stop;
        // Same rule as for generic motion: when the clip is traversed backwards, the cycle is left
        // at its start and entered at its stop.
        if ((times.boundaries < 0) != (input.speed < 0))
            std::swap(start, stop);
        step = LoopedMotionDelta(m.current, m.previous, start, stop, uint32_t(std::abs(times.boundaries)));
    }
    else if (input.time != input.previousTime)
        step = InverseMulX(m.previous, m.current);
    step = FinishMotionDelta(constant, step, !motionCurves);
    // Mirrored after finishing, so that the loop flags act on the clip's own axes.
    if (mirror)
        step = MirrorX(step);

    // Stored relative to the current motion transform, the space the pose is in.
    frame.targetX = InverseMulX(m.current, MatchTargetX(constant, input, m, cache, motionCurves));
    if (mirror)
        frame.targetX = MirrorX(frame.targetX);

    frame.motionX = m.current;
    frame.deltaTime = MotionDeltaTime(constant, input);
    SetRootMotionVelocity(frame, step.t);
    SetRootMotionAngularVelocity(frame, step.q);

    // No time has passed, so there is nothing to divide by and the feet count as still.
    if (frame.deltaTime == 0)
    {
        for (float& speed : frame.footSpeeds)
            speed = 0;
        return;
    }
    const xform* previousFeet[2] = {&frame.leftFootX, &frame.rightFootX};
    for (int foot = 0; foot < 2; ++foot)
    {
        // The step carries the current foot into the previous motion's space, where the two can be
        // compared. If the character advances 0.1 while a planted foot goes from 0.3 to 0.2 ahead
        // of it, 0.1 + 0.2 = 0.3 and the speed is 0.
        const xform moved = ComposeX(step, pose.m_GoalArray[foot].m_X);
        const xform& previous = *previousFeet[foot];
        // Each foot takes two slots, linear then angular speed, left foot first.
        frame.footSpeeds[2 * foot] = Length3(Sub4(moved.t, previous.t)) / frame.deltaTime;
        frame.footSpeeds[2 * foot + 1] = AngularStep(previous.q, moved.q) / frame.deltaTime;
    }
}
}
