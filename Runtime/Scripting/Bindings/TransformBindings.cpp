// Transform and RectTransform: placement in local and world space, Euler
// angles, parenting, sibling order, hierarchy queries, conversions and the
// rect transform's anchors. The bodies convert and forward; the object model
// owns the hierarchy and its change notification.
#include <atomic>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// The managed class of the wrappers made for plain Transform objects, once
// one has been checked. Every wrapper of that class wraps a Transform: a
// wrapper's class follows its object's class.
std::atomic<ScriptingClassPtr> g_TransformWrapperClass{nullptr};

// Any receiver but a wrapper of the class already seen: a class-ID test
// instead of a dynamic cast (the derivation bit read inline), which
// remembers the class of a plain Transform's wrapper.
[[gnu::noinline]] Transform& SelfTransformByClassID(ScriptingObjectPtr self)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(self));
    if (object == nullptr || !IsDerivedFrom(object->GetClassIDBits(), Transform::kClassID))
        RaiseNullExceptionForObject(self);
    if (object->GetClassIDBits() == Transform::kClassID)
        g_TransformWrapperClass.store(self->klass, std::memory_order_relaxed);
    return *static_cast<Transform*>(object);
}

// The receiver, on every position read and write of a script. A wrapper of
// the class already seen is taken on its class alone, which lies beside the
// cached pointer: reading the object's header as well would cost a second
// dependent cache miss when transforms are many. That path falls straight
// through to the body; the rest is out of line.
Transform& SelfTransform(ScriptingObjectPtr self)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(self));
    if (object != nullptr && self->klass == g_TransformWrapperClass.load(std::memory_order_relaxed)) [[likely]]
        return *static_cast<Transform*>(object);
    return SelfTransformByClassID(self);
}

UI::RectTransform& SelfRectTransform(ScriptingObjectPtr self)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(self));
    if (object == nullptr || !IsDerivedFrom(object->GetClassIDBits(), UI::RectTransform::kClassID))
        RaiseNullExceptionForObject(self);
    return *static_cast<UI::RectTransform*>(object);
}

Transform* ParentArgument(ScriptingObjectPtr parent)
{
    return parent != nullptr ? &SelfTransform(parent) : nullptr;
}

ScriptingObjectPtr WrapperOf(Transform* transform)
{
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform) : nullptr;
}

constexpr float kLookAtEpsilon = 1e-5f;
}

// The world position as the wrappers call it, bound at build time: the
// vector in registers both ways. The registered bodies take it by address,
// as their keys say, and forward to these.
Vector3f Transform_Bound_get_position(ScriptingObjectPtr self)
{
    return SelfTransform(self).GetPosition();
}

void Transform_Bound_set_position(ScriptingObjectPtr self, Vector3f value)
{
    SelfTransform(self).SetPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Transform_Bound_get_position(self);
}

void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    Transform_Bound_set_position(self, *value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalEulerAngles(kRotationOrderZXY);
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalEulerAngles(*value, kRotationOrderZXY);
}

void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    SelfTransform(self).SetRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    SelfTransform(self).SetLocalRotationNormalized(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalScale(*value);
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLossyScale();
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = SelfTransform(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    SelfTransform(self).GetLocalToWorldMatrixCached(*value);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction,
                                                       Vector3f* result)
{
    *result = SelfTransform(self).TransformDirection(*direction);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction,
                                                              Vector3f* result)
{
    *result = SelfTransform(self).InverseTransformDirection(*direction);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
{
    *result = SelfTransform(self).TransformPoint(*point);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point,
                                                          Vector3f* result)
{
    *result = SelfTransform(self).InverseTransformPoint(*point);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition,
                                           const Vector3f* worldUp)
{
    Transform& transform = SelfTransform(self);
    const Vector3f direction = *worldPosition - transform.GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (!LookRotationToQuaternion(direction, *worldUp, &rotation))
    {
        // Degenerate direction or up: the shortest turn of the forward axis
        // onto the direction, unless there is no direction at all.
        const float length = Magnitude(direction);
        if (length <= kLookAtEpsilon)
            return;
        Matrix3x3f turn;
        FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length, turn);
        rotation = MatrixToQuaternion(turn);
    }
    transform.SetRotation(rotation);
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    return WrapperOf(SelfTransform(self).GetParent());
}

void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = SelfTransform(self);
    transform.SetParent(ParentArgument(parent), kWorldPositionStays);
}

void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    Transform& transform = SelfTransform(self);
    transform.SetParent(ParentArgument(parent), worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    return WrapperOf(&SelfTransform(self).GetRoot());
}

int32_t Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self)
{
    return SelfTransform(self).GetChildrenCount();
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = SelfTransform(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseKovexException("Transform child out of bounds");
    return WrapperOf(&transform.GetChild(index));
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self)
{
    Transform& transform = SelfTransform(self);
    if (transform.GetParent() == nullptr)
        return;
    transform.SetSiblingIndex(0, true);
}

bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = SelfTransform(self);
    return IsSelfOrDescendantOf(&transform, &SelfTransform(parent));
}

bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self)
{
    return SelfTransform(self).GetHasChanged();
}

void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, bool value)
{
    SelfTransform(self).SetHasChanged(value);
}

ScriptingObjectPtr Transform_CUSTOM_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform& transform = SelfTransform(self);
    return WrapperOf(transform.FindByPath(ScriptingStringToUTF8(name).c_str(), false));
}

void RectTransform_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SelfRectTransform(self).GetRect();
}

void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).m_AnchorMin;
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMin(*value);
}

void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).m_AnchorMax;
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMax(*value);
}

void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).m_AnchoredPosition;
}

void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchoredPosition(*value);
}

void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).m_SizeDelta;
}

void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRectTransform(self).SetSizeDelta(*value);
}

void RectTransform_CUSTOM_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).m_Pivot;
}

void RectTransform_CUSTOM_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRectTransform(self).SetPivot(*value);
}
