// The native bodies of the internal calls of the engine's object classes:
// Object, GameObject and Component, Transform and RectTransform, Behaviour
// and MonoBehaviour, and the default log handler. The registration list
// (InternalCallNames.inc) names each body for its managed name.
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

// KovexEngine.GameObject
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name);
ScriptingObjectPtr GameObject_CUSTOM_CreatePrimitive(int32_t type);
ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type);
ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type);
void GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot);
ScriptingObjectPtr GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                            bool includeInactive);
ScriptingObjectPtr GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type);
ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                          bool typedResult, bool recursive, bool includeInactive,
                                                          bool reverse, ScriptingObjectPtr list);
ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self);
int32_t GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self);
void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int32_t layer);
void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, bool active);
bool GameObject_Get_Custom_PropActiveSelf(ScriptingObjectPtr self);
bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self);
ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self);
void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr tag);
void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                   int32_t options);

// KovexEngine.Component
ScriptingObjectPtr Component_Get_Custom_PropTransform(ScriptingObjectPtr self);
ScriptingObjectPtr Component_Get_Custom_PropGameObject(ScriptingObjectPtr self);
void Component_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* slot);
ScriptingObjectPtr Component_CUSTOM_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr type);
void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   ScriptingObjectPtr list);
bool Component_CUSTOM_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag);
void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                         int32_t options);
void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                  int32_t options);
void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                       int32_t options);

// KovexEngine.Transform
void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value);
void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value);
void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value);
void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value);
void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value);
void Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction,
                                                       Vector3f* result);
void Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction,
                                                              Vector3f* result);
void Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result);
void Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point,
                                                          Vector3f* result);
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition,
                                           const Vector3f* worldUp);
ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self);
void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent);
void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays);
ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self);
int32_t Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self);
ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int32_t index);
void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self);
bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent);
bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self);
void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, bool value);
ScriptingObjectPtr Transform_CUSTOM_Find(ScriptingObjectPtr self, ScriptingStringPtr name);

// KovexEngine.RectTransform
void RectTransform_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value);
void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value);

// KovexEngine.Behaviour and KovexEngine.MonoBehaviour
bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self);
void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value);
bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self);
void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float time);
void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float time,
                                          float repeatRate);
void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name);
void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self);
bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name);
bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self);
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator);
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                       ScriptingObjectPtr value);
void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name);
void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator);
void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine);
void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self);
// The managed Coroutine's finaliser: lets go of the record it holds.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self);
bool MonoBehaviour_Get_Custom_PropUseGUILayout(ScriptingObjectPtr self);
void MonoBehaviour_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, bool value);

// KovexEngine.DebugLogHandler
void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, ScriptingStringPtr message, ScriptingObjectPtr context);
void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context);
// The log mode of a managed log type.
int LogTypeToLogMode(int32_t type);
