/*
 * Turns a clip's normalized times into clip seconds, and the transforms found there into one step
 * of root motion. MapClipTimes comes first and yields both sample times and the signed number of
 * loop ends crossed. The generic path then gets start, stop, previous and current transforms from
 * motion curves or, failing those, from processed root curves. Their difference goes through
 * FinishMotionDelta and is stored in the frame as velocities. The frame's deltaTime has to be
 * written before the velocity setters run, because they divide by it.
 */
#include "Runtime/Kinetra/Motion/ClipMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Runtime/Kinetra/Math/XformMath.h"

namespace kinetra
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

float4 YawOf(const float4& q)
{
    return QuatNormalize({0, q.y, 0, q.w});
}
}

float ClipTimeFromNormalized(bool loop, float& normalized, float& cycles, bool negative, float time, float start,
                             float stop, float cycleOffset, float speed)
{
    // The offset always counts towards `cycles`, but reaches the phase only when looping; the
    // clamped branch uses the bare time.
    const float shifted = time + cycleOffset;
    cycles = std::trunc(shifted);
    float n;
    if (loop)
    {
        // Time 1.25 without offset gives one cycle and phase 0.25, so a clip from 0 to 2 seconds
        // is sampled at 0.5. Time -0.25 truncates to cycle 0 and leaves -0.25, which `negative`
        // lifts to 0.75.
        n = shifted - cycles;
        if (negative)
            n += 1;
    }
    else
        n = std::clamp(time, 0.0f, 1.0f);
    // Flipped after wrapping or clamping, so phase 0.25 is sampled at 0.75. signbit also catches
    // -0, which a comparison with zero would miss.
    if (std::signbit(speed))
        n = 1 - n;
    normalized = n;
    return start + (stop - start) * n;
}

xform RepeatCycleX(const xform& cycle, int32_t count)
{
    if (count < 1)
        return xform();
    if (count == 1)
        return cycle;
    // Whole cycles move and turn; their scale is not compounded. Composed
    // by squaring, so a jump over many cycles costs a few steps, not one
    // per cycle.
    xform power = cycle;
    power.s = {1, 1, 1, 1};
    xform result;
    // Each set bit of the count takes in one power: 5 is binary 101, so the first and fourth
    // powers are composed. Powers of one transform commute, so the order in which they join does
    // not matter.
    for (uint32_t n = uint32_t(count); n != 0; n >>= 1)
    {
        if ((n & 1) != 0)
            result = ComposeX(result, power);
        power = ComposeX(power, power);
    }
    return result;
}

// Walks from `previous` to the cycle's stop, through the whole cycles between, then from start to
// `current`. On a straight cycle from 0 to 10, going from 9 to 2 over one boundary gives 1 + 2 =
// 3; over two it gives 1 + 10 + 2 = 13.
xform LoopedMotionDelta(const xform& current, const xform& previous, const xform& start, const xform& stop,
                        uint32_t boundaries)
{
    // This path keeps whatever scale the difference has; the looped path below resets it to 1.
    if (boundaries == 0)
        return InverseMulX(previous, current);
    xform toStop = InverseMulX(previous, stop);
    if (boundaries >= 2)
        toStop = ComposeX(toStop, RepeatCycleX(InverseMulX(start, stop), int32_t(boundaries - 1)));
    xform delta = ComposeX(toStop, InverseMulX(start, current));
    delta.s = {1, 1, 1, 1};
    return delta;
}

ClipTimes MapClipTimes(const ClipMuscleConstant& constant, const ClipMotionInput& input)
{
    ClipTimes times;
    const bool negative = input.time < 0;
    const float offset = constant.m_CycleOffset + input.cycleOffset;
    float cycles = 0, previousCycles = 0;
    times.clipTime = ClipTimeFromNormalized(constant.m_LoopTime, times.phase, cycles, negative, input.time,
                                            constant.m_StartTime, constant.m_StopTime, offset, input.speed);
    // Both times share one offset and speed, so the cycle difference reflects the time step alone:
    // 0.9 to 1.1 without offset crosses one boundary, and the reverse gives -1.
    times.previousClipTime =
        ClipTimeFromNormalized(constant.m_LoopTime, times.previousPhase, previousCycles, negative, input.previousTime,
                               constant.m_StartTime, constant.m_StopTime, offset, input.speed);
    // Held inside int32 for times far apart (the cycles themselves may not
    // fit one).
    times.boundaries = int32_t(std::clamp(cycles - previousCycles, -1e9f, 1e9f));
    return times;
}

xform RootMotionX(const ClipMuscleConstant& constant, const xform& x, const xform& start, const xform* processedStart)
{
    xform r;
    r.q = YawOf(x.q);
    // The start's yaw is taken out first and the offset applied afterwards, so the start itself
    // ends up facing exactly the offset angle.
    if (constant.m_KeepOriginalOrientation)
        r.q = QuatNormalize(QuatMul(QuatConjugate(YawOf(start.q)), r.q));
    r.q = QuatNormalize(QuatMul(QuatFromAxisAngle(0, 1, 0, constant.m_OrientationOffsetY * kDegreesToRadians), r.q));
    // Every processed transform then has the start's rotation, so the difference between two of
    // them holds no turn.
    if (constant.m_LoopBlendOrientation && processedStart != nullptr)
        r.q = processedStart->q;

    r.t = x.t;
    r.t.w = 0;
    // With start height 1, height 1.2 and level 0.1 the result is 0.3. The freeze comes last,
    // because it replaces the outcome of both steps.
    if (constant.m_KeepOriginalPositionY)
        r.t.y -= start.t.y;
    r.t.y += constant.m_Level;
    if (constant.m_LoopBlendPositionY && processedStart != nullptr)
        r.t.y = processedStart->t.y;

    if (constant.m_KeepOriginalPositionXZ)
    {
        r.t.x -= start.t.x;
        r.t.z -= start.t.z;
    }
    if (constant.m_LoopBlendPositionXZ && processedStart != nullptr)
    {
        r.t.x = processedStart->t.x;
        r.t.z = processedStart->t.z;
    }
    return r;
}

xform FinishMotionDelta(const ClipMuscleConstant& constant, xform delta, bool rootDriven)
{
    // Dividing by w turns x, y and z into half-angle tangents and makes q and -q agree: (0, 0.6,
    // 0, -0.8) ends as (0, -0.6, 0, 0.8). The substitute for 0 keeps a half turn finite.
    const float w = delta.q.w != 0 ? delta.q.w : 0.000001f;
    float4 q{delta.q.x / w, delta.q.y / w, delta.q.z / w, 1};
    if (rootDriven)
    {
        q.x = 0;
        q.z = 0;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0;
            delta.t.z = 0;
        }
        if (constant.m_LoopBlendOrientation)
            q.y = 0;
    }
    delta.q = QuatNormalize({q.x, q.y, q.z, 1});
    return delta;
}

float MotionDeltaTime(const ClipMuscleConstant& constant, const ClipMotionInput& input)
{
    // Only the speed's magnitude divides, so the sign follows the time step. A step of 0.1 in a 2
    // second clip at speed 2 lasts 0.1 seconds.
    if (input.speed == 0)
        return 0;
    return (input.time - input.previousTime) * (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.speed);
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, RootMotionFrame& frame,
                               ClipCache& cache)
{
    frame.velocity = float4();
    frame.angularVelocity = float4();
    frame.motionX = xform();
    const bool motionCurves = HasMotionCurves(constant);
    const bool rootCurves = HasRootCurves(constant);
    // Without curves the frame keeps zero velocities and an identity motion; its deltaTime is not
    // written here.
    if (!motionCurves && !rootCurves)
        return;

    const ClipTimes times = MapClipTimes(constant, input);
    xform start, stop, previous, current;
    if (motionCurves)
    {
        start = MotionStartX(constant);
        stop = MotionStopX(constant);
        previous = SampleMotionX(constant, cache, times.previousClipTime);
        current = SampleMotionX(constant, cache, times.clipTime);
    }
    else
    {
        const xform rawStart = RootStartX(constant);
        // The start is processed first, with null, because the other three need it as their frozen
        // reference.
        start = RootMotionX(constant, rawStart, rawStart, nullptr);
        stop = RootMotionX(constant, RootStopX(constant), rawStart, &start);
        previous = RootMotionX(constant, SampleRootX(constant, cache, times.previousClipTime), rawStart, &start);
        current = RootMotionX(constant, SampleRootX(constant, cache, times.clipTime), rawStart, &start);
    }
    frame.motionX = current;
    frame.motionStartX = start;
    frame.motionStopX = stop;

    xform delta;
    if (constant.m_LoopTime)
    {
        // Going backwards, the motion leaves through the start and re-enters at the stop, so the
        // two trade places. A negative count with a negative speed cancels out. The frame's own
        // start and stop were stored above, unswapped.
        if ((times.boundaries < 0) != (input.speed < 0))
            std::swap(start, stop);
        delta = LoopedMotionDelta(current, previous, start, stop, uint32_t(std::abs(times.boundaries)));
    }
    else if (input.time != input.previousTime)
        delta = InverseMulX(previous, current);
    delta = FinishMotionDelta(constant, delta, rootCurves);

    frame.deltaTime = MotionDeltaTime(constant, input);
    SetRootMotionVelocity(frame, delta.t);
    SetRootMotionAngularVelocity(frame, delta.q);
}

void SamplePreviousHumanMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, RootMotionFrame& frame,
                               ClipCache& cache)
{
    // These are raw samples. EvaluateHumanClip reads them and then overwrites both feet with
    // processed ones, so this has to run again before each evaluation.
    const float time = MapClipTimes(constant, input).previousClipTime;
    frame.previousMotionX = SampleMotionX(constant, cache, time);
    frame.previousRootX = SampleRootX(constant, cache, time);
    frame.leftFootX = SampleGoalX(constant, cache, kGoalLeftFoot, time);
    frame.rightFootX = SampleGoalX(constant, cache, kGoalRightFoot, time);
}
}
