/*
 * Puts three separate controls on one canvas: a slider, a scrollbar and a scroll view, with no
 * link between the last two. Each starts with a background image entry and a control entry of the
 * same name, followed by its child rects. The callbacks run as the level is written; in them the
 * fill, the handles and the content find their control by name and give it the managed wrapper of
 * their rect. Each control therefore has to stand before those children in the returned list.
 */
#include "tests/support/UIScene/SlideControlsLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/ui/ScrollRectObjects.h"
#include "scripts/ui/ScrollbarObjects.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace SlideControlsLevel
{
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    // The bar takes the presses; the slider on it the value.
    LevelEntry bar = PlacedImage(kSliderName, "Canvas", kBar, kBarColour);
    LevelEntry slider = Entry(kSliderName, "KovexEngine.UI", "Slider");
    slider.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<SliderObject*>(behaviour.GetInstance());
        // A value of 2 between 0 and 10 is 0.2 of the way, so once the slider is enabled the fill
        // reaches from 0.1 to 0.1 + 0.2 * 0.8 = 0.26 of the screen's width.
        stored->m_MinValue = kMinValue;
        stored->m_MaxValue = kMaxValue;
        stored->m_Value = kStartValue;
    };

    LevelEntry fillArea = StretchedRect(kFillAreaName, kSliderName);

    // The fill starts empty: the slider's enable gives it the stored value's
    // width. It makes its rect the slider's fill rect, the slider being
    // written before it.
    LevelEntry fill = Entry(kFillName, "KovexEngine.UI", "Image");
    fill.parent = kFillAreaName;
    fill.components = {"RectTransform", "CanvasRenderer"};
    fill.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 0, 1}); };
    fill.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kFillColour);
        // The fill lies over the bar, so it must not be hit in its place by a press.
        image->m_RaycastTarget = false;
        // Without a slider under that name the link is left out, and nothing would widen the fill.
        if (SliderObject* owner = Stored<SliderObject>(kSliderName))
            owner->m_FillRect = ManagedRectOf(behaviour.GetGameObject());
    };

    LevelEntry handleArea = StretchedRect(kHandleAreaName, kSliderName);

    // The handle at the start, its width kept where the slider moves it.
    LevelEntry handle = Entry(kHandleName, "KovexEngine.UI", "Image");
    handle.parent = kHandleAreaName;
    handle.components = {"RectTransform", "CanvasRenderer"};
    handle.componentFields = [](Kovex::GameObject& gameObject)
    {
        // Both x anchors are 0 and give no width, so the size delta below supplies all 8 units.
        // The y anchors span the area, so a y delta of 0 keeps the handle as high as the bar.
        Place(gameObject, Area{0, 0, 0, 1});
        RectOf(gameObject)->SetSizeDelta(Vector2f(kHandleWidth, 0));
    };
    handle.storedFields = [](::MonoBehaviour& behaviour)
    {
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kHandleColour);
        if (SliderObject* owner = Stored<SliderObject>(kSliderName))
            owner->m_HandleRect = ManagedRectOf(behaviour.GetGameObject());
    };

    LevelEntry scrollbarBar = PlacedImage(kScrollbarName, "Canvas", kScrollbar, kScrollbarColour);
    LevelEntry scrollbar = Entry(kScrollbarName, "KovexEngine.UI", "Scrollbar");
    // Only the size is stored; the value, direction and steps stay as the instance has them. A
    // size of 0.25 makes the handle 0.25 * 0.8 = 0.2 of the screen wide, so at value 0 it covers
    // 0.1 to 0.3 and has 0.6 of the screen left to slide along.
    scrollbar.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ScrollbarObject*>(behaviour.GetInstance())->m_Size = kScrollbarSize; };

    LevelEntry slidingArea = StretchedRect(kSlidingAreaName, kScrollbarName);

    // Stretched over the whole area: the scrollbar's enable places it.
    LevelEntry scrollHandle = Entry(kScrollHandleName, "KovexEngine.UI", "Image");
    scrollHandle.parent = kSlidingAreaName;
    scrollHandle.components = {"RectTransform", "CanvasRenderer"};
    scrollHandle.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    scrollHandle.storedFields = [](::MonoBehaviour& behaviour)
    {
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kScrollHandleColour);
        if (ScrollbarObject* owner = Stored<ScrollbarObject>(kScrollbarName))
            owner->m_HandleRect = ManagedRectOf(behaviour.GetGameObject());
    };

    LevelEntry viewBack = PlacedImage(kScrollViewName, "Canvas", kScrollView, kScrollViewColour);
    LevelEntry scrollView = Entry(kScrollViewName, "KovexEngine.UI", "ScrollRect");
    scrollView.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ScrollRectObject*>(behaviour.GetInstance());
        // Vertical only, clamped and without inertia, the content stops at its ends and stays
        // where a drag leaves it, so its place follows from the drag alone.
        stored->m_Horizontal = false;
        stored->m_MovementType = 2; // clamped
        stored->m_Inertia = false;
    };

    LevelEntry viewport = StretchedRect(kViewportName, kScrollViewName);

    // Stretched across the view, from its bottom edge up to twice its
    // height (anchors beyond the top). It makes its rect the scroll view's content, and its parent's
    // the viewport, the scroll view being written before it.
    LevelEntry content = Entry(kContentName, "KovexEngine.UI", "Image");
    content.parent = kViewportName;
    content.components = {"RectTransform", "CanvasRenderer"};
    content.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        // The view spans 0.6 to 0.9 of the screen's height, so anchors from 0 to 2 put the content
        // between 0.6 and 0.6 + 2 * 0.3 = 1.2. The size delta of 0 leaves the height to the
        // anchors, which keeps the two-to-one ratio on any screen.
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(1, 2));
        // With the pivot on the bottom edge, an anchored position of 0 means that the bottoms of
        // content and view meet. That is one end of the range; at the other the y is minus one
        // view height and the tops meet.
        rect->SetPivot(Vector2f(0.5f, 0));
        rect->SetSizeDelta(Vector2f(0, 0));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    content.storedFields = [](::MonoBehaviour& behaviour)
    {
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kContentColour);
        ::UI::RectTransform* rect = RectOf(behaviour.GetGameObject());
        ::UI::RectTransform* parent = AsRectTransform(rect->GetParent());
        if (ScrollRectObject* owner = Stored<ScrollRectObject>(kScrollViewName))
        {
            // The ScrollRect's fields hold managed objects, so both native rects go in through
            // their scripting wrappers. The viewport has no script entry that could link itself,
            // hence the content does it for its parent.
            owner->m_Content = reinterpret_cast<KovexEngine::RectTransform*>(GetOrCreateScriptingWrapper(rect));
            owner->m_Viewport = reinterpret_cast<KovexEngine::RectTransform*>(GetOrCreateScriptingWrapper(parent));
        }
    };
    return PressableLevel(kBackground, {bar, slider, fillArea, fill, handleArea, handle, scrollbarBar, scrollbar,
                                        slidingArea, scrollHandle, viewBack, scrollView, viewport, content});
}
}
