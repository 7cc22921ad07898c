// Avatars: where an Animator roots its skeleton, the queries it asks, the
// skinning matrices of a stripped hierarchy against a reference worked out
// with plain 4x4 arithmetic in the test, name hashes, the recorder, and
// default values written back when the played tree changes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClipPlayable.h"
#include "Runtime/Animation/AnimatorHashes.h"
#include "Runtime/Animation/AnimatorSkinning.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Skinning.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Log/LogCapture.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/Runtime/Animator/ChainAvatarFixture.h"

namespace
{
constexpr float kTick = 0.125f;

TEST_F(AvatarFixture, SkinPoseJobOfTheDefaultPoseMatchesTheReference)
{
    Animator* animator = StrippedAnimator();
    ASSERT_TRUE(animator->IsInitialized());
    const int32_t bones[] = {1, 2};
    SharedMeshData* mesh = KOVEX_NEW(SharedMeshData, MemLabel::VertexData)(MemLabel::VertexData);
    mesh->m_BindPose.resize_initialized(2, Matrix4x4f());
    mesh->m_BindPose[0].SetTRS(Vector3f(0.5f, 0, 0), About(Vector3f(0, 1, 0), 10), Vector3f(1, 1, 1));
    mesh->m_BindPose[1].SetTRS(Vector3f(0, -1, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    Matrix4x4f output[2];
    SkinPoseJobRecord record;
    record.animator = animator;
    record.boneNodeIndices = bones;
    record.rootNodeIndex = 0;
    record.boneCount = 2;
    record.sharedMeshData = mesh;
    record.output = output;
    ComputeSkinPose(record);
    const Mat inverseRoot = InverseRigid(chain.Global(0));
    const Mat bind0 = Trs(Vector3f(0.5f, 0, 0), About(Vector3f(0, 1, 0), 10), Vector3f(1, 1, 1));
    const Mat bind1 = Trs(Vector3f(0, -1, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    ExpectMatrix(output[0], Multiply(Multiply(inverseRoot, chain.Global(1)), bind0), "bone 0");
    ExpectMatrix(output[1], Multiply(Multiply(inverseRoot, chain.Global(2)), bind1), "bone 1");

    // The global pose unchanged, the bottom row cleared.
    record.globalPose = 1;
    ComputeSkinPose(record);
    Mat global = chain.Global(2);
    global[12] = global[13] = global[14] = 0;
    ExpectMatrix(output[1], global, "global");
    mesh->Release(MemLabel::VertexData);
}

TEST_F(AvatarFixture, WithoutAPoseTheJobReportsAndGivesIdentities)
{
    Animator* animator = AddAnimator(root, avatar);
    Matrix4x4f output[1];
    output[0].SetScale(Vector3f(3, 3, 3));
    const int32_t bones[] = {1};
    SkinPoseJobRecord record;
    record.animator = animator;
    record.boneNodeIndices = bones;
    record.boneCount = 1;
    record.output = output;
    LogCapture capture;
    ComputeSkinPose(record);
    EXPECT_TRUE(capture.Contains("no animated pose. thread failure."));
    ExpectMatrix(output[0], Mat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "identity");
}

TEST_F(AvatarFixture, SkeletonNodeIndicesByHash)
{
    Animator* kept = AddAnimator(root, avatar);
    uint16_t indices[3] = {};
    const uint32_t hashes[] = {Crc("Hip/Knee"), 0u, Crc("Hip")};
    {
        LogCapture capture;
        EXPECT_FALSE(GetSkeletonNodeIndices(*kept, hashes, 3, indices));
        EXPECT_TRUE(capture.Empty());
    }
    kept->SetHasTransformHierarchy(false);
    kept->RebuildBindings();
    EXPECT_TRUE(GetSkeletonNodeIndices(*kept, hashes, 0, indices));
    EXPECT_TRUE(GetSkeletonNodeIndices(*kept, hashes, 3, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 1);
    const uint32_t unknown[] = {Crc("Hip"), Crc("Tail")};
    LogCapture capture;
    EXPECT_FALSE(GetSkeletonNodeIndices(*kept, unknown, 2, indices));
    EXPECT_TRUE(capture.Contains("The input bones do not match the skeleton of the Avatar(Chain)."));
    // The bone that is not there is answered with -1, and nothing after it.
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(indices[2], 1);
    EXPECT_EQ(&GetAnimatorFence(*kept), &kept->GetJobFence());
}

TEST_F(AvatarFixture, AStrippedHierarchyIsSkinnedFromTheEvaluatedPose)
{
    ClipPtr clip = HipTurnClip();
    const Quaternionf end = HipTurnEnd();
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    Animator* animator = PlayOnAStrippedAnimator(*node, clip);
    ASSERT_TRUE(animator->IsBound());
    ASSERT_TRUE(animator->GetEvaluationSet().workspace.poseReady);
    // At one second the sampled rotation is half way, normalised.
    const Quaternionf half = NormalizeForWrite(Quaternionf(end.x * 0.5f, 0, 0, 0.5f + end.w * 0.5f));
    const Mat rootMatrix = Trs(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    const Mat hip = Multiply(rootMatrix, Trs(chain.defaultPose[1].position, half, chain.defaultPose[1].scale));
    const Mat knee =
        Multiply(hip, Trs(chain.defaultPose[2].position, chain.defaultPose[2].rotation, chain.defaultPose[2].scale));
    const int32_t bones[] = {1, 2};
    Matrix4x4f output[2];
    SkinPoseJobRecord record;
    record.animator = animator;
    record.boneNodeIndices = bones;
    record.boneCount = 2;
    record.output = output;
    ComputeSkinPose(record);
    ExpectMatrix(output[0], hip, "hip");
    ExpectMatrix(output[1], knee, "knee");

    // The same through the animation interface, as a skinned mesh does it:
    // the bones' nodes by path hash, then the hook's job scheduled after the
    // Animator's fence, which it replaces; the Animator waits for it before
    // its next evaluation.
    IAnimation* animation = GetIAnimation();
    SkinPoseJobFunction hook = GetSkinPoseHook();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(hook, nullptr);
    const uint32_t hashes[] = {Crc("Hip"), Crc("Hip/Knee")};
    uint16_t nodes[2] = {};
    ASSERT_TRUE(animation->GetSkeletonNodeIndices(*animator, hashes, 2, nodes));
    EXPECT_EQ(nodes[0], 1);
    EXPECT_EQ(nodes[1], 2);
    const int32_t boneNodes[] = {nodes[0], nodes[1]};
    SharedMeshData* mesh = KOVEX_NEW(SharedMeshData, MemLabel::VertexData)(MemLabel::VertexData);
    mesh->m_BindPose.resize_initialized(2, Matrix4x4f());
    mesh->m_BindPose[1].SetTRS(Vector3f(0, -1, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    mesh->AddRef();
    Matrix4x4f scheduled[2];
    auto* job = KOVEX_NEW(SkinPoseJobRecord, MemLabel::TempJobAlloc)();
    job->animator = animator;
    job->boneNodeIndices = boneNodes;
    job->boneCount = 2;
    job->sharedMeshData = mesh;
    job->output = scheduled;
    JobFence& fence = animation->GetAnimatorFence(*animator);
    EXPECT_EQ(&fence, &animator->GetJobFence());
    JobFence next;
    ScheduleJobDepends(next, hook, job, fence);
    fence = next;
    StepFrame(0.0f);
    EXPECT_TRUE(IsFenceDone(animator->GetJobFence()));
    ExpectMatrix(scheduled[0], hip, "hip through the interface");
    ExpectMatrix(scheduled[1], Multiply(knee, Trs(Vector3f(0, -1, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2))),
                 "knee with its bind pose through the interface");
    // The job let go of its reference on the mesh data and of its record.
    EXPECT_EQ(mesh->GetRefCount(), 1);
    mesh->Release(MemLabel::VertexData);
    DestroyNodes(root);
    root = MakeNode("Root", nullptr);
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

// An exposed transform takes the scale of the pose only where a curve scales
// its node: "Hip" scaling from 1 to 3 over two seconds is at 2 after one;
// a clip that only moves it leaves the transform's own scale alone.
TEST_F(AvatarFixture, AStrippedHierarchysExposedTransformTakesTheScaleOnlyWhereACurveScalesIt)
{
    struct Case
    {
        const char* what;
        bool scaled;
        Vector3f expected;
    };
    const Case cases[] = {{"scale curve", true, Vector3f(2, 2, 2)}, {"position curve", false, Vector3f(0.5f, 1, 1)}};
    for (const Case& c : cases)
    {
        Transform* hip = MakeNode("Hip", root);
        hip->SetLocalScale(Vector3f(0.5f, 1, 1));
        BoundCurve curve = PositionCurve("Hip", {0, 2, 0}, {0, 4, 0}, 2);
        if (c.scaled)
        {
            curve = PositionCurve("Hip", {1, 1, 1}, {3, 3, 3}, 2);
            curve.binding.attribute = kBindTransformScale;
            for (int i = 1; i < 3; ++i)
                curve.components[size_t(i)] = curve.components[0];
        }
        ClipPtr clip = MakeLinearClip("Grow", {curve}, 2, false);
        kinetra::memory::KinetraAllocator allocator;
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        PlayOnAStrippedAnimator(*node, clip);
        const Vector3f scale = hip->GetLocalScale();
        EXPECT_NEAR(scale.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(scale.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(scale.z, c.expected.z, 1e-4f) << c.what;
        DestroyNodes(root);
        root = MakeNode("Root", nullptr);
        ReleaseAnimationTree(node);
        node->Teardown(allocator);
    }
}

// A skinned mesh without bone transforms on the stripped Animator's object:
// its bones are bound to the skeleton by their path hashes, its pose job
// runs after the Animator's (whose fence it replaces) and its vertices
// follow the evaluated pose; the binding goes when the Animator rebuilds.
TEST_F(AvatarFixture, ASkinnedMeshWithoutBonesFollowsItsAnimatorsPose)
{
    ClipPtr clip = HipTurnClip();
    const Quaternionf end = HipTurnEnd();
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    Animator* animator = PlayOnAStrippedAnimator(*node, clip);
    ASSERT_TRUE(animator->GetEvaluationSet().workspace.poseReady);

    // Three vertices at the origin: the first and last ride the hip, the
    // second the knee; identity bind poses put each on its bone.
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    const Vector3f positions[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(1, false);
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0));
    mesh->GetWritableBindPose().resize_initialized(2, Matrix4x4f());
    BoneInfluence onHip, onKnee;
    onHip.weight[0] = onKnee.weight[0] = 1;
    onKnee.boneIndex[0] = 1;
    mesh->GetWritableSkin().resize_initialized(3, onHip);
    mesh->GetWritableSkin()[1] = onKnee;
    mesh->ClearSkinCache();
    SkinnedMeshState state;
    state.mesh = mesh;
    state.ownTransform = root;
    state.quality = 1;

    {
        // One name for two bind poses: nothing binds, no job is made.
        mesh->GetWritableBoneNameHashes().push_back(Crc("Hip"));
        LogCapture capture;
        EXPECT_EQ(PrepareSkinJob(state, kSkinToCPUVertices | kSkinKeepVertexBuffer), nullptr);
        EXPECT_TRUE(capture.Contains("Bones do not match bindpose."));
        EXPECT_EQ(state.boundAnimator, 0);
    }
    mesh->GetWritableBoneNameHashes().push_back(Crc("Hip/Knee"));
    SkinJobData* job = PrepareSkinJob(state, kSkinToCPUVertices | kSkinKeepVertexBuffer);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(state.boundAnimator, animator->GetInstanceID());
    EXPECT_EQ(std::vector<int32_t>(state.skeletonIndices.begin(), state.skeletonIndices.end()),
              (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(animator->GetJobFence().group, state.skinFence.group) << "the pose job took the Animator's fence";
    const uint32_t stride = job->outStride;
    SkinJobEntry(job);

    // The evaluated pose at one second, as in the test above.
    const Quaternionf half = NormalizeForWrite(Quaternionf(end.x * 0.5f, 0, 0, 0.5f + end.w * 0.5f));
    const Mat hip = Trs(chain.defaultPose[1].position, half, chain.defaultPose[1].scale);
    const Mat knee =
        Multiply(hip, Trs(chain.defaultPose[2].position, chain.defaultPose[2].rotation, chain.defaultPose[2].scale));
    const Mat* expected[3] = {&hip, &knee, &hip};
    for (int v = 0; v < 3; ++v)
    {
        Vector3f p;
        std::memcpy(&p, state.cpuSkinnedVertices.data() + size_t(v) * stride, sizeof(p));
        EXPECT_NEAR(p.x, (*expected[v])[3], 1e-4) << v;
        EXPECT_NEAR(p.y, (*expected[v])[7], 1e-4) << v;
        EXPECT_NEAR(p.z, (*expected[v])[11], 1e-4) << v;
    }

    animator->RebuildBindings();
    EXPECT_EQ(state.boundAnimator, 0) << "the Animator's rebuild releases the binding";
    EXPECT_TRUE(state.skeletonIndices.empty());
    ReleaseAnimatorBinding(state);
    DestroySingleObject(mesh);
    DestroyNodes(root);
    root = MakeNode("Root", nullptr);
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

// Exposed transforms of a stripped hierarchy: a direct child is kept where
// its path names a node, or where the skinned mesh on it has a root bone
// that does; that child is placed by the mesh's root bone.
TEST_F(AvatarFixture, ASkinnedMeshsRootBonePlacesTheChildItIsOn)
{
    MakeNode("Hip", root);
    Transform* body = MakeNode("Body", root);
    MakeNode("Loose", root);
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->SetRootBoneNameHash(Crc("Hip/Knee"));
    std::string error;
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
        AddComponent(body->GetGameObject(), SkinnedMeshRenderer::kClassID, nullptr, &error));
    ASSERT_NE(renderer, nullptr) << error;
    renderer->SetMesh(mesh->GetInstanceID());

    SkeletonTransformBinding* binding = BindSkeletonToExposedTransforms(root, *chain.constant);
    ASSERT_NE(binding, nullptr);
    std::vector<std::string> kept;
    for (const ExposedTransform& exposed : binding->exposed)
        kept.push_back(std::string(exposed.transform->GetGameObject().GetName()) + " " +
                       std::to_string(exposed.skeletonIndex) + " " + std::to_string(exposed.placingIndex));
    EXPECT_EQ(kept, (std::vector<std::string>{"Hip 1 1", "Body -1 2"}));
    DestroySkeletonTransformBinding(binding);
    DestroyNodes(root);
    root = MakeNode("Root", nullptr);
    DestroySingleObject(mesh);
}

// The child that a skinned mesh's root bone places follows that node of the
// evaluated pose: "Body" stands where the knee is, one second into the hip
// turn, while "Hip" stands on its own node.
TEST_F(AvatarFixture, AStrippedAnimatorMovesTheSkinnedChildToItsRootBone)
{
    Transform* hip = MakeNode("Hip", root);
    Transform* body = MakeNode("Body", root);
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->SetRootBoneNameHash(Crc("Hip/Knee"));
    std::string error;
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(
        AddComponent(body->GetGameObject(), SkinnedMeshRenderer::kClassID, nullptr, &error));
    ASSERT_NE(renderer, nullptr) << error;
    renderer->SetMesh(mesh->GetInstanceID());
    ClipPtr clip = HipTurnClip();
    const Quaternionf end = HipTurnEnd();
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    PlayOnAStrippedAnimator(*node, clip);
    const Quaternionf half = NormalizeForWrite(Quaternionf(end.x * 0.5f, 0, 0, 0.5f + end.w * 0.5f));
    const Mat hipMatrix = Trs(chain.defaultPose[1].position, half, chain.defaultPose[1].scale);
    const Mat knee = Multiply(
        hipMatrix, Trs(chain.defaultPose[2].position, chain.defaultPose[2].rotation, chain.defaultPose[2].scale));
    struct Placed
    {
        const char* what;
        Transform* transform;
        Mat matrix;
    };
    for (const Placed& placed : {Placed{"hip", hip, hipMatrix}, Placed{"body at the knee", body, knee}})
    {
        const Vector3f p = placed.transform->GetLocalPosition();
        EXPECT_NEAR(p.x, placed.matrix[3], 1e-4) << placed.what;
        EXPECT_NEAR(p.y, placed.matrix[7], 1e-4) << placed.what;
        EXPECT_NEAR(p.z, placed.matrix[11], 1e-4) << placed.what;
    }
    DestroyNodes(root);
    root = MakeNode("Root", nullptr);
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
    DestroySingleObject(mesh);
}

TEST_F(AvatarFixture, ASkeletonThatMatchesAChildBetterRootsTheAvatarThere)
{
    Transform* body = MakeNode("Body", root);
    Transform* hip = MakeNode("Hip", body);
    MakeNode("Knee", hip);
    // The clip names "Hip": below the Animator's own transform it would be
    // "Body/Hip", so only an avatar rooted at Body binds it.
    ClipPtr clip = MakeLinearClip("Lift", {PositionCurve("Hip", {0, 0, 0}, {0, 2, 0}, 2)}, 2, true);
    kinetra::memory::KinetraAllocator allocator;
    auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    node->SetClip(clip.get());
    Animator* withAvatar = AddAnimator(root, avatar);
    withAvatar->Play(node);
    StepFrame(kTick);
    EXPECT_NEAR(hip->GetLocalPosition().y, kTick, 1e-5f);
    DestroyNodes(root);
    ReleaseAnimationTree(node);
    node->Teardown(allocator);

    root = MakeNode("Root", nullptr);
    body = MakeNode("Body", root);
    hip = MakeNode("Hip", body);
    node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    node->SetClip(clip.get());
    Animator* without = AddAnimator(root);
    without->Play(node);
    StepFrame(kTick);
    EXPECT_EQ(hip->GetLocalPosition().y, 0.0f);
    DestroyNodes(root);
    root = MakeNode("Root", nullptr);
    ReleaseAnimationTree(node);
    node->Teardown(allocator);
}

// A generic avatar whose root-motion node is "Hip": the clip carries the
// hip across, and its motion curves carry the same walk. The Animator's
// transform takes the walk; the hip's values are re-rooted under the
// clip's motion transform, so the hip keeps its place relative to the
// walking root instead of walking twice. A loop-blended clip's first and
// last values are re-rooted too, so the blend finds no gap to close.
TEST_F(AvatarFixture, TheRootMotionNodeIsReRootedUnderTheClipsMotion)
{
    chain.constant->m_RootMotionNodeIndex = 1;
    const std::vector<LinearKeys> motion = {LinearKeys{{{0, 0}, {2, 2}}}, LinearKeys{{{0, 0}, {2, 0}}},
                                            LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 0}}},
                                            LinearKeys{{{0, 0}, {2, 0}}}, LinearKeys{{{0, 0}, {2, 0}}},
                                            LinearKeys{{{0, 1}, {2, 1}}}};
    for (bool loopBlend : {false, true})
    {
        SCOPED_TRACE(loopBlend ? "loop-blended" : "plain");
        Transform* hip = MakeNode("Hip", root);
        ClipPtr clip = MakeLinearClip("Walk", {PositionCurve("Hip", {0, 2, 0}, {2, 2, 0}, 2)}, 2, loopBlend, motion);
        clip->GetOrCreateMuscleClip()->m_LoopBlend = loopBlend;
        kinetra::memory::KinetraAllocator allocator;
        auto* node = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        node->SetClip(clip.get());
        Animator* animator = AddAnimator(root, avatar);
        animator->SetApplyRootMotion(true);
        animator->Play(node);
        StepFrame(0);
        for (int frame = 1; frame <= 4; ++frame)
        {
            StepFrame(kTick);
            const float walked = kTick * float(frame);
            EXPECT_NEAR(root->GetPosition().x, walked, 1e-5f) << frame;
            const Vector3f local = hip->GetLocalPosition();
            EXPECT_NEAR(local.x, 0, 1e-5f) << frame;
            EXPECT_NEAR(local.y, 2, 1e-5f) << frame;
            EXPECT_NEAR(hip->GetPosition().x, walked, 1e-5f) << frame;
        }
        DestroyNodes(root);
        root = MakeNode("Root", nullptr);
        ReleaseAnimationTree(node);
        node->Teardown(allocator);
    }
}

TEST(AvatarQueries, IsHumanNeedsAHumanWhoseSkeletonHasNodes)
{
    kinetra::memory::KinetraAllocator allocator;
    kinetra::Human emptyHuman;
    kinetra::SkeletonNode humanNode;
    uint32_t humanId = Crc("Hips");
    kinetra::Skeleton humanSkeleton;
    humanSkeleton.m_NodeCount = 1;
    humanSkeleton.m_Nodes.Set(&humanNode);
    humanSkeleton.m_NodeIDs.Set(&humanId);
    kinetra::Human human;
    human.m_HumanSkeleton.Set(&humanSkeleton);
    human.m_BoneNodeIndex[kinetra::kBoneHips] = 0;
    auto make = [&](const kinetra::Human* h)
    { return kinetra::CreateAvatarConstant(nullptr, nullptr, nullptr, h, nullptr, -1, kinetra::xform(), allocator); };
    kinetra::AvatarConstant* generic = make(nullptr);
    kinetra::AvatarConstant* withEmpty = make(&emptyHuman);
    kinetra::AvatarConstant* humanoid = make(&human);
    struct Case
    {
        const kinetra::AvatarConstant* constant;
        bool human;
    } cases[] = {{nullptr, false}, {generic, false}, {withEmpty, false}, {humanoid, true}};
    for (const Case& c : cases)
    {
        auto* avatar =
            dynamic_cast<TestAvatar*>(Object::Produce(Avatar::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        avatar->SetConstant(c.constant);
        EXPECT_EQ(avatar->IsHuman(), c.human);
        EXPECT_EQ(avatar->GetAsset(), c.constant);
        DestroySingleObject(avatar);
    }
    for (kinetra::AvatarConstant* constant : {generic, withEmpty, humanoid})
        kinetra::DestroyAvatarConstant(constant, allocator);
}

TEST(AnimatorClass, StartUpBuildsTheHumanoidCurveNamesAndTheAvatarsOlderFieldNames)
{
    // The Animator class has started with the object model: clip bindings
    // find the humanoid curves by their names' hashes, and stored avatars
    // with the older skeleton field names still read.
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(Crc("MotionT.x")), 0);
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(Crc("RootQ.w")), 13);
    EXPECT_STREQ(kinetra::MuscleCurveName(7), "RootT.x");
    EXPECT_TRUE(IsAllowedOlderName("AvatarConstant", "m_AvatarSkeleton", "m_Skeleton"));
    EXPECT_TRUE(IsAllowedOlderName("AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose"));
    EXPECT_FALSE(IsAllowedOlderName("AvatarConstant", "m_AvatarSkeleton", "m_SkeletonPose"));
}

TEST(AnimatorHashes, NamesHashAsZlibsCrc32)
{
    for (const char* text : {"", "Jump", "Base Layer.Idle",
                             "\xc3\x9c"
                             "bung",
                             "Hip/Knee"})
        EXPECT_EQ(StringToHash(text), int32_t(Crc(text))) << text;
    EXPECT_EQ(StringToHash(nullptr), 0);
    EXPECT_EQ(StringToHash(""), 0);
    const char embedded[] = "ab\0cd";
    EXPECT_EQ(StringToHash(embedded), int32_t(Crc("ab")));
    const uint32_t path = ContinuePathHash(ContinuePathHash(0xFFFFFFFFu, "Hip"), "Knee");
    EXPECT_EQ(~path, Crc("Hip/Knee"));
}

TEST(AvatarPlaybackRing, ACapacityOfThreeDropsTheOldestFrame)
{
    AvatarPlayback recorder;
    const float workspace[4] = {1, 2, 3, 4};
    {
        LogCapture capture;
        recorder.Record(workspace, sizeof(workspace), nullptr, 0.1f);
        EXPECT_TRUE(capture.Contains("Could not record Animator. Frame allocation has failed."));
        EXPECT_EQ(recorder.CursorTime(), -1.0f);
    }
    recorder.SetCapacity(3);
    for (int i = 0; i < 4; ++i)
        recorder.Record(workspace, sizeof(workspace), nullptr, 0.5f);
    EXPECT_EQ(recorder.GetStartIndex(), 1);
    EXPECT_EQ(recorder.GetEndIndex(), 0);
    EXPECT_EQ(recorder.GetFreedBlobCount(), 1u);
    EXPECT_FLOAT_EQ(recorder.EndTime(), 1.5f);
    // Frames at 0.5, 1.0 and 1.5 remain.
    EXPECT_FLOAT_EQ(recorder.Seek(0.0f).time, 0.5f);
    EXPECT_FLOAT_EQ(recorder.Seek(1.2f).time, 1.0f);
    const AvatarPlayback::SeekResult last = recorder.Seek(9.0f);
    EXPECT_FLOAT_EQ(last.time, 1.5f);
    ASSERT_NE(last.workspace, nullptr);
    EXPECT_EQ(last.workspace->size(), sizeof(workspace));
    EXPECT_FLOAT_EQ(recorder.CursorTime(), 1.5f);
}

TEST(AnimatorDefaults, AChangedTreeWritesTheScenesValuesBackBeforeBindingAgain)
{
    Transform* root = MakeNode("Root", nullptr);
    Transform* arm = MakeNode("Arm", root);
    Transform* leg = MakeNode("Leg", root);
    arm->SetLocalPosition(Vector3f(5, 5, 5));
    ClipPtr armClip = MakeLinearClip("A", {PositionCurve("Arm", {0, 0, 0}, {2, 0, 0}, 2)}, 2, true);
    ClipPtr legClip = MakeLinearClip("B", {PositionCurve("Leg", {0, 1, 0}, {0, 3, 0}, 2)}, 2, true);
    kinetra::memory::KinetraAllocator allocator;
    auto* mixer = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
    auto* a = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    auto* b = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    a->SetClip(armClip.get());
    b->SetClip(legClip.get());
    Playable::Connect(a, mixer, -1, -1);
    Animator* animator = AddAnimator(root);
    animator->Play(mixer);
    StepFrame(kTick);
    StepFrame(kTick);
    EXPECT_NEAR(arm->GetLocalPosition().x, 2 * kTick, 1e-5f);
    // Clip B takes A's place: the arm goes back to the scene's pose.
    Playable::DisconnectInput(mixer, 0);
    ASSERT_TRUE(Playable::Connect(b, mixer, -1, 0));
    StepFrame(kTick);
    EXPECT_EQ(arm->GetLocalPosition(), Vector3f(5, 5, 5));
    EXPECT_NEAR(leg->GetLocalPosition().y, 1 + kTick, 1e-5f);
    DestroyNodes(root);
    ReleaseAnimationTree(mixer);
    mixer->Teardown(allocator);
    ReleaseAnimationTree(a);
    a->Teardown(allocator);
}
} // namespace
