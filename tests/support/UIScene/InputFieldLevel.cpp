#include "tests/support/UIScene/InputFieldLevel.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/InputFieldObjects.h"
#include "scripts/ui/UIObjects.h"

namespace InputFieldLevel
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

// Stretched over the area of its parent, inset by margin units each side.
void Place(Kovex::GameObject& gameObject, Area area, float margin = 0)
{
    auto* rect = AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
    rect->SetAnchorMin(Vector2f(area.xMin, area.yMin));
    rect->SetAnchorMax(Vector2f(area.xMax, area.yMax));
    rect->SetSizeDelta(Vector2f(-2 * margin, -2 * margin));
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

// The one font in memory while the writer runs: the built-in one.
KovexEngine::Object* BuiltinFont()
{
    dynamic_array<::Object*> fonts(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassFont, fonts);
    return fonts.size() == 1 ? reinterpret_cast<KovexEngine::Object*>(GetOrCreateScriptingWrapper(fonts[0])) : nullptr;
}

// The input field behaviour on the game object of that name.
InputFieldObject* FieldOn(const char* name)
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
                    if (ZarvikIsInst(instance, InputFieldObject::zarvik_class) != nullptr)
                        return reinterpret_cast<InputFieldObject*>(instance);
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

    EngineDataDescription::ScriptedObject background = Entry(kFieldName, "KovexEngine.UI", "Image");
    background.parent = "Canvas";
    background.components = {"RectTransform", "CanvasRenderer"};
    background.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kField); };
    background.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(kFieldColour); };
    EngineDataDescription::ScriptedObject field = Entry(kFieldName, "KovexEngine.UI", "InputField");
    field.storedFields = [](::MonoBehaviour&) {};

    // The label fills the field less a margin; it makes itself the field's
    // text component, the field being written before it.
    EngineDataDescription::ScriptedObject label = Entry(kLabelName, "KovexEngine.UI", "Text");
    label.parent = kFieldName;
    label.components = {"RectTransform", "CanvasRenderer"};
    label.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}, kLabelMargin); };
    label.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* text = reinterpret_cast<TextObject*>(behaviour.GetInstance());
        text->m_Color = ColourOf(kTextColour);
        text->m_FontData->m_Font = BuiltinFont();
        text->m_FontData->m_FontSize = 24;
        text->m_FontData->m_Alignment = 3; // middle left
        text->m_RaycastTarget = false;
        if (InputFieldObject* owner = FieldOn(kFieldName))
            owner->m_TextComponent = text;
    };
    // The placeholder, a light grey hint in the label's place, shown while
    // the field is empty and not being edited.
    EngineDataDescription::ScriptedObject placeholder = Entry(kPlaceholderName, "KovexEngine.UI", "Text");
    placeholder.parent = kFieldName;
    placeholder.components = label.components;
    placeholder.componentFields = label.componentFields;
    placeholder.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* text = reinterpret_cast<TextObject*>(behaviour.GetInstance());
        text->m_Text = zarvik_string_new(kPlaceholderText);
        text->m_Color = ColourOf(kPlaceholderColour);
        text->m_FontData->m_Font = BuiltinFont();
        text->m_FontData->m_FontSize = 24;
        text->m_FontData->m_Alignment = 3;
        text->m_RaycastTarget = false;
        if (InputFieldObject* owner = FieldOn(kFieldName))
            owner->m_Placeholder = text;
    };

    EngineDataDescription::ScriptedObject caretBackground = Entry(kCaretFieldName, "KovexEngine.UI", "Image");
    caretBackground.parent = "Canvas";
    caretBackground.components = background.components;
    caretBackground.componentFields = [](Kovex::GameObject& gameObject)
    {
        Place(gameObject, kCaretField);
        gameObject.SetLayer(kCaretFieldLayer);
    };
    caretBackground.storedFields = background.storedFields;
    EngineDataDescription::ScriptedObject caretField = Entry(kCaretFieldName, "KovexEngine.UI", "InputField");
    caretField.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<InputFieldObject*>(behaviour.GetInstance());
        stored->m_HideMobileInput = true;
        stored->m_CustomCaretColor = true;
        stored->m_CaretColor = ColourOf(kCaretColour);
        stored->m_SelectionColor = ColourOf(kSelectionColour);
        stored->m_CaretWidth = kCaretWidth;
        stored->m_CaretBlinkRate = kCaretBlinkRate;
    };
    EngineDataDescription::ScriptedObject caretLabel = Entry(kCaretLabelName, "KovexEngine.UI", "Text");
    caretLabel.parent = kCaretFieldName;
    caretLabel.components = label.components;
    caretLabel.componentFields = label.componentFields;
    caretLabel.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* text = reinterpret_cast<TextObject*>(behaviour.GetInstance());
        text->m_Color = ColourOf(kTextColour);
        text->m_FontData->m_Font = BuiltinFont();
        text->m_FontData->m_FontSize = kLabelFontSize;
        text->m_FontData->m_Alignment = 3; // middle left
        text->m_RaycastTarget = false;
        if (InputFieldObject* owner = FieldOn(kCaretFieldName))
            owner->m_TextComponent = text;
    };
    return {camera, eventSystem, inputModule,     canvas,     background, field,
            label,  placeholder, caretBackground, caretField, caretLabel};
}
}
