// The input field as the managed runtime lays it out: the selectable's
// fields, then the field's own stored ones in declaration order, then its
// run-time events. The end-edit and value-changed events are events of one
// string made by the constructor; their listeners are run-time ones.
#pragma once

#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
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
    Color m_CaretColor;
    bool m_CustomCaretColor;
    Color m_SelectionColor; // formerly "selectionColor"
    ZarvikString* m_Text;   // formerly "mValue"
    float m_CaretBlinkRate;
    int32_t m_CaretWidth;
    bool m_ReadOnly;
    ScriptEventOf<1>* m_OnEndEdit;      // run time only: a ScriptEvent<string>
    ScriptEventOf<1>* m_OnValueChanged; // run time only: a ScriptEvent<string>
    static inline ZarvikClass* zarvik_class;
};

void InputFieldObject_ctor(InputFieldObject* self, const ZarvikMethod*);
}
