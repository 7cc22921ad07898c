// A UI built by a test script (an image and a text under an overlay
// canvas, each with the engine assembly's canvas renderer) rebuilds through
// the canvas update registry when the player loop fires the canvases'
// will-render event, and its meshes reach the native canvas batches: the
// recorded draws carry the image's quad and colour and the text's glyph
// quads, a colour change is rebuilt on the next frame and nothing is
// rebuilt when nothing changed. Pixel snapping and raycast filtering come
// from the engine's canvas and canvas groups.
#include "tests/scripts/ui/Canvas/ScriptUI.h"

namespace
{
const bool g_TextClassesAdded = (AddRenderLoopTestClasses(&RegisterTextClasses), true);
}
using namespace script_canvas;

namespace
{
// One vertex of a recorded draw's 60-byte canvas vertices.
struct DrawnVertex
{
    float x, y;
    std::array<uint8_t, 4> colour;
};

DrawnVertex VertexOf(const RecordedDraw& draw, uint32_t index)
{
    DrawnVertex v{};
    const uint8_t* at = draw.vertices.data() + size_t(index) * 60;
    std::memcpy(&v.x, at, 4);
    std::memcpy(&v.y, at + 4, 4);
    std::memcpy(v.colour.data(), at + 24, 4);
    return v;
}

const RecordedDraw* DrawWithIndices(const std::vector<RecordedDraw>& draws, uint32_t indexCount)
{
    for (const RecordedDraw& draw : draws)
        if (!draw.ranges.empty() && draw.ranges[0].indexCount == indexCount)
            return &draw;
    return nullptr;
}
}

class ScriptCanvasTest : public ScriptCanvasTestBase
{
};

// The canvas's origin is the screen's centre; the image's rect is
// (-50, -25, 100, 50) in its own space, 60 units left of the centre, so its
// quad spans x -110..-10 and y -25..25 in the canvas.
TEST_F(ScriptCanvasTest, AnImageAndATextRebuildThroughTheRegistryIntoTheCanvasBatches)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    K::Texture* white = Managed<K::Texture>(MakePointTexture(1, 1, &whiteTexel));
    ScriptUI ui(*this, *canvas, TransformOf(*canvas), Managed<K::Material>(MakeUIMaterial("UI/Test")), white);
    EXPECT_EQ(ui.imageNative->GetMainSlot().recordIndex, -1) << "nothing reached the canvas yet";

    Frame();
    EXPECT_FALSE(ui.image.verticesDirty()) << "rebuilt in the will-render step";
    EXPECT_FALSE(ui.text.verticesDirty());
    const UI::CanvasElementRecord& imageRecord =
        canvas->GetRenderData().records[size_t(ui.imageNative->GetMainSlot().recordIndex)];
    EXPECT_EQ(imageRecord.subMeshes[0].vertexCount, 4u);
    EXPECT_EQ(imageRecord.subMeshes[0].indexCount, 6u);
    const UI::CanvasElementRecord& textRecord =
        canvas->GetRenderData().records[size_t(ui.textNative->GetMainSlot().recordIndex)];
    EXPECT_EQ(textRecord.subMeshes[0].vertexCount, 8u) << "two glyph quads";
    EXPECT_EQ(textRecord.subMeshes[0].indexCount, 12u);
    EXPECT_NE(imageRecord.texture, textRecord.texture) << "white for the image, the font's atlas for the text";

    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    const std::vector<RecordedDraw>& draws = device.Draws();
    ASSERT_EQ(draws.size(), 2u) << "one material, two textures: two batches";
    const RecordedDraw* imageDraw = DrawWithIndices(draws, 6);
    ASSERT_NE(imageDraw, nullptr);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint32_t i = 0; i < 4; ++i)
    {
        const DrawnVertex v = VertexOf(*imageDraw, imageDraw->ranges[0].baseVertex + i);
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.colour, (std::array<uint8_t, 4>{255, 0, 0, 255})) << "the image's colour in its vertices";
    }
    EXPECT_EQ(minX, -110.0f);
    EXPECT_EQ(maxX, -10.0f);
    EXPECT_EQ(minY, -25.0f);
    EXPECT_EQ(maxY, 25.0f);
    const RecordedDraw* textDraw = DrawWithIndices(draws, 12);
    ASSERT_NE(textDraw, nullptr);
    for (uint32_t i = 0; i < 8; ++i)
    {
        const DrawnVertex v = VertexOf(*textDraw, textDraw->ranges[0].baseVertex + i);
        EXPECT_GT(v.x, 10.0f) << "inside the text's rect, x 10..130";
        EXPECT_LT(v.x, 130.0f);
    }

    // Nothing changed: nothing is rebuilt.
    Frame();
    EXPECT_FALSE(ui.imageNative->GetHasMoved());
    EXPECT_EQ(ui.imageNative->GetDirtyFlags(), 0);

    // A colour set by script is rebuilt on the next frame.
    ui.image.set_color({0, 0, 1, 1});
    EXPECT_TRUE(ui.image.verticesDirty());
    Frame();
    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    imageDraw = DrawWithIndices(device.Draws(), 6);
    ASSERT_NE(imageDraw, nullptr);
    EXPECT_EQ(VertexOf(*imageDraw, imageDraw->ranges[0].baseVertex).colour, (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(ScriptCanvasTest, ADisabledGraphicClearsItsRendererAndLeavesTheBatches)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    K::Texture* white = Managed<K::Texture>(MakePointTexture(1, 1, &whiteTexel));
    ScriptUI ui(*this, *canvas, TransformOf(*canvas), Managed<K::Material>(MakeUIMaterial("UI/Test")), white);
    Frame();
    ASSERT_EQ(canvas->GetBatchData().usedBatches, 2);

    ui.image.OnDisable();
    EXPECT_EQ(ui.imageNative->GetMaterialCount(), 0) << "cleared";
    Frame();
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 1) << "only the text is left";
}

// At scale factor 2 an element of 100.3 x 50.7 at the centre has the rect
// (-50.15, -25.35, 100.3, 50.7), whose edges snap to the half-unit pixel
// grid as (-50, -25.5, 100, 51); without pixel snapping it stays.
TEST_F(ScriptCanvasTest, APixelPerfectCanvasSnapsTheGraphicsRect)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    canvas->SetScaleFactor(2);
    UI::CanvasRenderer* native = MakeElement(TransformOf(*canvas), Vector2f(100.3f, 50.7f));
    UI::RectTransform* rect = AsRectTransform(&TransformOf(*native));
    KUI::Image image;
    const Rectf r = rect->GetRect();
    image.host.rect = {r.x, r.y, r.width, r.height};
    struct Case
    {
        bool pixelPerfect;
        KovexEngine::Rect expected;
    };
    for (const Case& c : {Case{true, {-50, -25.5f, 100, 51}}, Case{false, {-50.15f, -25.35f, 100.3f, 50.7f}}})
    {
        canvas->SetPixelPerfect(c.pixelPerfect);
        KUI::UseCanvas(image.host, Managed<K::Canvas>(canvas), Managed<K::RectTransform>(rect));
        const KovexEngine::Rect adjusted = image.GetPixelAdjustedRect();
        EXPECT_FLOAT_EQ(adjusted.x, c.expected.x) << "pixel perfect " << c.pixelPerfect;
        EXPECT_FLOAT_EQ(adjusted.y, c.expected.y);
        EXPECT_FLOAT_EQ(adjusted.width, c.expected.width);
        EXPECT_FLOAT_EQ(adjusted.height, c.expected.height);
    }
    KUI::UseCanvas(image.host, nullptr, Managed<K::RectTransform>(rect));
    EXPECT_FALSE(image.host.canvas.alive);
    EXPECT_EQ(image.GetPixelAdjustedRect().x, r.x) << "no canvas, no snapping";
}

// A graphic under two canvas groups: a group that does not block raycasts
// refuses the graphic's hits, unless a group nearer the graphic ignores
// its parent groups.
TEST_F(ScriptCanvasTest, CanvasGroupsFilterAGraphicsRaycastsUpTheHierarchy)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    auto group = [&](const char* name, ::Transform& parent)
    {
        Kovex::GameObject* gameObject = CreateGameObject(name, {"RectTransform", "CanvasGroup"});
        static_cast<::Transform*>(gameObject->GetTransform())->SetParent(&parent, kLocalPositionStays);
        return Get<UI::CanvasGroup>(gameObject);
    };
    UI::CanvasGroup* outer = group("Outer", TransformOf(*canvas));
    UI::CanvasGroup* inner = group("Inner", TransformOf(*outer));
    struct Case
    {
        bool outerBlocks, innerBlocks, innerIgnoresParents, hit;
    };
    for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false}, Case{false, true, true, true},
                          Case{true, false, true, false}})
    {
        outer->SetBlocksRaycasts(c.outerBlocks);
        inner->SetBlocksRaycasts(c.innerBlocks);
        inner->SetIgnoreParentGroups(c.innerIgnoresParents);
        KUI::Image image;
        // The graphic's own level, its parent's, then the parent's parent's.
        image.host.raycastFilters = {{},
                                     {KUI::CanvasGroupFilter(Managed<K::CanvasGroup>(inner))},
                                     {KUI::CanvasGroupFilter(Managed<K::CanvasGroup>(outer))}};
        EXPECT_EQ(image.Raycast({0, 0}), c.hit)
            << "outer " << c.outerBlocks << ", inner " << c.innerBlocks << ", ignores " << c.innerIgnoresParents;
    }
}

// The same walk over the engine's objects, read at each raycast: a group
// that does not block refuses the point below it unless a group nearer the
// graphic ignores its parents.
TEST_F(ScriptCanvasTest, TheCanvasGroupsAboveAnEngineObjectAreReadAtEachRaycast)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    auto child = [&](Kovex::GameObject* gameObject, ::Transform& parent)
    {
        static_cast<::Transform*>(gameObject->GetTransform())->SetParent(&parent, kLocalPositionStays);
        return gameObject;
    };
    auto transformOf = [](Kovex::GameObject* gameObject)
    { return static_cast<::Transform*>(gameObject->GetTransform()); };
    Kovex::GameObject* outerObject =
        child(CreateGameObject("Outer", {"RectTransform", "CanvasGroup"}), TransformOf(*canvas));
    Kovex::GameObject* innerObject =
        child(CreateGameObject("Inner", {"RectTransform", "CanvasGroup"}), *transformOf(outerObject));
    Kovex::GameObject* leaf = child(CreateGameObject("Leaf", {"RectTransform"}), *transformOf(innerObject));
    UI::CanvasGroup* outer = Get<UI::CanvasGroup>(outerObject);
    UI::CanvasGroup* inner = Get<UI::CanvasGroup>(innerObject);
    const KUI::RaycastFilter filter = KUI::CanvasGroupsAboveFilter(Managed<K::Component>(transformOf(leaf)));
    struct Case
    {
        bool outerBlocks, innerBlocks, innerIgnoresParents, hit;
    };
    for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false}, Case{false, true, true, true},
                          Case{true, false, true, false}})
    {
        outer->SetBlocksRaycasts(c.outerBlocks);
        inner->SetBlocksRaycasts(c.innerBlocks);
        inner->SetIgnoreParentGroups(c.innerIgnoresParents);
        EXPECT_EQ(filter.isRaycastLocationValid({0, 0}, nullptr), c.hit)
            << "outer " << c.outerBlocks << ", inner " << c.innerBlocks << ", ignores " << c.innerIgnoresParents;
    }

    // Moved from under the groups, the object is refused by neither: the
    // hierarchy is walked as it is at the raycast.
    outer->SetBlocksRaycasts(false);
    inner->SetIgnoreParentGroups(false);
    EXPECT_FALSE(filter.isRaycastLocationValid({0, 0}, nullptr));
    transformOf(leaf)->SetParent(&TransformOf(*canvas), kLocalPositionStays);
    EXPECT_TRUE(filter.isRaycastLocationValid({0, 0}, nullptr));
}

// What masks, clipping and colour fades set on a graphic's renderer goes
// to the native renderer through the engine's CanvasRenderer.
TEST_F(ScriptCanvasTest, TheGraphicsRendererCallsReachTheNativeRenderer)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::CanvasRenderer* native = MakeElement(TransformOf(*canvas), Vector2f(10, 10));
    KUI::EngineCanvasRenderer renderer(Managed<K::CanvasRenderer>(native));
    Kovex::Material* material = MakeUIMaterial("UI/Test");
    K::Material* managedMaterial = Managed<K::Material>(material);

    renderer.SetMaterial(managedMaterial, 2);
    EXPECT_EQ(native->GetMaterialCount(), 3) << "slots up to the one set";
    renderer.SetMaterial(managedMaterial, 0);
    EXPECT_EQ(native->GetMaterialCount(), 3);
    KUI::MeshStreams quad;
    quad.vertices = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    quad.colors.assign(4, K::Color32{255, 255, 255, 255});
    quad.uv0.assign(4, K::Vector2{0, 0});
    quad.uv1 = quad.uv0;
    quad.normals.assign(4, K::Vector3{0, 0, -1});
    quad.tangents.assign(4, K::Vector4{1, 0, 0, -1});
    quad.triangles = {0, 1, 2, 2, 3, 0};
    renderer.SetMesh(quad);
    EXPECT_EQ(renderer.absoluteDepth(), -1);
    EXPECT_TRUE(renderer.hasMoved());

    renderer.SetColor({0.25f, 0.5f, 0.75f, 1});
    renderer.EnableRectClipping({-1, -2, 30, 40});
    renderer.set_hasPopInstruction(true);
    renderer.set_popMaterialCount(1);
    renderer.SetPopMaterial(managedMaterial, 0);
    Frame();
    EXPECT_EQ(renderer.GetColor().b, 0.75f);
    EXPECT_EQ(native->GetColor().g, 0.5f);
    EXPECT_EQ(renderer.absoluteDepth(), 0);
    EXPECT_FALSE(renderer.hasMoved());
    EXPECT_TRUE(native->GetHasPopInstruction());
    EXPECT_EQ(native->GetPopMaterialCount(), 1);
    const UI::CanvasElementRecord& record = canvas->GetRenderData().records[size_t(native->GetMainSlot().recordIndex)];
    EXPECT_EQ(record.clipEnabled, 1);
    EXPECT_EQ(record.clipRect, Rectf(-1, -2, 30, 40));
    EXPECT_EQ(record.color.r, 0.25f);
    ASSERT_NE(native->GetPopSlot().recordIndex, -1) << "the pop slot is drawn after the children";

    renderer.DisableRectClipping();
    renderer.set_cull(true);
    EXPECT_TRUE(renderer.cull());
    EXPECT_TRUE(native->GetCull());
    Frame();
    EXPECT_EQ(canvas->GetRenderData().records[size_t(native->GetMainSlot().recordIndex)].clipEnabled, 0);
    EXPECT_TRUE(canvas->GetBatchData().groups.empty()) << "culled";
}

// An Image component added by script to an element under a canvas: the
// engine enables it, it binds to the element's canvas renderer and canvas,
// and its quad reaches the canvas's batches; disabled, its renderer is
// cleared; destroyed, it lets go of its logic object.
TEST_F(ScriptCanvasTest, AnImageComponentAddedByScriptDrawsOnItsCanvas)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf whiteTexel(1, 1, 1, 1);
    KUI::Graphic::whiteTexture() = Managed<K::Texture>(MakePointTexture(1, 1, &whiteTexel));
    UI::CanvasRenderer* native = MakeElement(TransformOf(*canvas), Vector2f(40, 20), Vector2f(30, 0));
    K::GameObject* gameObject = Managed<K::GameObject>(&native->GetGameObject());
    auto* image = K::GameObject_AddComponentT<KUI::ImageObject>(gameObject);
    ASSERT_NE(image, nullptr);
    KUI::Graphic* graphic = KUI::GraphicOf(image);
    ASSERT_NE(graphic, nullptr) << "bound when the engine enabled it";
    EXPECT_EQ(graphic->host.renderer != nullptr &&
                  static_cast<KUI::EngineCanvasRenderer*>(graphic->host.renderer)->renderer() ==
                      Managed<K::CanvasRenderer>(native),
              true);
    EXPECT_TRUE(graphic->host.canvas.alive);
    EXPECT_EQ(graphic->host.canvas.canvas, Managed<K::Canvas>(canvas));
    EXPECT_EQ(graphic->host.rect.width, 40.0f);
    EXPECT_EQ(graphic->host.rect.x, -20.0f);
    EXPECT_EQ(graphic->host.transformDepth, 1);

    image->m_Color = {0, 1, 0, 1};
    image->m_Material = Managed<K::Material>(MakeUIMaterial("UI/Test"));
    graphic->SetAllDirty();
    Frame();
    ASSERT_NE(native->GetMainSlot().recordIndex, -1);
    const UI::CanvasElementRecord& record = canvas->GetRenderData().records[size_t(native->GetMainSlot().recordIndex)];
    EXPECT_EQ(record.subMeshes[0].vertexCount, 4u);
    // The element sits 30 units right of the centre: its quad spans 10..50.
    EXPECT_FLOAT_EQ(record.canvasBounds.min.x, 10.0f);
    EXPECT_FLOAT_EQ(record.canvasBounds.max.x, 50.0f);
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 1);

    K::Behaviour_set_enabled(image, false, nullptr);
    EXPECT_EQ(native->GetMaterialCount(), 0) << "disabled: the renderer is cleared";
    Frame();
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 0);

    // Enabled again, it is rebuilt from its stored fields.
    K::Behaviour_set_enabled(image, true, nullptr);
    Frame();
    EXPECT_EQ(canvas->GetBatchData().usedBatches, 1);

    K::Object_DestroyImmediateNoAssets(nullptr, image, nullptr);
    EXPECT_EQ(image->m_Peer, nullptr);
}

// A RawImage component shows the rectangle of its texture it is given.
TEST_F(ScriptCanvasTest, ARawImageComponentAddedByScriptDrawsItsTexture)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    const ColorRGBAf texel(0, 0, 1, 1);
    Texture2D* texture = MakePointTexture(1, 1, &texel);
    UI::CanvasRenderer* native = MakeElement(TransformOf(*canvas), Vector2f(64, 32));
    auto* raw = K::GameObject_AddComponentT<KUI::RawImageObject>(Managed<K::GameObject>(&native->GetGameObject()));
    ASSERT_NE(KUI::GraphicOf(raw), nullptr);
    raw->m_Texture = Managed<K::Texture>(texture);
    raw->m_UVRect = {0.5f, 0, 0.5f, 1};
    raw->m_Material = Managed<K::Material>(MakeUIMaterial("UI/Test"));
    KUI::GraphicOf(raw)->SetAllDirty();
    Frame();
    ASSERT_NE(native->GetMainSlot().recordIndex, -1);
    const UI::CanvasElementRecord& record = canvas->GetRenderData().records[size_t(native->GetMainSlot().recordIndex)];
    EXPECT_EQ(record.subMeshes[0].vertexCount, 4u);
    EXPECT_EQ(record.texture, texture->GetTextureID()) << "its own texture, not the white one";
    device.ClearDraws();
    CallPlayerLoopHook(kUIDisplayHook, 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    // The first vertex is the bottom-left corner, at u = 0.5.
    float u = 0;
    std::memcpy(&u, draw.vertices.data() + size_t(draw.ranges[0].baseVertex) * 60 + 28, 4);
    EXPECT_EQ(u, 0.5f);
}
