#include "tests/support/UIScene/SlideControlsLevel.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/ScrollRectObjects.h"
#include "scripts/ui/ScrollbarObjects.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIObjects.h"

namespace SlideControlsLevel
{
namespace
{
using namespace KovexEngine;
using namespace KovexEngine::UI;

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

// The behaviour of the class on the level's object of that name.
template <class T>
T* BehaviourOn(const char* name)
{
    dynamic_array<::Object*> found(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassGameObject, found);
    for (::Object* object : found)
    {
        auto* gameObject = static_cast<Kovex::GameObject*>(object);
        if (std::string(gameObject->GetName()) != name)
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&gameObject->GetComponentAtIndex(i)))
                if (auto* instance = reinterpret_cast<ZarvikObject*>(behaviour->GetInstance()))
                    if (ZarvikIsInst(instance, T::zarvik_class) != nullptr)
                        return reinterpret_cast<T*>(instance);
    }
    return nullptr;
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

    // The bar takes the presses; the slider on it the value.
    EngineDataDescription::ScriptedObject bar = Entry(kSliderName, "KovexEngine.UI", "Image");
    bar.parent = "Canvas";
    bar.components = {"RectTransform", "CanvasRenderer"};
    bar.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kBar); };
    bar.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kBarColour); };
    EngineDataDescription::ScriptedObject slider = Entry(kSliderName, "KovexEngine.UI", "Slider");
    slider.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<SliderObject*>(behaviour.GetInstance());
        stored->m_MinValue = kMinValue;
        stored->m_MaxValue = kMaxValue;
        stored->m_Value = kStartValue;
    };

    EngineDataDescription::ScriptedObject fillArea;
    fillArea.name = kFillAreaName;
    fillArea.parent = kSliderName;
    fillArea.components = {"RectTransform"};
    fillArea.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };

    // The fill starts empty: the slider's enable gives it the stored value's
    // width. It makes its rect the slider's fill rect, the slider being
    // written before it.
    EngineDataDescription::ScriptedObject fill = Entry(kFillName, "KovexEngine.UI", "Image");
    fill.parent = kFillAreaName;
    fill.components = {"RectTransform", "CanvasRenderer"};
    fill.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 0, 1}); };
    fill.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kFillColour);
        image->m_RaycastTarget = false;
        if (SliderObject* owner = BehaviourOn<SliderObject>(kSliderName))
            owner->m_FillRect = reinterpret_cast<KovexEngine::RectTransform*>(
                GetOrCreateScriptingWrapper(RectOf(behaviour.GetGameObject())));
    };

    EngineDataDescription::ScriptedObject handleArea = fillArea;
    handleArea.name = kHandleAreaName;

    // The handle at the start, its width kept where the slider moves it.
    EngineDataDescription::ScriptedObject handle = Entry(kHandleName, "KovexEngine.UI", "Image");
    handle.parent = kHandleAreaName;
    handle.components = {"RectTransform", "CanvasRenderer"};
    handle.componentFields = [](Kovex::GameObject& gameObject)
    {
        Place(gameObject, Area{0, 0, 0, 1});
        RectOf(gameObject)->SetSizeDelta(Vector2f(kHandleWidth, 0));
    };
    handle.storedFields = [](::MonoBehaviour& behaviour)
    {
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kHandleColour);
        if (SliderObject* owner = BehaviourOn<SliderObject>(kSliderName))
            owner->m_HandleRect = reinterpret_cast<KovexEngine::RectTransform*>(
                GetOrCreateScriptingWrapper(RectOf(behaviour.GetGameObject())));
    };

    EngineDataDescription::ScriptedObject scrollbarBar = Entry(kScrollbarName, "KovexEngine.UI", "Image");
    scrollbarBar.parent = "Canvas";
    scrollbarBar.components = {"RectTransform", "CanvasRenderer"};
    scrollbarBar.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kScrollbar); };
    scrollbarBar.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kScrollbarColour); };
    EngineDataDescription::ScriptedObject scrollbar = Entry(kScrollbarName, "KovexEngine.UI", "Scrollbar");
    scrollbar.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ScrollbarObject*>(behaviour.GetInstance())->m_Size = kScrollbarSize; };

    EngineDataDescription::ScriptedObject slidingArea = fillArea;
    slidingArea.name = kSlidingAreaName;
    slidingArea.parent = kScrollbarName;

    // Stretched over the whole area: the scrollbar's enable places it.
    EngineDataDescription::ScriptedObject scrollHandle = Entry(kScrollHandleName, "KovexEngine.UI", "Image");
    scrollHandle.parent = kSlidingAreaName;
    scrollHandle.components = {"RectTransform", "CanvasRenderer"};
    scrollHandle.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    scrollHandle.storedFields = [](::MonoBehaviour& behaviour)
    {
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kScrollHandleColour);
        if (ScrollbarObject* owner = BehaviourOn<ScrollbarObject>(kScrollbarName))
            owner->m_HandleRect = reinterpret_cast<KovexEngine::RectTransform*>(
                GetOrCreateScriptingWrapper(RectOf(behaviour.GetGameObject())));
    };

    EngineDataDescription::ScriptedObject viewBack = Entry(kScrollViewName, "KovexEngine.UI", "Image");
    viewBack.parent = "Canvas";
    viewBack.components = {"RectTransform", "CanvasRenderer"};
    viewBack.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kScrollView); };
    viewBack.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kScrollViewColour); };
    EngineDataDescription::ScriptedObject scrollView = Entry(kScrollViewName, "KovexEngine.UI", "ScrollRect");
    scrollView.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ScrollRectObject*>(behaviour.GetInstance());
        stored->m_Horizontal = false;
        stored->m_MovementType = 2; // clamped
        stored->m_Inertia = false;
    };

    EngineDataDescription::ScriptedObject viewport = fillArea;
    viewport.name = kViewportName;
    viewport.parent = kScrollViewName;

    // Stretched across the view, from its bottom edge up to twice its
    // height (anchors beyond the top). It makes its rect the scroll view's content, and its parent's
    // the viewport, the scroll view being written before it.
    EngineDataDescription::ScriptedObject content = Entry(kContentName, "KovexEngine.UI", "Image");
    content.parent = kViewportName;
    content.components = {"RectTransform", "CanvasRenderer"};
    content.componentFields = [](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(1, 2));
        rect->SetPivot(Vector2f(0.5f, 0));
        rect->SetSizeDelta(Vector2f(0, 0));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    content.storedFields = [](::MonoBehaviour& behaviour)
    {
        reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kContentColour);
        ::UI::RectTransform* rect = RectOf(behaviour.GetGameObject());
        ::UI::RectTransform* parent = AsRectTransform(rect->GetParent());
        if (ScrollRectObject* owner = BehaviourOn<ScrollRectObject>(kScrollViewName))
        {
            owner->m_Content = reinterpret_cast<KovexEngine::RectTransform*>(GetOrCreateScriptingWrapper(rect));
            owner->m_Viewport = reinterpret_cast<KovexEngine::RectTransform*>(GetOrCreateScriptingWrapper(parent));
        }
    };
    return {camera, eventSystem,  inputModule, canvas,      bar,          slider,   fillArea,   fill,     handleArea,
            handle, scrollbarBar, scrollbar,   slidingArea, scrollHandle, viewBack, scrollView, viewport, content};
}
}
