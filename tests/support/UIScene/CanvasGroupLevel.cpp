#include "tests/support/UIScene/CanvasGroupLevel.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "scripts/ui/UIObjects.h"

namespace CanvasGroupLevel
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

// Stretched over the area of its parent.
void Place(Kovex::GameObject& gameObject, Area area)
{
    auto* rect = AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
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

// A button: an Image of the colour over the area of its parent, and the
// Button on the same object.
std::vector<EngineDataDescription::ScriptedObject> ButtonOf(const char* name, const char* parent, Area area, Rgb colour)
{
    EngineDataDescription::ScriptedObject image = Entry(name, "KovexEngine.UI", "Image");
    image.parent = parent;
    image.components = {"RectTransform", "CanvasRenderer"};
    image.componentFields = [area](Kovex::GameObject& gameObject) { Place(gameObject, area); };
    image.storedFields = [colour](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(colour); };
    return {image, Entry(name, "KovexEngine.UI", "Button")};
}

// A bare rect with a canvas group, its switches set.
EngineDataDescription::ScriptedObject GroupOf(const char* name, const char* parent, Area area, bool interactable,
                                              bool ignoreParentGroups)
{
    EngineDataDescription::ScriptedObject group;
    group.name = name;
    group.parent = parent;
    group.components = {"RectTransform", "CanvasGroup"};
    group.componentFields = [area, interactable, ignoreParentGroups](Kovex::GameObject& gameObject)
    {
        Place(gameObject, area);
        auto* canvasGroup = On<::UI::CanvasGroup>(gameObject);
        canvasGroup->SetInteractable(interactable);
        canvasGroup->SetIgnoreParentGroups(ignoreParentGroups);
    };
    return group;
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

    std::vector<EngineDataDescription::ScriptedObject> objects{camera, eventSystem, inputModule, canvas};
    const auto add = [&objects](std::vector<EngineDataDescription::ScriptedObject> more)
    { objects.insert(objects.end(), more.begin(), more.end()); };
    // The backdrop first, so that the group's front button is drawn over it.
    add(ButtonOf(kBackdropName, "Canvas", kBackdrop, kBackdropColour));
    add({GroupOf(kBlockingGroupName, "Canvas", kBackdrop, true, false)});
    add(ButtonOf(kFrontName, kBlockingGroupName, Area{0.25f, 0.25f, 0.75f, 0.75f}, kFrontColour));
    add({GroupOf(kOuterGroupName, "Canvas", kOuterGroup, false, false)});
    add(ButtonOf(kHeldName, kOuterGroupName, Area{0.05f, 0.55f, 0.95f, 0.95f}, kHeldColour));
    add({GroupOf(kInnerGroupName, kOuterGroupName, Area{0.05f, 0.05f, 0.95f, 0.45f}, true, true)});
    add(ButtonOf(kFreeName, kInnerGroupName, Area{0, 0, 1, 1}, kFreeColour));
    return objects;
}
}
