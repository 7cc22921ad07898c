// The GUI classes' internal calls (Event, GUI, GUILayoutUtility,
// GUISettings, GUIStyleState, GUIStyle, GUIUtility, GUIClip): the native
// side of the scripts' immediate-mode GUI. Registered through the
// scripting bridge's registrar at start-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "Runtime/Objects/ScriptingTypes.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "platform/zarvik/Layout.h"

struct GUIContent;

// A managed GUIContent in its field order.
struct ManagedGUIContent : ZarvikObject
{
    ScriptingStringPtr text;
    ScriptingObjectPtr image;
    ScriptingStringPtr tooltip;
};

// Fills the reusable native content from a managed one; a null content is
// reported and read as empty.
GUIContent& MonoGUIContentToTempNative(ScriptingObjectPtr content);
bool IMGUIInternalCallsEntered();
// Every call the registrar enters, in registration order.
std::span<const ModuleInternalCall> GetIMGUIInternalCalls();
// The engine's copy buffer (UTF-8).
const std::string& GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
