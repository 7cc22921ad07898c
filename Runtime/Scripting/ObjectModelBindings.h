// The native side of the script calls over the object model that take
// managed arguments: AddComponent with a managed type and the tag lookup.
// Errors reach the calling script as its own exceptions or as logged
// messages, as each call says.
#pragma once

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The managed object of the new component, or null (warned or logged).
// type: a managed System.Type object.
ScriptingObjectPtr AddComponentByScriptingType(Kovex::GameObject& gameObject, ScriptingObjectPtr type);

// A null name raises NullReferenceException, an undefined one
// KovexException, into the calling script.
int StringToTagChecked(ScriptingStringPtr name);
