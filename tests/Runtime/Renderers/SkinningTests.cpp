// Skin jobs on the CPU: bone poses from transforms, influences by quality,
// blend-shape frames and their weights, and the checks that drop a job.
#include <cstring>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Skinning.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Fixture that skins on the CPU without a renderer. A test builds a mesh with MakeSkinMesh, gives
// it influences, fills a SkinnedMeshState by hand with bones from BoneAt, runs the job through
// SkinOnCPU and reads positions back with CPUVertex, using the stride the job reported.
class SkinningTest : public RendererTest
{
protected:
    // One vertex at (1, 0, 0), one triangle.
    Mesh* MakeSkinMesh(int bones)
    {
        Mesh* mesh = MakeMesh({{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        // With identity bind poses, a bone at (10, 0, 0) simply moves a vertex by 10 in x, which
        // keeps the expected values easy to work out. A count of 0 gives a mesh without bones.
        mesh->GetWritableBindPose().resize_initialized(size_t(bones), Matrix4x4f::identity);
        return mesh;
    }
    void SetInfluence(Mesh* mesh, BoneInfluence influence)
    {
        // Every vertex gets the same influence. The skin is written through direct access to the
        // array, so the cache is cleared by hand afterwards.
        mesh->GetWritableSkin().resize_initialized(mesh->GetVertexCount(), influence);
        mesh->ClearSkinCache();
    }
    int32_t BoneAt(const Vector3f& position)
    {
        Kovex::GameObject* bone = MakeGameObject({"Transform"});
        Transform* transform = dynamic_cast<Transform*>(bone->GetTransform());
        transform->SetPosition(position);
        return transform->GetInstanceID();
    }
    // The output is raw bytes with a stride known at run time, and the position comes first in
    // each vertex. Copying the bytes out avoids any demand on their alignment.
    static Vector3f CPUVertex(const SkinnedMeshState& state, uint32_t vertex, uint32_t stride)
    {
        Vector3f p;
        std::memcpy(&p, state.cpuSkinnedVertices.data() + size_t(vertex) * stride, sizeof(p));
        return p;
    }
    // Runs one CPU job into the state's CPU vertices; false when none was made.
    static bool SkinOnCPU(SkinnedMeshState& state, uint32_t* stride = nullptr)
    {
        SkinJobData* job = PrepareSkinJob(state, kSkinToCPUVertices | kSkinKeepVertexBuffer);
        if (job == nullptr)
            return false;
        // The stride is read before the job runs, and the job is not touched after SkinJobEntry.
        // No release follows here, unlike in the test that prepares a job and does not run it.
        if (stride != nullptr)
            *stride = job->outStride;
        SkinJobEntry(job);
        return true;
    }
};

// Quality 2 keeps the weights 0.5 and 0.3 and divides them by their sum 0.8, giving 0.625 and
// 0.375. Vertex 0 starts at x = 1, so x = 0.625 * 11 + 0.375 * 1 = 7.25 and y = 0.375 * 20 = 7.5.
TEST_F(SkinningTest, TwoBoneQualityRenormalisesTheFirstTwoWeights)
{
    Mesh* mesh = MakeSkinMesh(3);
    BoneInfluence influence;
    influence.weight[0] = 0.5f;
    influence.weight[1] = 0.3f;
    influence.weight[2] = 0.2f;
    influence.boneIndex[0] = 0;
    influence.boneIndex[1] = 1;
    influence.boneIndex[2] = 2;
    SetInfluence(mesh, influence);
    SkinnedMeshState state;
    state.mesh = mesh;
    state.quality = 2;
    state.bones.push_back(BoneAt(Vector3f(10, 0, 0)));
    state.bones.push_back(BoneAt(Vector3f(0, 20, 0)));
    state.bones.push_back(BoneAt(Vector3f(0, 0, 30)));
    uint32_t stride = 0;
    ASSERT_TRUE(SkinOnCPU(state, &stride));
    const Vector3f p = CPUVertex(state, 0, stride);
    EXPECT_NEAR(p.x, 0.625f * 11 + 0.375f * 1, 1e-4f);
    EXPECT_NEAR(p.y, 0.375f * 20, 1e-4f);
    // The third bone would lift z by 0.2 * 30 = 6 if its weight were still counted.
    EXPECT_NEAR(p.z, 0, 1e-4f);
}

// The unresolved bone leaves its half of the vertex at x = 1, so the result is 2.5 + 0.5 = 3.
// Skipping that half would give 2.5 and pull the vertex towards the origin.
TEST_F(SkinningTest, MissingBoneTransformContributesTheBindPoseOnly)
{
    Mesh* mesh = MakeSkinMesh(2);
    BoneInfluence influence;
    influence.weight[0] = 0.5f;
    influence.weight[1] = 0.5f;
    influence.boneIndex[1] = 1;
    SetInfluence(mesh, influence);
    SkinnedMeshState state;
    state.mesh = mesh;
    state.quality = 2;
    state.bones.push_back(BoneAt(Vector3f(4, 0, 0)));
    state.bones.push_back(0); // unresolved
    uint32_t stride = 0;
    ASSERT_TRUE(SkinOnCPU(state, &stride));
    EXPECT_NEAR(CPUVertex(state, 0, stride).x, 0.5f * 5 + 0.5f * 1, 1e-4f);
}

TEST_F(SkinningTest, JobsThatCannotBeMadeAreDropped)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    SkinnedMeshState none;
    // A state without a mesh gives no job.
    EXPECT_EQ(PrepareSkinJob(none, kSkinToCPUVertices), nullptr);

    Mesh* bad = MakeSkinMesh(1);
    BoneInfluence influence;
    influence.weight[0] = 1;
    influence.boneIndex[0] = 3; // past the one bone
    SetInfluence(bad, influence);
    SkinnedMeshState state;
    state.mesh = bad;
    // One transform for the one bind pose, so the influence index is the only mismatch and the
    // message below can be put down to it.
    state.bones.push_back(BoneAt(Vector3f(0, 0, 0)));
    EXPECT_EQ(PrepareSkinJob(state, kSkinToCPUVertices), nullptr);
    EXPECT_EQ(log.Count("Bone influences do not match bones."), 1u);

    // More bones than transforms.
    Mesh* mesh = MakeSkinMesh(2);
    influence.boneIndex[0] = 0;
    SetInfluence(mesh, influence);
    // The state still has its single bone from above while this mesh has two bind poses; the
    // influence now points at bone 0, which exists.
    state.mesh = mesh;
    EXPECT_EQ(PrepareSkinJob(state, kSkinToCPUVertices | kSkinKeepVertexBuffer), nullptr);

    // Nothing registered: the pass does nothing.
    dynamic_array<SkinnedMeshState*> out(MemLabel::TempAlloc);
    UpdateAllSkinnedMeshes(1, &out);
    UpdateAllSkinnedMeshes(0, &out);
    EXPECT_TRUE(out.empty());
}

// Cloth takes two steps: the pass prepares the CPU vertices and a vertex buffer but leaves the
// vertices marked as not ready, then ApplyClothResults uploads what the simulation wrote and sets
// the bounds.
TEST_F(SkinningTest, ClothResultsBecomeTheDrawnVerticesAndBoundsInTheRootsSpace)
{
    Mesh* mesh = MakeSkinMesh(0);
    Kovex::GameObject* owner = MakeGameObject({"Transform"});
    Transform* root = dynamic_cast<Transform*>(owner->GetTransform());
    root->SetPosition(Vector3f(2, 0, 0));
    SkinnedMeshState state;
    state.mesh = mesh;
    state.ownTransform = root;
    state.hasCloth = true;
    // The state is registered by hand, as no renderer owns it.
    GetSkinnedMeshList().push_back(&state);
    dynamic_array<SkinnedMeshState*> skinned(MemLabel::TempAlloc);
    UpdateAllSkinnedMeshes(0, &skinned);
    // The list holds a pointer to a local variable, so it is emptied before any assertion can
    // leave the test.
    GetSkinnedMeshList().clear();
    ASSERT_EQ(skinned.size(), 1u);
    ASSERT_NE(state.skinnedVertexBuffer, nullptr);
    ASSERT_EQ(state.cpuSkinnedVertices.size(), 3 * sizeof(Vector3f));
    EXPECT_FALSE(state.skinnedVerticesReady);

    // The simulation moved the first vertex and spans this world box.
    const Vector3f moved(5, 6, 7);
    std::memcpy(state.cpuSkinnedVertices.data(), &moved, sizeof(moved));
    ApplyClothResults(state, AABB(Vector3f(10, 1, 0), Vector3f(1, 2, 3)));

    const std::vector<uint8_t>& drawn = RecordedBufferBytes(state.skinnedVertexBuffer);
    // The buffer may be larger than the vertices, so only the leading bytes are compared.
    ASSERT_GE(drawn.size(), state.cpuSkinnedVertices.size());
    EXPECT_EQ(std::memcmp(drawn.data(), state.cpuSkinnedVertices.data(), state.cpuSkinnedVertices.size()), 0);
    EXPECT_TRUE(state.skinnedVerticesReady);
    EXPECT_TRUE(state.skinnedBoundsValid);
    // The root stands at (2, 0, 0) with no rotation or scale, so the world centre (10, 1, 0)
    // becomes (8, 1, 0) and the extent stays as it was.
    EXPECT_EQ(state.skinnedLocalAABB.m_Center, Vector3f(8, 1, 0));
    EXPECT_EQ(state.skinnedLocalAABB.m_Extent, Vector3f(1, 2, 3));
    // This state was filled without a renderer, so the test deletes the buffer itself.
    device.DeleteBuffer(state.skinnedVertexBuffer);
}

TEST_F(SkinningTest, BlendShapeFramesFollowTheirFullWeights)
{
    // Between two frames the weight blends them: 75 lies halfway from 50 to 100, so each frame
    // counts half. Below the first frame it scales that frame alone: 25 of 50 is 0.5.
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        Vector3f expected;
    };
    // Frame 0 moves x by 1, frame 1 moves y by 1.
    const Case cases[] = {
        {{50, 100}, 75, {0.5f, 0.5f, 0}},
        {{50, 100}, 25, {0.5f, 0, 0}},
        {{100}, 150, {1, 0, 0}},     // clamped to the whole frame
        {{50, 100}, 150, {0, 1, 0}}, // past the last frame: the last one whole
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        Mesh* mesh = MakeSkinMesh(0);
        BlendShapeData& shapes = mesh->GetBlendShapes();
        shapes.Clear();
        for (size_t f = 0; f < c.fullWeights.size(); ++f)
        {
            BlendShapeVertex delta;
            // The deltas act on vertex 1, which rests at the origin, so its skinned position is
            // the blended delta itself.
            delta.vertex = f == 0 ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
            delta.index = 1;
            shapes.vertices.push_back(delta);
            MeshBlendShape shape;
            // Each frame has a single delta, so frame f starts at delta f.
            shape.firstVertex = uint32_t(f);
            shape.vertexCount = 1;
            shapes.shapes.push_back(shape);
            shapes.fullWeights.push_back(c.fullWeights[f]);
        }
        MeshBlendShapeChannel channel;
        // One channel spans all the frames; shapes and fullWeights run in parallel, one entry per
        // frame.
        channel.frameIndex = 0;
        channel.frameCount = int32_t(c.fullWeights.size());
        shapes.channels.push_back(channel);

        SkinnedMeshState state;
        state.mesh = mesh;
        // The count is set before the weight, because SetBlendShapeWeight checks the index against
        // it.
        state.blendShapeCount = 1;
        SetBlendShapeWeight(state, 0, c.weight);
        uint32_t stride = 0;
        ASSERT_TRUE(SkinOnCPU(state, &stride));
        const Vector3f p = CPUVertex(state, 1, stride);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(CPUVertex(state, 0, stride).x, 1, 1e-6f) << "other vertices stay";
    }
}

TEST_F(SkinningTest, BlendShapeWeightsGrowOnDemandAndTrailingZerosAreNotCopied)
{
    SkinnedMeshState state;
    state.mesh = MakeSkinMesh(0);
    state.blendShapeCount = 4;
    // Even a zero weight grows the array up to its index, here to 4 entries.
    SetBlendShapeWeight(state, 3, 0.0f);
    ASSERT_EQ(state.blendShapeWeights.size(), 4u);
    SetBlendShapeWeight(state, 1, 50.0f);
    SkinJobData* job = PrepareSkinJob(state, kSkinToCPUVertices | kSkinKeepVertexBuffer);
    ASSERT_NE(job, nullptr);
    // The last non-zero weight is at index 1, so two weights are copied and the zeros at 2 and 3
    // are left out.
    EXPECT_EQ(job->blendShapeCount, 2);
    // The job is not run, so it has to be released by hand.
    ReleaseSkinJobData(job);

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // With four blend shapes the last valid index is 3; index 4 is reported in the log.
    SetBlendShapeWeight(state, 4, 1.0f);
    EXPECT_EQ(log.Count("Array index (4) is out of bounds (size=4)"), 1u);
}
} // namespace
