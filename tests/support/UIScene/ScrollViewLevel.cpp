#include "tests/support/UIScene/ScrollViewLevel.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/ScrollRect.h"
#include "scripts/ui/ScrollRectObjects.h"
#include "scripts/ui/ScrollbarObjects.h"
#include "scripts/ui/SlideDirection.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace ScrollViewLevel
{
namespace
{
using namespace KovexEngine;
using namespace KovexEngine::UI;
using Testing::Stored;

template <class T>
T* On(Kovex::GameObject& gameObject)
{
    return dynamic_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
}

Color ColourOf(Rgb rgb)
{
    return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
}

::UI::RectTransform* RectOf(Kovex::GameObject& gameObject)
{
    return AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
}

KovexEngine::RectTransform* ManagedRectOf(Kovex::GameObject& gameObject)
{
    return reinterpret_cast<KovexEngine::RectTransform*>(GetOrCreateScriptingWrapper(RectOf(gameObject)));
}

// Stretched over the area of its parent.
void Place(Kovex::GameObject& gameObject, Area area)
{
    ::UI::RectTransform* rect = RectOf(gameObject);
    rect->SetAnchorMin(Vector2f(area.xMin, area.yMin));
    rect->SetAnchorMax(Vector2f(area.xMax, area.yMax));
    rect->SetSizeDelta(Vector2f(0, 0));
    rect->SetAnchoredPosition(Vector2f(0, 0));
}

EngineDataDescription::ScriptedObject Entry(const char* name, const char* nameSpace, const char* className)
{
    EngineDataDescription::ScriptedObject entry;
    entry.name = name;
    entry.nameSpace = nameSpace;
    entry.className = className;
    entry.assembly = "KovexEngine.UI.dll";
    return entry;
}

// An Image of the colour on a new rect under the parent.
EngineDataDescription::ScriptedObject Panel(const char* name, const char* parent, Rgb colour)
{
    EngineDataDescription::ScriptedObject panel = Entry(name, "KovexEngine.UI", "Image");
    panel.parent = parent;
    panel.components = {"RectTransform", "CanvasRenderer"};
    panel.storedFields = [colour](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(colour); };
    return panel;
}
}

std::vector<std::string> ScriptAssemblies()
{
    return {"KovexEngine.dll", "KovexEngine.UI.dll"};
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    EngineDataDescription::ScriptedObject camera;
    camera.name = "Camera";
    camera.components = {"Camera"};
    camera.componentFields = [](Kovex::GameObject& gameObject)
    {
        auto* lens = On<::Camera>(gameObject);
        lens->SetClearFlags(kClearSolidColor);
        lens->SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1));
    };

    EngineDataDescription::ScriptedObject eventSystem = Entry("EventSystem", "KovexEngine.EventSystems", "EventSystem");
    EngineDataDescription::ScriptedObject inputModule =
        Entry("EventSystem", "KovexEngine.EventSystems", "StandaloneInputModule");

    EngineDataDescription::ScriptedObject canvas = Entry("Canvas", "KovexEngine.UI", "GraphicRaycaster");
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    { On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kScreenSpaceOverlay); };

    EngineDataDescription::ScriptedObject viewBack = Panel(kScrollViewName, "Canvas", kScrollViewColour);
    viewBack.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kScrollView); };
    EngineDataDescription::ScriptedObject scrollView = Entry(kScrollViewName, "KovexEngine.UI", "ScrollRect");
    scrollView.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ScrollRectObject*>(behaviour.GetInstance());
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
    EngineDataDescription::ScriptedObject viewport = Entry(kViewportName, "KovexEngine.UI", "RectClipMask");
    viewport.parent = kScrollViewName;
    viewport.components = {"RectTransform"};
    viewport.componentFields = [](Kovex::GameObject& gameObject)
    {
        Place(gameObject, Area{0, 0, 1, 1});
        RectOf(gameObject)->SetPivot(Vector2f(0, 1));
    };

    // Across the viewport from its top down. It makes its rect the scroll
    // view's content, and its parent's the viewport, the scroll view being
    // written before it.
    EngineDataDescription::ScriptedObject content = Panel(kContentName, kViewportName, kContentColour);
    content.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        rect->SetAnchorMin(Vector2f(0, 1));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetPivot(Vector2f(0.5f, 1));
        rect->SetSizeDelta(Vector2f(0, kContentHeight));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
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
    EngineDataDescription::ScriptedObject barBack = Panel(kScrollbarName, kScrollViewName, kScrollbarColour);
    barBack.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        rect->SetAnchorMin(Vector2f(1, 0));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetPivot(Vector2f(1, 0.5f));
        rect->SetSizeDelta(Vector2f(kBarWidth, 0));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    EngineDataDescription::ScriptedObject scrollbar = Entry(kScrollbarName, "KovexEngine.UI", "Scrollbar");
    scrollbar.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ScrollbarObject*>(behaviour.GetInstance());
        stored->m_Direction = static_cast<int32_t>(SlideDirection::BottomToTop);
        if (auto* owner = Stored<ScrollRectObject>(kScrollViewName))
            owner->m_VerticalScrollbar = stored;
    };

    EngineDataDescription::ScriptedObject slidingArea;
    slidingArea.name = kSlidingAreaName;
    slidingArea.parent = kScrollbarName;
    slidingArea.components = {"RectTransform"};
    slidingArea.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };

    // Stretched over the whole area: the scrollbar's enable places it.
    EngineDataDescription::ScriptedObject handle = Panel(kScrollHandleName, kSlidingAreaName, kScrollHandleColour);
    handle.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    const auto handleColour = handle.storedFields;
    handle.storedFields = [handleColour](::MonoBehaviour& behaviour)
    {
        handleColour(behaviour);
        if (auto* owner = Stored<ScrollbarObject>(kScrollbarName))
            owner->m_HandleRect = ManagedRectOf(behaviour.GetGameObject());
    };
    return {camera,   eventSystem, inputModule, canvas,    viewBack,    scrollView,
            viewport, content,     barBack,     scrollbar, slidingArea, handle};
}
}
