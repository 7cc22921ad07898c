#include "tests/support/UIScene/CanvasButtonLevel.h"

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIObjects.h"

namespace CanvasButtonLevel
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

// Stretched over the area of its parent (the canvas, the whole screen).
void Place(Kovex::GameObject& gameObject, Area area)
{
    auto* rect = AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
    rect->SetAnchorMin(Vector2f(area.xMin, area.yMin));
    rect->SetAnchorMax(Vector2f(area.xMax, area.yMax));
    rect->SetSizeDelta(Vector2f(0, 0));
    rect->SetAnchoredPosition(Vector2f(0, 0));
}

EngineDataDescription::ScriptedObject Entry(const char* name, const char* nameSpace, const char* className,
                                            const char* assembly)
{
    EngineDataDescription::ScriptedObject entry;
    entry.name = name;
    entry.nameSpace = nameSpace;
    entry.className = className;
    entry.assembly = assembly;
    return entry;
}

EngineDataDescription::ScriptedObject UIEntry(const char* name, const char* className)
{
    return Entry(name, "KovexEngine.UI", className, "KovexEngine.UI.dll");
}

EngineDataDescription::ScriptedObject ImageEntry(const char* name, Area area, Rgb colour, const char* parent = "Canvas")
{
    EngineDataDescription::ScriptedObject image = UIEntry(name, "Image");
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

// The managed game object of the level's object of that name.
GameObject* ManagedGameObjectNamed(const char* name)
{
    Kovex::GameObject* object = GameObjectNamed(name);
    return object != nullptr ? reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(object)) : nullptr;
}

// The managed instance of the behaviour of that class on the named object.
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

    EngineDataDescription::ScriptedObject eventSystem =
        Entry("EventSystem", "KovexEngine.EventSystems", "EventSystem", "KovexEngine.UI.dll");
    EngineDataDescription::ScriptedObject inputModule =
        Entry("EventSystem", "KovexEngine.EventSystems", "StandaloneInputModule", "KovexEngine.UI.dll");

    EngineDataDescription::ScriptedObject canvas = UIEntry("Canvas", "GraphicRaycaster");
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    { On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kScreenSpaceOverlay); };

    EngineDataDescription::ScriptedObject marker = ImageEntry("Marker", kMarker, kMarkerColour);
    auto place = marker.componentFields;
    marker.componentFields = [place](Kovex::GameObject& gameObject)
    {
        place(gameObject);
        gameObject.SetActive(false);
    };

    EngineDataDescription::ScriptedObject image = ImageEntry("Button", kButton, kButtonColour);
    EngineDataDescription::ScriptedObject button = UIEntry("Button", "Button");
    button.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ButtonObject*>(behaviour.GetInstance());
        PersistentCall* call = NewPersistentCall();
        call->m_Target = ManagedGameObjectNamed("Marker");
        call->m_MethodName = zarvik_string_new("SetActive");
        call->m_Mode = static_cast<int32_t>(PersistentListenerMode::Bool);
        call->m_Arguments->m_BoolArgument = true;
        call->m_CallState = static_cast<int32_t>(ScriptEventCallState::On);
        PersistentCallGroup_Add(stored->m_OnClick->m_PersistentCalls, call);
    };

    // Bound while the level is written (it has stored fields), so that the
    // toggle can refer to it.
    EngineDataDescription::ScriptedObject group = UIEntry("Canvas", "ToggleGroup");
    group.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ToggleGroupObject*>(behaviour.GetInstance())->m_AllowSwitchOff = false; };
    EngineDataDescription::ScriptedObject toggleImage = ImageEntry("Toggle", kToggle, kToggleColour);
    EngineDataDescription::ScriptedObject check = ImageEntry("Check", kCheck, kCheckColour, "Toggle");
    EngineDataDescription::ScriptedObject toggle = UIEntry("Toggle", "Toggle");
    toggle.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ToggleObject*>(behaviour.GetInstance());
        stored->m_Group = BehaviourNamed<ToggleGroupObject>("Canvas");
        stored->graphic = BehaviourNamed<ImageObject>("Check");
        stored->m_IsOn = false;
    };
    return {camera, eventSystem, inputModule, canvas, group, marker, image, button, toggleImage, check, toggle};
}
}
