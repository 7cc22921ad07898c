// The canvas renderer's setters and the once-a-frame copy into the canvas
// records (what each dirty part carries, the vertex totals, the material
// lists' bounds), and the canvas group's inherited alpha.
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/UISystem.h"
#include "tests/Runtime/UI/UITestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Puts renderers through their setters on a small canvas and compares the canvas's records with
// what was set. A setter by itself changes the renderer's state, its dirty flags and the canvas's
// dirty count; the values reach the records when Frame() runs, which also brings flags and count
// back to zero. Tests therefore look at flags and counts before Frame() and at records after it.
// The fixture gives each test a fresh canvas and two materials, the second one serving as the
// value to change to.
class CanvasRendererTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        canvas = MakeCanvas(UI::kScreenSpaceOverlay);
        material = MakeUIMaterial("UI/Test");
        other = MakeUIMaterial("UI/Other");
    }
    // Needs a Frame() that has placed the renderer in this fixture's canvas. The index is looked
    // up at each call because a rebuilt hierarchy can renumber the records; the result is a
    // reference into a vector, so take it again after a frame that may resize it. A renderer moved
    // to another canvas is indexed into that canvas's records, not these.
    const UI::CanvasElementRecord& RecordOf(UI::CanvasRenderer& renderer)
    {
        return canvas->GetRenderData().records[size_t(renderer.GetMainSlot().recordIndex)];
    }

    UI::Canvas* canvas = nullptr;
    Kovex::Material* material = nullptr;
    Kovex::Material* other = nullptr;
};

TEST_F(CanvasRendererTest, TheChangesReachTheRecordsAtTheNextFrame)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(10, 20, 30, 40), material);
    Frame();
    ASSERT_EQ(canvas->GetRenderData().records.size(), 1u);
    EXPECT_EQ(image->GetDirtyFlags(), 0);
    const UI::CanvasElementRecord& record = RecordOf(*image);
    // The record stores the material's instance ID, so the comparison is with the ID and not with
    // the pointer.
    EXPECT_EQ(record.materials[0], material->GetInstanceID());
    EXPECT_EQ(record.drawCount, 1);
    EXPECT_NE(record.meshData, nullptr);
    // One quad: four corners and two triangles of three indices.
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 4u);
    EXPECT_EQ(canvas->GetRenderData().indexTotal, 6u);
    // The element is at the canvas's origin: its quad's corners in canvas space.
    EXPECT_FLOAT_EQ(record.canvasBounds.min.x, 10);
    EXPECT_FLOAT_EQ(record.canvasBounds.min.y, 20);
    EXPECT_FLOAT_EQ(record.canvasBounds.max.x, 40);
    EXPECT_FLOAT_EQ(record.canvasBounds.max.y, 60);
    // The z of rectMin4 is the negated right edge: 10 + 30 = 40, stored as -40. Its counterpart,
    // rectMax4.z, holds the negated left edge.
    EXPECT_EQ(record.rectMin4.z, -40.0f);
    EXPECT_EQ(record.isFlat, 1);

    // One setter call and the record field it must reach. Both functions receive the second
    // material, though only the material row uses it. The lambdas capture nothing, which lets them
    // convert to plain function pointers.
    struct Change
    {
        const char* what;
        void (*apply)(UI::CanvasRenderer&, Kovex::Material*);
        bool (*check)(const UI::CanvasElementRecord&, Kovex::Material*);
    };
    // The rows run on one renderer and add up, so their order matters: the cull set in the third
    // row still holds in the fourth, which shows that a culled element's material is copied too,
    // and it is why the vertex total ends at zero.
    const Change changes[] = {
        {"colour", [](UI::CanvasRenderer& r, Kovex::Material*) { r.SetColor(ColorRGBAf(0.5f, 0.25f, 1, 0.75f)); },
         [](const UI::CanvasElementRecord& c, Kovex::Material*)
         { return c.color == ColorRGBAf(0.5f, 0.25f, 1, 0.75f); }},
        {"clip", [](UI::CanvasRenderer& r, Kovex::Material*) { r.EnableRectClipping(Rectf(1, 2, 3, 4)); },
         [](const UI::CanvasElementRecord& c, Kovex::Material*)
         { return c.clipEnabled == 1 && c.clipRect == Rectf(1, 2, 3, 4); }},
        {"cull", [](UI::CanvasRenderer& r, Kovex::Material*) { r.SetCull(true); },
         [](const UI::CanvasElementRecord& c, Kovex::Material*) { return c.cull == 1; }},
        {"material", [](UI::CanvasRenderer& r, Kovex::Material* m) { r.SetMaterial(m, 0); },
         [](const UI::CanvasElementRecord& c, Kovex::Material* m) { return c.materials[0] == m->GetInstanceID(); }},
    };
    for (const Change& change : changes)
    {
        change.apply(*image, other);
        EXPECT_NE(image->GetDirtyFlags(), 0) << change.what;
        // Exactly one, since the frame of the row before has emptied the list.
        EXPECT_EQ(UI::GetUISystem()->GetDirtyCount(canvas), 1u) << change.what;
        // Drops a batch rebuild still pending from earlier, so the frame starts with the
        // renderer's own change and no leftover request.
        canvas->GetRenderData().ClearFlags(UI::kCanvasRebuildBatches);
        Frame();
        EXPECT_TRUE(change.check(RecordOf(*image), other)) << change.what;
        EXPECT_EQ(UI::GetUISystem()->GetDirtyCount(canvas), 0u) << change.what;
    }
    // Culled: it adds no vertices.
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 0u);
}

// The canvas bounds after each step: a mesh set again with the same
// bounds keeps them, a move or a mesh of other bounds (alone or together)
// carries them along.
TEST_F(CanvasRendererTest, TheCanvasBoundsFollowMovesAndMeshesOfOtherBounds)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(10, 20, 30, 40), material);
    UI::RectTransform* rect = AsRectTransform(&TransformOf(*image));
    ASSERT_NE(rect, nullptr);
    Frame();
    // The steps build on each other. A position is applied only if moves is set; in the other rows
    // it repeats where the element already stands. The bounds are given as x, y, width and height
    // in canvas space.
    struct Step
    {
        const char* what;
        Vector2f position; // the element's anchored position
        Rectf mesh;        // the quad of the mesh it is given
        bool moves, newMesh;
        Rectf bounds;
    };
    // Expected bounds are the mesh rectangle shifted by the position: 10 + 5 = 15 and 20 - 3 = 17
    // for the first move. Positions replace one another instead of adding up, so the next move to
    // 7 gives 17, not 22.
    const Step steps[] = {
        {"same mesh again", {0, 0}, {10, 20, 30, 40}, false, true, {10, 20, 30, 40}},
        {"moved", {5, -3}, {10, 20, 30, 40}, true, false, {15, 17, 30, 40}},
        {"moved, same mesh again", {7, 0}, {10, 20, 30, 40}, true, true, {17, 20, 30, 40}},
        {"mesh of other bounds", {7, 0}, {0, 0, 8, 4}, false, true, {7, 0, 8, 4}},
        {"both", {0, 1}, {1, 2, 3, 4}, true, true, {1, 3, 3, 4}},
    };
    for (const Step& step : steps)
    {
        if (step.moves)
            rect->SetAnchoredPosition(step.position);
        if (step.newMesh)
            image->SetMesh(MakeQuadMesh(step.mesh, ColorRGBAf(1, 1, 1, 1)));
        Frame();
        const UI::CanvasBounds& b = RecordOf(*image).canvasBounds;
        EXPECT_EQ(b.min, Vector3f(step.bounds.x, step.bounds.y, 0)) << step.what;
        EXPECT_EQ(b.max, Vector3f(step.bounds.x + step.bounds.width, step.bounds.y + step.bounds.height, 0))
            << step.what;
        // The negated left edge has to follow the bounds as well: -15 after the first move.
        EXPECT_EQ(RecordOf(*image).rectMax4.z, -step.bounds.x) << step.what;
    }
}

// The dirty list: each renderer once however often it changed, taken off
// when it is destroyed, and listed under its new canvas after a move.
TEST_F(CanvasRendererTest, ARendererIsListedOnceAndLeavesTheListWhenDestroyedOrMoved)
{
    UI::CanvasRenderer* first = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    UI::CanvasRenderer* second = MakeImage(TransformOf(*canvas), Rectf(10, 0, 5, 5), material);
    Frame();
    UI::UISystem& system = *UI::GetUISystem();
    first->SetColor(ColorRGBAf(1, 0, 0, 1));
    first->SetColor(ColorRGBAf(0, 1, 0, 1));
    first->SetCull(true);
    second->SetColor(ColorRGBAf(0, 0, 1, 1));
    // Four setter calls on two renderers make two entries.
    EXPECT_EQ(system.GetDirtyCount(canvas), 2u);

    // The count is read before any frame runs, so it is the destruction that takes the entry off.
    // The second pointer must not be used from here on.
    DestroyObjectImmediateChecked(&second->GetGameObject(), true);
    EXPECT_EQ(system.GetDirtyCount(canvas), 1u);
    Frame();
    EXPECT_EQ(system.GetDirtyCount(canvas), 0u);
    // Of the two colours set before the frame, the last one is copied.
    EXPECT_EQ(RecordOf(*first).color, ColorRGBAf(0, 1, 0, 1));

    UI::Canvas* elsewhere = MakeCanvas(UI::kScreenSpaceOverlay);
    // Marked under the old canvas first, then moved and marked again, so an entry left behind in
    // the old list would show in the counts below.
    first->SetColor(ColorRGBAf(1, 1, 0, 1));
    static_cast<Transform*>(first->GetGameObject().GetTransform())
        ->SetParent(&TransformOf(*elsewhere), kLocalPositionStays);
    first->SetColor(ColorRGBAf(1, 1, 1, 1));
    Frame();
    EXPECT_EQ(system.GetDirtyCount(canvas), 0u);
    EXPECT_EQ(system.GetDirtyCount(elsewhere), 0u);
    ASSERT_EQ(elsewhere->GetRenderData().records.size(), 1u);
    EXPECT_EQ(elsewhere->GetRenderData().records[0].color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(canvas->GetRenderData().records.empty());
}

TEST_F(CanvasRendererTest, SettingTheSameColourStillMarksTheRenderer)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    Frame();
    // Unlike a mesh set again unchanged, a colour is not compared with the current one. The whole
    // flag mask is checked, so a change in which bits a colour raises fails here.
    image->SetColor(image->GetColor());
    EXPECT_EQ(image->GetDirtyFlags(), 0x840);
}

// A mesh set again marks the renderer only when its geometry or bounds
// changed since it was set: writing to a mesh the renderer holds copies its
// data first, so the same data is the same geometry.
TEST_F(CanvasRendererTest, AMeshSetAgainUnchangedMarksNothing)
{
    // One way to alter a mesh the renderer already holds, with the exact flags that setting it
    // again must raise. Changed bounds over the same data raise the same flags as new vertices;
    // only newData tells the two apart.
    struct Case
    {
        const char* what;
        void (*change)(Mesh&);
        uint16_t flags;
        bool newData;     // the record holds other mesh data after the next frame
        float boundsMinX; // of the record's canvas bounds
    };
    // The left edges: 10 from the untouched quad, 2 from the corners moved out to it, and 24 - 15
    // = 9 from the box given as centre and extent.
    const Case cases[] = {
        {"unchanged", [](Mesh&) {}, 0, false, 10},
        {"vertices written",
         [](Mesh& mesh)
         {
             const Vector3f moved[4] = {{2, 20, 0}, {40, 20, 0}, {40, 60, 0}, {2, 60, 0}};
             mesh.SetVertices(moved, 4);
             mesh.RecalculateBounds();
         },
         0x825, true, 2},
        {"bounds alone", [](Mesh& mesh) { mesh.SetLocalAABB(AABB(Vector3f(24, 40, 0), Vector3f(15, 20, 0))); }, 0x825,
         false, 9},
    };
    for (const Case& c : cases)
    {
        // The small quad it is made with is replaced before the first frame by a mesh the test
        // keeps a pointer to and can write to.
        UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 1, 1), material);
        Mesh* mesh = MakeQuadMesh(Rectf(10, 20, 30, 40), ColorRGBAf(1, 1, 1, 1));
        image->SetMesh(mesh);
        Frame();
        // Kept only to compare addresses after the next frame; it is never read through.
        const SharedMeshData* held = RecordOf(*image).meshData;
        c.change(*mesh);
        image->SetMesh(mesh);
        EXPECT_EQ(image->GetDirtyFlags(), c.flags) << c.what;
        EXPECT_EQ(UI::GetUISystem()->GetDirtyCount(canvas), c.flags != 0 ? 1u : 0u) << c.what;
        Frame();
        EXPECT_EQ(RecordOf(*image).meshData != held, c.newData) << c.what;
        EXPECT_FLOAT_EQ(RecordOf(*image).canvasBounds.min.x, c.boundsMinX) << c.what;
        // Leaves the canvas without elements, so the next case's dirty count covers its own
        // renderer alone.
        DestroyObjectImmediateChecked(&image->GetGameObject(), true);
        Frame();
    }
}

TEST_F(CanvasRendererTest, MaterialIndicesOutsideTheListAreRefused)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    image->SetMaterialCount(2);
    LogCapture log;
    // With two materials, 2 is the first index past the end and -1 lies before the start. The pop
    // list was never given a size, so both indices miss it as well. Two indices through two
    // setters give the four messages.
    for (const int index : {2, -1})
    {
        image->SetMaterial(other, index);
        image->SetPopMaterial(other, index);
    }
    EXPECT_EQ(log.CountExactly("Failed setting material. Index is out of bounds."), 4u);
    image->SetMaterial(other, 1);
    Frame();
    // Two materials on a one-submesh mesh: one draw.
    EXPECT_EQ(RecordOf(*image).drawCount, 1);
    EXPECT_EQ(RecordOf(*image).materials[1], other->GetInstanceID());
}

TEST_F(CanvasRendererTest, ANegativeMaterialCountIsRefusedAndChangesNothing)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    // Clears the flags raised by creating the element, so the zero at the end speaks for the
    // refused calls alone.
    Frame();
    LogCapture log;
    image->SetMaterialCount(-3);
    image->SetPopMaterialCount(-1);
    EXPECT_EQ(log.Count("must not be negative"), 2u);
    EXPECT_EQ(image->GetMaterialCount(), 1);
    EXPECT_EQ(image->GetPopMaterialCount(), 0);
    EXPECT_EQ(image->GetDirtyFlags(), 0);
}

TEST_F(CanvasRendererTest, APopInstructionDoublesTheContributionAtTheNextMeshChange)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    Frame();
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 4u);
    image->SetHasPopInstruction(true);
    // Culling on and off again leaves the element visible, so it still counts towards the totals.
    image->SetCull(true);
    image->SetCull(false);
    Frame();
    // The hierarchy was rebuilt: a main and a pop record, twice the vertices.
    EXPECT_EQ(canvas->GetRenderData().records.size(), 2u);
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 8u);
    EXPECT_EQ(canvas->GetRenderData().indexTotal, 12u);
    EXPECT_EQ(image->GetAbsoluteDepth(), 0);
    // With no child in between, the pop record comes directly after the main one.
    EXPECT_EQ(image->GetPopSlot().absoluteDepth, 1);
}

TEST_F(CanvasRendererTest, ClearedRenderersHaveMovedUntilTheNextSync)
{
    UI::CanvasRenderer* image = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    Frame();
    EXPECT_FALSE(image->GetHasMoved());
    image->Clear();
    EXPECT_TRUE(image->GetHasMoved());
    EXPECT_EQ(image->GetMaterialCount(), 0);
    EXPECT_EQ(image->GetColor(), ColorRGBAf(1, 1, 1, 1));
    Frame();
    EXPECT_FALSE(image->GetHasMoved());
    // The cleared element keeps its record, now without mesh data, so looking it up stays valid
    // while it adds no vertices.
    EXPECT_EQ(RecordOf(*image).meshData, nullptr);
    EXPECT_EQ(canvas->GetRenderData().vertexTotal, 0u);
}

TEST_F(CanvasRendererTest, DepthsNumberTheElementsInHierarchyOrder)
{
    UI::CanvasRenderer* first = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    UI::CanvasRenderer* child = MakeImage(TransformOf(*first), Rectf(0, 0, 5, 5), material);
    UI::CanvasRenderer* second = MakeImage(TransformOf(*canvas), Rectf(0, 0, 5, 5), material);
    // No depth is assigned until a frame has walked the hierarchy.
    EXPECT_EQ(first->GetAbsoluteDepth(), -1);
    Frame();
    EXPECT_EQ(first->GetAbsoluteDepth(), 0);
    // An element's children are numbered before its next sibling.
    EXPECT_EQ(child->GetAbsoluteDepth(), 1);
    EXPECT_EQ(second->GetAbsoluteDepth(), 2);
}

TEST_F(CanvasRendererTest, GroupsMultiplyTheirAlphasUnlessOneIgnoresItsParents)
{
    Kovex::GameObject& outerObject = *CreateGameObject("Outer", {"RectTransform", "CanvasGroup"});
    auto* outerTransform = static_cast<Transform*>(outerObject.GetTransform());
    outerTransform->SetParent(&TransformOf(*canvas), kLocalPositionStays);
    auto* outer = static_cast<UI::CanvasGroup*>(outerObject.QueryComponentExactClassID(UI::CanvasGroup::kClassID));
    UI::CanvasRenderer* image = MakeImage(*outerTransform, Rectf(0, 0, 5, 5), material);
    // This group sits on the image's own object, beneath the outer one.
    auto* inner = static_cast<UI::CanvasGroup*>(
        AddComponent(image->GetGameObject(), UI::CanvasGroup::kClassID, nullptr, nullptr));
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    Frame();
    // 0.5 * 0.5; once the inner group ignores its parents, only its own 0.5 remains.
    EXPECT_FLOAT_EQ(RecordOf(*image).groupAlpha, 0.25f);
    inner->SetIgnoreParentGroups(true);
    Frame();
    EXPECT_FLOAT_EQ(RecordOf(*image).groupAlpha, 0.5f);
    // Alpha is limited to 1 in the setter itself, so no frame is needed before reading it back.
    inner->SetAlpha(1.5f);
    EXPECT_EQ(inner->GetAlpha(), 1.0f);
}
} // namespace
