// The skinned mesh renderer as the object model sees it: its stored fields
// (quality, mesh, bones, root bone, blend-shape weights) read back into the
// state the skinning pass reads, and the pass's list holding it exactly
// while it is in the renderer scene.
#include <algorithm>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Fixture for the renderer tests. MakeRenderer puts a renderer on a fresh game object, and InPass
// looks for the address of its skin state in the pass's global list, so membership can be checked
// without running the pass.
class SkinnedMeshRendererTest : public RendererTest
{
protected:
    SkinnedMeshRenderer* MakeRenderer() { return Get<SkinnedMeshRenderer>(MakeGameObject({"SkinnedMeshRenderer"})); }
    // The comparison is with exactly one entry: a state listed twice would count 2 and read as
    // false, so the EXPECT_TRUE checks also catch a double registration.
    static bool InPass(const SkinnedMeshRenderer& renderer)
    {
        const dynamic_array<SkinnedMeshState*>& list = GetSkinnedMeshList();
        return std::count(list.begin(), list.end(), &renderer.GetSkinState()) == 1;
    }
    // Bones and the root bone are stored as instance IDs of transforms, not of their game objects.
    static int32_t TransformID(Kovex::GameObject* gameObject) { return gameObject->GetTransform()->GetInstanceID(); }
};

TEST_F(SkinnedMeshRendererTest, StoredFieldsComeBackIntoTheSkinState)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const int32_t hip = TransformID(MakeGameObject({"Transform"})), knee = TransformID(MakeGameObject({"Transform"}));
    SkinnedMeshRenderer* source = MakeRenderer();
    source->SetQuality(2);
    source->SetMesh(mesh->GetInstanceID());
    dynamic_array<int32_t> bones(MemLabel::TempAlloc);
    bones.push_back(hip);
    bones.push_back(knee);
    source->SetBones(bones);
    source->SetRootBone(knee);
    // Pushed straight into the state, since the mesh made above has been given no blend-shape
    // channels for this weight to belong to.
    source->GetSkinState().blendShapeWeights.push_back(50.0f);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    // Both ways of reading must give the same state: the plain stream, and the read guided by the
    // type tree built from the source.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe);
        SkinnedMeshRenderer* read = MakeRenderer();
        if (safe)
            SafeRead(*read, tree, WriteStream(*source));
        else
            ReadStream(*read, WriteStream(*source));
        // The mesh pointer, own transform and instance ID are checked after this call, because the
        // stream alone is not expected to supply them.
        read->AwakeAfterLoad(0);
        const SkinnedMeshState& state = read->GetSkinState();
        EXPECT_EQ(state.quality, 2);
        EXPECT_EQ(read->GetMesh(), mesh);
        ASSERT_EQ(state.bones.size(), 2u);
        EXPECT_EQ(state.bones[0], hip);
        EXPECT_EQ(state.bones[1], knee);
        EXPECT_EQ(state.rootBone, knee);
        ASSERT_EQ(state.blendShapeWeights.size(), 1u);
        EXPECT_EQ(state.blendShapeWeights[0], 50.0f);
        // These two belong to the reading renderer: it sits on its own game object, so values
        // carried over from the source would be wrong here.
        EXPECT_EQ(state.ownTransform, read->GetGameObject().GetTransform());
        EXPECT_EQ(state.instanceID, read->GetInstanceID());
    }
}

TEST_F(SkinnedMeshRendererTest, TheSkinningPassHoldsTheRendererWhileItIsInTheScene)
{
    SkinnedMeshRenderer* renderer = MakeRenderer();
    EXPECT_FALSE(InPass(*renderer)) << "not before the scene takes it";
    // Entering the scene is deferred to this call, while the disabling and deactivating below must
    // take the state out at once, with no call in between.
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_TRUE(InPass(*renderer));
    renderer->SetEnabled(false);
    EXPECT_FALSE(InPass(*renderer));
    renderer->SetEnabled(true);
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_TRUE(InPass(*renderer));
    renderer->GetGameObject().SetActive(false);
    EXPECT_FALSE(InPass(*renderer));
    renderer->GetGameObject().SetActive(true);
    Renderer::ProcessPendingSceneUpdates(true);
    // An assertion, because the size comparison below means nothing unless the renderer is in the
    // list at this point.
    ASSERT_TRUE(InPass(*renderer));
    // The size is compared after the destruction, since InPass would have to read the destroyed
    // renderer.
    const size_t before = GetSkinnedMeshList().size();
    Kovex::GameObject* gameObject = &renderer->GetGameObject();
    // The fixture's list still holds this object; its pointer is taken out before the destruction
    // so that no stale one stays behind.
    made.erase(std::remove(made.begin(), made.end(), gameObject), made.end());
    DestroyObjectImmediateChecked(gameObject, true);
    EXPECT_EQ(GetSkinnedMeshList().size(), before - 1) << "a destroyed renderer leaves the pass";
}

TEST_F(SkinnedMeshRendererTest, AMeshDestroyedFirstIsForgotten)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    SkinnedMeshRenderer* renderer = MakeRenderer();
    renderer->SetMesh(mesh->GetInstanceID());
    ASSERT_EQ(renderer->GetMesh(), mesh);
    made.erase(std::remove(made.begin(), made.end(), mesh), made.end());
    DestroyObjectImmediateChecked(mesh, true);
    // Both routes to the mesh must be cleared: the renderer's own getter and the raw pointer that
    // the skinning pass reads from the state.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_EQ(renderer->GetSkinState().mesh, nullptr) << "the pass would skin a freed mesh";
}
TEST_F(SkinnedMeshRendererTest, AChangedMeshDrawsItsOwnVerticesUntilSkinnedAgain)
{
    // Skinned vertices of three vertices cannot stand in for six.
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    SkinnedMeshRenderer* renderer = MakeRenderer();
    renderer->SetMesh(mesh->GetInstanceID());
    SkinnedMeshState& state = renderer->GetSkinState();
    // Set by hand to stand for a finished skinning pass. The state is held by reference, so the
    // checks below see what the mesh change does to it.
    state.skinnedVerticesReady = true;
    state.skinnedBoundsValid = true;
    const Vector3f six[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
    // Growing the mesh from three vertices to six has to reach the state of the renderer using it,
    // without any call on the renderer itself.
    mesh->SetVertices(six, 6);
    EXPECT_FALSE(state.skinnedVerticesReady);
    EXPECT_FALSE(state.skinnedBoundsValid) << "the bounds are the mesh's again";
}
} // namespace
