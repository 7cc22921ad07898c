// Human Animators over a whole test human: a humanoid clip poses the bones
// exactly as the humanoid core's steps do when called directly, and a goal
// placed in the IK pass brings the hand there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"
#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/support/Kinetra/HumanFixture.h"

namespace
{
// Clips in this file last one second, so thirty steps make one cycle: 45 frames end half way
// through the second cycle and 12 frames reach 0.4 s. A thirtieth has no exact binary form, so
// clip times carry rounding and the checks use tolerances.
constexpr float kHumanStep = 1.0f / 30;

// Changes the scale alone and keeps the fixture's defaults for the other proportions, so at scale
// 1 the body matches that of a default AvatarFixture. The tests that compare with such a reference
// avatar depend on this.
kinetra_test::HumanProportions ScaledHuman(float humanScale)
{
    kinetra_test::HumanProportions proportions;
    proportions.humanScale = humanScale;
    return proportions;
}

// The fixture's human avatar with one transform per avatar node, node 0
// being the Animator's own transform; the avatar skeleton's node
// identifiers become the transforms' path hashes, so the Animator binds
// every bone.
struct HumanScene
{
    kinetra_test::AvatarFixture avatar;
    TestAvatar* asset = nullptr;
    std::vector<Transform*> nodes;

    // Builds the transforms from the avatar's own skeleton and writes their path hashes back into
    // that skeleton in place. The asset gets the constant at the end, when the identifiers already
    // match the hierarchy.
    explicit HumanScene(float humanScale = 1) : avatar(true, ScaledHuman(humanScale))
    {
        kinetra::Skeleton& skeleton = *avatar.constant->m_AvatarSkeleton.Get();
        const uint32_t count = skeleton.m_NodeCount;
        std::vector<std::string> paths(count);
        nodes.resize(count);
        nodes[0] = MakeNode("Human", nullptr);
        skeleton.m_NodeIDs.Get()[0] = 0;
        // Relies on a parent having a lower index than its children: nodes[parent] and
        // paths[parent] must be filled before a child reads them.
        for (uint32_t i = 1; i < count; ++i)
        {
            const int32_t parent = kinetra::AvatarParentOf(*avatar.constant, i);
            const std::string name = "b" + std::to_string(i);
            nodes[i] = MakeNode(name.c_str(), nodes[size_t(parent)]);
            // Paths are relative to the Animator's transform, so "Human" is not part of them. If
            // b2 sits directly under node 0 and b3 under b2, the paths are "b2" and "b2/b3", and
            // the hashes are taken from these strings.
            paths[i] = parent == 0 ? name : paths[size_t(parent)] + "/" + name;
            skeleton.m_NodeIDs.Get()[i] = Crc(paths[i].c_str());
            kinetra::SkeletonNodePose rest;
            kinetra::AvatarDefaultNodePose(*avatar.constant, i, rest);
            // The bones start in the avatar's default pose. Tests measure how far bones turned
            // against that same pose, and the foot stabilisation test reads the feet's rest
            // positions from these transforms before the first frame.
            nodes[i]->SetLocalPosition(rest.position);
            nodes[i]->SetLocalRotation(rest.rotation);
            nodes[i]->SetLocalScale(rest.scale);
        }
        asset =
            dynamic_cast<TestAvatar*>(Object::Produce(Avatar::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        asset->SetName("Human");
        asset->SetConstant(avatar.constant);
    }
    // Works whether or not the test has already destroyed the hierarchy. The asset goes after it,
    // because the Animator in the hierarchy was given this asset.
    ~HumanScene()
    {
        DestroyHierarchy();
        DestroySingleObject(asset);
    }
    // The hierarchy with its Animator, before what the Animator plays.
    void DestroyHierarchy()
    {
        // The null check lets a test destroy the hierarchy early, before it releases the
        // playables, while the destructor calls this again without effect.
        if (nodes[0] != nullptr)
            DestroyNodes(nodes[0]);
        // Just the first entry is cleared. The other pointers in nodes dangle from here on, so
        // bones have to be read before this call and Bone() must not be followed after it.
        nodes[0] = nullptr;
    }
    // A copy would hold the same root and asset pointers, and both destructors would destroy them.
    HumanScene(const HumanScene&) = delete;
    HumanScene& operator=(const HumanScene&) = delete;

    // Human nodes are numbered without the avatar's node 0, hence the shift by one: human node 4
    // is nodes[5].
    Transform* Bone(int bone) const { return nodes[size_t(avatar.body.Node(bone) + 1)]; }
};

// Muscle slot and its constant value over the clip.
struct MuscleValue
{
    // Counted from the first body muscle, not from the first curve slot. MuscleClip adds
    // kBodyMuscleCurveSlot to it, while the delta pose case uses it directly as an index into
    // m_DoFArray.
    int muscle;
    float value;
};
// The order matters, because MuscleClip creates the curves in it and the lists of plain values
// handed to the core follow it too: value i belongs to curve i. Six entries lie below muscle 26
// and four above, so the mask of FirstMuscles splits the set.
const MuscleValue kMuscles[] = {{0, 0.4f},  {1, -0.3f},  {5, 0.6f},   {9, -0.5f},   {12, 0.25f},
                                {21, 0.7f}, {30, 0.35f}, {33, -0.6f}, {40, -0.45f}, {47, 0.5f}};

// Both keys of a curve hold the same value, so the pose does not depend on the clip time and a
// test may compare any frame with any other. With scale -0.5, muscle 0 is held at -0.2 instead of
// 0.4.
ClipPtr MuscleClip(float scale = 1)
{
    std::vector<SlotCurve> slots;
    for (const MuscleValue& m : kMuscles)
        slots.push_back(SlotCurve{kinetra::kBodyMuscleCurveSlot + m.muscle,
                                  LinearKeys{{{0.0f, scale * m.value}, {1.0f, scale * m.value}}}});
    return MakeSlotClip("Pose", {}, 1, true, slots);
}

// The pose the core makes of MuscleClip(scale)'s values.
void MusclePose(const AnimationClip& clip, float scale, kinetra::HumanPose& pose)
{
    // The values come from kMuscles and not from sampling the clip, which supplies the layout
    // alone. The scale passed here must therefore be the one the clip was made with.
    std::vector<float> values;
    for (const MuscleValue& m : kMuscles)
        values.push_back(scale * m.value);
    // Ten values cannot fill a whole human pose. The pose is first brought to a known state, so
    // that whatever the clip has no curve for does not depend on what the record held before.
    kinetra::InitHumanPose(&pose);
    kinetra::ResetHumanPoseValues(pose);
    kinetra::HumanPoseFromValues(*clip.GetMuscleClip(), values.data(), uint32_t(values.size()), pose);
}

// The five steps of one evaluation, called directly on an avatar's records.
void EvaluateDirectly(kinetra_test::AvatarFixture& avatar, float deltaTime)
{
    // The caller fills output->m_Pose before the call, since that is the pose being evaluated, and
    // clears m_FirstEval after it. Nothing here does either.
    kinetra::AvatarInput& input = *avatar.input;
    input.m_DeltaTime = deltaTime;
    // The steps share the avatar's workspace, memory and output, so their order is part of the
    // result: motion is applied before the retargeting, the goals work on the retargeted pose, and
    // the skeleton is written last.
    kinetra::ComputeAvatarX(*avatar.constant, input, *avatar.memory, *avatar.workspace, *avatar.output);
    kinetra::ApplyAvatarMotion(*avatar.constant, input, *avatar.output, *avatar.memory, *avatar.workspace);
    kinetra::RetargetAvatar(*avatar.constant, input, *avatar.output, *avatar.memory, *avatar.workspace, true);
    kinetra::AvatarGoalPass(*avatar.constant, input, *avatar.output, *avatar.memory, *avatar.workspace, true);
    // Fills the transforms of m_AvatarPose that the tests read. Whoever runs another goal pass
    // afterwards has to call this step again, or the transforms still show the pose before it.
    kinetra::WriteAvatarSkeleton(*avatar.constant, input, *avatar.output, *avatar.memory, *avatar.workspace);
}

// The rotation angle in radians between two unit quaternions. The absolute value is needed because
// q and -q are the same rotation; without it such a pair would come out as a full turn apart.
float AngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push the dot product just above 1, where acos gives NaN, and std::max(largest,
    // NaN) would then quietly keep the old value. Near 1 the result is coarse: the float just
    // below 1 already gives about 7e-4 radians, so the 1e-3 limits leave room for about two
    // rounding steps.
    return 2 * std::acos(std::min(dot, 1.0f));
}

// How the Animator plays the two muscle clips A (scale 1) and B (scale
// -0.5): A alone, A and B mixed 0.25 : 0.75, B as an override layer of
// weight 0.5 over A, or the same layer with a mask of the first 26 muscles.
enum class Tree
{
    kClip,
    kMixer,
    kLayers,
    kMaskedLayers
};

// Muscles 0..25 (flags 1..26) and nothing else.
kinetra::HumanPoseMask FirstMuscles()
{
    // Muscle m has flag m + 1, so of kMuscles the entries 0, 1, 5, 9, 12 and 21 are let through
    // and 30, 33, 40 and 47 are held back. The root flag stays off; the layer motion tests set it
    // themselves.
    kinetra::HumanPoseMask mask;
    for (uint32_t flag = kinetra::kMaskFirstMuscle; flag < kinetra::kMaskFirstMuscle + 26; ++flag)
        mask.Set(flag, true);
    return mask;
}

class HumanPoseTree : public ::testing::TestWithParam<Tree>
{
};

// Plays the chosen tree through an Animator, then builds the same blend by hand on a second avatar
// and compares the local transforms of the human bones. The reference has a branch for each way of
// blending, so a new Tree value needs a case on both sides.
TEST_P(HumanPoseTree, HumanoidClipsPoseTheBonesAsTheHumanoidCoresStepsDo)
{
    HumanScene scene;
    ClipPtr clipA = MuscleClip(1), clipB = MuscleClip(-0.5f);
    kinetra::memory::KinetraAllocator allocator;
    auto* a = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    auto* b = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    a->SetClip(clipA.get());
    b->SetClip(clipB.get());
    // The node the Animator plays and the one released at the end. For the single clip it is that
    // clip's node; the other cases replace it with a mixer that has both clips as inputs.
    AnimationPlayable* top = a;
    if (GetParam() == Tree::kMixer)
    {
        top = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
        Playable::Connect(a, top, -1, -1);
        Playable::Connect(b, top, -1, -1);
        Playable::SetInputWeight(top, 0, 0.25f);
        Playable::SetInputWeight(top, 1, 0.75f);
    }
    // Declared outside the branch because the layer is given its address: the mask has to live as
    // long as the tree is evaluated. The reference blend below reads the same object.
    const kinetra::HumanPoseMask upperMask = FirstMuscles();
    if (GetParam() == Tree::kLayers || GetParam() == Tree::kMaskedLayers)
    {
        // Kept under its own type because GetLayer is called on it, while the connecting and the
        // playing use the general pointer.
        auto* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(allocator);
        top = layers;
        Playable::Connect(a, top, -1, -1);
        Playable::Connect(b, top, -1, -1);
        // Sets the weight of the upper layer and leaves the lower one at its default. The
        // reference accordingly blends A at weight 1 and B at 0.5.
        Playable::SetInputWeight(top, 1, 0.5f);
        if (GetParam() == Tree::kMaskedLayers)
            layers->GetLayer(1)->humanoidMask = &upperMask;
    }
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset);
    animator->Play(top);
    // The second frame runs with state kept from the first, so the result also covers an
    // evaluation that is not the avatar's first. The reference goes through two frames for the
    // same reason.
    for (int frame = 0; frame < 2; ++frame)
        StepFrame(kHumanStep);

    // The reference: a second avatar of the same body, its pose made from
    // the clips' values and blended by the core, put through the same steps.
    kinetra_test::AvatarFixture reference;
    kinetra::HumanPose poseA, poseB;
    MusclePose(*clipA, 1, poseA);
    MusclePose(*clipB, -0.5f, poseB);
    // An alias of the pose the steps read from the reference avatar. It is made anew at the top of
    // each frame, so that nothing the evaluation did to it in one frame leaks into the next.
    kinetra::HumanPose& pose = *reference.output->m_Pose;
    for (int frame = 0; frame < 2; ++frame)
    {
        if (GetParam() == Tree::kClip)
            kinetra::CopyHumanPose(pose, poseA);
        else if (GetParam() == Tree::kMixer)
        {
            // A mixer adds up weighted poses, so the sum has to begin at zero. Muscle 0 is 0.4 in
            // A and -0.2 in B, which gives 0.25 x 0.4 - 0.75 x 0.2 = -0.05.
            kinetra::ZeroHumanPose(pose);
            kinetra::AccumulateHumanPose(pose, poseA, 0.25f);
            kinetra::AccumulateHumanPose(pose, poseB, 0.75f);
            kinetra::FinishHumanPoseBlend(pose, 1);
        }
        else
        {
            // Layers go over one another instead of being summed: A replaces the reset pose in
            // full, then B pulls it half way. Muscle 0 goes from 0.4 towards -0.2 and ends at 0.1.
            // With the mask, muscle 30 has no flag set and stays at A's 0.35.
            kinetra::ResetHumanPoseValues(pose);
            kinetra::BlendHumanPoseMasked(pose, poseA, kinetra::FullHumanPoseMask(), 1);
            kinetra::BlendHumanPoseMasked(
                pose, poseB, GetParam() == Tree::kMaskedLayers ? upperMask : kinetra::FullHumanPoseMask(), 0.5f);
        }
        EvaluateDirectly(reference, kHumanStep);
        // EvaluateDirectly leaves this flag alone, so it is cleared by hand; otherwise the second
        // round would count as a first evaluation again, unlike the Animator's second frame.
        reference.memory->m_FirstEval = false;
    }

    // Indexed by avatar node, like scene.nodes, so entry i on both sides is the same bone. This
    // holds because the two avatars are built with the same proportions.
    const kinetra::xform* expected = reference.output->m_AvatarPose->m_Transforms.Get();
    int bones = 0;
    float largestTurn = 0;
    for (size_t i = 1; i < scene.nodes.size(); ++i)
    {
        if (!kinetra::IsAvatarHumanBone(*scene.avatar.constant, int(i)))
            continue;
        // Counted so that the test fails if the filter lets hardly any node through; a loop that
        // compares nothing would otherwise pass.
        ++bones;
        const kinetra::xform& x = expected[i];
        const Vector3f position = scene.nodes[i]->GetLocalPosition();
        const Quaternionf rotation = scene.nodes[i]->GetLocalRotation();
        EXPECT_NEAR(position.x, x.t.x, 1e-5f) << i;
        EXPECT_NEAR(position.y, x.t.y, 1e-5f) << i;
        EXPECT_NEAR(position.z, x.t.z, 1e-5f) << i;
        EXPECT_LT(AngleBetween(rotation, Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w)), 1e-3f) << i;
        kinetra::SkeletonNodePose rest;
        kinetra::AvatarDefaultNodePose(*scene.avatar.constant, i, rest);
        // Measured on the Animator's bones and not on the reference. Two avatars that both stayed
        // in the rest pose would agree with each other, and this is what tells that case apart.
        largestTurn = std::max(largestTurn, AngleBetween(rotation, rest.rotation));
    }
    EXPECT_GE(bones, 20);
    // The muscles did move the bones away from the rest pose.
    EXPECT_GT(largestTurn, 0.2f);

    // The Animator goes first, then the tree it was playing, then the node's own memory, which is
    // returned to the allocator it came from.
    scene.DestroyHierarchy();
    ReleaseAnimationTree(top);
    top->Teardown(allocator);
}

INSTANTIATE_TEST_SUITE_P(Trees, HumanPoseTree,
                         ::testing::Values(Tree::kClip, Tree::kMixer, Tree::kLayers, Tree::kMaskedLayers));

// The clip's stored reference pose: one value per curve.
void SetReferencePose(AnimationClip& clip, const std::vector<float>& values)
{
    // While this scope lives, the array resized below is allocated by the clip's own allocator, so
    // it belongs with the rest of the clip's muscle data. The scope must be open before the
    // resize.
    BlobAllocatorScope scope(&clip.GetClipAllocator());
    kinetra::ClipMuscleConstant& muscle = *clip.GetOrCreateMuscleClip();
    // The stored array is reached through a view, which gives the generic container code a way to
    // resize it. The values are then written straight into the record, one for each curve and in
    // the curves' order.
    BlobVectorView<float> reference{muscle.m_ValueArrayReferencePose};
    SerializeContainer<BlobVectorView<float>>::Resize(reference, values.size(), MemLabel::Animation);
    for (size_t i = 0; i < values.size(); ++i)
        muscle.m_ValueArrayReferencePose[i] = values[i];
}

// The bones' local rotations after two frames of the tree.
std::vector<Quaternionf> PlayedRotations(AnimationPlayable* top, kinetra::memory::KinetraAllocator& allocator)
{
    // Uses up the tree: after the call `top` has been released and torn down, and the caller may
    // not use it again. The clips stay with the caller, which lets the base clip serve several
    // runs.
    HumanScene scene;
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset);
    animator->Play(top);
    for (int frame = 0; frame < 2; ++frame)
        StepFrame(kHumanStep);
    // Takes all nodes below the root, human bones or not. Entry k belongs to avatar node k + 1;
    // since both runs use the same skeleton, two results can be compared index by index.
    std::vector<Quaternionf> rotations;
    for (size_t i = 1; i < scene.nodes.size(); ++i)
        rotations.push_back(scene.nodes[i]->GetLocalRotation());
    scene.DestroyHierarchy();
    ReleaseAnimationTree(top);
    top->Teardown(allocator);
    return rotations;
}

// An additive layer adds how its humanoid clip differs from the clip's
// reference pose (its stored reference values, else its delta pose): with
// the reference equal to the clip's own muscles it adds nothing, and the
// bones stand as under the base layer alone. Without a reference it adds
// the whole clip.
TEST(HumanAnimator, AnAdditiveLayerAddsItsClipsDifferenceFromTheReferencePose)
{
    // Where the additive layer finds the pose it subtracts: the values stored with the clip, its
    // delta pose, or nowhere.
    enum class Reference
    {
        kValues,
        kDeltaPose,
        kNone
    };
    struct Case
    {
        const char* name;
        Reference reference;
        // Mirrors the added clip. The stored reference values are given unmirrored, so the sum
        // comes to nothing only if clip and reference are mirrored alike.
        bool mirror;
        bool addsNothing;
    };
    const Case cases[] = {{"reference values equal to the clip", Reference::kValues, false, true},
                          {"delta pose equal to the clip", Reference::kDeltaPose, false, true},
                          {"a mirrored clip and its reference values", Reference::kValues, true, true},
                          {"no reference", Reference::kNone, false, false}};
    ClipPtr base = MuscleClip(1);
    kinetra::memory::KinetraAllocator allocator;
    auto* alone = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    alone->SetClip(base.get());
    // The base layer without anything over it, worked out once. Each case is measured against
    // these rotations.
    const std::vector<Quaternionf> expected = PlayedRotations(alone, allocator);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the reference pose, the delta pose and the mirror flag
        // are written into the clip itself and would carry over to the next case.
        ClipPtr added = MuscleClip(-0.5f);
        // The clip's own curve values in curve order, for example -0.2 for muscle 0. Subtracting
        // them from the clip leaves zero for each muscle.
        std::vector<float> values;
        for (const MuscleValue& m : kMuscles)
            values.push_back(-0.5f * m.value);
        if (c.reference == Reference::kValues)
            SetReferencePose(*added, values);
        else if (c.reference == Reference::kDeltaPose)
            for (const MuscleValue& m : kMuscles)
                added->GetOrCreateMuscleClip()->m_DeltaPose.m_DoFArray[m.muscle] = -0.5f * m.value;
        added->GetOrCreateMuscleClip()->m_Mirror = c.mirror;
        auto* a = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        auto* b = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        a->SetClip(base.get());
        b->SetClip(added.get());
        auto* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(allocator);
        Playable::Connect(a, layers, -1, -1);
        Playable::Connect(b, layers, -1, -1);
        // No weight is set for this layer, so its default applies. The case without a reference
        // shows that this default does have an effect; with a weight of zero, the cases that
        // should add nothing would pass for the wrong reason.
        layers->GetLayer(1)->additive = true;
        const std::vector<Quaternionf> rotations = PlayedRotations(layers, allocator);
        ASSERT_EQ(rotations.size(), expected.size());
        float largest = 0;
        for (size_t i = 0; i < rotations.size(); ++i)
            largest = std::max(largest, AngleBetween(rotations[i], expected[i]));
        // The two limits lie far apart, 0.001 against 0.05 radians, so a difference between them
        // fails in either kind of case. Looking at the largest turn means that one bone out of
        // place is enough to fail the first kind.
        if (c.addsNothing)
            EXPECT_LT(largest, 1e-3f);
        else
            EXPECT_GT(largest, 0.05f);
    }
}

// A clip that bends every finger of both hands and leaves the body alone.
TEST(HumanAnimator, AClipBendingTheFingersMovesEveryFingerTransformAsTheCoresPoseDoes)
{
    // Runs the finger clip through an Animator and the same values through the core on a second
    // avatar, then compares each finger's transform. The list of plain values is filled in step
    // with the curve slots, left hand first, so value 20 is the right hand's muscle 0.
    HumanScene scene;
    std::vector<SlotCurve> slots;
    std::vector<float> values;
    for (int hand = 0; hand < 2; ++hand)
        for (int muscle = 0; muscle < 20; ++muscle)
        {
            // Every fourth muscle, starting from 1, goes the other way, and the right hand gets
            // 0.8 of the left: 0.6 and -0.3 become 0.48 and -0.24. Swapped hands or shifted
            // muscles would therefore show up as wrong rotations.
            const float value = (muscle % 4 == 1 ? -0.3f : 0.6f) * (hand == 0 ? 1.0f : 0.8f);
            const int slot = (hand == 0 ? kinetra::kLeftHandCurveSlot : kinetra::kRightHandCurveSlot) + muscle;
            slots.push_back(SlotCurve{slot, LinearKeys{{{0.0f, value}, {1.0f, value}}}});
            values.push_back(value);
        }
    ClipPtr clip = MakeSlotClip("Fingers", {}, 1, true, slots);
    kinetra::memory::KinetraAllocator allocator;
    auto* playable = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    playable->SetClip(clip.get());
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset);
    animator->Play(playable);
    for (int frame = 0; frame < 2; ++frame)
        StepFrame(kHumanStep);

    kinetra_test::AvatarFixture reference;
    kinetra::HumanPose pose;
    kinetra::InitHumanPose(&pose);
    kinetra::ResetHumanPoseValues(pose);
    kinetra::HumanPoseFromValues(*clip->GetMuscleClip(), values.data(), uint32_t(values.size()), pose);
    for (int frame = 0; frame < 2; ++frame)
    {
        // The finger pose is built once and copied in for each frame, so the second evaluation
        // starts from the clip's values and not from what the first one left in the output pose.
        kinetra::CopyHumanPose(*reference.output->m_Pose, pose);
        EvaluateDirectly(reference, kHumanStep);
        reference.memory->m_FirstEval = false;
    }

    // Every finger node of both hands (avatar node = human node + 1).
    const kinetra::Human& human = scene.avatar.body.human();
    std::vector<size_t> fingers;
    // A negative entry means that the hand has no such node, and it is skipped before the shift by
    // one could turn it into the index of an unrelated node.
    for (const kinetra::Hand* hand : {human.m_LeftHandBones.Get(), human.m_RightHandBones.Get()})
        for (int32_t node : hand->m_FingerNodeIndex)
            if (node >= 0)
                fingers.push_back(size_t(node) + 1);
    // Two hands of five fingers with three nodes each. The check comes before the comparison, so a
    // skeleton without finger nodes cannot pass with an empty list.
    ASSERT_EQ(fingers.size(), 30u);
    const kinetra::xform* expected = reference.output->m_AvatarPose->m_Transforms.Get();
    int bent = 0;
    for (size_t i : fingers)
    {
        const kinetra::xform& x = expected[i];
        const Quaternionf rotation = scene.nodes[i]->GetLocalRotation();
        EXPECT_LT(AngleBetween(rotation, Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w)), 1e-3f) << i;
        kinetra::SkeletonNodePose rest;
        kinetra::AvatarDefaultNodePose(*scene.avatar.constant, i, rest);
        // Counts the fingers that really left the rest pose. All 30 must, so fingers that stay
        // still on both avatars do not count as agreement.
        if (AngleBetween(rotation, rest.rotation) > 0.05f)
            ++bent;
    }
    EXPECT_EQ(bent, 30);

    scene.DestroyHierarchy();
    ReleaseAnimationTree(playable);
    playable->Teardown(allocator);
}

// Steps two Animators side by side with the same clip, one writing transforms and one without a
// hierarchy, and compares the positions of their human bones.
TEST(HumanAnimator, AStrippedHierarchysSkeletonPoseIsTheOneTheBonesGetWithTheHierarchyKept)
{
    HumanScene kept, stripped;
    ClipPtr clip = MuscleClip();
    kinetra::memory::KinetraAllocator allocator;
    auto* keptClip = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    auto* strippedClip = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    keptClip->SetClip(clip.get());
    strippedClip->SetClip(clip.get());
    AddAnimator(kept.nodes[0], kept.asset)->Play(keptClip);
    Animator* animator = AddAnimator(stripped.nodes[0], stripped.asset);
    // The switch changes what there is to bind, so the bindings are rebuilt after it and before
    // the tree is played.
    animator->SetHasTransformHierarchy(false);
    animator->RebuildBindings();
    animator->Play(strippedClip);
    for (int frame = 0; frame < 2; ++frame)
        StepFrame(kHumanStep);

    // A reference into the Animator's own memory, not a copy, so it has to be read before the
    // stripped scene is destroyed below.
    const dynamic_array<Matrix4x4f>& pose = animator->GetEvaluationSet().memory.skeletonPose;
    ASSERT_EQ(pose.size(), kept.nodes.size());
    int bones = 0;
    for (size_t i = 1; i < pose.size(); ++i)
    {
        if (!kinetra::IsAvatarHumanBone(*kept.avatar.constant, int(i)))
            continue;
        ++bones;
        // The kept Animator has not been moved or turned and the clip has no root curves, so the
        // bones' world positions can be compared directly with those of the pose matrices.
        const Vector3f expected = kept.nodes[i]->GetPosition();
        const Vector3f actual = pose[i].GetPosition();
        EXPECT_LT(Magnitude(actual - expected), 1e-5f) << i;
    }
    EXPECT_GE(bones, 20);

    kept.DestroyHierarchy();
    stripped.DestroyHierarchy();
    for (AnimationPlayable* node :
         {static_cast<AnimationPlayable*>(keptClip), static_cast<AnimationPlayable*>(strippedClip)})
    {
        ReleaseAnimationTree(node);
        node->Teardown(allocator);
    }
}

// One layer with the IK pass on, one state playing clip 0.
kinetra::ControllerConstant* IKController(kinetra_test::RecordArena& arena)
{
    // All records come from the arena, and the controller refers to them by pointer. The caller's
    // arena therefore has to outlive the controller and the Animator that plays it.
    kinetra::ControllerConstant* controller = arena.New<kinetra::ControllerConstant>();
    // The controller has no parameters: an empty layout with an empty set of default values, both
    // of which are still provided.
    controller->m_Values.Set(kinetra_test::MakeLayout(arena, {}));
    controller->m_DefaultValues.Set(arena.New<kinetra::ValueArray>());
    kinetra::BlendTreeNodeConstant* leaf = arena.New<kinetra::BlendTreeNodeConstant>();
    leaf->m_ClipIndex = 0;
    kinetra::BlendTreeConstant* tree = arena.New<kinetra::BlendTreeConstant>();
    arena.FillList(tree->m_Nodes, {leaf});
    kinetra::StateConstant* state = arena.New<kinetra::StateConstant>();
    // One hash serves as name, path and full path, since no test looks this state up by different
    // spellings.
    state->m_NameID = state->m_PathID = state->m_FullPathID = Crc("Stand");
    // The single entry leads to tree 0, whose one leaf plays clip 0. That is the first clip the
    // test hands to SetClips, so the order of that list decides what is played.
    arena.Fill(state->m_BlendTreeIndices, {0});
    arena.FillList(state->m_BlendTrees, {tree});
    kinetra::StateMachineConstant* machine = arena.New<kinetra::StateMachineConstant>();
    arena.FillList(machine->m_States, {state});
    kinetra::LayerConstant* layer = arena.New<kinetra::LayerConstant>();
    layer->m_DefaultWeight = 1;
    // Gives scripts their call during the evaluation, in which goals, hints and look-at are
    // accepted. Without it TestIKUser would record no layer and the tests would stop at their
    // first check on it.
    layer->m_IKPass = true;
    arena.FillList(controller->m_StateMachineArray, {machine});
    arena.FillList(controller->m_LayerArray, {layer});
    return controller;
}

struct IKCase
{
    const char* what;
    int goal;
    int bone;
    // Added in world space after the target has been drawn towards the limb's top, so that the
    // goal does not lie on the straight line between the two.
    Vector3f offset;
};

class HumanIK : public ::testing::TestWithParam<IKCase>
{
};

// Three frames that differ only in the IK: the clip alone, the clip with a goal, and the goal at
// weight 0. As the clip's curves are constant, the positions of different frames can be compared
// directly.
TEST_P(HumanIK, AGoalSetInTheIKPassBringsTheLimbsEndThere)
{
    const IKCase& c = GetParam();
    HumanScene scene;
    kinetra_test::RecordArena arena;
    ClipPtr clip = MuscleClip();
    auto* controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = IKController(arena);
    controller->SetClips({clip.get()});
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset, controller);
    // The Animator's transform is away from the origin and turned, so the
    // goal is taken from world space.
    scene.nodes[0]->SetPosition(Vector3f(2, 0, -1));
    scene.nodes[0]->SetRotation(Quaternionf(0, std::sin(0.3f), 0, std::cos(0.3f)));
    StepFrame(kHumanStep);
    // The limb's end as the clip alone puts it, since the IK user is not added until after this
    // frame. The goal and both later comparisons are measured from here.
    const Vector3f start = scene.Bone(c.bone)->GetPosition();

    auto* user =
        dynamic_cast<TestIKUser*>(Object::Produce(kClassTestIKUser, 0, MemLabel::BaseObject, kCreateObjectDefault));
    user->animator = animator;
    user->goal = c.goal;
    // Within reach: a third of the way towards the limb's top, then aside.
    const Vector3f top = scene.Bone(c.bone)->GetParent()->GetParent()->GetPosition();
    // Moving 0.3 of the way towards the top makes the distance shorter than the clip's own, which
    // leaves slack for the offset. With 0.5 between end and top, the pull is 0.15, against an
    // offset about 0.07 long for the left hand.
    user->position = start + (top - start) * 0.3f + c.offset;
    scene.nodes[0]->GetGameObject().AddComponentInternal(user);
    StepFrame(kHumanStep);
    // Exactly one call, for layer 0, in the one frame since the user was added. Comparing whole
    // lists also fails if the pass ran twice or not at all.
    ASSERT_EQ(user->layers, std::vector<int>{0}) << c.what;
    ASSERT_EQ(user->accepted, std::vector<bool>{true}) << c.what;
    const Vector3f reached = scene.Bone(c.bone)->GetPosition();
    EXPECT_LT(Magnitude(reached - user->position), 2e-3f) << c.what;
    // The goal has to be clearly away from where the clip left the limb, or reaching it would
    // prove nothing.
    EXPECT_GT(Magnitude(reached - start), 0.04f) << c.what;

    // Outside the IK pass a goal is refused.
    EXPECT_FALSE(animator->SetIKGoal(c.goal, start, Quaternionf(0, 0, 0, 1), 1, 0));
    // A goal with weight 0 leaves the limb where the clip puts it.
    user->positionWeight = 0;
    StepFrame(kHumanStep);
    EXPECT_LT(Magnitude(scene.Bone(c.bone)->GetPosition() - start), 1e-4f) << c.what;

    // There is no tree to release here, because the test never made one: the Animator built its
    // playable from the controller. The controller is destroyed after the Animator that uses it.
    scene.DestroyHierarchy();
    DestroySingleObject(controller);
}

INSTANTIATE_TEST_SUITE_P(Goals, HumanIK,
                         ::testing::Values(IKCase{"left hand", kinetra::kGoalLeftHand, kinetra::kBoneLeftHand,
                                                  Vector3f(0.05f, -0.03f, 0.04f)},
                                           IKCase{"right hand", kinetra::kGoalRightHand, kinetra::kBoneRightHand,
                                                  Vector3f(-0.05f, 0.04f, 0.03f)},
                                           IKCase{"left foot", kinetra::kGoalLeftFoot, kinetra::kBoneLeftFoot,
                                                  Vector3f(0.04f, 0.02f, 0.05f)}));

struct MatchCase
{
    const char* what;
    // The tests use 0 for the root and 1 for the body. The values -1 and 6 lie just outside the
    // accepted range and are expected to be refused.
    int32_t target;
    // Where the matched part is relative to the root.
    Vector3f offset;
};

class HumanMatchTarget : public ::testing::TestWithParam<MatchCase>
{
};

// The clip stands still, so any movement of the root comes from the match. The test follows it
// through the window from 0.1 to 0.5 of the state's normalised time: still before it, part of the
// way in the middle, on the target at the end, and at rest afterwards.
TEST_P(HumanMatchTarget, TheMatchedPartArrivesAtTheTargetWhenTheWindowEnds)
{
    const MatchCase& c = GetParam();
    HumanScene scene;
    kinetra_test::RecordArena arena;
    // The 0.2 along z is there to be dropped: once the body is placed over the root, its height
    // alone is left, which the check on the body's position expects.
    const Vector3f body(0, 0.9f, 0.2f);
    std::vector<SlotCurve> slots;
    // The seven root slots in order: the position x, y, z and then the quaternion x, y, z, w, here
    // without rotation.
    const float root[7] = {body.x, body.y, body.z, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i)
        slots.push_back(SlotCurve{kinetra::kRootCurveSlot + i, LinearKeys{{{0.0f, root[i]}, {1.0f, root[i]}}}});
    ClipPtr clip = MakeSlotClip("Walk", {}, 1, true, slots);
    auto* controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = IKController(arena);
    controller->SetClips({clip.get()});
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset, controller);
    animator->SetApplyRootMotion(true);
    // One frame before the match, so that the controller's state is already playing when the
    // window is given in that state's time.
    StepFrame(kHumanStep);

    const Vector3f target(1.5f, 0.4f, 2);
    const Quaternionf turned(0, std::sin(0.4f), 0, std::cos(0.4f));
    struct Refused
    {
        int32_t target;
        float start, end;
    };
    // Parts outside the range, a start below zero, a window that ends before it starts, and a NaN
    // at either end. NaN needs its own cases because comparisons with it are false, so a check
    // that merely looks for values out of range would let it through.
    for (const Refused& r : {Refused{-1, 0.1f, 0.5f}, Refused{6, 0.1f, 0.5f}, Refused{0, -0.1f, 0.5f},
                             Refused{0, 0.5f, 0.1f}, Refused{0, std::nanf(""), 0.5f}, Refused{0, 0.1f, std::nanf("")}})
    {
        EXPECT_FALSE(animator->MatchTarget(target, turned, r.target, Vector3f(1, 1, 1), 1, r.start, r.end))
            << r.target << " " << r.start << " " << r.end;
        EXPECT_FALSE(animator->IsMatchingTarget());
    }
    ASSERT_TRUE(animator->MatchTarget(target, turned, c.target, Vector3f(1, 1, 1), 1, 0.1f, 0.5f)) << c.what;
    ASSERT_TRUE(animator->IsMatchingTarget()) << c.what;
    Transform& own = *scene.nodes[0];
    // Recomputed from the root's current place at each call. For the body case, the offset of 0.9
    // up means that the root itself must end at height 0.4 - 0.9 = -0.5 for the part to arrive at
    // 0.4.
    auto part = [&] { return own.GetPosition() + RotateVectorByQuat(own.GetRotation(), c.offset); };
    const float startDistance = Magnitude(part() - target);
    // Stays negative until the first frame at or past 0.3, the middle of the window, and so marks
    // that no distance has been taken yet.
    float middle = -1;
    AnimatorStateInfo info;
    // The window should close after about 15 frames. The limit of 40 keeps a match that never ends
    // from hanging the test, and the check after the loop then reports it.
    for (int frame = 0; frame < 40 && animator->IsMatchingTarget(); ++frame)
    {
        StepFrame(kHumanStep);
        ASSERT_TRUE(animator->GetOwnControllerPlayable()->GetStateInfo(0, 0, &info));
        // The margin keeps a frame that lands on 0.1 but is rounded slightly below it from being
        // counted as before the window.
        if (info.normalizedTime < 0.1f - 1e-4f)
        {
            EXPECT_LT(Magnitude(own.GetPosition()), 1e-6f) << c.what << ": moved before the window";
        }
        if (middle < 0 && info.normalizedTime >= 0.3f)
            middle = Magnitude(part() - target);
    }
    EXPECT_FALSE(animator->IsMatchingTarget()) << c.what;
    // The match can finish only on a frame, so the end is allowed to differ from 0.5 by up to one
    // step.
    EXPECT_NEAR(info.normalizedTime, 0.5f, kHumanStep) << c.what;
    EXPECT_LT(Magnitude(part() - target), 1e-3f) << c.what;
    EXPECT_LT(AngleBetween(own.GetRotation(), turned), 1e-3f) << c.what;
    // The body, as the clip places it over its motion transform (the body
    // on the ground, its start height kept), from the matched root.
    const Vector3f overRoot(0, body.y, 0);
    EXPECT_LT(
        Magnitude(animator->GetBodyPosition() - (own.GetPosition() + RotateVectorByQuat(own.GetRotation(), overRoot))),
        1e-4f)
        << c.what;
    EXPECT_LT(AngleBetween(animator->GetBodyRotation(), own.GetRotation()), 1e-3f) << c.what;
    // On the way, not there at once.
    EXPECT_GT(middle, 0.2f * startDistance) << c.what;
    // Together with the lower limit, this shows that the distance shrinks over the window. A jump
    // at the start would give a middle near 0, a jump at the end one near the full distance.
    EXPECT_LT(middle, 0.8f * startDistance) << c.what;
    // Once matched, the root stays.
    const Vector3f matched = own.GetPosition();
    StepFrame(kHumanStep);
    EXPECT_LT(Magnitude(own.GetPosition() - matched), 1e-6f) << c.what;

    scene.DestroyHierarchy();
    DestroySingleObject(controller);
}

INSTANTIATE_TEST_SUITE_P(Parts, HumanMatchTarget,
                         ::testing::Values(MatchCase{"root", 0, Vector3f(0, 0, 0)},
                                           MatchCase{"body", 1, Vector3f(0, 0.9f, 0)}));
// A humanoid walk: the body's curves carry it forwards by `forward` and
// turn it by `turn` radians about the vertical over one second, looping,
// at a constant height.
constexpr float kWalkHeight = 0.9f;
// Fills the seven root slots as position x, y, z and quaternion x, y, z, w. The body is kept at
// kWalkHeight, so what remains of its movement is the travel along z and the yaw.
ClipPtr WalkClip(float forward, float turn)
{
    std::vector<SlotCurve> slots;
    auto slot = [&](int index, LinearKeys keys) { slots.push_back(SlotCurve{kinetra::kRootCurveSlot + index, keys}); };
    slot(0, LinearKeys{{{0.0f, 0.0f}, {1.0f, 0.0f}}});
    slot(1, LinearKeys{{{0.0f, kWalkHeight}, {1.0f, kWalkHeight}}});
    slot(2, LinearKeys{{{0.0f, 0.0f}, {1.0f, forward}}});
    // The yaw's quaternion keyed at the quarters, so that it is exact there.
    LinearKeys y, w;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        // A quaternion holds half the angle: with a turn of 1.2 the last key is sin 0.6 and cos
        // 0.6, about 0.565 and 0.825. Between keys both components run straight, so there the yaw
        // is slightly off.
        y.keys.push_back({t, std::sin(0.5f * turn * t)});
        w.keys.push_back({t, std::cos(0.5f * turn * t)});
    }
    slot(3, LinearKeys{{{0.0f, 0.0f}, {1.0f, 0.0f}}});
    slot(4, y);
    slot(5, LinearKeys{{{0.0f, 0.0f}, {1.0f, 0.0f}}});
    slot(6, w);
    return MakeSlotClip("Walk", {}, 1, true, slots);
}

// Walks of WalkClip, from an Animator turned by `startYaw`.
struct WalkCase
{
    const char* what;
    float humanScale;
    float forward;
    float turn;
    // The Animator's own yaw at the start.
    float startYaw;
    // At thirty frames a second, 24 frames are 0.8 s and stay inside the first cycle. 45 frames
    // are 1.5 s, so they cross the loop and end at clip time 0.5, where the yaw has a key.
    int frames;
};

class HumanRootMotion : public ::testing::TestWithParam<WalkCase>
{
};

// Plays a walk from a given place and heading and compares the root with the distance worked out
// from the curves. The sum treats travel and turn separately, which is right because no case has
// both; a walk along a curve would need another formula.
TEST_P(HumanRootMotion, AWalkClipMovesTheRootByTheDisplacementOfItsBodyCurves)
{
    const WalkCase& c = GetParam();
    HumanScene scene(c.humanScale);
    const float height = kWalkHeight;
    ClipPtr clip = WalkClip(c.forward, c.turn);
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    node->SetClip(clip.get());
    Transform& own = *scene.nodes[0];
    const Vector3f start(1, 0, -2);
    const Quaternionf startRotation(0, std::sin(0.5f * c.startYaw), 0, std::cos(0.5f * c.startYaw));
    // Placed before the Animator is added, so the motion builds on this position and heading from
    // the first frame.
    own.SetPositionAndRotation(start, startRotation);
    Animator* animator = AddAnimator(&own, scene.asset);
    animator->SetApplyRootMotion(true);
    animator->Play(node);
    for (int frame = 0; frame < c.frames; ++frame)
        StepFrame(kHumanStep);

    // Worked from the curves: the body moves `forward` per second along
    // its own facing, in units of the human scale; a turn in place turns
    // the root by the yaw the curves went through.
    const float seconds = float(c.frames) * kHumanStep;
    // Lengths in the clip are scaled by the human: at 0.8 per second for 1.5 s and scale 1.5 the
    // root travels 1.8 units along the starting heading. The first case goes 1.2 x 0.8 = 0.96 and
    // ends at z = -1.04.
    const Vector3f expected =
        start + RotateVectorByQuat(startRotation, Vector3f(0, 0, c.forward * seconds)) * c.humanScale;
    const float yaw = c.startYaw + c.turn * seconds;
    const Quaternionf expectedRotation(0, std::sin(0.5f * yaw), 0, std::cos(0.5f * yaw));
    // The tolerance grows with the scale and the distance, as rounding adds up over the frames.
    EXPECT_LT(Magnitude(own.GetPosition() - expected), 2e-4f * c.humanScale * (1 + c.forward * seconds))
        << c.what << ": at " << own.GetPosition().x << " " << own.GetPosition().y << " " << own.GetPosition().z;
    EXPECT_LT(AngleBetween(own.GetRotation(), expectedRotation), 2e-3f) << c.what;
    // The frame's displacement, and the body carried over the root at its
    // height rather than left behind.
    const Vector3f step = RotateVectorByQuat(own.GetRotation(), Vector3f(0, 0, c.forward * kHumanStep * c.humanScale));
    // Just the last frame's share, 0.04 units for the first walk. In the 45-frame cases the loop
    // is long past by then, so this also shows that the motion goes on evenly after it.
    EXPECT_LT(Magnitude(animator->GetDeltaPosition() - step), 1e-5f) << c.what;
    const Vector3f body = own.GetPosition() + Vector3f(0, height * c.humanScale, 0);
    EXPECT_LT(Magnitude(animator->GetBodyPosition() - body), 1e-3f) << c.what;

    scene.DestroyHierarchy();
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

INSTANTIATE_TEST_SUITE_P(Walks, HumanRootMotion,
                         ::testing::Values(WalkCase{"straight, within one cycle", 1, 1.2f, 0, 0, 24},
                                           WalkCase{"straight, across the loop", 1, 1.2f, 0, 0, 45},
                                           WalkCase{"straight, turned Animator, larger human", 1.5f, 0.8f, 0, 1.1f, 45},
                                           WalkCase{"turning in place, across the loop", 1, 0, 1.2f, 0, 45}));
// Two walks as override layers, the upper one of weight 1: the root follows
// the upper walk only when the upper layer's human mask has the root.
struct LayerWalkCase
{
    const char* what;
    bool upperHasRoot;
};

class HumanLayerMotion : public ::testing::TestWithParam<LayerWalkCase>
{
};

// Both walks go along z and differ in speed alone, so the root's travel tells which layer it
// followed. The mask is a local whose address the layer holds, and it has to outlive the playing.
TEST_P(HumanLayerMotion, TheRootFollowsTheUpperLayerWhenItsMaskHasTheRoot)
{
    const LayerWalkCase& c = GetParam();
    HumanScene scene;
    ClipPtr lower = WalkClip(1.2f, 0), upper = WalkClip(0.4f, 0);
    kinetra::memory::KinetraAllocator allocator;
    auto* a = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    auto* b = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    a->SetClip(lower.get());
    b->SetClip(upper.get());
    auto* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(allocator);
    Playable::Connect(a, layers, -1, -1);
    Playable::Connect(b, layers, -1, -1);
    kinetra::HumanPoseMask mask = FirstMuscles();
    // FirstMuscles leaves the root flag off, so passing false here keeps it that way.
    mask.Set(kinetra::kMaskRoot, c.upperHasRoot);
    layers->GetLayer(1)->humanoidMask = &mask;
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset);
    animator->SetApplyRootMotion(true);
    animator->Play(layers);
    const int frames = 12;
    for (int frame = 0; frame < frames; ++frame)
        StepFrame(kHumanStep);
    const float speed = c.upperHasRoot ? 0.4f : 1.2f;
    // After 12 frames, or 0.4 s, the upper walk has covered 0.16 units and the lower one 0.48. A
    // mix of the two would match neither.
    EXPECT_NEAR(scene.nodes[0]->GetPosition().z, speed * float(frames) * kHumanStep, 1e-4f) << c.what;
    EXPECT_NEAR(scene.nodes[0]->GetPosition().x, 0, 1e-5f) << c.what;

    scene.DestroyHierarchy();
    ReleaseAnimationTree(layers);
    layers->Teardown(allocator);
}

// The same two walks as the layers of a controller, the upper layer's human
// mask taken from its layer constant.
TEST_P(HumanLayerMotion, AControllerLayersHumanMaskComesFromItsLayerConstant)
{
    const LayerWalkCase& c = GetParam();
    HumanScene scene;
    kinetra_test::RecordArena arena;
    kinetra::ControllerConstant* constant = arena.New<kinetra::ControllerConstant>();
    constant->m_Values.Set(kinetra_test::MakeLayout(arena, {}));
    constant->m_DefaultValues.Set(arena.New<kinetra::ValueArray>());
    std::vector<kinetra::StateMachineConstant*> machines;
    std::vector<kinetra::LayerConstant*> layers;
    // Layer i has its own state machine, whose one state plays clip i. The clips must be handed
    // over with the lower walk first.
    for (uint32_t i = 0; i < 2; ++i)
    {
        kinetra::BlendTreeNodeConstant* leaf = arena.New<kinetra::BlendTreeNodeConstant>();
        leaf->m_ClipIndex = i;
        kinetra::BlendTreeConstant* tree = arena.New<kinetra::BlendTreeConstant>();
        arena.FillList(tree->m_Nodes, {leaf});
        kinetra::StateConstant* state = arena.New<kinetra::StateConstant>();
        state->m_NameID = state->m_PathID = state->m_FullPathID = Crc(i == 0 ? "Walk" : "Stroll");
        arena.Fill(state->m_BlendTreeIndices, {0});
        arena.FillList(state->m_BlendTrees, {tree});
        machines.push_back(arena.New<kinetra::StateMachineConstant>());
        arena.FillList(machines.back()->m_States, {state});
        layers.push_back(arena.New<kinetra::LayerConstant>());
        // Ties the layer to the machine pushed in the same round; both layers would otherwise be
        // left with the default index.
        layers.back()->m_StateMachineIndex = i;
        layers.back()->m_DefaultWeight = 1;
    }
    layers[1]->m_BodyMask = FirstMuscles();
    layers[1]->m_BodyMask.Set(kinetra::kMaskRoot, c.upperHasRoot);
    arena.FillList(constant->m_StateMachineArray, machines);
    arena.FillList(constant->m_LayerArray, layers);
    ClipPtr lower = WalkClip(1.2f, 0), upper = WalkClip(0.4f, 0);
    auto* controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = constant;
    controller->SetClips({lower.get(), upper.get()});
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset, controller);
    animator->SetApplyRootMotion(true);
    const int frames = 12;
    for (int frame = 0; frame < frames; ++frame)
        StepFrame(kHumanStep);
    // The states start with the first frame's step, so each has moved the
    // same number of frames.
    const float speed = c.upperHasRoot ? 0.4f : 1.2f;
    EXPECT_NEAR(scene.nodes[0]->GetPosition().z, speed * float(frames) * kHumanStep, 1e-4f) << c.what;
    // With two layers the body is placed from the pose of the layers that
    // animate the root, where one walk alone puts it: over the root at the
    // walk's height, not left on the ground.
    const int hips = kinetra::AvatarNodeOfHumanBone(*scene.avatar.constant, kinetra::kBoneHips);
    ASSERT_GE(hips, 0);
    // Measured from the root, because the two scenes' roots may have travelled at different
    // speeds. It is a value of its own, so it survives the destruction of the scene on the next
    // line.
    const Vector3f hipsAt = scene.nodes[size_t(hips)]->GetPosition() - scene.nodes[0]->GetPosition();
    scene.DestroyHierarchy();
    DestroySingleObject(controller);

    HumanScene alone;
    kinetra::memory::KinetraAllocator allocator;
    auto* walk = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    // The lower walk serves both cases: the two walks hold the body at the same height over the
    // root, so the hips' offset does not depend on which of them moved it.
    walk->SetClip(lower.get());
    Animator* single = AddAnimator(alone.nodes[0], alone.asset);
    single->SetApplyRootMotion(true);
    single->Play(walk);
    for (int frame = 0; frame < frames; ++frame)
        StepFrame(kHumanStep);
    const Vector3f expected = alone.nodes[size_t(hips)]->GetPosition() - alone.nodes[0]->GetPosition();
    EXPECT_LT(Magnitude(hipsAt - expected), 1e-3f)
        << c.what << ": hips at " << hipsAt.x << " " << hipsAt.y << " " << hipsAt.z;
    alone.DestroyHierarchy();
    ReleaseAnimationTree(walk);
    walk->Teardown(allocator);
}

INSTANTIATE_TEST_SUITE_P(Masks, HumanLayerMotion,
                         ::testing::Values(LayerWalkCase{"upper mask with the root", true},
                                           LayerWalkCase{"upper mask without the root", false}));
// What a script sets in the IK pass besides goals: a look-at, and a hint
// that swings the elbow of a hand goal.
struct IKSettingCase
{
    const char* what;
    bool lookAt;
    bool hint;
};

class HumanIKSettings : public ::testing::TestWithParam<IKSettingCase>
{
};

// Sets a look-at, a hinted hand goal or both from a script and compares the bones with a reference
// that writes the same settings straight into the pose. A second reference without them shows that
// they changed anything at all.
TEST_P(HumanIKSettings, TheLookAtAndHintsReachTheCoresGoalPassAsGiven)
{
    const IKSettingCase& c = GetParam();
    HumanScene scene;
    kinetra_test::RecordArena arena;
    ClipPtr clip = MuscleClip();
    auto* controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = IKController(arena);
    controller->SetClips({clip.get()});
    // The Animator away from the origin and turned: everything is given in
    // world space.
    const Vector3f origin(1, 0, 2);
    const Quaternionf turn(0, std::sin(0.25f), 0, std::cos(0.25f));
    scene.nodes[0]->SetPositionAndRotation(origin, turn);
    auto* user =
        dynamic_cast<TestIKUser*>(Object::Produce(kClassTestIKUser, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The targets are written in the Animator's own space and carried out to the world, which is
    // what the script calls take. The reference brings them back with avatarSpace.
    const Vector3f lookTarget = origin + RotateVectorByQuat(turn, Vector3f(0.8f, 1.9f, 1.5f));
    const Vector3f handTarget = origin + RotateVectorByQuat(turn, Vector3f(0.35f, 1.1f, 0.25f));
    const Vector3f elbowTarget = origin + RotateVectorByQuat(turn, Vector3f(0.6f, 1.6f, -0.4f));
    const float lookWeights[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    if (c.lookAt)
    {
        user->lookAt = true;
        user->lookAtPosition = lookTarget;
        // Copied in the order the core stores them, so the reference can put the same four values
        // into m_LookAtWeight one for one.
        std::copy(lookWeights, lookWeights + 4, user->lookAtWeights);
    }
    if (c.hint)
    {
        user->goal = kinetra::kGoalLeftHand;
        user->position = handTarget;
        user->positionWeight = 1;
        user->hintGoal = kinetra::kGoalLeftHand;
        user->hintPosition = elbowTarget;
        user->hintWeight = 1;
    }
    user->animator = AddAnimator(scene.nodes[0], scene.asset, controller);
    scene.nodes[0]->GetGameObject().AddComponentInternal(user);
    const int frames = 2;
    for (int frame = 0; frame < frames; ++frame)
        StepFrame(kHumanStep);
    // One accepted entry for each frame: the user sets everything anew in every IK pass, and no
    // pass may be missing.
    ASSERT_EQ(user->accepted, std::vector<bool>(frames, true)) << c.what;

    // The reference: the core's steps on a second avatar, with the same
    // settings in the avatar's space put on the pose between the first goal
    // pass and the second, as the IK pass does.
    auto avatarSpace = [&](const Vector3f& world)
    {
        // Undoes the placing of the Animator: first the shift, then the turn. In the other order
        // the origin would be turned as well and the point would end up elsewhere.
        const Vector3f local = RotateVectorByQuat(Inverse(turn), world - origin);
        return kinetra::float4{local.x, local.y, local.z, 0};
    };
    auto reference = [&](bool withSettings)
    {
        // Made inside the lambda so that each run starts with fresh memory. The run without
        // settings would otherwise inherit what the first run left there.
        kinetra_test::AvatarFixture avatar;
        kinetra::HumanPose clipPose;
        MusclePose(*clip, 1, clipPose);
        kinetra::HumanPose& pose = *avatar.output->m_Pose;
        for (int frame = 0; frame < frames; ++frame)
        {
            // Copying the clip's pose back also wipes the look-at and goal written in the previous
            // frame, which are then set again after the first goal pass.
            kinetra::CopyHumanPose(pose, clipPose);
            EvaluateDirectly(avatar, kHumanStep);
            if (withSettings && c.lookAt)
            {
                pose.m_LookAtPosition = avatarSpace(lookTarget);
                pose.m_LookAtWeight = kinetra::float4{lookWeights[0], lookWeights[1], lookWeights[2], lookWeights[3]};
            }
            if (withSettings && c.hint)
            {
                kinetra::HumanGoal& goal = pose.m_GoalArray[kinetra::kGoalLeftHand];
                goal.m_X.t = avatarSpace(handTarget);
                goal.m_X.q = kinetra::float4{0, 0, 0, 1};
                goal.m_WeightT = 1;
                // The hand is given a place but no orientation: with this weight at 0 the identity
                // rotation above has no pull on it.
                goal.m_WeightR = 0;
                goal.m_HintT = avatarSpace(elbowTarget);
                goal.m_HintWeightT = 1;
            }
            kinetra::AvatarGoalPass(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory, *avatar.workspace,
                                    false);
            // The call inside EvaluateDirectly wrote the skeleton before the settings were
            // applied, so it has to be written again from the pose after the second goal pass.
            kinetra::WriteAvatarSkeleton(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory,
                                         *avatar.workspace);
            avatar.memory->m_FirstEval = false;
        }
        // Copied out because the avatar that owns the transforms is gone when the lambda returns.
        std::vector<kinetra::xform> nodes(avatar.output->m_AvatarPose->m_Transforms.Get(),
                                          avatar.output->m_AvatarPose->m_Transforms.Get() + scene.nodes.size());
        return nodes;
    };
    const std::vector<kinetra::xform> expected = reference(true), plain = reference(false);
    float moved = 0;
    for (size_t i = 1; i < scene.nodes.size(); ++i)
    {
        if (!kinetra::IsAvatarHumanBone(*scene.avatar.constant, int(i)))
            continue;
        const kinetra::xform& x = expected[i];
        const Vector3f position = scene.nodes[i]->GetLocalPosition();
        EXPECT_LT(Magnitude(position - Vector3f(x.t.x, x.t.y, x.t.z)), 1e-5f) << c.what << " " << i;
        const Quaternionf rotation = scene.nodes[i]->GetLocalRotation();
        EXPECT_LT(AngleBetween(rotation, Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w)), 1e-3f) << c.what << " " << i;
        const kinetra::xform& y = plain[i];
        // Compares the Animator's bones with the reference that has no settings. Without this,
        // settings ignored on both sides would pass the checks above.
        moved = std::max(moved, AngleBetween(rotation, Quaternionf(y.q.x, y.q.y, y.q.z, y.q.w)));
    }
    // The settings did bend the pose.
    EXPECT_GT(moved, 0.05f) << c.what;

    // Outside the IK pass they are refused.
    EXPECT_FALSE(user->animator->SetLookAt(lookTarget, 0, 1, 1, 1));
    EXPECT_FALSE(user->animator->SetIKHint(kinetra::kGoalLeftHand, elbowTarget, 1));
    scene.DestroyHierarchy();
    DestroySingleObject(controller);
}

INSTANTIATE_TEST_SUITE_P(Settings, HumanIKSettings,
                         ::testing::Values(IKSettingCase{"look-at", true, false},
                                           IKSettingCase{"hand goal with an elbow hint", false, true},
                                           IKSettingCase{"both", true, true}));

// Two states with foot IK, Stand and Step, Step entered at once on the
// trigger "Step": their clips differ only in the left foot's goal, Step's
// lying 0.05 further along x.
class FootStabilization : public ::testing::TestWithParam<bool>
{
};

// Holds the left foot at one goal, triggers the state whose clip has it 0.05 further along x, and
// checks how far the foot follows with and without stabilisation. The layer has no IK pass; the
// feet's goals come from the states' own m_IKOnFeet.
TEST_P(FootStabilization, APinnedFootStaysWhereItWasWhenTheClipsFootJumps)
{
    const bool stabilize = GetParam();
    HumanScene scene;
    kinetra_test::RecordArena arena;
    const uint32_t kStep = Crc("Step");
    kinetra::ControllerConstant* constant = arena.New<kinetra::ControllerConstant>();
    constant->m_Values.Set(kinetra_test::MakeLayout(arena, {{kStep, 0, kinetra::kTriggerValue, 0}}));
    constant->m_DefaultValues.Set(arena.New<kinetra::ValueArray>());
    auto state = [&](const char* name, uint32_t clipIndex)
    {
        kinetra::BlendTreeNodeConstant* leaf = arena.New<kinetra::BlendTreeNodeConstant>();
        leaf->m_ClipIndex = clipIndex;
        kinetra::BlendTreeConstant* tree = arena.New<kinetra::BlendTreeConstant>();
        arena.FillList(tree->m_Nodes, {leaf});
        kinetra::StateConstant* s = arena.New<kinetra::StateConstant>();
        s->m_NameID = s->m_PathID = s->m_FullPathID = Crc(name);
        s->m_IKOnFeet = true;
        arena.Fill(s->m_BlendTreeIndices, {0});
        arena.FillList(s->m_BlendTrees, {tree});
        return s;
    };
    kinetra::StateConstant* stand = state("Stand", 0);
    kinetra::ConditionConstant* onStep = arena.New<kinetra::ConditionConstant>();
    *onStep = kinetra::ConditionConstant{kinetra::kConditionIf, kStep, 0};
    kinetra::TransitionConstant* toStep = arena.New<kinetra::TransitionConstant>();
    // An index into the machine's m_States, filled below with Stand at 0 and the other state at 1.
    // Changing that order changes where the trigger leads.
    toStep->m_Destination = 1;
    arena.FillList(toStep->m_Conditions, {onStep});
    arena.FillList(stand->m_Transitions, {toStep});
    kinetra::StateMachineConstant* machine = arena.New<kinetra::StateMachineConstant>();
    arena.FillList(machine->m_States, {stand, state("Stepped", 1)});
    kinetra::LayerConstant* layer = arena.New<kinetra::LayerConstant>();
    layer->m_DefaultWeight = 1;
    arena.FillList(constant->m_StateMachineArray, {machine});
    arena.FillList(constant->m_LayerArray, {layer});

    // The feet's goals where the rest pose has them, relative to a body at
    // the walk height above the Animator.
    auto footClip = [&](const char* name, float shift)
    {
        std::vector<SlotCurve> slots;
        auto constantSlot = [&](int slot, float value) {
            slots.push_back(SlotCurve{slot, LinearKeys{{{0.0f, value}, {1.0f, value}}}});
        };
        // A body standing still at the walk height. With no root motion of its own, a shift of the
        // foot can come from the goal alone.
        const float root[7] = {0, kWalkHeight, 0, 0, 0, 0, 1};
        for (int i = 0; i < 7; ++i)
            constantSlot(kinetra::kRootCurveSlot + i, root[i]);
        for (int foot = 0; foot < 2; ++foot)
        {
            // Read from the scene's transforms, so the lambda has to run while they are still in
            // the rest pose, before the first frame.
            const Vector3f rest =
                scene.Bone(foot == 0 ? kinetra::kBoneLeftFoot : kinetra::kBoneRightFoot)->GetPosition();
            // Goals are stored relative to the body, hence the subtraction: a foot at height 0.1
            // gets -0.8. The shift is added to the left foot alone. Each goal takes seven slots,
            // so the right foot's start at offset 7.
            const float goal[7] = {rest.x + (foot == 0 ? shift : 0.0f), rest.y - kWalkHeight, rest.z, 0, 0, 0, 1};
            for (int i = 0; i < 7; ++i)
                constantSlot(kinetra::kGoalCurveSlot + 7 * foot + i, goal[i]);
        }
        return MakeSlotClip(name, {}, 1, true, slots);
    };
    ClipPtr standClip = footClip("Stand", 0), stepClip = footClip("Step", 0.05f);
    auto* controller = dynamic_cast<TestController*>(
        Object::Produce(kClassTestController, 0, MemLabel::BaseObject, kCreateObjectDefault));
    controller->constant = constant;
    controller->SetClips({standClip.get(), stepClip.get()});
    Animator* animator = AddAnimator(scene.nodes[0], scene.asset, controller);
    animator->SetFootStabilization(stabilize);
    EXPECT_EQ(animator->GetFootStabilization(), stabilize);
    // Lets the foot settle on Stand's goal, and gives stabilisation a position to remember, before
    // the reference place is taken.
    for (int frame = 0; frame < 3; ++frame)
        StepFrame(kHumanStep);
    Transform& foot = *scene.Bone(kinetra::kBoneLeftFoot);
    const Vector3f before = foot.GetPosition();
    // The result 1 means that the trigger was accepted. Otherwise the state would never change,
    // and the expected shift could not appear.
    ASSERT_EQ(animator->SetTrigger(kStep), 1);
    for (int frame = 0; frame < 3; ++frame)
    {
        StepFrame(kHumanStep);
        // Taken from the place before the trigger, not from the previous frame. Since all three
        // frames must show the same shift, a foot that arrives late or keeps creeping fails too.
        const float moved = foot.GetPosition().x - before.x;
        // With stabilisation the clip's foot does not move, and the avatar's
        // predicted motion is the pivot's shift between the feet, half the
        // jump: the remembered foot moves that far towards the goal, once,
        // and then stays. Without it the goal follows the clip at once.
        EXPECT_NEAR(moved, stabilize ? 0.025f : 0.05f, 1e-3f) << "frame " << frame;
    }
    scene.DestroyHierarchy();
    DestroySingleObject(controller);
}

INSTANTIATE_TEST_SUITE_P(Feet, FootStabilization, ::testing::Values(false, true));
} // namespace
