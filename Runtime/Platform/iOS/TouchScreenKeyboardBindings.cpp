// The scripts' calls of KovexEngine.TouchScreenKeyboard. The managed
// keyboard holds its native record in its first field; a keyboard without
// one (never made, or destroyed) answers empty or false and ignores sets.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "platform/zarvik/Layout.h"

namespace
{
// Overlays the managed object, so m_Ptr has to stay the first field after the object header,
// matching the managed class.
struct ManagedTouchScreenKeyboard : ZarvikObject
{
    TouchScreenKeyboard* m_Ptr;
};

// The constructor's argument block: five 32-bit fields.
struct KeyboardArguments
{
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
};

// Null for a null object as well as for one without a record, so callers need a single test.
TouchScreenKeyboard* RecordOf(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<ManagedTouchScreenKeyboard*>(self)->m_Ptr : nullptr;
}

void TouchScreenKeyboard_CUSTOM_InternalConstructorHelper(ScriptingObjectPtr self, const KeyboardArguments* arguments,
                                                          ScriptingStringPtr text, ScriptingStringPtr placeholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    auto* managed = static_cast<ManagedTouchScreenKeyboard*>(self);
    // A second construction of one object replaces its record.
    KOVEX_DELETE(managed->m_Ptr, MemLabel::Input);
    auto* record = KOVEX_NEW(TouchScreenKeyboard, MemLabel::Input)();
    // The flags arrive as 32-bit integers and any nonzero value counts as true. Create also raises
    // the pending show, so constructing a managed keyboard is enough to bring it up later.
    record->Create(ScriptingStringToUTF8(text), arguments->keyboardType, arguments->autocorrection != 0,
                   arguments->multiline != 0, arguments->secure != 0, arguments->alert != 0,
                   ScriptingStringToUTF8(placeholder));
    managed->m_Ptr = record;
}

// Frees the native record only; the shell's keyboard is not told to hide.
void TouchScreenKeyboard_CUSTOM_Destroy(ScriptingObjectPtr self)
{
    TouchScreenKeyboard* record = RecordOf(self);
    if (record == nullptr)
        return;
    KOVEX_DELETE(record, MemLabel::Input);
    // Cleared so that a second Destroy returns early and the getters see no record, instead of a
    // freed one.
    static_cast<ManagedTouchScreenKeyboard*>(self)->m_Ptr = nullptr;
}

// The record serves only as a sign of life here. The text comes from the one shell keyboard, so
// two live managed keyboards read the same text.
ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptingObjectPtr self)
{
    if (RecordOf(self) == nullptr)
        return scripting_string_new("");
    return scripting_string_new(TouchScreenKeyboard::GetText().c_str());
}

void TouchScreenKeyboard_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    if (RecordOf(self) != nullptr)
        TouchScreenKeyboard::SetText(ScriptingStringToUTF8(text));
}

// Takes no object, so it reaches the shell even when no keyboard has been made.
void TouchScreenKeyboard_Set_Custom_PropHideInput(bool hidden)
{
    TouchScreenKeyboard::SetInputHidden(hidden);
}

bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    // Without a record the shell is not asked, so a destroyed keyboard answers false even while
    // the shell's is up.
    return RecordOf(self) != nullptr && TouchScreenKeyboard::IsActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(ScriptingObjectPtr self, bool active)
{
    if (RecordOf(self) != nullptr)
        TouchScreenKeyboard::SetActive(active);
}

bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptingObjectPtr self)
{
    return RecordOf(self) != nullptr && TouchScreenKeyboard::IsDone();
}

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptingObjectPtr self)
{
    return RecordOf(self) != nullptr && TouchScreenKeyboard::WasCanceled();
}

// The calls of the managed class's table (scripts/engine/TouchScreenKeyboard.bindings).
#include "Runtime/Platform/iOS/TouchScreenKeyboardBindings.calls.inc"

void RegisterTouchScreenKeyboardInternalCalls()
{
    RegisterModuleCalls(kTouchScreenKeyboardBindingsCalls);
}

// Runs during static initialisation and only queues the registrar; the calls are entered when the
// registrar is run.
const bool s_KeyboardCallsEntered = AddInternalCallRegistrar(&RegisterTouchScreenKeyboardInternalCalls);
}

// SetKeyboardShellCalls calls this and ignores the answer, but the reference matters: a linker
// takes an object from a static library only when something names one of its symbols, and the
// initialiser above comes along with it.
bool TouchScreenKeyboardInternalCallsEntered()
{
    return s_KeyboardCallsEntered;
}
