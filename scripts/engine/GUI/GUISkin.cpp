// GUISkin: twenty built-in styles under fixed names, custom styles, a font
// and the cursor settings; the controls find their styles through it.
#include <cwctype>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Registry.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/ScriptableObject.h"

namespace KovexEngine
{
// Keeps a name-to-style table for each skin and rebuilds it from scratch when the skin is enabled
// or when its font, custom styles or a slot is set. Built-in styles can be read directly by slot
// index, while a lookup by name goes from GUISkin_GetStyle through GUISkin_FindStyle to a
// case-insensitive search of the table. In GUISkin_GetStyle a name that is not found gives a
// shared error style, not null. The current skin, that error style and the change delegate are
// class statics, shared by all skins. Lookup and enumeration build the table themselves if it does
// not exist yet.
const char* const kSkinSlotNames[kSkinSlotCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "hslider",
    "hsliderknob",
    "vslider",
    "vsliderknob",
    "horizontalscrollbar",
    "horizontalscrollbarknob",
    "horizontalscrollbarleft",
    "horizontalscrollbarright",
    "verticalscrollbar",
    "verticalscrollbarknob",
    "verticalscrollbarup",
    "verticalscrollbardown",
    "scrollview",
};

namespace
{
// The order in which the table registers the slots (0-based).
constexpr int kRegistrationOrder[kSkinSlotCount] = {0,  1,  2,  3,  6,  4,  5,  7,  8,  9,
                                                    10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
struct SkinStatics
{
    GUISkin* current;
    GUIStyle* s_Error;
    SkinChangedDelegate* m_SkinChanged;
};

SkinStatics* SkinStatic()
{
    return zarvik::Statics<SkinStatics>(GUISkin::zarvik_class);
}

ZarvikObject* Text(const char* text)
{
    return reinterpret_cast<ZarvikObject*>(zarvik_string_new(text));
}

// ASCII is folded by arithmetic, so 'a' (97) becomes 'A' (65) whatever the C locale is. Other
// characters go through towupper, whose result depends on that locale.
char16_t Upper(char16_t c)
{
    if (c < 128)
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    return char16_t(std::towupper(wint_t(c)));
}

// Compares one UTF-16 unit at a time after an equal-length check, so spellings of different length
// never match. Units that are already equal skip the folding.
bool SameNameIgnoringCase(ZarvikString* a, ZarvikString* b)
{
    const int32_t length = zarvik_string_length(a);
    if (length != zarvik_string_length(b))
        return false;
    const char16_t* x = zarvik_string_chars(a);
    const char16_t* y = zarvik_string_chars(b);
    for (int32_t i = 0; i < length; ++i)
        if (x[i] != y[i] && Upper(x[i]) != Upper(y[i]))
            return false;
    return true;
}

// TableFind has no return after calling this and reads the name next, so it counts on the raise
// not coming back.
void RaiseNullKey()
{
    ZarvikRaiseException(zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentNullException",
                                                        "Value cannot be null."));
}

// Returns the index shared by m_Keys and m_Values, or -1. An empty table may still have null
// arrays, because with m_Count at 0 the loop never touches them.
int32_t TableFind(GUIStyleTable* table, ZarvikString* name)
{
    if (name == nullptr)
        RaiseNullKey();
    for (int32_t i = 0; i < table->m_Count; ++i)
        if (SameNameIgnoringCase(zarvik::ArrayAt<ZarvikString*>(table->m_Keys, i), name))
            return i;
    return -1;
}

// Adds a style or replaces the one already stored under the name. A replacement keeps the old key,
// its spelling and its position: setting "Button" after "button" changes the value at that index
// and leaves m_Count alone.
void TableSet(GUIStyleTable* table, ZarvikString* name, GUIStyle* style)
{
    const int32_t found = TableFind(table, name);
    if (found >= 0)
    {
        zarvik::ArrayAt<GUIStyle*>(table->m_Values, found) = style;
        return;
    }
    const int32_t capacity = table->m_Keys != nullptr ? int32_t(zarvik_array_length(table->m_Keys)) : 0;
    if (table->m_Count == capacity)
    {
        // Capacity goes 0, 32, 64 and so on. The twenty built-in styles fit the first allocation,
        // which leaves room for twelve more names before the arrays are copied.
        const int32_t grown = capacity == 0 ? 32 : capacity * 2;
        ZarvikArray* keys = zarvik_array_new(zarvik::corlib().string, uintptr_t(grown));
        ZarvikArray* values = zarvik_array_new(GUIStyle::zarvik_class, uintptr_t(grown));
        for (int32_t i = 0; i < table->m_Count; ++i)
        {
            zarvik::ArrayAt<ZarvikString*>(keys, i) = zarvik::ArrayAt<ZarvikString*>(table->m_Keys, i);
            zarvik::ArrayAt<GUIStyle*>(values, i) = zarvik::ArrayAt<GUIStyle*>(table->m_Values, i);
        }
        table->m_Keys = keys;
        table->m_Values = values;
    }
    zarvik::ArrayAt<ZarvikString*>(table->m_Keys, table->m_Count) = name;
    zarvik::ArrayAt<GUIStyle*>(table->m_Values, table->m_Count) = style;
    ++table->m_Count;
}

} // namespace

// A null custom array is only logged; the rebuild still runs and registers the built-in styles
// alone.
void GUISkin_RefreshStyles(GUISkin* self, const ZarvikMethod*)
{
    if (self->m_CustomStyles == nullptr)
        Debug_Log(nullptr, Text("SkinCustomStyle was null"), nullptr);
    GUISkin_BuildStyleCache(self);
}

void GUISkin_OnEnable(GUISkin* self, const ZarvikMethod*)
{
    GUISkin_RefreshStyles(self, nullptr);
}

ZarvikObject* GUISkin_get_font(GUISkin* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Font;
}
void GUISkin_set_font(GUISkin* self, ZarvikObject* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Font = static_cast<Object*>(value);
    // The default font belongs to the current skin, so a change to another skin's font must not
    // alter it. That skin's font is applied when GUISkin_MakeCurrent runs.
    if (SkinStatic()->current == self)
        GUIStyle_SetDefaultFont(nullptr, value);
    GUISkin_RefreshStyles(self, nullptr);
}
ZarvikArray* GUISkin_get_customStyles(GUISkin* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_CustomStyles;
}
void GUISkin_set_customStyles(GUISkin* self, ZarvikArray* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_CustomStyles = value;
    GUISkin_RefreshStyles(self, nullptr);
}
GUISettings* GUISkin_get_settings(GUISkin* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Settings;
}

namespace
{
// The slots' accessors, one instance per slot (GUISkin.bindings).
template <int Slot>
GUIStyle* GUISkin_GetSlot(GUISkin* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Slots[Slot];
}
template <int Slot>
void GUISkin_SetSlot(GUISkin* self, GUIStyle* value, const ZarvikMethod*)
{
    // Storing null does not leave the slot empty: the rebuild that follows puts a fresh style
    // there.
    zarvik::NullCheck(self)->m_Slots[Slot] = value;
    GUISkin_RefreshStyles(self, nullptr);
}
} // namespace

bool GUISkinEnumerator_MoveNext(GUISkinEnumerator* self, const ZarvikMethod*)
{
    return ++self->m_Index < self->m_Table->m_Count;
}
ZarvikObject* GUISkinEnumerator_get_Current(GUISkinEnumerator* self, const ZarvikMethod*)
{
    return zarvik::ArrayAt<ZarvikObject*>(self->m_Table->m_Values, self->m_Index);
}
void GUISkinEnumerator_Reset(GUISkinEnumerator* self, const ZarvikMethod*)
{
    self->m_Index = -1;
}

// Walks the values in table order, built-in styles first. The enumerator holds the table it
// started with, and a rebuild allocates a new one, so changing the skin during a loop does not
// disturb the walk. It starts at -1, so MoveNext has to come before the first read of Current.
GUISkinEnumerator* GUISkin_GetEnumerator(GUISkin* self, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_Styles == nullptr)
        GUISkin_BuildStyleCache(self);
    auto* enumerator = reinterpret_cast<GUISkinEnumerator*>(zarvik_object_new(GUISkinEnumerator::zarvik_class));
    enumerator->m_Table = self->m_Styles;
    enumerator->m_Index = -1;
    return enumerator;
}

void GUISkin_ctor(GUISkin* self, const ZarvikMethod*)
{
    self->m_Settings = NewGUISettings();
    // A loaded skin is bound already; one made with "new" gets its engine
    // object here (with the warning that CreateInstance is the way).
    ScriptableObject_ctor(self, nullptr);
    // The single element starts out null, which the table build skips.
    self->m_CustomStyles = zarvik_array_new(GUIStyle::zarvik_class, 1);
}

GUIStyle* GUISkin_Slot(GUISkin* self, int slot)
{
    return zarvik::NullCheck(self)->m_Slots[slot];
}

GUISkin* GUISkin_get_current()
{
    return SkinStatic()->current;
}

// Made on first request and then shared, so a change to the returned style shows everywhere it is
// used. The red text is set by GUISkin_BuildStyleCache, not here.
GUIStyle* GUISkin_get_error(ZarvikObject*, const ZarvikMethod*)
{
    SkinStatics* statics = SkinStatic();
    if (statics->s_Error == nullptr)
        statics->s_Error = NewGUIStyle();
    return statics->s_Error;
}

// Fills empty slots, then registers built-in styles before custom ones. That order lets a custom
// style named "button" win a lookup by name, while GUISkin_Slot still returns the built-in one
// from m_Slots.
void GUISkin_BuildStyleCache(GUISkin* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    for (int slot : kRegistrationOrder)
        if (self->m_Slots[slot] == nullptr)
            self->m_Slots[slot] = NewGUIStyle();
    self->m_Styles = reinterpret_cast<GUIStyleTable*>(zarvik_object_new(GUIStyleTable::zarvik_class));
    for (int slot : kRegistrationOrder)
    {
        // Names and m_Slots share one index, so slot 4 is "textfield" in both. The registration
        // order changes only the position in the table: "window", slot 6, comes fifth.
        ZarvikString* name = zarvik_string_new(kSkinSlotNames[slot]);
        TableSet(self->m_Styles, name, self->m_Slots[slot]);
        GUIStyle_set_name(self->m_Slots[slot], name);
    }
    if (self->m_CustomStyles != nullptr)
        for (uint32_t i = 0; i < zarvik_array_length(self->m_CustomStyles); ++i)
            if (GUIStyle* style = zarvik::ArrayAt<GUIStyle*>(self->m_CustomStyles, i))
                TableSet(self->m_Styles, GUIStyle_get_name(style), style);
    GUIStyle* error = GUISkin_get_error();
    GUIStyle_set_stretchHeight(error, true);
    GUIStyleState_set_textColor(GUIStyle_get_normal(error), Color{1, 0, 0, 1});
}

GUIStyle* GUISkin_FindStyle(GUISkin* self, ZarvikString* name, const ZarvikMethod*)
{
    if (!Object_op_Implicit(nullptr, self, nullptr))
    {
        Debug_LogError(nullptr, Text("GUISkin is NULL"), nullptr);
        return nullptr;
    }
    if (self->m_Styles == nullptr)
        GUISkin_BuildStyleCache(self);
    const int32_t found = TableFind(self->m_Styles, name);
    return found >= 0 ? zarvik::ArrayAt<GUIStyle*>(self->m_Styles->m_Values, found) : nullptr;
}

// Unlike GUISkin_FindStyle, which returns null for an unknown name, this warns with the skin's
// name and the current event type, then hands back the error style.
GUIStyle* GUISkin_GetStyle(GUISkin* self, ZarvikString* name, const ZarvikMethod*)
{
    if (GUIStyle* style = GUISkin_FindStyle(self, name))
        return style;
    const std::string message = "Unable to find style '" + zarvik::Utf8Of(name) + "' in skin '" +
                                zarvik::Utf8Of(Object_get_name(self, nullptr)) + "' " +
                                EventKindText(Event_get_type(CurrentEvent()));
    Debug_LogWarning(nullptr, Text(message.c_str()), nullptr);
    return GUISkin_get_error();
}

void GUISkin_MakeCurrent(GUISkin* self, const ZarvikMethod*)
{
    // The skin and default font are set before the delegate runs, so its handlers already see the
    // new state.
    SkinStatic()->current = zarvik::NullCheck(self);
    GUIStyle_SetDefaultFont(nullptr, self->m_Font);
    if (SkinChangedDelegate* changed = SkinStatic()->m_SkinChanged)
        SkinChangedDelegate_Invoke(changed, nullptr);
}

// Drops the references to the current skin and the error style; the next GUISkin_get_error call
// makes a new style.
void ReleaseSkinState()
{
    SkinStatics* statics = SkinStatic();
    statics->current = nullptr;
    statics->s_Error = nullptr;
}

#include "scripts/engine/GUI/GUISkin.bindings.inc"
#include "scripts/engine/GUI/GUISkinEnumerator.bindings.inc"
#include "scripts/engine/GUI/GUIStyleTable.bindings.inc"
#include "scripts/engine/GUI/SkinChangedDelegate.bindings.inc"

void RegisterGUISkin(ZarvikImage* image)
{
    DeclareGUIStyleTableClass(image);
    RegisterGUIStyleTableMethods();
    DeclareGUISkinClass(image);
    RegisterGUISkinEnumeratorMethods();
    RegisterGUISkinMethods();
}
}
