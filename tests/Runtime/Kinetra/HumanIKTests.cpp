#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/Human/HumanIK.h"
#include "Runtime/Kinetra/Human/HumanSkeleton.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"
#include "tests/Runtime/Kinetra/PoseExpectations.h"
#include "tests/support/Kinetra/HumanFixture.h"

using namespace kinetra;
using kinetra_test::BuildPose;
using kinetra_test::BuildSkeleton;
using kinetra_test::ExpectNear3;
using kinetra_test::ExpectRotation;
using kinetra_test::HumanFixture;
using kinetra_test::RecordArena;

namespace
{
// Root, top at the origin, middle 1 along x, end 1 further; the middle
// bent by `bend` about z.
struct Limb
{
    explicit Limb(float bend)
    {
        skeleton = BuildSkeleton(arena, {-1, 0, 1, 2});
        std::vector<xform> transforms(4);
        transforms[2].t = {1, 0, 0, 0};
        transforms[2].q = QuatFromAxisAngle(0, 0, 1, bend);
        transforms[3].t = {1, 0, 0, 0};
        local = BuildPose(arena, transforms);
        global = BuildPose(arena, std::vector<xform>(4));
        Update();
    }
    void Update() { LocalToGlobal(*skeleton, *local, *global); }
    float4 At(int node) const { return global->m_Transforms.Get()[node].t; }
    RecordArena arena;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};

float AngleBetween(const float4& a, const float4& b)
{
    return std::acos(std::clamp(Dot3(a, b) / (Length3(a) * Length3(b)), -1.0f, 1.0f));
}

// A look-at setup on the fixture's reference pose: the head's look axis and
// the eye point before the pass.
struct LookSetup
{
    LookSetup()
    {
        local = &fixture.NewPose();
        global = &fixture.NewPose();
        scratch = &fixture.NewPose();
        CopyPose(fixture.reference(), *local);
        Update();
        InitHumanPose(&pose);
    }
    void Update() { LocalToGlobal(fixture.skeleton(), *local, *global); }
    const xform& Head() const { return global->m_Transforms.Get()[fixture.Node(kBoneHead)]; }
    float4 LookAxis() const
    {
        const float4 frame = ApplyPostRotation(fixture.human(), fixture.Node(kBoneHead), Head().q);
        return QuatRotate(frame, {0, -1, 0, 0});
    }
    float4 EyePoint() const
    {
        const xform* reference = fixture.reference().m_Transforms.Get();
        const float4 mid =
            Scale4(Add4(reference[fixture.Node(kBoneLeftEye)].t, reference[fixture.Node(kBoneRightEye)].t), 0.5f);
        const float4 offset = QuatRotate(Head().q, Mul4(Head().s, mid));
        return {Head().t.x + offset.x, Head().t.y + offset.y, Head().t.z + offset.z, 0};
    }
    // A target `degrees` off the look axis (turned about a perpendicular).
    float4 TargetOff(float degrees, float distance)
    {
        const float4 axis = LookAxis();
        float4 side = Cross3(axis, {0, 1, 0, 0});
        if (Length3(side) < 1e-3f)
            side = Cross3(axis, {1, 0, 0, 0});
        side = Scale4(side, 1 / Length3(side));
        const float4 turned = QuatRotate(QuatFromAxisAngle(side.x, side.y, side.z, degrees * 0.017453292f), axis);
        return Add4(EyePoint(), Scale4(turned, distance));
    }
    void Run() { ApplyHumanGoalsAndLookAt(fixture.human(), pose, *local, *global, *scratch); }

    HumanFixture fixture;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
    HumanPose pose;
};
}

TEST(HumanIK, StretchFactors)
{
    struct Case
    {
        float distance, factor, k;
    };
    // A limb of length 2: reach 2 with factor 0.1 gives 1.025, 3 the maximum
    // 1.1, 1.5 (inside 1 - f) nothing, factor 0 nothing.
    const Case cases[] = {{2, 0.1f, 1.025f}, {3, 0.1f, 1.1f}, {1.5f, 0.1f, 1}, {3, 0, 1}};
    for (const Case& c : cases)
    {
        Limb limb(0);
        StretchLimb(*limb.skeleton, 1, 2, 3, {c.distance, 0, 0, 0}, c.factor, *limb.local, *limb.global);
        EXPECT_NEAR(limb.local->m_Transforms.Get()[2].t.x, c.k, 1e-6f) << c.distance << " " << c.factor;
        EXPECT_NEAR(limb.local->m_Transforms.Get()[3].t.x, c.k, 1e-6f);
        EXPECT_EQ(limb.local->m_Transforms.Get()[1].t.x, 0);
    }
}

TEST(HumanIK, TwoBoneReachesStraightensAndKeepsWithoutWeight)
{
    Limb reach(0.6f);
    const float4 goal{1.5f, 0.5f, 0, 0};
    SolveTwoBone(*reach.skeleton, 1, 2, 3, goal, *reach.local, *reach.global, 1);
    reach.Update();
    ExpectNear3(reach.At(3), goal, 1e-3f, "reached");
    EXPECT_NEAR(Length3(reach.At(2)), 1, 1e-6f) << "bones keep their length";

    Limb beyond(0.6f);
    SolveTwoBone(*beyond.skeleton, 1, 2, 3, {3, 0, 0, 0}, *beyond.local, *beyond.global, 1);
    beyond.Update();
    ExpectNear3(beyond.At(3), {2, 0, 0, 0}, 2e-3f, "straight towards the goal");

    Limb still(0.6f);
    const float4 top = still.local->m_Transforms.Get()[1].q, middle = still.local->m_Transforms.Get()[2].q;
    SolveTwoBone(*still.skeleton, 1, 2, 3, goal, *still.local, *still.global, 0);
    ExpectRotation(still.local->m_Transforms.Get()[1].q, top, 1e-6f, "top saved");
    ExpectRotation(still.local->m_Transforms.Get()[2].q, middle, 1e-6f, "middle saved");

    // A straight limb has no bend axis: still a valid rotation, aimed.
    Limb straight(0);
    SolveTwoBone(*straight.skeleton, 1, 2, 3, {1, 1, 0, 0}, *straight.local, *straight.global, 1);
    straight.Update();
    EXPECT_NEAR(Dot4(straight.local->m_Transforms.Get()[2].q, straight.local->m_Transforms.Get()[2].q), 1, 1e-5f);
    EXPECT_NEAR(AngleBetween(straight.At(3), {1, 1, 0, 0}), 0, 1e-3f);
}

TEST(HumanIK, FastPowerOfFour)
{
    for (float x : {1.0f, 0.9f, 0.5f, 0.25f, 0.1f, 0.01f})
        EXPECT_NEAR(FastPowFour(x), std::pow(x, 4.0f), 0.004f) << x;
    EXPECT_EQ(FastPowFour(0), 0);
    EXPECT_EQ(FastPowFour(1), 1);
}

TEST(HumanIK, HintSwingsTheMiddleJointOnlyPastTheThreshold)
{
    // Bent 0.2 rad: the middle joint lies 0.0998 off the axis, inside 5% of
    // the limb length (0.1): nothing moves.
    Limb small(0.2f);
    const float4 before = small.local->m_Transforms.Get()[1].q;
    ApplyHint(*small.skeleton, 1, 2, 3, {1, 0, 1, 0}, *small.local, *small.global, 1, 0.05f);
    ExpectRotation(small.local->m_Transforms.Get()[1].q, before, 0, "inside the threshold");

    // Bent 0.6 rad (0.2955 off, past twice the threshold): the middle joint
    // turns about the top-end axis into the hint's direction.
    Limb bent(0.6f);
    const float4 end = bent.At(3);
    ApplyHint(*bent.skeleton, 1, 2, 3, {1, 0, 1, 0}, *bent.local, *bent.global, 1, 0.05f);
    bent.Update();
    ExpectNear3(bent.At(3), end, 1e-5f, "end stays on the axis");
    const float4 n = Scale4(end, 1 / Length3(end));
    const float4 offset = Sub4(bent.At(2), Scale4(n, Dot3(bent.At(2), n)));
    const float4 hint = Sub4(float4{1, 0, 1, 0}, Scale4(n, Dot3(float4{1, 0, 1, 0}, n)));
    EXPECT_NEAR(AngleBetween(offset, hint), 0, 1e-4f);

    // A hint exactly opposite the middle joint: half a turn about the axis.
    Limb opposite(0.6f);
    const float4 oppositeEnd = opposite.At(3);
    const float4 behind = Sub4(Scale4(oppositeEnd, 0.5f), Sub4(opposite.At(2), Scale4(oppositeEnd, 0.5f)));
    ApplyHint(*opposite.skeleton, 1, 2, 3, behind, *opposite.local, *opposite.global, 1, 0.05f);
    opposite.Update();
    ExpectNear3(opposite.At(2), behind, 1e-5f, "flipped");

    // Between e' and 2e' the turn is weighted down: bent 0.3 rad (0.149 off)
    // turns (0.149 - 0.1) / 0.1 of the way, vector part scaled.
    Limb partial(0.3f);
    const float4 partialEnd = partial.At(3);
    const float4 startOffset =
        Sub4(partial.At(2), Scale4(partialEnd, Dot3(partial.At(2), partialEnd) / Dot3(partialEnd, partialEnd)));
    ApplyHint(*partial.skeleton, 1, 2, 3, {1, 0, 1, 0}, *partial.local, *partial.global, 1, 0.05f);
    partial.Update();
    const float4 m = Scale4(partialEnd, 1 / Length3(partialEnd));
    const float4 newOffset = Sub4(partial.At(2), Scale4(m, Dot3(partial.At(2), m)));
    const float lb = Length3(startOffset);
    const float factor = (lb - 0.1f) / 0.1f;
    const float4 hintOffset = Sub4(float4{1, 0, 1, 0}, Scale4(m, Dot3(float4{1, 0, 1, 0}, m)));
    const float full = AngleBetween(startOffset, hintOffset);
    const float expected = 2 * std::atan(factor * std::tan(full / 2));
    EXPECT_NEAR(AngleBetween(startOffset, newOffset), expected, 1e-4f);
}

TEST(HumanIK, AimTurnsTheLookRayOntoTheTarget)
{
    xform bone;
    bone.t = {0, 0, 0, 0};
    const float4 eye{0, 1, 0, 0};
    const float4 frame{0, 0, 0, 1};
    // Looking along -y from (0, 1, 0); target (1, 1, 0) seen from the bone at
    // 45 degrees from the look point (0, 0, 0)... at distance 1: look point
    // (0, 0, 0) coincides with the bone, so aim with the eye in front.
    const float4 target{1, 2, 0, 0};
    const float4 q = AimRotation(bone, {0, 2, 0, 0}, frame, {0, 1, 0, 0}, target, 1);
    // Look point L = eye - (0, d, 0) = (0, 1, 0); arc from L to T.
    ExpectRotation(q, ShortestArc({0, 1, 0, 0}, target), 1e-6f, "shortest arc");
    const float4 half = AimRotation(bone, {0, 2, 0, 0}, frame, {0, 1, 0, 0}, target, 0.5f);
    const float4 arc = ShortestArc({0, 1, 0, 0}, target);
    ExpectRotation(half, QuatNormalize({0.5f * arc.x, 0.5f * arc.y, 0.5f * arc.z, arc.w}), 1e-6f, "weighted");
    (void)eye;
}

TEST(HumanIK, LookAtWithTheBodyPointsTheHeadAtTheTarget)
{
    LookSetup setup;
    const float4 target = setup.TargetOff(40, 3);
    setup.pose.m_LookAtPosition = target;
    setup.pose.m_LookAtWeight = {0, 1, 0, 0};
    setup.Run();
    setup.Update();
    const float4 toTarget = Sub4(target, setup.Head().t);
    // Spine takes half, chest completes the turn (about the chest, so the
    // ray from the moved head passes within a small angle of the target).
    EXPECT_LT(AngleBetween(setup.LookAxis(), toTarget), 0.03f);
    // The pass kept the global pose current.
    SkeletonPose& fresh = setup.fixture.NewPose();
    LocalToGlobal(setup.fixture.skeleton(), *setup.local, fresh);
    ExpectNear3(fresh.m_Transforms.Get()[setup.fixture.Node(kBoneHead)].t, setup.Head().t, 1e-5f, "globals current");
}

TEST(HumanIK, LookAtClampPullsFarTargetsIn)
{
    struct Case
    {
        float clamp, degrees, expected;
    };
    // Clamp 1: 9.6 degrees stays, 84 is pulled to about 63. Clamp 0.5: 84
    // stays, 112 is pulled to about 82.
    const Case cases[] = {{1, 9.6f, 9.6f}, {1, 84, 63}, {0.5f, 84, 84}, {0.5f, 112, 82}};
    for (const Case& c : cases)
    {
        LookSetup setup;
        const float4 before = setup.LookAxis();
        setup.pose.m_LookAtPosition = setup.TargetOff(c.degrees, 100);
        setup.pose.m_LookAtWeight = {c.clamp, 1, 0, 0};
        setup.Run();
        setup.Update();
        EXPECT_NEAR(AngleBetween(before, setup.LookAxis()) * 57.29578f, c.expected, 1.5f)
            << c.clamp << " " << c.degrees;
    }
}

TEST(HumanIK, HeadAndEyesTurn)
{
    LookSetup setup;
    const float4 target = setup.TargetOff(30, 2);
    setup.pose.m_LookAtPosition = target;
    setup.pose.m_LookAtWeight = {0, 0, 1, 1};
    const float4 spineBefore = setup.local->m_Transforms.Get()[setup.fixture.Node(kBoneSpine)].q;
    setup.Run();
    setup.Update();
    ExpectRotation(setup.local->m_Transforms.Get()[setup.fixture.Node(kBoneSpine)].q, spineBefore, 0, "no body");
    // Neck half, then three head passes: the head looks at the target.
    EXPECT_LT(AngleBetween(setup.LookAxis(), Sub4(target, setup.EyePoint())), 0.02f);
    // Each eye's muscle frame x axis points at the target.
    for (int eye : {kBoneLeftEye, kBoneRightEye})
    {
        const xform& e = setup.global->m_Transforms.Get()[setup.fixture.Node(eye)];
        const float4 frame = ApplyPostRotation(setup.fixture.human(), setup.fixture.Node(eye), e.q);
        EXPECT_LT(AngleBetween(QuatRotate(frame, {1, 0, 0, 0}), Sub4(target, e.t)), 1e-3f) << BoneName(eye);
    }
}

TEST(HumanIK, LimbGoalsReachAndTurn)
{
    LookSetup setup;
    HumanFixture& f = setup.fixture;
    const int32_t hand = f.Node(kBoneLeftHand), upper = f.Node(kBoneLeftUpperArm);
    const float4 shoulder = setup.global->m_Transforms.Get()[upper].t;
    // A reachable goal in front of the shoulder, with a rotation.
    HumanGoal& goal = setup.pose.m_GoalArray[kGoalLeftHand];
    goal.m_X.t = Add4(shoulder, {-0.2f, -0.15f, 0.3f, 0});
    goal.m_X.q = QuatNormalize({0.2f, -0.4f, 0.1f, 0.9f});
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;
    const xform rightBefore = setup.local->m_Transforms.Get()[f.Node(kBoneRightLowerArm)];
    setup.Run();
    setup.Update();
    const xform& end = setup.global->m_Transforms.Get()[hand];
    ExpectNear3(end.t, goal.m_X.t, 2e-3f, "reached");
    ExpectRotation(ApplyPostRotation(f.human(), hand, end.q), goal.m_X.q, 1e-4f, "turned");
    ExpectRotation(setup.local->m_Transforms.Get()[f.Node(kBoneRightLowerArm)].q, rightBefore.q, 0, "other arm");

    // A goal weight of 0 leaves the limb exactly as it was.
    LookSetup none;
    none.pose.m_GoalArray[kGoalRightFoot].m_X.t = {1, 1, 1, 0};
    const std::vector<xform> before(none.local->m_Transforms.Get(),
                                    none.local->m_Transforms.Get() + HumanFixture::kNodeCount);
    none.Run();
    for (uint32_t i = 0; i < HumanFixture::kNodeCount; ++i)
        ExpectRotation(none.local->m_Transforms.Get()[i].q, before[i].q, 0, "untouched");
}

TEST(HumanIK, UnreachableGoalStretchesAndStraightensTheLimb)
{
    LookSetup setup;
    HumanFixture& f = setup.fixture;
    const int32_t upper = f.Node(kBoneLeftUpperArm), lower = f.Node(kBoneLeftLowerArm), hand = f.Node(kBoneLeftHand);
    const xform* g = setup.global->m_Transforms.Get();
    const float4 shoulder = g[upper].t;
    const float reach = Length3(Sub4(g[lower].t, shoulder)) + Length3(Sub4(g[hand].t, g[lower].t));
    const float4 lowerBefore = setup.local->m_Transforms.Get()[lower].t;
    const float4 handBefore = setup.local->m_Transforms.Get()[hand].t;
    // Twice the arm's reach away: the ratio is far past 1 - f, so the middle
    // and end bones take the full 1 + f (f = the arm stretch factor 0.05).
    const float4 direction{-0.6f, -0.48f, 0.64f, 0};
    HumanGoal& goal = setup.pose.m_GoalArray[kGoalLeftHand];
    goal.m_X.t = Add4(shoulder, Scale4(direction, 2 * reach));
    goal.m_WeightT = 1;
    setup.Run();
    ExpectNear3(setup.local->m_Transforms.Get()[lower].t, Scale4(lowerBefore, 1.05f), 1e-6f, "lower arm stretched");
    ExpectNear3(setup.local->m_Transforms.Get()[hand].t, Scale4(handBefore, 1.05f), 1e-6f, "hand stretched");
    setup.Update();
    const float4 toHand = Sub4(setup.global->m_Transforms.Get()[hand].t, shoulder);
    EXPECT_LT(AngleBetween(toHand, direction), 2e-3f) << "pointing at the goal";
    EXPECT_GT(Length3(toHand), 0.99f * 1.05f * reach) << "straightened";
}
