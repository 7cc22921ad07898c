#include "scripts/engine/Transform.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/RectTransform.h"

namespace KovexEngine
{
namespace
{
#define TRANSFORM_KEY(name, args) "KovexEngine.Transform::" name "(" args ")"
using GetVector = void (*)(Transform*, Vector3*);
using GetRotation = void (*)(Transform*, Quaternion*);
using Convert = void (*)(Transform*, Vector3*, Vector3*);
using GetMatrix = void (*)(Transform*, Matrix4x4*);

KOVEX_ICALL(kGetPosition, TRANSFORM_KEY("INTERNAL_get_position", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kSetPosition, TRANSFORM_KEY("INTERNAL_set_position", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kGetLocalPosition, TRANSFORM_KEY("INTERNAL_get_localPosition", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kSetLocalPosition, TRANSFORM_KEY("INTERNAL_set_localPosition", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kGetLocalEulerAngles, TRANSFORM_KEY("INTERNAL_get_localEulerAngles", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kSetLocalEulerAngles, TRANSFORM_KEY("INTERNAL_set_localEulerAngles", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kGetRotation, TRANSFORM_KEY("INTERNAL_get_rotation", "KovexEngine.Quaternion&"), GetRotation);
KOVEX_ICALL(kSetRotation, TRANSFORM_KEY("INTERNAL_set_rotation", "KovexEngine.Quaternion&"), GetRotation);
KOVEX_ICALL(kGetLocalRotation, TRANSFORM_KEY("INTERNAL_get_localRotation", "KovexEngine.Quaternion&"), GetRotation);
KOVEX_ICALL(kSetLocalRotation, TRANSFORM_KEY("INTERNAL_set_localRotation", "KovexEngine.Quaternion&"), GetRotation);
KOVEX_ICALL(kGetLocalScale, TRANSFORM_KEY("INTERNAL_get_localScale", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kSetLocalScale, TRANSFORM_KEY("INTERNAL_set_localScale", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kGetLossyScale, TRANSFORM_KEY("INTERNAL_get_lossyScale", "KovexEngine.Vector3&"), GetVector);
KOVEX_ICALL(kGetWorldToLocalMatrix, TRANSFORM_KEY("INTERNAL_get_worldToLocalMatrix", "KovexEngine.Matrix4x4&"),
            GetMatrix);
KOVEX_ICALL(kGetLocalToWorldMatrix, TRANSFORM_KEY("INTERNAL_get_localToWorldMatrix", "KovexEngine.Matrix4x4&"),
            GetMatrix);
KOVEX_ICALL(kTransformDirection,
            TRANSFORM_KEY("INTERNAL_CALL_TransformDirection",
                          "KovexEngine.Transform,KovexEngine.Vector3&,KovexEngine.Vector3&"),
            Convert);
KOVEX_ICALL(kInverseTransformDirection,
            TRANSFORM_KEY("INTERNAL_CALL_InverseTransformDirection",
                          "KovexEngine.Transform,KovexEngine.Vector3&,KovexEngine.Vector3&"),
            Convert);
KOVEX_ICALL(kTransformPoint,
            TRANSFORM_KEY("INTERNAL_CALL_TransformPoint",
                          "KovexEngine.Transform,KovexEngine.Vector3&,KovexEngine.Vector3&"),
            Convert);
KOVEX_ICALL(kInverseTransformPoint,
            TRANSFORM_KEY("INTERNAL_CALL_InverseTransformPoint",
                          "KovexEngine.Transform,KovexEngine.Vector3&,KovexEngine.Vector3&"),
            Convert);
KOVEX_ICALL(kLookAt,
            TRANSFORM_KEY("INTERNAL_CALL_LookAt", "KovexEngine.Transform,KovexEngine.Vector3&,KovexEngine.Vector3&"),
            Convert);
KOVEX_ICALL(kGetParent, TRANSFORM_KEY("get_parentInternal", ""), Transform* (*)(Transform*));
KOVEX_ICALL(kSetParentInternal, TRANSFORM_KEY("set_parentInternal", "KovexEngine.Transform"),
            void (*)(Transform*, Transform*));
KOVEX_ICALL(kSetParent, TRANSFORM_KEY("SetParent", "KovexEngine.Transform,System.Boolean"),
            void (*)(Transform*, Transform*, bool));
KOVEX_ICALL(kGetRoot, TRANSFORM_KEY("get_root", ""), Transform* (*)(Transform*));
KOVEX_ICALL(kGetChildCount, TRANSFORM_KEY("get_childCount", ""), int32_t (*)(Transform*));
KOVEX_ICALL(kGetChild, TRANSFORM_KEY("GetChild", "System.Int32"), Transform* (*)(Transform*, int32_t));
KOVEX_ICALL(kSetAsFirstSibling, TRANSFORM_KEY("SetAsFirstSibling", ""), void (*)(Transform*));
KOVEX_ICALL(kIsChildOf, TRANSFORM_KEY("IsChildOf", "KovexEngine.Transform"), bool (*)(Transform*, Transform*));
KOVEX_ICALL(kGetHasChanged, TRANSFORM_KEY("get_hasChanged", ""), bool (*)(Transform*));
KOVEX_ICALL(kSetHasChanged, TRANSFORM_KEY("set_hasChanged", "System.Boolean"), void (*)(Transform*, bool));
KOVEX_ICALL(kFind, TRANSFORM_KEY("Find", "System.String"), Transform* (*)(Transform*, ZarvikString*));
#undef TRANSFORM_KEY

// Debug.LogWarning(object, Object) is not in the assembly yet; the warning
// goes through its internal call directly, as that method would.
KOVEX_ICALL(kLogWarning,
            "KovexEngine.DebugLogHandler::Internal_Log(KovexEngine.LogType,System.String,KovexEngine.Object)",
            void (*)(int32_t, ZarvikString*, Object*));
constexpr const char* kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with "
    "the worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";

void Transform_ctor(Transform*, const ZarvikMethod*) {}
}

Vector3 Transform_get_position(Transform* self, const ZarvikMethod*)
{
    Vector3 value;
    kGetPosition.Get()(self, &value);
    return value;
}

void Transform_set_position(Transform* self, Vector3 value, const ZarvikMethod*)
{
    kSetPosition.Get()(self, &value);
}

Vector3 Transform_get_localPosition(Transform* self, const ZarvikMethod*)
{
    Vector3 value;
    kGetLocalPosition.Get()(self, &value);
    return value;
}

void Transform_set_localPosition(Transform* self, Vector3 value, const ZarvikMethod*)
{
    kSetLocalPosition.Get()(self, &value);
}

Vector3 Transform_get_localEulerAngles(Transform* self, const ZarvikMethod*)
{
    Vector3 value;
    kGetLocalEulerAngles.Get()(self, &value);
    return value;
}

void Transform_set_localEulerAngles(Transform* self, Vector3 value, const ZarvikMethod*)
{
    kSetLocalEulerAngles.Get()(self, &value);
}

Quaternion Transform_get_rotation(Transform* self, const ZarvikMethod*)
{
    Quaternion value;
    kGetRotation.Get()(self, &value);
    return value;
}

void Transform_set_rotation(Transform* self, Quaternion value, const ZarvikMethod*)
{
    kSetRotation.Get()(self, &value);
}

Quaternion Transform_get_localRotation(Transform* self, const ZarvikMethod*)
{
    Quaternion value;
    kGetLocalRotation.Get()(self, &value);
    return value;
}

void Transform_set_localRotation(Transform* self, Quaternion value, const ZarvikMethod*)
{
    kSetLocalRotation.Get()(self, &value);
}

Vector3 Transform_get_localScale(Transform* self, const ZarvikMethod*)
{
    Vector3 value;
    kGetLocalScale.Get()(self, &value);
    return value;
}

void Transform_set_localScale(Transform* self, Vector3 value, const ZarvikMethod*)
{
    kSetLocalScale.Get()(self, &value);
}

Vector3 Transform_get_lossyScale(Transform* self, const ZarvikMethod*)
{
    Vector3 value;
    kGetLossyScale.Get()(self, &value);
    return value;
}

Matrix4x4 Transform_get_worldToLocalMatrix(Transform* self, const ZarvikMethod*)
{
    Matrix4x4 value;
    kGetWorldToLocalMatrix.Get()(self, &value);
    return value;
}

Matrix4x4 Transform_get_localToWorldMatrix(Transform* self, const ZarvikMethod*)
{
    Matrix4x4 value;
    kGetLocalToWorldMatrix.Get()(self, &value);
    return value;
}

Vector3 Transform_get_forward(Transform* self, const ZarvikMethod*)
{
    return Quaternion_op_Multiply(nullptr, Transform_get_rotation(self, nullptr), kVector3Forward, nullptr);
}

Vector3 Transform_TransformDirection(Transform* self, Vector3 direction, const ZarvikMethod*)
{
    Vector3 result;
    kTransformDirection.Get()(self, &direction, &result);
    return result;
}

Vector3 Transform_InverseTransformDirection(Transform* self, Vector3 direction, const ZarvikMethod*)
{
    Vector3 result;
    kInverseTransformDirection.Get()(self, &direction, &result);
    return result;
}

Vector3 Transform_TransformPoint(Transform* self, Vector3 point, const ZarvikMethod*)
{
    Vector3 result;
    kTransformPoint.Get()(self, &point, &result);
    return result;
}

Vector3 Transform_TransformPointXYZ(Transform* self, float x, float y, float z, const ZarvikMethod*)
{
    return Transform_TransformPoint(self, Vector3{x, y, z}, nullptr);
}

Vector3 Transform_InverseTransformPoint(Transform* self, Vector3 point, const ZarvikMethod*)
{
    Vector3 result;
    kInverseTransformPoint.Get()(self, &point, &result);
    return result;
}

void Transform_LookAt(Transform* self, Vector3 worldPosition, const ZarvikMethod*)
{
    Vector3 up = kVector3Up;
    kLookAt.Get()(self, &worldPosition, &up);
}

Transform* Transform_get_parent(Transform* self, const ZarvikMethod*)
{
    return kGetParent.Get()(self);
}

void Transform_set_parent(Transform* self, Transform* parent, const ZarvikMethod*)
{
    // Exactly RectTransform: a class derived from it does not warn.
    if (ZarvikIsInstSealed(self, RectTransform::zarvik_class) != nullptr)
        kLogWarning.Get()(kLogTypeWarning, zarvik_string_new(kRectTransformParentWarning), self);
    kSetParentInternal.Get()(self, parent);
}

void Transform_SetParent(Transform* self, Transform* parent, const ZarvikMethod*)
{
    kSetParent.Get()(self, parent, true);
}

void Transform_SetParentKeeping(Transform* self, Transform* parent, bool worldPositionStays, const ZarvikMethod*)
{
    kSetParent.Get()(self, parent, worldPositionStays);
}

Transform* Transform_get_root(Transform* self, const ZarvikMethod*)
{
    return kGetRoot.Get()(self);
}

int32_t Transform_get_childCount(Transform* self, const ZarvikMethod*)
{
    return kGetChildCount.Get()(self);
}

Transform* Transform_GetChild(Transform* self, int32_t index, const ZarvikMethod*)
{
    return kGetChild.Get()(self, index);
}

void Transform_SetAsFirstSibling(Transform* self, const ZarvikMethod*)
{
    kSetAsFirstSibling.Get()(self);
}

bool Transform_IsChildOf(Transform* self, Transform* parent, const ZarvikMethod*)
{
    return kIsChildOf.Get()(self, parent);
}

bool Transform_get_hasChanged(Transform* self, const ZarvikMethod*)
{
    return kGetHasChanged.Get()(self);
}

void Transform_set_hasChanged(Transform* self, bool value, const ZarvikMethod*)
{
    kSetHasChanged.Get()(self, value);
}

Transform* Transform_Find(Transform* self, ZarvikString* name, const ZarvikMethod*)
{
    return kFind.Get()(self, name);
}

Transform* Transform_FindChild(Transform* self, ZarvikString* name, const ZarvikMethod*)
{
    return kFind.Get()(self, name);
}

TransformEnumerator* Transform_GetEnumerator(Transform* self, const ZarvikMethod*)
{
    auto* enumerator = reinterpret_cast<TransformEnumerator*>(zarvik_object_new(TransformEnumerator::zarvik_class));
    TransformEnumerator_ctor(enumerator, self, nullptr);
    return enumerator;
}

void TransformEnumerator_ctor(TransformEnumerator* self, Transform* outer, const ZarvikMethod*)
{
    self->m_Outer = outer;
    self->m_CurrentIndex = -1;
}

bool TransformEnumerator_MoveNext(TransformEnumerator* self, const ZarvikMethod*)
{
    // The count is read at every step: children added meanwhile are seen.
    const int32_t count = Transform_get_childCount(zarvik::NullCheck(self->m_Outer), nullptr);
    return ++self->m_CurrentIndex < count;
}

ZarvikObject* TransformEnumerator_get_Current(TransformEnumerator* self, const ZarvikMethod*)
{
    return Transform_GetChild(zarvik::NullCheck(self->m_Outer), self->m_CurrentIndex, nullptr);
}

void TransformEnumerator_Reset(TransformEnumerator* self, const ZarvikMethod*)
{
    self->m_CurrentIndex = -1;
}

void DeclareTransform(ZarvikImage* image)
{
    zarvik::ClassDef<Transform>(image, "KovexEngine", "Transform", Component::zarvik_class)
        .method<&Transform_ctor>(".ctor")
        .done();
    DeclareRectTransform(image);
}

void RegisterTransform(ZarvikImage* image)
{
    const zarvik::Corlib& corlib = zarvik::corlib();
    zarvik::ClassDef<TransformEnumerator> enumerator(image, "KovexEngine", "Enumerator");
    enumerator.nested_in(Transform::zarvik_class)
        .field("m_Outer", &TransformEnumerator::m_Outer, kZarvikFieldPrivate)
        .field("m_CurrentIndex", &TransformEnumerator::m_CurrentIndex, kZarvikFieldPrivate)
        .method<&TransformEnumerator_ctor>(".ctor")
        .virtual_method<&TransformEnumerator_MoveNext>("MoveNext");
    const ZarvikMethod* moveNext = enumerator.last_method();
    enumerator.virtual_method<&TransformEnumerator_get_Current>("get_Current");
    const ZarvikMethod* current = enumerator.last_method();
    enumerator.virtual_method<&TransformEnumerator_Reset>("Reset");
    const ZarvikMethod* reset = enumerator.last_method();
    enumerator.implements(corlib.ienumerator, {moveNext, current, reset}).done();

    zarvik::ClassDef<Transform>::more()
        .method<&Transform_get_position>("get_position")
        .method<&Transform_set_position>("set_position")
        .method<&Transform_get_localPosition>("get_localPosition")
        .method<&Transform_set_localPosition>("set_localPosition")
        .method<&Transform_get_localEulerAngles>("get_localEulerAngles")
        .method<&Transform_set_localEulerAngles>("set_localEulerAngles")
        .method<&Transform_get_rotation>("get_rotation")
        .method<&Transform_set_rotation>("set_rotation")
        .method<&Transform_get_localRotation>("get_localRotation")
        .method<&Transform_set_localRotation>("set_localRotation")
        .method<&Transform_get_localScale>("get_localScale")
        .method<&Transform_set_localScale>("set_localScale")
        .method<&Transform_get_lossyScale>("get_lossyScale")
        .method<&Transform_get_worldToLocalMatrix>("get_worldToLocalMatrix")
        .method<&Transform_get_localToWorldMatrix>("get_localToWorldMatrix")
        .method<&Transform_get_forward>("get_forward")
        .method<&Transform_TransformDirection>("TransformDirection")
        .method<&Transform_InverseTransformDirection>("InverseTransformDirection")
        .method<&Transform_TransformPoint>("TransformPoint")
        .method<&Transform_TransformPointXYZ>("TransformPoint")
        .method<&Transform_InverseTransformPoint>("InverseTransformPoint")
        .method<&Transform_LookAt>("LookAt")
        .method<&Transform_get_parent>("get_parent")
        .method<&Transform_set_parent>("set_parent")
        .method<&Transform_SetParent>("SetParent")
        .method<&Transform_SetParentKeeping>("SetParent")
        .method<&Transform_get_root>("get_root")
        .method<&Transform_get_childCount>("get_childCount")
        .method<&Transform_GetChild>("GetChild")
        .method<&Transform_SetAsFirstSibling>("SetAsFirstSibling")
        .method<&Transform_IsChildOf>("IsChildOf")
        .method<&Transform_get_hasChanged>("get_hasChanged")
        .method<&Transform_set_hasChanged>("set_hasChanged")
        .method<&Transform_Find>("Find")
        .method<&Transform_FindChild>("FindChild")
        .method<&Transform_GetEnumerator>("GetEnumerator");
}
}
