/*
 * Connects the managed text generator to its native record. The record's address sits in a field
 * of the managed object, found by name; Init creates the record, Dispose deletes it, and the calls
 * between fetch it through CheckedRecord, which raises when it is absent. Populate gathers its
 * arguments into one settings struct and runs the layout, whose vectors the list getters then copy
 * into managed lists. The call table is handed over by a registrar entered during static
 * initialisation.
 */
#include "Runtime/Text/TextGeneratorBindings.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextScriptingClasses.h"

namespace
{
// The address of an object's named field; null when its class has none.
template <class T>
T* FieldAddress(ScriptingObjectPtr object, const char* name)
{
    // The field's type is not checked: T has to match what the managed class declares, since
    // callers read and write through the address.
    if (object == nullptr)
        return nullptr;
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + scripting_field_get_offset(field));
}

TextGenerator* CheckedRecord(ScriptingObjectPtr self)
{
    // Callers dereference the result at once, so they depend on the raise not returning.
    TextGenerator* record = TextGeneratorNativeRecord(self);
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return record;
}

// Fills a managed List<T> through its backing array, count and version.
template <class T>
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const T* elements, size_t count)
{
    // The managed element must have the same size and layout as T, because the elements are copied
    // as raw bytes.
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    auto* items = FieldAddress<ScriptingArrayPtr>(list, "_items");
    auto* size = FieldAddress<int32_t>(list, "_size");
    auto* version = FieldAddress<int32_t>(list, "_version");
    if (items == nullptr || size == nullptr || version == nullptr)
        RaiseArgumentException("The results list cannot be null");
    // An array that is long enough is kept, so filling the same list again need not allocate. With
    // 100 slots and 40 elements the other 60 keep their old contents, hidden by the new size.
    if (uint32_t(scripting_array_length_or_zero(*items)) < count)
        *items = scripting_array_new(elementClass, sizeof(T), uint32_t(count));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(*items, 0, sizeof(T)), elements, count * sizeof(T));
    *size = int32_t(count);
    // Managed enumerators compare this number, so one that was started before the fill notices the
    // change.
    ++*version;
}

// The calls of the managed classes' tables (scripts/engine/TextGenerator.bindings).
#include "Runtime/Text/TextGeneratorBindings.calls.inc"

void RegisterTextGeneratorInternalCalls()
{
    RegisterModuleCalls(kTextGeneratorBindingsCalls);
}

// The initialiser does the entering; the constant merely keeps the result for
// TextGeneratorInternalCallsEntered, which would see false if it were called before this has run.
const bool s_TextGeneratorCallsEntered = AddInternalCallRegistrar(&RegisterTextGeneratorInternalCalls);
} // namespace

bool TextGeneratorInternalCallsEntered()
{
    return s_TextGeneratorCallsEntered;
}

TextGenerator* TextGeneratorNativeRecord(ScriptingObjectPtr self)
{
    TextGenerator** slot = FieldAddress<TextGenerator*>(self, "m_Ptr");
    return slot != nullptr ? *slot : nullptr;
}

void TextGenerator_CUSTOM_Init(ScriptingObjectPtr self)
{
    TextGenerator** slot = FieldAddress<TextGenerator*>(self, "m_Ptr");
    if (slot == nullptr)
        RaiseNullReferenceException("GetRef");
    // A second Init keeps the record that is there, so it neither leaks it nor loses its layout.
    if (*slot == nullptr)
        *slot = KOVEX_NEW(TextGenerator, MemLabel::Font)();
}

void TextGenerator_CUSTOM_Dispose_cpp(ScriptingObjectPtr self)
{
    TextGenerator** slot = FieldAddress<TextGenerator*>(self, "m_Ptr");
    if (slot == nullptr || *slot == nullptr)
        return;
    // The label has to be the one Init allocated with. Clearing the slot afterwards turns a
    // repeated Dispose into a no-op and makes later calls raise instead of reaching freed memory.
    KOVEX_DELETE(*slot, MemLabel::Font);
    *slot = nullptr;
}

bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBAf* colour, int fontSize,
    float scaleFactor, float lineSpacing, int style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
    int resizeTextMaxSize, int verticalOverflow, int horizontalOverflow, bool updateBounds, int anchor, float extentsX,
    float extentsY, float pivotX, float pivotY, bool generateOutOfBounds, bool alignByGeometry)
{
    TextGenerator* record = CheckedRecord(self);
    const EngineString utf8 = ICallString(text).GetUTF8();
    // A wrapper around something other than a Font gives null through the dynamic_cast, just as a
    // null font does; Populate then returns false.
    Font* native =
        font != nullptr ? dynamic_cast<Font*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(font))) : nullptr;
    TextGeneratorSettings settings;
    settings.colour = colour != nullptr ? colour->ToColorRGBA32().GetUInt32() : 0xFFFFFFFFu;
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = style;
    settings.richText = richText;
    settings.bestFit = resizeTextForBestFit;
    settings.minSize = resizeTextMinSize;
    settings.maxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.keepOutOfBoundsLines = generateOutOfBounds;
    settings.alignByGeometry = alignByGeometry;
    // The size is passed along with the pointer, so a zero character inside the text does not cut
    // it short.
    record->Populate(std::string(utf8.c_str(), utf8.size()), native, settings);
    return record->populated;
}

void TextGenerator_CUSTOM_INTERNAL_get_rectExtents(ScriptingObjectPtr self, Rectf* extents)
{
    // Does not look at populated: after a failed Populate this still gives the extents of the last
    // successful layout, or 0 by 0 if there was none.
    TextGenerator* record = CheckedRecord(self);
    if (extents != nullptr)
        *extents = Rectf(0, 0, record->extentsWidth, record->extentsHeight);
}

int TextGenerator_Get_Custom_PropVertexCount(ScriptingObjectPtr self)
{
    TextGenerator* record = CheckedRecord(self);
    // A failed Populate leaves the old count in the record, so the flag decides whether it is
    // reported.
    return record->populated ? record->vertexCount : 0;
}

int TextGenerator_Get_Custom_PropLineCount(ScriptingObjectPtr self)
{
    TextGenerator* record = CheckedRecord(self);
    return record->populated ? int(record->lines.size()) : 0;
}

void TextGenerator_CUSTOM_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    TextGenerator* record = CheckedRecord(self);
    // The class passed here is used for a new backing array, so it must be the managed twin of the
    // vector's element type.
    FillList(list, GetTextScriptingClasses().uiVertex, record->vertices.data(), record->vertices.size());
}

void TextGenerator_CUSTOM_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    TextGenerator* record = CheckedRecord(self);
    FillList(list, GetTextScriptingClasses().uiCharInfo, record->characters.data(), record->characters.size());
}

void TextGenerator_CUSTOM_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    TextGenerator* record = CheckedRecord(self);
    FillList(list, GetTextScriptingClasses().uiLineInfo, record->lines.data(), record->lines.size());
}
