/*
 * Checks how a humanoid clip becomes root motion and a pose. The tests describe curves by their
 * values at the start and stop of the clip, build a MuscleClipFixture from them, sometimes change
 * its constant, and run Evaluate for a previous and a current time. Evaluate samples the previous
 * time first, because the speeds in the frame compare that sample with the current one, and both
 * calls are given the fixture's cache. Expected numbers are worked out by hand, from the curves,
 * or by comparing two evaluations with different settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Motion/HumanClip.h"
#include "tests/Runtime/Kinetra/MuscleClipFixture.h"

using namespace kinetra;
using kinetra_test::MakeX;
using kinetra_test::MuscleClipFixture;
using kinetra_test::RotY;
using kinetra_test::Times;

namespace
{
typedef std::map<int, std::pair<float, float>> Curves;

// What the clip playable does: the previous samples, the current samples,
// then the evaluation.
void Evaluate(MuscleClipFixture& fixture, const ClipMotionInput& input, RootMotionFrame& frame, HumanPose& pose)
{
    // The pose is cleared first, so a second call with the same pose, as in the foot speed test,
    // starts without leftovers.
    InitHumanPose(&pose);
    SamplePreviousHumanMotion(fixture.constant, input, frame, *fixture.cache);
    // The curves are read at the mapped clip time, not at the raw input time: with m_LoopTime set,
    // 1.0 counts as the start again. values must outlive the next call, which gets a bare pointer.
    const std::vector<float> values = fixture.ValuesAt(MapClipTimes(fixture.constant, input).clipTime);
    EvaluateHumanClip(fixture.constant, input, values.data(), frame, pose, *fixture.cache);
}

// The tolerance bounds the cosine of half the angle between the rotations, so 1e-5 admits about
// 0.009 rad. Scale is not compared.
void ExpectNearX(const xform& a, const xform& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.t.x, b.t.x, tolerance);
    EXPECT_NEAR(a.t.y, b.t.y, tolerance);
    EXPECT_NEAR(a.t.z, b.t.z, tolerance);
    // Rotations are equal up to sign.
    EXPECT_NEAR(std::fabs(Dot4(a.q, b.q)), 1.0f, tolerance);
}

// Holds for a turn about y alone, where q is (0, sin(a/2), 0, cos(a/2)) and atan2 returns half the
// angle.
float YawOf(const float4& q)
{
    return 2 * std::atan2(q.y, q.w);
}
}

TEST(HumanClip, MotionEqualToTheBodyLeavesTheBodyAtTheIdentity)
{
    Curves curves;
    const xform from = MakeX(0, 1, 0, RotY(0.1f)), to = MakeX(1, 1, 3, RotY(0.7f));
    kinetra_test::AddMovingX(curves, kMotionCurveSlot, from, to);
    kinetra_test::AddMovingX(curves, kRootCurveSlot, from, to);
    const xform foot = MakeX(0.1f, -0.9f, 0.2f, QuatFromAxisAngle(1, 0, 0, 0.3f));
    kinetra_test::AddConstantX(curves, kGoalCurveSlot, foot);
    MuscleClipFixture fixture(curves);
    RootMotionFrame frame;
    HumanPose pose;
    Evaluate(fixture, Times(0.25f, 0.5f), frame, pose);
    // The pose root is the body relative to the motion, and both follow the same curves, so
    // nothing remains. Goals are stored relative to the body and pass through unchanged.
    ExpectNearX(pose.m_RootX, xform());
    ExpectNearX(pose.m_GoalArray[kGoalLeftFoot].m_X, foot);
    // The motion itself: half way, moved by the quarter between the times.
    EXPECT_NEAR(frame.motionX.t.z, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(frame.deltaTime, 0.25f);
    const float speedZ = frame.velocity.z;
    EXPECT_GT(speedZ, 0);
    // The feet at the previous time, in the previous motion's frame, are
    // the raw goals too.
    ExpectNearX(frame.leftFootX, foot);
}

TEST(HumanClip, WithMotionCurvesTheRootMotionSettingsChangeNothing)
{
    Curves curves;
    kinetra_test::AddMovingX(curves, kMotionCurveSlot, MakeX(0, 0, 0), MakeX(1, 0.5f, 3, RotY(0.6f)));
    kinetra_test::AddMovingX(curves, kRootCurveSlot, MakeX(0, 1, 0), MakeX(1, 1.2f, 3, RotY(0.4f)));
    kinetra_test::AddConstantX(curves, kGoalCurveSlot, MakeX(0.1f, -0.9f, 0));
    RootMotionFrame plainFrame, flaggedFrame;
    HumanPose plainPose, flaggedPose;
    {
        MuscleClipFixture fixture(curves);
        Evaluate(fixture, Times(0.2f, 0.6f), plainFrame, plainPose);
    }
    {
        MuscleClipFixture fixture(curves);
        ClipMuscleConstant& c = fixture.constant;
        // Without motion curves such settings can alter the motion, as the height test below
        // shows; here the curves give it themselves. m_LoopBlend is left alone, since it does act
        // on the body even with motion curves.
        c.m_KeepOriginalOrientation = c.m_KeepOriginalPositionY = c.m_KeepOriginalPositionXZ = true;
        c.m_LoopBlendOrientation = c.m_LoopBlendPositionY = c.m_LoopBlendPositionXZ = true;
        c.m_HeightFromFeet = true;
        c.m_OrientationOffsetY = 30;
        c.m_Level = 0.5f;
        Evaluate(fixture, Times(0.2f, 0.6f), flaggedFrame, flaggedPose);
    }
    ExpectNearX(plainFrame.motionX, flaggedFrame.motionX);
    ExpectNearX(plainPose.m_RootX, flaggedPose.m_RootX);
    EXPECT_FLOAT_EQ(plainFrame.velocity.x, flaggedFrame.velocity.x);
    EXPECT_FLOAT_EQ(plainFrame.angularVelocity.y, flaggedFrame.angularVelocity.y);
    EXPECT_FLOAT_EQ(plainFrame.footSpeeds[0], flaggedFrame.footSpeeds[0]);
}

TEST(HumanClip, HeightFromFeetTakesTheLowestFoot)
{
    struct Case
    {
        const char* name;
        float leftFoot, rightFoot; // below the body
        // Expected height of the motion: the body's 1.1 plus the lowest foot offset, where offsets
        // above 0 do not count. Thus -0.5 and -0.3 give 0.6, while 0.2 and 0.4 leave 1.1.
        float height;
    };
    for (const Case& c : {Case{"feet below", -0.5f, -0.3f, 0.6f}, Case{"feet above", 0.2f, 0.4f, 1.1f}})
    {
        SCOPED_TRACE(c.name);
        Curves curves;
        kinetra_test::AddConstantX(curves, kRootCurveSlot, MakeX(0, 1.1f, 0));
        kinetra_test::AddConstantX(curves, kGoalCurveSlot, MakeX(0.1f, c.leftFoot, 0));
        // A goal takes seven curves, three for position and four for rotation, so + 7 is the right
        // foot.
        kinetra_test::AddConstantX(curves, kGoalCurveSlot + 7, MakeX(-0.1f, c.rightFoot, 0));
        MuscleClipFixture fixture(curves);
        fixture.constant.m_HeightFromFeet = true;
        fixture.constant.m_StartX = MakeX(0, 1.1f, 0);
        RootMotionFrame frame;
        HumanPose pose;
        Evaluate(fixture, Times(0.25f, 0.5f), frame, pose);
        EXPECT_NEAR(frame.motionX.t.y, c.height, 1e-6f);
        // The body is then relative to that motion.
        EXPECT_NEAR(pose.m_RootX.t.y, 1.1f - c.height, 1e-6f);
        EXPECT_EQ(frame.horizontalWeight, 1);
    }
}

TEST(HumanClip, LoopBlendSpreadsTheDeltaPoseOverTheCycle)
{
    struct Case
    {
        float time;
        // Curve value plus the share of the cycle times the delta: at 0.5, 0.2 + 0.5 * 1 = 0.7 and
        // 0.3 + 0.5 * -2 = -0.7. With m_LoopTime, 1.0 wraps to the start, where the share is 0 and
        // the curve values remain.
        float first, second;
    };
    for (const Case& c : {Case{0.5f, 0.7f, -0.7f}, Case{1.0f, 0.2f, 0.3f}})
    {
        SCOPED_TRACE(c.time);
        MuscleClipFixture fixture({{kBodyMuscleCurveSlot, {0.2f, 0.2f}}, {kBodyMuscleCurveSlot + 1, {0.3f, 0.3f}}});
        fixture.constant.m_LoopTime = true;
        fixture.constant.m_LoopBlend = true;
        fixture.constant.m_DeltaPose.m_DoFArray[0] = 1.0f;
        fixture.constant.m_DeltaPose.m_DoFArray[1] = -2.0f;
        RootMotionFrame frame;
        HumanPose pose;
        Evaluate(fixture, Times(c.time - 0.1f, c.time), frame, pose);
        EXPECT_NEAR(pose.m_DoFArray[0], c.first, 1e-6f);
        EXPECT_NEAR(pose.m_DoFArray[1], c.second, 1e-6f);
        EXPECT_EQ(frame.horizontalWeight, 1);
    }
}

TEST(HumanClip, LoopBlendWithMotionCurvesBendsTheBodyTowardTheStart)
{
    struct Case
    {
        float time;
        // Without the blend the body would be the identity here. The blend adds a quarter of the
        // clip's travel, 0.25 * 2 = 0.5 in z; for the turn the share applies to the tangent of
        // half the angle. At 1.0 the cycle has wrapped and nothing is added.
        float z, yaw;
    };
    // Motion and body from the identity to (0, 0, 2) turned 0.5 rad.
    for (const Case& c : {Case{0.25f, 0.5f, 2 * std::atan(0.25f * std::tan(0.25f))}, Case{1.0f, 0, 0}})
    {
        SCOPED_TRACE(c.time);
        Curves curves;
        const xform stop = MakeX(0, 0, 2, RotY(0.5f));
        kinetra_test::AddMovingX(curves, kMotionCurveSlot, xform(), stop);
        kinetra_test::AddMovingX(curves, kRootCurveSlot, xform(), stop);
        MuscleClipFixture fixture(curves);
        fixture.constant.m_LoopTime = true;
        fixture.constant.m_LoopBlend = true;
        RootMotionFrame frame;
        HumanPose pose;
        Evaluate(fixture, Times(c.time - 0.05f, c.time), frame, pose);
        EXPECT_NEAR(pose.m_RootX.t.z, c.z, 1e-5f);
        EXPECT_NEAR(pose.m_RootX.t.x, 0, 1e-5f);
        EXPECT_NEAR(YawOf(pose.m_RootX.q), c.yaw, 1e-5f);
    }
    // Pins the formula itself: about 0.1275 rad, close to but not equal to a plain quarter of the
    // turn, 0.125.
    EXPECT_NEAR(2 * std::atan(0.25f * std::tan(0.25f)), 0.127f, 1e-3f);
}

TEST(HumanClip, MatchTargetAtTheEndIsTheStopRelativeToTheMotion)
{
    Curves curves;
    const xform stop = MakeX(1, 0, 4, RotY(0.8f));
    kinetra_test::AddMovingX(curves, kMotionCurveSlot, xform(), stop);
    kinetra_test::AddMovingX(curves, kRootCurveSlot, MakeX(0, 1, 0), MakeX(1, 1, 4));
    kinetra_test::AddMovingX(curves, kGoalCurveSlot + 21, MakeX(0.3f, 0.2f, 0.1f), MakeX(0.5f, 0.2f, 0.1f));
    struct Case
    {
        // 0 is the motion, 1 the body and 5 the goal at + 21, the fourth goal of seven curves
        // each.
        int32_t index;
        float targetTime;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{1, 1.0f}, Case{5, 0.5f}})
    {
        SCOPED_TRACE(c.index);
        MuscleClipFixture fixture(curves);
        ClipMotionInput input = Times(0.2f, 0.3f);
        input.targetIndex = c.index;
        input.targetTime = c.targetTime;
        RootMotionFrame frame;
        HumanPose pose;
        Evaluate(fixture, input, frame, pose);
        xform target;
        // At the stop the expected body comes from the constant, m_StartX with the delta undone.
        // At 0.5 it is read from the curves and the hand goal is applied on top, its x half way
        // between 0.3 and 0.5, thus 0.4.
        if (c.index == 0)
            target = stop; // no extra sampling at the end
        else if (c.index == 1)
            target = ComposeX(fixture.constant.m_StartX, InverseX(fixture.constant.m_DeltaPose.m_RootX));
        else
            target =
                ComposeX(MakeX(fixture.ValueAt(kRootCurveSlot, 0.5f), 1, fixture.ValueAt(kRootCurveSlot + 2, 0.5f)),
                         MakeX(0.4f, 0.2f, 0.1f));
        ExpectNearX(frame.targetX, InverseMulX(frame.motionX, target), 1e-4f);
    }
}

TEST(HumanClip, MirroringFlipsTheStepAndExchangesTheFeet)
{
    Curves curves;
    kinetra_test::AddMovingX(curves, kMotionCurveSlot, MakeX(0, 0, 0), MakeX(1, 0, 3, RotY(0.6f)));
    kinetra_test::AddMovingX(curves, kRootCurveSlot, MakeX(0, 1, 0), MakeX(1, 1, 3, RotY(0.6f)));
    kinetra_test::AddMovingX(curves, kGoalCurveSlot, MakeX(0.2f, -0.9f, 0), MakeX(0.2f, -0.9f, 0.4f));
    kinetra_test::AddConstantX(curves, kGoalCurveSlot + 7, MakeX(-0.2f, -0.9f, 0.1f));
    RootMotionFrame plain, mirrored;
    HumanPose plainPose, mirroredPose;
    ClipMotionInput input = Times(0.2f, 0.6f);
    input.targetIndex = 1;
    input.targetTime = 0.5f;
    {
        MuscleClipFixture fixture(curves);
        Evaluate(fixture, input, plain, plainPose);
    }
    {
        MuscleClipFixture fixture(curves);
        // The input is shared with the plain run, which therefore has to come first.
        input.mirror = 1;
        Evaluate(fixture, input, mirrored, mirroredPose);
    }
    // Mirroring reflects across the plane x = 0: a direction changes the sign of x and keeps y and
    // z, while a spin keeps x and changes the sign of y and z.
    EXPECT_FLOAT_EQ(mirrored.velocity.x, -plain.velocity.x);
    EXPECT_FLOAT_EQ(mirrored.velocity.z, plain.velocity.z);
    EXPECT_FLOAT_EQ(mirrored.angularVelocity.y, -plain.angularVelocity.y);
    EXPECT_FLOAT_EQ(mirrored.angularVelocity.z, -plain.angularVelocity.z);
    EXPECT_FLOAT_EQ(mirrored.targetX.t.x, -plain.targetX.t.x);
    EXPECT_FLOAT_EQ(mirrored.targetX.q.y, -plain.targetX.q.y);
    // The motion itself is not mirrored.
    EXPECT_FLOAT_EQ(mirrored.motionX.t.x, plain.motionX.t.x);
    // The previous left foot is the plain right foot mirrored, and the
    // speeds change sides with them.
    EXPECT_NEAR(mirrored.leftFootX.t.x, -plain.rightFootX.t.x, 1e-6f);
    EXPECT_NEAR(mirrored.rightFootX.t.z, plain.leftFootX.t.z, 1e-6f);
    // The entries are the left foot's sliding and turning speed, then the same for the right foot,
    // so mirroring pairs 0 with 2 and 1 with 3.
    EXPECT_NEAR(mirrored.footSpeeds[0], plain.footSpeeds[2], 1e-5f);
    EXPECT_NEAR(mirrored.footSpeeds[2], plain.footSpeeds[0], 1e-5f);
    EXPECT_NEAR(mirrored.footSpeeds[3], plain.footSpeeds[1], 1e-4f);
}

TEST(HumanClip, FootSpeedsOverTheStep)
{
    // A body at rest; the left foot slides 0.5 along x over the clip, the
    // right foot turns 0.4 rad about y (its rotation components move
    // linearly, so its angle is worked out from them).
    Curves curves;
    kinetra_test::AddConstantX(curves, kRootCurveSlot, xform());
    kinetra_test::AddMovingX(curves, kGoalCurveSlot, MakeX(0, 0, 0), MakeX(0.5f, 0, 0));
    kinetra_test::AddMovingX(curves, kGoalCurveSlot + 7, xform(), MakeX(0, 0, 0, RotY(0.4f)));
    MuscleClipFixture fixture(curves);
    RootMotionFrame frame;
    HumanPose pose;
    Evaluate(fixture, Times(0.25f, 0.75f), frame, pose);
    EXPECT_FLOAT_EQ(frame.deltaTime, 0.5f);
    EXPECT_NEAR(frame.footSpeeds[0], 0.5f, 1e-5f);
    EXPECT_NEAR(frame.footSpeeds[1], 0, 1e-5f);
    // Blending the components leaves a quaternion that is not of unit length, but atan2 uses only
    // the ratio. With a half angle of 0.2 the mean speed over the step is about 0.401, not 0.4.
    auto angle = [](float u) { return 2 * std::atan2(u * std::sin(0.2f), 1 - u + u * std::cos(0.2f)); };
    EXPECT_NEAR(frame.footSpeeds[3], (angle(0.75f) - angle(0.25f)) / 0.5f, 1e-4f);
    EXPECT_NEAR(frame.footSpeeds[2], 0, 1e-5f);

    // Backwards the speeds are negative; without time they are 0.
    Evaluate(fixture, Times(0.75f, 0.25f), frame, pose);
    // The speed is the distance covered over a signed time: 0.25 / -0.5 = -0.5. A displacement of
    // -0.25 would have given +0.5.
    EXPECT_NEAR(frame.footSpeeds[0], -0.5f, 1e-5f);
    Evaluate(fixture, Times(0.5f, 0.5f), frame, pose);
    // A zero time step must not reach a division, so exact zeros are expected.
    EXPECT_EQ(frame.footSpeeds[0], 0);
    EXPECT_EQ(frame.footSpeeds[3], 0);
}
