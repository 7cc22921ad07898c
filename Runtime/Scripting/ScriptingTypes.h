// The scripting layer's handles are declared with the object model, which
// caches managed wrappers; this path serves the scripting code's includes.
#pragma once

#include "Runtime/Objects/ScriptingTypes.h"
