/*
 * Exercises arithmetic on whole human poses: reset, copy, add, subtract, scale and weighted
 * blends, with and without a mask. Filled gives source and destination different numbers that vary
 * with the index, so a check can tell which pose a slot came from. Exact comparisons (tolerance 0)
 * mark slots that must be copied, reset or left alone, and small tolerances mark computed ones.
 * Blending by accumulation has a fixed order of calls: ZeroHumanPose, one AccumulateHumanPose per
 * source, then FinishHumanPoseBlend with the sum of the weights.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "tests/Runtime/Kinetra/PoseExpectations.h"

using namespace kinetra;
using kinetra_test::ExpectNear4;

namespace
{
// A transform whose three translation lanes differ, so swapped lanes show: tx 0.5 gives (0.5, 1,
// -0.5). The rotations all turn about y, so the angles of two combined rotations simply add.
xform PoseX(float tx, float angle, float sx = 1)
{
    xform x;
    x.t = {tx, 2 * tx, -tx, 0};
    x.q = QuatFromAxisAngle(0, 1, 0, angle);
    x.s = {sx, sx, sx, 1};
    return x;
}

// Every value of the pose from `base` upwards, transforms turned by `angle`.
HumanPose Filled(float base, float angle)
{
    HumanPose pose;
    // Goal weights and hints are not written below, so they keep what InitHumanPose gives them.
    InitHumanPose(&pose);
    pose.m_RootX = PoseX(base, angle);
    // Each goal gets its own translation and angle. Filled(0.3, 0.4) puts goal 3 at x = 3.3,
    // turned by 0.8, while goal 1 has the same angle as the root.
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = PoseX(base + float(g), angle * float(g + 1) * 0.5f);
    for (int i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = base + 0.01f * float(i);
    // The left hand falls by 0.01 per step and the right rises by 0.02, so mixed-up hands show at
    // every index but 0.
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = base - 0.01f * float(i);
        pose.m_RightHandPose.m_DoFArray[i] = base + 0.02f * float(i);
    }
    for (int i = 0; i < kBodyTDoFCount; ++i)
        pose.m_TDoFArray[i] = {base + float(i), base, -base, base * 0.5f};
    return pose;
}

// Translation and scale must match exactly. The rotation has a small tolerance, as it may come out
// of a normalisation.
void ExpectIdentity(const xform& x, const char* what)
{
    ExpectNear4(x.t, {}, 0, what);
    ExpectNear4(x.q, {0, 0, 0, 1}, 1e-6f, what);
    ExpectNear4(x.s, {1, 1, 1, 1}, 0, what);
}
}

TEST(HumanPoseArithmetic, ResetsAndTheStartOfABlend)
{
    HumanPose pose = Filled(0.3f, 0.4f);
    pose.m_GoalArray[1].m_WeightT = 0.7f;
    // After a reset every rotation is a usable identity, whereas ZeroHumanPose below leaves a sum
    // that is still to be built up.
    ResetHumanPoseValues(pose);
    ExpectIdentity(pose.m_RootX, "root");
    ExpectIdentity(pose.m_GoalArray[3].m_X, "goal");
    // High indices catch a loop that stops early. Before the reset these two held 0.81 and 0.68.
    EXPECT_EQ(pose.m_DoFArray[51], 0);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 0);
    ExpectNear4(pose.m_TDoFArray[6], {}, 0, "offset");
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.7f) << "weights are not values";

    HumanPose zero = Filled(0.3f, 0.4f);
    ZeroHumanPose(zero);
    // Four zero lanes are no rotation. They are the neutral start for adding weighted quaternions,
    // and an identity here would pull every blend towards rest.
    ExpectNear4(zero.m_RootX.q, {0, 0, 0, 0}, 0, "zero rotation");
    // The scale starts at 1 and not 0 because accumulating leaves it alone, as the blend test
    // below checks.
    ExpectNear4(zero.m_GoalArray[2].m_X.s, {1, 1, 1, 1}, 0, "unit scale");
    ExpectNear4(zero.m_GoalArray[2].m_X.t, {}, 0, "zero translation");
    EXPECT_EQ(zero.m_LeftHandPose.m_DoFArray[5], 0);
}

TEST(HumanPoseArithmetic, ClearUnmaskedKeepsOnlyTheFlaggedParts)
{
    // The test relies on a new mask having no flag set: the root is expected to be cleared
    // although nothing here unsets it.
    HumanPoseMask mask;
    mask.Set(kMaskFirstMuscle + 4, true);
    mask.Set(kMaskFirstGoal + 2, true);
    mask.Set(kMaskRightHand, true);
    mask.Set(kMaskFirstTDoF + 1, true);
    HumanPose pose = Filled(0.5f, 0.6f);
    // Clearing works in place, so the values to compare with are saved first.
    const HumanPose original = pose;
    ClearUnmaskedHumanPose(pose, mask);
    ExpectIdentity(pose.m_RootX, "root cleared");
    // Muscles 3 and 4 held 0.53 and 0.54. Checking neighbours on both sides of a flag catches an
    // index that is off by one.
    EXPECT_EQ(pose.m_DoFArray[3], 0);
    EXPECT_EQ(pose.m_DoFArray[4], original.m_DoFArray[4]);
    ExpectIdentity(pose.m_GoalArray[1].m_X, "goal 1 cleared");
    ExpectNear4(pose.m_GoalArray[2].m_X.q, original.m_GoalArray[2].m_X.q, 0, "goal 2 kept");
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[7], 0);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[7], original.m_RightHandPose.m_DoFArray[7]);
    ExpectNear4(pose.m_TDoFArray[0], {}, 0, "offset 0 cleared");
    ExpectNear4(pose.m_TDoFArray[1], original.m_TDoFArray[1], 0, "offset 1 kept");
}

// A copy writes the transforms (unless values only) and every value; a
// masked copy takes the flagged parts and resets the others, an unflagged
// transform to the identity and an unflagged value to 0. Neither touches
// goal weights or hints.
TEST(HumanPoseArithmetic, CopiesWholeValuesOnlyAndMasked)
{
    const HumanPose source = Filled(0.5f, 0.6f);
    HumanPose whole = Filled(-0.2f, -0.3f);
    // Set on the destination only, so a copy that also took the goal weights would overwrite it.
    whole.m_GoalArray[0].m_WeightT = 0.75f;
    CopyHumanPose(whole, source);
    ExpectNear4(whole.m_RootX.t, source.m_RootX.t, 0, "root copied");
    ExpectNear4(whole.m_GoalArray[3].m_X.q, source.m_GoalArray[3].m_X.q, 0, "goal copied");
    EXPECT_EQ(whole.m_DoFArray[51], source.m_DoFArray[51]);
    EXPECT_EQ(whole.m_RightHandPose.m_DoFArray[19], source.m_RightHandPose.m_DoFArray[19]);
    ExpectNear4(whole.m_TDoFArray[6], source.m_TDoFArray[6], 0, "offset copied");
    EXPECT_EQ(whole.m_GoalArray[0].m_WeightT, 0.75f);

    const HumanPose before = Filled(-0.2f, -0.3f);
    HumanPose values = before;
    // With the last argument true, the root and goal transforms stay as they were and the muscle
    // values are still replaced.
    CopyHumanPose(values, source, true);
    ExpectNear4(values.m_RootX.t, before.m_RootX.t, 0, "root kept");
    ExpectNear4(values.m_GoalArray[1].m_X.t, before.m_GoalArray[1].m_X.t, 0, "goal kept");
    EXPECT_EQ(values.m_DoFArray[7], source.m_DoFArray[7]);
    EXPECT_EQ(values.m_LeftHandPose.m_DoFArray[2], source.m_LeftHandPose.m_DoFArray[2]);

    HumanPoseMask mask;
    mask.Set(kMaskRoot, true);
    mask.Set(kMaskFirstMuscle + 9, true);
    mask.Set(kMaskFirstGoal + 3, true);
    mask.Set(kMaskLeftHand, true);
    mask.Set(kMaskFirstTDoF + 2, true);
    HumanPose masked = before;
    masked.m_GoalArray[1].m_HintWeightT = 0.5f;
    CopyHumanPoseMasked(masked, source, mask);
    ExpectNear4(masked.m_RootX.q, source.m_RootX.q, 0, "root flagged");
    EXPECT_EQ(masked.m_DoFArray[9], source.m_DoFArray[9]);
    // Muscle 8 held -0.12 and becomes 0. The masked copy does not keep unflagged parts, unlike the
    // masked blend at weight 1 further down.
    EXPECT_EQ(masked.m_DoFArray[8], 0);
    ExpectNear4(masked.m_GoalArray[3].m_X.t, source.m_GoalArray[3].m_X.t, 0, "goal 3 flagged");
    ExpectIdentity(masked.m_GoalArray[1].m_X, "goal 1 reset");
    EXPECT_EQ(masked.m_GoalArray[1].m_HintWeightT, 0.5f);
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[11], source.m_LeftHandPose.m_DoFArray[11]);
    EXPECT_EQ(masked.m_RightHandPose.m_DoFArray[11], 0);
    ExpectNear4(masked.m_TDoFArray[2], source.m_TDoFArray[2], 0, "offset 2 flagged");
    ExpectNear4(masked.m_TDoFArray[3], {}, 0, "offset 3 reset");

    // The full mask copies as a whole copy does.
    HumanPose full = before;
    // Goal 1 and the right hand are compared because the partial mask above reset both.
    CopyHumanPoseMasked(full, source, FullHumanPoseMask());
    ExpectNear4(full.m_GoalArray[1].m_X.t, source.m_GoalArray[1].m_X.t, 0, "full mask goal");
    EXPECT_EQ(full.m_RightHandPose.m_DoFArray[11], source.m_RightHandPose.m_DoFArray[11]);
}

// The order of the operands matters: a is the left factor of the sum, so a is what has to be taken
// off to leave b. For muscle 10, a is 0.3 and b is -0.3, so the sum is 0 and subtracting a gives
// -0.3 again.
TEST(HumanPoseArithmetic, SubtractUndoesAdd)
{
    const HumanPose a = Filled(0.2f, 0.3f);
    const HumanPose b = Filled(-0.4f, -0.5f);
    // Neither pose goes through InitHumanPose, so the add and the subtract must themselves write
    // every field compared below.
    HumanPose sum, back;
    AddHumanPose(sum, a, b);
    SubtractHumanPose(back, sum, a);
    // (a . b) relative to a = b for unit scales; values (a + b) - a.
    ExpectNear4(back.m_RootX.t, b.m_RootX.t, 1e-5f, "root t");
    ExpectNear4(back.m_RootX.q, b.m_RootX.q, 1e-5f, "root q");
    ExpectNear4(back.m_GoalArray[3].m_X.t, b.m_GoalArray[3].m_X.t, 1e-5f, "goal t");
    EXPECT_NEAR(back.m_DoFArray[10], b.m_DoFArray[10], 1e-6f);
    EXPECT_NEAR(back.m_LeftHandPose.m_DoFArray[3], b.m_LeftHandPose.m_DoFArray[3], 1e-6f);
    ExpectNear4(back.m_TDoFArray[2], b.m_TDoFArray[2], 1e-6f, "offset");
    ExpectNear4(back.m_RootX.s, {1, 1, 1, 1}, 0, "scale 1");
}

TEST(HumanPoseArithmetic, ScaleByZeroGivesTheRestPose)
{
    HumanPose scaled;
    ScaleHumanPose(scaled, Filled(0.7f, 1.1f), 0);
    // A weight of 0 must give the identity rotation and unit scale, not zeros, so that the result
    // can still be applied as a pose.
    ExpectIdentity(scaled.m_RootX, "root");
    ExpectIdentity(scaled.m_GoalArray[3].m_X, "goal");
    EXPECT_EQ(scaled.m_DoFArray[20], 0);
    ExpectNear4(scaled.m_TDoFArray[4], {}, 0, "offset");
}

TEST(HumanPoseArithmetic, AccumulateAndFinishABlend)
{
    // Two quarter weights: the sum 0.5 adds half an identity rotation.
    const HumanPose a = Filled(0.4f, 0.6f);
    HumanPose b = Filled(-0.2f, -0.2f);
    // b's rotations on the far side of the sphere: taken negated.
    b.m_RootX.q = Scale4(b.m_RootX.q, -1);
    HumanPose blend;
    ZeroHumanPose(blend);
    AccumulateHumanPose(blend, a, 0.25f);
    AccumulateHumanPose(blend, b, 0.25f);
    FinishHumanPoseBlend(blend, 0.5f);
    // Undoes the negation above, as the sum is expected to use b's rotation on a's side of the
    // sphere.
    const float4 qa = a.m_RootX.q, qb = Scale4(b.m_RootX.q, -1);
    const float4 expected = QuatNormalize(Add4(Add4(Scale4(qa, 0.25f), Scale4(qb, 0.25f)), {0, 0, 0, 0.5f}));
    ExpectNear4(blend.m_RootX.q, expected, 1e-6f, "root rotation");
    ExpectNear4(blend.m_RootX.t, Add4(Scale4(a.m_RootX.t, 0.25f), Scale4(b.m_RootX.t, 0.25f)), 1e-6f, "root t");
    ExpectNear4(blend.m_RootX.s, {1, 1, 1, 1}, 0, "scale untouched");
    // The missing weight is filled up for rotations only. Muscle 7 stays the plain sum 0.25 x
    // (0.47 - 0.13) = 0.085 and is not divided by 0.5.
    EXPECT_NEAR(blend.m_DoFArray[7], 0.25f * (a.m_DoFArray[7] + b.m_DoFArray[7]), 1e-6f);
    ExpectNear4(blend.m_TDoFArray[3], Scale4(Add4(a.m_TDoFArray[3], b.m_TDoFArray[3]), 0.25f), 1e-6f, "offset");

    // A sum above 1 adds nothing before normalising.
    HumanPose full;
    ZeroHumanPose(full);
    AccumulateHumanPose(full, a, 0.75f);
    AccumulateHumanPose(full, a, 0.75f);
    // The rotation lanes add up to 1.5 times a's, and normalising brings them back to a's own
    // rotation.
    FinishHumanPoseBlend(full, 1.5f);
    ExpectNear4(full.m_GoalArray[1].m_X.q, a.m_GoalArray[1].m_X.q, 1e-6f, "goal");
}

// A weight of 0 or less changes nothing, 1 copies the flagged parts exactly, and a weight between
// them interpolates. Unflagged parts keep the destination's values throughout.
TEST(HumanPoseArithmetic, MaskedBlend)
{
    HumanPoseMask mask;
    mask.Set(kMaskRoot, true);
    mask.Set(kMaskFirstMuscle + 9, true);
    mask.Set(kMaskLeftHand, true);
    const HumanPose source = Filled(0.8f, 0.9f);
    const HumanPose start = Filled(0.1f, -0.3f);

    for (float w : {0.0f, -0.5f})
    {
        HumanPose d = start;
        BlendHumanPoseMasked(d, source, mask, w);
        EXPECT_EQ(d.m_DoFArray[9], start.m_DoFArray[9]) << w;
        ExpectNear4(d.m_RootX.q, start.m_RootX.q, 0, "no weight");
    }
    HumanPose copied = start;
    BlendHumanPoseMasked(copied, source, mask, 1);
    EXPECT_EQ(copied.m_DoFArray[9], source.m_DoFArray[9]);
    // Muscle 10 keeps its 0.2, where CopyHumanPoseMasked would have set it to 0.
    EXPECT_EQ(copied.m_DoFArray[10], start.m_DoFArray[10]);
    EXPECT_EQ(copied.m_LeftHandPose.m_DoFArray[2], source.m_LeftHandPose.m_DoFArray[2]);
    EXPECT_EQ(copied.m_RightHandPose.m_DoFArray[2], start.m_RightHandPose.m_DoFArray[2]);
    ExpectNear4(copied.m_RootX.t, source.m_RootX.t, 0, "root copied");
    ExpectNear4(copied.m_GoalArray[0].m_X.t, start.m_GoalArray[0].m_X.t, 0, "goal not flagged");

    HumanPose half = start;
    BlendHumanPoseMasked(half, source, mask, 0.25f);
    // With the numbers: 0.75 x 0.19 + 0.25 x 0.89 = 0.365.
    EXPECT_NEAR(half.m_DoFArray[9], 0.75f * start.m_DoFArray[9] + 0.25f * source.m_DoFArray[9], 1e-6f);
    ExpectNear4(half.m_RootX.t, Add4(Scale4(start.m_RootX.t, 0.75f), Scale4(source.m_RootX.t, 0.25f)), 1e-6f, "t");
    // Rotations about one axis: 0.25 of the way along the chord.
    const float4 chord = QuatNormalize(Add4(start.m_RootX.q, Scale4(Sub4(source.m_RootX.q, start.m_RootX.q), 0.25f)));
    // The chord differs slightly from the arc: from -0.3 to 0.9 rad, a quarter of the arc ends at
    // 0, the normalised chord at about -0.007.
    ExpectNear4(half.m_RootX.q, chord, 1e-6f, "q");
    // A source on the far side of the sphere blends the same way.
    HumanPose far = source;
    // The negated quaternion is the same rotation. Without a sign flip before interpolating, the
    // blend would head the long way round and miss the chord.
    far.m_RootX.q = Scale4(far.m_RootX.q, -1);
    HumanPose farHalf = start;
    BlendHumanPoseMasked(farHalf, far, mask, 0.25f);
    ExpectNear4(farHalf.m_RootX.q, chord, 1e-6f, "shorter arc");
}

TEST(HumanPoseArithmetic, MaskedAdd)
{
    HumanPoseMask mask;
    mask.Set(kMaskFirstGoal + 1, true);
    mask.Set(kMaskFirstMuscle, true);
    mask.Set(kMaskFirstTDoF + 6, true);
    const HumanPose source = Filled(0.5f, 0.8f);
    HumanPose d = Filled(0.2f, 0.2f);
    const HumanPose start = d;
    // Weight 0 must leave d as it was, because the next call adds to the same pose.
    AddHumanPoseMasked(d, source, mask, 0);
    EXPECT_EQ(d.m_DoFArray[0], start.m_DoFArray[0]);
    AddHumanPoseMasked(d, source, mask, 0.5f);
    // With the numbers: 0.2 + 0.5 x 0.5 = 0.45.
    EXPECT_NEAR(d.m_DoFArray[0], start.m_DoFArray[0] + 0.5f * source.m_DoFArray[0], 1e-6f);
    EXPECT_EQ(d.m_DoFArray[1], start.m_DoFArray[1]);
    ExpectNear4(d.m_TDoFArray[6], Add4(start.m_TDoFArray[6], Scale4(source.m_TDoFArray[6], 0.5f)), 1e-6f, "offset");
    // Goal 1: start.t + rotate(start.q, start.s * (0.5 source.t)); the
    // rotations are about y, so the angles add: 0.2 + 0.5 x 0.8 (weighted
    // rotation of a small angle is close to half the angle; compare with it
    // computed here).
    const xform& s1 = source.m_GoalArray[1].m_X;
    const xform& d1 = start.m_GoalArray[1].m_X;
    // The start's scale is 1 and is left out. The weight applies to the source's translation
    // before the start's rotation turns it.
    const float4 moved = QuatRotate(d1.q, Scale4(s1.t, 0.5f));
    ExpectNear4(d.m_GoalArray[1].m_X.t, Add4(d1.t, moved), 1e-6f, "goal t");
    // Halving the vector part and normalising turns 0.8 rad into about 0.417 rad, not exactly 0.4.
    const float4 weighted = QuatNormalize({0.5f * s1.q.x, 0.5f * s1.q.y, 0.5f * s1.q.z, s1.q.w});
    ExpectNear4(d.m_GoalArray[1].m_X.q, QuatNormalize(QuatMul(d1.q, weighted)), 1e-6f, "goal q");
    ExpectNear4(d.m_GoalArray[0].m_X.t, start.m_GoalArray[0].m_X.t, 0, "goal 0 not flagged");
}
