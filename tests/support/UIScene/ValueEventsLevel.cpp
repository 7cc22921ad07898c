#include "tests/support/UIScene/ValueEventsLevel.h"

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIObjects.h"

namespace ValueEventsLevel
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

EngineDataDescription::ScriptedObject ImageEntry(const char* name, const char* parent, Area area, Rgb colour)
{
    EngineDataDescription::ScriptedObject image = Entry(name, "KovexEngine.UI", "Image");
    image.parent = parent;
    image.components = {"RectTransform", "CanvasRenderer"};
    image.componentFields = [area](Kovex::GameObject& gameObject) { Place(gameObject, area); };
    image.storedFields = [colour](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(colour); };
    return image;
}

Kovex::GameObject* GameObjectNamed(const char* name)
{
    dynamic_array<::Object*> found(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassGameObject, found);
    for (::Object* object : found)
        if (std::string(static_cast<Kovex::GameObject*>(object)->GetName()) == name)
            return static_cast<Kovex::GameObject*>(object);
    return nullptr;
}

// The managed instance of the behaviour of class T on the named object.
template <class T>
T* BehaviourNamed(const char* name)
{
    Kovex::GameObject* object = GameObjectNamed(name);
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&object->GetComponentAtIndex(i)))
            if (ZarvikObject* instance = behaviour->GetInstance();
                instance != nullptr && ZarvikIsInst(instance, T::zarvik_class) != nullptr)
                return reinterpret_cast<T*>(instance);
    return nullptr;
}

// A persistent call that passes the event's own argument to the method.
void CallWithTheValue(GenericScriptEvent* event, KovexEngine::Object* target, const char* method)
{
    PersistentCall* call = NewPersistentCall();
    call->m_Target = target;
    call->m_MethodName = zarvik_string_new(method);
    call->m_Mode = static_cast<int32_t>(PersistentListenerMode::EventDefined);
    call->m_CallState = static_cast<int32_t>(ScriptEventCallState::On);
    PersistentCallGroup_Add(event->m_PersistentCalls, call);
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

    // Written before the slider, so that the slider's call can refer to it.
    EngineDataDescription::ScriptedObject gauge = ImageEntry(kGaugeName, "Canvas", kGauge, kGaugeColour);
    gauge.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kGaugeColour);
        image->m_RaycastTarget = false;
        image->m_Type = ImageType::Filled;
        image->m_FillMethod = FillMethod::Horizontal;
        image->m_FillOrigin = 0;
        image->m_FillAmount = 1;
    };

    EngineDataDescription::ScriptedObject bar = ImageEntry(kSliderName, "Canvas", kBar, kBarColour);
    EngineDataDescription::ScriptedObject slider = Entry(kSliderName, "KovexEngine.UI", "Slider");
    slider.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<SliderObject*>(behaviour.GetInstance());
        stored->m_Value = 0;
        CallWithTheValue(stored->m_OnValueChanged, BehaviourNamed<ImageObject>(kGaugeName), "set_fillAmount");
    };
    EngineDataDescription::ScriptedObject fillArea;
    fillArea.name = kFillAreaName;
    fillArea.parent = kSliderName;
    fillArea.components = {"RectTransform"};
    fillArea.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    // It makes its rect the slider's fill rect, the slider being written
    // before it.
    EngineDataDescription::ScriptedObject fill = ImageEntry(kFillName, kFillAreaName, Area{0, 0, 0, 1}, kFillColour);
    fill.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kFillColour);
        image->m_RaycastTarget = false;
        if (auto* owner = BehaviourNamed<SliderObject>(kSliderName))
            owner->m_FillRect = reinterpret_cast<KovexEngine::RectTransform*>(
                GetOrCreateScriptingWrapper(RectOf(behaviour.GetGameObject())));
    };

    EngineDataDescription::ScriptedObject marker = ImageEntry(kMarkerName, "Canvas", kMarker, kMarkerColour);
    EngineDataDescription::ScriptedObject toggleImage = ImageEntry(kToggleName, "Canvas", kToggle, kToggleColour);
    EngineDataDescription::ScriptedObject toggle = Entry(kToggleName, "KovexEngine.UI", "Toggle");
    toggle.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ToggleObject*>(behaviour.GetInstance());
        stored->m_IsOn = true;
        Kovex::GameObject* shown = GameObjectNamed(kMarkerName);
        CallWithTheValue(stored->onValueChanged,
                         shown != nullptr ? reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(shown)) : nullptr,
                         "SetActive");
    };
    return {camera, eventSystem, inputModule, canvas, gauge, bar, slider, fillArea, fill, marker, toggleImage, toggle};
}
}
