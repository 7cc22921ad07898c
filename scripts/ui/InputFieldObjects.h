// The input field as the managed runtime lays it out: the selectable's
// fields, then the field's own stored ones in declaration order, its
// end-edit and value-changed events (events of one string, made by the
// constructor, of classes nested in the field's) after the character
// limit.
#pragma once

#include "platform/zarvik/Registry.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
struct InputFieldEndEditEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return zarvik::corlib().string; }
    static inline ZarvikClass* zarvik_class;
};

struct InputFieldValueChangedEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return zarvik::corlib().string; }
    static inline ZarvikClass* zarvik_class;
};

struct InputFieldObject : SelectableObject
{
    TextObject* m_TextComponent; // formerly "text"
    GraphicObject* m_Placeholder;
    int32_t m_ContentType;
    int32_t m_InputType;     // formerly "inputType"
    char16_t m_AsteriskChar; // formerly "asteriskChar"
    int32_t m_KeyboardType;  // formerly "keyboardType"
    int32_t m_LineType;
    bool m_HideMobileInput;        // formerly "hideMobileInput"
    int32_t m_CharacterValidation; // formerly "validation"
    int32_t m_CharacterLimit;      // formerly "characterLimit"
    // formerly "m_OnSubmit", "onSubmit", "m_EndEdit"
    InputFieldEndEditEventObject* m_OnEndEdit;
    // formerly "m_OnValueChange", "onValueChange"
    InputFieldValueChangedEventObject* m_OnValueChanged;
    Color m_CaretColor;
    bool m_CustomCaretColor;
    Color m_SelectionColor; // formerly "selectionColor"
    ZarvikString* m_Text;   // formerly "mValue"
    float m_CaretBlinkRate;
    int32_t m_CaretWidth;
    bool m_ReadOnly;
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/InputField.bindings.h"
#include "scripts/ui/InputFieldEndEditEvent.bindings.h"
#include "scripts/ui/InputFieldValueChangedEvent.bindings.h"

namespace KovexEngine::UI
{
void InputFieldObject_ctor(InputFieldObject* self, const ZarvikMethod*);
}
