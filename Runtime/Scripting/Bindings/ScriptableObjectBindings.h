// The internal calls that make script objects: a new ScriptableObject by
// class name or by type, and the native half of one made with "new".
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type);
