/*
 * Checks the functions that zero, accumulate, finish, copy, blend and reset a RootMotionFrame, and
 * those that turn velocities into per-step deltas and back. A weighted mix runs in a fixed order:
 * the frame is zeroed, each source is added with its weight, and finishing then completes the
 * result from the weight sum. Copy and blend share one set of guards, a motion flag, a human flag
 * and a pose mask, so one table of cases drives both. Exact comparisons rely on small integers and
 * binary fractions; tolerances appear where rotations or polynomial approximations enter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"

using namespace kinetra;

namespace
{
float4 TurnY(float radians)
{
    return QuatFromAxisAngle(0, 1, 0, radians);
}

// A frame whose every field holds a recognisable value.
RootMotionFrame FilledFrame(float v)
{
    RootMotionFrame frame;
    frame.deltaTime = v;
    frame.velocity = {v, v, v, 0};
    frame.angularVelocity = {v, 0, 0, 0};
    for (xform* x : {&frame.previousMotionX, &frame.motionX, &frame.motionStartX, &frame.motionStopX,
                     &frame.previousRootX, &frame.leftFootX, &frame.rightFootX, &frame.targetX})
    {
        // Only t and q are filled. The scale keeps its default, so v cannot be recognised there.
        x->t = {v, v, v, 0};
        x->q = TurnY(v);
    }
    frame.verticalWeight = v;
    frame.horizontalWeight = v;
    for (float& speed : frame.footSpeeds)
        speed = v;
    return frame;
}

// Sets three bits explicitly and leaves the others as default construction made them. A goal's bit
// is kMaskFirstGoal plus the goal's index.
HumanPoseMask MaskOf(bool root, bool leftFoot, bool rightFoot)
{
    HumanPoseMask mask;
    mask.Set(kMaskRoot, root);
    mask.Set(kMaskFirstGoal + kGoalLeftFoot, leftFoot);
    mask.Set(kMaskFirstGoal + kGoalRightFoot, rightFoot);
    return mask;
}
}

TEST(RootMotionFrame, AccumulateAndFinishTakeTheShortArc)
{
    RootMotionFrame frame = FilledFrame(9);
    ZeroRootMotionFrame(frame);
    // The rotation starts as a running sum, so w is 0 rather than identity's 1, which would pull
    // every mix towards no rotation.
    EXPECT_EQ(frame.motionX.q.w, 0);
    EXPECT_EQ(frame.motionX.s.x, 1);
    EXPECT_EQ(frame.deltaTime, 9); // kept
    RootMotionFrame a, b;
    a.motionX.t = {1, 2, 3, 0};
    a.motionX.q = TurnY(0.5f);
    b.motionX.t = {1, 2, 3, 0};
    // The negated quaternion is the same rotation with opposite sign. Accumulation has to flip it
    // back; added as it stands, it would cancel against the first one instead of reinforcing it.
    b.motionX.q = Scale4(TurnY(1.0f), -1);
    const HumanPoseMask none;
    AccumulateRootMotionFrame(frame, a, true, false, none, 0.25f);
    AccumulateRootMotionFrame(frame, b, true, false, none, 0.5f);
    // Translations are plain weighted sums: 1 x 0.25 + 1 x 0.5 = 0.75, and likewise 2 x 0.75 and 3
    // x 0.75.
    EXPECT_FLOAT_EQ(frame.motionX.t.x, 0.75f);
    EXPECT_FLOAT_EQ(frame.motionX.t.y, 1.5f);
    EXPECT_FLOAT_EQ(frame.motionX.t.z, 2.25f);
    const float4 sum = Add4(Scale4(TurnY(0.5f), 0.25f), Scale4(TurnY(1.0f), 0.5f));
    EXPECT_NEAR(frame.motionX.q.y, sum.y, 1e-6f);
    EXPECT_NEAR(frame.motionX.q.w, sum.w, 1e-6f);
    EXPECT_EQ(frame.motionX.s.x, 1); // scales are not accumulated

    // The weights add up to 0.75, so finishing gives the missing 0.25 to the identity rotation,
    // which adds 0.25 to w before normalising. The translation is neither topped up nor divided by
    // the sum and stays at 0.75.
    const float weightSum = 0.75f;
    FinishRootMotionFrame(frame, true, false, none, &weightSum);
    const float4 finished = QuatNormalize({sum.x, sum.y, sum.z, sum.w + 0.25f});
    EXPECT_NEAR(frame.motionX.q.y, finished.y, 1e-6f);
    EXPECT_NEAR(frame.motionX.q.w, finished.w, 1e-6f);
    EXPECT_FLOAT_EQ(frame.motionX.t.x, 0.75f);
}

TEST(RootMotionFrame, FinishDividesTheWeightsOnlyForAPositiveSum)
{
    struct Case
    {
        float sum, vertical, expected;
    };
    // 0.25 / 0.5 gives 0.5 and 1 / 2 gives 0.5, while a sum of 0 leaves 0.25 as it was instead of
    // dividing by zero.
    for (const Case& c : {Case{0.5f, 0.25f, 0.5f}, Case{0, 0.25f, 0.25f}, Case{2, 1, 0.5f}})
    {
        RootMotionFrame frame;
        frame.verticalWeight = c.vertical;
        frame.horizontalWeight = c.vertical;
        FinishRootMotionFrame(frame, true, true, MaskOf(true, false, false), &c.sum);
        EXPECT_FLOAT_EQ(frame.verticalWeight, c.expected) << c.sum;
        EXPECT_FLOAT_EQ(frame.horizontalWeight, c.expected) << c.sum;
    }
}

TEST(RootMotionFrame, GuardsDecideWhichFieldsAreTouched)
{
    struct Case
    {
        const char* name;
        bool motion, human, root, leftFoot, rightFoot;
        // Expected effects, in the same order as the checks below. Velocity and vertical weight
        // move with motion, or with human plus the root bit; motion transforms need motion; root
        // transforms need human and the root bit; each foot needs human and its own bit; foot
        // speeds and horizontal weight need human alone.
        bool velocity, motionTransforms, rootTransforms, left, right, feetSpeeds;
    };
    const Case cases[] = {
        {"motion only", true, false, true, true, true, true, true, false, false, false, false},
        {"human, root", false, true, true, false, false, true, false, true, false, false, true},
        {"human, no root", false, true, false, true, false, false, false, false, true, false, true},
        {"human, motion, right foot", true, true, false, false, true, true, true, false, false, true, true},
        {"neither", false, false, true, true, true, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int op = 0; op < 2; ++op)
        {
            RootMotionFrame destination = FilledFrame(1);
            const RootMotionFrame source = FilledFrame(3);
            const HumanPoseMask mask = MaskOf(c.root, c.leftFoot, c.rightFoot);
            if (op == 0)
                CopyRootMotionFrame(destination, source, c.motion, c.human, mask);
            else
                BlendRootMotionFrame(destination, source, c.motion, c.human, mask, 0.5f);
            // A copy yields the source's 3; a half blend yields 1 + 0.5 x (3 - 1) = 2. Foot speeds
            // come to 3 either way, since the maximum of 1 and 3 is taken without scaling by the
            // weight.
            const float moved = op == 0 ? 3.0f : 2.0f;
            EXPECT_EQ(destination.velocity.x, c.velocity ? moved : 1.0f);
            EXPECT_EQ(destination.verticalWeight, c.velocity ? moved : 1.0f);
            EXPECT_EQ(destination.motionX.t.x, c.motionTransforms ? moved : 1.0f);
            EXPECT_EQ(destination.motionStopX.t.y, c.motionTransforms ? moved : 1.0f);
            EXPECT_EQ(destination.previousRootX.t.x, c.rootTransforms ? moved : 1.0f);
            EXPECT_EQ(destination.targetX.t.z, c.rootTransforms ? moved : 1.0f);
            EXPECT_EQ(destination.leftFootX.t.x, c.left ? moved : 1.0f);
            EXPECT_EQ(destination.rightFootX.t.x, c.right ? moved : 1.0f);
            EXPECT_EQ(destination.horizontalWeight, c.feetSpeeds ? moved : 1.0f);
            // Foot speeds are copied, or blended as a maximum.
            EXPECT_EQ(destination.footSpeeds[2], c.feetSpeeds ? 3.0f : 1.0f);
            // Never touched by these operations.
            EXPECT_EQ(destination.deltaTime, 1.0f);
            EXPECT_EQ(destination.previousMotionX.t.x, 1.0f);
        }
    }
}

TEST(RootMotionFrame, BlendOfOneCopiesFootSpeedsWithoutTheMaximum)
{
    // The destination is the larger one here, so a maximum would keep 5. Full weight must give the
    // source's 2 instead, while at 0.75 the maximum applies again and 5 stays.
    RootMotionFrame destination = FilledFrame(5);
    const RootMotionFrame source = FilledFrame(2);
    BlendRootMotionFrame(destination, source, true, true, FullHumanPoseMask(), 1.0f);
    EXPECT_EQ(destination.footSpeeds[0], 2.0f);
    EXPECT_EQ(destination.velocity.y, 2.0f);
    RootMotionFrame blended = FilledFrame(5);
    BlendRootMotionFrame(blended, source, true, true, FullHumanPoseMask(), 0.75f);
    EXPECT_EQ(blended.footSpeeds[0], 5.0f);
    EXPECT_FLOAT_EQ(blended.velocity.y, 5 + 0.75f * (2 - 5));
    // Rotations move along the short arc and stay unit length.
    const float4 q = blended.motionX.q;
    // A plain weighted sum of these two rotations would have a squared length of only about 0.65,
    // so the blend has to restore unit length.
    EXPECT_NEAR(Dot4(q, q), 1.0f, 1e-6f);
}

TEST(RootMotionFrame, ResetKeepsThePreviousMotionAndFootSpeeds)
{
    RootMotionFrame frame = FilledFrame(4);
    ResetRootMotionFrame(frame);
    EXPECT_EQ(frame.deltaTime, 0);
    EXPECT_EQ(frame.velocity.x, 0);
    // Reset leaves a usable identity rotation, and it clears deltaTime, which ZeroRootMotionFrame
    // keeps.
    EXPECT_EQ(frame.targetX.q.w, 1);
    EXPECT_EQ(frame.targetX.t.x, 0);
    EXPECT_EQ(frame.verticalWeight, 0);
    EXPECT_EQ(frame.previousMotionX.t.x, 4);
    EXPECT_EQ(frame.footSpeeds[3], 4);
}

TEST(RootMotionFrame, DeltasAndVelocities)
{
    RootMotionFrame frame;
    frame.deltaTime = 0.5f;
    // One radian per second for 0.5 s turns by 0.5, so the quaternion holds the sine and cosine of
    // 0.25.
    frame.angularVelocity = {0, 1, 0, 0};
    const float4 q = RootMotionDeltaQ(frame);
    // The polynomial's value; the exact w is 0.9689.
    EXPECT_NEAR(q.y, 0.2474f, 1e-4f);
    // The tolerance is tighter than the gap to the exact cosine, so switching to the library
    // cosine would fail here.
    EXPECT_NEAR(q.w, 0.9685f, 1e-4f);
    EXPECT_EQ(q.x, 0);

    frame.velocity = {2, 0, -4, 0};
    const xform delta = RootMotionDeltaX(frame);
    EXPECT_FLOAT_EQ(delta.t.x, 1);
    EXPECT_FLOAT_EQ(delta.t.z, -2);
    EXPECT_EQ(delta.s.y, 1);

    frame.angularVelocity = float4();
    // A zero angular velocity has no axis, yet must give exactly no rotation.
    EXPECT_EQ(RootMotionDeltaQ(frame).w, 1);

    // Back from a delta: angle 0.6 about y over 0.5 s.
    SetRootMotionFromDelta(frame, xform{{1, 0, 0, 0}, TurnY(0.6f), {1, 1, 1, 1}});
    // Deltas are divided by the 0.5 s still set in the frame: 1 / 0.5 = 2, and 0.6 / 0.5 = 1.2 for
    // the angle.
    EXPECT_FLOAT_EQ(frame.velocity.x, 2);
    // The arcsine polynomial is good to about 1e-3 radians.
    EXPECT_NEAR(frame.angularVelocity.y, 1.2f, 4e-3f);
    EXPECT_NEAR(frame.angularVelocity.x, 0, 1e-6f);

    // With no elapsed time both setters must write zero over the earlier non-zero velocities
    // rather than divide.
    frame.deltaTime = 0;
    SetRootMotionVelocity(frame, {1, 1, 1, 0});
    SetRootMotionAngularVelocity(frame, TurnY(0.6f));
    EXPECT_EQ(frame.velocity.x, 0);
    EXPECT_EQ(frame.angularVelocity.y, 0);
}

TEST(RootMotionFrame, PolynomialSineAndCosineAgreeWithTheLibrary)
{
    // The angle is in whole turns, so 0.25 is a quarter circle. Values below 0 and above 1 check
    // that it wraps.
    for (float turns : {-1.3f, -0.6f, -0.25f, -0.1f, 0.0f, 0.05f, 0.2f, 0.3f, 0.49f, 0.75f, 1.1f})
    {
        float sine, cosine;
        SinCosTurns(turns, sine, cosine);
        EXPECT_NEAR(sine, std::sin(turns * 6.2831853f), 1e-3f) << turns;
        EXPECT_NEAR(cosine, std::cos(turns * 6.2831853f), 1e-3f) << turns;
    }
    for (float x : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
        EXPECT_NEAR(FastAsin(x), std::asin(x), 1e-3f) << x;
}
