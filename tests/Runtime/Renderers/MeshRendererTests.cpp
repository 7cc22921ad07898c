// MeshFilter and MeshRenderer: the mesh handed from filter to renderer, the
// sub-mesh each material draws, bounds that follow the mesh, and what a
// deleted mesh leaves.
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"

namespace
{
class MeshRendererTest : public RendererTest
{
protected:
    // Sub-mesh i is one triangle of 3 indices starting at vertex 3i.
    Mesh* MakeSubMeshes(int count)
    {
        std::vector<Vector3f> positions;
        std::vector<std::vector<uint32_t>> lists;
        for (int i = 0; i < count; ++i)
        {
            const float x = float(i) * 2;
            positions.insert(positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1 + float(i), 0}});
            lists.push_back({uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)});
        }
        return MakeMesh(positions, lists);
    }
    // The first index of each draw's range, in draw order.
    std::vector<uint32_t> DrawnFirstIndices()
    {
        std::vector<uint32_t> out;
        for (const RecordedDraw& draw : device.Draws())
            for (const DrawBuffersRange& range : draw.ranges)
                out.push_back(range.firstIndex);
        return out;
    }
    void DrawAllMaterials(MeshRenderer& renderer)
    {
        device.ClearDraws();
        ChannelAssigns channels;
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
            renderer.Render(renderer.GetSubsetIndex(i), channels);
    }
};

TEST_F(MeshRendererTest, FilterHandsItsMeshToARendererAddedLater)
{
    Mesh* mesh = MakeSubMeshes(1);
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter"});
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
    std::string error;
    ASSERT_NE(AddComponent(*gameObject, MeshRenderer::kClassID, nullptr, &error), nullptr) << error;
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    EXPECT_EQ(renderer->GetSharedMeshID(), mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
}

TEST_F(MeshRendererTest, EachMaterialDrawsItsSubMeshClampedToTheLast)
{
    struct Case
    {
        int subMeshes, materials;
        std::vector<uint32_t> firstIndices;
    };
    const Case cases[] = {{2, 3, {0, 3, 3}}, {3, 1, {0}}, {2, 2, {0, 3}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.materials);
        Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
        Get<MeshFilter>(gameObject)->SetSharedMesh(MakeSubMeshes(c.subMeshes)->GetInstanceID());
        MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
        renderer->SetMaterialCount(c.materials);
        DrawAllMaterials(*renderer);
        EXPECT_EQ(DrawnFirstIndices(), c.firstIndices);
    }
}

TEST_F(MeshRendererTest, AdditionalStreamsJoinTheDrawOnlyWhenTheyCoverEveryVertex)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Get<MeshFilter>(gameObject)->SetSharedMesh(MakeSubMeshes(2)->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(2);
    auto withColours = [&](int vertices) {
        Mesh* mesh = MakeMesh(std::vector<Vector3f>(size_t(vertices), Vector3f(0, 0, 0)), {{0, 1, 2}});
        const std::vector<ColorRGBA32> colours(size_t(vertices), ColorRGBA32(10, 20, 30, 40));
        mesh->SetColors32(colours.data(), uint32_t(vertices));
        return mesh->GetInstanceID();
    };
    struct Case
    {
        const char* what;
        int32_t additional;
        int streams;
    };
    const Case cases[] = {
        {"none", 0, 1},
        {"one per vertex", withColours(6), 2},
        {"too few vertices", withColours(3), 1},
        {"unresolved", 987654, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        renderer->SetAdditionalVertexStreams(c.additional);
        device.ClearCalls();
        DrawAllMaterials(*renderer);
        EXPECT_EQ(DrawnFirstIndices(), (std::vector<uint32_t>{0, 3}));
        int draws = 0;
        for (const std::string& call : device.Calls())
            if (call.rfind("DrawBuffers ", 0) == 0)
            {
                ++draws;
                EXPECT_EQ(call.rfind("DrawBuffers streams=" + std::to_string(c.streams) + " indexed=1", 0), 0u) << call;
            }
        EXPECT_EQ(draws, 2);
    }
}

TEST_F(MeshRendererTest, StaticBatchBoundsAreTheUnionOfTheirSubMeshes)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    // Sub-mesh 0 spans x 0..1, sub-mesh 2 spans x 4..5.
    Mesh* mesh = MakeSubMeshes(3);
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 0);
    renderer->SetSubsetIndex(1, 2);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_FLOAT_EQ(renderer->GetLocalAABB().m_Center.x, 2.5f);
    EXPECT_FLOAT_EQ(renderer->GetLocalAABB().m_Extent.x, 2.5f);
    EXPECT_EQ(renderer->GetStaticBatchKey(), mesh->GetInstanceID());

    // A new mesh empties the subsets.
    Get<MeshFilter>(gameObject)->SetSharedMesh(MakeSubMeshes(1)->GetInstanceID());
    EXPECT_TRUE(renderer->GetSubsetIndices().empty());
    EXPECT_EQ(renderer->GetStaticBatchKey(), 0);
}

TEST_F(MeshRendererTest, DeletedMeshLeavesARegisteredRendererDrawingNothing)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Mesh* mesh = MakeSubMeshes(1);
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(1);
    Renderer::ProcessPendingSceneUpdates(true);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer->FillRenderNode(queue, 0, 0, 0), 0);

    made.erase(std::find(made.begin(), made.end(), mesh));
    DestroyObjectImmediateChecked(mesh, true);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_NE(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_LT(renderer->FillRenderNode(queue, 0, 1, 0), 0);
    DrawAllMaterials(*renderer);
    EXPECT_TRUE(device.Draws().empty());
    AABB bounds;
    renderer->MarkBoundsDirty();
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(renderer->GetLocalAABB().m_Extent.x, 0);
}

TEST_F(MeshRendererTest, MeshChangeMarksTheSceneEntryMovedOnce)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Mesh* mesh = MakeSubMeshes(1);
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    Renderer::ProcessPendingSceneUpdates(true);
    GetRendererScene().UpdateDirtyBounds();
    const SceneHandle handle = renderer->GetSceneHandle();
    ASSERT_NE(handle, kInvalidSceneHandle);
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 0);
    const Vector3f wider[] = {{0, 0, 0}, {8, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(wider, 3);
    mesh->RecalculateBounds();
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 1);
    GetRendererScene().UpdateDirtyBounds();
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds(handle).m_Extent.x, 4.0f);
}
}  // namespace
