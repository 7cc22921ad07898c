#include "tests/support/UIScene/MaskLevel.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/UIObjects.h"

namespace MaskLevel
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

// Stretched over the area of its parent, its edges moved out by the
// offsets (left, bottom, right, top).
void Place(Kovex::GameObject& gameObject, Area area, float left = 0, float bottom = 0, float right = 0, float top = 0)
{
    ::UI::RectTransform* rect = RectOf(gameObject);
    rect->SetAnchorMin(Vector2f(area.xMin, area.yMin));
    rect->SetAnchorMax(Vector2f(area.xMax, area.yMax));
    rect->SetSizeDelta(Vector2f(left + right, bottom + top));
    rect->SetAnchoredPosition(Vector2f((right - left) / 2, (top - bottom) / 2));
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

    EngineDataDescription::ScriptedObject clipPanel = Entry(kClipPanelName, "KovexEngine.UI", "RectClipMask");
    clipPanel.parent = "Canvas";
    clipPanel.components = {"RectTransform"};
    clipPanel.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kClipPanel); };

    // Between each panel and its child, a bare rect over the panel.
    const auto holder = [](const char* name, const char* parent)
    {
        EngineDataDescription::ScriptedObject rect;
        rect.name = name;
        rect.parent = parent;
        rect.components = {"RectTransform"};
        rect.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
        return rect;
    };
    EngineDataDescription::ScriptedObject clipHolder = holder(kClipHolderName, kClipPanelName);
    EngineDataDescription::ScriptedObject maskHolder = holder(kMaskHolderName, kMaskPanelName);

    const float out = kChildOverhang;
    EngineDataDescription::ScriptedObject clipChild = Panel(kClipChildName, kClipHolderName, kClipChildColour);
    clipChild.componentFields = [out](Kovex::GameObject& gameObject) {
        Place(gameObject, Area{0, 0, 1, 1}, out, out, out, out);
    };
    EngineDataDescription::ScriptedObject clipButton = Entry(kClipChildName, "KovexEngine.UI", "Button");

    EngineDataDescription::ScriptedObject maskPanel = Panel(kMaskPanelName, "Canvas", kMaskPanelColour);
    maskPanel.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kMaskPanel); };
    EngineDataDescription::ScriptedObject mask = Entry(kMaskPanelName, "KovexEngine.UI", "Mask");

    EngineDataDescription::ScriptedObject maskChild = Panel(kMaskChildName, kMaskHolderName, kMaskChildColour);
    maskChild.componentFields = [out](Kovex::GameObject& gameObject) {
        Place(gameObject, Area{0, 0, 1, 1}, out, out, out, -kMaskBand);
    };
    EngineDataDescription::ScriptedObject maskButton = Entry(kMaskChildName, "KovexEngine.UI", "Button");

    return {camera,     eventSystem, inputModule, canvas,     clipPanel, clipHolder, clipChild,
            clipButton, maskPanel,   mask,        maskHolder, maskChild, maskButton};
}
}
