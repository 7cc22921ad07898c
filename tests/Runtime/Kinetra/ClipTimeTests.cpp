/*
 * Checks how a playing time becomes a place on a clip's curves, and how far the root moves between
 * two such times. The early tests pass times and transforms straight to the mapping and cycle
 * helpers, which settles wrapping, clamping and boundary counts. The later ones build a
 * MuscleClipFixture from a map of slot to start and stop value, set rules on its constant,
 * evaluate a RootMotionFrame and compare it with hand-worked numbers. The last test reads slots
 * back as transforms and as a human pose. Fixtures are local to a test or to one case, so settings
 * do not carry over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Motion/ClipMotion.h"
#include "tests/Runtime/Kinetra/MuscleClipFixture.h"

using namespace kinetra;
using kinetra_test::MakeX;
using kinetra_test::MuscleClipFixture;
using kinetra_test::RotY;
using kinetra_test::Times;

namespace
{

// A motion (or root) translation along z from 0 to 2 over a clip of 1 s.
std::map<int, std::pair<float, float>> ForwardCurves(int first)
{
    // The key is a curve slot and the pair holds its start and stop value. The argument picks the
    // group, so the same movement can be stored in the motion slots or in the root slots.
    std::map<int, std::pair<float, float>> curves;
    kinetra_test::AddMovingX(curves, first, MakeX(0, 0, 0), MakeX(0, 0, 2));
    return curves;
}
}

// The clip spans 0 to 2, so clip time is twice the phase. When looping, the whole part of the time
// goes to cycles and the fraction to phase: 1.25 gives cycle 1, phase 0.25 and clip time 0.5.
// Without looping the phase is held between 0 and 1.
TEST(ClipTime, NormalizedToClipTime)
{
    struct Case
    {
        const char* name;
        bool loop, negative;
        float time, offset, speed;
        float phase, clipTime, cycles;
    };
    // A negative speed mirrors the phase, so 0.25 becomes 0.75. The -0.0f row needs the sign bit
    // to be read, since -0.0f < 0 is false. The cycle offset is added before wrapping: 0.5 + 0.75
    // = 1.25, which is phase 0.25 in cycle 1.
    const Case cases[] = {
        {"loop, second cycle", true, false, 1.25f, 0, 1, 0.25f, 0.5f, 1},
        {"loop, before the start", true, true, -0.25f, 0, 1, 0.75f, 1.5f, 0},
        {"clamped below", false, false, -0.5f, 0, 1, 0, 0, 0},
        {"clamped above", false, false, 1.5f, 0, 1, 1, 2, 1},
        {"backwards", true, false, 0.25f, 0, -1, 0.75f, 1.5f, 0},
        {"backwards at -0", true, false, 0.25f, 0, -0.0f, 0.75f, 1.5f, 0},
        {"cycle offset", true, false, 0.5f, 0.75f, 1, 0.25f, 0.5f, 1},
        {"offset ignored without looping", false, false, 0.5f, 0.75f, 1, 0.5f, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // -9 is no expected result, so an output left unwritten fails the comparison.
        float phase = -9, cycles = -9;
        const float clipTime =
            ClipTimeFromNormalized(c.loop, phase, cycles, c.negative, c.time, 0, 2, c.offset, c.speed);
        EXPECT_FLOAT_EQ(phase, c.phase);
        EXPECT_FLOAT_EQ(clipTime, c.clipTime);
        EXPECT_FLOAT_EQ(cycles, c.cycles);
    }
}

// The previous time is moved by the same whole cycle as the current one, not wrapped on its own:
// -0.25 + 1 = 0.75 and 0.25 + 1 = 1.25. The distance between them stays 0.5, and the previous clip
// time of 2.5 may lie past the stop at 2 with no boundary counted.
TEST(ClipTime, TheCurrentTimesSignShiftsThePreviousTimeToo)
{
    MuscleClipFixture fixture(ForwardCurves(kMotionCurveSlot), 0, 2);
    fixture.constant.m_LoopTime = true;
    const ClipTimes times = MapClipTimes(fixture.constant, Times(0.25f, -0.25f));
    EXPECT_FLOAT_EQ(times.phase, 0.75f);
    EXPECT_FLOAT_EQ(times.previousPhase, 1.25f);
    EXPECT_FLOAT_EQ(times.previousClipTime, 2.5f);
    EXPECT_EQ(times.boundaries, 0);
}

TEST(ClipTime, RepeatedCyclesAndLoopedDeltas)
{
    const xform cycle = MakeX(0, 0, 1, RotY(0.2f));
    xform scaled = cycle;
    scaled.s = {2, 2, 2, 1};
    // A count of zero or below gives the identity, not an inverse movement.
    EXPECT_EQ(RepeatCycleX(cycle, 0).t.z, 0);
    EXPECT_EQ(RepeatCycleX(cycle, -3).q.w, 1);
    // A single cycle comes back with its scale, while more cycles drop it. If the scale of 2 took
    // part in composing, the later steps below would be longer than 1.
    EXPECT_EQ(RepeatCycleX(scaled, 1).s.x, 2);
    const xform three = RepeatCycleX(scaled, 3);
    EXPECT_EQ(three.s.x, 1);
    // Three steps of 1 along a path turning 0.2 each step.
    EXPECT_NEAR(three.t.z, 1 + std::cos(0.2f) + std::cos(0.4f), 1e-5f);
    EXPECT_NEAR(three.t.x, std::sin(0.2f) + std::sin(0.4f), 1e-5f);
    // Three turns of 0.2 make 0.6, and the quaternion stores the sine of half that angle.
    EXPECT_NEAR(three.q.y, std::sin(0.3f), 1e-6f);

    // Five turning steps composed one by one, and a jump over a million
    // cycles that must not take a million steps.
    xform byHand;
    // The default transform serves as the identity here. Each cycle is composed on the right, so
    // its step follows the heading reached so far.
    for (int i = 0; i < 5; ++i)
        byHand = ComposeX(byHand, cycle);
    const xform five = RepeatCycleX(cycle, 5);
    EXPECT_NEAR(five.t.x, byHand.t.x, 1e-5f);
    EXPECT_NEAR(five.t.z, byHand.t.z, 1e-5f);
    EXPECT_NEAR(five.q.y, byHand.q.y, 1e-6f);
    EXPECT_FLOAT_EQ(RepeatCycleX(MakeX(0, 0, 1), 1000000).t.z, 1e6f);

    const xform start = MakeX(0, 0, 0), stop = MakeX(0, 0, 2);
    struct Case
    {
        float previous, current;
        uint32_t boundaries;
        float z;
    };
    // Without a boundary the delta is 1.5 - 0.5 = 1. One boundary runs to the stop and on from the
    // start: (2 - 1.5) + (0.5 - 0) = 1. Each further boundary adds a whole cycle of 2, giving 3.
    for (const Case& c : {Case{0.5f, 1.5f, 0, 1}, Case{1.5f, 0.5f, 1, 1}, Case{1.5f, 0.5f, 2, 3}})
    {
        // The current transform goes before the previous one, the reverse of the order in the
        // cases.
        const xform delta =
            LoopedMotionDelta(MakeX(0, 0, c.current), MakeX(0, 0, c.previous), start, stop, c.boundaries);
        EXPECT_FLOAT_EQ(delta.t.z, c.z) << c.boundaries;
    }
}

TEST(GenericRootMotion, LoopBoundariesRunThroughTheStopAndStart)
{
    struct Case
    {
        const char* name;
        float previous, time, speed;
        float deltaTime, velocityZ;
    };
    // The velocity is the distance divided by deltaTime, and deltaTime is the normalised gap
    // divided by the speed. Two boundaries cover 0.5 + 2 + 0.5 = 3 in 1.5 s, which is 2. Backwards
    // in time both distance and deltaTime are negative, so the velocity stays 2. At half speed 0.5
    // is covered in 0.5 s, which is 1.
    const Case cases[] = {
        {"inside one cycle", 0.25f, 0.5f, 1, 0.25f, 2},
        {"one boundary forward", 0.75f, 1.25f, 1, 0.5f, 2},
        {"one boundary backward in time", 1.25f, 0.75f, 1, -0.5f, 2},
        {"two boundaries", 0.75f, 2.25f, 1, 1.5f, 2},
        {"at half speed", 0.25f, 0.5f, 0.5f, 0.5f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MuscleClipFixture fixture(ForwardCurves(kMotionCurveSlot));
        fixture.constant.m_LoopTime = true;
        RootMotionFrame frame;
        EvaluateGenericRootMotion(fixture.constant, Times(c.previous, c.time, c.speed), frame, *fixture.cache);
        EXPECT_FLOAT_EQ(frame.deltaTime, c.deltaTime);
        EXPECT_NEAR(frame.velocity.z, c.velocityZ, 1e-5f);
        EXPECT_NEAR(frame.angularVelocity.y, 0, 1e-6f);
        EXPECT_FLOAT_EQ(frame.motionStopX.t.z, 2);
        // Slot + 2 is the z translation. The clip lasts 1 s, so the fraction of the normalised
        // time is also the time to sample.
        EXPECT_FLOAT_EQ(frame.motionX.t.z, fixture.ValueAt(kMotionCurveSlot + 2, c.time - std::floor(c.time)));
    }
}

TEST(GenericRootMotion, AJumpOverManyCyclesEnds)
{
    MuscleClipFixture fixture(ForwardCurves(kMotionCurveSlot));
    fixture.constant.m_LoopTime = true;
    RootMotionFrame frame;
    // 2^20 cycles, all exactly representable: 2 per cycle.
    EvaluateGenericRootMotion(fixture.constant, Times(0.5f, 1048576.5f), frame, *fixture.cache);
    EXPECT_FLOAT_EQ(frame.deltaTime, 1048576);
    EXPECT_NEAR(frame.velocity.z, 2, 1e-3f);
    // Times too far apart for the cycle count still give a finite answer.
    EvaluateGenericRootMotion(fixture.constant, Times(-3e38f, 3e38f), frame, *fixture.cache);
    // The gap of 6e38 exceeds the largest float and becomes infinite, which must not spread into
    // the sampled transform.
    EXPECT_TRUE(std::isfinite(frame.motionX.t.z));
}

TEST(GenericRootMotion, RootCurvesGiveYawOnlyMotion)
{
    std::map<int, std::pair<float, float>> curves;
    const float4 tilted = QuatNormalize(QuatMul(RotY(0.4f), QuatFromAxisAngle(1, 0, 0, 0.3f)));
    kinetra_test::AddConstantX(curves, kRootCurveSlot, MakeX(1, 2, 3, tilted));
    MuscleClipFixture fixture(curves);
    RootMotionFrame frame;
    EvaluateGenericRootMotion(fixture.constant, Times(0, 0.5f), frame, *fixture.cache);
    // Dropping x and z and normalising again leaves the turn about y. Here y and w share the
    // factor cos(0.15) from the tilt, so normalising removes it and the yaw is still 0.4.
    const float4 yaw = QuatNormalize({0, tilted.y, 0, tilted.w});
    EXPECT_EQ(frame.motionX.q.x, 0);
    EXPECT_EQ(frame.motionX.q.z, 0);
    EXPECT_FLOAT_EQ(frame.motionX.q.y, yaw.y);
    EXPECT_FLOAT_EQ(frame.motionX.q.w, yaw.w);
    EXPECT_FLOAT_EQ(frame.motionX.t.y, 2);
    // A root at rest moves nothing.
    EXPECT_NEAR(frame.velocity.x, 0, 1e-6f);
    EXPECT_NEAR(frame.angularVelocity.y, 0, 1e-6f);
    EXPECT_FLOAT_EQ(frame.deltaTime, 0.5f);
}

TEST(GenericRootMotion, RootMotionRules)
{
    struct Case
    {
        const char* name;
        float offsetY, level;
        bool keepY, loopY, keepXZ, loopXZ, loopOrientation;
        float x, y, z;
        float yawDegrees;
    };
    // The root moves from (1, 1, 1) turned 10 degrees to (3, 2, 5) turned
    // 30 degrees; sampled at the middle: (2, 1.5, 3) turned 20 degrees.
    const Case cases[] = {
        {"plain", 0, 0, false, false, false, false, false, 2, 1.5f, 3, 20},
        {"orientation offset", 0.5f, 0, false, false, false, false, false, 2, 1.5f, 3, 20.5f},
        {"level", 0, 0.25f, false, false, false, false, false, 2, 1.75f, 3, 20},
        {"level and frozen height", 0, 0.25f, false, true, false, false, false, 2, 1.25f, 3, 20},
        {"height from the start", 0, 0, true, false, false, false, false, 2, 0.5f, 3, 20},
        {"frozen xz", 0, 0, false, false, false, true, false, 1, 1.5f, 1, 20},
        {"frozen xz from the start", 0, 0, false, false, true, true, false, 0, 1.5f, 0, 20},
        {"frozen orientation", 0, 0, false, false, false, false, true, 2, 1.5f, 3, 10},
    };
    const float toRadians = 3.14159265f / 180;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::map<int, std::pair<float, float>> curves;
        // Rotation components move linearly, so sample the middle rotation
        // by its components: the halfway quaternion normalised.
        const float4 q0 = RotY(10 * toRadians), q1 = RotY(30 * toRadians);
        kinetra_test::AddMovingX(curves, kRootCurveSlot, MakeX(1, 1, 1, q0), MakeX(3, 2, 5, q1));
        MuscleClipFixture fixture(curves);
        ClipMuscleConstant& constant = fixture.constant;
        constant.m_OrientationOffsetY = c.offsetY;
        constant.m_Level = c.level;
        constant.m_KeepOriginalPositionY = c.keepY;
        constant.m_LoopBlendPositionY = c.loopY;
        constant.m_KeepOriginalPositionXZ = c.keepXZ;
        constant.m_LoopBlendPositionXZ = c.loopXZ;
        constant.m_LoopBlendOrientation = c.loopOrientation;
        RootMotionFrame frame;
        EvaluateGenericRootMotion(constant, Times(0.25f, 0.5f), frame, *fixture.cache);
        EXPECT_NEAR(frame.motionX.t.x, c.x, 1e-5f);
        EXPECT_NEAR(frame.motionX.t.y, c.y, 1e-5f);
        EXPECT_NEAR(frame.motionX.t.z, c.z, 1e-5f);
        // This formula gives the full angle only for a rotation purely about y, which is what root
        // motion yields.
        const float yaw = 2 * std::atan2(frame.motionX.q.y, frame.motionX.q.w) / toRadians;
        EXPECT_NEAR(yaw, c.yawDegrees, 2e-3f);
        EXPECT_EQ(frame.motionX.s.x, 1);
    }
}

TEST(GenericRootMotion, NoMovementWithoutTimeOrSpeed)
{
    MuscleClipFixture fixture(ForwardCurves(kRootCurveSlot));
    RootMotionFrame frame;
    // Stale values show that the velocity is cleared, not just left unwritten, when no time has
    // passed and a division would be by zero.
    frame.velocity = {5, 5, 5, 0};
    EvaluateGenericRootMotion(fixture.constant, Times(0.5f, 0.5f), frame, *fixture.cache);
    EXPECT_EQ(frame.deltaTime, 0);
    EXPECT_EQ(frame.velocity.z, 0);
    EXPECT_EQ(frame.angularVelocity.y, 0);

    frame.velocity = {5, 5, 5, 0};
    EvaluateGenericRootMotion(fixture.constant, Times(0.25f, 0.5f, 0), frame, *fixture.cache);
    EXPECT_EQ(frame.deltaTime, 0);
    EXPECT_EQ(frame.velocity.z, 0);
    EXPECT_FLOAT_EQ(frame.motionX.t.z, 1); // still written

    // A clip with neither motion nor root curves leaves only the cleared values.
    MuscleClipFixture empty({{kBodyMuscleCurveSlot, {0.1f, 0.2f}}});
    // deltaTime keeps its 7 because this path returns a cleared motionX without writing the time,
    // so a caller reusing a frame still sees the old one.
    frame.deltaTime = 7;
    frame.motionX.t.x = 4;
    EvaluateGenericRootMotion(empty.constant, Times(0.25f, 0.5f), frame, *empty.cache);
    EXPECT_EQ(frame.motionX.t.x, 0);
    EXPECT_EQ(frame.deltaTime, 7);
}

TEST(MuscleClipConstant, SlotGroupsAndSevenSlotTransforms)
{
    MuscleClipFixture none({});
    EXPECT_FALSE(HasMotionCurves(none.constant));
    EXPECT_FALSE(HasRootCurves(none.constant));
    const xform identity = RootStartX(none.constant);
    EXPECT_EQ(identity.q.w, 1);
    EXPECT_EQ(identity.t.x, 0);
    EXPECT_EQ(identity.s.z, 1);

    std::map<int, std::pair<float, float>> curves;
    curves[kRootCurveSlot + 1] = {1, 3};
    curves[kRootCurveSlot + 3] = {0, 2}; // Q.x only: w stays 1
    curves[kBodyMuscleCurveSlot + 5] = {0.5f, 0.5f};
    // The clip runs from 1 to 3, so the stop values belong to time 3 and time 2 is halfway.
    MuscleClipFixture fixture(curves, 1, 3);
    EXPECT_FALSE(HasMotionCurves(fixture.constant));
    EXPECT_TRUE(HasRootCurves(fixture.constant));
    EXPECT_EQ(ClipCurveCount(fixture.constant), 3u);
    const xform stop = RootStopX(fixture.constant);
    EXPECT_FLOAT_EQ(stop.t.y, 3);
    // The stop rotation is (2, 0, 0, 1) before normalising, and its length is the square root of
    // 5. Halfway, x is 1 and the length is the square root of 2.
    EXPECT_FLOAT_EQ(stop.q.x, 2 / std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(stop.q.w, 1 / std::sqrt(5.0f));
    const xform sampled = SampleRootX(fixture.constant, *fixture.cache, 2);
    EXPECT_FLOAT_EQ(sampled.t.y, 2);
    EXPECT_FLOAT_EQ(sampled.q.x, 1 / std::sqrt(2.0f));

    HumanPose pose;
    InitHumanPose(&pose);
    pose.m_GoalArray[kGoalLeftHand].m_X.s = {2, 2, 2, 1};
    const std::vector<float> values = fixture.ValuesAt(2);
    HumanPoseFromValues(fixture.constant, values.data(), pose);
    EXPECT_FLOAT_EQ(pose.m_RootX.t.y, 2);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[5], 0.5f);
    EXPECT_EQ(pose.m_DoFArray[4], 0);
    // A goal's scale is left as the pose had it.
    EXPECT_EQ(pose.m_GoalArray[kGoalLeftHand].m_X.s.x, 2);
    // Fewer values than curves: the ones past them read 0.
    HumanPoseFromValues(fixture.constant, values.data(), 1, pose);
    // The values are packed by curve in slot order, so the single value given is the root height.
    // The muscle is reset to 0 and does not keep the 0.5 from the call above.
    EXPECT_FLOAT_EQ(pose.m_RootX.t.y, 2);
    EXPECT_EQ(pose.m_DoFArray[5], 0);
    HumanPoseFromStartValues(fixture.constant, fixture.constant.m_ValueArrayDelta.begin(), pose);
    // The start values are a height of 1 and a Q.x of 0, which leaves w at 1.
    EXPECT_FLOAT_EQ(pose.m_RootX.t.y, 1);
    EXPECT_FLOAT_EQ(pose.m_RootX.q.w, 1);
}
