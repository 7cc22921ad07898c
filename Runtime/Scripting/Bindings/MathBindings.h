// The native bodies of the internal calls of the managed math value types
// (Quaternion and Matrix4x4) and of the small managed classes that own a
// native block in their one pointer field (AnimationCurve, Gradient,
// RectOffset). The
// values arrive by address in the engine's own layouts; the math belongs to
// Runtime/Core/Math.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Matrix4x4f;

// KovexEngine.Quaternion
void Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* value);
void Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up, Quaternionf* value);
void Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* value);
void Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation, Quaternionf* value);
void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* value);
void Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* value);
void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf* rotation, Vector3f* axis, float* angle);

// KovexEngine.Matrix4x4
void Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* matrix, Matrix4x4f* value);
void Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                                        Matrix4x4f* value);

// KovexEngine.AnimationCurve
void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys);
void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self);
float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time);

// KovexEngine.Gradient
void Gradient_CUSTOM_Init(ScriptingObjectPtr self);
void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self);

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
