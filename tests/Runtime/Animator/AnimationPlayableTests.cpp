// The mixer, the layer mixer and the pose playable on values worked out by
// hand: a fixed-output playable stands in for the clips.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Kinetra/Human/HumanPose.h"

namespace
{
using kinetra::float4;

// Writes its values and mask, whatever the input.
class FixedPlayable final : public AnimationPlayable
{
public:
    // Optional parts of the output are filled only where the caller allocated them, so the same
    // leaf serves plain, root motion and humanoid evaluations.
    void Evaluate(const AnimationBindingConstant*, const AnimationEvaluationInput*, EvaluationOutput* output) override
    {
        ++evaluations;
        // Mind the argument order: CopyValueArray takes the source first, while the mask and human
        // pose copies take the destination first.
        kinetra::CopyValueArray(*values, *output->values);
        kinetra::CopyValueArrayMask(*output->mask, *mask);
        if (output->motion != nullptr)
            output->motion->gravityWeight = gravityWeight;
        // As a clip does: the body pose starts as the human pose.
        if (output->humanPose != nullptr)
            output->humanPose->m_DoFArray[0] = muscle;
        if (output->humanPose != nullptr && output->bodyPose != nullptr)
            kinetra::CopyHumanPose(*output->bodyPose, *output->humanPose);
    }
    float gravityWeight = 0;
    float muscle = 0;
    // Both arrays are allocated by whoever makes the leaf and freed by the fixture's TearDown; the
    // class itself releases nothing.
    kinetra::ValueArray* values = nullptr;
    kinetra::ValueArrayMask* mask = nullptr;
    // Lets a test tell an input that was skipped from one that was evaluated.
    int evaluations = 0;
};

// One position, one rotation, one float and one int; defaults position
// (10, 0, 0), float 100, rotation identity.
struct AnimationPlayables : ::testing::Test
{
    kinetra::memory::KinetraAllocator allocator;
    kinetra::ValueArrayConstant* layout = nullptr;
    kinetra::ValueArray* defaults = nullptr;
    AnimationBindingConstant constant;
    AvatarFrameInput frame;
    AnimationEvaluationInput input;
    // Leaves whose value and mask arrays TearDown has to free.
    std::vector<FixedPlayable*> leaves;
    // Roots only. Leaves and inner mixers get no Teardown call of their own from the fixture, so
    // they have to be connected below a root.
    std::vector<AnimationPlayable*> nodes;

    void SetUp() override
    {
        // One value of each kind, so index 0 of each typed array is the value the tests look at.
        layout = kinetra::AllocValueArrayConstant(kinetra::kNoValue, 4, allocator);
        layout->m_ValueArray[0] = kinetra::ValueConstant{1, 0, kinetra::kPositionValue, 0};
        layout->m_ValueArray[1] = kinetra::ValueConstant{2, 0, kinetra::kQuaternionValue, 0};
        layout->m_ValueArray[2] = kinetra::ValueConstant{3, 0, kinetra::kFloatValue, 0};
        layout->m_ValueArray[3] = kinetra::ValueConstant{4, 0, kinetra::kIntValue, 0};
        defaults = kinetra::AllocValueArray(*layout, allocator);
        defaults->m_PositionValues.Get()[0] = float4{10, 0, 0, 0};
        defaults->m_FloatValues.Get()[0] = 100;
        // The constant only points to the layout and the defaults; the fixture keeps and frees
        // them.
        constant.values = layout;
        constant.defaultValues = defaults;
        input.frame = &frame;
    }
    void TearDown() override
    {
        // The arrays are freed through the leaf pointers, so this has to happen before the roots
        // are torn down.
        for (FixedPlayable* leaf : leaves)
        {
            kinetra::FreeValueArray(leaf->values, allocator);
            kinetra::FreeValueArrayMask(leaf->mask, allocator);
        }
        for (AnimationPlayable* node : nodes)
            node->Teardown(allocator);
        kinetra::FreeValueArray(defaults, allocator);
        // The layout goes last, after the arrays that were allocated from it.
        kinetra::FreeValueArrayConstant(layout, allocator);
    }
    // A leaf that animates the position and the float (and, when asked,
    // the rotation about z by `angle` and the int).
    FixedPlayable* Leaf(float4 position, float value, int32_t number, bool withInt, float4 rotation = {0, 0, 0, 1})
    {
        auto* leaf = NewAnimationPlayable<FixedPlayable>(allocator);
        leaf->values = kinetra::AllocValueArray(*layout, allocator);
        leaf->mask = kinetra::AllocValueArrayMask(*layout, allocator);
        leaf->values->m_PositionValues.Get()[0] = position;
        leaf->values->m_QuaternionValues.Get()[0] = rotation;
        leaf->values->m_FloatValues.Get()[0] = value;
        leaf->values->m_IntValues.Get()[0] = number;
        leaf->mask->m_PositionValues.Get()[0] = 1;
        // The rotation is marked as animated in every leaf; without an argument it is the
        // identity.
        leaf->mask->m_QuaternionValues.Get()[0] = 1;
        leaf->mask->m_FloatValues.Get()[0] = 1;
        // With withInt false the number is stored but masked out, so it must not reach a result.
        leaf->mask->m_IntValues.Get()[0] = withInt ? 1 : 0;
        leaves.push_back(leaf);
        return leaf;
    }
    template <class T>
    T* Root()
    {
        // The node is remembered for TearDown, so a test may create several roots and leave them
        // all in place.
        T* node = NewAnimationPlayable<T>(allocator);
        nodes.push_back(node);
        return node;
    }
    // Appends the child as the last input, which is why the weight goes to index count - 1. The
    // order of calls is therefore the order of inputs, and for a layer mixer the order of layers,
    // base first.
    void Attach(AnimationPlayable* parent, AnimationPlayable* child, float weight)
    {
        ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));
        Playable::SetInputWeight(parent, parent->GetInputCount() - 1, weight);
    }
    // Runs a whole frame in the order the nodes need: bind memory for the tree, prepare, evaluate.
    // The caller owns the output and gives it back with FreeEvaluationOutput.
    EvaluationOutput* Evaluate(AnimationPlayable* root)
    {
        EvaluationOutput* output = AllocEvaluationOutput(*layout, false, allocator);
        BindAnimationTree(root, constant);
        root->PrepareEvaluation(&constant, nullptr);
        root->Evaluate(&constant, &input, output);
        return output;
    }
};

// With weights 0.3 and 0.3 the float is 0.6 + 1.2 + 40 = 41.8, the last term being the default's
// share of 0.4. Weights 1 and 1 leave no share for the default and are not scaled down either: 2 +
// 4 = 6.
TEST_F(AnimationPlayables, MixerWeightsAreNotNormalisedAndDefaultsFillTheMissingShare)
{
    struct Case
    {
        float w0, w1;
        float x, value;
    };
    // 0.3 x 1 + 0.3 x 3 + 0.4 x 10; 1 + 3 for weights 1 and 1; one input
    // of 0.5 takes half of the default.
    const Case cases[] = {{0.3f, 0.3f, 0.3f * 1 + 0.3f * 3 + 0.4f * 10, 0.3f * 2 + 0.3f * 4 + 0.4f * 100},
                          {1, 1, 4, 6},
                          {0.5f, 0, 0.5f * 1 + 0.5f * 10, 0.5f * 2 + 0.5f * 100}};
    for (const Case& c : cases)
    {
        auto* mixer = Root<AnimationMixerPlayable>();
        Attach(mixer, Leaf({1, 0, 0, 0}, 2, 0, false), c.w0);
        Attach(mixer, Leaf({3, 0, 0, 0}, 4, 0, false), c.w1);
        EvaluationOutput* output = Evaluate(mixer);
        EXPECT_NEAR(output->values->m_PositionValues.Get()[0].x, c.x, 1e-5f) << c.w0 << " " << c.w1;
        EXPECT_NEAR(output->values->m_FloatValues.Get()[0], c.value, 1e-4f);
        // The value counts as written even where the default supplied part of it.
        EXPECT_EQ(output->mask->m_PositionValues.Get()[0], 1);
        FreeEvaluationOutput(output, allocator);
    }
}

TEST_F(AnimationPlayables, MixerRotationsAreTheNormalisedSumAndIntsTakeTheHeaviestInput)
{
    auto* mixer = Root<AnimationMixerPlayable>();
    const float s = 0.70710678f;
    // A quarter turn about z, and the same rotation with the opposite sign.
    Attach(mixer, Leaf({0, 0, 0, 0}, 0, 7, true, {0, 0, s, s}), 0.4f);
    // Added as they stand, the two would give 0.4s - 0.6s = -0.2s and normalise to the negative
    // quaternion. The positive s expected below needs the second input flipped to the sign of the
    // first: 0.4s + 0.6s = s.
    Attach(mixer, Leaf({0, 0, 0, 0}, 0, 9, true, {0, 0, -s, -s}), 0.6f);
    EvaluationOutput* output = Evaluate(mixer);
    const float4 q = output->values->m_QuaternionValues.Get()[0];
    EXPECT_NEAR(q.z, s, 1e-5f);
    EXPECT_NEAR(q.w, s, 1e-5f);
    // An int is not blended: 7 and 9 give the 9 of the input with weight 0.6, not a value in
    // between.
    EXPECT_EQ(output->values->m_IntValues.Get()[0], 9);
    FreeEvaluationOutput(output, allocator);
}

TEST_F(AnimationPlayables, MixerWithoutWeightedInputsWritesNothing)
{
    auto* mixer = Root<AnimationMixerPlayable>();
    FixedPlayable* leaf = Leaf({1, 0, 0, 0}, 2, 0, false);
    Attach(mixer, leaf, 0);
    EvaluationOutput* output = Evaluate(mixer);
    // A mask of 0 means that not even the default was written.
    EXPECT_EQ(output->mask->m_PositionValues.Get()[0], 0);
    EXPECT_EQ(output->mask->m_FloatValues.Get()[0], 0);
    // An input of weight 0 is not evaluated at all.
    EXPECT_EQ(leaf->evaluations, 0);
    FreeEvaluationOutput(output, allocator);
}

// At weight 0.25 the position is 2 + 0.25 x 4 = 3 and the float 10 + 0.25 x 20 = 15. The default
// plays no part, because the base layer has weight 1 and animates both.
TEST_F(AnimationPlayables, LayerMixerOverridesByWeightAndAddsAdditiveLayers)
{
    auto* layers = Root<AnimationLayerMixerPlayable>();
    Attach(layers, Leaf({2, 0, 0, 0}, 10, 0, false), 1);
    Attach(layers, Leaf({6, 0, 0, 0}, 30, 0, false), 0.25f);
    EvaluationOutput* output = Evaluate(layers);
    // base + 0.25 x (layer 2 - base).
    EXPECT_NEAR(output->values->m_PositionValues.Get()[0].x, 2 + 0.25f * (6 - 2), 1e-5f);
    EXPECT_NEAR(output->values->m_FloatValues.Get()[0], 10 + 0.25f * (30 - 10), 1e-4f);
    // The int was written by no layer.
    EXPECT_EQ(output->mask->m_IntValues.Get()[0], 0);
    EXPECT_EQ(output->mask->m_PositionValues.Get()[0], 1);
    FreeEvaluationOutput(output, allocator);

    // The same tree is evaluated again with its second layer additive. The layer's value is now
    // added whole: 2 + 0.5 x 6 = 5, where overriding would give 2 + 0.5 x 4 = 4.
    layers->GetLayer(1)->additive = true;
    Playable::SetInputWeight(layers, 1, 0.5f);
    output = Evaluate(layers);
    EXPECT_NEAR(output->values->m_PositionValues.Get()[0].x, 2 + 0.5f * 6, 1e-5f);
    FreeEvaluationOutput(output, allocator);
}

TEST_F(AnimationPlayables, LayerMixerBlendsAValueOnlyTheUpperLayerAnimatesFromTheDefault)
{
    auto* layers = Root<AnimationLayerMixerPlayable>();
    FixedPlayable* lower = Leaf({2, 0, 0, 0}, 10, 0, false);
    // The lower layer still holds 10 in its float, but the mask says it does not animate it.
    lower->mask->m_FloatValues.Get()[0] = 0;
    Attach(layers, lower, 1);
    Attach(layers, Leaf({6, 0, 0, 0}, 30, 0, false), 0.25f);
    EvaluationOutput* output = Evaluate(layers);
    // Gives 82.5. Had the masked 10 been taken as the base, the result would be 15.
    EXPECT_NEAR(output->values->m_FloatValues.Get()[0], 100 + 0.25f * (30 - 100), 1e-4f);
    FreeEvaluationOutput(output, allocator);
}

TEST_F(AnimationPlayables, SingleLayerIsEvaluatedWhateverItsWeight)
{
    auto* layers = Root<AnimationLayerMixerPlayable>();
    FixedPlayable* leaf = Leaf({2, 0, 0, 0}, 10, 0, false);
    // Weight 0 would make the plain mixer skip this input; a layer mixer with one layer evaluates
    // it and passes its value on in full.
    Attach(layers, leaf, 0);
    EvaluationOutput* output = Evaluate(layers);
    EXPECT_EQ(leaf->evaluations, 1);
    EXPECT_NEAR(output->values->m_PositionValues.Get()[0].x, 2, 1e-6f);
    FreeEvaluationOutput(output, allocator);
}

TEST_F(AnimationPlayables, PosePlayableReplaysThePoseItCaptured)
{
    auto* layers = Root<AnimationLayerMixerPlayable>();
    // Connected to nothing and not in the list of roots, so the test tears it down itself at the
    // end.
    auto* pose = NewAnimationPlayable<AnimationPosePlayable>(allocator);
    FixedPlayable* leaf = Leaf({2, 0, 0, 0}, 10, 0, false);
    Attach(layers, leaf, 1);
    // Evaluated for its side effect: the layer's own output, read through GetLayerOutput below,
    // stays filled after the returned output is freed.
    EvaluationOutput* output = Evaluate(layers);
    FreeEvaluationOutput(output, allocator);
    // The pose takes the layer's last output at its first preparation.
    pose->SetCapture(true);
    // Binding gives the pose its memory and so comes before the first preparation, which stores
    // into it.
    pose->BindEvaluationMemory(constant);
    pose->PrepareEvaluation(&constant, layers->GetLayerOutput(0));
    leaf->values->m_PositionValues.Get()[0].x = 5;
    output = AllocEvaluationOutput(*layout, false, allocator);
    // Two rounds, because preparing and evaluating a second time must give the same pose as the
    // first.
    for (int i = 0; i < 2; ++i)
    {
        pose->PrepareEvaluation(&constant, layers->GetLayerOutput(0));
        pose->Evaluate(&constant, &input, output);
        EXPECT_NEAR(output->values->m_PositionValues.Get()[0].x, 2, 1e-6f);
    }
    FreeEvaluationOutput(output, allocator);
    pose->ReleaseGCHandle();
    pose->Teardown(allocator);
}

TEST_F(AnimationPlayables, PosePlayableCapturesAndReplaysTheHumanPoseOfAHumanoid)
{
    constexpr int kMuscle = 3;
    kinetra::HumanPoseMask withoutMuscle = kinetra::FullHumanPoseMask();
    // Muscles follow one another in the mask from kMaskFirstMuscle on, so the bit for muscle 3 is
    // that base plus 3.
    withoutMuscle.Set(kinetra::kMaskFirstMuscle + kMuscle, false);
    struct Case
    {
        const char* name;
        const kinetra::HumanPoseMask* mask;
        float muscle;
    };
    // A null mask stands for every part. With the muscle masked out the expected value is 0.
    const Case cases[] = {{"every part", nullptr, 0.25f}, {"the muscle masked out", &withoutMuscle, 0.0f}};
    // Set before the pose binds its memory, since the pose must have room for a human pose as
    // well.
    constant.humanoid = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EvaluationOutput* layerOutput = AllocEvaluationOutput(*layout, true, allocator, true);
        layerOutput->humanPose->m_DoFArray[kMuscle] = 0.25f;
        auto* pose = NewAnimationPlayable<AnimationPosePlayable>(allocator);
        pose->SetCapture(true);
        pose->BindEvaluationMemory(constant);
        pose->PrepareEvaluation(&constant, layerOutput);
        // Three different values tell the sources apart: 0.25 was captured, 0.75 is what the layer
        // holds now, and 0.5 is what the output held before evaluation.
        layerOutput->humanPose->m_DoFArray[kMuscle] = 0.75f;
        EvaluationOutput* output = AllocEvaluationOutput(*layout, true, allocator, true);
        output->humanPose->m_DoFArray[kMuscle] = 0.5f;
        // The mask is given to the evaluation, after the capture, so it acts on the replay. A
        // masked muscle is written as 0 and does not keep the 0.5 already in the output.
        input.humanoidMask = c.mask;
        pose->Evaluate(&constant, &input, output);
        EXPECT_EQ(output->humanPose->m_DoFArray[kMuscle], c.muscle);
        FreeEvaluationOutput(output, allocator);
        FreeEvaluationOutput(layerOutput, allocator);
        pose->ReleaseGCHandle();
        pose->Teardown(allocator);
    }
}

TEST_F(AnimationPlayables, MixerAveragesTheGravityWeightWheneverTheRootIsEvaluated)
{
    kinetra::HumanPoseMask withoutRoot = kinetra::FullHumanPoseMask();
    withoutRoot.Set(kinetra::kMaskRoot, false);
    struct Case
    {
        const char* name;
        bool rootMotion;
        bool humanoid;
        const kinetra::HumanPoseMask* mask;
        float gravityWeight;
    };
    // Two inputs of weight 0.25 with gravity weight 1: the sum is 0.5, the
    // average 1.
    const Case cases[] = {
        {"root motion", true, false, nullptr, 1.0f},
        {"humanoid, every part", false, true, nullptr, 1.0f},
        {"humanoid, root masked out", false, true, &withoutRoot, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both flags are set again for each case, since the constant belongs to the fixture and
        // keeps the values of the case before.
        constant.rootMotion = c.rootMotion;
        constant.humanoid = c.humanoid;
        input.humanoidMask = c.mask;
        auto* mixer = Root<AnimationMixerPlayable>();
        for (int i = 0; i < 2; ++i)
        {
            FixedPlayable* leaf = Leaf({0, 0, 0, 0}, 0, 0, false);
            leaf->gravityWeight = 1;
            Attach(mixer, leaf, 0.25f);
        }
        // Allocated here and not through Evaluate(), because this test needs the motion part and,
        // for humanoids, a human pose.
        EvaluationOutput* output = AllocEvaluationOutput(*layout, true, allocator, c.humanoid);
        BindAnimationTree(mixer, constant);
        mixer->PrepareEvaluation(&constant, nullptr);
        mixer->Evaluate(&constant, &input, output);
        ASSERT_NE(output->motion, nullptr);
        EXPECT_NEAR(output->motion->gravityWeight, c.gravityWeight, 1e-6f);
        FreeEvaluationOutput(output, allocator);
    }
}

TEST_F(AnimationPlayables, TheBodyPoseFollowsOnlyTheLayersThatAnimateTheRoot)
{
    // A full mask with only the root taken out: the layer still drives the muscles.
    kinetra::HumanPoseMask withoutRoot = kinetra::FullHumanPoseMask();
    withoutRoot.Set(kinetra::kMaskRoot, false);
    struct Case
    {
        const char* name;
        bool singleHumanPose;
        const kinetra::HumanPoseMask* upperMask;
        float muscle;
        float bodyMuscle; // -1: no body pose
    };
    // The base layer moves muscle 0 to 0.2, the upper one (weight 1) to 0.8.
    const Case cases[] = {
        {"upper layer without the root", false, &withoutRoot, 0.8f, 0.2f},
        {"upper layer with the root", false, nullptr, 0.8f, 0.8f},
        {"one human pose for all", true, &withoutRoot, 0.8f, -1},
    };
    constant.humanoid = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to be set before the output is allocated, as NeedsBodyPose reads the constant to
        // decide whether there is a separate body pose.
        constant.singleHumanPose = c.singleHumanPose;
        auto* layers = Root<AnimationLayerMixerPlayable>();
        FixedPlayable* base = Leaf({0, 0, 0, 0}, 0, 0, false);
        FixedPlayable* upper = Leaf({0, 0, 0, 0}, 0, 0, false);
        base->muscle = 0.2f;
        upper->muscle = 0.8f;
        Attach(layers, base, 1);
        Attach(layers, upper, 1);
        // Layer 1 exists only once the second input is attached. The mask belongs to this layer;
        // the base keeps every part.
        layers->GetLayer(1)->humanoidMask = c.upperMask;
        EvaluationOutput* output = AllocEvaluationOutput(*layout, true, allocator, true, NeedsBodyPose(constant));
        BindAnimationTree(layers, constant);
        layers->PrepareEvaluation(&constant, nullptr);
        layers->Evaluate(&constant, &input, output);
        // The human pose takes the upper layer's 0.8 in all cases; only the body pose depends on
        // the root, staying at the base's 0.2 when the upper layer leaves the root out.
        EXPECT_NEAR(output->humanPose->m_DoFArray[0], c.muscle, 1e-6f);
        // An expected muscle of -1 says that no body pose may exist; the check also guards the
        // access below.
        ASSERT_EQ(output->bodyPose != nullptr, c.bodyMuscle >= 0);
        if (output->bodyPose != nullptr)
        {
            EXPECT_NEAR(output->bodyPose->m_DoFArray[0], c.bodyMuscle, 1e-6f);
        }
        FreeEvaluationOutput(output, allocator);
    }
}

// A clip node with nothing bound (no clip, or a clip without muscle clip)
// writes no pose: on a humanoid its human poses are reset, so that nothing
// an earlier evaluation left in the output is taken for this one's.
TEST_F(AnimationPlayables, AnUnboundClipResetsTheHumanPosesOfAHumanoid)
{
    constant.humanoid = true;
    // No clip is given to the node, which makes it the unbound case. It is connected to nothing,
    // so the test tears it down itself.
    auto* clip = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    clip->BindEvaluationMemory(constant);
    for (bool bodyPose : {false, true})
    {
        SCOPED_TRACE(bodyPose ? "with a body pose" : "one human pose");
        EvaluationOutput* output = AllocEvaluationOutput(*layout, true, allocator, true, bodyPose);
        // Leaves traces in a muscle, the root and a goal, so that an evaluation which merely
        // returned would be noticed. In the first round the body pose is null and is passed over.
        for (kinetra::HumanPose* pose : {output->humanPose, output->bodyPose})
            if (pose != nullptr)
            {
                pose->m_DoFArray[2] = 0.5f;
                pose->m_RootX.t = float4{0, 1, 0, 0};
                pose->m_GoalArray[1].m_X.t = float4{0.25f, 0, 0, 0};
            }
        clip->Evaluate(&constant, &input, output);
        for (kinetra::HumanPose* pose : {output->humanPose, output->bodyPose})
            if (pose != nullptr)
            {
                // Zero is expected exactly: the poses are reset, not blended towards rest.
                EXPECT_EQ(pose->m_DoFArray[2], 0.0f);
                EXPECT_EQ(pose->m_RootX.t.y, 0.0f);
                EXPECT_EQ(pose->m_GoalArray[1].m_X.t.x, 0.0f);
            }
        FreeEvaluationOutput(output, allocator);
    }
    clip->Teardown(allocator);
}

TEST_F(AnimationPlayables, NestedMixersBlendInTemporaryOutputsOfTheirOwn)
{
    // outer(inner(1 at 0.5, 3 at 0.5) at 0.5, 7 at 0.5): the inner blend is
    // 2, so the position is 0.5 x 2 + 0.5 x 7. Each mixer's inputs are
    // evaluated into temporary memory while the mixers above hold theirs;
    // the same tree evaluated again (the memory now reused) and a tree over
    // another layout in between give the same values.
    auto* outer = Root<AnimationMixerPlayable>();
    // Not made with Root(), since it hangs below the outer mixer and must not be listed for a
    // second teardown.
    auto* inner = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
    Attach(inner, Leaf({1, 0, 0, 0}, 10, 0, false), 0.5f);
    Attach(inner, Leaf({3, 0, 0, 0}, 30, 0, false), 0.5f);
    Attach(outer, inner, 0.5f);
    Attach(outer, Leaf({7, 0, 0, 0}, 70, 0, false), 0.5f);
    // A single float over a layout of its own.
    kinetra::ValueArrayConstant* other = kinetra::AllocValueArrayConstant(kinetra::kNoValue, 1, allocator);
    other->m_ValueArray[0] = kinetra::ValueConstant{9, 0, kinetra::kFloatValue, 0};
    AnimationBindingConstant otherConstant;
    otherConstant.values = other;
    auto* single = Root<AnimationMixerPlayable>();
    // Built by hand because Leaf() allocates over the fixture's layout; this one needs arrays that
    // match the single float.
    auto* leaf = NewAnimationPlayable<FixedPlayable>(allocator);
    leaf->values = kinetra::AllocValueArray(*other, allocator);
    leaf->mask = kinetra::AllocValueArrayMask(*other, allocator);
    leaf->values->m_FloatValues.Get()[0] = 5;
    leaf->mask->m_FloatValues.Get()[0] = 1;
    // Listed like the other leaves, so that TearDown frees its arrays.
    leaves.push_back(leaf);
    Attach(single, leaf, 0.5f);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        EvaluationOutput* output = Evaluate(outer);
        // The inner mixer gives 2 for the position and 20 for the float, so the outer results are
        // 1 + 3.5 = 4.5 and 10 + 35 = 45.
        EXPECT_FLOAT_EQ(output->values->m_PositionValues.Get()[0].x, 0.5f * 2 + 0.5f * 7);
        EXPECT_FLOAT_EQ(output->values->m_FloatValues.Get()[0], 0.5f * 20 + 0.5f * 70);
        EXPECT_EQ(output->mask->m_PositionValues.Get()[0], 1);
        FreeEvaluationOutput(output, allocator);
        // The small tree runs between two rounds of the large one, so temporary memory changes
        // hands between layouts of different size.
        EvaluationOutput* small = AllocEvaluationOutput(*other, false, allocator);
        BindAnimationTree(single, otherConstant);
        single->Evaluate(&otherConstant, &input, small);
        // Half the input; no defaults for the rest.
        EXPECT_FLOAT_EQ(small->values->m_FloatValues.Get()[0], 2.5f);
        FreeEvaluationOutput(small, allocator);
    }
    kinetra::FreeValueArrayConstant(other, allocator);
}

// The change is made one level down, at the inner mixer, and has to be visible from the root.
TEST_F(AnimationPlayables, HasChangedSeesAConnectionMadeOutsideTheAnimationHelpers)
{
    auto* mixer = Root<AnimationMixerPlayable>();
    auto* inner = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
    // Connecting through the animation helper does not count as an unseen change, hence the false
    // right after it.
    ASSERT_TRUE(ConnectAnimationPlayables(inner, mixer, -1, -1));
    EXPECT_FALSE(mixer->HasChanged());
    // The plain connection knows nothing of the animation nodes, so the mixer has to find the new
    // input itself.
    ASSERT_TRUE(Playable::Connect(Leaf({0, 0, 0, 0}, 0, 0, false), inner, -1, -1));
    EXPECT_TRUE(mixer->HasChanged());
    // Preparation takes the new connection into account, after which the tree counts as unchanged
    // again.
    mixer->PrepareEvaluation(&constant, nullptr);
    EXPECT_FALSE(mixer->HasChanged());
}
} // namespace
