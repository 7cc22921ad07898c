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

// KovexEngine.Object
ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr source);
ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr source,
                                                                          const Vector3f* position,
                                                                          const Quaternionf* rotation);
void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay);
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets);
ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type);
ScriptingArrayPtr Object_CUSTOM_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type);
ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self);
void Object_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr name);
int32_t Object_Get_Custom_PropHideFlags(ScriptingObjectPtr self);
void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int32_t flags);
ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr self);
bool Object_CUSTOM_DoesObjectWithInstanceIDExist(int32_t instanceID);

// KovexEngine.Coroutine
// The managed Coroutine's finaliser: lets go of the record it holds.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self);

// KovexEngine.DebugLogHandler
void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, ScriptingStringPtr message, ScriptingObjectPtr context);
void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context);
// The log mode of a managed log type.
int LogTypeToLogMode(int32_t type);
