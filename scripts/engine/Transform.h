// KovexEngine.Transform: placement, hierarchy and conversions, all on the
// native side; the managed side has the struct properties over the
// address-passing internal calls, the child enumerator, forward, and the
// warning when a RectTransform's parent is set through the property.
#pragma once

#include "scripts/engine/Component.h"
#include "scripts/engine/Math/Matrix4x4.h"

namespace KovexEngine
{
struct Transform : Component
{
    static inline ZarvikClass* zarvik_class;
};

struct RectTransform : Transform
{
    static inline ZarvikClass* zarvik_class;
};

// KovexEngine.Transform+Enumerator: walks the children, reading the count
// at every step.
struct TransformEnumerator : ZarvikObject
{
    Transform* m_Outer;
    int32_t m_CurrentIndex;
    static inline ZarvikClass* zarvik_class;
};

Vector3 Transform_get_position(Transform* self, const ZarvikMethod*);
void Transform_set_position(Transform* self, Vector3 value, const ZarvikMethod*);
Vector3 Transform_get_localPosition(Transform* self, const ZarvikMethod*);
void Transform_set_localPosition(Transform* self, Vector3 value, const ZarvikMethod*);
Vector3 Transform_get_localEulerAngles(Transform* self, const ZarvikMethod*);
void Transform_set_localEulerAngles(Transform* self, Vector3 value, const ZarvikMethod*);
Quaternion Transform_get_rotation(Transform* self, const ZarvikMethod*);
void Transform_set_rotation(Transform* self, Quaternion value, const ZarvikMethod*);
Quaternion Transform_get_localRotation(Transform* self, const ZarvikMethod*);
void Transform_set_localRotation(Transform* self, Quaternion value, const ZarvikMethod*);
Vector3 Transform_get_localScale(Transform* self, const ZarvikMethod*);
void Transform_set_localScale(Transform* self, Vector3 value, const ZarvikMethod*);
Vector3 Transform_get_lossyScale(Transform* self, const ZarvikMethod*);
Matrix4x4 Transform_get_worldToLocalMatrix(Transform* self, const ZarvikMethod*);
Matrix4x4 Transform_get_localToWorldMatrix(Transform* self, const ZarvikMethod*);
Vector3 Transform_get_forward(Transform* self, const ZarvikMethod*);
Vector3 Transform_TransformDirection(Transform* self, Vector3 direction, const ZarvikMethod*);
Vector3 Transform_InverseTransformDirection(Transform* self, Vector3 direction, const ZarvikMethod*);
Vector3 Transform_TransformPoint(Transform* self, Vector3 point, const ZarvikMethod*);
Vector3 Transform_TransformPointXYZ(Transform* self, float x, float y, float z, const ZarvikMethod*);
Vector3 Transform_InverseTransformPoint(Transform* self, Vector3 point, const ZarvikMethod*);
void Transform_LookAt(Transform* self, Vector3 worldPosition, const ZarvikMethod*);
Transform* Transform_get_parent(Transform* self, const ZarvikMethod*);
void Transform_set_parent(Transform* self, Transform* parent, const ZarvikMethod*);
void Transform_SetParent(Transform* self, Transform* parent, const ZarvikMethod*);
void Transform_SetParentKeeping(Transform* self, Transform* parent, bool worldPositionStays, const ZarvikMethod*);
Transform* Transform_get_root(Transform* self, const ZarvikMethod*);
int32_t Transform_get_childCount(Transform* self, const ZarvikMethod*);
Transform* Transform_GetChild(Transform* self, int32_t index, const ZarvikMethod*);
void Transform_SetAsFirstSibling(Transform* self, const ZarvikMethod*);
bool Transform_IsChildOf(Transform* self, Transform* parent, const ZarvikMethod*);
bool Transform_get_hasChanged(Transform* self, const ZarvikMethod*);
void Transform_set_hasChanged(Transform* self, bool value, const ZarvikMethod*);
Transform* Transform_Find(Transform* self, ZarvikString* name, const ZarvikMethod*);
Transform* Transform_FindChild(Transform* self, ZarvikString* name, const ZarvikMethod*);
TransformEnumerator* Transform_GetEnumerator(Transform* self, const ZarvikMethod*);

void TransformEnumerator_ctor(TransformEnumerator* self, Transform* outer, const ZarvikMethod*);
bool TransformEnumerator_MoveNext(TransformEnumerator* self, const ZarvikMethod*);
ZarvikObject* TransformEnumerator_get_Current(TransformEnumerator* self, const ZarvikMethod*);
void TransformEnumerator_Reset(TransformEnumerator* self, const ZarvikMethod*);

void DeclareTransform(ZarvikImage* image);
void RegisterTransform(ZarvikImage* image);
}
