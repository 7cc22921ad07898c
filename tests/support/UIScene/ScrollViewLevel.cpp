/*
 * Builds the level as a flat list of entries whose callbacks fill in the components and the stored
 * script fields when the level is written, not while Objects runs. Two entries under one name put
 * an image and a control on the same game object. Links are made from the child's side: the
 * content and the bar look up the ScrollRect by name and put themselves into its fields, and the
 * handle does the same with the Scrollbar. The order of the returned list therefore matters, each
 * owner before the children that link to it.
 */
#include "tests/support/UIScene/ScrollViewLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/ui/ScrollRect.h"
#include "scripts/ui/ScrollRectObjects.h"
#include "scripts/ui/ScrollbarObjects.h"
#include "scripts/ui/SlideDirection.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace ScrollViewLevel
{
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    LevelEntry viewBack = PlacedImage(kScrollViewName, "Canvas", kScrollView, kScrollViewColour);
    // Has the name of the image entry above, so the ScrollRect joins that object and gives no
    // parent or rect of its own.
    LevelEntry scrollView = Entry(kScrollViewName, "KovexEngine.UI", "ScrollRect");
    scrollView.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ScrollRectObject*>(behaviour.GetInstance());
        // What is not set here, such as the inertia, keeps the value the instance already has.
        stored->m_Horizontal = false;
        stored->m_MovementType = static_cast<int32_t>(ScrollRect::MovementType::Clamped);
        stored->m_ScrollSensitivity = kScrollSensitivity;
        stored->m_VerticalScrollbarVisibility =
            static_cast<int32_t>(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        stored->m_VerticalScrollbarSpacing = kBarSpacing;
    };

    // Covering the scroll view as written: the scroll view's layout
    // narrows it for the bar, from the right as its pivot is top left. It
    // clips the content to itself.
    LevelEntry viewport = Entry(kViewportName, "KovexEngine.UI", "RectClipMask");
    viewport.parent = kScrollViewName;
    viewport.components = {"RectTransform"};
    viewport.componentFields = [](Kovex::GameObject& gameObject)
    {
        Place(gameObject, Area{0, 0, 1, 1});
        // With the bar shown the viewport loses kBarWidth and kBarSpacing, 16 + 4 = 20 units of
        // width.
        RectOf(gameObject)->SetPivot(Vector2f(0, 1));
    };

    // Across the viewport from its top down. It makes its rect the scroll
    // view's content, and its parent's the viewport, the scroll view being
    // written before it.
    LevelEntry content = ColouredImage(kContentName, kViewportName, kContentColour);
    content.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        // Both anchors lie on the viewport's top edge, so the size delta's y is the whole height,
        // while its x of 0 keeps the content as wide as the viewport even once that is narrowed.
        // On an unscaled screen 360 pixels high the view is 0.6 * 360 = 216 high and the content
        // 864 = 4 * 216, which leaves 648 to scroll.
        rect->SetAnchorMin(Vector2f(0, 1));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetPivot(Vector2f(0.5f, 1));
        rect->SetSizeDelta(Vector2f(0, kContentHeight));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    // Copied before the callback is replaced, as the new one must still call it to store the
    // colour. The lambda captures it by value because it runs after this function has returned.
    const auto contentColour = content.storedFields;
    content.storedFields = [contentColour](::MonoBehaviour& behaviour)
    {
        contentColour(behaviour);
        Kovex::GameObject& gameObject = behaviour.GetGameObject();
        if (auto* owner = Stored<ScrollRectObject>(kScrollViewName))
        {
            owner->m_Content = ManagedRectOf(gameObject);
            owner->m_Viewport = reinterpret_cast<KovexEngine::RectTransform*>(
                GetOrCreateScriptingWrapper(AsRectTransform(RectOf(gameObject)->GetParent())));
        }
    };

    // On the scroll view's right edge, as high as it. It makes itself the
    // scroll view's vertical bar.
    LevelEntry barBack = ColouredImage(kScrollbarName, kScrollViewName, kScrollbarColour);
    barBack.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        // The x anchors and the pivot are all on the right edge, so the 16 units of width reach
        // inwards from it; the y anchors span the view, so a delta of 0 keeps the full height.
        rect->SetAnchorMin(Vector2f(1, 0));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetPivot(Vector2f(1, 0.5f));
        rect->SetSizeDelta(Vector2f(kBarWidth, 0));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    LevelEntry scrollbar = Entry(kScrollbarName, "KovexEngine.UI", "Scrollbar");
    scrollbar.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ScrollbarObject*>(behaviour.GetInstance());
        stored->m_Direction = static_cast<int32_t>(SlideDirection::BottomToTop);
        // The instance is already the managed Scrollbar, so unlike the rects it goes into the
        // field without a wrapper lookup.
        if (auto* owner = Stored<ScrollRectObject>(kScrollViewName))
            owner->m_VerticalScrollbar = stored;
    };

    LevelEntry slidingArea = StretchedRect(kSlidingAreaName, kScrollbarName);

    // Stretched over the whole area: the scrollbar's enable places it.
    LevelEntry handle = ColouredImage(kScrollHandleName, kSlidingAreaName, kScrollHandleColour);
    handle.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    const auto handleColour = handle.storedFields;
    handle.storedFields = [handleColour](::MonoBehaviour& behaviour)
    {
        handleColour(behaviour);
        if (auto* owner = Stored<ScrollbarObject>(kScrollbarName))
            owner->m_HandleRect = ManagedRectOf(behaviour.GetGameObject());
    };
    return PressableLevel(kBackground,
                          {viewBack, scrollView, viewport, content, barBack, scrollbar, slidingArea, handle});
}
}
