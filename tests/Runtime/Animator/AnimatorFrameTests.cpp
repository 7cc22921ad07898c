// An Animator playing a script tree of clips under a mixer and a layer
// mixer, frame by frame through the director's stages, against poses worked
// out from the clips' straight-line curves; culling and catch-up; root motion.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
constexpr float kFrame = 0.125f; // exact in binary, so clip times are exact
constexpr float kDegToRad = 0.0174532924f;

void ExpectPosition(const Transform* transform, Vector3f expected, const char* what, int frame)
{
    const Vector3f p = transform->GetLocalPosition();
    EXPECT_NEAR(p.x, expected.x, 1e-5f) << what << " frame " << frame;
    EXPECT_NEAR(p.y, expected.y, 1e-5f) << what << " frame " << frame;
    EXPECT_NEAR(p.z, expected.z, 1e-5f) << what << " frame " << frame;
}

// Root with Arm and Leg; clips A and B in a mixer (0.25, 0.75) as layer 0,
// clip C over it as layer 1 with weight 0.5.
struct ScriptTree : ::testing::Test
{
    Transform* root = nullptr;
    Transform* arm = nullptr;
    Transform* leg = nullptr;
    ClipPtr a, b, c;
    kinetra::memory::KinetraAllocator allocator;
    AnimationLayerMixerPlayable* layers = nullptr;
    AnimationMixerPlayable* mixer = nullptr;
    AnimationClipPlayable *clipA = nullptr, *clipB = nullptr, *clipC = nullptr;
    Animator* animator = nullptr;

    void SetUp() override
    {
        root = MakeNode("Root", nullptr);
        arm = MakeNode("Arm", root);
        leg = MakeNode("Leg", root);
        leg->SetLocalPosition(Vector3f(7, 0, 0));
        a = MakeLinearClip("A", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
        b = MakeLinearClip(
            "B", {PositionCurve("Arm", {4, 0, 0}, {0, 0, 0}, 2), PositionCurve("Leg", {0, 1, 0}, {0, 3, 0}, 2)}, 2,
            true);
        c = MakeLinearClip("C", {PositionCurve("Arm", {0, 0, 0}, {0, 0, 4}, 2)}, 2, true);
        layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(allocator);
        mixer = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
        clipA = Clip(a.get());
        clipB = Clip(b.get());
        clipC = Clip(c.get());
        Playable::Connect(clipA, mixer, -1, -1);
        Playable::Connect(clipB, mixer, -1, -1);
        Playable::SetInputWeight(mixer, 0, 0.25f);
        Playable::SetInputWeight(mixer, 1, 0.75f);
        Playable::Connect(mixer, layers, -1, -1);
        Playable::Connect(clipC, layers, -1, -1);
        Playable::SetInputWeight(layers, 1, 0.5f);
        animator = AddAnimator(root);
        animator->Play(layers);
    }
    AnimationClipPlayable* Clip(AnimationClip* clip)
    {
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(clip);
        return node;
    }
    void TearDown() override
    {
        DestroyNodes(root);
        ReleaseAnimationTree(layers);
        layers->Teardown(allocator);
    }
    // The clips' values at clip time t (looping every 2 s).
    static Vector3f ArmOf(float t, int clip)
    {
        t = std::fmod(t, 2.0f);
        return clip == 0 ? Vector3f(t, 0, 0) : clip == 1 ? Vector3f(4 - 2 * t, 0, 0) : Vector3f(0, 0, 2 * t);
    }
};

TEST_F(ScriptTree, ClipsAnimateTheHierarchyWithExactWeightsFrameByFrame)
{
    for (int frame = 1; frame <= 20; ++frame)
    {
        StepFrame(kFrame);
        const float t = kFrame * float(frame);
        const Vector3f layer0 = ArmOf(t, 0) * 0.25f + ArmOf(t, 1) * 0.75f;
        const Vector3f arm = layer0 + (ArmOf(t, 2) - layer0) * 0.5f;
        ExpectPosition(this->arm, arm, "arm", frame);
        // Only B animates the leg: the missing quarter is the scene's pose.
        const float legY = 1 + std::fmod(t, 2.0f);
        ExpectPosition(leg, Vector3f(0.25f * 7, 0.75f * legY, 0), "leg", frame);
        EXPECT_FLOAT_EQ(float(clipA->GetTime()), t);
    }
    EXPECT_TRUE(animator->IsBound());
    EXPECT_EQ(animator->GetCurrentRoot(), layers);
}

TEST_F(ScriptTree, ChangedWeightsTakeEffectInTheNextFrame)
{
    StepFrame(kFrame);
    Playable::SetInputWeight(mixer, 0, 1.0f);
    Playable::SetInputWeight(mixer, 1, 0.0f);
    Playable::SetInputWeight(layers, 1, 0.0f);
    StepFrame(kFrame);
    // Layer 0 is clip A alone; the leg returns to the scene's pose.
    ExpectPosition(arm, ArmOf(2 * kFrame, 0), "arm", 2);
    ExpectPosition(leg, Vector3f(7, 0, 0), "leg", 2);
}

TEST_F(ScriptTree, ATriggerWithoutAControllerInTheTreeReportsNoControllerPlayable)
{
    StepFrame(kFrame);
    EXPECT_EQ(animator->SetTrigger(Crc("Jump")), kParameterNoControllerPlayable);
    EXPECT_EQ(animator->ResetTrigger(Crc("Jump")), kParameterNoControllerPlayable);
}

TEST_F(ScriptTree, APausedClipKeepsItsTimeAndSetTimeKeepsThePreviousOne)
{
    StepFrame(kFrame);
    clipA->SetPlayState(Playable::kPaused);
    StepFrame(kFrame);
    EXPECT_FLOAT_EQ(float(clipA->GetTime()), kFrame);
    clipA->SetTime(1.5);
    EXPECT_FLOAT_EQ(clipA->GetPreviousTime(), kFrame);
    clipB->SetSpeed(2);
    StepFrame(kFrame);
    EXPECT_FLOAT_EQ(float(clipB->GetTime()), 3 * kFrame + 2 * kFrame - kFrame);
    EXPECT_FLOAT_EQ(clipB->GetPreviousTime(), 2 * kFrame);
}

// Culling: an Animator without renderers below it.
struct Culling : ::testing::TestWithParam<AnimatorCullingMode>
{
};

TEST_P(Culling, InvisibleAnimatorsKeepTheirPoseButCullNoneWrites)
{
    Transform* root = MakeNode("Root", nullptr);
    Transform* arm = MakeNode("Arm", root);
    ClipPtr clip = MakeLinearClip("A", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    node->SetClip(clip.get());
    Animator* animator = AddAnimator(root, nullptr, nullptr, GetParam());
    animator->Play(node);
    EXPECT_EQ(animator->IsVisible(), GetParam() == kCullNone);
    for (int frame = 1; frame <= 3; ++frame)
        StepFrame(kFrame);
    const float written = GetParam() == kCullNone ? 3 * kFrame : 0.0f;
    EXPECT_NEAR(arm->GetLocalPosition().x, written, 1e-6f);
    // Never processed with a delta, so the workspace still asks for
    // evaluation: even with culling mode 2 the Animator is prepared.
    EXPECT_EQ(animator->GetEvaluationSet().workspace.forceEvaluation, GetParam() != kCullNone);
    DestroyNodes(root);
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

INSTANTIATE_TEST_SUITE_P(Modes, Culling, ::testing::Values(kCullNone, kCullPoseWrites, kCullAll));

struct RendererCulling : ::testing::Test
{
    Transform* root = nullptr;
    Transform* arm = nullptr;
    Renderer* renderer = nullptr;
    ClipPtr clip;
    kinetra::memory::KinetraAllocator allocator;
    AnimationClipPlayable* node = nullptr;
    Animator* animator = nullptr;

    void SetUp() override
    {
        root = MakeNode("Root", nullptr);
        arm = MakeNode("Arm", root);
        renderer =
            dynamic_cast<Renderer*>(Object::Produce(kClassMeshRenderer, 0, MemLabel::BaseObject, kCreateObjectDefault));
        renderer->Reset();
        arm->GetGameObject().AddComponentInternal(renderer);
        clip = MakeLinearClip("A", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
        node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(clip.get());
        animator = AddAnimator(root, nullptr, nullptr, kCullAll);
        animator->Play(node);
    }
    void TearDown() override
    {
        DestroyNodes(root);
        ReleaseAnimationTree(node);
        node->Teardown(allocator);
    }
};

TEST_F(RendererCulling, CullAllSkipsWhileInvisibleAndResumesWhenSeen)
{
    ASSERT_EQ(animator->GetTrackedRendererCount(), 1u);
    EXPECT_TRUE(animator->IsVisible());
    StepFrame(kFrame);
    EXPECT_NEAR(arm->GetLocalPosition().x, kFrame, 1e-6f);
    EXPECT_FALSE(animator->GetEvaluationSet().workspace.forceEvaluation);

    Object::InvokeEvent(renderer, kObjectEventBecameInvisible);
    EXPECT_FALSE(animator->IsVisible());
    StepFrame(kFrame);
    StepFrame(kFrame);
    EXPECT_NEAR(arm->GetLocalPosition().x, kFrame, 1e-6f);

    // Seen again: a script tree has no controller to catch up, so the
    // pose follows with the next frame.
    GetTimeManager()->m_ActiveTime.m_DeltaTime = kFrame;
    Object::InvokeEvent(renderer, kObjectEventBecameVisible);
    GetTimeManager()->m_ActiveTime.m_DeltaTime = 0;
    EXPECT_TRUE(animator->IsVisible());
    EXPECT_NEAR(arm->GetLocalPosition().x, kFrame, 1e-6f);
    StepFrame(kFrame);
    EXPECT_NEAR(arm->GetLocalPosition().x, 4 * kFrame, 1e-6f);
}

TEST_F(RendererCulling, ADisabledAnimatorIsNotEvaluated)
{
    animator->SetEnabled(false);
    StepFrame(kFrame);
    EXPECT_NEAR(arm->GetLocalPosition().x, 0, 1e-6f);
}

// Root motion: the clip's motion curves move the root 1.5 units per second
// along x and turn it about y.
struct RootMotion : ::testing::TestWithParam<bool>
{
};

// A root with one animated child and a clip playable an Animator plays;
// the clip goes last.
struct RootMotionPlayer
{
    ClipPtr clip;
    Transform* root = MakeNode("Root", nullptr);
    Transform* arm = MakeNode("Arm", root);
    kinetra::memory::KinetraAllocator allocator;
    AnimationClipPlayable* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    Animator* animator = nullptr;

    void Play(ClipPtr played, bool applyRootMotion)
    {
        clip = std::move(played);
        node->SetClip(clip.get());
        animator = AddAnimator(root);
        animator->SetApplyRootMotion(applyRootMotion);
        animator->Play(node);
    }
    ~RootMotionPlayer()
    {
        DestroyNodes(root);
        ReleaseAnimationTree(node);
        node->Teardown(allocator);
    }
};

TEST_P(RootMotion, TheRootMovesByTheClipsMotionInWorldSpace)
{
    const bool apply = GetParam();
    RootMotionPlayer player;
    Transform* root = player.root;
    const float s = 0.70710678f;
    root->SetPosition(Vector3f(1, 2, 3));
    root->SetRotation(Quaternionf(0, s, 0, s)); // x turns to -z
    std::vector<LinearKeys> motion = {LinearKeys{{{0, 0}, {2, 3}}}, LinearKeys{{{0, 0}, {2, 0}}},
                                      LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 0}}},
                                      LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 0}}},
                                      LinearKeys{{{0, 1}, {2, 1}}}};
    ClipPtr clip = MakeLinearClip("Walk", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true, motion);
    player.Play(std::move(clip), apply);
    Animator* animator = player.animator;
    for (int frame = 1; frame <= 4; ++frame)
    {
        StepFrame(kFrame);
        // 1.5 x 0.125 along the root's x axis, which points along -z.
        const Vector3f delta = animator->GetDeltaPosition();
        EXPECT_NEAR(delta.x, 0, 1e-5f);
        EXPECT_NEAR(delta.z, -1.5f * kFrame, 1e-5f);
        EXPECT_NEAR(animator->GetVelocity().z, -1.5f, 1e-4f);
        const Vector3f position = root->GetPosition();
        const float moved = apply ? 1.5f * kFrame * float(frame) : 0.0f;
        EXPECT_NEAR(position.x, 1, 1e-5f) << frame;
        EXPECT_NEAR(position.z, 3 - moved, 1e-5f) << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Apply, RootMotion, ::testing::Values(false, true));

// A clip that walks one unit along its z while turning a quarter about y:
// each frame's motion is taken in the clip's heading of the frame before,
// so the root follows the clip's motion transform itself, x staying 0
// (taken in the clip's own space instead, the root would drift about 0.57
// along x). The turn per frame goes through the core's polynomial
// arcsine, which gives about 1% less for small turns, hence the margins.
TEST(RootMotionEdges, ATurningClipTakesTheRootAlongItsMotionTransform)
{
    RootMotionPlayer player;
    Transform* root = player.root;
    const float s = 0.70710678f;
    std::vector<LinearKeys> motion = {LinearKeys{{{0, 0}, {1, 0}}}, LinearKeys{{{0, 0}, {1, 0}}},
                                      LinearKeys{{{0, 0}, {1, 1}}}, LinearKeys{{{0, 0}, {1, 0}}},
                                      LinearKeys{{{0, 0}, {1, s}}}, LinearKeys{{{0, 0}, {1, 0}}},
                                      LinearKeys{{{0, 1}, {1, s}}}};
    player.Play(MakeLinearClip("Turn", {PositionCurve("Arm", {0, 0, 0}, {1, 0, 0}, 1)}, 1, false, motion), true);
    StepFrame(0);
    for (int frame = 1; frame <= 8; ++frame)
    {
        StepFrame(kFrame);
        // The clip's motion transform at this time: z linear, the rotation
        // the normalised blend of its linear components.
        const float t = kFrame * float(frame);
        const float yaw = 2 * std::atan2(s * t, 1 + (s - 1) * t);
        const Vector3f position = root->GetPosition();
        EXPECT_NEAR(position.x, 0, 0.02f) << frame;
        EXPECT_NEAR(position.z, t, 0.02f) << frame;
        const Quaternionf q = root->GetRotation();
        EXPECT_NEAR(q.x, 0, 1e-6f) << frame;
        EXPECT_NEAR(q.z, 0, 1e-6f) << frame;
        EXPECT_NEAR(2 * std::atan2(q.y, q.w), yaw, 0.02f * yaw + 1e-4f) << frame;
    }
}

TEST(RootMotionEdges, AZeroDeltaGivesNoVelocityAndALoopCarriesTheWholeClipsMotion)
{
    RootMotionPlayer player;
    Transform* root = player.root;
    std::vector<LinearKeys> motion = {LinearKeys{{{0, 0}, {1, 2}}}};
    for (int i = 0; i < 5; ++i)
        motion.push_back(LinearKeys{{{0, 0}, {1, 0}}});
    motion.push_back(LinearKeys{{{0, 1}, {1, 1}}});
    ClipPtr clip = MakeLinearClip("Walk", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 1)}, 1, true, motion);
    player.Play(std::move(clip), true);
    Animator* animator = player.animator;
    StepFrame(0);
    EXPECT_EQ(animator->GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(animator->GetAngularVelocity(), Vector3f(0, 0, 0));
    // 0.75 s then 0.5 s: the second frame crosses the loop (0.75 -> 1.25).
    StepFrame(0.75f);
    StepFrame(0.5f);
    EXPECT_NEAR(animator->GetDeltaPosition().x, 2 * 0.5f, 1e-4f);
    EXPECT_NEAR(root->GetPosition().x, 2 * 1.25f, 1e-4f);
}

// An Euler curve needs the full writer; playing another tree binds its
// clips; a state that writes defaults sets what it does not animate.
// Two clips turning one bone about x, keyed every 0.5 s over a 2 s loop as
// the Animator benchmark keys its bone 11, blended 0.6 / 0.4 by a mixer and
// stepped at 64 frames a second. Between keys each quaternion component runs
// straight, so the samples are shorter than unit length. The mixer takes the
// weighted sum of the raw samples and normalises it once, as the legacy
// Animation component does.
struct TurningBone
{
    static constexpr float kWeights[2] = {0.6f, 0.4f};
    static constexpr float kShifts[2] = {0.0f, 2.1f};
    LinearKeys components[2][4];

    TurningBone()
    {
        for (int clip = 0; clip < 2; ++clip)
            for (int k = 0; k < 5; ++k)
            {
                const float t = 0.5f * float(k);
                const float angle = 0.4f * std::sin(0.37f * 11 + 1.3f * float(k % 4) + kShifts[clip]);
                const float q[4] = {std::sin(angle), 0, 0, std::cos(angle)};
                for (int i = 0; i < 4; ++i)
                    components[clip][i].keys.push_back({t, q[i]});
            }
    }
    BoundCurve Curve(int clip) const
    {
        BoundCurve curve{RotationBinding("Bone"), {}};
        curve.components.assign(components[clip], components[clip] + 4);
        return curve;
    }
    Quaternionf Sample(int clip, float t) const
    {
        t = std::fmod(t, 2.0f);
        return Quaternionf(EvaluateLinear(components[clip][0], t), EvaluateLinear(components[clip][1], t),
                           EvaluateLinear(components[clip][2], t), EvaluateLinear(components[clip][3], t));
    }
    // The blend of the two samples, each first scaled to unit length or not.
    Quaternionf Blend(float t, bool unitSamples) const
    {
        Quaternionf sum(0, 0, 0, 0);
        for (int clip = 0; clip < 2; ++clip)
        {
            Quaternionf q = Sample(clip, t);
            if (unitSamples)
                q = q / Magnitude(q);
            if (Dot(q, sum) < 0)
                q = -q;
            sum = sum + q * kWeights[clip];
        }
        return sum / Magnitude(sum);
    }
};

TEST(MixerBlend, RotationsAreTheNormalisedWeightedSumOfTheRawSamples)
{
    const TurningBone turning;
    Transform* root = MakeNode("Root", nullptr);
    Transform* bone = MakeNode("Bone", root);
    ClipPtr a = MakeLinearClip("A", {turning.Curve(0)}, 2, true);
    ClipPtr b = MakeLinearClip("B", {turning.Curve(1)}, 2, true);
    kinetra::memory::KinetraAllocator allocator;
    auto* mixer = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
    for (AnimationClip* clip : {a.get(), b.get()})
    {
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(clip);
        Playable::Connect(node, mixer, -1, -1);
    }
    Playable::SetInputWeight(mixer, 0, TurningBone::kWeights[0]);
    Playable::SetInputWeight(mixer, 1, TurningBone::kWeights[1]);
    AddAnimator(root)->Play(mixer);
    constexpr float kStep = 1.0f / 64.0f;
    int checked = 0;
    for (int frame = 1; frame <= 128 + 108; ++frame)
    {
        StepFrame(kStep);
        const int inLoop = frame % 128;
        if (inLoop != 32 && inLoop != 48 && (inLoop < 106 || inLoop > 108))
            continue;
        const float t = kStep * float(frame);
        const Quaternionf expected = turning.Blend(t, false);
        const Quaternionf q = bone->GetLocalRotation();
        SCOPED_TRACE(frame);
        EXPECT_GT(std::fabs(Dot(q, expected)), 1.0f - 1e-6f);
        EXPECT_NEAR(q.x, expected.x, 2e-5f);
        EXPECT_NEAR(q.w, expected.w, 2e-5f);
        EXPECT_NEAR(q.y, 0, 1e-6f);
        EXPECT_NEAR(q.z, 0, 1e-6f);
        // The fixture tells the two rules apart at these frames: unit
        // samples would turn the bone about half a degree further.
        if (inLoop >= 106)
        {
            EXPECT_LT(std::fabs(Dot(turning.Blend(t, true), expected)), 1.0f - 5e-6f);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 10);
    DestroyNodes(root);
    ReleaseAnimationTree(mixer);
    mixer->Teardown(allocator);
}

TEST(ClipWriters, EulerCurvesAndWrittenDefaultsOverTheLayerBelow)
{
    Transform* root = MakeNode("Root", nullptr);
    Transform* arm = MakeNode("Arm", root);
    Transform* leg = MakeNode("Leg", root);
    leg->SetLocalPosition(Vector3f(7, 0, 0));
    BoundCurve euler{PositionBinding("Leg"), {}};
    euler.binding.attribute = kBindTransformEuler;
    euler.components = {LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 90}}}, LinearKeys{{{0, 0}, {2, 0}}}};
    ClipPtr turn = MakeLinearClip("Turn", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2), euler}, 2, true);
    ClipPtr lift = MakeLinearClip("Lift", {PositionCurve("Leg", {0, 1, 0}, {0, 3, 0}, 2)}, 2, true);
    ClipPtr reach = MakeLinearClip("Reach", {PositionCurve("Arm", {0, 0, 0}, {0, 0, 4}, 2)}, 2, true);
    kinetra::memory::KinetraAllocator allocator;
    auto clip = [&](AnimationClip* c)
    {
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(c);
        return node;
    };
    AnimationClipPlayable* turning = clip(turn.get());
    Animator* animator = AddAnimator(root);
    animator->Play(turning);
    for (int frame = 0; frame < 8; ++frame)
        StepFrame(kFrame);
    ExpectPosition(arm, Vector3f(1, 0, 0), "arm", 8);
    const Quaternionf q = leg->GetLocalRotation();
    EXPECT_NEAR(std::fabs(q.y), std::sin(0.5f * 45 * kDegToRad), 1e-4f);
    EXPECT_NEAR(std::fabs(q.w), std::cos(0.5f * 45 * kDegToRad), 1e-4f);
    ExpectPosition(leg, Vector3f(7, 0, 0), "leg", 8);

    auto* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(allocator);
    AnimationClipPlayable* lifting = clip(lift.get());
    AnimationClipPlayable* reaching = clip(reach.get());
    Playable::Connect(lifting, layers, -1, -1);
    Playable::Connect(reaching, layers, -1, -1);
    Playable::SetInputWeight(layers, 1, 1.0f);
    animator->Play(layers);
    StepFrame(kFrame);
    ExpectPosition(leg, Vector3f(0, 1 + kFrame, 0), "lifted leg", 1);
    ExpectPosition(arm, Vector3f(0, 0, 2 * kFrame), "reaching arm", 1);
    // Over kept layer outputs a state's defaults are the layer below's
    // values; without them, the scene's.
    reaching->GetInstance().writeDefaultValues = true;
    StepFrame(kFrame);
    ExpectPosition(leg, Vector3f(0, 1 + 2 * kFrame, 0), "leg under the layer's defaults", 2);
    ExpectPosition(arm, Vector3f(0, 0, 4 * kFrame), "reaching arm", 2);
    layers->SetKeepLayerOutputs(false);
    StepFrame(kFrame);
    ExpectPosition(leg, Vector3f(7, 0, 0), "leg under the scene's defaults", 3);
    ExpectPosition(arm, Vector3f(0, 0, 6 * kFrame), "reaching arm", 3);
    DestroyNodes(root);
    for (AnimationPlayable* node : {static_cast<AnimationPlayable*>(turning), static_cast<AnimationPlayable*>(layers)})
    {
        ReleaseAnimationTree(node);
        node->Teardown(allocator);
    }
}
} // namespace

namespace
{
// An Animator as versions 1 and 2 stored it: the physics switch as a bool
// after the velocity blending, and a version 3 that no longer has it.
struct StoredAnimatorWithPhysicsSwitch
{
    int version = 2;
    bool hasSwitch = true;
    int32_t m_UpdateMode = kUpdateUnscaled;
    bool m_LinearVelocityBlending = false;
    bool m_AnimatePhysics = false;

    static const char* GetTypeString() { return "Animator"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_UpdateMode);
        TRANSFER(m_LinearVelocityBlending);
        if (hasSwitch)
            TRANSFER(m_AnimatePhysics);
        transfer.Align();
    }
};
} // namespace

TEST(AnimatorStoredForm, ThePhysicsSwitchOfVersionTwoOrLowerGivesTheUpdateMode)
{
    struct Case
    {
        int version;
        bool hasSwitch;
        bool animatePhysics;
        AnimatorUpdateMode expected;
    };
    const Case cases[] = {
        {1, true, true, kUpdateWithPhysics},
        {2, true, true, kUpdateWithPhysics},
        {2, true, false, kUpdateWithFrame},
        {3, false, false, kUpdateUnscaled},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " physics " << c.animatePhysics);
        StoredAnimatorWithPhysicsSwitch stored;
        stored.version = c.version;
        stored.hasSwitch = c.hasSwitch;
        stored.m_AnimatePhysics = c.animatePhysics;
        auto* animator =
            dynamic_cast<Animator*>(Object::Produce(kClassAnimator, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(animator, nullptr);
        animator->Reset();
        LoadStoredForm(*animator, stored);
        EXPECT_EQ(animator->GetUpdateMode(), c.expected);
        DestroySingleObject(animator);
    }
}
