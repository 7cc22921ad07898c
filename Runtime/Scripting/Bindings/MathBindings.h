// The native bodies of the internal calls of RectOffset, a small managed
// class that owns a native block in its one pointer field. Those of the math
// value types (Quaternion and Matrix4x4, whose values arrive by address in
// the engine's own layouts) and of AnimationCurve and Gradient are declared
// from their tables in ManagedNativeEntries.h. The math belongs to
// Runtime/Core/Math.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// KovexEngine.RectOffset: four ints, left, right, top and bottom.
void RectOffset_CUSTOM_Init(ScriptingObjectPtr self);
void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self);
int32_t RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropLeft(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropRight(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropRight(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropTop(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropTop(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropBottom(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropBottom(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self);
int32_t RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self);
