// The native bodies of the internal calls of the engine's object classes:
// Object, GameObject and Component, Transform and RectTransform, Behaviour
// and MonoBehaviour, and the default log handler. The registration list
// (InternalCallNames.inc) names each body for its managed name; the classes
// with a binding table (scripts/engine/*.bindings) have their bodies
// declared and named from it, in ManagedNativeEntries.h.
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
