#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/engine/Canvas.h"
#include "scripts/ui/Graphic.h"
#include "scripts/ui/RawImage.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
// Keeps the last mesh, material and texture it was given, plus counts of mesh uploads and clears.
// The counts tell a skipped rebuild from one that produced the same data again.
class RecordingRenderer : public CanvasRendererTarget
{
public:
    bool cull() const override { return culled; }
    void SetMesh(const MeshStreams& mesh) override
    {
        // The parameter hides the member of the same name, so this-> is required for the copy to
        // land in the recorder.
        this->mesh = mesh;
        ++meshes;
    }
    void SetMaterial(Object* m, int) override { material = m; }
    void SetTexture(Object* t) override { texture = t; }
    void Clear() override { ++clears; }

    bool culled = false;
    MeshStreams mesh;
    int meshes = 0, clears = 0;
    Object* material = nullptr;
    Object* texture = nullptr;
};

// Canvas handles are built from the addresses of these two constants, so what matters is that they
// are distinct objects. The flag beside the pointer in a handle says whether the canvas is alive.
const int kCanvasA = 1, kCanvasB = 2;

// An engine object whose native side is the object itself (alive until
// Destroy clears it).
struct TestObject : Object
{
    TestObject() : Object{} { m_CachedPtr = this; }
    void Destroy() { m_CachedPtr = nullptr; }
};
// These need static lifetime: Graphic::whiteTexture() still points at kWhite after a test ends,
// since TearDown does not put the earlier value back.
TestObject kWhite, kVideoFrame;

class GraphicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entries left by a test that never disabled its graphic must not be rebuilt or counted in
        // the next one.
        CanvasUpdateRegistry::instance().Reset();
        GraphicRegistry::instance().Reset();
        Graphic::whiteTexture() = &kWhite;
    }
    void TearDown() override
    {
        CanvasUpdateRegistry::instance().Reset();
        GraphicRegistry::instance().Reset();
    }
    template <class G>
    void Host(G& graphic, Rect rect)
    {
        // Wires up the surroundings without enabling the graphic; a test that wants a rebuild
        // calls OnEnable afterwards. Graphics hosted in the same test share m_Renderer, so the
        // latest rebuild overwrites the recorded mesh.
        graphic.host.rect = rect;
        graphic.host.renderer = &m_Renderer;
        graphic.host.canvas = {&kCanvasA, true};
    }
    RecordingRenderer m_Renderer;
    UITestLog m_Log;
};

struct Corner
{
    float x, y, u, v;
};
// Corners go bottom-left, top-left, top-right, bottom-right. A failed size check leaves this
// helper before the indexing below, but the calling test carries on.
void ExpectQuad(const MeshStreams& mesh, const Corner (&corners)[4])
{
    ASSERT_EQ(mesh.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(mesh.vertices[i].x, corners[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(mesh.vertices[i].y, corners[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(mesh.uv0[i].x, corners[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(mesh.uv0[i].y, corners[i].v) << "vertex " << i;
    }
    // Both triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(GraphicTest, TheDefaultQuadFillsTheRect)
{
    Graphic graphic;
    Host(graphic, {-50, -25, 100, 50});
    graphic.m_Color = {1, 0.5f, 0, 1};
    graphic.OnEnable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    // The rect holds x, y, width and height, so the far corner is -50 + 100 = 50 and -25 + 50 =
    // 25.
    ExpectQuad(m_Renderer.mesh, {{-50, -25, 0, 0}, {-50, 25, 0, 1}, {50, 25, 1, 1}, {50, -25, 1, 0}});
    // 0.5 x 255 is 127.5, and the expected 127 pins down that the fraction is dropped; rounding to
    // the nearest even number would give 128.
    EXPECT_EQ(m_Renderer.mesh.colors[0].g, 127);
    EXPECT_EQ(m_Renderer.texture, &kWhite);
    EXPECT_FALSE(graphic.verticesDirty());
    EXPECT_FALSE(graphic.materialDirty());
}

TEST_F(GraphicTest, OnlyRealChangesMarkDirty)
{
    Graphic graphic;
    Host(graphic, {0, 0, 10, 10});
    int vertices = 0;
    graphic.RegisterDirtyVerticesCallback([&] { ++vertices; });
    // White is what a new graphic already has, so this setter must stay silent. The raycast flag
    // does not affect the mesh and must not mark vertices either.
    graphic.set_color({1, 1, 1, 1});
    graphic.set_raycastTarget(false);
    EXPECT_EQ(vertices, 0);
    EXPECT_FALSE(graphic.verticesDirty());
    graphic.set_color({1, 1, 1, 0.5f});
    EXPECT_EQ(vertices, 1);
    EXPECT_TRUE(graphic.verticesDirty());

    Graphic inactive;
    inactive.host.activeAndEnabled = false;
    inactive.set_color({0, 0, 0, 1});
    EXPECT_FALSE(inactive.verticesDirty()) << "nothing is marked while inactive";
}

TEST_F(GraphicTest, DirtyCallbacksRunInTheirOrderUntilUnregistered)
{
    Graphic graphic;
    Host(graphic, {0, 0, 10, 10});
    std::string calls;
    const uint64_t layout = graphic.RegisterDirtyLayoutCallback([&] { calls += "L "; });
    const uint64_t first = graphic.RegisterDirtyVerticesCallback([&] { calls += "V1 "; });
    graphic.RegisterDirtyVerticesCallback([&] { calls += "V2 "; });
    const uint64_t material = graphic.RegisterDirtyMaterialCallback([&] { calls += "M "; });
    // One call tells layout listeners first, then vertices, then material, and listeners of one
    // kind run in the order they registered.
    graphic.SetAllDirty();
    EXPECT_EQ(calls, "L V1 V2 M ");

    calls.clear();
    // The handle returned at registration removes that one listener; V2, registered for the same
    // event, has to survive.
    graphic.UnregisterDirtyVerticesCallback(first);
    graphic.UnregisterDirtyMaterialCallback(material);
    graphic.SetAllDirty();
    EXPECT_EQ(calls, "L V2 ");
    calls.clear();
    graphic.UnregisterDirtyLayoutCallback(layout);
    graphic.SetLayoutDirty();
    graphic.SetMaterialDirty();
    EXPECT_EQ(calls, "");

    graphic.host.activeAndEnabled = false;
    graphic.SetVerticesDirty();
    EXPECT_EQ(calls, "") << "nothing is marked, nobody told, while inactive";
}

TEST_F(GraphicTest, ACulledRendererKeepsTheDirtFlags)
{
    Graphic graphic;
    Host(graphic, {0, 0, 10, 10});
    graphic.OnEnable();
    // Enabling has marked the graphic dirty, but a culled renderer gets no mesh. The flag must
    // stay set, or the graphic would come back into view with stale contents.
    m_Renderer.culled = true;
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Renderer.meshes, 0);
    EXPECT_TRUE(graphic.verticesDirty());
    m_Renderer.culled = false;
    // The graphic is marked again after it becomes visible, and the next update then uploads
    // exactly one mesh and clears the flag.
    graphic.SetVerticesDirty();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Renderer.meshes, 1);
    EXPECT_FALSE(graphic.verticesDirty());
}

TEST_F(GraphicTest, ADisabledGraphicIsNotRebuiltAndItsRendererIsCleared)
{
    Graphic graphic;
    Host(graphic, {0, 0, 10, 10});
    graphic.OnEnable();
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(graphic.host.canvas).Count(), 1);
    // Disabling comes before the update, so the rebuild requested by OnEnable must be dropped, and
    // the renderer is cleared once to remove what it was showing.
    graphic.OnDisable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Renderer.meshes, 0);
    EXPECT_EQ(m_Renderer.clears, 1);
    const IndexedSet<Graphic*>& set = GraphicRegistry::GetGraphicsForCanvas(graphic.host.canvas);
    EXPECT_EQ(set.Count(), 0);
    // Compares the addresses of the two sets, since both are empty and their contents could not
    // tell them apart.
    EXPECT_NE(&set, &GraphicRegistry::GetGraphicsForCanvas({&kCanvasB, true})) << "an emptied canvas keeps its own set";
}

TEST_F(GraphicTest, TheRegistryIgnoresDeadCanvasesAndDuplicates)
{
    Graphic graphic;
    // The second registration must not add a second entry, the one on a dead canvas must be
    // dropped, and unregistering from a canvas that never held the graphic must do no harm.
    GraphicRegistry::RegisterGraphicForCanvas({&kCanvasA, true}, &graphic);
    GraphicRegistry::RegisterGraphicForCanvas({&kCanvasA, true}, &graphic);
    GraphicRegistry::RegisterGraphicForCanvas({&kCanvasB, false}, &graphic);
    GraphicRegistry::UnregisterGraphicForCanvas({&kCanvasB, true}, &graphic);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasA, true}).Count(), 1);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasB, true}).Count(), 0);
    // Unregistering through a dead handle is ignored as well, even though its pointer matches a
    // canvas with an entry, so the count stays 1.
    GraphicRegistry::UnregisterGraphicForCanvas({&kCanvasA, false}, &graphic);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasA, true}).Count(), 1);
}

TEST_F(GraphicTest, MeshModifiersRewriteBothMeshPaths)
{
    Shadow shadow;
    Graphic legacy; // the mesh form
    Host(legacy, {0, 0, 10, 10});
    legacy.host.getMeshModifiers = [&](std::vector<MeshEffect*>& into) { into.push_back(&shadow); };
    legacy.OnEnable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    // Modifiers work on a plain triangle list, where the quad's two triangles take 6 vertices. The
    // shadow adds one copy: 6 x 2 = 12.
    EXPECT_EQ(m_Renderer.mesh.vertices.size(), 12u);

    RawImage raw; // the vertex-helper form
    Host(raw, {0, 0, 10, 10});
    Outline outline;
    raw.host.getMeshModifiers = [&](std::vector<MeshEffect*>& into) { into.push_back(&outline); };
    raw.OnEnable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    // The outline adds four shifted copies to the original: 6 x 5 = 30.
    EXPECT_EQ(m_Renderer.mesh.vertices.size(), 30u);
}

TEST_F(GraphicTest, ANegativeRectGivesAnEmptyMesh)
{
    RawImage raw;
    Host(raw, {0, 0, -5, 10});
    raw.OnEnable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    // The renderer still receives one mesh, an empty one, so a graphic that shrinks below zero
    // does not keep its former picture.
    EXPECT_EQ(m_Renderer.meshes, 1);
    EXPECT_TRUE(m_Renderer.mesh.vertices.empty());
}

TEST_F(GraphicTest, PixelPerfectCanvasesSnapTheRect)
{
    Graphic graphic;
    Host(graphic, {0.3f, 0.6f, 10, 10});
    graphic.host.pixelPerfect = true;
    // Stands in for the canvas's snapping: 0.6 rounds to 1. It stays assigned below, where
    // switching pixelPerfect off must be enough to bypass it.
    graphic.host.pixelAdjustRect = [](Rect r) { return Rect{std::round(r.x), std::round(r.y), r.width, r.height}; };
    EXPECT_EQ(graphic.GetPixelAdjustedRect().y, 1.0f);
    graphic.host.pixelPerfect = false;
    EXPECT_EQ(graphic.GetPixelAdjustedRect().y, 0.6f);
}

TEST_F(GraphicTest, RawImageMapsItsUVRect)
{
    RawImage raw;
    Host(raw, {0, 0, 200, 100});
    raw.set_texture(&kVideoFrame);
    raw.OnEnable();
    // Starts at u 0.5 with a width of 0.5, so the quad shows the right half of the texture, u 0.5
    // to 1.
    raw.set_uvRect({0.5f, 0, 0.5f, 1});
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    ExpectQuad(m_Renderer.mesh, {{0, 0, 0.5f, 0}, {0, 100, 0.5f, 1}, {200, 100, 1, 1}, {200, 0, 1, 0}});
    EXPECT_EQ(m_Renderer.texture, &kVideoFrame);

    raw.set_uvRect({1, 0, -1, 1}); // mirrored
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    // A negative width runs u backwards from 1 to 1 - 1 = 0, so the left edge samples the
    // texture's right side.
    EXPECT_FLOAT_EQ(m_Renderer.mesh.uv0[0].x, 1.0f);
    EXPECT_FLOAT_EQ(m_Renderer.mesh.uv0[2].x, 0.0f);

    const int meshes = m_Renderer.meshes;
    raw.set_uvRect({1, 0, -1, 1});
    raw.set_texture(&kVideoFrame);
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Renderer.meshes, meshes) << "the same values cause no rebuild";
}

TEST_F(GraphicTest, RawImageWithoutATextureDrawsTheWhiteTexture)
{
    RawImage raw;
    Host(raw, {0, 0, 10, 10});
    raw.OnEnable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Renderer.mesh.vertices.size(), 4u);
    EXPECT_EQ(m_Renderer.texture, &kWhite);
}

TEST_F(GraphicTest, RawImageNativeSizeScalesByTheUVRect)
{
    RawImage raw;
    // 1280 x 0.5 = 640 wide, while the full v range leaves the height at 720.
    raw.m_UVRect = {0, 0, 0.5f, 1};
    const Vector2 size = raw.NativeSizeFor(1280, 720);
    EXPECT_EQ(size.x, 640.0f);
    EXPECT_EQ(size.y, 720.0f);
    // Both axes land on a tie here: 10 x 0.25 and 5 x 0.5 are each 2.5, which goes to 2 rather
    // than 3.
    raw.m_UVRect = {0, 0, 0.25f, 0.5f};
    EXPECT_EQ(raw.NativeSizeFor(10, 5).x, 2.0f) << "2.5 rounds to the even neighbour";
    EXPECT_EQ(raw.NativeSizeFor(10, 5).y, 2.0f);
}
}
}

namespace KovexEngine::UI
{
namespace
{
TEST_F(GraphicTest, RaycastFiltersAndTheIgnoreParentGroupsRule)
{
    Graphic graphic;
    std::vector<std::string> asked;
    auto filter = [&](const char* name, bool answer, bool group = false, bool ignoreParents = false)
    {
        RaycastFilter f;
        f.isCanvasGroup = group;
        f.ignoreParentGroups = ignoreParents;
        // The name and the answer are captured by value because the filter outlives this call; the
        // log is the test's own local and is shared by reference.
        f.isRaycastLocationValid = [&asked, name, answer](Vector2, const EventCamera*)
        {
            asked.push_back(name);
            return answer;
        };
        return f;
    };
    // Each inner list holds the filters of one object, from the graphic itself outwards to the
    // root.
    graphic.host.raycastFilters = {
        {filter("own image", true)},
        {filter("parent group", true, true, true)},
        {filter("grandparent group", false, true), filter("grandparent mask", true)},
        {filter("root mask", true)},
    };
    // The parent group ignores the groups above it, so the refusing grandparent group is never
    // asked. Masks are not groups and are still consulted all the way up.
    EXPECT_TRUE(graphic.Raycast({1, 2}));
    EXPECT_EQ(asked, (std::vector<std::string>{"own image", "parent group", "grandparent mask", "root mask"}));

    graphic.host.raycastFilters[1][0].ignoreParentGroups = false;
    asked.clear();
    // With the flag off the grandparent group counts again, and its refusal ends the walk: it is
    // the last name in the log, with neither mask asked after it.
    EXPECT_FALSE(graphic.Raycast({1, 2})) << "the grandparent group is tested and refuses";
    EXPECT_EQ(asked.back(), "grandparent group");

    graphic.host.activeAndEnabled = false;
    asked.clear();
    // An inactive graphic refuses before it consults a filter.
    EXPECT_FALSE(graphic.Raycast({1, 2}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(GraphicTest, MovingUnderAnotherCanvasMovesTheRegistration)
{
    Graphic graphic;
    Host(graphic, {0, 0, 10, 10});
    graphic.OnEnable();
    // The graphic has to leave the set of its old canvas as it joins the new one, or it would be
    // listed under both.
    graphic.OnCanvasHierarchyChanged({&kCanvasB, true});
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasA, true}).Count(), 0);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasB, true}).IndexOf(&graphic), 0);

    // Reparenting comes in two steps: the graphic leaves its canvas before the move and joins the
    // one it is given afterwards, so in between it belongs to neither.
    graphic.OnBeforeTransformParentChanged();
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasB, true}).Count(), 0);
    graphic.OnTransformParentChanged({&kCanvasA, true});
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas({&kCanvasA, true}).Count(), 1);
    graphic.OnDisable();
}
}
}
