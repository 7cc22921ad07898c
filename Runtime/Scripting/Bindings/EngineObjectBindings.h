// The native bodies of the internal calls of the engine's object classes:
// Object, GameObject and Component, Transform and RectTransform, Behaviour
// and MonoBehaviour, and the default log handler. Their classes' binding
// tables (scripts/engine/*.bindings) declare each body and name it for its
// managed name, in ManagedNativeEntries.h and ManagedInternalCalls.inc.
//
// Conventions: an engine-object argument arrives as its managed wrapper and
// its native object is the one cached in it; a null wrapper, or one whose
// object is gone, raises NullReferenceException with an empty message.
// Value types arrive by address; strings are converted to UTF-8 (null
// becomes empty) and back; object results are returned as their wrappers,
// made on first use, null for none.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/ManagedNativeEntries.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Matrix4x4f;

// The log mode of a managed log type.
int LogTypeToLogMode(int32_t type);
