// MeshFilter and MeshRenderer: the mesh handed from filter to renderer, the
// sub-mesh each material draws, bounds that follow the mesh, what a deleted
// mesh leaves, and the render nodes and batches the render loops draw.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"

namespace
{
// Draws through a device that records its calls, so the tests check index ranges, streams and
// vertex bytes instead of pixels. MakeSubMeshes gives sub-mesh i the first index 3i, and a
// recorded first index therefore tells which sub-mesh was drawn.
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
            // Sub-mesh i spans x from 2i to 2i + 1 and is 1 + i high, so the sub-meshes do not
            // overlap and each has bounds of its own.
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
        // Flattens the ranges, so one draw with two ranges and two draws with one range each give
        // the same list. Tests that care about merging count the ranges themselves.
        for (const RecordedDraw& draw : device.Draws())
            for (const DrawBuffersRange& range : draw.ranges)
                out.push_back(range.firstIndex);
        return out;
    }
    // Builds a filter and renderer pair and hands over the mesh through the filter, the way a
    // scene does. The pointer returned belongs to the game object.
    MeshRenderer* MakeRenderer(Mesh& mesh, int materials, const Vector3f& position)
    {
        Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
        Get<MeshFilter>(gameObject)->SetSharedMesh(mesh.GetInstanceID());
        dynamic_cast<Transform*>(gameObject->GetTransform())->SetPosition(position);
        MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
        renderer->SetMaterialCount(materials);
        return renderer;
    }
    static float FirstX(const RecordedDraw& draw)
    {
        float x = 0;
        // The recorded vertices are raw bytes, so the float is copied out and not read through a
        // cast pointer. It is the first vertex's x as long as the position comes first in the
        // stream; with fewer than four bytes the answer is 0.
        if (draw.vertices.size() >= sizeof(x))
            std::memcpy(&x, draw.vertices.data(), sizeof(x));
        return x;
    }
    void DrawAllMaterials(MeshRenderer& renderer)
    {
        // Clears the earlier draws, so what is recorded afterwards comes from this call alone. The
        // call log is separate, and a test reading it clears it itself.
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
    // The filter already has its mesh when the renderer arrives, so no later SetSharedMesh call
    // could hand it over.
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
    // With 2 sub-meshes and 3 materials, slots 0 and 1 draw first indices 0 and 3, and slot 2
    // falls back to the last sub-mesh, 3 again. With 3 sub-meshes and 1 material, only sub-mesh 0
    // is drawn.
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
    auto withColours = [&](int vertices)
    {
        // All positions are zero, as only the vertex count and the colours matter here. The one
        // triangle needs at least three vertices.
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
    // The drawn mesh has 2 * 3 = 6 vertices. Six colours add a second stream; three cannot cover
    // it, and an ID that finds no mesh counts as none, so both fall back to one stream.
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
        // The ranges stay those of the renderer's own mesh in each case, as the additional mesh
        // adds streams and no indices.
        EXPECT_EQ(DrawnFirstIndices(), (std::vector<uint32_t>{0, 3}));
        int draws = 0;
        for (const std::string& call : device.Calls())
            if (call.rfind("DrawBuffers ", 0) == 0)
            {
                ++draws;
                EXPECT_EQ(call.rfind("DrawBuffers streams=" + std::to_string(c.streams) + " indexed=1", 0), 0u) << call;
            }
        // Guards the loop above, which would pass without checking anything if no call matched the
        // prefix.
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
    // The slots name sub-meshes 0 and 2 explicitly, in place of the default where slot i draws
    // sub-mesh i.
    renderer->SetSubsetIndex(0, 0);
    renderer->SetSubsetIndex(1, 2);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    // The union runs from x 0 to 5, giving the centre 2.5 and, as the extent is half the size, 2.5
    // again.
    EXPECT_FLOAT_EQ(renderer->GetLocalAABB().m_Center.x, 2.5f);
    EXPECT_FLOAT_EQ(renderer->GetLocalAABB().m_Extent.x, 2.5f);
    EXPECT_EQ(renderer->GetStaticBatchKey(), mesh->GetInstanceID());

    // A new mesh empties the subsets.
    Get<MeshFilter>(gameObject)->SetSharedMesh(MakeSubMeshes(1)->GetInstanceID());
    // The old indices named sub-meshes of the previous mesh; kept, slot 1 would still ask for
    // sub-mesh 2 of a mesh that has one.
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
    // Registration in the scene is deferred, so the pending updates run first to give the renderer
    // its handle.
    Renderer::ProcessPendingSceneUpdates(true);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer->FillRenderNode(queue, 0, 0, 0), 0);

    // Taken off the list before it is destroyed, so the list never holds a pointer to a deleted
    // mesh.
    made.erase(std::find(made.begin(), made.end(), mesh));
    DestroyObjectImmediateChecked(mesh, true);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_NE(renderer->GetSceneHandle(), kInvalidSceneHandle);
    // A negative index means that no node was added, so callers must test the result before using
    // it on the queue.
    EXPECT_LT(renderer->FillRenderNode(queue, 0, 1, 0), 0);
    DrawAllMaterials(*renderer);
    EXPECT_TRUE(device.Draws().empty());
    AABB bounds;
    // Forces the bounds to be worked out again without a mesh, which leaves an extent of 0 and not
    // the old triangle's.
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
    // Clears the flag left by registration, so that a flag seen later can come only from the
    // change to the mesh.
    GetRendererScene().UpdateDirtyBounds();
    const SceneHandle handle = renderer->GetSceneHandle();
    ASSERT_NE(handle, kInvalidSceneHandle);
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 0);
    const Vector3f wider[] = {{0, 0, 0}, {8, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(wider, 3);
    mesh->RecalculateBounds();
    // The change reaches the scene entry through the mesh alone; nothing is called on the renderer
    // in between.
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 1);
    GetRendererScene().UpdateDirtyBounds();
    // The new vertices span x from 0 to 8, and half of that is 4.
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds(handle).m_Extent.x, 4.0f);
}

TEST_F(MeshRendererTest, ANodeDrawsTheMeshAsItWasWhenFilledAndGivesItsReferencesBack)
{
    Mesh* mesh = MakeSubMeshes(2);
    MeshRenderer* renderer = MakeRenderer(*mesh, 2, Vector3f(0, 0, 0));
    // Taken after the renderer has its mesh, so the difference seen later is the node's own
    // reference.
    const int sharedBefore = mesh->GetSharedData().GetRefCount();
    RenderNodeQueue queue;
    const int seen = renderer->FillRenderNode(queue, 0, 0, 0);
    ASSERT_GE(seen, 0);
    ASSERT_NE(queue.nodes[seen].drawCallback, nullptr);
    ASSERT_NE(queue.nodes[seen].batchCallback, nullptr);
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), sharedBefore + 1);

    // Sub-meshes clamp to the last, as in the renderer's own draw.
    ChannelAssigns channels;
    // Subset 4 does not exist in a mesh of two, so it draws sub-mesh 1, whose first index is 3.
    const std::pair<int, uint32_t> subsets[] = {{0, 0}, {1, 3}, {4, 3}};
    for (const auto& [subset, firstIndex] : subsets)
    {
        device.ClearDraws();
        queue.nodes[seen].drawCallback(queue, seen, channels, subset);
        ASSERT_EQ(device.Draws().size(), 1u) << subset;
        EXPECT_EQ(device.Draws()[0].ranges[0].firstIndex, firstIndex) << subset;
    }

    // The mesh moves on after culling; the node keeps what it saw.
    std::vector<Vector3f> moved;
    for (int i = 0; i < 6; ++i)
        moved.push_back(Vector3f(10.0f + float(i), 0, 0));
    // The first node still holds its reference to the data at this point. Writing the new
    // positions into the shared data in place would change what that node draws.
    mesh->SetVertices(moved.data(), uint32_t(moved.size()));
    const int later = renderer->FillRenderNode(queue, 0, 1, 0);
    ASSERT_GE(later, 0);
    device.ClearDraws();
    queue.nodes[seen].drawCallback(queue, seen, channels, 0);
    queue.nodes[later].drawCallback(queue, later, channels, 0);
    ASSERT_EQ(device.Draws().size(), 2u);
    // The old first vertex has x 0 and the new one x 10, so the first x tells which version each
    // node drew.
    EXPECT_FLOAT_EQ(FirstX(device.Draws()[0]), 0.0f);
    EXPECT_FLOAT_EQ(FirstX(device.Draws()[1]), 10.0f);

    // Cleanup gives back what the nodes hold; a reference left over would keep mesh data alive
    // after its last use.
    queue.Cleanup();
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), sharedBefore);
}

// Under a hull or domain program a sub-mesh is drawn as patches: quads stay
// quads and strips take their triangle-list form; otherwise quads take
// theirs. The renderer's own draw and its render node's draw agree.
TEST_F(MeshRendererTest, UnderTessellationQuadsStayPatchesAndStripsBecomeTriangles)
{
    Mesh* mesh = MakeSubMeshes(3);
    // Six strip indices describe four triangles, but the repeated 2 makes the middle two
    // degenerate. What remains is 0, 1, 2 and 2, 3, 4, which is 6 list indices.
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 4};
    const uint32_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    mesh->SetIndices(strip, 6, 1, kPrimitiveTriangleStrip, 0);
    mesh->SetIndices(quads, 8, 2, kPrimitiveQuads, 0);
    MeshRenderer* renderer = MakeRenderer(*mesh, 3, Vector3f(0, 0, 0));
    RenderNodeQueue queue;
    // Filled once, before any stage is switched on, so the node has to choose between patches and
    // triangles when it draws and not when it is filled.
    const int node = renderer->FillRenderNode(queue, 0, 0, 0);
    ASSERT_GE(node, 0);
    // Stored: the triangle at 0, the strip at 3, the quads at 9; the strip's
    // triangles follow at 17 and the quads' at 23.
    const struct
    {
        // -1 leaves the tessellation stages off; another value is the stage switched on for both
        // draws of the case.
        int stage;
        int subMesh;
        int topology;
        // The starts add up from the stored order: 3 for the triangle, 6 for the strip and 8 for
        // the quads reach 17. The strip's 6 list indices then reach 23, where the two quads follow
        // as 2 * 6 = 12.
        uint32_t first, count;
    } cases[] = {
        {-1, 1, kPrimitiveTriangleStrip, 3, 6},         {-1, 2, kPrimitiveTriangles, 23, 12},
        {kShaderHull, 1, kPrimitiveTriangles, 17, 6},   {kShaderHull, 2, kPrimitiveQuads, 9, 8},
        {kShaderDomain, 1, kPrimitiveTriangles, 17, 6}, {kShaderDomain, 2, kPrimitiveQuads, 9, 8},
    };
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " sub-mesh " << c.subMesh);
        if (c.stage >= 0)
            device.SetShaderStageActive(ShaderType(c.stage), true);
        device.ClearDraws();
        renderer->Render(c.subMesh, channels);
        queue.nodes[node].drawCallback(queue, node, channels, c.subMesh);
        // Switched off before the checks, so an assertion that leaves the test cannot leave the
        // stage on, and the next case starts without it.
        if (c.stage >= 0)
            device.SetShaderStageActive(ShaderType(c.stage), false);
        // One draw from the renderer and one from the node; both must give the same topology and
        // range.
        ASSERT_EQ(device.Draws().size(), 2u);
        for (const RecordedDraw& draw : device.Draws())
        {
            EXPECT_EQ(draw.ranges[0].topology, c.topology);
            EXPECT_EQ(draw.ranges[0].firstIndex, c.first);
            EXPECT_EQ(draw.ranges[0].indexCount, c.count);
        }
    }
    queue.Cleanup();
}

TEST_F(MeshRendererTest, ANodeOutlivingItsMeshDrawsNothingAndReleasesCleanly)
{
    Mesh* mesh = MakeSubMeshes(1);
    MeshRenderer* renderer = MakeRenderer(*mesh, 1, Vector3f(0, 0, 0));
    RenderNodeQueue queue;
    const int index = renderer->FillRenderNode(queue, 0, 0, 0);
    ASSERT_GE(index, 0);
    made.erase(std::find(made.begin(), made.end(), mesh));
    DestroyObjectImmediateChecked(mesh, true);
    device.ClearDraws();
    ChannelAssigns channels;
    // The node was filled while the mesh was alive and its callback is still set, so the callback
    // itself has to notice that the mesh is gone.
    queue.nodes[index].drawCallback(queue, index, channels, 0);
    EXPECT_TRUE(device.Draws().empty());
    queue.Cleanup();
}

TEST_F(MeshRendererTest, MeshBuffersOfANodeJoinTheAdditionalStreamsOrReportNone)
{
    Mesh* mesh = MakeSubMeshes(2);
    Mesh* colours = MakeMesh(std::vector<Vector3f>(6, Vector3f(0, 0, 0)), {{0, 1, 2}});
    const std::vector<ColorRGBA32> perVertex(6, ColorRGBA32(10, 20, 30, 40));
    colours->SetColors32(perVertex.data(), 6);
    MeshRenderer* renderer = MakeRenderer(*mesh, 1, Vector3f(0, 0, 0));
    // A mesh without vertices differs from a deleted one: a node is still filled for it, and only
    // GetMeshBuffers reports that there is nothing to draw.
    Mesh* empty = MakeMesh({}, {});
    struct Case
    {
        const char* what;
        Mesh* drawn;
        int32_t additional;
        bool found;
        int streams;
    };
    const Case cases[] = {
        {"alone", mesh, 0, true, 1},
        {"with colours", mesh, colours->GetInstanceID(), true, 2},
        {"no vertices", empty, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Get<MeshFilter>(&renderer->GetGameObject())->SetSharedMesh(c.drawn->GetInstanceID());
        renderer->SetAdditionalVertexStreams(c.additional);
        // A fresh queue for each case, filled after the mesh and the streams are set, as the
        // node's data reflects the renderer at that moment.
        RenderNodeQueue queue;
        const int index = renderer->FillRenderNode(queue, 0, 0, 0);
        ASSERT_GE(index, 0);
        // The node stores an offset into the queue's own data and not a pointer, so the data is
        // looked up through the queue.
        const MeshRenderData& data = *queue.At<MeshRenderData>(uint32_t(queue.nodes[index].rendererDataOffset));
        EXPECT_EQ(data.rendererInstanceID, renderer->GetInstanceID());
        MeshBuffers buffers;
        // A value that no case expects: the 0 of the failing case can only come from the call
        // resetting it.
        buffers.streamCount = 7;
        EXPECT_EQ(MeshRenderer::GetMeshBuffers(data, 1u << kShaderChannelVertex, buffers), c.found);
        EXPECT_EQ(buffers.streamCount, c.streams);
        EXPECT_EQ(buffers.indexBuffer != nullptr, c.found);
    }
}

TEST_F(MeshRendererTest, BatchesMergeStaticRunsAndSmallMeshesAndDrawTheRestAlone)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    Mesh* shared = MakeSubMeshes(2);
    Mesh* colours = MakeMesh(std::vector<Vector3f>(6, Vector3f(0, 0, 0)), {{0, 1, 2}});
    const std::vector<ColorRGBA32> perVertex(6, ColorRGBA32(10, 20, 30, 40));
    colours->SetColors32(perVertex.data(), 6);
    // Two static-batched renderers over one combined mesh, two plain ones
    // and one with additional streams.
    MeshRenderer* staticA = MakeRenderer(*shared, 1, Vector3f(0, 0, 0));
    // Both renderers use the same mesh and position and differ only in their subset, which is what
    // lets their index ranges go out in one draw.
    MeshRenderer* staticB = MakeRenderer(*shared, 1, Vector3f(0, 0, 0));
    staticA->SetSubsetIndex(0, 0);
    staticB->SetSubsetIndex(0, 1);
    // Each plain renderer gets a mesh and a position of its own, so merging them cannot be done
    // with index ranges and needs their vertices copied together.
    MeshRenderer* plainA = MakeRenderer(*MakeSubMeshes(1), 1, Vector3f(1, 0, 0));
    MeshRenderer* plainB = MakeRenderer(*MakeSubMeshes(1), 1, Vector3f(2, 0, 0));
    MeshRenderer* extra = MakeRenderer(*MakeSubMeshes(2), 1, Vector3f(3, 0, 0));
    extra->SetAdditionalVertexStreams(colours->GetInstanceID());
    struct Case
    {
        const char* what;
        std::vector<MeshRenderer*> renderers;
        uint8_t dynamicBatching;
        std::vector<std::string> draws; // "merged" from the per-frame buffer, else its range count
    };
    // With batching off, three renderers give three draws of one range. With it on, the two plain
    // ones become one merged draw and the one with additional streams stays alone. The static pair
    // needs no batching flag: its two sub-meshes are two ranges of a single draw.
    const Case cases[] = {
        {"nothing merges", {plainA, plainB, extra}, 0, {"1", "1", "1"}},
        {"small meshes merge", {plainA, plainB, extra}, 1, {"merged", "1"}},
        {"a static run", {staticA, staticB}, 0, {"2"}},
    };
    // Each case runs twice, from the renderers and from the filled nodes, and both ways must give
    // the same draws.
    for (const Case& c : cases)
        for (bool throughNodes : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (throughNodes ? " (nodes)" : " (renderers)"));
            RenderNodeQueue queue;
            std::vector<QueuedDraw> draws;
            for (MeshRenderer* renderer : c.renderers)
            {
                const int index = renderer->FillRenderNode(queue, 0, int(draws.size()), 0);
                ASSERT_GE(index, 0);
                const RenderNode& node = queue.nodes[index];
                // -1 marks an entry without a node, for the path that draws from the renderer. The
                // other fields are the same in both paths.
                draws.push_back(QueuedDraw{node.worldMatrix, renderer, throughNodes ? index : -1,
                                           renderer->GetSubsetIndex(0), node.transformType});
            }
            const DrawBatch batch{draws.data(), int32_t(draws.size()), c.dynamicBatching};
            device.ClearDraws();
            device.ClearCalls();
            // The first entry's callback or renderer draws the whole batch, so it has to deal with
            // the other renderers in it as well.
            if (throughNodes)
                queue.nodes[0].batchCallback(queue, batch, channels, 1);
            else
                c.renderers[0]->RenderBatch(batch, channels);
            std::vector<std::string> drawn;
            for (const RecordedDraw& draw : device.Draws())
                drawn.push_back(draw.fromDynamicVBO ? "merged" : std::to_string(draw.ranges.size()));
            EXPECT_EQ(drawn, c.draws);
            const std::vector<std::string> buffers = device.CallsNamed("DrawBuffers");
            // The renderer with additional streams is last in each list that has it, so its two
            // streams must show in the last call. Where it is absent, the last call must not have
            // two.
            const bool extraDrawn = std::find(c.renderers.begin(), c.renderers.end(), extra) != c.renderers.end();
            // Stops the test before back() is called on an empty list, which would be undefined.
            ASSERT_FALSE(buffers.empty());
            // The additional streams reach the draw of their renderer.
            EXPECT_EQ(buffers.back().rfind("DrawBuffers streams=2", 0) == 0, extraDrawn) << buffers.back();
        }
}

TEST_F(MeshRendererTest, QuadSubMeshesReachTheDeviceAsTriangles)
{
    // The device draws no quads: a quad sub-mesh goes as its triangle list,
    // alone, with additional streams and from a node.
    const std::vector<Vector3f> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Mesh* quad = MakeMesh(corners, {});
    // The mesh is made without index lists, so the sub-mesh has to exist before its quad indices
    // are set.
    quad->SetSubMeshCount(1, false);
    const uint32_t indices[] = {0, 1, 2, 3};
    ASSERT_TRUE(quad->SetIndices(indices, 4, 0, kPrimitiveQuads, 0));
    // Four colours for the four corners, so the streams cover the quad mesh and are joined in the
    // second pass.
    Mesh* colours = MakeMesh(corners, {{0, 1, 2}});
    const std::vector<ColorRGBA32> perVertex(4, ColorRGBA32(10, 20, 30, 40));
    colours->SetColors32(perVertex.data(), 4);
    MeshRenderer* renderer = MakeRenderer(*quad, 1, Vector3f(0, 0, 0));
    ChannelAssigns channels;
    // 0 stands for no additional mesh, so the first pass draws the quad alone and the second with
    // the colour stream.
    for (int32_t additional : {0, colours->GetInstanceID()})
    {
        SCOPED_TRACE(additional);
        renderer->SetAdditionalVertexStreams(additional);
        RenderNodeQueue queue;
        const int index = renderer->FillRenderNode(queue, 0, 0, 0);
        ASSERT_GE(index, 0);
        device.ClearDraws();
        renderer->Render(0, channels);
        queue.nodes[index].drawCallback(queue, index, channels, 0);
        ASSERT_EQ(device.Draws().size(), 2u);
        for (const RecordedDraw& draw : device.Draws())
        {
            EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
            // One quad of 4 indices splits into two triangles, so 6 indices reach the device; 4
            // would mean that the quad went through unchanged.
            EXPECT_EQ(draw.ranges[0].indexCount, 6u);
        }
    }
}
} // namespace
