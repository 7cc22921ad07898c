/*
 * Describes two input fields as a list of level entries, which PressableLevel puts behind a
 * camera, an event system and the overlay canvas. Entries that share a name describe one game
 * object, so a field is an Image entry followed by an InputField entry. The lambdas run later,
 * while the level is written: componentFields places the rect, storedFields fills in the managed
 * behaviour. Each text finds its field by name and stores itself there, so a field has to come
 * before its texts in the list.
 */
#include "tests/support/UIScene/InputFieldLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "scripts/ui/InputFieldObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace InputFieldLevel
{
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    LevelEntry background = PlacedImage(kFieldName, "Canvas", kField, kFieldColour);
    LevelEntry field = Entry(kFieldName, "KovexEngine.UI", "InputField");
    // Writes nothing of its own: the label and the placeholder store themselves in this field when
    // their turns come.
    field.storedFields = [](::MonoBehaviour&) {};

    // The label fills the field less a margin; it makes itself the field's
    // text component, the field being written before it.
    LevelEntry label = Entry(kLabelName, "KovexEngine.UI", "Text");
    label.parent = kFieldName;
    label.components = {"RectTransform", "CanvasRenderer"};
    label.componentFields = [](Kovex::GameObject& gameObject) {
        // The anchors span the whole field, and the margin of 6 takes 12 units off both its width
        // and its height.
        PlaceInset(gameObject, Area{0, 0, 1, 1}, kLabelMargin);
    };
    label.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* text = reinterpret_cast<TextObject*>(behaviour.GetInstance());
        text->m_Color = ColourOf(kTextColour);
        text->m_FontData->m_Font = BuiltinFont();
        text->m_FontData->m_FontSize = 24;
        text->m_FontData->m_Alignment = 3; // middle left
        text->m_RaycastTarget = false;
        // The lookup gives null when that object has no InputField instance yet; the reference is
        // then left as it was and no error is raised.
        if (InputFieldObject* owner = Stored<InputFieldObject>(kFieldName))
            owner->m_TextComponent = text;
    };
    // The placeholder, a light grey hint in the label's place, shown while
    // the field is empty and not being edited.
    LevelEntry placeholder = Entry(kPlaceholderName, "KovexEngine.UI", "Text");
    placeholder.parent = kFieldName;
    // Copied from the label so that the hint lies exactly where typed text will. A change to the
    // label's placement above moves this text and the caret label too.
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
        if (InputFieldObject* owner = Stored<InputFieldObject>(kFieldName))
            owner->m_Placeholder = text;
    };

    LevelEntry caretBackground = ColouredImage(kCaretFieldName, "Canvas", kFieldColour);
    // Set here instead of through PlacedImage, because an entry holds one such function and this
    // one has to set the layer as well as the place.
    caretBackground.componentFields = [](Kovex::GameObject& gameObject)
    {
        Place(gameObject, kCaretField);
        gameObject.SetLayer(kCaretFieldLayer);
    };
    LevelEntry caretField = Entry(kCaretFieldName, "KovexEngine.UI", "InputField");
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
    LevelEntry caretLabel = Entry(kCaretLabelName, "KovexEngine.UI", "Text");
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
        // Looks up the second field's name: with kFieldName this text would take the first label's
        // place as that field's text component.
        if (InputFieldObject* owner = Stored<InputFieldObject>(kCaretFieldName))
            owner->m_TextComponent = text;
    };
    return PressableLevel(kBackground,
                          {background, field, label, placeholder, caretBackground, caretField, caretLabel});
}
}
