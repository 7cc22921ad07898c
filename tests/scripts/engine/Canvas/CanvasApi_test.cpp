// The engine assembly's canvas classes against the native canvases: every
// managed member reaches its native operation (render mode, scale factor,
// sorting and pixel snapping through the parent chain; group alpha and
// flags; renderer colour, clipping, materials, mesh and culling as the
// element records see them after a frame), the will-render event as the
// player loop fires it, and the rect-transform utility's screen-point and
// rectangle arithmetic with numbers worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/UISystem.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/scripts/engine/Canvas/CanvasScriptFixture.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
// Drives the canvas, group, renderer and rectangle bindings with wrappers of native objects and
// checks what each call leaves behind. Results are read through native getters, through the
// bindings or, after Frame(), from the element record the canvas keeps for a renderer, so a record
// check needs a frame between the change and the read. The will-render handlers append to g_Calls,
// which SetUp clears, and the static event is saved and put back around each test. A derived
// fixture lays out a parent and child for the flip tests, and small list classes stand in for
// managed lists in the vertex stream test.
std::vector<std::string> g_Calls;

// The handlers only append their names, so g_Calls shows both how often and in which order the
// event ran them.
void FirstHandler(ZarvikObject*, const ZarvikMethod*)
{
    g_Calls.push_back("first");
}
void SecondHandler(ZarvikObject*, const ZarvikMethod*)
{
    g_Calls.push_back("second");
}

// Method handles from which any number of delegates can be made.
struct Handlers
{
    const ZarvikMethod* first;
    const ZarvikMethod* second;
};

// Two static script methods to subscribe, in an assembly of their own.
const Handlers& TestHandlers()
{
    // The static local registers the image and the class once, however many tests ask for the
    // handlers.
    static const Handlers handlers = []
    {
        ZarvikImage* image = zarvik::register_image("CanvasApiTests.dll");
        zarvik::ClassDef<ZarvikObject> def(image, "Tests", "CanvasHandlers");
        def.static_method<&FirstHandler>("First");
        // last_method names the method added latest, so it has to be read before the next one is
        // added.
        const ZarvikMethod* first = def.last_method();
        def.static_method<&SecondHandler>("Second");
        const ZarvikMethod* second = def.last_method();
        def.done();
        return Handlers{first, second};
    }();
    return handlers;
}

// The target is null because the handlers are static. Each call makes a new delegate object, so a
// test that wants to compare or remove by pointer must keep the one it added.
WillRenderCanvases* Handler(const ZarvikMethod* method)
{
    return reinterpret_cast<WillRenderCanvases*>(
        zarvik::NewDelegate(WillRenderCanvases::zarvik_class, nullptr, method));
}
}

class CanvasApiTest : public CanvasScriptTest
{
protected:
    static void SetUpTestSuite() { StartScripting({"KovexEngine.dll"}); }
    void SetUp() override
    {
        CanvasScriptTest::SetUp();
        // The event is static and outlives the test, so whatever was subscribed before is set
        // aside here and restored in TearDown.
        saved = GetCanvasStatics().willRenderCanvases;
        g_Calls.clear();
        material = MakeUIMaterial("UI/Test");
    }

    void TearDown() override
    {
        GetCanvasStatics().willRenderCanvases = saved;
        CanvasScriptTest::TearDown();
    }
    UI::CanvasRenderer* Element(::Transform& parent, const Vector2f& size) { return MakeElement(parent, size); }
    // Follows the renderer's main slot to its entry in the canvas's record array. The renderer
    // must already have a record from a Frame(), as the index is used unchecked. The reference
    // points into that array, so tests fetch it again after another frame.
    static const UI::CanvasElementRecord& RecordOf(UI::CanvasRenderer& renderer)
    {
        return renderer.GetCanvas()->GetRenderData().records[size_t(renderer.GetMainSlot().recordIndex)];
    }
    static KovexEngine::RectTransform* RectOf(Kovex::Component& component)
    {
        return Managed<KovexEngine::RectTransform>(&TransformOf(component));
    }

    Kovex::Material* material = nullptr;
    WillRenderCanvases* saved = nullptr;
};

TEST_F(CanvasApiTest, TheScaleFactorAndPixelsPerUnitAreTheRootCanvasOnes)
{
    // The nested canvas is created as world-space on purpose: when it answers overlay at the end,
    // the answer can only come from the root.
    UI::Canvas* root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas* nested = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    Canvas* managedRoot = Managed<Canvas>(root);
    Canvas* managedNested = Managed<Canvas>(nested);
    ASSERT_NE(managedRoot, nullptr);
    EXPECT_EQ(managedRoot->klass, Canvas::zarvik_class);

    Canvas_set_scaleFactor(managedRoot, 2, nullptr);
    EXPECT_EQ(root->GetRectTransform()->m_SizeDelta, Vector2f(512, 384)) << "1024 x 768 at scale 2";
    EXPECT_EQ(Canvas_get_scaleFactor(managedNested, nullptr), 2.0f);
    // Set on the nested canvas, the root takes it.
    Canvas_set_scaleFactor(managedNested, 4, nullptr);
    EXPECT_EQ(root->GetScaleFactor(), 4.0f);
    // Written through the nested canvas and read through the root, the value has to live in one
    // place.
    Canvas_set_referencePixelsPerUnit(managedNested, 50, nullptr);
    EXPECT_EQ(Canvas_get_referencePixelsPerUnit(managedRoot, nullptr), 50.0f);

    EXPECT_TRUE(Canvas_get_isRootCanvas(managedRoot, nullptr));
    EXPECT_FALSE(Canvas_get_isRootCanvas(managedNested, nullptr));
    EXPECT_EQ(Canvas_get_renderMode(managedNested, nullptr), kRenderModeScreenSpaceOverlay) << "the root's mode";
}

TEST_F(CanvasApiTest, ACameraCanvasWithoutACameraReportsOverlayAndNoWorldCamera)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceCamera);
    Canvas* managed = Managed<Canvas>(canvas);
    // The native mode is still camera; only the reported mode falls back to overlay while no
    // camera is set.
    EXPECT_EQ(Canvas_get_renderMode(managed, nullptr), kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(Canvas_get_worldCamera(managed, nullptr), nullptr);

    ::Camera* camera = Get<::Camera>(MakeGameObject({"Camera"}));
    canvas->SetCamera(camera);
    // Nothing but the camera has changed, so the reported mode is worked out at each read.
    EXPECT_EQ(Canvas_get_renderMode(managed, nullptr), kRenderModeScreenSpaceCamera);
    // Comparing pointers is enough: a native object keeps one wrapper, so both routes must give
    // the same object.
    EXPECT_EQ(Canvas_get_worldCamera(managed, nullptr), Managed<Camera>(camera));
}

TEST_F(CanvasApiTest, SortingOrderIsCutTo16BitsAndReadFromTheSortingRoot)
{
    UI::Canvas* root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas* nested = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    Canvas* managedRoot = Managed<Canvas>(root);
    Canvas* managedNested = Managed<Canvas>(nested);

    Canvas_set_sortingOrder(managedRoot, 70000, nullptr);
    EXPECT_EQ(Canvas_get_sortingOrder(managedRoot, nullptr), 4464) << "70000 - 65536";
    // The stored 16 bits are signed, so a small negative order comes back as it was set. It also
    // puts the root before the nested canvas's 9 further down.
    Canvas_set_sortingOrder(managedRoot, -3, nullptr);
    EXPECT_EQ(Canvas_get_sortingOrder(managedRoot, nullptr), -3);

    // Not overriding: its own order is ignored and the root's is read.
    Canvas_set_sortingOrder(managedNested, 9, nullptr);
    // The -3 is the root's order; the 9 just set on the nested canvas has no effect while it does
    // not override.
    EXPECT_EQ(Canvas_get_sortingOrder(managedNested, nullptr), -3);
    EXPECT_FALSE(Canvas_get_overrideSorting(managedNested, nullptr));
    // The list holds the root alone, so its length, and with it the answer, is 1.
    EXPECT_EQ(Canvas_get_renderOrder(managedNested, nullptr), 1) << "absent from the root list: its length";

    // Overriding makes the nested canvas its own sorting root and gives it a place in the list of
    // root canvases.
    Canvas_set_overrideSorting(managedNested, true, nullptr);
    EXPECT_TRUE(Canvas_get_overrideSorting(managedNested, nullptr));
    // Set again now that the override is on, since the 9 set earlier was ignored.
    Canvas_set_sortingOrder(managedNested, 9, nullptr);
    EXPECT_EQ(Canvas_get_sortingOrder(managedNested, nullptr), 9);
    EXPECT_EQ(Canvas_get_renderOrder(managedRoot, nullptr), 0) << "-3 draws before 9";
    EXPECT_EQ(Canvas_get_renderOrder(managedNested, nullptr), 1);
    Canvas_set_sortingOrder(managedNested, -5, nullptr);
    // The orders are now -5 and -3, so the nested canvas moves from place 1 to place 0 without a
    // frame in between.
    EXPECT_EQ(Canvas_get_renderOrder(managedNested, nullptr), 0) << "re-sorted on the change";

    // An overlay canvas keeps no sorting layer.
    Canvas_set_sortingLayerID(managedRoot, 12345, nullptr);
    EXPECT_EQ(Canvas_get_sortingLayerID(managedRoot, nullptr), 0);
}

TEST_F(CanvasApiTest, PixelPerfectAndTargetDisplayComeThroughTheParentChain)
{
    UI::Canvas* root = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas* nested = MakeCanvas(UI::kWorldSpace, &TransformOf(*root));
    root->SetPixelPerfect(true);
    root->SetTargetDisplay(-2);
    // Expected is the root's true while the nested canvas does not override, and the nested
    // canvas's own flag once it does.
    struct Case
    {
        bool nestedOverrides, nestedPixelPerfect, expected;
    };
    // In the first case the nested canvas's own flag is false, so the true must come from the
    // root; in the second the same false wins because the override is on.
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}})
    {
        nested->SetOverridePixelPerfect(c.nestedOverrides);
        nested->SetPixelPerfect(c.nestedPixelPerfect);
        EXPECT_EQ(Canvas_get_pixelPerfect(Managed<Canvas>(nested), nullptr), c.expected)
            << "override " << c.nestedOverrides << ", own " << c.nestedPixelPerfect;
    }
    EXPECT_EQ(Canvas_get_targetDisplay(Managed<Canvas>(nested), nullptr), -2) << "the root's, sign-extended";
    // The binding is static, hence the null instance. The wrapper must be that of the one native
    // default material.
    EXPECT_EQ(Canvas_GetDefaultCanvasMaterial(nullptr, nullptr),
              Managed<Material>(UI::Canvas::GetDefaultCanvasMaterial()));
}

TEST_F(CanvasApiTest, ADestroyedCanvasRaisesNullReference)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    Canvas* managed = Managed<Canvas>(canvas);
    // Clearing the cached pointer gives the wrapper the look of one whose canvas was destroyed,
    // while the native canvas stays alive for the fixture.
    ScriptingWrapperSetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(managed), nullptr);
    bool raised = false;
    try
    {
        Canvas_get_scaleFactor(managed, nullptr);
    }
    catch (...)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    // Wrapper and canvas are joined again so that the fixture tears down an intact pair.
    ScriptingWrapperSetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(managed), canvas);
}

TEST_F(CanvasApiTest, WillRenderCanvasesCallsItsHandlersInOrderOncePerFrame)
{
    const Handlers& handlers = TestHandlers();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_TRUE(g_Calls.empty()) << "no handler: nothing happens";

    // The delegate is kept because it is compared with the event below and removed by the same
    // object at the end.
    WillRenderCanvases* first = Handler(handlers.first);
    Canvas_add_willRenderCanvases(nullptr, first, nullptr);
    // Removing one never added leaves the event as it was.
    Canvas_remove_willRenderCanvases(nullptr, Handler(handlers.second), nullptr);
    // With a single handler the event holds that very delegate, not a combined copy of it.
    EXPECT_EQ(GetCanvasStatics().willRenderCanvases, first);

    // The player loop's will-render step reaches the event by name.
    MakeCanvas(UI::kScreenSpaceOverlay);
    Frame();
    // One entry, so one frame fires the event once.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first"}));

    g_Calls.clear();
    Canvas_add_willRenderCanvases(nullptr, Handler(handlers.second), nullptr);
    // Forcing an update fires the event without a frame; the handlers run in the order they were
    // added.
    Canvas_ForceUpdateCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first", "second"}));

    g_Calls.clear();
    // Taking the first of two handlers out must leave the second subscribed.
    Canvas_remove_willRenderCanvases(nullptr, first, nullptr);
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"second"}));
}

TEST_F(CanvasApiTest, GroupAlphaIsClampedAndMultipliesDownToTheElementRecords)
{
    // Builds canvas, Outer group, Inner group and element as one chain, so the element has two
    // groups above it.
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    Kovex::GameObject* outer = CreateGameObject("Outer", {"RectTransform", "CanvasGroup"});
    static_cast<::Transform*>(outer->GetTransform())->SetParent(&TransformOf(*canvas), kLocalPositionStays);
    Kovex::GameObject* inner = CreateGameObject("Inner", {"RectTransform", "CanvasGroup"});
    static_cast<::Transform*>(inner->GetTransform())
        ->SetParent(static_cast<::Transform*>(outer->GetTransform()), kLocalPositionStays);
    UI::CanvasRenderer* renderer = Element(*static_cast<::Transform*>(inner->GetTransform()), Vector2f(10, 10));
    renderer->SetMesh(MakeQuadMesh(Rectf(0, 0, 10, 10), ColorRGBAf(1, 1, 1, 1)));
    // The slot has to exist before a material can go into index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);

    CanvasGroup* outerGroup = Managed<CanvasGroup>(Get<UI::CanvasGroup>(outer));
    CanvasGroup* innerGroup = Managed<CanvasGroup>(Get<UI::CanvasGroup>(inner));
    CanvasGroup_set_alpha(outerGroup, 1.5f, nullptr);
    // Read before any frame: the clamp happens when the value is set, not when records are built.
    EXPECT_EQ(CanvasGroup_get_alpha(outerGroup, nullptr), 1.0f) << "stored clamped to 0..1";
    CanvasGroup_set_alpha(outerGroup, 0.5f, nullptr);
    CanvasGroup_set_alpha(innerGroup, 0.4f, nullptr);
    Frame();
    // 0.5 from the outer group times 0.4 from the inner one gives 0.2.
    EXPECT_FLOAT_EQ(RecordOf(*renderer).groupAlpha, 0.2f);

    // A group that ignores its parents ends the walk.
    Get<UI::CanvasGroup>(inner)->SetIgnoreParentGroups(true);
    Frame();
    EXPECT_TRUE(CanvasGroup_get_ignoreParentGroups(innerGroup, nullptr));
    // The inner group's 0.4 still counts, but the outer 0.5 is no longer reached.
    EXPECT_FLOAT_EQ(RecordOf(*renderer).groupAlpha, 0.4f);
}

TEST_F(CanvasApiTest, AGroupFiltersRaycastsByItsBlocksRaycastsFlag)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    auto* group = static_cast<UI::CanvasGroup*>(
        AddComponent(canvas->GetGameObject(), UI::CanvasGroup::kClassID, nullptr, nullptr));
    CanvasGroup* managed = Managed<CanvasGroup>(group);
    // The class must carry the filter interface, so that script code looking for raycast filters
    // by interface finds groups too.
    EXPECT_TRUE(zarvik_class_is_assignable_from(CanvasRaycastFilterInterface(), CanvasGroup::zarvik_class));
    struct Case
    {
        bool interactable, blocks;
    };
    // The flags vary separately: with interactable off the location is still valid, and with
    // blocksRaycasts off it is not, so only the second flag decides.
    for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}})
    {
        group->SetInteractable(c.interactable);
        group->SetBlocksRaycasts(c.blocks);
        EXPECT_EQ(CanvasGroup_get_interactable(managed, nullptr), c.interactable);
        EXPECT_EQ(CanvasGroup_get_blocksRaycasts(managed, nullptr), c.blocks);
        // The point and the camera play no part.
        EXPECT_EQ(CanvasGroup_IsRaycastLocationValid(managed, Vector2{-1e6f, 3}, nullptr, nullptr), c.blocks);
    }
}

TEST_F(CanvasApiTest, RendererColourAndClippingReachTheRecords)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::CanvasRenderer* native = Element(TransformOf(*canvas), Vector2f(10, 10));
    CanvasRenderer* renderer = Managed<CanvasRenderer>(native);
    // The mesh and the material are put in first so that the renderer has something to draw when
    // the records are built.
    CanvasRenderer_SetMesh(renderer, ScriptQuad(Rectf(0, 0, 10, 10)), nullptr);
    CanvasRenderer_SetMaterial(renderer, Managed<Material>(material), nullptr, nullptr);
    Frame();

    CanvasRenderer_SetColor(renderer, Color{0.5f, 0.25f, 1, 0.75f}, nullptr);
    // Read back before the next frame: the renderer holds the colour at once, while the record
    // takes it over in Frame().
    const Color colour = CanvasRenderer_GetColor(renderer, nullptr);
    EXPECT_EQ(colour.g, 0.25f);
    EXPECT_EQ(colour.a, 0.75f);
    CanvasRenderer_EnableRectClipping(renderer, Rect{1, 2, 3, 4}, nullptr);
    Frame();
    // This reference is used only until the next Frame(); after it the record is fetched anew.
    const UI::CanvasElementRecord& record = RecordOf(*native);
    EXPECT_EQ(record.color.b, 1.0f);
    EXPECT_EQ(record.color.a, 0.75f);
    EXPECT_EQ(record.clipEnabled, 1);
    // The script's rectangle arrives as x 1, y 2, width 3 and height 4, neither scaled nor moved.
    EXPECT_EQ(record.clipRect, Rectf(1, 2, 3, 4));

    CanvasRenderer_DisableRectClipping(renderer, nullptr);
    Frame();
    EXPECT_EQ(RecordOf(*native).clipEnabled, 0);
}

TEST_F(CanvasApiTest, SettingAMaterialAndTextureKeepsTheSlotsAndFillsSlotZero)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    Material* mine = Managed<Material>(material);
    Material* other = Managed<Material>(MakeUIMaterial("UI/Other"));
    // A renderer without slots gets one; a renderer that has slots keeps its count.
    struct Case
    {
        int slots, expectedSlots;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}})
    {
        CanvasRenderer* renderer = Managed<CanvasRenderer>(Element(TransformOf(*canvas), Vector2f(10, 10)));
        CanvasRenderer_set_materialCount(renderer, c.slots, nullptr);
        // The slots start out holding the other material, so the set below always meets occupied
        // slots where there are any.
        for (int i = 0; i < c.slots; ++i)
            CanvasRenderer_SetMaterialAt(renderer, other, i, nullptr);
        CanvasRenderer_SetMaterial(renderer, mine, nullptr, nullptr);
        EXPECT_EQ(CanvasRenderer_get_materialCount(renderer, nullptr), c.expectedSlots) << c.slots << " slots";
    }

    // The record carries slot 0 and, behind it, the slots left alone.
    UI::CanvasRenderer* native = Element(TransformOf(*canvas), Vector2f(10, 10));
    CanvasRenderer* renderer = Managed<CanvasRenderer>(native);
    // Slot 0 is left unfilled and slot 1 gets the other material, so the record shows which of the
    // two SetMaterial wrote.
    CanvasRenderer_set_materialCount(renderer, 2, nullptr);
    CanvasRenderer_SetMaterialAt(renderer, other, 1, nullptr);
    CanvasRenderer_SetMaterial(renderer, mine, nullptr, nullptr);
    CanvasRenderer_SetMesh(renderer, ScriptQuad(Rectf(0, 0, 10, 10)), nullptr);
    Frame();
    // Records name materials by instance ID rather than by pointer.
    EXPECT_EQ(RecordOf(*native).materials[0], material->GetInstanceID());
    EXPECT_EQ(RecordOf(*native).materials[1],
              static_cast<::Object*>(ScriptingWrapperGetCachedPtr(other))->GetInstanceID());

    LogCapture log;
    // With two slots, index 2 is the first one out of range. The pop materials have a count of
    // their own, still 0, so index 0 fails there too: two messages.
    CanvasRenderer_SetMaterialAt(renderer, mine, 2, nullptr);
    CanvasRenderer_SetPopMaterial(renderer, mine, 0, nullptr);
    EXPECT_EQ(log.CountExactly("Failed setting material. Index is out of bounds."), 2u);
    CanvasRenderer_set_popMaterialCount(renderer, 1, nullptr);
    CanvasRenderer_SetPopMaterial(renderer, mine, 0, nullptr);
    // The count is still 2, so once a pop slot exists the call refused before is accepted.
    EXPECT_EQ(log.CountExactly("Failed setting material. Index is out of bounds."), 2u);
}

TEST_F(CanvasApiTest, AScriptMeshReachesTheRecordAndClearEmptiesTheRenderer)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::CanvasRenderer* native = Element(TransformOf(*canvas), Vector2f(10, 10));
    CanvasRenderer* renderer = Managed<CanvasRenderer>(native);
    EXPECT_EQ(CanvasRenderer_get_absoluteDepth(renderer, nullptr), -1) << "not in a batch yet";
    CanvasRenderer_SetMesh(renderer, ScriptQuad(Rectf(-5, -5, 10, 10)), nullptr);
    CanvasRenderer_SetMaterial(renderer, Managed<Material>(material), nullptr, nullptr);
    // A renderer that no frame has handled yet counts as moved; the frame clears the flag.
    EXPECT_TRUE(CanvasRenderer_get_hasMoved(renderer, nullptr));
    Frame();
    EXPECT_FALSE(CanvasRenderer_get_hasMoved(renderer, nullptr));
    // The only element of the canvas takes the first depth, 0, in place of the -1 it had before
    // the batch.
    EXPECT_EQ(CanvasRenderer_get_absoluteDepth(renderer, nullptr), 0);
    const UI::CanvasElementRecord& record = RecordOf(*native);
    EXPECT_NE(record.meshData, nullptr);
    EXPECT_EQ(record.drawCount, 1);
    // A quad is two triangles of three indices each over four shared corners.
    EXPECT_EQ(record.subMeshes[0].indexCount, 6u);
    EXPECT_EQ(record.subMeshes[0].vertexCount, 4u);
    EXPECT_EQ(canvas->GetBatchData().groups.size(), 1u);

    CanvasRenderer_set_cull(renderer, true, nullptr);
    // The flag can be read at once, but the batch drops the element only in the next frame.
    EXPECT_TRUE(CanvasRenderer_get_cull(renderer, nullptr));
    Frame();
    EXPECT_TRUE(canvas->GetBatchData().groups.empty()) << "a culled element is skipped";
    // Culling is switched off again so that the empty batch at the end is due to Clear alone.
    CanvasRenderer_set_cull(renderer, false, nullptr);

    // Red has a green part of 0, so the 1 read after Clear shows that the colour was reset and not
    // merely kept.
    CanvasRenderer_SetColor(renderer, Color{1, 0, 0, 1}, nullptr);
    CanvasRenderer_Clear(renderer, nullptr);
    EXPECT_EQ(CanvasRenderer_get_materialCount(renderer, nullptr), 0);
    EXPECT_EQ(CanvasRenderer_GetColor(renderer, nullptr).g, 1.0f) << "white again";
    Frame();
    // The element keeps its record after Clear; only the mesh in it is gone.
    EXPECT_EQ(RecordOf(*native).meshData, nullptr);
    EXPECT_TRUE(canvas->GetBatchData().groups.empty());
}

TEST_F(CanvasApiTest, AMeshWithMoreThanEightSubmeshesWarnsWithEight)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    CanvasRenderer* renderer = Managed<CanvasRenderer>(Element(TransformOf(*canvas), Vector2f(10, 10)));
    Mesh* mesh = ScriptQuad(Rectf(0, 0, 1, 1));
    // The count is set on the native mesh behind the wrapper, at 9, one past the limit of 8.
    static_cast<::Mesh*>(ScriptingWrapperGetCachedPtr(mesh))->SetSubMeshCount(9, false);
    LogCapture log;
    CanvasRenderer_SetMesh(renderer, mesh, nullptr);
    EXPECT_EQ(log.CountExactly("Mesh has more than the 8 submeshes. Extra submeshes will be ignored."), 1u);
}

// The rectangle tests over an overlay canvas on the 1024 x 768 screen: the
// canvas's origin is the screen's centre (512, 384), and an element of
// 100 x 50 at its centre covers x 462..562 and y 359..409 on the screen.
TEST_F(CanvasApiTest, AScreenPointIsInsideTheRectangleUpToItsEdges)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::CanvasRenderer* element = Element(TransformOf(*canvas), Vector2f(100, 50));
    RectTransform* rect = RectOf(*element);
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    // The corners (462, 359) and (562, 409) count as inside, so the minimum and maximum edges are
    // both included; a tenth of a pixel past an edge is already outside.
    for (const Case& c : {Case{{500, 400}, true}, Case{{462, 359}, true}, Case{{562, 409}, true},
                          Case{{461.9f, 400}, false}, Case{{600, 400}, false}, Case{{500, 409.1f}, false}})
        EXPECT_EQ(RectTransformUtility_RectangleContainsScreenPoint(nullptr, rect, c.point, nullptr, nullptr), c.inside)
            << c.point.x << ", " << c.point.y;
    // A null rectangle contains no point, and asking about one raises nothing.
    EXPECT_FALSE(
        RectTransformUtility_RectangleContainsScreenPoint(nullptr, nullptr, Vector2{500, 400}, nullptr, nullptr));
}

TEST_F(CanvasApiTest, ScreenPointsMeetTheRectanglesPlane)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    UI::CanvasRenderer* element = Element(TransformOf(*canvas), Vector2f(100, 50));
    RectTransform* rect = RectOf(*element);

    // Without a camera the ray starts at the screen point itself, 100 units in front of the z = 0
    // plane, and runs along +z.
    const Ray ray = RectTransformUtility_ScreenPointToRay(nullptr, nullptr, Vector2{10, 20}, nullptr);
    EXPECT_EQ(ray.m_Origin.x, 10.0f);
    EXPECT_EQ(ray.m_Origin.y, 20.0f);
    EXPECT_EQ(ray.m_Origin.z, -100.0f);
    EXPECT_EQ(ray.m_Direction.z, 1.0f);

    Vector3 world{};
    ASSERT_TRUE(RectTransformUtility_ScreenPointToWorldPointInRectangle(nullptr, rect, Vector2{500, 400}, nullptr,
                                                                        &world, nullptr));
    // For an overlay canvas screen and world coordinates agree, so x and y come back unchanged and
    // only z is found by meeting the plane.
    EXPECT_FLOAT_EQ(world.x, 500);
    EXPECT_FLOAT_EQ(world.y, 400);
    EXPECT_NEAR(world.z, 0, 1e-5f);
    Vector2 local{};
    ASSERT_TRUE(RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, Vector2{500, 400}, nullptr,
                                                                        &local, nullptr));
    // The canvas centre is taken off: 500 - 512 = -12 and 400 - 384 = 16.
    EXPECT_NEAR(local.x, -12, 1e-4f);
    EXPECT_NEAR(local.y, 16, 1e-4f);

    // Turned a third about (1, 1, 1), which takes z to x exactly, the plane
    // is parallel to the ray.
    TransformOf(*element).SetLocalRotation(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    // The sevens show that a miss still writes the result: the caller's old values are replaced by
    // zero.
    world = Vector3{7, 7, 7};
    EXPECT_FALSE(RectTransformUtility_ScreenPointToWorldPointInRectangle(nullptr, rect, Vector2{500, 400}, nullptr,
                                                                         &world, nullptr));
    EXPECT_EQ(world.x, 0.0f);
    EXPECT_EQ(world.z, 0.0f);
    // The local form is built on the same plane test, so it misses as well and clears its result
    // too.
    local = Vector2{7, 7};
    EXPECT_FALSE(RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, Vector2{500, 400}, nullptr,
                                                                         &local, nullptr));
    EXPECT_EQ(local.x, 0.0f);
}

// At scale factor 2 the canvas rect is (-256, -192, 512, 384); a point
// snaps to x' = (-256 + floor(2x + 256 + 0.5)) / 2 and
// y' = (-192 + floor(2y + 192 + 0.5)) / 2 for an element at the centre.
TEST_F(CanvasApiTest, PointsAndRectanglesSnapToTheCanvasPixelGrid)
{
    UI::Canvas* canvas = MakeCanvas(UI::kScreenSpaceOverlay);
    canvas->SetScaleFactor(2);
    UI::CanvasRenderer* element = Element(TransformOf(*canvas), Vector2f(100.3f, 50.7f));
    Canvas* managed = Managed<Canvas>(canvas);
    KovexEngine::Transform* transform = Managed<KovexEngine::Transform>(&TransformOf(*element));

    const Vector2 point =
        RectTransformUtility_PixelAdjustPoint(nullptr, Vector2{10.3f, 7.6f}, transform, managed, nullptr);
    // x: 2 * 10.3 + 256.5 = 277.1, floor 277, and (277 - 256) / 2 = 10.5. y: 2 * 7.6 + 192.5 =
    // 207.7, floor 207, and (207 - 192) / 2 = 7.5.
    EXPECT_FLOAT_EQ(point.x, 10.5f);
    EXPECT_FLOAT_EQ(point.y, 7.5f);

    // Edges at -50.15, -25.35, 50.15 and 25.35 snap to -50, -25.5, 50, 25.5.
    const Rect snapped = RectTransformUtility_PixelAdjustRect(nullptr, RectOf(*element), managed, nullptr);
    // The left edge: 2 * -50.15 + 256.5 = 156.2, floor 156, and (156 - 256) / 2 = -50. The bottom
    // edge: 2 * -25.35 + 192.5 = 141.8, floor 141, and (141 - 192) / 2 = -25.5.
    EXPECT_FLOAT_EQ(snapped.x, -50);
    EXPECT_FLOAT_EQ(snapped.y, -25.5f);
    // The size is the distance between the snapped edges, 50 - (-50) = 100 and 25.5 - (-25.5) =
    // 51, not the element's own size rounded.
    EXPECT_FLOAT_EQ(snapped.width, 100);
    EXPECT_FLOAT_EQ(snapped.height, 51);

    // Unchanged without a canvas, and on a world-space canvas.
    const Vector2 free =
        RectTransformUtility_PixelAdjustPoint(nullptr, Vector2{10.3f, 7.6f}, transform, nullptr, nullptr);
    // An exact comparison is right here, because the point is handed back without any arithmetic
    // on it.
    EXPECT_EQ(free.x, 10.3f);
    UI::Canvas* world = MakeCanvas(UI::kWorldSpace);
    UI::CanvasRenderer* worldElement = Element(TransformOf(*world), Vector2f(100.3f, 50.7f));
    const Rect kept =
        RectTransformUtility_PixelAdjustRect(nullptr, RectOf(*worldElement), Managed<Canvas>(world), nullptr);
    // The left edge stays at half the width, -100.3 / 2, off any pixel grid.
    EXPECT_FLOAT_EQ(kept.x, -50.15f);
    EXPECT_FLOAT_EQ(kept.height, 50.7f);
}
}

namespace KovexEngine
{
namespace
{
// The values that flipping and transposing may touch, copied out so that the state before and
// after can be compared. kStart fills them by position, so the order of the members matters.
struct Layout
{
    Vector2f pivot, anchorMin, anchorMax, anchoredPosition, sizeDelta;
};

Layout LayoutOf(const UI::RectTransform& rect)
{
    return {rect.m_Pivot, rect.m_AnchorMin, rect.m_AnchorMax, rect.m_AnchoredPosition, rect.m_SizeDelta};
}

// Writes all five values, so a rectangle that an earlier flip has changed is fully back at the
// given layout.
void Lay(UI::RectTransform& rect, const Layout& layout)
{
    rect.SetPivot(layout.pivot);
    rect.SetAnchorMin(layout.anchorMin);
    rect.SetAnchorMax(layout.anchorMax);
    rect.SetAnchoredPosition(layout.anchoredPosition);
    rect.SetSizeDelta(layout.sizeDelta);
}

const Layout kStart{{0.2f, 0.5f}, {0, 0}, {0.3f, 1}, {10, 5}, {40, 20}};
}

// Gives the flip tests a parent and a child with the same layout, so any difference between the
// two afterwards comes from the call under test and not from the set-up.
class RectTransformFlipTest : public CanvasApiTest
{
protected:
    void SetUp() override
    {
        CanvasApiTest::SetUp();
        Kovex::GameObject* parentObject = CreateGameObject("Parent", {"RectTransform"});
        // Only the parent is listed in made; the child is attached below it further down.
        made.push_back(parentObject);
        Kovex::GameObject* childObject = CreateGameObject("Child", {"RectTransform"});
        parent = AsRectTransform(static_cast<::Transform*>(parentObject->GetTransform()));
        child = AsRectTransform(static_cast<::Transform*>(childObject->GetTransform()));
        child->SetParent(parent, kLocalPositionStays);
        // Laid out after the parenting, so that changing the parent cannot disturb the starting
        // values.
        Lay(*parent, kStart);
        Lay(*child, kStart);
    }
    RectTransform* Script(UI::RectTransform* rect) { return Managed<RectTransform>(rect); }

    UI::RectTransform* parent = nullptr;
    UI::RectTransform* child = nullptr;
};

TEST_F(RectTransformFlipTest, FlippingOnAnAxisMirrorsPivotPositionAndAnchors)
{
    // Axis 0 is x; the two flags are keep-positioning and recursive, both off here.
    RectTransformUtility_FlipLayoutOnAxis(nullptr, Script(parent), 0, false, false, nullptr);
    const Layout flipped = LayoutOf(*parent);
    EXPECT_FLOAT_EQ(flipped.pivot.x, 0.8f);
    EXPECT_EQ(flipped.pivot.y, 0.5f);
    EXPECT_EQ(flipped.anchoredPosition, Vector2f(-10, 5));
    // Mirroring swaps the anchors' roles so that the minimum stays below the maximum: the new
    // minimum is 1 - 0.3 = 0.7 and the new maximum is 1 - 0 = 1.
    EXPECT_FLOAT_EQ(flipped.anchorMin.x, 0.7f);
    EXPECT_EQ(flipped.anchorMin.y, 0.0f);
    EXPECT_EQ(flipped.anchorMax, Vector2f(1, 1));
    EXPECT_EQ(LayoutOf(*child).pivot, kStart.pivot) << "not recursive";

    // Keeping the positioning changes only the pivot, here of y.
    Lay(*parent, kStart);
    RectTransformUtility_FlipLayoutOnAxis(nullptr, Script(parent), 1, true, false, nullptr);
    // The pivot 0.5 mirrors to 1 - 0.5, the same value. That the position stays at 5 rather than
    // -5 is what shows the flag at work.
    EXPECT_EQ(LayoutOf(*parent).pivot, Vector2f(0.2f, 0.5f));
    EXPECT_EQ(LayoutOf(*parent).anchoredPosition, kStart.anchoredPosition);
    EXPECT_EQ(LayoutOf(*parent).anchorMax, kStart.anchorMax);
}

TEST_F(RectTransformFlipTest, ChildrenFlipInFullEvenWhenTheParentKeepsItsPositioning)
{
    // Both flags are on. Keep-positioning applies to the rectangle named in the call and is not
    // passed down, so the child's position goes from 10 to -10 while the parent's stays.
    RectTransformUtility_FlipLayoutOnAxis(nullptr, Script(parent), 0, true, true, nullptr);
    EXPECT_FLOAT_EQ(LayoutOf(*parent).pivot.x, 0.8f);
    EXPECT_EQ(LayoutOf(*parent).anchoredPosition, kStart.anchoredPosition);
    EXPECT_FLOAT_EQ(LayoutOf(*child).pivot.x, 0.8f);
    EXPECT_EQ(LayoutOf(*child).anchoredPosition, Vector2f(-10, 5));
    EXPECT_FLOAT_EQ(LayoutOf(*child).anchorMin.x, 0.7f);
}

TEST_F(RectTransformFlipTest, AnAxisOtherThanXOrYRaisesInTheChildBeforeTheParentChanges)
{
    // The throw is caught here so that both layouts can be examined after the failed call.
    bool raised = false;
    try
    {
        RectTransformUtility_FlipLayoutOnAxis(nullptr, Script(parent), 2, false, true, nullptr);
    }
    catch (...)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    // Children are handled before their parent, so the error from the child leaves both at the
    // starting layout.
    EXPECT_EQ(LayoutOf(*parent).pivot, kStart.pivot);
    EXPECT_EQ(LayoutOf(*child).pivot, kStart.pivot);
    // A null rectangle is nothing to flip.
    RectTransformUtility_FlipLayoutOnAxis(nullptr, nullptr, 2, false, true, nullptr);
    // Transposing passes over a null rectangle quietly as well, even when asked to recurse.
    RectTransformUtility_FlipLayoutAxes(nullptr, nullptr, false, true, nullptr);
}

TEST_F(RectTransformFlipTest, TransposingSwapsPivotAndSizeAndWithoutKeepingTheRest)
{
    // With keep-positioning on, pivot (0.2, 0.5) becomes (0.5, 0.2) and size (40, 20) becomes (20,
    // 40), while anchors and position stay.
    RectTransformUtility_FlipLayoutAxes(nullptr, Script(parent), true, false, nullptr);
    EXPECT_EQ(LayoutOf(*parent).pivot, Vector2f(0.5f, 0.2f));
    EXPECT_EQ(LayoutOf(*parent).sizeDelta, Vector2f(20, 40));
    EXPECT_EQ(LayoutOf(*parent).anchorMax, kStart.anchorMax);
    EXPECT_EQ(LayoutOf(*parent).anchoredPosition, kStart.anchoredPosition);

    // The child still has the starting layout, as the first call was not recursive.
    RectTransformUtility_FlipLayoutAxes(nullptr, Script(child), false, false, nullptr);
    const Layout transposed = LayoutOf(*child);
    // Without keep-positioning the position (10, 5) and the upper anchor (0.3, 1) swap their axes
    // too.
    EXPECT_EQ(transposed.anchoredPosition, Vector2f(5, 10));
    EXPECT_EQ(transposed.anchorMin, Vector2f(0, 0));
    EXPECT_EQ(transposed.anchorMax, Vector2f(1, 0.3f));
    const Vector2 swapped = RectTransformUtility_GetTransposed(nullptr, Vector2{1, 2}, nullptr);
    EXPECT_EQ(swapped.x, 2.0f);
    EXPECT_EQ(swapped.y, 1.0f);
}
}

namespace KovexEngine
{
namespace
{
// Lists as the class library lays a List<T> out, of the stream types.
struct StreamList : ZarvikObject
{
    // The bindings read these fields through their own view of a list, so their order and types
    // after the object header have to match it.
    ZarvikArray* _items;
    // The number of entries in use; the array in _items may be longer.
    int32_t _size;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};

// One vertex as the stream bindings see it. The order of the members is part of the layout, and
// the vertices lie next to each other in the list's array.
struct StreamVertex
{
    Vector3 position, normal;
    Color32 color;
    Vector2 uv0, uv1;
    Vector4 tangent;
    static inline ZarvikClass* zarvik_class;
};
// 12 + 12 + 4 + 8 + 8 + 16 bytes; padding or a changed member would shift each vertex after the
// first.
static_assert(sizeof(StreamVertex) == 60);

// Registers the vertex class and the list class together, once. StreamVertex::zarvik_class is set
// only after this has run.
ZarvikClass* ListClass()
{
    static ZarvikClass* list = []
    {
        ZarvikImage* image = zarvik::register_image("CanvasStreamLists.dll");
        zarvik::ClassDef<StreamVertex>(image, "Tests", "UIVertex").done();
        return zarvik::ClassDef<StreamList>(image, "Tests", "List`1")
            .field("_items", &StreamList::_items)
            .field("_size", &StreamList::_size)
            .field("_version", &StreamList::_version)
            .done();
    }();
    return list;
}

// Makes a list whose array is exactly as long as its size, so a list of size 0 has no spare room
// and a binding that fills it has to supply a larger array.
StreamList* NewList(ZarvikClass* element, int32_t size)
{
    auto* list = reinterpret_cast<StreamList*>(zarvik_object_new(ListClass()));
    list->_items = zarvik_array_new(element, uintptr_t(size));
    list->_size = size;
    list->_version = 0;
    return list;
}

// Indexes the array directly without looking at _size, and returns a reference so that tests can
// write through it. The caller keeps i within the array.
template <class T>
T& At(StreamList* list, int i)
{
    return zarvik::ArrayAt<T>(list->_items, i);
}

// One empty list for each output of the split, each with the element type its stream carries.
struct Streams
{
    StreamList* positions = NewList(Vector3::zarvik_class, 0);
    StreamList* colors = NewList(Color32::zarvik_class, 0);
    StreamList* uv0 = NewList(Vector2::zarvik_class, 0);
    StreamList* uv1 = NewList(Vector2::zarvik_class, 0);
    StreamList* normals = NewList(Vector3::zarvik_class, 0);
    StreamList* tangents = NewList(Vector4::zarvik_class, 0);
    StreamList* indices = NewList(zarvik::corlib().int32, 0);
};
}

TEST_F(CanvasApiTest, SplittingFourVerticesFillsEveryStreamAndNumbersThem)
{
    // Called ahead of NewList because StreamVertex::zarvik_class is read as an argument there,
    // before NewList itself could trigger the registration.
    ListClass();
    StreamList* verts = NewList(StreamVertex::zarvik_class, 4);
    // Position x, red and uv0 y all carry the vertex number, so a row that lands in the wrong
    // place shows in each of these streams.
    for (int i = 0; i < 4; ++i)
        At<StreamVertex>(verts, i) = StreamVertex{{float(i), 0, 0}, {0, 0, -1}, {uint8_t(i), 0, 0, 255},
                                                  {0.5f, float(i)}, {0, 0},     {1, 0, 0, -1}};
    Streams s;
    CanvasRenderer_SplitUIVertexStreams(nullptr, verts, s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents,
                                        s.indices, nullptr);
    // Each list started at size 0, so the split has to set the size as well as the contents.
    for (StreamList* list : {s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents, s.indices})
        EXPECT_EQ(list->_size, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(At<Vector3>(s.positions, i).x, float(i));
        EXPECT_EQ(At<Color32>(s.colors, i).r, uint8_t(i));
        EXPECT_EQ(At<Vector2>(s.uv0, i).y, float(i));
        // The split shares no vertices: the indices simply count 0, 1, 2, 3.
        EXPECT_EQ(At<int32_t>(s.indices, i), i);
    }

    // Joined by the indices (0, 0, 1): the first vertex twice, then the second.
    s.indices->_size = 3;
    // Entry 0 already holds 0 from the split, so two writes are enough. Entry 3 still holds 3 but
    // lies past the shortened size and must not be used.
    At<int32_t>(s.indices, 1) = 0;
    At<int32_t>(s.indices, 2) = 1;
    StreamList* joined = NewList(StreamVertex::zarvik_class, 0);
    CanvasRenderer_CreateUIVertexStream(nullptr, joined, s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents,
                                        s.indices, nullptr);
    // The length follows the three indices, not the four positions. The check is fatal because the
    // entries are read right after it.
    ASSERT_EQ(joined->_size, 3);
    EXPECT_EQ(At<StreamVertex>(joined, 0).position.x, 0.0f);
    EXPECT_EQ(At<StreamVertex>(joined, 1).position.x, 0.0f);
    EXPECT_EQ(At<StreamVertex>(joined, 2).position.x, 1.0f);
    // The colour comes from the same index as the position, so the streams are joined row by row.
    EXPECT_EQ(At<StreamVertex>(joined, 2).color.r, 1);
}
}
