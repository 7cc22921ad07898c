#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
double g_LegacyNow = 0;
double LegacyNow()
{
    return g_LegacyNow;
}

AnimationCurveVector3 LinearVector(const Vector3f& from, const Vector3f& to, float length)
{
    AnimationCurveVector3 curve;
    const Vector3f slope = (to - from) * (1.0f / length);
    KeyframeTpl<Vector3f> first(0, from), last(length, to);
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = slope;
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

AnimationCurveVector3 ConstantVector(const Vector3f& value)
{
    AnimationCurveVector3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0, value));
    return curve;
}

void AddPosition(AnimationClip& clip, const char* path, const AnimationCurveVector3& curve)
{
    Vector3Curve record;
    record.path = path;
    record.curve = curve;
    clip.GetPositionCurves().push_back(record);
}

void AddRotation(AnimationClip& clip, const char* path, const Quaternionf& q)
{
    QuaternionCurve record;
    record.path = path;
    record.curve.AddKey(KeyframeTpl<Quaternionf>(0, q));
    clip.GetRotationCurves().push_back(record);
}

void ExpectPosition(const Transform& transform, const Vector3f& expected, const char* where)
{
    const Vector3f& p = transform.GetLocalPosition();
    EXPECT_NEAR(p.x, expected.x, 1e-3f) << where;
    EXPECT_NEAR(p.y, expected.y, 1e-3f) << where;
    EXPECT_NEAR(p.z, expected.z, 1e-3f) << where;
}

// A root with an animation component and one child, "Arm"; clips made on
// demand, legacy, named and with their wrap mode.
class LegacyAnimationHierarchy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_LegacyNow = 0;
        SetLegacyAnimationTimeSource(&LegacyNow);
        root = MakeTransform("Root", nullptr);
        arm = MakeTransform("Arm", root);
        animation =
            dynamic_cast<Animation*>(Object::Produce(kClassAnimation, 0, MemLabel::BaseObject, kCreateObjectDefault));
        root->GetGameObject().AddComponentInternal(animation);
    }
    void TearDown() override
    {
        DestroyHierarchy(root);
        clips.clear();
        SetLegacyAnimationTimeSource(nullptr);
    }
    AnimationClip& AddClip(const char* name, int32_t wrapMode)
    {
        clips.push_back(MakeClip());
        AnimationClip& clip = *clips.back();
        clip.SetName(name);
        clip.SetLegacy(true);
        clip.SetWrapMode(wrapMode);
        return clip;
    }
    void Attach()
    {
        std::vector<AnimationClip*> list;
        for (ClipPtr& clip : clips)
        {
            clip->AwakeAfterLoad(0); // as after loading: the range is taken from the curves
            list.push_back(clip.get());
        }
        animation->SetClips(list);
    }
    void Frame(double time)
    {
        g_LegacyNow = time;
        animation->UpdateAnimation(time);
    }

    Transform* root = nullptr;
    Transform* arm = nullptr;
    Animation* animation = nullptr;
    std::vector<ClipPtr> clips;
};
}

TEST(WrapAnimationTime, MapsTimePerModeAndZeroLengthClipsToTheirStart)
{
    struct Case
    {
        float start, stop;
        int32_t mode;
        double t;
        float expected;
    };
    const Case cases[] = {
        {0, 1, kWrapModeLoop, 1.25, 0.25f},
        {0, 1, kWrapModeLoop, -0.25, 0.75f},
        {0, 1, kWrapModePingPong, 1.25, 0.75f},
        {0, 1, kWrapModePingPong, 2.25, 0.25f},
        {0, 1, kWrapModeOnce, 3, 1},
        {0, 1, kWrapModeClampAndHold, -2, 0},
        {0, 1, kWrapModeDefault, 7.5, 7.5f},
        {0, 1, 3, 7.5, 7.5f},
        {0.5f, 1.5f, kWrapModeLoop, 0, 1.0f},
        {2, 2, kWrapModeLoop, 5, 2},
        {2, 2, kWrapModePingPong, -5, 2},
        {0, 0, kWrapModeLoop, 0.1, 0},
    };
    for (const Case& c : cases)
    {
        const float wrapped = WrapAnimationTime(c.start, c.stop, c.mode, c.t);
        EXPECT_FALSE(std::isnan(wrapped));
        EXPECT_FLOAT_EQ(wrapped, c.expected) << "mode " << c.mode << " t " << c.t;
    }
}

TEST_F(LegacyAnimationHierarchy, PlayThenCrossFadeBlendsFrameByFrame)
{
    AddPosition(AddClip("walk", kWrapModeLoop), "", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    AddPosition(AddClip("wave", kWrapModeOnce), "", LinearVector({0, 0, 0}, {0, 2, 0}, 1));
    Attach();
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_TRUE(animation->Play("walk", kPlayStopSameLayer));

    struct Step
    {
        double time;
        Vector3f position;
        bool walkPlaying, wavePlaying;
    };
    // Walk alone; from 0.5 a half-second cross-fade to wave: equal shares at
    // 0.75, wave alone at 1.0; wave's own fade-out starts at its stop time
    // minus the fade length, walk's last pose is sampled once as it stops;
    // at 1.75 wave stops and its end pose (time 1) stays.
    const Step steps[] = {
        {0.0, {0, 0, 0}, true, false},       {0.25, {0.25f, 0, 0}, true, false},
        {0.5, {0.5f, 0, 0}, true, false},    {0.75, {0.375f, 0.25f, 0}, true, true},
        {1.0, {0, 1, 0}, true, true},        {1.25, {0, 1.4997f, 0}, false, true},
        {1.5, {0, 1.4997f, 0}, false, true}, {1.75, {0, 2, 0}, false, false},
    };
    for (const Step& step : steps)
    {
        Frame(step.time);
        const std::string where = "t=" + std::to_string(step.time);
        ExpectPosition(*root, step.position, where.c_str());
        EXPECT_EQ(animation->IsPlaying("walk"), step.walkPlaying) << where;
        EXPECT_EQ(animation->IsPlaying("wave"), step.wavePlaying) << where;
        if (step.time == 0.5)
            animation->CrossFade("wave", 0.5f, kPlayStopSameLayer);
    }
}

// A clip playing alone writes each curve's own sample: positions and scales
// as evaluated, rotations normalised, whatever the order of the clip's
// curves over the hierarchy's transforms.
TEST_F(LegacyAnimationHierarchy, ASoleClipWritesEachCurvesSampleExactly)
{
    AnimationClip& clip = AddClip("swing", kWrapModeLoop);
    AddPosition(clip, "Arm", LinearVector({0, 1, 0}, {2, -1, 3}, 1));
    QuaternionCurve turn;
    turn.path = "";
    // Interpolating these two gives rotations shorter than one, so a
    // missing normalisation shows.
    turn.curve.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    turn.curve.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0.7071068f, 0, 0.7071068f)));
    clip.GetRotationCurves().push_back(turn);
    turn.path = "Arm";
    clip.GetRotationCurves().push_back(turn);
    AddPosition(clip, "", LinearVector({-1, 0, 0}, {1, 4, 2}, 1));
    Vector3Curve grow;
    grow.path = "Arm";
    grow.curve = LinearVector({1, 1, 1}, {3, 0.5f, 2}, 1);
    clip.GetScaleCurves().push_back(grow);
    Attach();
    ASSERT_TRUE(animation->Play("swing", kPlayStopSameLayer));

    auto normalised = [](const Quaternionf& q) { return q / Magnitude(q); };
    for (const double time : {0.1, 0.35, 0.8, 1.3, 2.05})
    {
        Frame(time);
        const float t = animation->GetState("swing")->GetWrappedTime();
        const std::string where = "t=" + std::to_string(time);
        const Quaternionf rotation = normalised(clip.GetRotationCurves()[0].curve.Evaluate(t));
        const Quaternionf armRotation = normalised(clip.GetRotationCurves()[1].curve.Evaluate(t));
        struct Case
        {
            const char* what;
            Vector3f actual, expected;
        };
        const Case cases[] = {
            {"root position", root->GetLocalPosition(), clip.GetPositionCurves()[1].curve.Evaluate(t)},
            {"arm position", arm->GetLocalPosition(), clip.GetPositionCurves()[0].curve.Evaluate(t)},
            {"arm scale", arm->GetLocalScale(), clip.GetScaleCurves()[0].curve.Evaluate(t)},
        };
        for (const Case& c : cases)
            EXPECT_TRUE(c.actual == c.expected) << c.what << " " << where;
        const Quaternionf& rootQ = root->GetLocalRotation();
        const Quaternionf& armQ = arm->GetLocalRotation();
        EXPECT_TRUE(rootQ.x == rotation.x && rootQ.y == rotation.y && rootQ.z == rotation.z && rootQ.w == rotation.w)
            << "root rotation " << where;
        EXPECT_TRUE(armQ.x == armRotation.x && armQ.y == armRotation.y && armQ.z == armRotation.z &&
                    armQ.w == armRotation.w)
            << "arm rotation " << where;
    }
}

// A wrap mode that is none of the defined ones is reported in every update
// and leaves the time unmapped; such a state never stops by itself.
TEST_F(LegacyAnimationHierarchy, AnUnknownWrapModeIsReportedEveryFrameAndLeavesTheTimeUnmapped)
{
    AddPosition(AddClip("odd", 3), "Arm", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    Attach();
    ASSERT_TRUE(animation->Play("odd", kPlayStopSameLayer));
    for (const double time : {0.5, 1.5, 2.25})
    {
        LogCapture capture;
        Frame(time);
        EXPECT_EQ(capture.Count("Unknown wrapMode"), 1u) << time;
        AnimationState* state = animation->GetState("odd");
        EXPECT_FLOAT_EQ(state->GetWrappedTime(), float(time)) << time;
        EXPECT_TRUE(state->IsEnabled()) << time;
    }
}

// Whether a state stops by itself at its clip's end, by wrap mode: a Once
// state without a fade-out stops in the frame that passes the end and
// leaves the end pose written; a ClampAndHold state holds the end pose and
// plays on; a Loop state plays on from the start.
TEST_F(LegacyAnimationHierarchy, OnlyNonLoopingStatesStopAtTheirEndAndLeaveTheEndPose)
{
    struct Case
    {
        const char* name;
        int32_t wrapMode;
        bool stopped;
        float armX;
    };
    const Case cases[] = {{"once", kWrapModeOnce, true, 1.0f},
                          {"clamp", kWrapModeClampAndHold, false, 1.0f},
                          {"loop", kWrapModeLoop, false, 0.25f}};
    for (const Case& c : cases)
        AddPosition(AddClip(c.name, c.wrapMode), "Arm", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    Attach();
    double now = 0;
    for (const Case& c : cases)
    {
        g_LegacyNow = now;
        ASSERT_TRUE(animation->Play(c.name, kPlayStopSameLayer));
        Frame(now + 0.5);
        EXPECT_TRUE(animation->GetState(c.name)->IsEnabled()) << c.name;
        Frame(now + 1.25);
        EXPECT_EQ(!animation->GetState(c.name)->IsEnabled(), c.stopped) << c.name;
        EXPECT_NEAR(arm->GetLocalPosition().x, c.armX, 1e-5f) << c.name;
        now += 10;
    }
}

// The loop's seam: a step that reaches the clip's end wraps to its start,
// while a time set to the end (as a script or a network record sets it)
// shows the end; the pose written is the curve's at that clip time.
TEST_F(LegacyAnimationHierarchy, ALoopStepOntoTheEndShowsTheStartAndATimeSetThereTheEnd)
{
    AddPosition(AddClip("walk", kWrapModeLoop), "Arm", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    Attach();
    ASSERT_TRUE(animation->Play("walk", kPlayStopSameLayer));
    AnimationState* walk = animation->GetState("walk");
    struct Case
    {
        const char* what;
        double time;
        bool stepped;
        float clipTime;
    };
    const Case cases[] = {{"stepped onto the end", 1.0, true, 0},
                          {"set to the end", 1.0, false, 1},
                          {"stepped on from the end", 1.5, true, 0.5f},
                          {"set to the second loop's end", 2.0, false, 0}};
    Frame(0.5);
    for (const Case& c : cases)
    {
        if (c.stepped)
            Frame(c.time);
        else
        {
            walk->SetTime(c.time);
            animation->Sample();
        }
        EXPECT_EQ(walk->GetWrappedTime(), c.clipTime) << c.what;
        EXPECT_FLOAT_EQ(arm->GetLocalPosition().x, c.clipTime) << c.what;
    }
}

// A state at speed 0 keeps its time, but its fade goes on with the frame's
// time.
TEST_F(LegacyAnimationHierarchy, AStoppedClockKeepsTheTimeButNotTheFade)
{
    AddPosition(AddClip("walk", kWrapModeLoop), "Arm", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    AddPosition(AddClip("wave", kWrapModeLoop), "Arm", LinearVector({0, 2, 0}, {0, 2, 0}, 1));
    Attach();
    ASSERT_TRUE(animation->Play("walk", kPlayStopSameLayer));
    Frame(0.5);
    AnimationState* walk = animation->GetState("walk");
    walk->SetSpeed(0);
    animation->CrossFade("wave", 1.0f, kPlayStopSameLayer);
    Frame(1.0);
    EXPECT_FLOAT_EQ(walk->GetWrappedTime(), 0.5f);
    EXPECT_NEAR(walk->GetWeight(), 0.5f, 1e-5f);
}

TEST_F(LegacyAnimationHierarchy, QueuedPlayStartsWhenTheLayerRunsOutAndIsDeletedAfter)
{
    AddPosition(AddClip("walk", kWrapModeOnce), "", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    AddPosition(AddClip("wave", kWrapModeOnce), "", LinearVector({0, 0, 0}, {0, 2, 0}, 1));
    Attach();
    animation->Play("wave", kPlayStopSameLayer);
    animation->Play("walk", kPlayQueueAfterSameLayer);
    animation->Play("walk", kPlayQueueAfterSameLayer);
    ASSERT_EQ(animation->GetStates().size(), 4u);
    EXPECT_EQ(animation->GetStates()[2]->GetName(), "walk - Queued Clone");
    EXPECT_EQ(animation->GetQueueLength(), 2u);

    struct Step
    {
        double time;
        Vector3f position;
        size_t queued;
    };
    // Wave ends at 1.25 (its end pose sampled once, beside the first copy's
    // start); the first copy runs from 1.25 to its end at 2.5, then the
    // second starts.
    const Step steps[] = {
        {0.0, {0, 0, 0}, 2},     {0.5, {0, 1, 0}, 2},       {1.25, {0, 0.0002f, 0}, 1},
        {1.75, {0.5f, 0, 0}, 1}, {2.5, {0.0001f, 0, 0}, 0}, {3.0, {0.5f, 0, 0}, 0},
    };
    for (const Step& step : steps)
    {
        Frame(step.time);
        const std::string where = "t=" + std::to_string(step.time);
        ExpectPosition(*root, step.position, where.c_str());
        EXPECT_EQ(animation->GetQueueLength(), step.queued) << where;
        EXPECT_TRUE(animation->IsPlaying("walk") || step.time < 1.25) << where;
    }
    Frame(3.25);
    EXPECT_EQ(animation->GetStates().size(), 3u); // the finished first copy is gone
}

TEST_F(LegacyAnimationHierarchy, LayersTakeTheirWeightFirstAndRotationsBlendOnOneHemisphere)
{
    AddPosition(AddClip("a", kWrapModeLoop), "", ConstantVector({1, 0, 0}));
    AddPosition(AddClip("b", kWrapModeLoop), "", ConstantVector({0, 1, 0}));
    AddPosition(AddClip("c", kWrapModeLoop), "", ConstantVector({0, 0, 1}));
    const Quaternionf q = Normalize(Quaternionf(0.2f, 0.3f, 0.1f, 0.9f));
    AddRotation(*clips[0], "Arm", q);
    AddRotation(*clips[1], "Arm", -q);
    Attach();
    struct Case
    {
        float weightA, weightB, weightC;
        int32_t layerA, layerC;
        Vector3f position;
    };
    const Case cases[] = {
        {0.3f, 0, 0, 0, 0, {1, 0, 0}},            // normalised to full weight
        {1, 1, 0, 0, 0, {0.5f, 0.5f, 0}},         // one layer shares
        {0.6f, 1, 0, 1, 0, {0.6f, 0.4f, 0}},      // the higher layer first
        {0.75f, 1, 0.75f, 1, 1, {0.5f, 0, 0.5f}}, // a full higher layer leaves nothing below
    };
    for (const Case& c : cases)
    {
        const float weights[] = {c.weightA, c.weightB, c.weightC};
        const int32_t layers[] = {c.layerA, 0, c.layerC};
        for (int i = 0; i < 3; ++i)
        {
            AnimationState& state = *animation->GetState(std::string(1, char('a' + i)));
            state.SetEnabled(weights[i] > 0);
            state.SetWeight(weights[i], false);
            state.SetLayer(layers[i]);
        }
        animation->Sample();
        ExpectPosition(*root, c.position, "layers");
        if (c.weightA > 0 && c.weightB > 0)
        {
            EXPECT_NEAR(std::fabs(Dot(arm->GetLocalRotation(), q)), 1.0f, 1e-4f);
        }
    }
}

TEST_F(LegacyAnimationHierarchy, ZeroLengthLoopingClipHoldsItsPoseWithoutNaN)
{
    AddPosition(AddClip("pose", kWrapModeLoop), "", ConstantVector({5, 0, 0}));
    AddPosition(AddClip("swing", kWrapModePingPong), "Arm", ConstantVector({0, 3, 0}));
    Attach();
    animation->Play("pose", kPlayStopSameLayer);
    animation->Play("swing", kPlayStopAllLayers);
    animation->GetState("swing")->SetLayer(1);
    animation->Play("pose", kPlayStopSameLayer);
    for (double t : {0.0, 0.4, 1.3})
    {
        Frame(t);
        for (AnimationState* state : animation->GetStates())
            EXPECT_EQ(state->GetWrappedTime(), 0.0f);
        ExpectPosition(*root, {5, 0, 0}, "pose");
        ExpectPosition(*arm, {0, 3, 0}, "swing");
    }
}

TEST_F(LegacyAnimationHierarchy, UnknownNamesAndNonLegacyClipsArePlayedByNothing)
{
    AddPosition(AddClip("walk", kWrapModeLoop), "", ConstantVector({1, 0, 0}));
    AddClip("humanoid", kWrapModeLoop).SetLegacy(false);
    Attach();
    EXPECT_TRUE(animation->Play("run", kPlayStopSameLayer));
    animation->CrossFade("run", 0.3f, kPlayStopSameLayer);
    EXPECT_EQ(animation->GetStateCount(), 1);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(animation->GetState("humanoid"), nullptr);
}

TEST_F(LegacyAnimationHierarchy, ManagerAdvancesLinkedComponentsAndDropsDeactivatedOnes)
{
    AddPosition(AddClip("walk", kWrapModeLoop), "", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    Attach();
    AnimationManager* manager = GetAnimationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetList(false).first, nullptr);
    animation->SetEnabled(true);
    animation->AwakeAfterLoad(0);
    animation->Play("walk", kPlayStopSameLayer);
    EXPECT_EQ(manager->GetList(false).first, animation);
    g_LegacyNow = 0.5;
    manager->UpdateList(false, 0.5);
    ExpectPosition(*root, {0.5f, 0, 0}, "manager");
    root->GetGameObject().SetActive(false);
    EXPECT_EQ(manager->GetList(false).first, nullptr);
    EXPECT_FALSE(animation->IsPlaying());
}

// A bound target destroyed between frames: the next sample finds it gone,
// rebinds and animates what is left (the sanitizer build would catch a
// write through the old binding).
TEST_F(LegacyAnimationHierarchy, ADestroyedTargetIsDroppedAtTheNextSample)
{
    Transform* leg = MakeTransform("Leg", root);
    AnimationClip& clip = AddClip("walk", kWrapModeLoop);
    AddPosition(clip, "Arm", ConstantVector(Vector3f(1, 2, 3)));
    AddPosition(clip, "Leg", ConstantVector(Vector3f(4, 5, 6)));
    Attach();
    animation->Play("walk", kPlayStopSameLayer);
    Frame(0.1);
    ExpectPosition(*leg, Vector3f(4, 5, 6), "before");
    ASSERT_EQ(animation->GetBoundCurves().size(), 2u);

    DestroyGameObjectHierarchy(arm->GetGameObject());
    arm = nullptr;
    leg->SetLocalPosition(Vector3f(0, 0, 0));
    Frame(0.2);
    ExpectPosition(*leg, Vector3f(4, 5, 6), "after");
    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.kind != LegacyBoundCurve::kUnbound ? 1 : 0;
    EXPECT_EQ(bound, 1u);
}

// Up to 32 active states blend on the fixed list and keep even a negligible
// share; past 32 the general path leaves such shares out, and so it does
// when 32 were found and states are left to look at, active or not. The
// negligible state moves the arm far; the others hold it at the origin.
class ManyActiveStates : public LegacyAnimationHierarchy
{
protected:
    float ArmXWith(int fullStates, bool stoppedStateLast = false)
    {
        for (int i = 0; i < fullStates; ++i)
            AddPosition(AddClip(("full" + std::to_string(i)).c_str(), kWrapModeLoop), "Arm",
                        ConstantVector(Vector3f(0, 0, 0)));
        AddPosition(AddClip("tiny", kWrapModeLoop), "Arm", ConstantVector(Vector3f(1e6f, 0, 0)));
        // Sorted after the others (the greater name first).
        if (stoppedStateLast)
            AddPosition(AddClip("aaa", kWrapModeLoop), "Arm", ConstantVector(Vector3f(0, 0, 0)));
        Attach();
        animation->BuildAnimationStates();
        for (AnimationState* state : animation->GetStates())
        {
            state->SetEnabled(state->GetName() != "aaa");
            state->SetWeight(state->GetName() == "tiny" ? 2e-4f : 1.0f, false);
        }
        arm->SetLocalPosition(Vector3f(-1, -1, -1));
        Frame(0.1);
        return arm->GetLocalPosition().x;
    }
};

TEST_F(ManyActiveStates, ThirtyTwoKeepANegligibleShare)
{
    EXPECT_NEAR(ArmXWith(31), 1e6f * 2e-4f / 31.0002f, 1e-3f);
}

TEST_F(ManyActiveStates, ThirtyThreeLeaveItOut)
{
    EXPECT_NEAR(ArmXWith(32), 0.0f, 1e-3f);
}

TEST_F(ManyActiveStates, ThirtyTwoWithAStoppedStateAfterThemLeaveItOut)
{
    EXPECT_NEAR(ArmXWith(31, true), 0.0f, 1e-3f);
}

// The networking's view of a component's states: written out as records,
// read back onto the states; a count beyond the states touches no more.
TEST_F(LegacyAnimationHierarchy, StatesTravelAsRecordsThroughTheNetworkProvider)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetStateCount(*animation), 0);

    AddPosition(AddClip("walk", kWrapModeLoop), "Arm", LinearVector(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1));
    AddPosition(AddClip("run", kWrapModeLoop), "Arm", LinearVector(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1));
    Attach();
    ASSERT_EQ(provider->GetStateCount(*animation), 2);
    animation->GetState("walk")->SetEnabled(true);
    animation->GetState("walk")->SetWeight(0.5f, false);
    animation->GetState("walk")->SetTime(1e9 + 0.25);

    AnimationStateRecord records[3];
    records[2].weight = 7;
    provider->WriteStates(*animation, records, 3);
    EXPECT_TRUE(records[0].enabled);
    EXPECT_FLOAT_EQ(records[0].weight, 0.5f);
    EXPECT_EQ(records[0].time, 1e9f) << "the time travels as a float";
    EXPECT_FALSE(records[1].enabled);
    EXPECT_FLOAT_EQ(records[2].weight, 7) << "no state 2 to write";

    const AnimationStateRecord incoming[3] = {{false, 0.25f, 0.5f}, {true, 0.0f, 0.75f}, {true, 1.0f, 0.0f}};
    provider->ReadStates(*animation, incoming, 3);
    const AnimationState& walk = *animation->GetState("walk");
    const AnimationState& run = *animation->GetState("run");
    EXPECT_FALSE(walk.IsEnabled());
    EXPECT_FLOAT_EQ(walk.GetWeight(), 0.25f);
    EXPECT_DOUBLE_EQ(walk.GetTime(), 0.5);
    EXPECT_TRUE(run.IsEnabled());
    EXPECT_FLOAT_EQ(run.GetWeight(), 0.0f);
    EXPECT_DOUBLE_EQ(run.GetTime(), 0.75);
}

namespace
{
void AddFloat(AnimationClip& clip, const char* path, int32_t classID, const char* attribute, float from, float to)
{
    FloatCurve record;
    record.path = path;
    record.classID = classID;
    record.attribute = attribute;
    KeyframeTpl<float> first(0, from), last(1, to);
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = to - from;
    record.curve.AddKey(first);
    record.curve.AddKey(last);
    clip.GetFloatCurves().push_back(record);
}
} // namespace

// Curves of a component's float and bool fields bind through its stored
// layout, blend like the other channels and tell the component once per
// sample; fields of other types and curves of absent components stay unbound.
TEST_F(LegacyAnimationHierarchy, FloatAndBoolFieldsOfComponentsAreAnimated)
{
    Transform* lamp = MakeTransform("Lamp", root, true);
    AnimationClip& clip = AddClip("glow", kWrapModeClampAndHold);
    AddFloat(clip, "Lamp", kClassTestAnimatedComponent, "m_Intensity", 0, 2);
    AddFloat(clip, "Lamp", kClassTestAnimatedComponent, "m_Visible", 0, 1);
    AddFloat(clip, "Lamp", kClassTestAnimatedComponent, "m_Color.g", 1, 0);
    AddFloat(clip, "Lamp", kClassTestAnimatedComponent, "m_Number", 0, 9);   // an int: not animatable
    AddFloat(clip, "Arm", kClassTestAnimatedComponent, "m_Intensity", 0, 9); // no such component there
    AddFloat(clip, "Lamp", kClassTransform, "m_LocalPosition.x", 0, 4);
    Attach();
    animation->Play("glow", kPlayStopSameLayer);
    AnimatedNotifications().clear();
    Frame(0.25);

    const TestAnimatedComponent& fields = *ComponentOf(lamp);
    EXPECT_NEAR(fields.m_Intensity, 0.5f, 1e-4f);
    EXPECT_TRUE(fields.m_Visible); // 0.25 is past the threshold
    EXPECT_NEAR(fields.m_Color.g, 0.75f, 1e-4f);
    EXPECT_EQ(fields.m_Number, 0);
    EXPECT_NEAR(lamp->GetLocalPosition().x, 1.0f, 1e-4f);
    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.kind != LegacyBoundCurve::kUnbound ? 1 : 0;
    EXPECT_EQ(bound, 4u);
    EXPECT_EQ(AnimatedNotifications().size(), 1u) << "one notification for the component's three fields";
}

// Material curves animate the first renderer's own copies of its materials;
// the shared materials keep their values, and an index past the renderer's
// materials binds but writes nothing.
TEST_F(LegacyAnimationHierarchy, MaterialCurvesWriteTheRenderersOwnMaterials)
{
    auto* renderer = dynamic_cast<MeshRenderer*>(
        Object::Produce(MeshRenderer::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    arm->GetGameObject().AddComponentInternal(renderer);
    Kovex::Material* shared[2];
    for (Kovex::Material*& material : shared)
        material = dynamic_cast<Kovex::Material*>(
            Object::Produce(kClassMaterial, 0, MemLabel::BaseObject, kCreateObjectDefault));
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(shared[0]->GetInstanceID(), 0);
    renderer->SetMaterial(shared[1]->GetInstanceID(), 1);
    AnimationClip& clip = AddClip("tint", kWrapModeClampAndHold);
    AddFloat(clip, "Arm", kClassMaterial, "_Glow", 0, 4);
    AddFloat(clip, "Arm", kClassMaterial, "[1]._Color.a", 1, 0);
    AddFloat(clip, "Arm", kClassMaterial, "[1]._MainTex.scale.x", 1, 3);
    AddFloat(clip, "Arm", kClassMaterial, "[1]._MainTex.offset.y", 0, 1);
    AddFloat(clip, "Arm", kClassMaterial, "[5]._Color.r", 0, 1); // no material 5
    AddFloat(clip, "Arm", kClassMaterial, "_Color.q", 0, 1);     // no such component
    Attach();
    animation->Play("tint", kPlayStopSameLayer);
    Frame(0.5);

    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.kind != LegacyBoundCurve::kUnbound ? 1 : 0;
    EXPECT_EQ(bound, 5u);
    auto* own0 = dynamic_cast<Kovex::Material*>(FindInstanceIDInMap(renderer->GetMaterialID(0)));
    auto* own1 = dynamic_cast<Kovex::Material*>(FindInstanceIDInMap(renderer->GetMaterialID(1)));
    ASSERT_NE(own0, nullptr);
    ASSERT_NE(own1, nullptr);
    EXPECT_NE(own0, shared[0]);
    EXPECT_NE(own1, shared[1]);
    const FastPropertyName glow(FastPropertyName::GetID("_Glow"));
    const FastPropertyName color(FastPropertyName::GetID("_Color"));
    const FastPropertyName mainTex(FastPropertyName::GetID("_MainTex"));
    EXPECT_NEAR(own0->GetFloat(glow), 2.0f, 1e-4f);
    EXPECT_NEAR(own1->GetVector(color).w, 0.5f, 1e-4f);
    EXPECT_NEAR(own1->GetTextureScaleAndOffset(mainTex).x, 2.0f, 1e-4f);
    EXPECT_NEAR(own1->GetTextureScaleAndOffset(mainTex).w, 0.5f, 1e-4f);
    EXPECT_FALSE(shared[0]->HasProperty(glow));
    for (Kovex::Material* material : {own0, own1, shared[0], shared[1]})
        DestroySingleObject(material);
}

// "Animate when visible": the component follows the renderers of its
// hierarchy, poses itself at once when it comes into view, and lets go of
// renderers that are destroyed and of all of them when it goes.
TEST_F(LegacyAnimationHierarchy, CullingFollowsTheRenderersOfTheHierarchy)
{
    AddPosition(AddClip("walk", kWrapModeLoop), "", LinearVector({0, 0, 0}, {1, 0, 0}, 1));
    Attach();
    animation->SetCullingType(kCullAnimateWhenVisible);
    ASSERT_TRUE(animation->Play("walk", kPlayStopSameLayer));
    EXPECT_FALSE(animation->IsLinkedToManager()) << "no renderer anywhere: never updated";

    MeshRenderer* renderers[2];
    Transform* owners[2] = {root, arm};
    for (int i = 0; i < 2; ++i)
    {
        renderers[i] = dynamic_cast<MeshRenderer*>(
            Object::Produce(MeshRenderer::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        owners[i]->GetGameObject().AddComponentInternal(renderers[i]);
    }
    animation->AwakeAfterLoad(0); // renderers added later are watched from the next awake
    ASSERT_EQ(animation->GetCullingRenderers().size(), 2u);
    EXPECT_FALSE(animation->IsVisible());

    g_LegacyNow = 0.25;
    renderers[1]->BecameVisible();
    EXPECT_TRUE(animation->IsLinkedToManager());
    ExpectPosition(*root, {0.25f, 0, 0}, "sampled as it came into view");
    renderers[0]->BecameVisible();
    renderers[1]->BecameInvisible();
    EXPECT_TRUE(animation->IsVisible()) << "the root's renderer is still seen";
    renderers[0]->BecameInvisible();
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsLinkedToManager());

    DestroyObjectImmediateChecked(renderers[1], true);
    ASSERT_EQ(animation->GetCullingRenderers().size(), 1u);
    EXPECT_EQ(animation->GetCullingRenderers()[0], renderers[0]);
    DestroyObjectImmediateChecked(animation, true);
    EXPECT_EQ(renderers[0]->GetEventList(), nullptr);
    animation = nullptr;
}
