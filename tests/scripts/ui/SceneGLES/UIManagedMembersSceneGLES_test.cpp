// A level whose world-space canvas, without a camera of its own, is seen
// through the engine's main camera (at the origin, looking along +z, a 60
// degree view over the 240 by 360 screen), booted with graphics on
// llvmpipe, driven through the managed members scripts call. The canvas,
// 100 by 100 units, stands 200 units ahead: a unit is 180 / (200 tan 30) =
// 1.5588 pixels, and its middle is the screen's (120, 180). It holds an
// image turned away from the camera, 40 units square, 25 units right of
// the middle; a scroll view of 40 units square 25 units left of it, whose
// content is three times as high; and a stretched image without a sprite
// yet.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventBinding.h"
#include "scripts/ui/EventData.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/GraphicRaycaster.h"
#include "scripts/ui/ScrollRectComponents.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using namespace Testing;

// Objects() puts this tag on the level's camera. The canvas has no camera of its own, so the
// raycaster's event camera and the drag on the scroll view both depend on the main camera being
// found.
constexpr uint16_t kMainCameraTag = 5;
// Half the screen's 360 rows over half the height seen 200 units away, 200 tan 30 = 115.47 units.
// It holds at that depth alone, so moving the canvas along z means changing the 200 here too.
constexpr float kPixelsPerUnit = 180.0f / (200.0f * 0.57735027f);

// A rect of the size, its middle offset from its parent's middle.
void Centre(Kovex::GameObject& gameObject, Vector2 size, Vector2 offset)
{
    ::UI::RectTransform* rect = RectOf(gameObject);
    // With both anchors on one point the size delta is the size itself, and the anchored position
    // is counted from the parent's middle. {40, 40} at {25, 0} thus spans 5 to 45 units right of
    // the canvas's middle, about columns 128 to 190 on the screen.
    rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
    rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
    rect->SetSizeDelta(Vector2f(size.x, size.y));
    rect->SetAnchoredPosition(Vector2f(offset.x, offset.y));
}

// The level's entries, handed to the fixture's base class as a function. Entries name their
// parents by string, and the content also looks its scroll view up by name, so a renamed object
// has to be renamed in those places and in the test.
std::vector<LevelEntry> Objects()
{
    LevelEntry camera = ClearingCamera({64, 64, 64});
    // The entry's own callback is kept by value and run first by the new one. Assigning a new
    // callback alone would drop what ClearingCamera set up, and a reference would dangle once this
    // function returns.
    const auto clearing = camera.componentFields;
    camera.componentFields = [clearing](Kovex::GameObject& gameObject)
    {
        clearing(gameObject);
        gameObject.SetTag(kMainCameraTag);
    };
    LevelEntry canvas = Entry("World Canvas", "KovexEngine.UI", "GraphicRaycaster");
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    {
        On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kWorldSpace);
        ::UI::RectTransform* rect = RectOf(gameObject);
        // 100 units at this depth are 155.9 pixels, so the canvas covers about columns 42 to 198
        // of the 240. The points the test aims at are worked out from this size and distance.
        rect->SetSizeDelta(Vector2f(100, 100));
        rect->SetPosition(Vector3f(0, 0, 200));
    };
    // Half a turn about its y axis: it faces along +z, away from the camera.
    LevelEntry reversed = ColouredImage("Reversed", "World Canvas", {200, 40, 40});
    // This sets the placement alone; the colour is kept in the entry's storedFields, which stay as
    // ColouredImage made them.
    reversed.componentFields = [](Kovex::GameObject& gameObject)
    {
        Centre(gameObject, {40, 40}, {25, 0});
        // The components are x, y, z, w: half of 180 degrees has sine 1, which goes to y, and
        // cosine 0, which goes to w. The image turns in place, so the same screen point lies over
        // it whether reversed graphics are ignored or not.
        RectOf(gameObject)->SetRotation(Quaternionf(0, 1, 0, 0));
    };
    LevelEntry view = Entry("Scroll View", "KovexEngine.UI", "ScrollRect");
    view.parent = "World Canvas";
    view.components = {"RectTransform"};
    view.componentFields = [](Kovex::GameObject& gameObject) { Centre(gameObject, {40, 40}, {-25, 0}); };
    // Scrolling is left to the vertical axis, so the test can follow the content by its y alone.
    // The cast is unchecked: it relies on this entry's script being ScrollRect.
    view.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ScrollRectObject*>(behaviour.GetInstance())->m_Horizontal = false; };
    // Its top at the view's top: 80 units of it hidden below.
    LevelEntry content = ColouredImage("Content", "Scroll View", {40, 160, 60});
    content.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        // The anchors stretch along the view's top edge, so a size delta of 0 by 120 means as wide
        // as the view and 120 units high. With the pivot at the top too, y is 0 when the top shows
        // and grows as the content moves up, to 120 - 40 = 80 when the bottom shows.
        rect->SetAnchorMin(Vector2f(0, 1));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetPivot(Vector2f(0.5f, 1));
        rect->SetSizeDelta(Vector2f(0, 120));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    const auto contentColour = content.storedFields;
    content.storedFields = [contentColour](::MonoBehaviour& behaviour)
    {
        contentColour(behaviour);
        // The reference runs from the view to the content, but is filled in here, where the
        // content's own rect is at hand. Nothing is linked if the view cannot be found; the test's
        // check of ScrollRect_get_content would then fail.
        if (auto* owner = Stored<ScrollRectObject>("Scroll View"))
            owner->m_Content = ManagedRectOf(behaviour.GetGameObject());
    };
    LevelEntry native = ColouredImage("Native", "World Canvas", {230, 200, 40});
    native.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    const auto nativeColour = native.storedFields;
    native.storedFields = [nativeColour](::MonoBehaviour& behaviour)
    {
        nativeColour(behaviour);
        // Stretched over the whole canvas, this image would otherwise be hit at every point of it,
        // and the raycast over the reversed image could not give "Reversed" alone.
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_RaycastTarget = false;
    };
    return {camera,
            Entry("EventSystem", "KovexEngine.EventSystems", "EventSystem"),
            Entry("EventSystem", "KovexEngine.EventSystems", "StandaloneInputModule"),
            canvas,
            reversed,
            view,
            content,
            native};
}

// Boots the level from Objects() and adds the helpers of the test: a sprite made in code, the
// names hit by a raycast, and the content's scroll offset.
class UIManagedMembersSceneGLESTest : public BootedUILevelTest
{
protected:
    UIManagedMembersSceneGLESTest() : BootedUILevelTest({"ui-managed-members-gles", UIScriptAssemblies(), &Objects}) {}
    void TearDown() override
    {
        // The sprite is made by the test and not by the level, so it is destroyed here, while the
        // engine is still up, before the base class takes the level down. It is null if the test
        // stopped before WideSprite().
        if (m_Sprite != nullptr)
            DestroySingleObject(m_Sprite);
        BootedUILevelTest::TearDown();
    }

    // A sprite of 64 by 32 pixels of the engine's white texture, at 200
    // pixels a unit.
    Sprite* WideSprite()
    {
        ::Texture2D* white = GetBuiltinWhiteTexture();
        if (white == nullptr)
            return nullptr;
        // The engine's sprite is kept in the member for TearDown(), while the caller gets its
        // scripting wrapper. Calling this twice would lose the first sprite, as the member holds
        // one.
        m_Sprite = dynamic_cast<::Sprite*>(
            ::Object::Produce(::Sprite::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        const Rectf rect(0, 0, 64, 32);
        m_Sprite->SetRect(rect);
        // Over the canvas's 100 this makes 2 pixels a unit, so the native size comes out as 64 / 2
        // = 32 by 32 / 2 = 16 units.
        m_Sprite->SetPixelsToUnits(200);
        m_Sprite->GetRenderData().texture = PPtr<::Texture2D>(white);
        m_Sprite->GetRenderData().textureRect = rect;
        return reinterpret_cast<Sprite*>(GetOrCreateScriptingWrapper(m_Sprite));
    }
    // Gives the names of the objects under a point in screen pixels, in the order the raycaster
    // reports them. The raycaster is asked directly, so no input module or frame is involved.
    static std::vector<std::string> HitsAt(GraphicRaycaster& raycaster, Vector2 point)
    {
        PointerEventData pointer(EventSystem::current());
        pointer.position = point;
        std::vector<RaycastResult> results;
        raycaster.Raycast(pointer, results);
        std::vector<std::string> names;
        for (const RaycastResult& result : results)
            names.push_back(result.gameObject->name);
        return names;
    }
    // 0 when the content's top shows, 80 when its bottom does.
    static float ContentY() { return RectTransform_get_anchoredPosition(ManagedRectOf(*Named("Content")), nullptr).y; }

    ::Sprite* m_Sprite = nullptr;
};

// (One test: the player boots once a program.)
TEST_F(UIManagedMembersSceneGLESTest, ScriptsReachTheRaycasterTheImageAndTheScrollView)
{
    Frame();
    Frame();
    {
        SCOPED_TRACE("the graphic raycaster");
        auto* stored = Stored<GraphicRaycasterObject>("World Canvas");
        ASSERT_NE(stored, nullptr);
        // The stored object is what scripts hold, and this is the logic object behind it. The test
        // sets values through the first and looks for their effect in the second.
        GraphicRaycaster* raycaster = GraphicRaycasterOf(stored);
        ASSERT_NE(raycaster, nullptr);
        // 120 + 25 * 1.5588 = 159, the reversed image's middle.
        const Vector2 overReversed{120 + 25 * kPixelsPerUnit, 180};
        EXPECT_TRUE(GraphicRaycaster_get_ignoreReversedGraphics(stored, nullptr));
        EXPECT_EQ(HitsAt(*raycaster, overReversed), std::vector<std::string>{}) << "turned away: skipped";
        GraphicRaycaster_set_ignoreReversedGraphics(stored, false, nullptr);
        EXPECT_FALSE(GraphicRaycaster_get_ignoreReversedGraphics(stored, nullptr));
        EXPECT_EQ(HitsAt(*raycaster, overReversed), std::vector<std::string>{"Reversed"});
        GraphicRaycaster_set_blockingObjects(stored, 2, nullptr);
        EXPECT_EQ(GraphicRaycaster_get_blockingObjects(stored, nullptr), 2);
        EXPECT_EQ(raycaster->blockingObjects, BlockingObjects::ThreeD);

        // Pointers can be compared because asking for the wrapper of an engine object again gives
        // the one it already has.
        EXPECT_EQ(GraphicRaycaster_get_eventCamera(stored, nullptr),
                  reinterpret_cast<Camera*>(GetOrCreateScriptingWrapper(On<::Camera>(*Named("Camera")))))
            << "the main camera";
        EXPECT_EQ(reinterpret_cast<Object*>(GraphicRaycaster_get_canvas(stored, nullptr)),
                  reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(On<::UI::Canvas>(*Named("World Canvas")))));
        // The least integer stands for no priority of its own, which is the answer for a canvas in
        // world space.
        EXPECT_EQ(GraphicRaycaster_get_sortOrderPriority(stored, nullptr), INT32_MIN);
        EXPECT_EQ(GraphicRaycaster_get_renderOrderPriority(stored, nullptr), INT32_MIN);
    }
    {
        SCOPED_TRACE("the image");
        auto* stored = Stored<ImageObject>("Native");
        ASSERT_NE(stored, nullptr);
        // Called before there is a sprite to show that the stretched anchors survive; the same
        // call further down, with a sprite, does change them.
        Image_SetNativeSize(stored, nullptr);
        KovexEngine::RectTransform* rect = ManagedRectOf(*Named("Native"));
        EXPECT_EQ(RectTransform_get_anchorMax(rect, nullptr).x, 1.0f) << "without a sprite: nothing";

        auto* white = reinterpret_cast<Texture*>(GetOrCreateScriptingWrapper(GetBuiltinWhiteTexture()));
        EXPECT_EQ(Image_get_mainTexture(stored, nullptr), white) << "without a sprite or a material";
        EXPECT_EQ(Graphic_get_mainTexture(stored, nullptr), white);

        Sprite* sprite = WideSprite();
        ASSERT_NE(sprite, nullptr);
        Image_set_sprite(stored, sprite, nullptr);
        // The sprite was made from the same white texture, so the pointer is equal to the one seen
        // before.
        EXPECT_EQ(Image_get_mainTexture(stored, nullptr), white) << "the sprite's";
        EXPECT_EQ(Image_get_sprite(stored, nullptr), sprite);
        // No override was set, so the sprite itself is returned.
        EXPECT_EQ(Image_get_overrideSprite(stored, nullptr), sprite);
        EXPECT_FLOAT_EQ(Image_get_pixelsPerUnit(stored, nullptr), 2.0f) << "200 over the canvas's 100";
        EXPECT_FALSE(Image_get_hasBorder(stored, nullptr));
        Image_SetNativeSize(stored, nullptr);
        // The native size brings the anchors together, since between stretched anchors a size
        // delta would be added to the parent's size instead of being the size.
        const Vector2 anchorMin = RectTransform_get_anchorMin(rect, nullptr);
        const Vector2 anchorMax = RectTransform_get_anchorMax(rect, nullptr);
        EXPECT_EQ(anchorMax.x, anchorMin.x);
        EXPECT_EQ(anchorMax.y, anchorMin.y);
        const Vector2 size = RectTransform_get_sizeDelta(rect, nullptr);
        EXPECT_FLOAT_EQ(size.x, 32.0f);
        EXPECT_FLOAT_EQ(size.y, 16.0f);

        Image_set_type(stored, static_cast<int32_t>(ImageType::Filled), nullptr);
        EXPECT_EQ(Image_get_type(stored, nullptr), static_cast<int32_t>(ImageType::Filled));
        // Set before the method, so that the reset to 0 can be seen: an origin of 3 has no meaning
        // for a horizontal fill, which has two ends.
        Image_set_fillOrigin(stored, 3, nullptr);
        Image_set_fillMethod(stored, static_cast<int32_t>(FillMethod::Horizontal), nullptr);
        EXPECT_EQ(Image_get_fillMethod(stored, nullptr), static_cast<int32_t>(FillMethod::Horizontal));
        EXPECT_EQ(Image_get_fillOrigin(stored, nullptr), 0) << "a new method starts at its first origin";
        // Amounts are clamped to the range 0 to 1.
        Image_set_fillAmount(stored, 1.5f, nullptr);
        EXPECT_EQ(Image_get_fillAmount(stored, nullptr), 1.0f);
        Image_set_preserveAspect(stored, true, nullptr);
        Image_set_fillCenter(stored, false, nullptr);
        Image_set_fillClockwise(stored, false, nullptr);
        EXPECT_TRUE(Image_get_preserveAspect(stored, nullptr));
        EXPECT_FALSE(Image_get_fillCenter(stored, nullptr));
        EXPECT_FALSE(Image_get_fillClockwise(stored, nullptr));
    }
    SCOPED_TRACE("the scroll view");
    auto* stored = Stored<ScrollRectObject>("Scroll View");
    ASSERT_NE(stored, nullptr);
    ScrollRect* logic = ScrollRectOf(stored);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(ScrollRect_get_content(stored, nullptr), ManagedRectOf(*Named("Content")));
    EXPECT_TRUE(ScrollRect_IsActive(stored, nullptr));

    // A drag of 20 units up, seen through the main camera: the content
    // follows it by 20 units, not by the 31 pixels the pointer moved.
    PointerEventData pointer(EventSystem::current());
    // The middle of the scroll view, at column 120 - 39 = 81. The drag has to begin there, as
    // OnBeginDrag takes the start that OnDrag measures from. 20 units up stays inside the range of
    // 0 to 80, so no edge holds the content back.
    pointer.position = {120 - 25 * kPixelsPerUnit, 180};
    logic->OnBeginDrag(pointer);
    pointer.position.y += 20 * kPixelsPerUnit;
    logic->OnDrag(pointer);
    logic->OnEndDrag(pointer);
    EXPECT_NEAR(ContentY(), 20.0f, 0.05f);

    // The normalized position runs from the bottom up, against y: y = 80 * (1 - position). So 1
    // gives 0, 0.5 gives 40 and 0 gives 80.
    ScrollRect_set_verticalNormalizedPosition(stored, 1, nullptr);
    EXPECT_NEAR(ContentY(), 0.0f, 0.05f) << "its top shown";
    EXPECT_NEAR(ScrollRect_get_verticalNormalizedPosition(stored, nullptr), 1.0f, 1e-4f);
    ScrollRect_set_normalizedPosition(stored, {0, 0}, nullptr);
    EXPECT_NEAR(ContentY(), 80.0f, 0.05f) << "its bottom shown";
    EXPECT_NEAR(ScrollRect_get_normalizedPosition(stored, nullptr).y, 0.0f, 1e-4f);

    // No frame runs between these calls, so the velocity is read back before any slowing down
    // could change it.
    ScrollRect_set_velocity(stored, {0, 50}, nullptr);
    EXPECT_EQ(ScrollRect_get_velocity(stored, nullptr).y, 50.0f);
    ScrollRect_StopMovement(stored, nullptr);
    EXPECT_EQ(ScrollRect_get_velocity(stored, nullptr).y, 0.0f);

    ScrollRect_set_inertia(stored, false, nullptr);
    ScrollRect_set_movementType(stored, static_cast<int32_t>(ScrollRect::MovementType::Clamped), nullptr);
    ScrollRect_set_scrollSensitivity(stored, 3, nullptr);
    EXPECT_FALSE(ScrollRect_get_inertia(stored, nullptr));
    // A setter must reach the logic object at once, not just the stored field, because it is the
    // logic object that scrolls.
    EXPECT_FALSE(logic->inertia) << "read into the logic object";
    EXPECT_EQ(logic->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_EQ(logic->scrollSensitivity, 3.0f);
    ScrollRect_set_verticalScrollbarVisibility(stored, static_cast<int32_t>(ScrollRect::ScrollbarVisibility::AutoHide),
                                               nullptr);
    EXPECT_EQ(logic->verticalScrollbarVisibility(), ScrollRect::ScrollbarVisibility::AutoHide);
    ScrollRect_set_verticalScrollbarSpacing(stored, 4, nullptr);
    EXPECT_EQ(logic->verticalScrollbarSpacing(), 4.0f);

    // The bars' listeners set the position of their axis.
    ScrollRect_OnVerticalBarChanged(stored, 1, nullptr);
    EXPECT_NEAR(ContentY(), 0.0f, 0.05f);
    ScrollRect_OnVerticalBarChanged(stored, 0.5f, nullptr);
    EXPECT_NEAR(ContentY(), 40.0f, 0.05f);
    ScrollRect_OnHorizontalBarChanged(stored, 0, nullptr);
    EXPECT_NEAR(ContentY(), 40.0f, 0.05f) << "the other axis";

    // The view rect, its own rect, was resolved once: a viewport set now,
    // the stretched image the content is not in, changes nothing.
    KovexEngine::RectTransform* own = ManagedRectOf(*Named("Scroll View"));
    EXPECT_EQ(ScrollRect_get_viewRect(stored, nullptr), own);
    ScrollRect_set_viewport(stored, ManagedRectOf(*Named("Native")), nullptr);
    EXPECT_EQ(ScrollRect_get_viewport(stored, nullptr), ManagedRectOf(*Named("Native")));
    EXPECT_EQ(ScrollRect_get_viewRect(stored, nullptr), own);
    // 80 is 120 less the 40 units of the scroll view's own rect, which shows that the range is
    // still measured against it.
    ScrollRect_set_verticalNormalizedPosition(stored, 0, nullptr);
    EXPECT_NEAR(ContentY(), 80.0f, 0.05f) << "still moved in the first view";

    // In the layout it has no size of its own, and it lays out again.
    EXPECT_EQ(ScrollRect_get_minWidth(stored, nullptr), -1.0f);
    // -1 means unset to the layout, so the scroll view puts forward no size and leaves it to other
    // sources.
    EXPECT_EQ(ScrollRect_get_preferredHeight(stored, nullptr), -1.0f);
    EXPECT_EQ(ScrollRect_get_flexibleWidth(stored, nullptr), -1.0f);
    EXPECT_EQ(ScrollRect_get_layoutPriority(stored, nullptr), -1);
    // The calls follow the order of a layout pass: before the layout, the horizontal axis, the
    // vertical one, then after it. The content was at its bottom and must still be there at the
    // end.
    ScrollRect_Rebuild(stored, static_cast<int32_t>(CanvasUpdate::Prelayout), nullptr);
    ScrollRect_SetHorizontalLayout(stored, nullptr);
    ScrollRect_SetVerticalLayout(stored, nullptr);
    ScrollRect_Rebuild(stored, static_cast<int32_t>(CanvasUpdate::PostLayout), nullptr);
    EXPECT_NEAR(ContentY(), 80.0f, 0.05f);
    EXPECT_NEAR(ScrollRect_get_verticalNormalizedPosition(stored, nullptr), 0.0f, 1e-4f);
}
}
}
