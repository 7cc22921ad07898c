// The drop-down as the managed runtime lays it out: the selectable's
// fields, then the drop-down's own stored ones in declaration order, its
// value event (an event of one int, made by the constructor) last. Its
// options are a stored record holding the stored option records (text and
// sprite) as an array in list order. The item part the drop-down puts on
// its template's item toggle is a script behaviour of its own, copied with
// the template.
#pragma once

#include "platform/zarvik/Registry.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
struct OptionDataObject : ZarvikObject
{
    ZarvikString* text;
    Object* image; // a sprite
    static inline ZarvikClass* zarvik_class;
};

struct OptionDataListObject : ZarvikObject
{
    ZarvikArray* options; // OptionData[] in list order
    static inline ZarvikClass* zarvik_class;
};

struct DropdownEventObject : ScriptEventOf<1>
{
    static const ZarvikClass* ArgumentClass() { return zarvik::corlib().int32; }
    static inline ZarvikClass* zarvik_class;
};

struct DropdownObject : SelectableObject
{
    RectTransform* m_Template;
    TextObject* m_CaptionText;
    ImageObject* m_CaptionImage;
    TextObject* m_ItemText;
    ImageObject* m_ItemImage;
    int32_t m_Value;
    OptionDataListObject* m_Options;
    DropdownEventObject* m_OnValueChanged;
    static inline ZarvikClass* zarvik_class;
};

struct DropdownItemObject : MonoBehaviour
{
    TextObject* text;
    ImageObject* image;
    RectTransform* rectTransform;
    ToggleObject* toggle;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/ui/Dropdown.bindings.h"
#include "scripts/ui/DropdownEvent.bindings.h"
#include "scripts/ui/DropdownItem.bindings.h"
#include "scripts/ui/OptionData.bindings.h"
#include "scripts/ui/OptionDataList.bindings.h"

namespace KovexEngine::UI
{
void OptionDataObject_ctor(OptionDataObject* self, const ZarvikMethod*);
void OptionDataListObject_ctor(OptionDataListObject* self, const ZarvikMethod*);
void DropdownObject_ctor(DropdownObject* self, const ZarvikMethod*);
void DropdownItemObject_ctor(DropdownItemObject* self, const ZarvikMethod*);
}
