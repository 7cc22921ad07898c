#include "tests/support/UIScene/FilledSliderLevel.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIObjects.h"

namespace FilledSliderLevel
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

// The slider behaviour on the level's object of that name.
SliderObject* SliderOn(const char* name)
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
                    if (ZarvikIsInst(instance, SliderObject::zarvik_class) != nullptr)
                        return reinterpret_cast<SliderObject*>(instance);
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

    EngineDataDescription::ScriptedObject canvas;
    canvas.name = "Canvas";
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    { On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kScreenSpaceOverlay); };

    EngineDataDescription::ScriptedObject bar = Entry(kSliderName, "KovexEngine.UI", "Image");
    bar.parent = "Canvas";
    bar.components = {"RectTransform", "CanvasRenderer"};
    bar.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kBar); };
    bar.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kBarColour); };
    EngineDataDescription::ScriptedObject slider = Entry(kSliderName, "KovexEngine.UI", "Slider");
    slider.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<SliderObject*>(behaviour.GetInstance())->m_Value = kStartValue; };

    EngineDataDescription::ScriptedObject fillArea;
    fillArea.name = kFillAreaName;
    fillArea.parent = kSliderName;
    fillArea.components = {"RectTransform"};
    fillArea.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };

    // Filled horizontally from the left, all of it until the slider's
    // enable gives it the stored value. It makes its rect the slider's fill
    // rect, the slider being written before it.
    EngineDataDescription::ScriptedObject fill = Entry(kFillName, "KovexEngine.UI", "Image");
    fill.parent = kFillAreaName;
    fill.components = {"RectTransform", "CanvasRenderer"};
    fill.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 0, 1}); };
    fill.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kFillColour);
        image->m_RaycastTarget = false;
        image->m_Type = ImageType::Filled;
        image->m_FillMethod = FillMethod::Horizontal;
        image->m_FillOrigin = 0;
        image->m_FillAmount = 1;
        if (SliderObject* owner = SliderOn(kSliderName))
            owner->m_FillRect = reinterpret_cast<KovexEngine::RectTransform*>(
                GetOrCreateScriptingWrapper(RectOf(behaviour.GetGameObject())));
    };
    return {camera, canvas, bar, slider, fillArea, fill};
}
}
